#include "OracleUnit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "CommandRegistry.h"
#include "UnitAbout.h"
#include "UnitClientLibrary.h"
#include "UnitDmMain.h"
#include "UnitShowMemo.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/KeywordList.h"
#include "controls/Icons.h"
#include "controls/Palette.h"
#include "controls/Splitter.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleLogon.h"
#include "shell/LogonArgs.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/SettingsStore.h"

namespace qm {

namespace {

const char kSettingsKey[] = "Software\\Corvenna\\Quillmark";

// A small flat glyph: a rounded tile with a short text.
QIcon glyph(const QString& text, const QColor& colour) {
  QPixmap pm(28, 28);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(140));
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(1.5, 1.5, 25, 25), 5, 5);
  QFont f = p.font();
  f.setPixelSize(text.size() > 2 ? 9 : 11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter, text);
  return QIcon(pm);
}

// The "X" label of the browser panel.
class ClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> clicked;

protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
      clicked();
  }
};

QString objectNameFor(const QString& caption) {
  QString name = QStringLiteral("Mnu");
  for (const QChar c : caption)
    if (c.isLetterOrNumber()) name += c;
  return name;
}

}  // namespace

bool TOracleForm::Command::available() const {
  switch (kind) {
    case Kind::None: return false;
    case Kind::Custom: return true;
    case Kind::Invalid: return CommandRegistry::instance().has(QStringLiteral("TFrmObjInvalido"));
    default: return CommandRegistry::instance().has(id);
  }
}

TOracleForm::TOracleForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("OracleForm"));
  setWindowTitle(QStringLiteral("Quillmark"));
  // The program's own mark for the frame and every child window's title.
  QApplication::setWindowIcon(glyph(QStringLiteral("Q"), QColor(0x2B, 0x57, 0x9A)));
  Frame::setInstance(this);

  Session = new TOracleSession(this);
  Session->setObjectName(QStringLiteral("Session"));
  Session->setThreadSafe(true);
  Session->setConnectAs(caNormal);
  Session->setNullValue(nvUnAssigned);
  Session->Preferences.ConvertCRLF = true;
  Session->Preferences.ZeroDateIsNull = true;
  Session->setBusyCursor(true);

  OracleLogon = new TOracleLogon(this);
  OracleLogon->setObjectName(QStringLiteral("OracleLogon"));
  OracleLogon->Session = Session;
  OracleLogon->Retries = 3;
  OracleLogon->Options = ldDatabase | ldDatabaseList | ldLogonHistory | ldConnectAs;
  OracleLogon->AliasDropDownCount = 8;
  OracleLogon->HistoryRegSection = QString::fromLatin1(kSettingsKey);
  OracleLogon->HistorySize = 6;
  OracleLogon->HistoryWithPassword = false;
  OracleLogon->ParentWidget = this;

  QueryObj = new TOracleQuery(this);
  QueryObj->setObjectName(QStringLiteral("Query"));
  QueryObj->setSession(Session);
  QryStatSet = new TOracleDataSet(this);
  QryStatSet->setObjectName(QStringLiteral("QryStat"));
  QryStatSet->setSession(Session);
  QryStatSet->setSQL(QStringList{QStringLiteral("select statistic#, Name from v$statname order by statistic#")});
  QryResultAux = new TOracleDataSet(this);
  QryResultAux->setObjectName(QStringLiteral("QryResultAux"));
  QryResultAux->setSession(Session);

  Mdi = new QMdiArea(this);
  Mdi->setObjectName(QStringLiteral("MdiArea"));
  Mdi->setBackground(darkPalette() ? QColor(0x1B, 0x1E, 0x20) : QColor(0x80, 0x80, 0x80));
  buildBrowserPanel();
  Splitter1 = new Splitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->addWidget(pnBrowser);
  Splitter1->addWidget(Mdi);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({240, 800});
  setCentralWidget(Splitter1);
  pnBrowser->hide();

  ListSql = new QPlainTextEdit(this);
  ListSql->setObjectName(QStringLiteral("ListSql"));
  ListSql->setPlainText(defaultKeywordLines().join(QLatin1Char('\n')));
  ListSql->hide();

  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  StatusLine = new QLabel(this);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  statusBar()->addWidget(StatusLine, 1);

  buildMenus();
  buildToolbar();

  // FormCreate: the state, the fonts and lists, then (before any logon) the memo viewer and
  // the modules the logon command reaches.
  multiSession_ = QStringLiteral("1");
  Session->setLogonUsername(QString());
  Session->setLogonDatabase(QString());
  Session->setLogonPassword(QString());
  printFont_ = QFont(QStringLiteral("Courier New"));
  printFont_.setPixelSize(12);
  keywordLines_ = ListSql->toPlainText().split(QLatin1Char('\n'));

  FrmShowMemo = new TFrmShowMemo(this);
  FrmShowMemo->hide();
  DmMainModule = new TDmMain(Session, this);
  for (const auto& make : CommandRegistry::instance().modules)
    if (make) make(*this, this);

  EnableCommands();
  resize(1024, 720);
}

TOracleForm::~TOracleForm() {
  // Windows go before the session they work on.
  for (QMdiSubWindow* sub : Mdi->subWindowList()) delete sub;
  try {
    Session->LogOff();
  } catch (...) {
  }
  if (Frame::instance() == this) Frame::setInstance(nullptr);
}

void TOracleForm::Start() { BtnConnectClick(); }

