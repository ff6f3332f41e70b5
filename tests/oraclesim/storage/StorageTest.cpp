// The storage model through the engine: files partitioned exactly into header, extents and free
// space; segments growing, shrinking and failing; tablespace, rollback segment and log commands.
#include "../engine/EngineFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <tuple>

using namespace osimtest;
using osim::Value;

namespace {

int64_t num(const Value& v) { return std::stoll(text(v)); }

int64_t count(osim::Session& s, const std::string& sql) { return std::stoll(scalar(s, sql)); }

// Every block of every file is its header, in one extent or in one free extent; segment totals
// match their extents and the SM$ views match the files and the free space.
void expectConsistent(osim::Session& s) {
  std::map<int64_t, int64_t> fileBlocks;
  for (auto& r : run(s, "select file_id, blocks from dba_data_files")) fileBlocks[num(r[0])] = num(r[1]);
  std::map<int64_t, std::vector<std::pair<int64_t, int64_t>>> ranges;  // file -> (start, blocks)
  for (auto& r : run(s, "select file_id, block_id, blocks from dba_extents"))
    ranges[num(r[0])].push_back({num(r[1]), num(r[2])});
  for (auto& r : run(s, "select file_id, block_id, blocks from dba_free_space"))
    ranges[num(r[0])].push_back({num(r[1]), num(r[2])});
  for (auto& [file, blocks] : fileBlocks) {
    auto v = ranges[file];
    std::sort(v.begin(), v.end());
    int64_t next = 2;
    for (auto& [start, n] : v) {
      EXPECT_EQ(start, next) << "file " << file << ": gap or overlap at block " << start;
      next = start + n;
    }
    EXPECT_EQ(next, blocks + 1) << "file " << file << " is not covered to its end";
  }
  EXPECT_EQ(count(s, "select count(*) from dba_segments g where blocks <> (select sum(blocks) from dba_extents x "
                     "where x.owner = g.owner and x.segment_name = g.segment_name and x.segment_type = g.segment_type) "
                     "or extents <> (select count(*) from dba_extents x where x.owner = g.owner and "
                     "x.segment_name = g.segment_name and x.segment_type = g.segment_type)"),
            0);
  EXPECT_EQ(count(s, "select count(*) from sys.sm$ts_avail a where bytes <> (select sum(bytes) from dba_data_files d "
                     "where d.tablespace_name = a.tablespace_name)"),
            0);
  EXPECT_EQ(count(s, "select count(*) from sys.sm$ts_free a where bytes <> (select sum(bytes) from dba_free_space d "
                     "where d.tablespace_name = a.tablespace_name)"),
            0);
}

int64_t segmentBlocks(osim::Session& s, const std::string& owner, const std::string& name) {
  auto r = run(s, "select blocks from dba_segments where owner = :o and segment_name = :n",
               {{"O", Value::text(owner)}, {"N", Value::text(name)}});
  return r.empty() ? 0 : num(r[0][0]);
}

int64_t freeBlocks(osim::Session& s, const std::string& ts) {
  return count(s, "select nvl(sum(blocks), 0) from dba_free_space where tablespace_name = '" + ts + "'");
}

TEST_F(EngineTest, StorageViewsAgreeAfterInsertsTruncatesAndDrops) {
  auto s = sys();
  expectConsistent(*s);
  // A fresh instance has segments of every kind.
  EXPECT_EQ(scalar(*s, "select count(distinct segment_type) from dba_segments where segment_type in "
                       "('TABLE', 'INDEX', 'CLUSTER', 'ROLLBACK', 'TEMPORARY')"),
            "5");
  run(*s, "create tablespace data1 datafile '/tmp/osim-data1.dbf' size 2M");
  run(*s, "create table keep1 (id number, pad varchar2(200)) tablespace data1 "
          "storage (initial 16K next 16K minextents 2 pctincrease 0)");
  run(*s, "create table grow1 (id number, pad varchar2(200)) tablespace data1 "
          "storage (initial 16K next 16K pctincrease 0)");
  run(*s, "create table keep2 (id number) tablespace data1");
  expectConsistent(*s);
  EXPECT_EQ(count(*s, "select extents from dba_segments where segment_name = 'KEEP1'"), 2);

  const int64_t before = segmentBlocks(*s, "SYSTEM", "GROW1");
  const int64_t freeBefore = freeBlocks(*s, "DATA1");
  for (int i = 0; i < 300; ++i)
    run(*s, "insert into grow1 values (:i, rpad('x', 200, 'x'))", {{"I", Value::integer(i)}});
  s->commit();
  const int64_t grown = segmentBlocks(*s, "SYSTEM", "GROW1");
  EXPECT_GT(grown, before);
  EXPECT_EQ(freeBefore - freeBlocks(*s, "DATA1"), grown - before);
  // Extents taken after KEEP2 leave GROW1 in pieces: it is the second, fragmented segment.
  EXPECT_GT(count(*s, "select count(distinct block_id) from dba_extents where segment_name = 'GROW1'"), 2);
  expectConsistent(*s);

  // Its index grows with it and goes with it.
  run(*s, "create index grow1_ix on grow1 (pad) tablespace data1 storage (initial 16K next 16K pctincrease 0)");
  EXPECT_GT(count(*s, "select blocks from dba_segments where segment_name = 'GROW1_IX' and segment_type = 'INDEX'"), 2);
  run(*s, "create index keep2_ix on keep2 (id) tablespace data1");
  run(*s, "drop index keep2_ix");
  EXPECT_EQ(count(*s, "select count(*) from dba_segments where segment_name = 'KEEP2_IX'"), 0);
  expectConsistent(*s);

  run(*s, "truncate table grow1");
  EXPECT_EQ(count(*s, "select extents from dba_segments where segment_name = 'GROW1_IX'"), 1);
  EXPECT_EQ(count(*s, "select count(*) from grow1"), 0);
  EXPECT_EQ(count(*s, "select extents from dba_segments where segment_name = 'GROW1'"), 1);
  expectConsistent(*s);

  // Dropping KEEP1 leaves a hole between other segments: more free extents than before.
  const int64_t holesBefore = count(*s, "select count(*) from dba_free_space where tablespace_name = 'DATA1'");
  run(*s, "drop table keep1");
  EXPECT_EQ(count(*s, "select count(*) from dba_extents where segment_name = 'KEEP1'"), 0);
  EXPECT_GT(count(*s, "select count(*) from dba_free_space where tablespace_name = 'DATA1'"), holesBefore);
  expectConsistent(*s);
  // Its two extents stay two adjacent free extents until the tablespace is coalesced.
  const std::string adjacent = "select count(*) from dba_free_space a, dba_free_space b where a.file_id = b.file_id "
                               "and a.block_id + a.blocks = b.block_id and a.tablespace_name = 'DATA1'";
  EXPECT_GT(count(*s, adjacent), 0);
  const int64_t freeTotal = freeBlocks(*s, "DATA1");
  run(*s, "alter tablespace data1 coalesce");
  EXPECT_EQ(count(*s, adjacent), 0);
  EXPECT_EQ(freeBlocks(*s, "DATA1"), freeTotal);
  expectConsistent(*s);
}

TEST_F(EngineTest, SegmentsGrowByWhatTheRowsHoldNotByTheirDeclaredSizes) {
  auto s = sys();
  run(*s, "create table wide (id number, pad varchar2(2000)) storage (initial 16K next 16K pctincrease 0)");
  for (int i = 0; i < 100; ++i) run(*s, "insert into wide values (:i, 'x')", {{"I", Value::integer(i)}});
  // So do the entries of an index on short values, made before or after them.
  run(*s, "create index wide_pad on wide (pad) storage (initial 16K next 16K pctincrease 0)");
  for (int i = 100; i < 200; ++i) run(*s, "insert into wide values (:i, 'x')", {{"I", Value::integer(i)}});
  EXPECT_EQ(segmentBlocks(*s, "SYSTEM", "WIDE"), 2);  // 200 short rows fit in the initial extent
  EXPECT_EQ(segmentBlocks(*s, "SYSTEM", "WIDE_PAD"), 2);
  run(*s, "drop index wide_pad");
  run(*s, "insert into wide select id, rpad('y', 2000, 'y') from wide");
  const int64_t full = segmentBlocks(*s, "SYSTEM", "WIDE");
  // 200 rows of some 2 KB in 8 KB blocks (10% kept free): between four and three a block.
  EXPECT_GE(full, 200 / 4);
  EXPECT_LE(full, 2 + 200 / 3 + 4);
  // A copy takes about as much as the rows it copies.
  run(*s, "create table wide_copy storage (initial 16K next 16K pctincrease 0) as select * from wide");
  EXPECT_NEAR(static_cast<double>(segmentBlocks(*s, "SYSTEM", "WIDE_COPY")), static_cast<double>(full), 2.0);
  expectConsistent(*s);
}

// Single-row inserts grow the table and its index as a bulk insert of the same rows does, and
// statistics gathered from another session after the commit see the same high-water marks,
// which deleting the rows again does not lower.
TEST_F(EngineTest, SingleRowInsertsGrowSegmentsAsOneInsertOfTheSameRows) {
  auto s = sys();
  auto other = sys();
  const std::string storage = " storage (initial 16K next 16K pctincrease 0)";
  for (const char* t : {"one_by_one", "at_once"}) {
    run(*s, std::string("create table ") + t + " (id number, pad varchar2(1000))" + storage);
    run(*s, std::string("create index ") + t + "_ix on " + t + " (pad, id)" + storage);
  }
  for (int i = 0; i < 300; ++i)
    run(*s, "insert into one_by_one values (:i, rpad('p', 1000, 'p'))", {{"I", Value::integer(i)}});
  run(*s, "insert into at_once select level - 1, rpad('p', 1000, 'p') from dual connect by level <= 300");
  s->commit();
  // 300 rows of about 1 KB in 8 KB blocks: at least 37 blocks and extents to hold them.
  EXPECT_GE(segmentBlocks(*s, "SYSTEM", "ONE_BY_ONE"), 300 * 1000 / 8192);
  for (const char* name : {"ONE_BY_ONE", "ONE_BY_ONE_IX"})
    EXPECT_EQ(segmentBlocks(*other, "SYSTEM", name), segmentBlocks(*other, "SYSTEM", std::string(name).replace(0, 10, "AT_ONCE")))
        << name;
  auto stats = [](osim::Session& by, const std::string& t) {
    run(by, "analyze table " + t + " compute statistics");
    return std::make_pair(scalar(by, "select blocks || '/' || empty_blocks from dba_tables where table_name = '" + t + "'"),
                          scalar(by, "select leaf_blocks from dba_indexes where index_name = '" + t + "_IX'"));
  };
  run(*s, "delete from one_by_one where id >= 10");
  run(*s, "delete from at_once where id >= 10");
  s->commit();
  const auto fromOther = stats(*other, "ONE_BY_ONE");
  EXPECT_GE(std::stoll(fromOther.first), 300 * 1000 / 8192) << fromOther.first;
  EXPECT_EQ(fromOther, stats(*s, "ONE_BY_ONE"));
  EXPECT_EQ(fromOther, stats(*other, "AT_ONCE"));
  expectConsistent(*s);
}

// Two sessions filling one table between them leave it the extents one session filling it with
// the same rows does.
TEST_F(EngineTest, TwoSessionsFillingATableTakeTheExtentsTheRowsNeed) {
  auto a = sys();
  auto b = sys();
  const std::string storage = " storage (initial 16K next 16K pctincrease 0)";
  for (const char* t : {"shared_fill", "single_fill"}) {
    run(*a, std::string("create table ") + t + " (id number, pad varchar2(2000))" + storage);
    run(*a, std::string("create index ") + t + "_ix on " + t + " (id, pad)" + storage);
  }
  for (int i = 0; i < 40; ++i) {
    run(i % 2 ? *b : *a, "insert into shared_fill values (:i, rpad('s', 2000, 's'))", {{"I", Value::integer(i)}});
    run(*a, "insert into single_fill values (:i, rpad('s', 2000, 's'))", {{"I", Value::integer(i)}});
  }
  a->commit();
  b->commit();
  // 40 rows of 2 KB, three to an 8 KB block (10% kept free), and the same in the index.
  EXPECT_GE(segmentBlocks(*a, "SYSTEM", "SHARED_FILL"), 40 / 3);
  for (const char* name : {"SHARED_FILL", "SHARED_FILL_IX"})
    EXPECT_EQ(segmentBlocks(*b, "SYSTEM", name), segmentBlocks(*b, "SYSTEM", std::string(name).replace(0, 6, "SINGLE")))
        << name;
  expectConsistent(*a);
}

TEST_F(EngineTest, ShrinkLeavesARollbackSegmentInUseAlone) {
  auto s = sys();
  auto other = sys();
  run(*s, "create rollback segment rbs_big tablespace rbs storage (initial 64K next 64K)");
  run(*s, "alter rollback segment rbs_big online");
  run(*s, "create table churn (pad varchar2(100))");
  auto extents = [&] {
    return count(*s, "select extents from dba_segments where segment_name = 'RBS_BIG' and segment_type = 'ROLLBACK'");
  };
  run(*s, "set transaction use rollback segment rbs_big");
  run(*s, "insert into churn select rpad('u', 100, 'u') from dual connect by level <= 2000");
  s->commit();
  const int64_t grown = extents();
  ASSERT_GT(grown, 2);
  run(*other, "set transaction use rollback segment rbs_big");
  run(*other, "insert into churn values ('open')");
  run(*s, "alter rollback segment rbs_big shrink");
  EXPECT_EQ(extents(), grown);
  other->commit();
  run(*s, "alter rollback segment rbs_big shrink");
  EXPECT_EQ(extents(), 2);
  expectConsistent(*s);
}

TEST_F(EngineTest, SpaceUsedByUserSumsSegmentsByType) {
  makeUser("space", "connect, resource");
  auto u = logon("SPACE", "SPACE");
  run(*u, "create table t64 (n number) storage (initial 64K)");
  run(*u, "create table t128 (n number) storage (initial 128K)");
  run(*u, "create index i32 on t64 (n) storage (initial 32K)");
  auto s = sys();
  auto rows = run(*s, "select   OWNER \"Owner\", SEGMENT_TYPE \"Type\", sum(BYTES/1024) \"Space Used KB\" from     "
                      "dba_segments where    OWNER not in ('SYS', 'SYSTEM') group by OWNER, SEGMENT_TYPE");
  std::map<std::string, std::string> kb;
  for (auto& r : rows)
    if (text(r[0]) == "SPACE") kb[text(r[1])] = text(r[2]);
  EXPECT_EQ(kb, (std::map<std::string, std::string>{{"INDEX", "32"}, {"TABLE", "192"}}));
  EXPECT_EQ(errorOf(*u, "select * from dba_segments"), 942);
}

TEST_F(EngineTest, TablespaceFillsUpAndExtentsRunOut) {
  auto s = sys();
  run(*s, "create tablespace tiny datafile '/tmp/osim-tiny.dbf' size 200K");
  run(*s, "create table full1 (pad varchar2(2000)) tablespace tiny storage (initial 16K next 16K pctincrease 0)");
  int code = 0;
  int64_t inserted = 0;
  for (int i = 0; i < 500 && !code; ++i) {
    code = errorOf(*s, "insert into full1 values (rpad('y', 2000, 'y'))");
    if (!code) ++inserted;
  }
  EXPECT_EQ(code, 1653);
  try {
    run(*s, "insert into full1 values (rpad('z', 2000, 'z'))");
    ADD_FAILURE() << "the full tablespace took another row";
  } catch (const osim::OraError& e) {
    EXPECT_NE(std::string(e.what()).find("unable to extend table SYSTEM.FULL1 by"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("in tablespace TINY"), std::string::npos) << e.what();
  }
  // The failed statement changed nothing; the rows before it stay.
  EXPECT_EQ(count(*s, "select count(*) from full1"), inserted);
  // Nor is there room for a new segment's first extent; the table is not made.
  try {
    run(*s, "create table full2 (pad varchar2(2000)) tablespace tiny storage (initial 16K)");
    ADD_FAILURE() << "a full tablespace took a new segment";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()), "ORA-01658: unable to create INITIAL extent for segment in tablespace TINY");
  }
  EXPECT_EQ(count(*s, "select count(*) from user_tables where table_name = 'FULL2'"), 0);
  EXPECT_EQ(count(*s, "select count(*) from sys.sm$ts_free where tablespace_name = 'TINY'"),
            freeBlocks(*s, "TINY") > 0 ? 1 : 0);
  expectConsistent(*s);

