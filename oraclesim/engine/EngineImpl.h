// Internal classes behind Engine.h: one DatabaseImpl per file and process, a SessionCore per
// logon (its own SQLite connections), statements running on a session.
#pragma once

#include "engine/Engine.h"
#include "engine/Sqlite.h"
#include "sql/Catalog.h"

#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace osim {

class DatabaseImpl;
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
bool parseRowid(const std::string& rowid, int64_t& obj, int64_t& xr);

// An object a statement used (V$ACCESS).
struct Access {
  std::string owner, object, type;
};

struct TxInfo {
  int64_t xid = 0;  // 0: no transaction
  int64_t usn = 0, slot = 0, sqn = 0;
  std::set<int64_t> tablesLocked;  // TM locks taken (each one enqueue request)
};

// Everything a session owns. Statements keep it alive through a shared_ptr.
class SessionCore : public sql::FunctionHost, public std::enable_shared_from_this<SessionCore> {
public:
  SessionCore(std::shared_ptr<DatabaseImpl> db);
  ~SessionCore() override;

  // sql::FunctionHost
  const sql::SessionContext& context() override { return ctx; }
  int64_t nextval(const std::string& owner, const std::string& name) override;
  int64_t currval(const std::string& owner, const std::string& name) override;
  Value callFunction(const std::string& owner, const std::string& package,
                     const std::string& name, const std::vector<Value>& args) override;
  PlErrorState* plError = nullptr;   // exception being handled (SQLCODE, SQLERRM)
  int64_t plRowCount = 0;            // SQL%ROWCOUNT
  int lastWarning = 0;               // success-with-info of the last command (24344)
  std::shared_ptr<void> plsqlState;  // package instances and what else PL/SQL keeps (plsql/)
  std::shared_ptr<void> dbmsSqlState;  // DBMS_SQL's open cursors (plsql/)
  // Invalid views whose query compiled in this call (VALID again when it ends), with the
  // columns it gave.
  std::vector<std::pair<int64_t, std::vector<ColumnDesc>>> viewsToValidate;

  std::shared_ptr<DatabaseImpl> db;
  sqlite3* conn = nullptr;           // DML, DDL and bookkeeping
  std::vector<sqlite3*> idle;        // read connections for cursors
  sqlite3* acquireReader();
  void releaseReader(sqlite3* c);
  sqlite3* newConnection();
  // Prepared once per session for the bookkeeping that every call does.
  StmtRef cached(const std::string& sql);
  std::map<std::string, std::unique_ptr<Stmt>> stmtCache;
  int64_t ddlSerial = 0;             // dictionary changes seen at the start of the call
  std::map<int64_t, std::shared_ptr<void>> dmlRules;  // per table: constraints the DML enforces

  int sid = 0, serial = 0;
  int64_t audsid = 0;
  int64_t userNo = 0;
  std::string user;
  ConnectMode mode = ConnectMode::Normal;
  sql::SessionContext ctx;
  TxInfo tx;
  std::atomic<bool> breakRequested{false};
  bool inCall = false;
  bool ended = false;
  bool gone = false;                 // killed or server-gone: every call fails
  int goneCode = 0;
  int64_t faultSerial = 0;           // last server fault seen
  int cursorCount = 0;

  // Privileges: system privileges through direct grants and (enabled) roles.
  std::set<std::string> sysPrivs;
  std::set<int64_t> roles;           // every role reachable, PUBLIC included
  bool hasPriv(const std::string& p) const { return sysPrivs.count(p) > 0; }
  bool hasRole(const std::string& name) const;
  bool canReadDba() const { return hasRole("DBA") || hasPriv("SELECT ANY TABLE") || userNo == 0; }
  void loadPrivileges();

