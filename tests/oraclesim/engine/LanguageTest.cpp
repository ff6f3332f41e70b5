// Date and number formats with the session's NLS settings, the single-byte character set's
// character functions, and DUMP, each against what Oracle returns.
#include "EngineFixture.h"

#include <cstdio>

using namespace osimtest;

namespace {

struct Case {
  const char* expr;
  const char* expected;
};

void expectAll(osim::Session& s, const std::vector<Case>& cases, const char* from = "dual") {
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(scalar(s, std::string("select ") + c.expr + " from " + from), c.expected) << c.expr;
    } catch (const osim::OraError& e) {
      ADD_FAILURE() << c.expr << ": " << e.what();
    }
  }
}

TEST_F(EngineTest, DateSuffixesSpellAndOrderNumbersInTheCaseOfTheFormat) {
  auto s = sys();
  // 21 March 1999 (a Sunday), 2 March 2010, 3 January 2000, 12 December 1905
  expectAll(*s, {
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'Ddspth')", "Twenty-First"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'DDSPTH')", "TWENTY-FIRST"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'ddspth')", "twenty-first"},
      {"to_char(to_date('03-01-2000','DD-MM-YYYY'),'Ddthsp')", "Third"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'DDSP')", "TWENTY-ONE"},
      {"to_char(to_date('12-12-1905','DD-MM-YYYY'),'MMSP')", "TWELVE"},
      {"to_char(to_date('12-12-1905','DD-MM-YYYY'),'Mmspth')", "Twelfth"},
      {"to_char(to_date('02-03-2010','DD-MM-YYYY'),'DDTH')", "02ND"},
      {"to_char(to_date('02-03-2010','DD-MM-YYYY'),'DDth')", "02nd"},
      {"to_char(to_date('02-03-2010','DD-MM-YYYY'),'fmDDth')", "2nd"},
      {"to_char(to_date('12-12-1905','DD-MM-YYYY'),'DDTH')", "12TH"},
      {"to_char(to_date('03-01-2000','DD-MM-YYYY'),'DDDTH')", "003RD"},
      {"to_char(to_date('03-01-2000','DD-MM-YYYY'),'DDDSPTH')", "THIRD"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'YYYYSP')", "ONE THOUSAND NINE HUNDRED NINETY-NINE"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'YEAR')", "NINETEEN NINETY-NINE"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'Year')", "Nineteen Ninety-Nine"},
      {"to_char(to_date('02-03-2010','DD-MM-YYYY'),'year')", "twenty ten"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'fmDay, \"the\" Ddspth \"of\" Month')",
       "Sunday, the Twenty-First of March"},
      {"to_char(to_date('21-03-1999','DD-MM-YYYY'),'RM')", "III "},
  });
}

