// What the SQLite objects behind each user table cost, each figure a ratio against plain SQLite
// doing the same in the same run:
//   BM_SchemaParse      a new connection's schema parse of a file with QM_BENCH_TABLES (10 000)
//                       user tables as the server lays each out, against the same tables with
//                       no hidden columns and no indexes
//   BM_InsertRow        one single-row INSERT through a session, against SQLite's own INSERT
//   BM_UpdateRow        one single-row UPDATE by key on a 100 000-row table, against SQLite's
//   BM_CommitOneRow     a one-row UPDATE and its COMMIT on that table, against SQLite's update
//                       and commit of one row
// The counter vs_sqlite is our time divided by SQLite's (lower is better).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "host/Sqlite.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 100000;

int benchTables() {
  const char* env = std::getenv("QM_BENCH_TABLES");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 10000;
}

void check(int rc, sqlite3* c, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(c));
  std::abort();
}

sqlite3* openPlain(const std::string& path) {
  sqlite3* c = nullptr;
  check(sqlite3_open(path.c_str(), &c), c, "open");
  check(sqlite3_exec(c, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), c, "wal");
  return c;
}

void exec(sqlite3* c, const std::string& sql) { check(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), c, sql.c_str()); }

void run(osim::Session& s, const std::string& sql, const std::vector<std::pair<std::string, osim::Value>>& binds = {}) {
  auto st = s.prepare(sql);
  for (auto& b : binds) st->bind(b.first, b.second);
  st->execute();
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

struct Fixture {
  fs::path dir;
  std::string simPath, plainPath, wideSim, widePlain;
  std::shared_ptr<osim::Database> db;
  std::unique_ptr<osim::Session> s;
  sqlite3* plain = nullptr;

  Fixture() {
    dir = fs::temp_directory_path() / ("oraclesim-layout-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    simPath = (dir / "sim.db").string();
    plainPath = (dir / "plain.db").string();
    osim::createDatabase(simPath, osim::CreateOptions());
    db = osim::openFile(simPath);
    osim::LogonInfo info;
    info.user = "SYSTEM";
    info.password = "MANAGER";
    info.program = "layoutbench";
    s = db->logon(info);
    run(*s, "create table big (id number(10) not null, v number(10), note varchar2(40))");
    run(*s, "create unique index big_id on big (id)");
    run(*s, "create table ins (id number(10), note varchar2(40))");
    run(*s, "begin for i in 1 .. " + std::to_string(kRows) +
                " loop insert into big values (i, 0, 'row ' || i); end loop; end;");
    s->commit();
    plain = openPlain(plainPath);
    exec(plain, "CREATE TABLE big(id INTEGER NOT NULL, v INTEGER, note TEXT); CREATE UNIQUE INDEX big_id ON big(id); "
                "CREATE TABLE ins(id INTEGER, note TEXT); BEGIN");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(plain, "INSERT INTO big VALUES(?, 0, 'row ' || ?)", -1, &st, nullptr), plain, "prepare");
    for (int i = 1; i <= kRows; ++i) {
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, i);
      check(sqlite3_step(st), plain, "fill");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(plain, "COMMIT");
    makeWide();
  }
  ~Fixture() {
    s.reset();
    db.reset();
    sqlite3_close(plain);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Two copies of a database with many user tables: one with every SQLite object the server makes
  // for a table (copied from the layout it gave table INS), one with the bare tables.
  void makeWide() {
    wideSim = (dir / "wide-sim.db").string();
    widePlain = (dir / "wide-plain.db").string();
    std::vector<std::string> layout;
    std::string table;
    {
      sqlite3* c = nullptr;
      check(sqlite3_open(simPath.c_str(), &c), c, "open");
      sqlite3_stmt* st = nullptr;
      check(sqlite3_prepare_v2(c, "SELECT 'T' || OBJ FROM OSIM_OBJ WHERE NAME = 'INS'", -1, &st, nullptr), c, "obj");
      if (sqlite3_step(st) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
      sqlite3_close(c);
    }
    // the table and its indexes, in whichever file of the database holds them
    std::vector<std::string> files{simPath};
    for (int n = 0; n < osim::kTableFiles; ++n) files.push_back(osim::tableFilePath(simPath, n));
    for (const std::string& file : files) {
      if (!layout.empty() || !fs::exists(file)) continue;
      sqlite3* c = nullptr;
      check(sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY, nullptr), c, "open");
      sqlite3_stmt* st = nullptr;
      check(sqlite3_prepare_v2(c, "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL ORDER BY type DESC",
                               -1, &st, nullptr), c, "layout");
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) layout.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
      sqlite3_close(c);
    }
    if (layout.empty()) std::abort();
    const int n = benchTables();
    sqlite3* sim = openPlain(wideSim);
    sqlite3* bare = openPlain(widePlain);
    // an index on the ROWID expression, where the layout has one, is built with a stand-in
    sqlite3_create_function_v2(sim, "osim_rowid", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                                 sqlite3_result_int64(ctx, sqlite3_value_int64(argv[1]));
                               }, nullptr, nullptr, nullptr);
    exec(sim, "BEGIN");
    exec(bare, "BEGIN");
    for (int i = 0; i < n; ++i) {
      const std::string name = "T" + std::to_string(1000000 + i);
      for (const std::string& sql : layout) exec(sim, replaceAll(sql, table, name));
      exec(bare, "CREATE TABLE " + name + "(C1 NUMERIC, C2 TEXT)");
    }
    exec(sim, "COMMIT");
    exec(bare, "COMMIT");
    sqlite3_close(sim);
    sqlite3_close(bare);
  }
};

