// The data grid over a real result set on a fresh simulated database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "Shots.h"
#include "SimDb.h"
#include "controls/DataGrid.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"

namespace {

class GridOnData : public ::testing::Test {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    session.setLogonUsername("scott");
    session.setLogonPassword("tiger");
    session.setLogonDatabase("SIMDB");
    session.LogOn();
  }
  std::unique_ptr<qmtest::SimDb> db;
  TOracleSession session;
};

}  // namespace

TEST_F(GridOnData, ColumnsAreFieldsAndRowsComeAsTheUserScrolls) {
  TOracleDataSet ds;
  ds.setSession(&session);
  // 40 rows, more than one batch.
  ds.setSQL("select rownum n, 'row ' || rownum label from all_objects where rownum <= 40");
  ds.QueryAllRecords = false;
  ds.ReadBuffer = 25;
  ds.Open();

  qm::DataGrid grid;
  grid.setDataSet(&ds);
  grid.resize(300, 200);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  ASSERT_EQ(grid.model()->columnCount(), 2);
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "N");
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "LABEL");
  EXPECT_EQ(grid.model()->rowCount(), 25);
  EXPECT_EQ(grid.cellText(24, "LABEL"), "row 25");

  grid.scrollToBottom();
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(grid.model()->rowCount(), 40);
  EXPECT_EQ(grid.cellText(39, "N"), "40");

  // Selecting a row moves the result set there.
  int changed = -1;
  QObject::connect(&grid, &qm::DataGrid::currentRowChanged, [&](int r) { changed = r; });
  grid.setCurrentIndex(grid.model()->index(30, 0));
  EXPECT_EQ(changed, 30);
  EXPECT_EQ(ds.RecNo(), 30);
  EXPECT_EQ(ds.FieldByName("LABEL").AsString(), "row 31");
  // Reading only: no cell opens an editor.
  EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
  qmtest::saveShot(&grid, "datagrid-rows");
}

TEST_F(GridOnData, PlainRowsStayReadableUnderADarkPalette) {
  TOracleDataSet ds;
  ds.setSession(&session);
  ds.setSQL("select 'WWWWWWWWWW' label, 'ACTIVE' status from dual union all select 'WWWWWWWWWW', 'INACTIVE' from dual");
  ds.Open();
  qm::DataGrid grid;
  grid.setDataSet(&ds);
  qm::RowColouring colouring;
  colouring.column = "STATUS";
  colouring.cases.push_back({"ACTIVE", QColor(0xFF, 0, 0), true});
  grid.setRowColouring(colouring);
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
  grid.setPalette(dark);
  grid.resize(300, 120);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.clearSelection();
  grid.setCurrentIndex(QModelIndex());
  // Counts the light and the red pixels of the label cell of ROW.
  auto pixels = [&](int row, bool red) {
    const QImage img = grid.viewport()->grab(grid.visualRect(grid.model()->index(row, 0))).toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (red ? (c.red() > 180 && c.green() < 80) : (c.lightness() > 150 && c.saturation() < 40)) ++n;
      }
    return n;
  };
  EXPECT_GT(pixels(1, false), 10) << "the plain row's text is drawn light on the dark base";
  EXPECT_GT(pixels(0, true), 10) << "the ACTIVE row stays red";
}
