// The block map of one tablespace: cells of SCALE blocks, 260 to a row, each allocated, free or
// part of a chosen object; and the view that paints it, only the part that shows, from what was
// read at the last drawing (it never reads the database itself).
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

namespace qm::storage {

class BlockMapLayout {
public:
  static constexpr int Columns = 260;
  // The states of a cell, as the cell's text reads.
  static constexpr char None = 0;         // past the tablespace's last cell
  static constexpr char Allocated = '.';
  static constexpr char Free = '-';
  static constexpr char Extent = '*';

  struct DataFile {
    qint64 fileId;
    qint64 blocks;
  };

  // Every whole cell of TOTALBLOCKS at SCALE (>= 1) allocated; the rest of the last row blank.
  void build(double totalBlocks, int scale);
  void clear();
  // The tablespace's datafiles, in FILE_ID order: where each file's blocks start in the map.
  void setFiles(const std::vector<DataFile>& files);
  // BLOCK_ID of FILE_ID laid after the blocks of the files before it (all of them when the file
  // is not one of the tablespace's).
  double linearBlock(qint64 fileId, double blockId) const;
  // Cells numbered start..start+length-1 (start = linear block / scale, length = BLOCKS / scale
  // but at least 1) take STATE; numbers outside 1..cellCount() are ignored. Returns the cells
  // marked.
  int mark(qint64 fileId, double blockId, double blocks, char state);

  int scale() const { return scale_; }
  int cellCount() const { return cells_; }
  int rowCount() const { return (cells_ + Columns - 1) / Columns; }
  // Cell number of row R, column C (both from 0): R * 260 + C + 1; 0 past the last cell.
  int cellNumber(int row, int column) const;
  char state(int row, int column) const;
  char stateOf(int number) const { return number >= 1 && number <= cells_ ? states_[number - 1] : None; }
  int count(char state) const;

private:
  int scale_ = 1;
  int cells_ = 0;
  std::vector<char> states_;
  std::vector<DataFile> files_;
  std::vector<qint64> before_;  // blocks of the files before each one
  qint64 allBlocks_ = 0;
};

class BlockMapView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit BlockMapView(QWidget* parent = nullptr);

  static QColor colourOf(char state);

  // The layout shown (not owned); call changed() after it was rebuilt or marked.
  void setMap(const BlockMapLayout* map);
  void changed();
  const BlockMapLayout* map() const { return map_; }

  // Cells are 2 x ZOOM pixels square, with 1-pixel lines between them.
  void setZoom(int zoom);
  int zoom() const { return zoom_; }
  int cellPixels() const { return 2 * zoom_; }
  int pitch() const { return cellPixels() + 1; }
  QSize contentSize() const;

  // The selected cell, by its position row * 260 + column + 1 (0 for none); a blank cell
  // (past the last one) shows the selection colour, the others their state's.
  int selectedCell() const { return selected_; }
  void setSelectedCell(int position);
  // Position of the cell at a point of the viewport, 0 when none (a line, outside the rows).
  int cellAt(const QPoint& viewportPos) const;

  // What the last paint covered: its map rows (first, last; -1 when none) and cells painted.
  int paintedFirstRow() const { return paintedFirst_; }
  int paintedLastRow() const { return paintedLast_; }
  qint64 paintedCells() const { return paintedCells_; }

signals:
  void zoomChanged(int zoom);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  void updateScrollBars();

  const BlockMapLayout* map_ = nullptr;
  int zoom_ = 1;
  int selected_ = 0;
  int paintedFirst_ = -1, paintedLast_ = -1;
  qint64 paintedCells_ = 0;
};

}  // namespace qm::storage
