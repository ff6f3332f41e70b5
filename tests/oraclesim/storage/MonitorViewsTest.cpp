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
