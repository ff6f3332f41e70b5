// The simulator's settable clock, and the seeded redo history made at awkward hours: one timeline
// that ends now, whatever the time of day or the date.
#include "../engine/EngineFixture.h"
#include "seed/Seed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using osimtest::scalar;

// Restores the real clock (or the one ORACLESIM_NOW chose) when a test is done.
struct ClockGuard {
  ~ClockGuard() {
    const char* env = std::getenv("ORACLESIM_NOW");
    osim::setClock(env ? env : "");
  }
};

// A seeded demo database made while the clock reads WHEN.
class DemoAt {
public:
  explicit DemoAt(const std::string& when) {
    EXPECT_TRUE(osim::setClock(when)) << when;
    std::string pattern = (fs::temp_directory_path() / "osim-clock-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string path = dir_ + "/demo.db";
    osim::createDatabase(path, osim::CreateOptions{});
    db_ = osim::openFile(path);
    std::ostringstream log;
    osimseed::load(*db_, log);
    osim::LogonInfo info;
    info.user = "SYSTEM";
    info.password = "MANAGER";
    info.program = "clocktest";
    session_ = db_->logon(info);
  }
  ~DemoAt() {
    session_.reset();
    db_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  osim::Session& s() { return *session_; }

private:
  std::string dir_;
  std::shared_ptr<osim::Database> db_;
  std::unique_ptr<osim::Session> session_;
};

// Every log the instance knows, finished or not, by sequence: the history and the groups.
const char* kTimeline =
    "(select sequence#, first_time from v$log_history union select sequence#, first_time from v$log)";

void expectOneTimeline(osim::Session& s) {
  EXPECT_EQ(scalar(s, std::string("select count(*) from ") + kTimeline + " a, " + kTimeline +
                          " b where b.sequence# = a.sequence# + 1 and b.first_time < a.first_time"),
            "0");
  EXPECT_EQ(scalar(s, std::string("select count(*) from ") + kTimeline + " where first_time > sysdate"), "0");
  // The current group is the last log begun; the history ends before it.
  EXPECT_EQ(scalar(s, "select count(*) from v$log_history h, v$log l where l.status = 'CURRENT' "
                      "and h.first_time > l.first_time"),
            "0");
}

TEST(Clock, SetTimesAreRefusedUnlessTheyExist) {
  ClockGuard guard;
  for (const char* bad : {"2027-02-29 00:10:00", "2028-13-01 00:00:00", "2028-01-01 24:00:00", "midnight",
                          "2028-01-01", "2028-01-01 00:00:00x"})
    EXPECT_FALSE(osim::setClock(bad)) << bad;
  EXPECT_TRUE(osim::setClock("2028-02-29 23:59"));
}

class ClockAt : public osimtest::EngineTest {};

TEST_F(ClockAt, SysdateRunsOnFromTheSetTime) {
  ClockGuard guard;
  ASSERT_TRUE(osim::setClock("2028-02-29 23:59:58"));
  auto s = sys();
  const std::string t = scalar(*s, "select to_char(sysdate, 'YYYY-MM-DD HH24:MI') from dual");
  EXPECT_EQ(t, "2028-02-29 23:59");
  // The clock keeps running: three seconds on it is the first of March.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_EQ(scalar(*s, "select to_char(sysdate, 'YYYY-MM-DD') from dual"), "2028-03-01");
}

// Made ten minutes after midnight (the groups' times then fall on the day before, the history's
// hours run up to it), on a leap day, on the last day of a year and just after it.
TEST(SeededRedo, OneTimelineEndingNowAtAnyHour) {
  ClockGuard guard;
  for (const char* when : {"2028-02-29 00:10:00", "2026-12-31 23:50:00", "2027-01-01 00:10:00", "2027-03-01 00:00:30"}) {
    SCOPED_TRACE(when);
    DemoAt demo(when);
    expectOneTimeline(demo.s());
    // Four weeks of history up to the day made; the current group began now.
    EXPECT_EQ(scalar(demo.s(), "select count(distinct trunc(first_time)) from v$log_history "
                               "where first_time >= trunc(sysdate) - 28"),
              scalar(demo.s(), "select count(distinct trunc(first_time)) from v$log_history"));
    EXPECT_GE(std::stoi(scalar(demo.s(), "select count(distinct trunc(first_time)) from v$log_history")), 28);
    // (the seeding itself may take a while on a loaded machine)
    EXPECT_EQ(scalar(demo.s(), "select count(*) from v$log where status = 'CURRENT' "
                               "and first_time > sysdate - 10/1440"),
              "1");
    // A switch made now continues the same timeline.
    osimtest::run(demo.s(), "alter system switch logfile");
    expectOneTimeline(demo.s());
  }
}

}  // namespace
