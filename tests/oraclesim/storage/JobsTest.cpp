// DBMS_JOB through blocks with out-binds, and the queue running, failing and breaking jobs.
#include "../engine/EngineFixture.h"
#include "engine/SessionImpl.h"
#include "engine/JobQueue.h"
#include "plsql/DbmsJob.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace osimtest;
using osim::Value;

namespace {

// Changes the file directly, as an init.ora edit or a crashed process would leave it.
void execOnFile(const std::string& path, const std::string& sql) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &c), SQLITE_OK);
  sqlite3_busy_timeout(c, 5000);
  EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
  sqlite3_close(c);
}

// One number read from the file directly: what the server keeps that no view shows.
int64_t countOnFile(const std::string& path, const std::string& sql) {
  sqlite3* c = nullptr;
  int64_t n = -1;
  if (sqlite3_open(path.c_str(), &c) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return n;
}

void setParameter(const std::string& path, const std::string& name, const std::string& value) {
  execOnFile(path, "UPDATE OSIM_PARAMETER SET VALUE = '" + value + "' WHERE NAME = '" + name + "'");
}

int64_t submit(osim::Session& s, const std::string& what, const std::string& interval) {
  auto st = s.prepare("begin Sys.Dbms_job.submit(:job, :what, sysdate, :interval); end;");
  st->bind("JOB", Value());
  st->bind("WHAT", Value::text(what));
  st->bind("INTERVAL", Value::text(interval));
  st->execute();
  return std::stoll(text(st->boundValue("JOB")));
}

std::string job(osim::Session& s, int64_t n, const std::string& col) {
  return scalar(s, "select " + col + " from dba_jobs where job = " + std::to_string(n));
}

TEST_F(EngineTest, JobsRunFailAndBreak) {
  makeUser("jobber", "connect, resource");
  auto u = logon("JOBBER", "JOBBER");
  auto s = sys();  // reads DBA_JOBS
  run(*u, "create table jt (n number)");
  const int64_t good = submit(*u, "insert into jt values (1);", "sysdate + 1");
  const int64_t bad = submit(*u, "insert into no_such_table values (1);", "sysdate + 1/24");
  EXPECT_GT(bad, good);
  EXPECT_EQ(job(*s, good, "log_user || '/' || schema_user || '/' || broken || '/' || failures"), "JOBBER/JOBBER/N/0");
  EXPECT_EQ(job(*s, good, "what"), "insert into jt values (1);");

  run(*u, "begin dbms_job.run(" + std::to_string(good) + "); end;");
  EXPECT_EQ(scalar(*u, "select count(*) from jt"), "1");
  EXPECT_EQ(job(*s, good, "case when last_date is not null and next_date > sysdate + 0.9 then 'ok' end"), "ok");

  EXPECT_EQ(errorOf(*u, "begin dbms_job.run(" + std::to_string(bad) + "); end;"), 12011);
  EXPECT_EQ(job(*s, bad, "failures"), "1");
  EXPECT_EQ(job(*s, bad, "broken"), "N");
  for (int i = 0; i < 15; ++i) errorOf(*u, "begin dbms_job.run(" + std::to_string(bad) + "); end;");
  EXPECT_EQ(job(*s, bad, "failures"), "16");
  EXPECT_EQ(job(*s, bad, "broken || to_char(next_date, ' MM/DD/YYYY HH24:MI:SS')"), "Y 01/01/4000 00:00:00");
  run(*u, "begin dbms_job.broken(" + std::to_string(bad) + ", false); end;");
  EXPECT_EQ(job(*s, bad, "broken"), "N");

  // CHANGE leaves what a null argument names; WHAT, INTERVAL and REMOVE.
  run(*u, "begin dbms_job.change(" + std::to_string(good) + ", null, null, 'sysdate + 7'); end;");
  EXPECT_EQ(job(*s, good, "interval || ' ' || what"), "sysdate + 7 insert into jt values (1);");
  run(*u, "begin dbms_job.what(" + std::to_string(bad) + ", 'insert into jt values (2);'); end;");
  run(*u, "begin dbms_job.run(" + std::to_string(bad) + "); end;");
  EXPECT_EQ(job(*s, bad, "failures"), "0");

  for (auto& [sql, code] : std::vector<std::pair<std::string, int>>{
           {"begin dbms_job.remove(" + std::to_string(good) + "); end;", 23421},  // someone else's
           {"begin dbms_job.run(999); end;", 23421},
           {"declare j number; begin dbms_job.submit(j, 'null;', sysdate, 'sysdate - 1'); end;", 23420}})
    EXPECT_EQ(errorOf(*s, sql), code) << sql;
  run(*u, "begin dbms_job.remove(" + std::to_string(good) + "); end;");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs where job = " + std::to_string(good)), "0");
}

TEST_F(EngineTest, TheQueueRunsDueJobsOnly) {
  auto s = sys();
  run(*s, "create table qt (n number)");
  const int64_t once = submit(*s, "insert into qt values (1);", "null");
  const int64_t later = submit(*s, "insert into qt values (2);", "sysdate + 1");
  run(*s, "begin dbms_job.next_date(" + std::to_string(later) + ", sysdate + 1); end;");
  auto db = std::dynamic_pointer_cast<osim::DatabaseImpl>(db_);
  ASSERT_TRUE(db);
  EXPECT_EQ(osim::wakeJobQueue(db), 1);
  EXPECT_EQ(scalar(*s, "select sum(n) from qt"), "1");
  // A job without an interval leaves the queue after its run.
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs where job = " + std::to_string(once)), "0");
  EXPECT_EQ(osim::wakeJobQueue(db), 0);
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs_running"), "0");
  // No queue processes, no runs.
  run(*s, "begin dbms_job.next_date(" + std::to_string(later) + ", sysdate - 1); end;");
  setParameter(path_, "job_queue_processes", "0");
  EXPECT_EQ(osim::wakeJobQueue(db), 0);
  EXPECT_EQ(scalar(*s, "select sum(n) from qt"), "1");
}

// The interval is evaluated as the job starts, so a run's length does not push later runs back;
// a job that outlasts its interval stays in the queue, due again as soon as it ends.
TEST_F(EngineTest, TheNextDateCountsFromTheStartOfTheRun) {
  auto s = sys();
  for (auto& [interval, want] : std::vector<std::pair<std::string, std::string>>{
           {"sysdate + 1/24", "3600"}, {"sysdate + 1/86400", "due"}}) {
    const int64_t j = submit(*s, "dbms_lock.sleep(1.2);", interval);
    run(*s, "begin dbms_job.run(" + std::to_string(j) + "); end;");
    EXPECT_EQ(job(*s, j, "case when next_date <= sysdate then 'due' else to_char(round((next_date - last_date) * 86400)) end"),
              want) << interval;
  }
}

// A failed job is retried after 1, 2, 4 ... minutes, until that wait passes its own interval;
// from then on it is retried at the interval. A job without one keeps doubling.
TEST_F(EngineTest, FailedJobsRetrySoonerThanTheirIntervalOnly) {
  auto s = sys();
  for (auto& [interval, want] : std::vector<std::pair<std::string, std::string>>{
           {"sysdate + 3/1440", "1 2 3 3"}, {"null", "1 2 4 8"}}) {
    const int64_t j = submit(*s, "insert into no_such_table values (1);", interval);
    std::string waits;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(errorOf(*s, "begin dbms_job.run(" + std::to_string(j) + "); end;"), 12011);
      waits += (i ? " " : "") + job(*s, j, "round((next_date - sysdate) * 1440)");
    }
    EXPECT_EQ(waits, want) << interval;
  }
}

