// ANALYZE: table, column and index statistics, sampling, DELETE STATISTICS, VALIDATE STRUCTURE
// and INDEX_STATS, with the figures and identities Oracle documents for them.
#include "EngineFixture.h"

#include <cstdio>
#include <cstdlib>

using namespace osimtest;
using osim::Value;

namespace {

int64_t num(osim::Session& s, const std::string& sql) { return std::atoll(scalar(s, sql).c_str()); }

// A RAW value as the client shows it: hexadecimal digits.
std::string hex(const Value& v) {
  std::string out;
  char buf[3];
  for (unsigned char ch : v.s) {
    std::snprintf(buf, sizeof buf, "%02X", ch);
    out += buf;
  }
  return out;
}

class AnalyzeTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    makeUser("stats", "CONNECT, RESOURCE");
    s_ = logon("STATS", "STATS");
  }
  // ROWS rows: ID 1..ROWS in order, GRP = ID mod 4, SCATTER = a permutation of the IDs,
  // NOTE null on every tenth row, NAME ten letters.
  void fill(int rows) {
    run(*s_, "create table t (id number, grp number, scatter number, note varchar2(20), name varchar2(10))");
    run(*s_, "begin for i in 1.." + std::to_string(rows) +
                 " loop insert into t values (i, mod(i, 4), mod(i * 7919, " + std::to_string(rows) +
                 "), decode(mod(i, 10), 0, null, 'n' || i), 'abcdefghij'); end loop; commit; end;");
  }
  std::unique_ptr<osim::Session> s_;
};

TEST_F(AnalyzeTest, ComputeFillsTableColumnAndIndexStatistics) {
  fill(100);
  run(*s_, "create unique index t_id on t (id)");
  run(*s_, "create index t_grp on t (grp)");
  // Nothing before the first ANALYZE.
  EXPECT_EQ(scalar(*s_, "select nvl(to_char(num_rows), 'none') from user_tables where table_name = 'T'"), "none");
  EXPECT_EQ(scalar(*s_, "select count(*) from user_indexes where blevel is not null"), "0");

  run(*s_, "analyze table t compute statistics");
  const auto table = run(*s_, "select num_rows, sample_size, chain_cnt, avg_row_len, "
                              "to_char(last_analyzed, 'YYYYMMDD') - to_char(sysdate, 'YYYYMMDD') "
                              "from user_tables where table_name = 'T'");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(text(table[0][0]), "100");
  EXPECT_EQ(text(table[0][1]), "100");
  EXPECT_EQ(text(table[0][2]), "0");
  // A row: 3 header bytes, then a length byte and the data of each column. The IDs 1..100 and
  // the groups are one-byte-mantissa numbers (2 bytes, 0 is 1), SCATTER mostly 2 or 3 bytes,
  // NOTE 2..4 letters or null, NAME 10 letters.
  const int64_t avg = std::atoll(text(table[0][3]).c_str());
  EXPECT_GE(avg, 3 + 3 + 2 + 3 + 1 + 11);
  EXPECT_LE(avg, 3 + 3 + 3 + 4 + 5 + 11);
  EXPECT_EQ(text(table[0][4]), "0");
  // The blocks below the high-water mark, the never-used ones and the segment header make up
  // the segment.
  EXPECT_EQ(num(*s_, "select t.blocks + t.empty_blocks + 1 from user_tables t where table_name = 'T'"),
            num(*s_, "select blocks from user_segments where segment_name = 'T'"));

  struct Col { const char* name; const char* distinct; const char* nulls; const char* low; const char* high; };
  const Col cols[] = {
      {"ID", "100", "0", "C102", "C202"},           // 1 and 100 in Oracle's NUMBER form
      {"GRP", "4", "0", "80", "C104"},              // 0 .. 3
      {"NOTE", "90", "10", "6E31", "6E3939"},       // 'n1' .. 'n99' as text sorts
      {"NAME", "1", "0", "6162636465666768696A", "6162636465666768696A"},
  };
  for (const auto& c : cols) {
    const auto r = run(*s_, "select num_distinct, num_nulls, low_value, high_value, "
                            "round(density * num_distinct, 6), num_buckets, sample_size from user_tab_columns "
                            "where table_name = 'T' and column_name = :c", {{"C", Value::text(c.name)}});
    ASSERT_EQ(r.size(), 1u) << c.name;
    EXPECT_EQ(text(r[0][0]), c.distinct) << c.name;
    EXPECT_EQ(text(r[0][1]), c.nulls) << c.name;
    EXPECT_EQ(hex(r[0][2]), c.low) << c.name;
    EXPECT_EQ(hex(r[0][3]), c.high) << c.name;
    EXPECT_EQ(text(r[0][4]), "1") << c.name;  // density 1/NUM_DISTINCT without a histogram
    EXPECT_EQ(text(r[0][5]), "1") << c.name;
    EXPECT_EQ(text(r[0][6]), "100") << c.name;
  }

  struct Ix { const char* name; const char* distinct; const char* leafPerKey; };
  const Ix ixs[] = {{"T_ID", "100", "1"}, {"T_GRP", "4", "1"}};
  for (const auto& ix : ixs) {
    const auto r = run(*s_, "select blevel, leaf_blocks, distinct_keys, num_rows, avg_leaf_blocks_per_key, "
                            "clustering_factor, sample_size, to_char(last_analyzed, 'YYYYMMDD') - "
                            "to_char(sysdate, 'YYYYMMDD') from user_indexes where index_name = :i",
                       {{"I", Value::text(ix.name)}});
    ASSERT_EQ(r.size(), 1u) << ix.name;
    EXPECT_EQ(text(r[0][0]), "0") << ix.name;  // 100 small keys fit the root leaf
    EXPECT_EQ(text(r[0][1]), "1") << ix.name;
    EXPECT_EQ(text(r[0][2]), ix.distinct) << ix.name;
    EXPECT_EQ(text(r[0][3]), "100") << ix.name;
    EXPECT_EQ(text(r[0][4]), ix.leafPerKey) << ix.name;
    // Between the table's blocks and its rows.
    EXPECT_GE(std::atoll(text(r[0][5]).c_str()), num(*s_, "select blocks from user_tables where table_name = 'T'"));
    EXPECT_LE(std::atoll(text(r[0][5]).c_str()), 100) << ix.name;
    EXPECT_EQ(text(r[0][6]), "100") << ix.name;
    EXPECT_EQ(text(r[0][7]), "0") << ix.name;
  }
}

