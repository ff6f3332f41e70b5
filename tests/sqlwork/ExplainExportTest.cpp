// The explain plan dialog and the column export dialog, alone and opened from the SQL window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "FakeFrame.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "sqlwork/UnitExplainPlan.h"
#include "sqlwork/UnitExporta.h"
#include "sqlwork/UnitSqlDb.h"

using qm::TFrmExplainPlan;
using qm::TFrmExporta;
using qm::TFrmSqlDb;
using qmtest::FakeFrame;

namespace {

// Runs ACTION on the modal dialog of class T once it shows, then closes it. The watch ends
// with the returned timer, so a dialog that never showed leaves nothing behind.
template <class T>
std::unique_ptr<QTimer> whenShown(const std::function<void(T*)>& action) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(20);
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, [t, action] {
    auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!d) return;
    t->stop();
    action(d);
    d->reject();
  });
  timer->start();
  return timer;
}

QStringList fileLines(const QString& name) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
  QString text = QString::fromUtf8(f.readAll());
  if (text.endsWith("\r\n")) text.chop(2);
  return text.isEmpty() ? QStringList{} : text.split("\r\n");
}

void select(QListWidget* list, const QStringList& names) {
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

// An export dialog over TEXT on the main session, described as the SQL window does.
std::unique_ptr<TFrmExporta> exportDialog(FakeFrame& f, const QString& text) {
  auto d = std::make_unique<TFrmExporta>();
  d->Query->setSession(&f.session);
  d->Query->setSQL(text);
  d->Query->Describe();
  for (int i = 0; i < d->Query->FieldCount(); ++i) d->AddField(d->Query->FieldName(i), i);
  return d;
}

QStringList runExport(TFrmExporta& d, qm::ScriptedDialogs& dialogs, const QString& file) {
  dialogs.files.push_back(file);
  d.BtnOkClick();
  EXPECT_TRUE(qmtest::waitFor([&] { return !d.Running(); }));
  return fileLines(file);
}

int planRows(TOracleSession& s, const QString& id) {
  return FakeFrame::scalar(s, "select count(*) from plan_table where statement_id = '" + id + "'").toInt();
}

}  // namespace

