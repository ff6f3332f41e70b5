// Binds, RETURNING, describe, and every dictionary query the windows send.
#include "EngineFixture.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>

using namespace osimtest;
using osim::Value;

namespace {

TEST_F(EngineTest, BindErrors) {
  auto s = sys();
  auto st = s->prepare("select :a from dual");
  EXPECT_EQ(st->bindNames(), (std::vector<std::string>{"A"}));
  try {
    st->bind("B", Value::integer(1));
    ADD_FAILURE() << "unknown bind accepted";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1036);
  }
  try {
    st->execute();
    ADD_FAILURE() << "ran with an unbound placeholder";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1008);
  }
  st->bind(":a", Value::text("ok"));
  st->execute();
  std::vector<Value> row;
  ASSERT_TRUE(st->fetch(row));
  EXPECT_EQ(text(row[0]), "ok");
  EXPECT_FALSE(st->fetch(row));
  // Re-executing restarts the query.
  st->execute();
  EXPECT_TRUE(st->fetch(row));
}

TEST_F(EngineTest, ReturningRowidAndDmlCounts) {
  auto s = sys();
  run(*s, "create table r (id number, v varchar2(5))");
  auto ins = s->prepare("insert into r values (:id, 'a') returning rowid into :rid");
  ins->bind("ID", Value::integer(1));
  ins->bind("RID", Value());
  ins->execute();
  EXPECT_EQ(ins->rowCount(), 1u);
  Value rid = ins->boundValue("RID");
  ASSERT_EQ(rid.s.size(), 18u);
  run(*s, "insert into r values (2, 'b')");
  auto upd = s->prepare("update r set v = 'z' where rowid = :rid");
  upd->bind("RID", rid);
  upd->execute();
  EXPECT_EQ(upd->rowCount(), 1u);
  EXPECT_EQ(upd->sqlFunctionCode(), 5);
  auto del = s->prepare("delete from r");
  del->execute();
  EXPECT_EQ(del->rowCount(), 2u);
  EXPECT_EQ(errorOf(*s, "select * from nosuch"), 942);
  EXPECT_EQ(errorOf(*s, "select nosuch from r"), 904);
  EXPECT_EQ(errorOf(*s, "insert into r (id) values ('abc')"), 1722);
}

// The windows' dictionary queries, read from the project's statement list, on a database with a
// small application schema.
// INSERTs that differ only in their literals: each keeps its own values, types and errors, a
// failing one undoes only itself, and each text is a cursor of its own in the shared pool.
TEST_F(EngineTest, InsertsDifferingOnlyInLiteralsKeepTheirOwnValuesAndErrors) {
  auto s = sys();
  run(*s, "alter session set nls_date_format = 'YYYY-MM-DD'");
  run(*s, "create table lit (n number, p number(6,2), c char(4), v varchar2(5), d date)");
  const struct {
    const char* sql;
    int error;
  } cases[] = {
      {"insert into lit values (1, 2.5, 'ab', 'xy', '2020-01-31')", 0},
      {"insert into lit values (12345678901234567890123456789012345678, 1234.567, 'a', 'hello', '1999-12-31')", 0},
      {"insert into lit values (0.1, 7, 'abcd', 'z', '2000-02-29')", 0},
      {"insert into lit values (1, 2, 'ab', 'toolong', '2020-01-01')", 1401},
      {"insert into lit values ('x', 2, 'ab', 'a', '2020-01-01')", 1722},
      {"insert into lit values (1, 12345.6, 'ab', 'a', '2020-01-01')", 1438},
      {"insert into lit values (1, 2, 'ab', 'a', '2020-13-01')", 1843},
      {"insert into lit values ('1e3', '2.25', 7, 8, '2001-01-01')", 0},
      {"insert into lit values (1, 2, 'ab', '', '2020-01-01')", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(*s, c.sql), c.error) << c.sql;
  EXPECT_EQ(scalar(*s, "select count(*) from lit"), "5");
  EXPECT_EQ(scalar(*s, "select n from lit where v = 'hello'"), "12345678901234567890123456789012345678");
  EXPECT_EQ(scalar(*s, "select p from lit where v = 'hello'"), "1234.57");
  EXPECT_EQ(scalar(*s, "select '[' || c || ']' from lit where v = 'hello'"), "[a   ]");
  EXPECT_EQ(scalar(*s, "select to_char(d, 'DD.MM.YYYY') from lit where v = 'z'"), "29.02.2000");
  EXPECT_EQ(scalar(*s, "select count(*) from lit where n = 0.1 and p = 7"), "1");
  EXPECT_EQ(scalar(*s, "select n + p from lit where v = '8'"), "1002.25");
  EXPECT_EQ(scalar(*s, "select '[' || c || ']' from lit where v = '8'"), "[7   ]");
  EXPECT_EQ(scalar(*s, "select count(*) from lit where v is null"), "1");
  // After the table changes, the same shape is translated against the new columns.
  run(*s, "alter table lit modify (v varchar2(10))");
  EXPECT_EQ(errorOf(*s, cases[3].sql), 0);
  EXPECT_EQ(scalar(*s, "select count(*) from lit where v = 'toolong'"), "1");
  // Run again, the first text is one cursor with two executions; the others stay apart.
  run(*s, cases[0].sql);
  EXPECT_EQ(scalar(*s, "select executions from v$sqlarea where sql_text = :t", {{"T", Value::text(cases[0].sql)}}), "2");
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea where sql_text in (:a, :b, :c)",
                   {{"A", Value::text(cases[0].sql)}, {"B", Value::text(cases[1].sql)}, {"C", Value::text(cases[2].sql)}}),
            "3");
}

