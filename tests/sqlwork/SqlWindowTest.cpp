// The SQL window on fresh simulated databases: what runs where, what the OutPut page logs,
// error positioning, variables, history, the result tools and the statistics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QTest>
#include <QToolButton>
#include <Qsci/qsciscintillabase.h>

#include "FakeFrame.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/Palette.h"
#include "controls/SortGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "sqlwork/UnitSqlDb.h"

using qm::TFrmSqlDb;
using qmtest::FakeFrame;

namespace {

// Runs TEXT as "Run SQL" does and waits for a non-query to finish.
void run(TFrmSqlDb& w, const QString& text) {
  w.QueryMemo->setText(text);
  w.ExecBtnClick();
  ASSERT_TRUE(qmtest::waitFor([&] { return !w.Busy() && !w.Query->ThreadRunning(); }))
      << "statement still running: " << text.toStdString();
}

QStringList outputLines(TFrmSqlDb& w) {
  return w.MemoResult->toPlainText().split('\n', Qt::SkipEmptyParts);
}

void setVar(TFrmSqlDb& w, int row, const QString& name, const QString& type, const QString& value) {
  for (int c = 1; c < 4; ++c) {
    if (!w.GridVar->item(row, c)) w.GridVar->setItem(row, c, new QTableWidgetItem);
  }
  w.GridVar->item(row, 1)->setText(name);
  w.GridVar->item(row, 2)->setText(type);
  w.GridVar->item(row, 3)->setText(value);
}

bool declared(TOracleDataSet* ds, const QString& name) {
  try {
    ds->GetVariable(name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

TEST(SqlWindow, OpensOnItsOwnSessionWithItsSid) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  EXPECT_TRUE(w.OwnSession());
  EXPECT_TRUE(w.SqlSession->Connected());
  EXPECT_EQ(w.WorkSession(), w.SqlSession);
  const QString mainSid = FakeFrame::scalar(f.session, "select sid from v$session where audsid = userenv('SESSIONID')");
  EXPECT_FALSE(w.Sid().isEmpty());
  EXPECT_NE(w.Sid(), mainSid);
  EXPECT_EQ(w.CbUsuario->currentText(), "SCOTT");
  EXPECT_TRUE(w.ExecBtn->isEnabled());
  EXPECT_EQ(w.PageControl->tabText(2), "Statement Statistics ");
  EXPECT_EQ(w.ExecBtn->toolTip(), "Run SQL");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

TEST(SqlWindow, BlankEditorOnlyResetsVariables) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  setVar(w, 0, "X", "String", "1");
  w.QryResult->DeclareVariable("X", otString);
  run(w, "  \n  ");
  EXPECT_EQ(w.GridVar->item(0, 1)->text(), "");
  EXPECT_EQ(w.GridVar->rowCount(), 9);
  EXPECT_FALSE(declared(w.QryResult, "X"));
  EXPECT_TRUE(w.CommandHistory().isEmpty());
  EXPECT_FALSE(w.QryResult->Active());
  EXPECT_TRUE(outputLines(w).isEmpty());
}

TEST(SqlWindow, SelectOpensTheGridOtherBeginningsRunOnTheWorker) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  run(w, "   \n  select ename, sal from emp order by empno");
  ASSERT_TRUE(w.QryResult->Active());
  EXPECT_EQ(w.QryResult->FieldCount(), 2);
  EXPECT_EQ(w.ResultModel->headerData(0, Qt::Horizontal).toString(), "ENAME");
  EXPECT_TRUE(outputLines(w).isEmpty());

  // None of these is a query to the window: each leaves one OutPut line and no grid.
  const QStringList others = {"WITH x AS (select 1 n from dual) select * from x",
                              "(select 1 from dual)", "/* c */ select 1 from dual"};
  for (const QString& text : others) run(w, text);
  EXPECT_FALSE(w.QryResult->Active());
  EXPECT_EQ(outputLines(w).size(), 3);
  EXPECT_EQ(w.CommandHistory().size(), 4);
  EXPECT_EQ(w.CommandHistory().first(), "   \n  select ename, sal from emp order by empno");
}

TEST(SqlWindow, OutPutLinesForDmlBlocksAndFailures) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  run(w, "create table t (n number)");
  for (int i = 0; i < 3; ++i) run(w, QString("insert into t values (%1)").arg(i));
  run(w, "update t set n = n + 1");
  run(w, "begin null; end;");
  run(w, "delete from t where n > 100");
  run(w, "insert into no_such_table values (1)");
  const QStringList lines = outputLines(w);
  ASSERT_EQ(lines.size(), 8) << w.MemoResult->toPlainText().toStdString();
  EXPECT_EQ(lines[0], "Done");
  EXPECT_EQ(lines[1], "1 Rows Inserted");
  EXPECT_EQ(lines[4], "3 Rows Updated");
  EXPECT_EQ(lines[5], "Done");
  EXPECT_EQ(lines[6], "0 Rows Deleted");
  // A failure is logged with its message, never as a success.
  EXPECT_TRUE(lines[7].startsWith("ORA-00942")) << lines[7].toStdString();
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_TRUE(dialogs.lastMessage().startsWith("ORA-00942"));
  EXPECT_TRUE(w.ExecBtn->isEnabled());
  EXPECT_TRUE(w.PageControl->isEnabled());
}

TEST(SqlWindow, TrailingSemicolonAndSlashAreNotSentButBlocksKeepTheirs) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  run(w, "select ename from emp order by empno;");
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.QryResult->RecordCount(), 14);
  run(w, "update emp set sal = sal where deptno = 10;\n/\n");
  run(w, "begin\n  update emp set sal = sal where deptno = 20;\nend;\n/");
  EXPECT_EQ(outputLines(w), QStringList({"3 Rows Updated", "Done"}));
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  // The history holds what was typed.
  EXPECT_EQ(w.CommandHistory().first(), "select ename from emp order by empno;");
}

