// The session monitor and the details window on a fresh simulated database, with real further
// sessions opened by the test.
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "MonitorFixture.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleSession.h"
#include "monitor/UnitAccess.h"
#include "monitor/UnitSessaoDetalhe.h"
#include "monitor/UnitSession.h"
#include "monitor/UnitStatSess.h"

namespace {

class SessionMonitor : public MonitorTest {
protected:
  void openWindow() {
    w_.reset(qobject_cast<TFrmSession*>(createRegistered(QStringLiteral("TFrmSession"))));
    ASSERT_NE(w_, nullptr);
    w_->resize(1100, 420);
    w_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  }
  int rowOf(const SessionId& id) { return rowWhere(w_->GridSession, QStringLiteral("SID"), id.sid); }
  void refresh() { w_->NavSession->button(nbRefresh)->click(); }

  std::unique_ptr<TFrmSession> w_;
};

TEST_F(SessionMonitor, ListsEveryColumnAndDrawsActiveSessionsRed) {
  auto second = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId me = idOf(main_.get()), other = idOf(second.get());
  openWindow();
  qm::DataGrid* grid = w_->GridSession;

  QStringList titles;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    titles << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, QStringList({"USERNAME", "AUDSID", "STATUS", "OSUSER", "MACHINE", "LOGON_TIME",
                                 "PROGRAM", "SID", "SERIAL#", "SQL_ADDRESS", "SQL_HASH_VALUE",
                                 "PREV_SQL_ADDR", "PREV_HASH_VALUE"}));

  // The main session runs the list query while it is read; the second one sits idle.
  const int rMe = rowOf(me), rOther = rowOf(other);
  ASSERT_GE(rMe, 0);
  ASSERT_GE(rOther, 0);
  EXPECT_EQ(grid->cellText(rMe, QStringLiteral("STATUS")), QStringLiteral("ACTIVE"));
  EXPECT_EQ(grid->cellText(rOther, QStringLiteral("STATUS")), QStringLiteral("INACTIVE"));
  EXPECT_EQ(grid->cellText(rOther, QStringLiteral("SERIAL#")), other.serial);

  grid->selectRow(rOther);
  QTest::qWait(20);
  EXPECT_GT(redPixels(grid, rMe), 0) << "ACTIVE row not drawn red";
  EXPECT_EQ(redPixels(grid, rOther), 0) << "INACTIVE row drawn red";
  qmtest::saveShot(w_.get(), QStringLiteral("monitor-session"));
  grid->selectRow(rMe);
  QTest::qWait(20);
  EXPECT_EQ(redPixels(grid, rMe), 0) << "selected row must be drawn white";
}

TEST_F(SessionMonitor, TotalSessionsFollowsTheNavigatorRefreshOnly) {
  openWindow();
  const int before = w_->EditSession->text().toInt();
  EXPECT_GT(before, 0);
  EXPECT_EQ(w_->EditSession->text(),
            value(main_.get(), QStringLiteral("select sessions_current from v$license")));

  auto third = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId id = idOf(third.get());
  EXPECT_EQ(w_->EditSession->text().toInt(), before) << "nothing refreshes by itself";
  EXPECT_LT(rowOf(id), 0);

  refresh();
  EXPECT_EQ(w_->EditSession->text().toInt(), before + 1);
  EXPECT_GE(rowOf(id), 0);

  third->LogOff();
  refresh();
  EXPECT_EQ(w_->EditSession->text().toInt(), before);
  EXPECT_LT(rowOf(id), 0);
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}

TEST_F(SessionMonitor, KillAsksAndNoRunsNothing) {
  auto victim = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId id = idOf(victim.get());
  openWindow();
  const int row = rowOf(id);
  ASSERT_GE(row, 0);
  w_->GridSession->selectRow(row);
  const QString count = w_->EditSession->text();

  dialogs_->buttons.push_back(QMessageBox::No);
  w_->BtnKill->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].title, QStringLiteral("Warning"));
  EXPECT_EQ(dialogs_->shown[0].text, QStringLiteral("Kill Session?"));
  EXPECT_EQ(dialogs_->shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_NO_THROW(value(victim.get(), QStringLiteral("select 1 from dual")));

  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnKill->click();
  ASSERT_EQ(dialogs_->shown.size(), 2u) << "an error was shown: " << dialogs_->lastMessage().toStdString();
  // The list is not re-read after a kill.
  EXPECT_EQ(w_->GridSession->cellText(row, QStringLiteral("STATUS")), QStringLiteral("INACTIVE"));
  EXPECT_EQ(w_->EditSession->text(), count);
  try {
    value(victim.get(), QStringLiteral("select 1 from dual"));
    ADD_FAILURE() << "the killed session still answers";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode(), 28);
  }
}

