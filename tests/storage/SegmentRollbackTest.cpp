// The segment window and the rollback segment window on a fresh simulated database: segments
// LOG_60, LOG_85, LOG_99 and LOG_110 of 121 extents; rollback segments RBS01-RBS06 with RBS02's
// optimal size of 4 MB, RBS05 offline; the test adds one never used (no gets).
#include <sqlite3.h>

#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "Shots.h"
#include "StorageFixture.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleSession.h"
#include "storage/UnitRollback.h"
#include "storage/UnitSegment.h"

namespace {

QStringList headers(qm::DataGrid* grid) {
  QStringList out;
  for (int c = 0; c < grid->model()->columnCount(); ++c) out << grid->model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

class SegmentWindow : public StorageTest {
protected:
  void openWindow() {
    w_ = open<TFrmSegment>(QStringLiteral("TFrmSegment"), QSize(1100, 500));
    ASSERT_TRUE(w_);
    ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  }
  int rowOf(const QString& segment) { return rowWhere(w_->GridSegment, QStringLiteral("SEGMENT_NAME"), segment); }
  TFrmSegment* w_ = nullptr;
};

TEST_F(SegmentWindow, ListsSegmentsPastTheShareOfTheirMaximumAndDrawsThemRed) {
  openWindow();
  qm::DataGrid* grid = w_->GridSegment;
  EXPECT_EQ(headers(grid), QStringList({"OWNER", "SEGMENT_NAME", "SEGMENT_TYPE", "EXTENTS", "MAX_EXTENTS", "EXTPCT",
                                        "NEXT_EXTENT", "PCT_INCREASE", "BYTES", "BLOCKS"}));
  EXPECT_EQ(w_->EditRange->value(), 70);
  EXPECT_EQ(w_->SortItem(), 2);
  // 85 of 121 is 70.2 %: listed at 70, and rounded in EXTPCT.
  const int r85 = rowOf("LOG_85");
  ASSERT_GE(r85, 0);
  EXPECT_EQ(grid->cellText(r85, "EXTPCT"), "70");
  EXPECT_GE(rowOf("LOG_99"), 0);
  EXPECT_GE(rowOf("LOG_110"), 0);
  EXPECT_LT(rowOf("LOG_60"), 0);
  EXPECT_LT(rowOf("LOG_UNLIMITED"), 0);
  EXPECT_EQ(QString::number(grid->model()->rowCount()),
            value(main_.get(), "select count(*) from dba_segments where decode(extents,0,1,null,1,extents) * 100 > "
                               "70 * decode(max_extents,0,1,null,1,max_extents)"));
  // Owner ascending, then most extents first.
  EXPECT_LT(rowOf("LOG_110"), rowOf("LOG_99"));
  EXPECT_LT(rowOf("LOG_99"), r85);
  grid->selectRow(rowOf("LOG_110"));
  EXPECT_GT(redPixels(grid, r85), 0);
  EXPECT_GT(redPixels(grid, rowOf("LOG_110")), 0) << "the selection has no colour of its own";
  qmtest::saveShot(w_, QStringLiteral("storage-segments"));

  // The colours follow the spin box at once, the list only at the next refresh.
  int* statements = countStatements(w_);
  w_->EditRange->setValue(80);
  EXPECT_EQ(*statements, 0);
  ASSERT_EQ(rowOf("LOG_85"), r85);
  EXPECT_EQ(redPixels(grid, r85), 0) << "85 of 121 is within 80 %";
  EXPECT_GT(redPixels(grid, rowOf("LOG_99")), 0) << "99 of 121 is past 80 %";
  w_->NavSegment->button(nbRefresh)->click();
  EXPECT_LT(rowOf("LOG_85"), 0);
  EXPECT_GE(rowOf("LOG_99"), 0);
  w_->EditRange->setValue(71);
  w_->BtnRefresh->click();
  EXPECT_LT(rowOf("LOG_85"), 0);
  w_->EditRange->setValue(70);
  w_->BtnRefresh->click();
  EXPECT_GE(rowOf("LOG_85"), 0);
}

TEST_F(SegmentWindow, SortItemsAppendTheirClauseOnALineOfItsOwn) {
  openWindow();
  w_->EditRange->setValue(1);
  qobject_cast<QRadioButton*>(w_->RbSortItems->button(0))->click();
  EXPECT_EQ(w_->QrySegment->SQL(), QStringList({TFrmSegment::SqlSegment[0], " Order by Extents Desc "}));
  qm::DataGrid* grid = w_->GridSegment;
  ASSERT_GT(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->cellText(0, "EXTENTS"), value(main_.get(), "select max(extents) from dba_segments"));
  for (int r = 1; r < grid->model()->rowCount(); ++r)
    EXPECT_GE(grid->cellText(r - 1, "EXTENTS").toInt(), grid->cellText(r, "EXTENTS").toInt());
  qobject_cast<QRadioButton*>(w_->RbSortItems->button(1))->click();
  EXPECT_EQ(w_->QrySegment->SQL().last(), " Order by Owner, Segment_Type desc, Segment_Name ");
  for (int r = 1; r < grid->model()->rowCount(); ++r)
    EXPECT_LE(grid->cellText(r - 1, "OWNER"), grid->cellText(r, "OWNER"));
}

TEST_F(PlainUserStorageTest, SegmentsWithoutTheRightShowTheStatementTried) {
  auto* w = open<TFrmSegment>(QStringLiteral("TFrmSegment"));
  ASSERT_TRUE(w);
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].text, TFrmSegment::SqlSegment[0] + "\n order by Owner asc, Extents Desc ");
  EXPECT_EQ(w->GridSegment->model()->rowCount(), 0);
}

