// Translated queries run against SQLite: Oracle's results, describe and errors.
#include "SqlFixture.h"

using namespace osim;
using namespace osim::sql;
using namespace osim::sql::test;

namespace {

using Translate = SqlTest;

TEST_F(Translate, OuterJoinKeepsUnmatchedRowsAndFiltersInsideTheJoin) {
  EXPECT_EQ(column("select d.dname || ':' || e.ename from dept d, emp e "
                   "where d.deptno = e.deptno(+) and e.job(+) = 'MANAGER' order by d.deptno"),
            "ACCOUNTING:CLARK,RESEARCH:JONES,SALES:BLAKE,OPERATIONS:");
  // the plain join drops OPERATIONS
  EXPECT_EQ(column("select count(*) from dept d, emp e where d.deptno = e.deptno"), "11");
}

TEST_F(Translate, ConnectByWalksDepthFirstWithLevel) {
  Rows r = query("select lpad(' ', 2 * (level - 1)) || ename, level from emp "
                 "start with mgr is null connect by prior empno = mgr");
  ASSERT_EQ(r.size(), 11u);
  // each row's parent comes before it and a subtree is contiguous
  std::vector<std::string> names;
  for (auto& row : r) names.push_back(row[0]);
  EXPECT_EQ(names[0], "KING");
  EXPECT_EQ(r[0][1], "1");
  auto pos = [&](const std::string& n) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].find(n) != std::string::npos && names[i].substr(names[i].find_first_not_of(' ')) == n)
        return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(names[static_cast<size_t>(pos("SMITH"))], "      SMITH");
  EXPECT_LT(pos("JONES"), pos("SCOTT"));
  EXPECT_LT(pos("SCOTT"), pos("ADAMS"));
  EXPECT_EQ(pos("ADAMS"), pos("SCOTT") + 1);
  EXPECT_EQ(pos("SMITH"), pos("FORD") + 1);
  // JONES's subtree (5 rows) is contiguous
  int j = pos("JONES");
  for (const char* n : {"SCOTT", "ADAMS", "FORD", "SMITH"}) {
    EXPECT_GT(pos(n), j);
    EXPECT_LE(pos(n), j + 4);
  }
  // WHERE filters after the walk; START WITH elsewhere
  EXPECT_EQ(column("select ename from emp where job = 'CLERK' start with ename = 'JONES' "
                   "connect by prior empno = mgr order by ename"),
            "ADAMS,SMITH");
  EXPECT_EQ(errorOf("select level from emp"), 1788);
  // LEVEL in CONNECT BY is the level of the row being joined
  EXPECT_EQ(column("select count(*) from emp start with mgr is null "
                   "connect by prior empno = mgr and level <= 2"),
            "4");
  // a lone (+) table is just filtered
  EXPECT_EQ(column("select count(*) from emp e where e.deptno(+) = 10"), "2");
}

TEST_F(Translate, RownumNumbersRowsBeforeOrdering) {
  EXPECT_EQ(query("select ename from emp where rownum <= 3").size(), 3u);
  EXPECT_EQ(query("select ename from emp where rownum < 3").size(), 2u);
  EXPECT_EQ(query("select ename from emp where rownum = 1").size(), 1u);
  // Oracle never reaches rownum 2 when row 1 is refused
  EXPECT_EQ(query("select ename from emp where rownum = 2").size(), 0u);
  EXPECT_EQ(query("select ename from emp where rownum > 1").size(), 0u);
  // numbering happens before ORDER BY: the first two scanned rows, then sorted
  EXPECT_EQ(column("select ename from emp where rownum <= 2 order by ename"), "JONES,KING");
  Rows r = query("select rownum, ename from emp where deptno = 20 order by ename");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0][1], "ADAMS");
  EXPECT_EQ(r[0][0], "3");
  EXPECT_EQ(column("select count(*) from emp where rownum <= :n", {{"N", Value::text("4")}}), "4");
  // a bare bound is a LIMIT on the plain query: no numbering pass over the table
  CompiledQuery bound = compile("select ename from emp where deptno = 20 and rownum <= 2");
  EXPECT_EQ(bound.sql.find("row_number"), std::string::npos) << bound.sql;
  EXPECT_NE(bound.sql.find("LIMIT"), std::string::npos) << bound.sql;
  EXPECT_EQ(column("select ename from emp where deptno = 20 and rownum <= 2"), "JONES,SCOTT");
  // top-N over an ordered inline view
  EXPECT_EQ(column("select ename from (select ename from emp order by sal desc, ename) "
                   "where rownum <= 3"),
            "KING,FORD,SCOTT");
}

