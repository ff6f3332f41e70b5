// Sessions: connections, call bracket, transactions, row-lock waits, statistics.
#include "catalog/FixedContent.h"
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "engine/Storage.h"
#include "plsql/Interpreter.h"
#include "sql/Functions.h"
#include "text/HidePasswords.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <thread>
#include <unordered_map>

namespace osim {

namespace {

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, nowJulian()); }

void fnRowid(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const bool oracle7 = sqlite3_user_data(ctx) != nullptr;
  std::string r = makeRowid(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), oracle7);
  sqlite3_result_text(ctx, r.c_str(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// The row number a ROWID of object OBJ names, NULL for anything else (a ROWID of another object,
// a malformed one): exactly the rows whose osim_rowid(OBJ, XR) equals the text.
void fnRowidXr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[1]) != SQLITE_TEXT) return sqlite3_result_null(ctx);
  const bool oracle7 = sqlite3_user_data(ctx) != nullptr;
  const int64_t obj = sqlite3_value_int64(argv[0]);
  const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                         static_cast<size_t>(sqlite3_value_bytes(argv[1])));
  int64_t named = 0, xr = 0;
  if (!parseRowid(text, named, xr) || makeRowid(obj, xr, oracle7) != text) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, xr);
}

// A 4-byte RAW holding an address.
void fnAddr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  uint32_t v = static_cast<uint32_t>(sqlite3_value_int64(argv[0]));
  unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                        static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  sqlite3_result_blob(ctx, b, 4, SQLITE_TRANSIENT);
}

uint32_t textHash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) { h ^= c; h *= 16777619u; }
  return h & 0x7fffffff;
}

}  // namespace

uint32_t sqlTextHash(const std::string& text) { return textHash(text); }

void registerEngineFunctions(sqlite3* c, bool oracle7) {
  static char restricted;  // any non-null address marks an Oracle 7 connection
  sqlite3_create_function_v2(c, "osim_now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(c, "osim_rowid", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                             oracle7 ? &restricted : nullptr, fnRowid,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(c, "osim_rowid_xr", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                             oracle7 ? &restricted : nullptr, fnRowidXr, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(c, "osim_addr", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnAddr,
                             nullptr, nullptr, nullptr);
}

void bindEngineParams(sqlite3_stmt* st, const SessionHost& s) {
  int n = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(st, i);
    if (!name || std::strncmp(name, ":e_", 3) != 0) continue;
    if (std::strcmp(name, ":e_tx") == 0) sqlite3_bind_int64(st, i, s.tx.xid ? s.tx.xid : -1);
    else if (std::strcmp(name, ":e_uid") == 0) sqlite3_bind_int64(st, i, s.userNo);
    else if (std::strcmp(name, ":e_sid") == 0) sqlite3_bind_int64(st, i, s.sid);
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Kinds of connections kept for the next session (keepConnection).
constexpr int kSessionConnection = 1;
constexpr int kWatchConnection = 3;

// The SQL functions of a session connection reach their session through this, so that a
// connection kept after its session ended serves the next one as it is (registering the
// functions again would make SQLite prepare all its statements anew).
class HostRelay : public sql::FunctionHost {
public:
  explicit HostRelay(sqlite3* c) : conn(c) {}
  const sql::SessionContext& context() override { return target().context(); }
  int64_t nextval(const std::string& owner, const std::string& name) override { return target().nextval(owner, name); }
  int64_t currval(const std::string& owner, const std::string& name) override { return target().currval(owner, name); }
  Value callFunction(const std::string& owner, const std::string& package, const std::string& name,
                     const std::vector<Value>& args) override {
    return target().callFunction(owner, package, name, args);
  }
  sqlite3* const conn;
  sql::FunctionHost* to = nullptr;

private:
  sql::FunctionHost& target() {
    if (!to) oraFail(1012);
    return *to;
  }
};

std::mutex gRelayMutex;
std::unordered_map<sqlite3*, HostRelay*>& relays() {
  static auto* r = new std::unordered_map<sqlite3*, HostRelay*>;
  return *r;
}

// Ends with its connection.
void dropRelay(void* p) {
  auto* relay = static_cast<HostRelay*>(p);
  {
    std::lock_guard<std::mutex> g(gRelayMutex);
    relays().erase(relay->conn);
  }
  delete relay;
}

void noRelayCall(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }

HostRelay* relayOf(sqlite3* c) {
  std::lock_guard<std::mutex> g(gRelayMutex);
  auto it = relays().find(c);
  return it == relays().end() ? nullptr : it->second;
}

// Gives a connection back for the next session of this process.
void putBack(sqlite3* c, int kind) {
  if (!c) return;
  if (HostRelay* r = relayOf(c)) r->to = nullptr;
  keepConnection(c, kind);
}

}  // namespace

SessionCore::SessionCore(std::shared_ptr<DatabaseImpl> d) : db(std::move(d)) {
  oracle7 = db->oracle7;
  conn = newConnection();
}

uint64_t SessionCore::applyDml(const sql::CompiledDml& dml, const std::function<void(sqlite3_stmt*)>& bind,
                               std::vector<Value>& returned) {
  return osim::applyDml(*this, dml, bind, returned);
}

std::vector<std::vector<Value>> SessionCore::runForUpdate(const sql::CompiledQuery& q,
                                                          const std::function<void(sqlite3_stmt*)>& bind) {
  return osim::runForUpdate(*this, q, bind);
}

uint64_t SessionCore::runCommand(const sql::Statement& stmt, const std::string& text,
                                 std::map<std::string, BindSlot>& binds) {
  return osim::runCommand(*this, stmt, text, binds);
}

void SessionCore::refreshSnapshots(const std::string& list, const std::string& method) {
  osim::refreshSnapshots(*this, list, method);
}

namespace {
std::mutex gResolverMutex;
// A function-local static: the client library installs its resolver from a static initialiser
// of another translation unit, which may run before this file's globals are constructed.
std::function<std::string(const std::string&)>& resolver() {
  static std::function<std::string(const std::string&)> r;
  return r;
}
}  // namespace

void setServiceResolver(std::function<std::string(const std::string&)> resolve) {
  std::lock_guard<std::mutex> g(gResolverMutex);
  resolver() = std::move(resolve);
}

std::optional<RemoteRows> SessionCore::readRemote(const std::string& host, const std::string& user,
                                                  const std::string& password, const std::string& target) {
  std::function<std::string(const std::string&)> resolve;
  {
    std::lock_guard<std::mutex> g(gResolverMutex);
    resolve = resolver();
  }
  if (!resolve) oraFail(12154);
  const std::string path = resolve(host);
  std::shared_ptr<Database> remote = openFile(path);
  LogonInfo info;
  info.user = user;
  info.password = password;
  info.program = "oracle@link";
  std::unique_ptr<Session> rs = remote->logon(info);
  std::unique_ptr<Statement> st;
  try {
    st = rs->prepare("SELECT * FROM " + target);
    st->execute();
  } catch (const OraError& e) {
    if (e.code == 942) return std::nullopt;
    throw;
  }
  RemoteRows out;
  out.columns = st->columns();
  std::vector<Value> row;
  while (st->fetch(row)) out.rows.push_back(row);
  st.reset();
  rs->end();
  return out;
}

