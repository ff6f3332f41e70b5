// DML and SELECT ... FOR UPDATE over row versions.
//
// A user table "T<obj#>" holds every version of its rows: the committed one (XC = 0) and at
// most one uncommitted one of the transaction that changed the row (XC = that transaction).
// A superseded or deleted committed version carries the changing transaction in XD; a row
// locked by SELECT ... FOR UPDATE carries it in XL. Whoever appears in XC/XD/XL holds the row.
#include "catalog/FixedContent.h"
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "engine/Storage.h"
#include "plsql/Interpreter.h"
#include "sql/Functions.h"
#include "sql/Parser.h"

#include <array>
#include <cstring>
#include <map>
#include "sql/Translator.h"

namespace osim {

namespace {

struct Versions {
  int64_t own = 0;        // SQLite rowid of this transaction's version, 0 when none
  int64_t committed = 0;  // SQLite rowid of the committed version, 0 when none
  int64_t holder = 0;     // another live transaction holding the row, 0 when none
  int64_t free = 0;       // SQLite rowid of a slot of the row no version takes, 0 when none
};

// The versions of logical row XR in table T: the rows of its slots.
std::string versionsSql(const std::string& t) {
  return "SELECT rowid, XC, XD, XL FROM " + t + " WHERE rowid BETWEEN ?1 * " + std::to_string(kRowSlots) +
         " AND ?1 * " + std::to_string(kRowSlots) + " + " + std::to_string(kRowSlots - 1);
}

// Whether transaction XID is still open (a killed session's transaction is gone even while
// its owner, not yet told, might still write with it).
bool txAlive(SessionCore& s, int64_t xid) {
  StmtRef q = s.cached("SELECT 1 FROM OSIM_TX WHERE XID = ?");
  q->bind(1, xid);
  return q->step();
}

Versions versionsOf(SessionCore& s, Stmt& q, int64_t xr) {
  // q comes from the session's cache
  Versions v;
  q.reset();
  q.bind(1, xr);
  const int64_t me = s.tx.xid;
  struct Row { int64_t rid, xc, xd, xl; };
  std::vector<Row> found;
  while (q.step())
    found.push_back({q.i64(0), q.i64(1), q.isNull(2) ? 0 : q.i64(2), q.isNull(3) ? 0 : q.i64(3)});
  q.reset();
  for (int64_t rid = xr * kRowSlots; rid < (xr + 1) * kRowSlots && !v.free; ++rid) {
    bool taken = false;
    for (auto& r : found) taken = taken || r.rid == rid;
    if (!taken) v.free = rid;
  }
  for (auto& r : found) {
    if (r.xc == 0) {
      v.committed = r.rid;
      if (r.xd && r.xd != me && txAlive(s, r.xd)) v.holder = r.xd;
      if (r.xl && r.xl != me && txAlive(s, r.xl)) v.holder = r.xl;
    } else if (r.xc == me) {
      v.own = r.rid;
    } else if (txAlive(s, r.xc)) {
      v.holder = r.xc;
    }
  }
  return v;
}

// A session whose transaction was rolled back by a kill learns it before it writes again.
void checkStillOpen(SessionCore& s) {
  if (s.tx.xid && !txAlive(s, s.tx.xid)) {
    s.tx = {};
    s.gone = true;
    s.goneCode = 1012;
    oraFail(28);
  }
}

int64_t objectIdOf(SessionCore& s, const std::string& owner, const std::string& name) {
  // Known until the dictionary changes.
  if (s.tableIdsSerial != s.ddlSerial || s.ddlSerial < 0) {
    s.tableIds.clear();
    s.tableIdsSerial = s.ddlSerial;
  }
  auto known = s.tableIds.find({owner, name});
  if (known != s.tableIds.end()) return known->second;
  StmtRef q = s.cached("SELECT O.OBJ FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                       "WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE = 2");
  q->bind(1, owner).bind(2, name);
  if (!q->step()) oraFail(942);
  const int64_t obj = q->i64(0);
  if (s.tableIds.size() >= 1024) s.tableIds.clear();
  s.tableIds[{owner, name}] = obj;
  return obj;
}

// COLUMNS: the columns an UPDATE sets (null for other statements).
bool mayChange(SessionCore& s, int64_t obj, const std::string& owner, const char* privilege,
               const std::vector<std::string>* columns = nullptr) {
  if (owner == s.user || s.userNo == 0) return true;
  if (s.hasPriv(std::string(privilege) + " ANY TABLE")) return true;
  std::string grantees = "(" + std::to_string(s.userNo);
  for (auto r : s.roles) grantees += ", " + std::to_string(r);
  grantees += ")";
  if (queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_OBJGRANT WHERE OBJ = " + std::to_string(obj) +
                           " AND GRANTEE IN " + grantees + " AND PRIVILEGE = '" + privilege + "'") > 0)
    return true;
  // A grant on columns: an UPDATE may set those columns only.
  const std::string colGrants = "SELECT COUNT(DISTINCT COL) FROM OSIM_COLGRANT WHERE OBJ = " + std::to_string(obj) +
                                " AND GRANTEE IN " + grantees + " AND PRIVILEGE = '" + privilege + "'";
  if (!columns) return queryInt(s.conn, colGrants) > 0;
  if (columns->empty()) return false;
  std::string in;
  for (auto& c : *columns) in += (in.empty() ? "" : ", ") + sqlLiteral(c);
  return queryInt(s.conn, colGrants + " AND COL IN (" + in + ")") == static_cast<int64_t>(columns->size());
}

void checkStep(sqlite3* c, int rc) {
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw sql::sqliteError(c);
}

sqlite3_stmt* prepareRaw(sqlite3* c, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  attachTableFiles(c, sql);
  if (sqlite3_prepare_v2(c, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
    OraError e = sql::sqliteError(c);
    sqlite3_finalize(st);
    throw e;
  }
  return st;
}

struct RawStmt {
  sqlite3_stmt* st = nullptr;
  ~RawStmt() { sqlite3_finalize(st); }
};

struct ValueRows {
  std::vector<std::vector<sqlite3_value*>> rows;
  ~ValueRows() {
    for (auto& r : rows)
      for (auto* v : r) sqlite3_value_free(v);
  }
};

std::string quotedName(const std::string& owner, const std::string& table, const std::string& col) {
  return "\"" + owner + "\".\"" + table + "\".\"" + col + "\"";
}

struct UniqueKey {
  std::string owner, name;
  std::vector<int> colnos;
  std::vector<int> at;  // the key columns' positions in the table's column list, -1 when not there
  // Other versions with the key, prepared on first use in the session's cache: of a stored row,
  // and of values about to be stored.
  mutable Stmt* versions = nullptr;
  mutable Stmt* byValues = nullptr;
};

std::vector<UniqueKey> uniqueKeys(SessionCore& s, int64_t obj) {
  std::vector<UniqueKey> out;
  StmtRef q = s.cached("SELECT K.CON, U.NAME, K.NAME FROM OSIM_CONS K JOIN OSIM_USER U ON U.USERNO = K.OWNER "
                       "WHERE K.OBJ = ? AND K.TYPE IN ('P', 'U') AND K.STATUS = 'ENABLED' ORDER BY K.CON");
  q->bind(1, obj);
  std::vector<int64_t> cons;
  while (q->step()) {
    cons.push_back(q->i64(0));
    out.push_back({q->text(1), q->text(2), {}, {}});
  }
  for (size_t i = 0; i < cons.size(); ++i) {
    StmtRef c = s.cached("SELECT COLNO FROM OSIM_CONS_COL WHERE CON = ? ORDER BY POSITION");
    c->bind(1, cons[i]);
    while (c->step()) out[i].colnos.push_back(c->integer(0));
  }
  // Unique indexes made by CREATE UNIQUE INDEX (not serving a key constraint).
  StmtRef x = s.cached("SELECT I.OBJ, U.NAME, O.NAME FROM OSIM_INDEX I JOIN OSIM_OBJ O ON O.OBJ = I.OBJ "
                       "JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE I.TABLE_OBJ = ? AND I.UNIQUENESS = 'UNIQUE' "
                       "AND O.NAME NOT IN (SELECT NAME FROM OSIM_CONS WHERE OBJ = I.TABLE_OBJ)");
  x->bind(1, obj);
  std::vector<int64_t> idx;
  while (x->step()) {
    idx.push_back(x->i64(0));
    out.push_back({x->text(1), x->text(2), {}, {}});
  }
  for (size_t i = 0; i < idx.size(); ++i) {
    StmtRef c = s.cached("SELECT COLNO FROM OSIM_IND_COL WHERE OBJ = ? ORDER BY POSITION");
    c->bind(1, idx[i]);
    while (c->step()) out[cons.size() + i].colnos.push_back(c->integer(0));
  }
  return out;
}

// The row at ROWID (logical row XR) may not repeat a key of another current row: ORA-00001, or
// the transaction to wait for when that other row is still uncommitted work of someone else.
// A key all null repeats nothing; nulls in some of its columns repeat when the other columns do.
// ROW: the values the row was stored from (in the table's column order), when nothing changed
// them since.
int64_t checkKeys(SessionCore& s, const std::vector<UniqueKey>& keys, const std::string& t, int64_t rowid, int64_t xr,
                  const std::vector<sqlite3_value*>* row = nullptr) {
  const int64_t me = s.tx.xid;
  struct Hit { int64_t xc, xd; };
  std::vector<Hit> hits;
  for (auto& k : keys) {
    if (k.colnos.empty()) continue;
    bool fromRow = row != nullptr, allNull = true;
    for (int a : k.at) {
      fromRow = fromRow && a >= 0 && static_cast<size_t>(a) < row->size();
      allNull = allNull && fromRow && (!(*row)[a] || sqlite3_value_type((*row)[a]) == SQLITE_NULL);
    }
    if (fromRow && allNull) continue;
    if (fromRow && !k.byValues) {
      std::string where;
      for (size_t i = 0; i < k.colnos.size(); ++i)
        where += "C" + std::to_string(k.colnos[i]) + " IS ?" + std::to_string(i + 1) + " AND ";
      k.byValues = &*s.cached("SELECT XC, XD FROM " + t + " WHERE " + where + "XR <> ?" +
                              std::to_string(k.colnos.size() + 1));
    }
    if (!fromRow && !k.versions) {
      // The other versions with the same key, found through the key's own index.
      std::string on, someValue;
      for (size_t i = 0; i < k.colnos.size(); ++i) {
        const std::string cn = "C" + std::to_string(k.colnos[i]);
        on += (i ? " AND D." : "D.") + cn + " IS N." + cn;
        someValue += (i ? " OR N." : "N.") + cn + " IS NOT NULL";
      }
      k.versions = &*s.cached("SELECT D.XC, D.XD FROM " + t + " N JOIN " + t + " D ON " + on +
                              " WHERE N.rowid = ?1 AND D.XR <> ?2 AND (" + someValue + ")");
    }
    Stmt& d = fromRow ? *k.byValues : *k.versions;
    d.reset();
    if (fromRow) {
      for (size_t i = 0; i < k.at.size(); ++i) {
        if ((*row)[k.at[i]]) sqlite3_bind_value(d.get(), static_cast<int>(i) + 1, (*row)[k.at[i]]);
        else sqlite3_bind_null(d.get(), static_cast<int>(i) + 1);
      }
      d.bind(static_cast<int>(k.at.size()) + 1, xr);
    } else {
      d.bind(1, rowid).bind(2, xr);
    }
    hits.clear();
    try {
      while (d.step()) hits.push_back({d.i64(0), d.isNull(1) ? 0 : d.i64(1)});
    } catch (...) {
      d.reset();
      throw;
    }
    d.reset();
    for (auto& h : hits) {
      if (h.xc == 0 && h.xd == 0) oraFail(1, {k.owner, k.name});
      if (h.xc == 0 && h.xd == me) continue;
      if (h.xc == 0) {
        if (txAlive(s, h.xd)) return h.xd;
        oraFail(1, {k.owner, k.name});
      }
      if (h.xc == me) oraFail(1, {k.owner, k.name});
      if (txAlive(s, h.xc)) return h.xc;
    }
  }
  return 0;
}

struct ForeignKey {
  std::string owner, name;           // the constraint
  int64_t childObj = 0, parentObj = 0;
  std::vector<int> childCols, parentCols;
  bool cascade = false;
  std::string childOwner, childTable;
};

std::vector<ForeignKey> foreignKeys(SessionCore& s, int64_t obj, bool asChild) {
  std::vector<ForeignKey> out;
  StmtRef q = s.cached(std::string("SELECT K.CON, U.NAME, K.NAME, K.OBJ, P.OBJ, P.CON, K.DELETE_RULE, CU.NAME, CO.NAME "
                       "FROM OSIM_CONS K JOIN OSIM_CONS P ON P.CON = K.R_CON JOIN OSIM_USER U ON U.USERNO = K.OWNER "
                       "JOIN OSIM_OBJ CO ON CO.OBJ = K.OBJ JOIN OSIM_USER CU ON CU.USERNO = CO.OWNER "
                       "WHERE K.TYPE = 'R' AND K.STATUS = 'ENABLED' AND ") + (asChild ? "K.OBJ" : "P.OBJ") + " = ?");
  q->bind(1, obj);
  std::vector<std::pair<int64_t, int64_t>> cons;
  while (q->step()) {
    ForeignKey f;
    f.owner = q->text(1);
    f.name = q->text(2);
    f.childObj = q->i64(3);
    f.parentObj = q->i64(4);
    f.cascade = q->text(6) == "CASCADE";
    f.childOwner = q->text(7);
    f.childTable = q->text(8);
    cons.push_back({q->i64(0), q->i64(5)});
    out.push_back(f);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    StmtRef c = s.cached("SELECT COLNO FROM OSIM_CONS_COL WHERE CON = ? ORDER BY POSITION");
    c->bind(1, cons[i].first);
    while (c->step()) out[i].childCols.push_back(c->integer(0));
    StmtRef p = s.cached("SELECT COLNO FROM OSIM_CONS_COL WHERE CON = ? ORDER BY POSITION");
    p->bind(1, cons[i].second);
    while (p->step()) out[i].parentCols.push_back(p->integer(0));
  }
  return out;
}

// Values of columns COLS of the version at ROWID of table T; false when one is NULL.
bool keyValues(SessionCore& s, const std::string& t, int64_t rowid, const std::vector<int>& cols,
               std::vector<sqlite3_value*>& out) {
  std::string list;
  for (size_t i = 0; i < cols.size(); ++i) list += (i ? ", " : "") + std::string("C") + std::to_string(cols[i]);
  StmtRef v = s.cached("SELECT " + list + " FROM " + t + " WHERE rowid = ?");
  v->bind(1, rowid);
  if (!v->step()) return false;
  bool anyNull = false;
  for (size_t i = 0; i < cols.size(); ++i) {
    anyNull = anyNull || sqlite3_column_type(v->get(), static_cast<int>(i)) == SQLITE_NULL;
    out.push_back(sqlite3_value_dup(sqlite3_column_value(v->get(), static_cast<int>(i))));
  }
  if (anyNull) {
    for (auto* x : out) sqlite3_value_free(x);
    out.clear();
  }
  return !anyNull;
}

// Whether table T has a row, current for this transaction, whose COLS equal VALS (besides XR).
bool hasCurrentRow(SessionCore& s, const std::string& t, const std::vector<int>& cols,
                   const std::vector<sqlite3_value*>& vals, int64_t exceptXr) {
  std::string where;
  for (size_t i = 0; i < cols.size(); ++i) where += (i ? " AND " : "") + std::string("C") + std::to_string(cols[i]) + " = ?";
  StmtRef q = s.cached("SELECT 1 FROM " + t + " WHERE " + where + " AND XR <> ? AND ((XC = 0 AND (XD IS NULL OR XD <> ?)) OR XC = ?) LIMIT 1");
  for (size_t i = 0; i < vals.size(); ++i) sqlite3_bind_value(q->get(), static_cast<int>(i) + 1, vals[i]);
  const int n = static_cast<int>(cols.size());
  q->bind(n + 1, exceptXr).bind(n + 2, s.tx.xid).bind(n + 3, s.tx.xid);
  return q->step();
}

bool sameValue(sqlite3_value* a, sqlite3_value* b) {
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
  if (na || nb) return na && nb && sqlite3_value_double(a) == sqlite3_value_double(b);
  if (ta != tb) return false;
  const int n = sqlite3_value_bytes(a);
  return n == sqlite3_value_bytes(b) && std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), n) == 0;
}

// A new or changed child row needs its parent key (ORA-02291).
void checkParents(SessionCore& s, const std::vector<ForeignKey>& fks, const std::string& t, int64_t rowid) {
  for (auto& f : fks) {
    std::vector<sqlite3_value*> vals;
    if (!keyValues(s, t, rowid, f.childCols, vals)) continue;
    bool found = hasCurrentRow(s, userTableName(f.parentObj), f.parentCols, vals, -1);
    for (auto* x : vals) sqlite3_value_free(x);
    if (!found) oraFail(2291, {f.owner, f.name});
  }
}

// CHECK constraints of the table as queries that find the row at :r_rowid when it breaks one.
struct CheckQuery {
  std::string owner, name;
  sql::CompiledQuery q;
};

std::vector<CheckQuery> checkQueries(SessionCore& s, int64_t obj, const std::string& owner, const std::string& table) {
  std::vector<CheckQuery> out;
  StmtRef q = s.cached("SELECT U.NAME, K.NAME, K.SEARCH FROM OSIM_CONS K JOIN OSIM_USER U ON U.USERNO = K.OWNER "
                       "WHERE K.OBJ = ? AND K.TYPE = 'C' AND K.STATUS = 'ENABLED' AND K.SEARCH IS NOT NULL");
  q->bind(1, obj);
  std::vector<std::array<std::string, 3>> found;
  while (q->step()) found.push_back({q->text(0), q->text(1), q->text(2)});
  for (auto& f : found) {
    // NOT NULL checks are enforced with the column itself.
    if (f[2].size() > 12 && f[2].compare(f[2].size() - 12, 12, " IS NOT NULL") == 0 && f[2][0] == '"') continue;
    try {
      auto stmt = sql::parseStatement("select 1 from \"" + owner + "\".\"" + table +
                                      "\" where rowid = :osim_r and not (" + f[2] + ")");
      CatalogImpl cat(s, s.conn);
      CheckQuery c{f[0], f[1], sql::compileQuery(*static_cast<sql::SelectStmt*>(stmt.get()), cat)};
      out.push_back(std::move(c));
    } catch (const OraError&) {
      // A condition we cannot translate is not enforced.
    }
  }
  return out;
}

void runChecks(SessionCore& s, const std::vector<CheckQuery>& checks, const std::string& rowid) {
  for (auto& c : checks) {
    StmtRef q = s.cached(c.q.sql);
    bindEngineParams(q->get(), s);
    for (size_t i = 0; i < c.q.binds.size(); ++i) {
      int idx = sqlite3_bind_parameter_index(q->get(), sql::bindParameter(i).c_str());
      if (idx > 0) sqlite3_bind_text(q->get(), idx, rowid.c_str(), -1, SQLITE_TRANSIENT);
    }
    if (q->step()) oraFail(2290, {c.owner, c.name});
  }
}

// A table's constraints as the DML enforces them, kept per session until the dictionary changes.
struct TableRules {
  int64_t serial = -1;
  std::vector<UniqueKey> keys;
  std::vector<ForeignKey> parents, children;
  std::vector<CheckQuery> checks;
  std::shared_ptr<TriggerSet> triggers;
  SegmentPlan segments;
  TablespaceState tablespace;
  std::vector<std::string> columns;  // SQLite names of the table's columns, in order
};

const TableRules& rulesOf(SessionCore& s, int64_t obj, const std::string& owner, const std::string& table) {
  auto& slot = s.dmlRules[obj];
  if (!slot) slot = std::make_shared<TableRules>();
  auto& r = *std::static_pointer_cast<TableRules>(slot);
  if (r.serial == s.ddlSerial && s.ddlSerial >= 0) return r;
  r.serial = s.ddlSerial;
  r.keys = uniqueKeys(s, obj);
  const auto columns = tableColumns(s.conn, obj);
  r.columns.clear();
  for (auto& c : columns) r.columns.push_back(c.sqlName);
  for (auto& k : r.keys)
    for (int cn : k.colnos) {
      int at = -1;
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].sqlName == "C" + std::to_string(cn)) at = static_cast<int>(i);
      k.at.push_back(at);
    }
  r.parents = foreignKeys(s, obj, true);
  r.children = foreignKeys(s, obj, false);
  r.checks = checkQueries(s, obj, owner, table);
  r.triggers = loadTriggers(s, obj);
  if (!hasTriggers(*r.triggers)) r.triggers.reset();
  r.segments = segmentPlan(s.conn, obj, columns);
  r.tablespace = tablespaceState(s.conn, obj);
  return r;
}

