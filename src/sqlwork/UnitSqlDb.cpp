#include "UnitSqlDb.h"

#include <functional>
#include <tuple>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "UnitExplainPlan.h"
#include "UnitExporta.h"
#include "browser/BrowserCommon.h"
#include "controls/CellPainter.h"
#include "controls/DataGrid.h"
#include "controls/Icons.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/GridExport.h"
#include "controls/SortGrid.h"
#include "controls/Splitter.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"
#include "shell/Frame.h"

namespace qm {

namespace {

const char* const kSidSql = "select sid from v$session  where audsid = userenv('SESSIONID')";
const char* const kMyStatSql =
    "select statistic#, value from v$sesstat b where value > 0 and sid = :sid";

Frame& frame() {
  Frame* f = Frame::instance();
  if (!f) throw std::runtime_error("The main window is not available");
  return *f;
}

[[noreturn]] void fileError(const QString& what, const QFile& file) {
  throw std::runtime_error(
      (what + QStringLiteral(" \"") + file.fileName() + QStringLiteral("\": ") + file.errorString())
          .toStdString());
}

// The drop-down pick list of the variable grid's "Type" column.
class TypeDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems({QStringLiteral("String"), QStringLiteral("Integer"), QStringLiteral("Float"),
                   QStringLiteral("Date")});
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }
};

// Starting to edit a cell locks its row at once, before the user has typed anything.
class LockOnEditDelegate : public CellTextDelegate {
public:
  LockOnEditDelegate(TOracleDataSet* ds, QObject* parent) : CellTextDelegate(parent), ds_(ds) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const bool ok = guard(parent, [&] {
      if (ds_->State() == dsQBE) return;
      if (ds_->RecNo() != index.row()) ds_->setRecNo(index.row());
      if (ds_->State() == dsBrowse) ds_->Edit();
    });
    return ok ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
  }

private:
  TOracleDataSet* ds_;
};

QTableWidgetItem* cellOf(QTableWidget* grid, int row, int column) {
  QTableWidgetItem* it = grid->item(row, column);
  if (!it) {
    it = new QTableWidgetItem;
    grid->setItem(row, column, it);
  }
  return it;
}

QString textOf(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* it = grid->item(row, column);
  return it ? it->text() : QString();
}

}  // namespace

TFrmSqlDb::TFrmSqlDb(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("TFrmSqlDb"));
  setWindowTitle(QStringLiteral("Sql Window"));

  SqlSession = new TOracleSession(this);
  SqlSession->setObjectName(QStringLiteral("SqlSession"));
  SqlSession->setThreadSafe(true);
  SqlSession->setRollbackOnDisconnect(true);
  SessionStat = new TOracleSession(this);
  SessionStat->setObjectName(QStringLiteral("SessionStat"));

  QryResult = new TOracleDataSet(this);
  QryResult->setObjectName(QStringLiteral("QryResult"));
  QryResult->QueryAllRecords = false;
  QryResult->ReadBuffer = 25;
  QryResult->LockingMode = lmCheckImmediate;
  QryResult->RefreshOptions = roAfterInsert | roAfterUpdate | roAllFields;
  QryResult->CommitOnPost = false;
  Query = new TOracleQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->Threaded = true;
  Query->ThreadSynchronized = true;
  QrySid = new TOracleQuery(this);
  QrySid->setObjectName(QStringLiteral("QrySid"));
  QrySid->setSQL(QString::fromLatin1(kSidSql));
  QryServerOutput = new TOracleQuery(this);
  QryServerOutput->setObjectName(QStringLiteral("QryServerOutput"));
  QryMyStat = new TOracleDataSet(this);
  QryMyStat->setObjectName(QStringLiteral("QryMyStat"));
  QryMyStat->setSQL(QString::fromLatin1(kMyStatSql));
  QryMyStat->DeclareVariable(QStringLiteral("sid"), otString);
  QryMyStat->QueryAllRecords = true;
  QryMyStat->ReadOnly = true;

  connect(Query, &TOracleQuery::OnThreadError, this,
          [this](TOracleQuery*, int code, const QString& message) { QueryThreadError(code, message); });
  connect(Query, &TOracleQuery::OnThreadFinished, this,
          [this](TOracleQuery*) { QueryThreadFinished(); });

  buildUi();
  guard(this, [this] { FormCreate(); });
}

TFrmSqlDb::~TFrmSqlDb() {
  // The statement object outlives this class's members (it is a child, freed by QObject): its
  // worker must be stopped now, and its last events must not reach a window being torn down.
  disconnect(Query, nullptr, this, nullptr);
  // The result set closes when QObject frees it, after this class is gone: its signals must not
  // reach the window either.
  disconnect(QryResult, nullptr, this, nullptr);
  if (Query->ThreadRunning()) Query->BreakThread();
}

QToolButton* TFrmSqlDb::toolButton(QWidget* bar, const char* name, const QString& hint,
                                   const QString& glyph) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setToolTip(hint);
  b->setText(glyph);
  // A picture with the hint, as a speed button has; the word only where no picture fits.
  QIcon icon = captionIcon(hint);
  if (icon.isNull()) icon = captionIcon(glyph);
  if (!icon.isNull()) b->setIcon(icon);
  b->setIconSize(QSize(20, 20));
  b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  bar->layout()->addWidget(b);
  return b;
}