bool SessionCore::recompileForUse(int64_t obj) { return osim::recompileForUse(*this, obj); }

std::optional<sql::FunctionRef> SessionCore::plsqlFunction(const std::vector<std::string>& parts) {
  if (auto b = builtinFunction(*this, parts)) return b;
  return userFunction(*this, parts);
}

void SessionCore::flushQuiet() {
  // Through the process's statement pool, not this session's cache: the timer may be the one
  // committing.
  if (quietRowPending) {
    Stmt up(conn, "UPDATE OSIM_SESSION SET STATUS = CASE STATUS WHEN 'KILLED' THEN 'KILLED' ELSE 'INACTIVE' "
                  "END, PREV_SQL_ID = COALESCE(?, PREV_SQL_ID), SQL_ID = NULL, COMMAND = ?, "
                  "LAST_CALL = osim_now() WHERE SID = ?");
    if (quietPrevSqlId) up.bind(1, quietPrevSqlId); else up.bindNull(1);
    up.bind(2, quietCommand).bind(3, sid).exec();
    quietRowPending = false;
  }
  if (quietUndo) {
    Stmt up(conn, "UPDATE OSIM_TX SET USED_UREC = USED_UREC + ? WHERE XID = ?");
    up.bind(1, quietUndo).bind(2, quietUndoXid).exec();
    quietUndo = 0;
  }
  if (!quietCursors.empty()) {
    Stmt cur(conn, "INSERT OR REPLACE INTO OSIM_CURSOR(SID, CURNO, SQL_ID) VALUES(?, ?, ?)");
    for (auto& [no, id] : quietCursors) {
      cur.reset();
      cur.bind(1, sid).bind(2, no).bind(3, id).exec();
    }
    quietCursors.clear();
  }
}

SessionCore::~SessionCore() {
  releaseHeld();
  {
    std::lock_guard<std::mutex> g(db->coresMutex);
    db->cores.erase(this);
  }
  stmtCache.clear();
  for (auto* c : idle) putBack(c, kSessionConnection);
  putBack(conn, kSessionConnection);
  putBack(watch, kWatchConnection);
}