// After a failed call the extents its transaction took are gone again: the room they gave is
// read anew.
void forgetSegmentRoom(SessionCore& s) {
  for (auto& [seg, use] : s.segmentUse) use.roomSerial = -1;
}

}  // namespace

namespace {
// SQL reading the tables behind the statistics views.
bool readsStatistics(const std::string& sql) {
  for (const char* t : {"OSIM_SESSTAT", "OSIM_SYSSTAT", "OSIM_SQL", "OSIM_COUNTER"})
    if (sql.find(t) != std::string::npos) return true;
  return false;
}
}  // namespace

uint64_t applyDml(SessionCore& s, const sql::CompiledDml& d,
                  const std::function<void(sqlite3_stmt*)>& bind, std::vector<Value>& returned,
                  bool finishCall) {
  sqlite3* c = s.conn;
  // Work done for another statement (a cascade, a trigger) runs inside its file transaction and
  // cannot wait for a row there: the writer lock would keep the holder from ever finishing.
  // (A transaction the session holds across its calls is no statement's.)
  const bool nested = sqlite3_get_autocommit(c) == 0 && !(finishCall && s.held);
  const int64_t obj = objectIdOf(s, d.target.owner, d.target.name);
  const char* privilege = d.kind == sql::StmtKind::Insert ? "INSERT"
                          : d.kind == sql::StmtKind::Update ? "UPDATE" : "DELETE";
  std::vector<std::string> setNames;
  for (int i : d.setColumns)
    if (i >= 0 && static_cast<size_t>(i) < d.target.columns.size()) setNames.push_back(d.target.columns[i].name);
  if (!mayChange(s, obj, d.target.owner, privilege, d.kind == sql::StmtKind::Update ? &setNames : nullptr))
    oraFail(1031);
  checkTablespaceWritable(rulesOf(s, obj, d.target.owner, d.target.name).tablespace);
  const std::string t = userTableName(obj);
  const auto& cols = d.target.columns;

  for (;;) {
    s.checkInterrupt();
    const bool created = !s.tx.xid;
    const bool callWasStarted = s.callStarted;
    int64_t holder = 0;
    int64_t waitRow = -1;  // the row it waits for
    uint64_t count = 0;
    int64_t insertedBytes = 0;  // as the new rows are stored, for the segment's growth
    try {
      WriteTxn w(c);
      checkStillOpen(s);
      // A DML call writes its statistics with a later call, unless it reads them itself.
      const bool stats = !finishCall || readsStatistics(d.sql);
      // Inside the file transaction the session holds, its INSERT is seen running by nothing
      // but itself: unless it reads the instance's tables or calls out, its start is not written.
      const bool quiet = finishCall && s.held && d.kind == sql::StmtKind::Insert && d.singleRow && !stats &&
                         d.sql.find("OSIM_") == std::string::npos && d.sql.find("osim_call") == std::string::npos &&
                         !rulesOf(s, obj, d.target.owner, d.target.name).triggers;
      s.startCallInTxn(stats, quiet);
      s.ensureTransaction();
      s.noteTableLock(obj, 3);
      const int64_t me = s.tx.xid;
      ValueRows rows;
      {
        StmtRef q = s.cached(d.sql);
        sqlite3_stmt* st = q->get();
        bind(st);
        int rc;
        const int n = sqlite3_column_count(st);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
          std::vector<sqlite3_value*> r(n);
          for (int i = 0; i < n; ++i) r[i] = sqlite3_value_dup(sqlite3_column_value(st, i));
          rows.rows.push_back(std::move(r));
          if ((rows.rows.size() & 1023) == 0) s.checkInterrupt();
        }
        checkStep(c, rc);
      }
      RawStmt ret;
      if (!d.returningSql.empty()) ret.st = prepareRaw(c, d.returningSql);
      auto runReturning = [&](const std::string& rowid) {
        if (!ret.st) return;
        sqlite3_reset(ret.st);
        bind(ret.st);
        int idx = sqlite3_bind_parameter_index(ret.st, ":r_rowid");
        if (idx > 0) sqlite3_bind_text(ret.st, idx, rowid.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(ret.st);
        checkStep(c, rc);
        returned.clear();
        for (size_t i = 0; i < d.returningColumns.size(); ++i)
          returned.push_back(rc == SQLITE_ROW ? sql::columnValue(ret.st, static_cast<int>(i),
                                                                 d.returningColumns[i].type)
                                              : Value());
      };
      StmtRef versions = s.cached(versionsSql(t));
      const TableRules& rules = rulesOf(s, obj, d.target.owner, d.target.name);
      const auto& keys = rules.keys;
      static const std::vector<ForeignKey>& noKeys = *new std::vector<ForeignKey>;
      static const std::vector<CheckQuery>& noChecks = *new std::vector<CheckQuery>;
      const auto& parentKeys = d.kind == sql::StmtKind::Delete ? noKeys : rules.parents;
      const auto& childKeys = d.kind == sql::StmtKind::Delete ? rules.children : noKeys;
      const auto& checks = d.kind == sql::StmtKind::Delete ? noChecks : rules.checks;
      // Triggers: the row by column name, read from the table around each change.
      const TriggerSet* trig = rules.triggers.get();
      std::vector<std::string> updated;
      for (int sc : d.setColumns) updated.push_back(cols[sc].name);
      const char* event = d.kind == sql::StmtKind::Insert ? "INSERT" : d.kind == sql::StmtKind::Update ? "UPDATE" : "DELETE";
      std::vector<std::string> colNames;
      std::vector<ColumnDesc> colTypes;
      for (auto& col : cols) {
        colNames.push_back(col.name);
        ColumnDesc cd;
        cd.type = col.type;
        cd.size = col.size;
        cd.precision = col.precision;
        cd.scale = col.scale;
        colTypes.push_back(cd);
      }
      auto readRow = [&](int64_t rid) {
        std::vector<Value> vals(cols.size());
        std::string list;
        for (size_t i = 0; i < cols.size(); ++i) list += (i ? ", " : "") + cols[i].sqlName;
        StmtRef q = s.cached("SELECT " + list + " FROM " + t + " WHERE rowid = ?");
        q->bind(1, rid);
        if (q->step())
          for (size_t i = 0; i < cols.size(); ++i) vals[i] = sql::columnValue(q->get(), static_cast<int>(i), cols[i].type);
        return vals;
      };
      auto writeRow = [&](int64_t rid, const std::vector<Value>& vals) {
        std::string set;
        for (size_t i = 0; i < cols.size(); ++i) set += (i ? ", " : "") + cols[i].sqlName + " = ?";
        StmtRef u = s.cached("UPDATE " + t + " SET " + set + " WHERE rowid = ?");
        for (size_t i = 0; i < cols.size(); ++i) {
          Value v = vals[i].isNull() ? vals[i] : sql::coerceToColumn(vals[i], cols[i], s.ctx.dateFormat, s.ctx.dateLanguage);
          if (v.isNull() && !cols[i].nullable) oraFail(1400, {quotedName(d.target.owner, d.target.name, cols[i].name)});
          sql::bindValue(u->get(), static_cast<int>(i) + 1, v);
        }
        u->bind(static_cast<int>(cols.size()) + 1, rid);
        u->exec();
      };
      // BEFORE row triggers may change the row they see: it is written again then.
      auto beforeRow = [&](int64_t rid, const std::vector<Value>* oldVals) {
        std::vector<Value> nv = readRow(rid);
        const std::vector<Value> was = nv;
        fireTriggers(s, *trig, "BEFORE", event, true, colNames, colTypes, oldVals, &nv, updated, !d.singleRow);
        bool changed = false;
        for (size_t i = 0; i < nv.size(); ++i)
          changed = changed || nv[i].kind != was[i].kind || nv[i].i != was[i].i || nv[i].d != was[i].d ||
                    nv[i].s != was[i].s || !(nv[i].date == was[i].date);
        if (changed) writeRow(rid, nv);
        return nv;
      };
      if (trig) fireTriggers(s, *trig, "BEFORE", event, false, colNames, colTypes, nullptr, nullptr, updated);
      bool touchesKey = false;
      for (auto& k : keys)
        for (int cn : k.colnos)
          for (int sc : d.setColumns)
            if (d.kind == sql::StmtKind::Update && "C" + std::to_string(cn) == cols[sc].sqlName) touchesKey = true;

      if (d.kind == sql::StmtKind::Insert) {
        int64_t next = 1;
        {
          StmtRef q = s.cached("SELECT NEXT_ROW FROM OSIM_TAB WHERE OBJ = ?");
          q->bind(1, obj);
          if (q->step()) next = q->i64(0);
        }
        std::string sqlText = "INSERT INTO " + t + "(rowid, XR, XC";
        std::string vals = "?1 * " + std::to_string(kRowSlots) + ", ?1, " + std::to_string(me);
        for (size_t i = 0; i < cols.size(); ++i) {
          sqlText += ", " + cols[i].sqlName;
          vals += ", ?";
        }
        sqlText += ") VALUES(" + vals + ")";
        StmtRef ins = s.cached(sqlText);
        // Keys are checked from the values bound when they are in the columns' order.
        bool sameColumns = cols.size() == rules.columns.size();
        for (size_t i = 0; sameColumns && i < cols.size(); ++i) sameColumns = cols[i].sqlName == rules.columns[i];
        for (auto& r : rows.rows) {
          ins->reset();
          ins->bind(1, next);
          for (size_t i = 0; i < cols.size(); ++i) {
            sqlite3_value* v = i < r.size() ? r[i] : nullptr;
            if ((!v || sqlite3_value_type(v) == SQLITE_NULL) && !cols[i].nullable)
              oraFail(1400, {quotedName(d.target.owner, d.target.name, cols[i].name)});
            if (v) sqlite3_bind_value(ins->get(), static_cast<int>(i) + 2, v);
          }
          s.tx.rows.note(obj, next);
          ins->exec();
          insertedBytes += storedRowBytes(cols, r.data(), r.size());
          const int64_t rid = sqlite3_last_insert_rowid(c);
          std::vector<Value> nv;
          if (trig) nv = beforeRow(rid, nullptr);
          holder = checkKeys(s, keys, t, rid, next, trig || !sameColumns ? nullptr : &r);
          if (holder) break;
          if (!parentKeys.empty()) checkParents(s, parentKeys, t, rid);
          if (!checks.empty()) runChecks(s, checks, makeRowid(obj, next, s.db->oracle7));
          if (trig) fireTriggers(s, *trig, "AFTER", event, true, colNames, colTypes, nullptr, &nv, {}, !d.singleRow);
          runReturning(makeRowid(obj, next, s.db->oracle7));
          ++next;
          ++count;
        }
        StmtRef up = s.cached("UPDATE OSIM_TAB SET NEXT_ROW = ? WHERE OBJ = ?");
        up->bind(1, next).bind(2, obj).exec();
      } else {
        std::string setSql;
        if (d.kind == sql::StmtKind::Update) {
          setSql = "UPDATE " + t + " SET ";
          for (size_t k = 0; k < d.setColumns.size(); ++k) {
            if (k) setSql += ", ";
            setSql += cols[d.setColumns[k]].sqlName + " = ?";
          }
          setSql += " WHERE rowid = ?";
        }
        // The new version of a committed row is its copy, in a free slot of its versions, with
        // the new values set at once: set afterwards, each changed index would take its entry
        // twice.
        const std::string rowParam = "?" + std::to_string(d.setColumns.size() + 1);
        const std::string slotParam = "?" + std::to_string(d.setColumns.size() + 2);
        std::string copySetSql = "INSERT INTO " + t + "(rowid, XR, XC";
        std::string copySetSel = "SELECT " + slotParam + ", XR, " + std::to_string(me);
        for (size_t i = 0; i < cols.size(); ++i) {
          int param = 0;
          for (size_t k = 0; k < d.setColumns.size(); ++k)
            if (d.setColumns[k] == static_cast<int>(i)) param = static_cast<int>(k) + 1;
          copySetSql += ", " + cols[i].sqlName;
          copySetSel += ", " + (param ? "?" + std::to_string(param) : cols[i].sqlName);
        }
        copySetSql += ") " + copySetSel + " FROM " + t + " WHERE rowid = " + rowParam;
        std::unique_ptr<Stmt> setStmt, copySetStmt;
        if (d.kind == sql::StmtKind::Update) {
          setStmt = std::make_unique<Stmt>(c, setSql);
          copySetStmt = std::make_unique<Stmt>(c, copySetSql);
        }
        Stmt markDeleted(c, "UPDATE " + t + " SET XD = " + std::to_string(me) + " WHERE rowid = ?");
        Stmt removeOwn(c, "DELETE FROM " + t + " WHERE rowid = ?");
        for (auto& r : rows.rows) {
          const unsigned char* txt = sqlite3_value_text(r[0]);
          std::string rowid = txt ? reinterpret_cast<const char*>(txt) : "";
          int64_t robj = 0, xr = 0;
          if (!parseRowid(rowid, robj, xr) || robj != obj) continue;
          Versions v = versionsOf(s, *versions, xr);
          if (v.holder) {
            holder = v.holder;
            waitRow = xr;
            break;
          }
          s.tx.rows.note(obj, xr);
          std::vector<Value> ov;
          if (trig) ov = readRow(v.own ? v.own : v.committed);
          if (d.kind == sql::StmtKind::Delete && trig)
            fireTriggers(s, *trig, "BEFORE", event, true, colNames, colTypes, &ov, nullptr);
          if (d.kind == sql::StmtKind::Delete) {
            // Rows that refer to this one go first (ON DELETE CASCADE) or stop the delete.
            for (auto& f : childKeys) {
              std::vector<sqlite3_value*> vals;
              if (!keyValues(s, t, v.own ? v.own : v.committed, f.parentCols, vals)) continue;
              const std::string ct = userTableName(f.childObj);
              bool children = hasCurrentRow(s, ct, f.childCols, vals, -1);
              if (children && !f.cascade) {
                for (auto* x : vals) sqlite3_value_free(x);
                oraFail(2292, {f.owner, f.name});
              }
              if (children) {
                auto childCols = tableColumns(c, f.childObj);
                std::string text = "delete from \"" + f.childOwner + "\".\"" + f.childTable + "\" where ";
                for (size_t i = 0; i < f.childCols.size(); ++i) {
                  std::string cname;
                  for (auto& cc : childCols)
                    if (cc.sqlName == "C" + std::to_string(f.childCols[i])) cname = cc.name;
                  text += (i ? " and " : "") + std::string("\"") + cname + "\" = :k" + std::to_string(i);
                }
                auto stmt = sql::parseStatement(text);
                CatalogImpl cat(s, c);
                auto del = sql::compileDml(*stmt, cat);
                std::vector<Value> ignored;
                applyDml(s, del, [&](sqlite3_stmt* st) {
                  bindEngineParams(st, s);
                  for (size_t i = 0; i < del.binds.size(); ++i) {
                    int idx = sqlite3_bind_parameter_index(st, sql::bindParameter(i).c_str());
                    int k = std::atoi(del.binds[i].c_str() + 1);
                    if (idx > 0 && k >= 0 && k < static_cast<int>(vals.size())) sqlite3_bind_value(st, idx, vals[k]);
                  }
                }, ignored);
              }
              for (auto* x : vals) sqlite3_value_free(x);
            }
            runReturning(rowid);
            if (v.own) { removeOwn.reset(); removeOwn.bind(1, v.own).exec(); }
            if (v.committed) { markDeleted.reset(); markDeleted.bind(1, v.committed).exec(); }
            if (trig) fireTriggers(s, *trig, "AFTER", event, true, colNames, colTypes, &ov, nullptr);
          } else {
            for (size_t k = 0; k < d.setColumns.size(); ++k) {
              sqlite3_value* val = r[k + 1];
              if (sqlite3_value_type(val) == SQLITE_NULL && !cols[d.setColumns[k]].nullable)
                oraFail(1407, {quotedName(d.target.owner, d.target.name, cols[d.setColumns[k]].name)});
            }
            // Parent keys this update changes must not be referenced any more (ORA-02292).
            struct OldKey { const ForeignKey* f; std::vector<sqlite3_value*> vals; };
            std::vector<OldKey> oldKeys;
            struct FreeKeys {
              std::vector<OldKey>& k;
              ~FreeKeys() { for (auto& o : k) for (auto* x : o.vals) sqlite3_value_free(x); }
            } freeKeys{oldKeys};
            for (auto& f : rules.children) {
              bool touched = false;
              for (int sc : d.setColumns)
                for (int pc : f.parentCols) touched = touched || cols[sc].sqlName == "C" + std::to_string(pc);
              if (!touched) continue;
              OldKey ok{&f, {}};
              if (keyValues(s, t, v.own ? v.own : v.committed, f.parentCols, ok.vals)) oldKeys.push_back(std::move(ok));
            }
            int64_t target = v.own;
            if (!target && !v.committed) continue;
            Stmt& write = target ? *setStmt : *copySetStmt;
            write.reset();
            for (size_t k = 0; k < d.setColumns.size(); ++k)
              sqlite3_bind_value(write.get(), static_cast<int>(k) + 1, r[k + 1]);
            write.bind(static_cast<int>(d.setColumns.size()) + 1, target ? target : v.committed);
            if (!target) {
              markDeleted.reset();
              markDeleted.bind(1, v.committed).exec();
              if (!v.free) oraFail(600, {"no free version slot"});
              write.bind(static_cast<int>(d.setColumns.size()) + 2, v.free);
            }
            write.exec();
            if (!target) target = sqlite3_last_insert_rowid(c);
            std::vector<Value> nv;
            if (trig) nv = beforeRow(target, &ov);
            for (auto& ok : oldKeys) {
              std::vector<sqlite3_value*> now;
              bool same = keyValues(s, t, target, ok.f->parentCols, now);
              for (size_t i = 0; same && i < now.size(); ++i) same = sameValue(now[i], ok.vals[i]);
              for (auto* x : now) sqlite3_value_free(x);
              if (same) continue;
              const std::string ct = userTableName(ok.f->childObj);
              if (hasCurrentRow(s, ct, ok.f->childCols, ok.vals, ok.f->childObj == obj ? xr : -1))
                oraFail(2292, {ok.f->owner, ok.f->name});
            }
            if (touchesKey || trig) {
              holder = checkKeys(s, keys, t, target, xr);
              if (holder) break;
            }
            if (!parentKeys.empty()) checkParents(s, parentKeys, t, target);
            if (!checks.empty()) runChecks(s, checks, rowid);
            if (trig) fireTriggers(s, *trig, "AFTER", event, true, colNames, colTypes, &ov, &nv, updated);
            runReturning(rowid);
          }
          ++count;
        }
      }
      if (!holder) {
        if (trig) fireTriggers(s, *trig, "AFTER", event, false, colNames, colTypes, nullptr, nullptr, updated);
        if (quiet && (!s.quietUndo || s.quietUndoXid == me)) {
          s.quietUndo += static_cast<int64_t>(count);  // written with the file transaction
          s.quietUndoXid = me;
        } else {
          StmtRef up = s.cached("UPDATE OSIM_TX SET USED_UREC = USED_UREC + ? WHERE XID = ?");
          up->bind(1, static_cast<int64_t>(count)).bind(2, me).exec();
        }
        if (d.kind == sql::StmtKind::Insert) {
          // Row triggers may have changed the stored values: then the rows are read back.
          if (trig) {
            flushSegmentUse(s);
            growTableSegment(c, obj, static_cast<int64_t>(count), insertedBytes);
          } else {
            growTableSegment(s, rules.segments, rows.rows, insertedBytes, !nested);
          }
        }
        if (auto* cost = s.costTarget()) cost->rows += static_cast<int64_t>(count);
        if (finishCall) {
          s.count(kStatDbBlockChanges, static_cast<int64_t>(count * 2));
          s.finishCallInTxn(stats);
        }
        // A row added in a transaction that already holds this table's lock changes nothing
        // another session must see at once (it cannot write before the file transaction ends):
        // the next INSERTs may join the file transaction instead of each committing it.
        const bool hold = finishCall && !nested && d.kind == sql::StmtKind::Insert && d.singleRow && !trig &&
                          !created && !stats && s.lastDmlObj == obj && s.lastDmlXid == me &&
                          s.mayHoldTransaction();
        if (hold && !s.held) w.keep();
        else w.commit();
        if (hold) s.holdTransaction();
        else if (finishCall && s.held) s.releaseHeld();
        if (finishCall && !nested) {
          s.lastDmlObj = obj;
          s.lastDmlXid = me;
          // Its table lock is in the file now, with the change.
          if (s.lockModesXid != me) {
            s.lockModes.clear();
            s.lockModesXid = me;
          }
          int& mode = s.lockModes[obj];
          mode = std::max(mode, 3);
        }
        if (!finishCall) s.count(kStatDbBlockChanges, static_cast<int64_t>(count * 2));
        s.count(kStatRedoEntries, static_cast<int64_t>(count));
        s.count(kStatRedoSize, static_cast<int64_t>(count * 180));
        // Rows are found in consistent mode and changed in current mode.
        s.count(kStatSessionLogicalReads, static_cast<int64_t>(count + 1 + count / 20 + 1));
        s.count(kStatDbBlockGets, static_cast<int64_t>(count + 1));
        s.count(kStatConsistentGets, static_cast<int64_t>(count / 20 + 1));
        return count;
      }
    } catch (const SqliteError& e) {
      if (created) s.tx = {};
      forgetSegmentRoom(s);
      oraFail(600, {e.what()});
    } catch (...) {
      if (created) s.tx = {};
      forgetSegmentRoom(s);
      throw;
    }
    if (created) s.tx = {};
    // What the call wrote of itself went with the attempt: the wait marks it again.
    if (!callWasStarted) {
      s.callStarted = false;
      s.cursorsWritten.erase(s.currentCursor);
    }
    if (nested) oraFail(54);
    s.waitFor(holder, obj, waitRow);
  }
}

