// Sessions against the simulated server.
#include "SimFixture.h"

#include <sys/resource.h>

#include "OracleDataSet.h"
#include "OracleError.h"
#include "OracleQuery.h"

using Session = TOracleSession;

TEST_F(SimTest, LogOnSplitsOnlyTheUserField) {
  Session s;
  s.setLogonUsername("scott/tiger@" + QString::fromStdString(db->alias()));
  s.setLogonPassword("ignored");
  s.LogOn();
  EXPECT_TRUE(s.Connected());
  EXPECT_EQ(s.LogonUsername(), "scott");
  EXPECT_EQ(s.LogonPassword(), "tiger");
  EXPECT_EQ(s.LogonDatabase(), "SIMDB");
  EXPECT_TRUE(s.ServerVersionText().toUpper().contains("ORACLE8"));
  s.LogOff();
  EXPECT_FALSE(s.Connected());

  // A password with "@" typed in its own field is used as typed.
  Session t;
  t.setLogonUsername("scott");
  t.setLogonPassword("ti@ger");
  try {
    t.LogOn();
    ADD_FAILURE() << "logged on with a wrong password";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode(), 1017);
    EXPECT_TRUE(e.Message().startsWith("ORA-01017"));
  }
  EXPECT_FALSE(t.Connected());
  EXPECT_EQ(t.LogonPassword(), "ti@ger");
  EXPECT_EQ(t.LogonDatabase(), "");
}

TEST_F(SimTest, LogonOutcomes) {
  // Expiring soon: the logon succeeds and keeps the warning.
  auto soon = logon("tempcon", "tempcon");
  EXPECT_TRUE(soon->Connected());
  EXPECT_TRUE(soon->PendingWarning().startsWith("ORA-28002")) << soon->PendingWarning().toStdString();
  EXPECT_FALSE(soon->TakePendingWarning().isEmpty());
  EXPECT_TRUE(soon->PendingWarning().isEmpty());

  struct Case {
    QString user, password, database;
    int code;
  } cases[] = {{"newhire", "welcome", "", 28001},
               {"scott", "wrong", "", 1017},
               {"scott", "tiger", "NOSUCHALIAS", 12154}};
  for (const Case& c : cases) {
    try {
      logon(c.user, c.password, c.database);
      ADD_FAILURE() << c.user.toStdString();
    } catch (const EOracleError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << e.Message().toStdString();
    }
  }
}

TEST_F(SimTest, ExpiredPasswordIsChangedWithoutASession) {
  Session s;
  s.setLogonUsername("newhire");
  s.setLogonPassword("welcome");
  EXPECT_THROW(s.LogOn(), EOracleError);
  s.ChangePassword("fresh1");
  EXPECT_EQ(s.LogonPassword(), "fresh1");
  s.LogOn();
  EXPECT_TRUE(s.Connected());
  EXPECT_EQ(scalar(s, "select user from dual"), "NEWHIRE");
  // And on a live session, with a wrong old password refused.
  s.setLogonPassword("not-the-old-one");
  EXPECT_THROW(s.ChangePassword("fresh2"), EOracleError);
}

TEST_F(SimTest, CheckConnectionRules) {
  auto keep = logon("system", "manager");  // holds the database open while faults come and go
  auto s = logon("scott", "tiger");
  EXPECT_EQ(s->CheckConnection(false), ConnectionOk);
  setFault("error:1000");
  EXPECT_EQ(s->CheckConnection(false), ConnectionOk);
  EXPECT_TRUE(s->Connected());
  setFault("");
  setFault("server-gone");
  EXPECT_EQ(s->CheckConnection(false), ConnectionLost);
  EXPECT_FALSE(s->Connected());
  setFault("");
  s->LogOn();
  setFault("error:3113");  // one failing statement: the reconnect works
  EXPECT_EQ(s->CheckConnection(true), ConnectionReestablished);
  EXPECT_TRUE(s->Connected());
  setFault("server-gone");  // the reconnect fails as well
  EXPECT_EQ(s->CheckConnection(true), ConnectionLost);
  EXPECT_FALSE(s->Connected());
}

