#include "plsql/Interpreter.h"
#include "plsql/DbmsSql.h"

#include "plsql/Checker.h"

#include "catalog/Dictionary.h"
#include "catalog/Resolve.h"
#include "host/SessionHost.h"
#include "sql/Functions.h"
#include "catalog/Schema.h"
#include "sql/Lexer.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <map>

namespace osim {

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
  PlRaise(int code, std::string name, std::string message)
      : code(code), name(std::move(name)), message(std::move(message)) {}
  int code;             // Oracle error number (1 for a user-defined exception without a number)
  std::string name;     // declared exception name, empty for Oracle errors
  std::string message;
  bool user = false;    // a user-defined exception without an error number
  std::string stack;    // "\nORA-06512: at ..." lines of the units it left
};

struct PredefinedException { const char* name; int code; };
const PredefinedException kPredefined[] = {
    {"NO_DATA_FOUND", 1403}, {"TOO_MANY_ROWS", 1422}, {"ZERO_DIVIDE", 1476},
    {"INVALID_NUMBER", 1722}, {"VALUE_ERROR", 6502}, {"DUP_VAL_ON_INDEX", 1},
    {"TIMEOUT_ON_RESOURCE", 51}, {"NOT_LOGGED_ON", 1012}, {"LOGIN_DENIED", 1017},
    {"CURSOR_ALREADY_OPEN", 6511}, {"INVALID_CURSOR", 1001}, {"STORAGE_ERROR", 6500},
    {"PROGRAM_ERROR", 6501}, {"ROWTYPE_MISMATCH", 6504}, {"TRANSACTION_BACKED_OUT", 61},
    {"ACCESS_INTO_NULL", 6530}, {"COLLECTION_IS_NULL", 6531}, {"SUBSCRIPT_OUTSIDE_LIMIT", 6532},
    {"SUBSCRIPT_BEYOND_COUNT", 6533},
};

int predefinedCode(const std::string& name) {
  std::string n = name.rfind("STANDARD.", 0) == 0 ? name.substr(9) : name;
  for (auto& p : kPredefined)
    if (n == p.name) return p.code;
  return 0;
}

// An error leaving PL/SQL for its caller: the client sees MESSAGE and the "at" lines; a calling
// unit's handler sees the error alone.
struct PlError : OraError {
  PlError(int code, const std::string& message, const std::string& stack, bool user, const std::string& name)
      : OraError(code, message + stack), message(message), stack(stack), user(user), name(name) {}
  std::string message, stack;
  bool user;
  std::string name;
};

// The message a raised exception carries.
std::string raiseMessage(const PlRaise& r) {
  if (r.user) return oraText(6510);
  if (!r.message.empty()) return r.message;
  if (r.code >= 20000 && r.code <= 20999) {
    char head[16];
    std::snprintf(head, sizeof head, "ORA-%05d: ", r.code);
    return head;
  }
  return oraText(r.code);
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

// An index-by table of scalars: TABLE OF ... INDEX BY BINARY_INTEGER.
struct TableVar {
  CatalogColumn elem;
  bool isBoolean = false;
  std::map<int64_t, Value> items;
};

// A package as one session has it: its variables (specification and body), exceptions,
// cursors and subprograms, made when the session first uses it.
struct PackageState {
  std::string owner, name;
  int64_t specObj = 0, bodyObj = 0, specSerial = 0, bodySerial = 0;
  std::string specSource, bodySource;
  std::shared_ptr<sql::Statement> spec, body;
  std::map<std::string, Variable> vars;
  std::map<std::string, int> exceptions;
  std::map<std::string, const PlDecl*> cursors;
  std::map<std::string, std::vector<std::string>> recordFields;
  std::map<std::string, std::vector<const PlDecl*>> subs;  // subprograms with bodies
  std::map<std::string, const PlDecl*> types;
  std::map<std::string, struct TableVar> tables;
  bool hasState() const { return !vars.empty() || !cursors.empty() || !tables.empty(); }
};

// What PL/SQL keeps for a session between calls.
struct PlsqlSessionState {
  std::map<std::string, std::shared_ptr<PackageState>> packages;  // "OWNER.NAME"
  std::map<std::string, std::pair<std::weak_ptr<PackageState>, std::string>> params;  // ":p.." -> variable
  int64_t serial = 0;
  int triggerDepth = 0;                                     // triggers running
  std::vector<std::pair<std::string, std::string>> mutating;  // tables a row trigger fires on
};

PlsqlSessionState& plState(SessionHost& s) {
  if (!s.plsqlState) s.plsqlState = std::make_shared<PlsqlSessionState>();
  return *std::static_pointer_cast<PlsqlSessionState>(s.plsqlState);
}

// How often OBJ was compiled: a package instance made before its last compile is stale.
int64_t compileSerial(sqlite3* c, int64_t obj) {
  return queryInt(c, "SELECT COALESCE((SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'compile:" + std::to_string(obj) +
                         "'), 0)");
}

std::shared_ptr<PackageState> packageState(SessionHost& s, const std::string& owner, const std::string& name);

// A stored procedure or function (standalone or in a package) ready to run.
struct UnitCode {
  std::string owner, package, name;
  std::shared_ptr<sql::Statement> holder;  // the parsed unit the pointers below point into
  const std::vector<PlParam>* params = nullptr;
  const PlBlock* body = nullptr;
  TypeSpec returnType;
  bool isFunction = false;
  std::string source;
  int64_t obj = 0, specObj = 0;  // the unit (a package's body) and a package's specification
  std::shared_ptr<PackageState> pkg;
};

// One execution of U for the object cache's figures.
void countExecution(SessionHost& s, const UnitCode& u) {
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

[[noreturn]] void invalidObject(const std::string& owner, const std::string& name) {
  throw OraError(6550, "ORA-06550: line 1, column 7:\nPLS-00905: object " + owner + "." + name + " is invalid");
}

// Whether the session may run OBJ (the owner, EXECUTE on it, or EXECUTE ANY PROCEDURE).
bool mayExecute(SessionHost& s, const std::string& owner, int64_t obj) {
  if (owner == s.user || s.userNo == 0 || s.hasPriv("EXECUTE ANY PROCEDURE")) return true;
  std::string grantees = "(" + std::to_string(s.userNo);
  for (auto r : s.roles) grantees += ", " + std::to_string(r);
  grantees += ")";
  return queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_OBJGRANT WHERE OBJ = " + std::to_string(obj) +
                              " AND PRIVILEGE = 'EXECUTE' AND GRANTEE IN " + grantees) > 0;
}

// Whether a subprogram with PARAMS takes ARGC arguments (SIZE_MAX: any).
bool takes(const std::vector<PlParam>& params, size_t argc) {
  if (argc == SIZE_MAX) return true;
  size_t required = 0;
  for (auto& p : params) required += p.defaultValue ? 0 : 1;
  return argc >= required && argc <= params.size();
}

// The (owner, name) candidates of a package named by PARTS as Oracle resolves them.
std::vector<std::pair<std::string, std::string>> packageCandidates(SessionHost& s, const std::vector<std::string>& parts) {
  std::vector<std::pair<std::string, std::string>> out;
  if (parts.size() == 2) {
    out.push_back({parts[0], parts[1]});
    return out;
  }
  if (parts.size() != 1) return out;
  out.push_back({s.user, parts[0]});
  Stmt syn(s.conn, "SELECT Y.TARGET_OWNER, Y.TARGET_NAME FROM OSIM_OBJ O JOIN OSIM_SYNONYM Y ON Y.OBJ = O.OBJ "
                   "WHERE O.OWNER IN (?, 1) AND O.NAME = ? AND O.TYPE = 5 ORDER BY O.OWNER DESC");
  syn.bind(1, s.userNo).bind(2, parts[0]);
  if (syn.step()) out.push_back({syn.text(0), syn.text(1)});
  return out;
}

std::optional<UnitCode> findUnit(SessionHost& s, const std::vector<std::string>& parts, size_t argc = SIZE_MAX) {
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
    for (auto& pk : packageCandidates(s, {parts[0]})) cands.push_back({pk.first, pk.second, parts[1]});
  } else {
    cands.push_back({parts[0], parts[1], parts[2]});
  }
  for (auto& cand : cands) {
    UnitCode u;
    u.owner = cand.owner;
    u.package = cand.package;
    u.name = cand.name;
    if (cand.package.empty()) {
      int64_t obj = 0;
      int status = 1;
      if (!findObject(c, cand.owner, cand.name, kObjProcedure, obj, status) &&
          !findObject(c, cand.owner, cand.name, kObjFunction, obj, status))
        continue;
      if (status != 1) status = s.recompileForUse(obj) ? 1 : status;
      if (status != 1) invalidObject(cand.owner, cand.name);
      if (!mayExecute(s, cand.owner, obj)) continue;
      u.obj = obj;
      u.source = unitSource(c, obj);
      u.holder = parseStatement("CREATE " + u.source);
      auto* unit = dynamic_cast<CreateUnitStmt*>(u.holder.get());
      if (!unit) continue;
      u.params = &unit->params;
      u.body = unit->body.get();
      u.returnType = unit->returnType;
      u.isFunction = unit->unitType == "FUNCTION";
      return u;
    }
    int64_t specObj = 0;
    int specStatus = 1;
    if (!findObject(c, cand.owner, cand.package, kObjPackage, specObj, specStatus)) continue;
    if (!mayExecute(s, cand.owner, specObj)) continue;
    auto st = packageState(s, cand.owner, cand.package);
    auto it = st->subs.find(cand.name);
    if (it == st->subs.end()) continue;
    for (const PlDecl* d : it->second) {
      if (!takes(d->params, argc)) continue;
      u.obj = st->bodyObj;
      u.specObj = st->specObj;
      u.holder = st->body;
      u.source = st->bodySource;
      u.pkg = st;
      u.params = &d->params;
      u.body = d->body.get();
      u.returnType = d->type;
      u.isFunction = d->kind == PlDecl::Kind::Function;
      return u;
    }
  }
  return std::nullopt;
}

