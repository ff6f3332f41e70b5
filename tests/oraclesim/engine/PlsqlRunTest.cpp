// PL/SQL as it runs: package state per session, exceptions and their codes, the "at" lines of an
// unhandled error, a failed call undone whole, and arguments by name with defaults.
#include "EngineFixture.h"

using namespace osimtest;
using osim::Value;

namespace {

class PlsqlRunTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    makeUser("dev", "CONNECT, RESOURCE");
    dev_ = logon("DEV", "DEV");
  }

  // Runs BLOCK with an out-bind :R and returns it as text.
  std::string result(osim::Session& s, const std::string& block) {
    auto st = s.prepare(block);
    st->bind("R", Value());
    st->execute();
    return text(st->boundValue("R"));
  }

  // The full error text of a statement that must fail.
  std::string failure(osim::Session& s, const std::string& sql) {
    try {
      run(s, sql);
    } catch (const osim::OraError& e) {
      return e.what();
    }
    return "(no error)";
  }

  std::unique_ptr<osim::Session> dev_;
};

TEST_F(PlsqlRunTest, PackagesKeepStatePerSessionUntilRecompiled) {
  run(*dev_, "create package counter is n number := 10; procedure bump; function next_val return number; end;");
  run(*dev_, "create package body counter is\n"
             "  calls number := 0;\n"
             "  procedure bump is begin n := n + 1; calls := calls + 1; end;\n"
             "  function next_val return number is begin bump; return n; end;\n"
             "begin\n"
             "  n := n * 2;\n"
             "end;");
  // The initialisation part runs once, at the first use in the session.
  EXPECT_EQ(result(*dev_, "begin counter.bump; :r := counter.n; end;"), "21");
  EXPECT_EQ(result(*dev_, "begin :r := counter.next_val; end;"), "22");
  EXPECT_EQ(scalar(*dev_, "select counter.next_val from dual"), "23");
  EXPECT_EQ(result(*dev_, "begin counter.n := 100; :r := counter.n; end;"), "100");
  // Another session has its own instance.
  auto other = logon("DEV", "DEV");
  EXPECT_EQ(result(*other, "begin :r := counter.n; end;"), "20");
  // Compiling the body again discards every session's state: the next call fails, the one after
  // starts afresh.
  run(*other, "alter package counter compile body");
  EXPECT_EQ(failure(*dev_, "begin counter.bump; end;"),
            "ORA-04068: existing state of packages has been discarded\n"
            "ORA-04061: existing state of package body \"DEV.COUNTER\" has been invalidated\n"
            "ORA-04065: not executed, altered or dropped package body \"DEV.COUNTER\"\n"
            "ORA-06508: PL/SQL: could not find program unit being called\n"
            "ORA-06512: at line 1");
  EXPECT_EQ(result(*dev_, "begin :r := counter.n; end;"), "20");
}

TEST_F(PlsqlRunTest, ExceptionsCarryOracleCodes) {
  run(*dev_, "create table u (id number primary key)");
  run(*dev_, "insert into u values (1)");
  run(*dev_, "commit");
  struct Case { const char* block; const char* result; } cases[] = {
      {"begin insert into u values (1); exception when dup_val_on_index then :r := 'dup ' || sqlcode; end;", "dup -1"},
      {"declare e exception; pragma exception_init(e, -1); begin insert into u values (1); "
       "exception when e then :r := 'init'; end;", "init"},
      {"declare e exception; pragma exception_init(e, -20077); begin raise_application_error(-20077, 'mine'); "
       "exception when e then :r := sqlerrm; end;", "ORA-20077: mine"},
      {"declare e exception; begin raise e; exception when dup_val_on_index then :r := 'wrong'; "
       "when others then :r := sqlcode || ' ' || sqlerrm; end;", "1 User-Defined Exception"},
      {"begin raise_application_error(-20005, rpad('x', 3000, 'x')); exception when others then "
       ":r := length(sqlerrm); end;", "2059"},
  };
  for (const auto& c : cases) EXPECT_EQ(result(*dev_, c.block), c.result) << c.block;
  struct Predefined { const char* name; const char* sqlcode; } predefined[] = {
      {"NO_DATA_FOUND", "100"}, {"TOO_MANY_ROWS", "-1422"}, {"ZERO_DIVIDE", "-1476"},
      {"INVALID_NUMBER", "-1722"}, {"VALUE_ERROR", "-6502"}, {"DUP_VAL_ON_INDEX", "-1"},
      {"TIMEOUT_ON_RESOURCE", "-51"}, {"NOT_LOGGED_ON", "-1012"}, {"LOGIN_DENIED", "-1017"},
      {"CURSOR_ALREADY_OPEN", "-6511"}, {"INVALID_CURSOR", "-1001"}, {"STORAGE_ERROR", "-6500"},
      {"PROGRAM_ERROR", "-6501"}, {"ROWTYPE_MISMATCH", "-6504"}, {"TRANSACTION_BACKED_OUT", "-61"},
      {"ACCESS_INTO_NULL", "-6530"}, {"COLLECTION_IS_NULL", "-6531"}, {"SUBSCRIPT_OUTSIDE_LIMIT", "-6532"},
      {"SUBSCRIPT_BEYOND_COUNT", "-6533"},
  };
  for (const auto& p : predefined)
    EXPECT_EQ(result(*dev_, std::string("begin raise ") + p.name + "; exception when " + p.name +
                                " then :r := sqlcode; end;"),
              p.sqlcode)
        << p.name;
  EXPECT_EQ(failure(*dev_, "begin raise_application_error(-100, 'x'); end;"),
            "ORA-21000: error number argument to raise_application_error of -100 is out of range\n"
            "ORA-06512: at line 1");
  EXPECT_EQ(failure(*dev_, "declare e exception; begin raise e; end;"),
            "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 1");
}