  // Statistics counted in memory, written back at the end of each call.
  std::map<int, int64_t> stats;
  std::map<int, int64_t> flushed;
  int64_t readsCarried = 0;          // block reads not yet counted against the buffer cache
  void count(int stat, int64_t by = 1);
  // What each shared SQL area entry cost this session since the last write-back (V$SQLAREA's
  // BUFFER_GETS, DISK_READS, ROWS_PROCESSED, SORTS). Counts go to fetchSqlId while a statement
  // fetches outside a call, else to the call's statement.
  struct SqlCost { int64_t gets = 0, reads = 0, rows = 0, sorts = 0; };
  std::map<int64_t, SqlCost> sqlCosts;
  int64_t fetchSqlId = 0;
  SqlCost* costTarget();
  // Calls of stored units by object number since the last write-back (V$DB_OBJECT_CACHE).
  std::map<int64_t, int64_t> unitExecutions;

  // Sequences: CURRVAL per sequence object.
  std::map<int64_t, int64_t> currvals;

  // DBMS_OUTPUT.
  bool outputEnabled = false;
  std::deque<std::string> outputLines;
  std::string outputPartial;
  size_t outputLimit = 20000;        // ENABLE's buffer size in bytes
  size_t outputBytes = 0;            // what the buffer holds

  // Call bracket: checks faults, kill, marks the session ACTIVE with its statement.
  // TEXT (when given) is entered in the shared SQL area; returns its id. With DEFERWRITES the
  // session row is only marked by the call's own write transaction (startCallInTxn and
  // finishCallInTxn), so a short DML costs one transaction of the file.
  int64_t beginCall(const std::string* text, int command, bool deferWrites = false);
  void startCallInTxn();
  void finishCallInTxn();
  void endCall();
  std::string pendingText;
  bool hasPendingText = false;
  int pendingCommand = 0;
  bool callStarted = false;
  int64_t currentSqlId = 0;
  int currentCursor = 0;             // statement running the call (V$OPEN_CURSOR)
  std::map<int, int64_t> cursorsWritten;
  // Fails with 1013 when a break was requested, 28 when killed.
  void checkInterrupt();

  // Stopping a running statement. A break, a kill by a session of this process, or (polled from
  // the file a few times a second) a kill from another process or the server-gone fault make
  // the SQLite step in progress stop; the call then fails as the cause says.
  std::atomic<bool> killRequested{false};
  std::atomic<int> stoppedBy{0};        // code a step was stopped for (1013, 28, 3113)
  bool interruptible = false;           // a user statement is running on this thread
  int progressTicks = 0;
  int64_t nextPollMs = 0;
  int64_t faultGeneration = 0;          // process-wide faults seen
  sqlite3* watch = nullptr;             // reads the session's state while conn is busy
  // 28 when this session was killed, 3113 when the server went away, else 0. POLL reads the file
  // (other processes' kills and faults); without it only this process's requests are seen.
  int lostCause(bool poll);
  // Fails with CODE as the session's state requires (28 marks it gone, 3113 loses it).
  [[noreturn]] void failStopped(int code);
  // In a fetch: fails when the session was killed or the server went away meanwhile.
  void checkConnection(bool poll);

  // Transactions.
  void ensureTransaction();             // inside an open SQLite write transaction
  int64_t nextUsn = -1;                 // rollback segment for the next transaction (SET TRANSACTION)
  void commitWork();                    // COMMIT: applies the versions
  void rollbackWork();                  // ROLLBACK
  // SAVEPOINT: this transaction's row versions are copied into temp tables of conn, which
  // ROLLBACK TO puts back. Both run inside a write transaction.
  void savepoint(const std::string& name);
  void rollbackToSavepoint(const std::string& name);  // ORA-01086 when never established
  void dropSavepoints(size_t from = 0);
  void releaseSavepoint(const std::string& name);  // forgets one savepoint, keeping the others
  struct SavepointMark {
    std::string name;
    int64_t id = 0;
    std::vector<int64_t> objs;          // tables copied
  };
  std::vector<SavepointMark> savepoints;
  int64_t savepointSerial = 0;
  void noteTableLock(int64_t obj, int mode);  // TM lock, inside a write transaction
  // Waits for transaction HOLDER to end (row lock on row XR of OBJ, -1 when not known).
  // Registers the wait in the session row; the waiter takes TM mode TMMODE on OBJ.
  void waitFor(int64_t holder, int64_t obj, int64_t xr = -1, int tmMode = 3);

