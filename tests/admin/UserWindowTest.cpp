// The user manager on a fresh database: users created and changed, roles granted and revoked,
// users dropped, each checked in the dictionary; passwords never in anything shown.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "AdminFixture.h"
#include "Shots.h"
#include "admin/UnitDmUser.h"
#include "admin/UnitUser.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

namespace {

class UserWindow : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (IsSkipped()) return;
    w_ = open<TFrmUser>("TFrmUser", 1200, 700);
    ASSERT_TRUE(w_);
  }
  void selectUser(const QString& name) {
    ASSERT_TRUE(w_->QryUser->Locate({"USERNAME"}, {name})) << name.toStdString();
  }
  void select(QListWidget* list, const QStringList& items) {
    list->clearSelection();
    for (const QString& i : items) {
      auto found = list->findItems(i, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << i.toStdString();
      found.first()->setSelected(true);
    }
  }
  QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  // What the dictionary says USER holds, sorted as the list sorts.
  QStringList granted(const QString& user) {
    QStringList out;
    TOracleQuery q;
    q.setSession(main_.get());
    q.setSQL("select privilege from dba_sys_privs where grantee = '" + user +
             "' union all select granted_role from dba_role_privs where grantee = '" + user + "'");
    q.Execute();
    for (; !q.Eof(); q.Next()) out << q.FieldAsString(0);
    out.sort();
    return out;
  }
  void typeNewUser(const QString& name, const QString& password) {
    w_->BtnNewUser->click();
    w_->EditUser->setText(name);
    w_->EditPassWord->setText(password);
    w_->EditPassWord2->setText(password);
    w_->CbDefaultTablespace->setEditText("USERS");
    w_->CbTemporaryTableSpace->setEditText("TEMP");
    w_->CbProfile->setEditText("DEFAULT");
  }
  std::unique_ptr<TFrmUser> w_;
};

TEST_F(UserWindow, OpensOnTheFirstUserWithPickersFilled) {
  EXPECT_EQ(w_->windowTitle(), "User Manager");
  EXPECT_EQ(w_->EditUser->text(), v("select min(username) from dba_users"));
  EXPECT_GE(w_->CbDefaultTablespace->findText("USERS"), 0);
  EXPECT_GE(w_->CbTemporaryTableSpace->findText("TEMP"), 0);
  EXPECT_GE(w_->CbProfile->findText("SHORT_LIFE"), 0);
  EXPECT_TRUE(items(w_->LbSysPriv).contains("CONNECT"));
  EXPECT_FALSE(w_->BtnApply->isEnabled());
  selectUser("SCOTT");
  EXPECT_EQ(w_->EditUser->text(), "SCOTT");
  EXPECT_EQ(w_->CbDefaultTablespace->currentText(), "USERS");
  // GRANT RESOURCE gives the user UNLIMITED TABLESPACE directly as well.
  EXPECT_EQ(items(w_->LbDireito), (QStringList{"CONNECT", "RESOURCE", "UNLIMITED TABLESPACE"}));
  w_->RbSysPrivs->click();
  EXPECT_TRUE(items(w_->LbSysPriv).contains("CREATE SESSION"));
  EXPECT_FALSE(w_->BtnApply->isEnabled()) << "selecting a user is no edit";
  qmtest::saveShot(w_.get(), "admin_user_manager");
}

TEST_F(UserWindow, NewUserExistsWithItsTablespacesAndProfileAndThePasswordIsNeverShown) {
  typeNewUser("NEWUSER", "Pa ss;word");
  w_->CbProfile->setEditText("SHORT_LIFE");
  w_->BtnApply->click();
  EXPECT_TRUE(dialogs_->messages().isEmpty()) << everythingShown().toStdString();
  EXPECT_EQ(v("select default_tablespace || '/' || temporary_tablespace || '/' || profile from dba_users "
              "where username = 'NEWUSER'"),
            "USERS/TEMP/SHORT_LIFE");
  EXPECT_FALSE(w_->BtnApply->isEnabled());
  EXPECT_FALSE(w_->NewUser());
  EXPECT_FALSE(w_->PasswordChanged());
  EXPECT_EQ(w_->EditUser->text(), "NEWUSER") << "the list shows the new user";
  // The password holds a blank and a semicolon: it went in quotes and logs on as typed.
  run(main_.get(), "grant create session to NEWUSER");
  EXPECT_NO_THROW(logon("NEWUSER", "Pa ss;word"));
  EXPECT_FALSE(everythingShown().contains("Pa ss;word"));
}