TEST_F(PlsqlRunTest, UnhandledErrorsNameTheUnitsTheyPassed) {
  run(*dev_, "create procedure inner_p is\n  n number;\nbegin\n  select 1 into n from dual where 1 = 0;\nend;");
  run(*dev_, "create procedure outer_p is\nbegin\n  null;\n  inner_p;\nend;");
  EXPECT_EQ(failure(*dev_, "begin\n  outer_p;\nend;"),
            "ORA-01403: no data found\n"
            "ORA-06512: at \"DEV.INNER_P\", line 4\n"
            "ORA-06512: at \"DEV.OUTER_P\", line 4\n"
            "ORA-06512: at line 2");
  // A trigger's line counts in its block, and the trigger is named.
  run(*dev_, "create table t (id number)");
  run(*dev_, "create trigger t_bi before insert on t for each row\nbegin\n  if :new.id < 0 then\n"
             "    raise_application_error(-20010, 'negative');\n  end if;\nend;");
  EXPECT_EQ(failure(*dev_, "insert into t values (-1)"),
            "ORA-20010: negative\nORA-06512: at \"DEV.T_BI\", line 3\n"
            "ORA-04088: error during execution of trigger 'DEV.T_BI'");
}

TEST_F(PlsqlRunTest, AFailedCallUndoesAllItDid) {
  run(*dev_, "create table t (id number)");
  run(*dev_, "insert into t values (1)");
  run(*dev_, "commit");
  const char* failing = "begin insert into t values (2); update t set id = id + 10; "
                        "raise_application_error(-20001, 'stop'); end;";
  EXPECT_NE(failure(*dev_, failing), "(no error)");
  EXPECT_EQ(scalar(*dev_, "select count(*) || '/' || max(id) from t"), "1/1");
  // Work done before the call in the same transaction stays.
  run(*dev_, "insert into t values (5)");
  EXPECT_NE(failure(*dev_, failing), "(no error)");
  EXPECT_EQ(scalar(*dev_, "select count(*) || '/' || max(id) from t"), "2/5");
  // A handled error is no failure: the call keeps its work.
  run(*dev_, "begin insert into t values (7); raise no_data_found; exception when no_data_found then null; end;");
  EXPECT_EQ(scalar(*dev_, "select count(*) from t"), "3");
}

TEST_F(PlsqlRunTest, ArgumentsByNameAndDefaults) {
  run(*dev_, "create function f(a number, b number default 2, c number default 3) return number is\n"
             "begin return a * 100 + b * 10 + c; end;");
  run(*dev_, "create procedure p(a in number, b out number, c number default 7) is begin b := a + c; end;");
  struct Case { const char* call; const char* result; } cases[] = {
      {"begin :r := f(1); end;", "123"},
      {"begin :r := f(1, c => 9); end;", "129"},
      {"begin :r := f(b => 5, a => 4); end;", "453"},
      {"begin :r := f(b => 5, a => 4) + 1; end;", "454"},
      {"begin :r := f(1, 2, 3); end;", "123"},
      {"begin p(c => 1, b => :r, a => 2); end;", "3"},
      {"begin p(2, :r); end;", "9"},
      {"declare n number; begin p(b => n, a => 1); :r := n; end;", "8"},
  };
  for (const auto& c : cases) EXPECT_EQ(result(*dev_, c.call), c.result) << c.call;
  // A nested subprogram is called like a stored one.
  EXPECT_EQ(result(*dev_, "declare total number := 0;\n"
                          "  procedure add_to(x number, times number default 1) is begin total := total + x * times; end;\n"
                          "  function twice(x number) return number is begin return x * 2; end;\n"
                          "begin add_to(5); add_to(times => 3, x => 2); :r := twice(total); end;"),
            "22");
}

}  // namespace

