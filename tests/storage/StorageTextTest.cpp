// The statements the storage windows assemble and the block map's layout rules.
#include <gtest/gtest.h>

#include "WindowTest.h"
#include "dbaccess/OracleError.h"
#include "storage/BlockMap.h"
#include "storage/StorageText.h"

using namespace qm::storage;

namespace {

TEST(StorageText, TablespaceStatementsAreThreeLinesWithTheNameQuotedWhenNeeded) {
  EXPECT_EQ(TablespaceStatement(TablespaceAction::Online, "USERS"),
            QStringList({"ALTER TABLESPACE ", "   USERS ", "ONLINE "}));
  EXPECT_EQ(TablespaceStatement(TablespaceAction::Offline, "USERS"),
            QStringList({"ALTER TABLESPACE ", "   USERS ", "OFFLINE NORMAL "}));
  EXPECT_EQ(TablespaceStatement(TablespaceAction::Drop, "OLD_DATA"),
            QStringList({"DROP TABLESPACE ", "   OLD_DATA ", "INCLUDING CONTENTS "}));
  // A name from the dictionary that is no plain identifier reaches the server as it is stored.
  EXPECT_EQ(TablespaceStatement(TablespaceAction::Offline, "Data 2")[1], "   \"Data 2\" ");
  EXPECT_EQ(ConfirmText({"ALTER TABLESPACE ", "   USERS ", "ONLINE "}),
            "ALTER TABLESPACE \n   USERS \nONLINE \n\n Confirm!");
}

TEST(StorageText, SizesAreWholeNumbersWithAnOptionalUnit) {
  const struct {
    const char* typed;
    const char* clause;  // nullptr: refused
  } cases[] = {{"20", "20M"}, {" 20 ", "20M"}, {"512k", "512K"}, {"4M", "4M"}, {"0", "0M"},
               {"", nullptr},  {"2.5", nullptr}, {"-1", nullptr}, {"10G", nullptr},
               {"10 M", nullptr}, {"1e3", nullptr}, {"5M'", nullptr}};
  for (const auto& c : cases) {
    QString clause;
    const bool ok = SizeClause(c.typed, clause);
    EXPECT_EQ(ok, c.clause != nullptr) << c.typed;
    if (ok && c.clause) {
      EXPECT_EQ(clause, c.clause) << c.typed;
    }
  }
}

TEST(StorageText, CreateTablespaceFollowsTheChecksAndDoublesQuotesInTheFileName) {
  CreateTablespace c;
  c.name = "APPDATA";
  c.file = "/u05/app's/appdata01.dbf";
  c.size = "20";
  c.increment = "5";  // typed, but autoextend is not checked
  c.storage = "DEFAULT STORAGE(\n       INITIAL 10K\n   PCTINCREASE 50     )";
  EXPECT_EQ(CreateTablespaceLines(c).join("\n"),
            " create tablespace \nAPPDATA\n datafile '/u05/app''s/appdata01.dbf'\n size 20M \n"
            "DEFAULT STORAGE(\n       INITIAL 10K\n   PCTINCREASE 50     )\n");
  c.autoextend = true;
  c.temporary = true;
  c.size = "512K";
  EXPECT_EQ(CreateTablespaceLines(c).join("\n"),
            " create tablespace \nAPPDATA\n datafile '/u05/app''s/appdata01.dbf'\n size 512K \n"
            " autoextend on next 5M\nDEFAULT STORAGE(\n       INITIAL 10K\n   PCTINCREASE 50     )\n\n temporary ");
  c.increment = "";
  EXPECT_THROW(CreateTablespaceLines(c), EDatabaseError);
}

TEST(StorageText, AddDatafileLines) {
  AddDatafile a;
  a.tablespace = "USERS";
  a.file = "/u02/o'brien.dbf";
  a.size = "10";
  EXPECT_EQ(AddDatafileLines(a).join("\n"),
            "ALTER TABLESPACE \n   USERS \nADD DATAFILE \n   '/u02/o''brien.dbf' \nSIZE \n   10M ");
  a.autoextend = true;
  a.increment = "2m";
  EXPECT_EQ(AddDatafileLines(a).last(), "AUTOEXTEND ON NEXT 2M");
  a.size = "ten";
  EXPECT_THROW(AddDatafileLines(a), EDatabaseError);
}

TEST(StorageText, RollbackStatements) {
  EXPECT_EQ(RollbackStorageText("RBS01", 524288, 4194304, 121),
            "alter rollback segment RBS01 storage( next 512K optimal 4096K MaxExtents 121 )");
  EXPECT_EQ(RollbackStorageText("RBS03", 65536, QVariant(), 2147483645),
            "alter rollback segment RBS03 storage( next 64K MaxExtents 2147483645 )");
  // Not a whole number of kilobytes: written in bytes, which the server takes.
  EXPECT_EQ(RollbackStorageText("RBS04", 1536, QVariant(), 121),
            "alter rollback segment RBS04 storage( next 1536 MaxExtents 121 )");
  EXPECT_EQ(RollbackStatusText("RBS01", false), "alter rollback segment RBS01 offline ");
  EXPECT_EQ(RollbackStatusText("RBS01", true), "alter rollback segment RBS01 online ");
  EXPECT_EQ(SegmentSortClause(0), " Order by Extents Desc ");
  EXPECT_EQ(SegmentSortClause(1), " Order by Owner, Segment_Type desc, Segment_Name ");
  EXPECT_EQ(SegmentSortClause(2), " order by Owner asc, Extents Desc ");
  EXPECT_EQ(SegmentSortClause(-1), "");
}

TEST(StorageText, LogHistoryStatementAndItsSubstitution) {
  const QStringList lines = LogHistoryLines();
  ASSERT_EQ(lines.size(), 27);
  EXPECT_EQ(lines[0], "select   to_char(:first_time,'MM/DD') \"MM/DD\",");
  EXPECT_EQ(lines[1], "sum(decode(to_char(:first_time,'HH24'), '00',1,0)) h00,");
  EXPECT_EQ(lines[24], "sum(decode(to_char(:first_time,'HH24'), '23',1,0)) h23");
  EXPECT_EQ(lines[25], "from     sys.v_$log_history");
  EXPECT_EQ(lines[26], "group by  to_char(:first_time,'MM/DD')");
  EXPECT_EQ(FirstTimeText("ORACLE8"), "first_time");
  EXPECT_EQ(FirstTimeText("ORACLE7"), "to_date(time,'MM/DD/YY HH24:MI:SS')   ");
  EXPECT_EQ(FirstTimeText(""), "time");
}

TEST(BlockMapLayout, CellsRowsAndTheBlankRestOfTheLastRow) {
  BlockMapLayout map;
  map.build(2600, 10);
  EXPECT_EQ(map.cellCount(), 260);
  EXPECT_EQ(map.rowCount(), 1);
  EXPECT_EQ(map.state(0, 259), BlockMapLayout::Allocated);
  map.build(2600, 100);
  EXPECT_EQ(map.cellCount(), 26);
  EXPECT_EQ(map.rowCount(), 1);
  EXPECT_EQ(map.state(0, 25), BlockMapLayout::Allocated);
  EXPECT_EQ(map.state(0, 26), BlockMapLayout::None);
  EXPECT_EQ(map.cellNumber(0, 26), 0);
  map.build(2609, 10);  // the 9 blocks left over fill no cell
  EXPECT_EQ(map.cellCount(), 260);
  map.build(5300, 10);
  EXPECT_EQ(map.rowCount(), 3);
  EXPECT_EQ(map.cellNumber(2, 9), 2 * 260 + 10);
  EXPECT_EQ(map.cellNumber(2, 10), 0);
  map.build(0, 10);
  EXPECT_EQ(map.cellCount(), 0);
  EXPECT_EQ(map.rowCount(), 0);
}

TEST(BlockMapLayout, FreeAndExtentRangesOverTwoFiles) {
  BlockMapLayout map;
  map.build(1000, 10);  // files 4 (600 blocks) and 9 (400 blocks): 100 cells
  map.setFiles({{4, 600}, {9, 400}});
  EXPECT_EQ(map.linearBlock(4, 2), 2);
  EXPECT_EQ(map.linearBlock(9, 2), 602);
  EXPECT_EQ(map.linearBlock(7, 2), 1002);  // not a file of this tablespace: after all of them
  // Starting within the first cell's blocks: start 0, so a one-cell extent marks nothing.
  EXPECT_EQ(map.mark(4, 2, 5, BlockMapLayout::Free), 0);
  EXPECT_EQ(map.stateOf(1), BlockMapLayout::Allocated);
  // Fewer blocks than the scale still mark one cell.
  EXPECT_EQ(map.mark(4, 105, 3, BlockMapLayout::Free), 1);
  EXPECT_EQ(map.stateOf(10), BlockMapLayout::Free);
  // Block 200 of file 9 is linear 800: cells 80 .. 84 for 50 blocks.
  EXPECT_EQ(map.mark(9, 200, 50, BlockMapLayout::Free), 5);
  for (int n = 80; n <= 84; ++n) EXPECT_EQ(map.stateOf(n), BlockMapLayout::Free) << n;
  EXPECT_EQ(map.stateOf(85), BlockMapLayout::Allocated);
  // Extents come after the free space and win where both reach.
  EXPECT_EQ(map.mark(9, 230, 40, BlockMapLayout::Extent), 4);
  EXPECT_EQ(map.stateOf(82), BlockMapLayout::Free);
  EXPECT_EQ(map.stateOf(83), BlockMapLayout::Extent);
  EXPECT_EQ(map.stateOf(86), BlockMapLayout::Extent);
  // Linear 995: cells 99 .. 108, of which only 99 and 100 exist.
  EXPECT_EQ(map.mark(9, 395, 100, BlockMapLayout::Free), 2);
  EXPECT_EQ(map.count(BlockMapLayout::Free), 1 + 3 + 2);
  EXPECT_EQ(map.count(BlockMapLayout::Extent), 4);
}

}  // namespace
