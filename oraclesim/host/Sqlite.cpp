#include "host/Sqlite.h"

#include "sql/Functions.h"

#include <sys/stat.h>
#include <chrono>
#include <thread>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <atomic>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace osim {

namespace {
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& msg) {
  if (sql::isDamagedFileCode(rc)) throw sql::damagedFileError(db);
  throw SqliteError(rc, msg);
}
}  // namespace

namespace {
// Prepared statements put back after use, by connection and text. The engine's own SQL is the
// same few hundred texts over and over; preparing them at every use was most of a write's cost.
// Texts made with names in them can fill a connection's pool: past the limit it starts over.
constexpr size_t kPoolLimit = 400;
struct StmtPool {
  std::mutex m;
  std::unordered_map<sqlite3*, std::unordered_multimap<std::string, sqlite3_stmt*>> idle;
  // The file each connection opened (the path may later name another file).
  struct Origin {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    bool active = false;  // in use (not kept)
  };
  std::unordered_map<sqlite3*, Origin> origin;
};
StmtPool& stmtPool() {
  static StmtPool* p = new StmtPool;  // outlives connections closed at exit
  return *p;
}
}  // namespace

std::string tableFileSchema(int n) { return "osim_b" + std::to_string(n); }

namespace {
// Table files attached inside a transaction, where SQLite refuses to change a file's safety
// level: left at its default (a sync of the log at every commit) until the transaction ends.
std::mutex gSyncMutex;
std::unordered_map<sqlite3*, unsigned> gSyncPending;  // bit N: table file N
std::atomic<int> gSyncPendingCount{0};

void setNormalSync(sqlite3* db, int n) {
  sqlite3_exec(db, ("PRAGMA " + tableFileSchema(n) + ".synchronous=NORMAL").c_str(), nullptr, nullptr, nullptr);
}

void forgetPendingSync(sqlite3* db) {
  if (gSyncPendingCount.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> g(gSyncMutex);
  if (gSyncPending.erase(db)) --gSyncPendingCount;
}
}  // namespace

void applyPendingSync(sqlite3* db) {
  if (gSyncPendingCount.load(std::memory_order_relaxed) == 0 || !sqlite3_get_autocommit(db)) return;
  unsigned files = 0;
  {
    std::lock_guard<std::mutex> g(gSyncMutex);
    auto it = gSyncPending.find(db);
    if (it == gSyncPending.end()) return;
    files = it->second;
    gSyncPending.erase(it);
    --gSyncPendingCount;
  }
  for (int n = 0; n < kTableFiles; ++n)
    if (files & (1u << n)) setNormalSync(db, n);
}

std::string tableFilePath(const std::string& database, int n) { return database + "-b" + std::to_string(n); }

bool attachTableFile(sqlite3* db, int n) {
  if (n < 0 || n >= kTableFiles) return false;
  const std::string schema = tableFileSchema(n);
  if (sqlite3_db_filename(db, schema.c_str())) return true;
  const char* main = sqlite3_db_filename(db, "main");
  if (!main || !*main) return false;
  const std::string path = tableFilePath(main, n);
  struct stat file{};
  // Attaching would make an empty file in place of a lost one.
  if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
    throw OraError(1157, "ORA-01157: cannot identify/lock data file " + std::to_string(n + 2) +
                             " - see DBWR trace file\nORA-01110: data file " + std::to_string(n + 2) + ": '" +
                             path + "'");
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, ("ATTACH DATABASE ? AS " + schema).c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    fail(db, rc, msg + " attaching " + path);
  }
  sqlite3_finalize(st);
  // The file keeps WAL mode once set; synchronous is the connection's, per file, and can be
  // set only outside a transaction.
  if (sqlite3_get_autocommit(db)) {
    setNormalSync(db, n);
    sqlite3_exec(db, ("PRAGMA " + schema + ".journal_mode=WAL").c_str(), nullptr, nullptr, nullptr);
  } else {
    std::lock_guard<std::mutex> g(gSyncMutex);
    unsigned& files = gSyncPending[db];
    if (!files) ++gSyncPendingCount;
    files |= 1u << n;
  }
  return true;
}