TEST_F(SimTest, InTransactionFollowsUncommittedWork) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table tx_probe (n number)");
  EXPECT_FALSE(s->InTransaction());
  exec(*s, "insert into tx_probe values (1)");
  EXPECT_TRUE(s->InTransaction());
  s->Rollback();
  EXPECT_FALSE(s->InTransaction());
  exec(*s, "insert into tx_probe values (2)");
  s->Commit();
  EXPECT_FALSE(s->InTransaction());
  EXPECT_EQ(scalar(*s, "select count(*) from tx_probe"), "1");
  Session off;
  EXPECT_FALSE(off.InTransaction());
}

TEST_F(SimTest, LogOffClosesAttachedStatementsAndMissingSessionsAreNamed) {
  auto s = logon("scott", "tiger");
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("select ename from emp");
  q.Execute();
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select * from emp");
  ds.Open();
  ASSERT_FALSE(q.Eof());
  ASSERT_TRUE(ds.Active());
  s->LogOff();
  EXPECT_TRUE(q.Eof());
  EXPECT_FALSE(ds.Active());
  try {
    q.Execute();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Not logged on");
  }
  s.reset();  // destroying the session detaches what still points at it
  EXPECT_EQ(q.Session(), nullptr);
  EXPECT_EQ(ds.Session(), nullptr);
  try {
    q.Execute();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Session undefined");
  }
}

TEST_F(SimTest, LogOffCommitsUnlessToldToRollBack) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table kept (n number)");
  exec(*s, "insert into kept values (1)");
  s->LogOff();  // ending a session commits, as a server does
  s->setRollbackOnDisconnect(true);
  s->LogOn();
  EXPECT_EQ(scalar(*s, "select count(*) from kept"), "1");
  exec(*s, "insert into kept values (2)");
  s->LogOff();
  s->LogOn();
  EXPECT_EQ(scalar(*s, "select count(*) from kept"), "1");
}

TEST_F(SimTest, Oracle7ServerIsServedWithTheSameCalls) {
  qmtest::SimDb seven(true);  // now the default database
  auto s = logon("scott", "tiger");
  EXPECT_FALSE(s->ServerVersionText().toUpper().contains("ORACLE8"));
  EXPECT_EQ(scalar(*s, "select ename from emp where empno = 7839"), "KING");
  EXPECT_EQ(s->CheckConnection(false), ConnectionOk);
}

TEST_F(SimTest, AdministrativeLogonNeedsThePrivilege) {
  Session s;
  s.setLogonUsername("scott/tiger");
  s.setConnectAs(caSYSDBA);
  try {
    s.LogOn();
    ADD_FAILURE();
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode(), 1031);
  }
  s.setLogonUsername("sys");
  s.setLogonPassword("change_on_install");
  s.LogOn();
  EXPECT_EQ(scalar(s, "select user from dual"), "SYS");
}

// A core dump would hold the open sessions' passwords: none while a session is open.
TEST_F(SimTest, NoCoreDumpWhileASessionIsOpen) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
  rlimit allowed = before;
  allowed.rlim_cur = before.rlim_max == RLIM_INFINITY ? RLIM_INFINITY : before.rlim_max;
  if (allowed.rlim_cur == 0) GTEST_SKIP() << "core dumps are off for this process already";
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &allowed), 0);
  auto coreLimit = [] {
    rlimit r{};
    getrlimit(RLIMIT_CORE, &r);
    return r.rlim_cur;
  };
  {
    auto a = logon("scott", "tiger");
    EXPECT_EQ(coreLimit(), rlim_t(0));
    auto b = logon("clerk", "clerk");
    a->LogOff();
    EXPECT_EQ(coreLimit(), rlim_t(0));
    b->LogOff();
    EXPECT_EQ(coreLimit(), allowed.rlim_cur);
    a->LogOn();
    EXPECT_EQ(coreLimit(), rlim_t(0));
  }
  EXPECT_EQ(coreLimit(), allowed.rlim_cur);
  setrlimit(RLIMIT_CORE, &before);
}