void TFrmSqlDb::buildUi() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  ToolBar = new QWidget(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  auto* tl = new QHBoxLayout(ToolBar);
  tl->setContentsMargins(2, 2, 2, 2);
  tl->setSpacing(1);
  ExecBtn = toolButton(ToolBar, "ExecBtn", QStringLiteral("Run SQL"), QStringLiteral("Run"));
  CommitBtn = toolButton(ToolBar, "CommitBtn", QStringLiteral("Commit"), QStringLiteral("Commit"));
  RollbackBtn = toolButton(ToolBar, "RollbackBtn", QStringLiteral("RollBack"), QStringLiteral("Rollback"));
  BtnPlan = toolButton(ToolBar, "BtnPlan", QStringLiteral("Show Explain Plan"), QStringLiteral("Plan"));
  BtnClear = toolButton(ToolBar, "BtnClear", QStringLiteral("Clear Sql Area"), QStringLiteral("Clear"));
  BtnclearHistory = toolButton(ToolBar, "BtnclearHistory", QStringLiteral("Clear History"),
                               QStringLiteral("Clr Hist"));
  BtnLoadSql = toolButton(ToolBar, "BtnLoadSql", QStringLiteral("Load Sql"), QStringLiteral("Open"));
  BrnSaveSql = toolButton(ToolBar, "BrnSaveSql", QStringLiteral("Save Sql "), QStringLiteral("Save"));
  BtnHistoryDown = toolButton(ToolBar, "BtnHistoryDown", QStringLiteral("Sql History"),
                              QStringLiteral("Next"));
  BtnSqlHistoryUP = toolButton(ToolBar, "BtnSqlHistoryUP", QStringLiteral("Sql History UP"),
                               QStringLiteral("Prev"));
  BtnWordWrap = toolButton(ToolBar, "BtnWordWrap", QStringLiteral("WordWrap"), QStringLiteral("Wrap"));
  BtnWordWrap->setCheckable(true);
  BtnStatCfg = toolButton(ToolBar, "BtnStatCfg", QStringLiteral("Activate Statistics"),
                          QStringLiteral("Stats"));
  BtnStatCfg->setCheckable(true);
  SpeedBtnPrint = toolButton(ToolBar, "SpeedBtnPrint", QStringLiteral("Print Sql Statement"),
                             QStringLiteral("Print"));
  SpeedButton1 = toolButton(ToolBar, "SpeedButton1", QStringLiteral("Change SQL Font"),
                            QStringLiteral("Font"));
  BtnServerOutput = toolButton(ToolBar, "BtnServerOutput", QStringLiteral("Server Output"),
                               QStringLiteral("Output"));
  BtnServerOutput->setCheckable(true);
  BtnClose = toolButton(ToolBar, "BtnClose", QStringLiteral("Close Sql window"), QStringLiteral("Close"));
  tl->addStretch(1);
  root->addWidget(ToolBar);

  auto wire = [this](QToolButton* b, void (TFrmSqlDb::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
  };
  wire(ExecBtn, &TFrmSqlDb::ExecBtnClick);
  wire(CommitBtn, &TFrmSqlDb::CommitBtnClick);
  wire(RollbackBtn, &TFrmSqlDb::RollbackBtnClick);
  wire(BtnPlan, &TFrmSqlDb::BtnPlanClick);
  wire(BtnClear, &TFrmSqlDb::BtnClearClick);
  wire(BtnclearHistory, &TFrmSqlDb::BtnclearHistoryClick);
  wire(BtnLoadSql, &TFrmSqlDb::BtnLoadSqlClick);
  wire(BrnSaveSql, &TFrmSqlDb::BrnSaveSqlClick);
  wire(BtnHistoryDown, &TFrmSqlDb::BtnHistoryDownClick);
  wire(BtnSqlHistoryUP, &TFrmSqlDb::BtnSqlHistoryUPClick);
  wire(BtnWordWrap, &TFrmSqlDb::BtnWordWrapClick);
  wire(BtnStatCfg, &TFrmSqlDb::BtnStatCfgClick);
  wire(SpeedBtnPrint, &TFrmSqlDb::SpeedBtnPrintClick);
  wire(SpeedButton1, &TFrmSqlDb::SpeedButton1Click);
  wire(BtnServerOutput, &TFrmSqlDb::BtnServerOutputClick);
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);

  Splitter1 = new Splitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  root->addWidget(Splitter1, 1);

  PageControl = new QTabWidget(Splitter1);
  PageControl->setObjectName(QStringLiteral("PageControl"));

  // A page of PageControl named NAME, its one column without margins.
  auto newPage = [](const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return std::make_pair(page, column);
  };

  // Sql page: the object picker strip above the editor.
  QVBoxLayout* sl;
  std::tie(TabSql, sl) = newPage("TabSql");
  sl->setSpacing(0);
  auto* strip = new QWidget(TabSql);
  auto* stl = new QHBoxLayout(strip);
  stl->setContentsMargins(4, 2, 4, 2);
  CbUsuario = new DropCombo(strip, "CbUsuario");
  CbTpObjeto = new QComboBox(strip);
  CbTpObjeto->setObjectName(QStringLiteral("CbTpObjeto"));
  CbTpObjeto->addItems({"TABLE", "VIEW", "SNAPSHOT", "PROCEDURE", "PACKAGE", "PACKAGE BODY",
                        "TRIGGER", "FUNCTION", "SEQUENCE", "DATABASE LINK", "SYNONYM"});
  CbTpObjeto->setCurrentText(QStringLiteral("TABLE"));
  CbObjeto = new DropCombo(strip, "CbObjeto");
  CbObjeto->setToolTip(QStringLiteral("Click Rigth Button to View Properties"));
  CbObjeto->setMinimumWidth(200);
  connect(CbTpObjeto, &QComboBox::activated, CbObjeto, [this] {
    CbObjeto->setCurrentText(QString());
    CbTpObjetoChange();
  });
  setupPicker();
  stl->addWidget(new QLabel(QStringLiteral("User"), strip));
  stl->addWidget(CbUsuario, 1);
  stl->addWidget(new QLabel(QStringLiteral("Object Type"), strip));
  stl->addWidget(CbTpObjeto, 1);
  stl->addWidget(new QLabel(QStringLiteral("Object"), strip));
  stl->addWidget(CbObjeto, 2);
  sl->addWidget(strip);
  QueryMemo = new SqlEditor(TabSql);
  QueryMemo->setCompletionSession([this] { return WorkSession(); });
  QueryMemo->setObjectName(QStringLiteral("QueryMemo"));
  QueryMemo->setWordWrap(false);
  QueryMemo->installEventFilter(this);
  QueryMemo->viewport()->installEventFilter(this);
  sl->addWidget(QueryMemo, 1);
  PageControl->addTab(TabSql, QStringLiteral("Sql"));

  QVBoxLayout* ol;
  std::tie(TabOutput, ol) = newPage("TabOutput");
  MemoResult = new QPlainTextEdit(TabOutput);
  MemoResult->setObjectName(QStringLiteral("MemoResult"));
  MemoResult->setLineWrapMode(QPlainTextEdit::NoWrap);
  ol->addWidget(MemoResult);
  PageControl->addTab(TabOutput, QStringLiteral("OutPut"));

  QVBoxLayout* stl2;
  std::tie(TabStat, stl2) = newPage("TabStat");
  GridStat = new SortGrid(TabStat);
  GridStat->setObjectName(QStringLiteral("GridStat"));
  GridStat->setToolTip(QStringLiteral("Double Click to Update Statistics"));
  GridStat->setTitles({"Statistic", "Name", "Last", "Prior", "Total"});
  GridStat->setRowCount(1);
  GridStat->setColumnWidth(1, 260);
  GridStat->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(GridStat, &QTableWidget::cellDoubleClicked, this,
          [this](int, int) { guard(this, [this] { GridStatDblClick(); }); });
  stl2->addWidget(GridStat);
  PageControl->addTab(TabStat, QStringLiteral("Statement Statistics "));

  QVBoxLayout* bl;
  std::tie(TabBuffer, bl) = newPage("TabBuffer");
  GridBuffer = new QTableWidget(2, 1, TabBuffer);
  GridBuffer->setObjectName(QStringLiteral("GridBuffer"));
  GridBuffer->setHorizontalHeaderLabels({QStringLiteral("Command Buffer")});
  GridBuffer->setColumnWidth(0, 700);
  GridBuffer->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridBuffer->installEventFilter(this);
  connect(GridBuffer, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { guard(this, [&] { GridBufferDblClick(row); }); });
  bl->addWidget(GridBuffer);
  PageControl->addTab(TabBuffer, QStringLiteral("Buffer"));

  QVBoxLayout* vl;
  std::tie(TabVariables, vl) = newPage("TabVariables");
  auto* vbar = new QWidget(TabVariables);
  auto* vbl = new QHBoxLayout(vbar);
  vbl->setContentsMargins(2, 2, 2, 2);
  auto addVarButton = [&](const char* name, const char* caption, void (TFrmSqlDb::*handler)()) {
    auto* b = new QPushButton(QString::fromLatin1(caption), vbar);
    b->setObjectName(QString::fromLatin1(name));
    vbl->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
    return b;
  };
  BtnSetVar = addVarButton("BtnSetVar", "Set Variables", &TFrmSqlDb::BtnSetVarClick);
  BtnLoadVar = addVarButton("BtnLoadVar", "Load Variables", &TFrmSqlDb::BtnLoadVarClick);
  BtnDelVar = addVarButton("BtnDelVar", "Delete Variables", &TFrmSqlDb::BtnDelVarClick);
  BrClearGrid = addVarButton("BrClearGrid", "Clear Variables", &TFrmSqlDb::BrClearGridClick);
  vbl->addStretch(1);
  vl->addWidget(vbar);
  GridVar = new QTableWidget(9, 4, TabVariables);
  GridVar->setObjectName(QStringLiteral("GridVar"));
  GridVar->setHorizontalHeaderLabels({"Order", "Variable", "Type", "Value"});
  GridVar->setItemDelegateForColumn(2, new TypeDelegate(GridVar));
  GridVar->verticalHeader()->hide();
  GridVar->setColumnWidth(1, 180);
  GridVar->setColumnWidth(3, 260);
  vl->addWidget(GridVar, 1);
  PageControl->addTab(TabVariables, QStringLiteral("Variables"));

  QVBoxLayout* sol;
  std::tie(TabServerOutput, sol) = newPage("TabServerOutput");
  MemoServerOutput = new QPlainTextEdit(TabServerOutput);
  MemoServerOutput->setObjectName(QStringLiteral("MemoServerOutput"));
  MemoServerOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoServerOutput->setReadOnly(true);
  sol->addWidget(MemoServerOutput);
  PageControl->addTab(TabServerOutput, QStringLiteral("Server Output"));
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
    if (PageControl->widget(index) == TabVariables) guard(this, [this] { TabVariablesShow(); });
    // The buffer is rebuilt when it gets the focus, and already when its page shows.
    if (PageControl->widget(index) == TabBuffer) GridBufferEnter();
  });

  // Result panel.
  PanelResult = new QWidget(Splitter1);
  PanelResult->setObjectName(QStringLiteral("PanelResult"));
  auto* rl = new QVBoxLayout(PanelResult);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(0);
  auto* rbar = new QWidget(PanelResult);
  auto* rbl = new QHBoxLayout(rbar);
  rbl->setContentsMargins(2, 2, 2, 2);
  rbl->setSpacing(1);
  BtnExporta = toolButton(rbar, "BtnExporta", QStringLiteral("Export"), QStringLiteral("Export"));
  BtnCountRows = toolButton(rbar, "BtnCountRows", QStringLiteral("Count Rows"), QStringLiteral("Count"));
  BtnPrint = toolButton(rbar, "BtnPrint", QStringLiteral("Print Result"), QStringLiteral("Print"));
  BtnPrint->setEnabled(printAvailable());
  BtnFont = toolButton(rbar, "BtnFont", QStringLiteral("Change Grid Font"), QStringLiteral("Font"));
  wire(BtnExporta, &TFrmSqlDb::BtnExportaClick);
  wire(BtnCountRows, &TFrmSqlDb::BtnCountRowsClick);
  wire(BtnPrint, &TFrmSqlDb::BtnPrintClick);
  wire(BtnFont, &TFrmSqlDb::BtnFontClick);
  OracleNavigator1 = new TOracleNavigator(rbar);
  OracleNavigator1->setObjectName(QStringLiteral("OracleNavigator1"));
  OracleNavigator1->setVisibleButtons({nbPrior, nbNext, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                                       nbEnterQBE, nbExecuteQBE, nbRefresh});
  OracleNavigator1->setDataSet(QryResult);
  rbl->addWidget(OracleNavigator1);
  rbl->addStretch(1);
  LblFetched = new QLabel(rbar);
  LblFetched->setObjectName(QStringLiteral("LblFetched"));
  LblFetched->setContentsMargins(8, 0, 8, 0);
  rbl->addWidget(LblFetched);
  rl->addWidget(rbar);

  DbGridShow = new DataGrid(PanelResult);
  DbGridShow->setObjectName(QStringLiteral("DbGridShow"));
  DbGridShow->setSelectionBehavior(QAbstractItemView::SelectItems);
  ResultModel = new TOracleDataModel(QryResult, this);
  ResultModel->Editable = true;
  DbGridShow->setModel(ResultModel);
  DbGridShow->setReadOnly(false);
  DbGridShow->setItemDelegate(new LockOnEditDelegate(QryResult, DbGridShow));
  ResultModel->bindView(DbGridShow);
  connect(QryResult, &TOracleDataSet::AfterOpen, this, [this] {
    DbGridShow->fitColumns();
    showFetched();
  });
  connect(QryResult, &TOracleDataSet::AfterClose, this, [this] { showFetched(); });
  connect(QryResult, &TOracleDataSet::rowsFetched, this, [this] { showFetched(); });
  connect(DbGridShow, &DataGrid::cellDoubleClicked, this,
          [this](int row, int column) { guard(this, [&] { DbGridShowDblClick(row, column); }); });
  PopupGrid = new QMenu(DbGridShow);
  PopupGrid->setObjectName(QStringLiteral("PopupGrid"));
  connect(PopupGrid->addAction(QStringLiteral("Copy Result to ClipBoard")), &QAction::triggered, this,
          [this] { guard(this, [this] { CopyResultToClipBoard(); }); });
  connect(PopupGrid->addAction(QStringLiteral("Sum This Column")), &QAction::triggered, this,
          [this] { guard(this, [this] { SumThisColumn(); }); });
  PopupGrid->addSeparator();
  addExportActions(PopupGrid, DbGridShow);
  DbGridShow->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DbGridShow, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupGrid->popup(DbGridShow->viewport()->mapToGlobal(p)); });
  rl->addWidget(DbGridShow, 1);

  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 1);
  resize(900, 640);
}