// The plan query, the tree's text, the red rows and what closing deletes, on plan rows
// written by hand as EXPLAIN PLAN writes them: a join with an index and every text part.
TEST(ExplainPlan, PlanRowsReadAsAnIndentedTreeWithFullScansRed) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, TFrmExplainPlan::CreatePlanTableSql);
  const QString id = f.auditSessionId;
  auto row = [&](const QString& sid, int rowId, const QString& parent, int pos, const QString& op,
                 const QString& options, const QString& owner, const QString& name,
                 const QString& optimizer, const QString& cost, const QString& card) {
    FakeFrame::exec(f.session,
                    QString("insert into plan_table (statement_id, id, parent_id, position, operation, "
                            "options, object_owner, object_name, optimizer, cost, cardinality) values "
                            "('%1', %2, %3, %4, '%5', %6, %7, %8, %9, %10, %11)")
                        .arg(sid).arg(rowId).arg(parent).arg(pos).arg(op)
                        .arg(options.isEmpty() ? "null" : "'" + options + "'")
                        .arg(owner.isEmpty() ? "null" : "'" + owner + "'")
                        .arg(name.isEmpty() ? "null" : "'" + name + "'")
                        .arg(optimizer.isEmpty() ? "null" : "'" + optimizer + "'")
                        .arg(cost.isEmpty() ? "null" : cost)
                        .arg(card.isEmpty() ? "null" : card));
  };
  FakeFrame::exec(f.session, "insert into plan_table (statement_id, id, operation) values ('OTHER', 0, 'SELECT STATEMENT')");
  f.session.Commit();

  TFrmExplainPlan d;
  d.ExplainStatement(id, "select * from emp e, dept d where e.deptno = d.deptno", &f.session);
  FakeFrame::exec(f.session, "delete from plan_table where statement_id = '" + id + "'");
  row(id, 0, "null", 0, "SELECT STATEMENT", "", "", "", "CHOOSE", "", "");
  row(id, 1, "0", 1, "NESTED LOOPS", "", "", "", "", "", "");
  row(id, 2, "1", 1, "TABLE ACCESS", "FULL", "SCOTT", "EMP", "", "2", "14");
  row(id, 3, "1", 2, "TABLE ACCESS", "BY ROWID", "SCOTT", "DEPT", "", "", "");
  row(id, 4, "3", 1, "INDEX", "UNIQUE SCAN", "SCOTT", "PK_DEPT", "", "", "");
  f.session.Commit();
  d.QryPlan->Close();
  d.QryPlan->SetVariable("userid", id);
  d.QryPlan->Open();
  ASSERT_EQ(d.QryPlan->RecordCount(), 5);
  const QStringList expected = {
      "  0.0 SELECT STATEMENT CHOOSE",
      "    0.1 NESTED LOOPS",
      "      1.1 TABLE ACCESS   SCOTT.EMP   FULL   ,Cost = 2,Cardinality = 14",
      "      1.2 TABLE ACCESS   SCOTT.DEPT   BY ROWID",
      "        3.1 INDEX   SCOTT.PK_DEPT   UNIQUE SCAN"};
  for (int r = 0; r < 5; ++r) {
    const QString text = d.QryPlan->RowText(r, 0);
    EXPECT_EQ(text.simplified(), expected[r].simplified()) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QString(2 * (expected[r].indexOf(QRegularExpression("\\S")) / 2), ' ')))
        << text.toStdString();
    EXPECT_EQ(d.RowIsRed(r), r == 2) << text.toStdString();
  }
  d.resize(900, 300);
  d.show();
  QApplication::processEvents();
  qmtest::saveShot(&d, "sqlwork-explain-plan-tree");

  d.CbOpt->setEditText("FASTEST");
  d.BtnExplainClick();
  EXPECT_TRUE(dialogs.lastMessage().contains("RULE, CHOOSE, FIRST_ROWS or ALL_ROWS"));
  EXPECT_EQ(d.QryPlan->RecordCount(), 5);  // nothing ran

  d.reject();  // closing deletes this statement's rows only, uncommitted
  EXPECT_EQ(planRows(f.session, id), 0);
  EXPECT_EQ(planRows(f.session, "OTHER"), 1);
  auto other = f.otherSession();
  EXPECT_EQ(FakeFrame::scalar(*other, "select count(*) from scott.plan_table where statement_id = '" + id + "'"), "5");
}

TEST(ExplainPlan, FirstUseCreatesThePlanTableCommittingPendingWork) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "insert into dept values (99, 'PENDING', 'X')");
  auto other = f.otherSession();
  EXPECT_EQ(FakeFrame::scalar(*other, "select count(*) from scott.dept where deptno = 99"), "0");
  TFrmExplainPlan d;
  d.ExplainStatement(f.auditSessionId, "select * from dept", &f.session);
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from user_tables where table_name = 'PLAN_TABLE'"), "1");
  EXPECT_EQ(FakeFrame::scalar(*other, "select count(*) from scott.dept where deptno = 99"), "1");
  // A second use finds it and creates nothing (an attempt would fail and be ignored).
  TFrmExplainPlan again;
  again.ExplainStatement(f.auditSessionId, "select * from dept", &f.session);
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from user_tables where table_name = 'PLAN_TABLE'"), "1");
}

