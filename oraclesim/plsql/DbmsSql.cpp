// DBMS_SQL: dynamic SQL from PL/SQL. A cursor is parsed (DDL runs at once, as on Oracle), bound,
// executed, and a query's rows are fetched one by one; a query's rows are read whole at EXECUTE.
#include "plsql/DbmsSql.h"

#include "catalog/Resolve.h"
#include "host/SessionHost.h"
#include "sql/Functions.h"
#include "sql/Lexer.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <cctype>
#include <map>
#include <set>

namespace osim {

namespace {

struct DynCursor {
  bool parsed = false;
  std::string text;
  sql::StatementPtr ast;
  std::vector<std::string> bindNames;
  std::map<std::string, BindSlot> binds;
  std::set<int64_t> defined;
  bool query = false;
  bool executed = false;
  std::vector<std::vector<Value>> rows;
  size_t next = 0;
  std::vector<Value> current;
  bool haveRow = false;
  int64_t fetched = 0;
};

struct DbmsSqlState {
  std::map<int64_t, DynCursor> cursors;
  int64_t nextId = 1;
  int64_t lastErrorPosition = 0;
  int64_t lastRowCount = 0;
};

DbmsSqlState& state(SessionHost& s) {
  if (!s.dbmsSqlState) s.dbmsSqlState = std::make_shared<DbmsSqlState>();
  return *std::static_pointer_cast<DbmsSqlState>(s.dbmsSqlState);
}

int64_t integer(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer: return v.i;
    case Value::Kind::Real: return static_cast<int64_t>(v.d);
    case Value::Kind::Text: {
      Value n = sql::textToNumber(v.s);
      return n.kind == Value::Kind::Integer ? n.i : static_cast<int64_t>(n.d);
    }
    default: oraFail(6502);
  }
}

std::string text(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return {};
    case Value::Kind::Integer: return std::to_string(v.i);
    case Value::Kind::Real: return v.s.empty() ? sql::numberText(v.d) : v.s;
    case Value::Kind::Date: return sql::formatDate(v.date, "DD-MON-YY");
    default: return v.s;
  }
}