TEST_F(Translate, NullRulesOfOracle) {
  EXPECT_EQ(column("select nvl('', 'empty') from dual"), "empty");
  EXPECT_EQ(column("select 'a' || null || 'b' from dual"), "ab");
  EXPECT_EQ(column("select nvl(null || null, 'null') from dual"), "null");
  EXPECT_EQ(column("select count(*) from dual where '' is null"), "1");
  EXPECT_EQ(column("select length('') from dual"), "NULL");
  EXPECT_EQ(column("select count(comm) || '/' || count(*) from emp"), "3/11");
  // numbers and dates inside || take Oracle's text
  EXPECT_EQ(column("select 0.5 || '|' || sal || '|' || hiredate from emp where empno = 7839"),
            ".5|5000|17-NOV-81");
}

TEST_F(Translate, DecodeMatchesNullAndKeepsTheFirstResultType) {
  EXPECT_EQ(column("select decode(comm, null, 'none', 0, 'zero', 'some') from emp "
                   "where deptno = 30 order by empno"),
            "some,some,none,zero");
  EXPECT_EQ(column("select decode(deptno, 10, 'A', 20, 'B') from dept order by deptno"),
            "A,B,NULL,NULL");
  EXPECT_EQ(column("select case when sal > 2900 then 'high' else 'low' end from emp "
                   "where deptno = 20 order by empno"),
            "low,high,high,low,high");
}

TEST_F(Translate, CharComparesBlankPadded) {
  EXPECT_EQ(column("select dname from dept where code = 'SA'"), "SALES");
  EXPECT_EQ(column("select dname from dept where 'RE' = code"), "RESEARCH");
  EXPECT_EQ(column("select count(*) from dept where code in ('AC', 'OP')"), "2");
}

TEST_F(Translate, ImplicitConversionsAndArithmeticErrors) {
  EXPECT_EQ(column("select ename from emp where empno = '7839'"), "KING");
  EXPECT_EQ(column("select ename from emp where empno = :id", {{"ID", Value::text("7788")}}),
            "SCOTT");
  EXPECT_EQ(column("select ename from emp where hiredate = '17-NOV-1981'"), "KING");
  EXPECT_EQ(errorOf("select ename from emp where ename = 5"), 1722);
  EXPECT_EQ(errorOf("select 1 / 0 from dual"), 1476);
  EXPECT_EQ(column("select 7 / 2 from dual"), "3.5");
  EXPECT_EQ(column("select '3' + 4 from dual"), "7");
  EXPECT_EQ(column("select -(1 + 2) * 3 - (4 - 5) - 2 * (1 - 1) from dual"), "-8");
  EXPECT_EQ(column("select to_char(hiredate + 1, 'YYYY-MM-DD') from emp where empno = 7839"),
            "1981-11-18");
  EXPECT_EQ(column("select round(to_date('02-01-2000', 'DD-MM-YYYY') - "
                   "to_date('01-01-2000', 'DD-MM-YYYY'), 2) from dual"),
            "1");
  EXPECT_EQ(column("select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS') from dual"),
            "24/12/2026 10:30:15");
}

