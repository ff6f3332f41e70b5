// The lock monitor with a real holder and a real waiter on one row, opened by the test.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "MonitorFixture.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/SettingsStore.h"
#include "monitor/UnitLock.h"
#include "monitor/UnitSessaoDetalhe.h"
#include "monitor/UnitStatSess.h"
#include "shell/AutoRefresh.h"
#include "shell/UnitDmMain.h"

namespace {

const QString kHolderUpdate = QStringLiteral("update system.montest set v = 'Held' where id = 1");

class LockMonitor : public MonitorTest {
protected:
  void SetUp() override {
    MonitorTest::SetUp();
    if (IsSkipped()) return;
    run(main_.get(), QStringLiteral("create table system.montest (id number primary key, v varchar2(20))"));
    run(main_.get(), QStringLiteral("insert into system.montest values (1, 'One')"));
    run(main_.get(), QStringLiteral("insert into system.montest values (2, 'Two')"));
    main_->Commit();
  }
  void openWindow() {
    w_.reset(qobject_cast<TFrmLock*>(createRegistered(QStringLiteral("TFrmLock"))));
    ASSERT_NE(w_, nullptr);
    w_->resize(1100, 300);
    w_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
  }
  int rowOf(const SessionId& id) { return rowWhere(w_->GridLock, QStringLiteral("SID"), id.sid); }
  QString cell(const SessionId& id, const char* column) {
    return w_->GridLock->cellText(rowOf(id), QString::fromLatin1(column));
  }

  std::unique_ptr<TFrmLock> w_;
};

TEST_F(LockMonitor, WaiterIsRedUntilTheHolderIsKilled) {
  auto holder = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  auto waiter = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId h = idOf(holder.get()), wt = idOf(waiter.get());
  run(holder.get(), kHolderUpdate);

  // The waiter's update blocks on the row: run it on its statement's worker thread.
  TOracleQuery blocked;
  blocked.setSession(waiter.get());
  blocked.Threaded = true;
  blocked.setSQL(QStringLiteral("update system.montest set v = 'Waited' where id = 1"));
  bool finished = false;
  int errorCode = 0;
  QObject::connect(&blocked, &TOracleQuery::OnThreadFinished, [&] { finished = true; });
  QObject::connect(&blocked, &TOracleQuery::OnThreadError, [&](TOracleQuery*, int code, const QString&) {
    errorCode = code;
  });
  blocked.Execute();
  // Whatever fails below, the waiter must not be left blocked when its statement goes.
  struct Release {
    TOracleSession* holder;
    TOracleSession* waiter;
    bool& finished;
    ~Release() {
      try {
        holder->Rollback();
      } catch (...) {
      }
      if (waitFor([this] { return finished; })) waiter->Rollback();
    }
  } release{holder.get(), waiter.get(), finished};
  ASSERT_TRUE(waitFor([&] {
    return value(main_.get(), "select count(*) from v$session where lockwait is not null and sid = " + wt.sid) == "1";
  })) << "the second update does not wait";
  EXPECT_FALSE(finished);

  openWindow();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  ASSERT_GE(rowOf(h), 0);
  ASSERT_GE(rowOf(wt), 0);
  EXPECT_EQ(cell(h, "NAME"), QStringLiteral("MONTEST"));
  EXPECT_EQ(cell(h, "ORACLE_USERNAME"), QStringLiteral("SYSTEM"));
  EXPECT_EQ(cell(h, "TIPO"), QStringLiteral("Row-X (SX)"));
  EXPECT_EQ(cell(h, "STATUS"), QStringLiteral("LOCKED"));
  EXPECT_EQ(cell(h, "SESSION_ID"), h.sid);
  EXPECT_EQ(cell(h, "SERIAL#"), h.serial);
  EXPECT_EQ(cell(wt, "STATUS"), QStringLiteral("WAITING"));

  // Colour and weight the window gives each row, and what is drawn.
  auto* delegate = qobject_cast<qm::RowColourDelegate*>(w_->GridLock->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QColor colour;
  bool bold = false;
  delegate->colouring().choose(cell(wt, "STATUS"), colour, bold);
  EXPECT_EQ(colour, QColor(0xFF, 0, 0));
  EXPECT_TRUE(bold);
  delegate->colouring().choose(cell(h, "STATUS"), colour, bold);
  EXPECT_EQ(colour, QColor(0, 0, 0));
  EXPECT_FALSE(bold);
  w_->GridLock->selectRow(rowOf(h));
  QTest::qWait(20);
  EXPECT_GT(redPixels(w_->GridLock, rowOf(wt)), 0);
  EXPECT_EQ(redPixels(w_->GridLock, rowOf(h)), 0);
  qmtest::saveShot(w_.get(), QStringLiteral("monitor-lock"));

  // No: nothing runs, the holder keeps its lock.
  dialogs_->buttons.push_back(QMessageBox::No);
  w_->BtnKill->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].title, QStringLiteral("Aviso"));
  EXPECT_EQ(dialogs_->shown[0].text, QStringLiteral("Kill Session?"));
  EXPECT_EQ(cell(wt, "STATUS"), QStringLiteral("WAITING"));
  EXPECT_FALSE(finished);

