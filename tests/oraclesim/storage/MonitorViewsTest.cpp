// What the instance monitors, the parameter and property windows read from the V$ views, in
// both server versions: shapes, figures that follow the work done, and the times held as text.
#include "../engine/EngineFixture.h"

#include <regex>

using namespace osimtest;
using osim::Value;

namespace {

// Times the views hold as text are 'MM/DD/YY HH24:MI:SS', as the server writes them.
const std::regex kTextTime(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");

class Oracle7Monitors : public EngineTest {
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7Monitors, TimesHeldAsTextAreWrittenOut) {
  auto s = sys();
  EXPECT_TRUE(std::regex_match(scalar(*s, "select created from v$database"), kTextTime));
  run(*s, "alter tablespace users begin backup");
  EXPECT_TRUE(std::regex_match(scalar(*s, "select time from v$backup b, dba_data_files f "
                                          "where b.file# = f.file_id and f.tablespace_name = 'USERS'"),
                               kTextTime));
  run(*s, "alter tablespace users end backup");
}

TEST_F(EngineTest, TransactionStartTimeIsText) {
  auto s = sys();
  run(*s, "create table t1 (n number)");
  run(*s, "insert into t1 values (1)");
  EXPECT_TRUE(std::regex_match(scalar(*s, "select start_time from v$transaction"), kTextTime));
  s->rollback();
}

}  // namespace

namespace {

TEST_F(EngineTest, CurrentStatisticsAreWhatIsThereNow) {
  auto s = sys();
  for (int i = 0; i < 3; ++i) logon("SYSTEM", "MANAGER")->end();
  auto other = sys();
  auto open = other->prepare("select * from dba_users");
  open->execute();
  const std::string both =
      "select (select value from v$sysstat where name = 'logons current') - (select count(*) from v$session), "
      "(select value from v$sysstat where name = 'opened cursors current') - (select count(*) from v$open_cursor), "
      "(select value from v$sesstat t, v$statname n where t.statistic# = n.statistic# and t.sid = " +
      std::to_string(other->sid()) + " and n.name = 'opened cursors current') from dual";
  auto r = run(*s, both);
  EXPECT_EQ(text(r[0][0]), "0");
  EXPECT_EQ(text(r[0][1]), "0");
  EXPECT_EQ(text(r[0][2]), "1");
  EXPECT_EQ(scalar(*s, "select value from v$sysstat where name = 'logons cumulative'"), "5");
}

}  // namespace

namespace {

const char* kDiskReads =
    "select substr(username,1,30) username, a.disk_reads, a.executions, Round((a.disk_reads/decode(a.executions,0,1,"
    "a.executions)),2) exec_ratio, a.command_type, a.sql_text, a.Rows_Processed, a.hash_value, a.address from "
    "v$sqlarea a, dba_users  b where a.parsing_user_id  = b.user_id and a.disk_reads >= :disk_reads order by "
    "a.disk_reads desc";

Rows diskReads(osim::Session& s, const std::string& threshold) {
  return run(s, kDiskReads, {{"DISK_READS", threshold.empty() ? Value() : Value::text(threshold)}});
}

TEST_F(EngineTest, SharedSqlAreaCountsEachStatementsWork) {
  auto s = sys();
  run(*s, "create table many (n number)");
  const std::string fill = "insert into many select level from dual connect by level <= 2000";
  EXPECT_EQ(run(*s, fill).size(), 0u);
  const std::string scan = "select n from many";
  EXPECT_EQ(run(*s, scan).size(), 2000u);
  run(*s, "select * from dual");  // another call writes the finished fetch back

  auto figures = [&](const std::string& sql) {
    auto r = run(*s, "select executions, rows_processed, buffer_gets, disk_reads from v$sqlarea where sql_text = :t",
                 {{"T", Value::text(sql)}});
    EXPECT_EQ(r.size(), 1u) << sql;
    std::vector<int64_t> out;
    for (auto& v : r.at(0)) out.push_back(std::stoll(text(v)));
    return out;
  };
  auto f = figures(fill);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 2000);
  EXPECT_GE(f[2], 2000);
  EXPECT_GE(f[3], 100);
  auto q = figures(scan);
  EXPECT_EQ(q[1], 2000);
  EXPECT_GT(q[2], 0);
  EXPECT_LE(q[3], q[2]);
  // Running it again adds to the same entry.
  run(*s, scan);
  run(*s, "select * from dual");
  auto again = figures(scan);
  EXPECT_EQ(again[0], 2);
  EXPECT_EQ(again[1], 4000);
  EXPECT_GT(again[2], q[2]);
}

TEST_F(EngineTest, DiskReadsThresholdIsInclusiveAndConvertsItsText) {
  auto s = sys();
  auto r = diskReads(*s, "1000");
  ASSERT_GE(r.size(), 2u);
  EXPECT_GE(std::stoll(text(r[0][1])), 10000) << "the nightly report comes first";
  EXPECT_EQ(text(r.back()[1]), "1000") << "exactly the threshold is listed, 999 is not";

  // A statement parsed and never run: its disk reads per execution count it as run once.
  bool sawUnrun = false;
  for (auto& row : diskReads(*s, "0")) {
    if (text(row[2]) != "0") continue;
    sawUnrun = true;
    EXPECT_EQ(text(row[3]), text(row[1]));
  }
  EXPECT_TRUE(sawUnrun);
  EXPECT_GT(diskReads(*s, "0").size(), diskReads(*s, "1000").size());
  EXPECT_TRUE(diskReads(*s, "").empty());
  EXPECT_EQ(errorOf(*s, kDiskReads, {{"DISK_READS", Value::text("abc")}}), 1722);

  // Every entry has its text in pieces.
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea a where not exists (select 1 from v$sqltext t "
                       "where t.address = a.address and t.hash_value = a.hash_value)"),
            "0");
}

}  // namespace