TEST_F(Translate, DateBindsStayDates) {
  class BindTypes : public VariableScope {
  public:
    std::optional<VariableRef> lookup(const std::vector<std::string>&) override { return {}; }
    std::optional<ColumnDesc> bindType(const std::string& n) override {
      if (n != "D") return std::nullopt;
      ColumnDesc d;
      d.type = OraType::Date;
      d.size = 7;
      return d;
    }
  } types;
  StatementPtr s = parseStatement("select :d + 1, to_date(:d) from dual");
  CompiledQuery q = compileQuery(static_cast<SelectStmt&>(*s), catalog, &types);
  EXPECT_EQ(q.columns[0].type, OraType::Date);
  Rows r = run(q.sql, q.binds, q.columns, 0, {{"D", Value::dateValue({1999, 12, 31, 8, 0, 0})}});
  EXPECT_EQ(r[0][0], "2000-01-01 08:00:00");
  EXPECT_EQ(r[0][1], "1999-12-31 08:00:00");
}

TEST_F(Translate, RawComparesWithHexText) {
  EXPECT_EQ(column("select sid from v$session where saddr = :a", {{"A", Value::text("8100b000")}}),
            "8");
  EXPECT_EQ(column("select saddr || '' from v$session where sid = 7"), "8100A040");
  EXPECT_EQ(column("select count(*) from v$session where saddr like '8100A%'"), "1");
}

TEST_F(Translate, DescribesAsOracleDoes) {
  struct Case {
    const char* sql;
    const char* name;
    OraType type;
    int size, precision, scale;
  };
  const Case cases[] = {
      {"select count(*) from emp", "COUNT(*)", OraType::Number, 22, 0, -127},
      {"select sysdate + 1 from dual", "SYSDATE+1", OraType::Date, 7, 0, 0},
      {"select sal from emp", "SAL", OraType::Number, 22, 7, 2},
      {"select e.ename from emp e", "ENAME", OraType::Varchar2, 10, 0, 0},
      {"select ename x from emp", "X", OraType::Varchar2, 10, 0, 0},
      {"select ename as \"Nice Name\" from emp", "Nice Name", OraType::Varchar2, 10, 0, 0},
      {"select 'abc' from dual", "'ABC'", OraType::Char, 3, 0, 0},
      {"select ename || job from emp", "ENAME||JOB", OraType::Varchar2, 19, 0, 0},
      {"select hiredate - hiredate from emp", "HIREDATE-HIREDATE", OraType::Number, 22, 0, -127},
      {"select upper(ename) from emp", "UPPER(ENAME)", OraType::Varchar2, 10, 0, 0},
      {"select e.rowid from emp e", "ROWID", OraType::Rowid, 18, 0, 0},
      {"select userenv('SESSIONID') userid from dual", "USERID", OraType::Number, 22, 0, -127},
      {"select to_char(sal, '999.99') from emp", "TO_CHAR(SAL,'999.99')", OraType::Varchar2, 40,
       0, 0},
      {"select x.sal from (select sal from emp) x", "SAL", OraType::Number, 22, 7, 2},
      {"select max(hiredate) from emp", "MAX(HIREDATE)", OraType::Date, 7, 0, 0},
  };
  for (const Case& c : cases) {
    CompiledQuery q = compile(c.sql);
    ASSERT_EQ(q.columns.size(), 1u) << c.sql;
    const ColumnDesc& d = q.columns[0];
    EXPECT_EQ(d.name, c.name) << c.sql;
    EXPECT_EQ(d.type, c.type) << c.sql;
    EXPECT_EQ(d.size, c.size) << c.sql;
    EXPECT_EQ(d.precision, c.precision) << c.sql;
    EXPECT_EQ(d.scale, c.scale) << c.sql;
  }
  CompiledQuery star = compile("select * from dept");
  ASSERT_EQ(star.columns.size(), 4u);
  EXPECT_EQ(star.columns[1].name, "DNAME");
  EXPECT_FALSE(star.columns[0].nullable);
  CompiledQuery aStar = compile("select a.*, a.rowid from scott.dept a");
  ASSERT_EQ(aStar.columns.size(), 5u);
  EXPECT_EQ(aStar.columns[4].type, OraType::Rowid);
}

