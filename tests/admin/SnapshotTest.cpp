// The snapshot windows on a fresh database: the list and its filters, refreshes checked by the
// snapshot's rows, drop and create, and the properties window opened on one snapshot.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "AdminFixture.h"
#include "Shots.h"
#include "admin/UnitSnapAll.h"
#include "admin/UnitSnapCreate.h"
#include "admin/UnitSnapshot.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

namespace {

class SnapshotWindows : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (IsSkipped()) return;
    for (const char* name : {"EMP_SNAP", "EMP_SNAP_HIST"})
      run(main_.get(), QStringLiteral("CREATE SNAPSHOT SCOTT.%1 REFRESH COMPLETE START WITH SYSDATE "
                                      "NEXT SYSDATE + 1 AS SELECT * FROM SCOTT.EMP").arg(name));
    w_ = open<TFrmSnapAll>("TFrmSnapAll", 1200, 700);
    ASSERT_TRUE(w_);
  }
  QStringList names() {
    QStringList out;
    w_->QrySnapshot->FetchAll();
    for (int r = 0; r < w_->QrySnapshot->RecordCount(); ++r)
      out << w_->QrySnapshot->RowText(r, w_->QrySnapshot->FieldByName("NAME").Index());
    return out;
  }
  void menu(const char* item) {
    auto* a = w_->PopupSnapshot->findChild<QAction*>(item);
    ASSERT_TRUE(a) << item;
    a->trigger();
  }
  std::unique_ptr<TFrmSnapAll> w_;
};

TEST_F(SnapshotWindows, FiltersByNamePrefixAndByTheRefreshJobsState) {
  EXPECT_EQ(w_->CbStatus->currentText(), "ALL");
  EXPECT_EQ(names(), (QStringList{"EMP_SNAP", "EMP_SNAP_HIST", "PRICE_HISTORY_SNAP"}));
  ASSERT_TRUE(w_->QrySnapshot->Locate({"NAME"}, {"PRICE_HISTORY_SNAP"}));
  EXPECT_EQ(w_->EditBroken->text(), "OK");
  EXPECT_EQ(w_->EditType->text(), "FAST");
  EXPECT_EQ(w_->EditNext->text(), "SYSDATE + 1");
  EXPECT_TRUE(w_->MemoQuery->toPlainText().contains("PRICE_HISTORY"));
  qmtest::saveShot(w_.get(), "admin_snapshots");

  w_->EditFilterName->setText("EMP");
  w_->BtnRefresh->click();
  EXPECT_EQ(names(), (QStringList{"EMP_SNAP", "EMP_SNAP_HIST"}));

  const QString job = v("select job from all_refresh where rname = 'PRICE_HISTORY_SNAP'");
  run(main_.get(), "begin dbms_job.broken(" + job + ", true); end;");
  w_->EditFilterName->clear();
  w_->CbStatus->setCurrentText("FAIL");  // a change of the box refreshes
  EXPECT_EQ(names(), (QStringList{"PRICE_HISTORY_SNAP"}));
  EXPECT_EQ(w_->QrySnapshot->FieldByName("BROKEN").AsString(), "FAIL");
  w_->CbStatus->setCurrentText("OK");
  EXPECT_EQ(names(), (QStringList{"EMP_SNAP", "EMP_SNAP_HIST"}));
  w_->CbStatus->setEditText("whatever");
  EXPECT_EQ(names().size(), 3) << "text naming no item counts as ALL";
}

TEST_F(SnapshotWindows, RefreshesAnotherOwnersSnapshotByItsFullName) {
  run(main_.get(), "delete from oms.price_history where rownum <= 10");
  main_->Commit();
  const QString master = v("select count(*) from oms.price_history");
  ASSERT_NE(v("select count(*) from oms.price_history_snap"), master);
  ASSERT_TRUE(w_->QrySnapshot->Locate({"NAME"}, {"PRICE_HISTORY_SNAP"}));
  menu("MnuRefreshComplete");
  EXPECT_TRUE(dialogs_->messages().isEmpty()) << everythingShown().toStdString();
  EXPECT_EQ(w_->QryExec->SentText(), "BEGIN DBMS_SNAPSHOT.REFRESH('OMS.PRICE_HISTORY_SNAP','C'); end;");
  EXPECT_EQ(v("select count(*) from oms.price_history_snap"), master);

  // Fast needs the master's log, which this one has.
  run(main_.get(), "delete from oms.price_history where rownum <= 5");
  main_->Commit();
  menu("MnuRefreshFast");
  EXPECT_TRUE(dialogs_->messages().isEmpty()) << everythingShown().toStdString();
  EXPECT_EQ(v("select count(*) from oms.price_history_snap"), v("select count(*) from oms.price_history"));

  // A snapshot without a log cannot refresh fast: the server's message, nothing else.
  ASSERT_TRUE(w_->QrySnapshot->Locate({"NAME"}, {"EMP_SNAP"}));
  menu("MnuRefreshFast");
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-12004")) << everythingShown().toStdString();
}

