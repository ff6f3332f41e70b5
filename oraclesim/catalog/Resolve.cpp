// Name resolution for the translator: own objects, synonyms, dictionary views, privileges.
#include "catalog/Resolve.h"
#include "catalog/Dictionary.h"
#include "catalog/FixedContent.h"
#include "catalog/Schema.h"
#include "host/SessionHost.h"
#include "host/StorageViews.h"
#include "sql/Parser.h"
#include "sql/Functions.h"
#include "sql/Translator.h"
#include <functional>
#include <cstdio>
#include <mutex>

namespace osim {

namespace {

struct ObjRow {
  int64_t obj = 0;
  int64_t owner = 0;
  std::string ownerName;
  std::string name;
  int type = 0;
  bool fixed = false;
};

// The table, view or synonym OWNER.NAME (types 2, 4, 5), if any.
std::optional<ObjRow> findObject(sqlite3* c, int64_t owner, const std::string& name) {
  Stmt q(c, "SELECT O.OBJ, O.OWNER, U.NAME, O.NAME, O.TYPE, O.FIXED FROM OSIM_OBJ O "
            "JOIN OSIM_USER U ON U.USERNO = O.OWNER "
            "WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE IN (2, 4, 5, 6) ORDER BY O.TYPE LIMIT 1");
  q.bind(1, owner).bind(2, name);
  if (!q.step()) return std::nullopt;
  ObjRow r;
  r.obj = q.i64(0);
  r.owner = q.i64(1);
  r.ownerName = q.text(2);
  r.name = q.text(3);
  r.type = q.integer(4);
  r.fixed = q.integer(5) != 0;
  return r;
}

std::string grantees(const SessionHost& s) {
  std::string out = "(" + std::to_string(s.userNo);
  for (auto r : s.roles) out += ", " + std::to_string(r);
  return out + ")";
}

bool hasObjectGrant(sqlite3* c, const SessionHost& s, int64_t obj, const char* privilege) {
  std::string sql = "SELECT COUNT(*) FROM OSIM_OBJGRANT WHERE OBJ = " + std::to_string(obj) +
                    " AND GRANTEE IN " + grantees(s);
  if (privilege) sql += " AND PRIVILEGE = " + sqlLiteral(privilege);
  if (queryInt(c, sql) > 0) return true;
  // A grant on some of its columns makes the table visible too.
  std::string cols = "SELECT COUNT(*) FROM OSIM_COLGRANT WHERE OBJ = " + std::to_string(obj) + " AND GRANTEE IN " + grantees(s);
  if (privilege) cols += " AND PRIVILEGE = " + sqlLiteral(privilege);
  return queryInt(c, cols) > 0;
}

}  // namespace

int64_t userNumber(sqlite3* c, const std::string& name) {
  Stmt q(c, "SELECT USERNO FROM OSIM_USER WHERE NAME = ?");
  q.bind(1, name);
  return q.step() ? q.i64(0) : -1;
}

std::vector<sql::CatalogColumn> tableColumns(sqlite3* c, int64_t obj) {
  std::vector<sql::CatalogColumn> out;
  Stmt q(c, "SELECT COLNO, NAME, TYPE, LENGTH, PRECISION, SCALE, NULLABLE, DEFAULT_TEXT "
            "FROM OSIM_COL WHERE OBJ = ? ORDER BY COLNO");
  q.bind(1, obj);
  while (q.step()) {
    std::string type = q.text(2);
    std::string spelled = type;
    if (type == "NUMBER") {
      if (!q.isNull(4)) spelled += "(" + q.text(4) + "," + (q.isNull(5) ? "0" : q.text(5)) + ")";
    } else if (type == "FLOAT") {
      if (!q.isNull(4)) spelled += "(" + q.text(4) + ")";
    } else if (type == "VARCHAR2" || type == "CHAR" || type == "RAW" || type == "NVARCHAR2" || type == "NCHAR") {
      spelled += "(" + q.text(3) + ")";
    }
    auto col = columnOfType(q.text(1), spelled);
    if (type == "NUMBER" && !q.isNull(4) && q.isNull(5)) col.scale = 0;
    col.sqlName = "C" + q.text(0);
    col.nullable = q.integer(6) != 0;
    col.defaultText = q.text(7);
    out.push_back(col);
  }
  return out;
}

std::optional<sql::RowSource> CatalogImpl::userObject(const std::string& owner,
                                                      const std::string& name, int depth) {
  if (depth > 8) return std::nullopt;
  int64_t ownerNo = userNumber(c_, owner);
  if (ownerNo < 0) return std::nullopt;
  std::string lookup = name;
  // SYS.V$X is the fixed view behind SYS.V_$X.
  if (ownerNo == 0 && lookup.rfind("V$", 0) == 0) lookup = "V_$" + lookup.substr(2);
  auto o = findObject(c_, ownerNo, lookup);
  if (!o) return std::nullopt;
  if (o->type == kObjSynonym) {
    Stmt q(c_, "SELECT TARGET_OWNER, TARGET_NAME FROM OSIM_SYNONYM WHERE OBJ = ?");
    q.bind(1, o->obj);
    if (!q.step()) return std::nullopt;
    std::string tOwner = q.isNull(0) ? o->ownerName : q.text(0);
    touched.push_back({o->ownerName, o->name, "SYNONYM"});
    return userObject(tOwner, q.text(1), depth + 1);
  }
  // Inside a view the owner's rights apply; it needed them to create the view.
  const bool own = o->owner == s_.userNo || definerNo_ >= 0;
  if (o->fixed) {
    std::string view = o->name;
    if (view.rfind("V_$", 0) == 0) view = "V$" + view.substr(3);
    bool allowed = true;
    if (view.rfind("DBA_", 0) == 0 || view.rfind("V$", 0) == 0 || view == "USER_TABLESPACES")
      allowed = s_.canReadDba() || hasObjectGrant(c_, s_, o->obj, nullptr);
    else if (view.rfind("X$", 0) == 0)
      allowed = s_.userNo == 0 || hasObjectGrant(c_, s_, o->obj, nullptr);  // fixed tables: SYS's
    else if (view == "OBJ$" || view == "USER$" || view == "PROPS$" || view.rfind("X$", 0) == 0 ||
             view.rfind("SM$", 0) == 0)
      allowed = s_.userNo == 0 || s_.hasPriv("SELECT ANY TABLE") || hasObjectGrant(c_, s_, o->obj, nullptr);
    if (!allowed) return std::nullopt;
    auto rs = dictionaryView(view, s_);
    if (!rs) return std::nullopt;
    rs->name = o->name;
    rs->objectType = o->type == kObjTable ? "TABLE" : "VIEW";
    touched.push_back({"SYS", o->name, o->type == kObjTable ? "TABLE" : "VIEW"});
    return rs;
  }
  if (!own && !s_.hasPriv("SELECT ANY TABLE") && !hasObjectGrant(c_, s_, o->obj, nullptr) &&
      !s_.hasPriv("INSERT ANY TABLE") && !s_.hasPriv("UPDATE ANY TABLE") &&
      !s_.hasPriv("DELETE ANY TABLE"))
    return std::nullopt;
  sql::RowSource rs;
  rs.owner = o->ownerName;
  rs.name = o->name;
  touched.push_back({o->ownerName, o->name, o->type == kObjView ? "VIEW" : "TABLE"});
  if (o->type == kObjTable) {
    checkTablespaceReadable(c_, o->obj);
    resolvedUserTable_ = true;
    rs.objectType = "TABLE";
    rs.columns = tableColumns(c_, o->obj);
    const std::string t = userTableName(o->obj);
    std::string sql = "(SELECT osim_rowid(" + std::to_string(o->obj) + ", XR) AS \"ROWID\", rowid AS osim_rid";
    for (auto& c : rs.columns) sql += ", " + c.sqlName;
    // Aliased as the bare name, so that query plans name the table as before.
    sql += " FROM " + t + " AS " + userTableBare(o->obj) + " WHERE (XC = 0 OR XC = :e_tx) AND (XD IS NULL OR XD <> :e_tx))";
    rs.sql = sql;
    rs.rowidSql = "\"ROWID\"";
    rs.xrSql = "osim_rid";
    rs.rowidObject = o->obj;
    rs.rowSlots = kRowSlots;
    rs.updatable = true;
    return rs;
  }
  if (o->type == kObjView) {
    Stmt q(c_, "SELECT TEXT FROM OSIM_VIEW WHERE OBJ = ?");
    q.bind(1, o->obj);
    if (!q.step()) return std::nullopt;
    std::string text = q.text(0);
    auto stmt = sql::parseStatement(text);
    auto* sel = dynamic_cast<sql::SelectStmt*>(stmt.get());
    if (!sel) return std::nullopt;
    // A view runs with its owner's rights and resolves names in the owner's schema.
    const std::string savedDefiner = definer_;
    const int64_t savedDefinerNo = definerNo_;
    definer_ = o->ownerName;
    definerNo_ = o->owner;
    sql::CompiledQuery compiled;
    const bool invalid = queryInt(c_, "SELECT STATUS FROM OSIM_OBJ WHERE OBJ = " + std::to_string(o->obj)) != 1;
    try {
      compiled = sql::compileQuery(*sel, *this);
    } catch (const OraError& e) {
      definer_ = savedDefiner;
      definerNo_ = savedDefinerNo;
      // An invalid view that still does not compile.
      if (invalid && viewError.empty()) viewError = e.what();
      if (invalid) throw OraError(4063, "ORA-04063: view \"" + o->ownerName + "." + o->name + "\" has errors");
      throw;
    }
    definer_ = savedDefiner;
    definerNo_ = savedDefinerNo;
    if (invalid) s_.viewsToValidate.push_back({o->obj, compiled.columns});
    rs.objectType = "VIEW";
    rs.updatable = false;
    auto cols = tableColumns(c_, o->obj);
    for (size_t i = 0; i < compiled.columns.size(); ++i) {
      sql::CatalogColumn col;
      if (i < cols.size()) col = cols[i];
      else col = columnOfType(compiled.columns[i].name, "VARCHAR2(4000)");
      col.sqlName = sql::quoteSqliteName(col.name);
      rs.columns.push_back(col);
    }
    // The view's query under the column names the dictionary knows.
    std::string cte = "(WITH osim_w(";
    for (size_t i = 0; i < rs.columns.size(); ++i) {
      if (i) cte += ", ";
      cte += rs.columns[i].sqlName;
    }
    cte += ") AS (" + compiled.sql + ") SELECT * FROM osim_w)";
    rs.sql = cte;
    return rs;
  }
  if (o->type == kObjSequence) return std::nullopt;
  return std::nullopt;
}

namespace {
// A value as a SQLite literal in the encoding of Catalog.h.
std::string literalOf(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case Value::Kind::Null: return "NULL";
    case Value::Kind::Integer: return std::to_string(v.i);
    case Value::Kind::Real: std::snprintf(buf, sizeof buf, "%.17g", v.d); return buf;
    case Value::Kind::Date:
      std::snprintf(buf, sizeof buf, "%.17g", sql::dateToJulian(v.date));
      return buf;
    case Value::Kind::Bytes: {
      std::string hex = "X'";
      for (unsigned char ch : v.s) {
        std::snprintf(buf, sizeof buf, "%02X", ch);
        hex += buf;
      }
      return hex + "'";
    }
    case Value::Kind::Text: break;
  }
  return v.s.empty() ? "NULL" : sqlLiteral(v.s);
}
}  // namespace