TEST(SqlWindow, ServerOutputPageShowsWhatTheRunPutWhileItsToggleIsOn) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  const QString block =
      "begin dbms_output.put_line('it''s here'); dbms_output.put_line(null); "
      "dbms_output.put_line('last'); end;";
  run(w, block);
  EXPECT_TRUE(w.MemoServerOutput->toPlainText().isEmpty());  // off: nothing buffered or read
  w.BtnServerOutput->click();
  ASSERT_TRUE(w.BtnServerOutput->isChecked());
  run(w, block);
  EXPECT_EQ(w.MemoServerOutput->toPlainText(), "it's here\n\nlast");
  // Each run shows its own lines; a query that puts nothing leaves the page empty.
  run(w, "select * from dept");
  EXPECT_TRUE(w.MemoServerOutput->toPlainText().isEmpty());
  // A block failing as it runs still shows what it put before (the buffer is no transaction).
  run(w, "begin dbms_output.put_line('before'); raise_application_error(-20001, 'stop'); end;");
  EXPECT_FALSE(dialogs.messages().isEmpty());
  EXPECT_EQ(w.MemoServerOutput->toPlainText(), "before");
  EXPECT_EQ(w.PageControl->tabText(w.PageControl->indexOf(w.TabServerOutput)), "Server Output");
  EXPECT_EQ(w.BtnServerOutput->toolTip(), "Server Output");
}

TEST(SqlWindow, StatusTellsRowsFetchedAndColumnsFitTitlesAndValues) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::makeDigits(f.session);
  TFrmSqlDb w;
  w.show();
  run(w, FakeFrame::numbersQuery(1000, 3));
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.LblFetched->text(), "25 rows fetched, more remain");
  w.QryResult->FetchAll();
  EXPECT_EQ(w.LblFetched->text(), "1000 rows fetched");
  run(w, "select 1 a_rather_long_column_title, rpad('x', 500, 'x') wide, 'y' from dual");
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.LblFetched->text(), "1 row fetched");
  QHeaderView* header = w.DbGridShow->horizontalHeader();
  for (int c = 0; c < 3; ++c)
    EXPECT_GE(w.DbGridShow->columnWidth(c), header->sectionSizeHint(c)) << c;
  EXPECT_LE(w.DbGridShow->columnWidth(1), 400);
  EXPECT_GT(w.DbGridShow->columnWidth(1), w.DbGridShow->columnWidth(2));
  EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Interactive);
  run(w, "update emp set sal = sal where empno = 0");
  EXPECT_TRUE(w.LblFetched->text().isEmpty());
}