class Interpreter;

// Names as the unit's SQL sees them: the session's, plus the unit's own functions.
class PlCatalog : public CatalogImpl {
public:
  PlCatalog(SessionHost& s, Interpreter& in) : CatalogImpl(s, s.conn), in_(in) {}
  std::optional<sql::FunctionRef> function(const std::vector<std::string>& parts) override;

private:
  Interpreter& in_;
};

// The interpreters running on this thread, innermost last (SQL calls back into the last).
thread_local std::vector<Interpreter*> active;

class Interpreter : public VariableScope {
public:
  using OpenCursor = SessionHost::RefCursor;

  Interpreter(SessionHost& s, const std::string& text, std::map<std::string, BindSlot>& binds)
      : s_(s), text_(text), binds_(binds), catalog_(s, *this) {
    active.push_back(this);
  }
  ~Interpreter() override {
    for (auto& [k, st] : prepared_) sqlite3_finalize(st);
    active.erase(std::find(active.begin(), active.end(), this));
  }

  // LABEL names the unit in "at" lines: "\"OWNER.NAME\"", or empty for an anonymous block.
  void setUnit(const std::string& label, PackageState* pkg) {
    label_ = label;
    pkg_ = pkg;
  }
  // A trigger's lines count from its PL/SQL block, at offset BASE of the text.
  void setLineBase(int base) { lineBase_ = base; }

  void run(const PlBlock& block) {
    try {
      runBlock(block);
    } catch (ReturnSignal&) {
    } catch (ExitSignal&) {
    } catch (PlRaise& r) {
      leave(r);
    }
  }

  // Runs a stored unit with ARGS; OUT/IN OUT parameters are written back into ARGS. Returns
  // the function's value.
  Value runUnit(const UnitCode& u, std::vector<Value>& args) {
    std::vector<std::optional<Value>> given(args.begin(), args.end());
    Value result;
    try {
      result = invoke(*u.params, *u.body, u.isFunction, u.returnType, given);
    } catch (PlRaise& r) {
      leave(r);
    }
    args.resize(given.size());
    for (size_t i = 0; i < given.size(); ++i) args[i] = given[i] ? *given[i] : Value();
    return result;
  }

  // Like runUnit with arguments by parameter (empty: not given, its DEFAULT applies).
  Value runUnitWith(const UnitCode& u, std::vector<std::optional<Value>>& args) {
    try {
      return invoke(*u.params, *u.body, u.isFunction, u.returnType, args);
    } catch (PlRaise& r) {
      leave(r);
    }
  }

  // Declares a package's items (specification, then body) into P and runs its initialisation part.
  void initPackage(PackageState& p, const CreateUnitStmt* spec, const CreateUnitStmt* body) {
    pkg_ = &p;
    paramPrefix_ = ":p" + std::to_string(++plState(s_).serial) + "_";
    scopes_.emplace_back();
    try {
      if (spec) declareAll(spec->decls);
      if (body) declareAll(body->decls);
    } catch (PlRaise& r) {
      scopes_.pop_back();
      leave(r);
    }
    Scope& sc = scopes_.back();
    p.vars = std::move(sc.vars);
    p.exceptions = std::move(sc.exceptions);
    p.cursors = std::move(sc.cursors);
    p.types = std::move(sc.types);
    p.tables = std::move(sc.tables);
    for (auto& [name, fields] : recordFields_) p.recordFields[name] = fields;
    scopes_.pop_back();
    if (body && body->body && !body->body->body.empty()) {
      try {
        runBlock(*body->body);
      } catch (ReturnSignal&) {
      } catch (PlRaise& r) {
        leave(r);
      }
    }
  }