TEST_F(SessionMonitor, DetailsShowTheRunningStatementExactlyAsItRuns) {
  const SessionId me = idOf(main_.get());
  openWindow();
  const int row = rowOf(me);
  ASSERT_GE(row, 0);
  w_->GridSession->selectRow(row);

  withModal<TFrmSessaoDetalhe>([&] { w_->BtnDetails->click(); }, [&](TFrmSessaoDetalhe* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Session Details"));
    EXPECT_EQ(d->EdSid->text(), me.sid);
    EXPECT_EQ(d->EdSerial->text(), me.serial);
    EXPECT_EQ(d->EdUser->text(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(d->EdStatusLock->text(), QString());
    // The list statement spans several pieces and holds mixed-case literals: shown unchanged.
    EXPECT_EQ(d->MemoSql->text(), TFrmSession::SqlSession.join(QString()));
    EXPECT_NE(d->MemoSql->styleAt(0), int(qm::SqlEditor::StylePlain)) << "keywords not loaded";
    qmtest::saveShot(d, QStringLiteral("monitor-session-details"));
  });
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}

TEST_F(SessionMonitor, RefreshFallsBackToThePreviousStatement) {
  auto idle = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId id = idOf(idle.get());
  const QString last = QStringLiteral(
      "select 'Idle Session Marker' as Marker, dummy, sysdate from dual where dummy = 'X' and 1 = 1");
  run(idle.get(), last);
  openWindow();
  w_->GridSession->selectRow(rowOf(id));

  withModal<TFrmSessaoDetalhe>([&] { w_->BtnDetails->click(); }, [&](TFrmSessaoDetalhe* d) {
    EXPECT_EQ(d->EdSid->text(), id.sid);
    EXPECT_EQ(d->EdStatus->text(), QStringLiteral("INACTIVE"));
    EXPECT_EQ(d->MemoSql->text(), QString()) << "the first display shows the current statement only";
    d->BtnRefresh->click();
    EXPECT_EQ(d->MemoSql->text(), last);
  });
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}

TEST_F(SessionMonitor, DetailsTraceStatisticsObjectsAndKill) {
  auto other = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId id = idOf(other.get());
  run(other.get(), QStringLiteral("select count(*) from dual"));
  ASSERT_EQ(value(other.get(), QStringLiteral("select value from v$parameter where name = 'sql_trace'")),
            QStringLiteral("FALSE"));
  openWindow();
  w_->GridSession->selectRow(rowOf(id));

  withModal<TFrmSessaoDetalhe>([&] { w_->BtnDetails->click(); }, [&](TFrmSessaoDetalhe* d) {
    d->BtnTrace->click();

    withModal<TFrmSessStat>([&] { d->BtnStatistics->click(); }, [&](TFrmSessStat* s) {
      qm::DataGrid* g = s->GridStatSess;
      EXPECT_EQ(s->windowTitle(), QStringLiteral("Session Statistics"));
      ASSERT_GT(g->model()->rowCount(), 0);
      for (int r = 0; r < g->model()->rowCount(); ++r) {
        EXPECT_EQ(g->cellText(r, QStringLiteral("SID")), id.sid);
        EXPECT_GT(g->cellText(r, QStringLiteral("VALUE")).toDouble(), 0);
      }
      qmtest::saveShot(s, QStringLiteral("monitor-session-statistics"));
    });

    withModal<TFrmAccess>([&] { d->BtnObj->click(); }, [&](TFrmAccess* a) {
      EXPECT_EQ(a->windowTitle(), QStringLiteral("Objects  in use"));
      EXPECT_GE(rowWhere(a->GridAccess, QStringLiteral("OBJECT"), QStringLiteral("DUAL")), 0)
          << "the session's own statement read DUAL";
      qmtest::saveShot(a, QStringLiteral("monitor-objects-in-use"));
    });
  });
  EXPECT_EQ(value(other.get(), QStringLiteral("select value from v$parameter where name = 'sql_trace'")),
            QStringLiteral("TRUE"));

  withModal<TFrmSessaoDetalhe>([&] { w_->BtnDetails->click(); }, [&](TFrmSessaoDetalhe* d) {
    dialogs_->buttons.push_back(QMessageBox::No);
    d->BtnDisconect->click();
    EXPECT_EQ(d->EdStatus->text(), QStringLiteral("INACTIVE"));
    dialogs_->buttons.push_back(QMessageBox::Yes);
    d->BtnDisconect->click();
    EXPECT_EQ(d->EdStatus->text(), QStringLiteral("KILLED")) << "the row is re-read after the kill";
  });
  ASSERT_EQ(dialogs_->shown.size(), 2u) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("Warning"));
  EXPECT_THROW(value(other.get(), QStringLiteral("select 1 from dual")), EOracleError);
}

}  // namespace
