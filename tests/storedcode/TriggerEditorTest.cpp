// The trigger editor: the form, the assembled statement, compiling a trigger without losing what
// it was, its errors at body lines, enable, disable, drop, and the table's trigger list.
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

#include "StoredCodeFixture.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "storedcode/EditorPieces.h"
#include "storedcode/UnitErroProc.h"
#include "storedcode/UnitTriggerMdi.h"
#include "storedcode/UnitTriggerTable.h"

using qm::storedcode::TriggerEditor;
using sctest::StoredCodeTest;

namespace {

class TriggerEditorTest : public StoredCodeTest {
protected:
  TriggerEditor* open(const QString& owner, const QString& name) {
    auto* w = openChild<TFrmTriggerMdi>("TFrmTriggerMdi", owner, name);
    return w ? w->Editor : nullptr;
  }
  // What ALL_TRIGGERS says of a trigger, the parts compiling must keep.
  QStringList described(const QString& owner, const QString& name) {
    // TRIGGER_BODY is a LONG: read as it is, never in an expression
    const QString where = QStringLiteral(" from all_triggers where owner = '%1' and trigger_name = '%2'").arg(owner, name);
    QStringList heads = column("select trigger_type || '|' || triggering_event || '|' || table_owner || '.' || "
                               "table_name || '|' || referencing_names || '|' || when_clause || '|'" + where);
    const QStringList bodies = column("select trigger_body" + where);
    for (int i = 0; i < heads.size() && i < bodies.size(); ++i) heads[i] += bodies[i];
    return heads;
  }
  QString status(const QString& owner, const QString& name) {
    return value(main_.get(), QStringLiteral("select status from all_objects where owner = '%1' and "
                                             "object_name = '%2' and object_type = 'TRIGGER'").arg(owner, name));
  }
};

class TriggerEditorDba : public TriggerEditorTest {
protected:
  QString mainUser() const override { return QStringLiteral("SYSTEM"); }
  QString mainPassword() const override { return QStringLiteral("MANAGER"); }
};

TEST_F(TriggerEditorTest, RowTriggerWithUpdateOfAndWhenShowsAndCompilesUnchanged) {
  TriggerEditor* e = open("SCOTT", "EMP_SAL_CHECK");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->window()->windowTitle(), "Trigger SCOTT.EMP_SAL_CHECK");
  EXPECT_EQ(e->EditTrigger->text(), "EMP_SAL_CHECK");
  EXPECT_EQ(e->EditTable->text(), "EMP");
  EXPECT_EQ(e->EditTriggerOwner->text(), "SCOTT");
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  EXPECT_TRUE(e->RbBefore->isChecked());
  EXPECT_TRUE(e->CbInsert->isChecked());
  EXPECT_TRUE(e->CbUpdate->isChecked());
  EXPECT_FALSE(e->CbDelete->isChecked());
  EXPECT_TRUE(e->BtnDisable->isEnabled());
  EXPECT_FALSE(e->BtnEnable->isEnabled());
  const QString body = value(main_.get(), "select trigger_body from all_triggers where trigger_name = 'EMP_SAL_CHECK'");
  EXPECT_EQ(e->MemoCorpoTrigger->text(), QString(body).remove('\r'));

  e->BtnShowSql->click();
  EXPECT_TRUE(e->MemoSource->isVisibleTo(e));
  EXPECT_FALSE(e->MemoCorpoTrigger->isVisibleTo(e));
  EXPECT_TRUE(e->BtnCopy->isEnabled() && e->BtnSave->isEnabled() && e->BtnPrint->isEnabled());
  EXPECT_FALSE(e->BtnCompile->isEnabled() || e->BtnShowErrors->isEnabled() || e->BtnUndo->isEnabled());
  const QStringList sql = e->MemoSource->lines();
  ASSERT_GE(sql.size(), 8);
  EXPECT_EQ(sql.mid(0, 7), QStringList({"CREATE OR REPLACE TRIGGER ", "   SCOTT.EMP_SAL_CHECK ", " BEFORE  ",
                                        "  INSERT  OR UPDATE OF sal ", " ON ", "  SCOTT.EMP  FOR EACH ROW ",
                                        " WHEN (new.sal < 0)"}));
  qmtest::saveShot(e->window(), "storedcode-trigger-sql");
  e->BtnShowSql->click();
  EXPECT_FALSE(e->MemoSource->isVisibleTo(e));
  EXPECT_TRUE(e->BtnCompile->isEnabled());

