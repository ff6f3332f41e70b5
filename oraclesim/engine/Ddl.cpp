// Statements other than queries and DML: transaction control, DDL, DCL, ALTER SESSION/SYSTEM.
#include "catalog/Dictionary.h"
#include "catalog/FixedContent.h"
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "engine/Storage.h"
#include "plsql/DbmsJob.h"
#include "sql/Functions.h"
#include "sql/Nls.h"

#include <cmath>
#include <map>
#include <set>

namespace osim {

uint64_t runCommandKind(SessionCore& s, const sql::Statement& stmt, const std::string& text,
                        std::map<std::string, BindSlot>& binds);
uint64_t createUnit(SessionCore& s, const sql::CreateUnitStmt& st, int& warning);
uint64_t alterCompile(SessionCore& s, const sql::AlterCompileStmt& st, int& warning);
void invalidateDependents(sqlite3* c, const std::string& owner, const std::string& name, int64_t except = 0);
uint64_t explainPlan(SessionCore& s, const sql::ExplainPlanStmt& st, const std::string& text);
uint64_t alterTrigger(SessionCore& s, const sql::AlterTriggerStmt& st);

namespace {

using namespace sql;

std::string upperAscii(std::string s) {
  for (auto& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

int64_t nextObjectId(sqlite3* c) {
  execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'obj'");
  return queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'obj'");
}

void requirePriv(SessionCore& s, const std::string& p) {
  if (s.userNo == 0 || s.hasPriv(p)) return;
  oraFail(1031);
}

// Owner of a new object: SCHEMA or the session user; another schema needs the ANY privilege.
int64_t ownerFor(SessionCore& s, const std::string& schema, const std::string& ownPriv,
                 const std::string& anyPriv) {
  if (schema.empty() || schema == s.user) {
    if (!ownPriv.empty()) requirePriv(s, ownPriv);
    return s.userNo;
  }
  int64_t no = userNumber(s.conn, schema);
  if (no < 0) oraFail(1918, {schema});
  requirePriv(s, anyPriv);
  return no;
}

bool nameUsed(sqlite3* c, int64_t owner, const std::string& name) {
  Stmt q(c, "SELECT COUNT(*) FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE NOT IN (9, 11, 1, 12)");
  q.bind(1, owner).bind(2, name);
  q.step();
  return q.i64(0) > 0;
}

int64_t insertObject(sqlite3* c, int64_t owner, const std::string& name, int type, int status = 1) {
  int64_t id = nextObjectId(c);
  Stmt ins(c, "INSERT INTO OSIM_OBJ(OBJ, OWNER, NAME, TYPE, CTIME, MTIME, STIME, STATUS) "
              "VALUES(?, ?, ?, ?, osim_now(), osim_now(), osim_now(), ?)");
  ins.bind(1, id).bind(2, owner).bind(3, name).bind(4, type).bind(5, status).exec();
  return id;
}

// Oracle type name, data length, precision and scale of a column declaration.
struct ColType {
  std::string name;
  int length = 0;
  bool hasPrecision = false;
  int precision = 0;
  bool hasScale = false;
  int scale = 0;
};

// The version's type set and limits: Oracle 7 has no LOB or national types and shorter strings.
ColType columnType(const TypeSpec& t, bool oracle7) {
  ColType c;
  const std::string& n = t.name;
  const bool eightOnly = n == "CLOB" || n == "BLOB" || n == "NCLOB" || n == "BFILE" || n == "NCHAR" ||
                         n == "NVARCHAR2";
  if (eightOnly && oracle7) oraFail(902, {}, t.offset);
  if (n == "NUMBER" || n == "DECIMAL" || n == "NUMERIC") {
    c.name = "NUMBER";
    c.length = 22;
    if (t.hasSize) {
      c.hasPrecision = true;
      c.precision = t.precision ? t.precision : t.size;
      c.hasScale = true;
      c.scale = t.hasScale ? t.scale : 0;
    }
  } else if (n == "INTEGER" || n == "INT" || n == "SMALLINT") {
    c.name = "NUMBER"; c.length = 22; c.hasScale = true; c.scale = 0;
  } else if (n == "FLOAT" || n == "REAL" || n == "DOUBLE PRECISION") {
    c.name = "FLOAT"; c.length = 22; c.hasPrecision = true;
    c.precision = t.hasSize ? (t.precision ? t.precision : t.size) : (n == "REAL" ? 63 : 126);
  } else if (n == "VARCHAR2" || n == "VARCHAR") {
    c.name = "VARCHAR2"; c.length = t.size ? t.size : 1;
    if (!t.hasSize) oraFail(906);
  } else if (n == "CHAR" || n == "CHARACTER") {
    c.name = "CHAR"; c.length = t.hasSize ? t.size : 1;
  } else if (n == "NVARCHAR2") {
    c.name = "NVARCHAR2"; c.length = t.size;
    if (!t.hasSize) oraFail(906);
  } else if (n == "NCHAR") {
    c.name = "NCHAR"; c.length = t.hasSize ? t.size : 1;
  } else if (n == "CLOB" || n == "NCLOB" || n == "BLOB") {
    c.name = n; c.length = 4000;
  } else if (n == "BFILE") {
    c.name = "BFILE"; c.length = 530;
  } else if (n == "DATE") {
    c.name = "DATE"; c.length = 7;
  } else if (n == "LONG") {
    c.name = "LONG"; c.length = 0;
  } else if (n == "LONG RAW") {
    c.name = "LONG RAW"; c.length = 0;
  } else if (n == "RAW") {
    c.name = "RAW"; c.length = t.size;
    if (!t.hasSize) oraFail(906);
  } else if (n == "ROWID") {
    c.name = "ROWID"; c.length = 10;
  } else if (n == "MLSLABEL") {
    c.name = "MLSLABEL"; c.length = 255;
  } else {
    oraFail(902);
  }
  const int varLimit = oracle7 ? 2000 : 4000, fixedLimit = oracle7 ? 255 : 2000;
  if ((c.name == "VARCHAR2" || c.name == "NVARCHAR2") && c.length > varLimit) oraFail(910);
  if ((c.name == "CHAR" || c.name == "NCHAR" || c.name == "RAW") && c.length > fixedLimit) oraFail(910);
  return c;
}

std::string sqliteAffinity(const std::string& oracleType) {
  if (oracleType == "NUMBER" || oracleType == "FLOAT") return "NUMERIC";
  if (oracleType == "DATE") return "REAL";
  if (oracleType == "RAW" || oracleType == "LONG RAW" || oracleType == "BLOB") return "BLOB";
  return "TEXT";
}

// The LOB segments of table OBJ's LOB columns not recorded yet, with what its LOB (cols) STORE AS
// clauses give them (DBA_LOBS); the segments are named as Oracle names them by default.
void recordLobColumns(sqlite3* c, int64_t obj, const std::vector<PhysicalClause>& clauses,
                      const std::string& tableTablespace) {
  const std::string o = std::to_string(obj);
  std::vector<std::pair<int64_t, std::string>> lobs;
  {
    Stmt q(c, "SELECT COLNO, NAME FROM OSIM_COL WHERE OBJ = ? AND TYPE IN ('CLOB', 'NCLOB', 'BLOB') "
              "AND COLNO NOT IN (SELECT COLNO FROM OSIM_LOB WHERE OBJ = ?) ORDER BY COLNO");
    q.bind(1, obj).bind(2, obj);
    while (q.step()) lobs.emplace_back(q.i64(0), q.text(1));
  }
  for (auto& pc : clauses) {
    if (pc.keyword != "LOB") continue;
    for (auto& t : pc.tokens) {
      if (t.kind == Tok::Op) continue;
      if (queryInt(c, "SELECT COUNT(*) FROM OSIM_COL WHERE OBJ = " + o + " AND NAME = " + sqlLiteral(t.text)) == 0)
        oraFail(904, {}, t.offset);
    }
  }
  const int64_t bs = blockSize(c);
  const std::string owner = queryText(c, "SELECT U.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                                         "WHERE O.OBJ = " + o);
  for (auto& [colno, name] : lobs) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "%010lldC%05lld$$", static_cast<long long>(obj), static_cast<long long>(colno));
    std::string segment = std::string("SYS_LOB") + suffix, index = std::string("SYS_IL") + suffix;
    std::string ts = tableTablespace;
    int64_t chunk = bs, pctversion = 10;
    bool cache = false, logging = true, inRow = true;
    std::vector<Token> storage;
    for (auto& pc : clauses) {
      if (pc.keyword != "LOB") continue;
      bool mine = false;
      for (auto& t : pc.tokens) mine = mine || (t.kind != Tok::Op && t.text == name);
      if (!mine) continue;
      if (!pc.lobSegment.empty()) segment = pc.lobSegment;
      const auto& opt = pc.lobOptions;
      for (size_t i = 0; i < opt.size(); ++i) {
        const std::string w = opt[i].kind == Tok::Op ? std::string() : opt[i].text;
        auto numberAfter = [&]() -> int64_t {
          if (i + 1 >= opt.size() || opt[i + 1].kind != Tok::Number) oraFail(922, {}, opt[i].offset);
          return std::atoll(opt[++i].text.c_str());
        };
        if (w == "TABLESPACE" && i + 1 < opt.size()) ts = opt[++i].text;
        else if (w == "CHUNK") {
          int64_t n = numberAfter();
          if (n <= 0 || n > 32768) oraFail(22851);
          chunk = (n + bs - 1) / bs * bs;
        } else if (w == "PCTVERSION") {
          pctversion = numberAfter();
          if (pctversion < 0 || pctversion > 100) oraFail(22853);
        }
        else if (w == "CACHE") cache = true;
        else if (w == "NOCACHE") cache = false;
        else if (w == "LOGGING") logging = true;
        else if (w == "NOLOGGING") logging = false;
        else if (w == "ENABLE" || w == "DISABLE") inRow = w == "ENABLE";
        else if (w == "INDEX" && i + 1 < opt.size() && opt[i + 1].kind != Tok::Op) index = opt[++i].text;
        else if (opt[i].kind == Tok::Op && opt[i].text == "(") {  // STORAGE (...), INDEX (...)
          const bool isStorage = i > 0 && opt[i - 1].isWord("STORAGE");
          int depth = 0;
          for (; i < opt.size(); ++i) {
            if (opt[i].kind == Tok::Op && opt[i].text == "(") ++depth;
            if (opt[i].kind == Tok::Op && opt[i].text == ")" && --depth == 0) break;
            if (isStorage && depth >= 1 && !(depth == 1 && opt[i].kind == Tok::Op && opt[i].text == "("))
              storage.push_back(opt[i]);
          }
        }
      }
    }
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts)) == 0) oraFail(959, {ts});
    createLobSegments(c, owner, segment, index, ts, storage);
    Stmt ins(c, "INSERT INTO OSIM_LOB(OBJ, COLNO, SEGMENT_NAME, INDEX_NAME, TABLESPACE, CHUNK, PCTVERSION, CACHE, "
                "LOGGING, IN_ROW) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ins.bind(1, obj).bind(2, colno).bind(3, segment).bind(4, index).bind(5, ts).bind(6, chunk)
        .bind(7, pctversion).bind(8, cache ? 1 : 0).bind(9, logging ? 1 : 0).bind(10, inRow ? 1 : 0).exec();
  }
}

void makeUserTable(sqlite3* c, int64_t obj) {
  const std::string t = userTableName(obj);
  std::string ddl = "CREATE TABLE " + t + "(" + kHiddenColumns;
  Stmt q(c, "SELECT COLNO, TYPE FROM OSIM_COL WHERE OBJ = ? ORDER BY COLNO");
  q.bind(1, obj);
  while (q.step()) ddl += ", C" + q.text(0) + " " + sqliteAffinity(q.text(1));
  ddl += ")";
  // No index of our own: the versions of a row, and ROWID lookups, are found by rowid (see
  // kRowSlots). Every object more in the file is parsed again by each new connection and
  // after each DDL.
  execSql(c, ddl);
}

std::string clauseValue(const std::vector<PhysicalClause>& clauses, const char* keyword) {
  for (auto& c : clauses)
    if (c.keyword == keyword && !c.tokens.empty()) return c.tokens[0].text;
  return {};
}

// An index object on table TABLEOBJ over COLNOS, with the SQLite index that serves it.
int64_t makeIndex(SessionCore& s, int64_t owner, const std::string& name, int64_t tableObj,
                  const std::vector<int64_t>& colnos, const std::vector<bool>& desc, bool unique,
                  const std::string& tablespace) {
  sqlite3* c = s.conn;
  int64_t obj = insertObject(c, owner, name, kObjIndex);
  Stmt ins(c, "INSERT INTO OSIM_INDEX(OBJ, TABLE_OBJ, UNIQUENESS, TABLESPACE) VALUES(?, ?, ?, ?)");
  std::string ts = tablespace.empty()
      ? queryText(c, "SELECT TABLESPACE FROM OSIM_TAB WHERE OBJ = " + std::to_string(tableObj), "SYSTEM") : tablespace;
  ins.bind(1, obj).bind(2, tableObj).bind(3, unique ? "UNIQUE" : "NONUNIQUE").bind(4, ts).exec();
  std::string cols;
  for (size_t i = 0; i < colnos.size(); ++i) {
    Stmt cc(c, "INSERT INTO OSIM_IND_COL(OBJ, COLNO, POSITION, DESCEND) VALUES(?, ?, ?, ?)");
    bool d = i < desc.size() && desc[i];
    cc.bind(1, obj).bind(2, colnos[i]).bind(3, static_cast<int>(i + 1)).bind(4, d ? "DESC" : "ASC").exec();
    cols += (i ? ", " : "") + std::string("C") + std::to_string(colnos[i]) + (d ? " DESC" : "");
  }
  execSql(c, "CREATE INDEX " + userTableName(tableObj) + "_I" + std::to_string(obj) + " ON " +
                 userTableBare(tableObj) + "(" + cols + ")");
  createIndexSegment(c, obj, {});
  return obj;
}

// One constraint of table OBJ in the dictionary; primary and unique keys get the unique index
// of the same name that enforces them. VALIDATE checks the rows already there (ALTER TABLE).
void addConstraint(SessionCore& s, int64_t obj, int64_t owner, const ConstraintDef& k,
                   const std::vector<std::string>& cols, const std::string& text, bool validate) {
  sqlite3* c = s.conn;
  auto colNo = [&](const std::string& name) {
    Stmt q(c, "SELECT COLNO FROM OSIM_COL WHERE OBJ = ? AND NAME = ?");
    q.bind(1, obj).bind(2, name);
    if (!q.step()) oraFail(904);
    return q.i64(0);
  };
  std::string type;
  switch (k.type) {
    case ConstraintDef::Type::PrimaryKey: type = "P"; break;
    case ConstraintDef::Type::Unique: type = "U"; break;
    case ConstraintDef::Type::ForeignKey: type = "R"; break;
    case ConstraintDef::Type::Check: type = "C"; break;
    case ConstraintDef::Type::NotNull: type = "C"; break;
    default: return;
  }
  if (cols.empty() && type != "C") oraFail(904);
  const std::string t = userTableName(obj);
  if (type == "P" && queryInt(c, "SELECT COUNT(*) FROM OSIM_CONS WHERE OBJ = " + std::to_string(obj) + " AND TYPE = 'P'") > 0)
    oraFail(2260);
  std::vector<int64_t> colnos;
  for (auto& cn : cols) colnos.push_back(colNo(cn));
  execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'con'");
  int64_t con = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'con'") + 1000;
  std::string name = k.name.empty() ? "SYS_C00" + std::to_string(con) : k.name;
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_CONS WHERE OWNER = " + std::to_string(owner) + " AND NAME = " +
                      sqlLiteral(name)) > 0)
    oraFail(2264);
  if (validate && !k.disabled && (type == "P" || type == "U" || k.type == ConstraintDef::Type::NotNull)) {
    // As Oracle names it in the message: owner.constraint.
    const std::string qualified = queryText(c, "SELECT NAME FROM OSIM_USER WHERE USERNO = " + std::to_string(owner)) + "." + name;
    std::string list, nulls, notNulls;
    for (size_t i = 0; i < colnos.size(); ++i) {
      std::string cn = "C" + std::to_string(colnos[i]);
      list += (i ? ", " : "") + cn;
      nulls += (i ? " OR " : "") + cn + " IS NULL";
      notNulls += (i ? " OR " : "(") + cn + " IS NOT NULL" + (i + 1 == colnos.size() ? ")" : "");
    }
    const std::string current = "(XC = 0 AND XD IS NULL)";
    if ((type == "P" || k.type == ConstraintDef::Type::NotNull) &&
        queryInt(c, "SELECT COUNT(*) FROM " + t + " WHERE " + current + " AND (" + nulls + ")") > 0)
      oraFail(type == "P" ? 1449 : 2296, {qualified});
    if ((type == "P" || type == "U") &&
        queryInt(c, "SELECT COUNT(*) FROM (SELECT 1 FROM " + t + " WHERE " + current + " AND " + notNulls +
                        " GROUP BY " + list + " HAVING COUNT(*) > 1)") > 0)
      oraFail(type == "P" ? 2437 : 2299, {qualified});
  }
  std::string search;
  if (k.type == ConstraintDef::Type::NotNull) search = "\"" + cols[0] + "\" IS NOT NULL";
  if (k.type == ConstraintDef::Type::Check && k.checkEnd > k.checkBegin)
    search = text.substr(k.checkBegin, k.checkEnd - k.checkBegin);
  int64_t rcon = 0;
  if (k.type == ConstraintDef::Type::ForeignKey) {
    std::string rOwner = k.refSchema.empty() ? s.user : k.refSchema;
    Stmt r(c, "SELECT K.CON FROM OSIM_CONS K JOIN OSIM_OBJ O ON O.OBJ = K.OBJ JOIN OSIM_USER U ON U.USERNO = O.OWNER "
              "WHERE U.NAME = ? AND O.NAME = ? AND K.TYPE IN ('P', 'U') ORDER BY K.TYPE LIMIT 1");
    r.bind(1, rOwner).bind(2, k.refTable);
    if (r.step()) rcon = r.i64(0);
    else if (validate) oraFail(2270);
  }
  Stmt ins(c, "INSERT INTO OSIM_CONS(CON, OWNER, NAME, OBJ, TYPE, SEARCH, R_CON, DELETE_RULE, STATUS, GENERATED, "
              "LAST_CHANGE) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, osim_now())");
  ins.bind(1, con).bind(2, owner).bind(3, name).bind(4, obj).bind(5, type);
  if (search.empty()) ins.bindNull(6); else ins.bind(6, search);
  if (rcon) ins.bind(7, rcon); else ins.bindNull(7);
  if (type == "R") ins.bind(8, k.onDeleteCascade ? "CASCADE" : "NO ACTION"); else ins.bindNull(8);
  ins.bind(9, k.disabled ? "DISABLED" : "ENABLED").bind(10, k.name.empty() ? "GENERATED NAME" : "USER NAME").exec();
  int pos = 0;
  for (auto no : colnos) {
    Stmt cc(c, "INSERT INTO OSIM_CONS_COL(CON, COLNO, POSITION) VALUES(?, ?, ?)");
    cc.bind(1, con).bind(2, no);
    if (type == "C") cc.bindNull(3); else cc.bind(3, ++pos);
    cc.exec();
  }
  if (type == "P" || k.type == ConstraintDef::Type::NotNull)
    for (auto no : colnos)
      execSql(c, "UPDATE OSIM_COL SET NULLABLE = 0 WHERE OBJ = " + std::to_string(obj) + " AND COLNO = " + std::to_string(no));
  if ((type == "P" || type == "U") && !colnos.empty() && !k.disabled &&
      queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJ WHERE OWNER = " + std::to_string(owner) + " AND NAME = " +
                      sqlLiteral(name) + " AND TYPE = 1") == 0)
    makeIndex(s, owner, name, obj, colnos, {}, true, {});
}

