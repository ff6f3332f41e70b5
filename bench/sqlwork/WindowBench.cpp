// Time to the first 25 rows of a query in the SQL window against the same 25 rows through
// TOracleQuery alone, measured alternately in one process; the window's overhead must stay
// small and must not grow with the size of the result. Then the heap the window keeps after
// its grid was scrolled through 100 000 rows, against the rows' own data (numbers 8 bytes, text
// its length, dates 7), for a few shapes of result (heap_vs_data, counted with mallinfo2; the
// result set's model alone over the same rows gives model_vs_data).
//
//   QT_QPA_PLATFORM=offscreen bench_sqlwork_window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSet>
#include <chrono>
#include <memory>

#include <malloc.h>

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

// One shape of result: a table of 100 000 rows and the query the window runs on it.
struct Shape {
  const char* name;
  const char* create;
  const char* select;  // over a subquery giving N from 0 to 99 999
  const char* query;
};
const Shape kShapes[] = {
    {"numbers", "create table heap_num (id number(10), qty number(6))",
     "select n, mod(n, 9973)", "select * from heap_num"},
    {"text", "create table heap_text (id number(10), name varchar2(40), note varchar2(200))",
     "select n, 'Customer ' || n, rpad('Note on customer ' || n, 120, '.')", "select * from heap_text"},
    {"dates", "create table heap_date (id number(10), created date, changed date)",
     "select n, sysdate - mod(n, 1000) / 7, sysdate - mod(n, 3000)", "select * from heap_date"},
    {"columns",
     "create table heap_wide (a1 number(10), a2 number(10), a3 number(8,2), a4 number(6), a5 number(10), "
     "a6 number(4), t1 varchar2(20), t2 varchar2(20), t3 varchar2(20), t4 varchar2(20), t5 varchar2(20), "
     "t6 varchar2(20), t7 varchar2(20), t8 varchar2(20), d1 date, d2 date, d3 date, d4 date, d5 date, d6 date)",
     "select n, n + 1, mod(n, 1000) / 4, mod(n, 77), n * 2, mod(n, 10), 'A' || n, 'B' || n, 'C' || n, "
     "'D' || n, 'E' || n, 'F' || n, 'G' || n, 'H' || n, sysdate - mod(n, 100), sysdate - mod(n, 200), "
     "sysdate - mod(n, 300), sysdate - mod(n, 400), sysdate - mod(n, 500), sysdate - mod(n, 600)",
     "select * from heap_wide"},
};
constexpr int kScrollRows = 100000;

size_t heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The rows' own data: numbers 8 bytes, text its length, dates 7, nulls nothing.
double dataBytes(const TOracleDataSet& ds) {
  double bytes = 0;
  for (int f = 0; f < ds.FieldCount(); ++f) {
    const TFieldType type = ds.FieldDataType(f);
    for (int r = 0; r < ds.RecordCount(); ++r) {
      if (!ds.RowValue(r, f).isValid()) continue;
      if (type == ftInteger || type == ftFloat) bytes += 8;
      else if (type == ftDateTime) bytes += 7;
      else bytes += ds.RowText(r, f).toUtf8().size();
    }
  }
  return bytes;
}

void makeShape(const Shape& s) {
  static QSet<QString> made;
  if (made.contains(s.name)) return;
  TOracleSession& session = frame().session;
  if (made.isEmpty()) {  // the seeded USERS tablespace holds far less than these tables
    TOracleSession sys;
    sys.setLogonUsername("SYS");
    sys.setLogonPassword("CHANGE_ON_INSTALL");
    sys.setLogonDatabase(QString::fromStdString(frame().db.alias()));
    sys.LogOn();
    qmtest::FakeFrame::exec(sys, "alter tablespace users add datafile 'heap_bench.dbf' size 200M");
    sys.LogOff();
  }
  qmtest::FakeFrame::exec(session, s.create);
  qmtest::FakeFrame::exec(session, QString("insert into %1 from (%2)")
                                       .arg(QString(s.create).section(' ', 2, 2) + " " + s.select,
                                            qmtest::FakeFrame::numbersQuery(kScrollRows, 5)));
  session.Commit();
  made.insert(s.name);
}

// Heap the window keeps after its grid was scrolled to row 100 000, and the model alone over
// the same rows, both against the rows' data.
void BM_ScrollHeap(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  const Shape& shape = kShapes[state.range(0)];
  makeShape(shape);
  state.SetLabel(shape.name);
  double window = 0, model = 0, data = 0;
  int rows = 0;
  for (auto _ : state) {
    // A window reads the whole result once: the server's caches of the table are filled.
    QString sent;  // the statement the window sends for the query (it may add to it)
    {
      qm::TFrmSqlDb first;
      first.QueryMemo->setText(shape.query);
      first.ExecBtnClick();
      first.QryResult->FetchAll();
      sent = first.QryResult->LastStatement();
      first.QryResult->Close();
    }
    qm::TFrmSqlDb w;
    w.resize(900, 600);
    w.show();
    // A first small run: what any run allocates once (fonts, the grid's first paint) stays out.
    w.QueryMemo->setText(QString(shape.query) + " where rownum <= 50");
    w.ExecBtnClick();
    QApplication::processEvents();
    // The simulated server runs in this process: its page caches, filled by the first read of
    // the table and its indexes, are the server's memory, not the window's.
    {
      TOracleQuery all;
      all.setSession(w.WorkSession());
      all.setSQL(sent);
      all.Execute();
      while (!all.Eof()) all.Next();
    }
    w.QueryMemo->setText(shape.query);
    malloc_trim(0);
    size_t before = heapBytes();
    w.ExecBtnClick();
    // Scroll as the grid does: one batch per request until the rows are in.
    while (w.QryResult->RecordCount() < kScrollRows && w.ResultModel->canFetchMore({}))
      w.ResultModel->fetchMore({});
    w.DbGridShow->scrollToBottom();
    QApplication::processEvents();
    window = double(heapBytes() - before);
    rows = w.QryResult->RecordCount();
    data = dataBytes(*w.QryResult);

    TOracleDataSet ds;
    ds.setSession(w.WorkSession());
    ds.QueryAllRecords = false;
    ds.setSQL(shape.query);
    TOracleDataModel m(&ds);
    malloc_trim(0);
    before = heapBytes();
    ds.Open();
    while (m.canFetchMore({})) m.fetchMore({});
    model = double(heapBytes() - before);
  }
  state.counters["rows"] = rows;
  state.counters["data_per_row"] = data / qMax(1, rows);
  state.counters["heap_per_row"] = window / qMax(1, rows);
  state.counters["model_per_row"] = model / qMax(1, rows);
  state.counters["heap_vs_data"] = window / data;
  state.counters["model_vs_data"] = model / data;
}
// Two passes, the figures from the second: the first pays for what the process makes once
// (connections of the simulated server and their caches, fonts).
BENCHMARK(BM_ScrollHeap)->DenseRange(0, 3)->Iterations(2)->Unit(benchmark::kMillisecond);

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