TEST(SqlWindow, ParseErrorSelectsThreeCharactersWhereItHappened) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  run(w, "select ename,\n    ,job from emp");
  EXPECT_FALSE(w.QryResult->Active());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(w.QryResult->ErrorLine(), 2);
  EXPECT_EQ(w.QryResult->ErrorPosition(), 5);
  EXPECT_EQ(w.QueryMemo->caretLine(), 1);
  EXPECT_EQ(w.QueryMemo->selectedText(), ",jo");
  EXPECT_EQ(w.CommandHistory().size(), 1);  // a failed query is still remembered

  // The same for a non-query failing on the worker.
  run(w, "update emp\n   set sal = sal +* 1");
  EXPECT_GT(w.Query->ErrorLine(), 0);
  EXPECT_EQ(w.QueryMemo->caretLine(), w.Query->ErrorLine() - 1);
  EXPECT_EQ(w.QueryMemo->selectedText().size(), 3);
}

TEST(SqlWindow, OwnSessionsKeepIndependentTransactions) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table a (n number)");
  FakeFrame::exec(f.session, "create table b (n number)");
  FakeFrame::exec(f.session, "insert into a values (1)");
  FakeFrame::exec(f.session, "insert into b values (1)");
  f.session.Commit();
  auto* w1 = new TFrmSqlDb;
  auto* w2 = new TFrmSqlDb;
  run(*w1, "update a set n = 10");
  run(*w2, "update b set n = 20");
  EXPECT_EQ(FakeFrame::scalar(f.session, "select n from a"), "1");
  EXPECT_EQ(FakeFrame::scalar(*w2->SqlSession, "select n from a"), "1");
  w1->CommitBtnClick();
  EXPECT_EQ(FakeFrame::scalar(f.session, "select n from a"), "10");
  // Closing a window rolls its own work back.
  EXPECT_TRUE(w2->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FakeFrame::scalar(f.session, "select n from b"), "1");
  w1->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SqlWindow, SharedModeUsesTheMainTransaction) {
  REQUIRE_SIM();
  FakeFrame f("SCOTT", "TIGER", "0");
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table a (n number)");
  FakeFrame::exec(f.session, "insert into a values (1)");
  f.session.Commit();
  auto* w1 = new TFrmSqlDb;
  TFrmSqlDb w2;
  EXPECT_FALSE(w1->OwnSession());
  EXPECT_FALSE(w1->SqlSession->Connected());
  EXPECT_EQ(w1->WorkSession(), &f.session);
  run(*w1, "update a set n = 5");
  EXPECT_EQ(FakeFrame::scalar(*w2.WorkSession(), "select n from a"), "5");
  w1->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.session.InTransaction());  // closing left the main transaction alone
  EXPECT_EQ(FakeFrame::scalar(f.session, "select n from a"), "5");
  f.session.Rollback();
}

TEST(SqlWindow, BusyWindowRefusesToClose) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table a (n number)");
  FakeFrame::exec(f.session, "insert into a values (1)");
  f.session.Commit();
  FakeFrame::exec(f.session, "update a set n = 2");  // the window's update waits for this lock
  TFrmSqlDb w;
  w.QueryMemo->setText("update a set n = 3");
  w.ExecBtnClick();
  ASSERT_TRUE(w.Busy());
  EXPECT_FALSE(w.ExecBtn->isEnabled());
  EXPECT_FALSE(w.PanelResult->isEnabled());
  EXPECT_FALSE(w.close());
  f.session.Commit();
  ASSERT_TRUE(qmtest::waitFor([&] { return !w.Busy(); }));
  EXPECT_EQ(outputLines(w).value(0), "1 Rows Updated");
}

