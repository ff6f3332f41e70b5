// The script engine and quillmark-script against the simulated server.
#include "SimFixture.h"

#include "OracleQuery.h"
#include "OracleScript.h"

#include <controls/Dialogs.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// What the window's output area would hold: the engine's lines and a dash line per command.
struct Output {
  QStringList out;
  QVector<int> errors;
  void attach(TOracleScript& s, bool dashes = true) {
    QObject::connect(&s, &TOracleScript::OnOutput, [this](TOracleScript*, const QString& l) { out << l; });
    QObject::connect(&s, &TOracleScript::AfterCommand, [this, dashes](TOracleScript*, int) {
      if (dashes) out << TOracleScript::DashLine();
    });
    QObject::connect(&s, &TOracleScript::OnError, [this](TOracleScript*, int i) { errors << i; });
  }
};

}  // namespace

TEST_F(SimTest, ScriptRunsStatementsWithEchoAndFeedback) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table t (n number)");
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script);
  script.setText("insert into t values (1);\ncommit;");
  script.Execute();
  const QString dash = TOracleScript::DashLine();
  EXPECT_EQ(run.out, QStringList({"insert into t values (1)", "", "1 row inserted", "", dash, "commit", "",
                                  "Commit complete", "", dash}));
  EXPECT_TRUE(run.errors.isEmpty());
  EXPECT_FALSE(s->InTransaction());
}

TEST_F(SimTest, ScriptQueryOutputHasHeadingWidthsAndAlignment) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table w (c varchar2(10), n number(5,2))");
  exec(*s, "insert into w values ('abc', 3.1)");
  exec(*s, "insert into w values (null, null)");
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script, false);
  script.setText("select c, n from w order by c");
  script.Execute();
  EXPECT_EQ(run.out, QStringList({"select c, n from w order by c", "",
                                  "C          " + QString(6, ' ') + "N",
                                  "---------- -------",
                                  "abc           3.10",
                                  QString(18, ' '),
                                  "",
                                  "2 rows selected", ""}));
}

TEST_F(SimTest, ScriptLineCommandsAndSubstitution) {
  auto s = logon("scott", "tiger");
  qm::ScriptedDialogs dialogs;
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script, false);
  script.setText("REM nothing to see\n"
                 "DEFINE tab=emp\n"
                 "select ename from &tab where empno = 7839;\n"
                 "PROMPT 'all done'\n"
                 "PAUSE \"press a key\"\n"
                 "set pagesize 0\n"
                 "QUIT\n"
                 "select 1 from dual;");
  script.Execute();
  EXPECT_EQ(run.out, QStringList({"REM nothing to see", "", "DEFINE tab=emp", "",
                                  "select ename from emp where empno = 7839", "", "ENAME     ",
                                  "----------", "KING      ", "", "1 row selected", "",
                                  "PROMPT 'all done'", "", "all done",
                                  "PAUSE \"press a key\"", "", "set pagesize 0", "", "QUIT", ""}));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages()[0], "press a key");
  EXPECT_EQ(script.Value("TAB"), "emp");
}

TEST_F(SimTest, ScriptConnectNeverShowsThePassword) {
  auto s = logon("scott", "tiger");
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script, false);
  script.setText("connect dbadmin/dbadmin\nselect user from dual;\nconn scott/badpass\ndisconnect");
  script.Execute();
  const QString all = run.out.join('\n');
  EXPECT_FALSE(all.contains("dbadmin/")) << all.toStdString();
  EXPECT_FALSE(all.contains("badpass")) << all.toStdString();
  EXPECT_TRUE(run.out.contains("Connecting as dbadmin"));
  EXPECT_EQ(run.out.filter(QRegularExpression("^DBADMIN *$")).size(), 1);
  EXPECT_TRUE(run.out.contains("Connecting as scott"));
  EXPECT_TRUE(std::any_of(run.out.begin(), run.out.end(),
                          [](const QString& l) { return l.startsWith("ORA-01017"); }));
  EXPECT_EQ(run.out.mid(run.out.size() - 2), QStringList({"Disonnected", ""}));
  EXPECT_FALSE(s->Connected());
}

TEST_F(SimTest, ScriptCreatedWithCompilationErrorsWarns) {
  auto s = logon("scott", "tiger");
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script, false);
  script.setText("create or replace procedure bad is\nbegin\n  x := 1;\nend;\n/\n");
  script.Execute();
  EXPECT_TRUE(run.errors.isEmpty());
  EXPECT_TRUE(run.out.contains("Warning: Procedure created with compilation errors"))
      << run.out.join('\n').toStdString();
}

TEST_F(SimTest, ScriptErrorsKeepTheirPlace) {
  auto s = logon("scott", "tiger");
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script, false);
  script.setText("select * from dual;\n"
                 "select *\nfrom nosuch;\n"
                 "select 'after' from dual;\n");
  script.Execute();
  ASSERT_EQ(run.errors, QVector<int>({1}));
  const TOracleCommand& failed = script.Commands()[1];
  EXPECT_EQ(failed.errorCode, 942);
  EXPECT_EQ(failed.errorLine, 2);
  EXPECT_EQ(TOracleScript::ErrorPositionText(failed), "Error Position:  nosuch");  // from one before
  EXPECT_TRUE(run.out.contains("'AFTER'") || run.out.filter("after").size() > 0);
  EXPECT_EQ(run.out.filter("selected").size(), 2);  // no feedback for the failed one

  // Without output options only the error event tells.
  run.out.clear();
  run.errors.clear();
  script.OutputOptions = 0;
  script.Execute();
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(run.errors.size(), 1);
}

