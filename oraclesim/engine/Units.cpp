// Stored program units: CREATE [OR REPLACE] PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER,
// ALTER ... COMPILE, their source (ALL_SOURCE), compilation errors (ALL_ERRORS), the tables
// they use (ALL_DEPENDENCIES) and the invalidation when one of those goes away.
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "plsql/Checker.h"
#include "sql/Lexer.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <set>

namespace osim {

void invalidateDependents(sqlite3* c, const std::string& owner, const std::string& name, int64_t except = 0);

namespace {

using namespace sql;

struct TableUse {
  std::string schema, name;
  int offset;
};

void usesOfQuery(const Query* q, std::vector<TableUse>& out);

void usesOfExpr(const Expr* e, std::vector<TableUse>& out) {
  if (!e) return;
  if (e->subquery) usesOfQuery(e->subquery.get(), out);
  for (auto& a : e->args) usesOfExpr(a.get(), out);
}

void usesOfQuery(const Query* q, std::vector<TableUse>& out) {
  if (!q) return;
  if (q->core) {
    for (auto& t : q->core->from) {
      if (t.subquery) usesOfQuery(t.subquery.get(), out);
      else if (!t.name.empty() && t.dblink.empty()) out.push_back({t.schema, t.name, t.offset});
    }
    usesOfExpr(q->core->where.get(), out);
  }
  usesOfQuery(q->left.get(), out);
  usesOfQuery(q->right.get(), out);
}

void usesOfStatement(const sql::Statement* s, std::vector<TableUse>& out) {
  if (!s) return;
  switch (s->kind) {
    case StmtKind::Select: usesOfQuery(static_cast<const SelectStmt*>(s)->query.get(), out); break;
    case StmtKind::Insert: {
      auto* i = static_cast<const InsertStmt*>(s);
      out.push_back({i->table.schema, i->table.name, i->table.offset});
      usesOfQuery(i->query.get(), out);
      break;
    }
    case StmtKind::Update: {
      auto* u = static_cast<const UpdateStmt*>(s);
      out.push_back({u->table.schema, u->table.name, u->table.offset});
      usesOfExpr(u->where.get(), out);
      break;
    }
    case StmtKind::Delete: {
      auto* d = static_cast<const DeleteStmt*>(s);
      out.push_back({d->table.schema, d->table.name, d->table.offset});
      usesOfExpr(d->where.get(), out);
      break;
    }
    default: break;
  }
}

void usesOfBlock(const PlBlock* b, std::vector<TableUse>& out);

void usesOfList(const PlStmtList& list, std::vector<TableUse>& out) {
  for (auto& st : list) {
    usesOfStatement(st->sql.get(), out);
    usesOfQuery(st->query.get(), out);
    usesOfList(st->body, out);
    for (auto& br : st->branches) usesOfList(br, out);
    usesOfList(st->elseBranch, out);
    if (st->block) usesOfBlock(st->block.get(), out);
  }
}

void usesOfDecls(const std::vector<PlDecl>& decls, std::vector<TableUse>& out) {
  for (auto& d : decls) {
    usesOfQuery(d.query.get(), out);
    if (d.body) usesOfBlock(d.body.get(), out);
  }
}

void usesOfBlock(const PlBlock* b, std::vector<TableUse>& out) {
  if (!b) return;
  usesOfDecls(b->decls, out);
  usesOfList(b->body, out);
  for (auto& h : b->handlers) usesOfList(h.body, out);
}

int unitType(const std::string& t) {
  if (t == "PROCEDURE") return kObjProcedure;
  if (t == "FUNCTION") return kObjFunction;
  if (t == "PACKAGE") return kObjPackage;
  if (t == "PACKAGE BODY") return kObjPackageBody;
  if (t == "TRIGGER") return kObjTrigger;
  if (t == "TYPE") return kObjType;
  if (t == "TYPE BODY") return kObjTypeBody;
  return 0;
}

// Compiles the unit OBJ from its source: errors, dependencies and status. Returns the number
// of errors.
int compileUnit(SessionCore& s, int64_t obj, const std::string& source) {
  sqlite3* c = s.conn;
  const std::string o = std::to_string(obj);
  execSql(c, "DELETE FROM OSIM_ERROR WHERE OBJ = " + o + "; DELETE FROM OSIM_DEPENDENCY WHERE OBJ = " + o);
  std::vector<CompileError> errors;
  std::vector<TableUse> uses;
  std::vector<PlReference> refs;
  const std::string text = "CREATE " + source;
  const std::string owner =
      queryText(c, "SELECT U.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.OBJ = " + o);
  // Where ALL_ERRORS counts from: the stored source, or a trigger's PL/SQL block.
  auto place = [&](int offset, int base, CompileError& ce) {
    if (base > 0 && offset >= base) {
      lineColumn(text.substr(static_cast<size_t>(base)), offset - base, ce.line, ce.position);
      return;
    }
    lineColumn(text, offset, ce.line, ce.position);
    if (ce.line == 1) ce.position = std::max(1, ce.position - 7);
  };
  try {
    StatementPtr st = parseStatement(text);
    auto* unit = dynamic_cast<CreateUnitStmt*>(st.get());
    if (unit) {
      errors = unit->errors;
      usesOfBlock(unit->body.get(), uses);
      usesOfDecls(unit->decls, uses);
      if (errors.empty()) {
        PlCheck check = checkUnit(s, *unit, owner, text, obj);
        const int base = unit->unitType == "TRIGGER" ? unit->bodyOffset : 0;
        for (auto& e : check.errors) {
          CompileError ce;
          place(e.offset, base, ce);
          ce.text = e.text;
          errors.push_back(ce);
        }
        refs = check.refs;
      }
      refs.push_back({"SYS", "STANDARD", "PACKAGE"});
    }
  } catch (const OraError& e) {
    CompileError ce;
    place(e.parseOffset, 0, ce);
    std::string msg = e.what();
    auto pls = msg.find("PLS-");
    ce.text = pls != std::string::npos ? msg.substr(pls) : msg;
    errors.push_back(ce);
  }
  // What it uses; a table that is not there yet is remembered, so the unit is found again when
  // the table appears.
  std::set<std::pair<std::string, std::string>> seen;
  Stmt dep(c, "INSERT INTO OSIM_DEPENDENCY(OBJ, REF_OWNER, REF_NAME, REF_TYPE) VALUES(?, ?, ?, ?)");
  for (auto& r : refs) {
    if (!seen.insert({r.owner, r.name}).second) continue;
    dep.reset();
    dep.bind(1, obj).bind(2, r.owner).bind(3, r.name).bind(4, r.type).exec();
  }
  CatalogImpl cat(s, c);
  for (auto& u : uses) {
    std::optional<RowSource> rs;
    try {
      rs = cat.table(u.schema, u.name, "");
    } catch (const OraError&) {
    }
    std::string rowner = rs ? rs->owner : (u.schema.empty() ? owner : u.schema);
    std::string rname = rs ? rs->name : u.name;
    if (!seen.insert({rowner, rname}).second) continue;
    dep.reset();
    dep.bind(1, obj).bind(2, rowner).bind(3, rname).bind(4, rs ? rs->objectType : std::string("NON-EXISTENT")).exec();
  }
  Stmt err(c, "INSERT INTO OSIM_ERROR(OBJ, SEQUENCE, LINE, POSITION, TEXT) VALUES(?, ?, ?, ?, ?)");
  int seq = 0;
  for (auto& e : errors) {
    err.reset();
    err.bind(1, obj).bind(2, ++seq).bind(3, e.line).bind(4, e.position).bind(5, e.text).exec();
  }
  execSql(c, "UPDATE OSIM_OBJ SET STATUS = " + std::string(errors.empty() ? "1" : "5") +
                 ", MTIME = osim_now(), STIME = osim_now() WHERE OBJ = " + o +
                 "; INSERT INTO OSIM_COUNTER(NAME, VALUE) VALUES('compile:" + o +
                 "', 1) ON CONFLICT(NAME) DO UPDATE SET VALUE = VALUE + 1");
  return static_cast<int>(errors.size());
}

void storeSource(sqlite3* c, int64_t obj, const std::string& source) {
  execSql(c, "DELETE FROM OSIM_SOURCE WHERE OBJ = " + std::to_string(obj));
  Stmt src(c, "INSERT INTO OSIM_SOURCE(OBJ, LINE, TEXT) VALUES(?, ?, ?)");
  int line = 1;
  size_t start = 0;
  while (start < source.size() || line == 1) {
    auto nl = source.find('\n', start);
    std::string l = source.substr(start, nl == std::string::npos ? std::string::npos : nl - start + 1);
    src.reset();
    src.bind(1, obj).bind(2, line++).bind(3, l).exec();
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

}  // namespace

uint64_t createUnit(SessionCore& s, const CreateUnitStmt& st, int& warning) {
  sqlite3* c = s.conn;
  const int type = unitType(st.unitType);
  if (!type) oraFail(3001);
  const bool own = st.schema.empty() || st.schema == s.user;
  int64_t owner = own ? s.userNo : userNumber(c, st.schema);
  if (owner < 0) oraFail(1918, {st.schema});
  const char* ownPriv = type == kObjTrigger ? "CREATE TRIGGER" : type >= kObjType ? "CREATE TYPE" : "CREATE PROCEDURE";
  const char* anyPriv = type == kObjTrigger ? "CREATE ANY TRIGGER" : type >= kObjType ? "CREATE ANY TYPE" : "CREATE ANY PROCEDURE";
  if (s.userNo != 0 && !s.hasPriv(own ? ownPriv : anyPriv)) oraFail(1031);
  WriteTxn w(c);
  int64_t obj = 0;
  {
    Stmt f(c, "SELECT OBJ, TYPE FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE NOT IN (1, 11, 12, 14)");
    if (type == kObjPackageBody || type == kObjTrigger || type == kObjTypeBody)
      f = Stmt(c, "SELECT OBJ, TYPE FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = " + std::to_string(type));
    f.bind(1, owner).bind(2, st.name);
    if (f.step()) {
      if (!st.orReplace || f.integer(1) != type) oraFail(955);
      obj = f.i64(0);
    }
  }
  if (!obj) {
    execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME = 'obj'");
    obj = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'obj'");
    Stmt ins(c, "INSERT INTO OSIM_OBJ(OBJ, OWNER, NAME, TYPE, CTIME, MTIME, STIME, STATUS) "
                "VALUES(?, ?, ?, ?, osim_now(), osim_now(), osim_now(), 1)");
    ins.bind(1, obj).bind(2, owner).bind(3, st.name).bind(4, type).exec();
  }
  storeSource(c, obj, st.source);
  int errors = compileUnit(s, obj, st.source);
  if (type == kObjTrigger) {
    // What ALL_TRIGGERS shows: timing, events, the table, the WHEN clause and the body.
    std::string tOwner = st.tableSchema.empty() ? (st.schema.empty() ? s.user : st.schema) : st.tableSchema;
    int64_t tableObj = queryInt(c, "SELECT O.OBJ FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE U.NAME = " +
                                       sqlLiteral(tOwner) + " AND O.NAME = " + sqlLiteral(st.table) + " AND O.TYPE IN (2, 4)", 0);
    if (!tableObj) oraFail(942);
    std::string events;
    for (auto& e : st.events) events += (events.empty() ? "" : " OR ") + e;
    std::string ttype = st.timing + (st.forEachRow ? " EACH ROW" : " STATEMENT");
    std::string text = "CREATE " + st.source;
    std::string body = st.bodyOffset > 0 && static_cast<size_t>(st.bodyOffset) <= text.size() + 0
                           ? std::string() : std::string();
    // The body starts at DECLARE or BEGIN in the stored source.
    auto up = st.source;
    for (auto& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    size_t at = std::string::npos;
    for (const char* w : {"DECLARE", "BEGIN"}) {
      size_t p = up.find(w);
      if (p != std::string::npos && (at == std::string::npos || p < at)) at = p;
    }
    body = at == std::string::npos ? std::string() : st.source.substr(at);
    std::string description = at == std::string::npos ? st.source : st.source.substr(0, at);
    if (description.rfind("TRIGGER ", 0) == 0 || description.rfind("trigger ", 0) == 0) description = description.substr(8);
    std::string when;
    if (st.when && st.whenEnd > st.whenBegin) {
      // Offsets are in the statement text; the source starts at sourceOffset and lacks the
      // owner prefix of the name, which comes before the WHEN clause.
      const int removed = (st.end - st.sourceOffset) - static_cast<int>(st.source.size());
      int b = st.whenBegin - st.sourceOffset - removed, e = st.whenEnd - st.sourceOffset - removed;
      if (b >= 0 && e <= static_cast<int>(st.source.size())) when = st.source.substr(b, e - b);
    }
    Stmt tr(c, "INSERT OR REPLACE INTO OSIM_TRIGGER(OBJ, TABLE_OBJ, TRIGGER_TYPE, EVENT, REFERENCING, WHEN_CLAUSE, "
               "STATUS, DESCRIPTION, BODY) VALUES(?, ?, ?, ?, ?, ?, COALESCE((SELECT STATUS FROM OSIM_TRIGGER WHERE OBJ = ?), 'ENABLED'), ?, ?)");
    tr.bind(1, obj).bind(2, tableObj).bind(3, ttype).bind(4, events)
        .bind(5, "REFERENCING NEW AS " + st.referencingNew + " OLD AS " + st.referencingOld);
    if (when.empty()) tr.bindNull(6); else tr.bind(6, when);
    tr.bind(7, obj).bind(8, description).bind(9, body).exec();
  }
  if (type == kObjProcedure || type == kObjFunction || type == kObjPackage) {
    // What calls it must be compiled again (the body of a package depends on its declaration).
    invalidateDependents(c, queryText(c, "SELECT NAME FROM OSIM_USER WHERE USERNO = " + std::to_string(owner)),
                         st.name, obj);
  }
  if (type == kObjPackage) {
    // A new package declaration leaves its body to be compiled again.
    execSql(c, "UPDATE OSIM_OBJ SET STATUS = 5 WHERE OWNER = " + std::to_string(owner) + " AND NAME = " +
                   sqlLiteral(st.name) + " AND TYPE = 11");
  }
  w.commit();
  warning = errors ? 24344 : 0;
  return 0;
}

uint64_t alterCompile(SessionCore& s, const AlterCompileStmt& st, int& warning) {
  sqlite3* c = s.conn;
  std::string owner = st.schema.empty() ? s.user : st.schema;
  int64_t ownerNo = userNumber(c, owner);
  std::string type = st.objectType;
  if (type == "PACKAGE" && st.part == "BODY") type = "PACKAGE BODY";
  if (type == "VIEW") {
    // A view compiles by resolving its query again.
    Stmt f(c, "SELECT O.OBJ, V.TEXT FROM OSIM_OBJ O JOIN OSIM_VIEW V ON V.OBJ = O.OBJ WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 4");
    f.bind(1, ownerNo).bind(2, st.name);
    if (!f.step()) oraFail(4043, {st.name});
    int64_t obj = f.i64(0);
    std::string q = f.text(1);
    f.reset();
    if (ownerNo != s.userNo && s.userNo != 0 && !s.hasPriv("ALTER ANY TABLE")) oraFail(1031);
    bool ok = true;
    std::string error;
    try {
      // Resolved as the view itself, so its names are looked up in its owner's schema.
      CatalogImpl cat(s, c);
      try {
        if (!cat.table(owner, st.name, "")) oraFail(942);
      } catch (const OraError& e) {
        if (e.code == 4063 && !cat.viewError.empty()) throw OraError(4063, cat.viewError);
        throw;
      }
    } catch (const OraError& e) {
      ok = false;
      error = e.what();
    }
    WriteTxn w(c);
    const std::string o = std::to_string(obj);
    execSql(c, "UPDATE OSIM_OBJ SET STATUS = " + std::string(ok ? "1" : "5") + " WHERE OBJ = " + o +
                   "; DELETE FROM OSIM_ERROR WHERE OBJ = " + o);
    if (!ok) {
      Stmt err(c, "INSERT INTO OSIM_ERROR(OBJ, SEQUENCE, LINE, POSITION, TEXT) VALUES(?, 1, 0, 0, ?)");
      err.bind(1, obj).bind(2, error).exec();
    }
    w.commit();
    warning = ok ? 0 : 24344;
    return 0;
  }
  const int t = unitType(type);
  if (!t) oraFail(940);
  if (ownerNo != s.userNo && s.userNo != 0 && !s.hasPriv("ALTER ANY PROCEDURE")) oraFail(1031);
  std::vector<int> types{t};
  if (type == "PACKAGE" && st.part != "SPECIFICATION") types.push_back(kObjPackageBody);
  WriteTxn w(c);
  int errors = 0;
  bool found = false;
  for (int ty : types) {
    Stmt f(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = ?");
    f.bind(1, ownerNo).bind(2, st.name).bind(3, ty);
    if (!f.step()) continue;
    found = true;
    int64_t obj = f.i64(0);
    f.reset();
    std::string source;
    Stmt q(c, "SELECT TEXT FROM OSIM_SOURCE WHERE OBJ = ? ORDER BY LINE");
    q.bind(1, obj);
    while (q.step()) source += q.text(0);
    errors += compileUnit(s, obj, source);
  }
  if (!found) oraFail(4043, {st.name});
  w.commit();
  warning = errors ? 24344 : 0;
  return 0;
}

uint64_t alterTrigger(SessionCore& s, const AlterTriggerStmt& st) {
  sqlite3* c = s.conn;
  std::string owner = st.schema.empty() ? s.user : st.schema;
  int64_t obj = queryInt(c, "SELECT O.OBJ FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE U.NAME = " +
                                sqlLiteral(owner) + " AND O.NAME = " + sqlLiteral(st.name) + " AND O.TYPE = 12", 0);
  if (!obj) oraFail(4080, {st.name});
  if (owner != s.user && s.userNo != 0 && !s.hasPriv("ALTER ANY TRIGGER")) oraFail(1031);
  WriteTxn w(c);
  execSql(c, "UPDATE OSIM_TRIGGER SET STATUS = '" + std::string(st.enable ? "ENABLED" : "DISABLED") +
                 "' WHERE OBJ = " + std::to_string(obj));
  w.commit();
  return 0;
}

// Compiles an INVALID unit again before it is used, as the server does; true when it is VALID now.
bool recompileForUse(SessionCore& s, int64_t obj) {
  std::string source;
  {
    Stmt q(s.conn, "SELECT TEXT FROM OSIM_SOURCE WHERE OBJ = ? ORDER BY LINE");
    q.bind(1, obj);
    while (q.step()) source += q.text(0);
  }
  WriteTxn w(s.conn);
  int errors = compileUnit(s, obj, source);
  w.commit();
  return errors == 0;
}

// Objects using OWNER.NAME turn INVALID (something they use was dropped, replaced or changed),
// and so does everything that uses them in turn; EXCEPT (the object just compiled) stays.
void invalidateDependents(sqlite3* c, const std::string& owner, const std::string& name, int64_t except) {
  Stmt u(c, "WITH RECURSIVE dep(OBJ) AS ("
            "  SELECT OBJ FROM OSIM_DEPENDENCY WHERE REF_OWNER = ? AND REF_NAME = ?"
            "  UNION SELECT D.OBJ FROM dep JOIN OSIM_OBJ O ON O.OBJ = dep.OBJ JOIN OSIM_USER U ON U.USERNO = O.OWNER"
            "  JOIN OSIM_DEPENDENCY D ON D.REF_OWNER = U.NAME AND D.REF_NAME = O.NAME"
            "  WHERE O.TYPE NOT IN (11, 12)) "
            "UPDATE OSIM_OBJ SET STATUS = 5 WHERE OBJ IN (SELECT OBJ FROM dep) AND OBJ <> ?");
  u.bind(1, owner).bind(2, name).bind(3, except).exec();
}

}  // namespace osim
