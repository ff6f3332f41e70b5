#include "UnitBackupStatus.h"

#include <QCloseEvent>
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

const QStringList TFrmBackupStatus::SqlBackup = {
    "SELECT DF.FILE_NAME,DF.TABLESPACE_NAME, B.STATUS  STATUS_BACKUP FROM DBA_DATA_FILES DF, "
    "V$BACKUP B WHERE B.FILE# = DF.FILE_ID"};

TFrmBackupStatus::TFrmBackupStatus(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmBackupStatus"));
  setWindowTitle(QStringLiteral("Status Backup"));
  resize(700, 400);

  QryBackup = makeDataSet(this, "QryBackup", SqlBackup, true);
  DsBackup = new TOracleDataModel(QryBackup, this);
  DsBackup->setObjectName(QStringLiteral("DsBackup"));

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  bar->addSeparator();
  NavBackup = makeNavigator(bar, "NavBackup", {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh},
                            QryBackup);

  GridBackup = monitorGrid(this, "GridBackup", DsBackup, QryBackup);
  setFocusProxy(GridBackup);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryBackup, GridBackup, QStringLiteral("FILE_NAME"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridBackup, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  qm::guard(this, [this] { FormCreate(); });
}

TFrmBackupStatus::~TFrmBackupStatus() = default;

void TFrmBackupStatus::FormCreate() { QryBackup->Open(); }

void TFrmBackupStatus::closeEvent(QCloseEvent* event) {
  QryBackup->Close();
  QWidget::closeEvent(event);
}
