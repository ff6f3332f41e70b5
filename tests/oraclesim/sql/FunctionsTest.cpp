// Oracle's built-in functions and formats, run through the translator on SQLite.
#include "SqlFixture.h"

using namespace osim;
using namespace osim::sql;
using namespace osim::sql::test;

namespace {

TEST(Encoding, JulianDaysRoundTripToTheSecond) {
  const OraDate dates[] = {{2000, 1, 1, 12, 0, 0}, {1992, 11, 30, 15, 17, 0},
                           {1900, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 1}, {1, 1, 1, 0, 0, 0}};
  for (const OraDate& d : dates) EXPECT_EQ(julianToDate(dateToJulian(d)), d) << d.year;
  EXPECT_DOUBLE_EQ(dateToJulian(OraDate{2000, 1, 1, 12, 0, 0}), 2451545.0);
  EXPECT_DOUBLE_EQ(dateToJulian(OraDate{2000, 1, 2, 12, 0, 0}) - dateToJulian(OraDate{2000, 1, 1, 12, 0, 0}), 1.0);
}

TEST(Encoding, NumberTextAndColumnCoercion) {
  EXPECT_EQ(numberText(0.5), ".5");
  EXPECT_EQ(numberText(-0.25), "-.25");
  EXPECT_EQ(numberText(100.0), "100");
  EXPECT_EQ(numberText(1234.5678), "1234.5678");
  EXPECT_EQ(numberText(1.5e20), "1.5E+20");

  CatalogColumn n = col("N", OraType::Number, 22, 5, 2);
  EXPECT_EQ(coerceToColumn(Value::text(" 12.345 "), n).d, 12.35);
  EXPECT_THROW(coerceToColumn(Value::integer(1000), n), OraError);  // 1000.00 needs 6 digits
  CatalogColumn big = col("B", OraType::Number, 22, 18, 0);
  EXPECT_EQ(coerceToColumn(Value::text("123456789012345678"), big).i, 123456789012345678);
  EXPECT_THROW(coerceToColumn(Value::integer(1000000000000000000), big), OraError);
  CatalogColumn c = col("C", OraType::Char, 22, 0, 0);
  c.size = 4;
  EXPECT_EQ(coerceToColumn(Value::text("ab"), c).s, "ab  ");
  CatalogColumn d = col("D", OraType::Date, 7);
  EXPECT_EQ(coerceToColumn(Value::text("05-MAR-1999"), d).date, (OraDate{1999, 3, 5, 0, 0, 0}));
  try {
    coerceToColumn(Value::text("x1"), n);
    FAIL();
  } catch (const OraError& e) {
    EXPECT_EQ(e.code, 1722);
    EXPECT_STREQ(e.what(), "ORA-01722: invalid number");
  }
}

TEST(Formats, DatesBothWays) {
  OraDate d{1981, 2, 3, 14, 5, 9};
  struct Case {
    const char* fmt;
    const char* text;
  };
  const Case cases[] = {
      {"DD/MM/YYYY", "03/02/1981"},
      {"DD-MON-YY", "03-FEB-81"},
      {"HH24:MI:SS", "14:05:09"},
      {"YYYY-MM-DD HH24:MI:SS", "1981-02-03 14:05:09"},
      {"HH:MI AM", "02:05 PM"},
      {"Month DD, YYYY", "February  03, 1981"},
      {"FMMonth DD, YYYY", "February 3, 1981"},
      {"fmday", "tuesday"},
      {"DY DDD \"day\" J", "TUE 034 day 2444639"},
      {"Q WW", "1 05"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDate(d, c.fmt), c.text) << c.fmt;
  EXPECT_EQ(parseDate("03/02/1981 14:05:09", "DD/MM/YYYY HH24:MI:SS"), d);
  EXPECT_EQ(parseDate("3-feb-1981 2:05:09 pm", "DD-MON-YYYY HH:MI:SS AM"), d);
  EXPECT_EQ(parseDate("2444639", "J").day, 3);
  struct Bad {
    const char* text;
    const char* fmt;
    int code;
  };
  const Bad bad[] = {{"32-01-2000", "DD-MM-YYYY", 1847}, {"01-13-2000", "DD-MM-YYYY", 1843},
                     {"29-02-1999", "DD-MM-YYYY", 1839}, {"01-01-2000 x", "DD-MM-YYYY", 1830},
                     {"01-01-2000", "DD-MM-QQQQ", 1821}, {"25:00", "HH24:MI", 1850},
                     {"01-XYZ-2000", "DD-MON-YYYY", 1843}};
  for (const Bad& b : bad) {
    try {
      parseDate(b.text, b.fmt);
      ADD_FAILURE() << b.text;
    } catch (const OraError& e) {
      EXPECT_EQ(e.code, b.code) << b.text;
    }
  }
}

using Builtins = SqlTest;

TEST_F(Builtins, NumberFormats) {
  struct Case {
    const char* expr;
    const char* text;
  };
  const Case cases[] = {
      {"to_char(1234.5, '999,999.99')", "   1,234.50"},
      // FM drops blanks and the zeros of 9s after the point; 0s keep theirs.
      {"to_char(1234.5, 'FM999,999.99')", "1,234.5"},
      {"to_char(10.1, 'FM9990.0099')", "10.10"},
      {"to_char(1234567.891, '9G999G999D99')", " 1,234,567.89"},
      {"to_char(0.5, '9.99')", "  .50"},
      {"to_char(0.5, '0.99')", " 0.50"},
      {"to_char(-5, '999')", "  -5"},
      {"to_char(42, '0000')", " 0042"},
      {"to_char(12345, '999')", "####"},
      {"to_char(1.005, 'FM9.00')", "1.01"},
      {"to_char(255, 'XX')", " FF"},
      {"to_char(7, 'FM$990')", "$7"},
      {"to_char(-7, '99MI')", " 7-"},
      {"to_char(1234.5)", "1234.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column(std::string("select ") + c.expr + " from dual"), c.text) << c.expr;
}

TEST_F(Builtins, StringFunctions) {
  struct Case {
    const char* expr;
    const char* result;
  };
  const Case cases[] = {
      {"substr('abcdef', 2, 3)", "bcd"},
      {"substr('abcdef', 0, 2)", "ab"},
      {"substr('abcdef', -2)", "ef"},
      {"substr('abc', 5)", "NULL"},
      {"substr('abc', 1, 0)", "NULL"},
      {"instr('corporate floor', 'or', 3, 2)", "14"},
      {"instr('corporate floor', 'or', -3, 2)", "2"},
      {"instr('abc', 'z')", "0"},
      {"lpad('ab', 5, 'xy')", "xyxab"},
      {"rpad('abcdef', 3)", "abc"},
      {"lpad('x', 0)", "NULL"},
      {"ltrim('xxabxx', 'x')", "abxx"},
      {"rtrim('ab   ')", "ab"},
      {"trim('  ab  ')", "ab"},
      {"initcap('the SOUP of-the day')", "The Soup Of-The Day"},
      {"replace('abcabc', 'b')", "acac"},
      {"replace('abc', 'b', 'XY')", "aXYc"},
      {"translate('2KRW229', '0123456789', '9999999999')", "9KRW999"},
      {"upper('abc') || lower('DEF')", "ABCdef"},
      {"length('hello')", "5"},
      {"chr(65) || ascii('a')", "A97"},
      {"nvl2(null, 'a', 'b')", "b"},
      {"greatest('apple', 'banana', 'cherry')", "cherry"},
      {"least(3, 1, 2)", "1"},
      {"greatest(1, null)", "NULL"},
      {"vsize('abc')", "3"},
      {"dump('abc')", "Typ=96 Len=3: 97,98,99"},
      {"dump(5)", "Typ=2 Len=2: 193,6"},
      {"dump(-5)", "Typ=2 Len=3: 62,96,102"},
      {"dump(2767)", "Typ=2 Len=3: 194,28,68"},
      {"dump(-2767)", "Typ=2 Len=4: 61,74,34,102"},
      {"dump(0)", "Typ=2 Len=1: 128"},
      {"dump(to_date('2010-02-12', 'YYYY-MM-DD'))", "Typ=13 Len=8: 218,7,2,12,0,0,0,0"},
      {"userenv('TERMINAL')", "pts/1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column(std::string("select ") + c.expr + " from dual"), c.result) << c.expr;
}

TEST_F(Builtins, NumericAndDateFunctions) {
  struct Case {
    const char* expr;
    const char* result;
  };
  const Case cases[] = {
      {"round(15.193, 1)", "15.2"},
      {"round(15.193, -1)", "20"},
      {"round(-2.5)", "-3"},
      {"trunc(15.79, 1)", "15.7"},
      {"trunc(-15.79)", "-15"},
      {"mod(11, 4)", "3"},
      {"mod(11, 0)", "11"},
      {"mod(-11, 4)", "-3"},
      {"abs(-3) + sign(-2) + ceil(1.1) + floor(1.9)", "5"},
      {"power(2, 10)", "1024"},
      {"sqrt(16)", "4"},
      {"to_number('1,234.5', '9,999.9')", "1234.5"},
      {"to_number(' 42 ')", "42"},
      {"to_char(add_months(to_date('31-01-1999', 'DD-MM-YYYY'), 1), 'DD-MM-YYYY')",
       "28-02-1999"},
      {"months_between(to_date('02-02-1995', 'MM-DD-YYYY'), to_date('01-01-1995', 'MM-DD-YYYY'))",
       "1.03225806451613"},
      {"to_char(last_day(to_date('15-02-2000', 'DD-MM-YYYY')), 'DD')", "29"},
      {"to_char(next_day(to_date('2026-12-24', 'YYYY-MM-DD'), 'MONDAY'), 'YYYY-MM-DD')",
       "2026-12-28"},
      {"to_char(trunc(sysdate), 'YYYY-MM-DD HH24:MI:SS')", "2026-12-24 00:00:00"},
      {"to_char(trunc(sysdate, 'MM'), 'YYYY-MM-DD')", "2026-12-01"},
      {"to_char(round(sysdate, 'YYYY'), 'YYYY-MM-DD')", "2027-01-01"},
      {"to_char(sysdate - 1/24, 'HH24:MI')", "09:30"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column(std::string("select ") + c.expr + " from dual"), c.result) << c.expr;
  EXPECT_EQ(errorOf("select sqrt(-1) from dual"), 1428);
  EXPECT_EQ(errorOf("select to_date('2000-13-01', 'YYYY-MM-DD') from dual"), 1843);
  EXPECT_EQ(errorOf("select to_number('12a') from dual"), 1722);
}

// PL/SQL variables reach SQL as parameters of the interpreter's choosing.
class Vars : public VariableScope {
public:
  std::optional<VariableRef> lookup(const std::vector<std::string>& parts) override {
    if (parts.size() == 1 && parts[0] == "V_DEPT") {
      VariableRef r;
      r.parameter = ":v1";
      r.type.type = OraType::Number;
      return r;
    }
    return std::nullopt;
  }
};

TEST_F(Builtins, PlsqlVariablesAndStandaloneExpressions) {
  Vars vars;
  auto s = parseStatement("begin select count(*) into n from emp where deptno = v_dept; end;");
  auto& block = *static_cast<PlsqlBlockStmt&>(*s).block;
  auto& sel = static_cast<SelectStmt&>(*block.body[0]->sql);
  CompiledQuery q = compileQuery(sel, catalog, &vars);
  ASSERT_TRUE(q.into);
  EXPECT_EQ(q.into->size(), 1u);
  EXPECT_EQ(q.variables, std::vector<std::string>{":v1"});
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, q.sql.c_str(), -1, &st, nullptr), SQLITE_OK) << q.sql;
  sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":v1"), 30);
  sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":e_live"), 1);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 4);
  sqlite3_finalize(st);

  ExprPtr e = parseExpression("v_dept * 2 || 'x'");
  CompiledExpr ce = compileExpression(*e, catalog, &vars);
  EXPECT_EQ(ce.type.type, OraType::Varchar2);
  EXPECT_EQ(ce.variables, std::vector<std::string>{":v1"});
  EXPECT_THROW(compileExpression(*parseExpression("unknown_var + 1"), catalog, &vars), OraError);
}

}  // namespace