TEST_F(EngineTest, SessionDateFormatAndLanguage) {
  auto s = sys();
  run(*s, "create table nls_d (d date)");
  run(*s, "insert into nls_d values (to_date('21-03-1999 10:30','DD-MM-YYYY HH24:MI'))");
  EXPECT_EQ(scalar(*s, "select to_char(d) from nls_d"), "21-MAR-99");
  run(*s, "alter session set nls_date_format = 'YYYY-MM-DD HH24:MI'");
  // every conversion without a format follows the session: TO_CHAR, ||, TO_DATE, comparisons
  expectAll(*s, {
      {"to_char(d)", "1999-03-21 10:30"},
      {"d || '!'", "1999-03-21 10:30!"},
      {"count(*)", "1"},
  }, "nls_d where d = '1999-03-21 10:30'");
  EXPECT_EQ(scalar(*s, "select to_char(to_date('2001-02-03 04:05'), 'DD.MM.YYYY HH24:MI') from dual"),
            "03.02.2001 04:05");
  EXPECT_EQ(errorOf(*s, "alter session set nls_date_format = 'DD-XX-YYYY'"), 1821);
  {
    auto st = s->prepare("begin dbms_output.enable; dbms_output.put_line(to_date('2001-02-03 04:05')); "
                         "dbms_output.get_line(:r, :status); end;");
    st->bind("R", osim::Value());
    st->bind("STATUS", osim::Value());
    st->execute();
    EXPECT_EQ(text(st->boundValue("R")), "2001-02-03 04:05");
  }

  run(*s, "alter session set nls_date_language = german");
  expectAll(*s, {
      {"to_char(d, 'DD-MON-YYYY')", "21-M\u00c4R-1999"},
      {"to_char(d, 'Month')", "M\u00e4rz     "},  // padded to the widest name, SEPTEMBER
      {"to_char(d, 'fmDay')", "Sonntag"},
      {"to_char(d, 'DY')", "SO"},
      {"to_char(to_date('01-OKTOBER-2000', 'DD-MONTH-YYYY'), 'YYYY-MM-DD')", "2000-10-01"},
      {"to_char(d, 'Day', 'NLS_DATE_LANGUAGE = American')", "Sunday   "},
      {"to_char(d, 'fmDay DD Month', 'NLS_DATE_LANGUAGE = French')", "Dimanche 21 Mars"},
      {"to_char(to_date('3 junio 2001', 'DD MONTH YYYY', 'nls_date_language=spanish'), 'YYYYMMDD')",
       "20010603"},
      {"value", "GERMAN"},
  }, "nls_d, nls_session_parameters where parameter = 'NLS_DATE_LANGUAGE'");
  EXPECT_EQ(errorOf(*s, "select to_date('21-MAR-1999', 'DD-MON-YYYY') from dual"), 1843);
  // a text stored into a DATE column is read in the session's language and format
  run(*s, "alter session set nls_date_format = 'DD-MON-YYYY'");
  run(*s, "insert into nls_d values ('01-DEZ-2000')");
  EXPECT_EQ(scalar(*s, "select to_char(max(d), 'YYYY-MM-DD') from nls_d"), "2000-12-01");
  EXPECT_EQ(errorOf(*s, "alter session set nls_date_language = klingon"), 12705);
  // NLS_LANGUAGE sets the date language too
  run(*s, "alter session set nls_language = french");
  expectAll(*s, {
      {"to_char(to_date('01-02-2000', 'DD-MM-YYYY'), 'fmMonth')", "F\u00e9vrier"},
      {"userenv('LANGUAGE')", "FRENCH_AMERICA.WE8ISO8859P1"},
      {"max(decode(parameter, 'NLS_LANGUAGE', value)) || ' ' || max(decode(parameter, 'NLS_DATE_LANGUAGE', value))",
       "FRENCH FRENCH"},
  }, "nls_session_parameters");
  EXPECT_EQ(errorOf(*s, "select to_char(sysdate, 'DD', 'NLS_DATE_LANGUAGE') from dual"), 12702);
}

TEST_F(EngineTest, NumericCharactersOfTheSessionAndOfTheNlsArgument) {
  auto s = sys();
  EXPECT_EQ(scalar(*s, "select to_char(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual"),
            " 1.234,50");
  run(*s, "alter session set nls_numeric_characters = ',.'");
  expectAll(*s, {
      {"to_char(1234.5, '9G999D99')", " 1.234,50"},
      {"to_char(1234.5, '9,999.99')", " 1,234.50"},  // comma and period are always themselves
      {"to_char(1.5)", "1,5"},
      {"to_number('1,5') * 2", "3"},
      {"to_number('1.234,5', '9G999D9') * 2", "2469"},
      {"to_char(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = ''.,''')", " 1,234.50"},
      {"to_char(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = ''.,'' NLS_CURRENCY = ''EUR''')", " 1,234.50"},
      {"value", ",."},
  }, "nls_session_parameters where parameter = 'NLS_NUMERIC_CHARACTERS'");
  EXPECT_EQ(errorOf(*s, "select to_number('1.5') from dual"), 1722);
  EXPECT_EQ(errorOf(*s, "alter session set nls_numeric_characters = '..'"), 12705);
  EXPECT_EQ(errorOf(*s, "alter session set nls_numeric_characters = ',5'"), 12705);
}

// WE8ISO8859P1 holds one byte per character: lengths and positions count characters and the
// byte functions give the same figures.
TEST_F(EngineTest, CharacterFunctionsCountCharactersOfTheSingleByteSet) {
  auto s = sys();
  run(*s, "create table cs (v varchar2(5), c char(4))");
  run(*s, "insert into cs values ('h\u00e9llo', '\u00e9t\u00e9')");  // five and three characters fit
  expectAll(*s, {
      {"length(v)", "5"},
      {"lengthb(v)", "5"},
      {"length(c)", "4"},
      {"substr(v, 2, 2)", "\u00e9l"},
      {"substrb(v, -3)", "llo"},
      {"instr(v, 'l')", "3"},
      {"instrb(v, 'l', 1, 2)", "4"},
      {"instr(v, 'l', -1)", "4"},
      {"lpad(v, 7, '\u00e9*')", "\u00e9*h\u00e9llo"},
      {"rpad(v, 3)", "h\u00e9l"},
      {"upper(v)", "H\u00c9LLO"},
      {"initcap('\u00e9T\u00c9 lib')", "\u00c9t\u00e9 Lib"},
      {"translate(v, '\u00e9l', 'EL')", "hELLo"},
      {"rtrim(c)", "\u00e9t\u00e9"},
      {"ltrim(v, 'h\u00e9')", "llo"},
      {"ascii(substr(v, 2))", "233"},
      {"chr(233)", "\u00e9"},
      {"concat(v, '!')", "h\u00e9llo!"},
      {"concat(null, 'x')", "x"},
      {"bitand(12, 10)", "8"},
      {"nvl(to_char(bitand(7, null)), 'null')", "null"},
      {"vsize(v)", "5"},
  }, "cs");
  EXPECT_EQ(errorOf(*s, "insert into cs (v) values ('h\u00e9llos')"), 1401);
}

