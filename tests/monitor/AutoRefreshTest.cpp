// Auto refresh of the instance monitors, driven by a clock the test ticks itself (no sleeping),
// and the trends of the statistics and ratio windows.
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLegend>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorFixture.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "controls/Palette.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/SettingsStore.h"
#include "monitor/Trends.h"
#include "monitor/UnitBlockBuffer.h"
#include "monitor/UnitLock.h"
#include "monitor/UnitMissHit.h"
#include "monitor/UnitSession.h"
#include "monitor/UnitStat.h"
#include "monitor/UnitSysStat.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using qm::kit::AutoRefresh;

namespace {

class FakeClock : public qm::kit::RefreshClock {
public:
  int seconds = -1;  // as last started; 0 stopped
  void start(int s) override { seconds = s; }
  void fire() { emit tick(); }
};

// Puts a fake clock on the window's auto refresh and returns it.
FakeClock* fakeClock(QWidget* window) {
  auto* refresh = window->findChild<AutoRefresh*>();
  if (!refresh) return nullptr;
  auto* clock = new FakeClock;
  refresh->setClock(clock);
  return clock;
}

// A window of one grid over table WATCHED, refreshed every five seconds by a fake clock, its rows
// read once.
struct Watched {
  explicit Watched(const char* query) {
    window.setObjectName(QStringLiteral("FrmWatched"));
    auto* layout = new QVBoxLayout(&window);
    QToolBar* bar = qm::kit::toolBar(&window);
    ds = qm::kit::makeDataSet(&window, "QryWatched", {query}, true);
    grid = qm::kit::makeGrid(&window, "GridWatched", ds);
    layout->addWidget(bar);
    layout->addWidget(grid);
    refresh = new AutoRefresh(&window, bar);
    refresh->addTarget(ds, grid, QStringLiteral("N"));
    clock = new FakeClock;
    refresh->setClock(clock);
    refresh->setInterval(5);
    ds->Open();
  }
  QWidget window;
  TOracleDataSet* ds = nullptr;
  qm::DataGrid* grid = nullptr;
  AutoRefresh* refresh = nullptr;
  FakeClock* clock = nullptr;
};

class AutoRefreshTest : public MonitorTest {
protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_TRUE(settings_.isValid());
    SettingsStore::setFolder(settings_.path());
  }
  void TearDown() override {
    SettingsStore::setFolder(QString());
    MonitorTest::TearDown();
  }

  // Ticks once and waits for the refresh it started to hand its rows over.
  bool tickAndWait(AutoRefresh* refresh, FakeClock* clock) {
    QSignalSpy done(refresh, &AutoRefresh::refreshed);
    clock->fire();
    return waitFor([&] { return done.count() > 0; });
  }

  QTemporaryDir settings_;
};

}  // namespace

TEST_F(AutoRefreshTest, EveryMonitorOffersTheChoiceOffByDefault) {
  const char* ids[] = {"TFrmSession",  "TFrmLock",      "TFrmSysStat",     "TFrmStat",       "TFrmSgaStat",
                       "TFrmMissHit",  "TFrmSharedPool", "TFrmDiskRead",   "TFrmFileStatus", "TFrmOpenCursor",
                       "TFrmTransaction", "TFrmProcess", "TFrmBlockBuffer", "TFrmBackupStatus"};
  for (const char* id : ids) {
    std::unique_ptr<QWidget> w(createRegistered(QString::fromLatin1(id)));
    ASSERT_TRUE(w) << id;
    auto* refresh = w->findChild<AutoRefresh*>();
    ASSERT_NE(refresh, nullptr) << id;
    auto* choice = w->findChild<QComboBox*>(QStringLiteral("CbAutoRefresh"));
    ASSERT_EQ(choice, refresh->choice()) << id;
    // On the window's tool bar, under its caption.
    EXPECT_NE(qobject_cast<QToolBar*>(choice->parentWidget()), nullptr) << id;
    auto* label = w->findChild<QLabel*>(QStringLiteral("LblAutoRefresh"));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_EQ(label->text(), QStringLiteral("Auto Refresh")) << id;
    QStringList items;
    for (int i = 0; i < choice->count(); ++i) items << choice->itemText(i);
    EXPECT_EQ(items, QStringList({"Off", "5 s", "15 s", "60 s"})) << id;
    EXPECT_EQ(choice->currentText(), QStringLiteral("Off")) << id;
    EXPECT_EQ(refresh->interval(), 0) << id;
    w->show();
    EXPECT_TRUE(choice->isVisible()) << id;  // not pushed off a full tool bar
    qmtest::saveShot(w.get(), QStringLiteral("autorefresh_%1").arg(QString::fromLatin1(id)));
  }
}