// name@link: the session user's link of that name, else the public one; the rows are read on
// the linked database as the link's user and carried into the statement as values.
std::optional<sql::RowSource> CatalogImpl::remoteTable(const std::string& schema,
                                                       const std::string& name,
                                                       const std::string& dblink) {
  std::string user, password, host;
  bool found = false;
  {
    Stmt q(c_, "SELECT USERNAME, PASSWORD, HOST FROM OSIM_DBLINK WHERE OWNER IN (?, 1) AND "
               "(NAME = ? OR NAME LIKE ? || '.%') ORDER BY OWNER = 1, NAME <> ? LIMIT 1");
    q.bind(1, s_.userNo).bind(2, dblink).bind(3, dblink).bind(4, dblink);
    if (q.step()) {
      found = true;
      user = q.isNull(0) ? s_.user : q.text(0);
      password = q.isNull(1) ? "" : q.text(1);
      host = q.isNull(2) ? "" : q.text(2);
    }
  }
  if (!found) oraFail(2019);
  const std::string target = (schema.empty() ? "" : sqlIdent(schema) + ".") + sqlIdent(name);
  std::optional<RemoteRows> remote = s_.readRemote(host, user, password, target);
  if (!remote) return std::nullopt;
  sql::RowSource out;
  out.owner = schema.empty() ? user : schema;
  out.name = name;
  out.objectType = "TABLE";
  out.updatable = false;
  std::string names;
  for (size_t i = 0; i < remote->columns.size(); ++i) {
    const ColumnDesc& d = remote->columns[i];
    sql::CatalogColumn col;
    col.name = d.name;
    col.sqlName = "r" + std::to_string(i);
    col.type = d.type;
    col.size = d.size;
    col.precision = d.precision;
    col.scale = d.scale;
    col.nullable = d.nullable;
    out.columns.push_back(col);
  }
  std::string rows;
  for (const std::vector<Value>& row : remote->rows) {
    std::string sel;
    for (size_t i = 0; i < row.size(); ++i)
      sel += (i ? ", " : "") + literalOf(row[i]) + " AS r" + std::to_string(i);
    rows += (rows.empty() ? "SELECT " : " UNION ALL SELECT ") + sel;
  }
  if (rows.empty()) {
    std::string sel;
    for (size_t i = 0; i < out.columns.size(); ++i) sel += (i ? ", " : "") + std::string("NULL AS r") + std::to_string(i);
    rows = "SELECT " + (sel.empty() ? std::string("NULL AS r0") : sel) + " WHERE 0";
  }
  out.sql = "(" + rows + ")";
  return out;
}

