// Internal classes behind Engine.h: one DatabaseImpl per file and process, a SessionCore per
// logon (its own SQLite connections), statements running on a session.
#pragma once

#include "engine/Engine.h"
#include "catalog/Resolve.h"
#include "host/SessionHost.h"
#include "sql/Catalog.h"

#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace osim {

class DatabaseImpl;

// Everything a session owns. Statements keep it alive through a shared_ptr.
struct LiftedShape;

class SessionCore : public SessionHost, public std::enable_shared_from_this<SessionCore> {
public:
  SessionCore(std::shared_ptr<DatabaseImpl> db);
  ~SessionCore() override;

  // sql::FunctionHost
  const sql::SessionContext& context() override { return ctx; }
  int64_t nextval(const std::string& owner, const std::string& name) override;
  int64_t currval(const std::string& owner, const std::string& name) override;
  Value callFunction(const std::string& owner, const std::string& package,
                     const std::string& name, const std::vector<Value>& args) override;

  // SessionHost
  bool hasRole(const std::string& name) const override;
  void checkInterrupt() override;
  StmtRef cached(const std::string& sql) override;
  uint64_t applyDml(const sql::CompiledDml& dml, const std::function<void(sqlite3_stmt*)>& bind,
                    std::vector<Value>& returned) override;
  std::vector<std::vector<Value>> runForUpdate(const sql::CompiledQuery& q,
                                               const std::function<void(sqlite3_stmt*)>& bind) override;
  uint64_t runCommand(const sql::Statement& stmt, const std::string& text,
                      std::map<std::string, BindSlot>& binds) override;
  void refreshSnapshots(const std::string& list, const std::string& method) override;
  std::optional<sql::FunctionRef> plsqlFunction(const std::vector<std::string>& parts) override;
  bool recompileForUse(int64_t obj) override;
  std::optional<RemoteRows> readRemote(const std::string& host, const std::string& user,
                                       const std::string& password, const std::string& target) override;

  std::shared_ptr<DatabaseImpl> db;
  std::vector<sqlite3*> idle;        // read connections for cursors
  sqlite3* acquireReader();
  void releaseReader(sqlite3* c);
  sqlite3* newConnection();
  std::map<std::string, std::unique_ptr<Stmt>> stmtCache;
  // INSERTs written with literals, by their text with the literals blanked: the parse and
  // translation they share (StatementImpl).
  std::unordered_map<std::string, std::shared_ptr<LiftedShape>> liftedShapes;
  int privilegeEpoch = 0;  // moves whenever the session's privileges are read again
  // A file transaction of conn left open after an INSERT that took no new lock, so that the
  // next ones of the same transaction add to it instead of each committing the file. It is
  // committed before any other call, when another session of the process begins one, when the
  // session waits, and by a timer within milliseconds of the session going idle (or of holding
  // it too long), so other processes wait for it only that long.
  std::atomic<bool> held{false};
  int64_t heldSinceMs = 0;
  std::atomic<int64_t> heldPauseUntilMs{0};
  int64_t lastDmlObj = 0, lastDmlXid = 0;  // the table the last DML call changed, in which transaction
  // Table locks of transaction lockModesXid known to be in the file (noteTableLock need not write them).
  std::map<int64_t, int> lockModes;
  int64_t lockModesXid = 0;
  bool mayHoldTransaction();  // the hold would not run too long
  void holdTransaction();     // at the end of such an INSERT: conn's transaction stays open
  void claimHeld();           // a call goes on with it: off the timer's list
  void releaseHeld();         // commits it now
  std::map<int64_t, std::shared_ptr<void>> dmlRules;  // per table: constraints the DML enforces
  std::map<std::pair<std::string, std::string>, int64_t> tableIds;  // (owner, table) -> object, for DML
  int64_t tableIdsSerial = -1;  // the dictionary they were read from
  // Segments' growth by this session's inserts that the file does not know yet, and the bytes
  // their blocks still had room for when last read (valid in one transaction while the
  // dictionary stays as it was): an insert that fits writes nothing (Storage.cpp).
  struct SegmentUse {
    int64_t pending = 0, room = 0, roomXid = 0, roomSerial = -1;
  };
  std::map<int64_t, SegmentUse> segmentUse;

