#include "UnitStat.h"

#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "Trends.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmStat::SqlStat = {
    "select c.name, b.value from v$mystat b, v$statname c where b.statistic# = c.statistic# and "
    "value > 0 order by upper(c.name)"};
const QStringList TFrmStat::FilterWords = {
    "archive", "block", "control", "db", "distributed", "job", "join", "lock", "log",
    "max", "nls", "optimizer", "parallel", "pool", "rollback", "sort", "trace", "transaction"};

TFrmStat::TFrmStat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmStat"));
  setWindowTitle(QStringLiteral("Session Statistics"));
  setModal(true);

  QryStat = makeDataSet(this, "QryStat", SqlStat, true);
  DsStat = new TOracleDataModel(QryStat, this);
  DsStat->setObjectName(QStringLiteral("DsStat"));
  DsStat->setColumns({{QStringLiteral("NAME"), QString(), QString()},
                      {QStringLiteral("VALUE"), QString(), QStringLiteral("#,##0")}});

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("&Close"));
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  bar->addSeparator();
  LblFilter = new QLabel(QStringLiteral("Filter:"), bar);
  LblFilter->setObjectName(QStringLiteral("LblFilter"));
  LblFilter->setContentsMargins(6, 0, 4, 0);
  bar->addWidget(LblFilter);
  CbFilter = makeFilterBox(bar, "CbFilter", FilterWords);
  LblFilter->setBuddy(CbFilter);
  bar->addWidget(CbFilter);
  bar->addSeparator();
  // Bound to the list, so that its buttons move through the counters.
  NavStat = makeNavigator(bar, "NavStat",
                          {nbFirst, nbPrior, nbNext, nbLast, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh},
                          QryStat);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitTrend"));
  GridStat = monitorGrid(split, "GridStat", DsStat, QryStat);
  setFocusProxy(GridStat);
  Trend = new TrendChart(split, "ChartTrend");
  split->addWidget(GridStat);
  split->addWidget(Trend->view());
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  // The first tool bar is full: the trend and the refresh get a row of their own.
  QToolBar* watchBar = toolBar(this, "ToolBarWatch");
  Trend->addButtons(watchBar, [this] { return currentText(QryStat, QStringLiteral("NAME")); });
  Trend->addRateButton(watchBar);
  Trend->remember(objectName());
  connect(QryStat, &TOracleDataSet::AfterOpen, this,
          [this] { Trend->recordRows(QryStat, QStringLiteral("NAME"), QStringLiteral("VALUE")); });
  Refresher = new qm::kit::AutoRefresh(this, watchBar);
  Refresher->addTarget(QryStat, GridStat, QStringLiteral("NAME"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(watchBar);
  layout->addWidget(split, 1);
  setFixedSize(560, 520);

  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);
  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(CbFilter, &QComboBox::editTextChanged, this, [this] { qm::guard(this, [this] { CbFilterChange(); }); });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmStat::~TFrmStat() = default;

void TFrmStat::FormCreate() { QryStat->Open(); }

void TFrmStat::CbFilterChange() { ApplyWordFilter(QryStat, CbFilter->currentText()); }

void TFrmStat::BtnPrintClick() { printGrid(GridStat, QStringLiteral("Session Statistics")); }

void TFrmStat::done(int result) {
  QryStat->Close();
  QDialog::done(result);
}
