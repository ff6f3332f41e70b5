// The navigator bar over a result set.
#include "SimFixture.h"

#include "OracleDataSet.h"
#include "OracleNavigator.h"

#include <controls/Dialogs.h>

#include <Shots.h>

#include <QToolButton>

TEST_F(SimTest, NavigatorButtonsFollowTheSetAndDeleteAsksFirst) {
  auto s = logon("scott", "tiger");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select rowid, empno, ename from emp order by empno");
  TOracleNavigator nav;
  nav.setDataSet(&ds);
  nav.setVisibleButtons({nbPrior, nbNext, nbDelete, nbEnterQBE, nbExecuteQBE, nbRefresh});
  for (int b = nbFirst; b <= nbRefresh; ++b) {
    auto* button = nav.findChild<QToolButton*>(TOracleNavigator::buttonName(TNavigateButton(b)));
    ASSERT_NE(button, nullptr) << b;
    EXPECT_FALSE(button->isEnabled());  // closed set
  }
  EXPECT_TRUE(nav.button(nbFirst)->isHidden());
  EXPECT_FALSE(nav.button(nbNext)->isHidden());

  ds.Open();
  nav.setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost,
                         nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  nav.show();
  qmtest::saveShot(&nav, "dbaccess-navigator");
  nav.setVisibleButtons({nbPrior, nbNext, nbDelete, nbEnterQBE, nbExecuteQBE, nbRefresh});
  EXPECT_TRUE(nav.button(nbNext)->isEnabled());
  EXPECT_FALSE(nav.button(nbPrior)->isEnabled());
  nav.button(nbNext)->click();
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_TRUE(nav.button(nbPrior)->isEnabled());

  qm::ScriptedDialogs dialogs;
  dialogs.buttons.push_back(QMessageBox::Cancel);
  nav.button(nbDelete)->click();
  ASSERT_EQ(dialogs.messages(), QStringList({"Delete record?"}));
  EXPECT_EQ(dialogs.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(ds.RecordCount(), 14);
  dialogs.buttons.push_back(QMessageBox::Ok);
  nav.button(nbDelete)->click();
  EXPECT_EQ(ds.RecordCount(), 13);
  EXPECT_EQ(scalar(*s, "select count(*) from emp"), "13");

  nav.button(nbEnterQBE)->click();
  EXPECT_TRUE(ds.QBEMode());
  EXPECT_TRUE(nav.button(nbEnterQBE)->isChecked());
  EXPECT_FALSE(nav.button(nbNext)->isEnabled());
  ds.setQBEValue(2, "KING");
  nav.button(nbExecuteQBE)->click();
  EXPECT_FALSE(ds.QBEMode());
  EXPECT_EQ(ds.RecordCount(), 1);

  // An error inside a click reaches the message box, not the caller.
  ds.Close();
  ds.setSQL("select empno from emp");
  ds.Open();
  nav.setVisibleButtons({nbEdit});
  dialogs.buttons.clear();
  nav.button(nbEdit)->click();
  EXPECT_TRUE(dialogs.lastMessage().contains("cannot be performed without a rowid"));
}
