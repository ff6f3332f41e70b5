// What the dictionary (catalog/) and the PL/SQL interpreter (plsql/) may use of a session and of
// the engine underneath it. The engine's session derives from SessionHost; code above this line
// sees only what is declared here, so it never depends on the engine's private classes.
#pragma once

#include "core/Types.h"
#include "host/Sqlite.h"
#include "sql/Catalog.h"

#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace osim {

namespace sql {
struct CompiledDml;
struct CompiledQuery;
struct Statement;
}  // namespace sql

struct PlErrorState;

// A statement from a session's cache; reset (ending its read) when the reference goes away.
class StmtRef {
public:
  explicit StmtRef(Stmt& s) : s_(&s) {}
  ~StmtRef() { if (s_) s_->reset(); }
  StmtRef(StmtRef&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  StmtRef(const StmtRef&) = delete;
  StmtRef& operator=(const StmtRef&) = delete;
  Stmt* operator->() const { return s_; }
  Stmt& operator*() const { return *s_; }

private:
  Stmt* s_;
};

// Raises OraError CODE with the message of the server's error table.
[[noreturn]] void oraFail(int code, const std::vector<std::string>& args = {}, int offset = 0);
std::string oraText(int code, const std::vector<std::string>& args = {});
// The terminal of this (client) process, as V$SESSION.TERMINAL and USERENV('TERMINAL') give it.
std::string clientTerminal();

// Current time as SQLite stores a DATE (REAL julian day, local time), by the simulator's clock
// (see setClock); ORACLESIM_SYSDATE ("YYYY-MM-DD HH24:MI:SS") stops it at one instant.
double nowJulian();
std::time_t clockNow();
double julianOf(std::time_t t);  // local time
OraDate nowDate();

// Address text (8 hex digits) of a shared SQL area entry, as V$ views show it.
std::string sqlAddress(int64_t id);
// The 18-character ROWID of logical row XR of object OBJ, and back.
std::string makeRowid(int64_t obj, int64_t xr);
// The ROWID as the server version shows it (Oracle 7: restricted, block.row.file).
std::string makeRowid(int64_t obj, int64_t xr, bool oracle7);
bool parseRowid(const std::string& rowid, int64_t& obj, int64_t& xr);

// An object a statement used (V$ACCESS).
struct Access {
  std::string owner, object, type;
};

// The rows (XR) of each table a transaction wrote or locked, so that its end and its savepoints
// visit only them instead of scanning the table. Memory stays bounded: a table with more rows
// than kMax noted is scanned.
struct NotedRows {
  static constexpr size_t kMax = 512;
  std::map<int64_t, std::set<int64_t>> byTable;
  std::set<int64_t> scanned;
  void note(int64_t obj, int64_t xr) {
    if (scanned.count(obj)) return;
    auto& rows = byTable[obj];
    rows.insert(xr);
    if (rows.size() <= kMax) return;
    byTable.erase(obj);
    scanned.insert(obj);
  }
  // Whether the transaction may have row versions in table OBJ.
  bool touches(int64_t obj) const { return scanned.count(obj) || byTable.count(obj); }
};

struct TxInfo {
  int64_t xid = 0;  // 0: no transaction
  int64_t usn = 0, slot = 0, sqn = 0;
  std::set<int64_t> tablesLocked;  // TM locks taken (each one enqueue request)
  NotedRows rows;
};

// What a query on another database (through a link) returned.
struct RemoteRows {
  std::vector<ColumnDesc> columns;
  std::vector<std::vector<Value>> rows;
};

// A bound value and whether the caller gave it.
struct BindSlot {
  Value value;
  bool bound = false;
};

class SessionHost : public sql::FunctionHost {
public:
  ~SessionHost() override = default;

  // Who is logged on, and where.
  int sid = 0, serial = 0;
  int64_t userNo = 0;
  std::string user;
  bool oracle7 = false;              // the database's version
  sql::SessionContext ctx;
  TxInfo tx;
  bool gone = false;                 // killed or server-gone: every call fails
  sqlite3* conn = nullptr;           // DML, DDL and bookkeeping

  // Name resolution (catalog/) keeps its results on the session.
  int64_t ddlSerial = 0;             // dictionary changes seen at the start of the call
  // User tables as names resolved to them, with the objects the resolution touched; good while
  // ddlSerial stays what it was.
  struct CachedSource {
    int64_t serial = -1;
    sql::RowSource source;
    std::vector<Access> touched;
  };
  std::map<std::string, CachedSource> sourceCache;