class RollBackWindow : public StorageTest {
protected:
  void openWindow() {
    w_ = open<TFrmRollBack>(QStringLiteral("TFrmRollBack"), QSize(1100, 620));
    ASSERT_TRUE(w_);
    ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  }
  void select(const QString& segment) {
    const int row = rowWhere(w_->GridRollBack, QStringLiteral("SEGMENT_NAME"), segment);
    ASSERT_GE(row, 0) << segment.toStdString();
    w_->GridRollBack->selectRow(row);
  }
  QString statusOnServer(const QString& segment) {
    return value(main_.get(), "select status from dba_rollback_segs where segment_name = '" + segment + "'");
  }
  QString statusShown() {
    const int id = w_->StatusItem();
    return id < 0 ? QString() : w_->RbStatusItems->button(id)->text();
  }
  QString current() { return w_->QryRollBack->FieldByName("SEGMENT_NAME").AsString(); }
  TFrmRollBack* w_ = nullptr;
};

TEST_F(RollBackWindow, EachRowShowsItsStatusAndStorageStatement) {
  run(main_.get(), "create rollback segment rbs_new tablespace rbs storage (initial 64K next 64K)");
  run(main_.get(), "alter rollback segment rbs_new online");
  openWindow();
  EXPECT_EQ(headers(w_->GridRollBack), QStringList({"ID", "FILE_ID", "SEGMENT_NAME", "TABLESPACE_NAME", "INITIAL",
                                                    "NEXT", "MIN", "MAX", "STATUS", "OPTSIZE"}));
  EXPECT_EQ(QString::number(w_->GridRollBack->model()->rowCount()),
            value(main_.get(), "select count(*) from dba_rollback_segs"));
  select("RBS02");
  EXPECT_EQ(statusShown(), "ONLINE");
  EXPECT_EQ(w_->MemoSql->toPlainText(), "alter rollback segment RBS02 storage( next 512K optimal 4096K MaxExtents 121 )");
  select("RBS05");
  EXPECT_EQ(statusShown(), "OFFLINE");
  EXPECT_EQ(w_->GridRollBack->cellText(w_->GridRollBack->currentRow(), "OPTSIZE"), "");
  EXPECT_EQ(w_->MemoSql->toPlainText(), "alter rollback segment RBS05 storage( next 128K MaxExtents 121 )");

  // The contention of the online segments; one never used has no gets and no ratio.
  qm::DataGrid* c = w_->GridContention;
  EXPECT_EQ(headers(c), QStringList({"NAME", "USN", "GETS", "WAITS", "HITS", "WRITES"}));
  EXPECT_EQ(QString::number(c->model()->rowCount()), value(main_.get(), "select count(*) from v$rollname"));
  const int unused = rowWhere(c, "NAME", "RBS_NEW");
  ASSERT_GE(unused, 0);
  EXPECT_EQ(c->cellText(unused, "GETS"), "0");
  EXPECT_EQ(c->cellText(unused, "HITS"), "");
  for (int r = 0; r < c->model()->rowCount(); ++r) {
    const double gets = c->cellText(r, "GETS").toDouble(), waits = c->cellText(r, "WAITS").toDouble();
    if (gets == 0) continue;
    EXPECT_NEAR(c->cellText(r, "HITS").toDouble(), std::round((gets - waits) * 100 / gets * 100) / 100, 1e-9)
        << c->cellText(r, "NAME").toStdString();
  }
  qmtest::saveShot(w_, QStringLiteral("storage-rollback-segments"));
}

