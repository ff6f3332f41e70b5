#include "DataGrid.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>

#include "CellPainter.h"
#include "Dialogs.h"
#include "GridExport.h"
#include "Palette.h"

namespace qm {

void RowColouring::choose(const QVariant& value, QColor& colour, bool& bold) const {
  colour = otherColour;
  bold = otherBold;
  if (decide && decide(value, colour, bold)) return;
  const QString text = value.toString();
  for (const Case& c : cases)
    if (c.value == text) {
      colour = c.colour;
      bold = c.bold;
      return;
    }
}

void RowColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // Background and selection as usual, without the text.
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString text = opt.text;
  opt.text.clear();
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  QColor colour(0, 0, 0);
  bool bold = false;
  if (!colouring_.column.isEmpty() && index.model()) {
    const QAbstractItemModel* m = index.model();
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == colouring_.column ||
          m->headerData(c, Qt::Horizontal).toString() == colouring_.column) {
        col = c;
        break;
      }
    if (col >= 0) colouring_.choose(m->index(index.row(), col).data(), colour, bold);
  }
  if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
    colour = QColor(0xFF, 0xFF, 0xFF);
  // Under a dark palette black becomes the palette's text and red a red that reads on it.
  else if (darkPalette(option.palette))
    colour = colour == QColor(0, 0, 0) ? option.palette.color(QPalette::Text)
                                       : readableOn(colour, option.palette.color(QPalette::Base));

  QFont f = option.font;
  f.setFamily(QStringLiteral("MS Sans Serif"));
  f.setBold(bold);
  painter->save();
  painter->setClipRect(option.rect);
  painter->setFont(f);
  painter->setPen(colour);
  const QFontMetrics fm(f);
  painter->drawText(option.rect.left() + 2, option.rect.top() + 3 + fm.ascent(), text);
  painter->restore();
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  setItemDelegate(new CellTextDelegate(this));
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
}

void DataGrid::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  if (selectionModel())
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) { emit currentRowChanged(now.row()); });
}

void DataGrid::fitColumns(int maxWidth) {
  if (!model()) return;
  QHeaderView* header = horizontalHeader();
  for (int c = 0; c < model()->columnCount(); ++c) {
    resizeColumnToContents(c);
    const int title = header->sectionSizeHint(c);
    setColumnWidth(c, qMin(maxWidth, qMax(title, columnWidth(c)) + 8));
  }
}

void DataGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  QTableView::dataChanged(topLeft, bottomRight, roles);
  if (!colourDelegate_ || !topLeft.isValid() || !bottomRight.isValid() || !isVisible()) return;
  const int top = rowViewportPosition(topLeft.row());
  const int bottom = rowViewportPosition(bottomRight.row()) + rowHeight(bottomRight.row());
  viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

int DataGrid::cellWidthHint(const QModelIndex& index) const {
  if (!index.isValid()) return 0;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int hint = itemDelegateForIndex(index)->sizeHint(option, index).width();
  return showGrid() ? hint + 1 : hint;
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) { execGridMenu(this, event->globalPos()); }

bool DataGrid::viewportEvent(QEvent* event) {
  // A grid with actions of its own would show only those: the export entries join them.
  if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::ActionsContextMenu) {
    contextMenuEvent(static_cast<QContextMenuEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid()) {
      const QString text = index.data().toString();
      if (fontMetrics().horizontalAdvance(text) + 8 > visualRect(index).width()) {
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
      }
    }
  }
  return QTableView::viewportEvent(event);
}

void DataGrid::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (dataModel_) dataModel_->Editable = !readOnly;
  // Editing starts by typing or F2: a double click belongs to the window (memo, details) and
  // must not lock the row.
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::setRowColouring(const RowColouring& colouring) {
  if (!colourDelegate_) {
    colourDelegate_ = new RowColourDelegate(this);
    setItemDelegate(colourDelegate_);
  }
  colourDelegate_->setColouring(colouring);
  viewport()->update();
}

int DataGrid::columnOf(const QString& field) const {
  if (!model()) return -1;
  // The field name first (a column shown under a caption keeps it), then the caption.
  for (int role : {int(Qt::UserRole), int(Qt::DisplayRole)})
    for (int c = 0; c < model()->columnCount(); ++c)
      if (model()->headerData(c, Qt::Horizontal, role).toString().compare(field, Qt::CaseInsensitive) == 0)
        return c;
  return -1;
}

QString DataGrid::cellText(int row, int column) const {
  if (!model()) return QString();
  return model()->index(row, column).data().toString();
}

QString DataGrid::cellText(int row, const QString& field) const {
  return cellText(row, columnOf(field));
}

bool DataGrid::chooseFont() {
  QFont f = font();
  if (!Dialogs::chooseFont(this, f)) return false;
  setFont(f);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
  return true;
}

}  // namespace qm
