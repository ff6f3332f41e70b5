// What the PL/SQL compiler finds before a unit runs: Oracle's errors, their lines and columns in
// ALL_ERRORS, and the ORA-06550 stack of an anonymous block.
#include "EngineFixture.h"

using namespace osimtest;
using osim::Value;

namespace {

int warningOf(osim::Session& s, const std::string& sql) {
  auto st = s.prepare(sql);
  st->execute();
  return st->warningCode();
}

struct Err {
  int line, position;
  std::string text;
};

class CompileTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    makeUser("dev", "CONNECT, RESOURCE");
    dev_ = logon("DEV", "DEV");
    run(*dev_, "create table items (id number, name varchar2(20))");
    run(*dev_, "create procedure lib_add(a number, b number) is begin null; end;");
    run(*dev_, "create procedure lib_def(a number, b number default 2) is begin null; end;");
    run(*dev_, "create package lib is counter number := 0; procedure bump(n in out number); end;");
    run(*dev_, "create package body lib is procedure bump(n in out number) is begin n := n + 1; end; end;");
  }

  // Creates the unit and returns ALL_ERRORS for it in SEQUENCE order.
  std::vector<Err> compile(const std::string& source, const std::string& name) {
    warningOf(*dev_, "create or replace " + source);
    std::vector<Err> out;
    for (auto& r : run(*dev_, "select line, position, text from user_errors where name = '" + name +
                                  "' order by sequence"))
      out.push_back({std::stoi(text(r[0])), std::stoi(text(r[1])), text(r[2])});
    return out;
  }

  std::unique_ptr<osim::Session> dev_;
};

TEST_F(CompileTest, ErrorsAsTheCompilerReportsThem) {
  struct Case {
    const char* source;
    const char* name;
    std::vector<Err> errors;
  } cases[] = {
      {"procedure p is\nbegin\n  x := 1;\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"}, {3, 3, "PLS-00201: identifier 'X' must be declared"}}},
      {"procedure p is\nbegin\n  nothing_here(1);\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"}, {3, 3, "PLS-00201: identifier 'NOTHING_HERE' must be declared"}}},
      {"procedure p is\n  b boolean;\nbegin\n  b := 10;\nend;", "P",
       {{4, 3, "PL/SQL: Statement ignored"}, {4, 8, "PLS-00382: expression is of wrong type"}}},
      {"procedure p is\n  d date := 5;\nbegin\n  null;\nend;", "P",
       {{2, 3, "PL/SQL: Item ignored"}, {2, 13, "PLS-00382: expression is of wrong type"}}},
      {"procedure p is\n  n number;\nbegin\n  select count(*) into n from missing_table;\nend;", "P",
       {{4, 3, "PL/SQL: SQL Statement ignored"}, {4, 31, "PL/SQL: ORA-00942: table or view does not exist"}}},
      {"procedure p is\nbegin\n  update items set nosuch = 1;\nend;", "P",
       {{3, 3, "PL/SQL: SQL Statement ignored"}, {3, 20, "PL/SQL: ORA-00904: invalid column name"}}},
      {"procedure p is\nbegin\n  lib_add(1);\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"},
        {3, 3, "PLS-00306: wrong number or types of arguments in call to 'LIB_ADD'"}}},
      {"procedure p is\nbegin\n  lib_add(1, true);\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"},
        {3, 3, "PLS-00306: wrong number or types of arguments in call to 'LIB_ADD'"}}},
      {"procedure p is\nbegin\n  lib_def(c => 1);\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"},
        {3, 3, "PLS-00306: wrong number or types of arguments in call to 'LIB_DEF'"}}},
      {"procedure p is\nbegin\n  lib.nothing(1);\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"}, {3, 7, "PLS-00302: component 'NOTHING' must be declared"}}},
      {"function f return number is\nbegin\n  return sysdate;\nend;", "F",
       {{3, 3, "PL/SQL: Statement ignored"}, {3, 10, "PLS-00382: expression is of wrong type"}}},
      {"procedure p(a in number) is\nbegin\n  a := 1;\nend;", "P",
       {{3, 3, "PL/SQL: Statement ignored"},
        {3, 3, "PLS-00363: expression 'A' cannot be used as an assignment target"}}},
      {"procedure p is\n  v items.nosuch%type;\nbegin\n  null;\nend;", "P",
       {{2, 3, "PL/SQL: Item ignored"}, {2, 5, "PLS-00201: identifier 'ITEMS.NOSUCH' must be declared"}}},
      // A trigger's lines count from its PL/SQL block; a bad :NEW column stands alone.
      {"trigger items_bi before insert on items for each row\nbegin\n  :new.nosuch := 1;\nend;", "ITEMS_BI",
       {{2, 3, "PLS-00049: bad bind variable 'NEW.NOSUCH'"}}},
  };
  for (const auto& c : cases) {
    auto got = compile(c.source, c.name);
    ASSERT_EQ(got.size(), c.errors.size()) << c.source;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.errors[i].line) << c.source << "\n" << got[i].text;
      EXPECT_EQ(got[i].position, c.errors[i].position) << c.source << "\n" << got[i].text;
      EXPECT_EQ(got[i].text, c.errors[i].text) << c.source;
    }
    EXPECT_EQ(scalar(*dev_, "select status from user_objects where object_name = '" + std::string(c.name) + "'"),
              "INVALID") << c.source;
    run(*dev_, std::string("drop ") + (c.name[0] == 'F' ? "function " : c.name[0] == 'P' ? "procedure " : "trigger ") + c.name);
  }
}