  // MAXEXTENTS stops a segment even with room left.
  run(*s, "create table capped (pad varchar2(2000)) storage (initial 16K next 16K maxextents 2 pctincrease 0)");
  code = 0;
  for (int i = 0; i < 200 && !code; ++i) code = errorOf(*s, "insert into capped values (rpad('c', 2000, 'c'))");
  EXPECT_EQ(code, 1631);
  EXPECT_EQ(count(*s, "select extents from dba_segments where segment_name = 'CAPPED'"), 2);

  // An autoextensible file grows instead, up to its maximum.
  run(*s, "create tablespace auto1 datafile '/tmp/osim-auto1.dbf' size 200K autoextend on next 64K maxsize 512K");
  run(*s, "create table grows (pad varchar2(2000)) tablespace auto1 storage (initial 16K next 16K pctincrease 0)");
  const int64_t fileBefore = count(*s, "select bytes from dba_data_files where tablespace_name = 'AUTO1'");
  code = 0;
  for (int i = 0; i < 600 && !code; ++i) code = errorOf(*s, "insert into grows values (rpad('a', 2000, 'a'))");
  EXPECT_EQ(code, 1653);
  EXPECT_GT(count(*s, "select bytes from dba_data_files where tablespace_name = 'AUTO1'"), fileBefore);
  EXPECT_LE(count(*s, "select bytes from dba_data_files where tablespace_name = 'AUTO1'"), 512 * 1024);
  expectConsistent(*s);
}