TEST(SqlWindow, SetVariablesStopsAtTheEmptyRowAndAtAnInvalidType) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.QueryMemo->setText("select ename from emp where empno = :E and :s = 'x' and :f > 0 and :u = 1");
  w.PageControl->setCurrentWidget(w.TabVariables);  // filling happens when the page shows
  EXPECT_EQ(w.GridVar->item(0, 1)->text(), "E");
  EXPECT_EQ(w.GridVar->item(3, 1)->text(), "U");
  EXPECT_EQ(w.GridVar->item(0, 2)->text(), "String");
  setVar(w, 0, "E", "Integer", "7839");
  setVar(w, 1, "s", "String", "x");
  setVar(w, 2, "F", "Float", "1.5");
  setVar(w, 3, "", "", "");
  setVar(w, 4, "U", "String", "1");
  w.BtnSetVarClick();
  EXPECT_TRUE(declared(w.QryResult, "E"));
  EXPECT_TRUE(declared(w.QryResult, "S"));
  EXPECT_TRUE(declared(w.QryResult, "F"));
  EXPECT_FALSE(declared(w.QryResult, "U"));

  setVar(w, 1, "S", "Number", "x");
  w.BtnSetVarClick();
  EXPECT_EQ(dialogs.lastMessage(), "Invalid Type");
  EXPECT_TRUE(declared(w.QryResult, "E"));
  EXPECT_FALSE(declared(w.QryResult, "S"));

  // Declared variables serve the next query.
  w.QueryMemo->setText("select ename from emp where empno = :E");
  w.PageControl->setCurrentWidget(w.TabVariables);
  setVar(w, 0, "E", "Integer", "7839");
  setVar(w, 1, "", "", "");
  w.BtnSetVarClick();
  run(w, "select ename from emp where empno = :E");
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.QryResult->RowText(0, 0), "KING");
}

TEST(SqlWindow, HistorySteppingBeepsAtBothEnds) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.BtnSqlHistoryUPClick();  // empty history: nothing placed, no error
  EXPECT_EQ(w.QueryMemo->text(), "");
  run(w, "select 1 from dual");
  run(w, "select 2 from dual");
  run(w, "select 3 from dual");
  w.BtnSqlHistoryUPClick();
  EXPECT_EQ(w.QueryMemo->text(), "select 2 from dual");
  w.BtnSqlHistoryUPClick();
  EXPECT_EQ(w.QueryMemo->text(), "select 1 from dual");
  EXPECT_EQ(f.status, "");
  w.BtnSqlHistoryUPClick();
  EXPECT_EQ(w.QueryMemo->text(), "select 1 from dual");
  EXPECT_EQ(f.status, "First Command");

  run(w, "select 4 from dual");
  w.BtnHistoryDownClick();
  EXPECT_EQ(w.QueryMemo->text(), "select 4 from dual");
  EXPECT_EQ(f.status, "Last Command");

  w.PageControl->setCurrentWidget(w.TabBuffer);
  EXPECT_EQ(w.GridBuffer->rowCount(), 4);
  EXPECT_EQ(w.GridBuffer->item(1, 0)->text(), "select 2 from dual");
  w.GridBufferDblClick(2);
  EXPECT_EQ(w.QueryMemo->text(), "select 3 from dual");
  EXPECT_EQ(w.PageControl->currentWidget(), w.TabSql);

  w.BtnclearHistoryClick();
  EXPECT_TRUE(w.CommandHistory().isEmpty());
  EXPECT_EQ(w.QueryMemo->text(), "");
  EXPECT_EQ(w.GridBuffer->rowCount(), 2);
}

TEST(SqlWindow, LargeResultFetchesOneBatchAndCountsOnTheServer) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::makeDigits(f.session);
  TFrmSqlDb w;
  run(w, FakeFrame::numbersQuery(1234567, 7));
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.QryResult->RecordCount(), 25);
  w.BtnCountRowsClick();
  EXPECT_EQ(dialogs.lastMessage(), " Rows = 1234567");
  EXPECT_EQ(w.QryResult->RecordCount(), 25);  // counting fetched nothing more

  w.DbGridShow->setCurrentIndex(w.ResultModel->index(0, 1));
  w.SumThisColumn();
  EXPECT_EQ(dialogs.lastMessage(), "C not valid number");
}

