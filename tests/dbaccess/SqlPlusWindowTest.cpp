// The script window's "SQL*Plus commands" option: off by default, and when on the output area
// holds what the line client prints, prompts come through the window's input dialog and the
// window's transaction is left for the user to end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>

#include "FakeFrame.h"
#include "Shots.h"
#include "controls/Dialogs.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleSession.h"
#include "sqlwork/UnitScript.h"

using qm::TFrmScript;
using qmtest::FakeFrame;

TEST(ScriptWindowLineClient, OptionRunsLineClientCommands) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table lc (n number)");
  f.session.Commit();
  std::unique_ptr<TFrmScript> w(TFrmScript::Create(nullptr));
  EXPECT_EQ(w->CbSqlPlus->text(), "SQL*Plus commands");
  EXPECT_FALSE(w->CbSqlPlus->isChecked());
  w->CbSqlPlus->setChecked(true);
  dialogs.texts.push_back({true, "7839"});
  w->pmSql->setText("set verify off\ninsert into lc values (1);\n"
                    "select ename from emp where empno = &id;\nfrobnicate\nprompt done");
  w->RunScript();
  EXPECT_EQ(w->MemoOutPut->toPlainText(),
            "\n1 row created.\n\n\nENAME\n----------\nKING\n\n"
            "SP2-0734: unknown command beginning \"frobnicate...\" - rest of line ignored.\ndone");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "text");
  EXPECT_EQ(dialogs.shown[0].text, "Enter value for id:");
  // The row waits for the user's commit, as the window's own runs do.
  EXPECT_TRUE(w->OraSession->InTransaction());
  w->show();
  qmtest::saveShot(w.get(), "script-window-line-client");
  w->OraSession->Rollback();
}