void TFrmSqlDb::FormCreate() {
  Frame& f = frame();
  TOracleSession* main = f.MainSession();
  connectedAtCreation_ = main && main->Connected();

  // 1-2: own session with the main session's logon, or the main session itself.
  if (SqlSession->Connected()) SqlSession->LogOff();
  if (main) {
    SqlSession->CopyLogonOf(*main);
  }
  ownSession_ = f.MultiSession() == QLatin1String("1");
  QryMyStat->setSession(main);
  if (ownSession_) {
    QryResult->setSession(SqlSession);
    Query->setSession(SqlSession);
    QrySid->setSession(SqlSession);
    QryServerOutput->setSession(SqlSession);
  } else {
    QryResult->setSession(main);
    Query->setSession(main);
    QrySid->setSession(main);
    QryServerOutput->setSession(main);
  }

  // 4-5 first, so that a failing logon still leaves a usable window.
  history_.clear();
  f.LoadKey(QueryMemo);
  PageControl->setCurrentWidget(TabSql);
  ResetVarGrid();
  if (main) CbUsuario->setCurrentText(main->LogonUsername().toUpper());
  for (QWidget* w : {static_cast<QWidget*>(ExecBtn), static_cast<QWidget*>(BtnClear),
                     static_cast<QWidget*>(BtnPlan), static_cast<QWidget*>(BtnExporta),
                     static_cast<QWidget*>(CbUsuario), static_cast<QWidget*>(CbTpObjeto),
                     static_cast<QWidget*>(CbObjeto)})
    w->setEnabled(connectedAtCreation_);

  if (ownSession_ && connectedAtCreation_) SqlSession->LogOn();

  readSid();
}