// A free extent of the size a new segment asks for is taken where it lies, be it before a full
// stretch of the file or in a file before the one that still has room; a larger segment passes
// it by.
TEST_F(EngineTest, FreedExtentsAreTakenAgainWhereTheyLie) {
  auto s = sys();
  run(*s, "create tablespace reuse datafile 'osim-reuse1.dbf' size 60K");
  auto storage = [](int kb) {
    return " tablespace reuse storage (initial " + std::to_string(kb) + "K next 8K pctincrease 0)";
  };
  auto place = [&](const std::string& table) {
    auto r = run(*s, "select file_id, block_id from dba_extents where segment_name = :n",
                 {{"N", Value::text(table)}});
    return r.size() == 1 ? std::make_pair(num(r[0][0]), num(r[0][1])) : std::make_pair<int64_t, int64_t>(0, 0);
  };
  int made = 0, code = 0;
  while (made < 40 && !code) {
    code = errorOf(*s, "create table r" + std::to_string(made) + " (n number)" + storage(8));
    if (!code) ++made;
  }
  ASSERT_NE(code, 0) << "the file never filled";
  ASSERT_GE(made, 4);
  const auto second = place("R1"), last = place("R" + std::to_string(made - 1));
  run(*s, "drop table r1");
  run(*s, "alter tablespace reuse add datafile 'osim-reuse2.dbf' size 60K");
  run(*s, "create table big1 (n number)" + storage(16));
  const auto big = place("BIG1");
  EXPECT_NE(big.first, second.first);
  EXPECT_EQ(big.second, 2);  // the new file's first block after its header
  run(*s, "create table again1 (n number)" + storage(8));
  EXPECT_EQ(place("AGAIN1"), second);
  run(*s, "drop table r" + std::to_string(made - 1));
  run(*s, "create table again2 (n number)" + storage(8));
  EXPECT_EQ(place("AGAIN2"), last);
  expectConsistent(*s);
}