TEST(ExplainPlan, RealPlanDrawsOnlyTheFullScanRed) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  {
    TFrmExplainPlan d;
    d.ExplainStatement(f.auditSessionId, "select e.ename from emp e where e.sal > 1000", &f.session);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
    ASSERT_GE(d.QryPlan->RecordCount(), 2);
    EXPECT_EQ(d.QryPlan->Fields(0).FieldName(), "PLAN_DESCRIPTION");
    // Row 0's position is the cost under a cost-based goal.
    EXPECT_TRUE(d.QryPlan->RowText(0, 0).contains(QRegularExpression("^  0\\.\\d+ SELECT STATEMENT")))
        << d.QryPlan->RowText(0, 0).toStdString();
    EXPECT_FALSE(d.RowIsRed(0));
    int red = 0;
    for (int row = 0; row < d.QryPlan->RecordCount(); ++row) {
      const QString text = d.QryPlan->RowText(row, 0);
      EXPECT_EQ(d.RowIsRed(row), text.contains("FULL")) << text.toStdString();
      if (text.contains("TABLE ACCESS") && text.contains("FULL")) {
        ++red;
        EXPECT_TRUE(text.contains("SCOTT.EMP")) << text.toStdString();
      }
    }
    EXPECT_EQ(red, 1);
    qmtest::saveShot(&d, "sqlwork-explain-plan");
    d.reject();
  }
}

TEST(ExplainPlan, TouchesOnlyItsOwnStatementIdAndChecksTheGoal) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, TFrmExplainPlan::CreatePlanTableSql);
  FakeFrame::exec(f.session, "insert into plan_table (statement_id, id, operation) values ('OTHER', 0, 'SELECT STATEMENT')");
  f.session.Commit();
  {
    TFrmExplainPlan d;
    d.ExplainStatement(f.auditSessionId, "select * from dept", &f.session);
    EXPECT_GT(planRows(f.session, f.auditSessionId), 0);
    const int before = d.QryPlan->RecordCount();

    d.CbOpt->setEditText("NUMBER; drop table emp");
    d.BtnExplainClick();
    EXPECT_TRUE(dialogs.lastMessage().contains("RULE, CHOOSE, FIRST_ROWS or ALL_ROWS"));
    d.CbOpt->setEditText("RULE");
    d.BtnExplainClick();
    EXPECT_EQ(d.QryPlan->RecordCount(), before);
    EXPECT_EQ(d.QryPlan->RowText(0, 0).contains("RULE"), true) << d.QryPlan->RowText(0, 0).toStdString();
    d.reject();
  }
  EXPECT_EQ(planRows(f.session, f.auditSessionId), 0);
  EXPECT_EQ(planRows(f.session, "OTHER"), 1);
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from emp"), "14");
}

TEST(ExplainPlan, FromTheSqlWindowEmptyOrFailing) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.QueryMemo->setText("   ");
  w.BtnPlanClick();  // empty editor: nothing
  EXPECT_TRUE(w.CommandHistory().isEmpty());
  // A failing EXPLAIN shows no dialog, but the statement is still remembered.
  bool shown = false;
  auto watch = whenShown<TFrmExplainPlan>([&](TFrmExplainPlan*) { shown = true; });
  w.QueryMemo->setText("select * from emp wher x");
  EXPECT_THROW(w.BtnPlanClick(), std::exception);
  EXPECT_FALSE(shown);
  EXPECT_EQ(w.CommandHistory(), QStringList{"select * from emp wher x"});
}

TEST(ExplainPlan, FromTheSqlWindow) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  int rows = 0;
  auto watch = whenShown<TFrmExplainPlan>([&](TFrmExplainPlan* d) { rows = d->QryPlan->RecordCount(); });
  w.QueryMemo->setText("select * from emp where empno = 7839");
  w.BtnPlanClick();
  EXPECT_GT(rows, 0) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.CommandHistory(), QStringList{"select * from emp where empno = 7839"});
}

