// The whole stack against plain SQLite, each figure a ratio measured side by side in this run:
//   BM_FetchStack     200 000 rows x 6 columns (NUMBER, VARCHAR2, DATE) through the simulated
//                     server, the client library, TOracleQuery and TOracleDataSet's model against
//                     the same rows read from a plain SQLite file into buffers (time_vs_sqlite);
//                     heap bytes the model holds per row against the rows' own data (numbers 8
//                     bytes, text its length, dates 7): heap_vs_data, counted with mallinfo2.
//   BM_ScriptInserts  10 000 single-row INSERTs and a COMMIT through quillmark-script against
//                     the sqlite3 shell running the same in one transaction (time_vs_sqlite3).
//   BM_IndexedInsert  single-row INSERTs through the client library into tables with 0, 1 and 3
//                     indexes: microseconds an insert and per index, and the per-index cost
//                     against plain SQLite's (index_cost_vs_sqlite); the same for 3 unique
//                     indexes, and per index for an UPDATE of an indexed column and a DELETE
//                     (by ROWID, with their commit), beside plain SQLite's.
//   BM_LogonWide      logon plus one query on a database with QM_BENCH_TABLES (10 000) tables
//                     against a freshly seeded one (logon_vs_fresh), the same as a new process
//                     (quillmark-script running that query: process_logon_vs_fresh, where the
//                     file's schema is parsed anew), and CREATE TABLE at the end of the filling
//                     against its start (create_table_vs_first).
#include "OciLibrary.h"
#include "OracleDataSet.h"
#include "OracleQuery.h"
#include "OracleSession.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 200000;
constexpr int kScriptInserts = 10000;
constexpr int kIndexedInserts = 2000;
const char* kQuery = "select id, name, amount, created, code, note from bench6";

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

size_t heapBytes() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

fs::path benchDir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("stack-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}

std::string createDatabase(const std::string& name) {
  const std::string db = (benchDir() / name).string();
  const std::string cmd = std::string("'") + QM_ORACLESIM_TOOL + "' create '" + db + "' > /dev/null";
  if (std::system(cmd.c_str()) != 0) std::abort();
  return db;
}

// A session on DB as SCOTT; the simulator reads its file from ORACLESIM_DB at logon.
void logOn(TOracleSession& s, const std::string& db) {
  setenv("ORACLESIM_DB", db.c_str(), 1);
  s.setBusyCursor(false);
  s.setLogonUsername("scott/tiger");
  s.LogOn();
}

void run(TOracleSession& s, const QString& sql) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(sql);
  q.Execute();
}

void sqliteExec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", msg ? msg : "?");
    std::abort();
  }
}

// ---- fetch and memory -------------------------------------------------------------------

struct FetchFixture {
  std::string simDb, plainDb;
  TOracleSession session;
  double dataBytes = 0;  // the rows' own data, summed over the table

  FetchFixture() {
    simDb = createDatabase("fetch.db");
    plainDb = (benchDir() / "plain.db").string();
    logOn(session, simDb);
    run(session, "create table bench6 (id number(10), name varchar2(30), amount number(10,2), "
                 "created date, code char(4), note varchar2(60))");
    TOracleQuery ins;
    ins.setSession(&session);
    ins.setSQL("insert into bench6 values (:id, :name, :amount, sysdate - mod(:id, 1000) / 7, :code, :note)");
    ins.DeclareVariable("id", otInteger);
    ins.DeclareVariable("name", otString);
    ins.DeclareVariable("amount", otFloat);
    ins.DeclareVariable("code", otString);
    ins.DeclareVariable("note", otString);
    for (int i = 1; i <= 1000; ++i) {
      ins.SetVariable("id", i);
      ins.SetVariable("name", QString("Customer %1").arg(i, 6, 10, QChar('0')));
      ins.SetVariable("amount", i / 100.0);
      ins.SetVariable("code", QString("C%1").arg(i % 1000, 3, 10, QChar('0')));
      ins.SetVariable("note", QString("note for row %1 of the benchmark table").arg(i));
      ins.Execute();
    }
    for (int k = 1000; k < kRows; k *= 2)
      run(session, "insert into bench6 select id + " + QString::number(k) +
                       ", name, amount, created, code, note from bench6");
    run(session, "delete from bench6 where id > " + QString::number(kRows));
    session.Commit();
    copyToPlain();
  }
  ~FetchFixture() {
    try {
      session.LogOff();
    } catch (...) {
    }
  }

