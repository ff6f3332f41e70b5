#include "plsql/Checker.h"

#include "catalog/Schema.h"
#include "catalog/Resolve.h"
#include "host/SessionHost.h"
#include "plsql/Interpreter.h"
#include "sql/Lexer.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace osim {

namespace {

// Units being compiled on this thread: a unit they reach again is not compiled once more.
thread_local std::set<int64_t> compiling;

using namespace sql;

// What the compiler knows of a value's type: enough to tell the conversions Oracle refuses.
enum class TC { Any, Num, Char, Date, Bool, Raw, Rowid, Record, Table, RefCursor };

struct PType {
  TC cls = TC::Any;
  ColumnDesc col;  // scalar as SQL sees it
  std::shared_ptr<std::vector<std::pair<std::string, PType>>> fields;  // Record
  std::shared_ptr<PType> elem;                                         // Table
};

PType scalarOf(OraType t, int size = 0, int precision = 0, int scale = 0) {
  PType p;
  p.col.type = t;
  p.col.size = size;
  p.col.precision = precision;
  p.col.scale = scale;
  switch (t) {
    case OraType::Number: p.cls = TC::Num; if (!p.col.size) p.col.size = 22; break;
    case OraType::Date: p.cls = TC::Date; p.col.size = 7; break;
    case OraType::Raw: case OraType::LongRaw: p.cls = TC::Raw; break;
    case OraType::Rowid: p.cls = TC::Rowid; break;
    default: p.cls = TC::Char; if (!p.col.size) p.col.size = 4000; break;
  }
  return p;
}
PType numType() { return scalarOf(OraType::Number, 22, 0, -127); }
PType charType() { return scalarOf(OraType::Varchar2, 4000); }
PType dateType() { return scalarOf(OraType::Date); }
PType boolType() {
  PType p = scalarOf(OraType::Number, 22, 1, 0);
  p.cls = TC::Bool;
  return p;
}
PType anyType() {
  PType p = charType();
  p.cls = TC::Any;
  return p;
}

PType columnType(const CatalogColumn& c) { return scalarOf(c.type, c.size, c.precision, c.scale); }
PType columnType(const ColumnDesc& c) { return scalarOf(c.type, c.size, c.precision, c.scale); }

// The built-in scalar types by name; nullopt for a name that is none of them.
std::optional<PType> builtinType(const TypeSpec& t) {
  const std::string& n = t.name;
  static const std::set<std::string>& nums = *new std::set<std::string>{
      "NUMBER", "FLOAT", "INTEGER", "INT", "SMALLINT", "DECIMAL", "DEC", "NUMERIC", "REAL",
      "DOUBLE PRECISION", "BINARY_INTEGER", "PLS_INTEGER", "NATURAL", "NATURALN", "POSITIVE",
      "POSITIVEN", "SIGNTYPE"};
  static const std::set<std::string>& chars = *new std::set<std::string>{
      "VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "LONG", "STRING", "CHARACTER",
      "MLSLABEL", "CLOB", "NCLOB"};
  if (nums.count(n)) return scalarOf(OraType::Number, 22, t.precision ? t.precision : (t.hasSize ? t.size : 0),
                                     t.hasScale ? t.scale : (t.hasSize ? 0 : -127));
  if (chars.count(n)) return scalarOf(OraType::Varchar2, t.hasSize ? t.size : 32767);
  if (n == "DATE") return dateType();
  if (n == "BOOLEAN") return boolType();
  if (n == "RAW" || n == "LONG RAW" || n == "BLOB" || n == "BFILE") return scalarOf(OraType::Raw, t.hasSize ? t.size : 32767);
  if (n == "ROWID") return scalarOf(OraType::Rowid, 18);
  if (n == "REF CURSOR" || n == "SYS_REFCURSOR") {
    PType p;
    p.cls = TC::RefCursor;
    return p;
  }
  return std::nullopt;
}

// Whether a value of type V may be given where T is expected (Oracle converts the rest).
bool fits(const PType& t, const PType& v) {
  if (t.cls == TC::Any || v.cls == TC::Any) return true;
  if (t.cls == TC::Bool || v.cls == TC::Bool) return t.cls == v.cls;
  if (t.cls == TC::Record || v.cls == TC::Record) {
    if (t.cls != v.cls) return false;
    return !t.fields || !v.fields || t.fields->size() == v.fields->size();
  }
  if (t.cls == TC::Table || v.cls == TC::Table || t.cls == TC::RefCursor || v.cls == TC::RefCursor)
    return t.cls == v.cls;
  if ((t.cls == TC::Num && v.cls == TC::Date) || (t.cls == TC::Date && v.cls == TC::Num)) return false;
  if ((t.cls == TC::Raw && v.cls == TC::Num) || (t.cls == TC::Num && v.cls == TC::Raw)) return false;
  if ((t.cls == TC::Raw && v.cls == TC::Date) || (t.cls == TC::Date && v.cls == TC::Raw)) return false;
  return true;
}

struct ParamSig {
  std::string name;
  PlParam::Mode mode = PlParam::Mode::In;
  PType type;
  bool hasDefault = false;
};

struct Sig {
  std::string name;
  bool isFunction = false;
  std::vector<ParamSig> params;
  PType ret;
};

struct Sym {
  enum class K { Var, Const, Param, Cursor, Exception, Sub, Type } k = K::Var;
  PType type;
  PlParam::Mode mode = PlParam::Mode::In;
  std::vector<Sig> sigs;             // Sub: its overloads
  std::vector<ParamSig> cursorParams;
};

using Scope = std::map<std::string, Sym>;

// What another stored package's specification declares.
struct PackageInfo {
  std::string owner, name;
  int64_t obj = 0;
  bool valid = true;
  Scope members;
};

// A type written in another unit's header, known by its name only.
PType lightType(const TypeSpec& t) {
  if (t.anchor != TypeSpec::Anchor::None) return anyType();
  auto b = builtinType(t);
  return b ? *b : anyType();
}

std::vector<ParamSig> lightParams(const std::vector<PlParam>& ps) {
  std::vector<ParamSig> out;
  for (auto& p : ps) out.push_back({p.name, p.mode, lightType(p.type), p.defaultValue != nullptr});
  return out;
}

std::string exprText(const std::string& text, const Expr& e) {
  if (e.end > e.offset && static_cast<size_t>(e.end) <= text.size()) {
    std::string t = text.substr(static_cast<size_t>(e.offset), static_cast<size_t>(e.end - e.offset));
    for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  }
  std::string n;
  for (auto& p : e.parts) n += (n.empty() ? "" : ".") + p;
  return n;
}

std::string joined(const std::vector<std::string>& parts, size_t n = std::string::npos) {
  std::string s;
  for (size_t i = 0; i < parts.size() && i < n; ++i) s += (i ? "." : "") + parts[i];
  return s;
}

class Checker : public VariableScope {
public:
  Checker(SessionHost& s, const std::string& text, const std::string& owner)
      : s_(s), text_(text), owner_(owner), cat_(s, s.conn) {}

  PlCheck result;

  // ---- units -------------------------------------------------------------------------------

  void unit(const CreateUnitStmt& u) {
    unitName_ = u.name;
    scopes_.emplace_back();
    if (u.unitType == "PROCEDURE" || u.unitType == "FUNCTION") {
      Sym self;
      self.k = Sym::K::Sub;
      self.sigs.push_back(signature(u.name, u.unitType == "FUNCTION", u.params, u.returnType, u.offset));
      scopes_.back()[u.name] = self;
      scopes_.emplace_back();
      declareParams(u.params, self.sigs[0]);
      if (u.unitType == "FUNCTION") returnType_ = self.sigs[0].ret;
      inFunction_ = u.unitType == "FUNCTION";
      if (u.body) block(*u.body);
    } else if (u.unitType == "PACKAGE") {
      packageName_ = u.name;
      declarations(u.decls);
    } else if (u.unitType == "PACKAGE BODY") {
      packageName_ = u.name;
      reference(owner_, u.name, "PACKAGE");
      auto spec = ownPackageSpec(u.name);
      if (!spec || !*spec) {
        error(nameOffset(u), "PLS-00201: identifier '" + u.name + "' must be declared");
        return;
      }
      auto* su = dynamic_cast<CreateUnitStmt*>(spec->get());
      if (su) {
        // The specification's own errors are its own; here it only declares.
        muted_++;
        declarations(su->decls);
        muted_--;
      }
      declarations(u.decls);
      if (u.body && !u.body->body.empty()) block(*u.body);
      if (su) missingBodies(*su, u);
    } else if (u.unitType == "TRIGGER") {
      trigger_ = &u;
      triggerColumns(u);
      if (u.body) {
        scanCorrelations(u);
        block(*u.body);
      }
    }
  }

