// The link and sequence windows on a fresh database: created, tested and dropped, each checked in
// the dictionary; a link's password never in anything shown.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "AdminFixture.h"
#include "Shots.h"
#include "admin/UnitDbLinkCreate.h"
#include "admin/UnitLink.h"
#include "admin/UnitSequence.h"
#include "admin/UnitSequenceCreate.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

namespace {

class LinkWindow : public AdminTest {
protected:
  // Creates a link through the dialog; returns what the dialog's statement object holds after.
  QString create(bool isPublic, const QString& name, const QString& user, const QString& password,
                 const QString& service) {
    QString left;
    withModal<TFrmDbLinkCreate>([&] { w_->BtnCreateClick(); }, [&](TFrmDbLinkCreate* d) {
      d->CbPublic->setChecked(isPublic);
      d->EditName->setText(name);
      d->EditUsername->setText(user);
      d->EditPassWord->setText(password);
      d->Editsqlnet->setText(service);
      if (name == "SHOT_LINK") qmtest::saveShot(d, "admin_create_dblink");
      d->BtnCreate->click();
      left = d->QryExec->SQL().join("\n");
    });
    return left;
  }
  void reopen() {
    w_->QryLink->Close();
    w_->QryLink->Open();
  }
  bool locate(const QString& owner, const QString& link) {
    return w_->QryLink->Locate({"OWNER", "DB_LINK"}, {owner, link});
  }
  void SetUp() override {
    AdminTest::SetUp();
    if (IsSkipped()) return;
    w_ = open<TFrmLink>("TFrmLink", 1000, 400);
    ASSERT_TRUE(w_);
  }
  std::unique_ptr<TFrmLink> w_;
};

TEST_F(LinkWindow, ANewLinkResolvesAndItsPasswordIsNeverShown) {
  EXPECT_TRUE(frame_->dbaViews);
  EXPECT_TRUE(w_->QryLink->SQL().join(" ").contains("DBA_DB_LINKS"));
  EXPECT_TRUE(locate("SCOTT", "OMS_LINK.WORLD")) << "the DBA sees every owner's links";

  EXPECT_TRUE(create(false, "LOOPBACK", "SCOTT", "TIGER", "SIMDB").isEmpty())
      << "the statement with the password does not stay";
  EXPECT_EQ(v("select username || '@' || host from dba_db_links where owner = 'SYSTEM' and db_link like 'LOOPBACK%'"),
            "SCOTT@SIMDB");
  reopen();
  ASSERT_TRUE(w_->QryLink->Locate({"OWNER"}, {"SYSTEM"}));
  w_->BtnTest->click();
  EXPECT_EQ(dialogs_->lastMessage(), "DbLink " + w_->QryLink->FieldByName("DB_LINK").AsString() + " Running Ok!");
  EXPECT_FALSE(everythingShown().contains("TIGER"));
  qmtest::saveShot(w_.get(), "admin_database_links");

  // A service name with a quote in it reaches the server as a value; the password with a
  // semicolon and blanks stays inside its quotes.
  create(false, "ODD_SERVICE", "SCOTT", "ti ger;", "no'where");
  EXPECT_EQ(v("select host from dba_db_links where db_link like 'ODD_SERVICE%'"), "no'where");
  reopen();
  ASSERT_TRUE(w_->QryLink->Locate({"OWNER", "USERNAME", "HOST"}, {"SYSTEM", "SCOTT", "no'where"}));
  dialogs_->shown.clear();
  w_->BtnTest->click();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-12154")) << everythingShown().toStdString();
  EXPECT_TRUE(w_->QryExec->SQL().isEmpty());
  EXPECT_FALSE(everythingShown().contains("ti ger;"));
}

TEST_F(LinkWindow, APasswordWithADoubleQuoteIsRefused) {
  withModal<TFrmDbLinkCreate>([&] { w_->BtnCreateClick(); }, [&](TFrmDbLinkCreate* d) {
    d->EditName->setText("QUOTED");
    d->EditUsername->setText("SCOTT");
    d->EditPassWord->setText("ti\"ger");
    d->Editsqlnet->setText("SIMDB");
    d->BtnCreate->click();
    EXPECT_EQ(dialogs_->lastMessage(), "The PassWord cannot hold a double quote or a line break");
    EXPECT_TRUE(d->isVisible());
  });
  EXPECT_EQ(v("select count(*) from dba_db_links where db_link like 'QUOTED%'"), "0");
}

TEST_F(LinkWindow, DropsPublicAndOwnLinksButNotAnotherOwnersPrivateOne) {
  create(false, "MINE", "SCOTT", "TIGER", "SIMDB");
  reopen();

  ASSERT_TRUE(locate("SCOTT", "OMS_LINK.WORLD"));
  w_->DropLinkClick();
  EXPECT_EQ(dialogs_->lastMessage(), "To Drop a non public Dblink connected user must be owner");
  EXPECT_EQ(v("select count(*) from dba_db_links where owner = 'SCOTT'"), "1");

  ASSERT_TRUE(w_->QryLink->Locate({"OWNER"}, {"SYSTEM"}));
  const QString mine = w_->QryLink->FieldByName("DB_LINK").AsString();
  answer(QMessageBox::No);
  w_->DropLinkClick();
  EXPECT_EQ(dialogs_->lastMessage(), "Drop DBLink SYSTEM." + mine);
  EXPECT_EQ(v("select count(*) from dba_db_links where owner = 'SYSTEM'"), "1");
  answer(QMessageBox::Yes);
  w_->DropLinkClick();
  EXPECT_EQ(v("select count(*) from dba_db_links where owner = 'SYSTEM'"), "0");
  EXPECT_FALSE(locate("SYSTEM", mine)) << "the list was read again";

  ASSERT_TRUE(locate("PUBLIC", "DEMO_LOOP.WORLD"));
  answer(QMessageBox::Yes);
  w_->DropLinkClick();
  EXPECT_EQ(v("select count(*) from dba_db_links where owner = 'PUBLIC' and db_link = 'DEMO_LOOP.WORLD'"), "0");
}

class PlainLinkWindow : public AdminClerkTest {};

TEST_F(PlainLinkWindow, APlainUserSeesTheLinksItMayUseAndCannotDropAPublicOne) {
  auto w = open<TFrmLink>("TFrmLink");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->QryLink->SQL().join(" ").contains("ALL_DB_LINKS"));
  ASSERT_TRUE(w->QryLink->Locate({"OWNER"}, {"PUBLIC"}));
  answer(QMessageBox::Yes);
  w->DropLinkClick();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-01031")) << everythingShown().toStdString();
  EXPECT_EQ(v("select count(*) from all_db_links where owner = 'PUBLIC'"), "1");
}

