// ALL_ARGUMENTS as the compiler leaves it: one row per argument, a function's return first at
// position 0, a procedure without arguments as one nameless row, overloads numbered in the order
// of the source, composite types flattened below their argument.
#include "EngineFixture.h"

#include <sqlite3.h>

using namespace osimtest;
using osim::Value;

namespace {

class ArgumentsTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    makeUser("dev", "CONNECT, RESOURCE");
    makeUser("other", "CONNECT");
    dev_ = logon("DEV", "DEV");
    run(*dev_, "create table emp (empno number(4) not null, ename varchar2(10), sal number(7,2))");
  }

  // The rows of one object as "name|position|sequence|level|type|in_out|precision|scale|length|default",
  // in SEQUENCE order within each subprogram.
  std::vector<std::string> rowsOf(osim::Session& s, const std::string& view, const std::string& object,
                                  const std::string& package = "") {
    std::vector<std::string> out;
    const std::string sql =
        "select object_name || '|' || overload || '|' || argument_name || '|' || position || '|' || sequence "
        "|| '|' || data_level || '|' || data_type || '|' || in_out || '|' || data_precision || '|' || data_scale "
        "|| '|' || data_length || '|' || default_length from " + view +
        (package.empty() ? " where object_name = :o and package_name is null"
                         : " where package_name = :o") +
        " order by object_id, to_number(overload), object_name, sequence";
    for (auto& r : run(s, sql, {{"O", Value::text(package.empty() ? object : package)}})) out.push_back(text(r[0]));
    return out;
  }

  std::unique_ptr<osim::Session> dev_;
};

TEST_F(ArgumentsTest, EachKindOfUnitHasItsRows) {
  struct Case {
    const char* source;
    const char* name;
    std::vector<std::string> rows;
  } cases[] = {
      // %TYPE takes the column's length and precision; a plain NUMBER's are not known.
      {"procedure raise_sal(p_empno in emp.empno%type, p_pct number default 10, p_new out number) "
       "is begin p_new := p_pct; end;",
       "RAISE_SAL",
       {"RAISE_SAL||P_EMPNO|1|1|0|NUMBER|IN|4|0|22|", "RAISE_SAL||P_PCT|2|2|0|NUMBER|IN||||2",
        "RAISE_SAL||P_NEW|3|3|0|NUMBER|OUT||||"}},
      // The return value comes first, at position 0 and without a name.
      {"function name_of(p_empno number, p_upper in out boolean) return varchar2 is begin return null; end;",
       "NAME_OF",
       {"NAME_OF|||0|1|0|VARCHAR2|OUT||||", "NAME_OF||P_EMPNO|1|2|0|NUMBER|IN||||",
        "NAME_OF||P_UPPER|2|3|0|PL/SQL BOOLEAN|IN/OUT||||"}},
      {"procedure tidy is begin null; end;", "TIDY", {"TIDY|||1|0|0||IN||||"}},
      {"function today return date is begin return sysdate; end;", "TODAY", {"TODAY|||0|1|0|DATE|OUT||||"}},
      {"procedure counts(n integer, k pls_integer, s varchar2 := 'abc', e emp.ename%type) is begin null; end;",
       "COUNTS",
       {"COUNTS||N|1|1|0|NUMBER|IN|38|0||", "COUNTS||K|2|2|0|BINARY_INTEGER|IN||||",
        "COUNTS||S|3|3|0|VARCHAR2|IN||||5", "COUNTS||E|4|4|0|VARCHAR2|IN|||10|"}},
  };
  for (const auto& c : cases) {
    run(*dev_, std::string("create ") + c.source);
    EXPECT_EQ(rowsOf(*dev_, "user_arguments", c.name), c.rows) << c.source;
  }
}