  // The same rows into a plain SQLite table (dates as their text), counting their data.
  void copyToPlain() {
    sqlite3* db = nullptr;
    sqlite3_open(plainDb.c_str(), &db);
    sqliteExec(db, "create table bench6 (id integer, name text, amount real, created text, code text, note text);"
                   "begin;");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into bench6 values (?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    TOracleQuery q;
    q.setSession(&session);
    q.setSQL("select id, name, amount, to_char(created, 'YYYY-MM-DD HH24:MI:SS'), code, note from bench6");
    for (q.Execute(); !q.Eof(); q.Next()) {
      const QByteArray name = q.Field(1).toString().toUtf8(), created = q.Field(3).toString().toUtf8(),
                       code = q.Field(4).toString().toUtf8(), note = q.Field(5).toString().toUtf8();
      sqlite3_bind_int64(st, 1, q.Field(0).toLongLong());
      sqlite3_bind_text(st, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, q.Field(2).toDouble());
      sqlite3_bind_text(st, 4, created.constData(), created.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, code.constData(), code.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 6, note.constData(), note.size(), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
      dataBytes += 8 + name.size() + 8 + 7 + code.size() + note.size();
    }
    sqlite3_finalize(st);
    sqliteExec(db, "commit;");
    sqlite3_close(db);
  }
};

std::unique_ptr<FetchFixture> fetchFixtureHolder;
FetchFixture& fetchFixture() {
  if (!fetchFixtureHolder) fetchFixtureHolder = std::make_unique<FetchFixture>();
  return *fetchFixtureHolder;
}

// Plain SQLite into row buffers of the same widths the client defines.
long readPlain(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
  struct Buf {
    double id, amount;
    char name[121], created[24], code[17], note[241];
  } buf;
  long rows = 0;
  double sum = 0;
  auto copy = [&](char* to, size_t size, int c) {
    const int n = std::min<int>(int(size) - 1, sqlite3_column_bytes(st, c));
    std::memcpy(to, sqlite3_column_text(st, c), size_t(n));
    to[n] = 0;
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    buf.id = sqlite3_column_double(st, 0);
    copy(buf.name, sizeof buf.name, 1);
    buf.amount = sqlite3_column_double(st, 2);
    copy(buf.created, sizeof buf.created, 3);
    copy(buf.code, sizeof buf.code, 4);
    copy(buf.note, sizeof buf.note, 5);
    sum += buf.id + buf.amount + buf.name[9] + buf.created[9] + buf.code[1] + buf.note[13];
    ++rows;
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

void BM_FetchStack(benchmark::State& state) {
  FetchFixture& f = fetchFixture();
  std::vector<double> stack, plain;
  double heapPerRow = 0;
  int rows = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (readPlain(f.plainDb) != kRows) state.SkipWithError("plain row count");
    plain.push_back(since(t0));
    {
      TOracleDataSet ds;
      ds.setSession(&f.session);
      ds.QueryAllRecords = false;
      ds.setSQL(kQuery);
      TOracleDataModel model(&ds);
      malloc_trim(0);
      const size_t before = heapBytes();
      t0 = Clock::now();
      ds.Open();
      while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
      stack.push_back(since(t0));
      rows = model.rowCount();
      heapPerRow = double(heapBytes() - before) / std::max(1, rows);
    }
    if (rows != kRows) state.SkipWithError("stack row count");
  }
  const double dataPerRow = f.dataBytes / kRows;
  state.counters["rows"] = rows;
  state.counters["stack_ms"] = median(stack) * 1000;
  state.counters["sqlite_ms"] = median(plain) * 1000;
  state.counters["time_vs_sqlite"] = median(stack) / median(plain);
  state.counters["heap_per_row"] = heapPerRow;
  state.counters["data_per_row"] = dataPerRow;
  state.counters["heap_vs_data"] = heapPerRow / dataPerRow;
}

// ---- script inserts ---------------------------------------------------------------------

void BM_ScriptInserts(benchmark::State& state) {
  const fs::path script = benchDir() / "inserts.sql", plainScript = benchDir() / "inserts-sqlite.sql";
  {
    std::ofstream a(script), b(plainScript);
    b << "create table ins (id integer, name text, amount real);\nbegin;\n";
    for (int i = 1; i <= kScriptInserts; ++i) {
      const std::string row = "insert into ins values (" + std::to_string(i) + ", 'name " + std::to_string(i) +
                              "', " + std::to_string(i % 1000) + ".25);\n";
      a << row;
      b << row;
    }
    a << "commit;\n";
    b << "commit;\n";
  }
  std::vector<double> ours, shell;
  int n = 0;
  for (auto _ : state) {
    const std::string simDb = createDatabase("script" + std::to_string(n) + ".db");
    const std::string plainDb = (benchDir() / ("script" + std::to_string(n) + "-plain.db")).string();
    ++n;
    {
      TOracleSession s;
      logOn(s, simDb);
      run(s, "create table ins (id number(10), name varchar2(30), amount number(10,2))");
      s.LogOff();
    }
    setenv("ORACLESIM_DB", simDb.c_str(), 1);
    const std::string cmdOurs = std::string("'") + QM_SCRIPT_TOOL + "' OCIDLL='" + QM_ORACLESIM_LIB +
                                "' scott/tiger '" + script.string() + "' --log-only-errors > /dev/null";
    const std::string cmdShell = "sqlite3 '" + plainDb + "' < '" + plainScript.string() + "' > /dev/null";
    auto t0 = Clock::now();
    if (std::system(cmdOurs.c_str()) != 0) state.SkipWithError("quillmark-script failed");
    ours.push_back(since(t0));
    t0 = Clock::now();
    if (std::system(cmdShell.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    shell.push_back(since(t0));
  }
  state.counters["script_ms"] = median(ours) * 1000;
  state.counters["sqlite3_ms"] = median(shell) * 1000;
  state.counters["time_vs_sqlite3"] = median(ours) / median(shell);
}

// ---- inserts against indexes ------------------------------------------------------------

void BM_IndexedInsert(benchmark::State& state) {
  const std::string simDb = createDatabase("indexed.db");
  TOracleSession s;
  logOn(s, simDb);
  // Tables with 0, 1 and 3 indexes, and one with 3 unique ones (each insert checks its keys).
  const QString names[4] = {"ix0", "ix1", "ix3", "ixu3"};
  const char* indexes[4][3] = {{}, {"id"}, {"id", "name", "code"}, {"id", "name", "code, id"}};
  const int counts[4] = {0, 1, 3, 3};
  sqlite3* plain = nullptr;
  sqlite3_open((benchDir() / "indexed-plain.db").string().c_str(), &plain);
  sqliteExec(plain, "pragma journal_mode=wal; pragma synchronous=normal;");
  for (int t = 0; t < 4; ++t) {
    run(s, "create table " + names[t] + " (id number(10), name varchar2(30), amount number(10,2), code varchar2(8))");
    sqliteExec(plain, "create table " + names[t].toStdString() + " (id integer, name text, amount real, code text)");
    const char* unique = t == 3 ? "unique " : "";
    for (int k = 0; k < counts[t]; ++k) {
      const QString ddl = QString("create %1index %2_%3 on %2 (%4)").arg(unique, names[t]).arg(k).arg(indexes[t][k]);
      run(s, ddl);
      sqliteExec(plain, ddl.toStdString());
    }
  }
  // Each statement over the rows of one pass, as single-row calls; updates and deletes go by
  // ROWID and are timed with their commit, as that is where their old index entries go.
  enum Phase { Insert, Update, Delete };
  double us[3][4] = {}, plainUs[3][4] = {};
  auto pass = [&](Phase ph, int t, int base) {
    const QString sql = ph == Insert ? "insert into " + names[t] + " values (:id, :name, :amount, :code)"
                        : ph == Update ? "update " + names[t] + " set name = :name where rowid = :r"
                                       : "delete from " + names[t] + " where rowid = :r";
    std::vector<QString> rowids;
    if (ph != Insert) {
      TOracleQuery q;
      q.setSession(&s);
      q.setSQL("select rowid from " + names[t] + " where id >= :b order by id");
      q.DeclareVariable("b", otInteger);
      q.SetVariable("b", base);
      for (q.Execute(); !q.Eof(); q.Next()) rowids.push_back(q.FieldAsString(0));
    }
    TOracleQuery q;
    q.setSession(&s);
    q.setSQL(sql);
    if (ph == Insert) {
      q.DeclareVariable("id", otInteger);
      q.DeclareVariable("amount", otFloat);
      q.DeclareVariable("code", otString);
    }
    if (ph != Delete) q.DeclareVariable("name", otString);
    if (ph != Insert) q.DeclareVariable("r", otRowid);
    auto t0 = Clock::now();
    for (int i = base; i < base + kIndexedInserts; ++i) {
      if (ph == Insert) {
        q.SetVariable("id", i);
        q.SetVariable("amount", i / 4.0);
        q.SetVariable("code", QString("K%1").arg(i % 977));
      }
      if (ph != Delete) q.SetVariable("name", QString(ph == Insert ? "name %1" : "renamed %1").arg(i));
      if (ph != Insert) q.SetVariable("r", rowids[size_t(i - base)]);
      q.Execute();
    }
    if (ph != Insert) s.Commit();
    us[ph][t] += since(t0) * 1e6 / kIndexedInserts;
    if (ph == Insert) s.Commit();
    // The same on plain SQLite, each statement its own transaction as the simulator's calls are.
    const std::string table = names[t].toStdString();
    const std::string text = ph == Insert ? "insert into " + table + " values (?, ?, ?, ?)"
                             : ph == Update ? "update " + table + " set name = ?2 where id = ?1"
                                            : "delete from " + table + " where id = ?1";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(plain, text.c_str(), -1, &st, nullptr);
    t0 = Clock::now();
    for (int i = base; i < base + kIndexedInserts; ++i) {
      const std::string name = (ph == Insert ? "name " : "renamed ") + std::to_string(i),
                        code = "K" + std::to_string(i % 977);
      sqlite3_bind_int64(st, 1, i);
      if (ph != Delete) sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      if (ph == Insert) {
        sqlite3_bind_double(st, 3, i / 4.0);
        sqlite3_bind_text(st, 4, code.c_str(), -1, SQLITE_TRANSIENT);
      }
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    plainUs[ph][t] += since(t0) * 1e6 / kIndexedInserts;
    sqlite3_finalize(st);
  };
  // Plain SQLite finds the rows to change by id: an index on id for all but the bare table.
  sqliteExec(plain, "create index ix0_id on ix0 (id)");
  int base = 0;
  for (auto _ : state) {
    for (int ph = Insert; ph <= Delete; ++ph)
      for (int t = 0; t < 4; ++t) pass(Phase(ph), t, base);
    base += kIndexedInserts;
  }
  const double it = double(state.iterations());
  for (auto& row : us)
    for (double& v : row) v /= it;
  for (auto& row : plainUs)
    for (double& v : row) v /= it;
  auto perIndex = [](const double* v, int t) { return (v[t] - v[0]) / 3; };
  const double perIx = perIndex(us[Insert], 2), plainPerIx = perIndex(plainUs[Insert], 2);
  state.counters["us_0_indexes"] = us[Insert][0];
  state.counters["us_1_index"] = us[Insert][1];
  state.counters["us_3_indexes"] = us[Insert][2];
  state.counters["us_per_index"] = perIx;
  state.counters["sqlite_us_per_index"] = plainPerIx;
  state.counters["index_cost_vs_sqlite"] = plainPerIx > 0 ? perIx / plainPerIx : 0;
  state.counters["us_per_unique_index"] = perIndex(us[Insert], 3);
  state.counters["sqlite_us_per_unique_index"] = perIndex(plainUs[Insert], 3);
  state.counters["update_us_per_index"] = perIndex(us[Update], 2);
  state.counters["sqlite_update_us_per_index"] = perIndex(plainUs[Update], 2);
  state.counters["delete_us_per_index"] = perIndex(us[Delete], 2);
  state.counters["sqlite_delete_us_per_index"] = perIndex(plainUs[Delete], 2);
  s.LogOff();
  sqlite3_close(plain);
}

// ---- logon on a wide schema -------------------------------------------------------------

double logonAndQuery(const std::string& db) {
  const auto t0 = Clock::now();
  TOracleSession s;
  logOn(s, db);
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL("select ename from emp where empno = 7839");
  q.Execute();
  benchmark::DoNotOptimize(q.Field(0));
  const double t = since(t0);
  s.LogOff();
  return t;
}

void BM_LogonWide(benchmark::State& state) {
  const char* env = std::getenv("QM_BENCH_TABLES");
  const int tables = env ? std::max(200, std::atoi(env)) : 10000;
  const std::string fresh = createDatabase("fresh.db"), wide = createDatabase("wide.db");
  std::vector<double> firstCreates, lastCreates;
  {
    // Room for every table and its primary key.
    TOracleSession dba;
    setenv("ORACLESIM_DB", wide.c_str(), 1);
    dba.setBusyCursor(false);
    dba.setLogonUsername("system/manager");
    dba.LogOn();
    run(dba, QString("alter tablespace users add datafile 'wide_users02.dbf' size %1M autoextend on").arg(tables / 10 + 10));
    dba.LogOff();
  }
  {
    TOracleSession s;
    logOn(s, wide);
    for (int i = 0; i < tables; ++i) {
      const auto t0 = Clock::now();
      run(s, QString("create table w%1 (id number(10) primary key, name varchar2(30))").arg(i));
      const double t = since(t0);
      if (i < 100) firstCreates.push_back(t);
      if (i >= tables - 100) lastCreates.push_back(t);
    }
    s.LogOff();
  }
  std::vector<double> freshTimes, wideTimes;
  for (auto _ : state) {
    freshTimes.push_back(logonAndQuery(fresh));
    wideTimes.push_back(logonAndQuery(wide));
  }
  state.counters["tables"] = tables;
  state.counters["fresh_ms"] = median(freshTimes) * 1000;
  state.counters["wide_ms"] = median(wideTimes) * 1000;
  state.counters["logon_vs_fresh"] = median(wideTimes) / median(freshTimes);
  // The same query from a new process each time.
  const fs::path script = benchDir() / "logon-query.sql";
  std::ofstream(script) << "select ename from emp where empno = 7839;\n";
  auto processRun = [&](const std::string& db) {
    setenv("ORACLESIM_DB", db.c_str(), 1);
    const std::string cmd = std::string("'") + QM_SCRIPT_TOOL + "' OCIDLL='" + QM_ORACLESIM_LIB +
                            "' scott/tiger '" + script.string() + "' --log-only-errors > /dev/null";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("quillmark-script failed");
    return since(t0);
  };
  std::vector<double> freshProcess, wideProcess;
  for (int i = 0; i < 5; ++i) {
    freshProcess.push_back(processRun(fresh));
    wideProcess.push_back(processRun(wide));
  }
  state.counters["process_fresh_ms"] = median(freshProcess) * 1000;
  state.counters["process_wide_ms"] = median(wideProcess) * 1000;
  state.counters["process_logon_vs_fresh"] = median(wideProcess) / median(freshProcess);
  state.counters["create_first_ms"] = median(firstCreates) * 1000;
  state.counters["create_last_ms"] = median(lastCreates) * 1000;
  state.counters["create_table_vs_first"] = median(lastCreates) / median(firstCreates);
}

}  // namespace

BENCHMARK(BM_FetchStack)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptInserts)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedInsert)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogonWide)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  OciLibrary::setLibraryPath(QM_ORACLESIM_LIB);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fetchFixtureHolder.reset();
  std::error_code ec;
  fs::remove_all(benchDir(), ec);
  return 0;
}
