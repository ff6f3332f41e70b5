// The sortable string grid: a click on a column title sorts the rows by that column's text,
// compared character by character after lower-casing, keeping the order of equal rows. Another
// column sorts ascending, the same column again reverses, the right button sorts descending.
// Releasing a column resize, or releasing over another column, sorts nothing.
#pragma once

#include <QStringList>
#include <QTableWidget>

namespace qm {

class SortGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit SortGrid(QWidget* parent = nullptr);

  void setTitles(const QStringList& titles);
  void setRows(const QList<QStringList>& rows);
  QStringList rowTexts(int row) const;
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);

  // The sort a title click performs.
  void sortByColumn(int column, bool descending);
  int sortedColumn() const { return sortColumn_; }
  bool sortedDescending() const { return descending_; }

  // Lower-cased, character by character: <0, 0, >0.
  static int compareTexts(const QString& a, const QString& b);

signals:
  void sorted(int column, bool descending);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The export entries every grid of the program offers.
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  int pressColumn_ = -1;
  bool pressOnEdge_ = false;
  Qt::MouseButton pressButton_ = Qt::NoButton;
  int sortColumn_ = -1;
  bool descending_ = false;
};

}  // namespace qm