// V$OPEN_CURSOR lists the cursors a session has run and not yet closed, whichever of its
// closed cursors' places a new statement takes.
TEST_F(EngineTest, OpenCursorsComeAndGoWithTheirStatements) {
  auto s = sys();
  auto watch = sys();
  auto open = [&](const char* text) {
    return scalar(*watch, "select count(*) from v$open_cursor where sid = :s and sql_text = :t",
                  {{"S", Value::integer(s->sid())}, {"T", Value::text(text)}});
  };
  {
    auto a = s->prepare("select 1 from dual");
    a->execute();
    auto b = s->prepare("select 2 from dual");
    b->execute();
    EXPECT_EQ(open("select 1 from dual"), "1");
    EXPECT_EQ(open("select 2 from dual"), "1");
  }
  auto c = s->prepare("select 3 from dual");
  run(*s, "select 4 from dual");
  EXPECT_EQ(open("select 1 from dual"), "0");
  EXPECT_EQ(open("select 2 from dual"), "0");
  EXPECT_EQ(open("select 3 from dual"), "0");  // prepared only: the server has not seen it
  c->execute();
  EXPECT_EQ(open("select 3 from dual"), "1");
  EXPECT_EQ(open("select 4 from dual"), "0");
}

TEST_F(EngineTest, WindowDictionaryQueriesRun) {
  {
    auto s = sys();
    run(*s, "create table system_notes (n number)");
    run(*s, "create user scott identified by tiger");
    run(*s, "grant connect, resource to scott");
    s->end();
    auto sc = logon("SCOTT", "TIGER");
    run(*sc, "create table dept (deptno number(2) not null, dname varchar2(14), loc varchar2(13))");
    run(*sc, "create table emp (empno number(4) not null, ename varchar2(10), deptno number(2), hiredate date)");
    run(*sc, "insert into dept values (10, 'ACCOUNTING', 'NEW YORK')");
    run(*sc, "insert into emp values (7839, 'KING', 10, sysdate)");
    run(*sc, "create view emp_names as select ename from emp");
    sc->commit();
    sc->end();
  }
  const std::set<std::string> views = {
      "DBA_OBJECTS", "ALL_OBJECTS", "USER_OBJECTS", "DBA_USERS", "ALL_USERS", "DBA_TABLES", "ALL_TABLES",
      "USER_TABLES", "DBA_TAB_COLUMNS", "ALL_TAB_COLUMNS", "DBA_VIEWS", "ALL_VIEWS", "DBA_SOURCE",
      "ALL_SOURCE", "USER_ROLE_PRIVS", "USER_SYS_PRIVS", "DBA_ROLE_PRIVS", "DBA_SYS_PRIVS", "DBA_ROLES",
      "V$VERSION", "V$INSTANCE", "V$DATABASE", "V$SESSION", "V$PROCESS", "V$STATNAME", "V$SESSTAT",
      "V$MYSTAT", "V$SYSSTAT", "V$SQLAREA", "V$SQLTEXT", "V$OPEN_CURSOR", "V$ACCESS", "V$LICENSE",
      "V$LOCK", "V$LOCKED_OBJECT", "V$TRANSACTION", "V$PARAMETER", "DUAL", "SYS.USER_ROLE_PRIVS",
      "SYS.USER_SYS_PRIVS"};
  auto s = sys();
  const std::string sid = std::to_string(s->sid());
  const std::map<std::string, Value> values = {
      {"STROBJETO", Value::text("E%")}, {"STRTIPO", Value::text("TABLE")}, {"STRUSUARIO", Value::text("SCOTT")},
      {"SID", Value::text(sid)}, {"SERIAL", Value::text(std::to_string(s->serial()))},
      {"OWNER", Value::text("SCOTT")}, {"TABLE_NAME", Value::text("EMP")}, {"STRPROC", Value::text("EMP")},
      {"OBJECT_NAME", Value::text("EMP")}, {"VIEW_NAME", Value::text("EMP_NAMES")},
      {"OBJECT_TYPE", Value::text("TABLE")}, {"STRTABLE", Value::text("EMP")}, {"STRUSER", Value::text("SCOTT")},
      {"TEXT", Value::text("%DBMS%")}, {"TYPE", Value()}, {"SYS1", Value::text("SYS")},
      {"SYSTEM1", Value::text("SYSTEM")}, {"NAME", Value::text("DBMS_OUTPUT")}, {"GRANTEE", Value::text("SCOTT")},
      {"USERNAME", Value::text("S")}, {"DISK_READS", Value::integer(0)},
      {"ADDRESS", Value::bytes(std::string(4, '\0'))}, {"HASH_VALUE", Value::integer(0)},
  };
  const std::map<std::string, std::string> templates = {
      {"<TYPED_PREFIX>", "S"}, {"<OWNER_TEXT_UPPER>", "SCOTT"}, {"<TABLE_TEXT_UPPER>", "E"}};
  // Statements that legitimately find nothing here.
  const std::set<std::string> mayBeEmpty = {"V$SQLTEXT", "VIEW_STATUS_OK", "INVALID"};
  std::ifstream in(std::string(OSIM_TEST_DATA) + "/window-statements.jsonl");
  ASSERT_TRUE(in) << "statement list missing";
  std::string line;
  int ran = 0;
  const std::regex sqlField("\"sql\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  const std::regex viewsField("\"views\": \\[([^\\]]*)\\]");
  while (std::getline(in, line)) {
    if (line.find("\"kind\": \"query\"") == std::string::npos) continue;
    std::smatch m, v;
    if (!std::regex_search(line, m, sqlField) || !std::regex_search(line, v, viewsField)) continue;
    std::string list = v[1];
    bool all = !list.empty();
    const std::regex quoted("\"([^\"]+)\"");
    for (std::sregex_iterator it(list.begin(), list.end(), quoted), end; it != end; ++it) {
      std::string name = (*it)[1];
      for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      all = all && views.count(name);
    }
    if (!all) continue;
    std::string sql;
    const std::string raw = m[1];
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        char n = raw[++i];
        sql += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        sql += raw[i];
      }
    }
    if (sql.find('@') != std::string::npos) continue;  // database links come later
    for (auto& [k, r] : templates)
      for (size_t p; (p = sql.find(k)) != std::string::npos;) sql.replace(p, k.size(), r);
    try {
      auto st = s->prepare(sql);
      for (auto& n : st->bindNames()) {
        auto it = values.find(n);
        st->bind(n, it == values.end() ? Value::text("SCOTT") : it->second);
      }
      st->execute();
      std::vector<Value> row;
      size_t rows = 0;
      while (st->fetch(row)) ++rows;
      if (rows == 0 && sql.find("v$sqltext") == std::string::npos && sql.find("!=") == std::string::npos &&
          sql.find("INVALID") == std::string::npos && sql.find("'VIEW'") == std::string::npos &&
          sql.find("'PROCEDURE'") == std::string::npos && sql.find("'FUNCTION'") == std::string::npos &&
          sql.find("'PACKAGE") == std::string::npos && sql.find("v$access") == std::string::npos &&
          sql.find("_source") == std::string::npos)
        ADD_FAILURE() << "no rows: " << std::regex_replace(sql, std::regex("\n"), " ");
    } catch (const osim::OraError& e) {
      ADD_FAILURE() << e.what() << "\n  in: " << std::regex_replace(sql, std::regex("\n"), " ");
    }
    ++ran;
  }
  EXPECT_GT(ran, 0);
}

}  // namespace

