// The error handler, the sortable string grid and the data grid's colouring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>
#include <stdexcept>

#include "Shots.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SortGrid.h"

using namespace qm;

TEST(ErrorHandler, FullStopRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"ORA-00942: table or view does not exist", "ORA-00942: table or view does not exist."},
      {"Done.", "Done."},
      {"Is it?", "Is it?."},  // '?' sorts above '.', '!' and ')' below it
      {"Gone!", "Gone!"},
      {"(x)", "(x)"},
      {"value 7", "value 7."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(withFullStop(c.first), c.second) << c.first;
}

TEST(ErrorHandler, GuardShowsEscapingErrorsAndGoesOn) {
  ScriptedDialogs dialogs;
  bool after = false;
  EXPECT_FALSE(guard(nullptr, [] { throw std::runtime_error("Record is locked by another user"); }));
  EXPECT_TRUE(guard(nullptr, [&] { after = true; }));
  EXPECT_TRUE(after);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Quillmark");
  EXPECT_EQ(dialogs.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs.shown[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(dialogs.shown[0].text, "Record is locked by another user.");
}

namespace {

QStringList column(const SortGrid& g, int c) {
  QStringList out;
  for (int r = 0; r < g.rowCount(); ++r) out << g.cell(r, c);
  return out;
}

void clickTitle(SortGrid& g, int column, Qt::MouseButton button = Qt::LeftButton,
                int releaseColumn = -1) {
  QHeaderView* h = g.horizontalHeader();
  const int y = h->height() / 2;
  const QPoint press(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, y);
  const int rc = releaseColumn < 0 ? column : releaseColumn;
  const QPoint release(h->sectionViewportPosition(rc) + h->sectionSize(rc) / 2, y);
  QTest::mousePress(h->viewport(), button, Qt::NoModifier, press);
  QTest::mouseRelease(h->viewport(), button, Qt::NoModifier, release);
}

}  // namespace

TEST(SortGrid, CompareLowerCasedCharacterByCharacter) {
  EXPECT_LT(SortGrid::compareTexts("abc", "ABD"), 0);
  EXPECT_EQ(SortGrid::compareTexts("Scott", "SCOTT"), 0);
  EXPECT_LT(SortGrid::compareTexts("ab", "abc"), 0);
  // Digits are characters: "10" sorts before "9".
  EXPECT_LT(SortGrid::compareTexts("10", "9"), 0);
  // Lower-casing first: 'z' (0x7A) sorts above '_' (0x5F), though 'Z' would not.
  EXPECT_GT(SortGrid::compareTexts("Z", "_"), 0);
}

TEST(SortGrid, TitleClicksSortStableReverseAndRightButton) {
  SortGrid g;
  g.setTitles({"NAME", "VALUE"});
  g.setRows({{"b", "1"}, {"A", "2"}, {"a", "3"}, {"C", "4"}});
  g.resize(400, 300);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));

  clickTitle(g, 0);
  EXPECT_EQ(column(g, 0), QStringList({"A", "a", "b", "C"}));
  EXPECT_EQ(column(g, 1), QStringList({"2", "3", "1", "4"}));  // equal texts keep their order
  clickTitle(g, 0);
  EXPECT_EQ(column(g, 0), QStringList({"C", "b", "A", "a"}));
  clickTitle(g, 1);  // another column: ascending
  EXPECT_EQ(column(g, 1), QStringList({"1", "2", "3", "4"}));
  clickTitle(g, 1, Qt::RightButton);
  EXPECT_EQ(column(g, 1), QStringList({"4", "3", "2", "1"}));
  clickTitle(g, 1, Qt::RightButton);  // right button: descending again, never reversed
  EXPECT_EQ(column(g, 1), QStringList({"4", "3", "2", "1"}));

  // Released over another column: nothing.
  clickTitle(g, 0, Qt::LeftButton, 1);
  EXPECT_EQ(column(g, 1), QStringList({"4", "3", "2", "1"}));

  // Ending a column resize: nothing.
  QHeaderView* h = g.horizontalHeader();
  const int edge = h->sectionViewportPosition(0) + h->sectionSize(0) - 1;
  QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, h->height() / 2));
  QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge - 10, h->height() / 2));
  EXPECT_EQ(column(g, 1), QStringList({"4", "3", "2", "1"}));
}

TEST(DataGrid, ColouringFollowsTheRowsColumn) {
  QStandardItemModel model(3, 2);
  model.setHorizontalHeaderLabels({"JOB", "BROKEN"});
  const char* rows[3][2] = {{"WWWWWWWW", "Y"}, {"WWWWWWWW", "N"}, {"WWWWWWWW", "Y"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) model.setItem(r, c, new QStandardItem(rows[r][c]));

  DataGrid grid;
  grid.setModel(&model);
  RowColouring rule;
  rule.column = "BROKEN";
  rule.cases.push_back({"Y", QColor(0xFF, 0, 0), true});
  grid.setRowColouring(rule);
  grid.resize(400, 200);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.setCurrentIndex(model.index(2, 0));
  QApplication::processEvents();

  const QImage img = grid.viewport()->grab().toImage();
  auto countColour = [&](int row, QColor want) {
    const QRect cell = grid.visualRect(model.index(row, 0));
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (img.pixelColor(x * img.devicePixelRatio(), y * img.devicePixelRatio()) == want) ++n;
    return n;
  };
  EXPECT_GT(countColour(0, QColor(0xFF, 0, 0)), 10);      // broken: red
  EXPECT_EQ(countColour(1, QColor(0xFF, 0, 0)), 0);       // not broken: black
  EXPECT_GT(countColour(1, QColor(0, 0, 0)), 10);
  EXPECT_EQ(countColour(2, QColor(0xFF, 0, 0)), 0);       // selected: white text
  qmtest::saveShot(&grid, "datagrid-colouring");

  EXPECT_EQ(grid.columnOf("broken"), 1);
  EXPECT_EQ(grid.cellText(0, "JOB"), "WWWWWWWW");
}

TEST(DataGrid, EditingOnlyWhereAllowedAndSignals) {
  QStandardItemModel model(2, 1);
  model.setHorizontalHeaderLabels({"A"});
  model.setItem(0, 0, new QStandardItem("x"));
  model.setItem(1, 0, new QStandardItem("y"));
  DataGrid grid;
  grid.setModel(&model);
  EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
  grid.setReadOnly(false);
  EXPECT_NE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);

  int changedTo = -1;
  QObject::connect(&grid, &DataGrid::currentRowChanged, [&](int r) { changedTo = r; });
  grid.setCurrentIndex(model.index(1, 0));
  EXPECT_EQ(changedTo, 1);
}
