// Every instance monitor's refresh, with its grid and chart drawn, against the fetch of the
// same statements through TOracleQuery alone, measured alternately in one process on a busy
// instance: 300 sessions logged on and 5 000 statements in the shared pool. The chart windows
// also count the statements a redraw runs (it must run none).
//
//   QT_QPA_PLATFORM=offscreen bench_monitor_refresh
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "FakeFrame.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "monitor/MonitorViews.h"
#include "monitor/UnitBackupStatus.h"
#include "monitor/UnitBlockBuffer.h"
#include "monitor/UnitConstraintMOnitor.h"
#include "monitor/UnitDiskRead.h"
#include "monitor/UnitFileStatus.h"
#include "monitor/UnitMissHit.h"
#include "monitor/UnitObjectMonitor.h"
#include "monitor/UnitOpenCursor.h"
#include "monitor/UnitProcess.h"
#include "monitor/UnitSgaStat.h"
#include "monitor/UnitSharedPool.h"
#include "monitor/UnitStat.h"
#include "monitor/UnitSysStat.h"
#include "monitor/UnitTransaction.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Instance {
  // SYS reads every view the monitors read, the buffer headers included.
  qmtest::FakeFrame frame{"SYS", "CHANGE_ON_INSTALL", "1", false};
  std::vector<std::unique_ptr<TOracleSession>> sessions;
  std::unique_ptr<TOracleSession> observer;

  Instance() {
    for (int i = 0; i < 300; ++i) {
      sessions.push_back(frame.otherSession());
    }
    // Distinct statements, so that each has its own place in the shared pool.
    TOracleQuery q;
    q.setSession(sessions[0].get());
    for (int i = 0; i < 5000; ++i) {
      q.setSQL(QStringLiteral("select %1 n, dummy from dual where %1 > 0").arg(i + 1));
      q.Execute();
      q.Close();
    }
    // Some transactions open and left idle, each on a row of its own.
    qmtest::FakeFrame::exec(frame.session, "create table system.bench_tx (n number)");
    for (int i = 1; i <= 20; ++i)
      qmtest::FakeFrame::exec(*sessions[i], QStringLiteral("insert into system.bench_tx values (%1)").arg(i));
    observer = frame.otherSession();
  }
  QString mainSid;
  // Calls the main session made so far, as another session sees them.
  qint64 mainExecutions() {
    if (mainSid.isEmpty()) mainSid = qmtest::FakeFrame::scalar(frame.session, "select sid from v$mystat where rownum = 1");
    const QString& sid = mainSid;
    return qmtest::FakeFrame::scalar(*observer, "select value from v$sesstat s, v$statname n where s.statistic# = "
                                                 "n.statistic# and n.name = 'execute count' and s.sid = " + sid)
        .toLongLong();
  }
};

Instance& instance() {
  static std::unique_ptr<Instance> i = std::make_unique<Instance>();
  return *i;
}

