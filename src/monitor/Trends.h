// The figures a statistics or ratio window has read since it opened, and the chosen ones drawn as
// lines over time, so that a trend shows and not only the last reading. Cumulative counters can
// be drawn as their change per second between readings; the chosen figures and that choice are
// remembered per window.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVector>
#include <functional>

class QChartView;
class QToolBar;
class QToolButton;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
class QWidget;
class TOracleDataSet;

namespace qm::monitor {

class TrendChart : public QObject {
  Q_OBJECT
public:
  // Readings kept per figure; the oldest go first beyond it (a day at five seconds).
  static constexpr int MaxPoints = 17280;

  // Makes the chart view named NAME in PARENT; hidden while no chosen figure has a reading.
  TrendChart(QWidget* parent, const char* name);

  QChartView* view() const { return view_; }

  // One reading of FIGURE at MSECS (since the epoch).
  void record(const QString& figure, qint64 msecs, double value);
  // A reading of every row of DS, at one time: the figure is PREFIX + the row's NAMEFIELD, the
  // value its VALUEFIELD (rows without a number are left out).
  void recordRows(TOracleDataSet* ds, const QString& nameField, const QString& valueField,
                  const QString& prefix = QString());
  // A reading of every number of DS's first row, the figure being PREFIX + the field's name.
  void recordFields(TOracleDataSet* ds, const QString& prefix);

  // Every figure read so far, in the order first read.
  QStringList figures() const { return order_; }
  // Its readings: x the time in milliseconds since the epoch, y the value.
  QVector<QPointF> points(const QString& figure) const { return history_.value(figure); }

  // "Add to Trend" (draws the figure CURRENT names, the selected row's or column's) and "Clear
  // Trend" at the end of BAR.
  void addButtons(QToolBar* bar, std::function<QString()> current);
  QToolButton* addButton() const { return add_; }
  QToolButton* clearButton() const { return clear_; }
  // "Per Second" after the other two, for windows whose figures are counters since start-up.
  void addRateButton(QToolBar* bar);
  QToolButton* rateButton() const { return rate_; }

  // Counters drawn as their change per second between two readings (a fall, as after a
  // restart, leaves a gap) instead of their values.
  bool perSecond() const { return perSecond_; }
  void setPerSecond(bool on);
  // The points drawn for FIGURE: its readings, or their rates.
  QVector<QPointF> drawnPoints(const QString& figure) const;

  // Takes the choices saved under KEY (the window's name) and saves every later change there.
  // Without saved choices the ones made so far stay.
  void remember(const QString& key);

  QStringList chosen() const { return chosen_; }
  // Draws FIGURE (read or not yet); choosing it again does nothing.
  void choose(const QString& figure);
  void clearChosen();

  // The time of a reading; tests set a clock of their own.
  std::function<qint64()> now;

private:
  void redraw();
  void save() const;

  QChartView* view_;
  QToolButton* add_ = nullptr;
  QToolButton* clear_ = nullptr;
  QToolButton* rate_ = nullptr;
  bool perSecond_ = false;
  QString key_;
  QDateTimeAxis* timeAxis_;
  QValueAxis* valueAxis_;
  QHash<QString, QVector<QPointF>> history_;
  QStringList order_;
  QStringList chosen_;
  QHash<QString, QLineSeries*> series_;
};

}  // namespace qm::monitor