TEST_F(AutoRefreshTest, TheChoiceIsRememberedPerWindow) {
  {
    auto w = open<TFrmSession>(QStringLiteral("TFrmSession"));
    ASSERT_TRUE(w);
    FakeClock* clock = fakeClock(w.get());
    EXPECT_EQ(clock->seconds, 0);
    QComboBox* choice = w->Refresher->choice();
    choice->setCurrentIndex(choice->findText(QStringLiteral("15 s")));
    emit choice->activated(choice->currentIndex());
    EXPECT_EQ(clock->seconds, 15);
  }
  EXPECT_EQ(qm::kit::savedRefreshInterval(QStringLiteral("FrmSession")), 15);
  {
    auto again = open<TFrmSession>(QStringLiteral("TFrmSession"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Refresher->choice()->currentText(), QStringLiteral("15 s"));
    EXPECT_EQ(again->Refresher->interval(), 15);
    // Switched off again, and so remembered.
    again->Refresher->setInterval(0);
  }
  EXPECT_EQ(qm::kit::savedRefreshInterval(QStringLiteral("FrmSession")), 0);
  // Another window keeps its own choice.
  qm::kit::saveRefreshInterval(QStringLiteral("FrmLock"), 60);
  auto lock = open<TFrmLock>(QStringLiteral("TFrmLock"));
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->Refresher->interval(), 60);
  auto sessions = open<TFrmSession>(QStringLiteral("TFrmSession"));
  EXPECT_EQ(sessions->Refresher->interval(), 0);
  // A value that is not offered reads as off.
  qm::kit::saveRefreshInterval(QStringLiteral("FrmLock"), 7);
  EXPECT_EQ(qm::kit::savedRefreshInterval(QStringLiteral("FrmLock")), 0);
}

TEST_F(AutoRefreshTest, ATickReadsTheListAgainWithoutBlockingTheWindow) {
  auto w = open<TFrmSession>(QStringLiteral("TFrmSession"));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  EXPECT_EQ(clock->seconds, 5);
  ASSERT_EQ(rowWhere(w->GridSession, QStringLiteral("USERNAME"), QStringLiteral("SCOTT")), -1);

  const qint64 countBefore = w->EditSession->text().toLongLong();
  ASSERT_GT(countBefore, 0);
  auto scott = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  QSignalSpy done(w->Refresher, &AutoRefresh::refreshed);
  const int rowsBefore = w->GridSession->model()->rowCount();
  clock->fire();
  // The statement runs on a worker: back from the tick, the list is still the old one.
  EXPECT_TRUE(w->Refresher->running());
  EXPECT_TRUE(w->QrySession->RefreshRunning());
  EXPECT_EQ(w->GridSession->model()->rowCount(), rowsBefore);
  EXPECT_EQ(rowWhere(w->GridSession, QStringLiteral("USERNAME"), QStringLiteral("SCOTT")), -1);

  ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
  EXPECT_FALSE(w->Refresher->running());
  EXPECT_EQ(w->GridSession->model()->rowCount(), rowsBefore + 1);
  const int row = rowWhere(w->GridSession, QStringLiteral("USERNAME"), QStringLiteral("SCOTT"));
  ASSERT_GE(row, 0);
  EXPECT_EQ(w->GridSession->cellText(row, QStringLiteral("SID")),
            value(main_.get(), QStringLiteral("select sid from v$session where username = 'SCOTT'")));
  // The session count is read with the list: one more.
  EXPECT_EQ(w->EditSession->text().toLongLong(), countBefore + 1);
  EXPECT_TRUE(w->Refresher->lastError().isEmpty());
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();

  // Off: the clock stops and a stray tick reads nothing.
  w->Refresher->setInterval(0);
  EXPECT_EQ(clock->seconds, 0);
  clock->fire();
  EXPECT_FALSE(w->Refresher->running());
}

