// Time to the first 25 rows of a query in the SQL window against the same 25 rows through
// TOracleQuery alone, measured alternately in one process; the window's overhead must stay
// small and must not grow with the size of the result. Then the memory a result set keeps
// after the grid was scrolled through 100 000 rows.
//
//   QT_QPA_PLATFORM=offscreen bench_sqlwork_window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <chrono>
#include <memory>

#include "FakeFrame.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "sqlwork/UnitSqlDb.h"

namespace {

using Clock = std::chrono::steady_clock;

// ROWS numbers from a cross join of digit tables: the rows come as they are joined, so the
// first batch costs the same whatever the total.
QString rowsQuery(long rows) {
  int digits = 1;
  for (long r = 10; r < rows; r *= 10) ++digits;
  return qmtest::FakeFrame::numbersQuery(rows, digits);
}

long residentKb() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * 4 : 0;  // pages of 4 KiB
}

qmtest::FakeFrame& frame() {
  static std::unique_ptr<qmtest::FakeFrame> f = std::make_unique<qmtest::FakeFrame>();
  return *f;
}

double queryFirst25(TOracleSession& s, const QString& text) {
  const auto t0 = Clock::now();
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(text);
  q.Execute();
  int got = 0;
  while (!q.Eof() && got < 25) {
    benchmark::DoNotOptimize(q.FieldAsString(1));
    ++got;
    if (got < 25) q.Next();
  }
  q.Close();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double windowFirst25(qm::TFrmSqlDb& w, const QString& text) {
  const auto t0 = Clock::now();
  w.QueryMemo->setText(text);
  w.ExecBtnClick();
  QApplication::processEvents();  // the grid paints its first rows
  benchmark::DoNotOptimize(w.QryResult->RowText(24, 1));
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_First25Rows(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  const QString text = rowsQuery(state.range(0));
  qm::TFrmSqlDb w;
  w.resize(900, 600);
  w.show();
  double query = 0, window = 0;
  for (auto _ : state) {
    const double q = queryFirst25(*w.WorkSession(), text);
    const double win = windowFirst25(w, text);
    query += q;
    window += win;
    state.SetIterationTime(win);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["query_ms"] = 1000 * query / n;
  state.counters["window_ms"] = 1000 * window / n;
  state.counters["window_vs_query"] = window / query;
  state.counters["rows_fetched"] = w.QryResult->RecordCount();
}
BENCHMARK(BM_First25Rows)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollMemory(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  for (auto _ : state) {
    qm::TFrmSqlDb w;
    w.QueryMemo->setText(rowsQuery(1000000));
    const long before = residentKb();
    w.ExecBtnClick();
    // Scroll as the grid does: one batch per request until 100 000 rows are in.
    while (w.QryResult->RecordCount() < 100000 && w.ResultModel->canFetchMore({}))
      w.ResultModel->fetchMore({});
    w.DbGridShow->scrollToBottom();
    QApplication::processEvents();
    const long after = residentKb();
    state.counters["rows"] = w.QryResult->RecordCount();
    state.counters["grown_MiB"] = (after - before) / 1024.0;
    state.counters["bytes_per_row"] = (after - before) * 1024.0 / qMax(1, w.QryResult->RecordCount());
  }
}
BENCHMARK(BM_ScrollMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  if (qmtest::SimDb::available()) qmtest::FakeFrame::makeDigits(frame().session);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