  int64_t audsid = 0;
  ConnectMode mode = ConnectMode::Normal;
  std::atomic<bool> breakRequested{false};
  bool inCall = false;
  bool ended = false;
  int goneCode = 0;
  int64_t faultSerial = 0;           // last server fault seen
  int cursorCount = 0;

  void loadPrivileges();

  // Statistics counted in memory, written back at the end of each call.
  std::map<int, int64_t> stats;
  std::map<int, int64_t> flushed;
  int64_t readsCarried = 0;          // block reads not yet counted against the buffer cache
  int64_t sqlAreaSeen = 0, sqlAreaUsed = 0;  // the SQL area's size as last summed (registerSql)
  void count(int stat, int64_t by = 1);
  // What each shared SQL area entry cost this session since the last write-back (V$SQLAREA's
  // BUFFER_GETS, DISK_READS, ROWS_PROCESSED, SORTS). Counts go to fetchSqlId while a statement
  // fetches outside a call, else to the call's statement.
  struct SqlCost { int64_t gets = 0, reads = 0, rows = 0, sorts = 0; };
  std::map<int64_t, SqlCost> sqlCosts;
  int64_t fetchSqlId = 0;
  SqlCost* costTarget();

  // Sequences: CURRVAL per sequence object.
  std::map<int64_t, int64_t> currvals;

  // Call bracket: checks faults, kill, marks the session ACTIVE with its statement.
  // TEXT (when given) is entered in the shared SQL area; returns its id. With DEFERWRITES the
  // session row is only marked by the call's own write transaction (startCallInTxn and
  // finishCallInTxn), so a short DML costs one transaction of the file.
  int64_t beginCall(const std::string* text, int command, bool deferWrites = false);
  // STATS false: the statistics stay in memory for now (a DML call that reads none of them).
  // QUIET: the call goes on in a file transaction the session holds, so nobody can see it
  // running: its session row is written once, as the call ends.
  void startCallInTxn(bool stats = true, bool quiet = false);
  void finishCallInTxn(bool stats = true);
  // Statistics of a run of DML calls are written at the next other call (a query, a commit) or
  // logoff, or once a second meanwhile, so that other sessions see them move.
  int64_t statsWrittenMs = 0;
  bool statsDue() const;
  void endCall();
  std::string pendingText;
  bool hasPendingText = false;
  int pendingCommand = 0;
  bool callStarted = false;
  bool quietCall = false;  // the call's start was not written (startCallInTxn)
  // What quiet calls left of the session's row and its cursors, written as the file
  // transaction they went on in is committed (flushQuiet).
  bool quietRowPending = false;
  int64_t quietPrevSqlId = 0;
  int quietCommand = 0;
  std::map<int, int64_t> quietCursors;
  int64_t quietUndo = 0, quietUndoXid = 0;  // undo records of quiet calls, not yet in V$TRANSACTION
  void flushQuiet();
  int64_t currentSqlId = 0;
  int currentCursor = 0;             // statement running the call (V$OPEN_CURSOR)
  std::map<int, int64_t> cursorsWritten;