TEST(SqlWindow, SumAndCopyWalkEveryRowAndLeaveOutPutAlone) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.MemoResult->appendPlainText("12 Rows Updated");
  run(w, "select ename, sal, comm from emp order by empno");
  ASSERT_TRUE(w.QryResult->Active());
  w.DbGridShow->setCurrentIndex(w.ResultModel->index(0, 1));
  w.SumThisColumn();
  EXPECT_EQ(dialogs.lastMessage(), "Total for SAL is 29025");
  w.DbGridShow->setCurrentIndex(w.ResultModel->index(0, 2));
  w.SumThisColumn();  // nulls add nothing
  EXPECT_EQ(dialogs.lastMessage(), "Total for COMM is 2200");
  EXPECT_EQ(w.QryResult->RecNo(), 0);

  w.DbGridShow->setCurrentIndex(w.ResultModel->index(0, 0));
  w.CopyResultToClipBoard();
  const QStringList copied = QApplication::clipboard()->text().split("\r\n");
  ASSERT_EQ(copied.size(), 14);
  EXPECT_EQ(copied.first(), "SMITH");
  EXPECT_EQ(copied.last(), "MILLER");
  EXPECT_EQ(outputLines(w), QStringList{"12 Rows Updated"});
}

TEST(SqlWindow, StatisticsShowWhatTheLastQueryCost) {
  REQUIRE_SIM();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  for (const char* mode : {"1", "0"}) {
    FakeFrame f("SCOTT", "TIGER", mode);
    qm::ScriptedDialogs dialogs;
    TFrmSqlDb w;
    w.GridStatDblClick();
    EXPECT_EQ(dialogs.lastMessage(), "To View Statistics, click Menu->CFG->Work with statistic");
    w.BtnStatCfg->setChecked(true);
    w.BtnStatCfgClick();
    EXPECT_EQ(dialogs.lastMessage(),
              "To Work With Statistics you need grants \"SELECT\"on V_$mystat, V_$sesstat, V_$StatName");
    ASSERT_TRUE(w.BtnStatCfg->isChecked());
    EXPECT_EQ(w.SessionStat->Connected(), QString(mode) == "0");
    const int shownBefore = dialogs.messages().size();
    run(w, "select * from emp");
    EXPECT_EQ(dialogs.messages().size(), shownBefore) << dialogs.lastMessage().toStdString();
    ASSERT_GE(w.GridStat->rowCount(), 1);
    ASSERT_FALSE(w.GridStat->cell(0, 0).isEmpty()) << "no counter moved";
    auto number = [](const QString& s) { return QLocale().toLongLong(s); };
    int previous = -1;
    for (int row = 0; row < w.GridStat->rowCount(); ++row) {
      const int stat = w.GridStat->cell(row, 0).toInt();
      EXPECT_GT(stat, previous);
      previous = stat;
      EXPECT_GE(w.GridStat->cell(row, 0).size(), 3);
      EXPECT_FALSE(w.GridStat->cell(row, 1).isEmpty());
      EXPECT_GT(number(w.GridStat->cell(row, 2)), 0);
      EXPECT_EQ(number(w.GridStat->cell(row, 4)),
                number(w.GridStat->cell(row, 3)) + number(w.GridStat->cell(row, 2)));
    }
    w.GridStatDblClick();  // statistics on: nothing shown
    EXPECT_EQ(dialogs.messages().size(), shownBefore);
  }
  QLocale::setDefault(QLocale::c());
}

