#include "plsql/Interpreter.h"

#include "plsql/Checker.h"

#include "catalog/Dictionary.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "sql/Functions.h"
#include "catalog/Schema.h"
#include "sql/Lexer.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <map>

namespace osim {

bool recompileForUse(SessionCore& s, int64_t obj);

namespace {

using namespace sql;

struct Variable {
  CatalogColumn type;        // declared type (name unused)
  Value value;
  std::string param;         // ":v<n>"
  bool isBoolean = false;
  bool constant = false;
};

// Control flow out of loops and blocks.
struct ExitSignal { std::string label; };
struct ReturnSignal {
  Value value;
};

// An exception raised inside the block: an Oracle error or a user-declared one.
struct PlRaise {
  int code;             // Oracle error number (1 for a user-defined exception without a number)
  std::string name;     // declared exception name, empty for Oracle errors
  std::string message;
};

struct PredefinedException { const char* name; int code; };
const PredefinedException kPredefined[] = {
    {"NO_DATA_FOUND", 1403}, {"TOO_MANY_ROWS", 1422}, {"ZERO_DIVIDE", 1476},
    {"INVALID_NUMBER", 1722}, {"VALUE_ERROR", 6502}, {"DUP_VAL_ON_INDEX", 1},
    {"TIMEOUT_ON_RESOURCE", 51}, {"NOT_LOGGED_ON", 1012}, {"LOGIN_DENIED", 1017},
    {"CURSOR_ALREADY_OPEN", 6511}, {"INVALID_CURSOR", 1001}, {"STORAGE_ERROR", 6500},
    {"PROGRAM_ERROR", 6501}, {"ROWTYPE_MISMATCH", 6504},
};

int predefinedCode(const std::string& name) {
  for (auto& p : kPredefined)
    if (name == p.name) return p.code;
  return 0;
}

// Errors a handler must not swallow: the session is gone or the call was cancelled.
bool uncatchable(int code) { return code == 1013 || code == 28 || code == 3113 || code == 3114 || code == 1012; }

CatalogColumn columnFor(const TypeSpec& t) {
  std::string spelled = t.name;
  if (t.name == "VARCHAR2" || t.name == "VARCHAR" || t.name == "CHAR" || t.name == "RAW") {
    spelled = (t.name == "VARCHAR" ? std::string("VARCHAR2") : t.name) + "(" +
              std::to_string(t.hasSize ? t.size : (t.name == "CHAR" ? 1 : 32767)) + ")";
  } else if (t.name == "NUMBER" || t.name == "DECIMAL" || t.name == "NUMERIC") {
    spelled = "NUMBER";
    if (t.hasSize) {
      int p = t.precision ? t.precision : t.size;
      spelled += "(" + std::to_string(p) + "," + std::to_string(t.hasScale ? t.scale : 0) + ")";
    }
  } else if (t.name == "INTEGER" || t.name == "INT" || t.name == "SMALLINT" || t.name == "BINARY_INTEGER" ||
             t.name == "PLS_INTEGER" || t.name == "NATURAL" || t.name == "POSITIVE" ||
             t.name == "NATURALN" || t.name == "POSITIVEN" || t.name == "SIGNTYPE") {
    spelled = "NUMBER(38,0)";
  } else if (t.name == "FLOAT" || t.name == "REAL" || t.name == "DOUBLE PRECISION") {
    spelled = "FLOAT";
  } else if (t.name == "BOOLEAN") {
    spelled = "NUMBER(1,0)";
  } else if (t.name == "LONG") {
    spelled = "VARCHAR2(32760)";
  } else if (t.name == "STRING") {
    spelled = "VARCHAR2(" + std::to_string(t.hasSize ? t.size : 32767) + ")";
  }
  auto c = columnOfType("", spelled);
  if (c.type == OraType::Varchar2 && c.size > 32767) c.size = 32767;
  return c;
}

// A stored procedure or function (standalone or in a package) ready to run.
struct UnitCode {
  std::string owner, package, name;
  StatementPtr holder;                 // the parsed unit the pointers below point into
  const std::vector<PlParam>* params = nullptr;
  const PlBlock* body = nullptr;
  TypeSpec returnType;
  bool isFunction = false;
  std::string source;
  int64_t obj = 0, specObj = 0;  // the unit (a package's body) and a package's specification
};

// One execution of U for the object cache's figures.
void countExecution(SessionCore& s, const UnitCode& u) {
  if (u.obj) ++s.unitExecutions[u.obj];
  if (u.specObj) ++s.unitExecutions[u.specObj];
}

std::string unitSource(sqlite3* c, int64_t obj) {
  std::string text;
  Stmt q(c, "SELECT TEXT FROM OSIM_SOURCE WHERE OBJ = ? ORDER BY LINE");
  q.bind(1, obj);
  while (q.step()) text += q.text(0);
  return text;
}

// Finds OWNER.NAME of TYPE (7 procedure, 8 function, 9/11 package): obj and status.
bool findObject(sqlite3* c, const std::string& owner, const std::string& name, int type, int64_t& obj, int& status) {
  Stmt q(c, "SELECT O.OBJ, O.STATUS FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
            "WHERE U.NAME = ? AND O.NAME = ? AND O.TYPE = ?");
  q.bind(1, owner).bind(2, name).bind(3, type);
  if (!q.step()) return false;
  obj = q.i64(0);
  status = q.integer(1);
  return true;
}

std::optional<UnitCode> findUnit(SessionCore& s, const std::vector<std::string>& parts) {
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  sqlite3* c = s.conn;
  // Candidates as Oracle resolves them: own unit, schema.unit, own package.unit, schema.package.unit,
  // then a public synonym for the first part.
  struct Cand { std::string owner, package, name; };
  std::vector<Cand> cands;
  if (parts.size() == 1) {
    cands.push_back({s.user, "", parts[0]});
    Stmt syn(c, "SELECT Y.TARGET_OWNER, Y.TARGET_NAME FROM OSIM_OBJ O JOIN OSIM_SYNONYM Y ON Y.OBJ = O.OBJ "
                "WHERE O.OWNER IN (?, 1) AND O.NAME = ? AND O.TYPE = 5 ORDER BY O.OWNER DESC");
    syn.bind(1, s.userNo).bind(2, parts[0]);
    if (syn.step()) cands.push_back({syn.text(0), "", syn.text(1)});
  } else if (parts.size() == 2) {
    cands.push_back({parts[0], "", parts[1]});
    cands.push_back({s.user, parts[0], parts[1]});
    Stmt syn(c, "SELECT Y.TARGET_OWNER, Y.TARGET_NAME FROM OSIM_OBJ O JOIN OSIM_SYNONYM Y ON Y.OBJ = O.OBJ "
                "WHERE O.OWNER IN (?, 1) AND O.NAME = ? AND O.TYPE = 5 ORDER BY O.OWNER DESC");
    syn.bind(1, s.userNo).bind(2, parts[0]);
    if (syn.step()) cands.push_back({syn.text(0), syn.text(1), parts[1]});
  } else {
    cands.push_back({parts[0], parts[1], parts[2]});
  }
  for (auto& cand : cands) {
    int64_t obj = 0;
    int status = 1;
    UnitCode u;
    u.owner = cand.owner;
    u.package = cand.package;
    u.name = cand.name;
    if (cand.package.empty()) {
      int type = kObjProcedure;
      if (!findObject(c, cand.owner, cand.name, kObjProcedure, obj, status)) {
        type = kObjFunction;
        if (!findObject(c, cand.owner, cand.name, kObjFunction, obj, status)) continue;
      }
      (void)type;
    } else {
      int specStatus = 1;
      int64_t headerObj = 0;
      if (!findObject(c, cand.owner, cand.package, kObjPackage, headerObj, specStatus)) continue;
      if (!findObject(c, cand.owner, cand.package, kObjPackageBody, obj, status)) {
        throw OraError(6508, "ORA-06508: PL/SQL: could not find program unit being called");
      }
      status = std::min(status, specStatus) == 1 && specStatus == 1 ? status : 5;
    }
    if (status != 1 && cand.package.empty()) status = recompileForUse(s, obj) ? 1 : status;
    if (status != 1) {
      throw OraError(6550, "ORA-06550: line 1, column 7:\nPLS-00905: object " + cand.owner + "." +
                               (cand.package.empty() ? cand.name : cand.package) + " is invalid");
    }
    // Rights: the owner, EXECUTE on the unit, or EXECUTE ANY PROCEDURE.
    if (cand.owner != s.user && s.userNo != 0 && !s.hasPriv("EXECUTE ANY PROCEDURE")) {
      std::string grantees = "(" + std::to_string(s.userNo);
      for (auto r : s.roles) grantees += ", " + std::to_string(r);
      grantees += ")";
      int64_t target = obj;
      if (!cand.package.empty()) {
        int st2 = 1;
        findObject(c, cand.owner, cand.package, kObjPackage, target, st2);
      }
      if (queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJGRANT WHERE OBJ = " + std::to_string(target) +
                          " AND PRIVILEGE = 'EXECUTE' AND GRANTEE IN " + grantees) == 0)
        continue;
    }
    u.obj = obj;
    if (!cand.package.empty()) {
      int st3 = 1;
      findObject(c, cand.owner, cand.package, kObjPackage, u.specObj, st3);
    }
    u.source = unitSource(c, obj);
    u.holder = parseStatement("CREATE " + u.source);
    auto* unit = dynamic_cast<CreateUnitStmt*>(u.holder.get());
    if (!unit) continue;
    if (cand.package.empty()) {
      u.params = &unit->params;
      u.body = unit->body.get();
      u.returnType = unit->returnType;
      u.isFunction = unit->unitType == "FUNCTION";
      return u;
    }
    for (auto& d : unit->decls) {
      if ((d.kind == PlDecl::Kind::Procedure || d.kind == PlDecl::Kind::Function) && d.name == cand.name && d.body) {
        u.params = &d.params;
        u.body = d.body.get();
        u.returnType = d.type;
        u.isFunction = d.kind == PlDecl::Kind::Function;
        return u;
      }
    }
  }
  return std::nullopt;
}

class Interpreter : public VariableScope {
public:
  Interpreter(SessionCore& s, const std::string& text, std::map<std::string, BindSlot>& binds)
      : s_(s), text_(text), binds_(binds), catalog_(s, s.conn) {}
  ~Interpreter() override {
    for (auto& [k, st] : prepared_) sqlite3_finalize(st);
  }

