// The frame on fresh simulated databases: logon, server and privilege detection, the
// dictionary switch, the connection check, commit, and the main-menu utilities.
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <sqlite3.h>

#include "FrameHelpers.h"
#include "Shots.h"
#include "SimDb.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/LogonArgs.h"
#include "shell/UnitDmMain.h"
#include "shell/UnitShowMemo.h"

using namespace shelltest;

namespace {

class Connected : public FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    db = std::make_unique<qmtest::SimDb>(oracle7());
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    ResetAliasListForTests();
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    db.reset();
  }
  virtual bool oracle7() const { return false; }

  // Logs the frame on as USER through the dialog.
  qm::TOracleForm& logOnAs(const QString& user, const QString& password) {
    if (!frame) makeFrame();
    logon.answers.push_back({true, user, password, "SIMDB"});
    frame->BtnConnectClick();
    return *frame;
  }
  // Runs STATEMENT on the frame's session.
  void exec(const QString& statement) {
    TOracleQuery q;
    q.setSession(frame->MainSession());
    q.setSQL(statement);
    q.Execute();
  }
  // The simulated server keeps its faults and its banner in its database file.
  void sqlite(const std::string& sql) {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db->path().c_str(), &c), SQLITE_OK);
    sqlite3_busy_timeout(c, 5000);
    EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(c);
    sqlite3_close(c);
  }
  void setFault(const std::string& fault) {
    sqlite(fault.empty() ? std::string("DELETE FROM OSIM_FAULT")
                         : "INSERT INTO OSIM_FAULT(ID, FAULT, SERIAL) VALUES(1, '" + fault +
                               "', 1) ON CONFLICT(ID) DO UPDATE SET FAULT = excluded.FAULT, "
                               "SERIAL = SERIAL + 1");
  }
  QString snapText() const { return frame->DmMain()->QrySnapShot->SQL().join("\n"); }

  std::unique_ptr<qmtest::SimDb> db;
};

class Connected7 : public Connected {
protected:
  bool oracle7() const override { return true; }
};

}  // namespace

TEST_F(Connected, LogonShowsUserAndAliasAndEnablesBuiltCommands) {
  logon.shotName = "logon-dialog";
  qm::TOracleForm& f = logOnAs("system", "manager");
  ASSERT_TRUE(f.MainSession()->Connected());
  EXPECT_TRUE(logon.aliases.contains("SIMDB"));
  EXPECT_EQ(f.windowTitle(), "Quillmark - SYSTEM@SIMDB");
  EXPECT_EQ(f.ServerVersion(), "ORACLE8");
  EXPECT_TRUE(f.DbaViews());
  bool number = false;
  f.AuditSessionId().toLongLong(&number);
  EXPECT_TRUE(number) << qPrintable(f.AuditSessionId());

  EXPECT_TRUE(f.topMenu("Monitor")->menuAction()->isEnabled());
  EXPECT_TRUE(f.button("BtnSession")->isEnabled());     // registered stand-in
  EXPECT_TRUE(f.button("BtnCheckConnection")->isEnabled());
  EXPECT_FALSE(f.button("BtnParameters")->isEnabled());  // window not built yet
  EXPECT_TRUE(f.menuItem("Compile All Invalid Objects")->isEnabled());

  f.FormActivate();
  EXPECT_EQ(snapText(), "SELECT NAME FROM DBA_SNAPSHOTS ORDER BY NAME");
  f.showMaximized();
  qmtest::saveShot(&f, "frame-after-logon");
}