TEST_F(AnalyzeTest, ClusteringFactorAndLevelsFollowTheData) {
  fill(5000);
  run(*s_, "create index t_id on t (id)");
  run(*s_, "create index t_scatter on t (scatter)");
  run(*s_, "analyze table t compute statistics");
  const int64_t blocks = num(*s_, "select blocks from user_tables where table_name = 'T'");
  ASSERT_GT(blocks, 10);
  // Keys in the table's order visit each block once; keys scattered over it come back to a
  // block for nearly every row.
  EXPECT_EQ(num(*s_, "select clustering_factor from user_indexes where index_name = 'T_ID'"), blocks);
  EXPECT_GT(num(*s_, "select clustering_factor from user_indexes where index_name = 'T_SCATTER'"), 5000 / 2);
  // 5000 keys need several leaves under one branch level.
  EXPECT_EQ(scalar(*s_, "select blevel from user_indexes where index_name = 'T_ID'"), "1");
  EXPECT_GT(num(*s_, "select leaf_blocks from user_indexes where index_name = 'T_ID'"), 1);
}

TEST_F(AnalyzeTest, EstimateSamplesAndDeleteStatisticsClears) {
  fill(3000);
  run(*s_, "create index t_grp on t (grp)");
  struct Case { const char* sample; int64_t sampleSize; } cases[] = {
      {"", 1064},                     // Oracle's default sample
      {" sample 10 percent", 300},
      {" sample 200 rows", 200},
      {" sample 60 percent", 3000},   // more than half: the whole table is read
      {" sample 5000 rows", 3000},
  };
  for (const auto& c : cases) {
    run(*s_, std::string("analyze table t estimate statistics") + c.sample);
    EXPECT_EQ(num(*s_, "select sample_size from user_tables where table_name = 'T'"), c.sampleSize) << c.sample;
    const int64_t rows = num(*s_, "select num_rows from user_tables where table_name = 'T'");
    EXPECT_GE(rows, 2700) << c.sample;
    EXPECT_LE(rows, 3300) << c.sample;
    EXPECT_EQ(scalar(*s_, "select distinct_keys from user_indexes where index_name = 'T_GRP'"), "4") << c.sample;
  }
  // FOR clauses gather only what they name.
  run(*s_, "analyze table t delete statistics");
  run(*s_, "analyze table t compute statistics for table for columns grp");
  EXPECT_EQ(scalar(*s_, "select count(*) from user_tab_columns where table_name = 'T' and num_distinct is not null"), "1");
  EXPECT_EQ(scalar(*s_, "select count(*) from user_indexes where table_name = 'T' and last_analyzed is not null"), "0");
  run(*s_, "analyze index t_grp compute statistics");
  EXPECT_EQ(scalar(*s_, "select num_rows from user_indexes where index_name = 'T_GRP'"), "3000");

  run(*s_, "analyze table t delete statistics");
  EXPECT_EQ(scalar(*s_, "select count(*) from user_tables where num_rows is null and blocks is null and "
                        "avg_row_len is null and last_analyzed is null and sample_size is null"), "1");
  EXPECT_EQ(scalar(*s_, "select count(*) from user_tab_columns where num_distinct is not null or last_analyzed is not null"), "0");
  EXPECT_EQ(scalar(*s_, "select count(*) from user_indexes where blevel is not null or num_rows is not null"), "0");
}