TEST_F(AutoRefreshTest, ATickWhileARefreshRunsIsSkipped) {
  auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  const QString figure = QStringLiteral("user commits");
  ASSERT_EQ(w->Trend->points(figure).size(), 1);

  QSignalSpy done(w->Refresher, &AutoRefresh::refreshed);
  clock->fire();
  ASSERT_TRUE(w->Refresher->running());
  clock->fire();  // the first has not handed its rows over yet
  clock->fire();
  ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // One reading for the three ticks: the skipped ones are not run later either.
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(w->Trend->points(figure).size(), 2);
  EXPECT_FALSE(w->Refresher->running());

  // The next tick runs again.
  ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  EXPECT_EQ(w->Trend->points(figure).size(), 3);
}

TEST_F(AutoRefreshTest, AMinimisedWindowIsNotRefreshed) {
  // As a window of its own and as a child window of a work area.
  for (bool inArea : {false, true}) {
    SCOPED_TRACE(inArea ? "child window" : "own window");
    QMdiArea area;
    std::unique_ptr<TFrmSysStat> own;
    TFrmSysStat* w = nullptr;
    QWidget* shown = nullptr;
    if (inArea) {
      area.resize(900, 600);
      area.show();
      w = qobject_cast<TFrmSysStat*>(createRegistered(QStringLiteral("TFrmSysStat")));
      ASSERT_NE(w, nullptr);
      shown = area.addSubWindow(w);
      shown->show();
    } else {
      own.reset(qobject_cast<TFrmSysStat*>(createRegistered(QStringLiteral("TFrmSysStat"))));
      ASSERT_TRUE(own);
      w = own.get();
      shown = w;
      shown->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
    FakeClock* clock = fakeClock(w);
    w->Refresher->setInterval(5);
    const QString figure = QStringLiteral("user commits");
    ASSERT_EQ(w->Trend->points(figure).size(), 1);

    shown->showMinimized();
    ASSERT_TRUE(w->Refresher->paused());
    clock->fire();
    EXPECT_FALSE(w->Refresher->running());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Trend->points(figure).size(), 1);

    // The tick missed is made up as the window comes back, without waiting for the next.
    QSignalSpy done(w->Refresher, &AutoRefresh::refreshed);
    shown->showNormal();
    EXPECT_FALSE(w->Refresher->paused());
    ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
    EXPECT_EQ(w->Trend->points(figure).size(), 2);
    // Once: coming back again with nothing missed reads nothing.
    shown->showMinimized();
    shown->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->Refresher->running());
    EXPECT_EQ(done.count(), 1);
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
    EXPECT_EQ(w->Trend->points(figure).size(), 3);
  }
}

TEST_F(AutoRefreshTest, TheSelectedRowAndScrollPositionStay) {
  // A list longer than the window: a row far down picked, the list scrolled to it.
  auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"), QSize(620, 320));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  qm::DataGrid* grid = w->GridSysStat;
  const int rows = grid->model()->rowCount();
  ASSERT_GT(rows, 30);
  const int picked = rows - 5;
  grid->setCurrentIndex(grid->model()->index(picked, 1));
  grid->scrollTo(grid->currentIndex());
  QScrollBar* bar = grid->verticalScrollBar();
  ASSERT_GT(bar->value(), 0);
  const int scrolled = bar->value();
  const QString name = grid->cellText(picked, QStringLiteral("NAME"));

  workload(5);
  ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  EXPECT_EQ(grid->currentIndex().row(), w->QrySysStat->RecNo());
  EXPECT_EQ(grid->cellText(grid->currentIndex().row(), QStringLiteral("NAME")), name);
  EXPECT_EQ(grid->currentIndex().column(), 1);
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_TRUE(grid->selectionModel()->isRowSelected(grid->currentIndex().row(), QModelIndex()));
}

TEST_F(AutoRefreshTest, TheSelectedSessionIsFoundAgainWhenRowsMove) {
  auto w = open<TFrmSession>(QStringLiteral("TFrmSession"));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(15);
  const int system = rowWhere(w->GridSession, QStringLiteral("USERNAME"), QStringLiteral("SYSTEM"));
  ASSERT_GE(system, 0);
  w->GridSession->setCurrentIndex(w->GridSession->model()->index(system, 0));
  const QString sid = w->GridSession->cellText(system, QStringLiteral("SID"));

  // Sessions listed by user name: CLERK's comes before SYSTEM's and moves it down.
  auto clerk = logon(QStringLiteral("CLERK"), QStringLiteral("CLERK"));
  ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  const int now = w->GridSession->currentIndex().row();
  EXPECT_EQ(now, system + 1);
  EXPECT_EQ(w->GridSession->cellText(now, QStringLiteral("SID")), sid);
  EXPECT_EQ(qm::kit::currentText(w->QrySession, QStringLiteral("SID")), sid);
}