TEST_F(Connected, DbaViewsThroughRoleOrSelectAnyTableOnly) {
  // The seeded accounts: a DBA, SELECT ANY TABLE without DBA, DBA only through another role,
  // and a plain user.
  struct Case { const char* user; bool dba; };
  const Case cases[] = {{"dbadmin", true}, {"auditor", true}, {"operator", false}, {"clerk", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    dialogs.shown.clear();
    qm::TOracleForm& f = logOnAs(c.user, c.user);
    ASSERT_TRUE(f.MainSession()->Connected());
    EXPECT_EQ(f.windowTitle(), "Quillmark - " + QString(c.user).toUpper() + "@SIMDB");
    EXPECT_EQ(f.DbaViews(), c.dba);
    EXPECT_EQ(f.ServerVersion(), "ORACLE8");
    // A plain user who may not read V$VERSION sees that error (and nothing else).
    for (const QString& m : dialogs.messages())
      EXPECT_TRUE(!c.dba && m.startsWith("ORA-00942"))
          << qPrintable(m + " after " + f.Query()->SentText());
    f.FormActivate();
    EXPECT_EQ(snapText(), c.dba ? "SELECT NAME FROM DBA_SNAPSHOTS ORDER BY NAME"
                                : "SELECT NAME FROM ALL_SNAPSHOTS ORDER BY NAME");
    EXPECT_EQ(f.DmMain()->QryUser->SQL().join("\n"),
              c.dba ? "SELECT USERNAME FROM DBA_USERS ORDER BY USERNAME"
                    : "SELECT USERNAME FROM ALL_USERS ORDER BY USERNAME");
  }
}

TEST_F(Connected7, Oracle7ServerIsDetected) {
  // A plain user first (who may not be allowed to read V$VERSION: then the word comes from the
  // client library's version text), then a DBA.
  qm::TOracleForm& f = logOnAs("clerk", "clerk");
  ASSERT_TRUE(f.MainSession()->Connected());
  EXPECT_EQ(f.ServerVersion(), "ORACLE7");
  EXPECT_FALSE(f.DbaViews());
  logOnAs("system", "manager");
  ASSERT_TRUE(f.MainSession()->Connected());
  EXPECT_EQ(f.ServerVersion(), "ORACLE7");
  EXPECT_TRUE(f.DbaViews());
}

TEST_F(Connected, DetectionErrorKeepsTheSessionAndFallsBack) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  ASSERT_TRUE(f.DbaViews());
  dialogs.shown.clear();
  // The version query fails as it does for a user who may not read V$VERSION.
  setFault("error:942");
  f.DetectServer();
  setFault("");
  EXPECT_TRUE(f.MainSession()->Connected());
  EXPECT_FALSE(f.Terminated());
  EXPECT_EQ(f.ServerVersion(), "ORACLE8");  // what the client library's version text names
  EXPECT_FALSE(f.DbaViews());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages()[0].startsWith("ORA-00942")) << qPrintable(dialogs.messages()[0]);
  EXPECT_EQ(dialogs.shown[0].title, "Quillmark");
  // The session goes on working.
  f.VerifyConnection();
  EXPECT_EQ(dialogs.lastMessage(), "Connection is Ok!");
}

TEST_F(Connected, BannerNamingNeitherVersion) {
  // A newer server: its banner names neither Oracle 7 nor Oracle 8.
  sqlite("UPDATE OSIM_VERSION SET BANNER = 'Oracle9i Enterprise Edition Release 9.2.0.1.0 - "
         "Production' WHERE LINE = (SELECT MIN(LINE) FROM OSIM_VERSION)");
  qm::TOracleForm& f = logOnAs("system", "manager");
  ASSERT_TRUE(f.MainSession()->Connected());
  ASSERT_TRUE(f.MainSession()->ServerVersionText().contains("Oracle9i"));
  EXPECT_EQ(f.ServerVersion(), "ORACLE8");
  EXPECT_TRUE(f.DbaViews());
  EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join("|"));
}

TEST_F(Connected, NewLogonClosesAllWindowsEvenWhenCancelled) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  f.menuItem("Session")->trigger();
  f.NewSqlWindow();
  ASSERT_EQ(subWindowCount(), 2);
  logon.answers.push_back({false, {}, {}, {}});
  f.BtnConnectClick();
  settle();
  EXPECT_EQ(subWindowCount(), 0);
  EXPECT_FALSE(f.MainSession()->Connected());
  EXPECT_EQ(f.windowTitle(), "Quillmark - ");
  EXPECT_FALSE(f.button("BtnSession")->isEnabled());
  EXPECT_TRUE(f.button("BtnConnect")->isEnabled());
  // The state of the last connection stays.
  EXPECT_EQ(f.ServerVersion(), "ORACLE8");
}

