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

#include <map>
#include <optional>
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

// ---------------------------------------------------------------------------------------------
// ALL_ARGUMENTS: one row per argument of each procedure and function (a package's too), its
// composite types flattened below it (DATA_LEVEL), as the compiler records them.

struct ArgType {
  std::string dataType, plsType, charset, typeOwner, typeName, typeSubname;
  std::optional<int> length, precision, scale, radix;
  std::vector<std::pair<std::string, ArgType>> children;  // record fields; a table's element (no name)
};

std::string upper(std::string v) {
  for (auto& ch : v) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return v;
}

// An anchored type (%TYPE, a %ROWTYPE's field) is the column's, lengths included.
ArgType columnArgType(const CatalogColumn& c) {
  ArgType t;
  t.length = c.size;
  switch (c.type) {
    case OraType::Number:
      t.dataType = c.isFloat ? "FLOAT" : "NUMBER";
      t.radix = 10;
      if (c.precision > 0) t.precision = c.precision;
      if (c.precision > 0 && !c.isFloat) t.scale = c.scale;
      break;
    case OraType::Varchar2: t.dataType = c.nchar ? "NVARCHAR2" : "VARCHAR2"; break;
    case OraType::Char: t.dataType = c.nchar ? "NCHAR" : "CHAR"; break;
    case OraType::Raw: t.dataType = "RAW"; break;
    case OraType::Long: t.dataType = "LONG"; break;
    case OraType::LongRaw: t.dataType = "LONG RAW"; break;
    case OraType::Date: t.dataType = "DATE"; break;
    case OraType::Rowid: t.dataType = "ROWID"; break;
    case OraType::Clob: t.dataType = "CLOB"; break;
    case OraType::Blob: t.dataType = "BLOB"; break;
    case OraType::Bfile: t.dataType = "BFILE"; break;
  }
  t.plsType = t.dataType;
  if (c.type == OraType::Varchar2 || c.type == OraType::Char || c.type == OraType::Long || c.type == OraType::Clob)
    t.charset = c.nchar ? "NCHAR_CS" : "CHAR_CS";
  return t;
}

class ArgumentWriter {
public:
  // S is null for the server's own packages (no %TYPE to resolve there).
  ArgumentWriter(sqlite3* c, SessionCore* s, int64_t obj, const std::string& owner, const CreateUnitStmt& unit,
                 const std::string& text)
      : c_(c), s_(s), obj_(obj), owner_(owner), unit_(unit), text_(text),
        ins_(c, "INSERT INTO OSIM_ARGUMENT(OBJ, SUBPROGRAM, OBJECT_NAME, PACKAGE_NAME, OVERLOAD, "
                     "ARGUMENT_NAME, POSITION, SEQUENCE, DATA_LEVEL, DATA_TYPE, DEFAULT_VALUE, DEFAULT_LENGTH, "
                     "IN_OUT, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, RADIX, CHARACTER_SET_NAME, TYPE_OWNER, "
                     "TYPE_NAME, TYPE_SUBNAME, TYPE_LINK, PLS_TYPE) "
                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)") {
    if (s_) cat_.emplace(*s_, c);
  }

  void write() {
    if (unit_.unitType == "PROCEDURE" || unit_.unitType == "FUNCTION") {
      subprogram(unit_.name, "", "", unit_.params, unit_.unitType == "FUNCTION" ? &unit_.returnType : nullptr);
      return;
    }
    // A package declaration: its subprograms, overloads numbered in the order of the source.
    std::map<std::string, int> count, seen;
    for (auto& d : unit_.decls)
      if (d.kind == PlDecl::Kind::Procedure || d.kind == PlDecl::Kind::Function) ++count[d.name];
    for (auto& d : unit_.decls) {
      if (d.kind != PlDecl::Kind::Procedure && d.kind != PlDecl::Kind::Function) continue;
      std::string overload = count[d.name] > 1 ? std::to_string(++seen[d.name]) : std::string();
      subprogram(d.name, unit_.name, overload, d.params, d.kind == PlDecl::Kind::Function ? &d.type : nullptr);
    }
  }