  // Runs a trigger body with the row under its referencing names; returns false when the WHEN
  // clause filters the row out. NEWVALS receives what the body assigned to :NEW.
  bool runTrigger(const PlBlock& body, const Expr* when, const std::string& newName, const std::string& oldName,
                  const std::vector<std::string>& columns, const std::vector<ColumnDesc>& types,
                  const std::vector<Value>* oldVals, std::vector<Value>* newVals, const std::string& event,
                  const std::vector<std::string>& updated) {
    scopes_.emplace_back();
    event_ = event;
    updated_ = &updated;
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
    for (const char* pred : {"INSERTING", "UPDATING", "DELETING"}) {
      Variable& v = declare(pred, columnOfType("", "NUMBER(1,0)"));
      v.isBoolean = true;
      v.constant = true;
      const std::string ev = pred[0] == 'I' ? "INSERT" : pred[0] == 'U' ? "UPDATE" : "DELETE";
      v.value = Value::integer(event == ev ? 1 : 0);
    }
    try {
      if (when && !condition(*when)) {
        scopes_.pop_back();
        return false;
      }
      runBlock(body);
    } catch (ReturnSignal&) {
    } catch (PlRaise& r) {
      scopes_.pop_back();
      leave(r);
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
    if (pkg_) {
      auto f = pkg_->vars.find(name);
      if (f != pkg_->vars.end()) return &f->second;
    }
    if (name.find('.') != std::string::npos) return packageVariable(name);
    return nullptr;
  }

  // pkg.var or schema.pkg.var of a package this session instantiates (on first use).
  Variable* packageVariable(const std::string& name) {
    auto c = pkgVars_.find(name);
    if (c != pkgVars_.end()) return c->second.second;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
      auto dot = name.find('.', start);
      parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    Variable* found = nullptr;
    std::shared_ptr<PackageState> holder;
    if (parts.size() == 2 || parts.size() == 3) {
      std::vector<std::string> prefix(parts.begin(), parts.end() - 1);
      for (auto& [owner, pkg] : packageCandidates(s_, prefix)) {
        int64_t obj = 0;
        int status = 1;
        if (!findObject(s_.conn, owner, pkg, kObjPackage, obj, status)) continue;
        holder = packageState(s_, owner, pkg);
        auto f = holder->vars.find(parts.back());
        if (f != holder->vars.end()) found = &f->second;
        break;
      }
    }
    pkgVars_[name] = {holder, found};
    return found;
  }

  struct Scope {
    std::map<std::string, Variable> vars;
    std::map<std::string, int> exceptions;  // declared exception -> error number (0: none)
    std::map<std::string, const PlDecl*> cursors;
    std::map<std::string, std::vector<const PlDecl*>> subs;  // nested subprograms
    std::map<std::string, const PlDecl*> types;               // TYPE and SUBTYPE
    std::map<std::string, TableVar> tables;
  };

  const PlDecl* findType(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->types.find(name);
      if (f != it->types.end()) return f->second;
    }
    if (pkg_) {
      auto f = pkg_->types.find(name);
      if (f != pkg_->types.end()) return f->second;
    }
    return nullptr;
  }