TEST_F(EngineTest, TablespaceCommandsAndTheirRefusals) {
  auto s = sys();
  run(*s, "create tablespace ts1 datafile '/tmp/osim-ts1.dbf' size 1M default storage (initial 10K next 10K "
          "minextents 2 maxextents 121 pctincrease 50)");
  auto row = run(*s, "select status, contents, min_extents, max_extents, pct_increase from dba_tablespaces "
                     "where tablespace_name = 'TS1'");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(text(row[0][0]), "ONLINE");
  EXPECT_EQ(text(row[0][1]), "PERMANENT");
  EXPECT_EQ(num(row[0][2]), 2);
  EXPECT_EQ(num(row[0][3]), 121);
  EXPECT_EQ(count(*s, "select bytes from dba_data_files where tablespace_name = 'TS1'"), 1048576);
  // One free extent: the whole file but its header.
  EXPECT_EQ(count(*s, "select count(*) from dba_free_space where tablespace_name = 'TS1'"), 1);
  EXPECT_EQ(count(*s, "select blocks + 1 - (select blocks from dba_data_files where tablespace_name = 'TS1') "
                      "from dba_free_space where tablespace_name = 'TS1' and block_id = 2"),
            0);
  run(*s, "create temporary tablespace tmp2 tempfile '/tmp/osim-tmp2.dbf' size 1M");
  EXPECT_EQ(scalar(*s, "select contents from dba_tablespaces where tablespace_name = 'TMP2'"), "TEMPORARY");

  run(*s, "alter tablespace ts1 add datafile '/tmp/osim-ts1b.dbf' size 2M autoextend on next 1M");
  EXPECT_EQ(count(*s, "select count(*) from dba_data_files where tablespace_name = 'TS1'"), 2);
  EXPECT_EQ(scalar(*s, "select autoextensible from dba_data_files where file_name = '/tmp/osim-ts1b.dbf'"), "YES");
  EXPECT_EQ(count(*s, "select bytes from sys.sm$ts_avail where tablespace_name = 'TS1'"), 3 * 1048576);

  run(*s, "create table in_ts1 (n number) tablespace ts1");
  run(*s, "create view in_ts1_v as select n from in_ts1");
  run(*s, "alter tablespace ts1 offline normal");
  EXPECT_EQ(scalar(*s, "select status from dba_tablespaces where tablespace_name = 'TS1'"), "OFFLINE");
  EXPECT_EQ(count(*s, "select count(*) from dba_data_files where tablespace_name = 'TS1'"), 2);
  EXPECT_EQ(count(*s, "select count(*) from dba_extents where tablespace_name = 'TS1'"), 2);  // MINEXTENTS 2
  EXPECT_EQ(errorOf(*s, "insert into in_ts1 values (1)"), 376);
  // Reading is refused too, directly and through a view; the dictionary still answers.
  EXPECT_EQ(errorOf(*s, "select count(*) from in_ts1"), 376);
  EXPECT_EQ(errorOf(*s, "select * from in_ts1_v"), 376);
  EXPECT_EQ(count(*s, "select count(*) from user_tables where table_name = 'IN_TS1'"), 1);
  run(*s, "alter tablespace ts1 online");
  EXPECT_EQ(scalar(*s, "select status from dba_tablespaces where tablespace_name = 'TS1'"), "ONLINE");
  run(*s, "alter tablespace ts1 read only");
  EXPECT_EQ(errorOf(*s, "insert into in_ts1 values (1)"), 372);
  EXPECT_EQ(count(*s, "select count(*) from in_ts1"), 0);  // read only still reads
  run(*s, "alter tablespace ts1 read write");
  run(*s, "insert into in_ts1 values (1)");
  s->commit();

  makeUser("plain", "create session");
  auto plain = logon("PLAIN", "PLAIN");
  struct Case { std::string sql; int code; osim::Session* who; };
  const std::vector<Case> cases = {
      {"create tablespace ts1 datafile '/tmp/osim-other.dbf' size 1M", 1543, s.get()},
      {"create tablespace ts9 datafile '/tmp/osim-ts1.dbf' size 1M", 1537, s.get()},
      {"create tablespace ts9 datafile '' size 1M", 2236, s.get()},
      {"alter tablespace ts1 add datafile '/tmp/osim-ts1b.dbf' size 1M", 1537, s.get()},
      {"alter tablespace nosuch online", 959, s.get()},
      {"alter tablespace ts1 online", 1540, s.get()},
      {"alter tablespace system offline normal", 1541, s.get()},
      {"alter tablespace rbs offline normal", 1546, s.get()},
      {"drop tablespace system including contents", 1550, s.get()},
      {"drop tablespace ts1", 1549, s.get()},
      {"drop tablespace rbs including contents", 1546, s.get()},
      {"alter tablespace ts1 offline normal", 1031, plain.get()},
      {"create tablespace ts9 datafile '/tmp/osim-ts9.dbf' size 1M", 1031, plain.get()},
  };
  for (auto& c : cases) EXPECT_EQ(errorOf(*c.who, c.sql), c.code) << c.sql;
  run(*s, "alter tablespace ts1 offline normal");
  EXPECT_EQ(errorOf(*s, "alter tablespace ts1 offline normal"), 1539);

  // A key referenced from another tablespace keeps the tablespace, unless its constraints go too.
  run(*s, "alter tablespace ts1 online");
  run(*s, "create table ts1_parent (id number primary key) tablespace ts1");
  run(*s, "create table ts1_child (pid number references ts1_parent) tablespace users");
  run(*s, "create table ts1_other (n number) tablespace users");
  run(*s, "create index ts1_other_ix on ts1_other (n) tablespace ts1");
  EXPECT_EQ(errorOf(*s, "drop tablespace ts1 including contents"), 2449);
  EXPECT_EQ(scalar(*s, "select count(*) from dba_tablespaces where tablespace_name = 'TS1'"), "1");
  run(*s, "drop tablespace ts1 including contents cascade constraints");
  run(*s, "insert into ts1_child values (42)");  // its foreign key went with the parent
  run(*s, "insert into ts1_other values (1)");    // the table stays, its index in TS1 is gone
  EXPECT_EQ(count(*s, "select count(*) from dba_indexes where index_name = 'TS1_OTHER_IX'"), 0);
  EXPECT_EQ(count(*s, "select count(*) from dba_tablespaces where tablespace_name = 'TS1'"), 0);
  EXPECT_EQ(count(*s, "select count(*) from dba_data_files where tablespace_name = 'TS1'"), 0);
  EXPECT_EQ(count(*s, "select count(*) from dba_objects where object_name = 'IN_TS1'"), 0);
  EXPECT_EQ(count(*s, "select count(*) from dba_segments where tablespace_name = 'TS1'"), 0);
  EXPECT_EQ(errorOf(*s, "select * from in_ts1"), 942);
  expectConsistent(*s);
}