void addConstraints(SessionCore& s, int64_t obj, int64_t owner, const CreateTableStmt& st, const std::string& text) {
  for (auto& cd : st.columns)
    for (auto& k : cd.constraints)
      addConstraint(s, obj, owner, k, k.columns.empty() ? std::vector<std::string>{cd.name} : k.columns, text, false);
  for (auto& k : st.constraints) addConstraint(s, obj, owner, k, k.columns, text, false);
}

uint64_t createTable(SessionCore& s, const CreateTableStmt& st, const std::string& text) {
  sqlite3* c = s.conn;
  int64_t owner = ownerFor(s, st.schema, "CREATE TABLE", "CREATE ANY TABLE");
  WriteTxn w(c);
  if (nameUsed(c, owner, st.name)) oraFail(955, {}, st.nameOffset);
  int64_t obj = insertObject(c, owner, st.name, kObjTable);
  std::string ts = clauseValue(st.clauses, "TABLESPACE");
  if (ts.empty())
    ts = queryText(c, "SELECT DEFAULT_TS FROM OSIM_USER WHERE USERNO = " + std::to_string(owner), "SYSTEM");
  Stmt tab(c, "INSERT INTO OSIM_TAB(OBJ, TABLESPACE, PCT_FREE, PCT_USED) VALUES(?, ?, ?, ?)");
  std::string pctFree = clauseValue(st.clauses, "PCTFREE"), pctUsed = clauseValue(st.clauses, "PCTUSED");
  tab.bind(1, obj).bind(2, ts).bind(3, pctFree.empty() ? 10 : std::atoi(pctFree.c_str()))
      .bind(4, pctUsed.empty() ? 40 : std::atoi(pctUsed.c_str())).exec();

  Stmt col(c, "INSERT INTO OSIM_COL(OBJ, COLNO, NAME, TYPE, LENGTH, PRECISION, SCALE, NULLABLE, DEFAULT_TEXT) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
  std::vector<std::string> names;
  int longs = 0;
  auto addColumn = [&](const std::string& name, const ColType& ct, bool nullable, const std::string& dflt) {
    for (auto& n : names)
      if (n == name) oraFail(957);
    if ((ct.name == "LONG" || ct.name == "LONG RAW") && ++longs > 1) oraFail(1754);
    names.push_back(name);
    col.reset();
    col.bind(1, obj).bind(2, static_cast<int>(names.size())).bind(3, name).bind(4, ct.name).bind(5, ct.length);
    if (ct.hasPrecision) col.bind(6, ct.precision); else col.bindNull(6);
    if (ct.hasScale) col.bind(7, ct.scale); else col.bindNull(7);
    col.bind(8, nullable ? 1 : 0);
    if (dflt.empty()) col.bindNull(9); else col.bind(9, dflt);
    col.exec();
  };
  std::vector<std::string> notNullOutOfLine;
  for (auto& k : st.constraints)
    if (k.type == ConstraintDef::Type::PrimaryKey)
      for (auto& cn : k.columns) notNullOutOfLine.push_back(cn);
  if (st.asQuery) {
    CatalogImpl cat(s, c);
    auto q = compileQuery(*st.asQuery, cat);
    size_t i = 0;
    for (auto& d : q.columns) {
      std::string name = i < st.columns.size() ? st.columns[i].name : d.name;
      ColType ct;
      switch (d.type) {
        case OraType::Number:
          ct.name = "NUMBER"; ct.length = 22;
          if (d.precision > 0) { ct.hasPrecision = true; ct.precision = d.precision; ct.hasScale = true; ct.scale = d.scale; }
          break;
        case OraType::Date: ct.name = "DATE"; ct.length = 7; break;
        case OraType::Char: ct.name = "CHAR"; ct.length = d.size; break;
        case OraType::Long: case OraType::LongRaw: oraFail(997);  // no LONG in CREATE TABLE AS SELECT
        case OraType::Raw: ct.name = "RAW"; ct.length = d.size; break;
        case OraType::Clob: ct.name = d.nchar ? "NCLOB" : "CLOB"; ct.length = 4000; break;
        case OraType::Blob: ct.name = "BLOB"; ct.length = 4000; break;
        case OraType::Bfile: ct.name = "BFILE"; ct.length = 530; break;
        default: ct.name = "VARCHAR2"; ct.length = d.size > 0 ? d.size : 4000; break;
      }
      if (d.nchar && (ct.name == "VARCHAR2" || ct.name == "CHAR")) ct.name = "N" + ct.name;
      addColumn(name, ct, d.nullable, {});
      ++i;
    }
    makeUserTable(c, obj);
    createTableSegment(c, obj, st.clauses);
    recordLobColumns(c, obj, st.clauses, ts);
    s.ensureTransaction();
    s.noteTableLock(obj, 3);
    auto tcols = tableColumns(c, obj);
    // Column names of a compiled query are not known here: go through a CTE naming them.
    std::string cte = "WITH osim_src(";
    for (size_t k = 0; k < tcols.size(); ++k) cte += (k ? ", " : "") + std::string("column") + std::to_string(k + 1);
    cte += ") AS (" + q.sql + ") INSERT INTO " + userTableName(obj) + "(rowid, XR, XC";
    for (auto& tc : tcols) cte += ", " + tc.sqlName;
    cte += ") SELECT row_number() OVER () * " + std::to_string(kRowSlots) + ", row_number() OVER (), 0";
    for (size_t k = 0; k < tcols.size(); ++k) cte += ", column" + std::to_string(k + 1);
    cte += " FROM osim_src";
    sqlite3_stmt* raw = nullptr;
    attachTableFiles(c, cte);
    if (sqlite3_prepare_v2(c, cte.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      OraError e = sqliteError(c);
      sqlite3_finalize(raw);
      throw e;
    }
    bindEngineParams(raw, s);
    int rc = sqlite3_step(raw);
    uint64_t n = static_cast<uint64_t>(sqlite3_changes(c));
    if (rc != SQLITE_DONE) {
      OraError e = sqliteError(c);
      sqlite3_finalize(raw);
      throw e;
    }
    sqlite3_finalize(raw);
    execSql(c, "UPDATE OSIM_TAB SET NEXT_ROW = " + std::to_string(n + 1) + " WHERE OBJ = " + std::to_string(obj));
    int64_t bytes = 0;
    {
      std::string list;
      for (auto& tc : tcols) list += (list.empty() ? "" : ", ") + tc.sqlName;
      Stmt rows(c, "SELECT " + list + " FROM " + userTableName(obj));
      std::vector<sqlite3_value*> vals(tcols.size());
      while (rows.step()) {
        for (size_t k = 0; k < tcols.size(); ++k) vals[k] = sqlite3_column_value(rows.get(), static_cast<int>(k));
        bytes += storedRowBytes(tcols, vals.data(), vals.size());
      }
    }
    growTableSegment(c, obj, static_cast<int64_t>(n), bytes);
    creditRollbackSegment(c, s.tx.xid);
    execSql(c, "DELETE FROM OSIM_TXOBJ WHERE XID = " + std::to_string(s.tx.xid) +
                   "; DELETE FROM OSIM_TX WHERE XID = " + std::to_string(s.tx.xid) +
                   "; UPDATE OSIM_SESSION SET TX = NULL WHERE SID = " + std::to_string(s.sid));
    s.tx = {};
    w.commit();
    return n;
  }
  for (auto& cd : st.columns) {
    ColType ct = columnType(cd.type, s.db->oracle7);
    bool nullable = true;
    for (auto& k : cd.constraints)
      if (k.type == ConstraintDef::Type::NotNull || k.type == ConstraintDef::Type::PrimaryKey) nullable = false;
    for (auto& n : notNullOutOfLine)
      if (n == cd.name) nullable = false;
    std::string dflt;
    if (cd.defaultValue && cd.defaultEnd > cd.defaultBegin)
      dflt = text.substr(cd.defaultBegin, cd.defaultEnd - cd.defaultBegin);
    addColumn(cd.name, ct, nullable, dflt);
  }
  if (names.empty()) oraFail(904);
  makeUserTable(c, obj);
  createTableSegment(c, obj, st.clauses);
  recordLobColumns(c, obj, st.clauses, ts);
  addConstraints(s, obj, owner, st, text);
  w.commit();
  return 0;
}

// An object of OWNER (or the session's schema) for DROP: id and type.
struct Found { int64_t obj = 0; int64_t owner = 0; int type = 0; };

Found findOwned(SessionCore& s, const std::string& schema, const std::string& name, int type,
                int errorIfMissing, int offset = 0) {
  std::string owner = schema.empty() ? s.user : schema;
  int64_t ownerNo = userNumber(s.conn, owner);
  Stmt q(s.conn, "SELECT OBJ, FIXED FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = ?");
  q.bind(1, ownerNo).bind(2, name).bind(3, type);
  if (!q.step() || q.integer(1)) oraFail(errorIfMissing, {name}, offset);
  return Found{q.i64(0), ownerNo, type};
}

void dropObjectRows(sqlite3* c, int64_t obj) {
  const std::string o = std::to_string(obj);
  dropObjectSegments(c, obj);
  execSql(c, "DELETE FROM OSIM_COL_STATS WHERE OBJ = " + o + "; DELETE FROM OSIM_IND_STATS WHERE OBJ = " + o);
  // A table takes its indexes along; an index takes its SQLite index.
  {
    std::vector<int64_t> indexes;
    Stmt q(c, "SELECT OBJ FROM OSIM_INDEX WHERE TABLE_OBJ = ?");
    q.bind(1, obj);
    while (q.step()) indexes.push_back(q.i64(0));
    for (auto ix : indexes) dropObjectRows(c, ix);
    Stmt t(c, "SELECT TABLE_OBJ FROM OSIM_INDEX WHERE OBJ = ?");
    t.bind(1, obj);
    int64_t table = t.step() ? t.i64(0) : 0;
    t.reset();  // a running statement would keep the index from being dropped
    if (table) execSql(c, "DROP INDEX IF EXISTS " + userTableName(table) + "_I" + o);
  }
  execSql(c, "DELETE FROM OSIM_INDEX WHERE OBJ = " + o + "; DELETE FROM OSIM_IND_COL WHERE OBJ = " + o);
  {
    std::vector<std::pair<std::string, std::string>> lobSegments;
    Stmt q(c, "SELECT U.NAME, L.SEGMENT_NAME, L.INDEX_NAME FROM OSIM_LOB L JOIN OSIM_OBJ O ON O.OBJ = L.OBJ "
              "JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE L.OBJ = ?");
    q.bind(1, obj);
    while (q.step()) {
      lobSegments.emplace_back(q.text(0), q.text(1));
      lobSegments.emplace_back(q.text(0), q.text(2));
    }
    q.reset();
    for (auto& [owner, name] : lobSegments) dropNamedSegment(c, owner, name);
  }
  execSql(c, "DELETE FROM OSIM_COL WHERE OBJ = " + o + "; DELETE FROM OSIM_TAB WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_LOB WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_VIEW WHERE OBJ = " + o + "; DELETE FROM OSIM_SOURCE WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_SYNONYM WHERE OBJ = " + o + "; DELETE FROM OSIM_SEQ WHERE OBJ = " + o + "; DELETE FROM OSIM_TRIGGER WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_CONS_COL WHERE CON IN (SELECT CON FROM OSIM_CONS WHERE OBJ = " + o + ")" +
                 "; DELETE FROM OSIM_CONS WHERE OBJ = " + o + "; DELETE FROM OSIM_COMMENT WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_ERROR WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_ARGUMENT WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_DEPENDENCY WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_OBJGRANT WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_COLGRANT WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_OBJ WHERE OBJ = " + o);
}

uint64_t dropTable(SessionCore& s, const DropTableStmt& st) {
  sqlite3* c = s.conn;
  Found f = findOwned(s, st.schema, st.name, kObjTable, 942, st.nameOffset);
  if (f.owner != s.userNo) requirePriv(s, "DROP ANY TABLE");
  WriteTxn w(c);
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TXOBJ WHERE OBJ = " + std::to_string(f.obj)) > 0) oraFail(54);
  execSql(c, "DROP TABLE IF EXISTS " + userTableName(f.obj));
  dropObjectRows(c, f.obj);
  invalidateDependents(c, st.schema.empty() ? s.user : st.schema, st.name);
  w.commit();
  return 0;
}

uint64_t createIndex(SessionCore& s, const CreateIndexStmt& st) {
  sqlite3* c = s.conn;
  std::string tOwner = st.tableSchema.empty() ? (st.schema.empty() ? s.user : st.schema) : st.tableSchema;
  int64_t tOwnerNo = userNumber(c, tOwner);
  Stmt f(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 2 AND FIXED = 0");
  f.bind(1, tOwnerNo).bind(2, st.table);
  if (!f.step()) oraFail(942);
  int64_t tableObj = f.i64(0);
  f.reset();
  int64_t owner = st.schema.empty() ? s.userNo : userNumber(c, st.schema);
  if (owner < 0) oraFail(1918, {st.schema});
  if (owner != s.userNo || tOwnerNo != s.userNo) requirePriv(s, "CREATE ANY INDEX");
  WriteTxn w(c);
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJ WHERE OWNER = " + std::to_string(owner) + " AND NAME = " +
                      sqlLiteral(st.name) + " AND TYPE = 1") > 0)
    oraFail(955);
  // the build takes a share lock at once: another session's uncommitted changes refuse it
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TXOBJ WHERE OBJ = " + std::to_string(tableObj) +
                      " AND LMODE >= 3 AND XID <> " + std::to_string(s.tx.xid)) > 0)
    oraFail(54);
  std::vector<int64_t> colnos;
  for (auto& cn : st.columns) {
    Stmt q(c, "SELECT COLNO FROM OSIM_COL WHERE OBJ = ? AND NAME = ?");
    q.bind(1, tableObj).bind(2, cn);
    if (!q.step()) oraFail(904);
    colnos.push_back(q.i64(0));
  }
  if (st.unique) {
    std::string cols, notNull;
    for (size_t i = 0; i < colnos.size(); ++i) {
      cols += (i ? ", " : "") + std::string("C") + std::to_string(colnos[i]);
      notNull += (i ? " OR " : "(") + std::string("C") + std::to_string(colnos[i]) + " IS NOT NULL" +
                 (i + 1 == colnos.size() ? ")" : "");
    }
    if (queryInt(c, "SELECT COUNT(*) FROM (SELECT " + cols + " FROM " + userTableName(tableObj) +
                        " WHERE XC = 0 AND " + notNull + " GROUP BY " + cols + " HAVING COUNT(*) > 1)") > 0)
      oraFail(1452);
  }
  int64_t ix = makeIndex(s, owner, st.name, tableObj, colnos, st.descending, st.unique,
                         clauseValue(st.clauses, "TABLESPACE"));
  createIndexSegment(c, ix, st.clauses);
  w.commit();
  return 0;
}