private:
  struct Row {
    std::string name, inOut = "IN";
    int position = 1, level = 0;
    ArgType type;
    bool noArguments = false;
    std::optional<std::string> defaultText;
  };

  void subprogram(const std::string& name, const std::string& package, const std::string& overload,
                  const std::vector<PlParam>& params, const TypeSpec* returns) {
    ++sub_;
    int sequence = 0;
    auto put = [&](auto& self, const Row& r) -> void {
      ins_.reset();
      ins_.bind(1, obj_).bind(2, sub_).bind(3, name);
      bindText(4, package);
      bindText(5, overload);
      bindText(6, r.name);
      ins_.bind(7, r.position).bind(8, r.noArguments ? 0 : ++sequence).bind(9, r.level);
      bindText(10, r.type.dataType);
      if (r.defaultText) ins_.bind(11, *r.defaultText).bind(12, static_cast<int>(r.defaultText->size()));
      else ins_.bindNull(11).bindNull(12);
      ins_.bind(13, r.inOut);
      bindInt(14, r.type.length);
      bindInt(15, r.type.precision);
      bindInt(16, r.type.scale);
      bindInt(17, r.type.radix);
      bindText(18, r.type.charset);
      bindText(19, r.type.typeOwner);
      bindText(20, r.type.typeName);
      bindText(21, r.type.typeSubname);
      bindText(22, r.type.plsType);
      ins_.exec();
      int position = 0;
      for (auto& [childName, childType] : r.type.children) {
        Row c;
        c.name = childName;
        c.inOut = r.inOut;
        c.position = ++position;
        c.level = r.level + 1;
        c.type = childType;
        self(self, c);
      }
    };
    if (returns) {
      Row r;
      r.position = 0;
      r.inOut = "OUT";
      r.type = describe(*returns, 0);
      put(put, r);
    } else if (params.empty()) {
      // A procedure without arguments still has its one row, with no name and no type.
      Row r;
      r.noArguments = true;
      put(put, r);
    }
    int position = 0;
    for (auto& p : params) {
      Row r;
      r.name = p.name;
      r.position = ++position;
      r.inOut = p.mode == PlParam::Mode::In ? "IN" : p.mode == PlParam::Mode::Out ? "OUT" : "IN/OUT";
      r.type = describe(p.type, 0);
      if (p.defaultValue && p.defaultEnd > p.defaultBegin && static_cast<size_t>(p.defaultEnd) <= text_.size()) {
        std::string d = text_.substr(static_cast<size_t>(p.defaultBegin), static_cast<size_t>(p.defaultEnd - p.defaultBegin));
        while (!d.empty() && std::isspace(static_cast<unsigned char>(d.back()))) d.pop_back();
        r.defaultText = d;
      }
      put(put, r);
    }
  }

  void bindText(int i, const std::string& v) {
    if (v.empty()) ins_.bindNull(i);
    else ins_.bind(i, v);
  }
  void bindInt(int i, const std::optional<int>& v) {
    if (v) ins_.bind(i, *v);
    else ins_.bindNull(i);
  }

  // A type declared in this package or in another one (PKG.T).
  const PlDecl* typeDecl(const std::vector<std::string>& parts, std::string& pkgOwner, std::string& pkg) {
    std::string name = parts.back();
    if (parts.size() == 1 || (parts.size() == 2 && parts[0] == unit_.name && unit_.unitType == "PACKAGE")) {
      if (unit_.unitType != "PACKAGE") return nullptr;
      pkgOwner = owner_;
      pkg = unit_.name;
      for (auto& d : unit_.decls)
        if (d.name == name && (d.kind == PlDecl::Kind::RecordType || d.kind == PlDecl::Kind::TableType ||
                               d.kind == PlDecl::Kind::Subtype || d.kind == PlDecl::Kind::Variable ||
                               d.kind == PlDecl::Kind::Constant))
          return &d;
      return nullptr;
    }
    pkgOwner = parts.size() >= 3 ? parts[parts.size() - 3] : owner_;
    pkg = parts[parts.size() - 2];
    const std::string key = pkgOwner + "." + pkg;
    auto it = others_.find(key);
    if (it == others_.end()) {
      std::string source;
      Stmt q(c_, "SELECT S.TEXT FROM OSIM_SOURCE S JOIN OSIM_OBJ O ON O.OBJ = S.OBJ JOIN OSIM_USER U "
                      "ON U.USERNO = O.OWNER WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE = 9 ORDER BY S.LINE");
      q.bind(1, pkgOwner).bind(2, pkg);
      while (q.step()) source += q.text(0);
      StatementPtr parsed;
      if (!source.empty()) {
        try {
          parsed = parseStatement("CREATE " + source);
        } catch (const OraError&) {
        }
      }
      it = others_.emplace(key, std::move(parsed)).first;
    }
    auto* other = dynamic_cast<const CreateUnitStmt*>(it->second.get());
    if (!other) return nullptr;
    for (auto& d : other->decls)
      if (d.name == name && d.kind != PlDecl::Kind::Procedure && d.kind != PlDecl::Kind::Function) return &d;
    return nullptr;
  }

  std::optional<CatalogColumn> anchoredColumn(const std::vector<std::string>& parts) {
    if (parts.size() < 2) return std::nullopt;
    std::string schema = parts.size() >= 3 ? parts[parts.size() - 3] : std::string();
    auto rs = table(schema, parts[parts.size() - 2]);
    if (!rs) return std::nullopt;
    for (auto& c : rs->columns)
      if (c.name == parts.back()) return c;
    return std::nullopt;
  }

  std::optional<RowSource> table(const std::string& schema, const std::string& name) {
    if (!cat_) return std::nullopt;
    try {
      // Unqualified names are the unit owner's.
      if (schema.empty() && owner_ != s_->user) {
        if (auto rs = cat_->table(owner_, name, "")) return rs;
      }
      return cat_->table(schema, name, "");
    } catch (const OraError&) {
      return std::nullopt;
    }
  }

  ArgType describe(const TypeSpec& t, int depth) {
    ArgType a;
    if (depth > 8) return a;
    if (t.anchor == TypeSpec::Anchor::Type) {
      if (auto c = anchoredColumn(t.anchorParts)) return columnArgType(*c);
      std::string pkgOwner, pkg;
      if (const PlDecl* d = typeDecl(t.anchorParts, pkgOwner, pkg)) return describe(d->type, depth + 1);
      return a;
    }
    if (t.anchor == TypeSpec::Anchor::RowType) {
      a.dataType = "PL/SQL RECORD";
      auto& parts = t.anchorParts;
      if (auto rs = table(parts.size() >= 2 ? parts[parts.size() - 2] : std::string(), parts.back()))
        for (auto& c : rs->columns) a.children.emplace_back(c.name, columnArgType(c));
      return a;
    }
    const std::string n = upper(t.name);
    auto number = [&](const char* type, std::optional<int> p, std::optional<int> sc) {
      a.dataType = type;
      a.radix = 10;
      a.precision = p;
      a.scale = sc;
    };
    auto text = [&](const char* type, const char* cs) {
      a.dataType = type;
      a.charset = cs;
      if (t.hasSize) a.length = t.size;
    };
    if (n == "NUMBER" || n == "DECIMAL" || n == "DEC" || n == "NUMERIC") {
      number("NUMBER", t.hasSize ? std::optional<int>(t.precision) : std::nullopt,
             t.hasSize ? std::optional<int>(t.scale) : std::nullopt);
    } else if (n == "INTEGER" || n == "INT" || n == "SMALLINT") {
      number("NUMBER", 38, 0);
    } else if (n == "FLOAT") {
      number("FLOAT", t.hasSize ? t.precision : 126, std::nullopt);
    } else if (n == "REAL") {
      number("FLOAT", 63, std::nullopt);
    } else if (n == "DOUBLE PRECISION") {
      number("FLOAT", 126, std::nullopt);
    } else if (n == "BINARY_INTEGER" || n == "PLS_INTEGER" || n == "NATURAL" || n == "NATURALN" ||
               n == "POSITIVE" || n == "POSITIVEN" || n == "SIGNTYPE") {
      a.dataType = "BINARY_INTEGER";
    } else if (n == "VARCHAR2" || n == "VARCHAR" || n == "STRING") {
      text("VARCHAR2", "CHAR_CS");
    } else if (n == "CHAR" || n == "CHARACTER") {
      text("CHAR", "CHAR_CS");
    } else if (n == "NVARCHAR2") {
      text("NVARCHAR2", "NCHAR_CS");
    } else if (n == "NCHAR") {
      text("NCHAR", "NCHAR_CS");
    } else if (n == "LONG" || n == "CLOB") {
      text(n == "LONG" ? "LONG" : "CLOB", "CHAR_CS");
    } else if (n == "NCLOB") {
      text("CLOB", "NCHAR_CS");
    } else if (n == "RAW") {
      text("RAW", "");
    } else if (n == "LONG RAW" || n == "DATE" || n == "ROWID" || n == "MLSLABEL" || n == "BLOB" || n == "BFILE") {
      a.dataType = n;
    } else if (n == "BOOLEAN") {
      a.dataType = "PL/SQL BOOLEAN";
    } else if (n == "SYS_REFCURSOR" || n == "REF CURSOR") {
      a.dataType = "REF CURSOR";
    } else {
      std::vector<std::string> parts;
      size_t start = 0;
      for (;;) {
        size_t dot = n.find('.', start);
        parts.push_back(n.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
      }
      std::string pkgOwner, pkg;
      const PlDecl* d = typeDecl(parts, pkgOwner, pkg);
      if (!d) return a;
      if (d->kind == PlDecl::Kind::Variable || d->kind == PlDecl::Kind::Constant) return a;
      if (d->kind == PlDecl::Kind::Subtype && d->type.name != "REF CURSOR") {
        a = describe(d->type, depth + 1);
        a.plsType = d->name;
        return a;
      }
      a.typeOwner = pkgOwner;
      a.typeName = pkg;
      a.typeSubname = d->name;
      if (d->kind == PlDecl::Kind::RecordType) {
        a.dataType = "PL/SQL RECORD";
        for (auto& [field, ft] : d->fields) a.children.emplace_back(field, describe(ft, depth + 1));
      } else if (d->kind == PlDecl::Kind::TableType) {
        a.dataType = "PL/SQL TABLE";
        a.children.emplace_back(std::string(), describe(d->type, depth + 1));
      } else {
        a.dataType = "REF CURSOR";
      }
      return a;
    }
    // What the source named, where it differs from the stored type (INTEGER, PLS_INTEGER, ...).
    a.plsType = n == "INT" ? "INTEGER" : n == "DEC" ? "DECIMAL" : n == "CHARACTER" ? "CHAR"
              : n == "STRING" ? "VARCHAR2" : n == "SYS_REFCURSOR" ? "" : n == "NCLOB" ? "CLOB" : n;
    return a;
  }

  sqlite3* c_;
  SessionCore* s_;
  std::optional<CatalogImpl> cat_;
  int64_t obj_;
  std::string owner_;
  const CreateUnitStmt& unit_;
  const std::string& text_;
  Stmt ins_;
  int sub_ = 0;
  std::map<std::string, StatementPtr> others_;
};