void TFrmSqlDb::readSid() {
  sid_.clear();
  if (!WorkSession() || !WorkSession()->Connected()) return;
  // A user without access to V$SESSION works all the same; only statistics need the SID.
  try {
    QrySid->Execute();
    sid_ = QrySid->Eof() ? QString() : QrySid->FieldAsString(0);
  } catch (const EOracleError&) {
  }
  QrySid->Close();
}

TOracleSession* TFrmSqlDb::WorkSession() const { return Query->Session(); }

void TFrmSqlDb::ProbeConnection() {
  Frame* f = Frame::instance();
  if (!f || f->MultiSession() == QLatin1String("0")) return;
  try {
    // A session dropped by an earlier probe is logged on again too.
    if (ownSession_ && !SqlSession->Connected()) {
      SqlSession->LogOn();
      readSid();
      return;
    }
    // A session logged on again is a new session: its SID changes with it.
    if (SqlSession->CheckConnection(true) == ConnectionReestablished) readSid();
  } catch (...) {
    // The operation that follows reports its own error.
  }
}

void TFrmSqlDb::setBusy(bool busy) {
  busy_ = busy;
  for (QToolButton* b : ToolBar->findChildren<QToolButton*>()) b->setEnabled(!busy);
  PageControl->setEnabled(!busy);
  PanelResult->setEnabled(!busy);
  if (!busy) {
    BtnPrint->setEnabled(printAvailable());
    // What needed a connection at creation stays as creation left it.
    for (QWidget* w : {static_cast<QWidget*>(ExecBtn), static_cast<QWidget*>(BtnClear),
                       static_cast<QWidget*>(BtnPlan)})
      w->setEnabled(connectedAtCreation_);
  }
}