// The index a key constraint made (same name, same owner), dropped with it or when disabled.
void dropKeyIndex(sqlite3* c, int64_t owner, const std::string& name) {
  Stmt q(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 1");
  q.bind(1, owner).bind(2, name);
  int64_t ix = q.step() ? q.i64(0) : 0;
  q.reset();
  if (ix) dropObjectRows(c, ix);
}

uint64_t alterTable(SessionCore& s, const AlterTableStmt& st, const std::string& text) {
  sqlite3* c = s.conn;
  Found f = findOwned(s, st.schema, st.name, kObjTable, 942);
  if (f.owner != s.userNo) requirePriv(s, "ALTER ANY TABLE");
  const int64_t obj = f.obj;
  const std::string t = userTableName(obj);
  const std::string o = std::to_string(obj);
  WriteTxn w(c);
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TXOBJ WHERE OBJ = " + o) > 0) oraFail(54);
  const bool empty = queryInt(c, "SELECT COUNT(*) FROM " + t) == 0;
  using A = AlterTableStmt::Action;
  switch (st.action) {
    case A::AddColumns:
      for (auto& cd : st.columns) {
        if (queryInt(c, "SELECT COUNT(*) FROM OSIM_COL WHERE OBJ = " + o + " AND NAME = " + sqlLiteral(cd.name)) > 0)
          oraFail(1430);
        ColType ct = columnType(cd.type, s.db->oracle7);
        if ((ct.name == "LONG" || ct.name == "LONG RAW") &&
            queryInt(c, "SELECT COUNT(*) FROM OSIM_COL WHERE OBJ = " + o + " AND TYPE IN ('LONG', 'LONG RAW')") > 0)
          oraFail(1754);
        bool notNull = false;
        for (auto& k : cd.constraints)
          notNull = notNull || k.type == ConstraintDef::Type::NotNull || k.type == ConstraintDef::Type::PrimaryKey;
        if (notNull && !empty && !cd.defaultValue) oraFail(1758);
        int64_t colno = queryInt(c, "SELECT COALESCE(MAX(COLNO), 0) + 1 FROM OSIM_COL WHERE OBJ = " + o);
        std::string dflt = cd.defaultValue && cd.defaultEnd > cd.defaultBegin
                               ? text.substr(cd.defaultBegin, cd.defaultEnd - cd.defaultBegin) : "";
        Stmt col(c, "INSERT INTO OSIM_COL(OBJ, COLNO, NAME, TYPE, LENGTH, PRECISION, SCALE, NULLABLE, DEFAULT_TEXT) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?, 1, ?)");
        col.bind(1, obj).bind(2, colno).bind(3, cd.name).bind(4, ct.name).bind(5, ct.length);
        if (ct.hasPrecision) col.bind(6, ct.precision); else col.bindNull(6);
        if (ct.hasScale) col.bind(7, ct.scale); else col.bindNull(7);
        if (dflt.empty()) col.bindNull(8); else col.bind(8, dflt);
        col.exec();
        execSql(c, "ALTER TABLE " + t + " ADD COLUMN C" + std::to_string(colno) + " " + sqliteAffinity(ct.name));
        for (auto& k : cd.constraints)
          addConstraint(s, obj, f.owner, k, k.columns.empty() ? std::vector<std::string>{cd.name} : k.columns, text, true);
      }
      recordLobColumns(c, obj, st.clauses,
                       queryText(c, "SELECT TABLESPACE FROM OSIM_TAB WHERE OBJ = " + o, "SYSTEM"));
      break;
    case A::ModifyColumns:
      for (auto& cd : st.columns) {
        Stmt q(c, "SELECT COLNO, TYPE, LENGTH, PRECISION, SCALE, NULLABLE FROM OSIM_COL WHERE OBJ = ? AND NAME = ?");
        q.bind(1, obj).bind(2, cd.name);
        if (!q.step()) oraFail(904);
        const int64_t colno = q.i64(0);
        const std::string oldType = q.text(1);
        const int oldLen = q.integer(2);
        const bool hadP = !q.isNull(3);
        const int oldP = q.integer(3), oldS = q.integer(4);
        const bool nullable = q.integer(5) != 0;
        q.reset();
        const std::string cn = "C" + std::to_string(colno);
        const bool hasData = queryInt(c, "SELECT COUNT(*) FROM " + t + " WHERE " + cn + " IS NOT NULL") > 0;
        if (!cd.type.name.empty()) {
          ColType ct = columnType(cd.type, s.db->oracle7);
          if (ct.name != oldType && hasData) oraFail(1439);
          if (hasData && ct.name == oldType) {
            if ((ct.name == "VARCHAR2" || ct.name == "CHAR" || ct.name == "RAW") && ct.length < oldLen) oraFail(1441);
            if (ct.name == "NUMBER" && ct.hasPrecision && (!hadP || ct.precision < oldP || ct.scale < oldS)) oraFail(1440);
          }
          Stmt u(c, "UPDATE OSIM_COL SET TYPE = ?, LENGTH = ?, PRECISION = ?, SCALE = ? WHERE OBJ = ? AND COLNO = ?");
          u.bind(1, ct.name).bind(2, ct.length);
          if (ct.hasPrecision) u.bind(3, ct.precision); else u.bindNull(3);
          if (ct.hasScale) u.bind(4, ct.scale); else u.bindNull(4);
          u.bind(5, obj).bind(6, colno).exec();
        }
        if (cd.defaultValue && cd.defaultEnd > cd.defaultBegin) {
          Stmt u(c, "UPDATE OSIM_COL SET DEFAULT_TEXT = ? WHERE OBJ = ? AND COLNO = ?");
          u.bind(1, text.substr(cd.defaultBegin, cd.defaultEnd - cd.defaultBegin)).bind(2, obj).bind(3, colno).exec();
        }
        for (auto& k : cd.constraints) {
          if (k.type == ConstraintDef::Type::NotNull) {
            if (!nullable) oraFail(1442);
            addConstraint(s, obj, f.owner, k, {cd.name}, text, true);
          } else if (k.type == ConstraintDef::Type::Null) {
            if (nullable) oraFail(1451);
            execSql(c, "DELETE FROM OSIM_CONS_COL WHERE CON IN (SELECT K.CON FROM OSIM_CONS K WHERE K.OBJ = " + o +
                           " AND K.TYPE = 'C' AND K.SEARCH = " + sqlLiteral("\"" + cd.name + "\" IS NOT NULL") + ")");
            execSql(c, "DELETE FROM OSIM_CONS WHERE OBJ = " + o + " AND TYPE = 'C' AND SEARCH = " +
                           sqlLiteral("\"" + cd.name + "\" IS NOT NULL"));
            execSql(c, "UPDATE OSIM_COL SET NULLABLE = 1 WHERE OBJ = " + o + " AND COLNO = " + std::to_string(colno));
          } else {
            addConstraint(s, obj, f.owner, k, k.columns.empty() ? std::vector<std::string>{cd.name} : k.columns, text, true);
          }
        }
      }
      break;
    case A::AddConstraints:
      for (auto& k : st.constraints) addConstraint(s, obj, f.owner, k, k.columns, text, true);
      break;
    case A::EnableConstraint:
    case A::DisableConstraint:
    case A::DropConstraint: {
      std::string name = st.constraintName;
      if (name.empty() && !st.constraintKind.empty()) {
        // DROP PRIMARY KEY / DROP UNIQUE (cols): the table's key of that kind.
        std::string kind = st.constraintKind == "PRIMARY KEY" ? "P" : "U";
        name = queryText(c, "SELECT NAME FROM OSIM_CONS WHERE OBJ = " + o + " AND TYPE = '" + kind + "'");
      }
      Stmt q(c, "SELECT CON, TYPE, STATUS FROM OSIM_CONS WHERE OBJ = ? AND NAME = ?");
      q.bind(1, obj).bind(2, name);
      if (!q.step()) oraFail(st.action == A::DropConstraint ? 2443 : 2431, {name});
      const int64_t con = q.i64(0);
      const std::string type = q.text(1);
      q.reset();
      const std::string k = std::to_string(con);
      const bool referenced = queryInt(c, "SELECT COUNT(*) FROM OSIM_CONS WHERE R_CON = " + k +
                                              (st.action == A::DisableConstraint ? " AND STATUS = 'ENABLED'" : "")) > 0;
      if (st.action == A::EnableConstraint) {
        std::vector<int64_t> colnos;
        Stmt cq(c, "SELECT COLNO FROM OSIM_CONS_COL WHERE CON = ? ORDER BY POSITION");
        cq.bind(1, con);
        while (cq.step()) colnos.push_back(cq.i64(0));
        cq.reset();
        if (type == "P" || type == "U") {
          std::string list, notNulls;
          for (size_t i = 0; i < colnos.size(); ++i) {
            list += (i ? ", " : "") + std::string("C") + std::to_string(colnos[i]);
            notNulls += (i ? " OR " : "(") + std::string("C") + std::to_string(colnos[i]) + " IS NOT NULL" +
                        (i + 1 == colnos.size() ? ")" : "");
          }
          if (queryInt(c, "SELECT COUNT(*) FROM (SELECT 1 FROM " + t + " WHERE XC = 0 AND XD IS NULL AND " + notNulls +
                              " GROUP BY " + list + " HAVING COUNT(*) > 1)") > 0)
            oraFail(type == "P" ? 2437 : 2299,
                    {queryText(c, "SELECT NAME FROM OSIM_USER WHERE USERNO = " + std::to_string(f.owner)) + "." + name});
          if (queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJ WHERE OWNER = " + std::to_string(f.owner) + " AND NAME = " +
                              sqlLiteral(name) + " AND TYPE = 1") == 0)
            makeIndex(s, f.owner, name, obj, colnos, {}, true, {});
        }
        execSql(c, "UPDATE OSIM_CONS SET STATUS = 'ENABLED', LAST_CHANGE = osim_now() WHERE CON = " + k);
      } else if (st.action == A::DisableConstraint) {
        if ((type == "P" || type == "U") && referenced && !st.cascade) oraFail(2297);
        if (type == "P" || type == "U") dropKeyIndex(c, f.owner, name);
        if (st.cascade) execSql(c, "UPDATE OSIM_CONS SET STATUS = 'DISABLED' WHERE R_CON = " + k);
        execSql(c, "UPDATE OSIM_CONS SET STATUS = 'DISABLED', LAST_CHANGE = osim_now() WHERE CON = " + k);
      } else {
        if ((type == "P" || type == "U") && referenced && !st.cascade) oraFail(2273);
        if (type == "P" || type == "U") dropKeyIndex(c, f.owner, name);
        if (st.cascade) {
          execSql(c, "DELETE FROM OSIM_CONS_COL WHERE CON IN (SELECT CON FROM OSIM_CONS WHERE R_CON = " + k + ")");
          execSql(c, "DELETE FROM OSIM_CONS WHERE R_CON = " + k);
        }
        execSql(c, "DELETE FROM OSIM_CONS_COL WHERE CON = " + k + "; DELETE FROM OSIM_CONS WHERE CON = " + k);
      }
      break;
    }
    case A::Rename: {
      if (nameUsed(c, f.owner, st.newName)) oraFail(955);
      Stmt u(c, "UPDATE OSIM_OBJ SET NAME = ?, MTIME = osim_now() WHERE OBJ = ?");
      u.bind(1, st.newName).bind(2, obj).exec();
      invalidateDependents(c, st.schema.empty() ? s.user : st.schema, st.name);
      break;
    }
    case A::EnableAllTriggers:
    case A::DisableAllTriggers:
      execSql(c, "UPDATE OSIM_TRIGGER SET STATUS = '" +
                     std::string(st.action == A::EnableAllTriggers ? "ENABLED" : "DISABLED") + "' WHERE TABLE_OBJ = " + o);
      break;
    case A::Physical:
      alterSegmentStorage(c, obj, st.clauses);
      break;
    default:
      break;
  }
  execSql(c, "UPDATE OSIM_OBJ SET MTIME = osim_now() WHERE OBJ = " + o);
  invalidateDependents(c, st.schema.empty() ? s.user : st.schema, st.name);
  w.commit();
  return 0;
}

