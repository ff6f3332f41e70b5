// A small in-memory SQLite database behind a fake catalog: EMP and DEPT stored under column
// names that differ from the Oracle ones, so a translation that skips the catalog fails.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "sql/Functions.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

namespace osim::sql::test {

class FakeHost : public FunctionHost {
public:
  SessionContext ctx;
  std::map<std::string, int64_t> seq;
  FakeHost() {
    ctx.user = "SCOTT";
    ctx.uid = 21;
    ctx.sessionId = 4711;
    ctx.terminal = "pts/1";
    ctx.sysdate = OraDate{2026, 12, 24, 10, 30, 15};
  }
  const SessionContext& context() override { return ctx; }
  int64_t nextval(const std::string& o, const std::string& n) override { return ++seq[o + "." + n]; }
  int64_t currval(const std::string& o, const std::string& n) override {
    auto it = seq.find(o + "." + n);
    if (it == seq.end()) throw OraError(8002, oraMessage(8002, {n}));
    return it->second;
  }
};

inline CatalogColumn col(const std::string& name, OraType t, int size, int p = 0, int s = 0,
                         bool nullable = true, const std::string& def = "") {
  CatalogColumn c;
  c.name = name;
  c.sqlName = "c_" + name;
  for (auto& ch : c.sqlName) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  c.type = t;
  c.size = size;
  c.precision = p;
  c.scale = t == OraType::Number && p == 0 ? -127 : s;
  c.nullable = nullable;
  c.defaultText = def;
  return c;
}

class FakeCatalog : public Catalog {
public:
  std::map<std::string, RowSource> tables;
  FakeCatalog() {
    RowSource emp;
    emp.owner = "SCOTT";
    emp.name = "EMP";
    emp.objectType = "TABLE";
    // an engine-style row source: a filtering subquery with a parameter of its own
    emp.sql = "(SELECT * FROM emp_store WHERE c_live = :e_live)";
    emp.rowidSql = "rid";
    emp.columns = {col("EMPNO", OraType::Number, 22, 4, 0, false),
                   col("ENAME", OraType::Varchar2, 10),
                   col("JOB", OraType::Varchar2, 9),
                   col("MGR", OraType::Number, 22, 4),
                   col("HIREDATE", OraType::Date, 7, 0, 0, true, "SYSDATE"),
                   col("SAL", OraType::Number, 22, 7, 2),
                   col("COMM", OraType::Number, 22, 7, 2),
                   col("DEPTNO", OraType::Number, 22, 2, 0, true, "10")};
    tables["EMP"] = emp;
    RowSource dept;
    dept.owner = "SCOTT";
    dept.name = "DEPT";
    dept.objectType = "TABLE";
    dept.sql = "dept_store";
    dept.rowidSql = "rid";
    dept.columns = {col("DEPTNO", OraType::Number, 22, 2, 0, false),
                    col("DNAME", OraType::Varchar2, 14), col("LOC", OraType::Varchar2, 13),
                    col("CODE", OraType::Char, 4)};
    tables["DEPT"] = dept;
    RowSource dual;
    dual.owner = "SYS";
    dual.name = "DUAL";
    dual.sql = "(SELECT 'X' AS dummy)";
    dual.columns = {col("DUMMY", OraType::Varchar2, 1)};
    dual.columns[0].sqlName = "dummy";
    dual.updatable = false;
    tables["DUAL"] = dual;
    RowSource sess;
    sess.owner = "SYS";
    sess.name = "V_$SESSION";
    sess.sql = "(SELECT X'8100A040' AS saddr, 7 AS sid UNION ALL SELECT X'8100B000', 8)";
    sess.columns = {col("SADDR", OraType::Raw, 4), col("SID", OraType::Number, 22)};
    sess.columns[0].sqlName = "saddr";
    sess.columns[1].sqlName = "sid";
    tables["V$SESSION"] = sess;
  }
  std::optional<RowSource> table(const std::string& schema, const std::string& name,
                                 const std::string&) override {
    if (!schema.empty() && schema != "SCOTT" && schema != "SYS") return std::nullopt;
    auto it = tables.find(name);
    if (it == tables.end()) return std::nullopt;
    return it->second;
  }
  std::optional<SequenceRef> sequence(const std::string&, const std::string& name) override {
    if (name != "EMP_SEQ") return std::nullopt;
    return SequenceRef{"SCOTT", "EMP_SEQ"};
  }
};

using Rows = std::vector<std::vector<std::string>>;

class SqlTest : public ::testing::Test {
protected:
  sqlite3* db = nullptr;
  FakeCatalog catalog;
  FakeHost host;

  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    registerFunctions(db, &host);
    exec("CREATE TABLE emp_store (rid TEXT, c_live INTEGER, c_empno INTEGER, c_ename TEXT, "
         "c_job TEXT, c_mgr INTEGER, c_hiredate REAL, c_sal REAL, c_comm REAL, c_deptno INTEGER)");
    exec("CREATE INDEX emp_empno ON emp_store(c_empno)");
    exec("CREATE TABLE dept_store (rid TEXT, c_deptno INTEGER, c_dname TEXT, c_loc TEXT, "
         "c_code TEXT)");
    struct E { int no; const char* name; const char* job; int mgr; const char* hired; double sal;
               double comm; int dept; };
    const E emps[] = {
        {7839, "KING", "PRESIDENT", 0, "1981-11-17", 5000, -1, 10},
        {7566, "JONES", "MANAGER", 7839, "1981-04-02", 2975, -1, 20},
        {7788, "SCOTT", "ANALYST", 7566, "1987-04-19", 3000, -1, 20},
        {7876, "ADAMS", "CLERK", 7788, "1987-05-23", 1100, -1, 20},
        {7902, "FORD", "ANALYST", 7566, "1981-12-03", 3000, -1, 20},
        {7369, "SMITH", "CLERK", 7902, "1980-12-17", 800, -1, 20},
        {7698, "BLAKE", "MANAGER", 7839, "1981-05-01", 2850, -1, 30},
        {7499, "ALLEN", "SALESMAN", 7698, "1981-02-20", 1600, 300, 30},
        {7654, "MARTIN", "SALESMAN", 7698, "1981-09-28", 1250, 1400, 30},
        {7844, "TURNER", "SALESMAN", 7698, "1981-09-08", 1500, 0, 30},
        {7782, "CLARK", "MANAGER", 7839, "1981-06-09", 2450, -1, 10},
    };
    int n = 0;
    for (const E& e : emps) {
      OraDate d = parseDate(e.hired, "YYYY-MM-DD");
      char buf[512];
      std::snprintf(buf, sizeof buf,
                    "INSERT INTO emp_store VALUES ('AAAAAAAAAAAAAAAA%02d', 1, %d, '%s', '%s', %s, "
                    "%.10f, %g, %s, %d)",
                    ++n, e.no, e.name, e.job, e.mgr ? std::to_string(e.mgr).c_str() : "NULL",
                    dateToJulian(d), e.sal, e.comm < 0 ? "NULL" : std::to_string(e.comm).c_str(),
                    e.dept);
      exec(buf);
    }
    exec("INSERT INTO emp_store VALUES ('AAAAAAAAAAAAAAAAZZ', 0, 9999, 'GHOST', 'CLERK', NULL, "
         "NULL, 1, NULL, 10)");
    exec("INSERT INTO dept_store VALUES ('BBBBBBBBBBBBBBBB01', 10, 'ACCOUNTING', 'NEW YORK', 'AC  '),"
         "('BBBBBBBBBBBBBBBB02', 20, 'RESEARCH', 'DALLAS', 'RE  '),"
         "('BBBBBBBBBBBBBBBB03', 30, 'SALES', 'CHICAGO', 'SA  '),"
         "('BBBBBBBBBBBBBBBB04', 40, 'OPERATIONS', 'BOSTON', 'OP  ')");
  }
  void TearDown() override { sqlite3_close(db); }