std::vector<std::vector<Value>> runForUpdate(SessionCore& s, const sql::CompiledQuery& q,
                                             const std::function<void(sqlite3_stmt*)>& bind) {
  sqlite3* c = s.conn;
  const bool nested = sqlite3_get_autocommit(c) == 0;
  for (;;) {
    s.checkInterrupt();
    const bool created = !s.tx.xid;
    int64_t holder = 0, holderObj = 0;
    int64_t waitRow = -1;
    try {
      WriteTxn w(c);
      checkStillOpen(s);
      s.ensureTransaction();
      const int64_t me = s.tx.xid;
      struct Target { int64_t obj; std::string table; int column; };
      std::vector<Target> targets;
      for (auto& l : q.locks) {
        int64_t obj = objectIdOf(s, l.owner, l.name);
        s.noteTableLock(obj, 2);
        targets.push_back({obj, userTableName(obj), l.column});
      }
      std::vector<std::vector<Value>> rows;
      std::vector<std::vector<std::string>> lockIds;
      {
        RawStmt st;
        st.st = prepareRaw(c, q.sql);
        bind(st.st);
        int rc;
        while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
          std::vector<Value> r;
          for (size_t i = 0; i < q.columns.size(); ++i)
            r.push_back(sql::columnValue(st.st, static_cast<int>(i), q.columns[i].type));
          rows.push_back(std::move(r));
          std::vector<std::string> ids;
          for (auto& t : targets) {
            const unsigned char* txt = sqlite3_column_text(st.st, t.column);
            ids.push_back(txt ? reinterpret_cast<const char*>(txt) : "");
          }
          lockIds.push_back(std::move(ids));
        }
        checkStep(c, rc);
      }
      for (size_t k = 0; k < targets.size() && !holder; ++k) {
        StmtRef versions = s.cached(versionsSql(targets[k].table));
        Stmt lock(c, "UPDATE " + targets[k].table + " SET XL = " + std::to_string(me) + " WHERE rowid = ?");
        for (auto& ids : lockIds) {
          int64_t obj = 0, xr = 0;
          if (!parseRowid(ids[k], obj, xr)) continue;
          Versions v = versionsOf(s, *versions, xr);
          if (v.holder) {
            holder = v.holder;
            holderObj = targets[k].obj;
            waitRow = xr;
            break;
          }
          if (!v.own && v.committed) {
            s.tx.rows.note(targets[k].obj, xr);
            lock.reset();
            lock.bind(1, v.committed).exec();
          }
        }
      }
      if (!holder) {
        w.commit();
        return rows;
      }
    } catch (const SqliteError& e) {
      if (created) s.tx = {};
      oraFail(600, {e.what()});
    } catch (...) {
      if (created) s.tx = {};
      throw;
    }
    if (created) s.tx = {};
    if (q.nowait || nested) oraFail(54);
    s.waitFor(holder, holderObj, waitRow, 2);
  }
}

}  // namespace osim