  TableVar* findTable(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->tables.find(name);
      if (f != it->tables.end()) return &f->second;
    }
    if (pkg_) {
      auto f = pkg_->tables.find(name);
      if (f != pkg_->tables.end()) return &f->second;
    }
    return nullptr;
  }

  // A scalar type, resolving %TYPE and subtypes.
  CatalogColumn scalarType(const TypeSpec& t, bool& isBoolean) {
    isBoolean = t.name == "BOOLEAN";
    if (t.anchor == TypeSpec::Anchor::Type) return anchoredType(t);
    if (const PlDecl* d = findType(t.name); d && d->kind == PlDecl::Kind::Subtype) return scalarType(d->type, isBoolean);
    return columnFor(t);
  }

  // Declares variable NAME of a declared RECORD or TABLE type; false when T is no such type.
  bool declareOfType(const std::string& name, const TypeSpec& t) {
    const PlDecl* d = t.anchor == TypeSpec::Anchor::None ? findType(t.name) : nullptr;
    if (!d) return false;
    if (d->kind == PlDecl::Kind::RecordType) {
      auto& fields = recordFields_[name];
      fields.clear();
      for (auto& [fname, ftype] : d->fields) {
        bool b = false;
        Variable& v = declare(name + "." + fname, scalarType(ftype, b));
        v.isBoolean = b;
        fields.push_back(fname);
      }
      return true;
    }
    if (d->kind == PlDecl::Kind::TableType) {
      TableVar tv;
      tv.elem = scalarType(d->type, tv.isBoolean);
      scopes_.back().tables[name] = tv;
      return true;
    }
    if (d->kind == PlDecl::Kind::Subtype && d->type.anchor == TypeSpec::Anchor::RowType) {
      declareRowType(name, d->type);
      return true;
    }
    return false;
  }

  Variable& declare(const std::string& name, const CatalogColumn& type) {
    Variable v;
    v.type = type;
    v.param = paramPrefix_ + std::to_string(++paramCounter_);
    byParam_[v.param] = name;
    auto& slot = scopes_.back().vars[name];
    slot = v;
    return slot;
  }

  Variable* byParameter(const std::string& param) {
    auto it = byParam_.find(param);
    if (it != byParam_.end()) return find(it->second);
    // A variable of a package instance another call made.
    auto& reg = plState(s_).params;
    auto r = reg.find(param);
    if (r == reg.end()) return nullptr;
    auto st = r->second.first.lock();
    if (!st) return nullptr;
    auto f = st->vars.find(r->second.second);
    return f == st->vars.end() ? nullptr : &f->second;
  }

  // An exception leaving this unit: its "at" line is added and, at the unit's edge, it becomes
  // the error the caller sees.
  [[noreturn]] void leave(PlRaise& r) {
    int line = 1, col = 1;
    if (lineBase_ > 0 && curOffset_ >= lineBase_)
      lineColumn(text_.substr(static_cast<size_t>(lineBase_)), curOffset_ - lineBase_, line, col);
    else
      lineColumn(text_, curOffset_, line, col);
    r.stack += "\nORA-06512: at " + (label_.empty() ? std::string() : label_ + ", ") + "line " + std::to_string(line);
    throw PlError(r.user ? 6510 : r.code, raiseMessage(r), r.stack, r.user, r.name);
  }

  // Runs a subprogram body with ARGS by parameter; OUT values come back in ARGS.
  Value invoke(const std::vector<PlParam>& params, const PlBlock& body, bool isFunction, const TypeSpec& ret,
               std::vector<std::optional<Value>>& args) {
    scopes_.emplace_back();
    std::vector<std::string> names;
    Value result;
    try {
      for (size_t i = 0; i < params.size(); ++i) {
        const PlParam& p = params[i];
        Variable& v = declare(p.name, columnFor(p.type));
        v.isBoolean = p.type.name == "BOOLEAN";
        v.constant = p.mode == PlParam::Mode::In;
        if (p.mode != PlParam::Mode::Out) {
          if (i < args.size() && args[i]) v.value = coerce(*args[i], v);
          else if (p.defaultValue) v.value = coerce(eval(*p.defaultValue), v);
        }
        names.push_back(p.name);
      }
      runBlock(body);
      if (isFunction) throw PlRaise{6503, {}, "ORA-06503: PL/SQL: Function returned without value"};
    } catch (ReturnSignal& r) {
      result = r.value;
    } catch (...) {
      scopes_.pop_back();
      throw;
    }
    args.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
      if (params[i].mode != PlParam::Mode::In) args[i] = find(names[i])->value;
    scopes_.pop_back();
    if (isFunction && !result.isNull()) {
      Variable tmp;
      tmp.type = columnFor(ret);
      result = coerce(result, tmp);
    }
    return result;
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
    attachTableFiles(s_.conn, sql);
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
    } catch (const PlError& e) {
      // From a unit this one called: a handler here sees the error without the callee's lines.
      PlRaise r{e.user ? 1 : e.code, e.name, e.user ? std::string() : e.message};
      r.user = e.user;
      r.stack = e.stack;
      throw r;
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
        const OpenCursor* c = e.parts.empty() ? nullptr : cursorFor(e.parts[0]);
        const bool open = c && c->open;
        if (a == "ISOPEN") return Value::integer(open ? 1 : 0);
        if (!open) throw PlRaise{1001, {}, oraText(1001)};
        if (a == "ROWCOUNT") return Value::integer(static_cast<int64_t>(c->pos));
        if (c->found < 0) return Value();
        if (a == "FOUND") return Value::integer(c->found);
        return Value::integer(c->found ? 0 : 1);  // NOTFOUND
      }
      case Expr::Kind::Name:
        if (Variable* v = find(joinParts(e.parts))) return v->value;
        if (auto v = tableRead(e)) return *v;
        break;
      case Expr::Kind::Function:
        if (namedCall(e)) return callFunction(e);
        if (auto v = tableRead(e)) return *v;
        if (updatingColumn(e)) {
          // UPDATING('COL'): an UPDATE that sets the column.
          Value col = eval(*e.args[0]);
          bool sets = false;
          if (event_ == "UPDATE" && col.kind == Value::Kind::Text && updated_)
            for (auto& c : *updated_) {
              std::string want = col.s;
              for (auto& ch : want) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
              sets = sets || c == want;
            }
          return Value::integer(sets ? 1 : 0);
        }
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

  // An element or a method of an index-by table: tab(i), tab.COUNT, tab.EXISTS(i) ...
  bool isTableRef(const Expr& e) {
    if ((e.kind != Expr::Kind::Function && e.kind != Expr::Kind::Name) || e.parts.empty() || e.parts.size() > 2) return false;
    if (e.kind == Expr::Kind::Name && e.parts.size() != 2) return false;
    return findTable(e.parts[0]) != nullptr;
  }

  std::optional<Value> tableRead(const Expr& e) {
    if (!isTableRef(e)) return std::nullopt;
    TableVar& t = *findTable(e.parts[0]);
    auto arg = [&]() -> std::optional<int64_t> {
      if (e.args.empty()) return std::nullopt;
      Value k = eval(*e.args[0]);
      if (k.isNull()) return std::nullopt;
      return toInt(k);
    };
    const std::string m = e.parts.size() == 2 ? e.parts[1] : std::string();
    if (m.empty()) {
      auto k = arg();
      auto it = k ? t.items.find(*k) : t.items.end();
      if (it == t.items.end()) throw PlRaise{1403, {}, oraText(1403)};
      return it->second;
    }
    if (m == "COUNT") return Value::integer(static_cast<int64_t>(t.items.size()));
    if (m == "FIRST") return t.items.empty() ? Value() : Value::integer(t.items.begin()->first);
    if (m == "LAST") return t.items.empty() ? Value() : Value::integer(t.items.rbegin()->first);
    if (m == "EXISTS") {
      auto k = arg();
      return Value::integer(k && t.items.count(*k) ? 1 : 0);
    }
    if (m == "NEXT" || m == "PRIOR") {
      auto k = arg();
      if (!k) return Value();
      if (m == "NEXT") {
        auto it = t.items.upper_bound(*k);
        return it == t.items.end() ? Value() : Value::integer(it->first);
      }
      auto it = t.items.lower_bound(*k);
      if (it == t.items.begin()) return Value();
      return Value::integer((--it)->first);
    }
    return std::nullopt;
  }

  bool updatingColumn(const Expr& e) const {
    return !event_.empty() && e.kind == Expr::Kind::Function && e.parts.size() == 1 && e.parts[0] == "UPDATING" &&
           e.args.size() == 1;
  }

  // Parts SQL cannot evaluate: cursor attributes, calls with named arguments, index-by tables.
  bool hasAttribute(const Expr& e) {
    if (e.kind == Expr::Kind::Attribute || namedCall(e) || isTableRef(e) || updatingColumn(e)) return true;
    for (auto& a : e.args)
      if (a && hasAttribute(*a)) return true;
    return e.caseOperand && hasAttribute(*e.caseOperand);
  }

  // A copy of E (without subqueries) where each attribute is a bind OSIM_ATTR<n>.
  ExprPtr cloneReplacingAttributes(const Expr& e, std::vector<const Expr*>& attrs) {
    auto c = std::make_unique<Expr>();
    if (e.kind == Expr::Kind::Attribute || namedCall(e) || isTableRef(e) || updatingColumn(e)) {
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
    if (value.isNull() || v.isBoolean || value.isCursorRef()) return value;
    try {
      CatalogColumn c = v.type;
      if (c.type == OraType::Varchar2 && c.size == 0) c.size = 32767;
      return coerceToColumn(value, c, s_.ctx.dateFormat, s_.ctx.dateLanguage);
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
      curOffset_ = d.offset;
      switch (d.kind) {
        case PlDecl::Kind::Variable:
        case PlDecl::Kind::Constant: {
          if (d.type.anchor == TypeSpec::Anchor::RowType) {
            declareRowType(d.name, d.type);
            break;
          }
          if (declareOfType(d.name, d.type)) break;
          bool isBoolean = false;
          CatalogColumn type = scalarType(d.type, isBoolean);
          Variable& v = declare(d.name, type);
          v.isBoolean = isBoolean;
          if (d.init) v.value = coerce(eval(*d.init), v);
          v.constant = d.kind == PlDecl::Kind::Constant;
          break;
        }
        case PlDecl::Kind::Exception:
          scopes_.back().exceptions[d.name] = 0;
          break;
        case PlDecl::Kind::Procedure:
        case PlDecl::Kind::Function:
          if (d.body) scopes_.back().subs[d.name].push_back(&d);
          break;
        case PlDecl::Kind::RecordType:
        case PlDecl::Kind::TableType:
        case PlDecl::Kind::Subtype:
          scopes_.back().types[d.name] = &d;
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
          (void)negative;  // the code is given negative; ORA-00001 is -1 like any other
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
    if (pkg_) {
      auto f = pkg_->cursors.find(name);
      if (f != pkg_->cursors.end()) return f->second;
    }
    return nullptr;
  }

  // The error number of exception NAME (0: a user-defined one without a number).
  int exceptionCode(const std::string& name, bool& known) {
    known = true;
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->exceptions.find(name);
      if (f != it->exceptions.end()) return f->second;
    }
    if (pkg_) {
      auto f = pkg_->exceptions.find(name);
      if (f != pkg_->exceptions.end()) return f->second;
    }
    int p = predefinedCode(name);
    if (p) return p;
    auto dot = name.rfind('.');
    if (dot != std::string::npos) {
      std::string prefix = name.substr(0, dot);
      std::vector<std::string> parts;
      auto d2 = prefix.find('.');
      if (d2 == std::string::npos) parts = {prefix};
      else parts = {prefix.substr(0, d2), prefix.substr(d2 + 1)};
      for (auto& [owner, pkg] : packageCandidates(s_, parts)) {
        int64_t obj = 0;
        int status = 1;
        if (!findObject(s_.conn, owner, pkg, kObjPackage, obj, status)) continue;
        auto st = packageState(s_, owner, pkg);
        auto f = st->exceptions.find(name.substr(dot + 1));
        if (f != st->exceptions.end()) return f->second;
      }
    }
    known = false;
    return 0;
  }

  static std::string lastPart(const std::string& n) {
    auto dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(dot + 1);
  }

  bool handles(const PlHandler& h, const PlRaise& r) {
    for (auto& name : h.exceptions) {
      if (name == "OTHERS") return true;
      bool known = false;
      int code = exceptionCode(name, known);
      if (!known) continue;
      if (code == 0 ? (r.user && lastPart(r.name) == lastPart(name)) : (!r.user && code == r.code)) return true;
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
          PlRaise savedRaise = current_;
          errorState_.code = r.user ? 1 : r.code;
          errorState_.user = r.user;
          errorState_.message = r.user ? "User-Defined Exception" : raiseMessage(r);
          current_ = r;
          current_.stack.clear();
          PlErrorState* prev = s_.plError;
          s_.plError = &errorState_;
          try {
            runList(h.body);
          } catch (...) {
            s_.plError = prev;
            errorState_ = saved;
            current_ = savedRaise;
            throw;
          }
          s_.plError = prev;
          errorState_ = saved;
          current_ = savedRaise;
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
    curOffset_ = st.offset;
    switch (st.kind) {
      case PlStmt::Kind::Null:
        return;
      case PlStmt::Kind::Assign: {
        // rec := rec2 copies the fields; tab(i) := v sets an element.
        if (st.target->kind == Expr::Kind::Name && st.value->kind == Expr::Kind::Name) {
          auto to = recordFields_.find(joinParts(st.target->parts));
          auto from = recordFields_.find(joinParts(st.value->parts));
          if (to != recordFields_.end() && from != recordFields_.end()) {
            std::vector<Value> row;
            for (auto& f : from->second) row.push_back(find(from->first + "." + f)->value);
            intoRecord(*st.target, row);
            return;
          }
        }
        if (st.target->kind == Expr::Kind::Function && st.target->parts.size() == 1 && st.target->args.size() == 1)
          if (TableVar* t = findTable(st.target->parts[0])) {
            Value key = eval(*st.target->args[0]);
            if (key.isNull()) throw PlRaise{6502, {}, oraText(6502)};
            Variable tmp;
            tmp.type = t->elem;
            tmp.isBoolean = t->isBoolean;
            t->items[toInt(key)] = coerce(eval(*st.value), tmp);
            return;
          }
        assignTo(*st.target, eval(*st.value));
        return;
      }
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
        const PlDecl* d = nullptr;
        if (!q) {
          d = findCursor(st.cursor);
          if (!d) notDeclared(st.cursor, st.offset);
          q = d->query.get();
        }
        // A declared cursor's parameters are names of its query while it opens.
        CompiledQuery compiled;
        std::vector<std::vector<Value>> rows;
        scopes_.emplace_back();
        try {
          if (d) bindCursorParams(*d, st.cursorArgs);
          compiled = guarded([&] { return compileQuery(*q, catalog_, this); });
          checkMutating();
          rows = guarded([&] { return queryRows(compiled, q); });
        } catch (...) {
          scopes_.pop_back();
          throw;
        }
        scopes_.pop_back();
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
          throw current_;
        }
        bool known = false;
        int code = exceptionCode(st.exception, known);
        if (!known) notDeclared(st.exception, st.offset);
        PlRaise r{code ? code : 1, st.exception, {}};
        r.user = code == 0;
        r.message = r.user ? std::string() : raiseMessage(r);
        throw r;
      }
      case PlStmt::Kind::Call:
        call(*st.value, st.offset);
        return;
      case PlStmt::Kind::Sql:
        guarded([&] { runSql(*st.sql); return 0; });
        return;
      case PlStmt::Kind::Open: {
        if (st.query && cursorVariable(st.cursor)) {
          openCursorVariable(st);
          return;
        }
        auto& cur = cursors_[st.cursor];
        if (cur.open) throw PlRaise{6511, {}, oraText(6511)};
        const Query* q = st.query.get();
        const PlDecl* d = q ? nullptr : findCursor(st.cursor);
        if (!q && !d) notDeclared(st.cursor, st.offset);
        scopes_.emplace_back();
        try {
          if (d) {
            bindCursorParams(*d, st.cursorArgs);
            q = d->query.get();
          }
          auto compiled = guarded([&] { return compileQuery(*q, catalog_, this); });
          checkMutating();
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
        OpenCursor* c = cursorFor(st.cursor);
        if (!c || !c->open) throw PlRaise{1001, {}, oraText(1001)};
        auto& cur = *c;
        if (cur.pos >= cur.rows.size()) {
          cur.found = 0;
          return;
        }
        const auto& row = cur.rows[cur.pos++];
        cur.found = 1;
        if (st.into.size() == 1 && intoRecord(*st.into[0], row)) return;
        for (size_t i = 0; i < st.into.size() && i < row.size(); ++i) assignTo(*st.into[i], row[i]);
        return;
      }
      case PlStmt::Kind::Close: {
        OpenCursor* c = cursorFor(st.cursor);
        if (!c || !c->open) throw PlRaise{1001, {}, oraText(1001)};
        c->open = false;
        c->rows.clear();
        return;
      }
      default:
        throw OraError(3001, oraText(3001), st.offset);
    }
  }

  // The value slot of a cursor variable: a bind (":NAME") or a variable of that name; null for
  // a name that is neither (a declared cursor).
  Value* cursorVariable(const std::string& name) {
    if (!name.empty() && name[0] == ':') {
      auto& slot = binds_[name.substr(1)];
      slot.bound = true;
      return &slot.value;
    }
    Variable* v = find(name);
    return v ? &v->value : nullptr;
  }

  // The cursor NAME stands for: the one its cursor variable holds, else the block's own.
  OpenCursor* cursorFor(const std::string& name) {
    const Value* v = nullptr;
    if (!name.empty() && name[0] == ':') {
      auto it = binds_.find(name.substr(1));
      if (it != binds_.end()) v = &it->second.value;
    } else if (Variable* var = find(name)) {
      v = &var->value;
    }
    if (v && v->isCursorRef()) {
      auto it = s_.refCursors.find(v->cursorId());
      return it == s_.refCursors.end() ? nullptr : it->second.get();
    }
    auto it = cursors_.find(name);
    return it == cursors_.end() ? nullptr : &it->second;
  }

  // OPEN var FOR query: the rows go to the session, the variable holds their number, so that
  // the cursor outlives the block (an OUT parameter, a bound REF CURSOR).
  void openCursorVariable(const PlStmt& st) {
    auto c = std::make_shared<OpenCursor>();
    const Query* q = st.query.get();
    scopes_.emplace_back();
    try {
      auto compiled = guarded([&] { return compileQuery(*q, catalog_, this); });
      checkMutating();
      c->rows = guarded([&] { return queryRows(compiled, q); });
      c->columns = compiled.columns;
    } catch (...) {
      scopes_.pop_back();
      throw;
    }
    scopes_.pop_back();
    c->open = true;
    Value* slot = cursorVariable(st.cursor);
    if (slot->isCursorRef()) s_.refCursors.erase(slot->cursorId());  // reopening closes the old one
    const int64_t id = s_.nextRefCursor++;
    s_.refCursors[id] = std::move(c);
    *slot = Value::cursorRef(id);
  }

  // A row into a record variable: its fields in select-list order. False when T is no record.
  bool intoRecord(const Expr& t, const std::vector<Value>& row) {
    if (t.kind != Expr::Kind::Name) return false;
    const std::string rec = joinParts(t.parts);
    auto f = recordFields_.find(rec);
    if (f == recordFields_.end()) return false;
    for (size_t i = 0; i < f->second.size() && i < row.size(); ++i)
      if (Variable* v = find(rec + "." + f->second[i])) v->value = coerce(row[i], *v);
    return true;
  }

  void bindCursorParams(const PlDecl& d, const std::vector<ExprPtr>& args) {
    for (size_t i = 0; i < d.params.size(); ++i) {
      Variable& v = declare(d.params[i].name, columnFor(d.params[i].type));
      if (i < args.size()) v.value = coerce(eval(*args[i]), v);
      else if (d.params[i].defaultValue) v.value = coerce(eval(*d.params[i].defaultValue), v);
    }
  }

  // A row trigger may not read or change the table it fires for (nor what another fires for).
  void checkMutating() {
    auto& m = plState(s_).mutating;
    for (auto& a : catalog_.touched)
      for (auto& t : m)
        if (a.owner == t.first && a.object == t.second) {
          catalog_.touched.clear();
          throw PlRaise{4091, {}, oraText(4091, {t.first + "." + t.second})};
        }
    catalog_.touched.clear();
  }

  static int64_t toInt(const Value& v) {
    if (v.kind == Value::Kind::Integer) return v.i;
    if (v.kind == Value::Kind::Real) return static_cast<int64_t>(v.d < 0 ? v.d - 0.5 : v.d + 0.5);
    if (v.kind == Value::Kind::Text) return std::atoll(v.s.c_str());
    return 0;
  }

  // Whether PARAMS take the arguments of call E (positional, then named).
  static bool accepts(const std::vector<PlParam>& params, const Expr& e) {
    std::vector<bool> given(params.size(), false);
    for (size_t i = 0; i < e.args.size(); ++i) {
      const std::string named = i < e.argNames.size() ? e.argNames[i] : std::string();
      size_t at = params.size();
      if (named.empty()) at = i;
      else
        for (size_t k = 0; k < params.size(); ++k)
          if (params[k].name == named) at = k;
      if (at >= params.size() || given[at]) return false;
      given[at] = true;
    }
    for (size_t k = 0; k < params.size(); ++k)
      if (!given[k] && !params[k].defaultValue) return false;
    return true;
  }

  // The arguments of call E by parameter; SLOT gets each argument's parameter.
  std::vector<std::optional<Value>> argsFor(const std::vector<PlParam>& params, const Expr& e, std::vector<size_t>& slot) {
    std::vector<std::optional<Value>> out(params.size());
    slot.assign(e.args.size(), 0);
    for (size_t i = 0; i < e.args.size(); ++i) {
      const std::string named = i < e.argNames.size() ? e.argNames[i] : std::string();
      size_t at = named.empty() ? i : params.size();
      for (size_t k = 0; !named.empty() && k < params.size(); ++k)
        if (params[k].name == named) at = k;
      if (at >= params.size()) wrongCall(e);
      slot[i] = at;
      if (params[at].mode != PlParam::Mode::Out) out[at] = eval(*e.args[i]);
    }
    return out;
  }

  [[noreturn]] void wrongCall(const Expr& e) {
    int line = 1, col = 1;
    lineColumn(text_, e.offset, line, col);
    std::string pos = "line " + std::to_string(line) + ", column " + std::to_string(col) + ":\n";
    throw OraError(6550, "ORA-06550: " + pos + "PLS-00306: wrong number or types of arguments in call to '" +
                             (e.parts.empty() ? std::string() : e.parts.back()) + "'\nORA-06550: " + pos +
                             "PL/SQL: Statement ignored", e.offset);
  }

  // OUT and IN OUT values back into the call's variables and binds.
  void writeBack(const std::vector<PlParam>& params, const Expr& e, const std::vector<size_t>& slot,
                 const std::vector<std::optional<Value>>& io) {
    for (size_t i = 0; i < e.args.size(); ++i) {
      size_t at = slot[i];
      if (at >= params.size() || params[at].mode == PlParam::Mode::In || at >= io.size()) continue;
      const Expr& a = *e.args[i];
      if (a.kind == Expr::Kind::Bind || a.kind == Expr::Kind::Name) assignTo(a, io[at] ? *io[at] : Value());
    }
  }

  // Subprograms declared in the running blocks, or in the running package, called PARTS.
  const std::vector<const PlDecl*>* localSubs(const std::vector<std::string>& parts) {
    if (parts.size() == 1) {
      for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        auto f = it->subs.find(parts[0]);
        if (f != it->subs.end()) return &f->second;
      }
    }
    return nullptr;
  }

  bool packageSub(const std::vector<std::string>& parts) {
    if (!pkg_) return false;
    if (parts.size() == 1) return pkg_->subs.count(parts[0]) > 0;
    return parts.size() == 2 && parts[0] == pkg_->name && pkg_->subs.count(parts[1]) > 0;
  }

public:
  // A nested function called from SQL inside this unit.
  std::optional<Value> callLocalFunction(const std::string& name, const std::vector<Value>& args) {
    auto subs = localSubs({name});
    if (!subs) return std::nullopt;
    for (const PlDecl* d : *subs) {
      if (d->kind != PlDecl::Kind::Function || !takes(d->params, args.size())) continue;
      std::vector<std::optional<Value>> io(args.begin(), args.end());
      try {
        return invoke(d->params, *d->body, true, d->type, io);
      } catch (PlRaise& r) {
        leave(r);
      }
    }
    return std::nullopt;
  }

  // What the SQL of this unit can call besides stored functions: its nested functions and its
  // package's.
  std::optional<sql::FunctionRef> localFunction(const std::vector<std::string>& parts) {
    const PlDecl* fn = nullptr;
    if (auto subs = localSubs(parts))
      for (const PlDecl* d : *subs)
        if (d->kind == PlDecl::Kind::Function) fn = d;
    sql::FunctionRef f;
    if (fn) {
      f.package = "$LOCAL";
    } else if (packageSub(parts)) {
      for (const PlDecl* d : pkg_->subs[parts.back()])
        if (d->kind == PlDecl::Kind::Function) fn = d;
      if (!fn) return std::nullopt;
      f.owner = pkg_->owner;
      f.package = pkg_->name;
    } else {
      return std::nullopt;
    }
    f.name = parts.back();
    auto col = columnFor(fn->type);
    f.result.name = f.name;
    f.result.type = col.type;
    f.result.size = col.size;
    f.result.precision = col.precision;
    f.result.scale = col.scale;
    return f;
  }

private:
  void call(const Expr& e, int offset) {
    std::vector<std::string> parts = e.parts;
    if (parts.size() == 2 && parts[1] == "DELETE")
      if (TableVar* t = findTable(parts[0])) {
        if (e.args.empty()) t->items.clear();
        else if (auto k = eval(*e.args[0]); !k.isNull()) t->items.erase(toInt(k));
        return;
      }
    if (auto subs = localSubs(parts)) {
      for (const PlDecl* d : *subs) {
        if (!accepts(d->params, e)) continue;
        std::vector<size_t> slot;
        auto io = argsFor(d->params, e, slot);
        invoke(d->params, *d->body, d->kind == PlDecl::Kind::Function, d->type, io);
        writeBack(d->params, e, slot, io);
        return;
      }
      wrongCall(e);
    }
    std::optional<UnitCode> unit;
    if (packageSub(parts)) {
      unit = guarded([&] { return findUnit(s_, {pkg_->owner, pkg_->name, parts.back()}, e.args.size()); });
    } else {
      std::vector<Value> args;
      bool named = false;
      for (auto& n : e.argNames) named = named || !n.empty();
      if (!named) {
        for (auto& a : e.args) args.push_back(eval(*a));
        std::vector<Value> out;
        bool done = guarded([&] { return callBuiltinProcedure(s_, parts, args, out, offset, text_); });
        if (done) {
          // Out parameters go back to their variables and binds.
          auto p = parts;
          if (p.size() == 3 && p[0] == "SYS") p.erase(p.begin());
          bool hasOut = p.size() == 2 && p[0] == "DBMS_OUTPUT" && (p[1] == "GET_LINE" || p[1] == "GET_LINES");
          // SUBMIT's job number is its only out parameter: the others keep what the caller bound.
          const bool submit = p.size() == 2 && p[0] == "DBMS_JOB" && p[1] == "SUBMIT";
          const bool dynamic = p.size() == 2 && p[0] == "DBMS_SQL";
          if (!hasOut && !submit && !dynamic) return;
          for (size_t i = 0; i < e.args.size() && i < (submit ? size_t(1) : out.size()); ++i) {
            if (dynamic && !dbmsSqlOutParameter(p[1], i)) continue;
            const Expr& a = *e.args[i];
            if (a.kind == Expr::Kind::Bind || a.kind == Expr::Kind::Name) assignTo(a, out[i]);
          }
          return;
        }
      }
      unit = guarded([&] { return findUnit(s_, parts, e.args.size()); });
    }
    if (!unit) notDeclared(joinParts(parts), e.offset);
    runCall(e, *unit);
  }

  // Runs stored unit U for call E (arguments by position or name) and returns its value.
  Value runCall(const Expr& e, const UnitCode& u) {
    if (!accepts(*u.params, e)) wrongCall(e);
    std::vector<size_t> slot;
    auto io = argsFor(*u.params, e, slot);
    countExecution(s_, u);
    Value result = guarded([&] {
      Interpreter callee(s_, u.source, binds_);
      callee.setUnit("\"" + u.owner + "." + (u.package.empty() ? u.name : u.package) + "\"", u.pkg.get());
      return callee.runUnitWith(u, io);
    });
    writeBack(*u.params, e, slot, io);
    return result;
  }

  // A function call PL/SQL evaluates itself: named arguments, or a nested function.
  Value callFunction(const Expr& e) {
    if (auto subs = localSubs(e.parts)) {
      for (const PlDecl* d : *subs) {
        if (d->kind != PlDecl::Kind::Function || !accepts(d->params, e)) continue;
        std::vector<size_t> slot;
        auto io = argsFor(d->params, e, slot);
        Value v = invoke(d->params, *d->body, true, d->type, io);
        writeBack(d->params, e, slot, io);
        return v;
      }
      wrongCall(e);
    }
    auto unit = guarded([&] {
      return packageSub(e.parts) ? findUnit(s_, {pkg_->owner, pkg_->name, e.parts.back()}, e.args.size())
                                 : findUnit(s_, e.parts, e.args.size());
    });
    if (!unit || !unit->isFunction) notDeclared(joinParts(e.parts), e.offset);
    return runCall(e, *unit);
  }

  static bool namedCall(const Expr& e) {
    if (e.kind != Expr::Kind::Function) return false;
    for (auto& n : e.argNames)
      if (!n.empty()) return true;
    return false;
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
        checkMutating();
        std::vector<std::vector<Value>> rows;
        if (q.forUpdate) {
          rows = s_.runForUpdate(q, [&](sqlite3_stmt* st) { bindAll(st, q.binds, q.variables); });
        } else {
          rows = queryRows(q, &stmt);
        }
        if (!q.into || q.into->empty()) return;
        s_.plRowCount = static_cast<int64_t>(rows.size() > 1 ? 1 : rows.size());
        if (rows.empty()) oraFail(1403);
        if (rows.size() > 1) oraFail(1422);
        if (q.into->size() == 1 && intoRecord(*(*q.into)[0], rows[0])) return;
        for (size_t i = 0; i < q.into->size() && i < rows[0].size(); ++i) assignTo(*(*q.into)[i], rows[0][i]);
        return;
      }
      case StmtKind::Insert:
      case StmtKind::Update:
      case StmtKind::Delete: {
        auto d = compileDml(stmt, catalog_, this);
        checkMutating();
        std::vector<Value> returned;
        uint64_t n = s_.applyDml(d, [&](sqlite3_stmt* st) { bindAll(st, d.binds, d.variables); }, returned);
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
      case StmtKind::Commit:
        if (plState(s_).triggerDepth) throw PlRaise{4092, {}, oraText(4092, {"COMMIT"})};
        s_.commitWork();
        return;
      case StmtKind::SetTransaction:
        return;
      case StmtKind::Rollback:  // ROLLBACK [TO savepoint]
      case StmtKind::Savepoint:
        if (plState(s_).triggerDepth)
          throw PlRaise{4092, {}, oraText(4092, {stmt.kind == StmtKind::Savepoint ? "SET SAVEPOINT" : "ROLLBACK"})};
        s_.runCommand(stmt, text_, binds_);
        return;
      case StmtKind::LockTable:
        s_.runCommand(stmt, text_, binds_);
        return;
      default:
        oraFail(3001);
    }
  }

  SessionHost& s_;
  const std::string& text_;
  std::map<std::string, BindSlot>& binds_;
  std::string label_;                 // the unit in "at" lines; empty for an anonymous block
  PackageState* pkg_ = nullptr;       // the package whose code runs
  std::string paramPrefix_ = ":v";
  int lineBase_ = 0;
  int curOffset_ = 0;                 // the statement running (its line goes into "at" lines)
  PlRaise current_{0, {}, {}};        // the exception a handler handles (RAISE;)
  std::string event_;                 // a trigger's INSERT, UPDATE or DELETE
  const std::vector<std::string>* updated_ = nullptr;  // the columns an UPDATE sets
  std::map<std::string, std::pair<std::shared_ptr<PackageState>, Variable*>> pkgVars_;
  PlCatalog catalog_;
  std::vector<Scope> scopes_;
  std::map<std::string, std::string> byParam_;
  int paramCounter_ = 0;
  std::map<const void*, CompiledExpr> compiled_;
  std::map<const void*, sqlite3_stmt*> prepared_;
  PlErrorState errorState_;
  std::map<std::string, OpenCursor> cursors_;
  std::map<std::string, std::vector<std::string>> recordFields_;  // %ROWTYPE fields in order
  struct Rewritten {
    ExprPtr expr;
    std::vector<const Expr*> attrs;
  };
  std::map<const Expr*, Rewritten> rewritten_;
};

