#include "CellPainter.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextOption>

namespace qm {

CellTextDelegate::Cache& CellTextDelegate::cache() {
  static Cache* c = new Cache;
  return *c;
}

int CellTextDelegate::cachedTexts() { return cache().newer.size() + cache().older.size(); }

const CellTextDelegate::Entry& CellTextDelegate::entryFor(const QString& text, const QFont& font) const {
  Cache& c = cache();
  // Cells of a grid share their font: its key is made once, not for every cell painted.
  if (c.fontKey.isEmpty() || !(font == c.font)) {
    c.font = font;
    c.fontKey = font.key() + QChar(0);
  }
  const QString key = c.fontKey + text;
  auto& newer_ = c.newer;
  auto& older_ = c.older;
  auto it = newer_.find(key);
  if (it != newer_.end()) {
    ++reused_;
    return *it;
  }
  if (newer_.size() >= Generation) {
    older_ = std::move(newer_);
    newer_ = QHash<QString, Entry>();
  }
  auto old = older_.find(key);
  if (old != older_.end()) {
    ++reused_;
    Entry e = *old;
    older_.erase(old);
    return *newer_.insert(key, e);
  }
  ++laidOut_;
  Entry e;
  e.layout = std::make_shared<QTextLayout>(text, font);
  QTextOption o;
  o.setWrapMode(QTextOption::ManualWrap);
  o.setTextDirection(Qt::LeftToRight);
  e.layout->setTextOption(o);
  e.layout->beginLayout();
  QTextLine line = e.layout->createLine();
  line.setLineWidth(1e6);
  e.layout->endLayout();
  e.width = line.naturalTextWidth();
  e.height = line.height();
  return *newer_.insert(key, e);
}

bool CellTextDelegate::paintPlainText(QPainter* painter, const QStyleOptionViewItem& opt) const {
  using F = QStyleOptionViewItem;
  // Wrapping changes nothing for a text that fits on its line, the only kind painted here.
  if (opt.features & (F::HasCheckIndicator | F::HasDecoration)) return false;
  if (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) return false;
  if (opt.direction != Qt::LeftToRight) return false;
  // Text with line breaks, tabs or characters outside the basic planes is laid out by the style.
  for (const QChar c : opt.text)
    if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0x2028 || c.unicode() == 0x2029) return false;
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // Only styles that draw a view item's text as Qt's common style does; others (desktop theme
  // plug-ins) keep their own look.
  static QPointer<QStyle> checked;
  static bool common = false;
  if (style != checked) {
    checked = style;
    const QString name = style->name().toLower();
    common = name == QLatin1String("fusion") || name == QLatin1String("windows");
  }
  if (!common) return false;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
  const Entry* e = nullptr;
  if (!opt.text.isEmpty()) {
    e = &entryFor(opt.text, opt.font);
    if (e->width > textRect.width()) return false;  // elided by the style
  }
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
  if (!e) return true;

  QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
  const QColor pen = opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text);
  const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
  double x = textRect.left();
  if (align & Qt::AlignRight) x = textRect.left() + textRect.width() - e->width;
  else if (align & Qt::AlignHCenter) x = textRect.left() + (textRect.width() - e->width) / 2.0;
  // As the style places one line: its height aligned in the cell on whole pixels.
  const int lineHeight = int(e->height);
  int y = textRect.top();
  if (align & Qt::AlignBottom) y = textRect.top() + textRect.height() - lineHeight;
  else if (align & Qt::AlignVCenter) y = textRect.top() + (textRect.height() - lineHeight) / 2;
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(pen);
  e->layout->draw(painter, QPointF(x, y));
  painter->restore();
  return true;
}

void CellTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  if (paintPlainText(painter, opt)) return;
  QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace qm