TEST_F(AnalyzeTest, AnalyzeRefusesWhatOracleRefuses) {
  fill(10);
  run(*s_, "create index t_grp on t (grp)");
  makeUser("other", "CONNECT");
  run(*s_, "grant select on t to other");
  auto other = logon("OTHER", "OTHER");
  struct Case { osim::Session* s; const char* sql; int code; } cases[] = {
      {s_.get(), "analyze table no_such compute statistics", 942},
      {s_.get(), "analyze index no_such compute statistics", 1418},
      {s_.get(), "analyze table t estimate statistics sample 0 percent", 1493},
      {s_.get(), "analyze table t estimate statistics sample 100 percent", 1493},
      {s_.get(), "analyze table t compute", 1490},
      {s_.get(), "analyze index t_grp validate structure cascade", 1491},
      {s_.get(), "analyze table t compute statistics for columns no_such", 904},
      {other.get(), "analyze table stats.t compute statistics", 1031},  // needs ANALYZE ANY
      {s_.get(), "analyze table t validate structure cascade", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(*c.s, c.sql), c.code) << c.sql;
  auto dba = sys();
  EXPECT_EQ(errorOf(*dba, "analyze table stats.t compute statistics"), 0);
  EXPECT_EQ(scalar(*dba, "select num_rows from dba_tables where owner = 'STATS' and table_name = 'T'"), "10");
}

TEST_F(AnalyzeTest, ValidateStructureFillsThisSessionsIndexStats) {
  fill(100);
  run(*s_, "create index t_grp on t (grp)");
  run(*s_, "create index t_id on t (id)");
  EXPECT_EQ(scalar(*s_, "select count(*) from index_stats"), "0");
  run(*s_, "analyze index t_grp validate structure");
  const auto r = run(*s_, "select name, height, lf_rows, br_rows, distinct_keys, most_repeated_key, rows_per_key, "
                          "del_lf_rows, btree_space - (lf_blks * lf_blk_len + br_blks * br_blk_len), "
                          "pct_used - round(used_space * 100 / btree_space), "
                          "blocks - (select blocks from user_segments where segment_name = 'T_GRP') from index_stats");
  ASSERT_EQ(r.size(), 1u);
  const char* expected[] = {"T_GRP", "1", "100", "0", "4", "25", "25", "0", "0", "0", "0"};
  for (size_t k = 0; k < r[0].size(); ++k) EXPECT_EQ(text(r[0][k]), expected[k]) << k;
  // Only the last structure validated, and only for the session that ran it.
  run(*s_, "analyze index t_id validate structure");
  EXPECT_EQ(scalar(*s_, "select count(*) from index_stats"), "1");
  EXPECT_EQ(scalar(*s_, "select name || ' ' || distinct_keys from index_stats"), "T_ID 100");
  auto dba = sys();
  EXPECT_EQ(scalar(*dba, "select count(*) from sys.index_stats"), "0");
}

}  // namespace
