#include "UnitJobsRunning.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmJobsRunning::SqlJobsRunning = {
    "SELECT", "  A.LOG_USER, A.JOB, B.FAILURES, B. THIS_DATE, A.WHAT", "FROM ",
    "  DBA_JOBS_RUNNING B,", "  DBA_JOBS A", "  WHERE", "  b.JOB = a.JOB (+)"};

TFrmJobsRunning::TFrmJobsRunning(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmJobsRunning"));
  setWindowTitle(QStringLiteral("Jobs Running"));
  resize(860, 480);

  QryJobsRunning = makeDataSet(this, "QryJobsRunning", SqlJobsRunning, false);
  auto* bar = toolBar(this);
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh Data"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Refresh Data"));
  bar->addSeparator();
  NavJobsRunning = new TOracleNavigator(bar);
  NavJobsRunning->setObjectName(QStringLiteral("NavJobsRunning"));
  NavJobsRunning->setVisibleButtons({nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavJobsRunning->setDataSet(QryJobsRunning);
  bar->addWidget(NavJobsRunning);

  GridJobsRunning = makeGrid(this, "GridJobsRunning", QryJobsRunning);
  MemoWhat = new QPlainTextEdit(this);
  MemoWhat->setObjectName(QStringLiteral("MemoWhat"));
  MemoWhat->setReadOnly(true);
  panel_ = new qm::admin::FieldPanel(QryJobsRunning, this);
  panel_->bind(MemoWhat, QStringLiteral("WHAT"));

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(GridJobsRunning);
  split->addWidget(MemoWhat);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
}

TFrmJobsRunning::~TFrmJobsRunning() = default;

void TFrmJobsRunning::BtnRefreshClick() {
  QryJobsRunning->Close();
  QryJobsRunning->Open();
}

void TFrmJobsRunning::closeEvent(QCloseEvent* event) {
  QryJobsRunning->Close();
  QWidget::closeEvent(event);
}
