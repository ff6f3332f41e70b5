#include "SortGrid.h"

#include <QContextMenuEvent>

#include "CellPainter.h"
#include "GridExport.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace qm {

SortGrid::SortGrid(QWidget* parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSortingEnabled(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->hide();
  setItemDelegate(new CellTextDelegate(this));
}

void SortGrid::setTitles(const QStringList& titles) {
  setColumnCount(titles.size());
  setHorizontalHeaderLabels(titles);
}

void SortGrid::setRows(const QList<QStringList>& rows) {
  setRowCount(rows.size());
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < columnCount(); ++c) setCell(r, c, rows[r][c]);
}

QString SortGrid::cell(int row, int column) const {
  const QTableWidgetItem* it = item(row, column);
  return it ? it->text() : QString();
}

void SortGrid::setCell(int row, int column, const QString& text) {
  if (QTableWidgetItem* it = item(row, column)) it->setText(text);
  else setItem(row, column, new QTableWidgetItem(text));
}

QStringList SortGrid::rowTexts(int row) const {
  QStringList out;
  for (int c = 0; c < columnCount(); ++c) out << cell(row, c);
  return out;
}

int SortGrid::compareTexts(const QString& a, const QString& b) {
  const QString x = a.toLower(), y = b.toLower();
  const int n = std::min(x.size(), y.size());
  for (int i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i].unicode() < y[i].unicode() ? -1 : 1;
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

void SortGrid::sortByColumn(int column, bool descending) {
  if (column < 0 || column >= columnCount()) return;
  QList<QStringList> rows;
  for (int r = 0; r < rowCount(); ++r) rows << rowTexts(r);
  std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
    const int c = compareTexts(a.value(column), b.value(column));
    return descending ? c > 0 : c < 0;
  });
  setRows(rows);
  sortColumn_ = column;
  descending_ = descending;
  emit sorted(column, descending);
}

bool SortGrid::eventFilter(QObject* watched, QEvent* event) {
  QHeaderView* header = horizontalHeader();
  if (watched != header->viewport()) return QTableWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    const int x = me->position().toPoint().x();
    pressColumn_ = header->logicalIndexAt(x);
    pressButton_ = me->button();
    // Near a section edge the press starts a resize.
    const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    pressOnEdge_ = false;
    if (pressColumn_ >= 0) {
      const int left = header->sectionViewportPosition(pressColumn_);
      const int right = left + header->sectionSize(pressColumn_);
      pressOnEdge_ = (x - left <= grip && header->visualIndex(pressColumn_) > 0) || right - x <= grip;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    const int column = header->logicalIndexAt(me->position().toPoint().x());
    const bool sameColumn = column >= 0 && column == pressColumn_;
    const bool wasResize = pressOnEdge_;
    const Qt::MouseButton button = pressButton_;
    pressColumn_ = -1;
    pressOnEdge_ = false;
    if (sameColumn && !wasResize) {
      bool descending = false;
      if (button == Qt::RightButton) descending = true;
      else if (column == sortColumn_) descending = !descending_;
      sortByColumn(column, descending);
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void SortGrid::contextMenuEvent(QContextMenuEvent* event) { execGridMenu(this, event->globalPos()); }

}  // namespace qm
