// Pieces several instance monitors share: the word filter of the statistics lists, the
// navigator on a tool bar, the read-only notes, the view switcher of the ratio and shared pool
// windows, and the chart view the charts are drawn in.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"

class QBarCategoryAxis;
class QChart;
class QValueAxis;
class QChartView;
class QComboBox;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QWidget;

namespace qm {
class DataGrid;
}

namespace qm::monitor {

// The filter expression for a word typed or picked in a statistics window: empty when nothing
// but blanks is left, else NAME = '*word*' (the word trimmed, its quotes doubled).
QString WordFilterExpression(const QString& text);
// Switches the list's filter off for an empty word, else on with the word's expression.
void ApplyWordFilter(TOracleDataSet* ds, const QString& text);
// An editable combo box named NAME with the sorted list ITEMS.
QComboBox* makeFilterBox(QWidget* parent, const char* name, const QStringList& items);

// A navigator named NAME showing BUTTONS, bound to DS (none when null), added to BAR.
TOracleNavigator* makeNavigator(QToolBar* bar, const char* name, const QVector<TNavigateButton>& buttons,
                                TOracleDataSet* ds);

// A note's text: the heading (bold, may be empty), one line per column with the column's name in
// bold, the further lines as given, and the advice line (bold, highlighted, may be empty).
struct NoteLine {
  QString column;  // empty for a plain line
  QString text;
};
QString NoteHtml(const QString& heading, const QVector<NoteLine>& lines, const QString& advice);
// A read-only note named NAME holding HTML.
QTextBrowser* makeNote(QWidget* parent, const char* name, const QString& html);

// A grid as the kit makes it, whose columns are fitted to the first hundred rows only: a list of
// thousands of statements or objects is fitted in a moment, and wide texts do not spread it.
qm::DataGrid* monitorGrid(QWidget* parent, const char* name, TOracleDataModel* model, TOracleDataSet* ds);
// The same fitting for a grid made without the kit.
void fitFewRows(qm::DataGrid* grid);

// A chart view named NAME, antialiased, with an empty chart (in the dark theme under a dark
// palette).
QChartView* makeChartView(QWidget* parent, const char* name);
// Takes every series off CHART (and frees them), keeping its styling and axes, for a redraw.
void clearChart(QChart* chart);
// Whether the values of FIELDS in DS's rows differ from those CHART was last told of (and tells
// it of these): a chart read again with the same figures need not be drawn again.
bool chartSourceChanged(QChart* chart, TOracleDataSet* ds, const QStringList& fields);
// The chart's category axis at the bottom and value axis at the left, made the first time;
// the categories are emptied.
QBarCategoryAxis* categoryAxis(QChart* chart, const QString& title);
QValueAxis* valueAxis(QChart* chart, const QString& title);

// One statement per button over one grid, each with its note. Switching is all or nothing: the
// new statement is opened first; only when that worked is the previous view closed, its note
// hidden, the grid (and navigator) bound to the new one, its note shown and its tag remembered.
// Pressing the current view's button again re-runs it.
class ViewSwitcher : public QObject {
  Q_OBJECT
public:
  struct View {
    QString tag;
    QToolButton* button = nullptr;
    TOracleDataSet* dataSet = nullptr;
    QWidget* note = nullptr;
    TOracleDataModel* model = nullptr;  // made by addView
    // The grid's columns and captions for this view; empty: every field under its name.
    QVector<TOracleDataModel::Column> columns = {};
  };
  ViewSwitcher(qm::DataGrid* grid, TOracleNavigator* navigator, QObject* parent);

  void addView(View view);
  // Shows the view of TAG; errors of its statement propagate, with nothing changed.
  void Switch(const QString& tag);
  QString currentTag() const { return current_; }
  const View* view(const QString& tag) const;
  // Closes the current view's statement.
  void closeCurrent();

private:
  qm::DataGrid* grid_;
  TOracleNavigator* navigator_;
  QVector<View> views_;
  QString current_;
};

}  // namespace qm::monitor
