// Stopping statements and losing the connection, through the client library: a break or a kill
// stops even a statement busy inside one long step of the server, a fetch after a kill or a
// lost server fails, and the session can log on again afterwards.
#include "SimFixture.h"

#include "OracleError.h"
#include "OracleQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

// Statements that run for many seconds inside the server, most of it in one step: a join of
// 14^7 rows counted, and a sort of 14^6 rows before the first comes back.
const char* const kLongStatements[] = {
    "select count(*) from emp a, emp b, emp c, emp d, emp e, emp f, emp g "
    "where a.sal + b.sal + c.sal + d.sal + e.sal + f.sal + g.sal > 0",
    "select a.ename, b.ename, c.ename from emp a, emp b, emp c, emp d, emp e, emp f "
    "order by a.sal + b.sal + c.sal + d.sal + e.sal + f.sal, 1, 2, 3"};

struct Events {
  QStringList seen;
  QStringList messages;
  void attach(TOracleQuery& q) {
    QObject::connect(&q, &TOracleQuery::OnThreadExecuted, [this](TOracleQuery*) { seen << "executed"; });
    QObject::connect(&q, &TOracleQuery::OnThreadError, [this](TOracleQuery*, int code, const QString& m) {
      seen << "error:" + QString::number(code);
      messages << m;
    });
    QObject::connect(&q, &TOracleQuery::OnThreadFinished, [this](TOracleQuery*) { seen << "finished"; });
  }
  bool waitFinished(int ms) {
    QElapsedTimer t;
    t.start();
    while (!seen.contains("finished") && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return seen.contains("finished");
  }
};

// Lets the calling thread's event loop run for MS milliseconds.
void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int codeOf(const std::function<void()>& f, QString* message = nullptr) {
  try {
    f();
  } catch (const EOracleError& e) {
    if (message) *message = e.Message();
    return e.ErrorCode();
  }
  return 0;
}

}  // namespace

TEST_F(SimTest, BreakStopsAStatementInsideALongStepAndTheCallerStaysFree) {
  auto s = logon("scott", "tiger");
  s->setThreadSafe(true);
  s->LogOn();
  for (const char* sql : kLongStatements) {
    SCOPED_TRACE(sql);
    TOracleQuery q;
    q.setSession(s.get());
    q.Threaded = true;
    Events ev;
    ev.attach(q);
    // The caller's own timer keeps firing while the statement runs and while it is stopped.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    q.setSQL(sql);
    q.Execute();
    spin(500);
    ASSERT_TRUE(q.ThreadRunning()) << "the statement ended before the break";
    // A blocked caller would see its timer fire once at most, however long it was held.
    EXPECT_GE(ticks, 2);
    q.BreakThread();
    // The statement alone would run for minutes: ending at all shows the break reached it
    // inside its step.
    ASSERT_TRUE(ev.waitFinished(5000));
    EXPECT_EQ(ev.seen, QStringList({"error:1013", "finished"}));
    EXPECT_EQ(ev.messages.value(0), "ORA-01013: user requested cancel of current operation");
  }
  // The session goes on.
  EXPECT_EQ(scalar(*s, "select 'x' from dual"), "x");
}

TEST_F(SimTest, AKilledSessionsRunningStatementStopsAndItCanLogOnAgain) {
  auto victim = logon("scott", "tiger");
  victim->setThreadSafe(true);
  victim->LogOn();
  auto dba = logon("system", "manager");
  const QString who = scalar(*dba, "select sid || ',' || serial# from v$session where username = 'SCOTT'");
  TOracleQuery q;
  q.setSession(victim.get());
  q.Threaded = true;
  Events ev;
  ev.attach(q);
  q.setSQL(kLongStatements[0]);
  q.Execute();
  spin(500);
  ASSERT_TRUE(q.ThreadRunning());
  exec(*dba, "alter system kill session '" + who + "'");
  ASSERT_TRUE(ev.waitFinished(5000));
  EXPECT_EQ(ev.seen, QStringList({"error:28", "finished"}));
  EXPECT_EQ(ev.messages.value(0), "ORA-00028: your session has been killed");
  // Its next statement finds it logged off; a new logon works.
  EXPECT_EQ(codeOf([&] { scalar(*victim, "select 'x' from dual"); }), 1012);
  victim->LogOff();
  victim->LogOn();
  EXPECT_EQ(scalar(*victim, "select 'y' from dual"), "y");
}

TEST_F(SimTest, AFetchAfterAKillOrALostServerFails) {
  struct Case {
    const char* loss;
    int first, next;
  };
  for (const Case& c : {Case{"kill", 28, 1012}, Case{"server-gone", 3113, 3114}}) {
    SCOPED_TRACE(c.loss);
    auto s = logon("scott", "tiger");
    auto dba = logon("system", "manager");
    if (QString(c.loss) == "kill") exec(*s, "create table many as select rownum n from all_objects where rownum <= 200");
    TOracleQuery q;
    q.setSession(s.get());
    q.setSQL("select n from many order by n");
    q.Execute();
    ASSERT_FALSE(q.Eof());
    if (QString(c.loss) == "kill")
      exec(*dba, "alter system kill session '" +
                     scalar(*dba, "select sid || ',' || serial# from v$session where username = 'SCOTT'") + "'");
    else
      setFault("server-gone");
    // The rows already in the client's buffer may still be read; the next fetch fails.
    QString message;
    int rows = 1;
    const int code = codeOf(
        [&] {
          for (q.Next(); !q.Eof(); q.Next()) ++rows;
        },
        &message);
    EXPECT_EQ(code, c.first) << message.toStdString();
    EXPECT_LE(rows, 25);
    EXPECT_EQ(codeOf([&] { scalar(*s, "select 'x' from dual"); }), c.next);
    setFault("");
    s->LogOff();
    s->LogOn();
    EXPECT_EQ(scalar(*s, "select count(*) from many"), "200");
  }
}