std::string bindKey(std::string name) {
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

DynCursor& cursorOf(SessionHost& s, const Value& id) {
  if (id.isNull()) oraFail(1001);
  auto& cs = state(s).cursors;
  auto it = cs.find(integer(id));
  if (it == cs.end()) oraFail(1001);
  return it->second;
}

DynCursor& parsedCursor(SessionHost& s, const Value& id) {
  DynCursor& c = cursorOf(s, id);
  if (!c.parsed) oraFail(1003);
  return c;
}

void bindAll(SessionHost& s, DynCursor& c, sqlite3_stmt* st, const std::vector<std::string>& names) {
  bindEngineParams(st, s);
  for (size_t i = 0; i < names.size(); ++i) {
    int idx = sqlite3_bind_parameter_index(st, sql::bindParameter(i).c_str());
    if (idx <= 0) continue;
    auto it = c.binds.find(names[i]);
    sql::bindValue(st, idx, it == c.binds.end() ? Value() : it->second.value);
  }
}

void parse(SessionHost& s, DynCursor& c, const std::string& sqlText) {
  c = DynCursor{};
  state(s).lastErrorPosition = 0;
  try {
    for (const auto& t : sql::lex(sqlText)) {
      if (t.kind != sql::Tok::Bind) continue;
      bool seen = false;
      for (auto& n : c.bindNames) seen = seen || n == t.text;
      if (!seen) c.bindNames.push_back(t.text);
    }
    c.ast = sql::parseStatement(sqlText);
  } catch (const OraError& e) {
    state(s).lastErrorPosition = e.parseOffset;
    throw;
  }
  c.text = sqlText;
  c.query = c.ast->kind == sql::StmtKind::Select;
  c.parsed = true;
  // names are checked when the statement is parsed
  if (c.query) {
    CatalogImpl cat(s, s.conn);
    sql::compileQuery(static_cast<const sql::SelectStmt&>(*c.ast), cat);
  } else if (c.ast->kind == sql::StmtKind::Insert || c.ast->kind == sql::StmtKind::Update ||
             c.ast->kind == sql::StmtKind::Delete) {
    CatalogImpl cat(s, s.conn);
    sql::compileDml(*c.ast, cat);
  }
  if (sql::classify(sqlText).isDdl) {
    // DDL runs when it is parsed, committing first
    if (s.tx.xid) s.commitWork();
    s.runCommand(*c.ast, c.text, c.binds);
    c.executed = true;
  }
}

int64_t execute(SessionHost& s, DynCursor& c) {
  for (auto& n : c.bindNames) {
    auto it = c.binds.find(n);
    if (it == c.binds.end() || !it->second.bound) oraFail(1008);
  }
  c.rows.clear();
  c.next = 0;
  c.haveRow = false;
  c.fetched = 0;
  const bool ddl = sql::classify(c.text).isDdl;
  if (ddl) return 0;  // done at PARSE
  c.executed = true;
  switch (c.ast->kind) {
    case sql::StmtKind::Select: {
      CatalogImpl cat(s, s.conn);
      auto q = sql::compileQuery(static_cast<const sql::SelectStmt&>(*c.ast), cat);
      auto bind = [&](sqlite3_stmt* st) { bindAll(s, c, st, q.binds); };
      if (q.forUpdate) {
        c.rows = s.runForUpdate(q, bind);
        return 0;
      }
      sqlite3_stmt* st = nullptr;
      attachTableFiles(s.conn, q.sql);
      if (sqlite3_prepare_v2(s.conn, q.sql.c_str(), static_cast<int>(q.sql.size()), &st, nullptr) != SQLITE_OK)
        throw sql::sqliteError(s.conn);
      bind(st);
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<Value> r;
        for (size_t i = 0; i < q.columns.size(); ++i)
          r.push_back(sql::columnValue(st, static_cast<int>(i), q.columns[i].type));
        c.rows.push_back(std::move(r));
        if ((c.rows.size() & 255) == 0) s.checkInterrupt();
      }
      if (rc != SQLITE_DONE) {
        OraError e = sql::sqliteError(s.conn);
        sqlite3_finalize(st);
        throw e;
      }
      sqlite3_finalize(st);
      return 0;
    }
    case sql::StmtKind::Insert:
    case sql::StmtKind::Update:
    case sql::StmtKind::Delete: {
      CatalogImpl cat(s, s.conn);
      auto d = sql::compileDml(*c.ast, cat);
      std::vector<Value> returned;
      uint64_t n = s.applyDml(d, [&](sqlite3_stmt* st) { bindAll(s, c, st, d.binds); }, returned);
      for (size_t i = 0; i < d.returningInto.size() && i < returned.size(); ++i) {
        auto& slot = c.binds[d.returningInto[i]];
        slot.value = returned[i];
        slot.bound = true;
      }
      return static_cast<int64_t>(n);
    }
    case sql::StmtKind::PlsqlBlock:
      runPlsqlBlock(s, static_cast<const sql::PlsqlBlockStmt&>(*c.ast), c.text, c.binds);
      return 0;
    default:
      return static_cast<int64_t>(s.runCommand(*c.ast, c.text, c.binds));
  }
}

int64_t fetchRow(SessionHost& s, DynCursor& c) {
  if (!c.query || !c.executed) oraFail(1002);
  if (c.next >= c.rows.size()) {
    c.haveRow = false;
    return 0;
  }
  c.current = c.rows[c.next++];
  c.haveRow = true;
  ++c.fetched;
  state(s).lastRowCount = c.fetched;
  return 1;
}

}  // namespace

bool isDbmsSqlRoutine(const std::string& name, BuiltinRoutine& r) {
  struct Entry { const char* name; bool function; int lo, hi; };
  static const Entry kRoutines[] = {
      {"OPEN_CURSOR", true, 0, 0},        {"PARSE", false, 3, 3},
      {"BIND_VARIABLE", false, 3, 4},     {"DEFINE_COLUMN", false, 3, 4},
      {"EXECUTE", true, 1, 1},            {"FETCH_ROWS", true, 1, 1},
      {"EXECUTE_AND_FETCH", true, 1, 2},  {"COLUMN_VALUE", false, 3, 3},
      {"VARIABLE_VALUE", false, 3, 3},    {"IS_OPEN", true, 1, 1},
      {"CLOSE_CURSOR", false, 1, 1},      {"LAST_ERROR_POSITION", true, 0, 0},
      {"LAST_ROW_COUNT", true, 0, 0},     {"NATIVE", true, 0, 0},
      {"V6", true, 0, 0},                 {"V7", true, 0, 0},
  };
  for (auto& e : kRoutines)
    if (name == e.name) {
      r.function = e.function;
      r.returnsNumber = e.function;
      r.returnsBoolean = name == "IS_OPEN";
      r.minArgs = e.lo;
      r.maxArgs = e.hi;
      return true;
    }
  return false;
}

