// Statements against the simulated server.
#include "SimFixture.h"

#include "ErrorHandler.h"
#include "OracleError.h"
#include "OracleQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

int countRows(TOracleQuery& q) {
  int n = 0;
  for (q.Execute(); !q.Eof(); q.Next()) ++n;
  return n;
}

QString error(const std::function<void()>& f, int* code = nullptr) {
  try {
    f();
  } catch (const EOracleError& e) {
    if (code) *code = e.ErrorCode();
    return e.Message();
  } catch (const EDatabaseError& e) {
    if (code) *code = 0;
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace

TEST_F(SimTest, BatchesOfReadBufferRowsLoseNoRowAtTheBoundaries) {
  auto s = logon("scott", "tiger");
  makeRows(*s, "rows60", 60);
  TOracleQuery q;
  q.setSession(s.get());
  q.DeclareVariable("top", otInteger);
  q.SQL() << "select n, label from rows60 where n <= :top order by n";
  for (int top : {0, 1, 24, 25, 26, 50, 60}) {
    q.SetVariable("top", top);
    EXPECT_EQ(countRows(q), top) << top;
    EXPECT_EQ(q.RowsProcessed(), top);
  }
  // The values arrive in order, typed after the columns.
  q.SetVariable("top", 30);
  q.Execute();
  for (int i = 1; i <= 30; ++i, q.Next()) {
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Field(0), QVariant(qint64(i)));
    EXPECT_EQ(q.FieldAsString("LABEL"), "row " + QString::number(i));
  }
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(error([&] { q.Field(0); }), "You cannot access field data beyond Eof");
}

TEST_F(SimTest, NumberColumnsMapByTheirDigits) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table nums (a number(9), b number(10), c number(5,2), d number)");
  exec(*s, "insert into nums values (123456789, 1234567890, 3.1, 0.5)");
  TOracleQuery q;
  q.setSession(s.get());
  // An 18-digit key keeps every digit the server sends.
  q.setSQL("select a, b, c, d, 123456789012345678 e from nums");
  q.Execute();
  EXPECT_EQ(q.FieldType(0), otInteger);
  EXPECT_EQ(q.Field(0).typeId(), QMetaType::LongLong);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(q.FieldType(i), otFloat) << i;
  EXPECT_EQ(q.Field(1).typeId(), QMetaType::Double);
  EXPECT_EQ(q.FieldAsString(2), "3.1");
  EXPECT_EQ(q.FieldAsString(3), "0.5");
  EXPECT_EQ(q.FieldAsString(4), "123456789012345678");
  EXPECT_EQ(q.FieldAsInteger(2), 3);
  EXPECT_EQ(q.FieldPrecision(2), 5);
  EXPECT_EQ(q.FieldScale(2), 2);

  q.setSQL("select count(*) from dual");
  q.Execute();
  EXPECT_EQ(q.FieldType(0), otFloat);
  EXPECT_EQ(q.FieldAsString(0), "1");
  EXPECT_EQ(q.Field(0), QVariant(1.0));
}

TEST_F(SimTest, NullsDatesAndFieldErrors) {
  auto s = logon("scott", "tiger");
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("select ename, comm, hiredate, to_date('2001-02-03 13:04:05', 'YYYY-MM-DD HH24:MI:SS') t "
           "from emp where comm is null and rownum = 1");
  q.Execute();
  ASSERT_FALSE(q.Eof());
  EXPECT_TRUE(q.FieldIsNull(1));
  EXPECT_EQ(q.FieldAsString(1), "");
  EXPECT_EQ(q.FieldAsInteger(1), 0);
  EXPECT_EQ(q.FieldAsFloat(1), 0.0);
  EXPECT_FALSE(q.Field(1).isValid());
  EXPECT_EQ(q.FieldType(2), otDate);
  EXPECT_EQ(q.FieldAsDate(3), QDateTime(QDate(2001, 2, 3), QTime(13, 4, 5)));
  EXPECT_EQ(q.FieldIndex("t"), 3);
  EXPECT_EQ(q.FieldIndex("nothere"), -1);
  EXPECT_EQ(error([&] { q.Field("NOTHERE"); }), "Field NOTHERE does not exist");
  EXPECT_EQ(error([&] { q.FieldAsString(9); }), "Field 9 does not exist");
  EXPECT_EQ(error([&] { q.FieldAsInteger(0); }), "Cannot convert field ENAME to an Integer");
}

