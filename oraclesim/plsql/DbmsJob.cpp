// DBMS_JOB: the job queue's rows (OSIM_JOB), the routines that change them, and running a
// job's PL/SQL with the bookkeeping a real queue does (LAST_DATE, NEXT_DATE from the interval,
// FAILURES, broken after 16 failures).
#include "plsql/DbmsJob.h"
#include "plsql/Interpreter.h"

#include "catalog/Resolve.h"
#include "host/SessionHost.h"
#include "sql/Functions.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace osim {

namespace {

// 01/01/4000 00:00:00, the NEXT_DATE of a broken job.
const double kNever = 3182029.5;

double num(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer: return double(v.i);
    case Value::Kind::Real: return v.d;
    case Value::Kind::Text: return std::atof(v.s.c_str());
    default: return 0;
  }
}

std::string str(const Value& v) {
  if (v.kind == Value::Kind::Text) return v.s;
  if (v.kind == Value::Kind::Integer) return std::to_string(v.i);
  if (v.kind == Value::Kind::Real) { char b[64]; std::snprintf(b, sizeof b, "%.15g", v.d); return b; }
  return {};
}

bool isTrue(const Value& v) {
  if (v.kind == Value::Kind::Text) return v.s == "TRUE" || v.s == "1";
  return num(v) != 0;
}

// NULL, '' and the absent argument are all "not given".
bool given(const std::vector<Value>& args, size_t i) {
  return i < args.size() && !args[i].isNull() && !(args[i].kind == Value::Kind::Text && args[i].s.empty());
}

[[noreturn]] void fail(int code, const std::string& text) {
  char head[16];
  std::snprintf(head, sizeof head, "ORA-%05d: ", code);
  throw OraError(code, head + text);
}

// A date argument as a julian day: a DATE, or text in the session's default format.
double julianOf(SessionHost& s, const Value& v) {
  if (v.kind == Value::Kind::Date) return sql::dateToJulian(v.date);
  if (v.kind == Value::Kind::Real || v.kind == Value::Kind::Integer) return num(v);
  return evalDate(s, "TO_DATE(" + sqlLiteral(str(v)) + ")");
}

void requireOwnJob(SessionHost& s, int64_t job) {
  Stmt q(s.conn, "SELECT COUNT(*) FROM OSIM_JOB WHERE JOB = ? AND LOG_USER = ? AND REMOVED = 0");
  q.bind(1, job).bind(2, s.user);
  q.step();
  if (q.i64(0) == 0) fail(23421, "job number " + std::to_string(job) + " is not a job in the job queue");
}

// NEXT_DATE from INTERVAL, evaluated now; nullopt for 'null'. ORA-23420 when not in the future.
std::optional<double> nextFromInterval(SessionHost& s, const std::string& interval, double now) {
  std::string t = interval;
  while (!t.empty() && (t.back() == ' ' || t.back() == ';')) t.pop_back();
  if (t.empty() || t == "null" || t == "NULL" || t == "Null") return std::nullopt;
  double next = 0;
  try {
    next = evalDate(s, t);
  } catch (const OraError&) {
    fail(23420, "interval must evaluate to a time in the future");
  }
  if (next <= now) fail(23420, "interval must evaluate to a time in the future");
  return next;
}

void checkWhat(const std::string& what) {
  std::string t = what;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
  if (t.empty() || t.back() != ';')
    fail(6550, "line 1, column " + std::to_string(t.size() + 1) +
                   ":\nPLS-00103: Encountered the symbol \"END\" when expecting one of the following:\n");
  auto block = sql::parseStatement("BEGIN " + what + " END;");
  if (!block || block->kind != sql::StmtKind::PlsqlBlock) fail(6550, "job text is not a PL/SQL statement");
}

}  // namespace