// The columns of view OBJ as its query describes them (NAMES, when given, rename them).
void storeViewColumns(sqlite3* c, int64_t obj, const std::vector<ColumnDesc>& columns,
                      const std::vector<std::string>& names) {
  Stmt col(c, "INSERT INTO OSIM_COL(OBJ, COLNO, NAME, TYPE, LENGTH, PRECISION, SCALE, NULLABLE) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  for (size_t i = 0; i < columns.size(); ++i) {
    const auto& d = columns[i];
    std::string tn = "VARCHAR2";
    int len = d.size;
    switch (d.type) {
      case OraType::Number: tn = "NUMBER"; len = 22; break;
      case OraType::Date: tn = "DATE"; len = 7; break;
      case OraType::Char: tn = "CHAR"; break;
      case OraType::Long: tn = "LONG"; len = 0; break;
      case OraType::Raw: tn = "RAW"; break;
      case OraType::Rowid: tn = "ROWID"; len = 10; break;
      case OraType::Clob: tn = d.nchar ? "NCLOB" : "CLOB"; len = 4000; break;
      case OraType::Blob: tn = "BLOB"; len = 4000; break;
      case OraType::Bfile: tn = "BFILE"; len = 530; break;
      default: break;
    }
    if (d.nchar && (d.type == OraType::Varchar2 || d.type == OraType::Char)) tn = d.type == OraType::Char ? "NCHAR" : "NVARCHAR2";
    col.reset();
    col.bind(1, obj).bind(2, static_cast<int>(i + 1)).bind(3, i < names.size() ? names[i] : d.name)
        .bind(4, tn).bind(5, len);
    if (d.type == OraType::Number && d.precision > 0) col.bind(6, d.precision).bind(7, d.scale);
    else col.bindNull(6).bindNull(7);
    col.bind(8, d.nullable ? 1 : 0).exec();
  }
}

}  // namespace

