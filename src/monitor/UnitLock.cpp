#include "UnitLock.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QMap>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"
#include "UnitSessaoDetalhe.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"

using namespace qm::kit;

const QStringList TFrmLock::SqlLock = {
    "select t2.oracle_username , t1.name, Decode(t2.locked_mode, 0, 'None',1, 'Null',2, "
    "'Row-S (SS)', 3, 'Row-X (SX)', 4, 'Share',5, 'S/Row-X (SSX)',6, 'Exclusive','None') Tipo, "
    "Decode(t3.LOCKWAIT,null,'LOCKED','WAITING') STATUS, t2.os_user_name , t2.session_id, "
    "t3.MACHINE, t3.PROGRAM, t3.SID, t3.SERIAL# from V$LOCKED_OBJECT t2, v$session t3, sys.obj$ t1 "
    "where t2.object_id = t1.obj# and t2.session_id = t3.SID order by t2.oracle_username,   t1.name"};

const QStringList TFrmLock::SqlBlocking = {
    "select h.sid holder_sid, hs.serial# holder_serial, hs.username holder_user,",
    "       w.sid waiter_sid, ws.serial# waiter_serial, ws.username waiter_user,",
    "       w.type lock_type, w.request, w.ctime, ws.row_wait_obj#, ws.row_wait_file#,",
    "       ws.row_wait_block#, ws.row_wait_row#, o.owner, o.object_name",
    "  from v$lock h, v$lock w, v$session hs, v$session ws, all_objects o",
    " where h.block = 1 and h.lmode > 0 and w.request > 0",
    "   and w.type = h.type and w.id1 = h.id1 and w.id2 = h.id2",
    "   and hs.sid = h.sid and ws.sid = w.sid and o.object_id (+) = ws.row_wait_obj#",
    " order by h.sid, w.ctime desc"};

namespace {

const char* lockMode(int mode) {
  static const char* const names[] = {"None", "Null", "Row-S (SS)", "Row-X (SX)", "Share",
                                      "S/Row-X (SSX)", "Exclusive"};
  return mode >= 0 && mode <= 6 ? names[mode] : "None";
}

enum TreeColumn { ColSession, ColUser, ColObject, ColRow, ColLock, ColWait };
constexpr int kSidRole = Qt::UserRole, kSerialRole = Qt::UserRole + 1;

}  // namespace

