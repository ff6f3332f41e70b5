#include "UnitLock.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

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

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridLock, 1);

  auto details = [this] { qm::guard(this, [this] { BtnDetailsClick(); }); };
  auto kill = [this] { qm::guard(this, [this] { BtnKillClick(); }); };
  connect(BtnDetails, &QToolButton::clicked, this, details);
  connect(MnuDetails, &QAction::triggered, this, details);
  connect(BtnKill, &QToolButton::clicked, this, kill);
  connect(MnuKill, &QAction::triggered, this, kill);
  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });

  // No right on sys.obj$ is the common failure: the window stays with an empty grid.
  qm::guard(this, [this] { FormCreate(); });
}

TFrmLock::~TFrmLock() = default;

void TFrmLock::FormCreate() { QryLock->Open(); }

void TFrmLock::BtnDetailsClick() {
  // No statement text and no keyword lists from here: Refresh fills the pane.
  std::unique_ptr<TFrmSessaoDetalhe> dlg(new TFrmSessaoDetalhe(this));
  dlg->OpenSession(currentText(QryLock, QStringLiteral("SID")),
                   currentText(QryLock, QStringLiteral("SERIAL#")));
  dlg->exec();
}

void TFrmLock::BtnKillClick() {
  if (!KillSession(this, QStringLiteral("Aviso"), currentText(QryLock, QStringLiteral("SID")),
                   currentText(QryLock, QStringLiteral("SERIAL#"))))
    return;
  QryLock->Close();
  QryLock->Open();
}

void TFrmLock::BtnCloseClick() { close(); }

void TFrmLock::closeEvent(QCloseEvent* event) {
  QryLock->Close();
  QWidget::closeEvent(event);
}

void TFrmLock::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  GridLock->setFocus();
}
