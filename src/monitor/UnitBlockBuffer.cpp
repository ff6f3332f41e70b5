#include "UnitBlockBuffer.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolBar>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmBlockBuffer::SqlBlockBuffer = {
    "select decode(state,0, 'Free', 1, 'Read and not Modified', 2, 'Read and Modified', 3, 'In Use', "
    "'Other') \"Block Status\", count(*)  Total from x$bh group by decode(state,0, 'Free', 1, 'Read "
    "and not Modified', 2, 'Read and Modified', 3, 'In Use', 'Other')"};
const QString TFrmBlockBuffer::NotSysText = QStringLiteral("You Must be \"SYS\" to view this Screen");

TFrmBlockBuffer::TFrmBlockBuffer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmBlockBuffer"));
  setWindowTitle(QStringLiteral("Block Buffers"));
  setModal(true);
  resize(640, 520);

  QryBlockBuffer = makeDataSet(this, "QryBlockBuffer", SqlBlockBuffer, true);
  ChartBlockBuffer = makeChartView(this, "ChartBlockBuffer");
  ChartBlockBuffer->viewport()->installEventFilter(this);
  ChartBlockBuffer->setToolTip(QStringLiteral("Double-click to refresh"));

  QToolBar* bar = toolBar(this);
  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryBlockBuffer, nullptr);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(ChartBlockBuffer, 1);

  connect(QryBlockBuffer, &TOracleDataSet::AfterOpen, this, [this] {
    if (chartSourceChanged(ChartBlockBuffer->chart(), QryBlockBuffer, {QStringLiteral("Block Status"), QStringLiteral("TOTAL")}))
      RedrawChart();
  });
  connect(QryBlockBuffer, &TOracleDataSet::AfterClose, this, [this] {
    chartSourceChanged(ChartBlockBuffer->chart(), QryBlockBuffer, {});
    RedrawChart();
  });
  RedrawChart();
  FormCreate();
}

TFrmBlockBuffer::~TFrmBlockBuffer() { QryBlockBuffer->disconnect(this); }

void TFrmBlockBuffer::FormCreate() {
  try {
    QryBlockBuffer->Close();
    QryBlockBuffer->Open();
  } catch (const std::exception&) {
    qm::Dialogs::message(this, NotSysText, QStringLiteral("Quillmark"));
  }
}

void TFrmBlockBuffer::ChartDblClick() {
  QryBlockBuffer->Refresh();
}

void TFrmBlockBuffer::RedrawChart() {
  QChart* chart = ChartBlockBuffer->chart();
  if (!chart->property("styled").toBool()) {
    chart->setProperty("styled", true);
    chart->setTitle(QStringLiteral("Block Buffers"));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    chart->setTitleFont(titleFont);
    QLinearGradient back(0, 0, 0, 1);
    back.setCoordinateMode(QGradient::ObjectBoundingMode);
    back.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    back.setColorAt(1, QColor(0x00, 0x80, 0xC0));
    chart->setBackgroundBrush(back);
    chart->legend()->setAlignment(Qt::AlignTop);
  }
  clearChart(chart);

  TOracleDataSet* ds = QryBlockBuffer;
  TField* status = ds->Active() ? ds->FindField(QStringLiteral("Block Status")) : nullptr;
  TField* total = ds->Active() ? ds->FindField(QStringLiteral("TOTAL")) : nullptr;
  if (status && total && ds->RecordCount() > 0) {
    auto* series = new QPieSeries;
    series->setPieSize(0.7);
    double sum = 0;
    for (int r = 0; r < ds->RecordCount(); ++r) sum += ds->RowValue(r, total->Index()).toDouble();
    QStringList names;
    for (int r = 0; r < ds->RecordCount(); ++r) {
      const double v = ds->RowValue(r, total->Index()).toDouble();
      names << ds->RowText(r, status->Index());
      // The slice is marked with its share; the legend names its state.
      auto* slice = series->append(QString::number(sum > 0 ? v * 100 / sum : 0, 'f', 1) + QLatin1Char('%'), v);
      slice->setLabelVisible(true);
      slice->setLabelColor(Qt::black);
      slice->setLabelPosition(QPieSlice::LabelOutside);
      slice->setBrush(QColor::fromHsv((r * 67 + 200) % 360, 170, 235));
    }
    chart->addSeries(series);
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < names.size(); ++i) markers[i]->setLabel(names[i]);
  }
}

bool TFrmBlockBuffer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ChartBlockBuffer->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    qm::guard(this, [this] { ChartDblClick(); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmBlockBuffer::done(int result) {
  QryBlockBuffer->Close();
  QDialog::done(result);
}