  // Stopping a running statement. A break, a kill by a session of this process, or (polled from
  // the file a few times a second) a kill from another process or the server-gone fault make
  // the SQLite step in progress stop; the call then fails as the cause says.
  std::atomic<bool> killRequested{false};
  std::atomic<int> stoppedBy{0};        // code a step was stopped for (1013, 28, 3113)
  bool interruptible = false;           // a user statement is running on this thread
  int progressTicks = 0;
  int64_t nextPollMs = 0;
  // A step polls the file only once its call has run this long: a short statement needs no
  // connection of its own for that (opening one parses the whole schema).
  int64_t stepPollFromMs = 0;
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
  void commitWork() override;           // COMMIT: applies the versions
  void rollbackWork() override;         // ROLLBACK
  // SAVEPOINT: this transaction's row versions are copied into temp tables of conn, which
  // ROLLBACK TO puts back. Both run inside a write transaction.
  void savepoint(const std::string& name) override;
  void rollbackToSavepoint(const std::string& name) override;  // ORA-01086 when never established
  void dropSavepoints(size_t from = 0);
  void releaseSavepoint(const std::string& name) override;  // forgets one savepoint, keeping the others
  bool hasSavepoint(const std::string& name) const override;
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
  // The shared pool's entry of TEXT; ADDED tells whether it was loaded now.
  int64_t registerSql(const std::string& text, int commandType, bool* added = nullptr);

  void refreshContext();

  std::string lastFault;             // fault seen by the current call
  std::map<int, int64_t> openCursors;  // cursor number -> shared SQL id (V$OPEN_CURSOR)
  std::vector<int> closedCursors;
  // Numbers of closed cursors taken again by new statements: the row of the closed one stays in
  // V$OPEN_CURSOR only until the new one runs or the next call ends.
  std::vector<int> reusedCursors;
  std::vector<Access> pendingAccess;
  std::set<std::tuple<std::string, std::string, std::string>> accessWritten;  // this session's V$ACCESS rows
  std::unordered_map<std::string, double> literalReals;  // decimal literals as SQLite reads them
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
  // The file's own connection for work of no session, opened at its first use (under mutex).
  sqlite3* adminConnection();
  // The connection the file was checked on, for the first session (nullptr once taken).
  sqlite3* takeCheckedConnection();

  // Gives CORE (its user set) a SID and serial and enters it in V$SESSION.
  void registerSession(SessionCore& core, const SessionRow& row);
  // Ends sessions of processes that died: their transactions are rolled back, their jobs freed.
  void cleanupDeadSessions(sqlite3* c);
  // " AND rowid IN (...)" limiting a statement on table OBJ to the versions of the rows noted;
  // empty: scan the table.
  static std::string notedFilter(const NotedRows& rows, int64_t obj);
  // Rolls back transaction XID's versions (any session's), inside a write transaction. ROWS:
  // the rows its own session noted; without them every table it touched is scanned.
  static void undoTransaction(sqlite3* c, int64_t xid, const NotedRows* rows = nullptr);
  static void applyTransaction(sqlite3* c, int64_t xid, const NotedRows* rows = nullptr);
  static void endTransaction(sqlite3* c, int64_t xid, bool commit, const NotedRows* rows);
  // Fault currently set (process-wide or in the file) and its serial number.
  // FILE false: only this process's own (nothing in the file can have changed).
  std::string currentFault(sqlite3* c, int64_t& serial, bool file = true);

  // This process's sessions of the file, for kills that must reach a running statement.
  std::mutex coresMutex;
  std::set<SessionCore*> cores;
  void requestKill(int64_t sid, int64_t serial);

private:
  sqlite3* admin = nullptr;
  sqlite3* checked = nullptr;
};

// Connections as sessions use them (their SQL functions reach the session using them): one
// kept by this process for PATH, or nullptr; the functions set up on a new one; one given back.
sqlite3* takeSessionConnection(const std::string& path);
void setUpSessionConnection(sqlite3* c, bool oracle7);
void keepSessionConnection(sqlite3* c);

// Whether the file has table NAME, from the schema SQLite holds (no scan of it).
inline bool hasMainTable(sqlite3* c, const char* name) {
  return sqlite3_table_column_metadata(c, "main", name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

// Compiles an INVALID unit again before it is used, as the server does; true when it is VALID now.
bool recompileForUse(SessionCore& s, int64_t obj);

// Marks the views of viewsToValidate VALID (at the end of a call).
void validateViews(SessionCore& s);

}  // namespace osim