TEST_F(SnapshotWindows, DropAsksWithTheFullNameAndDropsThatSnapshot) {
  ASSERT_TRUE(w_->QrySnapshot->Locate({"NAME"}, {"EMP_SNAP_HIST"}));
  answer(QMessageBox::No);
  menu("MnuDropSnapshot");
  EXPECT_EQ(dialogs_->lastMessage(), "Drop SnapShot SCOTT.EMP_SNAP_HIST");
  EXPECT_EQ(v("select count(*) from dba_snapshots where name = 'EMP_SNAP_HIST'"), "1");
  answer(QMessageBox::Yes);
  menu("MnuDropSnapshot");
  EXPECT_EQ(v("select count(*) from dba_snapshots where name = 'EMP_SNAP_HIST'"), "0");
  EXPECT_EQ(v("select count(*) from dba_snapshots where name = 'EMP_SNAP'"), "1");
}

TEST_F(SnapshotWindows, CreateWithoutNextLeavesTheClauseOutAndErrorsShowTheStatement) {
  ASSERT_TRUE(w_->QrySnapshot->Locate({"NAME"}, {"EMP_SNAP"}));
  withModal<TFrmSnapCreate>([&] { w_->BtnNew->click(); }, [&](TFrmSnapCreate* d) {
    EXPECT_EQ(d->CbOwner->currentText(), "SCOTT");
    EXPECT_EQ(d->EdStart->text(), "SYSDATE");
    EXPECT_EQ(d->CbType->currentText(), "FORCE");
    EXPECT_EQ(d->MemoSt->toPlainText(), TFrmSnapCreate::DefaultStorage);
    d->CbTableSpaceDropDown();
    EXPECT_GE(d->CbTableSpace->findText("USERS"), 0);
    d->EdName->setText("DEPT_SNAP");
    d->CbType->setCurrentText("COMPLETE");
    d->CbTableSpace->setEditText("USERS");
    d->MemoSql->setPlainText("SELECT * FROM SCOTT.DEPT");
    qmtest::saveShot(d, "admin_create_snapshot");
    d->BtnOk->click();
    EXPECT_TRUE(dialogs_->messages().isEmpty()) << everythingShown().toStdString();
    for (const QString& line : d->QryExec->SQL()) EXPECT_FALSE(line.startsWith(" NEXT")) << line.toStdString();
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";

    d->EdName->setText("BAD_SNAP");
    d->CbTableSpace->setEditText("NO_SUCH_TS");
    d->BtnOk->click();
    EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-00959")) << everythingShown().toStdString();
    EXPECT_TRUE(dialogs_->lastMessage().contains("\r\rCREATE SNAPSHOT SCOTT.BAD_SNAP\n TABLESPACE NO_SUCH_TS"));
  });
  EXPECT_EQ(v("select type || '/' || master from dba_snapshots where owner = 'SCOTT' and name = 'DEPT_SNAP'"),
            "COMPLETE/DEPT");
  EXPECT_EQ(v("select count(*) from dba_snapshots where name = 'BAD_SNAP'"), "0");
}

TEST_F(SnapshotWindows, ThePropertiesWindowOpensOnOneSnapshotByItsId) {
  auto* w = qobject_cast<TFrmSnapshot*>(createRegistered(&qmRegisterCommands_admin, "TFrmSnapshot"));
  ASSERT_TRUE(w);
  std::unique_ptr<TFrmSnapshot> owned(w);
  auto* target = dynamic_cast<qm::ObjectWindow*>(w);
  ASSERT_TRUE(target) << "other windows open it through qm::ObjectWindow";
  frame_->AddChildWindow(w);
  target->OpenObject("OMS", "PRICE_HISTORY_SNAP", "SNAPSHOT");
  EXPECT_EQ(w->LblUsuario->text(), "OMS");
  EXPECT_EQ(w->LblSnapShot->text(), "PRICE_HISTORY_SNAP");
  ASSERT_EQ(w->QrySnapshot->RecordCount(), 1);
  EXPECT_EQ(w->EditSnapshot->text(), "PRICE_HISTORY_SNAP");
  EXPECT_EQ(w->EditTable->text(), "PRICE_HISTORY_SNAP");
  EXPECT_EQ(w->EditJob->text(), v("select job from all_refresh where rname = 'PRICE_HISTORY_SNAP'"));
  EXPECT_FALSE(w->EditStart->text().isEmpty());
  w->resize(900, 500);
  qmtest::saveShot(w, "admin_snapshot_properties");
  withModal<TFrmSnapCreate>([&] { w->BtnNew->click(); },
                            [&](TFrmSnapCreate* d) { EXPECT_EQ(d->CbOwner->currentText(), "OMS"); });
}

}  // namespace