TEST_F(EngineTest, DatafileResizeKeepsUsedBlocks) {
  auto s = sys();
  run(*s, "create tablespace rs datafile '/tmp/osim-rs.dbf' size 1M");
  run(*s, "create table rs_t (n number) tablespace rs storage (initial 400K)");
  run(*s, "alter database datafile '/tmp/osim-rs.dbf' resize 2M");
  EXPECT_EQ(count(*s, "select bytes from dba_data_files where tablespace_name = 'RS'"), 2 * 1048576);
  expectConsistent(*s);
  EXPECT_EQ(errorOf(*s, "alter database datafile '/tmp/osim-rs.dbf' resize 100K"), 3297);
  EXPECT_EQ(errorOf(*s, "alter database datafile '/tmp/nosuch.dbf' resize 1M"), 1516);
  run(*s, "alter database datafile '/tmp/osim-rs.dbf' resize 600K");
  expectConsistent(*s);
}

TEST_F(EngineTest, BeginAndEndBackup) {
  auto s = sys();
  auto backupStatus = [&] {
    return scalar(*s, "SELECT B.STATUS FROM DBA_DATA_FILES DF, V$BACKUP B WHERE B.FILE# = DF.FILE_ID "
                      "AND DF.TABLESPACE_NAME = 'USERS'");
  };
  EXPECT_EQ(backupStatus(), "NOT ACTIVE");
  EXPECT_EQ(errorOf(*s, "alter tablespace users end backup"), 1142);
  run(*s, "alter tablespace users begin backup");
  EXPECT_EQ(backupStatus(), "ACTIVE");
  EXPECT_EQ(errorOf(*s, "alter tablespace users begin backup"), 1146);
  run(*s, "alter tablespace users end backup");
  EXPECT_EQ(backupStatus(), "NOT ACTIVE");
  EXPECT_EQ(scalar(*s, "select log_mode from v$database"), "ARCHIVELOG");

  // Without archiving there is no hot backup, and V$DATABASE says so.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "INSERT OR REPLACE INTO OSIM_META(KEY, VALUE) VALUES ('log_mode', 'NOARCHIVELOG')",
                         nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(scalar(*s, "select log_mode from v$database"), "NOARCHIVELOG");
  EXPECT_EQ(errorOf(*s, "alter tablespace users begin backup"), 1123);
  EXPECT_EQ(backupStatus(), "NOT ACTIVE");
}