TEST_F(SimTest, VariablesOfEveryTypeGoInAndOut) {
  auto s = logon("scott", "tiger");
  TOracleQuery q;
  q.setSession(s.get());
  q.SQL() << "begin"
          << "  :o_int := :i_int + 1; :o_flt := :i_flt * 2; :o_str := upper(:i_str);"
          << "  :o_date := :i_date; :o_null := null;"
          << "end;";
  for (const char* v : {"i_int", "o_int"}) q.DeclareVariable(v, otInteger);
  for (const char* v : {"i_flt", "o_flt"}) q.DeclareVariable(v, otFloat);
  for (const char* v : {"i_str", "o_str", "o_null"}) q.DeclareVariable(v, otString);
  for (const char* v : {"i_date", "o_date"}) q.DeclareVariable(v, otDate);
  q.SetVariable("i_int", 41);
  q.SetVariable("i_flt", 1.25);
  q.SetVariable("i_str", "it's");
  q.SetVariable("i_date", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
  q.Execute();
  EXPECT_EQ(q.StatementKind(), skPLSQL);
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.GetVariable("o_int").toLongLong(), 42);
  EXPECT_EQ(q.GetVariable("o_flt").toDouble(), 2.5);
  EXPECT_EQ(q.GetVariable("o_str").toString(), "IT'S");
  EXPECT_EQ(q.GetVariable("o_date").toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
  EXPECT_FALSE(q.GetVariable("o_null").isValid());

  // Integers beyond 32 bits go in and come out whole.
  q.SetVariable("i_int", Q_INT64_C(5000000000));
  q.Execute();
  EXPECT_EQ(q.GetVariable("o_int").toLongLong(), Q_INT64_C(5000000001));
}

TEST_F(SimTest, StatementKindsAndRowsProcessed) {
  auto s = logon("scott", "tiger");
  makeRows(*s, "kinds", 5);
  TOracleQuery q;
  q.setSession(s.get());
  struct Case {
    QString sql;
    int kind, rows;
  } cases[] = {{"update kinds set label = 'x' where n > 2", 5, 3},
               {"delete from kinds where n = 1", 9, 1},
               {"insert into kinds (n) values (9)", 3, 1},
               {"commit", 54, 0},
               {"create table kinds2 (x number)", 1, 0}};
  for (const Case& c : cases) {
    q.DeleteVariables();
    q.setSQL(c.sql);
    q.Execute();
    EXPECT_EQ(q.StatementKind(), c.kind) << c.sql.toStdString();
    EXPECT_EQ(q.RowsProcessed(), c.rows) << c.sql.toStdString();
    EXPECT_TRUE(q.Eof());
  }
}

TEST_F(SimTest, ErrorsCarryLineAndPositionAndTheStatementStaysUsable) {
  auto s = logon("scott", "tiger");
  TOracleQuery q;
  q.setSession(s.get());
  q.SQL() << "select dummy" << "from dual where" << "1 = zzz";
  int code = 0;
  EXPECT_TRUE(error([&] { q.Execute(); }, &code).startsWith("ORA-00904")) << code;
  EXPECT_EQ(q.ErrorLine(), 3);
  EXPECT_EQ(q.ErrorPosition(), 5);

  // A run-time error that is no parse error points at the start.
  exec(*s, "create table must (n number not null)");
  q.setSQL("insert into must values (null)");
  code = 0;
  EXPECT_NE(error([&] { q.Execute(); }, &code), "(nothing raised)");
  EXPECT_EQ(code, 1400);
  EXPECT_EQ(q.ErrorLine(), 1);
  EXPECT_EQ(q.ErrorPosition(), 1);

  // A declared variable the statement does not use makes the server refuse it.
  q.setSQL("select ename from emp where empno = :a");
  q.DeclareVariable("a", otInteger);
  q.DeclareVariable("b", otInteger);
  q.SetVariable("a", 7369);
  EXPECT_NE(error([&] { q.Execute(); }, &code), "(nothing raised)");
  EXPECT_EQ(code, 1036);

  q.DeleteVariables();
  q.DeclareVariable("a", otInteger);
  q.SetVariable("a", 7369);
  q.Execute();
  EXPECT_EQ(q.FieldAsString(0), "SMITH");
  EXPECT_EQ(q.ErrorLine(), 0);

  q.DeleteVariables();
  q.SQL().clear();
  EXPECT_NE(error([&] { q.Execute(); }, &code), "(nothing raised)");
  EXPECT_GT(code, 0);
}

TEST_F(SimTest, DescribeLearnsColumnsWithoutRows) {
  auto s = logon("scott", "tiger");
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("select empno, ename, hiredate, rowid from emp");
  q.Describe();
  ASSERT_EQ(q.FieldCount(), 4);
  EXPECT_EQ(q.FieldName(1), "ENAME");
  EXPECT_EQ(q.FieldType(3), otRowid);
  EXPECT_EQ(q.FieldSize(3), 18);
  EXPECT_TRUE(q.Eof());
  q.Execute();
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldAsString(3).size(), 18);

  // Every name of a wide select list survives the describe.
  q.setSQL("select * from emp");
  q.Execute();
  QStringList names;
  for (int i = 0; i < q.FieldCount(); ++i) names << q.FieldName(i);
  EXPECT_EQ(names, QStringList({"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"}));
}