  void run(const PlBlock& block) {
    try {
      runBlock(block);
    } catch (ReturnSignal&) {
    } catch (ExitSignal&) {
    } catch (PlRaise& r) {
      if (!r.name.empty() && r.code == 1)
        throw OraError(6510, oraText(6510));
      throw OraError(r.code, r.message.empty() ? oraText(r.code) : r.message);
    }
  }

  // Runs a stored unit with ARGS; OUT/IN OUT parameters are written back into ARGS. Returns
  // the function's value.
  Value runUnit(const UnitCode& u, std::vector<Value>& args) {
    scopes_.emplace_back();
    std::vector<std::string> names;
    for (size_t i = 0; i < u.params->size(); ++i) {
      const PlParam& p = (*u.params)[i];
      Variable& v = declare(p.name, columnFor(p.type));
      v.isBoolean = p.type.name == "BOOLEAN";
      if (p.mode != PlParam::Mode::Out) {
        if (i < args.size()) v.value = coerce(args[i], v);
        else if (p.defaultValue) v.value = coerce(eval(*p.defaultValue), v);
      }
      names.push_back(p.name);
    }
    Value result;
    try {
      runBlock(*u.body);
    } catch (ReturnSignal& r) {
      result = r.value;
    } catch (PlRaise& r) {
      scopes_.pop_back();
      if (!r.name.empty() && r.code == 1) throw OraError(6510, oraText(6510));
      throw OraError(r.code, r.message.empty() ? oraText(r.code) : r.message);
    }
    args.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
      if ((*u.params)[i].mode != PlParam::Mode::In) args[i] = find(names[i])->value;
    scopes_.pop_back();
    if (u.isFunction && !result.isNull()) {
      Variable tmp;
      tmp.type = columnFor(u.returnType);
      result = coerce(result, tmp);
    }
    return result;
  }