void TOracleForm::Start(const LogonRequest& request, bool dialogOnFailure) {
  if (!request.present) {
    BtnConnectClick();
    return;
  }
  Session->setLogonUsername(request.user);
  Session->setLogonDatabase(request.alias);
  Session->setConnectAs(request.connectAs == 1 ? caSYSDBA : request.connectAs == 2 ? caSYSOPER : caNormal);
  if (!request.hasPassword) {
    BtnConnectClick();
    return;
  }
  try {
    Session->setLogonPassword(request.password);
    OracleLogon->LogOnDirect();
    afterLogon();
    return;
  } catch (const EOracleInitError& e) {
    terminate(QStringLiteral("The database interface failed to start:\n") + e.Message());
    return;
  } catch (...) {
    handleException(this, std::current_exception());
  }
  Session->setLogonPassword(QString());
  EnableCommands();
  UpdateCaption();
  if (dialogOnFailure) BtnConnectClick();
}

void TOracleForm::OpenCommand(const QString& id) {
  const WindowCommand* cmd = CommandRegistry::instance().find(id);
  if (!cmd || !cmd->kind) return;
  if (id == QLatin1String("TFrmSqlDb")) NewSqlWindow();
  else if (cmd->kind->inherits(&QDialog::staticMetaObject)) runModal(id);
  else RunCommand(id);
}

QObject* TOracleForm::Module(const QString& className) {
  for (QObject* o : children())
    if (o->metaObject()->className() == className ||
        QString::fromLatin1(o->metaObject()->className()).endsWith(QStringLiteral("::") + className))
      return o;
  return nullptr;
}

// ---- menus and toolbar ---------------------------------------------------------------------

namespace {

// The pictures of the tool bar buttons and the menu items (by caption); ours are "qm-...".
const std::pair<const char*, const char*> kButtonIcons[] = {
    {"BtnConnect", "network-connect"}, {"BtnCheckConnection", "network-wired-activated"},
    {"BtnSql", "text-x-sql"}, {"BtnScript", "utilities-terminal"},
    {"BtnSession", "view-process-users"}, {"BtnLock", "object-locked"},
    {"BtnParameters", "configure"}, {"BtnTablespace", "qm-tablespace"},
    {"BtnSequence", "qm-sequence"}, {"BtnLinks", "qm-dblink"}, {"BtnLog", "qm-redo-log"},
    {"BtnJob", "view-time-schedule"}, {"SpeedButton1", "qm-invalid"},
    {"BtnExplorer", "view-list-tree"}, {"BtnCloseAll", "window-close"},
    {"BtnTsFrag", "qm-block-map"}, {"BtnTime", "chronometer"}, {"BtnFindObject", "edit-find"},
    {"BtnStat", "view-statistics"}, {"BtnOpenReport", "document-open"},
    {"BtnClose", "application-exit"}};

const std::pair<const char*, const char*> kMenuIcons[] = {
    {"Logon DataBase", "network-connect"}, {"Commit", "dialog-ok-apply"}, {"RollBack", "edit-undo"},
    {"Exit", "application-exit"}, {"Users", "system-users"},
    {"Database Properties", "document-properties"}, {"Log's", "qm-redo-log"},
    {"Parameters", "configure"}, {"Links", "qm-dblink"}, {"Sequences", "qm-sequence"},
    {"Session", "view-process-users"}, {"Lock's", "object-locked"}, {"DataFiles", "drive-harddisk"},
    {"TableSpaces", "qm-tablespace"}, {"RollBack Segments", "qm-rollback-segment"},
    {"Jobs", "view-time-schedule"}, {"Jobs Running", "media-playback-start"},
    {"Trigger", "qm-trigger"}, {"Snapshots", "qm-snapshot"}, {"Extents", "qm-block-map"},
    {"Graphic Extent", "qm-block-map"}, {"System Statistics", "view-statistics"},
    {"Transactions", "view-list-details"}, {"All Invalid Objects", "qm-invalid"},
    {"Submit Job", "appointment-new"}, {"About", "help-about"},
    {"Client Library...", "plugins"},
    {"Close All Windows", "window-close"}, {"Find Object", "edit-find"}};

template <size_t N>
QString iconNameFor(const std::pair<const char*, const char*> (&table)[N], const QString& key) {
  for (const auto& e : table)
    if (key == QLatin1String(e.first)) return QString::fromLatin1(e.second);
  return QString();
}

}  // namespace

QAction* TOracleForm::addMenuItem(QMenu* menu, const QString& caption, const Command& command) {
  QAction* a = menu->addAction(caption);
  const QString iconName = iconNameFor(kMenuIcons, caption);
  if (!iconName.isEmpty()) a->setIcon(themeIcon(iconName));
  a->setObjectName(objectNameFor(caption));
  connect(a, &QAction::triggered, this, [this, command] { execute(command); });
  items_.push_back({a, nullptr, command, false});
  return a;
}

QToolButton* TOracleForm::addButton(const QString& name, const QString& hint, const QString& text,
                                    const Command& command, bool alwaysEnabled) {
  auto* b = new QToolButton(PanelTop);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setStatusTip(hint);
  b->setAutoRaise(true);
  // One colour per family: connection, SQL, instance, storage, administration, tools, close.
  static const std::pair<const char*, QColor> families[] = {
      {"BtnConnect BtnCheckConnection", QColor(0x2B, 0x57, 0x9A)},
      {"BtnSql BtnScript", QColor(0x6A, 0x1B, 0x9A)},
      {"BtnSession BtnLock BtnStat BtnTime", QColor(0x00, 0x79, 0x6B)},
      {"BtnTablespace BtnTsFrag BtnLog", QColor(0xE6, 0x5C, 0x00)},
      {"BtnParameters BtnSequence BtnLinks BtnJob SpeedButton1", QColor(0x2E, 0x7D, 0x32)},
      {"BtnExplorer BtnCloseAll BtnFindObject BtnOpenReport", QColor(0x45, 0x5A, 0x64)},
      {"BtnClose", QColor(0xB7, 0x1C, 0x1C)}};
  QColor colour(0x45, 0x5A, 0x64);
  for (const auto& f : families)
    if (QString::fromLatin1(f.first).split(QLatin1Char(' ')).contains(name)) colour = f.second;
  // The theme's picture; the lettered tile only where no theme is installed at all.
  const QIcon icon = themeIcon(iconNameFor(kButtonIcons, name));
  b->setIcon(icon.isNull() ? glyph(text, colour) : icon);
  b->setIconSize(QSize(24, 24));
  PanelTop->addWidget(b);
  connect(b, &QToolButton::clicked, this, [this, command] { execute(command); });
  items_.push_back({nullptr, b, command, alwaysEnabled});
  return b;
}

