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
#include "dbaccess/SettingsStore.h"
#include "shell/ListKit.h"

namespace qm::monitor {

namespace {

const char kSettingsKey[] = "Software\\Corvenna\\Quillmark";
const char kGroup[] = "Trends";

// Key names are case-insensitive, as everywhere in the settings.
QString storedKey(QSettings& store, const QString& key) {
  for (const QString& k : store.childKeys())
    if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
  return QString();
}

}  // namespace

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

void TrendChart::addRateButton(QToolBar* bar) {
  rate_ = qm::kit::toolButton(bar, "BtnTrendRate", QStringLiteral("Per Second"),
                              QStringLiteral("Draw each counter's change per second instead of its value"));
  rate_->setCheckable(true);
  rate_->setChecked(perSecond_);
  connect(rate_, &QToolButton::toggled, this, [this](bool on) { setPerSecond(on); });
}

void TrendChart::setPerSecond(bool on) {
  if (rate_ && rate_->isChecked() != on) rate_->setChecked(on);  // comes back here through toggled
  if (on == perSecond_) return;
  perSecond_ = on;
  view_->chart()->setTitle(on ? QStringLiteral("Change per second since the window opened")
                              : QStringLiteral("Trend since the window opened"));
  save();
  redraw();
}

QVector<QPointF> TrendChart::drawnPoints(const QString& figure) const {
  const QVector<QPointF> pts = history_.value(figure);
  if (!perSecond_) return pts;
  QVector<QPointF> rates;
  for (int i = 1; i < pts.size(); ++i) {
    const double seconds = (pts[i].x() - pts[i - 1].x()) / 1000.0;
    const double change = pts[i].y() - pts[i - 1].y();
    if (seconds <= 0 || change < 0) continue;
    rates.append(QPointF(pts[i].x(), change / seconds));
  }
  return rates;
}

void TrendChart::choose(const QString& figure) {
  if (figure.isEmpty() || chosen_.contains(figure)) return;
  chosen_.append(figure);
  save();
  redraw();
}

void TrendChart::clearChosen() {
  chosen_.clear();
  save();
  redraw();
}

void TrendChart::remember(const QString& key) {
  key_ = key;
  if (key_.isEmpty()) return;
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return;
  store->beginGroup(QString::fromLatin1(kGroup));
  const QString figures = storedKey(*store, key_ + QStringLiteral("Figures"));
  const QString rates = storedKey(*store, key_ + QStringLiteral("PerSecond"));
  const QStringList saved = figures.isEmpty() ? chosen_ : store->value(figures).toStringList();
  const bool perSecond = rates.isEmpty() ? perSecond_ : store->value(rates).toBool();
  store->endGroup();
  store.reset();
  const QString keep = key_;
  key_.clear();  // nothing to save while the saved choices are put back
  chosen_.clear();
  for (const QString& f : saved)
    if (!f.isEmpty() && !chosen_.contains(f)) chosen_.append(f);
  setPerSecond(perSecond);
  key_ = keep;
  redraw();
}

void TrendChart::save() const {
  if (key_.isEmpty()) return;
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return;
  store->beginGroup(QString::fromLatin1(kGroup));
  const struct {
    QString name;
    QVariant value;
  } entries[] = {{key_ + QStringLiteral("Figures"), chosen_}, {key_ + QStringLiteral("PerSecond"), perSecond_}};
  for (const auto& e : entries) {
    const QString old = storedKey(*store, e.name);
    if (!old.isEmpty() && old != e.name) store->remove(old);
    store->setValue(e.name, e.value);
  }
  store->endGroup();
  SettingsStore::protect(*store);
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
    const QVector<QPointF> pts = drawnPoints(figure);
    s->replace(QList<QPointF>(pts.begin(), pts.end()));
    drawn = drawn || !history_.value(figure).isEmpty();  // a rate needs two readings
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
