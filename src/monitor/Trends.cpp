#include "Trends.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>
#include <limits>
#include <utility>

#include "MonitorViews.h"
#include "controls/ErrorHandler.h"
#include "controls/Icons.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/ListKit.h"

namespace qm::monitor {

TrendChart::TrendChart(QWidget* parent, const char* name)
    : QObject(parent), now([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  setObjectName(QString::fromLatin1(name) + QStringLiteral("Trend"));
  view_ = makeChartView(parent, name);
  QChart* chart = view_->chart();
  chart->setTitle(QStringLiteral("Trend since the window opened"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  timeAxis_ = new QDateTimeAxis;
  timeAxis_->setFormat(QStringLiteral("hh:mm:ss"));
  timeAxis_->setTitleText(QStringLiteral("Time"));
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  valueAxis_ = new QValueAxis;
  valueAxis_->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(valueAxis_, Qt::AlignLeft);
  view_->hide();
}

void TrendChart::record(const QString& figure, qint64 msecs, double value) {
  auto it = history_.find(figure);
  if (it == history_.end()) {
    it = history_.insert(figure, {});
    order_.append(figure);
  }
  if (it->size() >= MaxPoints) it->remove(0, it->size() - MaxPoints + 1);
  it->append(QPointF(double(msecs), value));
}

void TrendChart::recordRows(TOracleDataSet* ds, const QString& nameField, const QString& valueField,
                            const QString& prefix) {
  if (!ds->Active()) return;
  TField* name = ds->FindField(nameField);
  TField* value = ds->FindField(valueField);
  if (!name || !value) return;
  const qint64 at = now();
  for (int r = 0; r < ds->RecordCount(); ++r) {
    const QVariant v = ds->RowValue(r, value->Index());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (v.isNull() || !ok) continue;
    record(prefix + ds->RowText(r, name->Index()), at, d);
  }
  redraw();
}

void TrendChart::recordFields(TOracleDataSet* ds, const QString& prefix) {
  if (!ds->Active() || ds->IsEmpty()) return;
  const qint64 at = now();
  for (int f = 0; f < ds->FieldCount(); ++f) {
    const TFieldType t = ds->FieldDataType(f);
    if (t != ftInteger && t != ftFloat) continue;
    const QVariant v = ds->RowValue(0, f);
    if (v.isNull() || !v.isValid()) continue;
    record(prefix + ds->Fields(f).FieldName(), at, v.toDouble());
  }
  redraw();
}

void TrendChart::addButtons(QToolBar* bar, std::function<QString()> current) {
  if (!bar->actions().isEmpty()) bar->addSeparator();
  add_ = qm::kit::toolButton(bar, "BtnTrendAdd", QStringLiteral("Add to Trend"),
                             QStringLiteral("Draw the selected figure over time"));
  clear_ = qm::kit::toolButton(bar, "BtnTrendClear", QStringLiteral("Clear Trend"),
                               QStringLiteral("Take every line off the trend"));
  // Pictures of the icon theme, beside the captions as on the other tool buttons.
  for (auto [button, icon] : {std::pair<QToolButton*, const char*>{add_, "office-chart-line"},
                              std::pair<QToolButton*, const char*>{clear_, "edit-clear-list"}}) {
    const QIcon picture = qm::themeIcon(QString::fromLatin1(icon));
    if (picture.isNull()) continue;
    button->setIcon(picture);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  connect(add_, &QToolButton::clicked, this, [this, current] {
    qm::guard(view_, [&] { choose(current()); });
  });
  connect(clear_, &QToolButton::clicked, this, [this] { clearChosen(); });
}

void TrendChart::choose(const QString& figure) {
  if (figure.isEmpty() || chosen_.contains(figure)) return;
  chosen_.append(figure);
  redraw();
}

void TrendChart::clearChosen() {
  chosen_.clear();
  redraw();
}

void TrendChart::redraw() {
  QChart* chart = view_->chart();
  // Only figures with readings get a line (and a place in the legend).
  for (auto it = series_.begin(); it != series_.end();) {
    if (chosen_.contains(it.key()) && history_.contains(it.key())) {
      ++it;
      continue;
    }
    chart->removeSeries(it.value());
    delete it.value();
    it = series_.erase(it);
  }
  double lowT = std::numeric_limits<double>::max(), highT = std::numeric_limits<double>::lowest();
  double lowV = lowT, highV = highT;
  bool drawn = false;
  for (const QString& figure : chosen_) {
    if (!history_.contains(figure)) continue;
    QLineSeries*& s = series_[figure];
    if (!s) {
      s = new QLineSeries;
      s->setName(figure);
      s->setPointsVisible(true);
      chart->addSeries(s);
      s->attachAxis(timeAxis_);
      s->attachAxis(valueAxis_);
    }
    const QVector<QPointF> pts = history_.value(figure);
    s->replace(QList<QPointF>(pts.begin(), pts.end()));
    drawn = drawn || !pts.isEmpty();
    for (const QPointF& p : pts) {
      lowT = qMin(lowT, p.x());
      highT = qMax(highT, p.x());
      lowV = qMin(lowV, p.y());
      highV = qMax(highV, p.y());
    }
  }
  if (lowT > highT) {
    lowT = highT = double(now());
    lowV = 0;
    highV = 1;
  }
  // A single reading still gets a span to be drawn in, and the labels differ.
  if (highT - lowT < 10000) highT = lowT + 10000;
  const double pad = highV > lowV ? (highV - lowV) * 0.05 : qMax(1.0, std::abs(highV) * 0.05);
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(lowT)), QDateTime::fromMSecsSinceEpoch(qint64(highT)));
  // Counters and ratios are never negative: the axis does not reach below zero for them.
  valueAxis_->setRange(lowV >= 0 ? qMax(0.0, lowV - pad) : lowV - pad, highV + pad);
  valueAxis_->applyNiceNumbers();
  valueAxis_->setLabelFormat(highV - lowV < 10 ? QStringLiteral("%.2f") : QStringLiteral("%.0f"));
  view_->setVisible(drawn);
}

}  // namespace qm::monitor
