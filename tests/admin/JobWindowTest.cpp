// The job windows on a fresh database: the list and its filter and colours, the queue commands,
// submit and change with the job's code kept as written, the running jobs.
#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "AdminFixture.h"
#include "Shots.h"
#include "admin/UnitChangeJob.h"
#include "admin/UnitJob.h"
#include "admin/UnitJobsRunning.h"
#include "admin/UnitSubmitJob.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"

namespace {

// A date a few hours ahead, as the submit window takes it.
QString soon(int hours = 2, const char* format = "dd/MM/yyyy HH:mm") {
  return QDateTime::currentDateTime().addSecs(hours * 3600).toString(QString::fromLatin1(format));
}

class JobWindows : public AdminTest {
protected:
  qint64 submit(const QString& what, const QString& interval = "SYSDATE + 1") {
    auto w = open<TFrmSubmitJob>("TFrmSubmitJob");
    w->MemoWhat->setPlainText(what);
    w->EditNext->setText(soon());
    w->EditInterval->setText(interval);
    answer(QMessageBox::Yes);
    w->BtnSubmitClick();
    return w->LastJob();
  }
  QString job(qint64 n, const char* column) {
    return v(QStringLiteral("select %1 from dba_jobs where job = %2").arg(column).arg(n));
  }
};

TEST_F(JobWindows, SubmitKeepsTheCodeAsWrittenAndReportsTheNumber) {
  const QString what = "insert into scott.job_log values (sysdate, 'it''s lower case');";
  auto w = open<TFrmSubmitJob>("TFrmSubmitJob", 800, 400);
  w->MemoWhat->setPlainText(what);
  w->EditNext->setText(soon());
  answer(QMessageBox::No);
  w->BtnSubmit->click();
  EXPECT_EQ(dialogs_->lastMessage(), "All Updates this Session Will be Commited.\n\nSubmitThis Job? ");
  EXPECT_EQ(w->LastJob(), 0);

  answer(QMessageBox::Yes);
  w->BtnSubmit->click();  // no interval: the three-argument call
  const qint64 n = w->LastJob();
  ASSERT_GT(n, 0) << everythingShown().toStdString();
  EXPECT_EQ(dialogs_->lastMessage(), QStringLiteral("Job Number  %1 OK").arg(n));
  EXPECT_EQ(job(n, "what"), what);
  EXPECT_EQ(job(n, "interval"), "null");
  EXPECT_EQ(job(n, "to_char(next_date, 'DD/MM/YYYY HH24:MI')"), w->EditNext->text());
  // Committed: another session sees it.
  auto other = logon("SYSTEM", "MANAGER");
  EXPECT_EQ(value(other.get(), QStringLiteral("select count(*) from dba_jobs where job = %1").arg(n)), "1");
  qmtest::saveShot(w.get(), "admin_submit_job");
}

TEST_F(JobWindows, SubmitErrorsReachTheHandlerAndNothingIsCommitted) {
  auto w = open<TFrmSubmitJob>("TFrmSubmitJob");
  const QString before = v("select count(*) from dba_jobs");
  w->MemoWhat->setPlainText("no semicolon here");
  w->EditNext->setText(soon());
  answer(QMessageBox::Yes);
  w->BtnSubmit->click();
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-")) << everythingShown().toStdString();
  EXPECT_EQ(w->LastJob(), 0);
  EXPECT_EQ(v("select count(*) from dba_jobs"), before);
}

TEST_F(JobWindows, ListFiltersOnTheTextAndShowsBrokenJobsInRedBold) {
  const qint64 a = submit("insert into scott.job_log values (sysdate, 'refresh one');");
  const qint64 b = submit("insert into scott.job_log values (sysdate, 'other');");
  run(main_.get(), QStringLiteral("begin dbms_job.broken(%1, true); end;").arg(b));
  auto w = open<TFrmJob>("TFrmJob", 1200, 650);
  w->QryJob->FetchAll();
  const int all = w->QryJob->RecordCount();
  EXPECT_EQ(all, v("select count(*) from dba_jobs").toInt());
  const int broken = rowWhere(w->GridJob, "JOB", QString::number(b));
  ASSERT_GE(broken, 0);
  EXPECT_GT(redPixels(w->GridJob, broken), 0);
  EXPECT_EQ(redPixels(w->GridJob, rowWhere(w->GridJob, "JOB", QString::number(a))), 0);
  qmtest::saveShot(w.get(), "admin_active_jobs");

  w->EditFiltro->setText("REFRESH");
  w->BtnRefresh->click();
  w->QryJob->FetchAll();
  EXPECT_EQ(w->QryJob->RecordCount(), v("select count(*) from dba_jobs where upper(what) like '%REFRESH%'").toInt());
  EXPECT_GE(rowWhere(w->GridJob, "JOB", QString::number(a)), 0);
  EXPECT_LT(rowWhere(w->GridJob, "JOB", QString::number(b)), 0);
  ASSERT_TRUE(w->QryJob->Locate({"JOB"}, {a}));
  EXPECT_EQ(w->MemoJob->text(), job(a, "what"));
  EXPECT_EQ(w->EditJob->text(), QString::number(a));
  w->EditFiltro->clear();
  w->BtnRefresh->click();
  w->QryJob->FetchAll();
  EXPECT_EQ(w->QryJob->RecordCount(), all);
}

TEST_F(JobWindows, QueueCommandsActOnTheCurrentJobAndCommit) {
  const qint64 n = submit("insert into scott.job_log values (sysdate, 'queue');");
  auto w = open<TFrmJob>("TFrmJob");
  ASSERT_TRUE(w->QryJob->Locate({"JOB"}, {n}));
  w->InBrokenClick();
  EXPECT_EQ(job(n, "broken"), "Y");
  EXPECT_EQ(w->EditBroken->text(), "Y") << "the list was read again, on the same job";
  w->OutBrokenClick();
  EXPECT_EQ(job(n, "broken"), "N");

  answer(QMessageBox::Yes);
  w->RunClick();
  EXPECT_EQ(dialogs_->lastMessage(), "All Updates this Session Will be Commited.\n\nRun This Job? ");
  EXPECT_FALSE(job(n, "last_date").isEmpty()) << everythingShown().toStdString();

  answer(QMessageBox::No);
  w->RemoveClick();
  EXPECT_EQ(job(n, "count(*)"), "1");
  answer(QMessageBox::Yes);
  w->RemoveClick();
  EXPECT_EQ(job(n, "count(*)"), "0");
  auto other = logon("SYSTEM", "MANAGER");
  EXPECT_EQ(value(other.get(), QStringLiteral("select count(*) from dba_jobs where job = %1").arg(n)), "0");
}

TEST_F(JobWindows, AnotherUsersJobGivesTheServersError) {
  auto w = open<TFrmJob>("TFrmJob");
  const QString n = v("select min(job) from dba_jobs where log_user != 'SYSTEM'");
  ASSERT_TRUE(w->QryJob->Locate({"JOB"}, {n.toLongLong()}));
  const QString broken = job(n.toLongLong(), "broken");
  w->PopupJob->findChild<QAction*>("MnuInBroken")->trigger();
  EXPECT_TRUE(dialogs_->lastMessage().contains("ORA-23421")) << everythingShown().toStdString();
  EXPECT_EQ(job(n.toLongLong(), "broken"), broken);
}

TEST_F(JobWindows, ChangeMovesTheNextDateAndKeepsTheCodeAsWritten) {
  const qint64 n = submit("insert into scott.job_log values (sysdate, 'before');");
  auto w = open<TFrmJob>("TFrmJob");
  ASSERT_TRUE(w->QryJob->Locate({"JOB"}, {n}));
  const QString moved = soon(30, "dd/MM/yyyy HH:mm:ss");
  const QString what = "begin\n  insert into scott.job_log values (sysdate, 'after @# it''s');\nend;";
  withModal<TFrmChangeJob>([&] { w->ChangeClick(); }, [&](TFrmChangeJob* d) {
    EXPECT_EQ(d->EditJob->text(), QString::number(n));
    EXPECT_EQ(d->EditNextDate->text(), w->QryJob->FieldByName("SNEXT_DATE").AsString());
    EXPECT_TRUE(d->EditNextDate->text().startsWith("to_date('"));
    EXPECT_EQ(d->EditInterval->text(), "SYSDATE + 1");
    qmtest::saveShot(d, "admin_change_job");
    d->EditNextDate->setText("to_date('" + moved + "','DD/MM/YYYY HH24:MI:SS')");
    d->EditInterval->setText("SYSDATE + 2");
    d->MemoWhat->setPlainText(what);
    d->BtnOk->click();
  });
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("Job Number")) << "nothing shown by the change: "
                                                                 << everythingShown().toStdString();
  EXPECT_EQ(job(n, "to_char(next_date, 'DD/MM/YYYY HH24:MI:SS')"), moved);
  // Fetched text comes with CR LF line ends.
  EXPECT_EQ(job(n, "what").remove('\r'), what);
  EXPECT_EQ(job(n, "interval"), "SYSDATE + 2");

  // A next date that is no date is refused before anything runs.
  withModal<TFrmChangeJob>([&] { w->ChangeClick(); }, [&](TFrmChangeJob* d) {
    d->EditNextDate->setText("sysdate'); drop table x; --");
    d->BtnOk->click();
    EXPECT_TRUE(dialogs_->lastMessage().startsWith("Next Date must read"));
  });
  EXPECT_EQ(job(n, "to_char(next_date, 'DD/MM/YYYY HH24:MI:SS')"), moved);
}

TEST_F(JobWindows, RunningJobsOpenEmptyAndListTheQueuesWork) {
  auto w = open<TFrmJobsRunning>("TFrmJobsRunning");
  EXPECT_FALSE(w->QryJobsRunning->Active());
  w->BtnRefresh->click();
  ASSERT_TRUE(w->QryJobsRunning->Active());
  EXPECT_EQ(w->QryJobsRunning->RecordCount(), v("select count(*) from dba_jobs_running").toInt());
  for (const char* c : {"LOG_USER", "JOB", "FAILURES", "THIS_DATE", "WHAT"})
    EXPECT_GE(w->GridJobsRunning->columnOf(c), 0) << c;
  qmtest::saveShot(w.get(), "admin_jobs_running");
}

}  // namespace