void attachTableFiles(sqlite3* db, const char* sql, size_t size) {
  applyPendingSync(db);
  const char* end = sql + size;
  for (const char* p = sql; p < end;) {
    p = static_cast<const char*>(::memmem(p, static_cast<size_t>(end - p), "osim_b", 6));
    if (!p) break;
    p += 6;
    // osim_bN.name, or 'osim_bN' as a table function's schema argument.
    if (p + 1 < end && *p >= '0' && *p < '0' + kTableFiles && (p[1] == '.' || p[1] == '\'') &&
        !sqlite3_db_filename(db, tableFileSchema(*p - '0').c_str()))
      attachTableFile(db, *p - '0');
  }
}

void makeTableFiles(const std::string& database) {
  for (int n = 0; n < kTableFiles; ++n) {
    const std::string path = tableFilePath(database, n);
    // Its owner's alone from the start, as the database file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) throw SqliteError(SQLITE_CANTOPEN, "cannot make " + path + ": " + std::strerror(errno));
    ::close(fd);
    sqlite3* c = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(c, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    std::string msg = c ? sqlite3_errmsg(c) : sqlite3_errstr(rc);
    sqlite3_close(c);
    if (rc != SQLITE_OK) throw SqliteError(rc, msg + " in " + path);
  }
}

Stmt::Stmt(sqlite3* db, const std::string& sql) {
  {
    StmtPool& p = stmtPool();
    std::lock_guard<std::mutex> g(p.m);
    auto c = p.idle.find(db);
    if (c != p.idle.end()) {
      pooled_ = true;
      key_ = sql;
      auto it = c->second.find(sql);
      if (it != c->second.end()) {
        st_ = it->second;
        c->second.erase(it);
        return;
      }
    }
  }
  attachTableFiles(db, sql);
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    if (st_) sqlite3_finalize(st_);
    st_ = nullptr;
    fail(db, rc, msg + " in: " + sql);
  }
}

void Stmt::release() noexcept {
  if (!st_) return;
  sqlite3_stmt* st = std::exchange(st_, nullptr);
  if (pooled_) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    StmtPool& p = stmtPool();
    std::lock_guard<std::mutex> g(p.m);
    auto c = p.idle.find(sqlite3_db_handle(st));
    if (c != p.idle.end()) {
      try {
        if (c->second.size() >= kPoolLimit) {
          for (auto& [text, old] : c->second) sqlite3_finalize(old);
          c->second.clear();
        }
        c->second.emplace(std::move(key_), st);
        return;
      } catch (...) {
      }
    }
  }
  sqlite3_finalize(st);
}

void Stmt::check(int rc) {
  if (rc != SQLITE_OK) fail(sqlite3_db_handle(st_), rc, sqlite3_errmsg(sqlite3_db_handle(st_)));
}

bool Stmt::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string msg = sqlite3_errmsg(sqlite3_db_handle(st_));
  sqlite3_reset(st_);
  fail(sqlite3_db_handle(st_), rc, msg);
}

void execSql(sqlite3* db, const std::string& sql) {
  attachTableFiles(db, sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    fail(db, rc, msg);
  }
}

int64_t queryInt(sqlite3* db, const std::string& sql, int64_t dflt) {
  Stmt s(db, sql);
  return s.step() && !s.isNull(0) ? s.i64(0) : dflt;
}

std::string queryText(sqlite3* db, const std::string& sql, const std::string& dflt) {
  Stmt s(db, sql);
  return s.step() && !s.isNull(0) ? s.text(0) : dflt;
}

