// The table structure window and the tools it leads to: constraints and their dialogs, indexes
// and the index dialog, the foreign-key export and the table modification, on the demo database.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "BrowserFixture.h"
#include "Shots.h"
#include "browser/BrowserCommon.h"
#include "browser/UnitConstraintFK.h"
#include "browser/UnitConstraints.h"
#include "browser/UnitContraintPK.h"
#include "browser/UnitEstrutura.h"
#include "browser/UnitExportConstraint.h"
#include "browser/UnitIndexCreate.h"
#include "browser/UnitIndice.h"
#include "browser/UnitTableModify.h"
#include "controls/DataGrid.h"
#include "controls/SortGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

using TableTools = BrowserTest;

QStringList gridColumn(DataGrid* g, const QString& field) {
  QStringList out;
  for (int r = 0; r < g->model()->rowCount(); ++r) out << g->cellText(r, field);
  return out;
}

void showAndShoot(QWidget* w, const char* name) {
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  qmtest::saveShot(w, QString::fromLatin1(name));
}

TEST_F(TableTools, StructureShowsTheTableItsRecordSizeAndColumnComments) {
  TFrmEstrutura w;
  w.OpenObject("SCOTT", "EMP", "TABLE");
  EXPECT_EQ(w.windowTitle(), "Table Structure  -> EMP");
  EXPECT_EQ(w.EdTableName->text(), "EMP");
  EXPECT_EQ(w.EdOwner->text(), "SCOTT");
  EXPECT_EQ(w.EdTableSpace->text(), "USERS");
  EXPECT_EQ(w.MemoTableComments->toPlainText(), "Employees of the demo company");
  EXPECT_EQ(gridColumn(w.GridCol, "COLUMN_NAME"),
            (QStringList{"COMM", "DEPTNO", "EMPNO", "ENAME", "HIREDATE", "JOB", "MGR", "SAL"}));
  EXPECT_EQ(w.EdRecordSize->text(),
            value(main_.get(), "select sum(data_length) from dba_tab_columns where owner = 'SCOTT' and table_name = 'EMP'"));

  // Comments follow the row only while the box is ticked.
  w.CbComment->setChecked(true);
  w.QryColumn->Locate({"COLUMN_NAME"}, {"SAL"});
  EXPECT_EQ(w.MemoComments->toPlainText(), "Monthly salary");
  w.QryColumn->Locate({"COLUMN_NAME"}, {"JOB"});
  EXPECT_EQ(w.MemoComments->toPlainText(), "");
  w.QryColumn->Locate({"COLUMN_NAME"}, {"COMM"});
  w.CbComment->setChecked(false);
  w.QryColumn->Locate({"COLUMN_NAME"}, {"JOB"});
  EXPECT_EQ(w.MemoComments->toPlainText(), "Commission, for salesmen only");
  showAndShoot(&w, "browser_structure");

  // A table without a comment: the box is empty (outer join).
  TFrmEstrutura bonus;
  bonus.OpenTable("SCOTT", "BONUS", "x", false);
  EXPECT_EQ(bonus.EdTableName->text(), "BONUS");
  EXPECT_EQ(bonus.MemoTableComments->toPlainText(), "");
  EXPECT_EQ(bonus.EdRecordSize->text(), "");
}

TEST_F(TableTools, FkExternalListsKeysOnThisOwnersPrimaryKeyOnly) {
  // Another schema with a primary key of the same name, referenced there.
  run(main_.get(), "create table oms.dept_copy (deptno number constraint pk_dept primary key)");
  run(main_.get(), "create table oms.emp_copy (deptno number constraint fk_copy references oms.dept_copy)");
  TFrmEstrutura w;
  w.OpenObject("SCOTT", "DEPT", "TABLE");
  withModal<TFrmTableDepen>([&] { w.BtnDepenClick(); }, [](TFrmTableDepen* d) {
    EXPECT_EQ(d->windowTitle(), "Tables referenced by DEPT");
    EXPECT_EQ(gridColumn(d->GridDepen, "CONSTRAINT_NAME"), (QStringList{"FK_DEPTNO", "FK_EMPLOYEES_DEPT"}));
    showAndShoot(d, "browser_fk_external");
  });
  TFrmEstrutura bonus;
  bonus.OpenObject("SCOTT", "BONUS", "TABLE");
  withModal<TFrmTableDepen>([&] { bonus.BtnDepenClick(); },
                            [](TFrmTableDepen* d) { EXPECT_EQ(d->GridDepen->model()->rowCount(), 0); });
}