class SequenceWindow : public AdminTest {};

TEST_F(SequenceWindow, CreatesWithTheGivenClausesAndDropsAfterTheQuestion) {
  auto w = open<TFrmSequence>("TFrmSequence");
  ASSERT_TRUE(w);
  withModal<TFrmSequenceCreate>([&] { w->BtnCreateClick(); }, [&](TFrmSequenceCreate* d) {
    d->CbUserDropDown();
    EXPECT_GE(d->CbUser->findText("SCOTT"), 0);
    d->CbUser->setEditText("SCOTT");
    d->EditName->setText("S1");
    d->EditIncrement->setText("5");
    d->EditStart->setText("   ");
    qmtest::saveShot(d, "admin_create_sequence");
    d->BtnCreate->click();
    EXPECT_EQ(d->QryExec->SQL(), (QStringList{"create sequence SCOTT.S1", " increment by 5"}));
  });
  EXPECT_EQ(v("select increment_by || '/' || min_value || '/' || cache_size from dba_sequences "
              "where sequence_owner = 'SCOTT' and sequence_name = 'S1'"),
            "5/1/20");
  withModal<TFrmSequenceCreate>([&] { w->BtnCreateClick(); }, [&](TFrmSequenceCreate* d) {
    d->CbUser->setEditText("SCOTT");
    d->EditName->setText("S2");
    d->EditMaxValue->setText("10");
    d->CbCycle->setChecked(true);
    d->CbNoCache->setChecked(true);
    d->BtnCreate->click();
  });
  EXPECT_EQ(v("select max_value || '/' || cycle_flag || '/' || cache_size from dba_sequences "
              "where sequence_owner = 'SCOTT' and sequence_name = 'S2'"),
            "10/Y/0");

  w->QrySequence->Close();
  w->QrySequence->Open();
  ASSERT_TRUE(w->QrySequence->Locate({"SEQUENCE_OWNER", "SEQUENCE_NAME"}, {"SCOTT", "S1"}));
  qmtest::saveShot(w.get(), "admin_sequences");
  answer(QMessageBox::No);
  w->DropSequenceClick();
  EXPECT_EQ(dialogs_->lastMessage(), "Drop Sequence SCOTT.S1");
  EXPECT_EQ(v("select count(*) from dba_sequences where sequence_name = 'S1'"), "1");
  answer(QMessageBox::Yes);
  w->DropSequenceClick();
  EXPECT_EQ(v("select count(*) from dba_sequences where sequence_name = 'S1'"), "0");
  EXPECT_FALSE(w->QrySequence->Locate({"SEQUENCE_NAME"}, {"S1"}));
}

TEST_F(SequenceWindow, AFailedCreateKeepsTheDialogOpenWithTheServersMessage) {
  auto w = open<TFrmSequence>("TFrmSequence");
  withModal<TFrmSequenceCreate>([&] { w->BtnCreateClick(); }, [&](TFrmSequenceCreate* d) {
    d->CbUser->setEditText("SCOTT");
    d->EditName->setText("BAD");
    d->EditStart->setText("50");
    d->EditMaxValue->setText("10");
    d->BtnCreate->click();
    EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-04008")) << everythingShown().toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->EditStart->text(), "50");
  });
}

}  // namespace
