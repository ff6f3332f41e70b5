// Logon outcomes, session identity, kill and faults through the engine interface.
#include "EngineFixture.h"

#include <cstdlib>
#include <unistd.h>

using namespace osimtest;
using osim::ConnectMode;

TEST_F(EngineTest, LogonOutcomes) {
  {
    auto s = sys();
    run(*s, "CREATE USER plain IDENTIFIED BY plain");
    run(*s, "GRANT CREATE SESSION TO plain");
    run(*s, "CREATE USER nosession IDENTIFIED BY nosession");
    run(*s, "CREATE USER gone IDENTIFIED BY gone PASSWORD EXPIRE");
    run(*s, "GRANT CONNECT TO gone");
    run(*s, "CREATE USER ops$tester IDENTIFIED EXTERNALLY");
    run(*s, "GRANT CONNECT TO ops$tester");
    run(*s, "CREATE USER shut IDENTIFIED BY shut ACCOUNT LOCK");
    run(*s, "GRANT CONNECT TO shut");
    s->end();
  }
  struct Case { const char* user; const char* password; ConnectMode mode; int code; } cases[] = {
      {"SYSTEM", "MANAGER", ConnectMode::Normal, 0},
      {"system", "manager", ConnectMode::Normal, 0},  // case does not matter
      {"SYSTEM", "WRONG", ConnectMode::Normal, 1017},
      {"NOBODY", "X", ConnectMode::Normal, 1017},
      {"PLAIN", "PLAIN", ConnectMode::Normal, 0},
      {"NOSESSION", "NOSESSION", ConnectMode::Normal, 1045},
      {"GONE", "GONE", ConnectMode::Normal, 28001},
      {"SHUT", "SHUT", ConnectMode::Normal, 28000},
      {"SYS", "CHANGE_ON_INSTALL", ConnectMode::SysDba, 0},
      {"PLAIN", "PLAIN", ConnectMode::SysDba, 1031},
      {"SYSTEM", "MANAGER", ConnectMode::SysOper, 1031},
  };
  {
    // External credentials: no user and no password, the OS user names the account.
    osim::LogonInfo info;
    info.osUser = "tester";
    auto s = db_->logon(info);
    EXPECT_EQ(s->user(), "OPS$TESTER");
  }
  for (const auto& c : cases) {
    int code = 0;
    try {
      auto s = logon(c.user, c.password, c.mode);
      if (c.mode == ConnectMode::SysDba) {
        EXPECT_EQ(s->user(), "SYS");
      }
      s->end();
    } catch (const osim::OraError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.code) << c.user;
  }
}

TEST_F(EngineTest, PasswordChangeOpensAnExpiredAccount) {
  {
    auto s = sys();
    run(*s, "CREATE USER newbie IDENTIFIED BY first PASSWORD EXPIRE");
    run(*s, "GRANT CONNECT TO newbie");
  }
  EXPECT_THROW(logon("NEWBIE", "FIRST"), osim::OraError);
  try {
    db_->changePassword("NEWBIE", "WRONG", "SECOND");
    ADD_FAILURE() << "wrong old password accepted";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 28008);
  }
  db_->changePassword("newbie", "first", "second");
  auto s = logon("NEWBIE", "SECOND");
  EXPECT_EQ(s->user(), "NEWBIE");
  EXPECT_THROW(logon("NEWBIE", "FIRST"), osim::OraError);
}

TEST_F(EngineTest, SessionsGetDistinctIdentities) {
  auto a = sys();
  auto b = sys();
  EXPECT_NE(a->sid(), b->sid());
  EXPECT_GT(a->sid(), 6);  // the background processes come first
  int sidB = b->sid();
  b->end();
  auto c = sys();
  EXPECT_EQ(c->sid(), sidB);       // the slot is reused...
  EXPECT_NE(c->serial(), 0);
}

TEST_F(EngineTest, KillSessionAndItsErrors) {
  makeUser("victim", "CONNECT");
  auto killer = sys();
  auto victim = logon("VICTIM", "VICTIM");
  const std::string pair = std::to_string(victim->sid()) + "," + std::to_string(victim->serial());
  EXPECT_EQ(errorOf(*killer, "ALTER SYSTEM KILL SESSION '" + pair + "'"), 0);
  EXPECT_EQ(errorOf(*victim, "CREATE TABLE x (a NUMBER)"), 28);
  EXPECT_EQ(errorOf(*victim, "CREATE TABLE x (a NUMBER)"), 1012);
  // Once the victim saw its fate the session is gone.
  EXPECT_EQ(errorOf(*killer, "ALTER SYSTEM KILL SESSION '" + pair + "'"), 30);
  const std::string self = std::to_string(killer->sid()) + "," + std::to_string(killer->serial());
  EXPECT_EQ(errorOf(*killer, "ALTER SYSTEM KILL SESSION '" + self + "'"), 27);
  EXPECT_EQ(errorOf(*killer, "ALTER SYSTEM KILL SESSION ','"), 26);
  // Without ALTER SYSTEM.
  auto plain = logon("VICTIM", "VICTIM");
  EXPECT_EQ(errorOf(*plain, "ALTER SYSTEM KILL SESSION '" + self + "'"), 1031);
}