TEST_F(Connected, CheckConnectionReportsOkAndServerGone) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  f.VerifyConnection();
  EXPECT_EQ(dialogs.lastMessage(), "Connection is Ok!");

  f.menuItem("Session")->trigger();
  setFault("server-gone");
  f.VerifyConnection();
  setFault("");
  const QString shown = dialogs.lastMessage();
  settle();
  if (shown == "There is an error with the connection") {
    EXPECT_EQ(subWindowCount(), 0);
    EXPECT_FALSE(f.MainSession()->Connected());
  } else {
    EXPECT_EQ(shown,
              "There was an error with the connection, but it has been successfully "
              "re-established.");
    EXPECT_EQ(subWindowCount(), 1);
    EXPECT_TRUE(f.MainSession()->Connected());
  }
}

TEST_F(Connected, CommitAndRollBackActOnTheMainSession) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  exec("create table qm_t (n number)");
  exec("insert into qm_t values (1)");
  f.menuItem("RollBack")->trigger();
  exec("insert into qm_t values (2)");
  f.menuItem("Commit")->trigger();
  exec("insert into qm_t values (3)");
  f.menuItem("RollBack")->trigger();
  TOracleQuery q;
  q.setSession(f.MainSession());
  q.setSQL("select sum(n) s, count(*) c from qm_t");
  q.Execute();
  EXPECT_EQ(q.FieldAsInteger(0), 2);
  EXPECT_EQ(q.FieldAsInteger(1), 1);
}

TEST_F(Connected, TraceAndDatabaseTime) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  // The session's own view of its trace switch, so the messages are not shown for nothing.
  auto traceState = [&] {
    TOracleQuery q;
    q.setSession(frame->MainSession());
    q.setSQL("select value from v$parameter where name = 'sql_trace'");
    q.Execute();
    return q.FieldAsString(0);
  };
  f.menuItem("Trace On")->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "SQL Trace On");
  EXPECT_EQ(traceState(), "TRUE");
  f.menuItem("Trace Off")->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "SQL Trace Off");
  EXPECT_EQ(traceState(), "FALSE");
  QTest::mouseClick(f.button("BtnTime"), Qt::LeftButton);
  const QString shown = dialogs.lastMessage();
  EXPECT_TRUE(QRegularExpression("^Database Time: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")
                  .match(shown)
                  .hasMatch())
      << qPrintable(shown);
}

TEST_F(Connected, CompileAllInvalidObjectsGoesOnAfterErrors) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  exec("create table qm_base (n number)");
  exec("create procedure qm_proc is v number; begin select count(*) into v from qm_base; end;");
  exec("create package \"qm_Pkg\" is procedure p; end;");
  exec("create package body \"qm_Pkg\" is procedure p is v number; begin select count(*) into v from qm_base; end; end;");
  exec("create procedure qm_broken is begin select nothing_here into x from dual; end;");
  exec("drop table qm_base");
  exec("create table qm_base (n number)");
  dialogs.shown.clear();

  QStringList statements, statuses;
  QObject::connect(f.Query(), &TOracleQuery::BeforeQuery, [&](TOracleQuery* q) {
    statements << q->SQL().join("|");
    statuses << f.StatusText();
  });
  f.menuItem("Compile All Invalid Objects")->trigger();

  const QStringList mine = statements.filter("qm_", Qt::CaseInsensitive);
  EXPECT_TRUE(mine.contains("alter PROCEDURE |\"SYSTEM\".\"QM_PROC\" | COMPILE")) << qPrintable(statements.join("\n"));
  EXPECT_TRUE(mine.contains("alter PACKAGE |\"SYSTEM\".\"qm_Pkg\" | COMPILE")) << qPrintable(statements.join("\n"));
  EXPECT_TRUE(statuses.contains("Compiling SYSTEM.qm_Pkg"));
  EXPECT_EQ(f.StatusText(), "");
  // The broken one reports its compilation error; the others compiled.
  bool brokenShown = false;
  for (const QString& m : dialogs.messages()) brokenShown |= m.contains("ORA-");
  EXPECT_TRUE(brokenShown) << qPrintable(dialogs.messages().join("|"));
  TOracleQuery q;
  q.setSession(f.MainSession());
  q.setSQL("select object_name, object_type, status from all_objects where object_name in ('QM_PROC', 'qm_Pkg', 'QM_BROKEN') order by 1, 2");
  q.Execute();
  QStringList rows;
  for (; !q.Eof(); q.Next()) rows << q.FieldAsString(0) + " " + q.FieldAsString(1) + " " + q.FieldAsString(2);
  EXPECT_EQ(rows, QStringList({"QM_BROKEN PROCEDURE INVALID", "QM_PROC PROCEDURE VALID",
                               "qm_Pkg PACKAGE VALID", "qm_Pkg PACKAGE BODY VALID"}));
}