  void anonymous(const PlBlock& b) {
    scopes_.emplace_back();
    block(b);
  }

  // VariableScope: names of SQL inside the unit.
  std::optional<VariableRef> lookup(const std::vector<std::string>& parts) override {
    if (parts.empty()) return std::nullopt;
    VariableRef r;
    r.parameter = ":v1";
    if (parts.size() == 2 && parts[1].size() > 1 && parts[1][0] == '%') {
      r.type = parts[1] == "%ROWCOUNT" ? numType().col : boolType().col;
      return r;
    }
    if (trigger_ && parts.size() == 2 && (parts[0] == ":" + trigger_->referencingNew || parts[0] == ":" + trigger_->referencingOld)) {
      auto it = rowColumns_.find(parts[1]);
      r.type = it == rowColumns_.end() ? charType().col : it->second.col;  // a bad one was reported already
      return r;
    }
    if (const Sym* v = findVar(parts[0])) {
      const PType* t = &v->type;
      for (size_t i = 1; i < parts.size(); ++i) {
        if (t->cls != TC::Record || !t->fields) return std::nullopt;
        const PType* f = nullptr;
        for (auto& fd : *t->fields)
          if (fd.first == parts[i]) f = &fd.second;
        if (!f) return std::nullopt;
        t = f;
      }
      if (t->cls == TC::Record || t->cls == TC::Table) return std::nullopt;
      r.type = t->col;
      return r;
    }
    if (parts.size() == 2 && parts[0] == packageName_) return lookup({parts[1]});
    if (parts.size() >= 2) {
      if (auto pk = package(std::vector<std::string>(parts.begin(), parts.end() - 1))) {
        auto m = pk->members.find(parts.back());
        if (m != pk->members.end() && (m->second.k == Sym::K::Var || m->second.k == Sym::K::Const)) {
          r.type = m->second.type.col;
          return r;
        }
      }
    }
    return std::nullopt;
  }

private:
  // ---- errors ------------------------------------------------------------------------------

  void error(int offset, const std::string& text) {
    if (muted_) return;
    result.errors.push_back({offset, text});
    ++stmtErrors_;
  }

  // Runs F for a statement (or declaration) and adds the note Oracle adds after its errors.
  template <typename F>
  void statement(int offset, const char* note, F&& f) {
    int saved = stmtErrors_;
    stmtErrors_ = 0;
    f();
    if (stmtErrors_ && !muted_) result.errors.push_back({offset, note});
    stmtErrors_ = saved + stmtErrors_;
  }

  int nameOffset(const CreateUnitStmt& u) { return wordOffset(u.name, u.sourceOffset); }

