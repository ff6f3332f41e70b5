// The stored program editor on a fresh simulated database: loading, compiling with and without
// errors, the errors dialog and the caret, dependencies, find and replace, the table picker.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "StoredCodeFixture.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "storedcode/EditorPieces.h"
#include "storedcode/UnitErroProc.h"
#include "storedcode/UnitFunction.h"
#include "storedcode/UnitFunctionMDI.h"
#include "storedcode/UnitPackageBodyMdi.h"
#include "storedcode/UnitPackageMdi.h"
#include "storedcode/UnitProcDependencia.h"
#include "storedcode/UnitProcedureMdi.h"

using qm::storedcode::ProgramEditor;
using sctest::StoredCodeTest;

namespace {

class ProgramEditorTest : public StoredCodeTest {
protected:
  ProgramEditor* open(const QString& id, const QString& owner, const QString& name) {
    auto* w = openChild<TFrmProcedureMdi>(id, owner, name);
    if (!w) return nullptr;
    ProgramEditor* e = w->Editor;
    EXPECT_TRUE(waitFor([e] { return !e->Loading(); })) << "source never arrived";
    return e;
  }
  QStringList stored(const QString& name, const QString& type) {
    return column(QStringLiteral("select text from all_source where owner = 'SCOTT' and name = '%1' "
                                 "and type = '%2' order by line").arg(name, type));
  }
  // Show Errors with the dialog's rows read while it is up.
  struct Shown {
    bool dialog = false;
    QStringList types, lines;
    QString firstText;
  };
  Shown showErrors(ProgramEditor* e, const QString& shot = QString()) {
    Shown s;
    const int before = int(dialogs_->shown.size());
    withModal<TFrmErroProc>([e] { e->BtnShowErrors->click(); }, [&](TFrmErroProc* d) {
      s.dialog = true;
      s.firstText = d->MemoText->toPlainText();
      for (;;) {
        s.types << d->EditType->text();
        s.lines << d->EditLine->text();
        if (d->QryErroProc->RecNo() + 1 >= d->QryErroProc->RecordCount()) break;
        d->NavErros->button(nbNext)->click();
      }
      d->QryErroProc->First();
      if (!shot.isEmpty()) qmtest::saveShot(d, shot);
    });
    EXPECT_EQ(int(dialogs_->shown.size()), before) << dialogs_->lastMessage().toStdString();
    return s;
  }
};

TEST_F(ProgramEditorTest, LoadsTheSourceAsACreateStatementWithTheStoredLineNumbers) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  const QStringList source = stored("RAISE_SALARY", "PROCEDURE");
  const QStringList lines = e->MemoProc->lines();
  ASSERT_EQ(lines.size(), source.size());
  EXPECT_EQ(lines[0], "create or replace PROCEDURE SCOTT.RAISE_SALARY (emp_id number) is");
  for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], QString(source[i]).remove('\n').remove('\r')) << "line " << i + 1;
  EXPECT_EQ(e->window()->windowTitle(), "Procedure SCOTT.RAISE_SALARY");
  EXPECT_EQ(e->EditName->text(), "RAISE_SALARY");
  EXPECT_EQ(e->EditOwner->text(), "SCOTT");
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  EXPECT_EQ(e->LblLastChange->text(), "Last Change:");
  EXPECT_FALSE(e->PanelTable->isVisibleTo(e)) << "the procedure child window has no table picker";
  EXPECT_FALSE(e->BtnCancelLoading->isVisibleTo(e));
  EXPECT_EQ(e->MemoProc->caretLine(), 0);
  EXPECT_FALSE(e->MemoProc->isModified());

  // Compiling the unchanged text stores the same program.
  e->BtnCompile->click();
  EXPECT_EQ(e->Status->statusText(), "Done...");
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  const QStringList again = stored("RAISE_SALARY", "PROCEDURE");
  EXPECT_EQ(again.mid(1), source.mid(1));
  EXPECT_TRUE(again[0].contains("(emp_id number) is"));
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();

  auto* fn = open("TFrmFunctionMdi", "SCOTT", "DEPT_TOTAL");
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->MemoProc->lines()[0], "create or replace FUNCTION SCOTT.DEPT_TOTAL (p_deptno number) return number is");
  EXPECT_TRUE(fn->PanelTable->isVisibleTo(fn));
  EXPECT_EQ(fn->window()->windowTitle(), "Function SCOTT.DEPT_TOTAL");
}