TEST_F(Connected, GeneratedStatementRunsOnYesAndShowsErrors) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  qm::TDmMain* dm = f.DmMain();
  dialogs.buttons.push_back(QMessageBox::Yes);
  EXPECT_TRUE(dm->RunGenerated(&f, {"CREATE TABLE QM_GEN (N NUMBER)"}));
  EXPECT_EQ(dialogs.shown.back().text, "This Command Will Executed \nCREATE TABLE QM_GEN (N NUMBER)");
  dialogs.buttons.push_back(QMessageBox::Yes);
  EXPECT_FALSE(dm->RunGenerated(&f, {"CREATE TABLE QM_GEN (N NUMBER)"}));
  EXPECT_TRUE(dialogs.lastMessage().startsWith("ORA-00955")) << qPrintable(dialogs.lastMessage());
  EXPECT_FALSE(dm->RunGenerated(&f, {"DROP TABLE QM_NONE"}, false,
                                qm::TDmMain::ShowMessageAndStatement));
  EXPECT_TRUE(dialogs.lastMessage().endsWith("\n\nDROP TABLE QM_NONE"))
      << qPrintable(dialogs.lastMessage());
  // The session is still usable after the error.
  f.VerifyConnection();
  EXPECT_EQ(dialogs.lastMessage(), "Connection is Ok!");
}