std::optional<sql::RowSource> CatalogImpl::table(const std::string& schema,
                                                 const std::string& name,
                                                 const std::string& dblink) {
  if (!dblink.empty()) return remoteTable(schema, name, dblink);
  // A user table resolves the same way until the dictionary changes (every such change moves
  // the file's change counter, read at the start of each call).
  const bool cacheable = s_.ddlSerial >= 0;
  std::string key;
  if (cacheable) {
    key = definer_ + '\x01' + s_.user + '\x01' + schema + '\x01' + name;
    auto hit = s_.sourceCache.find(key);
    if (hit != s_.sourceCache.end() && hit->second.serial == s_.ddlSerial) {
      touched.insert(touched.end(), hit->second.touched.begin(), hit->second.touched.end());
      return hit->second.source;
    }
  }
  const size_t touchedBefore = touched.size();
  resolvedUserTable_ = false;
  std::optional<sql::RowSource> found;
  if (!schema.empty()) found = userObject(schema, name, 0);
  else if (!(found = userObject(definer_.empty() ? s_.user : definer_, name, 0))) found = userObject("PUBLIC", name, 0);
  if (cacheable && found && resolvedUserTable_) {
    if (s_.sourceCache.size() > 2000) s_.sourceCache.clear();
    auto& slot = s_.sourceCache[key];
    slot.serial = s_.ddlSerial;
    slot.source = *found;
    slot.touched.assign(touched.begin() + static_cast<long>(touchedBefore), touched.end());
  }
  return found;
}

