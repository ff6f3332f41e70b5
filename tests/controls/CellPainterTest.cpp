// The grids' cached text painting must paint exactly what the style paints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>

#include "controls/CellPainter.h"
#include "controls/Palette.h"

using namespace qm;

namespace {

// Numbers right-aligned as the result sets show them, names, empty cells, a text too long for
// its column, accents, a tab, a selected and a current row, a font of its own, a disabled row.
QStandardItemModel* sampleModel(QObject* parent) {
  auto* m = new QStandardItemModel(12, 4, parent);
  const char* names[] = {"SYS",      "SYSTEM",           "SCOTT", "",        "ORDERS_BY_CUSTOMER_AND_YEAR_2026",
                         "Müller",   "tab\there",        "x",     "WWW",     "iiiiiiii",
                         "Ωmega",    "DBA_FREE_SPACE"};
  for (int r = 0; r < 12; ++r) {
    m->setData(m->index(r, 0), QString::fromUtf8(names[r]));
    m->setData(m->index(r, 1), QString::number(r * 12345.678, 'f', r % 4));
    m->setData(m->index(r, 1), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    m->setData(m->index(r, 2), r % 3 == 0 ? QString() : QStringLiteral("02-JAN-27"));
    m->setData(m->index(r, 3), QStringLiteral("ONLINE"));
    m->setData(m->index(r, 3), int(Qt::AlignHCenter | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  QFont bold = QApplication::font();
  bold.setBold(true);
  m->setData(m->index(2, 0), bold, Qt::FontRole);
  m->setData(m->index(4, 3), QColor(0xC0, 0, 0), Qt::ForegroundRole);
  m->item(7, 0)->setEnabled(false);
  return m;
}

QImage shoot(QStyledItemDelegate* delegate) {
  QTableView view;
  view.setModel(sampleModel(&view));
  view.setItemDelegate(delegate);  // the caller's, outliving the view
  view.resize(520, 420);
  view.setColumnWidth(0, 150);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.selectRow(5);
  view.setCurrentIndex(view.model()->index(9, 1));
  view.show();
  QApplication::processEvents();
  return view.grab().toImage();
}

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

class CellPainterTest : public ::testing::Test {
protected:
  void TearDown() override { applyPalette(PaletteChoice::Light); }
};

TEST_F(CellPainterTest, PaintsWhatTheStylePaintsUnderBothPalettes) {
  for (PaletteChoice p : {PaletteChoice::Light, PaletteChoice::Dark}) {
    applyPalette(p);
    QStyledItemDelegate byTheStyle;
    const QImage byStyle = shoot(&byTheStyle);
    auto cachedOne = std::make_unique<CellTextDelegate>();
    CellTextDelegate* cached = cachedOne.get();
    const QImage byCache = shoot(cached);
    EXPECT_GT(cached->reused() + cached->laidOut(), 20);  // the cached path did paint
    EXPECT_EQ(differingPixels(byStyle, byCache), 0) << (p == PaletteChoice::Dark ? "dark" : "light");
    if (differingPixels(byStyle, byCache) != 0) {
      byStyle.save(QStringLiteral("cellpainter_style.png"));
      byCache.save(QStringLiteral("cellpainter_cache.png"));
    }
  }
}

TEST_F(CellPainterTest, ARepaintOfTheSameValuesLaysNothingOutAgain) {
  QTableView view;
  view.setModel(sampleModel(&view));
  auto* cached = new CellTextDelegate(&view);
  view.setItemDelegate(cached);
  view.resize(520, 420);
  view.show();
  QApplication::processEvents();
  (void)view.grab();
  const int first = cached->laidOut();
  (void)view.grab();
  EXPECT_EQ(cached->laidOut(), first);
  EXPECT_GT(cached->reused(), 0);
  // A new value is laid out once (not in the current cell, which the style paints with its frame).
  view.model()->setData(view.model()->index(1, 2), QStringLiteral("CHANGED"));
  (void)view.grab();
  EXPECT_EQ(cached->laidOut(), first + 1);
}

TEST_F(CellPainterTest, ScrollingThroughManyValuesKeepsOnlyTheNewest) {
  const int rows = 3 * CellTextDelegate::Generation;
  QStandardItemModel model(rows, 1);
  for (int r = 0; r < rows; ++r) model.setData(model.index(r, 0), QStringLiteral("ROW %1").arg(r));
  QTableView view;
  view.setModel(&model);
  auto* cached = new CellTextDelegate(&view);
  view.setItemDelegate(cached);
  view.resize(300, 400);
  view.show();
  QApplication::processEvents();
  for (int r = 0; r < rows; r += 10) {
    view.scrollTo(model.index(r, 0), QAbstractItemView::PositionAtTop);
    (void)view.grab();
  }
  EXPECT_GE(cached->laidOut(), rows - 20);
  EXPECT_LE(CellTextDelegate::cachedTexts(), 2 * CellTextDelegate::Generation);
}

}  // namespace