std::string sqlIdent(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string sqlLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

WriteTxn::WriteTxn(sqlite3* db) : db_(db) {
  // Inside a transaction already (work done on behalf of a statement): a savepoint.
  nested_ = sqlite3_get_autocommit(db_) == 0;
  // Prepared once per connection: a call opens and ends a transaction or two.
  Stmt(db_, nested_ ? "SAVEPOINT osim_nested" : "BEGIN IMMEDIATE").exec();
  open_ = true;
}

WriteTxn::~WriteTxn() {
  if (!open_) return;
  if (nested_) {
    sqlite3_exec(db_, "ROLLBACK TO osim_nested", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "RELEASE osim_nested", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    applyPendingSync(db_);
  }
}

void WriteTxn::commit() {
  Stmt(db_, nested_ ? "RELEASE osim_nested" : "COMMIT").exec();
  open_ = false;
  if (!nested_) applyPendingSync(db_);
}

namespace {
struct Kept {
  sqlite3* db;
  int kind;
  std::string path;
  struct stat file;  // the database file as it was left
  pid_t pid;
  // The table files it has attached: number, device and inode.
  std::vector<std::tuple<int, dev_t, ino_t>> tables = {};
};
// Enough for a few sessions with their readers; more would hold parsed schemas for nothing.
constexpr size_t kKeptLimit = 12;
// Under stmtPool().m, as the connections' origins.
void closeKept();
std::deque<Kept>& kept() {
  static auto* k = [] {
    // At exit they are closed, so that the file is left without its log as before.
    std::atexit(closeKept);
    return new std::deque<Kept>;  // outlives connections closed at exit
  }();
  return *k;
}
// Connections of each file in use in this process (opened or taken, not kept or closed since).
std::unordered_map<std::string, int>& inUse() {
  static auto* u = new std::unordered_map<std::string, int>;
  return *u;
}

// While no connection of this process uses the file it may be replaced, or copied over in
// place: then the connections kept for it are of no use.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
}  // namespace

namespace {
// Another connection writing: a session may keep its file transaction for a few milliseconds
// between calls, and lets go between them, so look again every millisecond (about as long in
// all as a ten-second busy timeout) rather than backing off past the moments it is free.
int busyWait(void*, int tries) {
  if (tries >= 10000) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}
}  // namespace

sqlite3* openConnection(const std::string& path, bool create) {
  // No memory statistics are read: keeping them costs a lock per allocation. (Only possible
  // before SQLite is first used in the process; afterwards the call just fails.)
  static const bool quiet = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)quiet;
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw SqliteError(rc, msg);
  }
  sqlite3_busy_handler(db, busyWait, nullptr);
  try {
    execSql(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF; PRAGMA wal_autocheckpoint=8000;");
  } catch (const OraError&) {
    sqlite3_close(db);
    throw;
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  StmtPool& p = stmtPool();
  std::lock_guard<std::mutex> g(p.m);
  p.idle[db];
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    p.origin[db] = {path, st.st_dev, st.st_ino, true};
    ++inUse()[path];
  }
  return db;
}

sqlite3* takeConnection(const std::string& path, int kind) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  std::vector<sqlite3*> stale;
  sqlite3* found = nullptr;
  {
    StmtPool& p = stmtPool();
    std::lock_guard<std::mutex> g(p.m);
    const bool used = inUse().count(path) > 0;
    auto& k = kept();
    for (auto it = k.begin(); it != k.end();) {
      if (it->path != path) {
        ++it;
        continue;
      }
      // Another file now (or a child process, which must not use its parent's connections).
      bool same = used ? it->file.st_dev == st.st_dev && it->file.st_ino == st.st_ino : sameFile(it->file, st);
      // A table file made anew (the database created again) is another file too.
      for (auto& [n, dev, ino] : it->tables) {
        struct stat t{};
        if (same && (::stat(tableFilePath(path, n).c_str(), &t) != 0 || t.st_dev != dev || t.st_ino != ino))
          same = false;
      }
      if (!same || it->pid != ::getpid()) {
        if (it->pid == ::getpid()) stale.push_back(it->db);
        it = k.erase(it);
        continue;
      }
      if (!found && it->kind == kind) {
        found = it->db;
        it = k.erase(it);
        continue;
      }
      ++it;
    }
    if (found) {
      p.origin[found].active = true;
      ++inUse()[path];
    }
  }
  for (sqlite3* db : stale) closeConnection(db);
  return found;
}