TEST_F(TableTools, SnapshotLogRunsOnlyOnYes) {
  TFrmEstrutura w;
  w.OpenObject("SCOTT", "DEPT", "TABLE");
  dialogs_->buttons.push_back(QMessageBox::No);
  w.BtnSnapLogClick();
  EXPECT_EQ(dialogs_->shown.back().text, "Create Snapshot Log on SCOTT.DEPT");
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_snapshot_logs where master = 'DEPT'"), "0");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w.BtnSnapLogClick();
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_snapshot_logs where master = 'DEPT'"), "1");
  // A second one is refused by the server: its message and the statement.
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w.BtnSnapLogClick();
  EXPECT_TRUE(dialogs_->lastMessage().endsWith("\n\nCREATE SNAPSHOT LOG ON SCOTT.DEPT")) << dialogs_->lastMessage().toStdString();
}

TEST_F(TableTools, ConstraintListChangesStatesAndDrops) {
  TFrmConstraint w;
  w.OpenTable("SCOTT", "EMP");
  EXPECT_EQ(w.windowTitle(), "Table Constraints  EMP");
  // Unique keys first, then foreign, primary and check, each by name.
  EXPECT_EQ(gridColumn(w.GridConstraint, "CONSTRAINT_NAME"), (QStringList{"FK_DEPTNO", "FK_EMP_MGR", "PK_EMP", "CK_EMP_SAL"}));
  EXPECT_EQ(w.EdReferencedTable->text(), "DEPT");
  EXPECT_EQ(gridColumn(w.GridConsColumn, "COLUMN_NAME"), QStringList{"DEPTNO"});
  showAndShoot(&w, "browser_constraints");

  // FK_EMP_MGR is disabled in the demo: "Disable" asks nothing, "Enable" asks and runs.
  w.QryConstraint->Locate({"CONSTRAINT_NAME"}, {"FK_EMP_MGR"});
  const size_t before = dialogs_->shown.size();
  w.ChangeState(ConstraintAction::Disable);
  EXPECT_EQ(dialogs_->shown.size(), before);
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w.ChangeState(ConstraintAction::Enable);
  EXPECT_EQ(dialogs_->shown.back().text, "Enable Constraint SCOTT.FK_EMP_MGR?");
  EXPECT_EQ(value(main_.get(), "select status from dba_constraints where constraint_name = 'FK_EMP_MGR'"), "ENABLED");
  EXPECT_EQ(w.GridConstraint->cellText(w.QryConstraint->RecNo(), "STATUS"), "ENABLED");  // refreshed

  // Anything but Yes runs nothing; the primary key with cascade takes the keys on it along.
  w.QryConstraint->Locate({"CONSTRAINT_NAME"}, {"PK_EMP"});
  dialogs_->buttons.push_back(QMessageBox::No);
  w.ChangeState(ConstraintAction::DropCascade);
  EXPECT_EQ(dialogs_->shown.back().text, "Drop Constraint SCOTT.PK_EMP With Cascade?");
  EXPECT_EQ(w.QryConstraint->RecordCount(), 4);
  w.QryConstraint->Locate({"CONSTRAINT_NAME"}, {"PK_EMP"});
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w.ChangeState(ConstraintAction::Drop);  // FK_EMP_MGR depends on it
  EXPECT_TRUE(dialogs_->lastMessage().contains("\n\n alter table \n  SCOTT.EMP\n Drop constraint \nPK_EMP"))
      << dialogs_->lastMessage().toStdString();
  w.QryConstraint->Locate({"CONSTRAINT_NAME"}, {"PK_EMP"});
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w.ChangeState(ConstraintAction::DropCascade);
  EXPECT_EQ(gridColumn(w.GridConstraint, "CONSTRAINT_NAME"), (QStringList{"FK_DEPTNO", "CK_EMP_SAL"}));
}

