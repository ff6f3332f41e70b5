// The job queue process: at most once per job_queue_interval (checked when a session logs on),
// every due job runs in a session of its own, as its LOG_USER, and the session ends after it.
#include "engine/JobQueue.h"

#include "catalog/FixedContent.h"
#include "engine/SessionImpl.h"
#include "plsql/DbmsJob.h"

#include <unistd.h>

namespace osim {

namespace {

// A session for the queue, registered like a logon but without a password: the queue runs as
// the user that submitted the job.
std::unique_ptr<SessionImpl> queueSession(const std::shared_ptr<DatabaseImpl>& db, const std::string& user) {
  auto core = std::make_shared<SessionCore>(db);
  sqlite3* c = core->conn;
  const int64_t userNo = userNumber(c, user);
  if (userNo < 0) return nullptr;
  core->userNo = userNo;
  core->user = user;
  core->loadPrivileges();
  WriteTxn w(c);
  const int64_t sid = queryInt(c, "SELECT MIN(S) FROM (SELECT 7 AS S UNION ALL SELECT SID + 1 FROM OSIM_SESSION) "
                                  "WHERE S NOT IN (SELECT SID FROM OSIM_SESSION)", 7);
  execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME IN ('session_serial', 'audsid')");
  const int64_t serial = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'session_serial'");
  const int64_t audsid = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'audsid'");
  const std::string host = queryText(c, "SELECT VALUE FROM OSIM_META WHERE KEY = 'host'", "localhost");
  Stmt ins(c, "INSERT INTO OSIM_SESSION(SID, SERIAL, AUDSID, PID, USERNO, USERNAME, OSUSER, MACHINE, TERMINAL, "
              "PROGRAM, PROCESS, LOGON_TIME, LAST_CALL, STATUS, MODE) "
              "VALUES(?, ?, ?, ?, ?, ?, 'oracle', ?, 'UNKNOWN', ?, ?, osim_now(), osim_now(), 'ACTIVE', 'NORMAL')");
  ins.bind(1, sid).bind(2, serial).bind(3, audsid).bind(4, static_cast<int64_t>(getpid())).bind(5, userNo)
      .bind(6, user).bind(7, host).bind(8, "oracle@" + host + " (SNP0)").bind(9, std::to_string(getpid())).exec();
  w.commit();
  core->sid = static_cast<int>(sid);
  core->serial = static_cast<int>(serial);
  core->audsid = audsid;
  core->refreshContext();
  return std::make_unique<SessionImpl>(core, std::string());
}

}  // namespace

int wakeJobQueue(const std::shared_ptr<DatabaseImpl>& db, bool force) {
  std::vector<std::pair<int64_t, std::string>> due;  // job, its user
  {
    // The checks go through the database's own connection: a logon pays no new connection.
    std::lock_guard<std::mutex> g(db->mutex);
    sqlite3* c = db->admin;
    if (queryInt(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'OSIM_JOB'") == 0) return 0;
    if (queryInt(c, "SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'job_queue_processes'") <= 0)
      return 0;
    const int64_t interval =
        queryInt(c, "SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'job_queue_interval'", 60);
    {
      WriteTxn w(c);
      const double last = std::stod(queryText(c, "SELECT VALUE FROM OSIM_META WHERE KEY = 'job_wakeup'", "0"));
      const double now = nowJulian();
      if (!force && now - last < interval / 86400.0) return 0;
      execSql(c, "INSERT OR REPLACE INTO OSIM_META(KEY, VALUE) VALUES('job_wakeup', " +
                     sqlLiteral(std::to_string(now)) + ")");
      w.commit();
    }
    Stmt q(c, "SELECT JOB, LOG_USER FROM OSIM_JOB WHERE BROKEN = 0 AND RUN_SID IS NULL AND NEXT_DATE <= ? "
              "ORDER BY NEXT_DATE, JOB");
    q.bind(1, nowJulian());
    while (q.step()) due.push_back({q.i64(0), q.text(1)});
  }
  int ran = 0;
  for (auto& [job, user] : due) {
    auto session = queueSession(db, user);
    if (!session) continue;
    try {
      runJob(session->core(), job);
      ++ran;
    } catch (const std::exception&) {
      // The job's row records what it can; the queue goes on with the next one.
    }
    session->end();
  }
  return ran;
}

}  // namespace osim