TEST_F(EngineTest, DumpShowsTheStoredBytesInEachFormat) {
  auto s = sys();
  run(*s, "create table dm (v varchar2(10), n number, d date)");
  run(*s, "insert into dm values ('h\u00e9llo', 123, to_date('21-03-1999 10:30:05', 'DD-MM-YYYY HH24:MI:SS'))");
  expectAll(*s, {
      {"dump(v)", "Typ=1 Len=5: 104,233,108,108,111"},
      {"dump(v, 16)", "Typ=1 Len=5: 68,e9,6c,6c,6f"},
      {"dump(v, 8)", "Typ=1 Len=5: 150,351,154,154,157"},
      {"dump(v, 1010)", "Typ=1 Len=5 CharacterSet=WE8ISO8859P1: 104,233,108,108,111"},
      {"dump(v, 10, 2, 3)", "Typ=1 Len=5: 233,108,108"},
      {"dump('abc')", "Typ=96 Len=3: 97,98,99"},
      {"dump('abc', 17)", "Typ=96 Len=3: a,b,c"},
      {"dump(n)", "Typ=2 Len=3: 194,2,24"},
      {"dump(-1.5, 16)", "Typ=2 Len=4: 3e,64,33,66"},
      {"dump(0)", "Typ=2 Len=1: 128"},
      {"dump(d)", "Typ=12 Len=7: 119,199,3,21,11,31,6"},
      {"dump(null)", "NULL"},
      // a date the statement computes is the in-memory form: the year low byte first, the
      // fields as they are, one byte unused
      {"dump(to_date('2010-02-12', 'YYYY-MM-DD'))", "Typ=13 Len=8: 218,7,2,12,0,0,0,0"},
      {"dump(d + 1)", "Typ=13 Len=8: 207,7,3,22,10,30,5,0"},
      {"dump(trunc(d), 16)", "Typ=13 Len=8: cf,7,3,15,0,0,0,0"},
  }, "dm");
  auto rows = run(*s, "select dump(sysdate), to_char(sysdate, 'YYYY MM DD HH24 MI SS') from dual");
  ASSERT_EQ(rows.size(), 1u);
  int y = 0, mo = 0, da = 0, h = 0, mi = 0, se = 0;
  ASSERT_EQ(std::sscanf(text(rows[0][1]).c_str(), "%d %d %d %d %d %d", &y, &mo, &da, &h, &mi, &se), 6);
  EXPECT_EQ(text(rows[0][0]), "Typ=13 Len=8: " + std::to_string(y % 256) + "," + std::to_string(y / 256) + "," +
                                  std::to_string(mo) + "," + std::to_string(da) + "," + std::to_string(h) + "," +
                                  std::to_string(mi) + "," + std::to_string(se) + ",0");
}

}  // namespace