  const QStringList before = described("SCOTT", "EMP_SAL_CHECK");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  ASSERT_EQ(dialogs_->messages(), QStringList({"This Trigger will be Generated, ok?"}));
  EXPECT_EQ(described("SCOTT", "EMP_SAL_CHECK"), before);
  EXPECT_TRUE(value(main_.get(), "select upper(description) from all_triggers where trigger_name = 'EMP_SAL_CHECK'")
                  .contains("UPDATE OF SAL"));
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  // Still the same trigger at work: a negative salary is refused, other columns are not looked at.
  TOracleQuery q;
  q.setSession(main_.get());
  q.setSQL("update emp set sal = -1 where empno = 7369");
  EXPECT_THROW(q.Execute(), EOracleError);
  run(main_.get(), "update emp set comm = 10 where empno = 7369");
  run(main_.get(), "rollback");

  // Declined: nothing runs.
  e->MemoCorpoTrigger->setText("begin\n  null;\nend;");
  e->BtnCompile->click();  // the scripted answer is No
  EXPECT_EQ(described("SCOTT", "EMP_SAL_CHECK"), before);
}

TEST_F(TriggerEditorTest, StatementTriggerIsCompiledAsAStatementTrigger) {
  TriggerEditor* e = open("SCOTT", "EMPLOYEES_HIRED");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->RbAfter->isChecked());
  EXPECT_TRUE(e->BtnEnable->isEnabled()) << "the seed leaves it disabled";
  EXPECT_FALSE(e->BtnDisable->isEnabled());
  const QStringList sql = e->AssembleText();
  EXPECT_EQ(sql.mid(2, 4), QStringList({" AFTER  ", "  INSERT ", " ON ", "  SCOTT.EMPLOYEES "}));
  EXPECT_FALSE(sql.join('\n').contains("FOR EACH ROW"));
  const QStringList before = described("SCOTT", "EMPLOYEES_HIRED");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  EXPECT_EQ(dialogs_->messages().size(), 1);
  EXPECT_EQ(described("SCOTT", "EMPLOYEES_HIRED"), before);
  EXPECT_TRUE(before.value(0).startsWith("AFTER STATEMENT|INSERT|SCOTT.EMPLOYEES|"));
}

TEST_F(TriggerEditorTest, ErrorsAreShownAtTheBodyLinesAndTheFixedTriggerHasNone) {
  TriggerEditor* e = open("SCOTT", "EMP_PROJECTS_HISTORY");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EditStatus->text(), "INVALID");
  // The seed's trigger inserts into a table that does not exist: body line 2.
  withModal<TFrmErroProc>([e] { e->BtnShowErrors->click(); }, [](TFrmErroProc* d) {
    EXPECT_EQ(d->EditType->text(), "TRIGGER");
    EXPECT_EQ(d->EditLine->text(), "2");
    qmtest::saveShot(d, "storedcode-errors-trigger");
  });
  EXPECT_EQ(e->MemoCorpoTrigger->caretLine(), 1);
  EXPECT_TRUE(e->MemoCorpoTrigger->selectedText().contains("insert into project_log"));
  qmtest::saveShot(e->window(), "storedcode-trigger-error");

  // A syntax error of the edited body: "end" on body line 3 where a semicolon was due.
  e->MemoCorpoTrigger->setText("begin\n  null\nend;");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  EXPECT_EQ(dialogs_->messages().size(), 1) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(e->EditStatus->text(), "INVALID");
  withModal<TFrmErroProc>([e] { e->BtnShowErrors->click(); },
                          [](TFrmErroProc* d) { EXPECT_EQ(d->EditLine->text(), "3"); });
  EXPECT_EQ(e->MemoCorpoTrigger->caretLine(), 2);

  e->MemoCorpoTrigger->setText("begin\n  null;\nend;");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  EXPECT_EQ(status("SCOTT", "EMP_PROJECTS_HISTORY"), "VALID");
  const size_t shown = dialogs_->shown.size();
  e->BtnShowErrors->click();  // no errors: nothing is shown
  EXPECT_EQ(dialogs_->shown.size(), shown);
}

TEST_F(TriggerEditorTest, StatusIsTheTriggersOwnBesideATableOfTheSameName) {
  // SCOTT has a table BONUS and a trigger BONUS on it.
  TriggerEditor* e = open("SCOTT", "BONUS");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  e->MemoCorpoTrigger->setText("begin\n  :new.ename := upper(:new.ename)\nend;");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  EXPECT_EQ(status("SCOTT", "BONUS"), "INVALID");
  EXPECT_EQ(e->EditStatus->text(), "INVALID");
}

