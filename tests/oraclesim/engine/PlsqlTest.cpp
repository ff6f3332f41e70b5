// Anonymous PL/SQL blocks: binds, control flow, SQL inside, exceptions, built-in packages.
#include "EngineFixture.h"

#include <chrono>
#include <thread>

using namespace osimtest;
using osim::Value;

namespace {

Value outBind(osim::Session& s, const std::string& block, const std::string& name,
              const std::vector<std::pair<std::string, Value>>& binds = {}) {
  auto st = s.prepare(block);
  for (auto& b : binds) st->bind(b.first, b.second);
  for (auto& n : st->bindNames())
    if (n == name) st->bind(name, Value());
  st->execute();
  return st->boundValue(name);
}

TEST_F(EngineTest, LocalTransactionIdFollowsTheTransaction) {
  auto s = sys();
  const std::string block = "begin :id := sys.dbms_transaction.local_transaction_id; end;";
  EXPECT_TRUE(outBind(*s, block, "ID").isNull());
  EXPECT_TRUE(outBind(*s, block, "ID").isNull());  // the block itself opens nothing
  run(*s, "create table tx (a number)");
  run(*s, "insert into tx values (1)");
  Value id = outBind(*s, block, "ID");
  ASSERT_EQ(id.kind, Value::Kind::Text);
  int dots = 0;
  for (char c : id.s) dots += c == '.';
  EXPECT_EQ(dots, 2) << id.s;
  s->commit();
  EXPECT_TRUE(outBind(*s, block, "ID").isNull());
  // SELECT ... FOR UPDATE opens one too.
  run(*s, "select * from tx for update");
  EXPECT_FALSE(outBind(*s, block, "ID").isNull());
  s->rollback();
}

TEST_F(EngineTest, BlocksComputeWithDeclarationsLoopsAndSql) {
  auto s = sys();
  run(*s, "create table nums (n number, label varchar2(10))");
  const char* block =
      "declare\n"
      "  total number := 0;\n"
      "  i integer;\n"
      "begin\n"
      "  for i in 1 .. 5 loop\n"
      "    if mod(i, 2) = 0 then\n"
      "      insert into nums values (i, 'even');\n"
      "    elsif i = 5 then\n"
      "      exit;\n"
      "    else\n"
      "      insert into nums values (i, 'odd');\n"
      "    end if;\n"
      "    total := total + i;\n"
      "  end loop;\n"
      "  while total < 100 loop total := total * 2; end loop;\n"
      "  select count(*) into i from nums where label = 'odd';\n"
      "  :result := total || '/' || i;\n"
      "end;";
  EXPECT_EQ(text(outBind(*s, block, "RESULT")), "160/2");
  EXPECT_EQ(scalar(*s, "select count(*) from nums"), "4");
}

TEST_F(EngineTest, BlockExceptions) {
  auto s = sys();
  run(*s, "create table one (n number)");
  run(*s, "insert into one values (1)");
  run(*s, "insert into one values (2)");
  struct Case { const char* body; const char* result; int error; } cases[] = {
      {"select n into v from one where n = 9; :r := 'found';", nullptr, 1403},
      {"select n into v from one; :r := 'found';", nullptr, 1422},
      {"select n into v from one where n = 9; exception when no_data_found then :r := 'none';", "none", 0},
      {"select n into v from one; exception when too_many_rows then :r := 'many';", "many", 0},
      {"v := 1 / 0; exception when zero_divide then :r := 'zero';", "zero", 0},
      {"raise_application_error(-20001, 'custom failure');", nullptr, 20001},
      {"raise_application_error(-20002, 'x'); exception when others then :r := sqlcode || ' ' || sqlerrm;",
       "-20002 ORA-20002: x", 0},
      {"raise oops; exception when oops then :r := 'mine';", "mine", 0},
      {"raise oops;", nullptr, 6510},
      {"begin raise no_data_found; exception when too_many_rows then :r := 'wrong'; end; "
       "exception when no_data_found then :r := 'outer';", "outer", 0},
  };
  for (const auto& c : cases) {
    std::string block = std::string("declare v number; oops exception; begin ") + c.body + " end;";
    int code = 0;
    Value r;
    try {
      r = outBind(*s, block, "R");
    } catch (const osim::OraError& e) {
      code = e.code;
      if (c.error == 20001) {
        EXPECT_EQ(std::string(e.what()), "ORA-20001: custom failure\nORA-06512: at line 1");
      }
    }
    EXPECT_EQ(code, c.error) << c.body;
    if (c.result) {
      EXPECT_EQ(text(r), c.result) << c.body;
    }
  }
}

TEST_F(EngineTest, DateArithmeticOnABoundDateStaysADate) {
  auto s = sys();
  osim::OraDate d;
  d.year = 1999; d.month = 12; d.day = 31; d.hour = 23; d.minute = 30; d.second = 0;
  Value out = outBind(*s, "begin :o := :d + 1; end;", "O", {{"D", Value::dateValue(d)}});
  ASSERT_EQ(out.kind, Value::Kind::Date);
  EXPECT_EQ(text(out), "2000-01-01 23:30:00");
  // The difference of two dates is a number of days.
  Value days = outBind(*s, "begin :o := :d - (:d - 2); end;", "O", {{"D", Value::dateValue(d)}});
  EXPECT_EQ(text(days), "2");
}

TEST_F(EngineTest, DbmsOutputBuffersLines) {
  auto s = sys();
  run(*s, "begin dbms_output.put_line('lost: not enabled'); end;");
  run(*s, "begin dbms_output.enable; dbms_output.put('a'); dbms_output.put('b'); dbms_output.new_line; "
          "dbms_output.put_line('second'); end;");
  const char* get = "begin dbms_output.get_line(:line, :status); end;";
  auto st = s->prepare(get);
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) {
    st->bind("LINE", Value());
    st->bind("STATUS", Value());
    st->execute();
    if (text(st->boundValue("STATUS")) != "0") break;
    lines.push_back(text(st->boundValue("LINE")));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "second"}));
}