  // Where NAME is written at or after FROM (case aside); FROM when it is not found.
  int wordOffset(const std::string& name, int from) {
    if (upper_.empty()) {
      upper_ = text_;
      for (auto& c : upper_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    auto p = upper_.find(name, static_cast<size_t>(std::max(0, from)));
    return p == std::string::npos ? from : static_cast<int>(p);
  }
  // The place of the component after the first part of a qualified name at FROM.
  int componentOffset(const std::string& component, int from) { return wordOffset("." + component, from) + 1; }

  // ---- scopes ------------------------------------------------------------------------------

  Sym* find(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->find(name);
      if (f != it->end()) return &f->second;
    }
    return nullptr;
  }

  const Sym* findVar(const std::string& name) {
    Sym* s = find(name);
    if (s && (s->k == Sym::K::Var || s->k == Sym::K::Const || s->k == Sym::K::Param)) return s;
    return nullptr;
  }

  void reference(const std::string& owner, const std::string& name, const std::string& type) {
    for (auto& r : result.refs)
      if (r.owner == owner && r.name == name && r.type == type) return;
    result.refs.push_back({owner, name, type});
  }

  // ---- types -------------------------------------------------------------------------------

  // A declared type; reports PLS-00201 for a name that is no type.
  std::optional<PType> typeOf(const TypeSpec& t) {
    if (t.anchor == TypeSpec::Anchor::Type) {
      const auto& p = t.anchorParts;
      if (p.size() == 1) {
        if (const Sym* v = findVar(p[0])) return v->type;
      } else if (const Sym* v = findVar(p[0])) {
        std::optional<VariableRef> r = lookup(p);
        if (r) return columnType(r->type);
        (void)v;
      }
      if (p.size() >= 2) {
        std::string schema = p.size() == 3 ? p[0] : "";
        auto rs = table(schema, p[p.size() - 2]);
        if (rs)
          for (auto& c : rs->columns)
            if (c.name == p.back()) return columnType(c);
        if (p.size() == 2)
          if (auto pk = package({p[0]})) {
            auto m = pk->members.find(p[1]);
            if (m != pk->members.end() && (m->second.k == Sym::K::Var || m->second.k == Sym::K::Const))
              return m->second.type;
          }
      }
      error(t.offset, "PLS-00201: identifier '" + joined(p) + "' must be declared");
      return std::nullopt;
    }
    if (t.anchor == TypeSpec::Anchor::RowType) {
      const auto& p = t.anchorParts;
      if (p.size() == 1) {
        Sym* c = find(p[0]);
        if (c && c->k == Sym::K::Cursor) return c->type;
        if (c && (c->k == Sym::K::Var || c->k == Sym::K::Param) && c->type.cls == TC::Record) return c->type;
      }
      std::string schema = p.size() == 2 ? p[0] : "";
      if (auto rs = table(schema, p.back())) {
        PType r;
        r.cls = TC::Record;
        r.fields = std::make_shared<std::vector<std::pair<std::string, PType>>>();
        for (auto& c : rs->columns) r.fields->emplace_back(c.name, columnType(c));
        return r;
      }
      error(t.offset, "PLS-00201: identifier '" + joined(p) + "' must be declared");
      return std::nullopt;
    }
    if (auto b = builtinType(t)) return b;
    // A type of this unit, of its package, or pkg.type of another package.
    auto dot = t.name.find('.');
    if (dot == std::string::npos) {
      Sym* s = find(t.name);
      if (s && s->k == Sym::K::Type) return s->type;
    } else {
      std::string pkg = t.name.substr(0, dot), member = t.name.substr(dot + 1);
      if (pkg == packageName_) {
        Sym* s = find(member);
        if (s && s->k == Sym::K::Type) return s->type;
      } else if (auto pk = package({pkg})) {
        auto m = pk->members.find(member);
        if (m != pk->members.end() && m->second.k == Sym::K::Type) return m->second.type;
        if (m == pk->members.end()) {
          error(t.offset, "PLS-00302: component '" + member + "' must be declared");
          return std::nullopt;
        }
        return anyType();
      }
    }
    error(t.offset, "PLS-00201: identifier '" + t.name + "' must be declared");
    return std::nullopt;
  }

  std::optional<RowSource> table(const std::string& schema, const std::string& name) {
    try {
      auto rs = cat_.table(schema, name, "");
      if (rs) reference(rs->owner, rs->name, rs->objectType);
      return rs;
    } catch (const OraError&) {
      return std::nullopt;
    }
  }

  Sig signature(const std::string& name, bool function, const std::vector<PlParam>& params, const TypeSpec& ret,
                int offset) {
    Sig sg;
    sg.name = name;
    sg.isFunction = function;
    for (auto& p : params) {
      ParamSig ps;
      ps.name = p.name;
      ps.mode = p.mode;
      auto t = typeOf(p.type);
      ps.type = t ? *t : anyType();
      ps.hasDefault = p.defaultValue != nullptr;
      if (p.defaultValue) {
        PType d = expr(*p.defaultValue);
        if (!fits(ps.type, d)) error(p.defaultValue->offset, "PLS-00382: expression is of wrong type");
      }
      sg.params.push_back(ps);
    }
    if (function) {
      auto t = typeOf(ret);
      sg.ret = t ? *t : anyType();
    }
    (void)offset;
    return sg;
  }

  void declareParams(const std::vector<PlParam>& params, const Sig& sg) {
    for (size_t i = 0; i < params.size() && i < sg.params.size(); ++i) {
      Sym v;
      v.k = Sym::K::Param;
      v.type = sg.params[i].type;
      v.mode = sg.params[i].mode;
      scopes_.back()[params[i].name] = v;
    }
  }

  // ---- declarations ------------------------------------------------------------------------

  void declarations(const std::vector<PlDecl>& decls) {
    for (auto& d : decls) declaration(d);
  }

  void declaration(const PlDecl& d) {
    switch (d.kind) {
      case PlDecl::Kind::Variable:
      case PlDecl::Kind::Constant:
        statement(d.offset, "PL/SQL: Item ignored", [&] {
          Sym v;
          v.k = d.kind == PlDecl::Kind::Constant ? Sym::K::Const : Sym::K::Var;
          auto t = typeOf(d.type);
          v.type = t ? *t : anyType();
          if (d.init) {
            PType i = expr(*d.init);
            if (t && !fits(*t, i)) error(d.init->offset, "PLS-00382: expression is of wrong type");
          } else if (d.notNull) {
            error(d.offset, "PLS-00218: a variable declared NOT NULL must have an initialization assignment");
          }
          scopes_.back()[d.name] = v;
        });
        return;
      case PlDecl::Kind::Exception: {
        Sym e;
        e.k = Sym::K::Exception;
        scopes_.back()[d.name] = e;
        return;
      }
      case PlDecl::Kind::Cursor: {
        Sym c;
        c.k = Sym::K::Cursor;
        scopes_.emplace_back();
        for (auto& p : d.params) {
          auto t = typeOf(p.type);
          ParamSig ps{p.name, p.mode, t ? *t : anyType(), p.defaultValue != nullptr};
          c.cursorParams.push_back(ps);
          Sym v;
          v.k = Sym::K::Param;
          v.type = ps.type;
          scopes_.back()[p.name] = v;
        }
        c.type.cls = TC::Record;
        c.type.fields = std::make_shared<std::vector<std::pair<std::string, PType>>>();
        if (d.query) {
          if (auto q = sqlQuery(*d.query, d.query->offset))
            for (auto& col : q->columns) c.type.fields->emplace_back(col.name, columnType(col));
        }
        scopes_.pop_back();
        scopes_.back()[d.name] = c;
        return;
      }
      case PlDecl::Kind::RecordType: {
        Sym t;
        t.k = Sym::K::Type;
        t.type.cls = TC::Record;
        t.type.fields = std::make_shared<std::vector<std::pair<std::string, PType>>>();
        statement(d.offset, "PL/SQL: Item ignored", [&] {
          for (auto& f : d.fields) {
            auto ft = typeOf(f.second);
            t.type.fields->emplace_back(f.first, ft ? *ft : anyType());
          }
        });
        scopes_.back()[d.name] = t;
        return;
      }
      case PlDecl::Kind::TableType: {
        Sym t;
        t.k = Sym::K::Type;
        t.type.cls = TC::Table;
        statement(d.offset, "PL/SQL: Item ignored", [&] {
          auto et = typeOf(d.type);
          t.type.elem = std::make_shared<PType>(et ? *et : anyType());
        });
        scopes_.back()[d.name] = t;
        return;
      }
      case PlDecl::Kind::Subtype: {
        Sym t;
        t.k = Sym::K::Type;
        statement(d.offset, "PL/SQL: Item ignored", [&] {
          auto st = typeOf(d.type);
          t.type = st ? *st : anyType();
        });
        scopes_.back()[d.name] = t;
        return;
      }
      case PlDecl::Kind::Procedure:
      case PlDecl::Kind::Function: {
        const bool fn = d.kind == PlDecl::Kind::Function;
        Sig sg = signature(d.name, fn, d.params, d.type, d.offset);
        Sym& slot = scopes_.back()[d.name];
        if (slot.k != Sym::K::Sub) slot = Sym{};
        slot.k = Sym::K::Sub;
        bool same = false;
        for (auto& o : slot.sigs) {
          if (o.params.size() != sg.params.size() || o.isFunction != sg.isFunction) continue;
          bool eq = true;
          for (size_t i = 0; i < o.params.size(); ++i) eq = eq && o.params[i].name == sg.params[i].name;
          same = same || eq;
        }
        if (!same) slot.sigs.push_back(sg);
        if (d.body) {
          scopes_.emplace_back();
          declareParams(d.params, sg);
          PType savedRet = returnType_;
          bool savedFn = inFunction_;
          returnType_ = sg.ret;
          inFunction_ = fn;
          block(*d.body);
          returnType_ = savedRet;
          inFunction_ = savedFn;
          scopes_.pop_back();
        }
        return;
      }
      case PlDecl::Kind::Pragma:
        return;
    }
  }

  // A subprogram of the specification with no body in the body.
  void missingBodies(const CreateUnitStmt& spec, const CreateUnitStmt& body) {
    for (auto& d : spec.decls) {
      if (d.kind != PlDecl::Kind::Procedure && d.kind != PlDecl::Kind::Function) continue;
      bool found = false;
      for (auto& b : body.decls)
        found = found || (b.name == d.name && b.kind == d.kind && b.body && b.params.size() == d.params.size());
      if (!found) {
        // Reported at the body's name, as the compiler has no place in the body for it.
        error(nameOffset(body),
              "PLS-00323: subprogram or cursor '" + d.name +
                  "' is declared in a package specification and must be defined in the package body");
      }
    }
  }

  // ---- blocks and statements ---------------------------------------------------------------

  void block(const PlBlock& b) {
    scopes_.emplace_back();
    declarations(b.decls);
    list(b.body);
    for (auto& h : b.handlers) {
      for (auto& e : h.exceptions) {
        if (e == "OTHERS") continue;
        if (!knownException(e))
          statement(h.offset, "PL/SQL: Statement ignored",
                    [&] { error(h.offset + 5, "PLS-00201: identifier '" + e + "' must be declared"); });
      }
      list(h.body);
    }
    scopes_.pop_back();
  }

  bool knownException(const std::string& name) {
    static const std::set<std::string>& predefined = *new std::set<std::string>{
        "NO_DATA_FOUND", "TOO_MANY_ROWS", "ZERO_DIVIDE", "INVALID_NUMBER", "VALUE_ERROR",
        "DUP_VAL_ON_INDEX", "TIMEOUT_ON_RESOURCE", "NOT_LOGGED_ON", "LOGIN_DENIED",
        "CURSOR_ALREADY_OPEN", "INVALID_CURSOR", "STORAGE_ERROR", "PROGRAM_ERROR",
        "ROWTYPE_MISMATCH", "TRANSACTION_BACKED_OUT", "COLLECTION_IS_NULL",
        "SUBSCRIPT_BEYOND_COUNT", "SUBSCRIPT_OUTSIDE_LIMIT", "ACCESS_INTO_NULL", "SELF_IS_NULL",
        "OTHERS"};
    if (predefined.count(name)) return true;
    auto dot = name.find('.');
    if (dot == std::string::npos) {
      Sym* s = find(name);
      return s && s->k == Sym::K::Exception;
    }
    std::string pkg = name.substr(0, dot), member = name.substr(dot + 1);
    if (pkg == "STANDARD") return predefined.count(member) > 0;
    if (pkg == packageName_) return knownException(member);
    if (auto pk = package({pkg})) {
      auto m = pk->members.find(member);
      return m != pk->members.end() && m->second.k == Sym::K::Exception;
    }
    return false;
  }

  void list(const PlStmtList& l) {
    for (auto& st : l) stmt(*st);
  }

  void condition(const Expr& e) {
    PType t = expr(e);
    if (t.cls != TC::Bool && t.cls != TC::Any) error(e.offset, "PLS-00382: expression is of wrong type");
  }

  void stmt(const PlStmt& st) {
    using K = PlStmt::Kind;
    switch (st.kind) {
      case K::Null:
      case K::Goto:
        return;
      case K::Block:
        block(*st.block);
        return;
      case K::Assign:
        statement(st.offset, "PL/SQL: Statement ignored", [&] {
          std::optional<PType> target = assignTarget(*st.target);
          PType v = expr(*st.value);
          if (target && !fits(*target, v)) error(st.value->offset, "PLS-00382: expression is of wrong type");
        });
        return;
      case K::If:
        for (size_t i = 0; i < st.conditions.size(); ++i) {
          statement(st.conditions[i]->offset, "PL/SQL: Statement ignored", [&] { condition(*st.conditions[i]); });
          if (i < st.branches.size()) list(st.branches[i]);
        }
        if (st.hasElse) list(st.elseBranch);
        return;
      case K::Loop:
        list(st.body);
        return;
      case K::While:
        statement(st.offset, "PL/SQL: Statement ignored", [&] { condition(*st.value); });
        list(st.body);
        return;
      case K::ForRange: {
        statement(st.offset, "PL/SQL: Statement ignored", [&] {
          for (const Expr* b : {st.low.get(), st.high.get()}) {
            PType t = expr(*b);
            if (!fits(numType(), t)) error(b->offset, "PLS-00382: expression is of wrong type");
          }
        });
        scopes_.emplace_back();
        Sym v;
        v.k = Sym::K::Const;  // a loop index cannot be assigned
        v.type = scalarOf(OraType::Number, 22, 38, 0);
        scopes_.back()[st.loopVar] = v;
        list(st.body);
        scopes_.pop_back();
        return;
      }
      case K::ForCursor: {
        PType row;
        row.cls = TC::Record;
        row.fields = std::make_shared<std::vector<std::pair<std::string, PType>>>();
        if (st.query) {
          if (auto q = sqlQuery(*st.query, st.query->offset))
            for (auto& col : q->columns) row.fields->emplace_back(col.name, columnType(col));
        } else {
          statement(st.offset, "PL/SQL: Statement ignored", [&] {
            Sym* c = find(st.cursor);
            if (!c || c->k != Sym::K::Cursor) {
              error(cursorOffset(st), "PLS-00201: identifier '" + st.cursor + "' must be declared");
              row = anyType();
              return;
            }
            row = c->type;
            cursorArgs(*c, st.cursorArgs, st.cursor, cursorOffset(st));
          });
        }
        scopes_.emplace_back();
        Sym v;
        v.k = Sym::K::Var;
        v.type = row;
        scopes_.back()[st.loopVar] = v;
        list(st.body);
        scopes_.pop_back();
        return;
      }
      case K::Exit:
        if (st.value) statement(st.offset, "PL/SQL: Statement ignored", [&] { condition(*st.value); });
        return;
      case K::Return:
        statement(st.offset, "PL/SQL: Statement ignored", [&] {
          if (!st.value) return;
          PType v = expr(*st.value);
          if (inFunction_ && !fits(returnType_, v)) error(st.value->offset, "PLS-00382: expression is of wrong type");
        });
        return;
      case K::Raise:
        statement(st.offset, "PL/SQL: Statement ignored", [&] {
          if (!st.exception.empty() && !knownException(st.exception))
            error(st.offset + 6, "PLS-00201: identifier '" + st.exception + "' must be declared");
        });
        return;
      case K::Call:
        statement(st.offset, "PL/SQL: Statement ignored", [&] { call(*st.value, false); });
        return;
      case K::Open:
        statement(st.offset, "PL/SQL: Statement ignored", [&] {
          if (st.query && !st.cursor.empty() && st.cursor[0] == ':') return;  // a bound cursor
          Sym* c = find(st.cursor);
          if (st.query) {
            if (!c || (c->k != Sym::K::Var && c->k != Sym::K::Param) || c->type.cls != TC::RefCursor)
              if (!c) error(st.offset + 5, "PLS-00201: identifier '" + st.cursor + "' must be declared");
            return;
          }
          if (!c || c->k != Sym::K::Cursor) {
            error(st.offset + 5, "PLS-00201: identifier '" + st.cursor + "' must be declared");
            return;
          }
          cursorArgs(*c, st.cursorArgs, st.cursor, st.offset + 5);
        });
        if (st.query) sqlQuery(*st.query, st.query->offset);
        return;
      case K::Close:
      case K::Fetch:
        statement(st.offset, "PL/SQL: Statement ignored", [&] {
          if (!st.cursor.empty() && st.cursor[0] == ':') {  // a bound cursor
            if (st.kind == K::Fetch)
              for (auto& t : st.into) assignTarget(*t);
            return;
          }
          Sym* c = find(st.cursor);
          int at = st.offset + (st.kind == K::Close ? 6 : 6);
          if (!c || (c->k != Sym::K::Cursor && !(c->type.cls == TC::RefCursor))) {
            error(at, "PLS-00201: identifier '" + st.cursor + "' must be declared");
            return;
          }
          if (st.kind == K::Fetch) {
            for (auto& t : st.into) assignTarget(*t);
            if (c->k == Sym::K::Cursor && c->type.fields && !c->type.fields->empty()) {
              size_t want = c->type.fields->size();
              bool oneRecord = st.into.size() == 1 && st.into[0]->kind == Expr::Kind::Name && [&] {
                const Sym* v = findVar(st.into[0]->parts[0]);
                return v && v->type.cls == TC::Record && st.into[0]->parts.size() == 1;
              }();
              if (!oneRecord && st.into.size() != want)
                error(st.into[0]->offset, "PLS-00394: wrong number of values in the INTO list of a FETCH statement");
            }
          }
        });
        return;
      case K::Sql:
        sqlStatement(*st.sql, st.offset);
        return;
    }
  }

  int cursorOffset(const PlStmt& st) { return wordOffset(st.cursor, st.offset); }

  void cursorArgs(const Sym& c, const std::vector<ExprPtr>& args, const std::string& name, int offset) {
    bool ok = args.size() <= c.cursorParams.size();
    for (size_t i = 0; i < args.size(); ++i) {
      PType t = expr(*args[i]);
      if (i < c.cursorParams.size() && !fits(c.cursorParams[i].type, t)) ok = false;
    }
    for (size_t i = args.size(); i < c.cursorParams.size(); ++i) ok = ok && c.cursorParams[i].hasDefault;
    if (!ok) error(offset, "PLS-00306: wrong number or types of arguments in call to '" + name + "'");
  }

  // The type of an assignment target, or nullopt when it was reported.
  std::optional<PType> assignTarget(const Expr& t) {
    if (t.kind == Expr::Kind::Bind) return anyType();
    if (t.kind == Expr::Kind::Function) {
      // tab(i) := ...
      const Sym* v = t.parts.size() == 1 ? findVar(t.parts[0]) : nullptr;
      if (!v) {
        error(t.offset, "PLS-00201: identifier '" + joined(t.parts) + "' must be declared");
        return std::nullopt;
      }
      for (auto& a : t.args) expr(*a);
      if (v->type.cls == TC::Table) return v->type.elem ? *v->type.elem : anyType();
      return anyType();
    }
    if (t.kind != Expr::Kind::Name || t.parts.empty()) {
      error(t.offset, "PLS-00363: expression '" + exprText(text_, t) + "' cannot be used as an assignment target");
      return std::nullopt;
    }
    if (trigger_ && t.parts.size() == 2 && t.parts[0] == ":" + trigger_->referencingOld) {
      error(t.offset, "ORA-04085: cannot change the value of an OLD reference variable");
      return std::nullopt;
    }
    if (trigger_ && t.parts.size() == 2 && t.parts[0] == ":" + trigger_->referencingNew) {
      if (trigger_->timing == "AFTER") {
        error(t.offset, "ORA-04084: cannot change NEW values for this trigger type");
        return std::nullopt;
      }
      auto it = rowColumns_.find(t.parts[1]);
      return it == rowColumns_.end() ? anyType() : it->second;
    }
    const Sym* v = findVar(t.parts[0]);
    if (v) {
      if (v->k == Sym::K::Const || (v->k == Sym::K::Param && v->mode == PlParam::Mode::In)) {
        error(t.offset, "PLS-00363: expression '" + joined(t.parts) + "' cannot be used as an assignment target");
        return std::nullopt;
      }
      return nameType(t);
    }
    if (t.parts.size() >= 2 && t.parts[0] == packageName_) {
      Expr inner;
      inner.kind = Expr::Kind::Name;
      inner.parts.assign(t.parts.begin() + 1, t.parts.end());
      inner.offset = t.offset;
      inner.end = t.end;
      return assignTarget(inner);
    }
    if (t.parts.size() >= 2) {
      if (auto pk = package(std::vector<std::string>(t.parts.begin(), t.parts.end() - 1))) {
        auto m = pk->members.find(t.parts.back());
        if (m == pk->members.end()) {
          error(t.offset, "PLS-00302: component '" + t.parts.back() + "' must be declared");
          return std::nullopt;
        }
        if (m->second.k == Sym::K::Var) return m->second.type;
        error(t.offset, "PLS-00363: expression '" + joined(t.parts) + "' cannot be used as an assignment target");
        return std::nullopt;
      }
    }
    error(t.offset, "PLS-00201: identifier '" + joined(t.parts) + "' must be declared");
    return std::nullopt;
  }

  // ---- expressions -------------------------------------------------------------------------

  PType expr(const Expr& e) {
    using K = Expr::Kind;
    switch (e.kind) {
      case K::Number: return numType();
      case K::String: return charType();
      case K::Null: return anyType();
      case K::Boolean: return boolType();
      case K::Bind: return anyType();
      case K::Star: return anyType();
      case K::Name: return nameType(e);
      case K::Unary: {
        PType a = expr(*e.args[0]);
        if (a.cls == TC::Bool || a.cls == TC::Date || a.cls == TC::Record)
          error(e.offset, "PLS-00306: wrong number or types of arguments in call to '" + e.op + "'");
        return numType();
      }
      case K::Binary: {
        PType a = expr(*e.args[0]), b = expr(*e.args[1]);
        auto bad = [&] {
          error(e.offset, "PLS-00306: wrong number or types of arguments in call to '" + e.op + "'");
          return anyType();
        };
        auto complex = [](const PType& t) { return t.cls == TC::Bool || t.cls == TC::Record || t.cls == TC::Table; };
        if (complex(a) || complex(b)) return bad();
        if (e.op == "||") return charType();
        if (e.op == "+") {
          if (a.cls == TC::Date && b.cls == TC::Date) return bad();
          if (a.cls == TC::Date || b.cls == TC::Date) return dateType();
          return numType();
        }
        if (e.op == "-") {
          if (a.cls == TC::Date && b.cls == TC::Date) return numType();
          if (b.cls == TC::Date) return bad();
          if (a.cls == TC::Date) return dateType();
          return numType();
        }
        if (a.cls == TC::Date || b.cls == TC::Date) return bad();
        return numType();
      }
      case K::Compare: {
        PType a = expr(*e.args[0]);
        if (e.args.size() > 1 && e.args[1]->kind != K::Subquery && e.args[1]->kind != K::List) {
          PType b = expr(*e.args[1]);
          if (!fits(a, b) || (a.cls == TC::Record && b.cls == TC::Record))
            error(e.offset, "PLS-00306: wrong number or types of arguments in call to '" +
                                (e.op == "<>" ? std::string("!=") : e.op) + "'");
        }
        return boolType();
      }
      case K::And:
      case K::Or:
      case K::Not:
        for (auto& a : e.args) {
          PType t = expr(*a);
          if (t.cls != TC::Bool && t.cls != TC::Any) error(a->offset, "PLS-00382: expression is of wrong type");
        }
        return boolType();
      case K::IsNull:
      case K::Between:
      case K::Like:
      case K::In:
        for (auto& a : e.args)
          if (a && a->kind != K::Subquery) expr(*a);
        return boolType();
      case K::Exists:
      case K::Subquery:
      case K::Prior:
      case K::Sequence:
        return anyType();
      case K::List:
        for (auto& a : e.args) expr(*a);
        return anyType();
      case K::Case: {
        if (e.caseOperand) expr(*e.caseOperand);
        PType r = anyType();
        for (size_t i = 0; i < e.args.size(); ++i) {
          PType t = expr(*e.args[i]);
          bool isResult = (i % 2 == 1) || (e.hasElse && i + 1 == e.args.size());
          if (isResult && r.cls == TC::Any) r = t;
        }
        return r;
      }
      case K::Pseudo:
        if (e.text == "SYSDATE") return dateType();
        if (e.text == "USER") return charType();
        if (e.text == "UID") return numType();
        return anyType();
      case K::Attribute: {
        if (!e.parts.empty() && e.parts[0] != "SQL" && e.parts[0][0] != ':') {
          Sym* c = find(e.parts[0]);
          if (!c || (c->k != Sym::K::Cursor && c->type.cls != TC::RefCursor))
            error(e.offset, "PLS-00201: identifier '" + e.parts[0] + "' must be declared");
        }
        return e.text == "ROWCOUNT" ? numType() : boolType();
      }
      case K::Function:
        return call(e, true);
    }
    return anyType();
  }

  // A name read in an expression: a variable, a field, a package item or a call without
  // arguments.
  PType nameType(const Expr& e) {
    const auto& p = e.parts;
    if (p.empty()) return anyType();
    if (trigger_ && p.size() == 2 && (p[0] == ":" + trigger_->referencingNew || p[0] == ":" + trigger_->referencingOld)) {
      auto it = rowColumns_.find(p[1]);
      return it == rowColumns_.end() ? anyType() : it->second;
    }
    if (const Sym* v = findVar(p[0])) {
      const PType* t = &v->type;
      for (size_t i = 1; i < p.size(); ++i) {
        if (t->cls == TC::Table) {
          if (i + 1 == p.size() && (p[i] == "COUNT" || p[i] == "FIRST" || p[i] == "LAST")) return numType();
          if (i + 1 == p.size() && p[i] == "DELETE") return anyType();
          error(componentOffset(p[i], e.offset), "PLS-00302: component '" + p[i] + "' must be declared");
          return anyType();
        }
        if (t->cls == TC::Any) return anyType();
        if (t->cls != TC::Record || !t->fields) {
          error(e.offset, "PLS-00487: invalid reference to variable '" + joined(p, i) + "'");
          return anyType();
        }
        const PType* f = nullptr;
        for (auto& fd : *t->fields)
          if (fd.first == p[i]) f = &fd.second;
        if (!f) {
          error(componentOffset(p[i], e.offset), "PLS-00302: component '" + p[i] + "' must be declared");
          return anyType();
        }
        t = f;
      }
      return *t;
    }
    if (p.size() == 1) {
      static const std::set<std::string>& preds = *new std::set<std::string>{"INSERTING", "UPDATING", "DELETING"};
      if (preds.count(p[0])) return boolType();
      if (p[0] == "SQLCODE") return numType();
      if (p[0] == "SQLERRM") return charType();
      if (p[0] == "SYSDATE") return dateType();
      if (p[0] == "USER") return charType();
    }
    if (p.size() >= 2 && p[0] == packageName_) {
      Expr inner;
      inner.kind = Expr::Kind::Name;
      inner.parts.assign(p.begin() + 1, p.end());
      inner.offset = componentOffset(p[1], e.offset);
      inner.end = e.end;
      return nameType(inner);
    }
    if (p.size() >= 2) {
      if (auto pk = package(std::vector<std::string>(p.begin(), p.end() - 1))) {
        auto m = pk->members.find(p.back());
        if (m != pk->members.end() && (m->second.k == Sym::K::Var || m->second.k == Sym::K::Const))
          return m->second.type;
      }
    }
    Sym* s = find(p[0]);
    if (s && s->k != Sym::K::Sub) {
      if (s->k == Sym::K::Cursor || s->k == Sym::K::Exception || s->k == Sym::K::Type) {
        error(e.offset, "PLS-00320: the declaration of the type of this expression is incomplete or malformed");
        return anyType();
      }
    }
    return call(e, true);
  }

  // ---- calls -------------------------------------------------------------------------------

  struct Callee {
    bool found = false;
    bool unchecked = false;      // a built-in whose argument types we do not model
    int minArgs = 0, maxArgs = 0;
    std::vector<Sig> sigs;
    PType ret = anyType();
    std::string name;            // as the errors name it
    bool function = false;       // unchecked: whether it is a function
  };

  // Resolves a call's name; reports PLS-00201 / 00302 / 00905 and returns found == false.
  Callee resolve(const std::vector<std::string>& parts, int offset) {
    Callee c;
    c.name = parts.back();
    if (parts.size() == 1) {
      const std::string& n = parts[0];
      if (Sym* s = find(n); s && s->k == Sym::K::Sub) {
        c.found = true;
        c.sigs = s->sigs;
        return c;
      }
      if (n == "RAISE_APPLICATION_ERROR") {
        c.found = true;
        Sig sg;
        sg.name = n;
        sg.params = {{"NUM", PlParam::Mode::In, numType(), false}, {"MSG", PlParam::Mode::In, charType(), false},
                     {"KEEPERRORSTACK", PlParam::Mode::In, boolType(), true}};
        c.sigs.push_back(sg);
        return c;
      }
      if (n == "UPDATING" || n == "INSERTING" || n == "DELETING") {
        c.found = true;
        Sig sg;
        sg.name = n;
        sg.isFunction = true;
        sg.ret = boolType();
        sg.params = {{"COLNAM", PlParam::Mode::In, charType(), n == "UPDATING" ? false : false}};
        if (n == "UPDATING") {
          Sig none = sg;
          none.params.clear();
          c.sigs.push_back(none);
          c.sigs.push_back(sg);
        } else {
          sg.params.clear();
          c.sigs.push_back(sg);
        }
        return c;
      }
      if (n == "SQLERRM" || n == "SQLCODE") {
        c.found = c.unchecked = c.function = true;
        c.minArgs = 0;
        c.maxArgs = n == "SQLERRM" ? 1 : 0;
        c.ret = n == "SQLERRM" ? charType() : numType();
        return c;
      }
      int lo = 0, hi = 0;
      if (sqlFunctionArity(n, lo, hi)) {
        c.found = c.unchecked = c.function = true;
        c.minArgs = lo;
        c.maxArgs = hi;
        c.ret = sqlFunctionType(n);
        return c;
      }
    }
    // Own package: pkg.member
    if (parts.size() == 2 && !packageName_.empty() && parts[0] == packageName_) {
      if (Sym* s = find(parts[1]); s && s->k == Sym::K::Sub) {
        c.found = true;
        c.sigs = s->sigs;
        return c;
      }
      error(componentOffset(parts[1], offset), "PLS-00302: component '" + parts[1] + "' must be declared");
      return c;
    }
    // Built-in packages (SYS's, not modelled as stored code).
    {
      BuiltinRoutine r;
      int k = builtinRoutine(s_, parts, r);
      if (k == 2) {
        c.found = c.unchecked = true;
        c.function = r.function;
        c.minArgs = r.minArgs;
        c.maxArgs = r.maxArgs;
        c.ret = r.function ? (r.returnsBoolean ? boolType() : r.returnsNumber ? numType() : charType()) : anyType();
        return c;
      }
      if (k == 1) {
        error(componentOffset(parts.back(), offset), "PLS-00302: component '" + parts.back() + "' must be declared");
        return c;
      }
      if (k == 3) {
        error(offset, "PLS-00201: identifier '" + joined(parts, parts.size() - 1) + "' must be declared");
        return c;
      }
    }
    // Stored units: [schema.]unit, [schema.]package.member.
    struct Cand { std::string owner, package, member; };
    std::vector<Cand> cands;
    if (parts.size() == 1) {
      cands.push_back({"", "", parts[0]});
    } else if (parts.size() == 2) {
      cands.push_back({"", parts[0], parts[1]});
      cands.push_back({parts[0], "", parts[1]});
    } else if (parts.size() == 3) {
      cands.push_back({parts[0], parts[1], parts[2]});
    }
    for (auto& cand : cands) {
      if (cand.package.empty()) {
        auto u = storedUnit(cand.owner, cand.member, offset);
        if (u.first == 1) {
          c.found = true;
          c.sigs = u.second;
          return c;
        }
        if (u.first == 2) return c;  // invalid: reported
        continue;
      }
      std::vector<std::string> pkParts = cand.owner.empty() ? std::vector<std::string>{cand.package}
                                                            : std::vector<std::string>{cand.owner, cand.package};
      auto pk = package(pkParts);
      if (!pk) continue;
      if (!pk->valid) {
        error(offset, "PLS-00905: object " + pk->owner + "." + pk->name + " is invalid");
        return c;
      }
      auto m = pk->members.find(cand.member);
      if (m == pk->members.end() || m->second.k != Sym::K::Sub) {
        error(componentOffset(cand.member, offset), "PLS-00302: component '" + cand.member + "' must be declared");
        return c;
      }
      c.found = true;
      c.sigs = m->second.sigs;
      return c;
    }
    error(offset, "PLS-00201: identifier '" + joined(parts) + "' must be declared");
    return c;
  }

  // Checks a call (E is a Function, or a Name called without arguments) and returns its value's type.
  PType call(const Expr& e, bool asFunction) {
    std::vector<PType> argTypes;
    for (auto& a : e.args) argTypes.push_back(a ? expr(*a) : anyType());
    if (e.kind == Expr::Kind::Function && e.parts.size() == 1) {
      // An element of an index-by table: tab(i)
      if (const Sym* v = findVar(e.parts[0])) {
        if (v->type.cls == TC::Table) return v->type.elem ? *v->type.elem : anyType();
        error(e.offset, "PLS-00222: no function with name '" + e.parts[0] + "' exists in this scope");
        return anyType();
      }
    }
    if (e.kind == Expr::Kind::Function && e.parts.size() == 2) {
      // Methods of an index-by table: tab.exists(i), tab.next(i), tab.delete(i)
      if (const Sym* v = findVar(e.parts[0]); v && v->type.cls == TC::Table) {
        const std::string& m = e.parts[1];
        if (m == "EXISTS") return boolType();
        if (m == "NEXT" || m == "PRIOR" || m == "COUNT" || m == "FIRST" || m == "LAST") return numType();
        if (m == "DELETE") return anyType();
        error(e.offset, "PLS-00302: component '" + m + "' must be declared");
        return anyType();
      }
    }
    Callee c = resolve(e.parts, e.offset);
    if (!c.found) return anyType();
    if (c.unchecked) {
      if (asFunction && !c.function) {
        error(e.offset, "PLS-00222: no function with name '" + c.name + "' exists in this scope");
        return anyType();
      }
      if (!asFunction && c.function) {
        error(e.offset, "PLS-00221: '" + c.name + "' is not a procedure or is undefined");
        return anyType();
      }
      int n = static_cast<int>(e.args.size());
      if (n < c.minArgs || n > c.maxArgs)
        error(e.offset, "PLS-00306: wrong number or types of arguments in call to '" + c.name + "'");
      if (asFunction && aggregateOrDecode(c.name) && e.parts.size() == 1)
        error(e.offset, "PLS-00204: function or pseudo-column '" + c.name + "' may be used inside a SQL statement only");
      return c.ret;
    }
    bool anyOfKind = false;
    for (auto& sg : c.sigs) anyOfKind = anyOfKind || sg.isFunction == asFunction;
    if (!anyOfKind) {
      if (asFunction) error(e.offset, "PLS-00222: no function with name '" + c.name + "' exists in this scope");
      else error(e.offset, "PLS-00221: '" + c.name + "' is not a procedure or is undefined");
      return anyType();
    }
    for (auto& sg : c.sigs) {
      if (sg.isFunction != asFunction) continue;
      if (!matches(sg, e, argTypes)) continue;
      // OUT and IN OUT arguments must be variables.
      for (size_t i = 0; i < e.args.size(); ++i) {
        const ParamSig* p = paramFor(sg, e, i);
        if (!p || p->mode == PlParam::Mode::In) continue;
        const Expr& a = *e.args[i];
        if (a.kind == Expr::Kind::Bind) continue;
        if (a.kind == Expr::Kind::Name || a.kind == Expr::Kind::Function) {
          assignTarget(a);
          continue;
        }
        error(a.offset, "PLS-00363: expression '" + exprText(text_, a) + "' cannot be used as an assignment target");
      }
      return sg.ret;
    }
    error(e.offset, "PLS-00306: wrong number or types of arguments in call to '" + c.name + "'");
    return anyType();
  }

  static bool aggregateOrDecode(const std::string& n) {
    return n == "DECODE" || n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" ||
           n == "STDDEV" || n == "VARIANCE";
  }

  static const ParamSig* paramFor(const Sig& sg, const Expr& e, size_t i) {
    const std::string named = i < e.argNames.size() ? e.argNames[i] : std::string();
    if (named.empty()) return i < sg.params.size() ? &sg.params[i] : nullptr;
    for (auto& p : sg.params)
      if (p.name == named) return &p;
    return nullptr;
  }

  bool matches(const Sig& sg, const Expr& e, const std::vector<PType>& argTypes) {
    std::vector<bool> given(sg.params.size(), false);
    bool sawNamed = false;
    for (size_t i = 0; i < e.args.size(); ++i) {
      const std::string named = i < e.argNames.size() ? e.argNames[i] : std::string();
      size_t at = sg.params.size();
      if (named.empty()) {
        if (sawNamed) return false;
        at = i;
      } else {
        sawNamed = true;
        for (size_t k = 0; k < sg.params.size(); ++k)
          if (sg.params[k].name == named) at = k;
      }
      if (at >= sg.params.size() || given[at]) return false;
      given[at] = true;
      if (!fits(sg.params[at].type, argTypes[i])) return false;
    }
    for (size_t k = 0; k < sg.params.size(); ++k)
      if (!given[k] && !sg.params[k].hasDefault) return false;
    return true;
  }

  static PType sqlFunctionType(const std::string& n) {
    static const std::set<std::string>& nums = *new std::set<std::string>{
        "INSTR", "LENGTH", "MOD", "ABS", "SIGN", "CEIL", "FLOOR", "POWER", "SQRT", "ASCII",
        "MONTHS_BETWEEN", "VSIZE", "TO_NUMBER", "EXP", "LN", "LOG", "SIN", "COS", "TAN", "COUNT",
        "SUM", "AVG", "STDDEV", "VARIANCE", "LENGTHB", "INSTRB", "BITAND"};
    static const std::set<std::string>& dates = *new std::set<std::string>{"ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "TO_DATE", "SYSDATE"};
    static const std::set<std::string>& chars = *new std::set<std::string>{
        "SUBSTR", "LPAD", "RPAD", "LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "INITCAP", "REPLACE",
        "TRANSLATE", "CHR", "USERENV", "DUMP", "TO_CHAR", "SOUNDEX", "RAWTOHEX", "ROWIDTOCHAR",
        "NLS_UPPER", "NLS_LOWER", "SUBSTRB", "CONCAT"};
    if (nums.count(n)) return numType();
    if (dates.count(n)) return dateType();
    if (chars.count(n)) return charType();
    return anyType();
  }

  // ---- stored code -------------------------------------------------------------------------

  struct ObjRow {
    int64_t obj = 0;
    int type = 0, status = 1;
    std::string owner, name;
  };

  // OWNER.NAME (OWNER empty: as the unit's owner sees NAME, through synonyms) of one of TYPES.
  std::optional<ObjRow> object(const std::string& owner, const std::string& name, std::initializer_list<int> types) {
    std::string o = owner.empty() ? owner_ : owner;
    std::string n = name;
    for (int hop = 0; hop < 4; ++hop) {
      Stmt q(s_.conn, "SELECT O.OBJ, O.TYPE, O.STATUS, U.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                      "WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE NOT IN (1, 11, 12, 14)");
      q.bind(1, o).bind(2, n);
      std::optional<ObjRow> found;
      if (q.step()) found = ObjRow{q.i64(0), q.integer(1), q.integer(2), q.text(3), n};
      q.reset();
      if (!found && owner.empty() && hop == 0) {
        Stmt p(s_.conn, "SELECT O.OBJ, O.TYPE, O.STATUS, 'PUBLIC' FROM OSIM_OBJ O WHERE O.OWNER = 1 AND O.NAME = ? AND O.TYPE = 5");
        p.bind(1, n);
        if (p.step()) found = ObjRow{p.i64(0), p.integer(1), p.integer(2), "PUBLIC", n};
      }
      if (!found) return std::nullopt;
      if (found->type == kObjSynonym) {
        Stmt y(s_.conn, "SELECT TARGET_OWNER, TARGET_NAME FROM OSIM_SYNONYM WHERE OBJ = ? AND LINK IS NULL");
        y.bind(1, found->obj);
        if (!y.step()) return std::nullopt;
        o = y.text(0);
        n = y.text(1);
        continue;
      }
      for (int t : types)
        if (found->type == t) return found;
      return std::nullopt;
    }
    return std::nullopt;
  }

  bool mayExecute(const ObjRow& r) {
    if (r.owner == owner_ || r.owner == s_.user || s_.userNo == 0 || s_.hasPriv("EXECUTE ANY PROCEDURE")) return true;
    std::string grantees = "(" + std::to_string(s_.userNo);
    for (auto rl : s_.roles) grantees += ", " + std::to_string(rl);
    grantees += ")";
    return queryInt(s_.conn, "SELECT COUNT(*) FROM OSIM_OBJGRANT WHERE OBJ = " + std::to_string(r.obj) +
                                 " AND PRIVILEGE = 'EXECUTE' AND GRANTEE IN " + grantees) > 0;
  }

  std::string source(int64_t obj) {
    std::string text;
    Stmt q(s_.conn, "SELECT TEXT FROM OSIM_SOURCE WHERE OBJ = ? ORDER BY LINE");
    q.bind(1, obj);
    while (q.step()) text += q.text(0);
    return text;
  }

  // Recompiles an invalid unit this one uses, as the compiler does; false when it stays invalid.
  bool revalidate(ObjRow& r) {
    if (r.status == 1) return true;
    if (compiling.count(r.obj)) return false;
    compiling.insert(r.obj);
    bool ok = false;
    try {
      ok = s_.recompileForUse(r.obj);
    } catch (...) {
    }
    compiling.erase(r.obj);
    if (ok) r.status = 1;
    return ok;
  }

  // 0: no such unit; 1: found (SIGS); 2: found invalid (reported).
  std::pair<int, std::vector<Sig>> storedUnit(const std::string& owner, const std::string& name, int offset) {
    auto r = object(owner, name, {kObjProcedure, kObjFunction});
    if (!r || !mayExecute(*r)) return {0, {}};
    reference(r->owner, r->name, r->type == kObjProcedure ? "PROCEDURE" : "FUNCTION");
    if (!revalidate(*r)) {
      error(offset, "PLS-00905: object " + r->owner + "." + r->name + " is invalid");
      return {2, {}};
    }
    std::vector<Sig> sigs;
    try {
      auto st = parseStatement("CREATE " + source(r->obj));
      if (auto* u = dynamic_cast<CreateUnitStmt*>(st.get())) {
        Sig sg;
        sg.name = u->name;
        sg.isFunction = u->unitType == "FUNCTION";
        sg.params = lightParams(u->params);
        if (sg.isFunction) sg.ret = lightType(u->returnType);
        sigs.push_back(sg);
      }
    } catch (const OraError&) {
    }
    return {1, sigs};
  }

  // Another package's specification: [pkg] or [schema, pkg].
  const PackageInfo* package(const std::vector<std::string>& parts) {
    if (parts.empty() || parts.size() > 2) return nullptr;
    const std::string key = joined(parts);
    auto it = packages_.find(key);
    if (it != packages_.end()) return it->second.get();
    std::unique_ptr<PackageInfo> info;
    auto r = parts.size() == 1 ? object("", parts[0], {kObjPackage}) : object(parts[0], parts[1], {kObjPackage});
    if (r && r->owner != "SYS" && mayExecute(*r) && !(parts.size() == 1 && parts[0] == packageName_ && r->owner == owner_)) {
      info = std::make_unique<PackageInfo>();
      info->owner = r->owner;
      info->name = r->name;
      info->obj = r->obj;
      reference(r->owner, r->name, "PACKAGE");
      info->valid = revalidate(*r);
      try {
        auto st = parseStatement("CREATE " + source(r->obj));
        if (auto* u = dynamic_cast<CreateUnitStmt*>(st.get())) {
          for (auto& d : u->decls) {
            Sym m;
            switch (d.kind) {
              case PlDecl::Kind::Variable: m.k = Sym::K::Var; m.type = lightType(d.type); break;
              case PlDecl::Kind::Constant: m.k = Sym::K::Const; m.type = lightType(d.type); break;
              case PlDecl::Kind::Exception: m.k = Sym::K::Exception; break;
              case PlDecl::Kind::Cursor: m.k = Sym::K::Cursor; m.type = anyType(); break;
              case PlDecl::Kind::RecordType:
              case PlDecl::Kind::TableType:
              case PlDecl::Kind::Subtype: m.k = Sym::K::Type; m.type = anyType(); break;
              case PlDecl::Kind::Procedure:
              case PlDecl::Kind::Function: {
                Sym& slot = info->members[d.name];
                slot.k = Sym::K::Sub;
                Sig sg;
                sg.name = d.name;
                sg.isFunction = d.kind == PlDecl::Kind::Function;
                sg.params = lightParams(d.params);
                if (sg.isFunction) sg.ret = lightType(d.type);
                slot.sigs.push_back(sg);
                continue;
              }
              default: continue;
            }
            info->members[d.name] = m;
          }
        }
      } catch (const OraError&) {
        info->valid = false;
      }
    }
    const PackageInfo* p = info.get();
    packages_[key] = std::move(info);
    return p;
  }

  std::optional<StatementPtr> ownPackageSpec(const std::string& name) {
    auto r = object(owner_, name, {kObjPackage});
    if (!r) return std::nullopt;
    try {
      return parseStatement("CREATE " + source(r->obj));
    } catch (const OraError&) {
      return StatementPtr();
    }
  }

  // ---- triggers ----------------------------------------------------------------------------

  void triggerColumns(const CreateUnitStmt& u) {
    std::string schema = u.tableSchema.empty() ? (u.schema.empty() ? owner_ : u.schema) : u.tableSchema;
    if (auto rs = table(schema, u.table))
      for (auto& c : rs->columns) rowColumns_[c.name] = columnType(c);
  }

  // :NEW.x and :OLD.x must name columns of the table (PLS-00049), wherever they stand.
  void scanCorrelations(const CreateUnitStmt& u) {
    if (rowColumns_.empty()) return;
    std::vector<Token> toks;
    try {
      toks = lex(text_);
    } catch (const OraError&) {
      return;
    }
    for (size_t i = 0; i + 2 < toks.size(); ++i) {
      if (toks[i].offset < u.bodyOffset) continue;
      if (toks[i].kind != Tok::Bind || !toks[i + 1].isOp(".")) continue;
      const std::string& rec = toks[i].text;
      if (rec != u.referencingNew && rec != u.referencingOld) {
        if (rec == "NEW" || rec == "OLD") continue;
        continue;
      }
      const Token& col = toks[i + 2];
      if (col.kind != Tok::Ident && col.kind != Tok::QuotedIdent) continue;
      if (!rowColumns_.count(col.text))
        error(toks[i].offset, "PLS-00049: bad bind variable '" + rec + "." + col.text + "'");
    }
  }

  // ---- SQL ---------------------------------------------------------------------------------

  void sqlError(const OraError& e, int fallback) {
    std::string msg = e.what();
    if (msg.rfind("ORA-", 0) != 0) msg = oraText(e.code);
    error(e.parseOffset ? e.parseOffset : fallback, "PL/SQL: " + msg);
  }

  std::optional<CompiledQuery> sqlQuery(const Query& q, int offset) {
    std::optional<CompiledQuery> out;
    statement(offset, "PL/SQL: SQL Statement ignored", [&] {
      try {
        out = compileQuery(q, cat_, this);
        noteTouched();
      } catch (const OraError& e) {
        sqlError(e, offset);
      }
    });
    return out;
  }

  void noteTouched() {
    for (auto& a : cat_.touched)
      if (a.type == "TABLE" || a.type == "VIEW" || a.type == "SEQUENCE" || a.type == "SYNONYM")
        reference(a.owner, a.object, a.type);
    cat_.touched.clear();
  }

  void sqlStatement(const sql::Statement& st, int offset) {
    statement(offset, "PL/SQL: SQL Statement ignored", [&] {
      try {
        if (st.kind == StmtKind::Select) {
          auto& sel = static_cast<const SelectStmt&>(st);
          auto q = compileQuery(sel, cat_, this);
          noteTouched();
          if (q.into) {
            bool record = false;
            for (auto& t : *q.into) {
              auto ty = assignTarget(*t);
              if (ty && ty->cls == TC::Record && q.into->size() == 1) record = true;
            }
            if (!record && !q.into->empty() && stmtErrors_ == 0) {
              if (q.into->size() < q.columns.size()) error((*q.into).back()->offset, "PL/SQL: ORA-00913: too many values");
              else if (q.into->size() > q.columns.size()) error((*q.into)[0]->offset, "PL/SQL: ORA-00947: not enough values");
            }
          }
        } else if (st.kind == StmtKind::Insert || st.kind == StmtKind::Update || st.kind == StmtKind::Delete) {
          auto d = compileDml(st, cat_, this);
          noteTouched();
          (void)d;
        }
      } catch (const OraError& e) {
        noteTouched();
        sqlError(e, offset);
      }
    });
  }

  SessionHost& s_;
  std::string text_, upper_;
  std::string owner_;
  CatalogImpl cat_;
  std::vector<Scope> scopes_;
  std::map<std::string, std::unique_ptr<PackageInfo>> packages_;
  std::map<std::string, PType> rowColumns_;
  const CreateUnitStmt* trigger_ = nullptr;
  std::string unitName_, packageName_;
  PType returnType_;
  bool inFunction_ = false;
  int stmtErrors_ = 0;
  int muted_ = 0;
};

// The same error at the same place once.
void dedupe(PlCheck& c) {
  std::vector<PlDiagnostic> out;
  for (auto& e : c.errors) {
    bool dup = false;
    for (auto& o : out) dup = dup || (o.offset == e.offset && o.text == e.text);
    if (!dup) out.push_back(e);
  }
  c.errors = std::move(out);
}

bool isNote(const std::string& t) { return t.rfind("PL/SQL: ", 0) == 0 && t.find("ignored") != std::string::npos; }

}  // namespace

PlCheck checkUnit(SessionHost& s, const sql::CreateUnitStmt& unit, const std::string& owner, const std::string& text,
                  int64_t obj) {
  const bool outer = compiling.insert(obj).second;
  Checker c(s, text, owner);
  try {
    c.unit(unit);
  } catch (...) {
    if (outer) compiling.erase(obj);
    throw;
  }
  if (outer) compiling.erase(obj);
  dedupe(c.result);
  // ALL_ERRORS lists them by place; a statement's note comes before the errors at its start.
  std::stable_sort(c.result.errors.begin(), c.result.errors.end(), [](const PlDiagnostic& a, const PlDiagnostic& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return isNote(a.text) && !isNote(b.text);
  });
  return c.result;
}

PlCheck checkBlock(SessionHost& s, const sql::PlBlock& block, const std::string& text) {
  Checker c(s, text, s.user);
  c.anonymous(block);
  dedupe(c.result);  // the error stack: each statement's errors, then its note
  return c.result;
}

void failCompilation(const PlCheck& c, const std::string& text) {
  std::string msg;
  for (auto& e : c.errors) {
    int line = 1, col = 1;
    sql::lineColumn(text, e.offset, line, col);
    if (!msg.empty()) msg += "\n";
    msg += "ORA-06550: line " + std::to_string(line) + ", column " + std::to_string(col) + ":\n" + e.text;
  }
  throw OraError(6550, msg, c.errors.empty() ? 0 : c.errors.front().offset);
}

}  // namespace osim
