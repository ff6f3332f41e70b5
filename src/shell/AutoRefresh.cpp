#include "AutoRefresh.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <memory>
#include <optional>

#include "dbaccess/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/SettingsStore.h"

namespace qm::kit {

namespace {

const char kSettingsKey[] = "Software\\Corvenna\\Quillmark";
const char kGroup[] = "AutoRefresh";

// Adds the time it lives to a counter.
class Busy {
public:
  explicit Busy(qint64& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
  ~Busy() {
    total_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                  .count();
  }

private:
  qint64& total_;
  std::chrono::steady_clock::time_point start_;
};

QString choiceText(int seconds) {
  return seconds == 0 ? QStringLiteral("Off") : QStringLiteral("%1 s").arg(seconds);
}

}  // namespace

const QVector<int> AutoRefresh::Intervals = {0, 5, 15, 60};

int savedRefreshInterval(const QString& key) {
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return 0;
  store->beginGroup(QString::fromLatin1(kGroup));
  // Key names are case-insensitive, as everywhere in the settings.
  for (const QString& k : store->childKeys()) {
    if (k.compare(key, Qt::CaseInsensitive) != 0) continue;
    bool ok = false;
    const int seconds = store->value(k).toInt(&ok);
    return ok && AutoRefresh::Intervals.contains(seconds) ? seconds : 0;
  }
  return 0;
}

void saveRefreshInterval(const QString& key, int seconds) {
  auto store = SettingsStore::open(QString::fromLatin1(kSettingsKey));
  if (!store || store->status() != QSettings::NoError) return;
  store->beginGroup(QString::fromLatin1(kGroup));
  for (const QString& k : store->childKeys())
    if (k.compare(key, Qt::CaseInsensitive) == 0 && k != key) store->remove(k);
  store->setValue(key, seconds);
  store->endGroup();
  SettingsStore::protect(*store);
}

TimerClock::TimerClock(QObject* parent) : RefreshClock(parent), timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &RefreshClock::tick);
}

void TimerClock::start(int seconds) {
  if (seconds <= 0) timer_->stop();
  else timer_->start(seconds * 1000);
}

// Where the user was in a view: the current row's key (or position), column and scroll bars.
struct AutoRefresh::Place {
  QPointer<QAbstractItemView> view;
  QString keyField;
  QString key;
  int row = -1;
  int column = 0;
  int vertical = 0;
  int horizontal = 0;
  std::optional<std::chrono::steady_clock::time_point> handOver;

  void take(TOracleDataSet* ds) {
    if (!view) return;
    row = ds->RecNo();
    if (!keyField.isEmpty() && row >= 0)
      if (TField* f = ds->FindField(keyField)) key = ds->RowText(row, f->Index());
    column = qMax(0, view->currentIndex().column());
    vertical = view->verticalScrollBar()->value();
    horizontal = view->horizontalScrollBar()->value();
  }

  void restore(TOracleDataSet* ds) {
    if (!view || !ds->Active() || ds->IsEmpty()) return;
    int target = qMin(row, ds->RecordCount() - 1);
    if (!key.isEmpty())
      if (TField* f = ds->FindField(keyField))
        for (int r = 0; r < ds->RecordCount(); ++r)
          if (ds->RowText(r, f->Index()) == key) {
            target = r;
            break;
          }
    if (target >= 0 && view->model()) {
      ds->setRecNo(target);
      const QModelIndex at = view->model()->index(target, qMin(column, view->model()->columnCount() - 1));
      if (at.isValid() && view->currentIndex() != at) view->setCurrentIndex(at);
    }
    view->verticalScrollBar()->setValue(vertical);
    view->horizontalScrollBar()->setValue(horizontal);
  }
};

AutoRefresh::AutoRefresh(QWidget* window, QToolBar* bar, const QString& key)
    : QObject(window), window_(window), key_(key.isEmpty() ? window->objectName() : key) {
  setObjectName(QStringLiteral("AutoRefresh"));
  if (!bar->actions().isEmpty()) bar->addSeparator();
  auto* label = new QLabel(QStringLiteral("Auto Refresh"), bar);
  label->setObjectName(QStringLiteral("LblAutoRefresh"));
  label->setContentsMargins(6, 0, 4, 0);
  bar->addWidget(label);
  choice_ = new QComboBox(bar);
  choice_->setObjectName(QStringLiteral("CbAutoRefresh"));
  choice_->setToolTip(QStringLiteral("Read the list again on its own"));
  for (int s : Intervals) choice_->addItem(choiceText(s), s);
  label->setBuddy(choice_);
  bar->addWidget(choice_);
  status_ = new QLabel(bar);
  status_->setObjectName(QStringLiteral("LblRefreshStatus"));
  status_->setContentsMargins(6, 0, 4, 0);
  status_->setStyleSheet(QStringLiteral("color: #c00000"));
  bar->addWidget(status_);

  clock_ = new TimerClock(this);
  connect(clock_, &RefreshClock::tick, this, &AutoRefresh::Tick);
  interval_ = savedRefreshInterval(key_);
  choice_->setCurrentIndex(qMax(0, Intervals.indexOf(interval_)));
  connect(choice_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { setInterval(choice_->itemData(index).toInt()); });
  startClock();
}