TFrmLock::TFrmLock(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmLock"));
  setWindowTitle(QStringLiteral("Lock Manager"));
  resize(900, 420);

  QryLock = makeDataSet(this, "QryLock", SqlLock, false);
  DsLock = new TOracleDataModel(QryLock, this);
  DsLock->setObjectName(QStringLiteral("DsLock"));

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  BtnDetails = toolButton(bar, "BtnDetails", QStringLiteral("Details"));
  BtnKill = toolButton(bar, "BtnKill", QStringLiteral("Kill Session"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));
  bar->addSeparator();
  NavLock = new TOracleNavigator(bar);
  NavLock->setObjectName(QStringLiteral("NavLock"));
  NavLock->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavLock->setDataSet(QryLock);
  bar->addWidget(NavLock);

  GridLock = makeGrid(this, "GridLock", DsLock, QryLock);
  qm::RowColouring colouring;
  colouring.column = QStringLiteral("STATUS");
  colouring.cases.push_back({QStringLiteral("WAITING"), QColor(0xFF, 0, 0), true});
  GridLock->setRowColouring(colouring);
  setFocusProxy(GridLock);

  MnuDetails = new QAction(QStringLiteral("Details"), GridLock);
  MnuDetails->setObjectName(QStringLiteral("MnuDetails"));
  MnuKill = new QAction(QStringLiteral("Kill Session"), GridLock);
  MnuKill->setObjectName(QStringLiteral("MnuKill"));
  GridLock->addAction(MnuDetails);
  GridLock->addAction(MnuKill);
  GridLock->setContextMenuPolicy(Qt::ActionsContextMenu);

  QryBlocking = makeDataSet(this, "QryBlocking", SqlBlocking, true);
  TreeBlocking = new QTreeWidget(this);
  TreeBlocking->setObjectName(QStringLiteral("TreeBlocking"));
  TreeBlocking->setHeaderLabels({QStringLiteral("Session"), QStringLiteral("User"),
                                 QStringLiteral("Object"), QStringLiteral("Row (file/block/row)"),
                                 QStringLiteral("Lock"), QStringLiteral("Waiting (s)")});
  TreeBlocking->setRootIsDecorated(true);
  TreeBlocking->setUniformRowHeights(true);
  TreeBlocking->header()->setStretchLastSection(false);
  TreeBlocking->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* treeDetails = new QAction(QStringLiteral("Details"), TreeBlocking);
  auto* treeKill = new QAction(QStringLiteral("Kill Session"), TreeBlocking);
  TreeBlocking->addAction(treeDetails);
  TreeBlocking->addAction(treeKill);

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  TabLocks = GridLock;
  TabBlocking = TreeBlocking;
  Pages->addTab(GridLock, QStringLiteral("Locks"));
  Pages->addTab(TreeBlocking, QStringLiteral("Blocking Tree"));
  connect(Pages, &QTabWidget::currentChanged, this, [this] {
    if (Pages->currentWidget() == TabBlocking) RefreshBlocking();
  });
  // The navigator's Refresh re-opens the lock list: the tree is read with it (an auto refresh
  // reads both on its worker).
  connect(QryLock, &TOracleDataSet::AfterOpen, this, [this] {
    if (Pages->currentWidget() == TabBlocking && !(Refresher && Refresher->running())) RefreshBlocking();
  });
  connect(QryBlocking, &TOracleDataSet::AfterOpen, this, [this] { BuildBlockingTree(); });

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryLock, GridLock);
  Refresher->setTargets([this] {
    QVector<qm::kit::AutoRefresh::Target> tree;
    if (Pages->currentWidget() == TabBlocking) tree.append({QryBlocking, nullptr, {}});
    return tree;
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(Pages, 1);

  auto details = [this] { qm::guard(this, [this] { BtnDetailsClick(); }); };
  auto kill = [this] { qm::guard(this, [this] { BtnKillClick(); }); };
  connect(BtnDetails, &QToolButton::clicked, this, details);
  connect(MnuDetails, &QAction::triggered, this, details);
  connect(BtnKill, &QToolButton::clicked, this, kill);
  connect(MnuKill, &QAction::triggered, this, kill);
  connect(treeDetails, &QAction::triggered, this, details);
  connect(treeKill, &QAction::triggered, this, kill);
  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });

  // No right on sys.obj$ is the common failure: the window stays with an empty grid.
  qm::guard(this, [this] { FormCreate(); });
}

TFrmLock::~TFrmLock() = default;

void TFrmLock::FormCreate() { QryLock->Open(); }

void TFrmLock::BtnDetailsClick() {
  // No statement text and no keyword lists from here: Refresh fills the pane.
  std::unique_ptr<TFrmSessaoDetalhe> dlg(new TFrmSessaoDetalhe(this));
  dlg->OpenSession(currentSid(), currentSerial());
  dlg->exec();
}

void TFrmLock::BtnKillClick() {
  if (!KillSession(this, QStringLiteral("Aviso"), currentSid(), currentSerial())) return;
  QryLock->Close();
  QryLock->Open();
  if (Pages->currentWidget() == TabBlocking) RefreshBlocking();
}

QString TFrmLock::currentSid() const {
  if (Pages->currentWidget() == TabBlocking) {
    const QTreeWidgetItem* it = TreeBlocking->currentItem();
    return it ? it->data(ColSession, kSidRole).toString() : QString();
  }
  return currentText(QryLock, QStringLiteral("SID"));
}

QString TFrmLock::currentSerial() const {
  if (Pages->currentWidget() == TabBlocking) {
    const QTreeWidgetItem* it = TreeBlocking->currentItem();
    return it ? it->data(ColSession, kSerialRole).toString() : QString();
  }
  return currentText(QryLock, QStringLiteral("SERIAL#"));
}

void TFrmLock::RefreshBlocking() {
  try {
    QryBlocking->Close();
    QryBlocking->Open();  // the tree is built from its rows as it opens
  } catch (const std::exception& e) {
    QryBlocking->Close();
    ShowBlockingFailure(QString::fromUtf8(e.what()));
  }
}

void TFrmLock::ShowBlockingFailure(const QString& message) {
  TreeBlocking->clear();
  auto* item = new QTreeWidgetItem(TreeBlocking);
  item->setText(ColSession, message.section(QLatin1Char('\n'), 0, 0));
  item->setFirstColumnSpanned(true);
}

