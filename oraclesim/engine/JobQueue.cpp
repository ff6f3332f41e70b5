// The job queue processes. A process that has a database open keeps one scheduler thread for all
// of them: every job_queue_interval seconds it looks for due jobs and starts each in a runner
// thread of its own, at most job_queue_processes at a time per database. A runner logs on as the
// job's LOG_USER, runs it and ends its session. Jobs are claimed in the file, so processes
// sharing a database never run one job twice at once.
#include "engine/JobQueue.h"

#include "engine/SessionImpl.h"
#include "plsql/DbmsJob.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <thread>

namespace osim {

namespace {

using Clock = std::chrono::steady_clock;

struct QueueSettings {
  int64_t processes = 0;
  int64_t interval = 60;
};

// Read on CONN, a connection of the calling thread's own, or else on the file's admin connection.
QueueSettings queueSettings(DatabaseImpl& db, sqlite3* conn = nullptr) {
  std::unique_lock<std::mutex> g(db.mutex, std::defer_lock);
  if (!conn) g.lock();
  sqlite3* c = conn ? conn : db.adminConnection();
  QueueSettings q;
  if (!hasMainTable(c, "OSIM_JOB")) return q;
  q.processes = queryInt(c, "SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'job_queue_processes'");
  q.interval = std::max<int64_t>(
      1, queryInt(c, "SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'job_queue_interval'", 60));
  return q;
}

struct DueJob {
  int64_t job;
  std::string user;
};

std::vector<DueJob> dueJobs(DatabaseImpl& db) {
  std::lock_guard<std::mutex> g(db.mutex);
  std::vector<DueJob> due;
  Stmt q(db.adminConnection(), "SELECT JOB, LOG_USER FROM OSIM_JOB WHERE BROKEN = 0 AND REMOVED = 0 AND RUN_SID IS NULL AND NEXT_DATE <= ? "
                   "ORDER BY NEXT_DATE, JOB");
  q.bind(1, nowJulian());
  while (q.step()) due.push_back({q.i64(0), q.text(1)});
  return due;
}

// A session for a queue process: registered like a logon, without a password, as the user
// that submitted the job.
std::shared_ptr<SessionImpl> queueSession(const std::shared_ptr<DatabaseImpl>& db, const std::string& user,
                                          int slot) {
  auto core = std::make_shared<SessionCore>(db);
  const int64_t userNo = userNumber(core->conn, user);
  if (userNo < 0) return nullptr;
  core->userNo = userNo;
  core->user = user;
  core->loadPrivileges();
  SessionRow row;
  row.osUser = "oracle";
  row.machine = queryText(core->conn, "SELECT VALUE FROM OSIM_META WHERE KEY = 'host'", "localhost");
  row.terminal = "UNKNOWN";
  row.program = "oracle@" + row.machine + " (SNP" + std::to_string(slot) + ")";
  row.status = "ACTIVE";
  db->registerSession(*core, row);
  return std::make_shared<SessionImpl>(core, std::string());
}

// Runs JOB as a queue process would; false when it could not start (user gone, claimed elsewhere).
bool runQueued(const std::shared_ptr<DatabaseImpl>& db, const DueJob& job, int slot,
               const std::atomic<bool>* abandon, std::shared_ptr<SessionImpl>* running, std::mutex* runningMutex) {
  std::shared_ptr<SessionImpl> session;
  try {
    session = queueSession(db, job.user, slot);
    if (!session) {
      // Its user was dropped: the run fails at its logon.
      std::lock_guard<std::mutex> g(db->mutex);
      return failUnstartedJob(db->adminConnection(), job.job);
    }
  } catch (const std::exception&) {
    return false;
  }
  if (running) {
    std::lock_guard<std::mutex> g(*runningMutex);
    *running = session;
    if (abandon && *abandon) session->breakCall();  // the queue stopped while this one logged on
  }
  JobOutcome outcome = JobOutcome::Failed;
  try {
    outcome = runJob(session->core(), job.job, abandon, true);
  } catch (const std::exception&) {
    // The job's row records what it can; the queue goes on with the next one.
  }
  if (running) {
    std::lock_guard<std::mutex> g(*runningMutex);
    running->reset();
  }
  try {
    session->end();
  } catch (const std::exception&) {
  }
  return outcome == JobOutcome::Succeeded || outcome == JobOutcome::Failed;
}

class QueueProcesses {
public:
  static QueueProcesses& instance() {
    // Never destroyed: stopped from atexit, before the statics the threads use go away.
    static QueueProcesses* q = new QueueProcesses;
    return *q;
  }