TEST_F(AutoRefreshTest, StatisticsKeepTheirFiguresAndDrawTheChosenOnes) {
  auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  // Read once at the open: every counter shown, none drawn yet.
  const QString figure = QStringLiteral("user commits");
  ASSERT_EQ(w->Trend->points(figure).size(), 1);
  qint64 now = qint64(w->Trend->points(figure)[0].x());
  w->Trend->now = [&now] { return now; };
  const int row = rowWhere(w->GridSysStat, QStringLiteral("NAME"), figure);
  ASSERT_GE(row, 0);
  EXPECT_EQ(w->Trend->figures().size(), w->GridSysStat->model()->rowCount());
  EXPECT_FALSE(w->Trend->view()->isVisible());
  const double first = w->QrySysStat->RowValue(row, 1).toDouble();

  w->GridSysStat->setCurrentIndex(w->GridSysStat->model()->index(row, 0));
  w->Trend->addButton()->click();
  EXPECT_EQ(w->Trend->chosen(), QStringList{figure});
  EXPECT_TRUE(w->Trend->view()->isVisible());

  // Each commit of another session counts once.
  for (int round = 1; round <= 3; ++round) {
    workload(4);
    now += 5000;
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  }
  const QVector<QPointF> pts = w->Trend->points(figure);
  ASSERT_EQ(pts.size(), 4);
  // Read at the times of the ticks.
  for (int i = 1; i < pts.size(); ++i) {
    EXPECT_EQ(pts[i].x() - pts[i - 1].x(), 5000.0) << i;
    EXPECT_GE(pts[i].y() - pts[i - 1].y(), 4.0) << i;
  }
  EXPECT_EQ(pts[0].y(), first);
  const int last = rowWhere(w->GridSysStat, QStringLiteral("NAME"), figure);
  EXPECT_EQ(pts.back().y(), w->QrySysStat->RowValue(last, 1).toDouble());

  // One line, holding the readings.
  const QList<QAbstractSeries*> drawn = w->Trend->view()->chart()->series();
  ASSERT_EQ(drawn.size(), 1);
  auto* line = qobject_cast<QLineSeries*>(drawn[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->name(), figure);
  EXPECT_EQ(line->count(), 4);
  EXPECT_EQ(line->at(3), pts.back());

  // A second figure, then both taken off.
  const QString second = QStringLiteral("session logical reads");
  const int row2 = rowWhere(w->GridSysStat, QStringLiteral("NAME"), second);
  ASSERT_GE(row2, 0);
  w->GridSysStat->setCurrentIndex(w->GridSysStat->model()->index(row2, 0));
  w->Trend->addButton()->click();
  EXPECT_EQ(w->Trend->view()->chart()->series().size(), 2);
  qmtest::saveShot(w.get(), "monitor_trend_sysstat");
  w->Trend->clearButton()->click();
  EXPECT_TRUE(w->Trend->view()->chart()->series().isEmpty());
  EXPECT_FALSE(w->Trend->view()->isVisible());
  EXPECT_EQ(w->Trend->points(figure).size(), 4);  // the readings stay
}

TEST_F(AutoRefreshTest, CountersAreDrawnPerSecondAndTheChoicesAreRemembered) {
  const QString figure = QStringLiteral("user commits");
  {
    auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
    ASSERT_TRUE(w);
    FakeClock* clock = fakeClock(w.get());
    w->Refresher->setInterval(5);
    ASSERT_NE(w->Trend->rateButton(), nullptr);
    EXPECT_EQ(w->Trend->rateButton()->text(), QStringLiteral("Per Second"));
    EXPECT_FALSE(w->Trend->perSecond());
    ASSERT_EQ(w->Trend->points(figure).size(), 1);
    qint64 now = qint64(w->Trend->points(figure)[0].x());
    w->Trend->now = [&now] { return now; };
    w->Trend->choose(figure);
    // Four commits in the first five seconds, none in the next ten.
    workload(4);
    now += 5000;
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
    now += 10000;
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
    const QVector<QPointF> pts = w->Trend->points(figure);
    ASSERT_EQ(pts.size(), 3);

    w->Trend->rateButton()->click();
    EXPECT_TRUE(w->Trend->perSecond());
    const QVector<QPointF> rates = w->Trend->drawnPoints(figure);
    ASSERT_EQ(rates.size(), 2);  // one between each two readings
    EXPECT_EQ(rates[0].x(), pts[1].x());
    EXPECT_DOUBLE_EQ(rates[0].y(), (pts[1].y() - pts[0].y()) / 5.0);
    EXPECT_GE(rates[0].y(), 4 / 5.0);
    EXPECT_DOUBLE_EQ(rates[1].y(), (pts[2].y() - pts[1].y()) / 10.0);
    auto* line = qobject_cast<QLineSeries*>(w->Trend->view()->chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points(), QList<QPointF>(rates.begin(), rates.end()));
    qmtest::saveShot(w.get(), "monitor_trend_per_second");

    // A counter that falls (an instance started again) leaves a gap, not a negative rate.
    w->Trend->record(QStringLiteral("falls"), now + 1000, 50);
    w->Trend->record(QStringLiteral("falls"), now + 2000, 10);
    w->Trend->record(QStringLiteral("falls"), now + 4000, 30);
    const QVector<QPointF> falls = w->Trend->drawnPoints(QStringLiteral("falls"));
    ASSERT_EQ(falls.size(), 1);
    EXPECT_EQ(falls[0], QPointF(double(now + 4000), 10.0));
  }
  {
    // Opened again: the same line, per second.
    auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Trend->chosen(), QStringList{figure});
    EXPECT_TRUE(w->Trend->perSecond());
    EXPECT_TRUE(w->Trend->rateButton()->isChecked());
    w->Trend->rateButton()->click();
    EXPECT_EQ(w->Trend->drawnPoints(figure), w->Trend->points(figure));
  }
  // Each window keeps its own: the ratios start with their hit ratios, and a cleared trend
  // stays clear.
  {
    auto w = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"), QSize(900, 700));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Trend->rateButton(), nullptr);
    EXPECT_TRUE(w->Trend->chosen().contains(QStringLiteral("Buffer: HIT_RATIO")));
    w->Trend->clearButton()->click();
  }
  auto ratios = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"), QSize(900, 700));
  ASSERT_TRUE(ratios);
  EXPECT_TRUE(ratios->Trend->chosen().isEmpty());
  auto stats = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
  EXPECT_FALSE(stats->Trend->perSecond());
}