double evalDate(SessionHost& s, const std::string& expr) {
  auto st = sql::parseStatement("SELECT " + expr + " FROM DUAL");
  if (!st || st->kind != sql::StmtKind::Select) oraFail(936);
  CatalogImpl cat(s, s.conn);
  auto q = sql::compileQuery(static_cast<const sql::SelectStmt&>(*st), cat);
  if (q.columns.size() != 1 || !q.binds.empty()) oraFail(932);
  Stmt run(s.conn, q.sql);
  bindEngineParams(run.get(), s);
  if (!run.step() || run.isNull(0)) oraFail(1841);
  Value v = sql::columnValue(run.get(), 0, q.columns[0].type);
  if (v.kind == Value::Kind::Date) return sql::dateToJulian(v.date);
  if (v.kind == Value::Kind::Real || v.kind == Value::Kind::Integer) return num(v);
  oraFail(932);
}

void createJobSchema(sqlite3* db) {
  execSql(db, "CREATE TABLE OSIM_JOB(JOB INTEGER PRIMARY KEY, LOG_USER TEXT NOT NULL, PRIV_USER TEXT NOT NULL, "
              "SCHEMA_USER TEXT NOT NULL, LAST_DATE REAL, THIS_DATE REAL, NEXT_DATE REAL NOT NULL, "
              "TOTAL_TIME INTEGER NOT NULL DEFAULT 0, BROKEN INTEGER NOT NULL DEFAULT 0, INTERVAL TEXT NOT NULL, "
              "FAILURES INTEGER, WHAT TEXT NOT NULL, RUN_SID INTEGER, REMOVED INTEGER NOT NULL DEFAULT 0);"
              "INSERT OR IGNORE INTO OSIM_COUNTER(NAME, VALUE) VALUES('job', 0)");
}

namespace {

// One failed run of JOB: retries back off as the queue's do, 1, 2, 4 ... minutes, but never past
// the job's own next date (NEXT, when it has one); broken after 16 failures. WHERE narrows the
// update further.
void recordFailure(sqlite3* c, int64_t job, int64_t secs, std::optional<double> next, const std::string& where) {
  Stmt u(c, "UPDATE OSIM_JOB SET THIS_DATE = NULL, RUN_SID = NULL, FAILURES = COALESCE(FAILURES, 0) + 1, "
            "TOTAL_TIME = TOTAL_TIME + ?1, "
            "BROKEN = CASE WHEN COALESCE(FAILURES, 0) + 1 >= 16 THEN 1 ELSE BROKEN END, "
            "NEXT_DATE = CASE WHEN COALESCE(FAILURES, 0) + 1 >= 16 THEN ?2 "
            "ELSE MIN(COALESCE(?5, 1e9), ?3 + (1 << MIN(COALESCE(FAILURES, 0), 10)) / 1440.0) END WHERE JOB = ?4" +
                where);
  u.bind(1, secs).bind(2, kNever).bind(3, nowJulian()).bind(4, job);
  if (next) u.bind(5, std::max(*next, nowJulian())); else u.bindNull(5);
  u.exec();
}

}  // namespace

bool failUnstartedJob(sqlite3* c, int64_t job) {
  WriteTxn w(c);
  recordFailure(c, job, 0, std::nullopt, " AND RUN_SID IS NULL AND BROKEN = 0 AND REMOVED = 0 AND NEXT_DATE <= ?3");
  const bool failed = sqlite3_changes(c) == 1;
  w.commit();
  return failed;
}

