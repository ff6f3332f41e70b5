// Disk reads, open cursors, transactions, processes, block buffers, backup status and datafile
// I/O on a fresh simulated database, with sessions and work of the test's own.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QToolButton>

#include "MonitorFixture.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleSession.h"
#include "monitor/UnitBackupStatus.h"
#include "monitor/UnitBlockBuffer.h"
#include "monitor/UnitDiskRead.h"
#include "monitor/UnitFileStatus.h"
#include "monitor/UnitOpenCursor.h"
#include "monitor/UnitProcess.h"
#include "monitor/UnitTransaction.h"

namespace {

class IoMonitors : public MonitorTest {
protected:
  // The one session of USER, as the main session sees it (a plain user cannot read V$SESSION).
  SessionId sessionOf(const char* user) {
    return {value(main_.get(), QStringLiteral("select sid from v$session where username = '%1'").arg(user)),
            value(main_.get(), QStringLiteral("select serial# from v$session where username = '%1'").arg(user))};
  }
};

TEST_F(IoMonitors, DiskReadsThresholdIsInclusiveAndViewSqlShowsTheWholeText) {
  auto w = open<TFrmDiskRead>(QStringLiteral("TFrmDiskRead"), QSize(1100, 600));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  EXPECT_EQ(w->EditDR->text(), QStringLiteral("1000"));
  qm::DataGrid* g = w->GridDiskRead;
  auto reads = [&](int r) { return g->cellText(r, "DISK_READS").toLongLong(); };
  // The seeded statements with 1000 and 999 disk reads sit on either side of the default.
  ASSERT_GT(g->model()->rowCount(), 0);
  bool thousand = false;
  for (int r = 0; r < g->model()->rowCount(); ++r) {
    EXPECT_GE(reads(r), 1000);
    thousand = thousand || reads(r) == 1000;
    if (r > 0) {
      EXPECT_GE(reads(r - 1), reads(r)) << "the most disk reads first";
    }
  }
  EXPECT_TRUE(thousand) << "a statement with exactly 1000 disk reads is listed";

  // "0": every statement of the shared SQL area parsed by a known user.
  const QString statement = QStringLiteral("select ename, 'Mixed Case Marker' as Marker from scott.emp where deptno = 10 "
                                           "and sal > 0 and comm is null or ename like '%A%' order by ename");
  run(main_.get(), statement);
  const QString count =
      value(main_.get(), "select count(*) from v$sqlarea a, dba_users b where a.parsing_user_id = b.user_id");
  w->EditDR->setText(QStringLiteral("0"));
  w->BtnRefresh->click();
  const int rows = g->model()->rowCount();
  EXPECT_EQ(QString::number(rows), count);
  const int never = rowWhere(g, "EXECUTIONS", "0");
  ASSERT_GE(never, 0);
  EXPECT_EQ(g->cellText(never, "DISK_READS"), QStringLiteral("500"));
  EXPECT_EQ(g->cellText(never, "EXEC_RATIO"), QStringLiteral("500")) << "0 executions count as 1";
  for (int r = 0; r < rows; ++r) {
    const double exec = g->cellText(r, "EXECUTIONS").toDouble();
    if (exec > 0) {
      EXPECT_NEAR(g->cellText(r, "EXEC_RATIO").toDouble(), reads(r) / exec, 0.0051);
    }
  }

  const int mine = rowWhere(g, "SQL_TEXT", statement);
  ASSERT_GE(mine, 0);
  g->selectRow(mine);
  EXPECT_EQ(w->MemoSql->toPlainText(), QString());
  w->BtnViewSql->click();
  EXPECT_EQ(w->MemoSql->toPlainText(), statement) << "pieces joined in order, letter case kept";
  qmtest::saveShot(w.get(), QStringLiteral("monitor-disk-reads"));
  g->selectRow(mine == 0 ? 1 : 0);
  EXPECT_EQ(w->MemoSql->toPlainText(), QString()) << "another row empties the text";
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();

  // A threshold the server cannot convert: its message, the list closed.
  w->EditDR->setText(QStringLiteral("abc"));
  w->BtnRefresh->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-01722")) << shownText();
  EXPECT_FALSE(w->QryDiskRead->Active());
  EXPECT_EQ(g->model()->rowCount(), 0);
}

TEST_F(IoMonitors, OpenCursorsWaitForRefresh) {
  auto other = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  run(other.get(), "select count(*) from emp");
  auto w = open<TFrmOpenCursor>(QStringLiteral("TFrmOpenCursor"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->LblCount->text(), QStringLiteral("Open Cursor"));
  EXPECT_FALSE(w->QryCursor->Active());
  w->BtnRefresh->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  ASSERT_TRUE(w->LblCount->text().startsWith("Open Cursors = "));
  const int count = w->LblCount->text().mid(15).toInt();
  EXPECT_GT(count, 0);
  // Both MACHINE columns come back, as the statement names them twice.
  int machines = 0;
  for (int c = 0; c < w->QryCursor->FieldCount(); ++c) machines += w->QryCursor->Fields(c).FieldName() == "MACHINE";
  EXPECT_EQ(machines, 2);
  w->QryCursor->Last();
  EXPECT_LE(w->QryCursor->RecordCount(), count) << "the count statement's own cursor counts too";
  EXPECT_GE(w->QryCursor->RecordCount(), count - 2);
  EXPECT_GE(rowWhere(w->GridCursor, "USER_NAME", "SCOTT"), 0);
  w->GridCursor->selectRow(rowWhere(w->GridCursor, "USER_NAME", "SCOTT"));
  EXPECT_EQ(w->MemoSqlText->toPlainText(), w->QryCursor->FieldByName("SQL_TEXT").AsString());
  EXPECT_FALSE(w->MemoSqlText->toPlainText().isEmpty());
  qmtest::saveShot(w.get(), QStringLiteral("monitor-open-cursors"));
}

TEST_F(IoMonitors, AnIdleSessionInATransactionIsListedWithoutStatement) {
  auto idle = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  const SessionId id = sessionOf("SCOTT");
  run(idle.get(), "update emp set sal = sal where empno = 7369");
  auto w = open<TFrmTransaction>(QStringLiteral("TFrmTransaction"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  const int r = rowWhere(w->GridTransaction, "SID", id.sid);
  ASSERT_GE(r, 0);
  EXPECT_EQ(w->GridTransaction->cellText(r, "USERNAME"), QStringLiteral("SCOTT"));
  EXPECT_EQ(w->GridTransaction->cellText(r, "SERIAL#"), id.serial);
  EXPECT_EQ(w->GridTransaction->cellText(r, "SQL_TEXT"), QString());
  EXPECT_GE(w->GridTransaction->cellText(r, "XACTS").toInt(), 1);
  QStringList cols;
  for (int c = 0; c < w->GridTransaction->model()->columnCount(); ++c)
    cols << w->GridTransaction->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(cols, QStringList({"NAME", "XACTS", "SID", "SERIAL#", "USERNAME", "OSUSER", "SQL_TEXT"}));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-transactions"));
  idle->Rollback();
  w->NavTransaction->button(nbRefresh)->click();
  EXPECT_LT(rowWhere(w->GridTransaction, "SID", id.sid), 0);
}

TEST_F(IoMonitors, ProcessesAndAnExampleOnTheSessionsUser) {
  auto scott = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  auto w = open<TFrmProcess>(QStringLiteral("TFrmProcess"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  const int r = rowWhere(w->GridProcess, "SID", sessionOf("SCOTT").sid);
  ASSERT_GE(r, 0);
  EXPECT_FALSE(w->GridProcess->cellText(r, "SPID").isEmpty());
  // Both views have a USERNAME: the example is written on the session's.
  w->NavProcess->button(nbEnterQBE)->click();
  w->QryProcess->setQBEValue(w->QryProcess->FieldByName("USERNAME").Index(), QStringLiteral("SCOTT"));
  w->NavProcess->button(nbExecuteQBE)->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  ASSERT_GT(w->GridProcess->model()->rowCount(), 0);
  for (int i = 0; i < w->GridProcess->model()->rowCount(); ++i)
    EXPECT_EQ(w->GridProcess->cellText(i, "USERNAME"), QStringLiteral("SCOTT"));
  EXPECT_TRUE(w->QryProcess->LastStatement().contains("a.username", Qt::CaseInsensitive));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-processes"));
}

TEST_F(IoMonitors, BackupStatusShowsFilesInHotBackup) {
  run(main_.get(), "alter tablespace users begin backup");
  auto w = open<TFrmBackupStatus>(QStringLiteral("TFrmBackupStatus"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  qm::DataGrid* g = w->GridBackup;
  EXPECT_EQ(QString::number(g->model()->rowCount()), value(main_.get(), "select count(*) from dba_data_files"));
  for (int r = 0; r < g->model()->rowCount(); ++r)
    EXPECT_EQ(g->cellText(r, "STATUS_BACKUP"),
              g->cellText(r, "TABLESPACE_NAME") == "USERS" ? QStringLiteral("ACTIVE") : QStringLiteral("NOT ACTIVE"));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-backup-status"));
  run(main_.get(), "alter tablespace users end backup");
  w->NavBackup->button(nbRefresh)->click();
  EXPECT_LT(rowWhere(g, "STATUS_BACKUP", "ACTIVE"), 0);
}

TEST_F(IoMonitors, DataFileBarsAreTheRowsAndARedrawRunsNothing) {
  auto w = open<TFrmFileStatus>(QStringLiteral("TFrmFileStatus"), QSize(1100, 700));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  TOracleDataSet* ds = w->QryDataFile;
  QStringList cols;
  for (int c = 0; c < ds->FieldCount(); ++c) cols << ds->Fields(c).FieldName();
  EXPECT_EQ(cols, QStringList({"TableSpace_Name", "File", "File_Name ", "File_Size", "Blocks_Reads", "Blocks_Writes",
                               "STATUS", "FILE_ID", "Blocks_Total"}));
  auto check = [&] {
    auto* series = qobject_cast<QBarSeries*>(w->ChartDataFile->chart()->series().value(0));
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 2);
    QBarSet* reads = series->barSets()[0];
    QBarSet* writes = series->barSets()[1];
    EXPECT_EQ(reads->label(), QStringLiteral("Blocks Reads"));
    EXPECT_EQ(writes->label(), QStringLiteral("Blocks Writes"));
    auto* axis = qobject_cast<QBarCategoryAxis*>(w->ChartDataFile->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(axis);
    ASSERT_EQ(reads->count(), ds->RecordCount());
    for (int r = 0; r < ds->RecordCount(); ++r) {
      EXPECT_EQ(axis->at(r), ds->RowText(r, 7));
      EXPECT_DOUBLE_EQ(reads->at(r), ds->RowValue(r, 4).toDouble());
      EXPECT_DOUBLE_EQ(writes->at(r), ds->RowValue(r, 5).toDouble());
      if (r > 0) {
        EXPECT_LT(ds->RowValue(r - 1, 7).toInt(), ds->RowValue(r, 7).toInt());
      }
    }
    EXPECT_TRUE(series->isLabelsVisible());
    EXPECT_TRUE(w->ChartDataFile->chart()->legend()->reverseMarkers());
  };
  check();
  const double systemReads = ds->RowValue(0, 4).toDouble();
  // Work moves the figures; the navigator-less window re-reads on a new open.
  workload(20);
  const SessionId me = idOf(main_.get());
  const qint64 calls = sessionStat(me.sid, QStringLiteral("execute count"));
  w->RedrawChart();
  EXPECT_EQ(sessionStat(me.sid, QStringLiteral("execute count")), calls) << "a redraw runs no statement";
  check();
  ds->Close();
  ds->Open();
  check();
  EXPECT_GE(ds->RowValue(0, 4).toDouble(), systemReads);
  qmtest::saveShot(w.get(), QStringLiteral("monitor-datafile-io"));
}

TEST_F(IoMonitors, BlockBuffersNeedSys) {
  std::unique_ptr<TFrmBlockBuffer> w(qobject_cast<TFrmBlockBuffer*>(createRegistered(QStringLiteral("TFrmBlockBuffer"))));
  ASSERT_TRUE(w);
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].text, QStringLiteral("You Must be \"SYS\" to view this Screen"));
  EXPECT_TRUE(w->ChartBlockBuffer->chart()->series().isEmpty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Block Buffers"));
}

class SysMonitors : public MonitorTest {
protected:
  QString mainUser() const override { return QStringLiteral("SYS"); }
  QString mainPassword() const override { return QStringLiteral("CHANGE_ON_INSTALL"); }
};

TEST_F(SysMonitors, BlockBufferPieIsTheRowsAndADoubleClickRereads) {
  std::unique_ptr<TFrmBlockBuffer> w(qobject_cast<TFrmBlockBuffer*>(createRegistered(QStringLiteral("TFrmBlockBuffer"))));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  w->resize(700, 560);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  TOracleDataSet* ds = w->QryBlockBuffer;
  auto check = [&] {
    auto* pie = qobject_cast<QPieSeries*>(w->ChartBlockBuffer->chart()->series().value(0));
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), ds->RecordCount());
    double total = 0;
    for (int r = 0; r < ds->RecordCount(); ++r) total += ds->RowValue(r, 1).toDouble();
    EXPECT_EQ(QString::number(total), value(main_.get(), "select value from v$parameter where name = 'db_block_buffers'"));
    const auto markers = w->ChartBlockBuffer->chart()->legend()->markers(pie);
    for (int r = 0; r < ds->RecordCount(); ++r) {
      EXPECT_DOUBLE_EQ(pie->slices()[r]->value(), ds->RowValue(r, 1).toDouble());
      EXPECT_EQ(pie->slices()[r]->label(), QString::number(ds->RowValue(r, 1).toDouble() * 100 / total, 'f', 1) + "%");
      EXPECT_EQ(markers.value(r)->label(), ds->RowText(r, 0));
    }
  };
  check();
  EXPECT_EQ(w->ChartBlockBuffer->chart()->title(), QStringLiteral("Block Buffers"));
  EXPECT_EQ(w->ChartBlockBuffer->chart()->legend()->alignment(), Qt::AlignTop);
  QStringList states;
  for (int r = 0; r < ds->RecordCount(); ++r) states << ds->RowText(r, 0);
  EXPECT_TRUE(states.contains("Free"));
  EXPECT_TRUE(states.contains("Read and not Modified"));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-block-buffers"));

  const SessionId me = idOf(main_.get());
  const qint64 calls = sessionStat(me.sid, QStringLiteral("execute count"));
  QTest::mouseDClick(w->ChartBlockBuffer->viewport(), Qt::LeftButton);
  EXPECT_GT(sessionStat(me.sid, QStringLiteral("execute count")), calls) << "a double-click runs the statement again";
  check();
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

using ClerkIo = ClerkMonitorTest;

TEST_F(ClerkIo, APlainUserGetsTheServersMessageAndEmptyWindows) {
  const char* ids[] = {"TFrmDiskRead", "TFrmTransaction", "TFrmProcess", "TFrmBackupStatus", "TFrmFileStatus"};
  size_t shown = 0;
  for (const char* id : ids) {
    std::unique_ptr<QWidget> w(createRegistered(QString::fromLatin1(id)));
    ASSERT_TRUE(w) << id;
    w->show();
    ASSERT_EQ(dialogs_->shown.size(), ++shown) << id;
    EXPECT_TRUE(dialogs_->shown.back().text.startsWith("ORA-00942")) << id << ": " << shownText();
    EXPECT_TRUE(w->isVisible()) << id;
  }
  auto c = open<TFrmOpenCursor>(QStringLiteral("TFrmOpenCursor"));
  c->BtnRefresh->click();
  ASSERT_EQ(dialogs_->shown.size(), ++shown);
  EXPECT_TRUE(dialogs_->shown.back().text.startsWith("ORA-00942")) << shownText();
  EXPECT_EQ(c->LblCount->text(), QStringLiteral("Open Cursor"));
}

}  // namespace