TEST_F(AutoRefreshTest, RatiosDrawTheirHitRatiosOverTime) {
  auto w = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"), QSize(900, 700));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  w->Trend->now = [&now] { return now; };
  w->BtnBuffer->click();
  ASSERT_EQ(w->CurrentView(), QStringLiteral("BUF"));
  const QString figure = QStringLiteral("Buffer: HIT_RATIO");
  ASSERT_EQ(w->Trend->points(figure).size(), 1);
  EXPECT_EQ(w->Trend->points(QStringLiteral("Buffer: PHYSICAL_READS")).size(), 1);

  for (int round = 0; round < 3; ++round) {
    workload(3);
    now += 5000;
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  }
  const QVector<QPointF> pts = w->Trend->points(figure);
  ASSERT_EQ(pts.size(), 4);
  // A hit ratio is a percentage; the last reading is the grid's.
  for (const QPointF& p : pts) {
    EXPECT_GE(p.y(), 0.0);
    EXPECT_LE(p.y(), 100.0);
  }
  EXPECT_EQ(pts.back().y(), w->QryBuffer->FieldByName(QStringLiteral("HIT_RATIO")).AsFloat());
  // Logical reads only grow.
  const QVector<QPointF> gets = w->Trend->points(QStringLiteral("Buffer: CONSISTENTS_GETS"));
  ASSERT_EQ(gets.size(), 4);
  for (int i = 1; i < gets.size(); ++i) EXPECT_GT(gets[i].y(), gets[i - 1].y());

  // Only the figures read are drawn: the other views' ratios come when they are shown.
  QStringList lines;
  for (QAbstractSeries* s : w->Trend->view()->chart()->series()) lines << s->name();
  EXPECT_EQ(lines, QStringList{figure});
  now += 5000;
  w->BtnLibrary->click();
  now += 5000;
  ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  EXPECT_EQ(w->Trend->points(QStringLiteral("Library Cache: HIT_RATIO")).size(), 2);
  EXPECT_EQ(w->Trend->points(figure).size(), 4);  // a view not shown is not read
  EXPECT_EQ(w->Trend->view()->chart()->series().size(), 2);
  qmtest::saveShot(w.get(), "monitor_trend_ratios");
}