// Views whose query compiled again in this call are VALID again (with their columns, when a
// FORCE view never had them).
void validateViews(SessionCore& s) {
  auto pending = std::move(s.viewsToValidate);
  s.viewsToValidate.clear();
  WriteTxn w(s.conn);
  for (auto& [obj, columns] : pending) {
    const std::string o = std::to_string(obj);
    if (queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_OBJ WHERE OBJ = " + o + " AND STATUS <> 1") == 0) continue;
    if (queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_COL WHERE OBJ = " + o) == 0) storeViewColumns(s.conn, obj, columns, {});
    execSql(s.conn, "UPDATE OSIM_OBJ SET STATUS = 1 WHERE OBJ = " + o + "; DELETE FROM OSIM_ERROR WHERE OBJ = " + o);
  }
  w.commit();
}

namespace {

uint64_t createView(SessionCore& s, const CreateViewStmt& st, const std::string& text) {
  sqlite3* c = s.conn;
  int64_t owner = ownerFor(s, st.schema, "CREATE VIEW", "CREATE ANY VIEW");
  CatalogImpl cat(s, c);
  CompiledQuery q;
  std::string failure;  // FORCE: the view is made all the same, INVALID with this error
  try {
    q = compileQuery(*st.query, cat);
  } catch (const OraError& e) {
    if (!st.force) throw;
    failure = e.what();
  }
  if (failure.empty() && !st.columns.empty() && st.columns.size() != q.columns.size())
    oraFail(st.columns.size() < q.columns.size() ? 1730 : 1731);
  WriteTxn w(c);
  int64_t obj = 0;
  {
    Stmt f(c, "SELECT OBJ, TYPE FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE NOT IN (1, 9, 11, 12)");
    f.bind(1, owner).bind(2, st.name);
    if (f.step()) {
      if (!st.orReplace || f.integer(1) != kObjView) oraFail(955);
      obj = f.i64(0);
      f.reset();
      execSql(c, "DELETE FROM OSIM_COL WHERE OBJ = " + std::to_string(obj) + "; DELETE FROM OSIM_VIEW WHERE OBJ = " +
                     std::to_string(obj) + "; UPDATE OSIM_OBJ SET MTIME = osim_now(), STIME = osim_now(), STATUS = 1 WHERE OBJ = " +
                     std::to_string(obj));
    }
  }
  if (!obj) obj = insertObject(c, owner, st.name, kObjView);
  Stmt v(c, "INSERT INTO OSIM_VIEW(OBJ, TEXT) VALUES(?, ?)");
  v.bind(1, obj).bind(2, text.substr(st.queryBegin, st.queryEnd - st.queryBegin)).exec();
  // What the view reads: dropping one of those leaves the view INVALID.
  execSql(c, "DELETE FROM OSIM_DEPENDENCY WHERE OBJ = " + std::to_string(obj));
  for (auto& a : cat.touched) {
    if (a.type == "SYNONYM" && a.owner == "PUBLIC") continue;
    Stmt dep(c, "INSERT INTO OSIM_DEPENDENCY(OBJ, REF_OWNER, REF_NAME, REF_TYPE) VALUES(?, ?, ?, ?)");
    dep.bind(1, obj).bind(2, a.owner).bind(3, a.object).bind(4, a.type).exec();
  }
  invalidateDependents(c, queryText(c, "SELECT NAME FROM OSIM_USER WHERE USERNO = " + std::to_string(owner)), st.name);
  execSql(c, "DELETE FROM OSIM_ERROR WHERE OBJ = " + std::to_string(obj));
  if (!failure.empty()) {
    execSql(c, "UPDATE OSIM_OBJ SET STATUS = 5 WHERE OBJ = " + std::to_string(obj));
    Stmt err(c, "INSERT INTO OSIM_ERROR(OBJ, SEQUENCE, LINE, POSITION, TEXT) VALUES(?, 1, 0, 0, ?)");
    err.bind(1, obj).bind(2, failure).exec();
    w.commit();
    s.lastWarning = 24344;
    return 0;
  }
  storeViewColumns(c, obj, q.columns, st.columns);
  execSql(c, "DELETE FROM OSIM_CONS WHERE OBJ = " + std::to_string(obj));
  if (st.withCheckOption) {
    // The check option is a constraint of type V on the view.
    execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'con'");
    int64_t con = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'con'") + 1000;
    std::string name = st.checkConstraint.empty() ? "SYS_C00" + std::to_string(con) : st.checkConstraint;
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_CONS WHERE OWNER = " + std::to_string(owner) + " AND NAME = " +
                        sqlLiteral(name)) > 0)
      oraFail(2264);
    Stmt k(c, "INSERT INTO OSIM_CONS(CON, OWNER, NAME, OBJ, TYPE, STATUS, GENERATED, LAST_CHANGE) "
              "VALUES(?, ?, ?, ?, 'V', 'ENABLED', ?, osim_now())");
    k.bind(1, con).bind(2, owner).bind(3, name).bind(4, obj)
        .bind(5, st.checkConstraint.empty() ? "GENERATED NAME" : "USER NAME").exec();
  }
  w.commit();
  return 0;
}

uint64_t createSynonym(SessionCore& s, const CreateSynonymStmt& st) {
  sqlite3* c = s.conn;
  int64_t owner;
  if (st.isPublic) {
    requirePriv(s, "CREATE PUBLIC SYNONYM");
    owner = 1;
  } else {
    owner = ownerFor(s, st.schema, "CREATE SYNONYM", "CREATE ANY SYNONYM");
  }
  WriteTxn w(c);
  int64_t obj = 0;
  {
    Stmt f(c, "SELECT OBJ, TYPE FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE NOT IN (1, 9, 11, 12)");
    f.bind(1, owner).bind(2, st.name);
    if (f.step()) {
      if (!st.orReplace || f.integer(1) != kObjSynonym) oraFail(955);
      obj = f.i64(0);
      f.reset();
      execSql(c, "DELETE FROM OSIM_SYNONYM WHERE OBJ = " + std::to_string(obj));
    }
  }
  if (!obj) obj = insertObject(c, owner, st.name, kObjSynonym);
  Stmt y(c, "INSERT INTO OSIM_SYNONYM(OBJ, TARGET_OWNER, TARGET_NAME, LINK) VALUES(?, ?, ?, ?)");
  y.bind(1, obj).bind(2, st.targetSchema.empty() ? s.user : st.targetSchema).bind(3, st.target);
  if (st.dblink.empty()) y.bindNull(4); else y.bind(4, st.dblink);
  y.exec();
  w.commit();
  return 0;
}

uint64_t createSequence(SessionCore& s, const SequenceStmt& st) {
  sqlite3* c = s.conn;
  int64_t owner = ownerFor(s, st.schema, "CREATE SEQUENCE", "CREATE ANY SEQUENCE");
  auto num = [](const std::string& t, int64_t d) { return t.empty() ? d : std::stoll(t); };
  int64_t inc = st.hasIncrement ? num(st.increment, 1) : 1;
  if (inc == 0) oraFail(4002);
  int64_t minV = st.hasMin && !st.noMin ? num(st.minValue, 1) : (inc > 0 ? 1 : -999999999999999999LL);
  int64_t maxV = st.hasMax && !st.noMax ? num(st.maxValue, 0) : (inc > 0 ? 999999999999999999LL : -1);
  int64_t start = st.hasStart ? num(st.start, 1) : (inc > 0 ? minV : maxV);
  int64_t cache = st.noCache ? 0 : (st.hasCache ? num(st.cache, 20) : 20);
  if (minV >= maxV) oraFail(4004);
  if (start < minV) oraFail(4006);
  if (start > maxV) oraFail(4008);
  WriteTxn w(c);
  if (nameUsed(c, owner, st.name)) oraFail(955);
  int64_t obj = insertObject(c, owner, st.name, kObjSequence);
  Stmt ins(c, "INSERT INTO OSIM_SEQ(OBJ, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
              "LAST_NUMBER) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  ins.bind(1, obj).bind(2, minV).bind(3, maxV).bind(4, inc).bind(5, st.cycle == 1 ? 1 : 0)
      .bind(6, st.order == 1 ? 1 : 0).bind(7, cache).bind(8, start).exec();
  w.commit();
  return 0;
}

uint64_t alterSequence(SessionCore& s, const SequenceStmt& st) {
  sqlite3* c = s.conn;
  Found f = findOwned(s, st.schema, st.name, kObjSequence, 2289);
  if (f.owner != s.userNo) requirePriv(s, "ALTER ANY SEQUENCE");
  if (st.hasStart) oraFail(2283);
  WriteTxn w(c);
  const std::string o = std::to_string(f.obj);
  auto num = [](const std::string& t) { return std::stoll(t); };
  if (st.hasIncrement) {
    if (num(st.increment) == 0) oraFail(4002);
    execSql(c, "UPDATE OSIM_SEQ SET INCREMENT_BY = " + std::to_string(num(st.increment)) + " WHERE OBJ = " + o);
  }
  if (st.hasMin && !st.noMin) execSql(c, "UPDATE OSIM_SEQ SET MIN_VALUE = " + std::to_string(num(st.minValue)) + " WHERE OBJ = " + o);
  if (st.noMin) execSql(c, "UPDATE OSIM_SEQ SET MIN_VALUE = 1 WHERE OBJ = " + o);
  if (st.hasMax && !st.noMax) execSql(c, "UPDATE OSIM_SEQ SET MAX_VALUE = " + std::to_string(num(st.maxValue)) + " WHERE OBJ = " + o);
  if (st.noMax) execSql(c, "UPDATE OSIM_SEQ SET MAX_VALUE = 999999999999999999 WHERE OBJ = " + o);
  if (st.hasCache) execSql(c, "UPDATE OSIM_SEQ SET CACHE_SIZE = " + std::to_string(num(st.cache)) + " WHERE OBJ = " + o);
  if (st.noCache) execSql(c, "UPDATE OSIM_SEQ SET CACHE_SIZE = 0 WHERE OBJ = " + o);
  if (st.cycle >= 0) execSql(c, "UPDATE OSIM_SEQ SET CYCLE_FLAG = " + std::to_string(st.cycle) + " WHERE OBJ = " + o);
  if (st.order >= 0) execSql(c, "UPDATE OSIM_SEQ SET ORDER_FLAG = " + std::to_string(st.order) + " WHERE OBJ = " + o);
  if (queryInt(c, "SELECT MIN_VALUE >= MAX_VALUE FROM OSIM_SEQ WHERE OBJ = " + o) != 0) oraFail(4004);
  execSql(c, "UPDATE OSIM_OBJ SET MTIME = osim_now() WHERE OBJ = " + o);
  w.commit();
  return 0;
}

// RENAME old TO new: a table, view, sequence or private synonym of the session's schema.
uint64_t renameObject(SessionCore& s, const RenameStmt& st) {
  sqlite3* c = s.conn;
  Stmt q(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE IN (2, 4, 5, 6)");
  q.bind(1, s.userNo).bind(2, st.from);
  if (!q.step()) oraFail(4043, {st.from});
  int64_t obj = q.i64(0);
  q.reset();
  WriteTxn w(c);
  if (nameUsed(c, s.userNo, st.to)) oraFail(955);
  Stmt u(c, "UPDATE OSIM_OBJ SET NAME = ?, MTIME = osim_now() WHERE OBJ = ?");
  u.bind(1, st.to).bind(2, obj).exec();
  invalidateDependents(c, s.user, st.from);
  w.commit();
  return 0;
}

void applyQuotas(sqlite3* c, int64_t userNo, const std::vector<UserStmt::Quota>& quotas);

uint64_t createUser(SessionCore& s, const UserStmt& st) {
  sqlite3* c = s.conn;
  requirePriv(s, "CREATE USER");
  WriteTxn w(c);
  if (userNumber(c, st.name) >= 0) oraFail(1920, {st.name});
  execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'user'");
  int64_t no = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'user'");
  for (auto* ts : {&st.defaultTablespace, &st.temporaryTablespace}) {
    if (!ts->empty() && queryInt(c, "SELECT COUNT(*) FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(*ts)) == 0)
      oraFail(959, {*ts});
  }
  std::string status = "OPEN";
  if (st.passwordExpire) status = "EXPIRED";
  if (st.accountLock == 1) status = st.passwordExpire ? "EXPIRED & LOCKED" : "LOCKED";
  Stmt ins(c, "INSERT INTO OSIM_USER(USERNO, NAME, TYPE, PASSWORD, ACCOUNT_STATUS, DEFAULT_TS, TEMP_TS, "
              "PROFILE, CREATED, EXTERNAL_NAME, PASSWORD_DATE, LOCK_DATE) "
              "VALUES(?, ?, 1, ?, ?, ?, ?, ?, osim_now(), ?, osim_now(), ?)");
  ins.bind(1, no).bind(2, st.name);
  if (st.identifiedExternally) ins.bindNull(3); else ins.bind(3, passwordHash(st.name, st.password));
  ins.bind(4, status).bind(5, st.defaultTablespace.empty() ? "SYSTEM" : st.defaultTablespace)
      .bind(6, st.temporaryTablespace.empty() ? "SYSTEM" : st.temporaryTablespace)
      .bind(7, st.profile.empty() ? "DEFAULT" : st.profile);
  if (st.identifiedExternally) ins.bind(8, st.name); else ins.bindNull(8);
  if (st.accountLock == 1) ins.bind(9, nowJulian()); else ins.bindNull(9);
  ins.exec();
  applyQuotas(c, no, st.quotas);
  w.commit();
  return 0;
}

// QUOTA n[K|M] | UNLIMITED ON ts, inside the caller's write transaction. Oracle keeps a quota
// in blocks, so a size rounds up to whole blocks. A quota of 0 stays as one: the user's segments
// keep their extents but take no new ones.
void applyQuotas(sqlite3* c, int64_t userNo, const std::vector<UserStmt::Quota>& quotas) {
  const int64_t bs = blockSize(c);
  for (auto& q : quotas) {
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(q.tablespace)) == 0)
      oraFail(959, {q.tablespace});
    int64_t bytes = -1;
    if (q.amount != "UNLIMITED") {
      char* end = nullptr;
      const double n = std::strtod(q.amount.c_str(), &end);
      const std::string unit = end ? std::string(end) : std::string();
      const double scale = unit == "K" ? 1024.0 : unit == "M" ? 1048576.0 : 1.0;
      const int64_t raw = static_cast<int64_t>(n * scale);
      bytes = (raw + bs - 1) / bs * bs;
    }
    Stmt del(c, "DELETE FROM OSIM_TS_QUOTA WHERE USERNO = ? AND TS = ?");
    del.bind(1, userNo).bind(2, q.tablespace).exec();
    Stmt ins(c, "INSERT INTO OSIM_TS_QUOTA(USERNO, TS, MAX_BYTES) VALUES(?, ?, ?)");
    ins.bind(1, userNo).bind(2, q.tablespace).bind(3, bytes).exec();
  }
}

uint64_t alterUser(SessionCore& s, const UserStmt& st) {
  sqlite3* c = s.conn;
  int64_t no = userNumber(c, st.name);
  bool self = no == s.userNo;
  // Changing one's own password needs no privilege.
  bool onlyPassword = st.hasPassword && st.defaultTablespace.empty() && st.temporaryTablespace.empty() &&
                      st.profile.empty() && st.accountLock < 0 && !st.passwordExpire && st.quotas.empty() &&
                      st.defaultRoles.empty();
  if (!(self && onlyPassword)) requirePriv(s, "ALTER USER");
  if (no < 0 || queryInt(c, "SELECT TYPE FROM OSIM_USER WHERE USERNO = " + std::to_string(no)) != 1)
    oraFail(1918, {st.name});
  for (auto* ts : {&st.defaultTablespace, &st.temporaryTablespace}) {
    if (!ts->empty() && queryInt(c, "SELECT COUNT(*) FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(*ts)) == 0)
      oraFail(959, {*ts});
  }
  if (!st.profile.empty() && st.profile != "DEFAULT" &&
      queryInt(c, "SELECT COUNT(*) FROM OSIM_PROFILE WHERE PROFILE = " + sqlLiteral(st.profile)) == 0)
    oraFail(2380, {st.profile});
  WriteTxn w(c);
  const std::string where = " WHERE USERNO = " + std::to_string(no);
  if (st.hasPassword) {
    Stmt u(c, "UPDATE OSIM_USER SET PASSWORD = ?, EXTERNAL_NAME = NULL, PASSWORD_DATE = osim_now(), "
              "ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE '%LOCKED%' THEN 'LOCKED' ELSE 'OPEN' END, "
              "EXPIRY_DATE = NULL" + where);
    u.bind(1, passwordHash(st.name, st.password)).exec();
  }
  if (st.identifiedExternally)
    execSql(c, "UPDATE OSIM_USER SET PASSWORD = NULL, EXTERNAL_NAME = NAME" + where);
  if (!st.defaultTablespace.empty())
    execSql(c, "UPDATE OSIM_USER SET DEFAULT_TS = " + sqlLiteral(st.defaultTablespace) + where);
  if (!st.temporaryTablespace.empty())
    execSql(c, "UPDATE OSIM_USER SET TEMP_TS = " + sqlLiteral(st.temporaryTablespace) + where);
  if (!st.profile.empty()) execSql(c, "UPDATE OSIM_USER SET PROFILE = " + sqlLiteral(st.profile) + where);
  if (st.passwordExpire)
    execSql(c, "UPDATE OSIM_USER SET ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE '%LOCKED%' THEN "
               "'EXPIRED & LOCKED' ELSE 'EXPIRED' END, EXPIRY_DATE = osim_now()" + where);
  if (st.accountLock == 1)
    execSql(c, "UPDATE OSIM_USER SET ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE 'EXPIRED%' THEN "
               "'EXPIRED & LOCKED' ELSE 'LOCKED' END, LOCK_DATE = osim_now()" + where);
  if (st.accountLock == 0)
    execSql(c, "UPDATE OSIM_USER SET ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE 'EXPIRED%' THEN "
               "'EXPIRED' ELSE 'OPEN' END, LOCK_DATE = NULL" + where);
  applyQuotas(c, no, st.quotas);
  w.commit();
  return 0;
}

uint64_t createRole(SessionCore& s, const CreateRoleStmt& st) {
  sqlite3* c = s.conn;
  requirePriv(s, "CREATE ROLE");
  WriteTxn w(c);
  if (userNumber(c, st.name) >= 0) oraFail(1921, {st.name});
  execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'user'");
  int64_t no = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'user'");
  Stmt ins(c, "INSERT INTO OSIM_USER(USERNO, NAME, TYPE, PASSWORD, CREATED, PASSWORD_REQUIRED) "
              "VALUES(?, ?, 0, ?, osim_now(), ?)");
  ins.bind(1, no).bind(2, st.name);
  if (st.hasPassword) ins.bind(3, passwordHash(st.name, st.password)); else ins.bindNull(3);
  ins.bind(4, st.hasPassword ? "YES" : "NO").exec();
  // The creator receives the role with the admin option.
  Stmt g(c, "INSERT OR IGNORE INTO OSIM_ROLEGRANT(GRANTEE, ROLE, ADMIN_OPTION) VALUES(?, ?, 1)");
  if (s.userNo != 0) g.bind(1, s.userNo).bind(2, no).exec();
  w.commit();
  s.loadPrivileges();
  return 0;
}

// A user given RESOURCE or DBA holds UNLIMITED TABLESPACE directly (a role cannot hold it);
// revoking either takes it away, however it was given.
void followTablespaceRoles(sqlite3* c, int64_t user, bool grant) {
  const std::string u = std::to_string(user);
  if (queryInt(c, "SELECT TYPE FROM OSIM_USER WHERE USERNO = " + u) != 1) return;
  if (grant)
    execSql(c, "INSERT OR IGNORE INTO OSIM_SYSGRANT(GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES(" + u +
                   ", 'UNLIMITED TABLESPACE', 0)");
  else
    execSql(c, "DELETE FROM OSIM_SYSGRANT WHERE GRANTEE = " + u + " AND PRIVILEGE = 'UNLIMITED TABLESPACE'");
}

bool isSystemPrivilege(sqlite3* c, const std::string& p) {
  (void)c;
  static const char* extra[] = {"SYSDBA", "SYSOPER", "UNLIMITED TABLESPACE", "SELECT ANY TABLE",
                                "CREATE SESSION", "ALTER SESSION", "ALTER SYSTEM"};
  for (auto* e : extra)
    if (p == e) return true;
  return queryInt(c, "SELECT COUNT(*) FROM OSIM_SYSGRANT WHERE GRANTEE = 4 AND PRIVILEGE = " + sqlLiteral(p)) > 0;
}

uint64_t grantOrRevoke(SessionCore& s, const GrantStmt& st) {
  sqlite3* c = s.conn;
  const bool grant = st.kind == StmtKind::Grant;
  WriteTxn w(c);
  std::vector<int64_t> grantees;
  for (auto& g : st.grantees) {
    int64_t no = userNumber(c, g);
    if (no < 0) oraFail(1917, {g});
    grantees.push_back(no);
  }
  if (!st.object.empty()) {
    // Object privileges: the owner or a holder with the grant option may grant.
    std::string owner = st.objectSchema.empty() ? s.user : st.objectSchema;
    int64_t ownerNo = userNumber(c, owner);
    Stmt f(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE NOT IN (1, 11) ORDER BY FIXED DESC");
    std::string objName = st.object;
    if (ownerNo == 0 && objName.rfind("V$", 0) == 0) objName = "V_$" + objName.substr(2);
    f.bind(1, ownerNo).bind(2, objName);
    if (!f.step()) oraFail(942);
    int64_t obj = f.i64(0);
    f.reset();
    if (ownerNo != s.userNo && s.userNo != 0 && !s.hasPriv("GRANT ANY PRIVILEGE") &&
        queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJGRANT WHERE OBJ = " + std::to_string(obj) +
                        " AND GRANTEE = " + std::to_string(s.userNo) + " AND GRANTABLE = 1") == 0)
      oraFail(1031);
    std::vector<std::string> privs = st.privileges;
    if (privs.size() == 1 && (privs[0] == "ALL" || privs[0] == "ALL PRIVILEGES"))
      privs = {"ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"};
    for (size_t k = 0; k < privs.size() && !grant; ++k)
      if (k < st.privilegeColumns.size() && !st.privilegeColumns[k].empty()) oraFail(1750);
    for (auto no : grantees) {
      for (size_t k = 0; k < privs.size(); ++k) {
        const std::string& p = privs[k];
        const std::vector<std::string> noCols;
        const auto& cols = k < st.privilegeColumns.size() ? st.privilegeColumns[k] : noCols;
        if (grant && !cols.empty()) {
          // UPDATE (a, b): a grant on those columns only.
          for (auto& col : cols) {
            if (queryInt(c, "SELECT COUNT(*) FROM OSIM_COL WHERE OBJ = " + std::to_string(obj) + " AND NAME = " +
                                sqlLiteral(col)) == 0)
              oraFail(904);
            Stmt ins(c, "INSERT OR REPLACE INTO OSIM_COLGRANT(OBJ, GRANTOR, GRANTEE, PRIVILEGE, COL, GRANTABLE) "
                        "VALUES(?, ?, ?, ?, ?, ?)");
            ins.bind(1, obj).bind(2, s.userNo).bind(3, no).bind(4, p).bind(5, col).bind(6, st.withGrantOption ? 1 : 0).exec();
          }
        } else if (grant) {
          Stmt ins(c, "INSERT OR REPLACE INTO OSIM_OBJGRANT(OBJ, GRANTOR, GRANTEE, PRIVILEGE, GRANTABLE) "
                      "VALUES(?, ?, ?, ?, ?)");
          ins.bind(1, obj).bind(2, s.userNo).bind(3, no).bind(4, p).bind(5, st.withGrantOption ? 1 : 0).exec();
        } else {
          // The grants the grantee made with the grant option go with it, and theirs in turn.
          std::vector<int64_t> from{no};
          std::set<int64_t> seen{no};
          while (!from.empty()) {
            int64_t g = from.back();
            from.pop_back();
            Stmt next(c, "SELECT GRANTEE FROM OSIM_OBJGRANT WHERE OBJ = ? AND GRANTOR = ? AND PRIVILEGE = ? UNION "
                         "SELECT GRANTEE FROM OSIM_COLGRANT WHERE OBJ = ? AND GRANTOR = ? AND PRIVILEGE = ?");
            next.bind(1, obj).bind(2, g).bind(3, p).bind(4, obj).bind(5, g).bind(6, p);
            std::vector<int64_t> theirs;
            while (next.step()) theirs.push_back(next.i64(0));
            next.reset();
            for (const char* table : {"OSIM_OBJGRANT", "OSIM_COLGRANT"}) {
              Stmt del(c, std::string("DELETE FROM ") + table + " WHERE OBJ = ? AND PRIVILEGE = ? AND (GRANTEE = ? OR GRANTOR = ?)");
              del.bind(1, obj).bind(2, p).bind(3, g == no ? g : -1).bind(4, g).exec();
            }
            for (int64_t t : theirs)
              if (seen.insert(t).second) from.push_back(t);
          }
        }
      }
    }
  } else {
    for (auto& p : st.privileges) {
      int64_t role = userNumber(c, p);
      bool isRole = role >= 0 && queryInt(c, "SELECT TYPE FROM OSIM_USER WHERE USERNO = " + std::to_string(role)) == 0;
      if (isRole) {
        if (s.userNo != 0 && !s.hasPriv("GRANT ANY ROLE") &&
            queryInt(c, "SELECT COUNT(*) FROM OSIM_ROLEGRANT WHERE GRANTEE = " + std::to_string(s.userNo) +
                            " AND ROLE = " + std::to_string(role) + " AND ADMIN_OPTION = 1") == 0)
          oraFail(1031);
        for (size_t i = 0; i < grantees.size(); ++i) {
          const int64_t no = grantees[i];
          if (grant) {
            if (no == role) oraFail(1934);
            Stmt ins(c, "INSERT OR REPLACE INTO OSIM_ROLEGRANT(GRANTEE, ROLE, ADMIN_OPTION) VALUES(?, ?, ?)");
            ins.bind(1, no).bind(2, role).bind(3, st.withAdminOption ? 1 : 0).exec();
          } else {
            Stmt del(c, "DELETE FROM OSIM_ROLEGRANT WHERE GRANTEE = ? AND ROLE = ?");
            del.bind(1, no).bind(2, role).exec();
            if (sqlite3_changes(c) == 0) oraFail(1951, {p, st.grantees[i]});
          }
          if (p == "RESOURCE" || p == "DBA") followTablespaceRoles(c, no, grant);
        }
      } else {
        if (!isSystemPrivilege(c, p)) oraFail(grant ? 1919 : 1919, {p});
        if (s.userNo != 0 && !s.hasPriv("GRANT ANY PRIVILEGE") &&
            queryInt(c, "SELECT COUNT(*) FROM OSIM_SYSGRANT WHERE GRANTEE = " + std::to_string(s.userNo) +
                            " AND PRIVILEGE = " + sqlLiteral(p) + " AND ADMIN_OPTION = 1") == 0)
          oraFail(1031);
        for (size_t i = 0; i < grantees.size(); ++i) {
          if (grant && p == "UNLIMITED TABLESPACE" &&
              queryInt(c, "SELECT TYPE FROM OSIM_USER WHERE USERNO = " + std::to_string(grantees[i])) == 0)
            oraFail(1931, {p});
          if (grant) {
            Stmt ins(c, "INSERT OR REPLACE INTO OSIM_SYSGRANT(GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES(?, ?, ?)");
            ins.bind(1, grantees[i]).bind(2, p).bind(3, st.withAdminOption ? 1 : 0).exec();
          } else {
            Stmt del(c, "DELETE FROM OSIM_SYSGRANT WHERE GRANTEE = ? AND PRIVILEGE = ?");
            del.bind(1, grantees[i]).bind(2, p).exec();
            if (sqlite3_changes(c) == 0) oraFail(1952, {st.grantees[i]});
          }
        }
      }
    }
  }
  w.commit();
  s.loadPrivileges();
  return 0;
}

// Snapshots: a table of the snapshot's name filled from its query, and its OSIM_SNAPSHOT row.
// A snapshot log is only bookkeeping (OSIM_SNAPLOG): what FAST refresh asks for.
namespace {
bool hasSnapshotLog(sqlite3* c, const std::string& owner, const std::string& table) {
  Stmt q(c, "SELECT 1 FROM OSIM_SNAPLOG L JOIN OSIM_OBJ O ON O.OBJ = L.MASTER_OBJ JOIN OSIM_USER U "
            "ON U.USERNO = O.OWNER WHERE U.NAME = ? AND O.NAME = ?");
  q.bind(1, owner).bind(2, table);
  return q.step();
}

void runDmlText(SessionCore& s, const std::string& text) {
  auto stmt = sql::parseStatement(text);
  CatalogImpl cat(s, s.conn);
  auto dml = sql::compileDml(*stmt, cat);
  std::vector<Value> ignored;
  applyDml(s, dml, [&](sqlite3_stmt* st) { bindEngineParams(st, s); }, ignored);
}

// Value of a date expression written in Oracle SQL, as a julian day; NULL text: nullopt.
std::optional<double> dateOf(SessionCore& s, const std::string& text) {
  if (text.empty()) return std::nullopt;
  auto stmt = sql::parseStatement("select " + text + " from dual");
  CatalogImpl cat(s, s.conn);
  auto q = sql::compileQuery(static_cast<const sql::SelectStmt&>(*stmt), cat);
  Stmt st(s.conn, q.sql);
  bindEngineParams(st.get(), s);
  if (!st.step() || st.isNull(0)) return std::nullopt;
  return sqlite3_column_double(st.get(), 0);
}
}  // namespace

uint64_t createSnapshot(SessionCore& s, const CreateSnapshotStmt& st, const std::string& text) {
  sqlite3* c = s.conn;
  const int64_t ownerNo = ownerFor(s, st.schema, "CREATE SNAPSHOT", "CREATE ANY SNAPSHOT");
  const std::string owner = st.schema.empty() ? s.user : st.schema;
  const std::string query = text.substr(st.queryBegin, st.queryEnd - st.queryBegin);
  std::string masterOwner, master;
  {
    CatalogImpl cat(s, c);
    sql::compileQuery(*st.query, cat);
    for (auto& a : cat.touched)
      if (a.type == "TABLE") { masterOwner = a.owner; master = a.object; break; }
  }
  if (st.refresh == "FAST" && !master.empty() && !hasSnapshotLog(c, masterOwner, master))
    oraFail(23413, {masterOwner, master});
  if (nameUsed(c, ownerNo, st.name)) oraFail(955);
  const std::string ctas = "create table " + sqlIdent(owner) + "." + sqlIdent(st.name) + " as " + query;
  auto ct = sql::parseStatement(ctas);
  auto& table = static_cast<CreateTableStmt&>(*ct);
  table.clauses = st.clauses;  // TABLESPACE and STORAGE belong to the snapshot's table
  createTable(s, table, ctas);
  auto start = dateOf(s, text.substr(st.startBegin, st.startEnd - st.startBegin));
  WriteTxn w(c);
  const int64_t obj = queryInt(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = " + std::to_string(ownerNo) +
                                      " AND TYPE = " + std::to_string(kObjTable) + " AND NAME = " + sqlLiteral(st.name));
  Stmt ins(c, "INSERT INTO OSIM_SNAPSHOT(OBJ, MASTER_OWNER, MASTER, TYPE, NEXT_TEXT, START_WITH, QUERY, "
              "LAST_REFRESH, ERROR) VALUES(?, ?, ?, ?, ?, ?, ?, osim_now(), 0)");
  ins.bind(1, obj);
  if (master.empty()) ins.bindNull(2).bindNull(3); else ins.bind(2, masterOwner).bind(3, master);
  ins.bind(4, st.refresh.empty() ? std::string("FORCE") : st.refresh);
  if (st.nextEnd > st.nextBegin) ins.bind(5, text.substr(st.nextBegin, st.nextEnd - st.nextBegin)); else ins.bindNull(5);
  if (start) sqlite3_bind_double(ins.get(), 6, *start); else ins.bindNull(6);
  ins.bind(7, query);
  ins.exec();
  w.commit();
  if (st.nextEnd > st.nextBegin) {
    // The implicit refresh group runs as a job at START WITH, then every NEXT.
    std::vector<Value> out(1);
    std::vector<Value> args = {Value(), Value::text("dbms_refresh.refresh('" + sqlIdent(owner) + "." + sqlIdent(st.name) + "');"),
                               start ? Value::dateValue(sql::julianToDate(*start)) : Value::null(),
                               Value::text(text.substr(st.nextBegin, st.nextEnd - st.nextBegin))};
    callDbmsJob(s, "SUBMIT", args, out);
    execSql(c, "UPDATE OSIM_SNAPSHOT SET JOB = " + std::to_string(out[0].i) + " WHERE OBJ = " + std::to_string(obj));
  }
  return 0;
}

uint64_t createSnapshotLog(SessionCore& s, const CreateSnapshotLogStmt& st) {
  sqlite3* c = s.conn;
  Found f = findOwned(s, st.schema, st.table, kObjTable, 942);
  if (f.owner != s.userNo) requirePriv(s, "CREATE ANY SNAPSHOT");
  WriteTxn w(c);
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_SNAPLOG WHERE MASTER_OBJ = " + std::to_string(f.obj)) > 0)
    oraFail(12000, {st.table});
  Stmt ins(c, "INSERT INTO OSIM_SNAPLOG(MASTER_OBJ, LOG_TABLE, CREATED) VALUES(?, ?, osim_now())");
  ins.bind(1, f.obj).bind(2, ("MLOG$_" + st.table).substr(0, 30)).exec();
  w.commit();
  return 0;
}

uint64_t dropSnapshotOrLog(SessionCore& s, const DropStmt& st) {
  sqlite3* c = s.conn;
  const std::string owner = st.schema.empty() ? s.user : st.schema;
  const int64_t ownerNo = userNumber(c, owner);
  const bool log = st.objectType == "SNAPSHOT LOG";
  int64_t obj = ownerNo < 0 ? 0
                            : queryInt(c, "SELECT O.OBJ FROM OSIM_OBJ O JOIN " +
                                              std::string(log ? "OSIM_SNAPLOG N ON N.MASTER_OBJ" : "OSIM_SNAPSHOT N ON N.OBJ") +
                                              " = O.OBJ WHERE O.OWNER = " + std::to_string(ownerNo) +
                                              " AND O.NAME = " + sqlLiteral(st.name), 0);
  if (!obj) oraFail(log ? 12002 : 12003, {owner, st.name});
  if (ownerNo != s.userNo) requirePriv(s, log ? "CREATE ANY SNAPSHOT" : "DROP ANY SNAPSHOT");
  WriteTxn w(c);
  const std::string o = std::to_string(obj);
  if (log) {
    execSql(c, "DELETE FROM OSIM_SNAPLOG WHERE MASTER_OBJ = " + o);
  } else {
    execSql(c, "DELETE FROM OSIM_JOB WHERE JOB IN (SELECT JOB FROM OSIM_SNAPSHOT WHERE OBJ = " + o +
                   "); DELETE FROM OSIM_SNAPSHOT WHERE OBJ = " + o);
    dropTableAndRows(c, obj);
  }
  w.commit();
  return 0;
}

}  // namespace

// A file made before quotas were enforced: its users given RESOURCE or DBA get the privilege
// those grants carry, once.
void upgradeTablespaceRoles(sqlite3* c) {
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_META WHERE KEY = 'tablespace_roles'") > 0) return;
  WriteTxn w(c);
  execSql(c, "INSERT OR IGNORE INTO OSIM_SYSGRANT(GRANTEE, PRIVILEGE, ADMIN_OPTION) SELECT G.GRANTEE, "
             "'UNLIMITED TABLESPACE', 0 FROM OSIM_ROLEGRANT G JOIN OSIM_USER R ON R.USERNO = G.ROLE "
             "JOIN OSIM_USER U ON U.USERNO = G.GRANTEE WHERE R.NAME IN ('RESOURCE', 'DBA') AND U.TYPE = 1; "
             "INSERT INTO OSIM_META(KEY, VALUE) VALUES('tablespace_roles', '1')");
  w.commit();
}

// DBMS_SNAPSHOT.REFRESH: each listed snapshot gets its query's rows again, then commits.
void refreshSnapshots(SessionCore& s, const std::string& list, const std::string& method) {
  sqlite3* c = s.conn;
  const char m = method.empty() ? '?' : static_cast<char>(std::toupper(static_cast<unsigned char>(method[0])));
  size_t from = 0;
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? list.size() + 1 : comma + 1;
    auto trim = [](std::string x) {
      while (!x.empty() && std::isspace(static_cast<unsigned char>(x.front()))) x.erase(0, 1);
      while (!x.empty() && std::isspace(static_cast<unsigned char>(x.back()))) x.pop_back();
      return x;
    };
    auto ident = [&](std::string x) {
      x = trim(x);
      if (x.size() >= 2 && x.front() == '"' && x.back() == '"') return x.substr(1, x.size() - 2);
      for (auto& ch : x) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return x;
    };
    item = trim(item);
    if (item.empty()) continue;
    size_t dot = item.find('.');
    const std::string owner = dot == std::string::npos ? s.user : ident(item.substr(0, dot));
    const std::string name = ident(dot == std::string::npos ? item : item.substr(dot + 1));
    std::string query, mOwner, mName;
    int64_t obj = 0;
    {
      Stmt q(c, "SELECT N.OBJ, N.QUERY, N.MASTER_OWNER, N.MASTER FROM OSIM_SNAPSHOT N JOIN OSIM_OBJ O ON O.OBJ = N.OBJ "
                "JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE U.NAME = ? AND O.NAME = ?");
      q.bind(1, owner).bind(2, name);
      if (!q.step()) oraFail(23401, {owner, name});
      obj = q.i64(0);
      query = q.text(1);
      if (!q.isNull(2)) { mOwner = q.text(2); mName = q.text(3); }
    }
    if (m == 'F' && (mName.empty() || !hasSnapshotLog(c, mOwner, mName))) oraFail(12004, {owner, name});
    const std::string target = sqlIdent(owner) + "." + sqlIdent(name);
    runDmlText(s, "delete from " + target);
    runDmlText(s, "insert into " + target + " " + query);
    WriteTxn w(c);
    execSql(c, "UPDATE OSIM_SNAPSHOT SET LAST_REFRESH = osim_now(), ERROR = 0 WHERE OBJ = " + std::to_string(obj));
    w.commit();
  }
  s.commitWork();
}

namespace {

// Database links live in OSIM_DBLINK; PUBLIC (user 1) owns the public ones.
uint64_t createDbLink(SessionCore& s, const CreateDbLinkStmt& st) {
  sqlite3* c = s.conn;
  requirePriv(s, st.isPublic ? "CREATE PUBLIC DATABASE LINK" : "CREATE DATABASE LINK");
  const int64_t owner = st.isPublic ? 1 : s.userNo;
  WriteTxn w(c);
  Stmt f(c, "SELECT 1 FROM OSIM_DBLINK WHERE OWNER = ? AND NAME = ?");
  f.bind(1, owner).bind(2, st.name);
  if (f.step()) oraFail(2011);
  Stmt ins(c, "INSERT INTO OSIM_DBLINK(OWNER, NAME, USERNAME, PASSWORD, HOST, CREATED) "
              "VALUES(?, ?, ?, ?, ?, osim_now())");
  ins.bind(1, owner).bind(2, st.name);
  if (st.user.empty()) ins.bindNull(3); else ins.bind(3, st.user);
  if (st.password.empty()) ins.bindNull(4); else ins.bind(4, st.password);
  if (st.usingAlias.empty()) ins.bindNull(5); else ins.bind(5, st.usingAlias);
  ins.exec();
  w.commit();
  return 0;
}

uint64_t dropDbLink(SessionCore& s, const DropStmt& st) {
  sqlite3* c = s.conn;
  const bool isPublic = st.objectType == "PUBLIC DATABASE LINK";
  const int64_t owner = isPublic ? 1 : s.userNo;
  WriteTxn w(c);
  Stmt d(c, "DELETE FROM OSIM_DBLINK WHERE OWNER = ? AND NAME = ?");
  d.bind(1, owner).bind(2, st.name);
  if (isPublic) requirePriv(s, "DROP PUBLIC DATABASE LINK");
  d.exec();
  if (sqlite3_changes(c) == 0) oraFail(2024);
  w.commit();
  return 0;
}

uint64_t dropOther(SessionCore& s, const DropStmt& st) {
  sqlite3* c = s.conn;
  const std::string& type = st.objectType;
  if (type == "TABLESPACE") return dropTablespace(s, st);
  if (type == "DIRECTORY" && s.db->oracle7) oraFail(950);
  if (type == "DIRECTORY" && !s.db->oracle7) {
    requirePriv(s, "DROP ANY DIRECTORY");
    WriteTxn w(c);
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_DIRECTORY WHERE NAME = " + sqlLiteral(st.name)) == 0)
      oraFail(4043, {st.name});
    execSql(c, "DELETE FROM OSIM_DIRECTORY WHERE NAME = " + sqlLiteral(st.name));
    w.commit();
    return 0;
  }
  if (type == "DATABASE LINK" || type == "PUBLIC DATABASE LINK") return dropDbLink(s, st);
  if (type == "SNAPSHOT" || type == "SNAPSHOT LOG") return dropSnapshotOrLog(s, st);
  if (type == "ROLLBACK SEGMENT" || type == "PUBLIC ROLLBACK SEGMENT") return dropRollbackSegment(s, st);
  if (type == "USER") {
    requirePriv(s, "DROP USER");
    int64_t no = userNumber(c, st.name);
    if (no < 0 || no == 0 || no == 5) oraFail(1918, {st.name});
    WriteTxn w(c);
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_SESSION WHERE USERNO = " + std::to_string(no)) > 0) oraFail(1940);
    int64_t owned = queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJ WHERE OWNER = " + std::to_string(no));
    if (owned > 0 && !st.cascade) oraFail(1922, {st.name});
    std::vector<std::pair<int64_t, int>> objs;
    {
      Stmt q(c, "SELECT OBJ, TYPE FROM OSIM_OBJ WHERE OWNER = ?");
      q.bind(1, no);
      while (q.step()) objs.push_back({q.i64(0), q.integer(1)});
    }
    for (auto& [obj, t] : objs) {
      if (t == kObjTable) execSql(c, "DROP TABLE IF EXISTS " + userTableName(obj));
      dropObjectRows(c, obj);
    }
    const std::string n = std::to_string(no);
    execSql(c, "DELETE FROM OSIM_SYSGRANT WHERE GRANTEE = " + n + "; DELETE FROM OSIM_ROLEGRANT WHERE GRANTEE = " + n +
                   "; DELETE FROM OSIM_OBJGRANT WHERE GRANTEE = " + n + "; DELETE FROM OSIM_COLGRANT WHERE GRANTEE = " + n +
                   "; DELETE FROM OSIM_TS_QUOTA WHERE USERNO = " + n + "; DELETE FROM OSIM_USER WHERE USERNO = " + n);
    w.commit();
    return 0;
  }
  if (type == "ROLE") {
    requirePriv(s, "DROP ANY ROLE");
    int64_t no = userNumber(c, st.name);
    if (no < 0) oraFail(1919, {st.name});
    WriteTxn w(c);
    const std::string n = std::to_string(no);
    execSql(c, "DELETE FROM OSIM_SYSGRANT WHERE GRANTEE = " + n + "; DELETE FROM OSIM_ROLEGRANT WHERE GRANTEE = " + n +
                   " OR ROLE = " + n + "; DELETE FROM OSIM_COLGRANT WHERE GRANTEE = " + n + "; DELETE FROM OSIM_OBJGRANT WHERE GRANTEE = " + n +
                   "; DELETE FROM OSIM_USER WHERE USERNO = " + n);
    w.commit();
    s.loadPrivileges();
    return 0;
  }
  int objType = 0;
  int missing = 4043;
  if (type == "VIEW") { objType = kObjView; missing = 942; }
  else if (type == "SYNONYM") { objType = kObjSynonym; missing = 1434; }
  else if (type == "PUBLIC SYNONYM") { objType = kObjSynonym; missing = 1432; }
  else if (type == "SEQUENCE") { objType = kObjSequence; missing = 2289; }
  else if (type == "PROCEDURE") objType = kObjProcedure;
  else if (type == "FUNCTION") objType = kObjFunction;
  else if (type == "PACKAGE") objType = kObjPackage;
  else if (type == "PACKAGE BODY") objType = kObjPackageBody;
  else if (type == "TRIGGER") objType = kObjTrigger;
  else if (type == "INDEX") { objType = kObjIndex; missing = 1418; }
  else oraFail(3001);
  std::string schema = type == "PUBLIC SYNONYM" ? "PUBLIC" : st.schema;
  Found f = findOwned(s, schema, st.name, objType, missing, st.nameOffset);
  if (type == "PUBLIC SYNONYM") requirePriv(s, "DROP PUBLIC SYNONYM");
  else if (f.owner != s.userNo) {
    // Functions and packages fall under the procedure privilege.
    const bool unit = objType == kObjFunction || objType == kObjPackage || objType == kObjPackageBody;
    requirePriv(s, "DROP ANY " + (unit ? std::string("PROCEDURE") : type));
  }
  if (objType == kObjIndex &&
      queryInt(c, "SELECT COUNT(*) FROM OSIM_CONS K JOIN OSIM_INDEX I ON I.TABLE_OBJ = K.OBJ WHERE I.OBJ = " +
                      std::to_string(f.obj) + " AND K.NAME = " + sqlLiteral(st.name) + " AND K.TYPE IN ('P', 'U')") > 0)
    oraFail(2429);
  WriteTxn w(c);
  dropObjectRows(c, f.obj);
  if (objType == kObjView || objType == kObjSynonym)
    invalidateDependents(c, type == "PUBLIC SYNONYM" ? "PUBLIC" : (st.schema.empty() ? s.user : st.schema), st.name);
  if (objType == kObjPackage) {
    Stmt q(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 11");
    q.bind(1, f.owner).bind(2, st.name);
    if (q.step()) {
      int64_t body = q.i64(0);
      q.reset();
      dropObjectRows(c, body);
    }
  }
  w.commit();
  return 0;
}

uint64_t alterSession(SessionCore& s, const AlterSessionStmt& st, std::map<std::string, BindSlot>& binds) {
  sqlite3* c = s.conn;
  auto valueText = [&](const Expr& e) -> std::string {
    if (e.kind == Expr::Kind::Bind) {
      auto it = binds.find(e.text);
      if (it == binds.end()) oraFail(1008);
      return it->second.value.s;
    }
    if (e.kind == Expr::Kind::Name && !e.parts.empty()) return e.parts.back();
    return e.text;
  };
  for (auto& set : st.settings) {
    std::string v = upperAscii(set.value ? valueText(*set.value) : "");
    if (set.name == "SQL_TRACE") {
      requirePriv(s, "ALTER SESSION");
      if (v != "TRUE" && v != "FALSE") oraFail(922);
      WriteTxn w(c);
      execSql(c, "UPDATE OSIM_SESSION SET SQL_TRACE = " + std::string(v == "TRUE" ? "1" : "0") +
                     " WHERE SID = " + std::to_string(s.sid));
      Stmt t(c, "INSERT INTO OSIM_TRACE(SID, SERIAL, TRACE, AT) VALUES(?, ?, ?, osim_now())");
      t.bind(1, s.sid).bind(2, s.serial).bind(3, v == "TRUE" ? 1 : 0).exec();
      w.commit();
    } else if (set.name == "OPTIMIZER_GOAL" || set.name == "OPTIMIZER_MODE") {
      if (v != "RULE" && v != "CHOOSE" && v != "FIRST_ROWS" && v != "ALL_ROWS") oraFail(922);
      WriteTxn w(c);
      Stmt u(c, "UPDATE OSIM_SESSION SET OPTIMIZER_GOAL = ? WHERE SID = ?");
      u.bind(1, v).bind(2, s.sid).exec();
      w.commit();
    } else if (set.name == "NLS_DATE_FORMAT") {
      std::string raw = set.value ? valueText(*set.value) : "";
      sql::formatDate(OraDate{2000, 1, 1, 0, 0, 0}, raw);  // ORA-01821 for a format it cannot read
      s.ctx.dateFormat = raw;
    } else if (set.name == "NLS_DATE_LANGUAGE" || set.name == "NLS_LANGUAGE") {
      const sql::DateLanguage* lang = sql::findDateLanguage(v);
      if (!lang) oraFail(12705);
      // NLS_LANGUAGE also sets the date language, as a new session would take it
      const std::string name = lang->name == std::string("AMERICAN") && v == "ENGLISH" ? "ENGLISH" : lang->name;
      s.ctx.dateLanguage = name;
      if (set.name == "NLS_LANGUAGE") {  // USERENV('LANGUAGE') keeps its territory and character set
        size_t cut = s.ctx.language.find('_');
        s.ctx.language = name + (cut == std::string::npos ? std::string() : s.ctx.language.substr(cut));
      }
    } else if (set.name == "NLS_NUMERIC_CHARACTERS") {
      std::string raw = set.value ? valueText(*set.value) : "";
      if (!sql::validNumericCharacters(raw)) oraFail(12705);
      s.ctx.numericChars = raw;
    } else if (set.name == "CURRENT_SCHEMA" || set.name.rfind("NLS_", 0) == 0 ||
               set.name == "HASH_JOIN_ENABLED" || set.name == "SORT_AREA_SIZE" ||
               set.name == "ISOLATION_LEVEL" || set.name == "TIMED_STATISTICS" ||
               set.name == "MAX_DUMP_FILE_SIZE" || set.name == "SKIP_UNUSABLE_INDEXES") {
      // Accepted; no effect on the simulator.
    } else {
      oraFail(2248);
    }
  }
  return 0;
}

uint64_t killSession(SessionCore& s, const AlterSystemKillStmt& st) {
  sqlite3* c = s.conn;
  requirePriv(s, "ALTER SYSTEM");
  // 'sid,serial#'
  const std::string& lit = st.session;
  auto comma = lit.find(',');
  auto isNum = [](const std::string& x) {
    std::string t;
    for (char ch : x) if (ch != ' ') t += ch;
    if (t.empty()) return false;
    for (char ch : t) if (ch < '0' || ch > '9') return false;
    return true;
  };
  if (comma == std::string::npos || !isNum(lit.substr(0, comma)) || !isNum(lit.substr(comma + 1)))
    oraFail(26, {}, st.literalOffset);
  int64_t sid = std::atoll(lit.substr(0, comma).c_str());
  int64_t serial = std::atoll(lit.substr(comma + 1).c_str());
  if (sid == s.sid && serial == s.serial) oraFail(27);
  if (sid >= 1 && sid <= 6 && serial == 1) oraFail(29);
  // A statement the victim runs in this process stops now (and gives up the file's write lock
  // it may hold); one in another process notices the mark within a fraction of a second.
  s.db->requestKill(sid, serial);
  WriteTxn w(c);
  Stmt q(c, "SELECT TX, STATUS FROM OSIM_SESSION WHERE SID = ? AND SERIAL = ?");
  q.bind(1, sid).bind(2, serial);
  if (!q.step()) oraFail(30);
  int64_t tx = q.isNull(0) ? 0 : q.i64(0);
  q.reset();
  if (tx) DatabaseImpl::undoTransaction(c, tx);
  Stmt u(c, "UPDATE OSIM_SESSION SET STATUS = 'KILLED', TX = NULL, WAIT_TX = NULL, LOCKWAIT = NULL, "
            "SQL_ID = NULL WHERE SID = ? AND SERIAL = ?");
  u.bind(1, sid).bind(2, serial).exec();
  w.commit();
  return 0;
}

uint64_t lockTable(SessionCore& s, const LockTableStmt& st) {
  sqlite3* c = s.conn;
  int mode = 6;
  if (st.mode == "ROW SHARE" || st.mode == "SHARE UPDATE") mode = 2;
  else if (st.mode == "ROW EXCLUSIVE") mode = 3;
  else if (st.mode == "SHARE") mode = 4;
  else if (st.mode == "SHARE ROW EXCLUSIVE") mode = 5;
  WriteTxn w(c);
  s.ensureTransaction();
  for (auto& t : st.tables) {
    CatalogImpl cat(s, c);
    auto rs = cat.table(t.schema, t.name, t.dblink);
    if (!rs || rs->objectType != "TABLE") oraFail(942, {}, t.offset);
    Stmt q(c, "SELECT O.OBJ FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE = 2");
    q.bind(1, rs->owner).bind(2, rs->name);
    if (!q.step()) oraFail(942, {}, t.offset);
    int64_t obj = q.i64(0);
    q.reset();
    if (mode >= 4 && queryInt(c, "SELECT COUNT(*) FROM OSIM_TXOBJ WHERE OBJ = " + std::to_string(obj) +
                                     " AND XID <> " + std::to_string(s.tx.xid)) > 0 && st.nowait)
      oraFail(54);
    s.noteTableLock(obj, mode);
  }
  w.commit();
  return 0;
}

// CREATE PROFILE p LIMIT name value ... (kept as tokens by the parser).
// ALTER INDEX [schema.]name with STORAGE (...) and ALLOCATE EXTENT [(...)] clauses only; false
// for the other forms.
bool alterIndexStorage(SessionCore& s, const GenericStmt& st) {
  const auto& t = st.tokens;
  size_t i = 2;
  if (i >= t.size()) oraFail(922);
  std::string schema, name = t[i++].text;
  if (i + 1 < t.size() && t[i].isOp(".")) {
    schema = name;
    name = t[i + 1].text;
    i += 2;
  }
  std::vector<PhysicalClause> clauses;
  while (i < t.size()) {
    PhysicalClause pc;
    if (t[i].isWord("STORAGE")) {
      pc.keyword = "STORAGE";
      ++i;
    } else if (t[i].isWord("ALLOCATE") && i + 1 < t.size() && t[i + 1].isWord("EXTENT")) {
      pc.keyword = "ALLOCATE";
      pc.tokens.push_back(t[i + 1]);
      i += 2;
    } else {
      return false;
    }
    if (i < t.size() && t[i].isOp("(")) {
      int depth = 0;
      for (; i < t.size(); ++i) {
        if (t[i].isOp("(") && depth++ == 0) continue;
        if (t[i].isOp(")") && --depth == 0) { ++i; break; }
        pc.tokens.push_back(t[i]);
      }
      if (depth != 0) oraFail(907);
    } else if (pc.keyword == "STORAGE") {
      oraFail(906);
    }
    clauses.push_back(std::move(pc));
  }
  if (clauses.empty()) return false;
  sqlite3* c = s.conn;
  const int64_t owner = schema.empty() ? s.userNo : userNumber(c, schema);
  Stmt q(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 1");
  q.bind(1, owner).bind(2, name);
  if (owner < 0 || !q.step()) throw OraError(1418, "ORA-01418: specified index does not exist");
  const int64_t obj = q.i64(0);
  if (owner != s.userNo) requirePriv(s, "ALTER ANY INDEX");
  WriteTxn w(c);
  alterSegmentStorage(c, obj, clauses);
  w.commit();
  return true;
}

uint64_t genericStatement(SessionCore& s, const GenericStmt& st) {
  sqlite3* c = s.conn;
  const auto& t = st.tokens;
  if (st.words.rfind("ALTER DATABASE", 0) == 0 && alterDatabase(s, st)) return 0;
  if (st.words == "CREATE PROFILE" || st.words == "ALTER PROFILE") {
    requirePriv(s, st.words == "CREATE PROFILE" ? "CREATE PROFILE" : "ALTER PROFILE");
    if (t.size() < 3) oraFail(922);
    std::string name = t[2].text;
    WriteTxn w(c);
    if (st.words == "CREATE PROFILE" &&
        queryInt(c, "SELECT COUNT(*) FROM OSIM_PROFILE WHERE PROFILE = " + sqlLiteral(name)) > 0)
      oraFail(2379, {name});
    size_t i = 3;
    if (i < t.size() && t[i].isWord("LIMIT")) ++i;
    while (i < t.size()) {
      std::string resource = t[i++].text;
      std::string limit;
      // A limit is a word or an arithmetic expression of numbers (1/86400).
      while (i < t.size() && !(t[i].kind == Tok::Ident && t[i].text.find('_') != std::string::npos &&
                               !limit.empty())) {
        if (t[i].kind == Tok::Ident && !limit.empty() && t[i].text != "UNLIMITED" && t[i].text != "DEFAULT") break;
        limit += t[i++].text;
        if (limit == "UNLIMITED" || limit == "DEFAULT") break;
      }
      Stmt ins(c, "INSERT OR REPLACE INTO OSIM_PROFILE(PROFILE, RESOURCE_NAME, LIMIT_TEXT) VALUES(?, ?, ?)");
      ins.bind(1, name).bind(2, resource).bind(3, limit).exec();
    }
    w.commit();
    return 0;
  }
  if (st.words == "CREATE DIRECTORY" && s.db->oracle7) oraFail(901);  // no directories before 8.0
  if (st.words == "CREATE DIRECTORY" && !s.db->oracle7) {
    // CREATE DIRECTORY name AS 'path': where BFILEs of that alias are read from.
    requirePriv(s, "CREATE ANY DIRECTORY");
    if (t.size() < 3 || (t[2].kind != Tok::Ident && t[2].kind != Tok::QuotedIdent)) oraFail(922);
    if (t.size() < 4 || !t[3].isWord("AS")) oraFail(905);
    if (t.size() < 5 || t[4].kind != Tok::String) oraFail(922);
    if (t.size() > 5) oraFail(933);
    WriteTxn w(c);
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_DIRECTORY WHERE NAME = " + sqlLiteral(t[2].text)) > 0) oraFail(955);
    Stmt ins(c, "INSERT INTO OSIM_DIRECTORY(NAME, PATH) VALUES(?, ?)");
    ins.bind(1, t[2].text).bind(2, t[4].text).exec();
    w.commit();
    return 0;
  }
  if (st.words == "ALTER INDEX" && alterIndexStorage(s, st)) return 0;
  if (st.words == "SET ROLE") return 0;
  if (st.words.rfind("ANALYZE", 0) == 0) return analyzeCommand(s, st);
  oraFail(3001);
}

}  // namespace

namespace {
// Statements that change what names resolve to (or who may see them): compiled statements of
// every session are translated again after one of these.
bool changesDictionary(StmtKind k) {
  switch (k) {
    case StmtKind::Commit: case StmtKind::Rollback: case StmtKind::Savepoint:
    case StmtKind::SetTransaction: case StmtKind::AlterSession: case StmtKind::AlterSystemKill:
    case StmtKind::LockTable: case StmtKind::Comment: case StmtKind::ExplainPlan:
      return false;
    default:
      return true;
  }
}
}  // namespace

uint64_t runCommand(SessionCore& s, const sql::Statement& stmt, const std::string& text,
                    std::map<std::string, BindSlot>& binds) {
  if (changesDictionary(stmt.kind)) {
    struct Bump {
      SessionCore& s;
      ~Bump() {
        try {
          WriteTxn w(s.conn);
          execSql(s.conn, "INSERT OR IGNORE INTO OSIM_COUNTER(NAME, VALUE) VALUES('ddl', 0); "
                          "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'ddl'");
          w.commit();
          s.ddlSerial = -2;  // this session's own statements recompile too
        } catch (...) {
        }
      }
    } bump{s};
    return runCommandKind(s, stmt, text, binds);
  }
  return runCommandKind(s, stmt, text, binds);
}

uint64_t runCommandKind(SessionCore& s, const sql::Statement& stmt, const std::string& text,
                        std::map<std::string, BindSlot>& binds) {
  switch (stmt.kind) {
    case StmtKind::Commit: s.commitWork(); return 0;
    case StmtKind::Rollback: {
      auto& t = static_cast<const TransactionStmt&>(stmt);
      if (!t.savepoint.empty()) {
        WriteTxn w(s.conn);
        s.rollbackToSavepoint(t.savepoint);
        w.commit();
        return 0;
      }
      s.rollbackWork();
      return 0;
    }
    case StmtKind::Savepoint: {
      WriteTxn w(s.conn);
      s.savepoint(static_cast<const TransactionStmt&>(stmt).savepoint);
      w.commit();
      return 0;
    }
    case StmtKind::SetTransaction: {
      const std::string& rbs = static_cast<const TransactionStmt&>(stmt).rollbackSegment;
      if (rbs.empty()) return 0;
      if (s.tx.xid) throw OraError(1453, "ORA-01453: SET TRANSACTION must be first statement of transaction");
      WriteTxn w(s.conn);
      Stmt q(s.conn, "SELECT USN, STATUS FROM OSIM_RBS WHERE NAME = ?");
      q.bind(1, rbs);
      if (!q.step()) throw OraError(1534, "ORA-01534: rollback segment '" + rbs + "' doesn't exist");
      if (q.text(1) != "ONLINE") throw OraError(1598, "ORA-01598: rollback segment '" + rbs + "' is not online");
      // The transaction starts here, on that segment.
      s.nextUsn = q.i64(0);
      s.ensureTransaction();
      w.commit();
      return 0;
    }
    case StmtKind::CreateTable: return createTable(s, static_cast<const CreateTableStmt&>(stmt), text);
    case StmtKind::DropTable: return dropTable(s, static_cast<const DropTableStmt&>(stmt));
    case StmtKind::AlterTrigger: return alterTrigger(s, static_cast<const AlterTriggerStmt&>(stmt));
    case StmtKind::AlterTable: return alterTable(s, static_cast<const AlterTableStmt&>(stmt), text);
    case StmtKind::CreateIndex: return createIndex(s, static_cast<const CreateIndexStmt&>(stmt));
    case StmtKind::CreateView: return createView(s, static_cast<const CreateViewStmt&>(stmt), text);
    case StmtKind::CreateSynonym: return createSynonym(s, static_cast<const CreateSynonymStmt&>(stmt));
    case StmtKind::CreateSequence: return createSequence(s, static_cast<const SequenceStmt&>(stmt));
    case StmtKind::AlterSequence: return alterSequence(s, static_cast<const SequenceStmt&>(stmt));
    case StmtKind::Rename: return renameObject(s, static_cast<const RenameStmt&>(stmt));
    case StmtKind::CreateUser: return createUser(s, static_cast<const UserStmt&>(stmt));
    case StmtKind::AlterUser: return alterUser(s, static_cast<const UserStmt&>(stmt));
    case StmtKind::CreateRole: return createRole(s, static_cast<const CreateRoleStmt&>(stmt));
    case StmtKind::CreateDbLink: return createDbLink(s, static_cast<const CreateDbLinkStmt&>(stmt));
    case StmtKind::CreateSnapshot: return createSnapshot(s, static_cast<const CreateSnapshotStmt&>(stmt), text);
    case StmtKind::CreateSnapshotLog: return createSnapshotLog(s, static_cast<const CreateSnapshotLogStmt&>(stmt));
    case StmtKind::Grant:
    case StmtKind::Revoke: return grantOrRevoke(s, static_cast<const GrantStmt&>(stmt));
    case StmtKind::Drop: return dropOther(s, static_cast<const DropStmt&>(stmt));
    case StmtKind::AlterSession: return alterSession(s, static_cast<const AlterSessionStmt&>(stmt), binds);
    case StmtKind::AlterSystemKill: return killSession(s, static_cast<const AlterSystemKillStmt&>(stmt));
    case StmtKind::LockTable: return lockTable(s, static_cast<const LockTableStmt&>(stmt));
    case StmtKind::Comment: {
      auto& cm = static_cast<const CommentStmt&>(stmt);
      std::string owner = cm.schema.empty() ? s.user : cm.schema;
      Stmt f(s.conn, "SELECT O.OBJ, O.OWNER FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                     "WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE IN (2, 4)");
      f.bind(1, owner).bind(2, cm.table);
      if (!f.step()) oraFail(942);
      int64_t obj = f.i64(0);
      if (f.i64(1) != s.userNo) requirePriv(s, "COMMENT ANY TABLE");
      f.reset();
      if (cm.onColumn && queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_COL WHERE OBJ = " + std::to_string(obj) +
                                              " AND NAME = " + sqlLiteral(cm.column)) == 0)
        oraFail(904);
      WriteTxn w(s.conn);
      Stmt del(s.conn, cm.onColumn ? "DELETE FROM OSIM_COMMENT WHERE OBJ = ? AND COLUMN_NAME = ?"
                                   : "DELETE FROM OSIM_COMMENT WHERE OBJ = ? AND COLUMN_NAME IS NULL");
      del.bind(1, obj);
      if (cm.onColumn) del.bind(2, cm.column);
      del.exec();
      if (!cm.text.empty()) {
        Stmt ins(s.conn, "INSERT INTO OSIM_COMMENT(OBJ, COLUMN_NAME, TEXT) VALUES(?, ?, ?)");
        ins.bind(1, obj);
        if (cm.onColumn) ins.bind(2, cm.column); else ins.bindNull(2);
        ins.bind(3, cm.text).exec();
      }
      w.commit();
      return 0;
    }
    case StmtKind::ExplainPlan: return explainPlan(s, static_cast<const ExplainPlanStmt&>(stmt), text);
    case StmtKind::CreateUnit: return createUnit(s, static_cast<const CreateUnitStmt&>(stmt), s.lastWarning);
    case StmtKind::AlterCompile: return alterCompile(s, static_cast<const AlterCompileStmt&>(stmt), s.lastWarning);
    case StmtKind::Generic: return genericStatement(s, static_cast<const GenericStmt&>(stmt));
    case StmtKind::CreateTablespace:
    case StmtKind::AlterTablespace: return tablespaceCommand(s, static_cast<const TablespaceStmt&>(stmt));
    case StmtKind::CreateRollbackSegment:
    case StmtKind::AlterRollbackSegment:
      return rollbackSegmentCommand(s, static_cast<const RollbackSegmentStmt&>(stmt));
    case StmtKind::Truncate: return truncateTable(s, static_cast<const TruncateStmt&>(stmt));
    case StmtKind::AlterSystemSwitchLogfile: return switchLogfile(s);
    default: oraFail(3001);
  }
}

// A table and all that hangs on it, for DROP TABLESPACE ... INCLUDING CONTENTS.
void dropTableAndRows(sqlite3* c, int64_t obj) {
  execSql(c, "DROP TABLE IF EXISTS " + userTableName(obj));
  dropObjectRows(c, obj);
}

// A process that died committing DDL may have left the dictionary (in the database file) and
// the table files apart: the dictionary's tables, columns and indexes missing from the files
// are made (a table whose creation was cut off has no rows), and SQLite tables and indexes the
// dictionary no longer knows are dropped. Inside a write transaction.
void healTableFiles(sqlite3* c) {
  std::map<int64_t, std::set<int64_t>> dictTables;  // table -> its column numbers
  {
    Stmt q(c, "SELECT O.OBJ, C.COLNO FROM OSIM_OBJ O LEFT JOIN OSIM_COL C ON C.OBJ = O.OBJ "
              "WHERE O.TYPE = 2 AND O.FIXED = 0");
    while (q.step()) {
      auto& cols = dictTables[q.i64(0)];
      if (!q.isNull(1)) cols.insert(q.i64(1));
    }
  }
  std::map<int64_t, int64_t> dictIndexes;  // index -> its table
  {
    Stmt q(c, "SELECT OBJ, TABLE_OBJ FROM OSIM_INDEX");
    while (q.step())
      if (dictTables.count(q.i64(1))) dictIndexes[q.i64(0)] = q.i64(1);
  }
  std::set<int64_t> fileTables, fileIndexes;
  auto number = [](const std::string& text, size_t from) -> int64_t {
    if (from >= text.size()) return -1;
    for (size_t i = from; i < text.size(); ++i)
      if (text[i] < '0' || text[i] > '9') return -1;
    return std::stoll(text.substr(from));
  };
  for (int n = 0; n < kTableFiles; ++n) {
    if (!attachTableFile(c, n)) continue;
    const std::string schema = tableFileSchema(n);
    std::vector<std::string> dropTables, dropIndexes;
    {
      Stmt q(c, "SELECT type, name FROM " + schema + ".sqlite_master WHERE sql IS NOT NULL");
      while (q.step()) {
        const std::string type = q.text(0), name = q.text(1);
        if (type == "table") {
          const int64_t obj = number(name, 1);
          if (obj < 0) continue;
          if (dictTables.count(obj)) fileTables.insert(obj);
          else dropTables.push_back(name);
        } else if (type == "index") {
          const size_t at = name.find("_I");
          const int64_t ix = at == std::string::npos ? -1 : number(name, at + 2);
          if (ix < 0) continue;
          if (dictIndexes.count(ix)) fileIndexes.insert(ix);
          else dropIndexes.push_back(name);
        }
      }
    }
    for (auto& name : dropIndexes) execSql(c, "DROP INDEX IF EXISTS " + schema + "." + sqlIdent(name));
    for (auto& name : dropTables) execSql(c, "DROP TABLE IF EXISTS " + schema + "." + sqlIdent(name));
  }
  for (auto& [obj, cols] : dictTables) {
    if (!fileTables.count(obj)) {
      makeUserTable(c, obj);
      continue;
    }
    std::set<int64_t> have;
    {
      Stmt q(c, "SELECT name FROM pragma_table_info(" + sqlLiteral(userTableBare(obj)) + ", " +
                    sqlLiteral(userTableSchema(obj)) + ")");
      while (q.step()) {
        const int64_t colno = q.text(0).size() > 1 && q.text(0)[0] == 'C' ? number(q.text(0), 1) : -1;
        if (colno >= 0) have.insert(colno);
      }
    }
    for (int64_t colno : cols) {
      if (have.count(colno)) continue;
      const std::string type = queryText(c, "SELECT TYPE FROM OSIM_COL WHERE OBJ = " + std::to_string(obj) +
                                                " AND COLNO = " + std::to_string(colno));
      execSql(c, "ALTER TABLE " + userTableName(obj) + " ADD COLUMN C" + std::to_string(colno) + " " +
                     sqliteAffinity(type));
    }
  }
  for (auto& [ix, table] : dictIndexes) {
    if (fileIndexes.count(ix)) continue;
    std::string cols;
    Stmt q(c, "SELECT COLNO, DESCEND FROM OSIM_IND_COL WHERE OBJ = ? ORDER BY POSITION");
    q.bind(1, ix);
    while (q.step())
      cols += (cols.empty() ? "C" : ", C") + q.text(0) + (q.text(1) == "DESC" ? " DESC" : "");
    if (!cols.empty())
      execSql(c, "CREATE INDEX " + userTableName(table) + "_I" + std::to_string(ix) + " ON " + userTableBare(table) +
                     "(" + cols + ")");
  }
}

}  // namespace osim