TEST_F(ProgramEditorTest, AnObjectThatDoesNotExistLeavesHeaderAndEditorEmpty) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "NO_SUCH_PROC");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->MemoProc->text(), "");
  EXPECT_EQ(e->EditName->text(), "");
  EXPECT_TRUE(dialogs_->shown.empty());
  e->BtnShowErrors->click();
  EXPECT_EQ(dialogs_->lastMessage(), "No Errors Found!");
}

TEST_F(ProgramEditorTest, CompileWithErrorsThenShowErrorsPutsTheCaretOnTheError) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  // The statement on line 3 loses its semicolon: "end" on line 4 is unexpected.
  setLine(e->MemoProc, 2, "  update emp set sal = sal * 1.1 where empno = emp_id");
  e->BtnCompile->click();
  EXPECT_EQ(e->Status->statusText(), "Done...");
  EXPECT_EQ(e->EditStatus->text(), "INVALID");
  EXPECT_EQ(e->EditStatus->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();

  const QString line = value(main_.get(), "select line from all_errors where name = 'RAISE_SALARY'");
  const QString position = value(main_.get(), "select position from all_errors where name = 'RAISE_SALARY'");
  ASSERT_EQ(line, "4");
  const Shown s = showErrors(e, "storedcode-errors-procedure");
  ASSERT_TRUE(s.dialog);
  EXPECT_EQ(s.lines, QStringList({"4"}));
  EXPECT_TRUE(s.firstText.startsWith("PLS-00103: Encountered the symbol \"END\"", Qt::CaseInsensitive)) << s.firstText.toStdString();
  int fromLine, fromColumn, toLine, toColumn;
  e->MemoProc->getSelection(&fromLine, &fromColumn, &toLine, &toColumn);
  EXPECT_EQ(fromLine, 3);
  EXPECT_EQ(fromColumn, position.toInt() - 1);
  EXPECT_EQ(e->MemoProc->selectedText(), e->MemoProc->lines()[3].mid(position.toInt() - 1));
  EXPECT_EQ(e->Status->LblLine->text(), "4");
  qmtest::saveShot(e->window(), "storedcode-procedure-error");

  // Fixed and compiled again: no errors any more.
  setLine(e->MemoProc, 2, "  update emp set sal = sal * 1.1 where empno = emp_id;");
  e->BtnCompile->click();
  EXPECT_EQ(e->EditStatus->text(), "VALID");
  e->BtnShowErrors->click();
  EXPECT_EQ(dialogs_->messages(), QStringList({"No Errors Found!"}));
}

TEST_F(ProgramEditorTest, AnUndeclaredNameIsReportedWhereItStands) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  setLine(e->MemoProc, 2, "  v_total := 1;");
  e->BtnCompile->click();
  EXPECT_EQ(e->EditStatus->text(), "INVALID");
  EXPECT_EQ(value(main_.get(), "select count(*) from all_errors where name = 'RAISE_SALARY' and line = 3 "
                               "and position = 3 and text like 'PLS-00201%V_TOTAL%'"), "1");
  const Shown s = showErrors(e);
  ASSERT_TRUE(s.dialog);
  // As SHOW ERRORS lists it: the statement ignored, then why, both at line 3 column 3.
  EXPECT_EQ(s.lines, QStringList({"3", "3"}));
  EXPECT_EQ(s.firstText, "PL/SQL: Statement ignored");
  int fromLine, fromColumn, toLine, toColumn;
  e->MemoProc->getSelection(&fromLine, &fromColumn, &toLine, &toColumn);
  EXPECT_EQ(fromLine, 2);
  EXPECT_EQ(fromColumn, 2);
  EXPECT_EQ(e->MemoProc->selectedText(), "v_total := 1;");
}