TEST_F(SimTest, ScriptToolPrintsTheOutputAreaAndExitsByOutcome) {
  QTemporaryDir dir;
  auto write = [&](const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return dir.filePath(name);
  };
  const QString ok = write("ok.sql", "create table cli_t (n number);\ninsert into cli_t values (1);\ncommit;\n"
                                     "pause 'half way'\n");
  const QString bad = write("bad.sql", "select * from nosuch;\nselect 'x' from dual;\n");
  const QString lib = "OCIDLL=" + QString::fromStdString(qmtest::SimDb::clientLibrary());
  auto run = [&](const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QM_SCRIPT_TOOL, args);
    p.waitForFinished(60000);
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  QString out;
  EXPECT_EQ(run({lib, "scott/tiger", ok}, &out), 0);
  EXPECT_EQ(out.count(TOracleScript::DashLine()), 4);
  EXPECT_TRUE(out.contains("\nhalf way\n"));  // PAUSE prints its text and goes on
  EXPECT_TRUE(out.contains("1 row inserted\n\n" + TOracleScript::DashLine()));
  EXPECT_EQ(run({lib, "scott/tiger@SIMDB", bad, "--log-only-errors"}, &out), 1);
  const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "select * from nosuch");
  EXPECT_TRUE(lines[1].startsWith("ORA-00942"));
  EXPECT_FALSE(out.contains("'x'"));
  EXPECT_FALSE(out.contains("---"));
  EXPECT_EQ(run({lib, "scott/wrong", ok}), 2);
  EXPECT_EQ(run({"OCIDLL=/nonexistent/lib.so", "scott/tiger", ok}), 2);
  // An undefined name with no terminal fails its command and the script goes on.
  const QString amp = write("amp.sql", "select '&company' from dual;\nselect 'y' from dual;\n");
  EXPECT_EQ(run({lib, "scott/tiger", amp}, &out), 1);
  EXPECT_TRUE(out.contains("1 row selected"));
}

// Passwords stay out of the echo, out of the command list, out of the server's SQL area and out
// of the database file's bytes.
TEST_F(SimTest, PasswordsAreNeverEchoedKeptOrStored) {
  auto s = logon("system", "manager");
  TOracleScript script;
  script.Session = s.get();
  Output run;
  run.attach(script, false);
  script.setText("create user pwtest identified by Secret1 default tablespace users;\n"
                 "grant create session to pwtest;\n"
                 "alter user pwtest identified by \"Other Secret\";\n"
                 "alter user pwtest\n  identified by Third3;\n"
                 "connect pwtest/-\nThird3\n"
                 "select user from dual;\n");
  script.Execute();
  EXPECT_TRUE(run.errors.isEmpty()) << run.out.join('\n').toStdString();
  const QString all = run.out.join('\n');
  for (const char* secret : {"Secret1", "Other Secret", "Third3"}) {
    EXPECT_FALSE(all.contains(secret, Qt::CaseInsensitive)) << secret << "\n" << all.toStdString();
    // The statements keep theirs to run; a CONNECT keeps none.
    for (const TOracleCommand& c : script.Commands())
      if (c.kind == ckLineCommand) {
        EXPECT_FALSE(c.text.contains(secret, Qt::CaseInsensitive)) << c.text.toStdString();
      }
  }
  EXPECT_TRUE(all.contains("create user pwtest identified by * default tablespace users"));
  EXPECT_TRUE(all.contains("Connecting as pwtest"));
  EXPECT_TRUE(all.contains("PWTEST"));  // the continued CONNECT logged on

  auto dba = logon("system", "manager");
  EXPECT_EQ(scalar(*dba, "select count(*) from v$sqlarea where upper(sql_text) like '%PWTEST IDENTIFIED BY *%'"), "3");
  {
    // The pieces of every statement, joined.
    TOracleQuery q;
    q.setSession(dba.get());
    q.setSQL("select hash_value, sql_text from v$sqltext order by hash_value, piece");
    QMap<QString, QString> texts;
    for (q.Execute(); !q.Eof(); q.Next()) texts[q.FieldAsString(0)] += q.FieldAsString(1);
    EXPECT_GE(texts.size(), 4);
    for (const QString& t : texts)
      for (const char* secret : {"Secret1", "Other Secret", "Third3"}) EXPECT_FALSE(t.contains(secret)) << t.toStdString();
  }
  dba->LogOff();
  s->LogOff();
  for (const QString& file : {QString::fromStdString(db->path()), QString::fromStdString(db->path()) + "-wal"}) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = f.readAll();
    for (const char* secret : {"Secret1", "Other Secret", "Third3"}) EXPECT_FALSE(bytes.contains(secret)) << secret;
  }
}