TEST(SqlWindow, PlainUserOpensQuietlyAndStatisticsSayOnceWhichGrantsTheyNeed) {
  REQUIRE_SIM();
  FakeFrame f("CLERK", "CLERK", "1", false);
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;  // its SID cannot be read: the window opens all the same, without a word
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.lastMessage().toStdString();
  w.BtnStatCfg->setChecked(true);
  w.BtnStatCfgClick();
  ASSERT_EQ(dialogs.messages().size(), 1);
  for (const char* view : {"V_$SESSION", "V_$MYSTAT", "V_$STATNAME"})
    EXPECT_TRUE(dialogs.lastMessage().contains(view)) << view;
  EXPECT_FALSE(w.BtnStatCfg->isChecked());
  run(w, "select * from dual");
  EXPECT_TRUE(w.QryResult->Active());
  EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST(SqlWindow, StatisticsSessionThatCannotLogOnPopsTheButtonUp) {
  REQUIRE_SIM();
  FakeFrame f("SCOTT", "TIGER", "0");
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  f.session.setLogonPassword("wrong");  // what the statistics session copies
  w.BtnStatCfg->setChecked(true);
  EXPECT_THROW(w.BtnStatCfgClick(), EOracleError);
  EXPECT_FALSE(w.BtnStatCfg->isChecked());
  EXPECT_FALSE(w.SessionStat->Connected());
}

TEST(SqlWindow, GridEditLocksAtOnceAndWaitsForCommit) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  run(w, "SELECT A.*, A.ROWID FROM SCOTT.DEPT A ORDER BY DEPTNO");
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  const QModelIndex cell = w.ResultModel->index(0, 1);
  QStyleOptionViewItem option;
  std::unique_ptr<QWidget> editor(
      w.DbGridShow->itemDelegate()->createEditor(w.DbGridShow->viewport(), option, cell));
  ASSERT_TRUE(editor);
  EXPECT_EQ(w.QryResult->State(), dsEdit);
  auto other = f.otherSession();
  try {
    FakeFrame::exec(*other, "select * from dept where deptno = 10 for update nowait");
    ADD_FAILURE() << "the row is not locked";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode(), 54);
  }
  w.ResultModel->setData(cell, "BOOKS");
  w.OracleNavigator1->BtnClick(nbPost);
  EXPECT_EQ(w.QryResult->State(), dsBrowse);
  EXPECT_EQ(FakeFrame::scalar(*other, "select dname from dept where deptno = 10"), "ACCOUNTING");
  w.CommitBtnClick();
  EXPECT_EQ(FakeFrame::scalar(*other, "select dname from dept where deptno = 10"), "BOOKS");
}

TEST(SqlWindow, DoubleClickOnAPlainCellNeitherEditsNorLocks) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.resize(900, 600);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (const char* query : {"SELECT A.*, A.ROWID FROM SCOTT.DEPT A ORDER BY DEPTNO",
                            "SELECT * FROM SCOTT.DEPT ORDER BY DEPTNO"}) {
    SCOPED_TRACE(query);
    run(w, query);
    ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
    const QRect cell = w.DbGridShow->visualRect(w.ResultModel->index(0, 1));
    QTest::mouseDClick(w.DbGridShow->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    EXPECT_EQ(w.QryResult->State(), dsBrowse);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.lastMessage().toStdString();
    auto other = f.otherSession();
    EXPECT_NO_THROW(FakeFrame::exec(*other, "select * from scott.dept where deptno = 10 for update nowait"));
  }
}

TEST(SqlWindow, LongColumnsOpenTheMemoViewerAndPendingEditsArePostedBeforeTheNextRun) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table notes (id number, body long)");
  FakeFrame::exec(f.session, "insert into notes values (1, 'a long text')");
  f.session.Commit();
  TFrmSqlDb w;
  run(w, "select id, body, rowid from notes");
  ASSERT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  w.DbGridShowDblClick(0, 0);
  EXPECT_EQ(f.shownMemos, 0);
  w.DbGridShowDblClick(0, 1);
  EXPECT_EQ(f.shownMemos, 1);
  EXPECT_EQ(f.memoField, "BODY");

  // An edit left in the grid is not lost by running something else.
  w.QryResult->Edit();
  w.QryResult->Fields(0).setValue(2);
  run(w, "select count(*) from notes where id = 2");
  EXPECT_EQ(w.QryResult->RowText(0, 0), "1");
}

TEST(SqlWindow, LostConnectionIsReportedAndTheNextRunReconnects) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  run(w, "select ename from emp");
  ASSERT_TRUE(w.QryResult->Active());
  f.setFault("server-gone");
  run(w, "select ename from emp");
  run(w, "update emp set sal = sal");
  EXPECT_GE(dialogs.messages().size(), 2);  // each failure was shown, nothing crashed
  EXPECT_FALSE(w.QryResult->Active());
  EXPECT_FALSE(outputLines(w).value(0).contains("Rows Updated")) << outputLines(w).value(0).toStdString();
  f.setFault("");
  run(w, "select ename from emp");
  EXPECT_TRUE(w.QryResult->Active()) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(w.SqlSession->Connected());
  EXPECT_FALSE(w.Sid().isEmpty());
  EXPECT_EQ(w.Sid(), FakeFrame::scalar(*w.SqlSession, "select sid from v$session where audsid = userenv('SESSIONID')"));
}