TEST_F(EngineTest, LogSwitchMovesTheCurrentGroupAndAddsHistory) {
  auto s = sys();
  EXPECT_EQ(count(*s, "select count(*) from v$log a, v$logfile b where a.group# = b.group#"), 6);
  EXPECT_EQ(count(*s, "select count(*) from v$log where status = 'CURRENT'"), 1);
  const int64_t history = count(*s, "select count(*) from v$log_history");
  EXPECT_GT(history, 28 * 10);  // weeks of switches
  const int64_t curGroup = count(*s, "select group# from v$log where status = 'CURRENT'");
  const int64_t curSeq = count(*s, "select sequence# from v$log where status = 'CURRENT'");
  const std::string staleGroup = scalar(*s, "select group# from v$logfile where status = 'STALE'");
  EXPECT_EQ(staleGroup, scalar(*s, "select group# from v$log where status = 'ACTIVE'"));
  run(*s, "alter system switch logfile");
  EXPECT_EQ(count(*s, "select sequence# from v$log where status = 'CURRENT'"), curSeq + 1);
  EXPECT_NE(count(*s, "select group# from v$log where status = 'CURRENT'"), curGroup);
  EXPECT_EQ(scalar(*s, "select status from v$log where group# = " + std::to_string(curGroup)), "ACTIVE");
  EXPECT_EQ(count(*s, "select count(*) from v$log_history"), history + 1);
  EXPECT_EQ(count(*s, "select max(sequence#) from v$log_history"), curSeq);
  // The stale member's group was not next: still stale, now inactive; the switch after writes it.
  EXPECT_EQ(scalar(*s, "select status from v$log where group# = " + staleGroup), "INACTIVE");
  EXPECT_EQ(count(*s, "select count(*) from v$logfile where status = 'STALE'"), 1);
  run(*s, "alter system switch logfile");
  EXPECT_EQ(scalar(*s, "select status from v$log where group# = " + staleGroup), "CURRENT");
  EXPECT_EQ(count(*s, "select count(*) from v$logfile where status = 'STALE'"), 0);
  // The switch history is grouped per day and hour by the log window.
  EXPECT_GT(count(*s, "select count(*) from (select to_char(first_time, 'MM/DD') d, "
                      "sum(decode(to_char(first_time, 'HH24'), '09', 1, 0)) h09 from v$log_history "
                      "group by to_char(first_time, 'MM/DD'))"),
            20);
  makeUser("plain", "create session");
  auto plain = logon("PLAIN", "PLAIN");
  EXPECT_EQ(errorOf(*plain, "alter system switch logfile"), 1031);
}

