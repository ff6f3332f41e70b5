// Fetch speed of the simulated client library: a 6-column table of 200 000 rows read through
// the OCI surface (25 rows a fetch, defines as the client makes them, and typed) against the same rows
// read straight from a plain table in a plain SQLite file. The counter speed_vs_sqlite is
// SQLite's time divided by ours: 1.0 means as fast as SQLite, 0.5 half as fast.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "OciApi.h"

namespace fs = std::filesystem;
using ocitest::Api;
using ocitest::Conn;

namespace {

constexpr int kRows = 200000;
constexpr int kBatch = 25;
constexpr int kInsertBatch = 500;

struct Fixture {
  fs::path dir;
  std::string simPath, plainPath;
  Api oci;
  std::unique_ptr<Conn> conn;

  Fixture() {
    dir = fs::temp_directory_path() / ("oraclesim-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    simPath = (dir / "sim.db").string();
    plainPath = (dir / "plain.db").string();
    std::string cmd = std::string("'") + QM_ORACLESIM_TOOL + "' create '" + simPath + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    setenv("ORACLESIM_DB", simPath.c_str(), 1);
    oci = Api::load(QM_ORACLESIM_LIB);
    conn = std::make_unique<Conn>(oci);
    if (conn->logon("SCOTT", "TIGER") != OCI_SUCCESS) fail("logon");
    if (conn->run("create table bench6 (id number(10), name varchar2(30), amount number(10,2), created date, "
                  "code char(4), note varchar2(60))") != OCI_SUCCESS)
      fail("create table");
    fillSimulated();
    fillPlain();
  }
  ~Fixture() {
    conn.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, conn->error().text.c_str());
    std::abort();
  }

  // Row I of the table, the same in both databases.
  static void row(int i, char name[31], double& amount, int& day, char code[5], char note[61]) {
    std::snprintf(name, 31, "Customer %06d", i);
    amount = (i % 100000) / 100.0;
    day = i % 28 + 1;
    std::snprintf(code, 5, "C%03d", i % 1000);
    std::snprintf(note, 61, "note for row %d of the benchmark table", i);
  }

  // Array inserts of 500 rows an execute.
  void fillSimulated() {
    OCIStmt* st = conn->prepare(
        "insert into bench6 values (:id, :name, :amount, to_date(:created, 'YYYY-MM-DD HH24:MI:SS'), :code, :note)");
    std::vector<double> ids(kInsertBatch), amounts(kInsertBatch);
    std::vector<char> names(kInsertBatch * 31), codes(kInsertBatch * 5), notes(kInsertBatch * 61);
    std::vector<char> dates(kInsertBatch * 20);
    auto bind = [&](const char* n, void* v, sb4 size, ub2 dty) {
      oci.OCIBindByName(st, nullptr, conn->err, reinterpret_cast<const OraText*>(n), static_cast<sb4>(std::strlen(n)),
                        v, size, dty, nullptr, nullptr, nullptr, 0, nullptr, 0);
    };
    bind(":id", ids.data(), 8, SQLT_FLT);
    bind(":name", names.data(), 31, SQLT_STR);
    bind(":amount", amounts.data(), 8, SQLT_FLT);
    bind(":created", dates.data(), 20, SQLT_STR);
    bind(":code", codes.data(), 5, SQLT_STR);
    bind(":note", notes.data(), 61, SQLT_STR);
    for (int base = 0; base < kRows; base += kInsertBatch) {
      for (int k = 0; k < kInsertBatch; ++k) {
        int i = base + k, day;
        ids[k] = i;
        row(i, &names[k * 31], amounts[k], day, &codes[k * 5], &notes[k * 61]);
        std::snprintf(&dates[k * 20], 20, "1999-06-%02d 12:00:00", day);
      }
      if (oci.OCIStmtExecute(conn->svc, st, conn->err, kInsertBatch, 0, nullptr, nullptr, OCI_DEFAULT) != OCI_SUCCESS)
        fail("insert");
    }
    oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    if (oci.OCITransCommit(conn->svc, conn->err, OCI_DEFAULT) != OCI_SUCCESS) fail("commit");
  }