namespace {

struct Events {
  QStringList seen;
  void attach(TOracleQuery& q) {
    QObject::connect(&q, &TOracleQuery::OnThreadExecuted, [this](TOracleQuery* s) {
      EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
      seen << "executed:" + QString::number(s->FieldCount());
    });
    QObject::connect(&q, &TOracleQuery::OnThreadRecord,
                     [this](TOracleQuery* s) { seen << "record:" + s->FieldAsString(0); });
    QObject::connect(&q, &TOracleQuery::OnThreadError, [this](TOracleQuery*, int code, const QString&) {
      seen << "error:" + QString::number(code);
    });
    QObject::connect(&q, &TOracleQuery::OnThreadFinished, [this](TOracleQuery*) { seen << "finished"; });
  }
  bool waitFinished(int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!seen.contains("finished") && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return seen.contains("finished");
  }
};

}  // namespace

TEST_F(SimTest, ThreadedStatementDeliversItsEventsInOrderOnTheMainThread) {
  auto s = logon("scott", "tiger");
  s->setThreadSafe(true);
  s->LogOn();
  makeRows(*s, "three", 3);
  TOracleQuery q;
  q.setSession(s.get());
  q.Threaded = true;
  Events ev;
  ev.attach(q);
  q.setSQL("select n from three order by n");
  q.Execute();
  ASSERT_TRUE(ev.waitFinished());
  EXPECT_EQ(ev.seen, QStringList({"executed:1", "record:1", "record:2", "record:3", "finished"}));
  QElapsedTimer idle;  // the worker goes idle right after its last event
  idle.start();
  while (q.ThreadRunning() && idle.elapsed() < 5000) QThread::msleep(1);
  EXPECT_FALSE(q.ThreadRunning());

  // Stopping from inside an event ends the run after that row.
  ev.seen.clear();
  auto stopper = QObject::connect(&q, &TOracleQuery::OnThreadRecord, [&q] { q.BreakThread(); });
  q.Execute();
  ASSERT_TRUE(ev.waitFinished());
  EXPECT_EQ(ev.seen, QStringList({"executed:1", "record:1", "finished"}));
  QObject::disconnect(stopper);
  while (q.ThreadRunning()) QCoreApplication::processEvents();

  // And from a posted event, which runs while Qt is delivering posted events.
  makeRows(*s, "many", 200);
  ev.seen.clear();
  q.setSQL("select n from many order by n");
  bool broke = false;
  stopper = QObject::connect(&q, &TOracleQuery::OnThreadRecord, [&](TOracleQuery* sender) {
    if (sender->FieldAsString(0) != "5") return;
    QMetaObject::invokeMethod(
        &q, [&] {
          q.BreakThread();
          broke = true;
        },
        Qt::QueuedConnection);
  });
  q.Execute();
  ASSERT_TRUE(ev.waitFinished());
  QObject::disconnect(stopper);
  EXPECT_TRUE(broke);
  EXPECT_FALSE(q.ThreadRunning());
  EXPECT_LT(ev.seen.size(), 202);
  EXPECT_EQ(ev.seen.last(), "finished");

  ev.seen.clear();
  q.setSQL("select * from no_such_table");
  q.Execute();
  ASSERT_TRUE(ev.waitFinished());
  EXPECT_EQ(ev.seen, QStringList({"error:942", "finished"}));
}