TEST_F(TriggerEditorTest, StatementErrorsOfCompileAndOfDropAreShown) {
  TriggerEditor* e = open("SCOTT", "EMP_SAL_CHECK");
  ASSERT_NE(e, nullptr);
  // No event ticked: the statement is malformed and the server says so.
  for (QCheckBox* c : {e->CbInsert, e->CbUpdate, e->CbDelete}) c->setChecked(false);
  EXPECT_EQ(e->AssembleText()[3], "");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  ASSERT_EQ(dialogs_->messages().size(), 2);
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-")) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(status("SCOTT", "EMP_SAL_CHECK"), "VALID");

  // A table name that does not exist: an error without a line, shown all the same.
  e->CbInsert->setChecked(true);
  e->EditTable->setText("NO_SUCH_TABLE");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  ASSERT_EQ(dialogs_->messages().size(), 4);
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-00942")) << dialogs_->lastMessage().toStdString();
}

TEST_F(TriggerEditorTest, TableListOfATableWithoutTriggersShowsAnEmptyForm) {
  withModal<TFrmTriggerTable>([] { qm::kit::openObjectWindow("TFrmTriggerTable", "SCOTT", "DEPT", "TABLE"); },
                              [](TFrmTriggerTable* d) {
    EXPECT_EQ(d->windowTitle(), "Triggers of DEPT");
    TriggerEditor* e = d->Editor;
    EXPECT_TRUE(e->NavTrigger->isVisibleTo(e));
    EXPECT_EQ(e->QryTrigger->RecordCount(), 0);
    EXPECT_EQ(e->EditTrigger->text(), "");
    EXPECT_EQ(e->EditTable->text(), "");
    EXPECT_EQ(e->MemoCorpoTrigger->text(), "");
  });
}

TEST_F(TriggerEditorDba, ATriggerOwnedByAnotherUserThanItsTableIsAddressedInItsOwnSchema) {
  withModal<TFrmTriggerTable>([] { qm::kit::openObjectWindow("TFrmTriggerTable", "SCOTT", "EMP", "TABLE"); },
                              [&](TFrmTriggerTable* d) {
    TriggerEditor* e = d->Editor;
    QStringList names;
    for (int r = 0; r < e->QryTrigger->RecordCount(); ++r)
      names << e->QryTrigger->RowText(r, e->QryTrigger->FieldByName("OWNER").Index()) + "." +
                   e->QryTrigger->RowText(r, e->QryTrigger->FieldByName("TRIGGER_NAME").Index());
    names.sort();
    EXPECT_EQ(names, QStringList({"DBADMIN.SCOTT_EMP_WATCH", "SCOTT.EMP_SAL_CHECK"}));
    ASSERT_TRUE(e->QryTrigger->Locate({"TRIGGER_NAME"}, {"SCOTT_EMP_WATCH"}));
    EXPECT_EQ(e->EditTrigger->text(), "SCOTT_EMP_WATCH");
    EXPECT_EQ(e->EditTriggerOwner->text(), "SCOTT");
    EXPECT_EQ(e->EditStatus->text(), "VALID");
    const QStringList sql = e->AssembleText();
    EXPECT_EQ(sql[1], "   DBADMIN.SCOTT_EMP_WATCH ");
    EXPECT_EQ(sql[5], "  SCOTT.EMP ");
    qmtest::saveShot(d, "storedcode-trigger-table");

    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->BtnCompile->click();
    EXPECT_EQ(value(main_.get(), "select owner from all_triggers where trigger_name = 'SCOTT_EMP_WATCH'"), "DBADMIN");
    EXPECT_EQ(value(main_.get(), "select count(*) from all_triggers where trigger_name = 'SCOTT_EMP_WATCH'"), "1");

    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->BtnDisable->click();
    EXPECT_EQ(dialogs_->lastMessage(), "Disable This Trigger?");
    EXPECT_EQ(value(main_.get(), "select status from dba_triggers where owner = 'DBADMIN' and trigger_name = 'SCOTT_EMP_WATCH'"),
              "DISABLED");
    EXPECT_TRUE(e->BtnEnable->isEnabled());
    EXPECT_FALSE(e->BtnDisable->isEnabled());
    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->BtnEnable->click();
    EXPECT_EQ(value(main_.get(), "select status from dba_triggers where owner = 'DBADMIN' and trigger_name = 'SCOTT_EMP_WATCH'"),
              "ENABLED");
    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->BtnDrop->click();
    EXPECT_EQ(dialogs_->lastMessage(), "Drop This Trigger?");
    EXPECT_EQ(value(main_.get(), "select count(*) from dba_triggers where trigger_name = 'SCOTT_EMP_WATCH'"), "0");
    EXPECT_EQ(e->QryTrigger->RecordCount(), 1);
    EXPECT_EQ(dialogs_->messages().size(), 4) << dialogs_->lastMessage().toStdString();
  });
}

