// The monitors as the real frame opens them, after a real logon: every menu item and button of
// theirs enabled, each opening its window with live figures; a plain user's windows stay open
// with the server's message.
#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>

#include "FrameHelpers.h"
#include "SimDb.h"
#include "controls/DataGrid.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"
#include "monitor/UnitBlockBuffer.h"
#include "monitor/UnitMissHit.h"
#include "monitor/UnitStat.h"
#include "monitor/UnitSysStat.h"
#include "monitor/UnitTransaction.h"

void qmRegisterCommands_monitor(qm::CommandRegistry& registry);

namespace {

const char* const kItems[] = {"DataFiles", "Process", "Block Buffers", "System Statistics", "Sga Status",
                              "Constraint Monitor", "Backup Status", "PL/SQL Objects ", "Transactions",
                              "Shared Pool Information", "Hit && Miss Ratio", "Disk Reads", "Open Cursors"};

class MonitorFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    qm::CommandRegistry registry;
    qmRegisterCommands_monitor(registry);
    ids_ = registry.ids();
    qmRegisterCommands_monitor(qm::CommandRegistry::instance());
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    for (const QString& id : ids_) qm::CommandRegistry::instance().remove(id);
    db.reset();
  }
  qm::TOracleForm& logonAs(const char* user, const char* password) {
    qm::TOracleForm& f = makeFrame();
    f.show();
    logon.answers.push_back({true, user, password, "SIMDB"});
    f.BtnConnectClick();
    EXPECT_TRUE(f.MainSession()->Connected());
    return f;
  }
  template <class W>
  W* active() {
    QMdiSubWindow* sub = frame->MdiArea()->activeSubWindow();
    return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
  }
  // Runs TRIGGER, which shows a modal dialog of type D; INSPECT sees it, then it is closed.
  template <class D>
  bool modal(const std::function<void()>& trigger, const std::function<void(D*)>& inspect) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
      if (!d || seen) return;
      seen = true;
      inspect(d);
      d->reject();
    });
    poll.start();
    trigger();
    return seen;
  }
  std::unique_ptr<qmtest::SimDb> db;
  QStringList ids_;
};

TEST_F(MonitorFrame, EveryItemIsEnabledAndOpensItsWindowWithLiveFigures) {
  qm::TOracleForm& f = logonAs("SYSTEM", "MANAGER");
  for (const char* item : kItems) {
    ASSERT_NE(f.menuItem(item), nullptr) << item;
    EXPECT_TRUE(f.menuItem(item)->isEnabled()) << item;
  }
  ASSERT_NE(f.button("BtnStat"), nullptr);
  EXPECT_TRUE(f.button("BtnStat")->isEnabled());

  f.menuItem("Hit && Miss Ratio")->trigger();
  auto* ratios = active<TFrmMissHit>();
  ASSERT_TRUE(ratios);
  EXPECT_TRUE(ratios->parentWidget()->isMaximized());
  ratios->BtnBuffer->click();
  EXPECT_GT(ratios->GridRatio->cellText(0, "HIT_RATIO").toDouble(), 50);
  qmtest::saveShot(&f, "monitor-frame-hit-miss");
  f.menuItem("System Statistics")->trigger();
  auto* sys = active<TFrmSysStat>();
  ASSERT_TRUE(sys);
  EXPECT_GT(sys->GridSysStat->model()->rowCount(), 20);
  f.menuItem("Hit && Miss Ratio")->trigger();
  EXPECT_EQ(active<TFrmMissHit>(), ratios) << "one window per kind";

  // Every other child window opens without a message.
  int subs = subWindowCount();
  for (const char* item : {"DataFiles", "Process", "Sga Status", "Constraint Monitor", "Backup Status",
                           "PL/SQL Objects ", "Transactions", "Shared Pool Information", "Disk Reads", "Open Cursors"}) {
    f.menuItem(item)->trigger();
    EXPECT_EQ(subWindowCount(), ++subs) << item;
  }
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();

  // The modal ones: the session statistics of the frame's own session; the buffers need SYS.
  EXPECT_TRUE(modal<TFrmStat>([&] { f.button("BtnStat")->click(); }, [](TFrmStat* d) {
    QStringList names;
    for (int r = 0; r < d->GridStat->model()->rowCount(); ++r) names << d->GridStat->cellText(r, "NAME");
    EXPECT_TRUE(names.contains("execute count"));
  }));
  EXPECT_TRUE(modal<TFrmBlockBuffer>([&] { f.menuItem("Block Buffers")->trigger(); }, [](TFrmBlockBuffer*) {}));
  EXPECT_EQ(dialogs.messages(), QStringList({"You Must be \"SYS\" to view this Screen"}));
  closeFrame();
}

TEST_F(MonitorFrame, APlainUserGetsTheServersMessageAndTheWindowStays) {
  qm::TOracleForm& f = logonAs("CLERK", "CLERK");
  f.menuItem("Transactions")->trigger();
  auto* w = active<TFrmTransaction>();
  ASSERT_TRUE(w) << "the window is shown all the same";
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages()[0], QStringLiteral("ORA-00942: table or view does not exist."));
  EXPECT_EQ(w->GridTransaction->model()->rowCount(), 0);
  closeFrame();
}

}  // namespace