TEST(SqlWindow, CtrlEnterRunsUnlessBusy) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.show();
  w.QueryMemo->setText("select 1 from dual");
  w.QueryMemo->setFocus();
  QTest::keyClick(w.QueryMemo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(w.QryResult->Active());
  EXPECT_EQ(w.QueryMemo->text(), "select 1 from dual");  // no line break typed
  EXPECT_EQ(w.CommandHistory().size(), 1);
}

TEST(SqlWindow, LoadAndSaveStatementFiles) {
  REQUIRE_SIM();
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  const QString file = QString::fromStdString(f.db.dir()) + "/stmt.sql";
  w.QueryMemo->setText("select *\nfrom emp");
  dialogs.files.push_back(file);
  w.BrnSaveSqlClick();
  w.QueryMemo->setText("other");
  w.BtnLoadSqlClick();  // cancelled: nothing changes
  EXPECT_EQ(w.QueryMemo->text(), "other");
  dialogs.files.push_back(file);
  w.BtnLoadSqlClick();
  EXPECT_EQ(w.QueryMemo->lines(), (QStringList{"select *", "from emp"}));
  dialogs.files.push_back(file + ".missing");
  EXPECT_THROW(w.BtnLoadSqlClick(), std::exception);
  EXPECT_EQ(w.QueryMemo->lines(), (QStringList{"select *", "from emp"}));
}

TEST(SqlWindow, WindowDeletedWhileItsStatementRunsReportsNothingAfterwards) {
  REQUIRE_SIM();
  FakeFrame f("SCOTT", "TIGER", "0");  // the statement runs on the main session, which stays
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table a (n number)");
  auto* w = new TFrmSqlDb;
  f.setFault("slow");
  w->QueryMemo->setText("update a set n = 3");
  w->ExecBtnClick();
  ASSERT_TRUE(w->Busy());
  ASSERT_TRUE(qmtest::waitFor([&] { return w->Query->Executing() == 1; }));
  delete w;  // as the frame does when the application quits
  f.setFault("");
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text.toStdString();
  EXPECT_EQ(FakeFrame::scalar(f.session, "select 'x' from dual"), "x");
}

TEST(SqlWindow, LobColumnsShowTheirTextAndBytes) {
  REQUIRE_SIM();
  FakeFrame f("SCOTT", "TIGER");
  qm::ScriptedDialogs dialogs;
  FakeFrame::exec(f.session, "create table docs (id number(3), body clob, pic blob, note nvarchar2(20))");
  FakeFrame::exec(f.session, "insert into docs values (1, 'Minutes of the meeting', hextoraw('89504E47'), 'Naïve')");
  FakeFrame::exec(f.session, "insert into docs values (2, empty_clob(), null, null)");
  FakeFrame::exec(f.session, "commit");
  TFrmSqlDb w;
  w.resize(900, 500);
  w.show();
  run(w, "select id, body, pic, note from docs order by id");
  ASSERT_TRUE(qmtest::waitFor([&] { return w.QryResult->Active() && w.DbGridShow->model()->rowCount() == 2; }))
      << w.MemoResult->toPlainText().toStdString();
  auto* m = w.DbGridShow->model();
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), "Minutes of the meeting");
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "89504E47");  // as a RAW shows
  EXPECT_EQ(m->data(m->index(0, 3)).toString(), "Naïve");
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), "");
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text.toStdString();
  QApplication::processEvents();
  EXPECT_FALSE(qmtest::saveShot(&w, "sqlwork-sql-window-lobs").isEmpty());
}