TEST_F(EngineTest, RedoLatchesAndFileWritesGrowWithWork) {
  auto s = sys();
  const std::string q = "select gets, immediate_gets from v$latch where name = :n";
  auto latch = [&](const char* name) {
    auto r = run(*s, q, {{"N", Value::text(name)}});
    EXPECT_EQ(r.size(), 1u) << name;
    return r.empty() ? std::pair<int64_t, int64_t>{0, 0} : std::pair<int64_t, int64_t>{num(r[0][0]), num(r[0][1])};
  };
  auto copy = latch("redo copy");
  EXPECT_GT(copy.second, copy.first * 100);  // taken in immediate mode
  const auto alloc = latch("redo allocation");
  // LIKE is case-sensitive: the names are lower case.
  EXPECT_EQ(count(*s, "select count(*) from v$latch where name like '%REDO%'"), 0);
  EXPECT_EQ(count(*s, "select count(*) from v$latch where name like '%redo%'"), 3);
  run(*s, "create table w (n number)");
  const int64_t writes = count(*s, "select sum(phywrts) from v$filestat");
  for (int i = 0; i < 20; ++i) run(*s, "insert into w values (1)");
  s->commit();
  EXPECT_GT(latch("redo allocation").first, alloc.first);
  EXPECT_GT(count(*s, "select sum(phywrts) from v$filestat"), writes);
  EXPECT_EQ(count(*s, "select count(*) from v$filestat where phyblkrd < phyrds or phyblkwrt < phywrts"), 0);
  EXPECT_GT(latch("redo copy").second, copy.second);
}

TEST_F(EngineTest, RollbackSegmentsFollowCommandsAndTransactions) {
  auto s = sys();
  EXPECT_EQ(count(*s, "select count(*) from sys.v_$rollname"), 5);
  EXPECT_EQ(scalar(*s, "select status from sys.dba_rollback_segs where segment_name = 'RBS05'"), "OFFLINE");
  // Offline segments keep their dictionary row with null statistics.
  auto rows = run(*s, "select A.*, B.OPTSIZE, b.hwmsize, b.waits from SYS.dba_rollback_segs A, SYS.V_$ROLLSTAT B "
                      "where a.segment_id = b.usn(+) order by segment_name");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(text(rows.back()[0]), "SYSTEM");

  run(*s, "alter rollback segment RBS01 storage( next 512K optimal 4096K MaxExtents 100 )");
  auto r = run(*s, "select a.next_extent, a.max_extents, b.optsize from sys.dba_rollback_segs a, sys.v_$rollstat b "
                   "where a.segment_id = b.usn and a.segment_name = 'RBS01'");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(num(r[0][0]), 512 * 1024);
  EXPECT_EQ(num(r[0][1]), 100);
  EXPECT_EQ(num(r[0][2]), 4096 * 1024);

  run(*s, "alter rollback segment rbs05 online");
  EXPECT_EQ(count(*s, "select count(*) from v$rollname where name = 'RBS05'"), 1);
  run(*s, "alter rollback segment rbs05 offline");
  EXPECT_EQ(count(*s, "select count(*) from v$rollstat where usn = 5"), 0);
  for (auto& [sql, code] : std::vector<std::pair<std::string, int>>{
           {"alter rollback segment nosuch online", 1534},
           {"alter rollback segment system offline", 1597},
           {"alter rollback segment rbs05 offline", 1598},
           {"alter rollback segment rbs01 online", 1545},
           {"alter rollback segment rbs01 storage (maxextents 1)", 2226},
           {"drop rollback segment rbs01", 1545}})
    EXPECT_EQ(errorOf(*s, sql), code) << sql;
  run(*s, "create rollback segment rbs07 tablespace rbs storage (initial 64K next 64K)");
  EXPECT_EQ(scalar(*s, "select status from dba_rollback_segs where segment_name = 'RBS07'"), "OFFLINE");
  EXPECT_EQ(count(*s, "select extents from dba_segments where segment_name = 'RBS07' and segment_type = 'ROLLBACK'"), 2);
  // Online, a new segment has no gets: the contention window's ratio divides by zero.
  run(*s, "alter rollback segment rbs07 online");
  EXPECT_EQ(errorOf(*s, "select round(((GETS-WAITS)*100)/GETS,2) from sys.v_$rollstat a, sys.v_$rollname b "
                        "where a.USN = b.USN"),
            1476);
  run(*s, "alter rollback segment rbs07 offline");

  // Taken offline under an open transaction, a segment waits for it; new ones land elsewhere.
  run(*s, "create table rbs_probe (n number)");
  auto other = sys();
  run(*other, "insert into rbs_probe values (1)");
  const std::string usn = scalar(*s, "select xidusn from v$transaction");
  const std::string name = scalar(*s, "select name from v$rollname where usn = " + usn);
  run(*s, "alter rollback segment " + name + " offline");
  EXPECT_EQ(scalar(*s, "select status from v$rollstat where usn = " + usn), "PENDING OFFLINE");
  EXPECT_EQ(errorOf(*s, "drop rollback segment " + name), 1545);
  for (int i = 0; i < 4; ++i) {
    auto t = sys();
    run(*t, "insert into rbs_probe values (2)");
    EXPECT_EQ(count(*s, "select count(*) from v$transaction where xidusn = " + usn), 1);
    t->rollback();
  }
  other->commit();
  EXPECT_EQ(scalar(*s, "select status from dba_rollback_segs where segment_name = '" + name + "'"), "OFFLINE");
  EXPECT_EQ(count(*s, "select count(*) from v$rollname where usn = " + usn), 0);
  run(*s, "alter rollback segment " + name + " online");
  run(*s, "drop table rbs_probe");
  run(*s, "drop rollback segment rbs07");
  EXPECT_EQ(count(*s, "select count(*) from dba_segments where segment_name = 'RBS07'"), 0);

  // Open transactions show in XACTS of their segment; gets and writes grow with each.
  EXPECT_EQ(count(*s, "select sum(xacts) from v$rollstat"), 0);
  const int64_t gets = count(*s, "select sum(gets) from v$rollstat"), writes = count(*s, "select sum(writes) from v$rollstat");
  run(*s, "create table rb_t (n number)");
  run(*s, "insert into rb_t values (1)");
  EXPECT_EQ(count(*s, "select sum(xacts) from v$rollstat"), count(*s, "select count(*) from v$transaction"));
  EXPECT_EQ(count(*s, "select sum(xacts) from v$rollstat"), 1);
  s->commit();
  EXPECT_EQ(count(*s, "select sum(xacts) from v$rollstat"), 0);
  EXPECT_GT(count(*s, "select sum(gets) from v$rollstat"), gets);
  EXPECT_GT(count(*s, "select sum(writes) from v$rollstat"), writes);

  expectConsistent(*s);
}