// A job whose user was dropped stays in the queue; each time it is due the queue fails to log
// on for it, and counts the failure like any other, so it ends up broken instead of overdue.
TEST_F(EngineTest, AJobOfADroppedUserFailsUntilItBreaks) {
  auto db = std::dynamic_pointer_cast<osim::DatabaseImpl>(db_);
  ASSERT_TRUE(db);
  makeUser("gone", "connect, resource");
  int64_t j = 0;
  {
    auto u = logon("GONE", "GONE");
    j = submit(*u, "null;", "sysdate + 1");
  }
  auto s = sys();
  run(*s, "drop user gone cascade");
  EXPECT_EQ(osim::wakeJobQueue(db), 1);
  EXPECT_EQ(job(*s, j, "failures || '/' || broken || '/' || case when next_date > sysdate then 'later' end"),
            "1/N/later");
  // The sixteenth failure breaks it.
  execOnFile(path_, "update osim_job set failures = 15, next_date = next_date - 1 where job = " + std::to_string(j));
  EXPECT_EQ(osim::wakeJobQueue(db), 1);
  EXPECT_EQ(job(*s, j, "failures || '/' || broken"), "16/Y");
}

// The queue lists the due jobs, then runs them one by one: a job that an earlier one broke or
// put off in between is not run (a broken job's run would also clear its BROKEN flag).
TEST_F(EngineTest, TheQueueSkipsAJobThatStoppedBeingDueSinceItWasListed) {
  auto db = std::dynamic_pointer_cast<osim::DatabaseImpl>(db_);
  ASSERT_TRUE(db);
  auto s = sys();
  run(*s, "create table lt (n number)");
  for (const std::string call : {"broken(%d, true)", "next_date(%d, sysdate + 1)"}) {
    run(*s, "delete from lt");
    const int64_t first = submit(*s, "null;", "sysdate + 1");
    const int64_t second = submit(*s, "insert into lt values (1);", "sysdate + 1");
    std::string what = "dbms_job." + call + ";";
    what.replace(what.find("%d"), 2, std::to_string(second));
    run(*s, "begin dbms_job.what(" + std::to_string(first) + ", '" + what + "'); end;");
    EXPECT_EQ(osim::wakeJobQueue(db), 1) << call;
    EXPECT_EQ(scalar(*s, "select count(*) from lt"), "0") << call;
    EXPECT_EQ(job(*s, second, "broken || nvl(to_char(last_date), '-')"),
              call.rfind("broken", 0) == 0 ? "Y-" : "N-") << call;
    run(*s, "begin dbms_job.remove(" + std::to_string(first) + "); dbms_job.remove(" + std::to_string(second) +
                "); end;");
  }
}

}  // namespace