TEST_F(Connected, MemoViewerFollowsTheRowUntilClosed) {
  qm::TOracleForm& f = logOnAs("system", "manager");
  TOracleDataSet ds;
  ds.setSession(f.MainSession());
  ds.setSQL("select username from all_users where username in ('SYS', 'SYSTEM') order by username");
  ds.Open();
  f.ShowMemo(&ds, "USERNAME");
  qm::TFrmShowMemo* memo = f.FrmShowMemo;
  EXPECT_TRUE(memo->isVisible());
  EXPECT_TRUE(memo->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(memo->windowTitle(), "Show Memo");
  EXPECT_TRUE(memo->DBMemoCol->isVisible());
  EXPECT_EQ(memo->DBMemoCol->toPlainText(), "SYS");
  ds.Next();
  EXPECT_EQ(memo->DBMemoCol->toPlainText(), "SYSTEM");
  memo->close();
  EXPECT_EQ(memo->DataSet(), nullptr);
  ds.First();
  EXPECT_EQ(memo->DBMemoCol->toPlainText(), "");
  // The same viewer serves the next window.
  f.ShowMemo(&ds, "USERNAME");
  EXPECT_EQ(memo->DBMemoCol->toPlainText(), "SYS");
}

namespace {

TEST(LogonArguments, SplitAsCommandLineToolsDo) {
  const struct {
    QStringList words;
    bool present, hasPassword;
    const char *user, *password, *alias;
    int connectAs;
    QStringList rest;
  } cases[] = {
      {{"quillmark", "OCIDLL=/x/lib.so", "scott/tiger@DEMO", "--screenshot", "s.png"}, true, true,
       "scott", "tiger", "DEMO", 0, {"quillmark", "OCIDLL=/x/lib.so", "--screenshot", "s.png"}},
      {{"quillmark", "scott@DEMO"}, true, false, "scott", "", "DEMO", 0, {"quillmark"}},
      {{"quillmark", "scott/p@ss@DEMO"}, true, true, "scott", "p@ss", "DEMO", 0, {"quillmark"}},
      {{"quillmark", "scott/tiger"}, true, true, "scott", "tiger", "", 0, {"quillmark"}},
      {{"quillmark", "sys/pw@DEMO", "as", "sysdba", "x"}, true, true, "sys", "pw", "DEMO", 1, {"quillmark", "x"}},
      {{"quillmark", "/", "AS", "SYSOPER"}, true, true, "", "", "", 2, {"quillmark"}},
      {{"quillmark", "ORACLEHOME=h"}, false, false, "", "", "", 0, {"quillmark", "ORACLEHOME=h"}},
      {{"quillmark", "sys/pw", "AS", "ROOT"}, false, true, "sys", "pw", "", 0, {"quillmark", "AS", "ROOT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.join(' ').toStdString());
    QStringList args = c.words;
    const qm::LogonRequest r = qm::takeLogonRequest(args);
    EXPECT_EQ(r.present, c.present);
    EXPECT_EQ(r.present || !r.error.isEmpty(), c.present || c.hasPassword);
    if (!c.present) continue;
    EXPECT_EQ(r.hasPassword, c.hasPassword);
    EXPECT_EQ(r.user, c.user);
    EXPECT_EQ(r.password, c.password);
    EXPECT_EQ(r.alias, c.alias);
    EXPECT_EQ(r.connectAs, c.connectAs);
    EXPECT_EQ(args, c.rest);
  }
}

TEST_F(Connected, CommandLineLogonWithPasswordNeedsNoDialog) {
  makeFrame();
  qm::LogonRequest r;
  r.present = r.hasPassword = true;
  r.user = "scott";
  r.password = "TIGER";
  r.alias = "simdb";
  frame->Start(r);
  EXPECT_TRUE(frame->MainSession()->Connected());
  EXPECT_EQ(logon.shown, 0);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(frame->windowTitle(), "Quillmark - SCOTT@SIMDB");
  EXPECT_FALSE(frame->DbaViews());
}

TEST_F(Connected, CommandLineLogonAsSysdba) {
  makeFrame();
  qm::LogonRequest r;
  r.present = r.hasPassword = true;
  r.user = "SYS";
  r.password = "CHANGE_ON_INSTALL";
  r.alias = "SIMDB";
  r.connectAs = 1;
  frame->Start(r);
  ASSERT_TRUE(frame->MainSession()->Connected()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(frame->MainSession()->ConnectAs(), caSYSDBA);
  EXPECT_EQ(logon.shown, 0);
  EXPECT_TRUE(frame->DbaViews());
}

TEST_F(Connected, CommandLineLogonWithoutPasswordOrFailingOpensTheDialogFilledIn) {
  struct Seen : LogonDialogRunner {
    QString user, password, database;
    int shown = 0;
    bool run(TLogOnForm& form) override {
      ++shown;
      user = form.UsernameEdit->text();
      password = form.PasswordEdit->text();
      database = form.database();
      return false;
    }
  };
  for (const bool withPassword : {false, true}) {
    SCOPED_TRACE(withPassword ? "wrong password" : "no password");
    Seen seen;
    LogonDialogRunner::setRunner(&seen);
    dialogs.shown.clear();
    makeFrame();
    qm::LogonRequest r;
    r.present = true;
    r.hasPassword = withPassword;
    r.user = "SCOTT";
    r.password = withPassword ? "WRONG" : "";
    r.alias = "SIMDB";
    frame->Start(r);
    LogonDialogRunner::setRunner(&logon);
    EXPECT_FALSE(frame->MainSession()->Connected());
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.user, "SCOTT");
    EXPECT_EQ(seen.password, "");  // a refused password is not offered again
    EXPECT_EQ(seen.database, "SIMDB");
    if (withPassword) {
      ASSERT_EQ(dialogs.messages().size(), 1);
      EXPECT_TRUE(dialogs.lastMessage().startsWith("ORA-01017")) << dialogs.lastMessage().toStdString();
    } else {
      EXPECT_TRUE(dialogs.shown.empty());
    }
    closeFrame();
    frame.reset();
  }
}

}  // namespace
