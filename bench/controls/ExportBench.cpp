// Export of a result to CSV and XLSX against fetching the same rows alone through the same
// result set and model, measured alternately in one process, and the heap the export adds at
// its peak for all the rows and for a quarter of them (flat memory: a ratio near 1, not 4).
//
//   QT_QPA_PLATFORM=offscreen bench_controls_export      (EXPORT_ROWS=1000000 for the full size)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "FakeFrame.h"
#include "controls/DataGrid.h"
#include "controls/GridExport.h"
#include "dbaccess/OracleDataSet.h"

namespace {

using Clock = std::chrono::steady_clock;

long rowsWanted() {
  const QByteArray env = qgetenv("EXPORT_ROWS");
  return env.isEmpty() ? 200000 : env.toLong();
}

QString sixColumns(long rows) {
  int digits = 1;
  for (long r = 10; r < rows; r *= 10) ++digits;
  return "select n, c, n * 2 twice, 'row ' || n label, n / 7 seventh, c || c cc from (" +
         qmtest::FakeFrame::numbersQuery(rows, digits) + ")";
}

qmtest::FakeFrame& frame() {
  static std::unique_ptr<qmtest::FakeFrame> f = std::make_unique<qmtest::FakeFrame>();
  return *f;
}

size_t heapInUse() { return mallinfo2().uordblks; }

// One pass: open, then either fetch every row through the model or export (which fetches too).
// PEAK, when given, gets the most heap in use during the export above what was in use before.
double pass(const QString& sql, const QString& file, int mode, double* peak = nullptr) {
  TOracleDataSet ds;
  ds.setSession(&frame().session);
  ds.setSQL(sql);
  ds.QueryAllRecords = false;
  ds.ReadBuffer = 25;
  qm::DataGrid grid;
  grid.setDataSet(&ds);
  const auto t0 = Clock::now();
  ds.Open();
  if (mode == 0) {
    QAbstractItemModel* m = grid.model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c) benchmark::DoNotOptimize(m->index(r, c).data(Qt::UserRole));
  } else {
    const size_t before = heapInUse();
    size_t most = before;
    qm::ExportModel(grid.model(), file, mode == 1 ? qm::ExportFormat::Csv : qm::ExportFormat::Xlsx, {},
                    [&](qint64) {
                      most = std::max(most, heapInUse());
                      return true;
                    });
    if (peak) *peak = double(most - before) / 1024.0;
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void ExportAgainstFetch(benchmark::State& state) {
  static bool seeded = false;
  if (!seeded) {
    qmtest::FakeFrame::makeDigits(frame().session);
    seeded = true;
  }
  const long rows = rowsWanted();
  const QString sql = sixColumns(rows);
  QTemporaryDir dir;
  double fetch = 0, csv = 0, xlsx = 0, peakAll = 0, peakQuarter = 0;
  for (auto _ : state) {
    fetch += pass(sql, QString(), 0);
    csv += pass(sql, dir.filePath("out.csv"), 1, &peakAll);
    xlsx += pass(sql, dir.filePath("out.xlsx"), 2);
    pass(sixColumns(rows / 4), dir.filePath("quarter.csv"), 1, &peakQuarter);
  }
  state.counters["rows"] = rows;
  state.counters["csv_speed_vs_fetch"] = fetch / csv;    // at least 0.5 wanted
  state.counters["xlsx_speed_vs_fetch"] = fetch / xlsx;  // at least 0.25 wanted
  state.counters["csv_heap_peak_kb"] = peakAll;
  state.counters["csv_heap_peak_quarter_kb"] = peakQuarter;
  state.counters["csv_heap_all_vs_quarter"] = peakQuarter > 0 ? peakAll / peakQuarter : 0;  // flat: near 1
}
BENCHMARK(ExportAgainstFetch)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