  // Runs a trigger body with the row under its referencing names; returns false when the WHEN
  // clause filters the row out. NEWVALS receives what the body assigned to :NEW.
  bool runTrigger(const PlBlock& body, const Expr* when, const std::string& newName, const std::string& oldName,
                  const std::vector<std::string>& columns, const std::vector<ColumnDesc>& types,
                  const std::vector<Value>* oldVals, std::vector<Value>* newVals) {
    scopes_.emplace_back();
    auto declareRow = [&](const std::string& name, const std::vector<Value>* vals) {
      for (size_t i = 0; i < columns.size(); ++i) {
        CatalogColumn cc;
        cc.type = types[i].type;
        cc.size = types[i].size;
        cc.precision = types[i].precision;
        cc.scale = types[i].scale;
        Value v = vals && i < vals->size() ? (*vals)[i] : Value();
        declare(":" + name + "." + columns[i], cc).value = v;
        declare(name + "." + columns[i], cc).value = v;
      }
    };
    declareRow(newName, newVals);
    declareRow(oldName, oldVals);
    try {
      if (when && !condition(*when)) {
        scopes_.pop_back();
        return false;
      }
      runBlock(body);
    } catch (ReturnSignal&) {
    } catch (PlRaise& r) {
      scopes_.pop_back();
      if (!r.name.empty() && r.code == 1) throw OraError(6510, oraText(6510));
      throw OraError(r.code, r.message.empty() ? oraText(r.code) : r.message);
    } catch (...) {
      scopes_.pop_back();
      throw;
    }
    if (newVals)
      for (size_t i = 0; i < columns.size() && i < newVals->size(); ++i)
        (*newVals)[i] = find(":" + newName + "." + columns[i])->value;
    scopes_.pop_back();
    return true;
  }

  // VariableScope
  std::optional<VariableRef> lookup(const std::vector<std::string>& parts) override {
    Variable* v = find(joinParts(parts));
    if (!v) return std::nullopt;
    VariableRef r;
    r.parameter = v->param;
    r.type.type = v->type.type;
    r.type.size = v->type.size;
    r.type.precision = v->type.precision;
    r.type.scale = v->type.scale;
    return r;
  }

private:
  static std::string joinParts(const std::vector<std::string>& parts) {
    std::string n;
    for (auto& p : parts) n += (n.empty() ? "" : ".") + p;
    return n;
  }

  Variable* find(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->vars.find(name);
      if (f != it->vars.end()) return &f->second;
    }
    return nullptr;
  }

  struct Scope {
    std::map<std::string, Variable> vars;
    std::map<std::string, int> exceptions;  // declared exception -> error number (1: none)
    std::map<std::string, const PlDecl*> cursors;
  };

  Variable& declare(const std::string& name, const CatalogColumn& type) {
    Variable v;
    v.type = type;
    v.param = ":v" + std::to_string(++paramCounter_);
    byParam_[v.param] = name;
    auto& slot = scopes_.back().vars[name];
    slot = v;
    return slot;
  }

  Variable* byParameter(const std::string& param) {
    auto it = byParam_.find(param);
    return it == byParam_.end() ? nullptr : find(it->second);
  }

  void bindAll(sqlite3_stmt* st, const std::vector<std::string>& binds,
               const std::vector<std::string>& variables) {
    bindEngineParams(st, s_);
    for (size_t i = 0; i < binds.size(); ++i) {
      int idx = sqlite3_bind_parameter_index(st, bindParameter(i).c_str());
      if (idx <= 0) continue;
      auto it = binds_.find(binds[i]);
      bindValue(st, idx, it == binds_.end() ? Value() : it->second.value);
    }
    for (auto& p : variables) {
      int idx = sqlite3_bind_parameter_index(st, p.c_str());
      if (idx <= 0) continue;
      Variable* v = byParameter(p);
      bindValue(st, idx, v ? v->value : Value());
    }
  }