namespace {

TEST_F(EngineTest, LongColumnsOnlyGoInAndOut) {
  auto s = sys();
  run(*s, "create table lt (id number, txt long)");
  run(*s, "insert into lt values (1, 'hello')");
  EXPECT_EQ(scalar(*s, "select txt from lt where txt is not null"), "hello");
  const char* refused[] = {
      "select id from lt where txt = 'hello'",
      "select id from lt where txt like 'h%'",
      "select upper(txt) from lt",
      "select txt || '!' from lt",
      "select distinct txt from lt",
      "select txt from lt order by txt",
      "select txt from lt order by 1",
      "select count(*) from lt group by txt",
      "select count(txt) from lt",
      "select txt from lt union all select 'x' from dual",
      "create table lt_copy as select * from lt",
  };
  for (const char* sql : refused) EXPECT_EQ(errorOf(*s, sql), 997) << sql;
  EXPECT_EQ(errorOf(*s, "create table lt2 (a long, b long raw)"), 1754);
  EXPECT_EQ(errorOf(*s, "alter table lt add (more long)"), 1754);
  EXPECT_EQ(errorOf(*s, "alter table lt add (other varchar2(5))"), 0);
}

TEST_F(EngineTest, OuterColumnsInAnAggregatedSubqueryAreConstants) {
  auto s = sys();
  run(*s, "create table od (deptno number)");
  run(*s, "create table oe (deptno number, sal number)");
  run(*s, "insert into od values (10)");
  run(*s, "insert into od values (20)");
  run(*s, "insert into oe values (10, 100)");
  run(*s, "insert into oe values (10, 50)");
  auto rows = run(*s, "select d.deptno, (select sum(e.sal) + d.deptno from oe e where e.deptno = d.deptno) "
                      "from od d order by 1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(text(rows[0][1]), "160");
  EXPECT_EQ(text(rows[1][1]), "");
  EXPECT_EQ(scalar(*s, "select count(*) from od d where exists (select e.deptno, d.deptno from oe e "
                       "where e.deptno = d.deptno group by e.deptno having sum(e.sal) > d.deptno)"),
            "1");
  // an inner column still has to be grouped
  EXPECT_EQ(errorOf(*s, "select (select sum(e.sal) + e.deptno from oe e) from od"), 937);
  // an aggregate of an outer column alone still aggregates over the subquery's rows
  rows = run(*s, "select d.deptno, (select max(d.deptno) from dual), (select count(d.deptno) from oe e), "
                 "(select sum(d.deptno) from oe e where e.sal > 60), (select min(d.deptno) from oe e where 1 = 0) "
                 "from od d order by 1");
  ASSERT_EQ(rows.size(), 2u);
  const char* expected[2][5] = {{"10", "10", "2", "10", ""}, {"20", "20", "2", "20", ""}};
  for (size_t r = 0; r < 2; ++r)
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(text(rows[r][k]), expected[r][k]) << r << "," << k;
}

// Oracle: a single-row INSERT ... VALUES does not make its table mutating for its row triggers;
// a statement that may insert several rows does.
TEST_F(EngineTest, RowTriggersReadTheirTableOnASingleRowInsert) {
  auto s = sys();
  run(*s, "create table tg (id number, name varchar2(10))");
  run(*s, "create table tg_log (n number)");
  run(*s, "create trigger tg_id before insert on tg for each row\nbegin\n"
          "  select nvl(max(id), 0) + 1 into :new.id from tg;\nend;");
  run(*s, "create trigger tg_count after insert on tg for each row\ndeclare\n  n number;\nbegin\n"
          "  select count(*) into n from tg;\n  insert into tg_log values (n);\nend;");
  run(*s, "insert into tg (name) values ('a')");
  run(*s, "insert into tg (name) values ('b')");
  EXPECT_EQ(scalar(*s, "select max(id) || '/' || count(*) from tg"), "2/2");
  EXPECT_EQ(scalar(*s, "select max(n) from tg_log"), "2");
  EXPECT_EQ(errorOf(*s, "insert into tg (name) select 'c' from dual"), 4091);
  EXPECT_EQ(errorOf(*s, "update tg set name = 'z'"), 0);  // no UPDATE trigger
  run(*s, "create trigger tg_upd before update on tg for each row\ndeclare\n  n number;\nbegin\n"
          "  select count(*) into n from tg;\nend;");
  EXPECT_EQ(errorOf(*s, "update tg set name = 'y' where id = 1"), 4091);
}

TEST_F(EngineTest, CreateIndexMeetsAnotherSessionsUncommittedChanges) {
  auto a = sys();
  run(*a, "create table ci (n number, m number)");
  run(*a, "grant all on ci to public");
  makeUser("CI_USER", "CREATE SESSION");
  auto b = logon("CI_USER", "CI_USER");
  run(*b, "insert into system.ci values (1, 1)");
  EXPECT_EQ(errorOf(*a, "create index ci_n on ci (n)"), 54);
  b->commit();
  EXPECT_EQ(errorOf(*a, "create index ci_n on ci (n)"), 0);
  // the session's own uncommitted rows are committed by the DDL itself
  run(*a, "insert into ci values (2, 2)");
  EXPECT_EQ(errorOf(*a, "create index ci_m on ci (m)"), 0);
}

}  // namespace

namespace {

// The value of :R after running BLOCK.
std::string outOf(osim::Session& s, const std::string& block) {
  auto st = s.prepare(block);
  st->bind("R", osim::Value());
  st->execute();
  return text(st->boundValue("R"));
}

TEST_F(EngineTest, DbmsSqlRunsDynamicDdlDmlAndQueries) {
  makeUser("DYN", "CONNECT, RESOURCE");
  auto s = logon("DYN", "DYN");
  // the classic loop: a table per name, created when the statement is parsed
  run(*s, "declare\n  c integer := dbms_sql.open_cursor;\n  n integer;\nbegin\n"
          "  for i in 1 .. 3 loop\n"
          "    dbms_sql.parse(c, 'create table dyn_' || i || ' (id number, name varchar2(20))', dbms_sql.native);\n"
          "  end loop;\n"
          "  dbms_sql.parse(c, 'insert into dyn_2 values (:id, :name)', dbms_sql.v7);\n"
          "  for i in 1 .. 4 loop\n"
          "    dbms_sql.bind_variable(c, ':id', i);\n"
          "    dbms_sql.bind_variable(c, 'NAME', 'row ' || i);\n"
          "    n := n + dbms_sql.execute(c);\n"
          "  end loop;\n"
          "  dbms_sql.close_cursor(c);\nend;");
  EXPECT_EQ(scalar(*s, "select count(*) from user_tables where table_name like 'DYN\\_%' escape '\\'"), "3");
  EXPECT_EQ(scalar(*s, "select count(*) || ' ' || max(name) from dyn_2"), "4 row 4");
  EXPECT_EQ(outOf(*s, "declare\n  c integer := dbms_sql.open_cursor;\nbegin\n"
                      "  dbms_sql.parse(c, 'update dyn_2 set name = upper(name) where id > :lo', dbms_sql.native);\n"
                      "  dbms_sql.bind_variable(c, 'lo', 1);\n"
                      "  :r := dbms_sql.execute(c);\n  dbms_sql.close_cursor(c);\nend;"),
            "3");
  // the dynamic query loop: define, execute, fetch, column values
  EXPECT_EQ(outOf(*s, "declare\n  c integer := dbms_sql.open_cursor;\n  id number;\n  name varchar2(20);\n"
                      "  n integer;\nbegin\n"
                      "  dbms_sql.parse(c, 'select id, name from dyn_2 where id >= :lo order by id', dbms_sql.native);\n"
                      "  dbms_sql.bind_variable(c, ':lo', 3);\n"
                      "  dbms_sql.define_column(c, 1, id);\n  dbms_sql.define_column(c, 2, name, 20);\n"
                      "  n := dbms_sql.execute(c);\n"
                      "  while dbms_sql.fetch_rows(c) > 0 loop\n"
                      "    dbms_sql.column_value(c, 1, id);\n    dbms_sql.column_value(c, 2, name);\n"
                      "    :r := :r || id || '=' || name || ';';\n  end loop;\n"
                      "  if dbms_sql.is_open(c) then dbms_sql.close_cursor(c); end if;\n"
                      "  if c is null and not dbms_sql.is_open(c) then :r := :r || 'closed'; end if;\nend;"),
            "3=ROW 3;4=ROW 4;closed");
  // an anonymous block with an out bind
  EXPECT_EQ(outOf(*s, "declare\n  c integer := dbms_sql.open_cursor;\n  n integer;\nbegin\n"
                      "  dbms_sql.parse(c, 'begin select count(*) into :cnt from dyn_2; end;', dbms_sql.native);\n"
                      "  dbms_sql.bind_variable(c, 'cnt', 0);\n  n := dbms_sql.execute(c);\n"
                      "  dbms_sql.variable_value(c, 'cnt', :r);\n  dbms_sql.close_cursor(c);\nend;"),
            "4");
}

TEST_F(EngineTest, DbmsSqlErrors) {
  auto s = sys();
  run(*s, "create table dq (n number)");
  struct Bad { const char* body; int code; };
  const Bad cases[] = {
      {"dbms_sql.parse(c, 'select * from no_such_table', dbms_sql.native);", 942},
      {"dbms_sql.parse(c, 'select 1 from dual', dbms_sql.native); dbms_sql.bind_variable(c, 'x', 1);", 1006},
      {"dbms_sql.parse(c, 'select :x from dual', dbms_sql.native); n := dbms_sql.execute(c);", 1008},
      {"dbms_sql.parse(c, 'select 1 from dual', dbms_sql.native); dbms_sql.define_column(c, 2, n);", 1007},
      {"dbms_sql.parse(c, 'delete from dq', dbms_sql.native); n := dbms_sql.fetch_rows(c);", 1002},
      {"dbms_sql.close_cursor(c); n := dbms_sql.execute(12345);", 1001},
      {"n := dbms_sql.execute(c);", 1003},
  };
  for (const Bad& b : cases)
    EXPECT_EQ(errorOf(*s, std::string("declare\n  c integer := dbms_sql.open_cursor;\n  n integer;\nbegin\n  ") +
                              b.body + "\nend;"),
              b.code)
        << b.body;
  // the parse error's offset in the statement
  EXPECT_EQ(outOf(*s, "declare\n  c integer := dbms_sql.open_cursor;\nbegin\n"
                      "  dbms_sql.parse(c, 'select 1 frm dual', dbms_sql.native);\n"
                      "exception when others then :r := dbms_sql.last_error_position;\nend;"),
            "13");  // "1 frm" is a column and its alias: FROM was expected at "dual"
}

}  // namespace

namespace {

TEST_F(EngineTest, DeeplyNestedInlineViewsAndSubqueriesRun) {
  auto s = sys();
  run(*s, "create table nv (n number)");
  for (int i = 1; i <= 3; ++i) run(*s, "insert into nv values (" + std::to_string(i) + ")");
  // forty inline views, each adding one to N and keeping the rows above 1
  std::string q = "select n from nv";
  for (int i = 0; i < 40; ++i) q = "select n + 1 n from (" + q + ") v" + std::to_string(i) + " where n > 1";
  EXPECT_EQ(scalar(*s, "select count(*) || ' ' || max(n) from (" + q + ")"), "2 43");
  // views inside subqueries inside views, with a correlated EXISTS chain around them
  std::string chain = "x.n = nv.n";
  for (int i = 0; i < 8; ++i)
    chain = "exists (select 1 from (select n from (select n from nv) a" + std::to_string(i) + ") x where " +
            chain + ")";
  EXPECT_EQ(scalar(*s, "select count(*) from nv where " + chain), "3");
  // twenty EXISTS, each matching the one around it; the innermost also reads the outermost
  // query's row and a bind
  std::string deep = "x20.n = nv.n and nv.n >= :lo";
  for (int i = 20; i >= 1; --i) {
    const std::string x = "x" + std::to_string(i), around = i == 1 ? "nv" : "x" + std::to_string(i - 1);
    deep = "exists (select 1 from nv " + x + " where " + x + ".n = " + around + ".n and " + deep + ")";
  }
  EXPECT_EQ(scalar(*s, "select count(*) || ' ' || min(n) from nv where " + deep, {{"LO", osim::Value::integer(2)}}),
            "2 2");
  EXPECT_EQ(scalar(*s, "select count(*) from nv where not " + deep, {{"LO", osim::Value::integer(3)}}), "2");
  // an inline view sees no column of the query around it, as on Oracle
  EXPECT_EQ(errorOf(*s, "select count(*) from nv o where exists (select 1 from (select 1 from (select 1 from "
                        "(select 1 from (select o.n from dual)))))"),
            904);
}

}  // namespace

namespace {

std::string columnOf(const Rows& rows, size_t k) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + text(rows[i][k]);
  return out;
}

// NUMBERs of 16 to 38 digits and ordinary ones in one column sort, group and compare by value.
TEST_F(EngineTest, NumbersOfEveryPrecisionSortByValue) {
  auto s = sys();
  run(*s, "create table ns (id number(3), n number)");
  const char* values[] = {"1", "12345678901234567890", "2.5", "-99999999999999999999", "null",
                          "1/3", "-7", "123456789012345678", "123456789012345678.5", ".3333"};
  for (int i = 0; i < 10; ++i)
    run(*s, "insert into ns values (" + std::to_string(i + 1) + ", " + values[i] + ")");
  const std::string up = "4,7,10,6,1,3,8,9,2,5", down = "5,2,9,8,3,1,6,10,7,4";
  EXPECT_EQ(columnOf(run(*s, "select id from ns order by n"), 0), up);
  EXPECT_EQ(columnOf(run(*s, "select id, n from ns order by 2 desc"), 0), down);
  EXPECT_EQ(columnOf(run(*s, "select n v, id from ns order by v"), 1), up);
  EXPECT_EQ(columnOf(run(*s, "select * from ns order by 2"), 0), up);
  EXPECT_EQ(columnOf(run(*s, "select id from ns order by -n desc"), 0), "5,4,7,10,6,1,3,8,9,2");
  EXPECT_EQ(columnOf(run(*s, "select distinct to_char(n), n from ns order by 2"), 0),
            "-99999999999999999999,-7,.3333,.3333333333333333333333333333333333333333,1,2.5,"
            "123456789012345678,123456789012345678.5,12345678901234567890,");
  // a set operation orders by its result column
  EXPECT_EQ(columnOf(run(*s, "select n from ns where id <= 4 union select 10 from dual order by 1"), 0),
            "-99999999999999999999,1,2.5,10,12345678901234567890");
  EXPECT_EQ(columnOf(run(*s, "select n, id from ns where id in (1, 2) union all "
                             "select n, id from ns where id in (4, 8) order by 1 desc"), 1),
            "2,8,1,4");
  EXPECT_EQ(columnOf(run(*s, "select n from ns minus select n from ns where id > 2 order by n"), 0), "1,12345678901234567890");
  // a branch of small integers first, the exact forms in the second
  EXPECT_EQ(columnOf(run(*s, "select id from ns union select n from ns where id in (2, 4) order by 1 desc"), 0),
            "12345678901234567890,10,9,8,7,6,5,4,3,2,1,-99999999999999999999");
  // equal values of either form make one group
  run(*s, "insert into ns values (11, 12345678901234567890)");
  run(*s, "insert into ns values (12, 1)");
  EXPECT_EQ(columnOf(run(*s, "select count(*) from ns where n > 2 group by n order by n"), 0), "1,1,1,2");
  auto rows = run(*s, "select min(n), max(n), max(n) - min(n) from ns");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text(rows[0][0]), "-99999999999999999999");
  EXPECT_EQ(text(rows[0][1]), "12345678901234567890");
  EXPECT_EQ(text(rows[0][2]), "112345678901234567889");
  expectAll(*s, {
      {"greatest(1, 12345678901234567890, 2)", "12345678901234567890"},
      {"least(3, -12345678901234567890, -1)", "-12345678901234567890"},
      {"greatest(1/3, .3333)", ".3333333333333333333333333333333333333333"},
      {"least(123456789012345678.5, 123456789012345678)", "123456789012345678"},
      {"greatest('b', 'a')", "b"},
  });
}