TEST_F(UserWindow, ApplyStopsAtTheFirstErrorWithTheServersMessage) {
  // An empty password: CREATE USER fails, nothing after it runs.
  typeNewUser("NOPASS", "");
  w_->BtnApply->click();
  ASSERT_EQ(dialogs_->messages().size(), 1);
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-")) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(v("select count(*) from dba_users where username = 'NOPASS'"), "0");
  EXPECT_TRUE(w_->BtnApply->isEnabled());
  EXPECT_TRUE(w_->NewUser());

  // An unknown tablespace stops after the user is created: the password is not in the message.
  typeNewUser("HALFWAY", "Hidden99");
  w_->CbTemporaryTableSpace->setEditText("NO_SUCH_TS");
  w_->BtnApply->click();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-00959")) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(v("select default_tablespace || '/' || temporary_tablespace from dba_users where username = 'HALFWAY'"),
            "USERS/SYSTEM");
  EXPECT_FALSE(w_->NewUser()) << "the user exists now: a second Apply alters it";
  w_->CbTemporaryTableSpace->setEditText("TEMP");
  w_->BtnApply->click();
  EXPECT_EQ(v("select temporary_tablespace from dba_users where username = 'HALFWAY'"), "TEMP");
  EXPECT_FALSE(everythingShown().contains("Hidden99"));
}

TEST_F(UserWindow, PasswordsAreCheckedBeforeAnythingRuns) {
  struct Case {
    QString password, confirm, message;
  } cases[] = {
      {"one", "two", "The PassWord And Confirmation PassWord Must Be Equal"},
      {"quo\"te", "quo\"te", "The PassWord cannot hold a double quote or a line break"},
  };
  for (const Case& c : cases) {
    dialogs_->shown.clear();
    typeNewUser("REFUSED", c.password);
    w_->EditPassWord2->setText(c.confirm);
    w_->BtnApply->click();
    EXPECT_EQ(dialogs_->lastMessage(), c.message);
    EXPECT_EQ(v("select count(*) from dba_users where username = 'REFUSED'"), "0");
  }
}

TEST_F(UserWindow, ATypedPasswordNeverReachesAnotherUser) {
  selectUser("SCOTT");
  w_->EditPassWord->setText("Changed1");
  EXPECT_TRUE(w_->PasswordChanged());
  selectUser("OMS");
  EXPECT_FALSE(w_->PasswordChanged());
  EXPECT_TRUE(w_->EditPassWord->text().isEmpty());
  EXPECT_TRUE(w_->EditPassWord2->text().isEmpty());
  w_->CbProfile->setEditText("SHORT_LIFE");
  w_->BtnApply->click();
  EXPECT_EQ(v("select profile from dba_users where username = 'OMS'"), "SHORT_LIFE");
  EXPECT_NO_THROW(logon("OMS", "OMS")) << "OMS keeps its password";
  EXPECT_NO_THROW(logon("SCOTT", "TIGER")) << "SCOTT keeps its password";

  // Changing a password on purpose.
  selectUser("SCOTT");
  w_->EditPassWord->setText("Lion2");
  w_->EditPassWord2->setText("Lion2");
  w_->BtnApply->click();
  EXPECT_NO_THROW(logon("SCOTT", "Lion2"));
  EXPECT_FALSE(everythingShown().contains("Lion2"));
}

