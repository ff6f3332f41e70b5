#include "UnitSgaStat.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

// The share's divisor is guarded: an empty pool gives an empty share, not an error.
const QStringList TFrmSgaStat::SqlSgaStat = {
    "select rownum  id, ",
    "       name, --pool,",
    "       round((bytes/1024/1024),1) MBYTES,  ",
    "       round((bytes/1024),1) KBYTES,",
    "       bytes,",
    "       round(a.bytes/decode(b.total, 0, null, b.total) * 100,2)",
    " percent, b.total \"Total SGA\"",
    "from v$sgastat a , (select sum(bytes) total from v$sgastat) b"};
const QString TFrmSgaStat::AccessErrorText = QStringLiteral("You must be a DBA for view this scree");

TFrmSgaStat::TFrmSgaStat(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSgaStat"));
  setWindowTitle(QStringLiteral("SGA Status"));
  resize(820, 600);

  QrySgaStat = makeDataSet(this, "QrySgaStat", SqlSgaStat, true);
  DsSgaStat = new TOracleDataModel(QrySgaStat, this);
  DsSgaStat->setObjectName(QStringLiteral("DsSgaStat"));
  QVector<TOracleDataModel::Column> columns = {{QStringLiteral("ID"), QString(), QString()},
                                               {QStringLiteral("NAME"), QString(), QString()}};
  for (const char* f : {"MBYTES", "KBYTES", "BYTES", "PERCENT", "Total SGA"})
    columns.push_back({QString::fromLatin1(f), QString(), QStringLiteral("#,##0.###")});
  DsSgaStat->setColumns(columns);

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitSga"));
  GridSgaStat = monitorGrid(split, "GridSgaStat", DsSgaStat, QrySgaStat);
  ChartSga = makeChartView(split, "ChartSga");
  ChartSga->setRubberBand(QChartView::VerticalRubberBand);  // vertical zoom
  split->addWidget(GridSgaStat);
  split->addWidget(ChartSga);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  split->setSizes({240, 360});
  setFocusProxy(GridSgaStat);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QrySgaStat, GridSgaStat, QStringLiteral("NAME"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QrySgaStat, &TOracleDataSet::AfterOpen, this, [this] {
    if (chartSourceChanged(ChartSga->chart(), QrySgaStat, {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("MBYTES")}))
      RedrawChart();
  });
  connect(QrySgaStat, &TOracleDataSet::AfterClose, this, [this] {
    chartSourceChanged(ChartSga->chart(), QrySgaStat, {});
    RedrawChart();
  });

  RedrawChart();
  qm::guard(this, [this] { FormCreate(); });
}

TFrmSgaStat::~TFrmSgaStat() { QrySgaStat->disconnect(this); }

void TFrmSgaStat::FormCreate() {
  try {
    QrySgaStat->Open();
  } catch (const std::exception&) {
    qm::Dialogs::message(this, AccessErrorText, QStringLiteral("Quillmark"));
  }
}

void TFrmSgaStat::RedrawChart() {
  QChart* chart = ChartSga->chart();
  if (!chart->property("styled").toBool()) {
    chart->setProperty("styled", true);
    chart->legend()->hide();
    QLinearGradient back(0, 0, 0, 1);
    back.setCoordinateMode(QGradient::ObjectBoundingMode);
    back.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    back.setColorAt(1, QColor(0x80, 0x80, 0x40));
    chart->setBackgroundBrush(back);
    chart->setPlotAreaBackgroundBrush(QColor(0xF4, 0xF4, 0xE8));
    chart->setPlotAreaBackgroundVisible(true);
  }
  clearChart(chart);

  const TOracleDataSet* ds = QrySgaStat;
  const int rows = ds->Active() ? ds->RecordCount() : 0;
  const TField* idField = ds->Active() ? QrySgaStat->FindField(QStringLiteral("ID")) : nullptr;
  const TField* mbField = ds->Active() ? QrySgaStat->FindField(QStringLiteral("MBYTES")) : nullptr;
  if (idField && mbField && rows > 0) {
    // One set per row, holding only its own bar, so that every bar has a colour of its own.
    auto* series = new QStackedBarSeries;
    QStringList categories;
    double top = 0;
    for (int r = 0; r < rows; ++r) categories << ds->RowText(r, idField->Index());
    for (int r = 0; r < rows; ++r) {
      auto* set = new QBarSet(ds->RowText(r, QrySgaStat->FieldByName(QStringLiteral("NAME")).Index()));
      for (int c = 0; c < rows; ++c) *set << (c == r ? ds->RowValue(r, mbField->Index()).toDouble() : 0.0);
      top = qMax(top, ds->RowValue(r, mbField->Index()).toDouble());
      const QColor colour = QColor::fromHsv((r * 47) % 360, 200, 230);
      QLinearGradient g(0, 0, 1, 0);
      g.setCoordinateMode(QGradient::ObjectBoundingMode);
      g.setColorAt(0, colour.darker(140));
      g.setColorAt(0.5, colour.lighter(120));
      g.setColorAt(1, colour.darker(140));
      set->setBrush(g);
      set->setPen(QPen(colour.darker(200)));
      series->append(set);
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);
    QBarCategoryAxis* x = categoryAxis(chart, QStringLiteral("ID"));
    x->append(categories);
    QValueAxis* y = valueAxis(chart, QStringLiteral("MBYTES"));
    y->setRange(0, top > 0 ? top * 1.08 : 1);
    y->setLabelFormat(QStringLiteral("%.1f"));
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

void TFrmSgaStat::closeEvent(QCloseEvent* event) {
  QrySgaStat->Close();
  QWidget::closeEvent(event);
}