TEST_F(AutoRefreshTest, AFailedRefreshShowsWhyAndKeepsTheRows) {
  run(main_.get(), QStringLiteral("create table watched (n number)"));
  run(main_.get(), QStringLiteral("insert into watched values (1)"));
  run(main_.get(), QStringLiteral("insert into watched values (2)"));
  main_->Commit();

  Watched w("select n from watched order by n");
  QWidget& window = w.window;
  TOracleDataSet* ds = w.ds;
  qm::DataGrid* grid = w.grid;
  AutoRefresh* refresh = w.refresh;
  FakeClock* clock = w.clock;
  window.show();
  ASSERT_EQ(grid->model()->rowCount(), 2);

  run(main_.get(), QStringLiteral("drop table watched"));
  ASSERT_TRUE(tickAndWait(refresh, clock));
  EXPECT_TRUE(refresh->lastError().startsWith(QStringLiteral("ORA-00942"))) << refresh->lastError().toStdString();
  EXPECT_TRUE(refresh->status()->text().contains(QStringLiteral("ORA-00942: table or view does not exist")))
      << refresh->status()->text().toStdString();
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->cellText(1, QStringLiteral("N")), QStringLiteral("2"));
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();

  // Back again: the next tick reads it and the message goes.
  run(main_.get(), QStringLiteral("create table watched (n number)"));
  run(main_.get(), QStringLiteral("insert into watched values (3)"));
  main_->Commit();
  ASSERT_TRUE(tickAndWait(refresh, clock));
  EXPECT_TRUE(refresh->lastError().isEmpty());
  EXPECT_TRUE(refresh->status()->text().isEmpty());
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->cellText(0, QStringLiteral("N")), QStringLiteral("3"));

  // A set closed while its refresh runs stays closed.
  clock->fire();
  ds->Close();
  ASSERT_TRUE(waitFor([&] { return !refresh->running(); }));
  EXPECT_FALSE(ds->Active());
  EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(AutoRefreshTest, ATickUpdatesTheGridInPlaceAndKeepsItsColumnWidths) {
  run(main_.get(), QStringLiteral("create table watched (n number, label varchar2(60), note varchar2(60))"));
  run(main_.get(), QStringLiteral("insert into watched values (1, 'a', 'b')"));
  run(main_.get(), QStringLiteral("insert into watched values (2, 'bb', 'cc')"));
  main_->Commit();

  Watched w("select n, label, note from watched order by n");
  QWidget& window = w.window;
  TOracleDataSet* ds = w.ds;
  qm::DataGrid* grid = w.grid;
  AutoRefresh* refresh = w.refresh;
  FakeClock* clock = w.clock;
  window.resize(700, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 2);
  const auto fits = [&](int row, int column) {
    return grid->columnWidth(column) >= grid->cellWidthHint(model->index(row, column));
  };
  // The first open fits the columns to the rows.
  EXPECT_TRUE(fits(1, 1));
  const int label = grid->columnWidth(1);
  grid->setColumnWidth(2, 40);  // the user's own width
  const int own = grid->columnWidth(2);
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);

  struct Step {
    const char* change;
    bool labelGrows;  // else it keeps its width
  };
  const Step steps[] = {
      {"update watched set label = 'a label far longer than any before', note = 'a note far longer too'", true},
      {"update watched set label = 'a'", false},  // never narrower by itself
      {"insert into watched values (3, 'a third label, longer than the first two', 'x')", true},
  };
  int width = label;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    run(main_.get(), QString::fromLatin1(step.change));
    main_->Commit();
    ASSERT_TRUE(tickAndWait(refresh, clock));
    EXPECT_EQ(resets.count(), 0);
    for (int r = 0; r < model->rowCount(); ++r) EXPECT_TRUE(fits(r, 1)) << r;
    if (step.labelGrows) EXPECT_GT(grid->columnWidth(1), width);
    else EXPECT_EQ(grid->columnWidth(1), width);
    width = grid->columnWidth(1);
    EXPECT_EQ(grid->columnWidth(2), own);
  }
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(grid->cellText(2, QStringLiteral("LABEL")), QStringLiteral("a third label, longer than the first two"));

  // Closed and opened again, the columns come back as they were.
  const int number = grid->columnWidth(0);
  ds->Close();
  ds->Open();
  EXPECT_EQ(grid->columnWidth(0), number);
  EXPECT_EQ(grid->columnWidth(1), width);
  EXPECT_EQ(grid->columnWidth(2), own);
}

