// "Auto Refresh" for a list window: a choice on its tool bar (off, 5, 15 or 60 seconds, off
// until chosen, remembered per window in the settings) that re-reads the window's result sets on
// a worker thread at each tick. A tick is skipped while the previous refresh still runs and while
// the window is minimised or hidden (a tick missed so is made up as the window comes back); the
// selected row (found again by its key field) and the scroll position stay. A failure shows beside the choice and the next tick tries again.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QEvent;
class QLabel;
class QTimer;
class QToolBar;
class QWidget;
class TOracleDataSet;

namespace qm::kit {

// What makes the ticks. The program's runs on a timer; tests drive one of their own.
class RefreshClock : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  // Ticks every SECONDS from now on; 0 stops.
  virtual void start(int seconds) = 0;
signals:
  void tick();
};

class TimerClock : public RefreshClock {
  Q_OBJECT
public:
  explicit TimerClock(QObject* parent = nullptr);
  void start(int seconds) override;

private:
  QTimer* timer_;
};

class AutoRefresh : public QObject {
  Q_OBJECT
public:
  // The intervals offered, in seconds; 0 is "Off".
  static const QVector<int> Intervals;

  // Adds the label and choice to the end of BAR. KEY names the window in the settings (its
  // object name when empty); the interval saved there is taken at once.
  AutoRefresh(QWidget* window, QToolBar* bar, const QString& key = QString());

  struct Target {
    TOracleDataSet* dataSet = nullptr;
    QAbstractItemView* view = nullptr;  // whose current row and scroll position are kept
    QString keyField;                   // finds the current row again; by position when empty
  };
  // A set re-read at every tick.
  void addTarget(TOracleDataSet* dataSet, QAbstractItemView* view, const QString& keyField = QString());
  // Sets chosen anew at each tick (a window whose grid shows one of several sets), after the
  // fixed ones.
  void setTargets(std::function<QVector<Target>()> targets);

  int interval() const { return interval_; }
  // Starts ticking every SECONDS (0: off) and saves the choice.
  void setInterval(int seconds);
  // Replaces the clock (this object takes it) and starts it at the current interval.
  void setClock(RefreshClock* clock);
  RefreshClock* clock() const { return clock_; }

  // A refresh started by a tick has not finished yet.
  bool running() const { return running_; }
  bool paused() const;
  QString lastError() const { return lastError_; }
  QComboBox* choice() const { return choice_; }
  QLabel* status() const { return status_; }

  // Runs what a tick runs (the clock's tick comes here).
  void Tick();

  // Time spent on this thread in the tick and in handing the rows over (grid, charts, restoring
  // the place), since the window opened; for the benchmark.
  qint64 busyNanoseconds() const { return busyNs_; }

signals:
  // Every set of a tick's refresh is read (or failed).
  void refreshed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Place;
  void watchAncestors();
  void startNext();
  void finished();
  void startClock();

  QWidget* window_;
  QString key_;
  QComboBox* choice_;
  QLabel* status_;
  RefreshClock* clock_ = nullptr;
  QVector<Target> fixed_;
  std::function<QVector<Target>()> more_;
  int interval_ = 0;
  bool running_ = false;
  QVector<Target> queue_;  // the sets of the running tick not read yet
  bool missed_ = false;  // a tick came while the window was minimised or hidden
  QVector<QPointer<QWidget>> watched_;
  QString lastError_;
  QString tickError_;
  qint64 busyNs_ = 0;
};

// The interval saved for the window KEY (0 when none or not one offered).
int savedRefreshInterval(const QString& key);
void saveRefreshInterval(const QString& key, int seconds);

}  // namespace qm::kit