TEST_F(ProgramEditorTest, AFailedCompileRestoresTheStatusAndCursorBeforeTheErrorIsShown) {
  ProgramEditor* e = open("TFrmPackageMdi", "SCOTT", "PKG");
  ASSERT_NE(e, nullptr);
  e->Status->setStatusText("before");
  // A name another object already uses: the statement itself fails.
  setLine(e->MemoProc, 0, "create or replace package emp is");
  struct Probe : qm::ScriptedDialogs {
    std::function<void()> onMessage;
    QMessageBox::StandardButton messageBox(QWidget* p, QMessageBox::Icon i, const QString& t, const QString& x,
                                           QMessageBox::StandardButtons b, QMessageBox::StandardButton d) override {
      if (onMessage) onMessage();
      return ScriptedDialogs::messageBox(p, i, t, x, b, d);
    }
  } probe;
  QString statusWhenShown;
  bool busyWhenShown = true;
  probe.onMessage = [&] {
    statusWhenShown = e->Status->statusText();
    busyWhenShown = QApplication::overrideCursor() != nullptr;
  };
  e->BtnCompile->click();
  ASSERT_EQ(probe.messages().size(), 1);
  EXPECT_TRUE(probe.lastMessage().startsWith("ORA-00955")) << probe.lastMessage().toStdString();
  EXPECT_EQ(statusWhenShown, "before");
  EXPECT_FALSE(busyWhenShown);
}

TEST_F(ProgramEditorTest, PackageSpecAndBodyErrorsListTogetherAndEachEditorTakesItsOwn) {
  ProgramEditor* spec = open("TFrmPackageMdi", "SCOTT", "PKG");
  ProgramEditor* body = open("TFrmPackageBodyMdi", "SCOTT", "PKG");
  ASSERT_TRUE(spec && body);
  EXPECT_EQ(spec->MemoProc->lines()[0], "create or replace PACKAGE SCOTT.PKG is");
  EXPECT_EQ(body->MemoProc->lines()[0], "create or replace PACKAGE BODY SCOTT.PKG is");
  EXPECT_EQ(body->window()->windowTitle(), "Package Body SCOTT.PKG");

  // Body first (it compiles against the valid specification), then the specification.
  const int bodyLine = 5;  // a statement without its semicolon: "return" on line 6 is unexpected
  setLine(body->MemoProc, bodyLine - 1, "    return v_sal");
  body->BtnCompile->click();
  setLine(spec->MemoProc, 1, "  function annual_salary (p_empno number) return number");
  spec->BtnCompile->click();
  EXPECT_EQ(spec->EditStatus->text(), "INVALID");
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  const QStringList types = column("select type from all_errors where name = 'PKG' order by type, sequence");
  ASSERT_EQ(types, QStringList({"PACKAGE", "PACKAGE BODY"}));
  const int specLine = value(main_.get(), "select line from all_errors where name = 'PKG' and type = 'PACKAGE'").toInt();
  const int bodyErr = value(main_.get(), "select line from all_errors where name = 'PKG' and type = 'PACKAGE BODY'").toInt();
  EXPECT_EQ(bodyErr, bodyLine + 1);

  const Shown s1 = showErrors(spec, "storedcode-errors-package");
  EXPECT_EQ(s1.types, QStringList({"PACKAGE", "PACKAGE BODY"}));
  EXPECT_EQ(spec->MemoProc->caretLine(), specLine - 1);
  qmtest::saveShot(spec->window(), "storedcode-package-error");

  // The body's editor skips the specification's error that comes first.
  const Shown s2 = showErrors(body);
  EXPECT_EQ(s2.types, QStringList({"PACKAGE", "PACKAGE BODY"}));
  EXPECT_EQ(body->MemoProc->caretLine(), bodyErr - 1);
  qmtest::saveShot(body->window(), "storedcode-package-body-error");
}

