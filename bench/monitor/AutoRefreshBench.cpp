// Five monitors on Auto Refresh at 5 seconds, left running on a busy instance: the time the GUI
// thread spends in the refresh handlers (starting a refresh, taking its rows over with the grid,
// the trend and the place kept) against the wall time, and the GUI thread's CPU time (every
// event, painting included) against the wall time. The baseline, measured first in the same
// process, is the same five lists refreshed on the GUI thread as the navigator's Refresh does.
//
//   QT_QPA_PLATFORM=offscreen bench_monitor_autorefresh      (QM_BENCH_SECONDS: how long, 30)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "FakeFrame.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SettingsStore.h"
#include "monitor/Trends.h"
#include "monitor/UnitLock.h"
#include "monitor/UnitMissHit.h"
#include "monitor/UnitOpenCursor.h"
#include "monitor/UnitSession.h"
#include "monitor/UnitSysStat.h"
#include "shell/AutoRefresh.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Instance {
  qmtest::FakeFrame frame{"SYS", "CHANGE_ON_INSTALL", "1", false};
  std::vector<std::unique_ptr<TOracleSession>> sessions;

  Instance() {
    for (int i = 0; i < 100; ++i) sessions.push_back(frame.otherSession());
    TOracleQuery q;
    q.setSession(sessions[0].get());
    for (int i = 0; i < 1000; ++i) {
      q.setSQL(QStringLiteral("select %1 n, dummy from dual where %1 > 0").arg(i + 1));
      q.Execute();
      q.Close();
    }
  }
};

// CPU time of the calling thread, in seconds: every event the GUI thread handles, painting
// included.
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Watched {
  std::unique_ptr<QWidget> window;
  qm::kit::AutoRefresh* refresh;
  std::vector<TOracleDataSet*> sets;  // what a tick re-reads
};

std::vector<Watched> openFive() {
  std::vector<Watched> out;
  auto* sessions = new TFrmSession;
  out.push_back({std::unique_ptr<QWidget>(sessions), sessions->Refresher, {sessions->QrySession}});
  auto* stats = new TFrmSysStat;
  for (const char* f : {"user commits", "session logical reads", "execute count"}) stats->Trend->choose(QString::fromLatin1(f));
  out.push_back({std::unique_ptr<QWidget>(stats), stats->Refresher, {stats->QrySysStat}});
  auto* ratios = new TFrmMissHit;
  ratios->BtnBufferClick();
  out.push_back({std::unique_ptr<QWidget>(ratios), ratios->Refresher, {ratios->QryBuffer}});
  auto* cursors = new TFrmOpenCursor;
  out.push_back({std::unique_ptr<QWidget>(cursors), cursors->Refresher, {cursors->QryCursor}});
  auto* locks = new TFrmLock;
  out.push_back({std::unique_ptr<QWidget>(locks), locks->Refresher, {locks->QryLock}});
  for (Watched& w : out) {
    w.window->resize(1000, 600);
    w.window->show();
  }
  QApplication::processEvents();
  return out;
}

void BM_FiveMonitorsAtFiveSeconds(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  QTemporaryDir settings;
  SettingsStore::setFolder(settings.path());
  static Instance instance;
  const int seconds = qEnvironmentVariableIsSet("QM_BENCH_SECONDS") ? qEnvironmentVariableIntValue("QM_BENCH_SECONDS") : 30;

  for (auto _ : state) {
    std::vector<Watched> five = openFive();

    // Baseline: the five lists refreshed on the GUI thread, painted after.
    const int rounds = 5;
    const auto s0 = Clock::now();
    for (int r = 0; r < rounds; ++r) {
      for (Watched& w : five)
        for (TOracleDataSet* ds : w.sets) ds->Refresh();
      QApplication::processEvents();
    }
    const double syncPerRound = std::chrono::duration<double>(Clock::now() - s0).count() / rounds;

    // Auto refresh at five seconds on every window, the event loop left to run.
    int refreshed = 0;
    qint64 handlerBefore = 0;
    for (Watched& w : five) {
      handlerBefore += w.refresh->busyNanoseconds();
      QObject::connect(w.refresh, &qm::kit::AutoRefresh::refreshed, [&refreshed] { ++refreshed; });
      w.refresh->setInterval(5);
    }
    const double cpu0 = threadCpuSeconds();
    const auto t0 = Clock::now();
    QEventLoop run;
    QTimer::singleShot(seconds * 1000, &run, &QEventLoop::quit);
    run.exec();
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double guiCpu = threadCpuSeconds() - cpu0;
    qint64 handler = -handlerBefore;
    for (Watched& w : five) {
      handler += w.refresh->busyNanoseconds();
      w.refresh->setInterval(0);
    }
    const double handlerSeconds = double(handler) / 1e9;
    state.SetIterationTime(wallSeconds);

    state.counters["wall_s"] = wallSeconds;
    state.counters["refreshes"] = refreshed;
    state.counters["handler_vs_wall"] = handlerSeconds / wallSeconds;  // goal: below 0.10
    state.counters["gui_cpu_vs_wall"] = guiCpu / wallSeconds;
    // Per round of five refreshes: the GUI thread's share against refreshing on it.
    const double rounds_run = refreshed / 5.0;
    if (rounds_run > 0) state.counters["handler_vs_sync_refresh"] = (handlerSeconds / rounds_run) / syncPerRound;
    state.counters["sync_refresh_ms"] = 1000 * syncPerRound;
  }
  SettingsStore::setFolder(QString());
}
BENCHMARK(BM_FiveMonitorsAtFiveSeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
