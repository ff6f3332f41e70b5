#include "UnitSession.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"
#include "UnitSessaoDetalhe.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"

using namespace qm::kit;

const QStringList TFrmSession::SqlSession = {
    "SELECT  Decode(username,null,'Oracle Process',Username) username, audsid, status, "
    "decode(osuser, 'UNKNOWN','Oracle Process',null,'Oracle Process' ,osuser) osuser, "
    "Substr(machine,1,20) machine, logon_time, program, sid, serial#, sql_address, sql_hash_value, "
    "prev_sql_addr, prev_hash_value FROM    V$SESSION where username is not null ORDER BY    USERNAME"};
const QStringList TFrmSession::SqlLicense = {"SELECT * FROM V$LICENSE"};

TFrmSession::TFrmSession(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSession"));
  setWindowTitle(QStringLiteral("Session Manager"));
  resize(900, 480);

  QrySession = makeDataSet(this, "QrySession", SqlSession, false);
  DsSession = new TOracleDataModel(QrySession, this);
  DsSession->setObjectName(QStringLiteral("DsSession"));
  QryLicense = makeDataSet(this, "QryLicense", SqlLicense, true);
  connect(QryLicense, &TOracleDataSet::AfterOpen, this, [this] {
    EditSession->setText(currentText(QryLicense, QStringLiteral("SESSIONS_CURRENT")));
  });

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  BtnDetails = toolButton(bar, "BtnDetails", QStringLiteral("Details"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));
  bar->addSeparator();
  BtnKill = toolButton(bar, "BtnKill", QStringLiteral("Kill Session"));
  bar->addSeparator();
  NavSession = new TOracleNavigator(bar);
  NavSession->setObjectName(QStringLiteral("NavSession"));
  NavSession->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavSession->setDataSet(QrySession);
  bar->addWidget(NavSession);
  bar->addSeparator();
  LblSession = new QLabel(QStringLiteral("Total Sessions"), bar);
  LblSession->setObjectName(QStringLiteral("LblSession"));
  LblSession->setContentsMargins(6, 0, 4, 0);
  bar->addWidget(LblSession);
  EditSession = new QLineEdit(bar);
  EditSession->setObjectName(QStringLiteral("EditSession"));
  EditSession->setReadOnly(true);
  EditSession->setMaximumWidth(70);
  LblSession->setBuddy(EditSession);
  bar->addWidget(EditSession);

  GridSession = makeGrid(this, "GridSession", DsSession, QrySession);
  qm::RowColouring colouring;
  colouring.column = QStringLiteral("STATUS");
  colouring.cases.push_back({QStringLiteral("ACTIVE"), QColor(0xFF, 0, 0), false});
  GridSession->setRowColouring(colouring);
  setFocusProxy(GridSession);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QrySession, GridSession, QStringLiteral("SID"));
  Refresher->addTarget(QryLicense, nullptr);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridSession, 1);

  connect(BtnDetails, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnDetailsClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });
  connect(BtnKill, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnKillClick(); }); });
  connect(NavSession, &TOracleNavigator::Click, this, [this](TNavigateButton b) {
    if (b == nbRefresh) qm::guard(this, [this] { ReadSessionCount(); });
  });

  // An error here leaves the window open with what it holds.
  qm::guard(this, [this] { FormCreate(); });
}

TFrmSession::~TFrmSession() = default;

void TFrmSession::FormCreate() {
  QrySession->Open();
  ReadSessionCount();
}

void TFrmSession::ReadSessionCount() {
  QryLicense->Close();
  QryLicense->Open();  // the count is shown as it opens
}

void TFrmSession::BtnDetailsClick() {
  std::unique_ptr<TFrmSessaoDetalhe> dlg(new TFrmSessaoDetalhe(this));
  dlg->OpenSession(currentText(QrySession, QStringLiteral("SID")),
                   currentText(QrySession, QStringLiteral("SERIAL#")));
  dlg->OpenStatement(currentText(QrySession, QStringLiteral("SQL_ADDRESS")),
                     currentText(QrySession, QStringLiteral("SQL_HASH_VALUE")));
  frame().LoadKey(dlg->MemoSql);
  dlg->AssembleText();
  dlg->exec();
}

void TFrmSession::BtnCloseClick() { close(); }

void TFrmSession::BtnKillClick() {
  // The list is not re-read: the user refreshes it with the navigator.
  KillSession(this, QStringLiteral("Warning"), currentText(QrySession, QStringLiteral("SID")),
              currentText(QrySession, QStringLiteral("SERIAL#")));
}

void TFrmSession::closeEvent(QCloseEvent* event) {
  QrySession->Close();
  QryLicense->Close();
  QWidget::closeEvent(event);
}

void TFrmSession::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  GridSession->setFocus();
}