void TFrmLock::BuildBlockingTree() {
  // The current session is kept across the rebuild.
  const QString keep = currentSid();
  TreeBlocking->clear();
  struct Wait {
    QString sid, serial, user, object, row, lock;
    qint64 seconds;
  };
  QMap<QString, QString> holderSerial, holderUser;
  QMap<QString, QList<Wait>> waitersOf;  // holder SID -> its waiters
  QSet<QString> waiting;
  try {
    for (int r = 0; r < QryBlocking->RecordCount(); ++r) {
      auto f = [&](const char* field) { return QryBlocking->RowText(r, QryBlocking->FieldByName(QString::fromLatin1(field)).Index()); };
      const QString holder = f("HOLDER_SID");
      holderSerial[holder] = f("HOLDER_SERIAL");
      holderUser[holder] = f("HOLDER_USER");
      Wait w;
      w.sid = f("WAITER_SID");
      w.serial = f("WAITER_SERIAL");
      w.user = f("WAITER_USER");
      const QString owner = f("OWNER"), name = f("OBJECT_NAME");
      w.object = name.isEmpty() ? QString() : owner + QLatin1Char('.') + name;
      // A row lock names its row; a wait for a table lock has none.
      if (f("ROW_WAIT_OBJ#") != QLatin1String("-1") && f("ROW_WAIT_FILE#") != QLatin1String("0"))
        w.row = f("ROW_WAIT_FILE#") + QLatin1Char('/') + f("ROW_WAIT_BLOCK#") + QLatin1Char('/') + f("ROW_WAIT_ROW#");
      w.lock = f("LOCK_TYPE") + QLatin1Char(' ') + QString::fromLatin1(lockMode(f("REQUEST").toInt()));
      w.seconds = f("CTIME").toLongLong();
      waitersOf[holder].append(w);
      waiting.insert(w.sid);
    }
  } catch (const std::exception& e) {
    ShowBlockingFailure(QString::fromUtf8(e.what()));
    return;
  }

  QTreeWidgetItem* current = nullptr;
  auto session = [&](QTreeWidgetItem* item, const QString& sid, const QString& serial) {
    item->setText(ColSession, sid + QLatin1Char(',') + serial);
    item->setData(ColSession, kSidRole, sid);
    item->setData(ColSession, kSerialRole, serial);
    if (sid == keep && !current) current = item;
  };
  // A waiter that holds what others wait for carries them below it; a cycle (a deadlock the
  // server has not broken yet) is shown once.
  std::function<void(QTreeWidgetItem*, const QString&, QSet<QString>&)> addWaiters =
      [&](QTreeWidgetItem* parent, const QString& holder, QSet<QString>& path) {
        for (const Wait& w : waitersOf.value(holder)) {
          auto* item = new QTreeWidgetItem(parent);
          session(item, w.sid, w.serial);
          item->setText(ColUser, w.user);
          item->setText(ColObject, w.object);
          item->setText(ColRow, w.row);
          item->setText(ColLock, w.lock);
          item->setText(ColWait, QString::number(w.seconds));
          item->setTextAlignment(ColWait, Qt::AlignRight | Qt::AlignVCenter);
          item->setForeground(ColSession, QColor(0xFF, 0, 0));
          if (!path.contains(w.sid)) {
            path.insert(w.sid);
            addWaiters(item, w.sid, path);
            path.remove(w.sid);
          }
        }
      };
  QStringList roots;
  for (auto it = waitersOf.cbegin(); it != waitersOf.cend(); ++it)
    if (!waiting.contains(it.key())) roots << it.key();
  // Only a cycle left: start it anywhere.
  if (roots.isEmpty() && !waitersOf.isEmpty()) roots << waitersOf.firstKey();
  for (const QString& holder : roots) {
    auto* top = new QTreeWidgetItem(TreeBlocking);
    session(top, holder, holderSerial.value(holder));
    top->setText(ColUser, holderUser.value(holder));
    QFont bold = top->font(ColSession);
    bold.setBold(true);
    top->setFont(ColSession, bold);
    QSet<QString> path{holder};
    addWaiters(top, holder, path);
  }
  TreeBlocking->expandAll();
  for (int c = 0; c < TreeBlocking->columnCount(); ++c) {
    TreeBlocking->resizeColumnToContents(c);
    TreeBlocking->setColumnWidth(c, TreeBlocking->columnWidth(c) + 16);
  }
  TreeBlocking->setCurrentItem(current ? current : TreeBlocking->topLevelItem(0));
}

void TFrmLock::BtnCloseClick() { close(); }

void TFrmLock::closeEvent(QCloseEvent* event) {
  QryLock->Close();
  QryBlocking->Close();
  QWidget::closeEvent(event);
}

void TFrmLock::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  GridLock->setFocus();
}
