// The SQL window and the script window opened by the real frame's commands.
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "FrameHelpers.h"
#include "FakeFrame.h"
#include "SimDb.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "sqlwork/UnitScript.h"
#include "sqlwork/UnitSqlDb.h"

void qmRegisterCommands_sqlwork(qm::CommandRegistry& registry);

namespace {

class SqlFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    qmRegisterCommands_sqlwork(qm::CommandRegistry::instance());
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    makeFrame();
    logon.answers.push_back({true, "DBADMIN", "DBADMIN", "SIMDB"});
    frame->BtnConnectClick();
    ASSERT_TRUE(frame->MainSession()->Connected());
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    qm::CommandRegistry::instance().remove("TFrmScript");
    db.reset();
  }
  void exec(const QString& text) {
    TOracleQuery q;
    q.setSession(frame->MainSession());
    q.setSQL(text);
    q.Execute();
  }
  std::unique_ptr<qmtest::SimDb> db;
};

}  // namespace

TEST_F(SqlFrame, EachCommandOpensANumberedWindowAndCloseAllSparesARunningOne) {
  exec("create table a (n number)");
  exec("insert into a values (1)");
  frame->MainSession()->Commit();
  auto* w1 = qobject_cast<qm::TFrmSqlDb*>(frame->NewSqlWindow());
  ASSERT_TRUE(w1);
  EXPECT_EQ(w1->windowTitle(), "Sql Window  - 1");
  auto* w2 = qobject_cast<qm::TFrmSqlDb*>(frame->NewSqlWindow());
  ASSERT_TRUE(w2);
  EXPECT_EQ(w2->windowTitle(), "Sql Window  - 2");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();

  exec("update a set n = 2");  // w2's update waits for this row
  w2->QueryMemo->setText("update a set n = 3");
  w2->ExecBtnClick();
  ASSERT_TRUE(w2->Busy());
  frame->CloseAllWindows();
  settle();
  EXPECT_EQ(subWindowCount(), 1);
  frame->MainSession()->Commit();
  EXPECT_TRUE(qmtest::waitFor([&] { return !w2->Busy(); }));
  EXPECT_TRUE(w2->MemoResult->toPlainText().contains("1 Rows Updated"));
}

TEST_F(SqlFrame, ScriptButtonOpensTheScriptWindowOnItsOwnSession) {
  QString output;
  bool ownSession = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* w = qobject_cast<qm::TFrmScript*>(QApplication::activeModalWidget());
    if (!w) return;
    timer.stop();
    ownSession = w->OraSession != frame->MainSession() && w->OraSession->Connected();
    w->pmSql->setText("select user from dual;");
    w->RunScript();
    output = w->MemoOutPut->toPlainText();
    w->reject();
  });
  timer.start();
  frame->button("BtnScript")->click();
  EXPECT_TRUE(ownSession);
  EXPECT_TRUE(output.contains("DBADMIN")) << output.toStdString();
  EXPECT_TRUE(output.contains("1 row selected")) << output.toStdString();
}
