// Fetch cost of the data-access layer: the same 200 000 rows of a 5-column table read
//   raw      - straight through the simulator's OCI entry points (25 rows a fetch, text defines),
//   query    - through TOracleQuery (Execute, Next, Field of every column),
//   model    - through TOracleDataSet's model, fetched as a grid asks (fetchMore until done).
// Each reports time_vs_raw: its time divided by the raw fetch's time measured in the same run.
// The model run also reports bytes_per_row: resident memory grown while its rows are buffered.
#include "OciLibrary.h"
#include "OracleDataSet.h"
#include "OracleQuery.h"
#include "OracleSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 200000;
const char* kQuery = "select id, name, amount, created, note from bench5";

double rawSeconds = 0;

long residentBytes() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

struct Setup {
  fs::path dir;
  TOracleSession session;

  Setup() {
    dir = fs::temp_directory_path() / ("dbaccess-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "bench.db").string();
    const std::string cmd = std::string("'") + QM_ORACLESIM_TOOL + "' create '" + db + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    setenv("ORACLESIM_DB", db.c_str(), 1);
    OciLibrary::setLibraryPath(QM_ORACLESIM_LIB);
    session.setBusyCursor(false);
    session.setLogonUsername("scott/tiger");
    session.LogOn();
    run("create table bench5 (id number(10), name varchar2(30), amount number(10,2), created date, "
        "note varchar2(60))");
    TOracleQuery ins;
    ins.setSession(&session);
    ins.setSQL("insert into bench5 values (:id, :name, :amount, sysdate - :id / 1000, :note)");
    ins.DeclareVariable("id", otInteger);
    ins.DeclareVariable("name", otString);
    ins.DeclareVariable("amount", otFloat);
    ins.DeclareVariable("note", otString);
    for (int i = 1; i <= 1000; ++i) {
      ins.SetVariable("id", i);
      ins.SetVariable("name", QString("Customer %1").arg(i, 6, 10, QChar('0')));
      ins.SetVariable("amount", i / 100.0);
      ins.SetVariable("note", QString("note for row %1 of the benchmark table").arg(i));
      ins.Execute();
    }
    // Doubling up to 256 000 rows, then back to 200 000.
    for (int k = 1000; k < kRows; k *= 2)
      run("insert into bench5 select id + " + QString::number(k) + ", name, amount, created, note from bench5");
    run("delete from bench5 where id > " + QString::number(kRows));
    session.Commit();
  }
  ~Setup() {
    try {
      session.LogOff();
    } catch (...) {
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void run(const QString& sql) {
    TOracleQuery q;
    q.setSession(&session);
    q.setSQL(sql);
    q.Execute();
  }
};

Setup* setup = nullptr;

// The raw path: the session's own handles, a statement and text defines of 25 rows.
int rawFetch() {
  const OciApi& a = OciLibrary::api();
  TOracleSession& s = setup->session;
  OCIStmt* st = nullptr;
  a.OCIHandleAlloc(s.env(), reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
  a.OCIStmtPrepare(st, s.err(), reinterpret_cast<const OraText*>(kQuery), std::strlen(kQuery),
                   OCI_NTV_SYNTAX, OCI_DEFAULT);
  a.OCIStmtExecute(s.svc(), st, s.err(), 0, 0, nullptr, nullptr, OCI_DEFAULT);
  const int widths[5] = {64, 121, 64, 7, 241};
  const ub2 types[5] = {SQLT_STR, SQLT_STR, SQLT_STR, SQLT_DAT, SQLT_STR};
  std::vector<std::vector<char>> bufs(5);
  std::vector<std::vector<sb2>> inds(5, std::vector<sb2>(25));
  std::vector<std::vector<ub2>> lens(5, std::vector<ub2>(25));
  for (int c = 0; c < 5; ++c) {
    bufs[c].resize(widths[c] * 25);
    OCIDefine* d = nullptr;
    a.OCIDefineByPos(st, &d, s.err(), c + 1, bufs[c].data(), widths[c], types[c], inds[c].data(),
                     lens[c].data(), nullptr, OCI_DEFAULT);
  }
  int rows = 0;
  for (;;) {
    const sword rc = a.OCIStmtFetch(st, s.err(), 25, OCI_FETCH_NEXT, OCI_DEFAULT);
    ub4 got = 0;
    a.OCIAttrGet(st, OCI_HTYPE_STMT, &got, nullptr, OCI_ATTR_ROWS_FETCHED, s.err());
    rows += int(got);
    benchmark::DoNotOptimize(bufs[0].data());
    if (rc != OCI_SUCCESS || got < 25) break;
  }
  a.OCIHandleFree(st, OCI_HTYPE_STMT);
  return rows;
}

template <class F>
double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RawOciFetch(benchmark::State& state) {
  int rows = 0;
  double total = 0;
  for (auto _ : state) {
    const double t = timed([&] { rows = rawFetch(); });
    state.SetIterationTime(t);
    total += t;
  }
  rawSeconds = total / state.iterations();
  state.counters["rows"] = rows;
}

void BM_TOracleQuery(benchmark::State& state) {
  TOracleQuery q;
  q.setSession(&setup->session);
  q.setSQL(kQuery);
  int rows = 0;
  double total = 0;
  for (auto _ : state) {
    const double t = timed([&] {
      rows = 0;
      for (q.Execute(); !q.Eof(); q.Next()) {
        for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(q.Field(c));
        ++rows;
      }
    });
    state.SetIterationTime(t);
    total += t;
  }
  state.counters["rows"] = rows;
  state.counters["time_vs_raw"] = rawSeconds > 0 ? total / state.iterations() / rawSeconds : 0;
}

void BM_DataSetModel(benchmark::State& state) {
  int rows = 0;
  double total = 0, bytesPerRow = 0;
  for (auto _ : state) {
    TOracleDataSet ds;
    ds.setSession(&setup->session);
    ds.QueryAllRecords = false;
    ds.setSQL(kQuery);
    TOracleDataModel model(&ds);
    const long before = residentBytes();
    const double t = timed([&] {
      ds.Open();
      while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    });
    rows = model.rowCount();
    // The first run shows the growth; later ones reuse memory the allocator kept.
    bytesPerRow = qMax(bytesPerRow, double(residentBytes() - before) / qMax(1, rows));
    state.SetIterationTime(t);
    total += t;
  }
  state.counters["rows"] = rows;
  state.counters["bytes_per_row"] = bytesPerRow;
  state.counters["time_vs_raw"] = rawSeconds > 0 ? total / state.iterations() / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_RawOciFetch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TOracleQuery)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetModel)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Setup s;
  setup = &s;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setup = nullptr;
  return 0;
}
