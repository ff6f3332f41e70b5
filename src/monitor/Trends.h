// The figures a statistics or ratio window has read since it opened, and the chosen ones drawn as
// lines over time, so that a trend shows and not only the last reading.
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

  QStringList chosen() const { return chosen_; }
  // Draws FIGURE (read or not yet); choosing it again does nothing.
  void choose(const QString& figure);
  void clearChosen();

  // The time of a reading; tests set a clock of their own.
  std::function<qint64()> now;

private:
  void redraw();

  QChartView* view_;
  QToolButton* add_ = nullptr;
  QToolButton* clear_ = nullptr;
  QDateTimeAxis* timeAxis_;
  QValueAxis* valueAxis_;
  QHash<QString, QVector<QPointF>> history_;
  QStringList order_;
  QStringList chosen_;
  QHash<QString, QLineSeries*> series_;
};

}  // namespace qm::monitor
