#include "UnitFileStatus.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLegend>
#include <QLinearGradient>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmFileStatus::SqlDataFile = {
    "select substr(b.tablespace_name,1,23) \"TableSpace_Name\", file_id  \"File\", "
    "SUBSTR(b.File_name,1,40) \"File_Name \", b.Bytes \"File_Size\", a.PHYBLKRD \"Blocks_Reads\" , "
    "a.PHYBLKWRT \"Blocks_Writes\", b.Status, file_id , a.PHYBLKRD + a.PHYBLKWRT \"Blocks_Total\" "
    "from v$filestat a,  dba_data_files b where a.file# = b.file_id order by File_id"};

TFrmFileStatus::TFrmFileStatus(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmFileStatus"));
  setWindowTitle(QStringLiteral("I/O DataFiles"));
  resize(900, 620);

  QryDataFile = makeDataSet(this, "QryDataFile", SqlDataFile, true);
  DsDataFile = new TOracleDataModel(QryDataFile, this);
  DsDataFile->setObjectName(QStringLiteral("DsDataFile"));

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitDataFile"));
  auto* top = new QWidget(split);
  top->setObjectName(QStringLiteral("PanelTop"));
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  GridDataFile = monitorGrid(top, "GridDataFile", DsDataFile, QryDataFile);
  topLayout->addWidget(GridDataFile, 1);
  ChartDataFile = makeChartView(split, "ChartDataFile");
  split->addWidget(top);
  split->addWidget(ChartDataFile);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  split->setSizes({240, 360});
  setFocusProxy(GridDataFile);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryDataFile, GridDataFile, QStringLiteral("FILE_ID"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QryDataFile, &TOracleDataSet::AfterOpen, this, [this] {
    if (chartSourceChanged(ChartDataFile->chart(), QryDataFile,
                           {QStringLiteral("FILE_ID"), QStringLiteral("Blocks_Reads"), QStringLiteral("Blocks_Writes")}) &&
        !updateChart())
      RedrawChart();
  });
  connect(QryDataFile, &TOracleDataSet::AfterClose, this, [this] {
    chartSourceChanged(ChartDataFile->chart(), QryDataFile, {});
    RedrawChart();
  });
  RedrawChart();
  qm::guard(this, [this] { FormCreate(); });
}

TFrmFileStatus::~TFrmFileStatus() { QryDataFile->disconnect(this); }

void TFrmFileStatus::FormCreate() { QryDataFile->Open(); }

namespace {

QBarSet* barSet(const QString& label, const QColor& colour) {
  auto* set = new QBarSet(label);
  QLinearGradient g(0, 0, 1, 0);
  g.setCoordinateMode(QGradient::ObjectBoundingMode);
  g.setColorAt(0, colour.darker(150));
  g.setColorAt(0.5, colour.lighter(130));
  g.setColorAt(1, colour.darker(150));
  set->setBrush(g);
  set->setPen(QPen(colour.darker(200)));
  set->setLabelColor(Qt::black);
  return set;
}

}  // namespace

void TFrmFileStatus::RedrawChart() {
  QChart* chart = ChartDataFile->chart();
  if (!chart->property("styled").toBool()) {
    chart->setProperty("styled", true);
    QLinearGradient back(0, 0, 0, 1);
    back.setCoordinateMode(QGradient::ObjectBoundingMode);
    back.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
    back.setColorAt(1, QColor(0x40, 0x80, 0x80));
    chart->setBackgroundBrush(back);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setReverseMarkers(true);
  }
  clearChart(chart);

  TOracleDataSet* ds = QryDataFile;
  TField* file = ds->Active() ? ds->FindField(QStringLiteral("FILE_ID")) : nullptr;
  TField* reads = ds->Active() ? ds->FindField(QStringLiteral("Blocks_Reads")) : nullptr;
  TField* writes = ds->Active() ? ds->FindField(QStringLiteral("Blocks_Writes")) : nullptr;
  if (file && reads && writes && ds->RecordCount() > 0) {
    // The rows come ordered by file id: one slot per file, reads and writes side by side in it.
    QBarSet* r = barSet(QStringLiteral("Blocks Reads"), QColor(0xFF, 0, 0));
    QBarSet* w = barSet(QStringLiteral("Blocks Writes"), QColor(0, 0x80, 0));
    QStringList files;
    double top = 0;
    for (int row = 0; row < ds->RecordCount(); ++row) {
      files << ds->RowText(row, file->Index());
      const double rv = ds->RowValue(row, reads->Index()).toDouble();
      const double wv = ds->RowValue(row, writes->Index()).toDouble();
      *r << rv;
      *w << wv;
      top = qMax(top, qMax(rv, wv));
    }
    auto* series = new QBarSeries;
    series->append(r);
    series->append(w);
    series->setBarWidth(0.6);  // each bar 30 % of its file's slot
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    QBarCategoryAxis* x = categoryAxis(chart, QStringLiteral("FILE_ID"));
    x->append(files);
    QValueAxis* y = valueAxis(chart, QString());
    y->setRange(0, top > 0 ? top * 1.12 : 1);
    y->setLabelFormat(QStringLiteral("%d"));
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

bool TFrmFileStatus::updateChart() {
  QChart* chart = ChartDataFile->chart();
  auto* series = chart->series().size() == 1 ? qobject_cast<QBarSeries*>(chart->series().first()) : nullptr;
  auto* x = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  TOracleDataSet* ds = QryDataFile;
  TField* file = ds->Active() ? ds->FindField(QStringLiteral("FILE_ID")) : nullptr;
  TField* reads = ds->Active() ? ds->FindField(QStringLiteral("Blocks_Reads")) : nullptr;
  TField* writes = ds->Active() ? ds->FindField(QStringLiteral("Blocks_Writes")) : nullptr;
  const int rows = ds->Active() ? ds->RecordCount() : 0;
  if (!series || !x || !y || !file || !reads || !writes || series->count() != 2 || x->count() != rows) return false;
  for (int row = 0; row < rows; ++row)
    if (x->at(row) != ds->RowText(row, file->Index())) return false;
  QBarSet* r = series->barSets()[0];
  QBarSet* w = series->barSets()[1];
  if (r->count() != rows || w->count() != rows) return false;
  double top = 0;
  for (int row = 0; row < rows; ++row) {
    const double rv = ds->RowValue(row, reads->Index()).toDouble();
    const double wv = ds->RowValue(row, writes->Index()).toDouble();
    if (r->at(row) != rv) r->replace(row, rv);
    if (w->at(row) != wv) w->replace(row, wv);
    top = qMax(top, qMax(rv, wv));
  }
  y->setRange(0, top > 0 ? top * 1.12 : 1);
  return true;
}

void TFrmFileStatus::closeEvent(QCloseEvent* event) {
  QryDataFile->Close();
  QWidget::closeEvent(event);
}