TEST_F(ProgramEditorTest, DependenciesOfAProcedure) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  withModal<TFrmProcDependencia>([e] { e->BtnDependences->click(); }, [](TFrmProcDependencia* d) {
    EXPECT_EQ(d->windowTitle(), "Dependences");
    EXPECT_EQ(d->LblDependencia->text(), "SCOTT.RAISE_SALARY");
    qm::DataGrid* g = d->GridDependencia;
    QStringList shownTitles;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (!g->isColumnHidden(c)) shownTitles << g->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shownTitles, QStringList({"R_OWNER", "R_NAME", "R_TYPE", "LINK"}));
    // The table it updates, and SYS.STANDARD as every PL/SQL unit; in owner order.
    ASSERT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(g->cellText(0, "R_OWNER"), "SCOTT");
    EXPECT_EQ(g->cellText(0, "R_NAME"), "EMP");
    EXPECT_EQ(g->cellText(0, "R_TYPE"), "TABLE");
    EXPECT_EQ(g->cellText(1, "R_OWNER"), "SYS");
    EXPECT_EQ(g->cellText(1, "R_NAME"), "STANDARD");
    EXPECT_EQ(g->cellText(1, "R_TYPE"), "PACKAGE");
    qmtest::saveShot(d, "storedcode-dependences");
  });
}

TEST_F(ProgramEditorTest, ModalEditorLoadsOnceAndKeepsEditsAndCaretAfterTheErrorsDialog) {
  bool checked = false;
  withModal<TFrmFunction>([] { qm::kit::openObjectWindow("TFrmFunction", "SCOTT", "COMMISSION_RATE"); },
                          [&](TFrmFunction* d) {
    ProgramEditor* e = d->Editor;
    ASSERT_TRUE(waitFor([e] { return e->Loaded() && !e->Loading(); }));
    EXPECT_EQ(d->windowTitle(), "Function");
    EXPECT_EQ(e->MemoProc->lines()[0],
              "create or replace FUNCTION SCOTT.COMMISSION_RATE (p_empno number) return number is");
    setLine(e->MemoProc, 1, "  v_rate number; -- edited");
    withModal<TFrmErroProc>([e] { e->BtnShowErrors->click(); }, [](TFrmErroProc* errors) {
      EXPECT_EQ(errors->EditLine->text(), "5");
      EXPECT_EQ(errors->EditProcedure->text(), "COMMISSION_RATE");
    });
    QApplication::processEvents();
    // Back from the dialog: nothing was read again.
    EXPECT_EQ(e->MemoProc->lines()[1], "  v_rate number; -- edited");
    EXPECT_EQ(e->MemoProc->caretLine(), 4);
    qmtest::saveShot(d, "storedcode-function-modal-error");

    // Reload asks first; No keeps the edit, Yes reads the stored source.
    dialogs_->buttons.push_back(QMessageBox::No);
    e->BtnReload->click();
    EXPECT_EQ(e->MemoProc->lines()[1], "  v_rate number; -- edited");
    dialogs_->buttons.push_back(QMessageBox::Yes);
    e->BtnReload->click();
    EXPECT_TRUE(waitFor([e] { return !e->Loading(); }));
    EXPECT_EQ(e->MemoProc->lines()[1], "  v_rate number;");
    EXPECT_EQ(dialogs_->messages().size(), 2);
    checked = true;
  });
  EXPECT_TRUE(checked);
}