TEST_F(EngineTest, SetSqlTraceInAnotherSession) {
  makeUser("nosys", "CONNECT");
  auto dba = logon("SYS", "CHANGE_ON_INSTALL", osim::ConnectMode::SysDba);
  auto target = sys();
  const std::string block = "begin sys.dbms_system.set_sql_trace_in_session(:sid, :serial#, TRUE); end;";
  auto st = dba->prepare(block);
  st->bind("SID", Value::integer(target->sid()));
  st->bind("SERIAL#", Value::integer(target->serial()));
  st->execute();
  EXPECT_EQ(scalar(*target, "select value from v$parameter where name = 'sql_trace'"), "TRUE");
  // An unknown pair is an error; so is a caller without EXECUTE on the package.
  st->bind("SID", Value::integer(999));
  EXPECT_THROW(st->execute(), osim::OraError);
  auto plain = logon("NOSYS", "NOSYS");
  try {
    auto p = plain->prepare(block);
    p->bind("SID", Value::integer(target->sid()));
    p->bind("SERIAL#", Value::integer(target->serial()));
    p->execute();
    ADD_FAILURE() << "ran without EXECUTE on SYS.DBMS_SYSTEM";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 6550);
    EXPECT_NE(std::string(e.what()).find("PLS-00201: identifier 'SYS.DBMS_SYSTEM' must be declared"),
              std::string::npos);
  }
}

