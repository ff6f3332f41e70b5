// A script of 10 000 INSERT statements and a COMMIT:
//   raw     - each statement prepared and executed straight through the OCI entry points,
//   runner  - the same script text through the --sqlplus interpreter, its output discarded.
// The runner reports time_vs_raw: its time divided by the raw run's, measured in the same run.
#include "OciLibrary.h"
#include "OracleQuery.h"
#include "OracleSession.h"
#include "SqlPlusRunner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kStatements = 10000;
double rawSeconds = 0;

struct Setup {
  fs::path dir;
  TOracleSession session;
  QStringList statements;
  QString script;

  Setup() {
    dir = fs::temp_directory_path() / ("sqlplus-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "bench.db").string();
    const std::string cmd = std::string("'") + QM_ORACLESIM_TOOL + "' create '" + db + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    setenv("ORACLESIM_DB", db.c_str(), 1);
    OciLibrary::setLibraryPath(QM_ORACLESIM_LIB);
    session.setBusyCursor(false);
    session.setLogonUsername("scott/tiger");
    session.LogOn();
    TOracleQuery q;
    q.setSession(&session);
    q.setSQL("create table bench_ins (id number(10), name varchar2(30))");
    q.Execute();
    for (int i = 1; i <= kStatements; ++i)
      statements << QString("insert into bench_ins values (%1, 'name %1')").arg(i);
    script = statements.join(";\n") + ";\ncommit;\n";
  }
  ~Setup() {
    try { session.LogOff(); } catch (...) {}
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void truncate() {
    TOracleQuery q;
    q.setSession(&session);
    q.setSQL("truncate table bench_ins");
    q.Execute();
  }
};

Setup* setup = nullptr;

void rawRun() {
  const OciApi& a = OciLibrary::api();
  TOracleSession& s = setup->session;
  for (const QString& text : setup->statements) {
    const QByteArray t = text.toUtf8();
    OCIStmt* st = nullptr;
    a.OCIHandleAlloc(s.env(), reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
    a.OCIStmtPrepare(st, s.err(), reinterpret_cast<const OraText*>(t.constData()), ub4(t.size()),
                     OCI_NTV_SYNTAX, OCI_DEFAULT);
    a.OCIStmtExecute(s.svc(), st, s.err(), 1, 0, nullptr, nullptr, OCI_DEFAULT);
    a.OCIHandleFree(st, OCI_HTYPE_STMT);
  }
  s.Commit();
}

template <class F>
double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RawOciInserts(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    setup->truncate();
    const double t = timed(rawRun);
    state.SetIterationTime(t);
    total += t;
  }
  rawSeconds = total / state.iterations();
}

void BM_SqlPlusRunnerInserts(benchmark::State& state) {
  double total = 0;
  int lines = 0;
  for (auto _ : state) {
    setup->truncate();
    SqlPlusRunner runner([&](const QString&) { ++lines; },
                         [](const QString&, bool, QString&) { return false; });
    runner.useSession(&setup->session);
    const double t = timed([&] { runner.runText(setup->script, "."); });
    state.SetIterationTime(t);
    total += t;
  }
  state.counters["output_lines"] = lines / double(state.iterations());
  state.counters["time_vs_raw"] = rawSeconds > 0 ? total / state.iterations() / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_RawOciInserts)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlPlusRunnerInserts)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