void keepConnection(sqlite3* db, int kind) {
  if (!db) return;
  Kept entry{db, kind, {}, {}, ::getpid()};
  StmtPool& p = stmtPool();
  bool clean = false, last = false;
  StmtPool::Origin from;
  {
    std::lock_guard<std::mutex> g(p.m);
    auto o = p.origin.find(db);
    if (o != p.origin.end() && o->second.active) {
      clean = true;
      from = o->second;
      entry.path = from.path;
      last = inUse()[entry.path] <= 1;
    }
  }
  clean = clean && sqlite3_get_autocommit(db) != 0;
  for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); clean && st; st = sqlite3_next_stmt(db, st))
    if (sqlite3_stmt_busy(st)) clean = false;
  if (clean) {
    try {
      clean = queryInt(db, "SELECT COUNT(*) FROM temp.sqlite_master") == 0;
    } catch (...) {
      clean = false;
    }
  }
  if (clean && last) {
    // The last one of this process: the file is left whole and its log empty, as closing the
    // last connection would leave it (not waiting for another process that reads it still).
    sqlite3_busy_timeout(db, 0);
    clean = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
    sqlite3_busy_handler(db, busyWait, nullptr);
  }
  if (clean && (::stat(entry.path.c_str(), &entry.file) != 0 || entry.file.st_dev != from.dev ||
                entry.file.st_ino != from.ino))
    clean = false;
  for (int n = 0; clean && n < kTableFiles; ++n) {
    if (!sqlite3_db_filename(db, tableFileSchema(n).c_str())) continue;
    struct stat t{};
    if (::stat(tableFilePath(entry.path, n).c_str(), &t) != 0) clean = false;
    else entry.tables.emplace_back(n, t.st_dev, t.st_ino);
  }
  if (!clean) {
    closeConnection(db);
    return;
  }
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  sqlite3* evicted = nullptr;
  {
    std::lock_guard<std::mutex> g(p.m);
    p.origin[db].active = false;
    auto u = inUse().find(entry.path);
    if (u != inUse().end() && --u->second <= 0) {
      inUse().erase(u);
      // The others kept for the file saw it as it is now, but for the checkpoint.
      for (auto& e : kept())
        if (e.path == entry.path) e.file = entry.file;
    }
    auto& k = kept();
    k.push_back(entry);
    if (k.size() > kKeptLimit) {
      evicted = k.front().db;
      k.pop_front();
    }
  }
  if (evicted) closeConnection(evicted);
}

namespace {
void closeKept() {
  std::vector<sqlite3*> all;
  {
    StmtPool& p = stmtPool();
    std::lock_guard<std::mutex> g(p.m);
    for (auto& e : kept())
      if (e.pid == ::getpid()) all.push_back(e.db);
    kept().clear();
  }
  for (sqlite3* db : all) closeConnection(db);
}
}  // namespace

void closeConnection(sqlite3* db) {
  if (!db) return;
  forgetPendingSync(db);
  std::vector<sqlite3*> alsoClose;
  {
    StmtPool& p = stmtPool();
    std::lock_guard<std::mutex> g(p.m);
    auto c = p.idle.find(db);
    if (c != p.idle.end()) {
      for (auto& [text, st] : c->second) sqlite3_finalize(st);
      p.idle.erase(c);
    }
    auto o = p.origin.find(db);
    if (o != p.origin.end()) {
      auto u = o->second.active ? inUse().find(o->second.path) : inUse().end();
      if (u != inUse().end() && --u->second <= 0) {
        inUse().erase(u);
        // The last connection in use goes: so do the kept ones, so that the file is left as
        // closing all of them leaves it.
        auto& k = kept();
        for (auto it = k.begin(); it != k.end();) {
          if (it->path == o->second.path) {
            alsoClose.push_back(it->db);
            it = k.erase(it);
          } else {
            ++it;
          }
        }
      }
      p.origin.erase(o);
    }
  }
  sqlite3_close(db);
  for (sqlite3* other : alsoClose) closeConnection(other);
}

}  // namespace osim