// Sound code compiles clean: nothing the compiler accepts is reported.
TEST_F(CompileTest, WhatOracleAcceptsCompilesValid) {
  const char* units[] = {
      "procedure ok1(p_id number, p_out out varchar2) is\n"
      "  cursor c(lo number, hi number default 99) is select id, name from items where id between lo and hi;\n"
      "  r c%rowtype;\n"
      "  t items%rowtype;\n"
      "  type num_tab is table of number index by binary_integer;\n"
      "  nums num_tab;\n"
      "  type pair is record (a number, b varchar2(10));\n"
      "  pr pair;\n"
      "  total number := 0;\n"
      "  today date := sysdate;\n"
      "  procedure local_add(x in number) is begin total := total + x; end;\n"
      "begin\n"
      "  for rec in c(1) loop local_add(rec.id); end loop;\n"
      "  for rec in (select id from items) loop nums(rec.id) := rec.id; end loop;\n"
      "  open c(1, 5); fetch c into r; close c;\n"
      "  if nums.count > 0 and nums.exists(1) then pr.a := nums.first; end if;\n"
      "  select id, name into t.id, t.name from items where id = p_id;\n"
      "  p_out := t.name || to_char(today, 'YYYY') || pr.b;\n"
      "  lib_def(b => 1, a => 10); lib_def(5); lib.bump(total); lib.counter := lib.counter + 1;\n"
      "  dbms_output.put_line(sqlerrm(sqlcode));\n"
      "exception\n"
      "  when no_data_found then p_out := null;\n"
      "  when others then raise_application_error(-20001, 'failed: ' || sqlerrm);\n"
      "end;",
      "trigger items_biu before insert or update on items for each row\n"
      "begin\n"
      "  if inserting or updating('NAME') then :new.name := upper(:new.name); end if;\n"
      "  if :old.id is null and not deleting then :new.id := nvl(:new.id, 0); end if;\n"
      "end;",
  };
  for (const char* u : units) {
    EXPECT_EQ(warningOf(*dev_, std::string("create or replace ") + u), 0) << u;
    EXPECT_EQ(scalar(*dev_, "select count(*) from user_errors"), "0")
        << scalar(*dev_, "select text from user_errors");
  }
}

TEST_F(CompileTest, AnonymousBlockFailsWholeBeforeRunning) {
  try {
    run(*dev_, "begin\n  insert into items values (1, 'a');\n  x := 1;\nend;");
    FAIL() << "no compilation error";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 6550);
    EXPECT_EQ(std::string(e.what()),
              "ORA-06550: line 3, column 3:\nPLS-00201: identifier 'X' must be declared\n"
              "ORA-06550: line 3, column 3:\nPL/SQL: Statement ignored");
  }
  // Nothing of it ran: the insert before the bad statement did not happen.
  EXPECT_EQ(scalar(*dev_, "select count(*) from items"), "0");
  try {
    run(*dev_, "begin delete from nosuch_table; end;");
    FAIL() << "no compilation error";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ORA-06550: line 1, column 19:\nPL/SQL: ORA-00942: table or view does not exist\n"
              "ORA-06550: line 1, column 7:\nPL/SQL: SQL Statement ignored");
  }
}