namespace {

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sessions of this process holding a file transaction between calls, and the thread that
// commits them once idle (or held too long).
struct HeldList {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<SessionCore*, int64_t>> idle;  // and since when
  std::thread timer;
  bool running = false, stopping = false;
};
HeldList& heldList() {
  static auto* h = new HeldList;  // outlives the sessions
  return *h;
}
std::atomic<int> gHeldIdle{0};
constexpr int64_t kHeldIdleMs = 2, kHeldMaxMs = 20, kHeldPauseMs = 5;

// By the owner, or under the list's lock while the owner is between calls.
void commitHeld(SessionCore& s) {
  if (!s.held.exchange(false)) return;
  s.heldPauseUntilMs = steadyMs() + kHeldPauseMs;
  if (sqlite3_get_autocommit(s.conn)) return;
  try {
    s.flushQuiet();
  } catch (...) {
  }
  if (sqlite3_exec(s.conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(s.conn, "ROLLBACK", nullptr, nullptr, nullptr);
  applyPendingSync(s.conn);
}

void heldTimer() {
  HeldList& h = heldList();
  std::unique_lock<std::mutex> l(h.m);
  // Ends a while after the last hold, not at once: a script holds again and again.
  int64_t emptySince = steadyMs();
  for (;;) {
    if (!h.stopping) h.cv.wait_for(l, std::chrono::milliseconds(1));
    const int64_t now = steadyMs();
    if (!h.idle.empty()) emptySince = now;
    else if (h.stopping || now - emptySince >= 200) break;
    for (auto it = h.idle.begin(); it != h.idle.end();) {
      if (h.stopping || now - it->second >= kHeldIdleMs || now - it->first->heldSinceMs >= kHeldMaxMs) {
        commitHeld(*it->first);
        it = h.idle.erase(it);
        --gHeldIdle;
      } else {
        ++it;
      }
    }
  }
  h.running = false;
}

// The library unloaded or the process ending: what is held is committed first.
__attribute__((destructor)) void stopHeldTimer() {
  HeldList& h = heldList();
  std::thread t;
  {
    std::lock_guard<std::mutex> g(h.m);
    h.stopping = true;
    t = std::move(h.timer);
  }
  h.cv.notify_all();
  if (t.joinable()) t.join();
}

// Other sessions of the process commit what they hold: this one is about to read or write.
void releaseOthersHeld(const SessionCore* me) {
  if (gHeldIdle.load() == 0) return;
  HeldList& h = heldList();
  std::lock_guard<std::mutex> g(h.m);
  for (auto it = h.idle.begin(); it != h.idle.end();) {
    if (it->first == me) {
      ++it;
      continue;
    }
    commitHeld(*it->first);
    it = h.idle.erase(it);
    --gHeldIdle;
  }
}

// SQLite calls this every few thousand instructions of a step: a long join or sort stops here
// within milliseconds of a break or a kill.
int stopStep(void* p) {
  auto* s = static_cast<SessionCore*>(p);
  if (!s->interruptible) return 0;
  int code = 0;
  if (s->breakRequested.load(std::memory_order_relaxed)) code = 1013;
  else if (s->killRequested.load(std::memory_order_relaxed)) code = 28;
  else if ((++s->progressTicks & 63) == 0 && steadyMs() >= s->stepPollFromMs) code = s->lostCause(true);
  if (!code) return 0;
  s->stoppedBy = code;
  return 1;
}

}  // namespace

bool SessionCore::mayHoldTransaction() {
  const int64_t now = steadyMs();
  if (held) return now - heldSinceMs < kHeldMaxMs;
  return now >= heldPauseUntilMs;
}

void SessionCore::holdTransaction() {
  if (!held.exchange(true)) heldSinceMs = steadyMs();
  HeldList& h = heldList();
  std::lock_guard<std::mutex> g(h.m);
  if (h.stopping) {
    commitHeld(*this);
    return;
  }
  h.idle.emplace_back(this, steadyMs());
  ++gHeldIdle;
  if (!h.running) {
    if (h.timer.joinable()) h.timer.join();  // it has ended its loop
    h.running = true;
    h.timer = std::thread(heldTimer);
  }
}

void SessionCore::claimHeld() {
  if (!held) return;
  HeldList& h = heldList();
  std::lock_guard<std::mutex> g(h.m);
  for (auto it = h.idle.begin(); it != h.idle.end(); ++it)
    if (it->first == this) {
      h.idle.erase(it);
      --gHeldIdle;
      break;
    }
}

void SessionCore::releaseHeld() {
  claimHeld();
  commitHeld(*this);
}

sqlite3* takeSessionConnection(const std::string& path) {
  sqlite3* c = takeConnection(path, kSessionConnection);
  if (c && !relayOf(c)) {
    closeConnection(c);
    c = nullptr;
  }
  return c;
}

void setUpSessionConnection(sqlite3* c, bool oracle7) {
  registerEngineFunctions(c, oracle7);
  auto* relay = new HostRelay(c);
  {
    std::lock_guard<std::mutex> g(gRelayMutex);
    relays()[c] = relay;
  }
  sqlite3_create_function_v2(c, "osim_relay", 0, SQLITE_UTF8, relay, noRelayCall, nullptr, nullptr, dropRelay);
  sql::registerFunctions(c, relay);
  // A statement's undo inside a longer file transaction (a savepoint) kept in memory: on
  // disk it cost a write per page changed.
  execSql(c, "PRAGMA temp_store=MEMORY");
}

void keepSessionConnection(sqlite3* c) { putBack(c, kSessionConnection); }

sqlite3* SessionCore::newConnection() {
  sqlite3* c = db->takeCheckedConnection();
  if (!c) c = takeSessionConnection(db->path);
  if (!c) {
    c = openConnection(db->path, false);
    setUpSessionConnection(c, db->oracle7);
  }
  relayOf(c)->to = this;
  sqlite3_progress_handler(c, 2000, stopStep, this);
  return c;
}

int SessionCore::lostCause(bool poll) {
  if (killRequested.load(std::memory_order_relaxed)) return 28;
  const int64_t generation = processFaultGeneration();
  const bool faultChanged = generation != faultGeneration;
  if (!faultChanged && !poll) return 0;
  const int64_t now = steadyMs();
  if (!faultChanged && now < nextPollMs) return 0;
  faultGeneration = generation;
  // A look costs the watch a reading of the whole schema after any DDL: on a wide one the next
  // waits four times as long as this one took, so that looking never takes most of a call.
  struct NextPoll {
    int64_t& next;
    const int64_t from;
    ~NextPoll() {
      const int64_t end = steadyMs();
      next = end + std::max<int64_t>(200, 4 * (end - from));
    }
  } nextPoll{nextPollMs, now};
  try {
    if (!watch) watch = takeConnection(db->path, kWatchConnection);
    if (!watch) watch = openConnection(db->path, false);
    int64_t serialSeen = 0;
    if (db->currentFault(watch, serialSeen) == "server-gone") return 3113;
    if (!poll) return 0;
    Stmt q(watch, "SELECT STATUS FROM OSIM_SESSION WHERE SID = ? AND SERIAL = ?");
    q.bind(1, sid).bind(2, serial);
    if (!q.step() || q.text(0) == "KILLED") return 28;
  } catch (const SqliteError&) {
  }
  return 0;
}

void SessionCore::failStopped(int code) {
  stoppedBy = 0;
  interruptible = false;
  if (code == 1013) {
    breakRequested = false;
    oraFail(1013);
  }
  if (code == 3113) {
    try {
      rollbackWork();
    } catch (...) {
    }
    gone = true;
    goneCode = 3114;
    oraFail(3113);
  }
  // Killed: the killer rolls the transaction back; the next call is not logged on. Once the
  // victim has been told, its entry goes (unless the killer has still to mark it).
  killRequested = false;
  tx = {};
  gone = true;
  goneCode = 1012;
  try {
    WriteTxn w(conn);
    Stmt d(conn, "DELETE FROM OSIM_SESSION WHERE SID = ? AND SERIAL = ? AND STATUS = 'KILLED'");
    d.bind(1, sid).bind(2, serial).exec();
    w.commit();
  } catch (...) {
  }
  oraFail(28);
}

void SessionCore::checkConnection(bool poll) {
  if (int code = lostCause(poll)) failStopped(code);
}

StmtRef SessionCore::cached(const std::string& sql) {
  auto& slot = stmtCache[sql];
  if (!slot) slot = std::make_unique<Stmt>(conn, sql);
  slot->reset();
  return StmtRef(*slot);
}

sqlite3* SessionCore::acquireReader() {
  if (!idle.empty()) {
    sqlite3* c = idle.back();
    idle.pop_back();
    return c;
  }
  return newConnection();
}

SessionCore::SqlCost* SessionCore::costTarget() {
  const int64_t id = fetchSqlId ? fetchSqlId : currentSqlId;
  return id ? &sqlCosts[id] : nullptr;
}

void SessionCore::count(int stat, int64_t by) {
  stats[stat] += by;
  // One block read in twenty misses the buffer cache and is read from its file.
  if (stat == kStatDbBlockGets || stat == kStatConsistentGets) {
    SqlCost* cost = costTarget();
    if (cost) cost->gets += by;
    // Most gets find the buffer pinned already by the previous get of the same block.
    stats[kStatBufferIsPinned] += by / 2;
    stats[kStatBufferIsNotPinned] += by - by / 2;
    readsCarried += by;
    if (readsCarried >= 20) {
      stats[kStatPhysicalReads] += readsCarried / 20;
      stats[kStatFreeBufferRequested] += readsCarried / 20;
      if (cost) cost->reads += readsCarried / 20;
      readsCarried %= 20;
    }
  }
}

void SessionCore::releaseReader(sqlite3* c) {
  if (idle.size() < 4) idle.push_back(c);
  else putBack(c, kSessionConnection);
}

bool SessionCore::hasRole(const std::string& name) const {
  int64_t no = userNumber(conn, name);
  return no >= 0 && roles.count(no) > 0;
}

void SessionCore::loadPrivileges() {
  ++privilegeEpoch;
  roles.clear();
  sysPrivs.clear();
  roles.insert(1);  // PUBLIC
  std::vector<int64_t> todo{userNo, 1};
  Stmt q(conn, "SELECT ROLE FROM OSIM_ROLEGRANT WHERE GRANTEE = ?");
  while (!todo.empty()) {
    int64_t who = todo.back();
    todo.pop_back();
    q.reset();
    q.bind(1, who);
    while (q.step()) {
      int64_t r = q.i64(0);
      if (roles.insert(r).second) todo.push_back(r);
    }
  }
  std::string grantees = "(" + std::to_string(userNo);
  for (auto r : roles) grantees += ", " + std::to_string(r);
  grantees += ")";
  Stmt p(conn, "SELECT DISTINCT PRIVILEGE FROM OSIM_SYSGRANT WHERE GRANTEE IN " + grantees);
  while (p.step()) sysPrivs.insert(p.text(0));
}

void SessionCore::refreshContext() {
  ctx.user = user;
  ctx.uid = userNo;
  ctx.sessionId = audsid;
  ctx.terminal = clientTerminal();
  ctx.isDba = mode == ConnectMode::SysDba;
  ctx.entryId = 0;
  ctx.sysdate = nowDate();
}

namespace {
int64_t sequenceObject(sqlite3* c, const std::string& owner, const std::string& name) {
  Stmt q(c, "SELECT O.OBJ FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
            "WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE = 6");
  q.bind(1, owner).bind(2, name);
  if (!q.step()) oraFail(2289);
  return q.i64(0);
}
}  // namespace

int64_t SessionCore::nextval(const std::string& owner, const std::string& name) {
  const int64_t obj = sequenceObject(conn, owner, name);
  // Inside a statement of this connection's write transaction, or a short one of its own.
  const bool own = sqlite3_get_autocommit(conn) != 0;
  std::unique_ptr<WriteTxn> w;
  if (own) w = std::make_unique<WriteTxn>(conn);
  Stmt q(conn, "SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, LAST_NUMBER FROM OSIM_SEQ WHERE OBJ = ?");
  q.bind(1, obj);
  if (!q.step()) oraFail(2289);
  int64_t minV = q.i64(0), maxV = q.i64(1), inc = q.i64(2), last = q.i64(4);
  bool cycle = q.integer(3) != 0;
  q.reset();
  int64_t value = last;
  if ((inc > 0 && value > maxV) || (inc < 0 && value < minV)) {
    if (!cycle) oraFail(8004, {name + ".NEXTVAL", inc > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE"});
    value = inc > 0 ? minV : maxV;
  }
  Stmt u(conn, "UPDATE OSIM_SEQ SET LAST_NUMBER = ? WHERE OBJ = ?");
  u.bind(1, value + inc).bind(2, obj).exec();
  if (w) w->commit();
  currvals[obj] = value;
  return value;
}

int64_t SessionCore::currval(const std::string& owner, const std::string& name) {
  const int64_t obj = sequenceObject(conn, owner, name);
  auto it = currvals.find(obj);
  if (it == currvals.end()) oraFail(8002, {name});
  return it->second;
}

Value SessionCore::callFunction(const std::string& owner, const std::string& package,
                                const std::string& name, const std::vector<Value>& args) {
  return callBuiltinFunction(*this, owner, package, name, args);
}

void SessionCore::checkInterrupt() {
  if (breakRequested.exchange(false)) oraFail(1013);
  if (killRequested.load(std::memory_order_relaxed)) failStopped(28);
}

namespace {

// Removes from the SQL area the statements loaded longest ago that no session has open or runs,
// while the area holds more than the shared pool leaves it (as V$SGASTAT counts it). SEEN/USED
// carry the area's size as this session last summed it: the rows added since are summed on top,
// and as rows only ever leave the area (and ids grow), that figure is never below the truth;
// only when it says the area is full is the whole area summed again.
void ageOutSqlArea(SessionCore& s, int64_t keep, int64_t& seen, int64_t& used) {
  {
    StmtRef since = s.cached("SELECT COALESCE(SUM(5100 + length(TEXT) * 9), 0), MAX(ID) FROM OSIM_SQL WHERE ID > ?");
    since->bind(1, seen);
    if (since->step() && !since->isNull(1)) {
      used += since->i64(0);
      seen = since->i64(1);
    }
  }
  int64_t pool = 31457280;
  {
    StmtRef p = s.cached("SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'shared_pool_size'");
    if (p->step() && !p->isNull(0)) pool = p->i64(0);
  }
  const int64_t room = pool - 2311860;
  if (used <= room) return;
  {
    StmtRef all = s.cached("SELECT COALESCE(SUM(5100 + length(TEXT) * 9), 0), COALESCE(MAX(ID), 0) FROM OSIM_SQL");
    if (all->step()) {
      used = all->i64(0);
      seen = all->i64(1);
    }
  }
  if (used <= room) return;
  // Entries a session has open or runs stay; the others go oldest first.
  std::set<int64_t> inUse{keep};
  {
    StmtRef r = s.cached("SELECT SQL_ID FROM OSIM_CURSOR UNION SELECT SQL_ID FROM OSIM_SESSION "
                         "UNION SELECT PREV_SQL_ID FROM OSIM_SESSION");
    while (r->step())
      if (!r->isNull(0)) inUse.insert(r->i64(0));
  }
  // And what this session has not written yet.
  if (s.quietRowPending && s.quietPrevSqlId) inUse.insert(s.quietPrevSqlId);
  for (auto& [no, id] : s.quietCursors) inUse.insert(id);
  for (auto& [no, id] : s.openCursors) inUse.insert(id);
  int64_t upTo = 0;
  {
    StmtRef q = s.cached("SELECT ID, 5100 + length(TEXT) * 9 FROM OSIM_SQL ORDER BY ID");
    // Down to nine tenths, so that the next few statements do not each age one out.
    while (used > room * 9 / 10 && q->step()) {
      const int64_t id = q->i64(0);
      if (inUse.count(id)) continue;
      upTo = id;
      used -= q->i64(1);
    }
  }
  if (!upTo) return;
  std::string kept;
  for (int64_t id : inUse)
    if (id <= upTo) kept += (kept.empty() ? "" : ", ") + std::to_string(id);
  const std::string which = " WHERE ID <= " + std::to_string(upTo) + (kept.empty() ? "" : " AND ID NOT IN (" + kept + ")");
  execSql(s.conn, "DELETE FROM OSIM_SQLTEXT" + which + "; DELETE FROM OSIM_SQL" + which);
}

}  // namespace

int64_t SessionCore::registerSql(const std::string& rawText, int commandType, bool* added) {
  if (added) *added = false;
  // The shared pool keeps no password (nor does the file that holds it).
  const std::string text = qmtext::hidePasswords(rawText);
  const uint32_t h = textHash(text);
  {
    StmtRef q = cached("SELECT ID FROM OSIM_SQL WHERE HASH = ? AND TEXT = ?");
    q->bind(1, static_cast<int64_t>(h)).bind(2, text);
    if (q->step()) return q->i64(0);
  }
  // Loaded for a call: its first parse and execution are counted with it.
  StmtRef ins = cached(added ? "INSERT INTO OSIM_SQL(HASH, TEXT, COMMAND_TYPE, PARSING_USER, FIRST_LOAD, EXECUTIONS, "
                               "PARSE_CALLS) VALUES(?, ?, ?, ?, osim_now(), 1, 1)"
                             : "INSERT INTO OSIM_SQL(HASH, TEXT, COMMAND_TYPE, PARSING_USER, FIRST_LOAD) "
                               "VALUES(?, ?, ?, ?, osim_now())");
  ins->bind(1, static_cast<int64_t>(h)).bind(2, text).bind(3, commandType).bind(4, userNo).exec();
  int64_t id = sqlite3_last_insert_rowid(conn);
  if (added) *added = true;
  if (id % 32 == 0) ageOutSqlArea(*this, id, sqlAreaSeen, sqlAreaUsed);
  // A statement new to the shared pool is parsed in full: the dictionary is read to resolve it.
  count(kStatParseCountHard);
  count(kStatRecursiveCalls, 6);
  count(kStatCursorAuthentications);
  count(kStatParseTimeCpu);
  count(kStatParseTimeElapsed, 2);
  StmtRef piece = cached("INSERT INTO OSIM_SQLTEXT(ID, PIECE, TEXT) VALUES(?, ?, ?)");
  for (size_t off = 0, n = 0; off < text.size(); off += 64, ++n) {
    piece->reset();
    piece->bind(1, id).bind(2, static_cast<int64_t>(n)).bind(3, text.substr(off, 64)).exec();
  }
  return id;
}

namespace {
// The statement writing N statistics of a session in one go (one row per statistic).
std::string sesstatUpsert(size_t n) {
  std::string sql = "INSERT INTO OSIM_SESSTAT(SID, STATNO, VALUE) VALUES";
  for (size_t i = 0; i < n; ++i) sql += i ? ", (?1, ?, ?)" : " (?1, ?, ?)";
  return sql + " ON CONFLICT(SID, STATNO) DO UPDATE SET VALUE = excluded.VALUE";
}

int64_t steadyMs();

void flushStats(SessionCore& s) {
  s.statsWrittenMs = steadyMs();
  flushSegmentUse(s);
  // The statistics that moved since the last write, written in batches: one statement per
  // statistic was most of what a short call cost.
  constexpr size_t kBatch = 16;
  std::vector<std::pair<int, int64_t>> moved;
  for (auto& [k, v] : s.stats) {
    auto it = s.flushed.find(k);
    if (it != s.flushed.end() && it->second == v) continue;
    moved.emplace_back(k, v);
  }
  for (size_t from = 0; from < moved.size(); from += kBatch) {
    const size_t n = std::min(kBatch, moved.size() - from);
    StmtRef up = s.cached(sesstatUpsert(n));
    up->bind(1, s.sid);
    for (size_t i = 0; i < n; ++i)
      up->bind(static_cast<int>(2 + 2 * i), moved[from + i].first).bind(static_cast<int>(3 + 2 * i), moved[from + i].second);
    up->exec();
  }
  for (auto& [k, v] : moved) s.flushed[k] = v;
  if (!s.sqlCosts.empty()) {
    StmtRef cost = s.cached("UPDATE OSIM_SQL SET BUFFER_GETS = BUFFER_GETS + ?, DISK_READS = DISK_READS + ?, "
                            "ROWS_PROCESSED = ROWS_PROCESSED + ?, SORTS = SORTS + ? WHERE ID = ?");
    for (auto& [id, c] : s.sqlCosts) {
      cost->reset();
      cost->bind(1, c.gets).bind(2, c.reads).bind(3, c.rows).bind(4, c.sorts).bind(5, id).exec();
    }
    s.sqlCosts.clear();
  }
  if (!s.unitExecutions.empty()) {
    StmtRef ins = s.cached("INSERT INTO OSIM_COUNTER(NAME, VALUE) VALUES(?, ?) "
                           "ON CONFLICT(NAME) DO UPDATE SET VALUE = VALUE + excluded.VALUE");
    for (auto& [obj, n] : s.unitExecutions) {
      ins->reset();
      ins->bind(1, "exec:" + std::to_string(obj)).bind(2, n).exec();
    }
    s.unitExecutions.clear();
  }
}
}  // namespace

int64_t SessionCore::beginCall(const std::string* text, int command, bool deferWrites) {
  releaseOthersHeld(this);
  if (deferWrites) {
    claimHeld();
  } else {
    releaseHeld();
    lastDmlObj = 0;
  }
  // Going on with the file transaction it holds: nobody else has written to the file since
  // its last call (no fault, kill or dictionary change can be there that was not then).
  const bool continuing = held;
  if (ended) oraFail(1012);
  if (gone) {
    int code = goneCode;
    if (goneCode == 3113) goneCode = 3114;
    if (goneCode == 28) goneCode = 1012;
    oraFail(code);
  }
  breakRequested = false;
  stoppedBy = 0;
  stepPollFromMs = steadyMs() + 200;
  if (killRequested.load()) failStopped(28);
  faultGeneration = processFaultGeneration();
  int64_t faultSer = 0;
  std::string fault = db->currentFault(conn, faultSer, !continuing);
  lastFault = fault;
  if (fault == "server-gone") {
    // The connection is lost: its work is rolled back by the server.
    try {
      rollbackWork();
    } catch (...) {
    }
    gone = true;
    goneCode = 3114;
    oraFail(3113);
  }
  if (fault.rfind("error:", 0) == 0) {
    const int code = std::atoi(fault.c_str() + 6);
    bool mine = takeProcessFault(fault);
    {
      WriteTxn w(conn);
      execSql(conn, "DELETE FROM OSIM_FAULT WHERE ID = 1 AND FAULT = " + sqlLiteral(fault));
      if (sqlite3_changes(conn) > 0) mine = true;
      w.commit();
    }
    if (mine && code > 0) {
      // "error:NNNN:text" chooses the message too (a long one tests the client's cut).
      auto colon = fault.find(':', 6);
      if (colon != std::string::npos) {
        char head[32];
        std::snprintf(head, sizeof head, "ORA-%05d: ", code);
        throw OraError(code, head + fault.substr(colon + 1));
      }
      oraFail(code);
    }
  }
  if (!continuing) {
    StmtRef q = cached("SELECT STATUS FROM OSIM_SESSION WHERE SID = ? AND SERIAL = ?");
    q->bind(1, sid).bind(2, serial);
    if (!q->step() || q->text(0) == "KILLED") {
      q->reset();
      WriteTxn w(conn);
      execSql(conn, "DELETE FROM OSIM_SESSION WHERE SID = " + std::to_string(sid) + " AND SERIAL = " +
                        std::to_string(this->serial));
      w.commit();
      tx = {};
      gone = true;
      goneCode = 1012;
      oraFail(28);
    }
  }
  if (!continuing) {
    StmtRef d = cached("SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'ddl'");
    ddlSerial = d->step() ? d->i64(0) : 0;
  }
  count(kStatUserCalls);
  // Each call is one round trip carrying its text; it costs the CPU of a short call.
  count(kStatRoundtrips);
  count(kStatBytesReceived, 96 + static_cast<int64_t>(text ? text->size() : 0));
  count(kStatBytesSent, 72);
  count(kStatCpuUsed);
  pendingText = text ? *text : std::string();
  hasPendingText = text != nullptr;
  pendingCommand = command;
  callStarted = false;
  currentSqlId = 0;
  inCall = true;
  refreshContext();
  if (!deferWrites) {
    WriteTxn w(conn);
    startCallInTxn();
    w.commit();
  }
  return currentSqlId;
}

bool SessionCore::statsDue() const { return steadyMs() - statsWrittenMs >= 1000; }

void SessionCore::startCallInTxn(bool stats, bool quiet) {
  if (!inCall || callStarted) return;
  quietCall = quiet;
  if (!quiet) flushQuiet();
  if (hasPendingText) {
    bool added = false;
    currentSqlId = registerSql(pendingText, pendingCommand, &added);
    if (!added) {
      StmtRef ex = cached("UPDATE OSIM_SQL SET EXECUTIONS = EXECUTIONS + 1, PARSE_CALLS = PARSE_CALLS + 1 WHERE ID = ?");
      ex->bind(1, currentSqlId).exec();
    }
    // The statement's cursor is open while it runs: a query of V$OPEN_CURSOR sees itself.
    if (currentCursor && currentSqlId && !quiet) {
      auto w = cursorsWritten.find(currentCursor);
      if (w == cursorsWritten.end() || w->second != currentSqlId) {
        StmtRef cur = cached("INSERT OR REPLACE INTO OSIM_CURSOR(SID, CURNO, SQL_ID) VALUES(?, ?, ?)");
        cur->bind(1, sid).bind(2, currentCursor).bind(3, currentSqlId).exec();
        cursorsWritten[currentCursor] = currentSqlId;
      }
    }
  }
  if (!quiet) {
    StmtRef up = cached("UPDATE OSIM_SESSION SET STATUS = 'ACTIVE', SQL_ID = ?, COMMAND = ?, "
                        "LAST_CALL = osim_now() WHERE SID = ?");
    if (currentSqlId) up->bind(1, currentSqlId); else up->bindNull(1);
    up->bind(2, pendingCommand).bind(3, sid).exec();
  }
  if (stats) flushStats(*this);
  callStarted = true;
}

void SessionCore::finishCallInTxn(bool stats) {
  if (!inCall) return;
  startCallInTxn(stats);
  inCall = false;
  if (currentCursor && currentSqlId) openCursors[currentCursor] = currentSqlId;
  currentCursor = 0;
  const bool quiet = quietCall;
  if (quiet) {
    // Its start and end at once, written with the file transaction.
    if (currentSqlId || !quietRowPending) quietPrevSqlId = currentSqlId;
    quietCommand = pendingCommand;
    quietRowPending = true;
    quietCall = false;
  } else {
    StmtRef up = cached("UPDATE OSIM_SESSION SET STATUS = CASE STATUS WHEN 'KILLED' THEN 'KILLED' ELSE 'INACTIVE' END, "
                        "PREV_SQL_ID = COALESCE(SQL_ID, PREV_SQL_ID), SQL_ID = NULL, LAST_CALL = osim_now() WHERE SID = ?");
    up->bind(1, sid).exec();
  }
  if (stats || statsDue()) flushStats(*this);
  for (int c : closedCursors) {
    openCursors.erase(c);
    quietCursors.erase(c);
    if (cursorsWritten.erase(c)) {
      StmtRef del = cached("DELETE FROM OSIM_CURSOR WHERE SID = ? AND CURNO = ?");
      del->bind(1, sid).bind(2, c).exec();
    }
  }
  closedCursors.clear();
  for (int c : reusedCursors) {
    if (openCursors.count(c)) continue;  // it ran: its row is written below
    quietCursors.erase(c);
    if (cursorsWritten.erase(c)) {
      StmtRef del = cached("DELETE FROM OSIM_CURSOR WHERE SID = ? AND CURNO = ?");
      del->bind(1, sid).bind(2, c).exec();
    }
  }
  reusedCursors.clear();
  StmtRef cur = cached("INSERT OR REPLACE INTO OSIM_CURSOR(SID, CURNO, SQL_ID) VALUES(?, ?, ?)");
  for (auto& [no, id] : openCursors) {
    if (!id) continue;
    auto w = cursorsWritten.find(no);
    if (w != cursorsWritten.end() && w->second == id) continue;
    cursorsWritten[no] = id;
    if (quiet) {
      quietCursors[no] = id;
      continue;
    }
    cur->reset();
    cur->bind(1, sid).bind(2, no).bind(3, id).exec();
  }
  StmtRef acc = cached("INSERT OR IGNORE INTO OSIM_ACCESS(SID, OWNER, OBJECT, TYPE) VALUES(?, ?, ?, ?)");
  for (auto& a : pendingAccess) {
    // Rows of a session leave only with it.
    if (!accessWritten.emplace(a.owner, a.object, a.type).second) continue;
    acc->reset();
    acc->bind(1, sid).bind(2, a.owner).bind(3, a.object).bind(4, a.type).exec();
  }
  pendingAccess.clear();
}

void SessionCore::endCall() {
  if (!inCall) return;
  if (!viewsToValidate.empty()) {
    try {
      validateViews(*this);
    } catch (const OraError&) {
      viewsToValidate.clear();  // left INVALID: the next use tries again
    }
  }
  if (!callStarted) {
    // Nothing of this call reached the file (it failed before its first write).
    inCall = false;
    return;
  }
  try {
    WriteTxn w(conn);
    finishCallInTxn();
    w.commit();
  } catch (...) {
    inCall = false;
  }
}

void SessionCore::ensureTransaction() {
  if (tx.xid) return;
  execSql(conn, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'xid'");
  int64_t xid = queryInt(conn, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'xid'");
  TxInfo t;
  t.xid = xid;
  // Spread over the online public segments; never onto one that is offline or going offline.
  StmtRef rbs = cached("SELECT COALESCE((SELECT USN FROM OSIM_RBS WHERE USN = ? AND STATUS = 'ONLINE'), "
                       "(SELECT USN FROM OSIM_RBS WHERE STATUS = 'ONLINE' AND USN > 0 ORDER BY USN LIMIT 1), 0)");
  rbs->bind(1, 1 + xid % 4);
  t.usn = rbs->step() ? rbs->i64(0) : 0;
  if (nextUsn >= 0) t.usn = nextUsn;
  nextUsn = -1;
  t.slot = (xid * 7) % 48;
  t.sqn = 1000 + xid;
  StmtRef ins = cached("INSERT INTO OSIM_TX(XID, SID, USN, SLOT, SQN, START_TIME) VALUES(?, ?, ?, ?, ?, osim_now())");
  ins->bind(1, t.xid).bind(2, sid).bind(3, t.usn).bind(4, t.slot).bind(5, t.sqn).exec();
  count(kStatEnqueueRequests);  // its TX lock
  StmtRef up = cached("UPDATE OSIM_SESSION SET TX = ? WHERE SID = ?");
  up->bind(1, t.xid).bind(2, sid).exec();
  tx = t;
}

void SessionCore::noteTableLock(int64_t obj, int lockMode) {
  if (lockModesXid == tx.xid) {
    auto known = lockModes.find(obj);
    if (known != lockModes.end() && known->second >= lockMode) {
      tx.tablesLocked.insert(obj);
      return;
    }
  }
  StmtRef ins = cached("INSERT INTO OSIM_TXOBJ(XID, OBJ, LMODE) VALUES(?, ?, ?) "
                 "ON CONFLICT(XID, OBJ) DO UPDATE SET LMODE = MAX(LMODE, excluded.LMODE)");
  ins->bind(1, tx.xid).bind(2, obj).bind(3, lockMode).exec();
  if (tx.tablesLocked.insert(obj).second) count(kStatEnqueueRequests);  // a TM lock on the table
}

void SessionCore::commitWork() {
  count(kStatUserCommits);
  dropSavepoints();
  if (!tx.xid) return;
  // The commit waits for the log writer, releases the TX lock and cleans its blocks out.
  count(kStatRedoSynchWrites);
  count(kStatRedoSynchTime, 2);  // timed statistics: a commit waits a little for the log writer
  count(kStatEnqueueReleases);
  count(kStatCommitCleanouts);
  count(kStatCommitCleanoutsDone);
  WriteTxn w(conn);
  // A killer may have rolled us back already; then there is nothing left to apply.
  if (queryInt(conn, "SELECT COUNT(*) FROM OSIM_TX WHERE XID = " + std::to_string(tx.xid)) > 0)
    DatabaseImpl::applyTransaction(conn, tx.xid, &tx.rows);
  w.commit();
  tx = {};
}

void SessionCore::rollbackWork() {
  count(kStatUserRollbacks);
  dropSavepoints();
  if (!tx.xid) return;
  count(kStatTransactionRollbacks);
  count(kStatEnqueueReleases);
  count(kStatRollbackUndoApplied,
        queryInt(conn, "SELECT COALESCE((SELECT USED_UREC FROM OSIM_TX WHERE XID = " + std::to_string(tx.xid) + "), 0)"));
  WriteTxn w(conn);
  DatabaseImpl::undoTransaction(conn, tx.xid, &tx.rows);
  w.commit();
  tx = {};
}

namespace {
std::string savepointTable(int64_t id, int64_t obj) {
  return "temp.OSIM_SP" + std::to_string(id) + "_" + std::to_string(obj);
}
std::vector<int64_t> txTables(sqlite3* c, int64_t xid) {
  std::vector<int64_t> objs;
  Stmt q(c, "SELECT OBJ FROM OSIM_TXOBJ WHERE XID = ?");
  q.bind(1, xid);
  while (q.step()) objs.push_back(q.i64(0));
  return objs;
}
}  // namespace

void SessionCore::dropSavepoints(size_t from) {
  for (size_t i = from; i < savepoints.size(); ++i)
    for (int64_t obj : savepoints[i].objs)
      sqlite3_exec(conn, ("DROP TABLE IF EXISTS " + savepointTable(savepoints[i].id, obj)).c_str(),
                   nullptr, nullptr, nullptr);
  savepoints.resize(std::min(from, savepoints.size()));
}

bool SessionCore::hasSavepoint(const std::string& name) const {
  for (auto& m : savepoints)
    if (m.name == name) return true;
  return false;
}

void SessionCore::releaseSavepoint(const std::string& name) {
  for (size_t i = 0; i < savepoints.size(); ++i) {
    if (savepoints[i].name != name) continue;
    for (int64_t obj : savepoints[i].objs)
      sqlite3_exec(conn, ("DROP TABLE IF EXISTS " + savepointTable(savepoints[i].id, obj)).c_str(), nullptr, nullptr,
                   nullptr);
    savepoints.erase(savepoints.begin() + static_cast<long>(i));
    return;
  }
}

void SessionCore::savepoint(const std::string& name) {
  // A name used again moves the savepoint.
  for (size_t i = 0; i < savepoints.size(); ++i) {
    if (savepoints[i].name != name) continue;
    SavepointMark old = savepoints[i];
    for (int64_t obj : old.objs)
      execSql(conn, "DROP TABLE IF EXISTS " + savepointTable(old.id, obj));
    savepoints.erase(savepoints.begin() + static_cast<long>(i));
    break;
  }
  SavepointMark m;
  m.name = name;
  m.id = ++savepointSerial;
  if (tx.xid) {
    const std::string x = std::to_string(tx.xid);
    for (int64_t obj : txTables(conn, tx.xid)) {
      const std::string t = userTableName(obj);
      if (!tx.rows.touches(obj) || !userTableExists(conn, obj)) continue;
      execSql(conn, "CREATE TEMP TABLE " + savepointTable(m.id, obj).substr(5) +
                        " AS SELECT rowid AS OSIM_RID, * FROM " + t + " WHERE (XC = " + x +
                        " OR XD = " + x + " OR XL = " + x + ")" + DatabaseImpl::notedFilter(tx.rows, obj));
      m.objs.push_back(obj);
    }
  }
  savepoints.push_back(std::move(m));
}

void SessionCore::rollbackToSavepoint(const std::string& name) {
  size_t at = savepoints.size();
  for (size_t i = 0; i < savepoints.size(); ++i)
    if (savepoints[i].name == name) at = i;
  if (at == savepoints.size()) oraFail(1086, {name});
  const SavepointMark& m = savepoints[at];
  if (tx.xid) {
    const std::string x = std::to_string(tx.xid);
    for (int64_t obj : txTables(conn, tx.xid)) {
      const std::string t = userTableName(obj);
      if (!tx.rows.touches(obj) || !userTableExists(conn, obj)) continue;
      // Everything this transaction did to the table goes, then what it had done comes back.
      const std::string only = DatabaseImpl::notedFilter(tx.rows, obj);
      execSql(conn, "DELETE FROM " + t + " WHERE XC = " + x + only + "; UPDATE " + t +
                        " SET XD = NULL WHERE XD = " + x + only + "; UPDATE " + t +
                        " SET XL = NULL WHERE XL = " + x + only);
      if (std::find(m.objs.begin(), m.objs.end(), obj) == m.objs.end()) continue;
      const std::string saved = savepointTable(m.id, obj);
      std::string cols;
      {
        Stmt q(conn, "SELECT name FROM pragma_table_info(" + sqlLiteral(userTableBare(obj)) + ", " +
                           sqlLiteral(userTableSchema(obj)) + ")");
        while (q.step()) cols += ", " + sqlIdent(q.text(0));
      }
      execSql(conn, "INSERT INTO " + t + "(rowid" + cols + ") SELECT OSIM_RID" + cols +
                        " FROM " + saved + " WHERE XC = " + x + "; UPDATE " + t +
                        " SET XD = " + x + " WHERE rowid IN (SELECT OSIM_RID FROM " + saved +
                        " WHERE XC <> " + x + " AND XD = " + x + "); UPDATE " + t +
                        " SET XL = " + x + " WHERE rowid IN (SELECT OSIM_RID FROM " + saved +
                        " WHERE XC <> " + x + " AND XL = " + x + ")");
    }
  }
  // Later savepoints are gone; this one stays.
  dropSavepoints(at + 1);
}

void SessionCore::waitFor(int64_t holder, int64_t obj, int64_t xr, int tmMode) {
  releaseHeld();  // the holder has to write to end its transaction
  {
    WriteTxn w(conn);
    bool created = !tx.xid;
    try {
      ensureTransaction();
      noteTableLock(obj, tmMode);
      startCallInTxn();
      Stmt up(conn, "UPDATE OSIM_SESSION SET WAIT_TX = ?, WAIT_OBJ = ?, LOCKWAIT = ?, WAIT_ROW = ? WHERE SID = ?");
      char addr[16];
      std::snprintf(addr, sizeof addr, "%08X", static_cast<unsigned>(0x8500A000u + sid * 0x40));
      up.bind(1, holder).bind(2, obj).bind(3, std::string(addr));
      if (xr >= 0) up.bind(4, xr); else up.bindNull(4);
      up.bind(5, sid).exec();
      w.commit();
    } catch (...) {
      if (created) tx = {};
      throw;
    }
  }
  auto clearWait = [&] {
    try {
      WriteTxn w(conn);
      Stmt up(conn, "UPDATE OSIM_SESSION SET WAIT_TX = NULL, WAIT_OBJ = NULL, LOCKWAIT = NULL, WAIT_ROW = NULL WHERE SID = ?");
      up.bind(1, sid).exec();
      w.commit();
    } catch (...) {
    }
  };
  int polls = 0;
  for (;;) {
    if (breakRequested.exchange(false)) {
      clearWait();
      oraFail(1013);
    }
    {
      Stmt q(conn, "SELECT (SELECT COUNT(*) FROM OSIM_TX WHERE XID = ?), "
                   "(SELECT STATUS FROM OSIM_SESSION WHERE SID = ? AND SERIAL = ?)");
      q.bind(1, holder).bind(2, sid).bind(3, serial);
      q.step();
      bool holderAlive = q.i64(0) > 0;
      bool killed = q.isNull(1) || q.text(1) == "KILLED";
      q.reset();
      if (killed) {
        clearWait();
        tx = {};
        gone = true;
        goneCode = 1012;
        try {
          WriteTxn w(conn);
          execSql(conn, "DELETE FROM OSIM_SESSION WHERE SID = " + std::to_string(sid) +
                            " AND SERIAL = " + std::to_string(serial));
          w.commit();
        } catch (...) {
        }
        oraFail(28);
      }
      if (!holderAlive) break;
    }
    // A cycle of waits (the holder, or whoever it waits for, waits for us) never ends by itself.
    if (tx.xid && polls % 5 == 0) {
      int64_t next = holder, youngest = holder;
      for (int hop = 0; hop < 16 && next; ++hop) {
        StmtRef w = cached("SELECT WAIT_TX FROM OSIM_SESSION WHERE TX = ?");
        w->bind(1, next);
        next = w->step() && !w->isNull(0) ? w->i64(0) : 0;
        if (next == tx.xid) {
          // Every member of the cycle sees it; the youngest transaction gives way.
          if (tx.xid > youngest) {
            clearWait();
            oraFail(60);
          }
          break;
        }
        youngest = std::max(youngest, next);
      }
    }
    if (++polls % 50 == 0) db->cleanupDeadSessions(conn);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  clearWait();
}

// ---------------------------------------------------------------------------------------------

SessionImpl::~SessionImpl() {
  try {
    if (!core_->ended) close(false);
  } catch (...) {
  }
}

void SessionImpl::close(bool commitWork) {
  SessionCore& s = *core_;
  s.releaseHeld();
  if (s.ended) return;
  s.ended = true;
  if (!s.gone) {
    if (s.tx.xid) {
      if (commitWork) s.commitWork(); else s.rollbackWork();
    }
  }
  try {
    WriteTxn w(s.conn);
    // A session still marked in the file (not killed and cleaned up) leaves it now; its
    // counters go to the instance totals.
    const std::string sid = std::to_string(s.sid);
    bool present = queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_SESSION WHERE SID = " + sid +
                                        " AND SERIAL = " + std::to_string(s.serial)) > 0;
    if (present) {
      if (s.tx.xid) DatabaseImpl::undoTransaction(s.conn, s.tx.xid);
      // What it counted since its last call (its logon, its last fetches) is kept too.
      flushStats(s);
      execSql(s.conn, "INSERT OR REPLACE INTO OSIM_SYSSTAT(STATNO, VALUE) SELECT V.STATNO, "
                      "COALESCE(Y.VALUE, 0) + V.VALUE FROM OSIM_SESSTAT V "
                      "LEFT JOIN OSIM_SYSSTAT Y ON Y.STATNO = V.STATNO WHERE V.SID = " + sid +
                      "; DELETE FROM OSIM_SESSTAT WHERE SID = " + sid +
                      "; DELETE FROM OSIM_CURSOR WHERE SID = " + sid +
                      "; DELETE FROM OSIM_ACCESS WHERE SID = " + sid +
                      "; DELETE FROM OSIM_SESSION WHERE SID = " + sid);
      // A job it was running (a run cut short by an error) goes back to the queue.
      if (hasMainTable(s.conn, "OSIM_JOB"))
        execSql(s.conn, "DELETE FROM OSIM_JOB WHERE REMOVED = 1 AND RUN_SID = " + sid +
                            "; UPDATE OSIM_JOB SET RUN_SID = NULL, THIS_DATE = NULL WHERE RUN_SID = " + sid);
    }
    w.commit();
  } catch (...) {
  }
  s.tx = {};
}

void SessionImpl::end() {
  SessionCore& s = *core_;
  if (s.ended) return;
  if (s.gone) {
    close(false);
    return;
  }
  close(true);
}

std::string SessionImpl::dateText(const OraDate& d) const {
  return sql::formatDate(d, core_->ctx.dateFormat, core_->ctx.dateLanguage);
}

void SessionImpl::commit() {
  SessionCore& s = *core_;
  s.beginCall(nullptr, 44);
  try {
    s.commitWork();
  } catch (...) {
    s.endCall();
    throw;
  }
  s.endCall();
}

void SessionImpl::rollback() {
  SessionCore& s = *core_;
  s.beginCall(nullptr, 45);
  try {
    s.rollbackWork();
  } catch (...) {
    s.endCall();
    throw;
  }
  s.endCall();
}

void SessionImpl::changePassword(const std::string& oldPassword, const std::string& newPassword) {
  SessionCore& s = *core_;
  s.beginCall(nullptr, 43);
  try {
    s.db->changePassword(s.user, oldPassword, newPassword);
  } catch (...) {
    s.endCall();
    throw;
  }
  s.endCall();
}

std::unique_ptr<Statement> SessionImpl::prepare(const std::string& sql) {
  if (core_->ended) oraFail(1012);
  return std::make_unique<StatementImpl>(core_, sql);
}

void SessionImpl::writeLob(const LobLocation& at, const Value& value) {
  SessionCore& s = *core_;
  if (s.ended) oraFail(1012);
  int64_t obj = 0, xr = 0;
  if (!parseRowid(at.rowid, obj, xr)) oraFail(22275);
  // Selected for update in a transaction that has ended since.
  if (at.xid && at.xid != s.tx.xid) oraFail(22990);
  if (!rowHeldBy(s, obj, xr)) oraFail(22920);
  auto quoted = [](const std::string& n) {
    std::string q = "\"";
    for (char ch : n) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
  };
  auto st = prepare("UPDATE " + quoted(at.owner) + "." + quoted(at.table) + " SET " + quoted(at.column) +
                    " = :v WHERE ROWID = CHARTOROWID(:r)");
  st->bind("V", value);
  st->bind("R", Value::text(at.rowid));
  st->execute(false);
}

namespace {

// The rows of an opened cursor variable, handed to a client as an executed query.
class CursorStatement : public Statement {
public:
  CursorStatement(std::shared_ptr<SessionCore> core, std::shared_ptr<SessionCore::RefCursor> c)
      : core_(std::move(core)), c_(std::move(c)) {}
  StmtType type() const override { return StmtType::Select; }
  std::vector<std::string> bindNames() const override { return {}; }
  void bind(const std::string&, const Value&) override { oraFail(1036); }
  void execute(bool) override {}
  const std::vector<ColumnDesc>& columns() const override { return c_->columns; }
  bool fetch(std::vector<Value>& row) override {
    if (core_->gone || core_->ended) oraFail(core_->goneCode ? core_->goneCode : 1012);
    if (!c_->open) oraFail(1001);
    if (c_->pos >= c_->rows.size()) {
      c_->found = 0;
      return false;
    }
    row = std::move(c_->rows[c_->pos++]);
    c_->found = 1;
    return true;
  }
  uint64_t rowCount() const override { return c_->pos; }
  int sqlFunctionCode() const override { return 4; }
  Value boundValue(const std::string&) const override { return Value(); }
  int warningCode() const override { return 0; }
  const std::shared_ptr<SessionCore::RefCursor>& rows() const { return c_; }
  const SessionCore* core() const { return core_.get(); }

private:
  std::shared_ptr<SessionCore> core_;
  std::shared_ptr<SessionCore::RefCursor> c_;
};

}  // namespace

std::unique_ptr<Statement> SessionImpl::openCursor(const Value& ref) {
  if (!ref.isCursorRef()) return nullptr;
  auto it = core_->refCursors.find(ref.cursorId());
  if (it == core_->refCursors.end() || !it->second->open) return nullptr;
  auto c = it->second;
  core_->refCursors.erase(it);
  return std::make_unique<CursorStatement>(core_, std::move(c));
}

Value SessionImpl::cursorValue(Statement& cursor) {
  auto* c = dynamic_cast<CursorStatement*>(&cursor);
  if (!c || c->core() != core_.get() || !c->rows()->open) return Value();
  // Registered again for the call; its rows and position are shared with the client's handle.
  const int64_t id = core_->nextRefCursor++;
  core_->refCursors[id] = c->rows();
  return Value::cursorRef(id);
}

}  // namespace osim
