// EXPLAIN PLAN: the plan rows come from how SQLite would run the translated statement (its
// EXPLAIN QUERY PLAN), named the way an Oracle 8 server names its row sources, and are inserted
// into the caller's PLAN_TABLE inside the caller's transaction.
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "sql/Functions.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

#include <cmath>
#include <regex>

namespace osim {

namespace {

using namespace sql;

struct PlanRow {
  std::string operation, options, owner, object;
  int id = 0;
  int parent = -1;
  int position = 1;
  double cardinality = 0;
  int width = 0;
};

// Tables the translated statement scans, in SQLite's order: owner, name, rows, row width.
struct Scan {
  std::string owner, name;
  double rows = 1;
  int width = 10;
  bool analyzed = false;
  std::string access = "FULL";   // FULL, BY ROWID
  std::string indexOwner, indexName;  // an index search: the index
  bool uniqueIndex = false;
};

std::vector<Scan> scansOf(SessionCore& s, const std::string& sqliteText) {
  std::vector<Scan> out;
  sqlite3_stmt* st = nullptr;
  const std::string eqp = "EXPLAIN QUERY PLAN " + sqliteText;
  attachTableFiles(s.conn, eqp);
  if (sqlite3_prepare_v2(s.conn, eqp.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return out;
  }
  bindEngineParams(st, s);
  static const std::regex& table = *new std::regex("^(SCAN|SEARCH) (T([0-9]+))\\b");
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* d = sqlite3_column_text(st, 3);
    std::string detail = d ? reinterpret_cast<const char*>(d) : "";
    std::smatch m;
    if (detail.rfind("SCAN CONSTANT ROW", 0) == 0) {
      Scan dual;
      dual.owner = "SYS";
      dual.name = "DUAL";
      dual.width = 2;
      out.push_back(dual);
      continue;
    }
    if (!std::regex_search(detail, m, table)) continue;
    const int64_t obj = std::atoll(m[3].str().c_str());
    Stmt q(s.conn, "SELECT U.NAME, O.NAME, (SELECT COUNT(*) FROM OSIM_COL C WHERE C.OBJ = O.OBJ), "
                   "(SELECT LAST_ANALYZED FROM OSIM_TAB T WHERE T.OBJ = O.OBJ) "
                   "FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.OBJ = ?");
    q.bind(1, obj);
    if (!q.step()) continue;
    Scan sc;
    sc.owner = q.text(0);
    sc.name = q.text(1);
    sc.width = 10 * std::max(1, q.integer(2));
    sc.analyzed = !q.isNull(3);
    q.reset();
    sc.rows = static_cast<double>(queryInt(s.conn, "SELECT COUNT(*) FROM " + userTableName(obj) + " WHERE XC = 0"));
    static const std::regex& viaIndex = *new std::regex("USING (COVERING )?INDEX (T[0-9]+)_(I([0-9]+))");
    std::smatch ix;
    if (detail.find("USING INTEGER PRIMARY KEY") != std::string::npos) {  // a ROWID's versions
      sc.access = "BY ROWID";
      sc.rows = 1;
    } else if (std::regex_search(detail, ix, viaIndex)) {
      sc.access = "BY ROWID";
      sc.rows = 1;
      if (ix[4].matched) {
        Stmt iq(s.conn, "SELECT U.NAME, O.NAME, I.UNIQUENESS FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                        "JOIN OSIM_INDEX I ON I.OBJ = O.OBJ WHERE O.OBJ = ?");
        iq.bind(1, static_cast<int64_t>(std::atoll(ix[4].str().c_str())));
        if (iq.step()) {
          sc.indexOwner = iq.text(0);
          sc.indexName = iq.text(1);
          sc.uniqueIndex = iq.text(2) == "UNIQUE" && detail.find("=?") != std::string::npos &&
                           detail.find(">") == std::string::npos && detail.find("<") == std::string::npos;
        }
      }
    }
    out.push_back(sc);
  }
  sqlite3_finalize(st);
  return out;
}

const SelectCore* coreOf(const Query* q) {
  while (q && !q->core) q = q->left.get();
  return q ? q->core.get() : nullptr;
}

bool hasAggregate(const Expr* e) {
  if (!e) return false;
  if (e->kind == Expr::Kind::Function && e->parts.size() == 1) {
    const std::string& f = e->parts[0];
    if (f == "COUNT" || f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX" || f == "STDDEV" ||
        f == "VARIANCE")
      return true;
  }
  for (auto& a : e->args)
    if (hasAggregate(a.get())) return true;
  return false;
}

}  // namespace

uint64_t explainPlan(SessionCore& s, const ExplainPlanStmt& st, const std::string& text) {
  (void)text;
  if (!st.statement) oraFail(900);
  const sql::Statement& target = *st.statement;
  CatalogImpl cat(s, s.conn);
  std::string sqliteText;
  const char* kind = nullptr;
  const Query* query = nullptr;
  switch (target.kind) {
    case StmtKind::Select: {
      auto& sel = static_cast<const SelectStmt&>(target);
      sqliteText = compileQuery(sel, cat).sql;
      kind = "SELECT STATEMENT";
      query = sel.query.get();
      break;
    }
    case StmtKind::Insert:
    case StmtKind::Update:
    case StmtKind::Delete:
      sqliteText = compileDml(target, cat).sql;
      kind = target.kind == StmtKind::Insert ? "INSERT STATEMENT"
             : target.kind == StmtKind::Update ? "UPDATE STATEMENT" : "DELETE STATEMENT";
      break;
    default:
      oraFail(905);
  }
  const std::string goal = [&] {
    std::string g = queryText(s.conn, "SELECT OPTIMIZER_GOAL FROM OSIM_SESSION WHERE SID = " + std::to_string(s.sid));
    return g.empty() ? std::string("CHOOSE") : g;
  }();
  bool rule = goal == "RULE";

  std::vector<PlanRow> rows;
  rows.push_back({kind, "", "", "", 0, -1, 1, 1, 0});
  int top = 0;
  auto add = [&](const std::string& op, const std::string& opt, int parent) {
    PlanRow r;
    r.operation = op;
    r.options = opt;
    r.id = static_cast<int>(rows.size());
    r.parent = parent;
    int siblings = 0;
    for (auto& x : rows) siblings += x.parent == parent;
    r.position = siblings + 1;
    rows.push_back(r);
    return r.id;
  };
  if (query) {
    if (!query->orderBy.empty()) top = add("SORT", "ORDER BY", top);
    if (query->kind == Query::Kind::Union || query->kind == Query::Kind::Minus ||
        query->kind == Query::Kind::Intersect)
      top = add("SORT", "UNIQUE", top);
    if (query->kind == Query::Kind::UnionAll) top = add("UNION-ALL", "", top);
    if (const SelectCore* core = coreOf(query)) {
      bool aggregate = false;
      for (auto& item : core->items) aggregate = aggregate || hasAggregate(item.expr.get());
      if (!core->groupBy.empty()) top = add("SORT", "GROUP BY", top);
      else if (aggregate) top = add("SORT", "AGGREGATE", top);
      else if (core->distinct) top = add("SORT", "UNIQUE", top);
      if (core->connectBy) top = add("CONNECT BY", "", top);
    }
  }
  auto scans = scansOf(s, sqliteText);
  // CHOOSE without statistics on any table it reads plans by rule: no costs, as Oracle does.
  if (goal == "CHOOSE") {
    bool analyzed = false;
    for (auto& sc : scans) analyzed = analyzed || sc.analyzed;
    rule = !analyzed;
  }
  if (scans.size() > 1) top = add("NESTED LOOPS", "", top);
  double card = 1;
  for (auto& sc : scans) {
    int id = add("TABLE ACCESS", sc.access, top);
    rows[id].owner = sc.owner;
    rows[id].object = sc.name;
    rows[id].cardinality = std::max(1.0, sc.rows);
    rows[id].width = sc.width;
    card *= std::max(1.0, sc.rows);
    if (!sc.indexName.empty()) {
      int ix = add("INDEX", sc.uniqueIndex ? "UNIQUE SCAN" : "RANGE SCAN", id);
      rows[ix].owner = sc.indexOwner;
      rows[ix].object = sc.indexName;
      rows[ix].cardinality = 1;
    }
  }
  rows[0].cardinality = std::max(1.0, card);
  for (auto& r : rows)
    if (r.cardinality == 0) r.cardinality = rows[0].cardinality;

  // Into the caller's plan table, as an ordinary insert of the session.
  std::string table = st.into.name.empty() ? "PLAN_TABLE" : st.into.name;
  if (!cat.table(st.into.schema, table, "")) oraFail(2402);
  std::string owner = st.into.schema.empty() ? "" : st.into.schema + ".";
  const std::string insertText =
      "insert into " + owner + table + " (statement_id, timestamp, operation, options, object_owner, "
      "object_name, optimizer, id, parent_id, position, cost, cardinality, bytes) values "
      "(:sid, sysdate, :op, :opt, :own, :obj, :goal, :id, :par, :pos, :cost, :card, :bytes)";
  auto ins = parseStatement(insertText);
  auto dml = compileDml(*ins, cat);
  for (auto& r : rows) {
    const double cost = std::max(1.0, std::ceil(r.cardinality / 20.0));
    std::map<std::string, Value> v = {
        {"SID", st.statementId.empty() ? Value() : Value::text(st.statementId)},
        {"OP", Value::text(r.operation)},
        {"OPT", r.options.empty() ? Value() : Value::text(r.options)},
        {"OWN", r.owner.empty() ? Value() : Value::text(r.owner)},
        {"OBJ", r.object.empty() ? Value() : Value::text(r.object)},
        {"GOAL", r.id == 0 ? Value::text(goal) : Value()},
        {"ID", Value::integer(r.id)},
        {"PAR", r.parent < 0 ? Value() : Value::integer(r.parent)},
        {"POS", r.id == 0 ? (rule ? Value() : Value::integer(static_cast<int64_t>(cost))) : Value::integer(r.position)},
        {"COST", rule ? Value() : Value::integer(static_cast<int64_t>(cost))},
        {"CARD", rule ? Value() : Value::integer(static_cast<int64_t>(r.cardinality))},
        {"BYTES", rule ? Value() : Value::integer(static_cast<int64_t>(r.cardinality * std::max(r.width, 10)))},
    };
    std::vector<Value> returned;
    applyDml(s, dml, [&](sqlite3_stmt* stmt) {
      bindEngineParams(stmt, s);
      for (size_t i = 0; i < dml.binds.size(); ++i) {
        int idx = sqlite3_bind_parameter_index(stmt, bindParameter(i).c_str());
        if (idx > 0) bindValue(stmt, idx, v[dml.binds[i]]);
      }
    }, returned);
  }
  return 0;
}

}  // namespace osim
