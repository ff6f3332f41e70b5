// The script window on its own session: the log it writes, the error options, substitution,
// CONNECT without the password, and the closing rule.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>

#include "FakeFrame.h"
#include "Shots.h"
#include "controls/Dialogs.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleScript.h"
#include "dbaccess/OracleSession.h"
#include "sqlwork/UnitScript.h"

using qm::TFrmScript;
using qmtest::FakeFrame;

namespace {

QString runScript(TFrmScript& w, const QString& script) {
  w.pmSql->setText(script);
  w.RunScript();
  return w.MemoOutPut->toPlainText();
}

}  // namespace

TEST(ScriptWindow, StatementsAreEchoedWithFeedbackAndDashLines) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table t (n number)");
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  EXPECT_EQ(w->windowTitle(), "SqlScript");
  EXPECT_TRUE(w->OraSession->Connected());
  const QString dash = TOracleScript::DashLine();
  EXPECT_EQ(dash.size(), 68);
  EXPECT_EQ(runScript(*w, "insert into t values (1);\ncommit;"),
            "insert into t values (1)\n\n1 row inserted\n\n" + dash + "\ncommit\n\nCommit complete\n\n" + dash);
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from t"), "1");
}

TEST(ScriptWindow, QueryRowsAndSubstitution) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table w (c varchar2(10), n number(5,2))");
  FakeFrame::exec(f.session, "insert into w values ('ab', 3.1)");
  f.session.Commit();
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  const QString out = runScript(*w, "define tab=w\nselect c, n from &tab;");
  EXPECT_TRUE(out.contains("select c, n from w")) << out.toStdString();
  // VARCHAR2(10) is 10 wide and left-aligned, NUMBER(5,2) 7 wide and right-aligned.
  EXPECT_TRUE(out.contains(QString("C").leftJustified(10) + " " + QString("N").rightJustified(7) + "\n"))
      << out.toStdString();
  EXPECT_TRUE(out.contains(QString("ab").leftJustified(10) + " " + QString("3.10").rightJustified(7)))
      << out.toStdString();
  EXPECT_TRUE(out.contains("1 row selected"));

  // An undefined name is asked for; its value is kept as typed (AT&T stays whole).
  dialogs.texts.push_back({true, "AT&T"});
  const QString asked = runScript(*w, "select '&company' v from dual;");
  EXPECT_TRUE(asked.contains("AT&T")) << asked.toStdString();
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().kind, "text");
  EXPECT_TRUE(dialogs.shown.back().text.contains("company"));

  // Cancelling the question stops the script before it runs.
  const QString stopped = runScript(*w, "select '&other' v from dual;\ninsert into w values ('zz', 1);");
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from w where c = 'zz'"), "0") << stopped.toStdString();
}

TEST(ScriptWindow, LogOnlyErrorsKeepsTheFailureAlone) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  w->CbLogOnlyError->setChecked(true);
  const QString out =
      runScript(*w, "select 1 from dual;\nselect * from no_such_table;\nselect 2 from dual;");
  const QStringList lines = out.split('\n');
  ASSERT_GE(lines.size(), 2) << out.toStdString();
  EXPECT_EQ(lines[0], "select * from no_such_table");
  EXPECT_TRUE(lines[1].startsWith("ORA-00942")) << out.toStdString();
  EXPECT_FALSE(out.contains("select 1")) << out.toStdString();
  EXPECT_FALSE(out.contains("select 2"));
  EXPECT_FALSE(out.contains(TOracleScript::DashLine()));
}

TEST(ScriptWindow, StopOnErrorsAsksAndNoStops) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table t (n number)");
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  w->CbStopOnError->setChecked(true);
  dialogs.buttons.push_back(QMessageBox::No);
  runScript(*w, "insert into no_such_table values (1);\ninsert into t values (1);\ncommit;");
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_TRUE(dialogs.lastMessage().endsWith("\nContinue Execution?"));
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from t"), "0");
}

TEST(ScriptWindow, ConnectNeverWritesThePassword) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  const QString out = runScript(*w, "connect clerk/clerk@" + QString::fromStdString(f.db.alias()) +
                                        "\nselect user from dual;");
  EXPECT_TRUE(out.contains("Connecting as clerk@")) << out.toStdString();
  EXPECT_FALSE(out.contains("clerk/clerk", Qt::CaseInsensitive)) << out.toStdString();
  EXPECT_FALSE(out.contains("clerk@SIMDB/", Qt::CaseInsensitive));
  EXPECT_TRUE(out.contains("CLERK")) << out.toStdString();
  EXPECT_EQ(w->OraSession->LogonUsername().toUpper(), "CLERK");
}

TEST(ScriptWindow, PendingTransactionKeepsTheWindowOpen) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table t (n number)");
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  w->show();
  runScript(*w, "insert into t values (1);");
  w->reject();
  EXPECT_EQ(dialogs.lastMessage(), "Transaction Pending, Please Commit or Rollback!!");
  EXPECT_TRUE(w->isVisible());
  qmtest::saveShot(w.get(), "sqlwork-script-window");
  runScript(*w, "rollback;");
  w->reject();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->OraSession->Connected());
}

TEST(ScriptWindow, FailedLogonOpensNoWindow) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  f.session.setLogonPassword("wrong");  // what the script window copies
  EXPECT_THROW(TFrmScript::Create(nullptr), std::exception);
}
