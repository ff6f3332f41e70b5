#include "BlockMap.h"

#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "controls/Palette.h"

namespace qm::storage {

void BlockMapLayout::build(double totalBlocks, int scale) {
  scale_ = std::max(1, scale);
  const double cells = std::floor(totalBlocks / scale_);
  cells_ = cells > 0 ? int(std::min(cells, 2.0e9)) : 0;
  states_.assign(size_t(cells_), Allocated);
}

void BlockMapLayout::clear() {
  cells_ = 0;
  states_.clear();
  files_.clear();
  before_.clear();
  allBlocks_ = 0;
}

void BlockMapLayout::setFiles(const std::vector<DataFile>& files) {
  files_ = files;
  before_.clear();
  allBlocks_ = 0;
  for (const DataFile& f : files_) {
    before_.push_back(allBlocks_);
    allBlocks_ += f.blocks;
  }
}

double BlockMapLayout::linearBlock(qint64 fileId, double blockId) const {
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].fileId == fileId) return blockId + double(before_[i]);
  return blockId + double(allBlocks_);
}

int BlockMapLayout::mark(qint64 fileId, double blockId, double blocks, char state) {
  const double start = std::floor(linearBlock(fileId, blockId) / scale_);
  double length = std::floor(blocks / scale_);
  if (length < 1) length = 1;
  const double end = start - 1 + length;
  // Only numbered cells take part: 1 .. cellCount().
  const double from = std::max(1.0, start), to = std::min(double(cells_), end);
  if (from > to) return 0;
  std::fill(states_.begin() + qint64(from) - 1, states_.begin() + qint64(to), state);
  return int(to - from) + 1;
}

int BlockMapLayout::cellNumber(int row, int column) const {
  if (row < 0 || column < 0 || column >= Columns) return 0;
  const qint64 n = qint64(row) * Columns + column + 1;
  return n <= cells_ ? int(n) : 0;
}

char BlockMapLayout::state(int row, int column) const { return stateOf(cellNumber(row, column)); }

int BlockMapLayout::count(char state) const {
  return int(std::count(states_.begin(), states_.end(), state));
}

// ---- the view ----

namespace {
const QRgb kLine = qRgb(0xC0, 0xC0, 0xC0);
const QRgb kBlank = qRgb(0xFF, 0xFF, 0xFF);
}  // namespace

BlockMapView::BlockMapView(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(pitch());
  verticalScrollBar()->setSingleStep(pitch());
}

QColor BlockMapView::colourOf(char state) {
  // Under a dark palette each colour keeps its hue, lightened until it stands out of the base.
  switch (state) {
    case BlockMapLayout::Allocated: return themedFill(QColor(0xFF, 0x00, 0x00));
    case BlockMapLayout::Free: return themedFill(QColor(0x00, 0x80, 0x00));
    case BlockMapLayout::Extent: return themedFill(QColor(0x00, 0x00, 0xFF));
    default: return themedFill(QColor(kBlank));
  }
}

void BlockMapView::setMap(const BlockMapLayout* map) {
  map_ = map;
  changed();
}

void BlockMapView::changed() {
  if (map_ && selected_ > map_->rowCount() * BlockMapLayout::Columns) selected_ = 0;
  updateScrollBars();
  viewport()->update();
}

void BlockMapView::setZoom(int zoom) {
  zoom = std::clamp(zoom, 1, 8);
  if (zoom == zoom_) return;
  // Keep the cell at the top left in view.
  const int oldPitch = pitch();
  const double top = double(verticalScrollBar()->value()) / oldPitch;
  const double left = double(horizontalScrollBar()->value()) / oldPitch;
  zoom_ = zoom;
  updateScrollBars();
  verticalScrollBar()->setValue(int(top * pitch()));
  horizontalScrollBar()->setValue(int(left * pitch()));
  viewport()->update();
  emit zoomChanged(zoom_);
}

QSize BlockMapView::contentSize() const {
  const int rows = map_ ? map_->rowCount() : 0;
  if (rows == 0) return QSize(0, 0);
  return QSize(BlockMapLayout::Columns * pitch() + 1, rows * pitch() + 1);
}

void BlockMapView::updateScrollBars() {
  const QSize content = contentSize(), view = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setSingleStep(pitch());
  // Map heights can pass what a scroll bar counts in pixels only for absurd tablespaces.
  verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setSingleStep(pitch());
}

void BlockMapView::setSelectedCell(int number) {
  selected_ = map_ && number >= 1 && number <= map_->rowCount() * BlockMapLayout::Columns ? number : 0;
  viewport()->update();
}