namespace {

TEST_F(PlsqlRunTest, RecordsTablesAndCursorsWithParameters) {
  run(*dev_, "create table t (id number, name varchar2(10))");
  run(*dev_, "insert into t values (1, 'a')");
  run(*dev_, "insert into t values (2, 'b')");
  run(*dev_, "insert into t values (3, 'c')");
  EXPECT_EQ(result(*dev_,
                   "declare\n"
                   "  type num_tab is table of number index by binary_integer;\n"
                   "  nums num_tab;\n"
                   "  type pair is record (a number, b varchar2(10));\n"
                   "  p pair;\n  q pair;\n  r t%rowtype;\n  s varchar2(1);\n"
                   "  cursor c(lo number, hi number default 100) is select id, name from t where id between lo and hi;\n"
                   "  total number := 0;\n  i binary_integer;\n"
                   "begin\n"
                   "  for rec in c(2) loop nums(rec.id) := rec.id * 10; end loop;\n"
                   "  i := nums.first;\n"
                   "  while i is not null loop total := total + nums(i); i := nums.next(i); end loop;\n"
                   "  p.a := nums.count; p.b := 'x'; q := p;\n"
                   "  select * into r from t where id = 3;\n"
                   "  nums.delete(2);\n"
                   "  if nums.exists(2) then s := 'y'; else s := 'n'; end if;\n"
                   "  :r := total || ' ' || q.a || q.b || ' ' || r.name || ' ' || nums.count || ' ' || s;\n"
                   "end;"),
            "50 2x c 1 n");
  EXPECT_EQ(result(*dev_, "declare type tab is table of varchar2(5) index by binary_integer; x tab; begin "
                          ":r := x(9); exception when no_data_found then :r := 'none'; end;"),
            "none");
}

TEST_F(PlsqlRunTest, TriggersKnowTheirEventAndTheirLimits) {
  run(*dev_, "create table t (id number, name varchar2(10))");
  run(*dev_, "create table ev (what varchar2(10))");
  run(*dev_, "create trigger t_ev after insert or update or delete on t for each row\nbegin\n"
             "  if inserting then insert into ev values ('I');\n"
             "  elsif updating('NAME') then insert into ev values ('U NAME');\n"
             "  elsif updating then insert into ev values ('U');\n"
             "  elsif deleting then insert into ev values ('D');\n  end if;\nend;");
  run(*dev_, "insert into t values (1, 'a')");
  run(*dev_, "update t set name = 'b'");
  run(*dev_, "update t set id = 2");
  run(*dev_, "delete from t");
  auto rows = run(*dev_, "select what from ev");
  std::vector<std::string> got;
  for (auto& r : rows) got.push_back(text(r[0]));
  EXPECT_EQ(got, (std::vector<std::string>{"I", "U NAME", "U", "D"}));
  run(*dev_, "drop trigger t_ev");
  run(*dev_, "insert into t values (1, 'a')");
  // A row trigger may not read the table it fires for; no trigger may commit.
  run(*dev_, "create trigger t_count before update on t for each row\ndeclare\n  n number;\nbegin\n"
             "  select count(*) into n from t;\nend;");
  EXPECT_EQ(failure(*dev_, "update t set name = 'z'"),
            "ORA-04091: table DEV.T is mutating, trigger/function may not see it\n"
            "ORA-06512: at \"DEV.T_COUNT\", line 4\n"
            "ORA-04088: error during execution of trigger 'DEV.T_COUNT'");
  run(*dev_, "drop trigger t_count");
  run(*dev_, "create trigger t_commit after update on t\nbegin\n  commit;\nend;");
  EXPECT_EQ(failure(*dev_, "update t set name = 'z'"),
            "ORA-04092: cannot COMMIT in a trigger\n"
            "ORA-06512: at \"DEV.T_COMMIT\", line 2\n"
            "ORA-04088: error during execution of trigger 'DEV.T_COMMIT'");
  EXPECT_EQ(scalar(*dev_, "select name from t"), "a");
}

}  // namespace