TEST_F(EngineTest, ServerGoneThenNotConnected) {
  auto s = sys();
  osim::setFault("server-gone");
  EXPECT_EQ(errorOf(*s, "CREATE TABLE x (a NUMBER)"), 3113);
  EXPECT_EQ(errorOf(*s, "CREATE TABLE x (a NUMBER)"), 3114);
  EXPECT_THROW(sys(), osim::OraError);
  osim::setFault("");
  auto again = sys();
  EXPECT_EQ(errorOf(*again, "CREATE TABLE x (a NUMBER)"), 0);
}

TEST_F(EngineTest, ChosenErrorHitsOnlyTheNextStatement) {
  auto s = sys();
  osim::setFault("error:1000");
  EXPECT_EQ(errorOf(*s, "CREATE TABLE x (a NUMBER)"), 1000);
  EXPECT_EQ(errorOf(*s, "CREATE TABLE y (a NUMBER)"), 0);
  const std::string longText(1500, 'z');
  osim::setFault("error:20999:" + longText);
  try {
    run(*s, "select 'x' from dual");
    ADD_FAILURE() << "no fault";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 20999);
    EXPECT_EQ(std::string(e.what()), "ORA-20999: " + longText);
  }
}

TEST_F(EngineTest, MissingPrivilegesAreErrors) {
  makeUser("owner2", "CONNECT, RESOURCE");
  makeUser("other2", "CREATE SESSION");
  auto o = logon("OWNER2", "OWNER2");
  run(*o, "create table things (n number)");
  run(*o, "grant select on things to other2");
  auto x = logon("OTHER2", "OTHER2");
  EXPECT_EQ(errorOf(*x, "select count(*) from owner2.things"), 0);
  EXPECT_EQ(errorOf(*x, "insert into owner2.things values (1)"), 1031);
  EXPECT_EQ(errorOf(*x, "alter session set sql_trace = true"), 1031);
  EXPECT_EQ(errorOf(*x, "create table mine (n number)"), 1031);
  EXPECT_EQ(errorOf(*x, "create user third identified by third"), 1031);
  run(*o, "grant insert on things to other2");
  EXPECT_EQ(errorOf(*x, "insert into owner2.things values (1)"), 0);
  EXPECT_EQ(errorOf(*x, "update owner2.things set n = 2"), 1031);
}

