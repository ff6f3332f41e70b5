#include "MonitorViews.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>

#include "controls/DataGrid.h"
#include "controls/Palette.h"
#include "shell/ListKit.h"
#include "dbaccess/OracleDataSet.h"

namespace qm::monitor {

QString WordFilterExpression(const QString& text) {
  const QString word = text.trimmed();
  if (word.isEmpty()) return QString();
  QString quoted = word;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QStringLiteral("name = '*") + quoted + QStringLiteral("*'");
}

void ApplyWordFilter(TOracleDataSet* ds, const QString& text) {
  const QString expression = WordFilterExpression(text);
  if (expression.isEmpty()) {
    ds->setFiltered(false);
    return;
  }
  // Off first, so that a new word applies to every row fetched.
  ds->setFiltered(false);
  ds->setFilter(expression);
  ds->setFiltered(true);
}

QComboBox* makeFilterBox(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  QStringList sorted = items;
  sorted.sort();
  box->addItems(sorted);
  box->setCurrentIndex(-1);
  box->setEditText(QString());
  box->setMinimumWidth(150);
  return box;
}

TOracleNavigator* makeNavigator(QToolBar* bar, const char* name, const QVector<TNavigateButton>& buttons,
                                TOracleDataSet* ds) {
  auto* nav = new TOracleNavigator(bar);
  nav->setObjectName(QString::fromLatin1(name));
  nav->setVisibleButtons(buttons);
  if (ds) nav->setDataSet(ds);
  bar->addWidget(nav);
  return nav;
}

QString NoteHtml(const QString& heading, const QVector<NoteLine>& lines, const QString& advice) {
  QString html = QStringLiteral("<div style=\"font-family:'DejaVu Sans'; font-size:9pt\">");
  if (!heading.isEmpty()) html += QStringLiteral("<p><b>") + heading.toHtmlEscaped() + QStringLiteral("</b></p>");
  for (const NoteLine& l : lines) {
    html += QStringLiteral("<p style=\"margin:0\">");
    if (!l.column.isEmpty()) html += QStringLiteral("<b>") + l.column.toHtmlEscaped() + QStringLiteral("</b> ");
    html += l.text.toHtmlEscaped() + QStringLiteral("</p>");
  }
  if (!advice.isEmpty())
    html += QStringLiteral("<p><b><span style=\"color:#800000; background-color:#ffff80\">") +
            advice.toHtmlEscaped() + QStringLiteral("</span></b></p>");
  return html + QStringLiteral("</div>");
}

QTextBrowser* makeNote(QWidget* parent, const char* name, const QString& html) {
  auto* note = new QTextBrowser(parent);
  note->setObjectName(QString::fromLatin1(name));
  note->setReadOnly(true);
  note->setHtml(html);
  return note;
}

void fitFewRows(qm::DataGrid* grid) { grid->horizontalHeader()->setResizeContentsPrecision(100); }

qm::DataGrid* monitorGrid(QWidget* parent, const char* name, TOracleDataModel* model, TOracleDataSet* ds) {
  qm::DataGrid* grid = qm::kit::makeGrid(parent, name, model, ds);
  fitFewRows(grid);
  return grid;
}

QChartView* makeChartView(QWidget* parent, const char* name) {
  auto* view = new QChartView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(180);
  // Qt Charts draws in colours of its own: under a dark palette, its dark theme.
  if (qm::darkPalette()) view->chart()->setTheme(QChart::ChartThemeDark);
  return view;
}

void clearChart(QChart* chart) { chart->removeAllSeries(); }

bool chartSourceChanged(QChart* chart, TOracleDataSet* ds, const QStringList& fields) {
  QString source;
  if (ds->Active()) {
    QVector<int> at;
    for (const QString& f : fields) at << (ds->FindField(f) ? ds->FindField(f)->Index() : -1);
    for (int r = 0; r < ds->RecordCount(); ++r) {
      for (int f : at) source += (f < 0 ? QString() : ds->RowText(r, f)) + QChar(0x1f);
      source += QChar(0x1e);
    }
  } else {
    source = QStringLiteral("closed");
  }
  const char* const key = "drawnFrom";
  if (chart->property(key).toString() == source && chart->property(key).isValid()) return false;
  chart->setProperty(key, source);
  return true;
}

QBarCategoryAxis* categoryAxis(QChart* chart, const QString& title) {
  auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  if (!axis) {
    axis = new QBarCategoryAxis;
    axis->setTitleText(title);
    chart->addAxis(axis, Qt::AlignBottom);
  }
  axis->clear();
  return axis;
}

QValueAxis* valueAxis(QChart* chart, const QString& title) {
  auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  if (!axis) {
    axis = new QValueAxis;
    axis->setTitleText(title);
    chart->addAxis(axis, Qt::AlignLeft);
  }
  return axis;
}

ViewSwitcher::ViewSwitcher(qm::DataGrid* grid, TOracleNavigator* navigator, QObject* parent)
    : QObject(parent), grid_(grid), navigator_(navigator) {}

void ViewSwitcher::addView(View view) {
  view.model = new TOracleDataModel(view.dataSet, this);
  view.model->setObjectName(QStringLiteral("Ds") + view.tag);
  if (!view.columns.isEmpty()) view.model->setColumns(view.columns);
  if (view.note) view.note->hide();
  views_.append(view);
}

const ViewSwitcher::View* ViewSwitcher::view(const QString& tag) const {
  for (const View& v : views_)
    if (v.tag == tag) return &v;
  return nullptr;
}

void ViewSwitcher::closeCurrent() {
  if (const View* v = view(current_)) v->dataSet->Close();
}

void ViewSwitcher::Switch(const QString& tag) {
  const View* next = view(tag);
  if (!next) return;
  const View* previous = view(current_);
  if (next == previous) {
    // The figures again: the same statement re-run, the grid and note stay.
    next->dataSet->Refresh();
    qm::kit::fitColumns(grid_);
    return;
  }
  next->dataSet->Close();
  next->dataSet->Open();  // an error leaves the previous view as it was
  if (previous) {
    previous->dataSet->Close();
    if (previous->note) previous->note->hide();
  }
  grid_->setModel(next->model);
  next->model->bindView(grid_);
  qm::kit::fitColumns(grid_);
  if (navigator_) navigator_->setDataSet(next->dataSet);
  if (next->note) next->note->show();
  current_ = tag;
}

}  // namespace qm::monitor