namespace {

TEST_F(PlsqlRunTest, OutputBufferAndLineLimits) {
  // ORU- errors reach the caller as ORA-20000.
  auto firstLine = [](const std::string& t) { return t.substr(0, t.find('\n')); };
  EXPECT_EQ(firstLine(failure(*dev_, "begin dbms_output.enable(2000); for i in 1 .. 30 loop "
                                     "dbms_output.put_line(rpad('x', 100, 'x')); end loop; end;")),
            "ORA-20000: ORU-10027: buffer overflow, limit of 2000 bytes");
  run(*dev_, "begin dbms_output.disable; end;");
  EXPECT_EQ(firstLine(failure(*dev_, "begin dbms_output.enable; dbms_output.put_line(rpad('x', 256, 'x')); end;")),
            "ORA-20000: ORU-10028: line length overflow, limit of 255 bytes per line");
  // Reading lines makes room again.
  EXPECT_EQ(result(*dev_, "declare l varchar2(255); st number; begin dbms_output.disable; dbms_output.enable(2000);\n"
                          "  for i in 1 .. 50 loop dbms_output.put_line(rpad('y', 100, 'y'));\n"
                          "    dbms_output.get_line(l, st); end loop; :r := length(l) || '/' || st; end;"),
            "100/0");
}

TEST_F(PlsqlRunTest, RowidPartsThroughDbmsRowid) {
  run(*dev_, "create table t (id number)");
  run(*dev_, "insert into t values (1)");
  const std::string rowid = scalar(*dev_, "select rowid from t");
  ASSERT_EQ(rowid.size(), 18u);
  // OOOOOOFFFBBBBBBRRR, base 64 over A-Z a-z 0-9 + /.
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto part = [&](size_t from, size_t n) {
    int64_t v = 0;
    for (size_t i = from; i < from + n; ++i) v = v * 64 + static_cast<int64_t>(digits.find(rowid[i]));
    return std::to_string(v);
  };
  EXPECT_EQ(scalar(*dev_, "select dbms_rowid.rowid_object(rowid) || '/' || dbms_rowid.rowid_relative_fno(rowid) || '/' || "
                          "dbms_rowid.rowid_block_number(rowid) || '/' || dbms_rowid.rowid_row_number(rowid) || '/' || "
                          "dbms_rowid.rowid_type(rowid) from t"),
            part(0, 6) + "/" + part(6, 3) + "/" + part(9, 6) + "/" + part(15, 3) + "/1");
  EXPECT_EQ(scalar(*dev_, "select object_id from user_objects where object_name = 'T'"), part(0, 6));
  EXPECT_EQ(result(*dev_, "begin :r := dbms_rowid.rowid_create(1, " + part(0, 6) + ", " + part(6, 3) + ", " +
                              part(9, 6) + ", " + part(15, 3) + "); end;"),
            rowid);
}

}  // namespace

namespace {

// PL/SQL NUMBER holds Oracle's 38 digits as SQL's does: arithmetic, comparisons, NUMBER(p,s)
// rounding, values passed to and from units, and what DBMS_OUTPUT prints.
TEST_F(PlsqlRunTest, NumberArithmeticIsExact) {
  run(*dev_, "create or replace function third(n number) return number is begin return n / 3; end;");
  run(*dev_, "create or replace procedure bump(a in number, b out number) is begin b := a + 1; end;");
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {"x := 1; x := x / 3; :r := x;", ".3333333333333333333333333333333333333333"},
      {"x := 1 / 3; x := x * 3; :r := x;", ".9999999999999999999999999999999999999999"},
      {"x := power(2, 100); :r := x + 1;", "1267650600228229401496703205377"},
      {"x := 12345678901234567890; :r := x * 10 + 7;", "123456789012345678907"},
      {"x := 99999999999999999999999999999999999999; :r := x - 99999999999999999999999999999999999998;", "1"},
      {"x := 0; for i in 1 .. 10 loop x := x + 0.1; end loop; :r := x;", "1"},
      {"x := 99999999999999999999; if x > 99999999999999999998 and x <> 99999999999999999998 then :r := 'gt'; end if;",
       "gt"},
      {"x := 1 / 3; if x < 0.3333333333333333333333333333333333333334 then :r := 'lt'; end if;", "lt"},
      {"x := third(1) + third(2); :r := x;", "1"},
      {"bump(99999999999999999999999, x); :r := to_char(x);", "100000000000000000000000"},
      {"p := 1 / 3; :r := to_char(p);", ".33333"},
      {"i := 2147483647; x := i * i; :r := x;", "4611686014132420609"},
      {"x := 1 / 3; dbms_output.enable; dbms_output.put_line(x); dbms_output.get_line(:r, i);",
       ".3333333333333333333333333333333333333333"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(result(*dev_, std::string("declare x number; p number(10, 5); i pls_integer; begin ") + c.body + " end;"),
              c.expected)
        << c.body;
}

}  // namespace