TEST_F(TableTools, TableWithoutConstraintsStillAddsAPrimaryKeyAndAForeignKey) {
  run(main_.get(), "create table scott.bare (id number, dept number, note varchar2(10))");
  TFrmConstraint w;
  w.OpenTable("SCOTT", "BARE");
  EXPECT_EQ(w.QryConstraint->RecordCount(), 0);
  withModal<TFrmConstraintPK>([&] { w.BtnAddPKClick(); }, [&](TFrmConstraintPK* d) {
    EXPECT_EQ(d->windowTitle(), "Primary Key");
    EXPECT_EQ(d->CbTable->currentText(), "BARE");
    EXPECT_EQ(d->CbTableOwner->currentText(), "SCOTT");
    EXPECT_FALSE(d->CbUnique->isVisible());
    EXPECT_EQ(d->LblName->text(), "Constraint Name");
    // Its activation loads the columns: it has to be over before a column is picked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    d->LoadColumns();
    d->SrcList->findItems("ID", Qt::MatchExactly).first()->setSelected(true);
    d->IncludeBtnClick();
    d->EdName->setText("BARE_PK");
    qmtest::saveShot(d, "browser_pk_dialog");
    d->BitBtn1Click();
    EXPECT_EQ(dialogs_->lastMessage(), "Primary Key Created!!!");
    d->BitBtn2Click();
  });
  EXPECT_EQ(gridColumn(w.GridConstraint, "CONSTRAINT_NAME"), QStringList{"BARE_PK"});

  withModal<TFrmConstraintCreateFK>([&] { w.BtnAddFKClick(); }, [&](TFrmConstraintCreateFK* d) {
    EXPECT_EQ(d->CbOwner->currentText(), "SCOTT");
    EXPECT_EQ(d->CbTable->currentText(), "BARE");
    EXPECT_EQ(d->CbOwnerRefer->currentText(), "SCOTT");
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    d->FormActivate();
    EXPECT_EQ(d->CbColumn->count(), 3);
    d->CbTableRefer->setEditText("DEPT");
    emit d->CbTableRefer->activated(0);
    d->BtnLoadColumnsClick();
    EXPECT_EQ(d->CbColumnRefer->count(), 1);
    // Picking a column the key also has fills the referenced column.
    d->CbColumn->setEditText("DEPTNO");
    d->CbColumnPicked("DEPTNO");
    EXPECT_EQ(d->CbColumnRefer->currentText(), "DEPTNO");
    d->CbColumn->setEditText("DEPT");
    d->BtnAddColumnClick();
    EXPECT_EQ(d->GridColumn->rowTexts(0), (QStringList{"1", "DEPT", "DEPTNO"}));
    d->EdName->setText("BARE_DEPT_FK");
    d->CbDelete->setChecked(true);
    qmtest::saveShot(d, "browser_fk_dialog");
    d->BtnOkClick();
    EXPECT_EQ(dialogs_->lastMessage(), "Foreign Key Created!!!");
  });
  EXPECT_EQ(value(main_.get(), "select r_constraint_name || ' ' || delete_rule from dba_constraints "
                               "where constraint_name = 'BARE_DEPT_FK'"),
            "PK_DEPT CASCADE");
}

TEST_F(TableTools, ForeignKeyPairsNumberAndRenumberAndAnEmptyPairIsTheServersError) {
  TFrmConstraintCreateFK d;
  d.OpenObject("SCOTT", "EMP", QString());
  for (const char* c : {"A", "B", "C"}) {
    d.CbColumn->setEditText(c);
    d.CbColumnRefer->setEditText(QString(c) + "R");
    d.BtnAddColumnClick();
  }
  EXPECT_EQ(d.GridColumn->rowCount(), 3);
  d.GridColumn->setCurrentCell(1, 0);
  d.DeleteRowClick();
  EXPECT_EQ(d.GridColumn->rowTexts(1), (QStringList{"2", "C", "CR"}));
  d.BtnClearGridClick();
  EXPECT_EQ(d.GridColumn->rowCount(), 1);
  EXPECT_EQ(d.GridColumn->rowTexts(0), (QStringList{"", "", ""}));
  d.DeleteRowClick();
  d.EdName->setText("X_FK");
  d.CbTableRefer->setEditText("DEPT");
  d.BtnOkClick();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-")) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(dialogs_->lastMessage().contains("\n\n ALTER TABLE SCOTT.EMP\n"));
}

TEST_F(TableTools, IndexListShowsOnlyThisTablesIndexesAndCopiesTheCommand) {
  TFrmIndice w;
  w.OpenObject("SCOTT", "EMP", QString());
  EXPECT_EQ(w.windowTitle(), "Table Indexes -> EMP");
  EXPECT_EQ(gridColumn(w.GridIndice, "INDEX_NAME"), (QStringList{"EMP_DEPT_JOB_IX", "EMP_ENAME_IX", "PK_EMP"}));
  EXPECT_EQ(gridColumn(w.GridIndiceCol, "COLUMN_NAME"), (QStringList{"DEPTNO", "JOB"}));
  w.CommandCreateIndexClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "create Index EMP_DEPT_JOB_IX\r\n  on EMP\r\n(\r\n    DEPTNO,\r\n    JOB\r\n)");
  w.CopyColumnsClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "DEPTNO\r\nJOB");
  showAndShoot(&w, "browser_indexes");

  // No index yet: the new index goes on the window's table all the same.
  run(main_.get(), "create table scott.noix (a number, b number, c number)");
  TFrmIndice empty;
  empty.OpenObject("SCOTT", "NOIX", QString());
  empty.CommandCreateIndexClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "create Index \r\n  on \r\n\r\n)");
  withModal<TFrmIndexCreate>([&] { empty.BtnCreateIndexClick(); }, [](TFrmIndexCreate* d) {
    EXPECT_EQ(d->CbTable->currentText(), "NOIX");
    EXPECT_EQ(d->CbTableOwner->currentText(), "SCOTT");
    d->BitBtn2Click();
  });
}