  sqlite3_stmt* prepareCached(const void* key, const std::string& sql) {
    auto it = prepared_.find(key);
    if (it != prepared_.end() && it->second) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s_.conn, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      OraError e = sqliteError(s_.conn);
      sqlite3_finalize(st);
      throw e;
    }
    prepared_[key] = st;
    return st;
  }

  // Errors from SQL inside the block become PL/SQL exceptions (handlers may catch them).
  template <typename F>
  auto guarded(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const OraError& e) {
      if (uncatchable(e.code)) throw;
      throw PlRaise{e.code, {}, e.what()};
    }
  }

  Value eval(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::Null: return Value();
      case Expr::Kind::Boolean: return Value::integer(e.text == "TRUE" ? 1 : 0);
      case Expr::Kind::Bind: {
        auto it = binds_.find(e.text);
        if (it == binds_.end()) oraFail(1008);
        return it->second.value;
      }
      case Expr::Kind::Attribute: {
        const std::string& a = e.text;
        if (!e.parts.empty() && e.parts[0] == "SQL") {
          if (a == "ROWCOUNT") return Value::integer(s_.plRowCount);
          if (a == "FOUND") return Value::integer(s_.plRowCount > 0 ? 1 : 0);
          if (a == "NOTFOUND") return Value::integer(s_.plRowCount > 0 ? 0 : 1);
          return Value::integer(0);  // SQL%ISOPEN
        }
        auto it = e.parts.empty() ? cursors_.end() : cursors_.find(e.parts[0]);
        const bool open = it != cursors_.end() && it->second.open;
        if (a == "ISOPEN") return Value::integer(open ? 1 : 0);
        if (!open) throw PlRaise{1001, {}, oraText(1001)};
        if (a == "ROWCOUNT") return Value::integer(static_cast<int64_t>(it->second.pos));
        if (it->second.found < 0) return Value();
        if (a == "FOUND") return Value::integer(it->second.found);
        return Value::integer(it->second.found ? 0 : 1);  // NOTFOUND
      }
      case Expr::Kind::Name:
        if (Variable* v = find(joinParts(e.parts))) return v->value;
        break;
      case Expr::Kind::Not: {
        Value a = eval(*e.args[0]);
        if (a.isNull()) return Value();
        return Value::integer(truth(a) ? 0 : 1);
      }
      case Expr::Kind::And: {
        bool sawNull = false;
        for (auto& a : e.args) {
          Value v = eval(*a);
          if (v.isNull()) sawNull = true;
          else if (!truth(v)) return Value::integer(0);
        }
        return sawNull ? Value() : Value::integer(1);
      }
      case Expr::Kind::Or: {
        bool sawNull = false;
        for (auto& a : e.args) {
          Value v = eval(*a);
          if (v.isNull()) sawNull = true;
          else if (truth(v)) return Value::integer(1);
        }
        return sawNull ? Value() : Value::integer(0);
      }
      default: break;
    }
    // Cursor attributes inside a larger expression reach SQL as binds holding their value.
    if (hasAttribute(e)) {
      auto r = rewritten_.find(&e);
      if (r == rewritten_.end()) {
        std::vector<const Expr*> attrs;
        r = rewritten_.emplace(&e, Rewritten{cloneReplacingAttributes(e, attrs), attrs}).first;
      }
      for (size_t i = 0; i < r->second.attrs.size(); ++i) {
        auto& slot = binds_["OSIM_ATTR" + std::to_string(i)];
        slot.value = eval(*r->second.attrs[i]);
        slot.bound = true;
      }
      const Expr& copy = *r->second.expr;
      return guarded([&] {
        OraType type;
        return evalInSql(copy, type);
      });
    }
    return guarded([&] {
      OraType type;
      Value v = evalInSql(e, type);
      // Binds reach the translator untyped; date arithmetic on a bound DATE stays a DATE.
      if (type == OraType::Number && (v.kind == Value::Kind::Real || v.kind == Value::Kind::Integer) &&
          yieldsDate(e))
        v = Value::dateValue(julianToDate(v.kind == Value::Kind::Real ? v.d : static_cast<double>(v.i)));
      return v;
    });
  }

  // E as one SQL expression, compiled once and run as a one-row SELECT; TYPE gets its type.
  Value evalInSql(const Expr& e, OraType& type) {
    auto it = compiled_.find(&e);
    if (it == compiled_.end()) it = compiled_.emplace(&e, compileExpression(e, catalog_, this)).first;
    const CompiledExpr& c = it->second;
    sqlite3_stmt* st = prepareCached(&e, c.sql);
    bindAll(st, c.binds, c.variables);
    if (sqlite3_step(st) != SQLITE_ROW) {
      OraError err = sqliteError(s_.conn);
      sqlite3_reset(st);
      throw err;
    }
    Value v = columnValue(st, 0, c.type.type);
    sqlite3_reset(st);
    type = c.type.type;
    return v;
  }

  static bool hasAttribute(const Expr& e) {
    if (e.kind == Expr::Kind::Attribute) return true;
    for (auto& a : e.args)
      if (a && hasAttribute(*a)) return true;
    return e.caseOperand && hasAttribute(*e.caseOperand);
  }

  // A copy of E (without subqueries) where each attribute is a bind OSIM_ATTR<n>.
  static ExprPtr cloneReplacingAttributes(const Expr& e, std::vector<const Expr*>& attrs) {
    auto c = std::make_unique<Expr>();
    if (e.kind == Expr::Kind::Attribute) {
      c->kind = Expr::Kind::Bind;
      c->text = "OSIM_ATTR" + std::to_string(attrs.size());
      c->offset = e.offset;
      c->end = e.end;
      attrs.push_back(&e);
      return c;
    }
    c->kind = e.kind;
    c->text = e.text;
    c->op = e.op;
    c->parts = e.parts;
    c->argNames = e.argNames;
    c->quantifier = e.quantifier;
    c->negated = e.negated;
    c->outerJoin = e.outerJoin;
    c->distinct = e.distinct;
    c->star = e.star;
    c->hasElse = e.hasElse;
    c->parenthesized = e.parenthesized;
    c->offset = e.offset;
    c->end = e.end;
    for (auto& a : e.args) c->args.push_back(a ? cloneReplacingAttributes(*a, attrs) : nullptr);
    if (e.caseOperand) c->caseOperand = cloneReplacingAttributes(*e.caseOperand, attrs);
    return c;
  }

  // Whether E is date arithmetic on a bound DATE (or a DATE variable): date + n, n + date, date - n.
  bool yieldsDate(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::Bind: {
        auto it = binds_.find(e.text);
        return it != binds_.end() && it->second.value.kind == Value::Kind::Date;
      }
      case Expr::Kind::Name: {
        Variable* v = find(joinParts(e.parts));
        return v && v->type.type == OraType::Date;
      }
      case Expr::Kind::Binary:
        if (e.op == "+") return yieldsDate(*e.args[0]) != yieldsDate(*e.args[1]);
        if (e.op == "-") return yieldsDate(*e.args[0]) && !yieldsDate(*e.args[1]);
        return false;
      default:
        return false;
    }
  }

  static bool truth(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Integer: return v.i != 0;
      case Value::Kind::Real: return v.d != 0;
      case Value::Kind::Text: return v.s == "TRUE" || v.s == "1";
      default: return false;
    }
  }

  bool condition(const Expr& e) {
    Value v = eval(e);
    return !v.isNull() && truth(v);
  }

  void assignTo(const Expr& target, const Value& value) {
    if (target.kind == Expr::Kind::Bind) {
      auto& slot = binds_[target.text];
      slot.value = value;
      slot.bound = true;
      return;
    }
    if (target.kind == Expr::Kind::Name) {
      Variable* v = find(joinParts(target.parts));
      if (!v) notDeclared(joinParts(target.parts), target.offset);
      if (v->constant) notDeclared(joinParts(target.parts), target.offset);
      v->value = coerce(value, *v);
      return;
    }
    oraFail(6502);
  }

  Value coerce(const Value& value, const Variable& v) {
    if (value.isNull() || v.isBoolean) return value;
    try {
      CatalogColumn c = v.type;
      if (c.type == OraType::Varchar2 && c.size == 0) c.size = 32767;
      return coerceToColumn(value, c, s_.ctx.dateFormat);
    } catch (const OraError& e) {
      if (e.code == 1401 || e.code == 1438 || e.code == 12899) throw PlRaise{6502, {}, oraText(6502) };
      throw PlRaise{e.code, {}, e.what()};
    }
  }

  [[noreturn]] void notDeclared(const std::string& what, int offset) {
    int line = 1, col = 1;
    lineColumn(text_, offset, line, col);
    std::string pos = "line " + std::to_string(line) + ", column " + std::to_string(col) + ":\n";
    throw OraError(6550, "ORA-06550: " + pos + "PLS-00201: identifier '" + what +
                             "' must be declared\nORA-06550: " + pos + "PL/SQL: Statement ignored",
                   offset);
  }

  void declareAll(const std::vector<PlDecl>& decls) {
    for (auto& d : decls) {
      switch (d.kind) {
        case PlDecl::Kind::Variable:
        case PlDecl::Kind::Constant: {
          if (d.type.anchor == TypeSpec::Anchor::RowType) {
            declareRowType(d.name, d.type);
            break;
          }
          CatalogColumn type = d.type.anchor == TypeSpec::Anchor::Type ? anchoredType(d.type) : columnFor(d.type);
          Variable& v = declare(d.name, type);
          v.isBoolean = d.type.name == "BOOLEAN";
          if (d.init) v.value = coerce(eval(*d.init), v);
          v.constant = d.kind == PlDecl::Kind::Constant;
          break;
        }
        case PlDecl::Kind::Exception:
          scopes_.back().exceptions[d.name] = 1;
          break;
        case PlDecl::Kind::Pragma: {
          // PRAGMA EXCEPTION_INIT(name, -nnnn)
          const auto& t = d.pragma;
          std::string name;
          int code = 0;
          bool negative = false;
          for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind == Tok::Ident && t[i].text != "EXCEPTION_INIT" && t[i].text != "PRAGMA" && name.empty())
              name = t[i].text;
            if (t[i].isOp("-")) negative = true;
            if (t[i].kind == Tok::Number) code = std::atoi(t[i].text.c_str());
          }
          (void)negative;
          if (!name.empty() && code) {
            for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
              auto f = it->exceptions.find(name);
              if (f != it->exceptions.end()) {
                f->second = code == 100 ? 1403 : code;
                break;
              }
            }
          }
          break;
        }
        case PlDecl::Kind::Cursor:
          scopes_.back().cursors[d.name] = &d;
          break;
        default:
          break;
      }
    }
  }

  CatalogColumn anchoredType(const TypeSpec& t) {
    // variable%TYPE or [schema.]table.column%TYPE
    const auto& p = t.anchorParts;
    if (Variable* v = find(joinParts(p))) return v->type;
    if (p.size() >= 2) {
      std::string schema = p.size() == 3 ? p[0] : "";
      auto rs = catalog_.table(schema, p[p.size() - 2], "");
      if (rs)
        for (auto& c : rs->columns)
          if (c.name == p.back()) return c;
    }
    notDeclared(joinParts(p), t.offset);
  }

  void declareRowType(const std::string& name, const TypeSpec& t) {
    const auto& p = t.anchorParts;
    std::vector<CatalogColumn> cols;
    if (p.size() == 1 && findCursor(p[0])) {
      // The cursor's parameters are names of its query.
      const PlDecl* cd = findCursor(p[0]);
      scopes_.emplace_back();
      for (auto& prm : cd->params) declare(prm.name, columnFor(prm.type));
      std::optional<CompiledQuery> compiled;
      try {
        compiled = compileQuery(*cd->query, catalog_, this);
      } catch (...) {
        scopes_.pop_back();
        throw;
      }
      scopes_.pop_back();
      auto& q = *compiled;
      for (auto& c : q.columns) {
        CatalogColumn cc;
        cc.name = c.name;
        cc.type = c.type;
        cc.size = c.size;
        cc.precision = c.precision;
        cc.scale = c.scale;
        cols.push_back(cc);
      }
    } else {
      std::string schema = p.size() == 2 ? p[0] : "";
      auto rs = catalog_.table(schema, p.back(), "");
      if (!rs) notDeclared(joinParts(p), t.offset);
      cols = rs->columns;
    }
    auto& fields = recordFields_[name];
    fields.clear();
    for (auto& c : cols) {
      declare(name + "." + c.name, c);
      fields.push_back(c.name);
    }
  }

  const PlDecl* findCursor(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->cursors.find(name);
      if (f != it->cursors.end()) return f->second;
    }
    return nullptr;
  }

  int exceptionCode(const std::string& name, bool& known) {
    known = true;
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->exceptions.find(name);
      if (f != it->exceptions.end()) return f->second;
    }
    int p = predefinedCode(name);
    if (p) return p;
    known = false;
    return 0;
  }

  bool handles(const PlHandler& h, const PlRaise& r) {
    for (auto& name : h.exceptions) {
      if (name == "OTHERS") return true;
      bool known = false;
      int code = exceptionCode(name, known);
      if (!known) continue;
      if (!r.name.empty() && r.name == name) return true;
      if (r.name.empty() && code == r.code && code != 1) return true;
      if (!r.name.empty() && code != 1 && code == r.code) return true;
    }
    return false;
  }

  void runBlock(const PlBlock& b) {
    scopes_.emplace_back();
    try {
      try {
        declareAll(b.decls);
        runList(b.body);
      } catch (PlRaise& r) {
        for (auto& h : b.handlers) {
          if (!handles(h, r)) continue;
          PlErrorState saved = errorState_;
          errorState_.code = r.code;
          errorState_.message = r.message.empty() ? (r.code == 1 ? "User-Defined Exception" : oraText(r.code)) : r.message;
          PlErrorState* prev = s_.plError;
          s_.plError = &errorState_;
          try {
            runList(h.body);
          } catch (...) {
            s_.plError = prev;
            errorState_ = saved;
            throw;
          }
          s_.plError = prev;
          errorState_ = saved;
          scopes_.pop_back();
          return;
        }
        throw;
      }
    } catch (...) {
      scopes_.pop_back();
      throw;
    }
    scopes_.pop_back();
  }

  void runList(const PlStmtList& list) {
    for (auto& st : list) runStmt(*st);
  }

  void loopBody(const PlStmt& st, bool& exited) {
    exited = false;
    try {
      runList(st.body);
    } catch (ExitSignal& e) {
      if (!e.label.empty() && e.label != st.label) throw;
      exited = true;
    }
  }

  void runStmt(const PlStmt& st) {
    s_.checkInterrupt();
    switch (st.kind) {
      case PlStmt::Kind::Null:
        return;
      case PlStmt::Kind::Assign:
        assignTo(*st.target, eval(*st.value));
        return;
      case PlStmt::Kind::If:
        for (size_t i = 0; i < st.conditions.size(); ++i) {
          if (condition(*st.conditions[i])) {
            runList(st.branches[i]);
            return;
          }
        }
        if (st.hasElse) runList(st.elseBranch);
        return;
      case PlStmt::Kind::Loop:
        for (;;) {
          bool exited;
          loopBody(st, exited);
          if (exited) return;
        }
      case PlStmt::Kind::While:
        while (condition(*st.value)) {
          bool exited;
          loopBody(st, exited);
          if (exited) return;
        }
        return;
      case PlStmt::Kind::ForRange: {
        Value lo = eval(*st.low), hi = eval(*st.high);
        if (lo.isNull() || hi.isNull()) throw PlRaise{6502, {}, oraText(6502)};
        int64_t a = toInt(lo), b = toInt(hi);
        scopes_.emplace_back();
        Variable& v = declare(st.loopVar, columnOfType("", "NUMBER(38,0)"));
        const std::string param = v.param;
        try {
          for (int64_t i = st.reverse ? b : a; st.reverse ? i >= a : i <= b; st.reverse ? --i : ++i) {
            find(st.loopVar)->value = Value::integer(i);
            bool exited;
            loopBody(st, exited);
            if (exited) break;
          }
        } catch (...) {
          scopes_.pop_back();
          throw;
        }
        scopes_.pop_back();
        return;
      }
      case PlStmt::Kind::ForCursor: {
        const Query* q = st.query.get();
        if (!q) {
          const PlDecl* d = findCursor(st.cursor);
          if (!d) notDeclared(st.cursor, st.offset);
          q = d->query.get();
        }
        auto compiled = guarded([&] { return compileQuery(*q, catalog_, this); });
        auto rows = guarded([&] { return queryRows(compiled, q); });
        scopes_.emplace_back();
        for (auto& c : compiled.columns) {
          CatalogColumn cc;
          cc.type = c.type;
          cc.size = c.size;
          cc.precision = c.precision;
          cc.scale = c.scale;
          declare(st.loopVar + "." + c.name, cc);
        }
        try {
          for (auto& r : rows) {
            for (size_t i = 0; i < compiled.columns.size(); ++i)
              find(st.loopVar + "." + compiled.columns[i].name)->value = r[i];
            bool exited;
            loopBody(st, exited);
            if (exited) break;
          }
        } catch (...) {
          scopes_.pop_back();
          throw;
        }
        scopes_.pop_back();
        return;
      }
      case PlStmt::Kind::Exit:
        if (!st.value || condition(*st.value)) throw ExitSignal{st.label};
        return;
      case PlStmt::Kind::Return:
        throw ReturnSignal{st.value ? eval(*st.value) : Value()};
      case PlStmt::Kind::Block:
        runBlock(*st.block);
        return;
      case PlStmt::Kind::Raise: {
        if (st.exception.empty()) {
          if (errorState_.code == 0) throw PlRaise{6510, {}, oraText(6510)};
          throw PlRaise{errorState_.code, {}, errorState_.message};
        }
        bool known = false;
        int code = exceptionCode(st.exception, known);
        if (!known) notDeclared(st.exception, st.offset);
        if (predefinedCode(st.exception) && code == predefinedCode(st.exception))
          throw PlRaise{code, {}, oraText(code)};
        throw PlRaise{code, st.exception, code == 1 ? std::string() : oraText(code)};
      }
      case PlStmt::Kind::Call:
        call(*st.value, st.offset);
        return;
      case PlStmt::Kind::Sql:
        guarded([&] { runSql(*st.sql); return 0; });
        return;
      case PlStmt::Kind::Open: {
        auto& cur = cursors_[st.cursor];
        if (cur.open) throw PlRaise{6511, {}, oraText(6511)};
        const Query* q = st.query.get();
        const PlDecl* d = q ? nullptr : findCursor(st.cursor);
        if (!q && !d) notDeclared(st.cursor, st.offset);
        scopes_.emplace_back();
        try {
          if (d) {
            for (size_t i = 0; i < d->params.size(); ++i) {
              Variable& v = declare(d->params[i].name, columnFor(d->params[i].type));
              if (i < st.cursorArgs.size()) v.value = coerce(eval(*st.cursorArgs[i]), v);
              else if (d->params[i].defaultValue) v.value = coerce(eval(*d->params[i].defaultValue), v);
            }
            q = d->query.get();
          }
          auto compiled = guarded([&] { return compileQuery(*q, catalog_, this); });
          cur.rows = guarded([&] { return queryRows(compiled, q); });
        } catch (...) {
          scopes_.pop_back();
          throw;
        }
        scopes_.pop_back();
        cur.open = true;
        cur.pos = 0;
        cur.found = -1;
        return;
      }
      case PlStmt::Kind::Fetch: {
        auto it = cursors_.find(st.cursor);
        if (it == cursors_.end() || !it->second.open) throw PlRaise{1001, {}, oraText(1001)};
        auto& cur = it->second;
        if (cur.pos >= cur.rows.size()) {
          cur.found = 0;
          return;
        }
        const auto& row = cur.rows[cur.pos++];
        cur.found = 1;
        if (st.into.size() == 1 && st.into[0]->kind == Expr::Kind::Name && row.size() > 1) {
          // A record: its fields in select-list order.
          const std::string rec = joinParts(st.into[0]->parts);
          auto f = recordFields_.find(rec);
          if (f != recordFields_.end()) {
            for (size_t i = 0; i < f->second.size() && i < row.size(); ++i)
              if (Variable* v = find(rec + "." + f->second[i])) v->value = coerce(row[i], *v);
            return;
          }
        }
        for (size_t i = 0; i < st.into.size() && i < row.size(); ++i) assignTo(*st.into[i], row[i]);
        return;
      }
      case PlStmt::Kind::Close: {
        auto it = cursors_.find(st.cursor);
        if (it == cursors_.end() || !it->second.open) throw PlRaise{1001, {}, oraText(1001)};
        it->second.open = false;
        it->second.rows.clear();
        return;
      }
      default:
        throw OraError(3001, oraText(3001), st.offset);
    }
  }

  static int64_t toInt(const Value& v) {
    if (v.kind == Value::Kind::Integer) return v.i;
    if (v.kind == Value::Kind::Real) return static_cast<int64_t>(v.d < 0 ? v.d - 0.5 : v.d + 0.5);
    if (v.kind == Value::Kind::Text) return std::atoll(v.s.c_str());
    return 0;
  }

  void call(const Expr& e, int offset) {
    std::vector<std::string> parts = e.parts;
    std::vector<Value> args;
    for (auto& a : e.args) args.push_back(eval(*a));
    std::vector<Value> out;
    bool done = guarded([&] { return callBuiltinProcedure(s_, parts, args, out, offset, text_); });
    if (!done) {
      auto unit = guarded([&] { return findUnit(s_, parts); });
      if (!unit) notDeclared(joinParts(parts), e.offset);
      std::vector<Value> io = args;
      countExecution(s_, *unit);
      guarded([&] {
        Interpreter callee(s_, unit->source, binds_);
        callee.runUnit(*unit, io);
        return 0;
      });
      for (size_t i = 0; i < e.args.size() && i < io.size() && i < unit->params->size(); ++i) {
        const Expr& a = *e.args[i];
        if ((*unit->params)[i].mode != PlParam::Mode::In &&
            (a.kind == Expr::Kind::Bind || a.kind == Expr::Kind::Name))
          assignTo(a, io[i]);
      }
      return;
    }
    // Out parameters go back to their variables and binds.
    auto p = parts;
    if (p.size() == 3 && p[0] == "SYS") p.erase(p.begin());
    bool hasOut = p.size() == 2 && p[0] == "DBMS_OUTPUT" && (p[1] == "GET_LINE" || p[1] == "GET_LINES");
    // SUBMIT's job number is its only out parameter: the others keep what the caller bound.
    const bool submit = p.size() == 2 && p[0] == "DBMS_JOB" && p[1] == "SUBMIT";
    if (!hasOut && !submit) return;
    for (size_t i = 0; i < e.args.size() && i < (submit ? size_t(1) : out.size()); ++i) {
      const Expr& a = *e.args[i];
      if (a.kind == Expr::Kind::Bind || a.kind == Expr::Kind::Name) assignTo(a, out[i]);
    }
  }

  std::vector<std::vector<Value>> queryRows(const CompiledQuery& q, const void* key) {
    sqlite3_stmt* st = prepareCached(key, q.sql);
    bindAll(st, q.binds, q.variables);
    std::vector<std::vector<Value>> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<Value> r;
      for (size_t i = 0; i < q.columns.size(); ++i) r.push_back(columnValue(st, static_cast<int>(i), q.columns[i].type));
      rows.push_back(std::move(r));
      if ((rows.size() & 255) == 0) s_.checkInterrupt();
    }
    if (rc != SQLITE_DONE) {
      OraError e = sqliteError(s_.conn);
      sqlite3_reset(st);
      throw e;
    }
    sqlite3_reset(st);
    return rows;
  }

  void runSql(const sql::Statement& stmt) {
    switch (stmt.kind) {
      case StmtKind::Select: {
        auto& sel = static_cast<const SelectStmt&>(stmt);
        auto q = compileQuery(sel, catalog_, this);
        std::vector<std::vector<Value>> rows;
        if (q.forUpdate) {
          rows = runForUpdate(s_, q, [&](sqlite3_stmt* st) { bindAll(st, q.binds, q.variables); });
        } else {
          rows = queryRows(q, &stmt);
        }
        if (!q.into || q.into->empty()) return;
        s_.plRowCount = static_cast<int64_t>(rows.size() > 1 ? 1 : rows.size());
        if (rows.empty()) oraFail(1403);
        if (rows.size() > 1) oraFail(1422);
        for (size_t i = 0; i < q.into->size() && i < rows[0].size(); ++i) assignTo(*(*q.into)[i], rows[0][i]);
        return;
      }
      case StmtKind::Insert:
      case StmtKind::Update:
      case StmtKind::Delete: {
        auto d = compileDml(stmt, catalog_, this);
        std::vector<Value> returned;
        uint64_t n = applyDml(s_, d, [&](sqlite3_stmt* st) { bindAll(st, d.binds, d.variables); }, returned);
        s_.plRowCount = static_cast<int64_t>(n);
        for (size_t i = 0; i < d.returningInto.size() && i < returned.size(); ++i) {
          if (d.returningIntoIsVariable.size() > i && d.returningIntoIsVariable[i]) {
            if (Variable* v = byParameter(d.returningInto[i])) v->value = coerce(returned[i], *v);
          } else {
            auto& slot = binds_[d.returningInto[i]];
            slot.value = returned[i];
            slot.bound = true;
          }
        }
        return;
      }
      case StmtKind::Commit: s_.commitWork(); return;
      case StmtKind::SetTransaction:
        return;
      case StmtKind::Rollback:  // ROLLBACK [TO savepoint]
      case StmtKind::Savepoint:
      case StmtKind::LockTable:
        runCommand(s_, stmt, text_, binds_);
        return;
      default:
        oraFail(3001);
    }
  }

  SessionCore& s_;
  const std::string& text_;
  std::map<std::string, BindSlot>& binds_;
  CatalogImpl catalog_;
  std::vector<Scope> scopes_;
  std::map<std::string, std::string> byParam_;
  int paramCounter_ = 0;
  std::map<const void*, CompiledExpr> compiled_;
  std::map<const void*, sqlite3_stmt*> prepared_;
  PlErrorState errorState_;
  struct OpenCursor {
    bool open = false;
    std::vector<std::vector<Value>> rows;
    size_t pos = 0;
    int found = -1;   // -1 before the first fetch
  };
  std::map<std::string, OpenCursor> cursors_;
  std::map<std::string, std::vector<std::string>> recordFields_;  // %ROWTYPE fields in order
  struct Rewritten {
    ExprPtr expr;
    std::vector<const Expr*> attrs;
  };
  std::map<const Expr*, Rewritten> rewritten_;
};

}  // namespace