TEST_F(Translate, NameErrorsCarryTheOffsetOfTheName) {
  struct Case {
    const char* sql;
    int code;
    int offset;
  };
  const Case cases[] = {
      {"select * from nosuch", 942, 14},
      {"select * from scott.emp, hr.x", 942, 25},
      {"select enam from emp", 904, 7},
      {"select e.nope from emp e", 904, 7},
      {"select ename from emp where bogus = 1", 904, 28},
      {"select deptno from emp, dept", 918, 7},
      {"select deptno, count(*) from emp", 937, 7},
      {"select ename, count(*) from emp group by deptno", 979, 7},
      {"select s.nextval from dual", 2289, 7},
      {"select nofunc(1) from dual", 904, 7},
      {"select ename from emp union select deptno, dname from dept", 1789, 28},
      {"select ename from emp order by 3", 1785, 31},
      {"select 1 from emp e, dept d where e.deptno(+) = d.deptno(+)", 1468, 48},
      {"select 1 from emp e, dept d where e.deptno(+) = d.deptno or d.deptno = 1", 1719, 34},
      {"select distinct job from emp order by ename", 1791, 38},
  };
  for (const Case& c : cases) {
    int off = -1;
    EXPECT_EQ(errorOf(c.sql, &off), c.code) << c.sql;
    EXPECT_EQ(off, c.offset) << c.sql;
  }
}

TEST_F(Translate, SetOperatorsAndSubqueries) {
  EXPECT_EQ(column("select deptno from dept minus select deptno from emp"), "40");
  EXPECT_EQ(column("select deptno from dept intersect select deptno from emp where job = 'CLERK'"),
            "20");
  EXPECT_EQ(column("select job from emp where deptno = 10 union all select job from emp "
                   "where deptno = 10 order by 1"),
            "MANAGER,MANAGER,PRESIDENT,PRESIDENT");
  EXPECT_EQ(column("select dname from dept d where exists (select 1 from emp e where "
                   "e.deptno = d.deptno and e.job = 'ANALYST')"),
            "RESEARCH");
  EXPECT_EQ(column("select dname from dept where deptno not in (select deptno from emp) "),
            "OPERATIONS");
  EXPECT_EQ(column("select ename from emp where sal > all (select sal from emp where deptno = 30) "
                   "order by ename"),
            "FORD,JONES,KING,SCOTT");
  EXPECT_EQ(column("select ename from emp where sal = any (1100, 800) order by ename"),
            "ADAMS,SMITH");
  EXPECT_EQ(column("select (select dname from dept d where d.deptno = e.deptno) from emp e "
                   "where empno = 7839"),
            "ACCOUNTING");
  EXPECT_EQ(column("select n from (select deptno n from dept) where n > 20 order by n desc"),
            "40,30");
  EXPECT_EQ(column("select nvl((select ename from emp where empno = 1), 'none') from dual"),
            "none");
  EXPECT_EQ(errorOf("select (select ename from emp) from dual"), 1427);
}

TEST_F(Translate, LikeIsCaseSensitiveWithEscape) {
  EXPECT_EQ(column("select ename from emp where ename like 'S%' order by 1"), "SCOTT,SMITH");
  EXPECT_EQ(column("select count(*) from emp where ename like 's%'"), "0");
  EXPECT_EQ(column("select ename from emp where ename like '_ING'"), "KING");
  EXPECT_EQ(column("select count(*) from dual where 'a_b' like 'a\\_b' escape '\\'"), "1");
  EXPECT_EQ(column("select count(*) from dual where 'axb' like 'a\\_b' escape '\\'"), "0");
  EXPECT_EQ(column("select ename from emp where ename like :p || '%' order by 1",
                   {{"P", Value::text("M")}}),
            "MARTIN");
}

TEST_F(Translate, GroupByHavingAndAggregates) {
  EXPECT_EQ(column("select deptno || '=' || sum(sal) from emp group by deptno "
                   "having count(*) > 3 order by deptno"),
            "20=10875,30=7200");
  EXPECT_EQ(column("select round(avg(sal), 2) from emp where deptno = 30"), "1800");
  EXPECT_EQ(column("select count(distinct job) from emp"), "5");
  EXPECT_EQ(column("select count(*) from emp group by 1"), "11");  // a constant, not a position
  EXPECT_EQ(column("select round(stddev(sal), 4) from emp where deptno = 10"), "1803.1223");
  EXPECT_EQ(errorOf("select ename from emp where count(*) > 1"), 934);
}