void TFrmSqlDb::positionError(int line, int position, bool select) {
  if (line <= 0) return;
  QueryMemo->setCaret(line - 1, qMax(0, position - 1));
  if (select) {
    QueryMemo->selectFromCaret(3);
    QueryMemo->setFocus();
  }
}

void TFrmSqlDb::ExecBtnClick() {
  if (busy_) return;
  ProbeConnection();
  const QString editorText = QueryMemo->text();
  // The history keeps what was typed; the server gets it without SQL*Plus's terminators.
  const QString sent = StatementToSend(editorText);
  const QString upper = sent.trimmed().toUpper();
  if (ScanVariables(upper, true).isEmpty()) {
    ResetVarGrid();
    Query->DeleteVariables();
    QryResult->DeleteVariables();
  }
  if (upper.isEmpty()) return;
  const bool isQuery = IsQueryText(upper);

  frame().SetStatusText(QString());
  // A row still being edited in the grid is posted, not dropped; if that fails nothing runs.
  if (QryResult->State() == dsEdit || QryResult->State() == dsInsert) QryResult->Post();
  Query->Clear();
  QryResult->Close();
  QryResult->SQL().clear();

  if (isQuery) {
    QryResult->setSQL(sent);
    bool opened = false;
    try {
      BusyCursor wait;
      enableServerOutput();
      QryResult->Open();
      opened = true;
    } catch (const EDatabaseError& e) {
      positionError(QryResult->ErrorLine(), QryResult->ErrorPosition(), true);
      Dialogs::message(this, e.Message(), QApplication::applicationName());
    }
    if (opened && BtnStatCfg->isChecked()) RefreshStatistics();
    readServerOutput();
    AddToHistory(editorText);
    return;
  }

  Query->setSQL(sent);
  AddToHistory(editorText);
  failed_ = false;
  failure_.clear();
  // After a failure the worker still has its finishing event to deliver: let it.
  for (int i = 0; Query->ThreadRunning() && i < 5000; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  enableServerOutput();
  setBusy(true);
  try {
    Query->Execute();
  } catch (...) {
    setBusy(false);
    throw;
  }
}

void TFrmSqlDb::QueryThreadError(int, const QString& message) {
  failed_ = true;
  failure_ = message;
  setBusy(false);
  positionError(Query->ErrorLine(), Query->ErrorPosition(), true);
  Dialogs::message(this, message, QApplication::applicationName());
}

void TFrmSqlDb::QueryThreadFinished() {
  const QString line = failed_ ? FailureLine(failure_)
                               : CompletionLine(Query->StatementKind(), Query->RowsProcessed());
  MemoResult->appendPlainText(line);
  setBusy(false);
  guard(this, [this] { readServerOutput(); });
}

void TFrmSqlDb::BtnServerOutputClick() {
  // Switched off: the server stops buffering (and drops what it holds), as SET SERVEROUTPUT OFF.
  if (BtnServerOutput->isChecked() || !WorkSession() || !WorkSession()->Connected()) return;
  QryServerOutput->DeleteVariables();
  QryServerOutput->setSQL(QStringLiteral("begin dbms_output.disable; end;"));
  QryServerOutput->Execute();
}

void TFrmSqlDb::enableServerOutput() {
  if (!BtnServerOutput->isChecked() || !WorkSession() || !WorkSession()->Connected()) return;
  // Enabling again keeps lines not read yet; a session logged on again needs it anew.
  QryServerOutput->DeleteVariables();
  QryServerOutput->setSQL(QStringLiteral("begin dbms_output.enable(1000000); end;"));
  QryServerOutput->Execute();
}

void TFrmSqlDb::readServerOutput() {
  if (!BtnServerOutput->isChecked() || !WorkSession() || !WorkSession()->Connected()) return;
  MemoServerOutput->clear();
  QryServerOutput->DeleteVariables();
  QryServerOutput->setSQL(QStringLiteral("begin dbms_output.get_line(:line, :status); end;"));
  QryServerOutput->DeclareVariable(QStringLiteral("line"), otString);
  QryServerOutput->DeclareVariable(QStringLiteral("status"), otInteger);
  QStringList lines;
  for (;;) {
    QryServerOutput->Execute();
    if (QryServerOutput->GetVariable(QStringLiteral("status")).toInt() != 0) break;
    lines << QryServerOutput->GetVariable(QStringLiteral("line")).toString();
  }
  MemoServerOutput->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFrmSqlDb::showFetched() {
  if (!QryResult->Active()) {
    LblFetched->clear();
    return;
  }
  const int n = QryResult->RecordCount();
  QString text = n == 1 ? QStringLiteral("1 row fetched") : QStringLiteral("%1 rows fetched").arg(n);
  if (!QryResult->AllFetched()) text += QStringLiteral(", more remain");
  LblFetched->setText(text);
}

void TFrmSqlDb::CommitBtnClick() {
  ProbeConnection();
  WorkSession()->Commit();
}

void TFrmSqlDb::RollbackBtnClick() {
  ProbeConnection();
  WorkSession()->Rollback();
}

void TFrmSqlDb::BtnPlanClick() {
  const QString text = QueryMemo->text();
  if (text.trimmed().isEmpty()) return;
  // The entry is added whatever happens on the way.
  struct AddOnExit {
    TFrmSqlDb* w;
    QString text;
    ~AddOnExit() { w->AddToHistory(text); }
  } addOnExit{this, text};
  TFrmExplainPlan dialog(this);
  ProbeConnection();
  dialog.ExplainStatement(frame().AuditSessionId(), StatementToSend(text), WorkSession());
  dialog.exec();
}

void TFrmSqlDb::BtnClearClick() { QueryMemo->clear(); }

void TFrmSqlDb::BtnclearHistoryClick() {
  QueryMemo->clear();
  history_.clear();
  browsing_ = false;
  historyPosition_ = -1;
  GridBuffer->clearContents();
  GridBuffer->setRowCount(2);
}

void TFrmSqlDb::BtnLoadSqlClick() {
  const QString name = Dialogs::openFile(this, QStringLiteral("Load Sql"));
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fileError(QStringLiteral("Cannot open"), file);
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) fileError(QStringLiteral("Cannot read"), file);
  QString text = QString::fromUtf8(data);
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  QueryMemo->setText(text);
}

void TFrmSqlDb::BrnSaveSqlClick() {
  const QString name = Dialogs::saveFile(this, QStringLiteral("Save Sql"));
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fileError(QStringLiteral("Cannot write"), file);
  QString text = QueryMemo->lines().join(QLatin1Char('\n'));
  text += QLatin1Char('\n');
  if (file.write(text.toUtf8()) < 0 || !file.flush()) fileError(QStringLiteral("Cannot write"), file);
}

void TFrmSqlDb::AddToHistory(const QString& text) {
  history_.append(text);
  browsing_ = false;
}

void TFrmSqlDb::BtnSqlHistoryUPClick() {
  frame().SetStatusText(QString());
  if (history_.isEmpty()) return;
  if (!browsing_) {
    browsing_ = true;
    historyPosition_ = history_.size() - 1;
  }
  if (historyPosition_ - 1 < 0) {
    historyPosition_ = 0;
    QApplication::beep();
    frame().SetStatusText(QStringLiteral("First Command"));
  } else {
    --historyPosition_;
  }
  QueryMemo->setText(history_.at(historyPosition_));
}

void TFrmSqlDb::BtnHistoryDownClick() {
  frame().SetStatusText(QString());
  if (history_.isEmpty()) return;
  if (!browsing_) {
    browsing_ = true;
    historyPosition_ = history_.size() - 1;
  }
  if (historyPosition_ + 1 > history_.size() - 1) {
    historyPosition_ = history_.size() - 1;
    QApplication::beep();
    frame().SetStatusText(QStringLiteral("Last Command"));
  } else {
    ++historyPosition_;
  }
  QueryMemo->setText(history_.at(historyPosition_));
}

void TFrmSqlDb::GridBufferEnter() {
  const int rows = qMax(3, static_cast<int>(history_.size()) + 1) - 1;  // the title is the header
  GridBuffer->setRowCount(rows);
  for (int i = 0; i < history_.size(); ++i) cellOf(GridBuffer, i, 0)->setText(history_.at(i));
}

void TFrmSqlDb::GridBufferDblClick(int row) {
  QueryMemo->setText(textOf(GridBuffer, row, 0));
  PageControl->setCurrentWidget(TabSql);
}

void TFrmSqlDb::BtnWordWrapClick() { QueryMemo->setWordWrap(BtnWordWrap->isChecked()); }

void TFrmSqlDb::SpeedBtnPrintClick() { QueryMemo->printPreview(windowTitle()); }

void TFrmSqlDb::SpeedButton1Click() {
  QFont f = QueryMemo->editorFont();
  if (Dialogs::chooseFont(this, f)) QueryMemo->setEditorFont(f);
}

// ---- statistics ----

void TFrmSqlDb::BtnStatCfgClick() {
  ProbeConnection();
  if (!BtnStatCfg->isChecked()) return;
  if (sid_.isEmpty()) {
    BtnStatCfg->setChecked(false);
    Dialogs::message(this,
                     QStringLiteral("To Work With Statistics you need grants \"SELECT\" on V_$SESSION, "
                                    "V_$MYSTAT, V_$SESSTAT and V_$STATNAME (or a role that gives them)"),
                     QApplication::applicationName());
    return;
  }
  Dialogs::message(this,
                   QStringLiteral("To Work With Statistics you need grants \"SELECT\"on V_$mystat, "
                                  "V_$sesstat, V_$StatName"),
                   QApplication::applicationName());
  // An error on the way pops the button up again; a refused read keeps it down.
  try {
    TakeBaseline();
  } catch (...) {
    BtnStatCfg->setChecked(false);
    throw;
  }
}

bool TFrmSqlDb::TakeBaseline() {
  Frame& f = frame();
  TOracleSession* main = f.MainSession();
  if (f.MultiSession() == QLatin1String("0")) {
    if (!SessionStat->Connected()) {
      QryMyStat->setSession(SessionStat);
      SessionStat->CopyLogonOf(*main);
      SessionStat->LogOn();
    }
  }
  stats_.clear();
  return readMyStat(QStringLiteral("Access Error: Grant on v$SesStat, Solve this"),
                    [this](int number, qint64 value) { stats_[number] = {value, value, 0}; });
}

bool TFrmSqlDb::readMyStat(const QString& accessError,
                           const std::function<void(int, qint64)>& take) {
  QryMyStat->Close();
  QryMyStat->ClearVariables();
  QryMyStat->SetVariable(QStringLiteral("sid"), sid_);
  try {
    QryMyStat->Open();
  } catch (const EDatabaseError&) {
    Dialogs::message(this, accessError, QApplication::applicationName());
    return false;
  }
  for (int row = 0; row < QryMyStat->RecordCount(); ++row)
    take(static_cast<int>(QryMyStat->RowValue(row, 0).toLongLong()),
         QryMyStat->RowValue(row, 1).toLongLong());
  QryMyStat->Close();
  return true;
}

void TFrmSqlDb::RefreshStatistics() {
  const bool read = readMyStat(QStringLiteral("Access Error:  \"Grant on v$MyStat\", solve.  "),
                               [this](int number, qint64 value) {
                                 StatSlot& slot = stats_[number];
                                 slot.prior = slot.current;
                                 slot.current = value;
                                 slot.delta = slot.current - slot.prior;
                               });
  if (!read) return;

  GridStat->setRowCount(0);
  GridStat->setTitles({"Statistic", "Name", "Last", "Prior", "Total"});
  GridStat->setRowCount(1);

  TOracleDataSet* names = frame().QryStat();
  std::map<int, QString> nameOf;
  try {
    if (!names) throw std::runtime_error("no statistic names");
    names->Close();
    names->Open();
    names->FetchAll();
    for (int row = 0; row < names->RecordCount(); ++row)
      nameOf[static_cast<int>(names->RowValue(row, 0).toLongLong())] = names->RowText(row, 1);
  } catch (const std::exception&) {
    Dialogs::message(this, QStringLiteral("Access Error:\"Grant on v$statname\", Solve!"),
                     QApplication::applicationName());
    return;
  }
  QList<QStringList> rows;
  for (const auto& [number, slot] : stats_) {
    if (slot.delta <= 0) continue;
    const auto it = nameOf.find(number);
    rows << QStringList{FormatStatNumber(number), it == nameOf.end() ? QString() : it->second,
                        FormatStatValue(slot.delta), FormatStatValue(slot.prior),
                        FormatStatValue(slot.current)};
  }
  if (!rows.isEmpty()) GridStat->setRows(rows);
}

void TFrmSqlDb::GridStatDblClick() {
  if (!BtnStatCfg->isChecked())
    Dialogs::message(this, QStringLiteral("To View Statistics, click Menu->CFG->Work with statistic"),
                     QApplication::applicationName());
}

// ---- result panel ----

int TFrmSqlDb::selectedColumn() const {
  const QModelIndex i = DbGridShow->currentIndex();
  return i.isValid() ? i.column() : 0;
}

bool TFrmSqlDb::printAvailable() { return static_cast<bool>(CommandRegistry::instance().printQuery); }

// The query report window on the result's statement; its errors reach the handler.
void TFrmSqlDb::BtnPrintClick() {
  const auto& print = CommandRegistry::instance().printQuery;
  if (print) print(this, QryResult->SQL().join(QLatin1Char('\n')));
}

void TFrmSqlDb::BtnCountRowsClick() {
  BusyCursor wait;
  const int n = QryResult->CountQueryHits();
  Dialogs::message(this, QStringLiteral(" Rows = ") + QString::number(n),
                   QApplication::applicationName());
}

void TFrmSqlDb::BtnFontClick() { DbGridShow->chooseFont(); }

void TFrmSqlDb::CopyResultToClipBoard() {
  if (!QryResult->Active() || QryResult->FieldCount() == 0) return;
  const int column = selectedColumn();
  BusyCursor wait;
  QStringList lines;
  {
    const TControlsDisabled frozen(QryResult);
    QryResult->FetchAll();
    for (int row = 0; row < QryResult->RecordCount(); ++row) lines << QryResult->RowText(row, column);
    QryResult->First();
  }
  QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TFrmSqlDb::SumThisColumn() {
  if (!QryResult->Active() || QryResult->FieldCount() == 0) return;
  const int column = selectedColumn();
  TField& field = QryResult->Fields(column);
  if (field.DataType() != ftInteger && field.DataType() != ftFloat) {
    Dialogs::message(this, field.FieldName() + QStringLiteral(" not valid number"),
                     QApplication::applicationName());
    return;
  }
  BusyCursor wait;
  long double sum = 0;
  {
    const TControlsDisabled frozen(QryResult);
    QryResult->FetchAll();
    for (int row = 0; row < QryResult->RecordCount(); ++row) {
      const QVariant v = QryResult->RowValue(row, column);
      if (!v.isNull()) sum += v.toDouble();
    }
    QryResult->First();
  }
  Dialogs::message(this,
                   QStringLiteral("Total for ") + field.FieldName() + QStringLiteral(" is ") +
                       QString::number(static_cast<double>(sum), 'g', 15),
                   QApplication::applicationName());
}

void TFrmSqlDb::DbGridShowDblClick(int, int column) {
  if (!QryResult->Active() || column < 0 || column >= QryResult->FieldCount()) return;
  if (QryResult->FieldDataType(column) != ftMemo) return;
  frame().ShowMemo(QryResult, QryResult->Fields(column).FieldName());
}

void TFrmSqlDb::BtnExportaClick() {
  ProbeConnection();
  const QString text = StatementToSend(QueryMemo->text());
  if (text.trimmed().isEmpty()) return;
  // Only a query is handed to the export: describing DML must never run it.
  if (!IsQueryText(text)) {
    Dialogs::message(this, QStringLiteral("Only queries can be exported"),
                     QApplication::applicationName());
    return;
  }
  TFrmExporta dialog(this);
  dialog.Query->setSession(frame().MainSession());
  dialog.Query->setSQL(text);
  try {
    BusyCursor wait;
    dialog.Query->Describe();
  } catch (const EDatabaseError& e) {
    positionError(dialog.Query->ErrorLine(), dialog.Query->ErrorPosition(), false);
    Dialogs::message(this, e.Message(), QApplication::applicationName());
    return;
  }
  for (int i = 0; i < dialog.Query->FieldCount(); ++i) dialog.AddField(dialog.Query->FieldName(i), i);
  dialog.exec();
}

// ---- variables ----

void TFrmSqlDb::ResetVarGrid() {
  GridVar->setRowCount(9);
  for (int row = 0; row < 9; ++row) {
    cellOf(GridVar, row, 0)->setText(QString::number(row + 1));
    for (int c = 1; c < 4; ++c) cellOf(GridVar, row, c)->setText(QString());
  }
}

void TFrmSqlDb::fillVarGrid() {
  const QStringList names = ScanVariableNames(QueryMemo->text().trimmed().toUpper());
  if (GridVar->rowCount() < names.size()) GridVar->setRowCount(names.size());
  for (int i = 0; i < names.size(); ++i) {
    cellOf(GridVar, i, 1)->setText(names.at(i));
    cellOf(GridVar, i, 2)->setText(QStringLiteral("String"));
  }
  for (int row = 0; row < GridVar->rowCount(); ++row)
    cellOf(GridVar, row, 0)->setText(QString::number(row + 1));
}

void TFrmSqlDb::TabVariablesShow() { fillVarGrid(); }

void TFrmSqlDb::BtnSetVarClick() {
  QryResult->DeleteVariables();
  for (int row = 0; row < GridVar->rowCount(); ++row) {
    const QString name = textOf(GridVar, row, 1).trimmed();
    if (name.isEmpty()) return;
    const QString type = textOf(GridVar, row, 2);
    const QString value = textOf(GridVar, row, 3);
    int code = 0;
    if (type == QLatin1String("String")) code = otString;
    else if (type == QLatin1String("Integer")) code = otInteger;
    else if (type == QLatin1String("Float")) code = otFloat;
    else if (type == QLatin1String("Date")) code = otDate;
    else {
      Dialogs::message(this, QStringLiteral("Invalid Type"), QApplication::applicationName());
      return;
    }
    QryResult->DeclareVariable(name, code);
    if (code == otDate) {
      QDateTime when;
      if (!value.trimmed().isEmpty()) {
        when = TOracleQuery::ParseDate(value.trimmed());
        if (!when.isValid())
          throw std::runtime_error(
              (QStringLiteral("'") + value + QStringLiteral("' is not a valid date and time")).toStdString());
      }
      QryResult->SetVariable(name, when.isValid() ? QVariant(when) : QVariant());
    } else {
      QryResult->SetVariable(name, value);
    }
  }
}

void TFrmSqlDb::BtnLoadVarClick() {
  ResetVarGrid();
  QryResult->DeleteVariables();
  Query->DeleteVariables();
  fillVarGrid();
}

void TFrmSqlDb::BtnDelVarClick() {
  ResetVarGrid();
  QryResult->DeleteVariables();
  Query->DeleteVariables();
}

void TFrmSqlDb::BrClearGridClick() { ResetVarGrid(); }

// ---- window ----

void TFrmSqlDb::closeEvent(QCloseEvent* e) {
  if (busy_) {
    e->ignore();
    return;
  }
  try {
    QryResult->Close();
  } catch (...) {
  }
  try {
    SqlSession->LogOff();
  } catch (...) {
  }
  try {
    SessionStat->LogOff();
  } catch (...) {
  }
  e->accept();
}

void TFrmSqlDb::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      (e->modifiers() & Qt::ControlModifier)) {
    if (!busy_) guard(this, [this] { ExecBtnClick(); });
    return;
  }
  QWidget::keyPressEvent(e);
}

bool TFrmSqlDb::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == QueryMemo || watched == QueryMemo->viewport()) &&
      (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        (k->modifiers() & Qt::ControlModifier)) {
      if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
      }
      if (!busy_) guard(this, [this] { ExecBtnClick(); });
      return true;
    }
  }
  if (watched == GridBuffer && e->type() == QEvent::FocusIn) GridBufferEnter();
  return QWidget::eventFilter(watched, e);
}

}  // namespace qm
