#include "Sqlite.h"

#include "sql/Functions.h"

namespace osim {

namespace {
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& msg) {
  if (sql::isDamagedFileCode(rc)) throw sql::damagedFileError(db);
  throw SqliteError(rc, msg);
}
}  // namespace

Stmt::Stmt(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    if (st_) sqlite3_finalize(st_);
    st_ = nullptr;
    fail(db, rc, msg + " in: " + sql);
  }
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
  return db;
}

}  // namespace osim