TEST_F(ProgramEditorTest, LoadingShowsItsProgressAndCancelKeepsTheLinesRead) {
  QString body = "create or replace package body big is\n";
  for (int i = 2; i < 250; ++i) body += QStringLiteral("  -- line %1\n").arg(i);
  body += "end big;";
  run(main_.get(), "create or replace package big is end big;");
  run(main_.get(), body);

  auto* w = openChild<TFrmPackageBodyMdi>("TFrmPackageBodyMdi", "SCOTT", "BIG");
  ASSERT_NE(w, nullptr);
  ProgramEditor* e = w->Editor;
  QStringList captions;
  auto watch = std::make_unique<QObject>();
  QObject::connect(e, &ProgramEditor::loadProgress, watch.get(), [&] {
    captions << e->BtnCancelLoading->text();
    EXPECT_TRUE(e->BtnCancelLoading->isVisibleTo(e));
  });
  ASSERT_TRUE(waitFor([e] { return !e->Loading(); }));
  EXPECT_EQ(captions, QStringList({"Cancel Loading 100", "Cancel Loading 200"}));
  EXPECT_EQ(e->MemoProc->lines().size(), 250);
  EXPECT_FALSE(e->BtnCancelLoading->isVisibleTo(e));

  // Cancelled after 150 rows (told on the worker, as soon as that row is in): those lines are
  // what the editor holds.
  watch = std::make_unique<QObject>();
  QObject::connect(e->QryProcBody, &TOracleQuery::OnThreadRecord, watch.get(), [e] {
    if (e->RowsRead() == 150) e->QryProcBody->BreakThread();
  }, Qt::DirectConnection);
  e->ReloadSource();
  ASSERT_TRUE(waitFor([e] { return !e->Loading(); }));
  ASSERT_EQ(e->MemoProc->lines().size(), 150);
  EXPECT_EQ(e->MemoProc->lines()[149], "  -- line 150");
}

TEST_F(ProgramEditorTest, ReplaceTakesTheFirstOccurrenceEachPressAndReplaceAllTakesEvery) {
  ProgramEditor* e = open("TFrmFunctionMdi", "SCOTT", "DEPT_TOTAL");
  ASSERT_NE(e, nullptr);
  e->BtnReplace->click();
  ASSERT_TRUE(e->ReplaceDialog);
  qm::storedcode::TReplaceDialog* r = e->ReplaceDialog;
  r->EditFind->setText("no_such_text");
  r->BtnReplace->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].text, "Could not find \"no_such_text");
  EXPECT_EQ(dialogs_->shown[0].icon, QMessageBox::Critical);

  // v_total occurs three times below the first line.
  const QString original = e->MemoProc->text();
  ASSERT_EQ(original.count("v_total"), 3);
  r->EditFind->setText("v_total");
  r->EditReplace->setText("v_sum");
  for (int press = 1; press <= 3; ++press) {
    r->BtnReplace->click();
    EXPECT_EQ(e->MemoProc->text().count("v_total"), 3 - press);
  }
  r->BtnReplace->click();
  EXPECT_EQ(dialogs_->shown.size(), 2u);

  e->MemoProc->setText(original);
  r->EditFind->setText("V_TOTAL");
  r->EditReplace->setText("v_total_x");  // holds the search text: replaced once each
  r->BtnReplaceAll->click();
  EXPECT_EQ(e->MemoProc->text().count("v_total_x"), 3);
  EXPECT_EQ(e->MemoProc->text().count("v_total"), 3);
  e->MemoProc->undo();
  EXPECT_EQ(e->MemoProc->text(), original) << "Replace All is one undo step";
  r->CbMatchCase->setChecked(true);
  r->BtnReplaceAll->click();
  EXPECT_EQ(dialogs_->shown.size(), 3u) << "V_TOTAL is not in the text with the case matched";

  e->BtnSearch->click();
  ASSERT_TRUE(e->FindDialog);
  e->MemoProc->setCaret(0, 0);
  e->FindDialog->EditFind->setText("nvl");
  e->FindDialog->BtnFindNext->click();
  EXPECT_EQ(e->MemoProc->selectedText(), "nvl");
  e->FindDialog->BtnFindNext->click();
  EXPECT_EQ(dialogs_->lastMessage(), "Search string not found");
}