// DECODE, CASE, NVL, NVL2, GREATEST and set operations whose first choice is a small integer
// column still carry every digit of another choice.
TEST_F(EngineTest, ExpressionsChoosingAmongNumbersKeepEveryDigit) {
  auto s = sys();
  run(*s, "create table nd (id number(3), n number)");
  run(*s, "insert into nd values (2, 12345678901234567890)");
  run(*s, "insert into nd values (null, 99999999999999999999)");
  expectAll(*s, {
      {"decode(id, 1, id, n) * 2", "24691357802469135780"},
      {"case when id = 1 then id else n end + 1", "12345678901234567891"},
      {"greatest(id, n) - 1", "12345678901234567889"},
      {"nvl2(id, n, id) + 1", "12345678901234567891"},
  }, "nd where id = 2");
  EXPECT_EQ(scalar(*s, "select to_char(nvl(id, n) + 1) from nd where id is null"), "100000000000000000000");
  // so do the columns of a set operation whose first branch is the small one
  EXPECT_EQ(scalar(*s, "select to_char(max(x + 1)) from (select id x from nd union all select n from nd)"),
            "100000000000000000000");
  EXPECT_EQ(columnOf(run(*s, "select id from nd order by nvl(id, 0) + n desc"), 0), ",2");
}

// LOBs do not sort or compare: ORA-00932 wherever a statement would have to.
TEST_F(EngineTest, LobsAreNotSortedOrCompared) {
  auto s = sys();
  run(*s, "create table lbs (id number, c clob, b blob)");
  run(*s, "insert into lbs values (1, 'text', hextoraw('0102'))");
  const char* refused[] = {
      "select id from lbs order by c",
      "select c from lbs order by 1",
      "select * from lbs order by 3 desc",
      "select distinct c from lbs",
      "select distinct * from lbs",
      "select count(*) from lbs group by b",
      "select max(c) from lbs",
      "select count(b) from lbs",
      "select c from lbs union select c from lbs",
      "select b from lbs minus select b from lbs",
  };
  for (const char* sql : refused) EXPECT_EQ(errorOf(*s, sql), 932) << sql;
  EXPECT_EQ(columnOf(run(*s, "select id from lbs where c is not null union all select id from lbs order by 1"), 0), "1,1");
  EXPECT_EQ(scalar(*s, "select count(*) from lbs where b is not null"), "1");
}