  // Shared SQL area entry for TEXT (made on first use); returns its id.
  int64_t registerSql(const std::string& text, int commandType);

  void refreshContext();

  std::string lastFault;             // fault seen by the current call
  std::map<int, int64_t> openCursors;  // cursor number -> shared SQL id (V$OPEN_CURSOR)
  std::vector<int> closedCursors;
  std::vector<Access> pendingAccess;
  void noteAccess(const std::vector<Access>& a) {
    pendingAccess.insert(pendingAccess.end(), a.begin(), a.end());
  }
};

// What V$SESSION shows of a session besides its user.
struct SessionRow {
  std::string osUser, machine, terminal, program;
  std::string status = "INACTIVE";
  std::string mode = "NORMAL";
};

class DatabaseImpl : public Database, public std::enable_shared_from_this<DatabaseImpl> {
public:
  explicit DatabaseImpl(const std::string& path);
  ~DatabaseImpl() override;

  std::string versionBanner() const override;
  std::unique_ptr<Session> logon(const LogonInfo& info) override;
  void changePassword(const std::string& user, const std::string& oldPassword,
                      const std::string& newPassword) override;

  const std::string path;
  bool oracle7 = false;
  std::string banner;
  std::mutex mutex;                  // admin connection
  sqlite3* admin = nullptr;

  // Gives CORE (its user set) a SID and serial and enters it in V$SESSION.
  void registerSession(SessionCore& core, const SessionRow& row);
  // Ends sessions of processes that died: their transactions are rolled back, their jobs freed.
  void cleanupDeadSessions(sqlite3* c);
  // Rolls back transaction XID's versions (any session's), inside a write transaction.
  static void undoTransaction(sqlite3* c, int64_t xid);
  static void applyTransaction(sqlite3* c, int64_t xid);
  static void endTransaction(sqlite3* c, int64_t xid, bool commit);
  // Fault currently set (process-wide or in the file) and its serial number.
  std::string currentFault(sqlite3* c, int64_t& serial);

  // This process's sessions of the file, for kills that must reach a running statement.
  std::mutex coresMutex;
  std::set<SessionCore*> cores;
  void requestKill(int64_t sid, int64_t serial);
};

// Resolves names to row sources for one session (sql::Catalog).
class CatalogImpl : public sql::Catalog {
public:
  CatalogImpl(SessionCore& s, sqlite3* c) : s_(s), c_(c) {}
  std::optional<sql::RowSource> table(const std::string& schema, const std::string& name,
                                      const std::string& dblink) override;
  std::optional<sql::RowSource> remoteTable(const std::string& schema, const std::string& name,
                                            const std::string& dblink);
  std::optional<sql::SequenceRef> sequence(const std::string& schema,
                                           const std::string& name) override;
  std::optional<sql::FunctionRef> function(const std::vector<std::string>& parts) override;
  // Objects the statement read (for V$ACCESS).
  std::vector<Access> touched;
  // Why an invalid view still does not compile (its ORA-04063 says only that it has errors).
  std::string viewError;

private:
  std::optional<sql::RowSource> userObject(const std::string& owner, const std::string& name,
                                           int depth);
  SessionCore& s_;
  sqlite3* c_;
  // While a view's query compiles: its owner, for unqualified names and rights.
  std::string definer_;
  int64_t definerNo_ = -1;
};

// Marks the views of viewsToValidate VALID (at the end of a call).
void validateViews(SessionCore& s);

// Columns of a user table from the dictionary.
std::vector<sql::CatalogColumn> tableColumns(sqlite3* c, int64_t obj);
// User number of NAME, or -1.
int64_t userNumber(sqlite3* c, const std::string& name);
// Binds the engine's own parameters (:e_tx, :e_uid, :e_sid) of a prepared statement.
void bindEngineParams(sqlite3_stmt* st, const SessionCore& s);

}  // namespace osim