  // Yes: the holder's transaction ends, the waiter gets the row, the list is re-run at once.
  w_->GridLock->selectRow(rowOf(h));
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnKill->click();
  ASSERT_EQ(dialogs_->shown.size(), 2u) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(waitFor([&] { return finished; })) << "the waiter was not released";
  EXPECT_EQ(errorCode, 0);
  EXPECT_LT(rowOf(h), 0) << "the killed holder's locks are gone";
  EXPECT_EQ(cell(wt, "STATUS"), QStringLiteral("LOCKED"));
}

TEST_F(LockMonitor, DetailsOpenWithAnEmptyPaneUntilRefresh) {
  auto holder = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId h = idOf(holder.get());
  run(holder.get(), kHolderUpdate);
  openWindow();
  ASSERT_GE(rowOf(h), 0);
  w_->GridLock->selectRow(rowOf(h));

  withModal<TFrmSessaoDetalhe>([&] { w_->MnuDetails->trigger(); }, [&](TFrmSessaoDetalhe* d) {
    EXPECT_EQ(d->EdSid->text(), h.sid);
    EXPECT_EQ(d->EdSerial->text(), h.serial);
    EXPECT_EQ(d->MemoSql->text(), QString());
    d->BtnRefresh->click();
    EXPECT_EQ(d->MemoSql->text(), kHolderUpdate);
    EXPECT_EQ(d->MemoSql->styleAt(0), int(qm::SqlEditor::StylePlain)) << "no keyword lists from here";
  });
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  holder->Rollback();
}

TEST_F(LockMonitor, EmptyListBindsEmptyValues) {
  openWindow();
  ASSERT_EQ(w_->GridLock->model()->rowCount(), 0) << "no session holds a lock yet";

  withModal<TFrmSessaoDetalhe>([&] { w_->BtnDetails->click(); }, [&](TFrmSessaoDetalhe* d) {
    EXPECT_EQ(d->EdSid->text(), QString());
    EXPECT_EQ(d->EdStatus->text(), QString());
    d->BtnRefresh->click();
    EXPECT_EQ(d->MemoSql->text(), QString());
  });
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();

  // The kill goes out with empty values and the server's refusal reaches the handler.
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->MnuKill->trigger();
  EXPECT_EQ(frame_->DmMain()->QryExec->SQL(), QStringList{"ALTER SYSTEM KILL SESSION ','"});
  ASSERT_EQ(dialogs_->shown.size(), 2u);
  EXPECT_EQ(dialogs_->shown[1].icon, QMessageBox::Critical);
  EXPECT_TRUE(dialogs_->shown[1].text.startsWith(QStringLiteral("ORA-00026"))) << dialogs_->shown[1].text.toStdString();
}

TEST_F(LockMonitor, MissingRightsReachTheErrorHandler) {
  run(main_.get(), QStringLiteral("create user MONNOPRIV identified by NOPRIV"));
  run(main_.get(), QStringLiteral("grant connect to MONNOPRIV"));
  auto plain = logon(QStringLiteral("MONNOPRIV"), QStringLiteral("NOPRIV"));
  frame_ = std::make_unique<TestFrame>(plain.get());

  openWindow();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs_->shown[0].title, QStringLiteral("Quillmark"));
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith(QStringLiteral("ORA-00942"))) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(w_->GridLock->model()->rowCount(), 0);
  EXPECT_TRUE(w_->isVisible()) << "the window stays open";

  // The statistics dialog's probe has a message of its own and goes on.
  TFrmSessStat stat;
  ASSERT_EQ(dialogs_->shown.size(), 2u);
  EXPECT_EQ(dialogs_->shown[1].text, TFrmSessStat::AccessErrorText);
  EXPECT_EQ(dialogs_->shown[1].buttons, QMessageBox::Ok);
  w_.reset();
  frame_.reset();
}

}  // namespace

namespace {

// A statement left waiting on its worker thread; rolled back once it has run.
struct Blocked {
  TOracleQuery query;
  bool finished = false;
  Blocked(TOracleSession* s, const QString& sql) {
    query.setSession(s);
    query.Threaded = true;
    query.setSQL(sql);
    QObject::connect(&query, &TOracleQuery::OnThreadFinished, [this] { finished = true; });
    query.Execute();
  }
};

QTreeWidgetItem* itemOf(QTreeWidget* tree, const QString& sid) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).section(',', 0, 0) == sid) return *it;
  return nullptr;
}

}  // namespace