// The statement's rows, fetched and read as the result set reads them.
double fetchAlone(const QStringList& sql, const std::vector<std::pair<QString, QString>>& binds = {}) {
  const auto t0 = Clock::now();
  TOracleQuery q;
  q.setSession(&instance().frame.session);
  q.setSQL(sql);
  for (const auto& [name, value] : binds) {
    q.DeclareVariable(name, otString);
    q.SetVariable(name, value);
  }
  q.Execute();
  while (!q.Eof()) {
    for (int c = 0; c < q.FieldCount(); ++c) benchmark::DoNotOptimize(q.Field(c));
    q.Next();
  }
  q.Close();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Monitor {
  std::unique_ptr<QWidget> window;
  std::function<void()> refresh;   // what the user's refresh does
  std::function<double()> fetch;   // the same statements alone
  std::function<void()> redraw;    // the chart drawn again, when there is one
};

void measure(benchmark::State& state, const std::function<Monitor()>& make) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  instance();
  Monitor m = make();
  m.window->resize(1100, 700);
  m.window->show();
  QApplication::processEvents();
  // A window that reads nothing before its first refresh opens its rows there: measured are
  // the refreshes of a window already showing them.
  m.refresh();
  QApplication::processEvents();
  double fetch = 0, refresh = 0, data = 0;
  for (auto _ : state) {
    fetch += m.fetch();
    const auto t0 = Clock::now();
    m.refresh();  // statements, rows, model, column fitting, chart series
    const auto t1 = Clock::now();
    QApplication::processEvents();  // grid and chart painted
    const double r = std::chrono::duration<double>(Clock::now() - t0).count();
    refresh += r;
    data += std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(r);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fetch_ms"] = 1000 * fetch / n;
  state.counters["refresh_ms"] = 1000 * refresh / n;
  state.counters["paint_ms"] = 1000 * (refresh - data) / n;
  state.counters["refresh_vs_fetch"] = refresh / fetch;
  state.counters["unpainted_vs_fetch"] = data / fetch;
  if (m.redraw) {
    instance().mainExecutions();  // the main session's SID is read before counting
    const qint64 before = instance().mainExecutions();
    for (int i = 0; i < 5; ++i) {
      m.redraw();
      QApplication::processEvents();
    }
    state.counters["redraw_statements"] = double(instance().mainExecutions() - before);
  }
}

#define MONITOR_BENCH(name, ...)                                      \
  void BM_##name(benchmark::State& state) { measure(state, __VA_ARGS__); } \
  BENCHMARK(BM_##name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)

MONITOR_BENCH(SystemStatistics, [] {
  auto* w = new TFrmSysStat;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->NavSysStat->BtnClick(nbRefresh); },
                 [] { return fetchAlone(TFrmSysStat::SqlSysStat); }, {}};
});
MONITOR_BENCH(SessionStatistics, [] {
  auto* w = new TFrmStat;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->NavStat->BtnClick(nbRefresh); },
                 [] { return fetchAlone(TFrmStat::SqlStat); }, {}};
});
MONITOR_BENCH(SgaStatus, [] {
  auto* w = new TFrmSgaStat;
  return Monitor{std::unique_ptr<QWidget>(w),
                 [w] { w->QrySgaStat->Refresh(); },
                 [] { return fetchAlone(TFrmSgaStat::SqlSgaStat); }, [w] { w->RedrawChart(); }};
});
MONITOR_BENCH(HitMissBuffer, [] {
  auto* w = new TFrmMissHit;
  w->BtnBufferClick();
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->BtnBufferClick(); },
                 [] { return fetchAlone(TFrmMissHit::SqlBuffer); }, {}};
});
MONITOR_BENCH(HitMissLibrary, [] {
  auto* w = new TFrmMissHit;
  w->BtnLibraryClick();
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->BtnLibraryClick(); },
                 [] { return fetchAlone(TFrmMissHit::SqlLibrary); }, {}};
});
MONITOR_BENCH(SharedPoolDetail, [] {
  auto* w = new TFrmSharedPool;
  w->Views->Switch("DET");
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->Views->Switch("DET"); },
                 [] { return fetchAlone(TFrmSharedPool::SqlDetail); }, {}};
});
MONITOR_BENCH(SharedPoolMemoryUsage, [] {
  auto* w = new TFrmSharedPool;
  w->Views->Switch("MU");
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->Views->Switch("MU"); },
                 [] { return fetchAlone(TFrmSharedPool::SqlMemoryUsage); }, {}};
});
MONITOR_BENCH(DiskReadsAll, [] {
  auto* w = new TFrmDiskRead;
  w->EditDR->setText("0");
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->BtnRefreshClick(); },
                 [] { return fetchAlone(TFrmDiskRead::SqlDiskRead, {{"DISK_READS", "0"}}); }, {}};
});
MONITOR_BENCH(OpenCursors, [] {
  auto* w = new TFrmOpenCursor;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->BtnRefreshClick(); },
                 [] { return fetchAlone(TFrmOpenCursor::SqlCursor) + fetchAlone(TFrmOpenCursor::SqlCount); }, {}};
});
MONITOR_BENCH(Transactions, [] {
  auto* w = new TFrmTransaction;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->NavTransaction->BtnClick(nbRefresh); },
                 [] { return fetchAlone(TFrmTransaction::SqlTransaction); }, {}};
});
MONITOR_BENCH(Processes, [] {
  auto* w = new TFrmProcess;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->NavProcess->BtnClick(nbRefresh); },
                 [] { return fetchAlone(TFrmProcess::SqlProcess); }, {}};
});
MONITOR_BENCH(BlockBuffers, [] {
  auto* w = new TFrmBlockBuffer;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->ChartDblClick(); },
                 [] { return fetchAlone(TFrmBlockBuffer::SqlBlockBuffer); }, [w] { w->RedrawChart(); }};
});
MONITOR_BENCH(BackupStatus, [] {
  auto* w = new TFrmBackupStatus;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->NavBackup->BtnClick(nbRefresh); },
                 [] { return fetchAlone(TFrmBackupStatus::SqlBackup); }, {}};
});
MONITOR_BENCH(DataFileIo, [] {
  auto* w = new TFrmFileStatus;
  return Monitor{std::unique_ptr<QWidget>(w),
                 [w] { w->QryDataFile->Refresh(); },
                 [] { return fetchAlone(TFrmFileStatus::SqlDataFile); }, [w] { w->RedrawChart(); }};
});
MONITOR_BENCH(ObjectMonitor, [] {
  auto* w = new TFrmObjectMonitor;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->NavObject->BtnClick(nbRefresh); },
                 // The grid reads the first batch; the user scrolls for more.
                 [] {
                   const auto t0 = Clock::now();
                   TOracleQuery q;
                   q.setSession(&instance().frame.session);
                   q.setSQL(TFrmObjectMonitor::SqlObject);
                   q.Execute();
                   for (int i = 0; i < 25 && !q.Eof(); ++i, q.Next())
                     for (int c = 0; c < q.FieldCount(); ++c) benchmark::DoNotOptimize(q.Field(c));
                   q.Close();
                   return std::chrono::duration<double>(Clock::now() - t0).count();
                 },
                 {}};
});
MONITOR_BENCH(ConstraintMonitor, [] {
  auto* w = new TFrmConstraintMonitor;
  return Monitor{std::unique_ptr<QWidget>(w), [w] { w->CbStatusChange(); },
                 [] {
                   return fetchAlone({qm::ReplaceAll(TFrmConstraintMonitor::SqlConstraint.join(' '),
                                                     "ALL_CONSTRAINTS", "DBA_CONSTRAINTS")},
                                     {{"STATUS", "DISABLED"}});
                 },
                 {}};
});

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