TEST_F(RollBackWindow, StatusClicksRunAtOnceAndARefusalShowsTheRealStatusAgain) {
  openWindow();
  select("RBS01");
  w_->RbStatusItems->button(1)->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(w_->QryExec->SQL().join(""), "alter rollback segment RBS01 offline ");
  EXPECT_EQ(statusOnServer("RBS01"), "OFFLINE");
  EXPECT_EQ(current(), "RBS01");
  EXPECT_EQ(w_->GridRollBack->cellText(w_->GridRollBack->currentRow(), "STATUS"), "OFFLINE");
  EXPECT_EQ(statusShown(), "OFFLINE");
  w_->RbStatusItems->button(0)->click();
  EXPECT_EQ(statusOnServer("RBS01"), "ONLINE");
  EXPECT_EQ(statusShown(), "ONLINE");

  select("SYSTEM");
  w_->RbStatusItems->button(1)->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-")) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(statusOnServer("SYSTEM"), "ONLINE");
  EXPECT_EQ(statusShown(), "ONLINE");
}

TEST_F(RollBackWindow, AStatusOtherThanOnlineOrOfflineSelectsNoItem) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(db_->path().c_str(), &c), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(c, "UPDATE OSIM_RBS SET STATUS = 'PARTLY AVAILABLE' WHERE NAME = 'RBS05'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(c);
  openWindow();
  select("RBS01");
  EXPECT_EQ(statusShown(), "ONLINE");
  select("RBS05");
  EXPECT_EQ(w_->GridRollBack->cellText(w_->GridRollBack->currentRow(), "STATUS"), "PARTLY AVAILABLE");
  EXPECT_EQ(statusShown(), "");
  EXPECT_EQ(w_->StatusItem(), -1);
}

TEST_F(RollBackWindow, ApplyRunsTheMemoAsEdited) {
  openWindow();
  select("RBS03");
  w_->MemoSql->setPlainText("alter rollback segment RBS03 storage( next 256K MaxExtents 100 )");
  w_->BtnApply->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(value(main_.get(), "select next_extent || ' ' || max_extents from dba_rollback_segs where segment_name = 'RBS03'"),
            "262144 100");
  EXPECT_EQ(current(), "RBS03");
  EXPECT_EQ(w_->GridRollBack->cellText(w_->GridRollBack->currentRow(), "MAX"), "100");
  EXPECT_EQ(w_->MemoSql->toPlainText(), "alter rollback segment RBS03 storage( next 256K MaxExtents 100 )");
  // A refused statement: the server's message, the list as it was.
  w_->MemoSql->setPlainText("alter rollback segment RBS03 storage( next 256K MaxExtents 1 )");
  w_->BtnApply->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-")) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(w_->GridRollBack->cellText(w_->GridRollBack->currentRow(), "MAX"), "100");
}

}  // namespace
