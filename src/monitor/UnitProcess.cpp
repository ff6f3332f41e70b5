#include "UnitProcess.h"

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

const QStringList TFrmProcess::SqlProcess = {
    "select a.username, a.osuser, b.spid, a.machine, a.program, a.Serial#, a.sid from  v$process "
    "b, v$session a where  a.paddr = b.addr and  a.username is not null order by a.username"};

TFrmProcess::TFrmProcess(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmProcess"));
  setWindowTitle(QStringLiteral("Process Monitor"));
  resize(860, 420);

  QryProcess = makeDataSet(this, "QryProcess", SqlProcess, true);
  DsProcess = new TOracleDataModel(QryProcess, this);
  DsProcess->setObjectName(QStringLiteral("DsProcess"));

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close  Window"));
  bar->addSeparator();
  NavProcess = makeNavigator(bar, "NavProcess", {nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh}, QryProcess);

  GridProcess = monitorGrid(this, "GridProcess", DsProcess, QryProcess);
  setFocusProxy(GridProcess);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryProcess, GridProcess, QStringLiteral("SPID"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridProcess, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  // Both joined views have a USERNAME: an example condition on it names the session's.
  connect(QryProcess, &TOracleDataSet::AfterOpen, this, [this] {
    if (TField* f = QryProcess->FindField(QStringLiteral("USERNAME"))) f->Origin = QStringLiteral("a.username");
  });
  qm::guard(this, [this] { FormCreate(); });
}

TFrmProcess::~TFrmProcess() { QryProcess->disconnect(this); }

void TFrmProcess::FormCreate() {
  QryProcess->Close();
  QryProcess->Open();
}

void TFrmProcess::closeEvent(QCloseEvent* event) {
  QryProcess->CloseAll();  // releases the cursor too
  QWidget::closeEvent(event);
}