void TOracleForm::buildMenus() {
  MenuMain = menuBar();
  MenuMain->setObjectName(QStringLiteral("MenuMain"));
  auto menu = [this](const QString& caption, const char* name) {
    QMenu* m = MenuMain->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    menus_.push_back(m);
    return m;
  };
  auto child = [](const char* id) { return Command{QString::fromLatin1(id), Kind::Child, {}, {}}; };
  auto modal = [](const char* id) { return Command{QString::fromLatin1(id), Kind::Modal, {}, {}}; };
  auto custom = [](std::function<void()> f) { return Command{{}, Kind::Custom, std::move(f), {}}; };
  auto invalid = [](const char* type) {
    return Command{QStringLiteral("TFrmObjInvalido"), Kind::Invalid, {}, QString::fromLatin1(type)};
  };

  QMenu* file = menu(QStringLiteral("File"), "MenuFile");
  addMenuItem(file, QStringLiteral("Logon DataBase"), Command{});
  file->addSeparator();
  addMenuItem(file, QStringLiteral("Commit"), custom([this] { Commit(); }));
  addMenuItem(file, QStringLiteral("RollBack"), custom([this] { RollBack(); }));
  file->addSeparator();
  addMenuItem(file, QStringLiteral("Exit"), custom([this] { close(); }));

  QMenu* general = menu(QStringLiteral("General"), "MenuGeneral");
  addMenuItem(general, QStringLiteral("Users"), child("TFrmUser"));
  addMenuItem(general, QStringLiteral("Database Properties"), child("TFrmPropDb"));
  addMenuItem(general, QStringLiteral("Log's"), child("TFrmLog"));
  addMenuItem(general, QStringLiteral("Parameters"), child("TFrmParametro"));
  addMenuItem(general, QStringLiteral("Links"), child("TFrmLink"));
  addMenuItem(general, QStringLiteral("Sequences"), child("TFrmSequence"));

  QMenu* monitor = menu(QStringLiteral("Monitor"), "MenuMonitor");
  addMenuItem(monitor, QStringLiteral("Session"), child("TFrmSession"));
  addMenuItem(monitor, QStringLiteral("Lock's"), child("TFrmLock"));
  addMenuItem(monitor, QStringLiteral("DataFiles"), child("TFrmFileStatus"));
  addMenuItem(monitor, QStringLiteral("TableSpaces"), child("TFrmTableSpace"));
  addMenuItem(monitor, QStringLiteral("RollBack Segments"), child("TFrmRollBack"));
  addMenuItem(monitor, QStringLiteral("Jobs"), child("TFrmJob"));
  addMenuItem(monitor, QStringLiteral("Jobs Running"), child("TFrmJobsRunning"));
  addMenuItem(monitor, QStringLiteral("Trigger"), child("TFrmTriggerDisable"));
  addMenuItem(monitor, QStringLiteral("Snapshots"), child("TFrmSnapAll"));
  addMenuItem(monitor, QStringLiteral("Extents"), child("TFrmSegment"));
  addMenuItem(monitor, QStringLiteral("Process"), child("TFrmProcess"));
  addMenuItem(monitor, QStringLiteral("Block Buffers"), modal("TFrmBlockBuffer"));
  addMenuItem(monitor, QStringLiteral("Graphic Extent"), child("TFrmGridTs"));
  addMenuItem(monitor, QStringLiteral("System Statistics"), child("TFrmSysStat"));
  addMenuItem(monitor, QStringLiteral("Sga Status"), child("TFrmSgaStat"));
  addMenuItem(monitor, QStringLiteral("Constraint Monitor"), child("TFrmConstraintMonitor"));
  addMenuItem(monitor, QStringLiteral("Backup Status"), child("TFrmBackupStatus"));
  addMenuItem(monitor, QStringLiteral("PL/SQL Objects "), child("TFrmObjectMonitor"));
  addMenuItem(monitor, QStringLiteral("Space Used By User"), child("TFrmSpaceUsed"));
  addMenuItem(monitor, QStringLiteral("Transactions"), child("TFrmTransaction"));
  addMenuItem(monitor, QStringLiteral("Shared Pool Information"), child("TFrmSharedPool"));
  addMenuItem(monitor, QStringLiteral("Hit && Miss Ratio"), child("TFrmMissHit"));

  QMenu* sqlUtil = menu(QStringLiteral("Sql Util"), "MenuSqlUtil");
  addMenuItem(sqlUtil, QStringLiteral("Disk Reads"), child("TFrmDiskRead"));
  addMenuItem(sqlUtil, QStringLiteral("Open Cursors"), child("TFrmOpenCursor"));

  QMenu* inv = menu(QStringLiteral("Invalid Objects"), "MenuInvalidObjects");
  addMenuItem(inv, QStringLiteral("Invalid Procedures"), invalid("PROCEDURE"));
  addMenuItem(inv, QStringLiteral("Invalid Packages "), invalid("PACKAGE"));
  addMenuItem(inv, QStringLiteral("Invalid Packages Body"), invalid("PACKAGE BODY"));
  addMenuItem(inv, QStringLiteral("Invalid Triggers"), invalid("TRIGGER"));
  addMenuItem(inv, QStringLiteral("Invalid Functions"), invalid("FUNCTION"));
  addMenuItem(inv, QStringLiteral("All Invalid Objects"), child("TFrmStatusObjeto"));
  inv->addSeparator();
  addMenuItem(inv, QStringLiteral("Compile All Invalid Objects"),
              custom([this] { CompileAllInvalidObjects(); }));

  QMenu* util = menu(QStringLiteral("Util"), "MenuUtil");
  addMenuItem(util, QStringLiteral("Submit Job"), child("TFrmSubmitJob"));
  addMenuItem(util, QStringLiteral("Flush Shared Pool"), Command{});

  QMenu* cfg = menu(QStringLiteral("Cfg"), "MenuCfg");
  addMenuItem(cfg, QStringLiteral("Trace On"), custom([this] { TraceOn(); }));
  addMenuItem(cfg, QStringLiteral("Trace Off"), custom([this] { TraceOff(); }));
  cfg->addSeparator();
  MnuMultiSession = addMenuItem(cfg, QStringLiteral("Window SQL in MultSession"),
                                custom([this] { ToggleMultiSession(); }));
  MnuMultiSession->setCheckable(true);
  MnuMultiSession->setChecked(true);
  QMenu* palette = cfg->addMenu(QStringLiteral("Palette"));
  palette->setObjectName(QStringLiteral("MenuPalette"));
  auto* paletteGroup = new QActionGroup(palette);
  // The palette in use: the settings' choice, or --palette for this run.
  const PaletteChoice inUse = appliedPalette();
  for (const auto& [caption, value] : {std::pair{"As the Desktop", "desktop"}, std::pair{"Light", "light"},
                                       std::pair{"Dark", "dark"}}) {
    QAction* a = palette->addAction(QString::fromLatin1(caption));
    a->setCheckable(true);
    a->setActionGroup(paletteGroup);
    a->setChecked(inUse == paletteChoiceFrom(QString::fromLatin1(value)));
    const QString v = QString::fromLatin1(value);
    connect(a, &QAction::triggered, this, [this, v] { guard(this, [&] { ChoosePalette(v); }); });
  }

  QMenu* help = menu(QStringLiteral("Help"), "MenuHelp");
  addMenuItem(help, QStringLiteral("Client Library..."), custom([this] { ShowClientLibrary(); }));
  addMenuItem(help, QStringLiteral("About"), custom([this] { ShowAbout(); }));

  QMenu* window = menu(QStringLiteral("Window"), "MenuWindow");
  addMenuItem(window, QStringLiteral("Close All Windows"), custom([this] { CloseAllWindows(); }));
  // The list of open child windows follows the command.
  connect(window, &QMenu::aboutToShow, this, [this, window] {
    for (QAction* a : window->actions())
      if (a->property("qmWindowList").toBool()) delete a;
    const QList<QMdiSubWindow*> subs = Mdi->subWindowList();
    if (subs.isEmpty()) return;
    QAction* sep = window->addSeparator();
    sep->setProperty("qmWindowList", true);
    for (int i = 0; i < subs.size(); ++i) {
      QMdiSubWindow* sub = subs[i];
      QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
      a->setProperty("qmWindowList", true);
      a->setCheckable(true);
      a->setChecked(sub == Mdi->activeSubWindow());
      QPointer<QMdiSubWindow> target(sub);
      connect(a, &QAction::triggered, this, [this, target] {
        if (target) Mdi->setActiveSubWindow(target);
      });
    }
  });
}