TEST_F(CompileTest, CallsOfOtherUnitsAreDependencies) {
  EXPECT_EQ(warningOf(*dev_, "create procedure caller is n number := 1; begin lib_add(1, 2); lib.bump(n); end;"), 0);
  auto deps = run(*dev_, "select referenced_owner, referenced_name, referenced_type from user_dependencies "
                         "where name = 'CALLER' order by referenced_name");
  std::vector<std::string> got;
  for (auto& r : deps) got.push_back(text(r[0]) + "." + text(r[1]) + " " + text(r[2]));
  EXPECT_EQ(got, (std::vector<std::string>{"DEV.LIB PACKAGE", "DEV.LIB_ADD PROCEDURE", "SYS.STANDARD PACKAGE"}));
}

}  // namespace

namespace {

std::string statusOf(osim::Session& s, const std::string& name) {
  return scalar(s, "select status from user_objects where object_name = '" + name + "' and object_type <> 'PACKAGE BODY'");
}

TEST_F(CompileTest, InvalidationCascadesAndUseRevalidates) {
  run(*dev_, "create procedure c_p is begin null; end;");
  run(*dev_, "create procedure b_p is begin c_p; end;");
  run(*dev_, "create procedure a_p is begin b_p; end;");
  EXPECT_EQ(scalar(*dev_, "select referenced_name || ' ' || referenced_type from user_dependencies "
                          "where name = 'A_P' and referenced_owner = 'DEV'"),
            "B_P PROCEDURE");
  // Replacing C_P leaves what calls it, directly or not, to be compiled again.
  run(*dev_, "create or replace procedure c_p is begin null; end;");
  EXPECT_EQ(statusOf(*dev_, "B_P") + " " + statusOf(*dev_, "A_P") + " " + statusOf(*dev_, "C_P"), "INVALID INVALID VALID");
  run(*dev_, "begin a_p; end;");
  EXPECT_EQ(statusOf(*dev_, "B_P") + " " + statusOf(*dev_, "A_P"), "VALID VALID");
  // Through a view: dropping its table invalidates the view and the unit reading it.
  run(*dev_, "create table base (x number)");
  run(*dev_, "create view base_v as select x from base");
  run(*dev_, "create procedure reads_v is n number; begin select count(*) into n from base_v; end;");
  run(*dev_, "alter table base add (y number)");
  EXPECT_EQ(statusOf(*dev_, "BASE_V") + " " + statusOf(*dev_, "READS_V"), "INVALID INVALID");
  // A view used successfully is VALID again.
  EXPECT_EQ(scalar(*dev_, "select count(*) from base_v"), "0");
  EXPECT_EQ(statusOf(*dev_, "BASE_V"), "VALID");
}

TEST_F(CompileTest, ForceViewIsCreatedInvalidWithItsError) {
  EXPECT_EQ(warningOf(*dev_, "create force view fv as select * from later_t"), 24344);
  EXPECT_EQ(statusOf(*dev_, "FV"), "INVALID");
  auto errs = run(*dev_, "select line, position, text from user_errors where name = 'FV' and type = 'VIEW'");
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(text(errs[0][0]) + "/" + text(errs[0][1]) + " " + text(errs[0][2]),
            "0/0 ORA-00942: table or view does not exist");
  try {
    run(*dev_, "select * from fv");
    FAIL() << "an invalid view was read";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()), "ORA-04063: view \"DEV.FV\" has errors");
  }
  EXPECT_EQ(errorOf(*dev_, "create view fv2 as select * from later_t"), 942);  // without FORCE: no view
  run(*dev_, "create table later_t (x number)");
  EXPECT_EQ(scalar(*dev_, "select count(*) from fv"), "0");
  EXPECT_EQ(statusOf(*dev_, "FV"), "VALID");
  EXPECT_EQ(scalar(*dev_, "select column_name from user_tab_columns where table_name = 'FV'"), "X");
  EXPECT_EQ(scalar(*dev_, "select count(*) from user_errors where name = 'FV'"), "0");
}

}  // namespace