TEST_F(TableTools, IndexDialogMovesColumnsCreatesAndStartsOver) {
  run(main_.get(), "create table scott.ixt (a number, b number, c number)");
  TFrmIndexCreate d;
  d.OpenObject("SCOTT", "IXT", QString());
  d.show();  // its activation loads the columns again
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  EXPECT_EQ(d.SrcList->count(), 3);
  EXPECT_FALSE(d.ExcludeBtn->isEnabled());
  for (int i = 0; i < 3; ++i) d.SrcList->item(i)->setSelected(true);
  d.IncludeBtnClick();
  EXPECT_EQ(d.IndexColumns(), (QStringList{"C", "B", "A"}));
  d.ExcAllBtnClick();
  for (const char* c : {"B", "A"}) {
    d.SrcList->clearSelection();
    d.SrcList->findItems(c, Qt::MatchExactly).first()->setSelected(true);
    d.IncludeBtnClick();
  }
  EXPECT_EQ(d.IndexColumns(), (QStringList{"B", "A"}));
  EXPECT_TRUE(d.ExcludeBtn->isEnabled());
  d.EdName->setText("IXT_BA");
  d.CbTableSpace->setEditText("  ");
  qmtest::saveShot(&d, "browser_index_dialog");
  d.BitBtn1Click();
  EXPECT_EQ(dialogs_->lastMessage(), "Index Created!!!");
  EXPECT_EQ(rows(main_.get(), "select column_name from dba_ind_columns where index_name = 'IXT_BA' order by column_position"),
            (QStringList{"B", "A"}));
  // The activation after the message starts over: a second OK has no name nor columns.
  EXPECT_EQ(d.IndexColumns(), QStringList{});
  EXPECT_EQ(d.EdName->text(), "");
  EXPECT_EQ(d.SrcList->count(), 3);
  d.BitBtn1Click();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-")) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(dialogs_->lastMessage().contains("\n\nCREATE  INDEX SCOTT.\n ON SCOTT.IXT\n (\n)"));
  // Only Cancel closes it.
  d.reject();
  EXPECT_TRUE(d.isVisible());
  d.BitBtn2Click();
  EXPECT_FALSE(d.isVisible());
}

TEST_F(TableTools, ExportAppendsScriptsAndSavesThemWithCrLf) {
  TFrmExportConstraint d;
  d.OpenObject("SCOTT", "", QString());
  d.BtnExpFKClick();
  EXPECT_EQ(dialogs_->lastMessage(), "Done");
  const QString once = d.Memo1->toPlainText();
  EXPECT_TRUE(once.contains("alter table SCOTT.EMPLOYEES ")) << once.toStdString();
  d.BtnExpFKClick();
  EXPECT_EQ(d.Memo1->toPlainText(), once + "\n" + once);
  d.BtnClearClick();
  d.CbTable->setEditText("DEPT");
  d.BtnFKExternalClick();
  EXPECT_TRUE(d.Memo1->toPlainText().startsWith("alter table SCOTT.EMP"));
  showAndShoot(&d, "browser_export");

  QTemporaryDir dir;
  const QString file = dir.filePath("fk.sql");
  dialogs_->files.push_back(file);
  d.BtnSaveClick();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray saved = f.readAll();
  f.close();
  EXPECT_TRUE(saved.startsWith("alter table SCOTT.EMP \r\n add constraint"));
  // A cancelled save writes nothing, also after an earlier one.
  d.BtnClearClick();
  d.BtnSaveClick();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), saved);
  // A disk that takes nothing is an error, not a silent save.
  if (QFile::exists("/dev/full")) {
    d.Memo1->setPlainText("alter table SCOTT.EMP drop constraint PK_EMP");
    dialogs_->files.push_back("/dev/full");
    EXPECT_THROW(d.BtnSaveClick(), EDatabaseError);
  }

  // The owner list binds what is typed: a quote is only text.
  d.CbOwner->setEditText("sc");
  d.CbOwnerDropDown();
  EXPECT_GE(d.CbOwner->findText("SCOTT"), 0);
  d.CbOwner->setEditText("x'");
  d.CbOwnerDropDown();
  EXPECT_EQ(d.CbOwner->count(), 0);
  d.CbOwner->setEditText("SCOTT");
  d.CbTable->setEditText("EMP");
  d.CbTableDropDown();
  EXPECT_GE(d.CbTable->findText("EMPLOYEES"), 0);
}