TEST_F(SimTest, BreakThreadStopsASlowStatement) {
  auto s = logon("scott", "tiger");
  s->setThreadSafe(true);
  s->LogOn();
  TOracleQuery q;
  q.setSession(s.get());
  q.Threaded = true;
  Events ev;
  ev.attach(q);
  setFault("slow");
  q.setSQL("update emp set sal = sal");
  q.Execute();
  QElapsedTimer t;
  t.start();
  while (q.Executing() != 1 && t.elapsed() < 5000) QThread::msleep(5);
  EXPECT_TRUE(q.ThreadRunning());
  EXPECT_EQ(error([&] { q.Execute(); }), "Query thread is still in progress");
  q.BreakThread();
  EXPECT_FALSE(q.ThreadRunning());
  EXPECT_EQ(ev.seen, QStringList({"error:1013", "finished"}));
  setFault("");
  // The session is still usable.
  EXPECT_EQ(scalar(*s, "select 'x' from dual"), "x");
}

TEST_F(SimTest, ThreadedEventThatThrowsIsReportedAndEndsTheRun) {
  auto s = logon("scott", "tiger");
  s->setThreadSafe(true);
  s->LogOn();
  makeRows(*s, "three", 3);
  QStringList reported;
  qm::setExceptionHandler([&](QWidget*, const QString& m) { reported << m; });
  TOracleQuery q;
  q.setSession(s.get());
  q.Threaded = true;
  Events ev;
  ev.attach(q);
  QObject::connect(&q, &TOracleQuery::OnThreadRecord, [](TOracleQuery* r) {
    if (r->FieldAsString(0) == "2") throw EDatabaseError("disk full");
  });
  q.setSQL("select n from three order by n");
  q.Execute();
  const bool finished = ev.waitFinished();
  qm::setExceptionHandler(nullptr);
  ASSERT_TRUE(finished);
  EXPECT_EQ(ev.seen, QStringList({"executed:1", "record:1", "record:2", "finished"}));
  EXPECT_EQ(reported, QStringList({"disk full"}));
  QElapsedTimer idle;
  idle.start();
  while (q.ThreadRunning() && idle.elapsed() < 5000) QThread::msleep(1);
  EXPECT_FALSE(q.ThreadRunning());
}

