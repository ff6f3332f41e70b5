// PL/SQL loop speed: a block running 100 000 iterations of an assignment, against the same number
// of one-expression SELECTs stepped on plain SQLite in the same run (what each assignment costs at
// least, as PL/SQL expressions are evaluated by SQL). The counter vs_sqlite_steps is the block's
// time divided by the plain steps' time. Arg 0: integer sums; 1: exact decimals (1/3 each time).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIterations = 100000;

struct Fixture {
  std::string dir;
  std::shared_ptr<osim::Database> db;
  std::unique_ptr<osim::Session> session;
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "osim-plsql-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    osim::createDatabase(dir + "/bench.db", osim::CreateOptions());
    db = osim::openFile(dir + "/bench.db");
    osim::LogonInfo info;
    info.user = "SYSTEM";
    info.password = "MANAGER";
    info.program = "bench";
    session = db->logon(info);
  }
  ~Fixture() {
    session.reset();
    db.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

double runBlock(const std::string& block, std::string& result) {
  auto st = fixture().session->prepare(block);
  st->bind("R", osim::Value());
  auto t0 = std::chrono::steady_clock::now();
  st->execute();
  auto t1 = std::chrono::steady_clock::now();
  const osim::Value v = st->boundValue("R");
  result = v.kind == osim::Value::Kind::Integer ? std::to_string(v.i) : v.s;
  return std::chrono::duration<double>(t1 - t0).count();
}

double plainSteps(bool exact) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, exact ? "SELECT ?1 + 1.0 / 3" : "SELECT ?1 + ?2", -1, &st, nullptr);
  auto t0 = std::chrono::steady_clock::now();
  double acc = 0;
  for (int i = 1; i <= kIterations; ++i) {
    sqlite3_bind_double(st, 1, acc);
    if (!exact) sqlite3_bind_int64(st, 2, i);
    if (sqlite3_step(st) == SQLITE_ROW) acc = sqlite3_column_double(st, 0);
    sqlite3_reset(st);
  }
  auto t1 = std::chrono::steady_clock::now();
  sqlite3_finalize(st);
  sqlite3_close(db);
  benchmark::DoNotOptimize(acc);
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_PlsqlLoopVersusSqliteSteps(benchmark::State& state) {
  const bool exact = state.range(0) == 1;
  const std::string n = std::to_string(kIterations);
  const std::string block =
      exact ? "declare s number := 0; begin for i in 1 .. " + n + " loop s := s + 1 / 3; end loop; :r := to_char(s); end;"
            : "declare s number := 0; begin for i in 1 .. " + n + " loop s := s + i; end loop; :r := s; end;";
  double pl = 0, plain = 0;
  std::string result;
  for (auto _ : state) {
    pl += runBlock(block, result);
    plain += plainSteps(exact);
  }
  // each sum is rounded to the digits a NUMBER holds, so the exact one drifts in its last places
  const std::string want = exact ? "33333.33333333333333333333333" : "5000050000";
  if (result.compare(0, want.size(), want) != 0) state.SkipWithError(("wrong sum: " + result).c_str());
  const double runs = static_cast<double>(state.iterations());
  state.counters["block_ms"] = benchmark::Counter(1000 * pl / runs);
  state.counters["sqlite_steps_ms"] = benchmark::Counter(1000 * plain / runs);
  state.counters["vs_sqlite_steps"] = benchmark::Counter(pl / plain);
}
BENCHMARK(BM_PlsqlLoopVersusSqliteSteps)->ArgName("exact")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