TEST_F(AutoRefreshTest, TheTrendReadsUnderTheDarkPalette) {
  qm::applyPalette(qm::PaletteChoice::Dark);
  struct Restore {
    ~Restore() { qm::applyPalette(qm::PaletteChoice::Light); }
  } restore;
  auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"), QSize(900, 600));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  w->Trend->now = [&now] { return now; };
  for (const char* f : {"user commits", "execute count"}) w->Trend->choose(QString::fromLatin1(f));
  for (int round = 0; round < 3; ++round) {
    workload(3);
    now += 5000;
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
  }
  QChart* chart = w->Trend->view()->chart();
  const QColor background = chart->backgroundBrush().color();
  EXPECT_LT(background.lightness(), 100) << background.name().toStdString();
  for (QAbstractAxis* axis : chart->axes())
    EXPECT_GE(qm::contrastRatio(axis->labelsColor(), background), 4.5) << axis->titleText().toStdString();
  EXPECT_GE(qm::contrastRatio(chart->legend()->labelColor(), background), 4.5);
  qmtest::saveShot(w.get(), "monitor_trend_sysstat_dark");
}

TEST_F(AutoRefreshTest, AWindowClosedWhileItsRefreshRunsGoesQuietly) {
  // Closed (its list closed, the window kept) or freed at once, while the worker reads.
  for (bool freedAtOnce : {false, true}) {
    SCOPED_TRACE(freedAtOnce ? "freed" : "closed");
    auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
    ASSERT_TRUE(w);
    FakeClock* clock = fakeClock(w.get());
    w->Refresher->setInterval(5);
    clock->fire();
    ASSERT_TRUE(w->Refresher->running());
    if (!freedAtOnce) {
      w->close();
      ASSERT_TRUE(waitFor([&] { return !w->Refresher->running(); }));
      EXPECT_FALSE(w->QrySysStat->Active());
      EXPECT_EQ(w->GridSysStat->model()->rowCount(), 0);
    }
    w.reset();
    QCoreApplication::processEvents();
    // The main session the worker shared goes on.
    EXPECT_EQ(value(main_.get(), QStringLiteral("select 'ok' from dual")), QStringLiteral("ok"));
  }
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

TEST_F(AutoRefreshTest, AKilledSessionIsShownBesideTheChoiceWithoutAMessageBox) {
  auto w = open<TFrmSession>(QStringLiteral("TFrmSession"));
  ASSERT_TRUE(w);
  FakeClock* clock = fakeClock(w.get());
  w->Refresher->setInterval(5);
  const int rows = w->GridSession->model()->rowCount();
  ASSERT_GT(rows, 0);
  const SessionId me = idOf(main_.get());
  auto dba = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  run(dba.get(), QStringLiteral("alter system kill session '%1,%2'").arg(me.sid, me.serial));

  // Every tick tries again and says why it failed: the killed session's first call is told so,
  // the next ones that it is not logged on. What was read stays.
  for (const char* code : {"ORA-00028", "ORA-01012"}) {
    ASSERT_TRUE(tickAndWait(w->Refresher, clock));
    EXPECT_TRUE(w->Refresher->lastError().startsWith(QString::fromLatin1(code)))
        << w->Refresher->lastError().toStdString();
    EXPECT_TRUE(w->Refresher->status()->text().contains(QString::fromLatin1(code)));
    EXPECT_EQ(w->GridSession->model()->rowCount(), rows);
  }
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}