TEST_F(SimTest, LongAndRawColumns) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table longs (id number(5), body long)");
  TOracleQuery ins;
  ins.setSession(s.get());
  ins.setSQL("insert into longs values (:id, :body)");
  ins.DeclareVariable("id", otInteger);
  ins.DeclareVariable("body", otLong);
  const QString big = QString("line one\nline two ").repeated(500);
  for (int i = 1; i <= 3; ++i) {
    ins.SetVariable("id", i);
    ins.SetVariable("body", i == 2 ? big : "short " + QString::number(i));
    ins.Execute();
  }
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("select id, body, hextoraw('0aff') r from longs order by id");
  QStringList bodies;
  for (q.Execute(); !q.Eof(); q.Next()) bodies << q.FieldAsString(1);
  EXPECT_EQ(q.FieldType(1), otLong);
  ASSERT_EQ(bodies.size(), 3);
  EXPECT_EQ(bodies[0], "short 1");
  EXPECT_EQ(bodies[1], QString(big).replace("\n", "\r\n"));  // line breaks as CR LF
  q.Execute();
  EXPECT_EQ(q.FieldAsString("R"), "0AFF");
}

TEST_F(SimTest, LongRawComesBackAsBytesAndConvertsToNothing) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table blobs (id number(5), data long raw)");
  TOracleQuery ins;
  ins.setSession(s.get());
  ins.setSQL("insert into blobs values (1, :data)");
  ins.DeclareVariable("data", otLongRaw);
  const QByteArray bytes("\x00\x01\xfe\xff binary", 11);
  ins.SetVariable("data", bytes);
  ins.Execute();
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("select data from blobs");
  q.Execute();
  EXPECT_EQ(q.FieldType(0), otLongRaw);
  EXPECT_EQ(q.Field(0).toByteArray(), bytes);
  EXPECT_EQ(error([&] { q.FieldAsString(0); }), "Cannot convert field DATA to a String");
  EXPECT_EQ(error([&] { q.FieldAsFloat(0); }), "Cannot convert field DATA to a Float");
  EXPECT_EQ(error([&] { q.FieldAsDate(0); }), "Cannot convert field DATA to a Date");

  // A value longer than a 16-bit length goes in whole; a fetch returns its first 65535 bytes.
  QByteArray wide(70000, '\0');
  for (int i = 0; i < wide.size(); ++i) wide[i] = char(i * 7);
  exec(*s, "delete from blobs");
  ins.SetVariable("data", wide);
  ins.Execute();
  q.Execute();
  EXPECT_EQ(q.Field(0).toByteArray(), wide.left(65535));
}

// Columns whose precision lets a number travel as an integer or a double read as the same
// numbers, texts and shown values as those that travel as Oracle's text.
TEST_F(SimTest, NumbersOfEveryPrecisionShowAsTheirText) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table precs (i10 number(10), i18 number(18), f2 number(10,2), f5 number(15,5), "
           "h number(5,-2))");
  const char* rows[] = {
      "insert into precs values (1234567890, 123456789012345678, -1234.5, .00001, 12345)",
      "insert into precs values (-7, -999999999999999999, 0.05, 1234567890.12345, -50)",
      "insert into precs values (0, 999999999999999, 12345678.99, -.5, 0)",
  };
  for (const char* r : rows) exec(*s, r);
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("select i10, i18, f2, f5, h, i10 + 0, i18 + 0, f2 + 0, f5 + 0, h + 0, "
           "to_char(i10), to_char(i18), to_char(f2), to_char(f5), to_char(h) from precs order by i10");
  int n = 0;
  for (q.Execute(); !q.Eof(); q.Next(), ++n) {
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(q.FieldAsString(10 + c).toStdString());
      // the same text Oracle gives for the number
      EXPECT_EQ(q.FieldNumberText(c), q.FieldAsString(10 + c));
      EXPECT_EQ(q.FieldNumberText(c), q.FieldNumberText(5 + c));
      EXPECT_EQ(q.FieldAsString(c), q.FieldAsString(5 + c));
      EXPECT_EQ(q.Field(c).toDouble(), q.Field(5 + c).toDouble());
    }
  }
  EXPECT_EQ(n, 3);
  q.setSQL("select f2, i18 from precs where i10 = -7");
  q.Execute();
  EXPECT_EQ(q.FieldNumberText(0), ".05");
  EXPECT_EQ(q.FieldNumberText(1), "-999999999999999999");
  EXPECT_EQ(q.Field(1).toDouble(), -1e18);
}