TEST_F(EngineTest, SleepIsBrokenByBreak) {
  auto s = sys();
  int code = 0;
  auto start = std::chrono::steady_clock::now();
  std::thread t([&] { code = errorOf(*s, "begin dbms_lock.sleep(30); end;"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s->breakCall();
  t.join();
  EXPECT_EQ(code, 1013);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(scalar(*s, "select 'x' from dual"), "x");
}

TEST_F(EngineTest, SlowFaultRunsUntilBroken) {
  auto s = sys();
  osim::setFault("slow");
  int code = 0;
  std::thread t([&] { code = errorOf(*s, "select 'x' from dual"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s->breakCall();
  t.join();
  osim::setFault("");
  EXPECT_EQ(code, 1013);
  EXPECT_EQ(scalar(*s, "select 'x' from dual"), "x");
}

}  // namespace

namespace {

int warningOf(osim::Session& s, const std::string& sql) {
  auto st = s.prepare(sql);
  st->execute();
  return st->warningCode();
}

TEST_F(EngineTest, StoredUnitsKeepSourceErrorsAndStatus) {
  makeUser("dev", "CONNECT, RESOURCE");
  auto s = logon("DEV", "DEV");
  run(*s, "create table items (id number)");
  EXPECT_EQ(warningOf(*s, "create or replace procedure count_items(n out number) is\nbegin\n"
                          "  select count(*) into n from items;\nend;"), 0);
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'COUNT_ITEMS'"), "VALID");
  auto src = run(*s, "select line, text from user_source where name = 'COUNT_ITEMS' order by line");
  ASSERT_EQ(src.size(), 4u);
  EXPECT_EQ(text(src[0][1]), "procedure count_items(n out number) is\n");
  EXPECT_EQ(scalar(*s, "select referenced_name from user_dependencies where name = 'COUNT_ITEMS'"), "ITEMS");

  // Dropping the table it reads invalidates it; compiling then reports the error.
  run(*s, "drop table items");
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'COUNT_ITEMS'"), "INVALID");
  EXPECT_EQ(warningOf(*s, "alter procedure dev.count_items compile"), 24344);
  auto errs = run(*s, "select line, position, text from user_errors where name = 'COUNT_ITEMS' order by sequence");
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_EQ(text(errs[0][0]) + "/" + text(errs[0][1]) + " " + text(errs[0][2]), "3/3 PL/SQL: SQL Statement ignored");
  EXPECT_EQ(text(errs[1][0]) + "/" + text(errs[1][1]) + " " + text(errs[1][2]),
            "3/31 PL/SQL: ORA-00942: table or view does not exist");
  run(*s, "create table items (id number)");
  EXPECT_EQ(warningOf(*s, "alter procedure count_items compile"), 0);
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'COUNT_ITEMS'"), "VALID");
  EXPECT_EQ(scalar(*s, "select count(*) from user_errors"), "0");

  // A syntax error creates the unit INVALID with the error's line.
  EXPECT_EQ(warningOf(*s, "create procedure broken is\nbegin\n  x := ;\nend;"), 24344);
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'BROKEN'"), "INVALID");
  EXPECT_EQ(scalar(*s, "select line from user_errors where name = 'BROKEN'"), "3");
  // Names that do not resolve are compilation errors too.
  struct Case { const char* body; const char* error; } cases[] = {
      {"x := 1;", "PLS-00201: identifier 'X' must be declared"},
      {"select nothing_here into v from dual;", "ORA-00904"},
      {"select 1 into w from dual;", "PLS-00201: identifier 'W' must be declared"},
  };
  for (const auto& c : cases) {
    std::string sql = std::string("create or replace procedure semantic is v number; begin ") + c.body + " end;";
    EXPECT_EQ(warningOf(*s, sql), 24344) << c.body;
    EXPECT_NE(scalar(*s, "select text from user_errors where name = 'SEMANTIC' and text not like '%ignored'").find(c.error),
              std::string::npos)
        << c.body;
  }
  EXPECT_EQ(warningOf(*s, "create or replace procedure semantic is v number; begin v := 1; end;"), 0);
  EXPECT_EQ(errorOf(*s, "alter procedure nosuch compile"), 4043);
  EXPECT_EQ(errorOf(*s, "create procedure broken is begin null; end;"), 955);
  run(*s, "drop procedure broken");
  EXPECT_EQ(scalar(*s, "select count(*) from user_objects where object_name = 'BROKEN'"), "0");
}

}  // namespace

namespace {

TEST_F(EngineTest, StoredUnitsRunFromBlocksAndQueries) {
  makeUser("lib", "CONNECT, RESOURCE");
  makeUser("usr", "CONNECT");
  auto s = logon("LIB", "LIB");
  run(*s, "create table log_t (msg varchar2(30))");
  run(*s, "create procedure add_log(m in varchar2, n out number) is\nbegin\n"
          "  insert into log_t values (m);\n  select count(*) into n from log_t;\nend;");
  run(*s, "create function twice(x number) return number is\nbegin\n  return x * 2;\nend;");
  run(*s, "create package tools is procedure bump(x in out number); function tag return varchar2; end;");
  run(*s, "create package body tools is\n  procedure bump(x in out number) is begin x := x + 1; end;\n"
          "  function tag return varchar2 is begin return 'T'; end;\nend;");
  auto st = s->prepare("begin add_log('one', :n); add_log('two', :n); tools.bump(:n); :t := twice(:n) || tools.tag; end;");
  st->bind("N", osim::Value());
  st->bind("T", osim::Value());
  st->execute();
  EXPECT_EQ(text(st->boundValue("N")), "3");
  EXPECT_EQ(text(st->boundValue("T")), "6T");
  EXPECT_EQ(scalar(*s, "select twice(21) from dual"), "42");
  // Another user needs EXECUTE.
  auto u = logon("USR", "USR");
  EXPECT_EQ(errorOf(*u, "begin lib.tools.bump(:x); end;", {{"X", osim::Value::integer(1)}}), 6550);
  run(*s, "grant execute on tools to usr");
  auto call = u->prepare("begin lib.tools.bump(:x); end;");
  call->bind("X", osim::Value::integer(1));
  call->execute();
  EXPECT_EQ(text(call->boundValue("X")), "2");
  // An invalid unit is compiled again when it is called: it runs once its table is back.
  run(*s, "drop table log_t");
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'ADD_LOG'"), "INVALID");
  EXPECT_EQ(errorOf(*s, "begin add_log('x', :n); end;", {{"N", osim::Value()}}), 6550);
  run(*s, "create table log_t (msg varchar2(30))");
  EXPECT_EQ(errorOf(*s, "begin add_log('x', :n); end;", {{"N", osim::Value()}}), 0);
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'ADD_LOG'"), "VALID");
}

}  // namespace

namespace {

TEST_F(EngineTest, TriggersAreDescribedAndSwitched) {
  auto s = sys();
  run(*s, "create table audited (n number)");
  run(*s, "create or replace trigger audited_bi before insert or update on audited for each row\n"
          "when (new.n > 0)\nbegin\n  null;\nend;");
  auto rows = run(*s, "select trigger_type, triggering_event, table_name, status, when_clause, trigger_body "
                      "from user_triggers where trigger_name = 'AUDITED_BI'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text(rows[0][0]), "BEFORE EACH ROW");
  EXPECT_EQ(text(rows[0][1]), "INSERT OR UPDATE");
  EXPECT_EQ(text(rows[0][2]), "AUDITED");
  EXPECT_EQ(text(rows[0][3]), "ENABLED");
  EXPECT_EQ(text(rows[0][4]), "new.n > 0");
  // Named with its owner: the WHEN clause is read past the prefix the source leaves out.
  const std::string me = scalar(*s, "select user from dual");
  run(*s, "create or replace trigger " + me + ".audited_bi before insert or update on " + me +
              ".audited for each row\nwhen (new.n > 0)\nbegin\n  null;\nend;");
  EXPECT_EQ(scalar(*s, "select when_clause from user_triggers where trigger_name = 'AUDITED_BI'"), "new.n > 0");
  // A syntax error of the body is placed in the body's own lines.
  run(*s, "create or replace trigger audited_bx\n before insert\n on audited\n for each row\n"
          "begin\n  null\nend;");
  EXPECT_EQ(scalar(*s, "select line || ',' || position from user_errors where name = 'AUDITED_BX'"), "3,1");
  run(*s, "drop trigger audited_bx");
  EXPECT_EQ(text(rows[0][5]).rfind("begin", 0), 0u);
  // :NEW and :OLD in a body are no binds of the CREATE statement.
  run(*s, "create or replace trigger audited_bu before update on audited for each row\n"
          "begin\n  if :new.n < 0 then raise_application_error(-20001, 'negative'); end if;\n  :new.n := :old.n;\nend;");
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'AUDITED_BU'"), "VALID");
  run(*s, "alter trigger audited_bi disable");
  EXPECT_EQ(scalar(*s, "select status from all_triggers where trigger_name = 'AUDITED_BI'"), "DISABLED");
  run(*s, "alter table audited enable all triggers");
  EXPECT_EQ(scalar(*s, "select status from all_triggers where trigger_name = 'AUDITED_BI'"), "ENABLED");
  EXPECT_EQ(errorOf(*s, "alter trigger nosuch enable"), 4080);
  run(*s, "drop trigger audited_bi");
  EXPECT_EQ(scalar(*s, "select count(*) from all_triggers where trigger_name = 'AUDITED_BI'"), "0");
  // Views of the list without content yet still answer, with their columns.
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_snapshots"), "0");
}

}  // namespace

namespace {

TEST_F(EngineTest, AllTriggersShowsTriggersOthersPutOnTheUsersTables) {
  makeUser("tabown", "CONNECT, RESOURCE");
  makeUser("watcher", "CONNECT, RESOURCE");
  auto sysS = sys();
  run(*sysS, "grant create any trigger to watcher");
  auto owner = logon("TABOWN", "TABOWN");
  run(*owner, "create table watched (n number)");
  auto w = logon("WATCHER", "WATCHER");
  run(*w, "create or replace trigger watch_it after insert on tabown.watched\nbegin\n  null;\nend;");
  EXPECT_EQ(scalar(*owner, "select owner || '.' || trigger_name || ' ' || table_owner from all_triggers"),
            "WATCHER.WATCH_IT TABOWN");
  EXPECT_EQ(scalar(*owner, "select count(*) from user_triggers"), "0");
  makeUser("other", "CONNECT");
  auto other = logon("OTHER", "OTHER");
  EXPECT_EQ(scalar(*other, "select count(*) from all_triggers where trigger_name = 'WATCH_IT'"), "0");
}

TEST_F(EngineTest, TriggersFireOnDml) {
  auto s = sys();
  run(*s, "create table acc (id number, bal number, note varchar2(20))");
  run(*s, "create table acc_log (msg varchar2(40))");
  run(*s, "create trigger acc_check before insert or update on acc for each row\n"
          "when (new.bal < 0)\nbegin\n  raise_application_error(-20001, 'negative balance');\nend;");
  run(*s, "create trigger acc_note before update on acc for each row\n"
          "begin\n  :new.note := 'was ' || :old.bal;\nend;");
  run(*s, "create trigger acc_audit after insert or delete on acc for each row\n"
          "begin\n  if :new.id is not null then insert into acc_log values ('ins ' || :new.id);\n"
          "  else insert into acc_log values ('del ' || :old.id); end if;\nend;");
  run(*s, "create trigger acc_stmt after update on acc\nbegin\n  insert into acc_log values ('update done');\nend;");
  run(*s, "insert into acc values (1, 10, null)");
  EXPECT_EQ(errorOf(*s, "insert into acc values (2, -5, null)"), 20001);
  EXPECT_EQ(scalar(*s, "select count(*) from acc"), "1");  // the failed statement left nothing
  run(*s, "update acc set bal = 20 where id = 1");
  EXPECT_EQ(scalar(*s, "select note from acc where id = 1"), "was 10");
  run(*s, "delete from acc where id = 1");
  auto log = run(*s, "select msg from acc_log order by msg");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(text(log[0][0]), "del 1");
  EXPECT_EQ(text(log[1][0]), "ins 1");
  EXPECT_EQ(text(log[2][0]), "update done");
  // UPDATE OF fires only when one of its columns is set.
  run(*s, "create trigger acc_bal after update of bal on acc for each row\nbegin\n  insert into acc_log values ('bal');\nend;");
  run(*s, "insert into acc values (5, 1, null)");
  run(*s, "update acc set note = 'n' where id = 5");
  EXPECT_EQ(scalar(*s, "select count(*) from acc_log where msg = 'bal'"), "0");
  run(*s, "update acc set bal = 2 where id = 5");
  EXPECT_EQ(scalar(*s, "select count(*) from acc_log where msg = 'bal'"), "1");
  // A disabled trigger stays silent.
  run(*s, "alter trigger acc_check disable");
  EXPECT_EQ(errorOf(*s, "insert into acc values (3, -1, null)"), 0);
}

}  // namespace

namespace {

TEST_F(EngineTest, ExplicitCursorsAndTheirAttributes) {
  auto s = sys();
  run(*s, "create table cur_t (n number, w varchar2(5))");
  for (int i = 1; i <= 4; ++i) run(*s, "insert into cur_t values (" + std::to_string(i) + ", 'w" + std::to_string(i) + "')");
  const char* block =
      "declare\n"
      "  cursor c(lo number) is select n, w from cur_t where n >= lo order by n;\n"
      "  r c%rowtype;\n"
      "  total number := 0;\n"
      "  last varchar2(5);\n"
      "  fetched number;\n"
      "begin\n"
      "  open c(2);\n"
      "  loop\n"
      "    fetch c into r;\n"
      "    exit when c%notfound;\n"
      "    total := total + r.n;\n"
      "    last := r.w;\n"
      "  end loop;\n"
      "  fetched := c%rowcount;\n"
      "  :res := total || ' ' || last || ' ' || fetched;\n"
      "  close c;\n"
      "  update cur_t set w = 'x' where n > 2;\n"
      "  :res := :res || ' ' || sql%rowcount;\n"
      "end;";
  auto st = s->prepare(block);
  st->bind("RES", Value());
  st->execute();
  EXPECT_EQ(text(st->boundValue("RES")), "9 w4 3 2");
  EXPECT_EQ(errorOf(*s, "declare cursor c is select 1 from dual; v number; begin fetch c into v; end;"), 1001);
}

}  // namespace