TEST_F(Translate, OrderByAliasPositionAndNullsLast) {
  EXPECT_EQ(column("select comm c from emp where deptno = 30 order by c"), "0,300,1400,NULL");
  EXPECT_EQ(column("select comm from emp where deptno = 30 order by 1 desc"), "NULL,1400,300,0");
  EXPECT_EQ(column("select ename from emp where deptno = 10 order by sal"), "CLARK,KING");
  // a name selected once is not ambiguous even when two tables have it
  EXPECT_EQ(column("select e.deptno, d.dname from emp e, dept d where e.deptno = d.deptno "
                   "and e.job = 'PRESIDENT' order by deptno"),
            "10");
  EXPECT_EQ(errorOf("select deptno, deptno from dept order by deptno"), 960);
}

TEST_F(Translate, ForUpdateCarriesTheRowidsToLock) {
  CompiledQuery q = compile("select ename from emp e, dept d where e.deptno = d.deptno "
                            "for update of e.sal nowait");
  EXPECT_TRUE(q.forUpdate);
  EXPECT_TRUE(q.nowait);
  ASSERT_EQ(q.locks.size(), 1u);
  EXPECT_EQ(q.locks[0].name, "EMP");
  EXPECT_EQ(q.hiddenColumns, 1);
  Rows r = run(q.sql, q.binds, q.columns, q.hiddenColumns, {});
  ASSERT_EQ(r.size(), 11u);
  EXPECT_EQ(r[0].size(), 2u);
  EXPECT_EQ(r[0][1].size(), 18u);
}

TEST_F(Translate, SessionValuesAndSequences) {
  EXPECT_EQ(column("select user || ':' || uid || ':' || userenv('SESSIONID') from dual"),
            "SCOTT:21:4711");
  EXPECT_EQ(column("select emp_seq.nextval from dual"), "1");
  EXPECT_EQ(column("select scott.emp_seq.nextval + emp_seq.currval from dual"), "4");
}

TEST_F(Translate, DeepExpressionsEndInAnErrorNotACrash) {
  std::string chain = "select 1";
  for (int i = 0; i < 200; ++i) chain += "+1";
  EXPECT_EQ(column(chain + " from dual"), "201");
  for (int i = 0; i < 200; ++i) chain += "+1";
  EXPECT_EQ(errorOf(chain + " from dual"), 600);
  EXPECT_EQ(errorOf("select " + std::string(5000, '(') + "1 from dual"), 600);
  std::string minus;
  for (int i = 0; i < 2000; ++i) minus += "- ";
  EXPECT_EQ(errorOf("select " + minus + "1 from dual"), 600);
}

TEST_F(Translate, IndexedColumnsStayIndexable) {
  CompiledQuery q = compile("select ename from emp where empno = :id");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + q.sql).c_str(), -1, &st, nullptr),
            SQLITE_OK);
  std::string plan;
  while (sqlite3_step(st) == SQLITE_ROW)
    plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
  sqlite3_finalize(st);
  EXPECT_NE(plan.find("USING INDEX emp_empno"), std::string::npos) << plan;
}

// ---- DML -------------------------------------------------------------------------------------

class Dml : public SqlTest {
protected:
  CompiledDml dml(const std::string& sql) {
    StatementPtr s = parseStatement(sql);
    return compileDml(*s, catalog);
  }
  Rows values(const std::string& sql, const std::map<std::string, Value>& binds = {}) {
    CompiledDml d = dml(sql);
    std::vector<ColumnDesc> cols;
    if (d.kind == StmtKind::Insert) {
      for (auto& c : d.target.columns) {
        ColumnDesc cd;
        cd.type = c.type;
        cols.push_back(cd);
      }
    } else {
      cols.push_back(ColumnDesc{});
      for (int i : d.setColumns) {
        ColumnDesc cd;
        cd.type = d.target.columns[static_cast<size_t>(i)].type;
        cols.push_back(cd);
      }
    }
    return run(d.sql, d.binds, cols, 0, binds);
  }
  int dmlError(const std::string& sql, int* offset = nullptr) {
    try {
      values(sql);
    } catch (const OraError& e) {
      if (offset) *offset = e.parseOffset;
      return e.code;
    }
    return 0;
  }
};