  // Privileges: system privileges through direct grants and (enabled) roles.
  std::set<std::string> sysPrivs;
  std::set<int64_t> roles;           // every role reachable, PUBLIC included
  bool hasPriv(const std::string& p) const { return sysPrivs.count(p) > 0; }
  virtual bool hasRole(const std::string& name) const = 0;
  bool canReadDba() const { return hasRole("DBA") || hasPriv("SELECT ANY TABLE") || userNo == 0; }

  // What PL/SQL keeps on the session.
  PlErrorState* plError = nullptr;   // exception being handled (SQLCODE, SQLERRM)
  int64_t plRowCount = 0;            // SQL%ROWCOUNT
  int lastWarning = 0;               // success-with-info of the last command (24344)
  std::shared_ptr<void> plsqlState;  // package instances and what else PL/SQL keeps (plsql/)
  std::shared_ptr<void> dbmsSqlState;  // DBMS_SQL's open cursors (plsql/)
  // Invalid views whose query compiled in this call (VALID again when it ends), with the
  // columns it gave.
  std::vector<std::pair<int64_t, std::vector<ColumnDesc>>> viewsToValidate;
  // Calls of stored units by object number since the last write-back (V$DB_OBJECT_CACHE).
  std::map<int64_t, int64_t> unitExecutions;

  // Cursor variables PL/SQL opened (OPEN ... FOR), by the number their variable holds, until a
  // client takes one (Session::openCursor) or the session ends.
  struct RefCursor {
    std::vector<ColumnDesc> columns;
    std::vector<std::vector<Value>> rows;
    size_t pos = 0;
    int found = -1;  // -1 before the first fetch
    bool open = false;
  };
  std::map<int64_t, std::shared_ptr<RefCursor>> refCursors;
  int64_t nextRefCursor = 1;

  // DBMS_OUTPUT.
  bool outputEnabled = false;
  std::deque<std::string> outputLines;
  std::string outputPartial;
  size_t outputLimit = 20000;        // ENABLE's buffer size in bytes
  size_t outputBytes = 0;            // what the buffer holds

  // Fails with 1013 when a break was requested, 28 when killed.
  virtual void checkInterrupt() = 0;
  // Prepared once per session for the bookkeeping that every call does.
  virtual StmtRef cached(const std::string& sql) = 0;

  // Transactions.
  virtual void commitWork() = 0;
  virtual void rollbackWork() = 0;
  virtual void savepoint(const std::string& name) = 0;
  virtual void rollbackToSavepoint(const std::string& name) = 0;  // ORA-01086 when never set
  virtual void releaseSavepoint(const std::string& name) = 0;
  virtual bool hasSavepoint(const std::string& name) const = 0;

  // Statements the engine runs on behalf of PL/SQL.
  // DML with row versions. BIND gives each compiled parameter's value. Returns rows processed;
  // RETURNING values land in RETURNED (one per returningInto entry, last row's).
  virtual uint64_t applyDml(const sql::CompiledDml& dml, const std::function<void(sqlite3_stmt*)>& bind,
                            std::vector<Value>& returned) = 0;
  // A query with FOR UPDATE: runs it, locks the rows (waiting or NOWAIT), returns all rows.
  virtual std::vector<std::vector<Value>> runForUpdate(const sql::CompiledQuery& q,
                                                       const std::function<void(sqlite3_stmt*)>& bind) = 0;
  // Statement kinds other than queries and DML (DDL, DCL, session and system control).
  virtual uint64_t runCommand(const sql::Statement& stmt, const std::string& text,
                              std::map<std::string, BindSlot>& binds) = 0;
  // DBMS_SNAPSHOT.REFRESH(list, method): ORA-23401 unknown, ORA-12004 FAST without a log.
  virtual void refreshSnapshots(const std::string& list, const std::string& method) = 0;
  // Every row of TARGET on the database the net service name HOST names, logged on as USER
  // (ORA-12154 for an unknown name); nullopt when TARGET does not exist there.
  virtual std::optional<RemoteRows> readRemote(const std::string& host, const std::string& user,
                                               const std::string& password, const std::string& target) = 0;
  // Compiles an INVALID unit again before it is used; true when it is VALID now.
  virtual bool recompileForUse(int64_t obj) = 0;
  // Built-in package and stored functions callable from SQL (PL/SQL resolves them).
  virtual std::optional<sql::FunctionRef> plsqlFunction(const std::vector<std::string>& parts) = 0;
};

// Columns of a user table from the dictionary.
std::vector<sql::CatalogColumn> tableColumns(sqlite3* c, int64_t obj);
// User number of NAME, or -1.
int64_t userNumber(sqlite3* c, const std::string& name);
// Binds the engine's own parameters (:e_tx, :e_uid, :e_sid) of a prepared statement.
void bindEngineParams(sqlite3_stmt* st, const SessionHost& s);

}  // namespace osim