TEST_F(LockMonitor, BlockingTreeShowsHoldersAboveTheirWaitersDownAChain) {
  auto holder = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  auto middle = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  auto last = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId h = idOf(holder.get()), m = idOf(middle.get()), l = idOf(last.get());
  run(holder.get(), kHolderUpdate);
  run(middle.get(), QStringLiteral("update system.montest set v = 'Mid' where id = 2"));
  // MIDDLE holds row 2 and waits for row 1; LAST waits for row 2.
  auto waitsFor1 = std::make_unique<Blocked>(middle.get(), "update system.montest set v = 'M' where id = 1");
  auto waitsFor2 = std::make_unique<Blocked>(last.get(), "update system.montest set v = 'L' where id = 2");
  struct Release {
    std::vector<TOracleSession*> sessions;
    std::vector<Blocked*> blocked;
    ~Release() {
      // Each rollback may release the next waiter, whose own rollback then follows.
      for (int round = 0; round < 3; ++round) {
        for (TOracleSession* s : sessions) {
          try { s->Rollback(); } catch (...) {}
        }
        bool all = true;
        for (Blocked* b : blocked) all = all && waitFor([b] { return b->finished; }, 1000);
        if (all) break;
      }
    }
  } release{{holder.get(), middle.get(), last.get()}, {waitsFor1.get(), waitsFor2.get()}};
  ASSERT_TRUE(waitFor([&] {
    return value(main_.get(), "select count(*) from v$session where lockwait is not null and sid in (" +
                                  m.sid + ", " + l.sid + ")") == "2";
  }));

  openWindow();
  w_->Pages->setCurrentWidget(w_->TabBlocking);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  QTreeWidget* tree = w_->TreeBlocking;
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* top = tree->topLevelItem(0);
  EXPECT_EQ(top->text(0), h.sid + "," + h.serial);
  EXPECT_EQ(top->text(1), "SYSTEM");
  ASSERT_EQ(top->childCount(), 1);
  QTreeWidgetItem* mid = top->child(0);
  EXPECT_EQ(mid->text(0), m.sid + "," + m.serial);
  EXPECT_EQ(mid->text(2), "SYSTEM.MONTEST");
  EXPECT_FALSE(mid->text(3).isEmpty()) << "the row waited for";
  EXPECT_EQ(mid->text(4), "TX Exclusive");
  EXPECT_GE(mid->text(5).toInt(), 0);
  ASSERT_EQ(mid->childCount(), 1);
  EXPECT_EQ(mid->child(0)->text(0), l.sid + "," + l.serial);
  EXPECT_NE(mid->text(3), mid->child(0)->text(3)) << "two different rows";
  qmtest::saveShot(w_.get(), QStringLiteral("monitor-lock-blocking-tree"));

  // Details and Kill act on the tree's current session.
  tree->setCurrentItem(mid);
  withModal<TFrmSessaoDetalhe>([&] { w_->BtnDetails->click(); }, [&](TFrmSessaoDetalhe* d) {
    EXPECT_EQ(d->EdSid->text(), m.sid);
    EXPECT_EQ(d->EdSerial->text(), m.serial);
  });
  tree->setCurrentItem(top);
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnKill->click();
  EXPECT_TRUE(waitFor([&] { return waitsFor1->finished; })) << "the middle session was not released";
  // The tree is read again: MIDDLE now heads LAST's wait.
  ASSERT_TRUE(itemOf(tree, m.sid)) << tree->topLevelItemCount();
  EXPECT_EQ(itemOf(tree, h.sid), nullptr);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), m.sid + "," + m.serial);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), l.sid + "," + l.serial);
}

namespace {
class StepClock : public qm::kit::RefreshClock {
public:
  void start(int) override {}
  void fire() { emit tick(); }
};
}  // namespace

TEST_F(LockMonitor, AutoRefreshReadsTheBlockingTreeOnItsWorker) {
  QTemporaryDir settings;
  ASSERT_TRUE(settings.isValid());
  SettingsStore::setFolder(settings.path());
  struct Restore {
    ~Restore() { SettingsStore::setFolder(QString()); }
  } restore;
  openWindow();
  auto* clock = new StepClock;
  w_->Refresher->setClock(clock);
  w_->Refresher->setInterval(5);
  w_->Pages->setCurrentWidget(w_->TabBlocking);
  ASSERT_EQ(w_->TreeBlocking->topLevelItemCount(), 0);

  auto holder = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  auto waiter = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const SessionId h = idOf(holder.get()), wt = idOf(waiter.get());
  run(holder.get(), kHolderUpdate);
  auto blocked = std::make_unique<Blocked>(waiter.get(), "update system.montest set v = 'W' where id = 1");
  struct Release {
    TOracleSession* holder;
    Blocked* blocked;
    ~Release() {
      try { holder->Rollback(); } catch (...) {}
      waitFor([this] { return blocked->finished; }, 2000);
    }
  } release{holder.get(), blocked.get()};
  ASSERT_TRUE(waitFor([&] {
    return value(main_.get(), "select count(*) from v$session where lockwait is not null and sid = " + wt.sid) == "1";
  }));

  QSignalSpy done(w_->Refresher, &qm::kit::AutoRefresh::refreshed);
  clock->fire();
  EXPECT_EQ(w_->TreeBlocking->topLevelItemCount(), 0) << "read on a worker, not yet handed over";
  ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
  QTreeWidget* tree = w_->TreeBlocking;
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), h.sid + "," + h.serial);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), wt.sid + "," + wt.serial);
  EXPECT_GE(rowWhere(w_->GridLock, QStringLiteral("SID"), wt.sid), 0) << "the lock list is read with it";
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}