void AutoRefresh::addTarget(TOracleDataSet* dataSet, QAbstractItemView* view, const QString& keyField) {
  fixed_.append({dataSet, view, keyField});
}

void AutoRefresh::setTargets(std::function<QVector<Target>()> targets) { more_ = std::move(targets); }

void AutoRefresh::setInterval(int seconds) {
  if (!Intervals.contains(seconds)) seconds = 0;
  const int index = Intervals.indexOf(seconds);
  if (choice_->currentIndex() != index) choice_->setCurrentIndex(index);
  const bool changed = seconds != interval_;
  interval_ = seconds;
  if (changed) saveRefreshInterval(key_, seconds);
  startClock();
}

void AutoRefresh::setClock(RefreshClock* clock) {
  delete clock_;
  clock_ = clock;
  clock_->setParent(this);
  connect(clock_, &RefreshClock::tick, this, &AutoRefresh::Tick);
  startClock();
}

void AutoRefresh::startClock() { clock_->start(interval_); }

bool AutoRefresh::paused() const {
  if (!window_->isVisible()) return true;
  for (const QWidget* w = window_; w; w = w->parentWidget())
    if ((w->isWindow() || qobject_cast<const QMdiSubWindow*>(w)) && w->isMinimized()) return true;
  return false;
}

void AutoRefresh::watchAncestors() {
  // The frame puts the window into its child window after making it: looked for at each tick.
  for (QWidget* w = window_; w; w = w->parentWidget()) {
    if (watched_.contains(w)) continue;
    w->installEventFilter(this);
    watched_.append(w);
  }
}

bool AutoRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (missed_ && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show)) {
    // Made up once the window is back, after the event has done its work.
    QTimer::singleShot(0, this, [this] {
      if (missed_ && !paused()) Tick();
    });
  }
  return QObject::eventFilter(watched, event);
}

void AutoRefresh::Tick() {
  Busy busy(busyNs_);
  if (interval_ == 0 || running_) return;
  watchAncestors();
  if (paused()) {
    missed_ = true;
    return;
  }
  missed_ = false;
  queue_ = fixed_;
  if (more_) queue_ += more_();
  tickError_.clear();
  running_ = true;
  startNext();
}

void AutoRefresh::startNext() {
  // The sets of a tick are read one after another, in the order given: they share the session,
  // and a failure is reported for the first set it hit.
  QPointer<AutoRefresh> self(this);
  while (!queue_.isEmpty()) {
    const Target t = queue_.takeFirst();
    if (!t.dataSet) continue;
    auto place = std::make_shared<Place>();
    place->view = t.view;
    place->keyField = t.keyField;
    QPointer<TOracleDataSet> ds(t.dataSet);
    try {
      const bool started = t.dataSet->RefreshInBackground(
          [place, ds] {
            place->handOver = std::chrono::steady_clock::now();
            if (ds) place->take(ds);
          },
          [self, place, ds](const QString& error) {
            if (!self) return;
            // The hand-over is timed from before the rows were swapped in (grid, charts).
            const auto start = place->handOver ? *place->handOver : std::chrono::steady_clock::now();
            if (error.isEmpty() && ds) place->restore(ds);
            if (!error.isEmpty() && self->tickError_.isEmpty()) self->tickError_ = error;
            self->startNext();
            self->busyNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - start).count();
          });
      if (started) return;
    } catch (const std::exception& e) {
      if (tickError_.isEmpty()) tickError_ = qm::exceptionText(e);
    }
  }
  finished();
}

void AutoRefresh::finished() {
  running_ = false;
  lastError_ = tickError_;
  const QString firstLine = lastError_.section(QLatin1Char('\n'), 0, 0);
  status_->setText(lastError_.isEmpty() ? QString() : QStringLiteral("Refresh failed: ") + firstLine);
  status_->setToolTip(lastError_);
  emit refreshed();
}

}  // namespace qm::kit
