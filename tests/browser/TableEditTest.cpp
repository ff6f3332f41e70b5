// The table data editor on the main session: the row is locked as its editing starts, a post
// stays uncommitted until the frame commits, a record is re-read on request.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "BrowserFixture.h"
#include "Shots.h"
#include "browser/UnitFrmTableEdit.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

class TableEdit : public BrowserTest {
protected:
  void TearDown() override {
    windows_.clear();
    BrowserTest::TearDown();
  }
  TFrmTableEdit* open(const QString& owner, const QString& table) {
    windows_.emplace_back(new TFrmTableEdit);
    windows_.back()->OpenTable(owner, table);  // shown through the frame
    return windows_.back().get();
  }
  std::vector<std::unique_ptr<TFrmTableEdit>> windows_;
};

TEST_F(TableEdit, OpensInLowerCaseLocksOnEditAndPostsWithoutCommitting) {
  TFrmTableEdit* w = open("SCOTT", "DEPT");
  EXPECT_EQ(w->windowTitle(), " Edit SCOTT.DEPT");
  EXPECT_EQ(w->MemoSql->text(), "select a.*, a.rowid from scott.dept a");
  ASSERT_TRUE(w->QryTable->Active());
  EXPECT_EQ(w->QryTable->RecordCount(), 4);
  w->resize(760, 360);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  qmtest::saveShot(w, "browser_table_edit");

  auto other = logon("SCOTT", "TIGER");
  ASSERT_TRUE(w->QryTable->Locate({"DEPTNO"}, {10}));
  w->QryTable->Edit();  // locks the row at once
  try {
    run(other.get(), "select * from scott.dept where deptno = 10 for update nowait");
    ADD_FAILURE() << "the row was not locked";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode(), 54);
  }
  w->QryTable->FieldByName("LOC").setValue("ALBANY");
  w->QryTable->Post();
  EXPECT_EQ(value(other.get(), "select loc from scott.dept where deptno = 10"), "NEW YORK");
  EXPECT_EQ(value(main_.get(), "select loc from scott.dept where deptno = 10"), "ALBANY");
  main_->Commit();
  EXPECT_EQ(value(other.get(), "select loc from scott.dept where deptno = 10"), "ALBANY");

  // Another session's committed change shows on "Refresh Record".
  run(other.get(), "update scott.dept set dname = 'FINANCE' where deptno = 10");
  other->Commit();
  w->BtnRefreshRecorClick();
  EXPECT_EQ(w->QryTable->FieldByName("DNAME").AsString(), "FINANCE");
}

TEST_F(TableEdit, CountSumCopyAndAQuotedName) {
  TFrmTableEdit* w = open("SCOTT", "EMP");
  w->BtnCountRowsClick();
  EXPECT_EQ(dialogs_->lastMessage(), "14 rows");
  w->DBGridShow->setCurrentIndex(w->DBGridShow->model()->index(0, w->QryTable->FieldByName("COMM").Index()));
  w->SumThisColumn();
  EXPECT_EQ(dialogs_->lastMessage(), "Total for COMM is " + value(main_.get(), "select sum(comm) from scott.emp"));
  w->DBGridShow->setCurrentIndex(w->DBGridShow->model()->index(0, w->QryTable->FieldByName("ENAME").Index()));
  w->SumThisColumn();
  EXPECT_EQ(dialogs_->lastMessage(), "ENAME not valid number");
  w->CopyResultToClipBoard();
  EXPECT_EQ(QApplication::clipboard()->text().split("\r\n").size(), 14);
  EXPECT_EQ(w->QryTable->RecNo(), 0);

  run(main_.get(), "create table scott.\"Odd Table\" (n number)");
  run(main_.get(), "insert into scott.\"Odd Table\" values (7)");
  TFrmTableEdit* odd = open("SCOTT", "Odd Table");
  EXPECT_EQ(odd->MemoSql->text(), "select a.*, a.rowid from scott.\"Odd Table\" a");
  EXPECT_EQ(odd->QryTable->RecordCount(), 1);

  // The statement edited without the row address runs, and its rows cannot be written back.
  odd->MemoSql->setText("select n from scott.\"Odd Table\"");
  odd->BtnRunClick();
  EXPECT_EQ(odd->QryTable->RecordCount(), 1);
  EXPECT_THROW(
      {
        odd->QryTable->Edit();
        odd->QryTable->FieldByName("N").setValue(8);
        odd->QryTable->Post();
      },
      EDatabaseError);
}

}  // namespace