int BlockMapView::cellAt(const QPoint& pos) const {
  if (!map_) return 0;
  const int x = pos.x() + horizontalScrollBar()->value(), y = pos.y() + verticalScrollBar()->value();
  if (x < 0 || y < 0) return 0;
  const int c = x / pitch(), r = y / pitch();
  if (x % pitch() == 0 || y % pitch() == 0) return 0;  // on a line
  if (c >= BlockMapLayout::Columns || r >= map_->rowCount()) return 0;
  return r * BlockMapLayout::Columns + c + 1;
}

void BlockMapView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void BlockMapView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) setZoom(zoom_ + steps);
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void BlockMapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setSelectedCell(cellAt(event->position().toPoint()));
  QAbstractScrollArea::mousePressEvent(event);
}

bool BlockMapView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && map_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int n = cellAt(help->pos());
    if (map_->stateOf(n) == BlockMapLayout::None) {
      QToolTip::hideText();
    } else {
      const char s = map_->stateOf(n);
      const QString what = s == BlockMapLayout::Free     ? QStringLiteral("free")
                           : s == BlockMapLayout::Extent ? QStringLiteral("object extent")
                                                         : QStringLiteral("used");
      const qint64 first = qint64(n) * map_->scale();
      QToolTip::showText(help->globalPos(),
                         QStringLiteral("Cell %1: blocks %2 - %3, %4")
                             .arg(n)
                             .arg(first)
                             .arg(first + map_->scale() - 1)
                             .arg(what),
                         viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void BlockMapView::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect();
  QPainter painter(viewport());
  paintedFirst_ = paintedLast_ = -1;
  paintedCells_ = 0;
  const QColor back = palette().color(QPalette::Base);
  const QSize content = contentSize();
  const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
  const QRect inContent = area.translated(dx, dy).intersected(QRect(QPoint(0, 0), content));
  if (!map_ || inContent.isEmpty()) {
    painter.fillRect(area, back);
    return;
  }
  // Outside the map: the background.
  QRegion rest(area);
  rest -= inContent.translated(-dx, -dy);
  for (const QRect& r : rest) painter.fillRect(r, back);

  // Only the exposed part of the map is drawn: one scan line per map row, copied down its cell.
  const int p = pitch();
  const int x0 = inContent.left(), x1 = inContent.right();
  const int y0 = inContent.top(), y1 = inContent.bottom();
  const int firstCol = x0 / p, lastCol = std::min(BlockMapLayout::Columns - 1, x1 / p);
  const int firstRow = y0 / p, lastRow = std::min(map_->rowCount() - 1, y1 / p);
  QImage image(inContent.size(), QImage::Format_RGB32);
  std::vector<QRgb> cellLine(size_t(inContent.width()));
  const QRgb highlight = palette().color(QPalette::Highlight).rgb();
  // Cell borders: light grey on white, a shade above the base on a dark palette.
  const QRgb line = darkPalette() ? qRgb(0x4D, 0x53, 0x58) : kLine;
  const QRgb colours[4] = {colourOf(0).rgb(), colourOf(BlockMapLayout::Allocated).rgb(),
                           colourOf(BlockMapLayout::Free).rgb(), colourOf(BlockMapLayout::Extent).rgb()};
  auto colourIndex = [](char s) {
    return s == BlockMapLayout::Allocated ? 1 : s == BlockMapLayout::Free ? 2 : s == BlockMapLayout::Extent ? 3 : 0;
  };
  for (int y = y0; y <= y1; ++y) {
    QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y - y0));
    if (y % p == 0) {
      std::fill(out, out + inContent.width(), line);
      continue;
    }
    const int row = y / p;
    if (row > lastRow) {
      std::fill(out, out + inContent.width(), line);
      continue;
    }
    if (y == y0 || (y - 1) % p == 0) {
      // First pixel line of this map row within the area: build its scan line.
      for (int c = firstCol; c <= lastCol; ++c) {
        const int pos = row * BlockMapLayout::Columns + c + 1;
        const char state = map_->stateOf(pos);
        QRgb colour = colours[colourIndex(state)];
        if (state == BlockMapLayout::None) colour = pos == selected_ ? highlight : colours[0];
        else ++paintedCells_;
        const int left = c * p;
        for (int x = std::max(left, x0); x <= std::min(left + p - 1, x1); ++x)
          cellLine[size_t(x - x0)] = (x == left) ? line : colour;
      }
      if (x1 >= BlockMapLayout::Columns * p) cellLine[size_t(BlockMapLayout::Columns * p - x0)] = line;
    }
    std::copy(cellLine.begin(), cellLine.end(), out);
  }
  painter.drawImage(inContent.topLeft() - QPoint(dx, dy), image);
  paintedFirst_ = firstRow;
  paintedLast_ = lastRow;
}

}  // namespace qm::storage