JobOutcome runJob(SessionHost& s, int64_t job, const std::atomic<bool>* abandon, bool onlyIfDue) {
  std::string what, interval;
  {
    Stmt q(s.conn, "SELECT WHAT, INTERVAL FROM OSIM_JOB WHERE JOB = ? AND REMOVED = 0");
    q.bind(1, job);
    if (!q.step()) return JobOutcome::Failed;
    what = q.text(0);
    interval = q.text(1);
  }
  const double start = nowJulian();
  {
    // A claim left by a session that is gone (its process died) does not hold the job. The
    // queue claims only what is still due: it may have been broken or put off since it was listed;
    // and only while fewer than job_queue_processes jobs run in queue sessions of any process.
    WriteTxn w(s.conn);
    Stmt u(s.conn, "UPDATE OSIM_JOB SET THIS_DATE = ?1, RUN_SID = ?2 WHERE JOB = ?3 AND REMOVED = 0 AND (RUN_SID IS NULL "
                   "OR NOT EXISTS (SELECT 1 FROM OSIM_SESSION WHERE SID = OSIM_JOB.RUN_SID)) "
                   "AND (?4 = 0 OR (BROKEN = 0 AND NEXT_DATE <= ?1 AND "
                   "(SELECT COUNT(*) FROM OSIM_JOB R JOIN OSIM_SESSION S ON S.SID = R.RUN_SID "
                   "WHERE S.PROGRAM LIKE '%(SNP%)') < "
                   "(SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'job_queue_processes')))");
    u.bind(1, start).bind(2, s.sid).bind(3, job).bind(4, onlyIfDue ? 1 : 0).exec();
    if (sqlite3_changes(s.conn) != 1) return JobOutcome::Busy;
    w.commit();
  }
  // The interval is evaluated as the run starts: its length does not push later runs back.
  std::optional<double> next;
  try {
    next = nextFromInterval(s, interval, start);
  } catch (const OraError&) {
    next = std::nullopt;
  }
  const auto t0 = std::chrono::steady_clock::now();
  bool ok = true;
  try {
    const std::string text = "BEGIN " + what + " END;";
    auto block = sql::parseStatement(text);
    if (!block || block->kind != sql::StmtKind::PlsqlBlock) oraFail(6550);
    std::map<std::string, BindSlot> binds;
    runPlsqlBlock(s, static_cast<const sql::PlsqlBlockStmt&>(*block), text, binds);
    s.commitWork();
  } catch (const std::exception&) {
    ok = false;
    try { s.rollbackWork(); } catch (...) {}
  }
  const int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
  WriteTxn w(s.conn);
  const bool removed = queryInt(s.conn, "SELECT REMOVED FROM OSIM_JOB WHERE JOB = " + std::to_string(job)) == 1;
  if (!ok && !removed && abandon && abandon->load()) {
    Stmt u(s.conn, "UPDATE OSIM_JOB SET THIS_DATE = NULL, RUN_SID = NULL WHERE JOB = ?");
    u.bind(1, job).exec();
    w.commit();
    return JobOutcome::Abandoned;
  }
  if (removed) {
    execSql(s.conn, "DELETE FROM OSIM_JOB WHERE JOB = " + std::to_string(job));  // removed while it ran
  } else if (ok) {
    if (!next) {
      execSql(s.conn, "DELETE FROM OSIM_JOB WHERE JOB = " + std::to_string(job));
    } else {
      // A run that outlasted its interval is due again as soon as it ends.
      Stmt u(s.conn, "UPDATE OSIM_JOB SET LAST_DATE = ?, THIS_DATE = NULL, RUN_SID = NULL, NEXT_DATE = ?, "
                     "FAILURES = 0, BROKEN = 0, TOTAL_TIME = TOTAL_TIME + ? WHERE JOB = ?");
      u.bind(1, start).bind(2, std::max(*next, nowJulian())).bind(3, secs).bind(4, job).exec();
    }
  } else {
    recordFailure(s.conn, job, secs, next, "");
  }
  w.commit();
  return ok ? JobOutcome::Succeeded : JobOutcome::Failed;
}