// Scalar, IN, NOT IN and quantified subqueries nested thirty deep, correlated across every level,
// with a bind at the bottom.
TEST_F(EngineTest, DeeplyNestedScalarAndInSubqueriesRun) {
  auto s = sys();
  run(*s, "create table dq (n number)");
  for (const char* v : {"1", "2", "3", "null"}) run(*s, std::string("insert into dq values (") + v + ")");
  // each level reads the row of the level around it; the innermost counts the values up to it
  std::string q = "select count(*) from dq z where z.n <= x29.n and z.n >= :lo";
  for (int i = 29; i >= 0; --i) {
    const std::string x = "x" + std::to_string(i), around = i ? "x" + std::to_string(i - 1) + ".n" : "dq.n";
    q = "select (" + q + ") from dq " + x + " where " + x + ".n = " + around;
  }
  EXPECT_EQ(scalar(*s, "select sum((" + q + ")) from dq", {{"LO", osim::Value::integer(1)}}), "6");
  EXPECT_EQ(scalar(*s, "select sum((" + q + ")) from dq", {{"LO", osim::Value::integer(2)}}), "3");
  // thirty scalar subqueries around one another, each adding one
  std::string add = "select 1 from dual";
  for (int i = 0; i < 30; ++i) add = "select (" + add + ") + 1 from dual";
  EXPECT_EQ(scalar(*s, add), "31");
  // IN thirty deep, NOT IN alternating (a NULL in the list makes NOT IN unknown)
  std::string in = "select n from dq where n >= 2";
  for (int i = 0; i < 30; ++i) in = "select y" + std::to_string(i) + ".n from dq y" + std::to_string(i) +
                                    " where y" + std::to_string(i) + ".n in (" + in + ")";
  EXPECT_EQ(scalar(*s, "select count(*) from dq where n in (" + in + ")"), "2");
  std::string notIn = "select n from dq where n >= 3";
  for (int i = 0; i < 15; ++i) notIn = "select w" + std::to_string(i) + ".n from dq w" + std::to_string(i) +
                                       " where w" + std::to_string(i) + ".n not in (" + notIn + ")";
  EXPECT_EQ(scalar(*s, "select count(*) from dq where n not in (" + notIn + ")"), "1");
  EXPECT_EQ(scalar(*s, "select count(*) from dq where n not in (" + in + " union all select null from dual)"), "0");
  std::string any = "select n from dq where n >= 2";
  for (int i = 0; i < 20; ++i) any = "select v" + std::to_string(i) + ".n from dq v" + std::to_string(i) +
                                     " where v" + std::to_string(i) + ".n " + (i % 2 ? "< all" : "> any") + " (" + any + ")";
  // > ANY {2,3} keeps 3; < ALL {3} keeps 1 and 2; > ANY {1,2} keeps 2 and 3; < ALL {2,3} keeps 1;
  // from there the two alternate
  EXPECT_EQ(columnOf(run(*s, "select n from dq where n in (" + any + ") order by n"), 0), "1");
  EXPECT_EQ(columnOf(run(*s, "select n from dq where n in (select v.n from dq v where v.n > any (" + any +
                             ")) order by n"), 0), "2,3");
  // a deep subquery reading only a bind answers anew for each run of the statement
  std::string byBind = "select n from dq where n >= :lo";
  for (int i = 0; i < 12; ++i) byBind = "select u" + std::to_string(i) + ".n from dq u" + std::to_string(i) +
                                        " where u" + std::to_string(i) + ".n in (" + byBind + ")";
  auto again = s->prepare("select count(*) from dq where n in (" + byBind + ") and exists (" + byBind +
                          ") and (select min(w.n) from (" + byBind + ") w) = :lo");
  std::string counts;
  for (int lo : {1, 2, 3}) {
    again->bind("LO", osim::Value::integer(lo));
    again->execute();
    std::vector<osim::Value> row;
    while (again->fetch(row)) counts += text(row[0]) + " ";
  }
  EXPECT_EQ(counts, "3 2 1 ");
  std::string byVariable = byBind;
  byVariable.replace(byVariable.find(":lo"), 3, "lo");
  auto block = s->prepare("declare c number; t varchar2(20); begin for lo in 1 .. 3 loop "
                          "select count(*) into c from dq where n in (" + byVariable + "); t := t || c; end loop; "
                          ":r := t; end;");
  block->bind("R", osim::Value());
  block->execute();
  EXPECT_EQ(text(block->boundValue("R")), "321");
  // a second row from a deep scalar subquery is still Oracle's error
  std::string two = "select n from dq where n > 1";
  for (int i = 0; i < 10; ++i) two = "select (" + two + ") from dual";
  EXPECT_EQ(errorOf(*s, two), 1427);
}

}  // namespace