std::optional<sql::FunctionRef> PlCatalog::function(const std::vector<std::string>& parts) {
  if (auto f = in_.localFunction(parts)) return f;
  return CatalogImpl::function(parts);
}

std::string packageText(const std::string& owner, const std::string& name) {
  return "package body \"" + owner + "." + name + "\"";
}

std::shared_ptr<PackageState> packageState(SessionHost& s, const std::string& owner, const std::string& name) {
  sqlite3* c = s.conn;
  auto& states = plState(s).packages;
  const std::string key = owner + "." + name;
  int64_t specObj = 0, bodyObj = 0;
  int specStatus = 1, bodyStatus = 1;
  if (!findObject(c, owner, name, kObjPackage, specObj, specStatus)) oraFail(6508);
  if (specStatus != 1) specStatus = s.recompileForUse(specObj) ? 1 : specStatus;
  if (specStatus != 1) invalidObject(owner, name);
  const bool hasBody = findObject(c, owner, name, kObjPackageBody, bodyObj, bodyStatus);
  if (hasBody && bodyStatus != 1) bodyStatus = s.recompileForUse(bodyObj) ? 1 : bodyStatus;
  if (hasBody && bodyStatus != 1) invalidObject(owner, name);
  const int64_t specSerial = compileSerial(c, specObj), bodySerial = hasBody ? compileSerial(c, bodyObj) : 0;
  auto it = states.find(key);
  if (it != states.end()) {
    auto& st = it->second;
    if (st->specObj == specObj && st->bodyObj == bodyObj && st->specSerial == specSerial && st->bodySerial == bodySerial)
      return st;
    // Compiled again since this session made its instance: the state is gone, and the call
    // that finds out fails.
    const bool hadState = st->hasState();
    states.erase(it);
    if (hadState) {
      const std::string what = packageText(owner, name);
      throw PlError(4068, oraText(4068),
                    "\n" + oraText(4061, {what}) + "\n" + oraText(4065, {what}) + "\n" + oraText(6508), false, "");
    }
  }
  auto st = std::make_shared<PackageState>();
  st->owner = owner;
  st->name = name;
  st->specObj = specObj;
  st->bodyObj = hasBody ? bodyObj : 0;
  st->specSerial = specSerial;
  st->bodySerial = bodySerial;
  st->specSource = unitSource(c, specObj);
  st->spec = parseStatement("CREATE " + st->specSource);
  auto* spec = dynamic_cast<CreateUnitStmt*>(st->spec.get());
  CreateUnitStmt* body = nullptr;
  if (hasBody) {
    st->bodySource = unitSource(c, bodyObj);
    st->body = parseStatement("CREATE " + st->bodySource);
    body = dynamic_cast<CreateUnitStmt*>(st->body.get());
    if (body)
      for (auto& d : body->decls)
        if ((d.kind == PlDecl::Kind::Procedure || d.kind == PlDecl::Kind::Function) && d.body)
          st->subs[d.name].push_back(&d);
  } else {
    st->bodySource = st->specSource;
  }
  states[key] = st;
  try {
    std::map<std::string, BindSlot> noBinds;
    Interpreter init(s, st->bodySource, noBinds);
    init.setUnit("\"" + key + "\"", st.get());
    init.initPackage(*st, spec, body);
  } catch (...) {
    states.erase(key);
    throw;
  }
  auto& reg = plState(s).params;
  for (auto& [vname, v] : st->vars) reg[v.param] = {st, vname};
  return st;
}

}  // namespace