Fixture* gFixture = nullptr;

Fixture& fixture() {
  if (!gFixture) {
    gFixture = new Fixture;
    std::atexit([] { delete gFixture; });  // its files go with the run
  }
  return *gFixture;
}

// Seconds one connection takes to open PATH and parse its schema.
double parseSeconds(const std::string& path) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3* c = nullptr;
  sqlite3_open(path.c_str(), &c);
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(c, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &st, nullptr), c, "parse");
  sqlite3_finalize(st);
  sqlite3_close(c);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SchemaParse(benchmark::State& state) {
  Fixture& f = fixture();
  double ours = 0, base = 0;
  for (auto _ : state) {
    const double o = parseSeconds(f.wideSim);
    const double b = parseSeconds(f.widePlain);
    ours += o;
    base += b;
    state.SetIterationTime(o);
  }
  state.counters["tables"] = benchTables();
  state.counters["ms_ours"] = 1000 * ours / static_cast<double>(state.iterations());
  state.counters["ms_sqlite"] = 1000 * base / static_cast<double>(state.iterations());
  state.counters["vs_sqlite"] = ours / base;
}
BENCHMARK(BM_SchemaParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Times OURS and BASE side by side, one call of each per iteration.
template <typename Ours, typename Base>
void sideBySide(benchmark::State& state, Ours ours, Base base) {
  double tOurs = 0, tBase = 0;
  int64_t i = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ours(i);
    auto t1 = std::chrono::steady_clock::now();
    base(i);
    auto t2 = std::chrono::steady_clock::now();
    ++i;
    const double o = std::chrono::duration<double>(t1 - t0).count();
    tOurs += o;
    tBase += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(o);
  }
  state.counters["us_ours"] = 1e6 * tOurs / static_cast<double>(state.iterations());
  state.counters["us_sqlite"] = 1e6 * tBase / static_cast<double>(state.iterations());
  state.counters["vs_sqlite"] = tOurs / tBase;
}

void BM_InsertRow(benchmark::State& state) {
  Fixture& f = fixture();
  auto ins = f.s->prepare("insert into ins values (:id, :note)");
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(f.plain, "INSERT INTO ins VALUES(?, ?)", -1, &st, nullptr), f.plain, "prepare");
  exec(f.plain, "BEGIN");
  sideBySide(state,
             [&](int64_t i) {
               ins->bind("ID", osim::Value::integer(i));
               ins->bind("NOTE", osim::Value::text("a short note"));
               ins->execute();
               if (i % 100 == 99) f.s->commit();
             },
             [&](int64_t i) {
               sqlite3_bind_int64(st, 1, i);
               sqlite3_bind_text(st, 2, "a short note", -1, SQLITE_STATIC);
               check(sqlite3_step(st), f.plain, "insert");
               sqlite3_reset(st);
               if (i % 100 == 99) exec(f.plain, "COMMIT; BEGIN");
             });
  f.s->commit();
  exec(f.plain, "COMMIT");
  sqlite3_finalize(st);
}
BENCHMARK(BM_InsertRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_UpdateRow(benchmark::State& state) {
  Fixture& f = fixture();
  auto up = f.s->prepare("update big set v = v + 1 where id = :id");
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(f.plain, "UPDATE big SET v = v + 1 WHERE id = ?", -1, &st, nullptr), f.plain, "prepare");
  exec(f.plain, "BEGIN");
  sideBySide(state,
             [&](int64_t i) {
               up->bind("ID", osim::Value::integer(1 + (i * 7919) % kRows));
               up->execute();
               if (i % 100 == 99) f.s->commit();
             },
             [&](int64_t i) {
               sqlite3_bind_int64(st, 1, 1 + (i * 7919) % kRows);
               check(sqlite3_step(st), f.plain, "update");
               sqlite3_reset(st);
               if (i % 100 == 99) exec(f.plain, "COMMIT; BEGIN");
             });
  f.s->commit();
  exec(f.plain, "COMMIT");
  sqlite3_finalize(st);
}
BENCHMARK(BM_UpdateRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_CommitOneRow(benchmark::State& state) {
  Fixture& f = fixture();
  auto up = f.s->prepare("update big set v = v + 1 where id = :id");
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(f.plain, "UPDATE big SET v = v + 1 WHERE id = ?", -1, &st, nullptr), f.plain, "prepare");
  sideBySide(state,
             [&](int64_t i) {
               up->bind("ID", osim::Value::integer(1 + (i * 7919) % kRows));
               up->execute();
               f.s->commit();
             },
             [&](int64_t i) {
               exec(f.plain, "BEGIN");
               sqlite3_bind_int64(st, 1, 1 + (i * 7919) % kRows);
               check(sqlite3_step(st), f.plain, "update");
               sqlite3_reset(st);
               exec(f.plain, "COMMIT");
             });
  sqlite3_finalize(st);
}
BENCHMARK(BM_CommitOneRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