bool dbmsSqlOutParameter(const std::string& name, size_t index) {
  if (name == "COLUMN_VALUE" || name == "VARIABLE_VALUE") return index == 2;
  return name == "CLOSE_CURSOR" && index == 0;
}

Value callDbmsSqlFunction(SessionHost& s, const std::string& name, const std::vector<Value>& args) {
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
  DbmsSqlState& st = state(s);
  if (name == "NATIVE") return Value::integer(1);
  if (name == "V6") return Value::integer(0);
  if (name == "V7") return Value::integer(2);
  if (name == "OPEN_CURSOR") {
    int64_t id = st.nextId++;
    st.cursors[id];
    return Value::integer(id);
  }
  if (name == "IS_OPEN") {
    const Value id = arg(0);
    return Value::integer(!id.isNull() && st.cursors.count(integer(id)) ? 1 : 0);
  }
  if (name == "LAST_ERROR_POSITION") return Value::integer(st.lastErrorPosition);
  if (name == "LAST_ROW_COUNT") return Value::integer(st.lastRowCount);
  if (name == "EXECUTE") return Value::integer(execute(s, parsedCursor(s, arg(0))));
  if (name == "FETCH_ROWS") return Value::integer(fetchRow(s, parsedCursor(s, arg(0))));
  if (name == "EXECUTE_AND_FETCH") {
    DynCursor& c = parsedCursor(s, arg(0));
    execute(s, c);
    int64_t n = fetchRow(s, c);
    const Value exact = arg(1);
    if (!exact.isNull() && integer(exact) != 0) {
      if (n == 0) oraFail(1403);
      if (c.rows.size() > 1) oraFail(1422);
    }
    return Value::integer(n);
  }
  oraFail(6550);
}

void callDbmsSqlProcedure(SessionHost& s, const std::string& name, const std::vector<Value>& args,
                          std::vector<Value>& out) {
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
  if (name == "PARSE") {
    DynCursor& c = cursorOf(s, arg(0));
    parse(s, c, text(arg(1)));
    return;
  }
  if (name == "CLOSE_CURSOR") {
    DynCursor& c = cursorOf(s, arg(0));
    (void)c;
    state(s).cursors.erase(integer(arg(0)));
    out[0] = Value();
    return;
  }
  if (name == "BIND_VARIABLE") {
    DynCursor& c = parsedCursor(s, arg(0));
    std::string key = bindKey(text(arg(1)));
    bool known = false;
    for (auto& n : c.bindNames) known = known || n == key;
    if (!known) oraFail(1006);
    auto& slot = c.binds[key];
    slot.value = arg(2);
    slot.bound = true;
    return;
  }
  if (name == "DEFINE_COLUMN") {
    DynCursor& c = parsedCursor(s, arg(0));
    if (!c.query) oraFail(1007);
    int64_t pos = integer(arg(1));
    // the select list's width is known once the query is compiled
    CatalogImpl cat(s, s.conn);
    auto q = sql::compileQuery(static_cast<const sql::SelectStmt&>(*c.ast), cat);
    if (pos < 1 || pos > static_cast<int64_t>(q.columns.size())) oraFail(1007);
    c.defined.insert(pos);
    return;
  }
  if (name == "COLUMN_VALUE") {
    DynCursor& c = parsedCursor(s, arg(0));
    int64_t pos = integer(arg(1));
    if (!c.defined.count(pos)) oraFail(1007);
    if (!c.haveRow) oraFail(1002);
    out[2] = c.current[static_cast<size_t>(pos - 1)];
    return;
  }
  if (name == "VARIABLE_VALUE") {
    DynCursor& c = parsedCursor(s, arg(0));
    std::string key = bindKey(text(arg(1)));
    auto it = c.binds.find(key);
    if (it == c.binds.end()) oraFail(1006);
    out[2] = it->second.value;
    return;
  }
  oraFail(6550);
}

}  // namespace osim