void TOracleForm::buildToolbar() {
  PanelTop = new QToolBar(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  PanelTop->setMovable(false);
  PanelTop->setFloatable(false);
  addToolBar(Qt::TopToolBarArea, PanelTop);
  auto child = [](const char* id) { return Command{QString::fromLatin1(id), Kind::Child, {}, {}}; };
  auto modal = [](const char* id) { return Command{QString::fromLatin1(id), Kind::Modal, {}, {}}; };
  auto custom = [](std::function<void()> f) { return Command{{}, Kind::Custom, std::move(f), {}}; };

  addButton("BtnConnect", "Oracle Logon", "ON", custom([this] { BtnConnectClick(); }), true);
  addButton("BtnCheckConnection", "Check Status Connection", "OK?", custom([this] { VerifyConnection(); }));
  PanelTop->addSeparator();
  addButton("BtnSql", "Sql Window", "SQL", Command{QStringLiteral("TFrmSqlDb"), Kind::SqlWindow, {}, {}});
  addButton("BtnScript", "Script Window", "SCR", modal("TFrmScript"));
  addButton("BtnSession", "Session Monitor", "SES", child("TFrmSession"));
  addButton("BtnLock", "Lock Monitor", "LK", child("TFrmLock"));
  addButton("BtnParameters", "Database Parameters", "PAR", child("TFrmParametro"));
  addButton("BtnTablespace", "Tablespace Monitor", "TS", child("TFrmTableSpace"));
  addButton("BtnSequence", "Sequences", "SEQ", child("TFrmSequence"));
  addButton("BtnLinks", "Database Links", "LNK", child("TFrmLink"));
  addButton("BtnLog", "Redo Logs", "LOG", child("TFrmLog"));
  addButton("BtnJob", "Jobs", "JOB", child("TFrmJob"));
  addButton("SpeedButton1", "View Invalid Objects", "INV", child("TFrmStatusObjeto"));
  PanelTop->addSeparator();
  QToolButton* explorer = addButton("BtnExplorer", "Object Browser", "OB",
                                    Command{QStringLiteral("browser"), Kind::Custom, {}, {}});
  explorer->setCheckable(true);
  // The toggle acts on its own state, not through execute().
  disconnect(explorer, &QToolButton::clicked, this, nullptr);
  connect(explorer, &QToolButton::toggled, this, [this](bool down) {
    guard(this, [&] { SetBrowserVisible(down); });
  });
  addButton("BtnCloseAll", "Close all Windows", "CA", custom([this] { CloseAllWindows(); }));
  addButton("BtnTsFrag", "Monitor Tablespaces Blocks Used/Free  -  Show Fragmentation", "FRG",
            child("TFrmGridTs"));
  addButton("BtnTime", "Database Time", "TM", custom([this] { DatabaseTime(); }));
  addButton("BtnFindObject", "Find Object", "FND", child("TFrmObjectFind"));
  addButton("BtnStat", "Show Session Statistics", "STA", modal("TFrmStat"));
  addButton("BtnOpenReport", "Open Report", "REP", modal("TFrmReportOpen"));
  PanelTop->addSeparator();
  addButton("BtnClose", "Close Quillmark", "X", custom([this] { close(); }), true);
}

void TOracleForm::buildBrowserPanel() {
  pnBrowser = new QWidget(this);
  pnBrowser->setObjectName(QStringLiteral("pnBrowser"));
  auto* v = new QVBoxLayout(pnBrowser);
  v->setContentsMargins(2, 2, 2, 2);
  v->setSpacing(2);
  auto* head = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Object Browser"), pnBrowser);
  title->setObjectName(QStringLiteral("lbBrowser"));
  auto* x = new ClickLabel(QStringLiteral("X"), pnBrowser);
  x->setObjectName(QStringLiteral("lbClose"));
  x->setCursor(Qt::PointingHandCursor);
  x->clicked = [this] { guard(this, [&] { SetBrowserVisible(false); }); };
  lbClose = x;
  head->addWidget(title, 1);
  head->addWidget(x);
  v->addLayout(head);
  auto& reg = CommandRegistry::instance();
  if (reg.browserTree) {
    TreeObject = reg.browserTree(pnBrowser);
    if (TreeObject) {
      TreeObject->setObjectName(QStringLiteral("TreeObject"));
      v->addWidget(TreeObject, 1);
    }
  }
  if (!TreeObject) v->addStretch(1);
}

QToolButton* TOracleForm::button(const QString& name) const {
  return findChild<QToolButton*>(name);
}

QAction* TOracleForm::menuItem(const QString& caption) const {
  for (const Item& i : items_)
    if (i.action && i.action->text() == caption) return i.action;
  return nullptr;
}

QMenu* TOracleForm::topMenu(const QString& caption) const {
  for (QMenu* m : menus_)
    if (m->title() == caption) return m;
  return nullptr;
}

void TOracleForm::execute(const Command& command) {
  guard(this, [&] {
    switch (command.kind) {
      case Kind::None: break;
      case Kind::Custom:
        if (command.run) command.run();
        break;
      case Kind::Child: RunCommand(command.id); break;
      case Kind::Modal: runModal(command.id); break;
      case Kind::SqlWindow: NewSqlWindow(); break;
      case Kind::Invalid: OpenInvalidObjects(command.argument); break;
    }
  });
}

void TOracleForm::EnableCommands() {
  const bool connected = Session->Connected();
  // Help needs no session: its client-library report is what a user without a connection wants.
  for (QMenu* m : menus_)
    m->menuAction()->setEnabled(connected || m->objectName() == QLatin1String("MenuHelp"));
  for (Item& i : items_) {
    bool on = i.command.available();
    if (i.command.id == QLatin1String("browser"))
      on = CommandRegistry::instance().browserTree != nullptr && TreeObject != nullptr;
    if (i.action) i.action->setEnabled(on);
    if (i.button) i.button->setEnabled(i.alwaysEnabled || (connected && on));
  }
}

void TOracleForm::UpdateCaption() {
  if (Session->Connected()) {
    const QString db = Session->LogonDatabase().isEmpty() ? QStringLiteral("LOCAL")
                                                          : Session->LogonDatabase().toUpper();
    setWindowTitle(QStringLiteral("Quillmark - ") + Session->LogonUsername().toUpper() +
                   QLatin1Char('@') + db);
  } else {
    setWindowTitle(QStringLiteral("Quillmark - "));
  }
}

// ---- child windows -------------------------------------------------------------------------

QWidget* TOracleForm::ShowChildWindow(const QMetaObject& kind,
                                      const std::function<QWidget*(QWidget* parent)>& create) {
  const QList<QMdiSubWindow*> subs = Mdi->subWindowList(QMdiArea::StackingOrder);
  for (int i = subs.size() - 1; i >= 0; --i) {
    QWidget* w = subs[i]->widget();
    if (w && w->metaObject()->inherits(&kind)) {
      subs[i]->showMaximized();
      Mdi->setActiveSubWindow(subs[i]);
      subs[i]->raise();
      return w;
    }
  }
  if (!create) return nullptr;
  QWidget* w = create(nullptr);
  if (w) AddChildWindow(w);
  return w;
}

void TOracleForm::AddChildWindow(QWidget* w) {
  if (!w) return;
  w->setAttribute(Qt::WA_DeleteOnClose);
  QMdiSubWindow* sub = Mdi->addSubWindow(w);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // A window that closes itself takes its frame along.
  QPointer<QObject> guardSub(sub);
  connect(w, &QObject::destroyed, sub, [guardSub] {
    if (guardSub) guardSub->deleteLater();
  });
  sub->showMaximized();
  Mdi->setActiveSubWindow(sub);
}

void TOracleForm::RunCommand(const QString& id) {
  const WindowCommand* cmd = CommandRegistry::instance().find(id);
  if (!cmd || !cmd->kind) return;
  ShowChildWindow(*cmd->kind, cmd->create);
}

void TOracleForm::runModal(const QString& id) {
  const WindowCommand* cmd = CommandRegistry::instance().find(id);
  if (!cmd || !cmd->create) return;
  QPointer<QWidget> w = cmd->create(this);
  if (!w) return;
  if (auto* d = qobject_cast<QDialog*>(w.data())) {
    d->exec();
  } else {
    w->setWindowFlag(Qt::Window);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    return;  // frees itself when closed
  }
  if (w) w->deleteLater();
}

QWidget* TOracleForm::NewSqlWindow() {
  const WindowCommand* cmd = CommandRegistry::instance().find(QStringLiteral("TFrmSqlDb"));
  if (!cmd || !cmd->create) return nullptr;
  QWidget* w = cmd->create(nullptr);
  if (!w) return nullptr;
  AddChildWindow(w);
  w->setWindowTitle(QStringLiteral("Sql Window  - ") + QString::number(Mdi->subWindowList().size()));
  return w;
}

void TOracleForm::OpenInvalidObjects(const QString& objectType) {
  const WindowCommand* cmd = CommandRegistry::instance().find(QStringLiteral("TFrmObjInvalido"));
  if (!cmd || !cmd->kind) return;
  invalidObjectType_ = objectType;
  for (QMdiSubWindow* sub : Mdi->subWindowList()) {
    QWidget* w = sub->widget();
    if (w && w->metaObject()->inherits(cmd->kind)) delete sub;
  }
  QWidget* w = cmd->create(nullptr);
  if (w) AddChildWindow(w);
  ShowChildWindow(*cmd->kind, {});
}

bool TOracleForm::CloseAllWindows() {
  const QList<QMdiSubWindow*> subs = Mdi->subWindowList(QMdiArea::StackingOrder);
  bool all = true;
  for (int i = subs.size() - 1; i >= 0; --i) {
    QPointer<QMdiSubWindow> sub(subs[i]);
    if (!sub) continue;
    if (!sub->close()) all = false;
  }
  // Closed frames go away at the next event turn; take them out of the list now.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetBrowserVisible(false);
  auto& reg = CommandRegistry::instance();
  if (TreeObject && reg.initBrowserTree) reg.initBrowserTree(TreeObject);
  return all;
}

void TOracleForm::SetBrowserVisible(bool visible) {
  pnBrowser->setVisible(visible);
  if (QToolButton* b = button(QStringLiteral("BtnExplorer"))) {
    const QSignalBlocker block(b);
    b->setChecked(visible);
  }
}

void TOracleForm::PrintGrid(QTableView* grid, const QString& title) {
  auto& reg = CommandRegistry::instance();
  if (!reg.printGrid) throw std::runtime_error("Grid printing is not available");
  reg.printGrid(grid, title);
}

void TOracleForm::SetStatusText(const QString& text) {
  StatusLine->setText(text);
  StatusLine->repaint();
}

QString TOracleForm::StatusText() const { return StatusLine->text(); }

void TOracleForm::LoadKey(SqlEditor* editor) {
  if (editor) editor->loadKeywords(keywordLines_);
}

void TOracleForm::ShowMemo(TOracleDataSet* dataSet, const QString& field) {
  FrmShowMemo->ShowMemo(dataSet, field);
}

void TOracleForm::ShowAbout() {
  QPointer<TFrmAbout> about = new TFrmAbout(this);
  about->exec();
  if (about) about->deleteLater();
}

void TOracleForm::ShowClientLibrary() {
  QPointer<TFrmClientLibrary> dialog = new TFrmClientLibrary(this);
  dialog->exec();
  if (dialog) dialog->deleteLater();
}

// ---- connection lifecycle ------------------------------------------------------------------

void TOracleForm::terminate(const QString& message) {
  terminated_ = true;
  terminationMessage_ = message;
  Dialogs::message(this, message, QStringLiteral("Quillmark"), QMessageBox::Critical);
  closing_ = true;
  hide();
  // At start-up no loop runs yet (the caller ends the program); exiting then would make every
  // later loop return at once.
  if (QThread::currentThread()->loopLevel() > 0) QApplication::exit(1);
}

void TOracleForm::BtnConnectClick() {
  try {
    // Every window lets go of the session first; one that refuses keeps everything as it is.
    if (!CloseAllWindows()) return;
    if (Session->Connected()) SaveMultiSession();
    Session->LogOff();
    Session->setLogonPassword(QString());
    OracleLogon->Execute();
    afterLogon();
  } catch (const EOracleInitError& e) {
    terminate(QStringLiteral("The database interface failed to start:\n") + e.Message());
  } catch (...) {
    EnableCommands();
    UpdateCaption();
    handleException(this, std::current_exception());
  }
}

void TOracleForm::afterLogon() {
  Session->setLogonDatabase(Session->LogonDatabase().toUpper());
  EnableCommands();
  if (Session->Connected()) {
    guard(this, [&] { readAuditSessionId(); });
    LoadMultiSession();
    DetectServer();
  }
  UpdateCaption();
}

void TOracleForm::readAuditSessionId() {
  QueryObj->Close();
  QueryObj->SQL().clear();
  QueryObj->SQL() << QStringLiteral("select userenv('SESSIONID') userid from dual");
  QueryObj->Execute();
  auditSessionId_ = QueryObj->FieldAsString(QStringLiteral("USERID"));
  QueryObj->Close();
}

QString TOracleForm::fallbackVersion() const {
  return Session->ServerVersionText().toUpper().contains(QStringLiteral("ORACLE7"))
             ? QStringLiteral("ORACLE7")
             : QStringLiteral("ORACLE8");
}

void TOracleForm::DetectServer() {
  dbaViews_ = false;
  auto reset = [this] {
    QueryObj->Close();
    QueryObj->SQL().clear();
    QueryObj->DeleteVariables();
  };
  try {
    reset();
    QueryObj->SQL() << QStringLiteral("select instr(upper(banner), 'ORACLE8') oracle8,")
                    << QStringLiteral("       instr(upper(banner), 'ORACLE7') oracle7 ")
                    << QStringLiteral("  from v$version ")
                    << QStringLiteral(" where (instr(upper(banner), 'ORACLE8') > 0 ")
                    << QStringLiteral("    or  instr(upper(banner), 'ORACLE7')  > 0 )")
                    << QStringLiteral("   and rownum = 1");
    QueryObj->Execute();
    if (QueryObj->Eof()) {
      // A banner naming neither version: take the word the client library's version names.
      serverVersion_ = fallbackVersion();
    } else {
      if (QueryObj->FieldAsFloat(QStringLiteral("ORACLE8")) > 0)
        serverVersion_ = QStringLiteral("ORACLE8");
      if (QueryObj->FieldAsFloat(QStringLiteral("ORACLE7")) > 0)
        serverVersion_ = QStringLiteral("ORACLE7");
    }
  } catch (const EOracleError&) {
    serverVersion_ = fallbackVersion();
    reset();
    handleException(this, std::current_exception());
    return;
  }
  try {
    reset();
    QueryObj->SQL() << QStringLiteral(
        "SELECT Count(*) FROM SYS.USER_ROLE_PRIVS where GRANTED_ROLE = 'DBA'");
    QueryObj->Execute();
    dbaViews_ = QueryObj->FieldAsFloat(0) > 0;
    if (!dbaViews_) {
      reset();
      QueryObj->SQL() << QStringLiteral(
          "SELECT Count(*) FROM SYS.USER_SYS_PRIVS where privilege = 'SELECT ANY TABLE'");
      QueryObj->Execute();
      dbaViews_ = QueryObj->FieldAsFloat(0) > 0;
    }
    QueryObj->Close();
  } catch (const EOracleError&) {
    dbaViews_ = false;
    reset();
    handleException(this, std::current_exception());
  }
}

void TOracleForm::VerifyConnection() {
  const int result = Session->CheckConnection(true);
  const QString title = QStringLiteral("Quillmark");
  if (result == ConnectionLost) {
    Dialogs::message(this, QStringLiteral("There is an error with the connection"), title);
    CloseAllWindows();
  } else if (result == ConnectionReestablished) {
    Dialogs::message(this,
                     QStringLiteral("There was an error with the connection, but it has been "
                                    "successfully re-established."),
                     title);
  } else {
    Dialogs::message(this, QStringLiteral("Connection is Ok!"), title);
  }
}

void TOracleForm::Commit() { Session->Commit(); }

void TOracleForm::RollBack() { Session->Rollback(); }

// ---- main-menu utilities -------------------------------------------------------------------

void TOracleForm::TraceOn() { setSqlTrace(true); }

void TOracleForm::TraceOff() { setSqlTrace(false); }

void TOracleForm::setSqlTrace(bool on) {
  QueryObj->Close();
  QueryObj->SQL().clear();
  QueryObj->SQL() << (on ? QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE")
                         : QStringLiteral("ALTER SESSION SET SQL_TRACE = FALSE"));
  QueryObj->Execute();
  Dialogs::message(this, on ? QStringLiteral("SQL Trace On") : QStringLiteral("SQL Trace Off"),
                   QStringLiteral("Quillmark"));
  QueryObj->Close();
}

void TOracleForm::DatabaseTime() {
  QueryObj->Close();
  QueryObj->SQL().clear();
  QueryObj->SQL() << QStringLiteral("select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS') from dual");
  QueryObj->Execute();
  const QString now = QueryObj->FieldAsString(0);
  Dialogs::message(this, QStringLiteral("Database Time: ") + now, QStringLiteral("Quillmark"));
  QueryObj->Close();
  QueryObj->SQL().clear();
}

namespace {
// "OWNER"."NAME" as the dictionary spells them, so any letter case names the right object.
QString quotedPart(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}
}  // namespace

QString TOracleForm::firstCompileError(const QString& owner, const QString& name,
                                       const QString& type) {
  try {
    TOracleQuery q;
    q.setSession(Session);
    q.SQL() << QStringLiteral("select line, position, text from all_errors")
            << QStringLiteral(" where owner = :owner and name = :name and type = :type")
            << QStringLiteral(" order by sequence");
    q.DeclareVariable(QStringLiteral("owner"), otString);
    q.DeclareVariable(QStringLiteral("name"), otString);
    q.DeclareVariable(QStringLiteral("type"), otString);
    q.SetVariable(QStringLiteral("owner"), owner);
    q.SetVariable(QStringLiteral("name"), name);
    q.SetVariable(QStringLiteral("type"), type);
    q.Execute();
    if (q.Eof()) return QString();
    return QStringLiteral("Line %1, column %2: %3")
        .arg(q.FieldAsString(0), q.FieldAsString(1), q.FieldAsString(2).trimmed());
  } catch (const EOracleError&) {
    return QString();
  }
}

void TOracleForm::CompileAllInvalidObjects() {
  struct Cleanup {
    TOracleForm* f;
    ~Cleanup() {
      f->QryResultAux->Close();
      f->QryResultAux->SQL().clear();
      f->SetStatusText(QString());
    }
  } cleanup{this};
  QryResultAux->Close();
  QryResultAux->setSQL(QStringList{QStringLiteral(
      "SELECT OWNER, OBJECT_TYPE, OBJECT_NAME FROM ALL_OBJECTS WHERE STATUS = 'INVALID'")});
  QryResultAux->Open();
  QryResultAux->First();
  while (!QryResultAux->Eof()) {
    const QString owner = QryResultAux->FieldByName(QStringLiteral("OWNER")).AsString();
    const QString name = QryResultAux->FieldByName(QStringLiteral("OBJECT_NAME")).AsString();
    QString type = QryResultAux->FieldByName(QStringLiteral("OBJECT_TYPE")).AsString();
    if (type == QLatin1String("PACKAGE BODY")) type = QStringLiteral("PACKAGE");
    QueryObj->Close();
    QueryObj->SQL().clear();
    QueryObj->SQL() << QStringLiteral("alter ") + type + QLatin1Char(' ')
                    << quotedPart(owner) + QLatin1Char('.') + quotedPart(name) + QLatin1Char(' ')
                    << QStringLiteral(" COMPILE");
    SetStatusText(QStringLiteral("Compiling ") + owner + QLatin1Char('.') + name);
    const QString objectType = QryResultAux->FieldByName(QStringLiteral("OBJECT_TYPE")).AsString();
    QString failure;
    try {
      QueryObj->Execute();
      if (QueryObj->WarningCode() != 0) failure = QueryObj->WarningMessage();
    } catch (const EOracleError& e) {
      failure = e.Message();
    }
    // Each failure names its object and the first error the server recorded for it.
    if (!failure.isEmpty()) {
      QString text = owner + QLatin1Char('.') + name + QStringLiteral(": ") + failure;
      const QString first = firstCompileError(owner, name, objectType);
      if (!first.isEmpty()) text += QLatin1Char('\n') + first;
      Dialogs::message(this, text, QStringLiteral("Quillmark"));
    }
    QryResultAux->Next();
  }
}

void TOracleForm::ToggleMultiSession() {
  if (MnuMultiSession->isChecked()) {
    multiSession_ = QStringLiteral("1");
  } else {
    multiSession_ = QStringLiteral("0");
    Dialogs::message(this, QStringLiteral("Nexts Commits will be valid for all sql window!"),
                     QStringLiteral("Quillmark"));
  }
}

namespace {
// Key names are case-insensitive: find the stored spelling of NAME.
QString storedKey(QSettings& s, const QString& name) {
  for (const QString& k : s.childKeys())
    if (k.compare(name, Qt::CaseInsensitive) == 0) return k;
  return name;
}
}  // namespace

void TOracleForm::LoadMultiSession() {
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return;
  QString value = store->value(storedKey(*store, QStringLiteral("MultiSession"))).toString();
  if (value.isEmpty()) value = QStringLiteral("1");
  multiSession_ = value;
  MnuMultiSession->setChecked(value == QLatin1String("1"));
}

void TOracleForm::SaveMultiSession() {
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return;
  const QString key = storedKey(*store, QStringLiteral("MultiSession"));
  if (key != QLatin1String("MultiSession")) store->remove(key);
  store->setValue(QStringLiteral("MultiSession"), multiSession_);
  SettingsStore::protect(*store);
}

QString TOracleForm::StoredPalette() {
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return QStringLiteral("desktop");
  const QString v = store->value(storedKey(*store, QStringLiteral("Palette"))).toString().toLower();
  return v == QLatin1String("light") || v == QLatin1String("dark") ? v : QStringLiteral("desktop");
}

void TOracleForm::ChoosePalette(const QString& choice) {
  applyPalette(paletteChoiceFrom(choice));
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return;
  const QString key = storedKey(*store, QStringLiteral("Palette"));
  if (key != QLatin1String("Palette")) store->remove(key);
  store->setValue(QStringLiteral("Palette"), choice);
  SettingsStore::protect(*store);
}

// ---- activation and closing ----------------------------------------------------------------

void TOracleForm::FormActivate() {
  guard(this, [&] {
    DmMainModule->SwitchDictionaryViews(dbaViews_);
    for (const auto& f : CommandRegistry::instance().onActivate)
      if (f) f(*this);
  });
}

void TOracleForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  // The work space's grey is the light palette's; a dark one gets a darker ground.
  if (e->type() == QEvent::PaletteChange && Mdi)
    Mdi->setBackground(darkPalette() ? QColor(0x1B, 0x1E, 0x20) : QColor(0x80, 0x80, 0x80));
}

void TOracleForm::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  bool accepted = false;
  guard(this, [&] {
    if (!Dialogs::confirm(this, QStringLiteral("Close Quillmark?"), QStringLiteral("Confirm")))
      return;
    // No window may keep working on a session that is logged off under it.
    if (!CloseAllWindows()) return;
    SaveMultiSession();
    Session->setConnected(false);
    accepted = true;
  });
  if (!accepted) {
    e->ignore();
    return;
  }
  closing_ = true;
  if (FrmShowMemo) FrmShowMemo->close();
  e->accept();
}

}  // namespace qm
