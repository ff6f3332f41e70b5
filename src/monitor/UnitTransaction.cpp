#include "UnitTransaction.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmTransaction::SqlTransaction = {
    "select   a.NAME,         b.XACTS,         c.SID,         c.SERIAL#, c.USERNAME,         "
    "c.OSUSER, d.SQL_TEXT from     sys.v_$rollname a, sys.v_$rollstat b, sys.v_$session c, "
    "sys.v_$sqlarea d, sys.v_$transaction e where    a.USN = b.USN and      b.USN = e.XIDUSN and "
    "     c.TADDR = e.ADDR and      c.SQL_ADDRESS = d.ADDRESS (+) and      c.SQL_HASH_VALUE = "
    "d.HASH_VALUE (+) order by a.NAME, c.SID"};

TFrmTransaction::TFrmTransaction(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTransaction"));
  setWindowTitle(QStringLiteral("Active Transactions"));
  resize(900, 420);

  QryTransaction = makeDataSet(this, "QryTransaction", SqlTransaction, false);
  DsTransaction = new TOracleDataModel(QryTransaction, this);
  DsTransaction->setObjectName(QStringLiteral("DsTransaction"));

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("&Close"));
  bar->addSeparator();
  NavTransaction = makeNavigator(
      bar, "NavTransaction",
      {nbFirst, nbPrior, nbNext, nbLast, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh}, QryTransaction);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("SplitTransaction"));
  GridTransaction = monitorGrid(split, "GridTransaction", DsTransaction, QryTransaction);
  NoteTransaction = makeNote(
      split, "NoteTransaction",
      NoteHtml(QString(),
               {{QStringLiteral("Name"), QStringLiteral("- the rollback segment the transaction writes its undo to.")},
                {QStringLiteral("Xacts"), QStringLiteral("- active transactions in that rollback segment.")},
                {QStringLiteral("Username"), QStringLiteral("- the database user of the session that holds the transaction.")},
                {QStringLiteral("OS User"), QStringLiteral("- the operating system user of that session's client.")},
                {QStringLiteral("SQL Text"), QStringLiteral("- the statement the session runs now; empty when it is idle "
                                                            "between statements of its open transaction.")}},
               QString()));
  split->addWidget(GridTransaction);
  split->addWidget(NoteTransaction);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  setFocusProxy(GridTransaction);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryTransaction, GridTransaction, QStringLiteral("SID"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  // A missing right leaves the window open and empty, with the server's message shown.
  qm::guard(this, [this] { FormCreate(); });
}

TFrmTransaction::~TFrmTransaction() = default;

void TFrmTransaction::FormCreate() { QryTransaction->Open(); }

void TFrmTransaction::closeEvent(QCloseEvent* event) {
  QryTransaction->Close();
  QWidget::closeEvent(event);
}