TEST_F(EngineTest, QueryDualAndACreatedTable) {
  auto s = sys();
  EXPECT_EQ(scalar(*s, "select 'x' from dual"), "x");
  run(*s, "create table t1 (id number(5) not null, name varchar2(20), born date)");
  run(*s, "insert into t1 values (1, 'one', sysdate)");
  run(*s, "insert into t1 (id, name) values (:id, :name)",
      {{"ID", osim::Value::integer(2)}, {"NAME", osim::Value::text("two")}});
  s->commit();
  auto other = sys();
  auto rows = run(*other, "select id, name from t1 order by id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(text(rows[0][1]), "one");
  EXPECT_EQ(text(rows[1][1]), "two");
}

TEST_F(EngineTest, ProfileLifeTimeMovesTheAccountIntoGrace) {
  {
    auto s = sys();
    run(*s, "CREATE PROFILE short_life LIMIT PASSWORD_LIFE_TIME 1/86400 PASSWORD_GRACE_TIME 7");
    run(*s, "CREATE USER tempcon IDENTIFIED BY tempcon PROFILE short_life");
    run(*s, "GRANT CONNECT TO tempcon");
  }
  // A day later the password has outlived its profile: grace time, then expired.
  setenv("ORACLESIM_SYSDATE", "2099-01-01 10:00:00", 1);
  EXPECT_EQ(logon("TEMPCON", "TEMPCON")->logonWarning(), "ORA-28002: the password will expire within 7 days");
  setenv("ORACLESIM_SYSDATE", "2099-01-05 10:00:00", 1);
  EXPECT_EQ(logon("TEMPCON", "TEMPCON")->logonWarning(), "ORA-28002: the password will expire within 3 days");
  setenv("ORACLESIM_SYSDATE", "2099-01-09 10:00:00", 1);
  int code = 0;
  try {
    logon("TEMPCON", "TEMPCON");
  } catch (const osim::OraError& e) {
    code = e.code;
  }
  unsetenv("ORACLESIM_SYSDATE");
  EXPECT_EQ(code, 28001);
}

TEST_F(EngineTest, SequencesCountPerSession) {
  auto s = sys();
  run(*s, "create sequence seq1 start with 10 increment by 5");
  EXPECT_EQ(errorOf(*s, "select seq1.currval from dual"), 8002);
  EXPECT_EQ(scalar(*s, "select seq1.nextval from dual"), "10");
  EXPECT_EQ(scalar(*s, "select seq1.nextval from dual"), "15");
  EXPECT_EQ(scalar(*s, "select seq1.currval from dual"), "15");
  run(*s, "create table seqt (n number)");
  run(*s, "insert into seqt values (seq1.nextval)");
  EXPECT_EQ(scalar(*s, "select n from seqt"), "20");
  auto other = sys();
  EXPECT_EQ(scalar(*other, "select seq1.nextval from dual"), "25");
  EXPECT_EQ(errorOf(*s, "select nosuch.nextval from dual"), 2289);
}

TEST_F(EngineTest, AnotherSchemasViewRunsWithItsOwnersNames) {
  makeUser("vowner", "CONNECT, RESOURCE");
  makeUser("vreader", "CREATE SESSION");
  makeUser("vany", "CONNECT, RESOURCE, SELECT ANY TABLE");
  auto o = logon("VOWNER", "VOWNER");
  run(*o, "create table base (n number)");
  run(*o, "insert into base values (7)");
  run(*o, "commit");
  run(*o, "create view base_v as select n * 2 as twice from base");
  // Unqualified names in the view resolve in its owner's schema, not the reader's.
  auto any = logon("VANY", "VANY");
  run(*any, "create table base (n number)");
  EXPECT_EQ(scalar(*any, "select twice from vowner.base_v"), "14");
  auto r = logon("VREADER", "VREADER");
  EXPECT_EQ(errorOf(*r, "select * from vowner.base_v"), 942);
  run(*o, "grant select on base_v to vreader");
  // A grant on the view alone is enough: the base table is read with the owner's rights.
  EXPECT_EQ(scalar(*r, "select twice from vowner.base_v"), "14");
  EXPECT_EQ(errorOf(*r, "select * from vowner.base"), 942);
}

TEST_F(EngineTest, DropAnyProcedureCoversFunctionsAndPackages) {
  makeUser("uowner", "CONNECT, RESOURCE");
  makeUser("udropper", "CREATE SESSION, DROP ANY PROCEDURE");
  makeUser("unone", "CREATE SESSION");
  auto o = logon("UOWNER", "UOWNER");
  run(*o, "create procedure p1 as begin null; end;");
  run(*o, "create function f1 return number as begin return 1; end;");
  run(*o, "create package k1 as procedure x; end;");
  run(*o, "create package body k1 as procedure x is begin null; end; end;");
  auto none = logon("UNONE", "UNONE");
  auto d = logon("UDROPPER", "UDROPPER");
  for (const char* what : {"package body uowner.k1", "procedure uowner.p1", "function uowner.f1", "package uowner.k1"}) {
    EXPECT_EQ(errorOf(*none, std::string("drop ") + what), 1031) << what;
    EXPECT_EQ(errorOf(*d, std::string("drop ") + what), 0) << what;
  }
  EXPECT_EQ(scalar(*o, "select count(*) from user_objects"), "0");
}

// A fault text that cannot be read is refused, and the fault set before stays.
TEST_F(EngineTest, FaultTextsThatCannotBeReadAreRefused) {
  for (const char* bad : {"error:abc", "error:", "error:0", "error:-5", "error:12x", "slowly", "server gone"})
    EXPECT_FALSE(osim::setFault(bad)) << bad;
  auto s = sys();
  ASSERT_TRUE(osim::setFault("error:942"));
  EXPECT_FALSE(osim::setFault("error:abc"));
  EXPECT_EQ(errorOf(*s, "select 1 from dual"), 942);
  EXPECT_EQ(errorOf(*s, "select 1 from dual"), 0);
  for (const char* good : {"error:1000:a message of its own", "slow", "server-gone", ""})
    EXPECT_TRUE(osim::setFault(good)) << good;
}

namespace {

// OSUSER, MACHINE and TERMINAL are the client's own (here the test process is the client).
TEST_F(EngineTest, SessionShowsTheClientsOwnUserMachineAndTerminal) {
  auto s = sys();
  const char* tty = isatty(0) ? ttyname(0) : nullptr;
  std::string terminal = tty ? std::string(tty) : "UNKNOWN";
  if (terminal.rfind("/dev/", 0) == 0) terminal = terminal.substr(5);
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  const char* user = std::getenv("USER");
  auto row = run(*s, "select osuser, machine, terminal, userenv('TERMINAL') from v$session where audsid = userenv('SESSIONID')");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(text(row[0][0]), user && *user ? user : "oracle");
  EXPECT_EQ(text(row[0][1]), host);
  EXPECT_EQ(text(row[0][2]), terminal);
  EXPECT_EQ(text(row[0][3]), terminal);
}

}  // namespace