namespace {

TEST_F(EngineTest, ExplainPlanWritesRowsIntoThePlanTable) {
  makeUser("planner", "CONNECT, RESOURCE");
  auto s = logon("PLANNER", "PLANNER");
  EXPECT_EQ(errorOf(*s, "explain plan for select * from dual"), 2402);
  run(*s, "create table plan_table (statement_id varchar2(30), timestamp date, remarks varchar2(80), "
          "operation varchar2(30), options varchar2(30), object_node varchar2(128), object_owner varchar2(30), "
          "object_name varchar2(30), object_instance number, object_type varchar2(30), optimizer varchar2(255), "
          "search_columns number, id number, parent_id number, position number, cost number, "
          "cardinality number, bytes number, other_tag varchar2(255), other long)");
  run(*s, "create table emp (ename varchar2(10), sal number)");
  run(*s, "insert into emp values ('KING', 5000)");
  s->commit();
  run(*s, "explain plan set statement_id = 'q1' into plan_table for\n"
          "select e.ename from emp e where e.sal > :limit order by ename");
  auto rows = run(*s, "select id, parent_id, operation, options, object_owner, object_name, optimizer, "
                      "position, cost from plan_table where statement_id = 'q1' order by id");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(text(rows[0][2]), "SELECT STATEMENT");
  EXPECT_EQ(text(rows[0][6]), "CHOOSE");
  EXPECT_EQ(text(rows[0][8]), "");  // no statistics: planned by rule, no cost
  EXPECT_EQ(text(rows[1][7]), "1");
  EXPECT_EQ(text(rows[1][2]) + " " + text(rows[1][3]), "SORT ORDER BY");
  EXPECT_EQ(text(rows[2][1]), "1");
  EXPECT_EQ(text(rows[2][2]) + " " + text(rows[2][3]), "TABLE ACCESS FULL");
  EXPECT_EQ(text(rows[2][4]) + "." + text(rows[2][5]), "PLANNER.EMP");
  // The rows belong to the caller's transaction; the goal follows the session.
  auto other = logon("PLANNER", "PLANNER");
  EXPECT_EQ(scalar(*other, "select count(*) from plan_table"), "0");
  run(*s, "alter session set optimizer_goal = rule");
  run(*s, "explain plan set statement_id = 'q2' for select count(*) from dual");
  EXPECT_EQ(scalar(*s, "select optimizer from plan_table where statement_id = 'q2' and id = 0"), "RULE");
  EXPECT_EQ(scalar(*s, "select operation || ' ' || options from plan_table where statement_id = 'q2' and id = 1"),
            "SORT AGGREGATE");
  EXPECT_EQ(scalar(*s, "select object_name from plan_table where statement_id = 'q2' and id = 2"), "DUAL");
  run(*s, "alter session set optimizer_goal = all_rows");
  run(*s, "explain plan set statement_id = 'q3' for select * from emp");
  EXPECT_EQ(scalar(*s, "select cost from plan_table where statement_id = 'q3' and id = 1"), "1");
  EXPECT_EQ(scalar(*s, "select cardinality from plan_table where statement_id = 'q3' and id = 1"), "1");
  // A search through an index: the table by rowid over the index scan.
  run(*s, "create index emp_sal on emp (sal)");
  run(*s, "explain plan set statement_id = 'q4' for select ename from emp where sal = 5000");
  auto steps = run(*s, "select operation || ' ' || options || ' ' || object_name from plan_table "
                       "where statement_id = 'q4' order by id");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(text(steps[1][0]), "TABLE ACCESS BY ROWID EMP");
  EXPECT_EQ(text(steps[2][0]), "INDEX RANGE SCAN EMP_SAL");
  // A row named by its ROWID is reached by it, without an index.
  run(*s, "explain plan set statement_id = 'q5' for select ename from emp where rowid = :r");
  steps = run(*s, "select operation || ' ' || options || ' ' || object_name from plan_table "
                  "where statement_id = 'q5' order by id");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(text(steps[1][0]), "TABLE ACCESS BY ROWID EMP");
}

}  // namespace