TEST_F(ArgumentsTest, PackageSubprogramsAndOverloads) {
  run(*dev_,
      "create package payroll is\n"
      "  type emp_list is table of varchar2(30) index by binary_integer;\n"
      "  procedure put(n number);\n"
      "  function total return number;\n"
      "  procedure put(s varchar2, flag boolean default true);\n"
      "  procedure fill(l out emp_list);\n"
      "  procedure one(r in emp%rowtype);\n"
      "end;");
  EXPECT_EQ(rowsOf(*dev_, "user_arguments", "", "PAYROLL"),
            (std::vector<std::string>{
                "PUT|1|N|1|1|0|NUMBER|IN||||",
                "PUT|2|S|1|1|0|VARCHAR2|IN||||", "PUT|2|FLAG|2|2|0|PL/SQL BOOLEAN|IN||||4",
                "FILL||L|1|1|0|PL/SQL TABLE|OUT||||", "FILL|||1|2|1|VARCHAR2|OUT|||30|",
                "ONE||R|1|1|0|PL/SQL RECORD|IN||||", "ONE||EMPNO|1|2|1|NUMBER|IN|4|0|22|",
                "ONE||ENAME|2|3|1|VARCHAR2|IN|||10|", "ONE||SAL|3|4|1|NUMBER|IN|7|2|22|",
                "TOTAL|||0|1|0|NUMBER|OUT||||"}));
  EXPECT_EQ(scalar(*dev_, "select type_owner || '.' || type_name || '.' || type_subname || ' ' || pls_type "
                          "from user_arguments where object_name = 'FILL' and data_level = 0"),
            "DEV.PAYROLL.EMP_LIST ");
  EXPECT_EQ(scalar(*dev_, "select pls_type || ' ' || character_set_name from user_arguments "
                          "where object_name = 'PUT' and argument_name = 'S'"),
            "VARCHAR2 CHAR_CS");
  // Another unit's argument of the package's type.
  run(*dev_, "create procedure take(l in out payroll.emp_list) is begin null; end;");
  EXPECT_EQ(rowsOf(*dev_, "user_arguments", "TAKE"),
            (std::vector<std::string>{"TAKE||L|1|1|0|PL/SQL TABLE|IN/OUT||||", "TAKE|||1|2|1|VARCHAR2|IN/OUT|||30|"}));
  // The body adds nothing of its own.
  run(*dev_, "create package body payroll is\n"
             "  procedure put(n number) is begin null; end;\n"
             "  function total return number is begin return 0; end;\n"
             "  procedure put(s varchar2, flag boolean default true) is begin null; end;\n"
             "  procedure fill(l out emp_list) is begin null; end;\n"
             "  procedure one(r in emp%rowtype) is begin null; end;\n"
             "  procedure hidden is begin null; end;\n"
             "end;");
  EXPECT_EQ(scalar(*dev_, "select count(*) from user_arguments where object_name = 'HIDDEN'"), "0");
}

TEST_F(ArgumentsTest, ReplacedDroppedAndSeenByThoseWhoMayRunThem) {
  run(*dev_, "create procedure p(a number, b date) is begin null; end;");
  run(*dev_, "create or replace procedure p(c varchar2) is begin null; end;");
  EXPECT_EQ(rowsOf(*dev_, "user_arguments", "P"), (std::vector<std::string>{"P||C|1|1|0|VARCHAR2|IN||||"}));
  // A unit that does not compile shows no arguments.
  run(*dev_, "create or replace procedure p(c varchar2) is begin nothing_here; end;");
  EXPECT_EQ(scalar(*dev_, "select count(*) from user_arguments where object_name = 'P'"), "0");
  run(*dev_, "create or replace procedure p(c varchar2) is begin null; end;");

  auto other = logon("OTHER", "OTHER");
  EXPECT_EQ(scalar(*other, "select count(*) from all_arguments where owner = 'DEV'"), "0");
  run(*dev_, "grant execute on p to other");
  EXPECT_EQ(scalar(*other, "select owner || '.' || object_name || '.' || argument_name from all_arguments "
                           "where owner = 'DEV'"),
            "DEV.P.C");
  EXPECT_EQ(scalar(*sys(), "select count(*) from all_arguments where owner = 'DEV' and object_name = 'P'"), "1");
  // 7.3 and 8.0 have no DBA_ARGUMENTS (it came with later releases).
  EXPECT_EQ(errorOf(*sys(), "select * from dba_arguments"), 942);
  // USER_ARGUMENTS has no OWNER column.
  EXPECT_EQ(errorOf(*dev_, "select owner from user_arguments"), 904);

  run(*dev_, "drop procedure p");
  EXPECT_EQ(scalar(*sys(), "select count(*) from all_arguments where owner = 'DEV'"), "0");
}

TEST_F(ArgumentsTest, AFileOfAnOlderVersionGetsItsUnitsArguments) {
  run(*dev_, "create procedure old_one(a in out date) is begin null; end;");
  dev_.reset();
  db_.reset();
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &c), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(c, "DROP TABLE OSIM_ARGUMENT; UPDATE OSIM_META SET VALUE = '6' WHERE KEY = 'schema_version'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(c);
  db_ = osim::openFile(path_);
  dev_ = logon("DEV", "DEV");
  EXPECT_EQ(rowsOf(*dev_, "user_arguments", "OLD_ONE"), (std::vector<std::string>{"OLD_ONE||A|1|1|0|DATE|IN/OUT||||"}));
  // The server's own packages too: DBMS_OUTPUT.GET_LINES's lines are a table of VARCHAR2(255).
  EXPECT_EQ(scalar(*dev_, "select data_type || ' ' || data_length from all_arguments where package_name = "
                          "'DBMS_OUTPUT' and object_name = 'GET_LINES' and data_level = 1"),
            "VARCHAR2 255");
}

class Oracle7Arguments : public EngineTest {
protected:
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7Arguments, SevenHasNoTypeColumns) {
  makeUser("dev", "CONNECT, RESOURCE");
  auto dev = logon("DEV", "DEV");
  run(*dev, "create function f(a in out number) return char is begin return 'x'; end;");
  EXPECT_EQ(scalar(*dev, "select data_type || ' ' || in_out || ' ' || sequence from user_arguments "
                         "where argument_name = 'A'"),
            "NUMBER IN/OUT 2");
  for (const char* c : {"pls_type", "type_name", "character_set_name"})
    EXPECT_EQ(errorOf(*dev, std::string("select ") + c + " from user_arguments"), 904) << c;
}

}  // namespace