TEST_F(SimTest, CursorVariablesComeBackAsQueries) {
  auto s = logon("scott", "tiger");
  makeRows(*s, "rows40", 40);
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("begin open :c for select n from rows40 where n > :k order by n; end;");
  q.DeclareVariable("c", otCursor);
  q.DeclareVariable("k", otInteger);
  q.SetVariable("k", 5);
  q.Execute();
  // Read in batches smaller than the result: every row arrives once, in order.
  TOracleQuery rows;
  rows.ReadBuffer = 7;
  ASSERT_TRUE(q.OpenCursorVariable("c", rows));
  ASSERT_EQ(rows.FieldCount(), 1);
  EXPECT_EQ(rows.FieldName(0), "N");
  int expected = 6;
  for (; !rows.Eof(); rows.Next()) EXPECT_EQ(rows.FieldAsInteger(0), expected++);
  EXPECT_EQ(expected, 41);
  // Taken once: the handle is gone from the statement.
  TOracleQuery again;
  EXPECT_FALSE(q.OpenCursorVariable("c", again));
  // Run again, the statement hands out a fresh cursor.
  q.SetVariable("k", 38);
  q.Execute();
  ASSERT_TRUE(q.OpenCursorVariable("c", again));
  EXPECT_EQ(again.FieldAsInteger(0), 39);
  // A block that leaves the cursor unopened: the server's own error when it is read.
  q.setSQL("begin if 1 = 0 then open :c for select 1 from dual; end if; end;");
  q.DeleteVariables();
  q.DeclareVariable("c", otCursor);
  q.Execute();
  int code = 0;
  TOracleQuery unopened;
  EXPECT_EQ(error([&] { q.OpenCursorVariable("c", unopened); }, &code).toStdString(),
            "ORA-24338: statement handle not executed");
  EXPECT_EQ(code, 24338);
}

TEST_F(SimTest, CursorVariablesInsidePlsqlFetchAndClose) {
  auto s = logon("scott", "tiger");
  // A local cursor variable, and one handed between subprograms through an OUT parameter.
  exec(*s, "create or replace function open_depts return sys_refcursor as\n"
           "  c sys_refcursor;\nbegin\n  open c for select dname from dept order by deptno;\n  return c;\nend;");
  TOracleQuery q;
  q.setSession(s.get());
  q.setSQL("declare\n  c sys_refcursor;\n  d sys_refcursor;\n  name varchar2(20);\n  s varchar2(200);\n"
           "begin\n  open c for select ename from emp where deptno = 10 order by ename;\n"
           "  loop fetch c into name; exit when c%notfound; s := s || name || ','; end loop;\n"
           "  s := s || c%rowcount;\n  close c;\n"
           "  d := open_depts;\n  fetch d into name;\n  s := s || ';' || name || ';' || d%rowcount;\n  close d;\n"
           "  if d%isopen then s := s || ';open'; end if;\n  :s := s;\nend;");
  q.DeclareVariable("s", otString);
  q.Execute();
  EXPECT_EQ(q.GetVariable("s").toString().toStdString(), "CLARK,KING,MILLER,3;ACCOUNTING;1");
  // Fetching a closed cursor variable is ORA-01001.
  q.DeleteVariables();
  q.setSQL("declare\n  c sys_refcursor;\n  n number;\nbegin\n  open c for select 1 from dual;\n  close c;\n"
           "  fetch c into n;\nend;");
  int code = 0;
  error([&] { q.Execute(); }, &code);
  EXPECT_EQ(code, 1001);
}

