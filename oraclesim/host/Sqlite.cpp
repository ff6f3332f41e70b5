#include "host/Sqlite.h"

#include "sql/Functions.h"

#include <mutex>
#include <unordered_map>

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
};
StmtPool& stmtPool() {
  static StmtPool* p = new StmtPool;  // outlives connections closed at exit
  return *p;
}
}  // namespace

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
  execSql(db_, nested_ ? "SAVEPOINT osim_nested" : "BEGIN IMMEDIATE");
  open_ = true;
}

WriteTxn::~WriteTxn() {
  if (!open_) return;
  if (nested_) {
    sqlite3_exec(db_, "ROLLBACK TO osim_nested", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "RELEASE osim_nested", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void WriteTxn::commit() {
  execSql(db_, nested_ ? "RELEASE osim_nested" : "COMMIT");
  open_ = false;
}

sqlite3* openConnection(const std::string& path, bool create) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw SqliteError(rc, msg);
  }
  sqlite3_busy_timeout(db, 10000);
  try {
    execSql(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;");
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
  return db;
}

void closeConnection(sqlite3* db) {
  if (!db) return;
  {
    StmtPool& p = stmtPool();
    std::lock_guard<std::mutex> g(p.m);
    auto c = p.idle.find(db);
    if (c != p.idle.end()) {
      for (auto& [text, st] : c->second) sqlite3_finalize(st);
      p.idle.erase(c);
    }
  }
  sqlite3_close(db);
}

}  // namespace osim