std::optional<sql::FunctionRef> userFunction(SessionCore& s, const std::vector<std::string>& parts) {
  std::optional<UnitCode> u;
  try {
    u = findUnit(s, parts);
  } catch (const OraError&) {
    return std::nullopt;
  }
  if (!u || !u->isFunction) return std::nullopt;
  sql::FunctionRef f;
  f.owner = u->owner;
  f.package = u->package;
  f.name = u->name;
  auto col = columnFor(u->returnType);
  f.result.name = u->name;
  f.result.type = col.type;
  f.result.size = col.size;
  f.result.precision = col.precision;
  f.result.scale = col.scale;
  return f;
}

Value callUserFunction(SessionCore& s, const std::string& owner, const std::string& package,
                       const std::string& name, const std::vector<Value>& args) {
  std::vector<std::string> parts = package.empty() ? std::vector<std::string>{owner, name}
                                                   : std::vector<std::string>{owner, package, name};
  auto u = findUnit(s, parts);
  if (!u || !u->isFunction) oraFail(904);
  std::map<std::string, BindSlot> noBinds;
  countExecution(s, *u);
  Interpreter callee(s, u->source, noBinds);
  std::vector<Value> io = args;
  return callee.runUnit(*u, io);
}

struct TriggerSet {
  struct One {
    std::string timing;   // BEFORE, AFTER
    bool row = false;
    std::vector<std::string> events;
    std::vector<std::string> updateOf;
    std::string source;
    StatementPtr holder;
    const PlBlock* body = nullptr;
    ExprPtr when;
    std::string newName = "NEW", oldName = "OLD";
  };
  std::vector<One> triggers;
};