bool callDbmsJob(SessionHost& s, const std::string& proc, const std::vector<Value>& args, std::vector<Value>& out) {
  sqlite3* c = s.conn;
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
  const double now = nowJulian();
  if (proc == "SUBMIT") {
    const std::string what = str(arg(1));
    checkWhat(what);
    const double next = given(args, 2) ? julianOf(s, arg(2)) : now;
    const std::string interval = given(args, 3) ? str(arg(3)) : "null";
    if (interval != "null") nextFromInterval(s, interval, std::max(now, next) - 1.0 / 86400);
    WriteTxn w(c);
    execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'job'");
    const int64_t job = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'job'");
    Stmt ins(c, "INSERT INTO OSIM_JOB(JOB, LOG_USER, PRIV_USER, SCHEMA_USER, NEXT_DATE, INTERVAL, FAILURES, WHAT) "
                "VALUES(?, ?, ?, ?, ?, ?, 0, ?)");
    ins.bind(1, job).bind(2, s.user).bind(3, s.user).bind(4, s.user).bind(5, next).bind(6, interval)
        .bind(7, what).exec();
    w.commit();
    if (!out.empty()) out[0] = Value::integer(job);
    return true;
  }
  const int64_t job = static_cast<int64_t>(num(arg(0)));
  const std::string j = std::to_string(job);
  if (proc == "REMOVE") {
    requireOwnJob(s, job);
    // A job removed while it runs leaves the queue but stays in DBA_JOBS_RUNNING until it ends.
    execSql(c, "UPDATE OSIM_JOB SET REMOVED = 1 WHERE JOB = " + j +
                   " AND RUN_SID IN (SELECT SID FROM OSIM_SESSION); DELETE FROM OSIM_JOB WHERE JOB = " + j +
                   " AND REMOVED = 0");
    return true;
  }
  if (proc == "BROKEN") {
    requireOwnJob(s, job);
    const bool broken = isTrue(arg(1));
    const double next = broken ? kNever : (given(args, 2) ? julianOf(s, arg(2)) : now);
    Stmt u(c, "UPDATE OSIM_JOB SET BROKEN = ?, NEXT_DATE = ? WHERE JOB = ?");
    u.bind(1, broken ? 1 : 0).bind(2, next).bind(3, job).exec();
    return true;
  }
  if (proc == "RUN") {
    requireOwnJob(s, job);
    // A job the queue (or another session) is running now is waited for, as for its lock.
    for (;;) {
      const JobOutcome r = runJob(s, job);
      if (r == JobOutcome::Succeeded) return true;
      if (r != JobOutcome::Busy ||
          queryInt(c, "SELECT COUNT(*) FROM OSIM_JOB WHERE RUN_SID = " + std::to_string(s.sid) + " AND JOB = " + j) > 0)
        fail(12011, "execution of 1 jobs failed");
      s.checkInterrupt();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (proc == "CHANGE" || proc == "WHAT" || proc == "NEXT_DATE" || proc == "INTERVAL") {
    requireOwnJob(s, job);
    std::optional<std::string> what, interval;
    std::optional<double> next;
    if (proc == "CHANGE") {
      if (given(args, 1)) what = str(arg(1));
      if (given(args, 2)) next = julianOf(s, arg(2));
      if (given(args, 3)) interval = str(arg(3));
    } else if (proc == "WHAT") {
      what = str(arg(1));
    } else if (proc == "NEXT_DATE") {
      next = given(args, 1) ? julianOf(s, arg(1)) : now;
    } else {
      interval = given(args, 1) ? str(arg(1)) : "null";
    }
    if (what) checkWhat(*what);
    if (interval && *interval != "null") nextFromInterval(s, *interval, now - 1.0 / 86400);
    WriteTxn w(c);
    if (what) { Stmt u(c, "UPDATE OSIM_JOB SET WHAT = ? WHERE JOB = ?"); u.bind(1, *what).bind(2, job).exec(); }
    if (next) { Stmt u(c, "UPDATE OSIM_JOB SET NEXT_DATE = ? WHERE JOB = ?"); u.bind(1, *next).bind(2, job).exec(); }
    if (interval) { Stmt u(c, "UPDATE OSIM_JOB SET INTERVAL = ? WHERE JOB = ?"); u.bind(1, *interval).bind(2, job).exec(); }
    w.commit();
    return true;
  }
  return false;
}

}  // namespace osim