TEST_F(TriggerEditorTest, APlainUserSeesAnothersTriggerOnHisTableAndIsToldHeMayNotDropIt) {
  withModal<TFrmTriggerTable>([] { qm::kit::openObjectWindow("TFrmTriggerTable", "SCOTT", "EMP", "TABLE"); },
                              [&](TFrmTriggerTable* d) {
    TriggerEditor* e = d->Editor;
    ASSERT_TRUE(e->QryTrigger->Locate({"TRIGGER_NAME"}, {"SCOTT_EMP_WATCH"}));
    EXPECT_EQ(e->EditTrigger->text(), "SCOTT_EMP_WATCH");
    EXPECT_TRUE(e->MemoCorpoTrigger->text().contains("null;"));
    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->BtnDrop->click();
    ASSERT_EQ(dialogs_->messages().size(), 2);
    EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-01031")) << dialogs_->lastMessage().toStdString();
    EXPECT_EQ(e->QryTrigger->RecordCount(), 2);
  });
  EXPECT_EQ(value(main_.get(), "select count(*) from all_triggers where trigger_name = 'SCOTT_EMP_WATCH'"), "1");
}

}  // namespace

namespace {

TEST_F(TriggerEditorTest, AChangedBodyIsNotClosedAwayWithoutAsking) {
  TriggerEditor* e = open("SCOTT", "EMP_SAL_CHECK");
  ASSERT_NE(e, nullptr);
  QPointer<QWidget> window(e->window());
  EXPECT_TRUE(e->MayClose());
  EXPECT_TRUE(dialogs_->shown.empty());

  e->MemoCorpoTrigger->insertAt("-- checked\n", 1, 0);
  dialogs_->buttons.push_back(QMessageBox::No);
  EXPECT_FALSE(window->close());
  ASSERT_EQ(dialogs_->messages().size(), 1);
  EXPECT_TRUE(dialogs_->lastMessage().contains("SCOTT.EMP_SAL_CHECK")) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(window->isVisible());

  // Compiled, the server keeps the body: nothing more to ask.
  dialogs_->buttons.push_back(QMessageBox::Yes);
  e->BtnCompile->click();
  EXPECT_EQ(status("SCOTT", "EMP_SAL_CHECK"), "VALID");
  EXPECT_TRUE(described("SCOTT", "EMP_SAL_CHECK").join("").contains("-- checked"));
  EXPECT_TRUE(e->MayClose());
}

}  // namespace

namespace {

// In a table's trigger list, going to another trigger with the body changed asks first; kept,
// the editor goes back to the trigger being edited with the changes.
TEST_F(TriggerEditorDba, GoingToAnotherTriggerWithAChangedBodyAsksFirst) {
  withModal<TFrmTriggerTable>([] { qm::kit::openObjectWindow("TFrmTriggerTable", "SCOTT", "EMP", "TABLE"); },
                              [&](TFrmTriggerTable* d) {
    TriggerEditor* e = d->Editor;
    ASSERT_TRUE(e->QryTrigger->Locate({"TRIGGER_NAME"}, {"EMP_SAL_CHECK"}));
    EXPECT_TRUE(dialogs_->shown.empty());
    e->MemoCorpoTrigger->insertAt("-- kept\n", 1, 0);
    const QString edited = e->MemoCorpoTrigger->text();

    dialogs_->buttons.push_back(QMessageBox::No);
    e->QryTrigger->Locate({"TRIGGER_NAME"}, {"SCOTT_EMP_WATCH"});
    ASSERT_EQ(dialogs_->messages().size(), 1);
    EXPECT_TRUE(dialogs_->lastMessage().contains("SCOTT.EMP_SAL_CHECK")) << dialogs_->lastMessage().toStdString();
    EXPECT_EQ(e->QryTrigger->FieldByName("TRIGGER_NAME").AsString(), "EMP_SAL_CHECK");
    EXPECT_EQ(e->EditTrigger->text(), "EMP_SAL_CHECK");
    EXPECT_EQ(e->MemoCorpoTrigger->text(), edited);

    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->QryTrigger->Locate({"TRIGGER_NAME"}, {"SCOTT_EMP_WATCH"});
    EXPECT_EQ(dialogs_->messages().size(), 2);
    EXPECT_EQ(e->EditTrigger->text(), "SCOTT_EMP_WATCH");
    EXPECT_FALSE(e->MemoCorpoTrigger->text().contains("-- kept"));
    EXPECT_TRUE(e->MayClose());
  });
}

}  // namespace