class Oracle7Storage : public EngineTest {
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7Storage, ViewsHaveTheVersion7Shapes) {
  auto s = sys();
  EXPECT_EQ(errorOf(*s, "select first_time from v$log_history"), 904);
  EXPECT_EQ(errorOf(*s, "select relative_fno from dba_data_files"), 904);
  EXPECT_EQ(errorOf(*s, "select autoextensible from dba_data_files"), 904);
  auto r = run(*s, "select time, low_change#, high_change# from v$log_history where rownum = 1");
  ASSERT_EQ(r.size(), 1u);
  const std::string t = text(r[0][0]);
  ASSERT_EQ(t.size(), 17u) << t;  // MM/DD/YY HH24:MI:SS
  EXPECT_EQ(t[2], '/');
  EXPECT_EQ(t[8], ' ');
  EXPECT_LT(num(r[0][1]), num(r[0][2]));
  EXPECT_GT(count(*s, "select count(*) from (select to_char(to_date(time, 'MM/DD/YY HH24:MI:SS'), 'MM/DD') d "
                      "from v$log_history group by to_char(to_date(time, 'MM/DD/YY HH24:MI:SS'), 'MM/DD'))"),
            20);
  EXPECT_EQ(count(*s, "select count(*) from v$latch where name like '%redo%'"), 2);  // no 'redo writing'
  expectConsistent(*s);
}

}  // namespace

namespace {

double ratio(osim::Session& s, const std::string& sql) { return std::stod(scalar(s, sql)); }

TEST_F(EngineTest, CacheRatiosAreBelievableAndMoveWithWork) {
  auto s = logon("SYS", "CHANGE_ON_INSTALL");
  const std::string lib = "select round((sum(PINHITS) / sum(PINS)) * 100,3) from sys.v_$librarycache";
  const std::string dict = "select round((1 - (sum(GETMISSES) / sum(GETS))) * 100,2) from sys.v_$rowcache";
  const std::string pins = "select sum(pins) from sys.v_$librarycache";
  const std::string free = "select bytes from v$sgastat where name = 'free memory' and pool = 'shared pool'";
  // A fresh instance already has warm caches: no division by zero, ratios in the usual ranges.
  for (auto* q : {&lib, &dict}) {
    const double r = ratio(*s, *q);
    EXPECT_GT(r, 85.0) << *q;
    EXPECT_LT(r, 100.0) << *q;
  }
  const double pinsBefore = ratio(*s, pins), freeBefore = ratio(*s, free);
  for (int i = 0; i < 30; ++i) run(*s, "select " + std::to_string(i) + " from dual");
  EXPECT_GT(ratio(*s, pins), pinsBefore);
  EXPECT_LT(ratio(*s, free), freeBefore);  // the shared pool fills with the new statements
  // The SGA parts add up to V$SGA.
  EXPECT_EQ(scalar(*s, "select sum(bytes) from v$sgastat"), scalar(*s, "select sum(value) from v$sga"));
  EXPECT_EQ(scalar(*s, "select sum(bytes) from v$sgastat where pool = 'shared pool'"),
            scalar(*s, "select value from v$parameter where name = 'shared_pool_size'"));
  // One X$BH row per buffer, only for SYS.
  EXPECT_EQ(scalar(*s, "select count(*) from x$bh"), scalar(*s, "select value from v$parameter where name = 'db_block_buffers'"));
  EXPECT_GT(ratio(*s, "select count(*) from x$bh where state = 1"), 0);
  auto system = sys();
  EXPECT_EQ(errorOf(*system, "select count(*) from x$bh"), 942);
  EXPECT_GT(ratio(*s, "select count(*) from x$ksppi where ksppinm like '\\_%' escape '\\'"), 0);
}

}  // namespace