std::optional<sql::FunctionRef> userFunction(SessionHost& s, const std::vector<std::string>& parts) {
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

Value callUserFunction(SessionHost& s, const std::string& owner, const std::string& package,
                       const std::string& name, const std::vector<Value>& args) {
  std::vector<std::string> parts = package.empty() ? std::vector<std::string>{owner, name}
                                                   : std::vector<std::string>{owner, package, name};
  if (package == "$LOCAL" && !active.empty()) {
    if (auto v = active.back()->callLocalFunction(name, args)) return *v;
    oraFail(904);
  }
  auto u = findUnit(s, parts, args.size());
  if (!u || !u->isFunction) oraFail(904);
  std::map<std::string, BindSlot> noBinds;
  countExecution(s, *u);
  Interpreter callee(s, u->source, noBinds);
  callee.setUnit("\"" + u->owner + "." + (u->package.empty() ? u->name : u->package) + "\"", u->pkg.get());
  std::vector<Value> io = args;
  return callee.runUnit(*u, io);
}

struct TriggerSet {
  struct One {
    std::string owner, name;
    std::string text;     // "CREATE " + source: what offsets count in
    std::string timing;   // BEFORE, AFTER
    bool row = false;
    std::vector<std::string> events;
    std::vector<std::string> updateOf;
    std::string source;
    StatementPtr holder;
    const PlBlock* body = nullptr;
    ExprPtr when;
    std::string newName = "NEW", oldName = "OLD";
    int bodyOffset = 0;
  };
  std::vector<One> triggers;
  std::string tableOwner, tableName;
};

std::shared_ptr<TriggerSet> loadTriggers(SessionHost& s, int64_t tableObj) {
  auto set = std::make_shared<TriggerSet>();
  {
    Stmt t(s.conn, "SELECT U.NAME, O.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.OBJ = ?");
    t.bind(1, tableObj);
    if (t.step()) {
      set->tableOwner = t.text(0);
      set->tableName = t.text(1);
    }
  }
  Stmt q(s.conn, "SELECT G.OBJ, G.WHEN_CLAUSE, U.NAME, O.NAME FROM OSIM_TRIGGER G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ "
                 "JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                 "WHERE G.TABLE_OBJ = ? AND G.STATUS = 'ENABLED' AND O.STATUS = 1 ORDER BY G.OBJ");
  q.bind(1, tableObj);
  std::vector<std::pair<int64_t, std::string>> found;
  std::map<int64_t, std::pair<std::string, std::string>> names;
  while (q.step()) {
    found.push_back({q.i64(0), q.text(1)});
    names[q.i64(0)] = {q.text(2), q.text(3)};
  }
  q.reset();
  for (auto& [obj, when] : found) {
    TriggerSet::One t;
    t.owner = names[obj].first;
    t.name = names[obj].second;
    t.source = unitSource(s.conn, obj);
    t.text = "CREATE " + t.source;
    try {
      t.holder = parseStatement(t.text);
      auto* unit = dynamic_cast<CreateUnitStmt*>(t.holder.get());
      if (!unit || !unit->body) continue;
      t.timing = unit->timing;
      t.row = unit->forEachRow;
      t.events = unit->events;
      t.updateOf = unit->updateOf;
      t.body = unit->body.get();
      t.bodyOffset = unit->bodyOffset;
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

void fireTriggers(SessionHost& s, const TriggerSet& set, const std::string& timing, const std::string& event,
                  bool row, const std::vector<std::string>& columns, const std::vector<ColumnDesc>& types,
                  const std::vector<Value>* oldVals, std::vector<Value>* newVals,
                  const std::vector<std::string>& updated, bool mutates) {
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
    // While it runs, a row trigger's table is mutating; nothing in a trigger may commit.
    auto& st = plState(s);
    struct Running {
      PlsqlSessionState& st;
      bool row;
      ~Running() {
        --st.triggerDepth;
        if (row) st.mutating.pop_back();
      }
    } running{st, row && mutates};
    ++st.triggerDepth;
    if (row && mutates) st.mutating.push_back({set.tableOwner, set.tableName});
    Interpreter in(s, t.text, noBinds);
    in.setUnit("\"" + t.owner + "." + t.name + "\"", nullptr);
    in.setLineBase(t.bodyOffset);
    try {
      in.runTrigger(*t.body, t.when.get(), t.newName, t.oldName, columns, types, oldVals, newVals, event, updated);
    } catch (const PlError& e) {
      throw PlError(e.code, e.message,
                    e.stack + "\n" + oraText(4088, {t.owner + "." + t.name}), e.user, e.name);
    }
  }
}

void runPlsqlBlock(SessionHost& s, const sql::PlsqlBlockStmt& block, const std::string& text,
                   std::map<std::string, BindSlot>& binds) {
  // The whole block compiles before any of it runs.
  PlCheck check = checkBlock(s, *block.block, text);
  if (!check.errors.empty()) failCompilation(check, text);
  // A call that fails undoes all it did: back to where it started.
  const bool hadTx = s.tx.xid != 0;
  const std::string mark = "$CALL";
  if (hadTx) {
    WriteTxn w(s.conn);
    s.savepoint(mark);
    w.commit();
  }
  try {
    Interpreter interp(s, text, binds);
    interp.run(*block.block);
  } catch (const OraError& e) {
    if (e.code == 28 || s.gone) throw;
    if (s.hasSavepoint(mark)) {
      WriteTxn w(s.conn);
      s.rollbackToSavepoint(mark);
      w.commit();
      s.releaseSavepoint(mark);
    } else if (s.tx.xid) {
      s.rollbackWork();  // what it did since it started (or since its last COMMIT)
    }
    throw;
  }
  if (hadTx) s.releaseSavepoint(mark);
}

}  // namespace osim
