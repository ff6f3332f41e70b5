// Thin RAII helpers over the SQLite C API used by the engine.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace osim {

// A SQLite failure that is not an Oracle error (corrupt file, full disk...).
struct SqliteError : std::runtime_error {
  SqliteError(int rc, const std::string& what) : std::runtime_error(what), rc(rc) {}
  int rc;
};

class Stmt {
public:
  Stmt() = default;
  Stmt(sqlite3* db, const std::string& sql);
  ~Stmt() { release(); }
  Stmt(Stmt&& o) noexcept
      : st_(std::exchange(o.st_, nullptr)), pooled_(std::exchange(o.pooled_, false)), key_(std::move(o.key_)) {}
  Stmt& operator=(Stmt&& o) noexcept {
    if (this != &o) {
      release();
      st_ = std::exchange(o.st_, nullptr);
      pooled_ = std::exchange(o.pooled_, false);
      key_ = std::move(o.key_);
    }
    return *this;
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  sqlite3_stmt* get() const { return st_; }
  explicit operator bool() const { return st_ != nullptr; }

  Stmt& bind(int i, int64_t v) { check(sqlite3_bind_int64(st_, i, v)); return *this; }
  Stmt& bind(int i, int v) { return bind(i, static_cast<int64_t>(v)); }
  Stmt& bind(int i, double v) { check(sqlite3_bind_double(st_, i, v)); return *this; }
  Stmt& bind(int i, const std::string& v) {
    check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& bind(int i, const char* v) { return bind(i, std::string(v)); }
  Stmt& bindNull(int i) { check(sqlite3_bind_null(st_, i)); return *this; }

  // true while a row is available.
  bool step();
  void reset() { sqlite3_reset(st_); sqlite3_clear_bindings(st_); }
  void exec() { while (step()) {} }

  int64_t i64(int c) const { return sqlite3_column_int64(st_, c); }
  int integer(int c) const { return sqlite3_column_int(st_, c); }
  double dbl(int c) const { return sqlite3_column_double(st_, c); }
  bool isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
  std::string text(int c) const {
    const unsigned char* p = sqlite3_column_text(st_, c);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, c))
             : std::string();
  }

private:
  void check(int rc);
  // Back to its connection's pool when it came from a pooled connection, else finalized.
  void release() noexcept;
  sqlite3_stmt* st_ = nullptr;
  bool pooled_ = false;
  std::string key_;
};

// Runs SQL text with no result (may hold several statements).
void execSql(sqlite3* db, const std::string& sql);

// Single value helpers; the optional forms return false / default when no row.
int64_t queryInt(sqlite3* db, const std::string& sql, int64_t dflt = 0);
std::string queryText(sqlite3* db, const std::string& sql, const std::string& dflt = {});

// Quotes an identifier for SQLite.
std::string sqlIdent(const std::string& name);
// Quotes a literal for SQLite.
std::string sqlLiteral(const std::string& text);

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class WriteTxn {
public:
  explicit WriteTxn(sqlite3* db);
  ~WriteTxn();
  void commit();
  // Leaves the transaction open for its owner to end (a session that holds it across calls).
  void keep() { open_ = false; }
  WriteTxn(const WriteTxn&) = delete;
  WriteTxn& operator=(const WriteTxn&) = delete;

private:
  sqlite3* db_;
  bool open_ = false;
  bool nested_ = false;
};

// User tables live in a few files beside the database file, not in it: a connection attaches
// one the first time a statement names it, so that it parses only the part of the schema it
// uses. Table file N is "<database>-bN", attached under the schema name osim_bN.
constexpr int kTableFiles = 8;
std::string tableFileSchema(int n);
std::string tableFilePath(const std::string& database, int n);
// Attaches the table files SQL names (as osim_bN. or 'osim_bN') that DB has not attached yet.
void attachTableFiles(sqlite3* db, const char* sql, size_t size);
inline void attachTableFiles(sqlite3* db, const std::string& sql) { attachTableFiles(db, sql.data(), sql.size()); }
// Attaches table file N to DB unless it is already; false when the file is not there.
bool attachTableFile(sqlite3* db, int n);
// Gives the table files DB attached inside its last transaction the safety level of the others,
// now that the transaction has ended (nothing while one is open).
void applyPendingSync(sqlite3* db);
// Makes the table files of a database that has none (empty, the owner's alone, in WAL mode);
// ones there already are kept.
void makeTableFiles(const std::string& database);

// Opens a connection with the engine's settings (WAL, busy timeout, synchronous NORMAL). Its
// statements are kept prepared after use, for the next Stmt of the same text on it; close it
// with closeConnection.
sqlite3* openConnection(const std::string& path, bool create);
// Finalizes the statements kept for DB, then closes it (any connection).
void closeConnection(sqlite3* db);

// Connections of this process kept open after use (with their prepared statements), so that
// the next session finds the file's schema parsed: it grows with the number of tables, and
// parsing it again for every connection was most of a logon on a wide schema. KIND keeps apart
// connections set up differently. takeConnection returns nullptr when none is kept for the file
// now at PATH; keepConnection closes DB instead when it is not idle and clean.
sqlite3* takeConnection(const std::string& path, int kind);
void keepConnection(sqlite3* db, int kind);

}  // namespace osim
