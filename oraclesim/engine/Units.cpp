// Stored program units: CREATE [OR REPLACE] PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER,
// ALTER ... COMPILE, their source (ALL_SOURCE), compilation errors (ALL_ERRORS), the tables
// they use (ALL_DEPENDENCIES) and the invalidation when one of those goes away.
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "sql/Lexer.h"
#include "sql/Parser.h"

#include <set>

namespace osim {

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
  const std::string text = "CREATE " + source;
  try {
    StatementPtr st = parseStatement(text);
    auto* unit = dynamic_cast<CreateUnitStmt*>(st.get());
    if (unit) {
      errors = unit->errors;
      usesOfBlock(unit->body.get(), uses);
      usesOfDecls(unit->decls, uses);
    }
  } catch (const OraError& e) {
    CompileError ce;
    lineColumn(text, e.parseOffset, ce.line, ce.position);
    if (ce.line == 1) ce.position = std::max(1, ce.position - 7);
    std::string msg = e.what();
    auto pls = msg.find("PLS-");
    ce.text = pls != std::string::npos ? msg.substr(pls) : msg;
    errors.push_back(ce);
  }
  // Names the unit's SQL uses must exist and be visible to the owner.
  std::string owner = queryText(c, "SELECT U.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.OBJ = " + o);
  std::set<std::pair<std::string, std::string>> seen;
  CatalogImpl cat(s, c);
  for (auto& u : uses) {
    std::string schema = u.schema;
    if (!seen.insert({schema, u.name}).second) continue;
    std::optional<RowSource> rs;
    try {
      rs = cat.table(schema, u.name, "");
    } catch (const OraError&) {
    }
    if (!rs) {
      CompileError ce;
      lineColumn(text, u.offset, ce.line, ce.position);
      if (ce.line == 1) ce.position = std::max(1, ce.position - 7);
      ce.text = "PL/SQL: ORA-00942: table or view does not exist";
      errors.push_back(ce);
      // Remember what it needs, so it is found again when the table appears.
      Stmt dep(c, "INSERT INTO OSIM_DEPENDENCY(OBJ, REF_OWNER, REF_NAME, REF_TYPE) VALUES(?, ?, ?, 'NON-EXISTENT')");
      dep.bind(1, obj).bind(2, schema.empty() ? owner : schema).bind(3, u.name).exec();
      continue;
    }
    Stmt dep(c, "INSERT INTO OSIM_DEPENDENCY(OBJ, REF_OWNER, REF_NAME, REF_TYPE) VALUES(?, ?, ?, ?)");
    dep.bind(1, obj).bind(2, rs->owner).bind(3, rs->name).bind(4, rs->objectType).exec();
  }
  Stmt err(c, "INSERT INTO OSIM_ERROR(OBJ, SEQUENCE, LINE, POSITION, TEXT) VALUES(?, ?, ?, ?, ?)");
  int seq = 0;
  for (auto& e : errors) {
    err.reset();
    err.bind(1, obj).bind(2, ++seq).bind(3, e.line).bind(4, e.position).bind(5, e.text).exec();
  }
  execSql(c, "UPDATE OSIM_OBJ SET STATUS = " + std::string(errors.empty() ? "1" : "5") +
                 ", MTIME = osim_now(), STIME = osim_now() WHERE OBJ = " + o);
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
  if (type == kObjPackage) {
    // A new specification leaves its body to be compiled again.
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
    // Views compile by resolving their query.
    Stmt f(c, "SELECT OBJ FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 4");
    f.bind(1, ownerNo).bind(2, st.name);
    if (!f.step()) oraFail(4043, {st.name});
    warning = 0;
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

// Units using OWNER.NAME turn INVALID (a table or view they read was dropped or replaced).
void invalidateDependents(sqlite3* c, const std::string& owner, const std::string& name) {
  Stmt u(c, "UPDATE OSIM_OBJ SET STATUS = 5 WHERE OBJ IN (SELECT OBJ FROM OSIM_DEPENDENCY "
            "WHERE REF_OWNER = ? AND REF_NAME = ?)");
  u.bind(1, owner).bind(2, name).exec();
}

}  // namespace osim