TEST_F(SimTest, ACursorVariableGoesOnInALaterCall) {
  auto s = logon("scott", "tiger");
  TOracleQuery open;
  open.setSession(s.get());
  open.setSQL("begin open :c for select ename from emp where deptno = 10 order by ename; end;");
  open.DeclareVariable("c", otCursor);
  open.Execute();
  TOracleQuery cursor;
  ASSERT_TRUE(open.TakeCursorVariable("c", cursor));
  // A second call fetches one row from the same cursor; the rest is read afterwards.
  TOracleQuery next;
  next.setSession(s.get());
  next.setSQL("begin fetch :c into :n; end;");
  next.DeclareVariable("c", otCursor);
  next.DeclareVariable("n", otString);
  next.SetCursorVariable("c", cursor);
  next.Execute();
  EXPECT_EQ(next.GetVariable("n").toString().toStdString(), "CLARK");
  TOracleQuery rest;
  ASSERT_TRUE(next.TakeCursorVariable("c", rest));
  rest.StartCursor();
  QStringList names;
  for (; !rest.Eof(); rest.Next()) names << rest.FieldAsString(0);
  EXPECT_EQ(names, (QStringList{"KING", "MILLER"}));
  // Closed by a call, it can no longer be read.
  open.Execute();
  TOracleQuery closing, closed;
  ASSERT_TRUE(open.TakeCursorVariable("c", cursor));
  closing.setSession(s.get());
  closing.setSQL("begin close :c; end;");
  closing.DeclareVariable("c", otCursor);
  closing.SetCursorVariable("c", cursor);
  closing.Execute();
  ASSERT_TRUE(closing.TakeCursorVariable("c", closed));
  int code = 0;
  error([&] { closed.StartCursor(); }, &code);
  EXPECT_EQ(code, 24338);
}

TEST_F(SimTest, LobColumnsReadThroughLocators) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table docs (id number(5), body clob, pic blob, note nclob, ext bfile)");
  const QString big = QString("paragraph\n").repeated(800);  // 8000 characters: beyond a VARCHAR2
  TOracleQuery ins;
  ins.setSession(s.get());
  ins.setSQL("insert into docs (id, body, pic, note, ext) values (1, :body, hextoraw('00AB'), 'nat', "
             "bfilename('DIR', 'f.gif'))");
  ins.DeclareVariable("body", otLong);
  ins.SetVariable("body", big);
  ins.Execute();
  exec(*s, "insert into docs (id, body, pic) values (2, empty_clob(), empty_blob())");
  exec(*s, "insert into docs (id) values (3)");
  TOracleQuery q;
  q.setSession(s.get());
  q.ReadBuffer = 2;  // a second batch reuses the locators
  q.setSQL("select body, pic, note, ext from docs order by id");
  q.Execute();
  EXPECT_EQ(q.FieldType(0), otCLOB);
  EXPECT_EQ(q.FieldType(1), otBLOB);
  EXPECT_EQ(q.FieldType(3), otBFILE);
  EXPECT_EQ(q.FieldAsString(0), QString(big).replace("\n", "\r\n"));
  EXPECT_EQ(q.Field(1).toByteArray(), QByteArray("\x00\xab", 2));
  EXPECT_EQ(q.FieldAsString(2), "nat");
  EXPECT_FALSE(q.Field(3).isValid());  // a BFILE is not read
  q.Next();
  EXPECT_TRUE(q.Field(0).isValid());  // empty, not NULL
  EXPECT_EQ(q.FieldAsString(0), "");
  EXPECT_EQ(q.Field(1).toByteArray(), QByteArray());
  q.Next();
  ASSERT_FALSE(q.Eof());
  EXPECT_FALSE(q.Field(0).isValid());
  EXPECT_FALSE(q.Field(1).isValid());
  q.Next();
  EXPECT_TRUE(q.Eof());
}