TEST_F(UserWindow, GrantErrorsAreShownOnceAndTheListIsReread) {
  run(main_.get(), "create role REPORTING");
  w_->BtnRefresh->click();
  w_->PrivilegeTypeClick();
  // A role dropped after the list was read stands for one that does not exist.
  run(main_.get(), "create role GONE_ROLE");
  w_->PrivilegeTypeClick();
  run(main_.get(), "drop role GONE_ROLE");
  selectUser("CLERK");
  select(w_->LbSysPriv, {"RESOURCE", "GONE_ROLE", "REPORTING"});
  w_->BtnGrant->click();
  ASSERT_EQ(dialogs_->messages().size(), 1) << everythingShown().toStdString();
  EXPECT_TRUE(dialogs_->lastMessage().contains("GONE_ROLE: ORA-01919")) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(v("select count(*) from dba_role_privs where grantee = 'CLERK' and granted_role in ('RESOURCE','REPORTING')"), "2");
  EXPECT_EQ(items(w_->LbDireito), granted("CLERK"));
  EXPECT_TRUE(items(w_->LbDireito).contains("REPORTING"));

  // System privileges, then a revoke that fails half-way still shows what is left.
  w_->RbSysPrivs->click();
  select(w_->LbSysPriv, {"CREATE TABLE"});
  w_->BtnGrant->click();
  EXPECT_EQ(v("select count(*) from dba_sys_privs where grantee = 'CLERK' and privilege = 'CREATE TABLE'"), "1");
  run(main_.get(), "revoke RESOURCE from CLERK");  // behind the window's back
  dialogs_->shown.clear();
  select(w_->LbDireito, {"CREATE TABLE", "REPORTING", "RESOURCE"});
  w_->BtnRevoke->click();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-01951")) << everythingShown().toStdString();
  EXPECT_EQ(items(w_->LbDireito), granted("CLERK"));
  EXPECT_FALSE(items(w_->LbDireito).contains("REPORTING"));
  EXPECT_EQ(v("select count(*) from dba_sys_privs where grantee = 'CLERK'"), "0");
}

TEST_F(UserWindow, DropNamesTheUserOfTheGridRow) {
  run(main_.get(), "create user DOOMED identified by x");
  w_->BtnRefresh->click();
  selectUser("DOOMED");
  w_->EditUser->setText("SCOTT");  // edited: the drop still takes the grid's row
  answer(QMessageBox::No);
  w_->BtnDrop->click();
  EXPECT_EQ(dialogs_->lastMessage(),
            "All Objects Associates With This User Will Deleted, Continue?\n\nDROP USER DOOMED CASCADE");
  EXPECT_EQ(v("select count(*) from dba_users where username = 'DOOMED'"), "1");
  answer(QMessageBox::Yes);
  w_->BtnDrop->click();
  EXPECT_EQ(v("select count(*) from dba_users where username = 'DOOMED'"), "0");
  EXPECT_EQ(v("select count(*) from dba_users where username = 'SCOTT'"), "1");
  EXPECT_EQ(w_->QryUser->RecordCount(), v("select count(*) from dba_users").toInt());
}

TEST_F(UserWindow, TheUserModuleFollowsItsCurrentUser) {
  TDmUser dm(main_.get());
  dm.QryUser->Open();
  ASSERT_TRUE(dm.QryUser->Locate({"USERNAME"}, {"CLERK"}));
  ASSERT_TRUE(dm.QryDireitos->Active());
  EXPECT_EQ(dm.QryDireitos->RecordCount(), v("select count(*) from dba_tab_privs where grantee = 'CLERK'").toInt());
  EXPECT_GT(dm.QryDireitos->RecordCount(), 0);
  EXPECT_EQ(dm.QryDireitos->FieldByName("GRANTEE").AsString(), "CLERK");
}

using PlainUserWindow = AdminClerkTest;

TEST_F(PlainUserWindow, WithoutTheDictionaryRightTheWindowOpensEmptyWithTheServersMessage) {
  auto w = open<TFrmUser>("TFrmUser");
  ASSERT_TRUE(w);
  EXPECT_TRUE(dialogs_->lastMessage().contains("ORA-00942")) << everythingShown().toStdString();
  EXPECT_EQ(w->DBGridUser->model()->rowCount(), 0);
  qmtest::saveShot(w.get(), "admin_user_manager_clerk");
}

}  // namespace