std::optional<sql::SequenceRef> CatalogImpl::sequence(const std::string& schema,
                                                      const std::string& name) {
  std::string owner = schema.empty() ? s_.user : schema;
  int64_t ownerNo = userNumber(c_, owner);
  if (ownerNo < 0) return std::nullopt;
  Stmt q(c_, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 6");
  q.bind(1, ownerNo).bind(2, name);
  if (!q.step()) {
    if (schema.empty()) {
      // A public synonym naming a sequence.
      Stmt p(c_, "SELECT Y.TARGET_OWNER, Y.TARGET_NAME FROM OSIM_OBJ O JOIN OSIM_SYNONYM Y "
                 "ON Y.OBJ = O.OBJ WHERE O.OWNER = 1 AND O.NAME = ? AND O.TYPE = 5");
      p.bind(1, name);
      if (p.step()) return sequence(p.text(0), p.text(1));
    }
    return std::nullopt;
  }
  return sql::SequenceRef{owner, name};
}

std::optional<sql::FunctionRef> CatalogImpl::function(const std::vector<std::string>& parts) {
  return s_.plsqlFunction(parts);
}

// Registers the dictionary views, built-in packages and their public synonyms as SYS objects.
void registerFixedObjects(sqlite3* c, bool oracle7) {
  Stmt obj(c, "INSERT INTO OSIM_OBJ(OBJ, OWNER, NAME, TYPE, CTIME, MTIME, STIME, STATUS, FIXED) "
              "VALUES(?, ?, ?, ?, osim_now(), osim_now(), osim_now(), 1, ?)");
  Stmt syn(c, "INSERT INTO OSIM_SYNONYM(OBJ, TARGET_OWNER, TARGET_NAME) VALUES(?, 'SYS', ?)");
  Stmt col(c, "INSERT INTO OSIM_COL(OBJ, COLNO, NAME, TYPE, LENGTH, PRECISION, SCALE, NULLABLE) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  Stmt grant(c, "INSERT INTO OSIM_OBJGRANT(OBJ, GRANTOR, GRANTEE, PRIVILEGE) VALUES(?, 0, 1, ?)");
  int64_t next = 1;
  auto add = [&](int64_t owner, const std::string& name, int type, bool fixed) {
    int64_t id = next++;
    obj.reset();
    obj.bind(1, id).bind(2, owner).bind(3, name).bind(4, type).bind(5, fixed ? 1 : 0).exec();
    return id;
  };
  auto addSynonym = [&](const std::string& name, const std::string& target) {
    int64_t id = add(1, name, kObjSynonym, false);
    syn.reset();
    syn.bind(1, id).bind(2, target).exec();
  };
  for (const auto& view : dictionaryViewNames()) {
    bool isV = view.rfind("V$", 0) == 0;
    std::string objName = isV ? "V_$" + view.substr(2) : view;
    bool isTable = view == "DUAL" || view == "OBJ$" || view == "USER$" || view == "PROPS$" || view.rfind("X$", 0) == 0;
    int64_t id = add(0, objName, isTable ? kObjTable : kObjView, true);
    if (isTable)
      Stmt(c, "INSERT INTO OSIM_TAB(OBJ, TABLESPACE) VALUES(" + std::to_string(id) + ", 'SYSTEM')").exec();
    int colNo = 1;
    for (auto& cc : dictionaryColumns(view, oracle7)) {
      const char* tn = "VARCHAR2";
      int len = cc.size;
      switch (cc.type) {
        case OraType::Number: tn = cc.isFloat ? "FLOAT" : "NUMBER"; len = 22; break;
        case OraType::Date: tn = "DATE"; len = 7; break;
        case OraType::Long: tn = "LONG"; break;
        case OraType::Raw: tn = "RAW"; break;
        case OraType::Char: tn = "CHAR"; break;
        default: break;
      }
      col.reset();
      col.bind(1, id).bind(2, colNo++).bind(3, cc.name).bind(4, tn).bind(5, len);
      if (cc.type == OraType::Number && cc.precision > 0) col.bind(6, cc.precision); else col.bindNull(6);
      if (cc.type == OraType::Number && cc.precision > 0) col.bind(7, cc.scale); else col.bindNull(7);
      col.bind(8, cc.nullable ? 1 : 0).exec();
    }
    if (view == "OBJ$" || view == "USER$" || view == "PROPS$" || view.rfind("X$", 0) == 0) continue;
    if (!isTable) {
      // The text a dictionary view shows in ALL_VIEWS: its columns over the fixed table.
      std::string text = "select ";
      bool first = true;
      for (auto& cc : dictionaryColumns(view, oracle7)) {
        text += (first ? "" : ", ") + cc.name;
        first = false;
      }
      std::string lower;
      for (char ch : view) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      text += isV ? " from " + lower : " from sys.x_$" + lower.substr(lower.find('_') + 1);
      Stmt vt(c, "INSERT INTO OSIM_VIEW(OBJ, TEXT) VALUES(?, ?)");
      vt.bind(1, id).bind(2, text).exec();
    }
    addSynonym(view, objName);
    // As on a real server: the user views, DUAL and V$VERSION are granted to PUBLIC (a revoke
    // makes V$VERSION deniable again).
    if (view.rfind("ALL_", 0) == 0 || view.rfind("USER_", 0) == 0 || view == "DUAL" || view == "V$VERSION") {
      grant.reset();
      grant.bind(1, id).bind(2, "SELECT").exec();
    }
  }
  // Built-in packages: their declarations in the source table, as the server keeps them.
  struct Pkg { const char* name; bool pub; const char* header; };
  const Pkg pkgs[] = {
      {"STANDARD", false, "package STANDARD is\n  -- types and functions of the language\nend STANDARD;"},
      {"DBMS_OUTPUT", true,
       "package dbms_output as\n  type chararr is table of varchar2(255) index by binary_integer;\n"
       "  procedure enable (buffer_size in integer default 20000);\n"
       "  procedure disable;\n  procedure put(a varchar2);\n  procedure put_line(a varchar2);\n"
       "  procedure new_line;\n  procedure get_line(line out varchar2, status out integer);\n"
       "  procedure get_lines(lines out chararr, numlines in out integer);\nend;"},
      {"DBMS_TRANSACTION", true,
       "package dbms_transaction is\n  function local_transaction_id(create_transaction boolean := FALSE)\n"
       "    return varchar2;\n  procedure read_only;\n  procedure read_write;\nend;"},
      {"DBMS_SYSTEM", false,
       "package dbms_system is\n  procedure set_sql_trace_in_session(sid number, serial# number,\n"
       "    sql_trace boolean);\nend;"},
      {"DBMS_LOCK", true, "package dbms_lock is\n  procedure sleep(seconds in number);\nend;"},
      {"DBMS_APPLICATION_INFO", true,
       "package dbms_application_info is\n  procedure set_module(module_name varchar2,\n"
       "    action_name varchar2);\nend;"},
  };
  Stmt src(c, "INSERT INTO OSIM_SOURCE(OBJ, LINE, TEXT) VALUES(?, ?, ?)");
  for (const auto& p : pkgs) {
    int64_t id = add(0, p.name, kObjPackage, true);
    std::string text = p.header;
    int line = 1;
    size_t start = 0;
    while (start <= text.size()) {
      auto nl = text.find('\n', start);
      std::string l = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start + 1);
      src.reset();
      src.bind(1, id).bind(2, line++).bind(3, l).exec();
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    if (p.pub) {
      grant.reset();
      grant.bind(1, id).bind(2, "EXECUTE").exec();
      addSynonym(p.name, p.name);
    }
  }
  Stmt(c, "UPDATE OSIM_COUNTER SET VALUE = MAX(VALUE, " + std::to_string(next + 100) +
              ") WHERE NAME = 'obj'").exec();
}

}  // namespace osim