TEST_F(TableTools, ModifyAppliesRealChangesOnItsOwnSessionAndLeavesMainsWorkPending) {
  run(main_.get(), "create table scott.mt (id number, name varchar2(30), due date)");
  run(main_.get(), "insert into scott.bonus values ('PENDING', 'CLERK', 1, 1)");  // not committed
  auto scott = logon("SCOTT", "TIGER");
  TFrmTableModify w;
  w.OpenObject("SCOTT", "MT", QString());
  EXPECT_TRUE(dialogs_->messages().isEmpty()) << dialogs_->lastMessage().toStdString();
  ASSERT_EQ(w.QryColumn->RecordCount(), 3);
  EXPECT_EQ(w.GridColumn->model()->headerData(w.QryColumn->FieldByName("DATA_TYPE").Index(), Qt::Horizontal).toString(),
            "TYPE");

  auto edit = [&](const char* column, const char* field, const QVariant& v) {
    ASSERT_TRUE(w.QryColumn->Locate({"COLUMN_NAME"}, {QString(column)}));
    w.QryColumn->Edit();
    w.QryColumn->FieldByName(field).setValue(v);
    w.FieldEntered(field);
    w.QryColumn->Post();
  };
  edit("NAME", "DATA_LENGTH", 40);
  edit("DUE", "COMMENTS", "when it's due");
  EXPECT_EQ(w.QryColumn->FieldByName("ACTION").AsString(), "U");
  // A length for a DATE is refused with a message; NUMBER drops its length silently.
  edit("DUE", "DATA_LENGTH", 7);
  EXPECT_EQ(dialogs_->lastMessage(), "Not required length, Leave blank");
  EXPECT_TRUE(w.QryColumn->FieldByName("DATA_LENGTH").IsNull());
  const size_t shown = dialogs_->shown.size();
  edit("ID", "DATA_TYPE", "NUMBER");
  EXPECT_EQ(dialogs_->shown.size(), shown);
  EXPECT_TRUE(w.QryColumn->FieldByName("DATA_LENGTH").IsNull());
  // A new row is kept in the work table and ignored.
  w.QryColumn->Append();
  w.QryColumn->FieldByName("COLUMN_ID").setValue(4);
  w.QryColumn->FieldByName("COLUMN_NAME").setValue("EXTRA");
  w.QryColumn->FieldByName("DATA_TYPE").setValue("NUMBER");
  w.QryColumn->FieldByName("NULL_NOTNULL").setValue("NULL");
  w.QryColumn->Post();
  EXPECT_EQ(value(main_.get(), "select action || owner from quillmark$table where column_name = 'EXTRA'"), "ISCOTT");
  showAndShoot(&w, "browser_modify");

  w.ApplyChanges();
  EXPECT_TRUE(dialogs_->messages().size() == 1) << dialogs_->messages().join('|').toStdString();
  EXPECT_EQ(rows(main_.get(), "select column_name, data_length from dba_tab_columns where table_name = 'MT' order by column_id"),
            (QStringList{"ID|22", "NAME|40", "DUE|7"}));
  EXPECT_EQ(value(main_.get(), "select comments from dba_col_comments where table_name = 'MT' and column_name = 'DUE'"),
            "when it's due");
  // The main session's insert is still its own, uncommitted.
  EXPECT_EQ(value(scott.get(), "select count(*) from scott.bonus where ename = 'PENDING'"), "0");
  main_->Rollback();
  EXPECT_EQ(value(main_.get(), "select count(*) from scott.bonus where ename = 'PENDING'"), "0");
}

TEST_F(TableTools, ModifyByAUserWhoCannotCreateItsWorkTableShowsWhy) {
  run(main_.get(), "create user notab identified by notab");
  run(main_.get(), "grant create session to notab");
  main_->LogOff();
  main_->setLogonUsername("NOTAB");
  main_->setLogonPassword("NOTAB");
  main_->LogOn();
  TFrmTableModify w;
  w.OpenObject("SCOTT", "EMP", QString());
  // The refused CREATE TABLE is the message, not the missing table the next step trips on.
  ASSERT_FALSE(dialogs_->messages().isEmpty());
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-01031")) << dialogs_->lastMessage().toStdString();
}

}  // namespace