namespace {

TEST_F(EngineTest, ABreakStopsAFetchAfterTheRowInHand) {
  auto s = sys();
  run(*s, "create table many (n number)");
  run(*s, "begin for i in 1 .. 50 loop insert into many values (i); end loop; end;");
  auto st = s->prepare("select n from many");
  st->execute();
  std::vector<Value> row;
  ASSERT_TRUE(st->fetch(row));
  ASSERT_TRUE(st->fetch(row));
  s->breakCall();  // as OCIBreak from another thread between two fetch calls
  try {
    st->fetch(row);
    ADD_FAILURE() << "fetch went on after a break";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1013);
  }
  EXPECT_EQ(st->rowCount(), 2u);
  EXPECT_EQ(scalar(*s, "select 'x' from dual"), "x");  // the session goes on
}

}  // namespace

namespace {

// Where scripts meet Oracle's type rules and limits: each case as Oracle answers it.
TEST_F(EngineTest, TypeRulesSequencesAndNamedErrors) {
  auto s = sys();
  run(*s, "create sequence rule_seq");
  run(*s, "create table rule_t (n number)");
  struct Case { const char* sql; int error; const char* result; } cases[] = {
      {"select sysdate + sysdate from dual", 975, nullptr},
      {"select 1 from dual where sysdate = 1", 932, nullptr},
      {"select rule_seq.nextval from dual order by rule_seq.nextval", 2287, nullptr},
      {"select count(rule_seq.nextval) from dual", 2287, nullptr},
      {"select rule_seq.nextval - rule_seq.nextval from dual", 0, "0"},  // one value per row
      {"drop index no_such_index", 1418, nullptr},
  };
  std::string inList = "select 1 from dual where 1 in (0", columns = "select 1";
  for (int i = 1; i <= 1000; ++i) {
    inList += ", " + std::to_string(i);
    columns += ", 1";
  }
  const std::string longLiteral = "select '" + std::string(4001, 'x') + "' from dual";
  EXPECT_EQ(errorOf(*s, inList + ")"), 1795);
  EXPECT_EQ(errorOf(*s, columns + " from dual"), 1792);
  EXPECT_EQ(errorOf(*s, longLiteral), 1704);
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(*s, c.sql), c.error) << c.sql;
    if (c.result) {
      EXPECT_EQ(scalar(*s, c.sql), c.result) << c.sql;
    }
  }
  run(*s, "insert into rule_t select rule_seq.nextval from dual");
  EXPECT_EQ(scalar(*s, "select count(*) from rule_t where n = rule_seq.currval"), "1");
  try {
    run(*s, "drop procedure no_such_proc");
    FAIL() << "dropped a procedure that is not there";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()), "ORA-04043: object NO_SUCH_PROC does not exist");
  }
}

}  // namespace