  void fillPlain() {
    sqlite3* db = nullptr;
    sqlite3_open(plainPath.c_str(), &db);
    sqlite3_exec(db, "create table bench6 (id integer, name text, amount real, created text, code text, note text);"
                     "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into bench6 values (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kRows; ++i) {
      char name[31], code[5], note[61], date[24];
      double amount;
      int day;
      row(i, name, amount, day, code, note);
      std::snprintf(date, sizeof date, "1999-06-%02d 12:00:00", day);
      sqlite3_bind_int64(ins, 1, i);
      sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(ins, 3, amount);
      sqlite3_bind_text(ins, 4, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 5, code, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 6, note, -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Every row through OCIStmtExecute + OCIStmtFetch of 25 rows. CLIENT_DEFINES: as the program's
// client layer defines them (numbers as their exact decimal text in 64 bytes, strings in four
// bytes a character plus one, dates as 7 bytes, each with indicator, length and return code);
// otherwise typed (numbers as doubles).
long fetchThroughOci(Fixture& f, bool clientDefines) {
  const Api& oci = f.oci;
  Conn& c = *f.conn;
  OCIStmt* st = c.prepare("select id, name, amount, created, code, note from bench6");
  if (oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT) != OCI_SUCCESS) f.fail("execute");
  const sb4 widths[6] = {clientDefines ? 64 : 8, 30 * 4 + 1, clientDefines ? 64 : 8, 7, 4 * 4 + 1, 60 * 4 + 1};
  const ub2 types[6] = {static_cast<ub2>(clientDefines ? SQLT_STR : SQLT_FLT), SQLT_STR,
                        static_cast<ub2>(clientDefines ? SQLT_STR : SQLT_FLT), SQLT_DAT, SQLT_STR, SQLT_STR};
  std::vector<std::vector<char>> bufs(6);
  sb2 ind[6][kBatch];
  ub2 len[6][kBatch], rcode[6][kBatch];
  for (int i = 0; i < 6; ++i) {
    bufs[i].resize(static_cast<size_t>(widths[i]) * kBatch);
    oci.OCIDefineByPos(st, nullptr, c.err, i + 1, bufs[i].data(), widths[i], types[i], ind[i], len[i], rcode[i], 0);
  }
  long rows = 0;
  double sum = 0;
  for (;;) {
    sword rc = oci.OCIStmtFetch(st, c.err, kBatch, OCI_FETCH_NEXT, OCI_DEFAULT);
    if (rc != OCI_SUCCESS && rc != OCI_NO_DATA) f.fail("fetch");
    ub4 n = c.attrUb4(st, OCI_ATTR_ROWS_FETCHED);
    for (ub4 r = 0; r < n; ++r)
      for (int i = 0; i < 6; ++i) sum += bufs[i][r * widths[i]] + len[i][r];
    rows += n;
    if (rc == OCI_NO_DATA) break;
  }
  benchmark::DoNotOptimize(sum);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  return rows;
}

// The same rows straight from SQLite, copied into the same kind of buffers.
long readPlainSqlite(Fixture& f) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.plainPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "select id, name, amount, created, code, note from bench6", -1, &st, nullptr);
  long rows = 0;
  double sum = 0;
  char name[31], code[5], note[61], created[24];
  while (sqlite3_step(st) == SQLITE_ROW) {
    double id = static_cast<double>(sqlite3_column_int64(st, 0));
    std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    double amount = sqlite3_column_double(st, 2);
    std::snprintf(created, sizeof created, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    std::snprintf(code, sizeof code, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
    std::snprintf(note, sizeof note, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
    sum += id + amount + created[9] + name[0] + code[0] + note[0];
    ++rows;
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

void BM_FetchVersusSqlite(benchmark::State& state) {
  Fixture& f = fixture();
  const bool clientDefines = state.range(0) != 0;
  double ociSeconds = 0, sqliteSeconds = 0;
  long rows = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    long a = fetchThroughOci(f, clientDefines);
    auto t1 = std::chrono::steady_clock::now();
    long b = readPlainSqlite(f);
    auto t2 = std::chrono::steady_clock::now();
    if (a != kRows || b != kRows) state.SkipWithError("row count differs");
    ociSeconds += std::chrono::duration<double>(t1 - t0).count();
    sqliteSeconds += std::chrono::duration<double>(t2 - t1).count();
    rows += a;
  }
  state.counters["oci_rows_per_s"] = benchmark::Counter(rows / ociSeconds);
  state.counters["sqlite_rows_per_s"] = benchmark::Counter(rows / sqliteSeconds);
  state.counters["speed_vs_sqlite"] = benchmark::Counter(sqliteSeconds / ociSeconds);
}
// Argument 1: defines as the client makes them; 0: typed defines.
BENCHMARK(BM_FetchVersusSqlite)->ArgName("client_defines")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