  void watch(const std::shared_ptr<DatabaseImpl>& db, sqlite3* conn) {
    const QueueSettings settings = queueSettings(*db, conn);
    std::lock_guard<std::mutex> g(m_);
    static bool stopAtExit = false;
    if (stopping_) return;
    const Clock::time_point due = Clock::now() + std::chrono::seconds(settings.interval);
    auto it = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.key == db.get(); });
    if (it == watched_.end() || it->db.expired()) {
      if (it != watched_.end()) watched_.erase(it);
      watched_.push_back({db.get(), db, due});
    } else if (due < it->due) {
      it->due = due;  // the interval was shortened
    } else {
      return;
    }
    if (!thread_.joinable()) {
      if (!stopAtExit) std::atexit([] { QueueProcesses::instance().stop(); });
      stopAtExit = true;
      thread_ = std::thread([this] { loop(); });
    }
    cv_.notify_all();
  }

  void stop() {
    std::list<Runner> runners;
    {
      std::lock_guard<std::mutex> g(m_);
      if (stopping_) return;
      stopping_ = true;
      for (auto& r : runners_) {
        r.state->abandon = true;
        std::lock_guard<std::mutex> rg(r.state->m);
        if (r.state->session) r.state->session->breakCall();
      }
      runners.splice(runners.end(), runners_);
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& r : runners)
      if (r.thread.joinable()) r.thread.join();
    std::lock_guard<std::mutex> g(m_);
    watched_.clear();
    stopping_ = false;  // a later logon starts the queue again
  }

private:
  struct Watched {
    const DatabaseImpl* key;
    std::weak_ptr<DatabaseImpl> db;
    Clock::time_point due;
  };
  struct RunnerState {
    std::atomic<bool> abandon{false};
    std::atomic<bool> done{false};
    std::mutex m;
    std::shared_ptr<SessionImpl> session;
  };
  struct Runner {
    const DatabaseImpl* db;
    int64_t job;
    int slot;
    std::shared_ptr<RunnerState> state;
    std::thread thread;
  };

  void reap() {
    for (auto it = runners_.begin(); it != runners_.end();) {
      if (it->state->done) {
        it->thread.join();
        it = runners_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void loop() {
    std::unique_lock<std::mutex> lk(m_);
    while (!stopping_) {
      reap();
      watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [](const Watched& w) { return w.db.expired(); }),
                     watched_.end());
      // Runners are reaped at least every few seconds even when no database is due.
      Clock::time_point next = Clock::now() + std::chrono::seconds(5);
      for (auto& w : watched_) next = std::min(next, w.due);
      cv_.wait_until(lk, next);
      if (stopping_) break;
      const Clock::time_point now = Clock::now();
      std::vector<std::shared_ptr<DatabaseImpl>> due;
      for (auto& w : watched_)
        if (w.due <= now)
          if (auto db = w.db.lock()) due.push_back(db);
      for (auto& db : due) {
        lk.unlock();
        QueueSettings settings;
        std::vector<DueJob> jobs;
        try {
          settings = queueSettings(*db);
          if (settings.processes > 0) jobs = dueJobs(*db);
        } catch (const std::exception&) {
          // A database that cannot be read now is looked at again at the next wakeup.
        }
        lk.lock();
        if (stopping_) break;
        for (auto& w : watched_)
          if (w.key == db.get()) w.due = Clock::now() + std::chrono::seconds(settings.interval);
        for (auto& job : jobs) start(db, job, settings.processes);
      }
      lk.unlock();
      due.clear();  // the last reference to a closed database may go here, outside the lock
      lk.lock();
    }
  }

  // Starts JOB in a free slot of DB's queue processes; called with m_ held.
  void start(const std::shared_ptr<DatabaseImpl>& db, const DueJob& job, int64_t processes) {
    std::vector<bool> used(static_cast<size_t>(processes), false);
    for (auto& r : runners_) {
      if (r.db != db.get() || r.state->done) continue;
      if (r.job == job.job) return;  // still running from an earlier wakeup
      if (r.slot < processes) used[static_cast<size_t>(r.slot)] = true;
    }
    auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) return;  // every queue process is busy: the job waits
    const int slot = static_cast<int>(free - used.begin());
    auto state = std::make_shared<RunnerState>();
    runners_.push_back({db.get(), job.job, slot, state, std::thread()});
    runners_.back().thread = std::thread([open = db, job, slot, state]() mutable {
      runQueued(open, job, slot, &state->abandon, &state->session, &state->m);
      open.reset();
      state->done = true;
    });
  }

  std::mutex m_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::thread thread_;
  std::vector<Watched> watched_;
  std::list<Runner> runners_;
};

}  // namespace

void startJobQueue(const std::shared_ptr<DatabaseImpl>& db, sqlite3* conn) {
  try {
    QueueProcesses::instance().watch(db, conn);
  } catch (const std::exception&) {
    // A logon never fails for the queue's sake.
  }
}

void stopJobQueues() {
  QueueProcesses::instance().stop();
}

int wakeJobQueue(const std::shared_ptr<DatabaseImpl>& db) {
  if (queueSettings(*db).processes <= 0) return 0;
  int ran = 0;
  for (auto& job : dueJobs(*db))
    if (runQueued(db, job, 0, nullptr, nullptr, nullptr)) ++ran;
  return ran;
}

}  // namespace osim