std::shared_ptr<TriggerSet> loadTriggers(SessionCore& s, int64_t tableObj) {
  auto set = std::make_shared<TriggerSet>();
  Stmt q(s.conn, "SELECT G.OBJ, G.WHEN_CLAUSE FROM OSIM_TRIGGER G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ "
                 "WHERE G.TABLE_OBJ = ? AND G.STATUS = 'ENABLED' AND O.STATUS = 1 ORDER BY G.OBJ");
  q.bind(1, tableObj);
  std::vector<std::pair<int64_t, std::string>> found;
  while (q.step()) found.push_back({q.i64(0), q.text(1)});
  q.reset();
  for (auto& [obj, when] : found) {
    TriggerSet::One t;
    t.source = unitSource(s.conn, obj);
    try {
      t.holder = parseStatement("CREATE " + t.source);
      auto* unit = dynamic_cast<CreateUnitStmt*>(t.holder.get());
      if (!unit || !unit->body) continue;
      t.timing = unit->timing;
      t.row = unit->forEachRow;
      t.events = unit->events;
      t.updateOf = unit->updateOf;
      t.body = unit->body.get();
      t.newName = unit->referencingNew;
      t.oldName = unit->referencingOld;
      if (!when.empty()) t.when = parseExpression(when);
    } catch (const OraError&) {
      continue;
    }
    set->triggers.push_back(std::move(t));
  }
  return set;
}