TEST_F(ProgramEditorTest, TablePickerListsTablesAndWritesTemplatesToTheClipboard) {
  ProgramEditor* e = open("TFrmFunctionMdi", "SCOTT", "DEPT_TOTAL");
  ASSERT_NE(e, nullptr);
  e->CbTable->setEditText("de");
  e->CbTableDropDown();
  QStringList items;
  for (int i = 0; i < e->CbTable->count(); ++i) items << e->CbTable->itemText(i);
  EXPECT_TRUE(items.contains("SCOTT.DEPT")) << items.join(',').toStdString();
  EXPECT_EQ(e->CbTable->currentText(), "DE");

  e->CbTable->setEditText("SCOTT.DEPT");
  e->MenuGenerateSelectClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "SELECT \r   DEPTNO,\r   DNAME,\r   LOC\rFROM \r   SCOTT.DEPT;");
  e->CbTable->setEditText("SCOTT.EMP");
  e->MenuGenerateUpdateClick();
  const QString update = QApplication::clipboard()->text();
  EXPECT_TRUE(update.startsWith(" UPDATE \r   SCOTT.EMP \rSET \r   COMM = \r")) << update.toStdString();
  EXPECT_TRUE(update.endsWith(" WHERE \r   EMPNO =  \r AND \r")) << update.toStdString();
  // A name with a quote is bound, not pasted into the look-up.
  e->CbTable->setEditText("SCOTT.X' OR 'A'='A");
  e->MenuGenerateUpdateClick();
  EXPECT_EQ(QApplication::clipboard()->text(), " UPDATE \r   SCOTT.X' OR 'A'='A \rSET \r WHERE \r");
  e->CbTable->setEditText("DEPT");
  e->MenuGenerateSelectClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "SELECT \rFROM \r   DEPT;");
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}

TEST_F(ProgramEditorTest, SaveWritesTheTextUnderTheObjectsName) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  QTemporaryDir dir;
  const QString file = dir.filePath("RAISE_SALARY.SQL");
  dialogs_->files.push_back(file);
  e->BtnSave->click();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), e->MemoProc->lines().join('\n') + '\n');
  f.close();
  // Cancelled: nothing is written.
  e->MemoProc->setText("changed");
  e->BtnSave->click();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QString::fromUtf8(f.readAll()).contains("changed"));
}

}  // namespace

namespace {

TEST_F(ProgramEditorTest, ChangedSourceIsNotClosedAwayWithoutAsking) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  QPointer<QWidget> window(frame_->childWindows.back().data());
  // Unchanged: closes without a word.
  EXPECT_TRUE(e->MayClose());
  EXPECT_TRUE(dialogs_->shown.empty());

  setLine(e->MemoProc, 2, "  update emp set sal = sal * 1.2 where empno = emp_id;");
  dialogs_->buttons.push_back(QMessageBox::No);
  EXPECT_FALSE(window->close());
  ASSERT_EQ(dialogs_->messages().size(), 1);
  EXPECT_TRUE(dialogs_->lastMessage().contains("SCOTT.RAISE_SALARY")) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(window->isVisible());

  // Once compiled the server has the text: nothing is asked.
  e->BtnCompile->click();
  EXPECT_TRUE(e->MayClose());
  EXPECT_EQ(dialogs_->messages().size(), 1);
}

}  // namespace

TEST_F(ProgramEditorTest, TheBodyCompletesColumnsOfTheTableItsStatementNames) {
  ProgramEditor* e = open("TFrmProcedureMdi", "SCOTT", "RAISE_SALARY");
  ASSERT_NE(e, nullptr);
  qm::SqlEditor* ed = e->MemoProc;
  ASSERT_TRUE(ed->completionEnabled());
  // "  update emp set sal = sal * 1.1 where empno = emp_id;" with "emp." typed before "empno".
  const int line = 2;
  const int column = int(ed->lines()[line].indexOf("empno"));
  ASSERT_GT(column, 0);
  ed->setCaret(line, column);
  ed->insert("emp.");
  ed->setCaret(line, column + 4);
  QStringList shown;
  QObject::connect(ed, &qm::SqlEditor::completionShown, [&](const QStringList& l) { shown = l; });
  ed->completeNow();
  ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 10000));
  EXPECT_EQ(shown, QStringList({"comm", "deptno", "empno", "ename", "hiredate", "job", "mgr", "sal"}));
  ed->undo();
  EXPECT_FALSE(ed->isModified());
}