TEST_F(Dml, InsertFillsDefaultsAndConvertsToColumnTypes) {
  Rows r = values("insert into emp (empno, ename, sal) values ('8000', 'NEW', 1234.567)");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], "8000");
  EXPECT_EQ(r[0][1], "NEW");
  EXPECT_EQ(r[0][4], "2026-12-24 10:30:15");  // DEFAULT SYSDATE
  EXPECT_EQ(r[0][5], "1234.57");              // NUMBER(7,2) rounds
  EXPECT_EQ(r[0][7], "10");                   // DEFAULT 10
  Rows many = values("insert into emp (empno, ename) select empno + 1000, ename from emp "
                     "where deptno = 10");
  EXPECT_EQ(many.size(), 2u);
  EXPECT_EQ(values("insert into dept values (:1, :2, null, 'X')",
                   {{"1", Value::text("50")}, {"2", Value::text("NEW")}})[0][0],
            "50");
}

TEST_F(Dml, ValueErrors) {
  struct Case {
    const char* sql;
    int code;
  };
  const Case cases[] = {
      {"insert into emp (empno) values (123456)", 1438},
      {"insert into emp (empno, ename) values (1, 'ABCDEFGHIJK')", 1401},
      {"insert into emp (ename) values ('X')", 1400},
      {"insert into emp (empno, sal) values (1, 'abc')", 1722},
      {"insert into emp (empno, hiredate) values (1, '31-FEB-99')", 1839},
      {"insert into dept values (1, 'A')", 947},
      {"insert into dept values (1, 'A', 'B', 'C', 'D')", 913},
      {"insert into dept (deptno, nosuch) values (1, 2)", 904},
      {"insert into dept (deptno, deptno) values (1, 2)", 957},
      {"update emp set empno = null", 1407},
      {"insert into dual values ('Y')", 1732},
      {"delete from nosuch", 942},
  };
  for (const Case& c : cases) EXPECT_EQ(dmlError(c.sql), c.code) << c.sql;
}

TEST_F(Dml, UpdateAndDeleteSelectTheTargetRows) {
  Rows u = values("update emp set sal = sal * 2, comm = null where deptno = 10");
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[0].size(), 3u);
  EXPECT_EQ(u[0][0], "AAAAAAAAAAAAAAAA01");
  EXPECT_EQ(u[0][1], "10000");
  EXPECT_EQ(u[0][2], "NULL");
  Rows row = values("update emp set (sal, comm) = (select 1, 2 from dual) where empno = 7839");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][1] + "," + row[0][2], "1,2");
  EXPECT_EQ(values("delete from emp where job = 'CLERK'").size(), 2u);
  EXPECT_EQ(values("delete emp").size(), 11u);
  EXPECT_EQ(values("delete from emp where deptno = 20 and rownum <= 2").size(), 2u);
  EXPECT_EQ(values("update emp set sal = 1 where rownum = 1").size(), 1u);
  EXPECT_EQ(dmlError("delete from emp where rownum > 2"), 976);
  auto blk = parseStatement("begin update emp set sal = 0 where current of c; end;");
  auto& upd = *static_cast<PlsqlBlockStmt&>(*blk).block->body[0]->sql;
  EXPECT_NE(compileDml(upd, catalog).sql.find("= :r_current"), std::string::npos);
  CompiledDml d = dml("insert into dept (deptno, dname) values (:d, :n) returning rowid, dname "
                      "into :rid, :nm");
  EXPECT_EQ(d.returningInto, (std::vector<std::string>{"RID", "NM"}));
  EXPECT_EQ(d.returningColumns.size(), 2u);
  EXPECT_NE(d.returningSql.find(":r_rowid"), std::string::npos);
  EXPECT_EQ(d.binds, (std::vector<std::string>{"D", "N"}));
}

}  // namespace