  void exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err << "\n" << sql;
  }

  CompiledQuery compile(const std::string& sql) {
    StatementPtr s = parseStatement(sql);
    auto* sel = dynamic_cast<SelectStmt*>(s.get());
    if (!sel) throw std::runtime_error("not a query");
    return compileQuery(*sel, catalog);
  }

  static std::string show(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Null: return "NULL";
      case Value::Kind::Integer: return numberText(v.i);
      case Value::Kind::Real: return numberText(v.d);
      case Value::Kind::Date: return formatDate(v.date, "YYYY-MM-DD HH24:MI:SS");
      default: return v.s;
    }
  }

  // Runs translated SQL; binds by Oracle name (values as text, as a client binds strings).
  Rows run(const std::string& sqliteSql, const std::vector<std::string>& bindNames,
           const std::vector<ColumnDesc>& cols, int hidden,
           const std::map<std::string, Value>& binds) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sqliteSql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::string m = sqlite3_errmsg(db);
      throw std::runtime_error("prepare: " + m + "\n" + sqliteSql);
    }
    for (size_t i = 0; i < bindNames.size(); ++i) {
      int idx = sqlite3_bind_parameter_index(st, bindParameter(i).c_str());
      auto it = binds.find(bindNames[i]);
      bindValue(st, idx, it == binds.end() ? Value::null() : it->second);
    }
    int live = sqlite3_bind_parameter_index(st, ":e_live");
    if (live) sqlite3_bind_int(st, live, 1);
    Rows out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> row;
      int n = sqlite3_column_count(st);
      for (int c = 0; c < n; ++c) {
        OraType t = c < static_cast<int>(cols.size()) ? cols[static_cast<size_t>(c)].type
                                                       : OraType::Varchar2;
        row.push_back(show(columnValue(st, c, t)));
      }
      (void)hidden;
      out.push_back(row);
    }
    if (rc != SQLITE_DONE) {
      OraError e = sqliteError(db);
      sqlite3_finalize(st);
      throw e;
    }
    sqlite3_finalize(st);
    return out;
  }

  Rows query(const std::string& sql, const std::map<std::string, Value>& binds = {}) {
    CompiledQuery q = compile(sql);
    return run(q.sql, q.binds, q.columns, q.hiddenColumns, binds);
  }

  // The column of a one-column result, joined with commas.
  std::string column(const std::string& sql, const std::map<std::string, Value>& binds = {}) {
    std::string s;
    for (auto& r : query(sql, binds)) s += (s.empty() ? "" : ",") + r.at(0);
    return s;
  }

  // The ORA code a statement fails with (parse, translation or execution), 0 when it runs.
  int errorOf(const std::string& sql, int* offset = nullptr) {
    try {
      query(sql);
    } catch (const OraError& e) {
      if (offset) *offset = e.parseOffset;
      return e.code;
    }
    return 0;
  }
};

}  // namespace osim::sql::test