// Compiles the unit OBJ from its source: errors, dependencies and status. Returns the number
// of errors.
int compileUnit(SessionCore& s, int64_t obj, const std::string& source) {
  sqlite3* c = s.conn;
  const std::string o = std::to_string(obj);
  execSql(c, "DELETE FROM OSIM_ERROR WHERE OBJ = " + o + "; DELETE FROM OSIM_DEPENDENCY WHERE OBJ = " + o +
                 "; DELETE FROM OSIM_ARGUMENT WHERE OBJ = " + o);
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
  StatementPtr st;
  CreateUnitStmt* unit = nullptr;
  try {
    st = parseStatement(text);
    unit = dynamic_cast<CreateUnitStmt*>(st.get());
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
  // Only a unit that compiles has arguments to show.
  if (unit && errors.empty() &&
      (unit->unitType == "PROCEDURE" || unit->unitType == "FUNCTION" || unit->unitType == "PACKAGE"))
    ArgumentWriter(c, &s, obj, owner, *unit, text).write();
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

// The server's own packages have their declarations only as source: their arguments are
// written from it once, when the file is made. A file of an older version gets those of its
// valid units too (%TYPE needs a session to resolve: those types are left unknown until the
// unit compiles again).
void describeStoredUnits(sqlite3* c, bool fixedOnly) {
  std::vector<std::pair<int64_t, std::string>> packages;
  {
    Stmt q(c, std::string("SELECT O.OBJ, U.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE ") +
                  (fixedOnly ? "O.FIXED = 1 AND O.TYPE = 9" : "O.TYPE IN (7, 8, 9) AND O.STATUS = 1") +
                  " AND NOT EXISTS (SELECT 1 FROM OSIM_ARGUMENT A WHERE A.OBJ = O.OBJ)");
    while (q.step()) packages.emplace_back(q.i64(0), q.text(1));
  }
  for (auto& [obj, owner] : packages) {
    std::string source;
    Stmt q(c, "SELECT TEXT FROM OSIM_SOURCE WHERE OBJ = ? ORDER BY LINE");
    q.bind(1, obj);
    while (q.step()) source += q.text(0);
    const std::string text = "CREATE " + source;
    try {
      StatementPtr st = parseStatement(text);
      if (auto* unit = dynamic_cast<CreateUnitStmt*>(st.get()))
        ArgumentWriter(c, nullptr, obj, owner, *unit, text).write();
    } catch (const OraError&) {
    }
  }
}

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