bool hasTriggers(const TriggerSet& t) { return !t.triggers.empty(); }

void fireTriggers(SessionCore& s, const TriggerSet& set, const std::string& timing, const std::string& event,
                  bool row, const std::vector<std::string>& columns, const std::vector<ColumnDesc>& types,
                  const std::vector<Value>* oldVals, std::vector<Value>* newVals,
                  const std::vector<std::string>& updated) {
  for (auto& t : set.triggers) {
    if (t.timing != timing || t.row != row) continue;
    bool matches = false;
    for (auto& e : t.events) matches = matches || e == event;
    if (!matches) continue;
    if (event == "UPDATE" && !t.updateOf.empty()) {
      bool touched = false;
      for (auto& c : t.updateOf)
        for (auto& u : updated) touched = touched || c == u;
      if (!touched) continue;
    }
    std::map<std::string, BindSlot> noBinds;
    Interpreter in(s, t.source, noBinds);
    in.runTrigger(*t.body, t.when.get(), t.newName, t.oldName, columns, types, oldVals, newVals);
  }
}

void runPlsqlBlock(SessionCore& s, const sql::PlsqlBlockStmt& block, const std::string& text,
                   std::map<std::string, BindSlot>& binds) {
  // The whole block compiles before any of it runs.
  PlCheck check = checkBlock(s, *block.block, text);
  if (!check.errors.empty()) failCompilation(check, text);
  Interpreter interp(s, text, binds);
  interp.run(*block.block);
}

}  // namespace osim