TEST(SqlWindow, Screenshots) {
  REQUIRE_SIM();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  FakeFrame f;
  qm::ScriptedDialogs dialogs;
  TFrmSqlDb w;
  w.resize(1000, 700);
  w.show();
  run(w, "update emp set sal = sal where deptno = 10");
  run(w, "insert into dept values (50, 'BOOKS', 'PARIS')");
  run(w, "delete from nosuch");
  // The pictures show what the other tests check: every statement has its line in the output.
  EXPECT_EQ(outputLines(w).size(), 3) << w.MemoResult->toPlainText().toStdString();
  w.PageControl->setCurrentWidget(w.TabOutput);
  QApplication::processEvents();
  EXPECT_FALSE(qmtest::saveShot(&w, "sqlwork-sql-window-output").isEmpty());
  w.BtnStatCfg->setChecked(true);
  w.BtnStatCfgClick();
  w.PageControl->setCurrentWidget(w.TabSql);
  run(w, "select empno, ename, job, sal, hiredate\n  from emp\n order by empno");
  QApplication::processEvents();
  EXPECT_TRUE(w.QryResult->Active());
  EXPECT_GT(w.DbGridShow->model()->rowCount(), 0);
  EXPECT_FALSE(qmtest::saveShot(&w, "sqlwork-sql-window-result").isEmpty());
  w.PageControl->setCurrentWidget(w.TabStat);
  QApplication::processEvents();
  EXPECT_GE(w.GridStat->rowCount(), 1);
  EXPECT_FALSE(qmtest::saveShot(&w, "sqlwork-sql-window-statistics").isEmpty());
  w.QueryMemo->setText("select ename from emp where empno = :E and hiredate > :since");
  w.PageControl->setCurrentWidget(w.TabVariables);
  QApplication::processEvents();
  EXPECT_EQ(w.GridVar->item(0, 1)->text(), "E");
  EXPECT_EQ(w.GridVar->item(1, 1)->text(), "SINCE");
  EXPECT_FALSE(qmtest::saveShot(&w, "sqlwork-sql-window-variables").isEmpty());
  QLocale::setDefault(QLocale::c());
}

// The same window under the dark palette: editor, result and output all on dark paper.
TEST(SqlWindow, ScreenshotUnderTheDarkPalette) {
  REQUIRE_SIM();
  qm::applyPalette(qm::PaletteChoice::Dark);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  {
    FakeFrame f;
    qm::ScriptedDialogs dialogs;
    TFrmSqlDb w;
    w.resize(1000, 700);
    w.show();
    run(w, "select empno, ename, 'clerk' kind, sal, hiredate\n  from emp -- every employee\n order by empno");
    QApplication::processEvents();
    EXPECT_TRUE(w.QryResult->Active());
    const QColor base = QApplication::palette().color(QPalette::Base);
    const long paper = w.QueryMemo->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 0);
    EXPECT_EQ(QColor(int(paper & 0xFF), int((paper >> 8) & 0xFF), int((paper >> 16) & 0xFF)), base);
    const QImage shot = w.grab().toImage();
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) light += qGray(shot.pixel(x, y)) > 190;
    EXPECT_LT(light, shot.width() * shot.height() / 5) << "mostly dark";
    EXPECT_FALSE(qmtest::saveShot(&w, "sqlwork-sql-window-dark").isEmpty());
  }
  QLocale::setDefault(QLocale::c());
  qm::applyPalette(qm::PaletteChoice::Light);
}

TEST(SqlWindow, CompletesAFromItemsColumnsAsTyped) {
  REQUIRE_SIM();
  for (const bool dark : {false, true}) {
    qm::applyPalette(dark ? qm::PaletteChoice::Dark : qm::PaletteChoice::Light);
    FakeFrame f;
    qm::ScriptedDialogs dialogs;
    TFrmSqlDb w;
    w.resize(900, 600);
    w.show();
    qm::SqlEditor* editor = w.QueryMemo;
    ASSERT_TRUE(editor->completionEnabled());
    editor->setText("select e.\n  from scott.emp e\n where e.deptno = 10");
    editor->setCaret(0, 9);
    QStringList shown;
    QObject::connect(editor, &qm::SqlEditor::completionShown, [&](const QStringList& l) { shown = l; });
    editor->completeNow();
    ASSERT_TRUE(qmtest::waitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_EQ(shown, QStringList({"comm", "deptno", "empno", "ename", "hiredate", "job", "mgr", "sal"}));
    qmtest::saveShotWithPopups(&w, dark ? "completion-sql-window-scott-dark" : "completion-sql-window-scott");
  }
  qm::applyPalette(qm::PaletteChoice::Light);
}