TEST(ColumnExport, PickedOrderDelimitersNullsAndCount) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  const QString dir = QString::fromStdString(f.db.dir());
  auto d = exportDialog(f, "select empno a, ename b, comm c from emp where empno in (7369, 7499, 7521) order by empno");
  ASSERT_EQ(d->SrcList->count(), 3);
  EXPECT_FALSE(d->ExcludeBtn->isEnabled());
  select(d->SrcList, {"A", "B", "C"});
  d->IncludeBtnClick();
  ASSERT_EQ(d->DstList->count(), 3);
  EXPECT_EQ(d->DstList->item(0)->text(), "C");
  EXPECT_EQ(d->DstList->item(2)->text(), "A");
  EXPECT_FALSE(d->IncludeBtn->isEnabled());
  EXPECT_TRUE(d->ExAllBtn->isEnabled());

  EXPECT_EQ(runExport(*d, dialogs, dir + "/a.txt"),
            (QStringList{";SMITH;7369", "300;ALLEN;7499", "500;WARD;7521"}));
  EXPECT_EQ(dialogs.lastMessage(), "3 Records Exported");
  EXPECT_EQ(d->EditCount->text(), "3");
  EXPECT_TRUE(d->BtnOk->isEnabled());
  EXPECT_FALSE(d->BtnCancel->isEnabled());

  d->RbWithOut->setChecked(true);
  d->ExAllBtnClick();
  select(d->SrcList, {"A"});
  d->IncludeBtnClick();
  select(d->SrcList, {"B"});
  d->IncludeBtnClick();
  EXPECT_EQ(runExport(*d, dialogs, dir + "/b.txt"), (QStringList{"7369SMITH", "7499ALLEN", "7521WARD"}));

  d->ExAllBtnClick();  // nothing picked: every row is an empty line
  EXPECT_EQ(runExport(*d, dialogs, dir + "/c.txt"), (QStringList{"", "", ""}));

  dialogs.files.push_back(dir + "/no/such/folder/x.txt");
  EXPECT_THROW(d->BtnOkClick(), std::exception);
  EXPECT_TRUE(d->BtnOk->isEnabled());
}

TEST(ColumnExport, SameNamedColumnsKeepTheirOwnValues) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  auto d = exportDialog(f, "select 1 x, 2 x, null y from dual");
  d->IncAllBtnClick();
  EXPECT_EQ(runExport(*d, dialogs, QString::fromStdString(f.db.dir()) + "/x.txt"), QStringList{"1;2;"});
}

TEST(ColumnExport, CancelKeepsTheRowsWritten) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::makeDigits(f.session);
  auto d = exportDialog(f, FakeFrame::numbersQuery(5000, 4));
  d->IncAllBtnClick();
  QObject::connect(d->Query, &TOracleQuery::OnThreadRecord, d.get(), [&] {
    // As a click would, from outside the row event (a zero timeout would post the call, and a
    // break waiting inside posted-event delivery never sees the worker's last event).
    if (d->LinesWritten() == 1000) QTimer::singleShot(1, d.get(), [&] { d->BtnCancelClick(); });
  });
  const QStringList lines = runExport(*d, dialogs, QString::fromStdString(f.db.dir()) + "/n.txt");
  EXPECT_GE(lines.size(), 1000);
  EXPECT_LT(lines.size(), 5000);
  EXPECT_EQ(lines.first(), "0;x");
  EXPECT_EQ(dialogs.lastMessage(), QString::number(lines.size()) + " Records Exported");
}

TEST(ColumnExport, FromTheSqlWindowOnlyQueries) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.QueryMemo->setText("delete from emp");
  w.BtnExportaClick();
  EXPECT_EQ(dialogs.lastMessage(), "Only queries can be exported");
  EXPECT_EQ(FakeFrame::scalar(f.session, "select count(*) from emp"), "14");

  QStringList fields;
  auto watch = whenShown<TFrmExporta>([&](TFrmExporta* d) {
    for (int i = 0; i < d->SrcList->count(); ++i) fields << d->SrcList->item(i)->text();
    qmtest::saveShot(d, "sqlwork-column-export");
  });
  w.QueryMemo->setText("select empno, ename from emp");
  w.BtnExportaClick();
  EXPECT_EQ(fields, (QStringList{"EMPNO", "ENAME"}));

  // A describe error moves the caret without selecting and shows the message.
  w.QueryMemo->setText("select empno,\n  ,ename from emp");
  const int shown = dialogs.messages().size();
  w.BtnExportaClick();
  EXPECT_EQ(dialogs.messages().size(), shown + 1);
  EXPECT_EQ(w.QueryMemo->caretLine(), 1);
  EXPECT_TRUE(w.QueryMemo->selectedText().isEmpty());
}