namespace {

TEST_F(EngineTest, TheQueueProcessRunsJobsInASessionOfTheirOwn) {
  auto s = sys();
  run(*s, "create table seen (sid number, jobs number)");
  const int64_t j = submit(*s, "insert into seen select sid, job from dba_jobs_running;", "sysdate + 1");
  auto db = std::dynamic_pointer_cast<osim::DatabaseImpl>(db_);
  ASSERT_TRUE(db);
  EXPECT_EQ(osim::wakeJobQueue(db), 1);
  // While it ran, DBA_JOBS_RUNNING named it, in a session that is not ours and is gone now.
  auto rows = run(*s, "select sid, jobs from seen");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::stoll(text(rows[0][1])), j);
  EXPECT_NE(std::stoll(text(rows[0][0])), s->sid());
  EXPECT_EQ(scalar(*s, "select count(*) from v$session where sid = " + text(rows[0][0])), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs_running"), "0");
  EXPECT_EQ(job(*s, j, "case when last_date is not null and next_date > sysdate then 'ran' end"), "ran");
  EXPECT_EQ(osim::wakeJobQueue(db), 0);  // not due again before its next date
}

TEST_F(EngineTest, AFileFromAnOlderSimulatorIsUpgradedWhenOpened) {
  db_.reset();
  execOnFile(path_, "ALTER TABLE OSIM_JOB DROP COLUMN REMOVED; "
                    "UPDATE OSIM_META SET VALUE = '1' WHERE KEY = 'schema_version'");
  db_ = osim::openFile(path_);
  auto s = sys();
  const int64_t j = submit(*s, "null;", "sysdate + 1");
  run(*s, "begin dbms_job.remove(" + std::to_string(j) + "); end;");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs"), "0");
}

// A user table of the layouts before: four indexes of the server's own, one of them on the
// ROWID expression, and rows numbered in the order they came. Opening the file drops the
// indexes and renumbers the rows; the table works on as before.
TEST_F(EngineTest, AFileOfTheLayoutBeforeKeepsOnlyTheIndexesInUse) {
  {
    auto s = sys();
    run(*s, "create table kept (n number)");
    run(*s, "insert into kept values (1)");
    run(*s, "insert into kept values (2)");
    s->end();
  }
  db_.reset();
  const std::string t = "T" + std::to_string(countOnFile(path_, "select obj from osim_obj where name = 'KEPT'"));
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &c), SQLITE_OK);
    // stands in for the server's ROWID function, which the old index was built on
    sqlite3_create_function_v2(c, "osim_rowid", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                                 sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) * 1000000 +
                                                               sqlite3_value_int64(argv[1]));
                               }, nullptr, nullptr, nullptr);
    // Then user tables were in the database file itself.
    std::string file;
    for (int n = 0; n < 8 && file.empty(); ++n)
      if (countOnFile(path_ + "-b" + std::to_string(n), "select count(*) from sqlite_master where name = '" + t + "'") > 0)
        file = path_ + "-b" + std::to_string(n);
    ASSERT_FALSE(file.empty());
    const std::string back = "ATTACH '" + file + "' AS b; CREATE TABLE main." + t +
                             "(XR INTEGER NOT NULL, XC INTEGER NOT NULL DEFAULT 0, XD INTEGER, XL INTEGER, C1 NUMERIC); "
                             "INSERT INTO main." + t + " SELECT * FROM b." + t + "; DROP TABLE b." + t + "; DETACH b";
    EXPECT_EQ(sqlite3_exec(c, back.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
    const std::string old = "CREATE INDEX " + t + "_RID ON " + t + "(osim_rowid(1, XR)); CREATE INDEX " + t +
                            "_XC ON " + t + "(XC) WHERE XC <> 0; CREATE INDEX " + t + "_XD ON " + t +
                            "(XD) WHERE XD IS NOT NULL; CREATE INDEX " + t + "_XR ON " + t + "(XR); UPDATE " + t +
                            " SET rowid = XR + 1000; UPDATE OSIM_META SET VALUE = '7' WHERE KEY = 'schema_version'";
    EXPECT_EQ(sqlite3_exec(c, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
    sqlite3_close(c);
  }
  db_ = osim::openFile(path_);
  auto s = sys();
  // Neither in the database file nor in the file its tables went to.
  for (int n = -1; n < 8; ++n)
    EXPECT_EQ(countOnFile(path_ + (n >= 0 ? "-b" + std::to_string(n) : std::string()),
                          "select count(*) from sqlite_master where type = 'index' and tbl_name = '" + t + "'"),
              0) << n;
  const Value second = Value::text(scalar(*s, "select rowid from kept where n = 2"));
  run(*s, "update kept set n = 20 where rowid = :r", {{"R", second}});
  run(*s, "savepoint one");
  run(*s, "delete from kept where n = 1");
  run(*s, "rollback to savepoint one");
  s->commit();
  auto other = sys();
  EXPECT_EQ(scalar(*other, "select sum(n) from kept"), "21");
  EXPECT_EQ(scalar(*other, "select n from kept where rowid = :r", {{"R", second}}), "20");
}

TEST_F(EngineTest, AJobLeftRunningByASessionIsFreedWhenItEnds) {
  auto s = sys();
  auto other = sys();
  const int64_t j = submit(*s, "null;", "sysdate + 1");
  execOnFile(path_, "update osim_job set run_sid = " + std::to_string(other->sid()) +
                        ", this_date = 2460000 where job = " + std::to_string(j));
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs_running"), "1");
  other->end();
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs_running"), "0");
  EXPECT_EQ(job(*s, j, "nvl(to_char(this_date), 'free')"), "free");

  // One removed while that session ran it is gone with the session, not kept out of sight.
  auto third = sys();
  execOnFile(path_, "update osim_job set run_sid = " + std::to_string(third->sid()) +
                        ", this_date = 2460000 where job = " + std::to_string(j));
  run(*s, "begin dbms_job.remove(" + std::to_string(j) + "); end;");
  third->end();
  EXPECT_EQ(countOnFile(path_, "select count(*) from osim_job where job = " + std::to_string(j)), 0);
}

TEST_F(EngineTest, QueueProcessesOfAllProcessesShareTheLimit) {
  auto s = sys();
  auto snp = sys();  // stands for another process's queue process, running a job
  run(*s, "create table lim (n number)");
  const int64_t busy = submit(*s, "insert into lim values (1);", "sysdate + 1");
  submit(*s, "insert into lim values (2);", "sysdate + 1");
  setParameter(path_, "job_queue_processes", "1");
  execOnFile(path_, "update osim_session set program = 'oracle@far (SNP0)' where sid = " + std::to_string(snp->sid()) +
                        "; update osim_job set run_sid = " + std::to_string(snp->sid()) +
                        " where job = " + std::to_string(busy));
  auto db = std::dynamic_pointer_cast<osim::DatabaseImpl>(db_);
  EXPECT_EQ(osim::wakeJobQueue(db), 0);  // the one queue process there may be is busy
  snp->end();
  EXPECT_EQ(osim::wakeJobQueue(db), 2);  // freed: both run, one after the other
  EXPECT_EQ(scalar(*s, "select sum(n) from lim"), "3");
}

// Polls SQL on S until it returns WANT or about 20 seconds pass; returns the last answer.
std::string waitFor(osim::Session& s, const std::string& sql, const std::string& want) {
  std::string got;
  for (int i = 0; i < 400; ++i) {
    got = scalar(s, sql);
    if (got == want) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return got;
}

class BackgroundQueue : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    setParameter(path_, "job_queue_interval", "1");
  }
  void TearDown() override {
    osim::stopJobQueues();
    EngineTest::TearDown();
  }
};

TEST_F(BackgroundQueue, DueJobsRunWithoutALogonTwoAtATime) {
  auto s = sys();
  run(*s, "create table bg (n number)");
  const int64_t a = submit(*s, "dbms_lock.sleep(1.5); insert into bg values (1);", "sysdate + 1");
  const int64_t b = submit(*s, "dbms_lock.sleep(1.5); insert into bg values (2);", "sysdate + 1");
  // Both run at once, each in a queue process of its own, while nobody logs on.
  EXPECT_EQ(waitFor(*s, "select count(*) from dba_jobs_running", "2"), "2");
  auto running = run(*s, "select s.program, r.job from dba_jobs_running r, v$session s "
                         "where s.sid = r.sid order by s.program");
  ASSERT_EQ(running.size(), 2u);
  EXPECT_NE(text(running[0][0]).find("(SNP0)"), std::string::npos) << text(running[0][0]);
  EXPECT_NE(text(running[1][0]).find("(SNP1)"), std::string::npos) << text(running[1][0]);
  // Removed while it runs: gone from the queue, still running, as the outer join of the
  // running-jobs list shows.
  run(*s, "begin dbms_job.remove(" + std::to_string(b) + "); end;");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs where job = " + std::to_string(b)), "0");
  auto outer = run(*s, "SELECT A.LOG_USER, B.JOB FROM DBA_JOBS_RUNNING B, DBA_JOBS A WHERE b.JOB = a.JOB (+) "
                       "ORDER BY B.JOB");
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(text(outer[0][0]), "SYSTEM");
  EXPECT_EQ(text(outer[1][0]), "");
  EXPECT_EQ(std::stoll(text(outer[1][1])), b);
  EXPECT_EQ(waitFor(*s, "select count(*) from dba_jobs_running", "0"), "0");
  EXPECT_EQ(scalar(*s, "select sum(n) from bg"), "3");
  EXPECT_EQ(job(*s, a, "case when last_date is not null and failures = 0 and next_date > sysdate then 'ok' end"), "ok");
  EXPECT_EQ(errorOf(*s, "begin dbms_job.run(" + std::to_string(b) + "); end;"), 23421);
}

TEST_F(BackgroundQueue, RunWaitsForTheQueueAndStopHandsJobsBack) {
  makeUser("jobber", "connect, resource");
  auto u = logon("JOBBER", "JOBBER");
  auto s = sys();
  run(*u, "create table rt (n number)");
  const int64_t j = submit(*u, "dbms_lock.sleep(1); insert into rt values (1);", "sysdate + 1");
  EXPECT_EQ(waitFor(*s, "select count(*) from dba_jobs_running where job = " + std::to_string(j), "1"), "1");
  // The owner's own run waits for the queue's, then runs it again.
  run(*u, "begin dbms_job.run(" + std::to_string(j) + "); end;");
  EXPECT_EQ(scalar(*u, "select count(*) from rt"), "2");

  // A claim left by a session that is gone holds nothing.
  execOnFile(path_, "update osim_job set run_sid = 999 where job = " + std::to_string(j));
  run(*u, "begin dbms_job.run(" + std::to_string(j) + "); end;");
  EXPECT_EQ(scalar(*u, "select count(*) from rt"), "3");

  // Stopping the queue interrupts a long job and leaves its failures alone.
  run(*u, "begin dbms_job.what(" + std::to_string(j) + ", 'dbms_lock.sleep(600);'); end;");
  run(*u, "begin dbms_job.next_date(" + std::to_string(j) + ", sysdate); end;");
  EXPECT_EQ(waitFor(*s, "select count(*) from dba_jobs_running where job = " + std::to_string(j), "1"), "1");
  osim::stopJobQueues();
  EXPECT_EQ(job(*s, j, "failures || '/' || broken || '/' || nvl(to_char(this_date), 'none')"), "0/N/none");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs_running"), "0");

  // A job removed while it ran is not handed back: it is gone.
  run(*u, "begin dbms_job.next_date(" + std::to_string(j) + ", sysdate); end;");
  auto again = sys();  // a logon starts the stopped queue again
  EXPECT_EQ(waitFor(*s, "select count(*) from dba_jobs_running where job = " + std::to_string(j), "1"), "1");
  run(*u, "begin dbms_job.remove(" + std::to_string(j) + "); end;");
  osim::stopJobQueues();
  EXPECT_EQ(countOnFile(path_, "select count(*) from osim_job where job = " + std::to_string(j)), 0);
}

}  // namespace
