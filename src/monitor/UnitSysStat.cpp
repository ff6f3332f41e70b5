#include "UnitSysStat.h"

#include <QCloseEvent>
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

const QStringList TFrmSysStat::SqlSysStat = {
    "  select name,  value  --to_char(value, '999,999,999,999,999,999')",
    "    from v$sysstat ",
    "   where value > 0",
    "order by upper(name)"};
const QStringList TFrmSysStat::FilterWords = {"buffer", "cursors", "lock",        "parse",
                                              "redo",   "rollback", "shared",     "sort",
                                              "table",  "transaction"};

TFrmSysStat::TFrmSysStat(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSysStat"));
  setWindowTitle(QStringLiteral("System Statistics"));
  resize(620, 520);

  QrySysStat = makeDataSet(this, "QrySysStat", SqlSysStat, true);
  DsSysStat = new TOracleDataModel(QrySysStat, this);
  DsSysStat->setObjectName(QStringLiteral("DsSysStat"));
  DsSysStat->setColumns({{QStringLiteral("NAME"), QString(), QString()},
                         {QStringLiteral("VALUE"), QString(), QStringLiteral("#,##0")}});

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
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
  NavSysStat = makeNavigator(bar, "NavSysStat",
                             {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh}, QrySysStat);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitTrend"));
  GridSysStat = monitorGrid(split, "GridSysStat", DsSysStat, QrySysStat);
  setFocusProxy(GridSysStat);
  Trend = new TrendChart(split, "ChartTrend");
  split->addWidget(GridSysStat);
  split->addWidget(Trend->view());
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  // The first tool bar is full: the trend and the refresh get a row of their own.
  QToolBar* watchBar = toolBar(this, "ToolBarWatch");
  Trend->addButtons(watchBar, [this] { return currentText(QrySysStat, QStringLiteral("NAME")); });
  Trend->addRateButton(watchBar);
  Trend->remember(objectName());
  connect(QrySysStat, &TOracleDataSet::AfterOpen, this,
          [this] { Trend->recordRows(QrySysStat, QStringLiteral("NAME"), QStringLiteral("VALUE")); });
  Refresher = new qm::kit::AutoRefresh(this, watchBar);
  Refresher->addTarget(QrySysStat, GridSysStat, QStringLiteral("NAME"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(watchBar);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(CbFilter, &QComboBox::editTextChanged, this, [this] { qm::guard(this, [this] { CbFilterChange(); }); });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmSysStat::~TFrmSysStat() = default;

void TFrmSysStat::FormCreate() { QrySysStat->Open(); }

void TFrmSysStat::CbFilterChange() { ApplyWordFilter(QrySysStat, CbFilter->currentText()); }

void TFrmSysStat::BtnPrintClick() { printGrid(GridSysStat, QStringLiteral("Database Statistics")); }

void TFrmSysStat::closeEvent(QCloseEvent* event) {
  QrySysStat->Close();
  QWidget::closeEvent(event);
}
