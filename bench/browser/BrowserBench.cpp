// The browser's reads against the same dictionary queries run alone through TOracleQuery,
// measured alternately in one process on a schema of 5 000 tables, 15 000 indexes and 2 000
// triggers (QM_BENCH_SCALE=0.1 makes a tenth of it for a quick look):
//   - expanding the schema's node under TABLE (at most 1.5 times its query),
//   - the create-table and foreign-key texts of a 300-column table with 40 keys (at most 2 times),
//   - the object finder's first rows over every schema (at most 1.5 times).
//
//   QT_QPA_PLATFORM=offscreen bench_browser
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <memory>

#include "SimDb.h"
#include "WindowTest.h"
#include "browser/UnitBrowserTree.h"
#include "browser/UnitDmBrowser.h"
#include "browser/UnitObjStr.h"
#include "browser/UnitObjectFind.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct World {
  std::unique_ptr<qmtest::SimDb> db;
  std::unique_ptr<TOracleSession> session;
  std::unique_ptr<qmtest::TestFrame> frame;
  std::unique_ptr<qm::TDmBrowser> dm;
  int tables = 0;
};

World& world() {
  static World w;
  return w;
}

void exec(TOracleSession* s, const QString& sql) {
  TOracleQuery q;
  q.setSession(s);
  q.setSQL(sql);
  q.Execute();
}

QString name(const char* prefix, int i) { return QString::fromLatin1(prefix) + QString::number(i).rightJustified(4, '0'); }

void buildSchema(World& w) {
  const double scale = qEnvironmentVariableIsSet("QM_BENCH_SCALE") ? qgetenv("QM_BENCH_SCALE").toDouble() : 1.0;
  w.tables = qMax(50, int(5000 * scale));
  const int triggers = qMax(10, int(2000 * scale));
  TOracleSession* s = w.session.get();
  exec(s, "create tablespace bench_ts datafile '/u02/oradata/SIMDB/bench01.dbf' size 4000M");
  exec(s, "create user bench identified by bench default tablespace bench_ts temporary tablespace temp "
          "quota unlimited on bench_ts");
  exec(s, "grant connect, resource to bench");
  for (int i = 1; i <= w.tables; ++i) {
    const QString t = "bench." + name("T", i);
    exec(s, "create table " + t + " (a number, b number, c number) storage (initial 8k next 8k)");
    for (const char* c : {"A", "B", "C"})
      exec(s, "create index " + t + "_I" + c + " on " + t + " (" + c + ") storage (initial 8k next 8k)");
    if (i <= triggers)
      exec(s, "create trigger bench." + name("TR", i) + " before insert on " + t + " for each row begin null; end;");
  }
  // The wide table: 300 columns, 40 foreign keys on the primary keys of 40 small tables.
  QStringList cols;
  for (int c = 1; c <= 300; ++c) cols << "c" + QString::number(c) + " number(10)";
  exec(s, "create table bench.wide (" + cols.join(", ") + ")");
  for (int k = 1; k <= 40; ++k) {
    exec(s, "create table bench." + name("P", k) + " (id number constraint " + name("PK_P", k) + " primary key)");
    exec(s, "alter table bench.wide add constraint " + name("FK_W", k) + " foreign key (c" + QString::number(k) +
                ") references bench." + name("P", k));
  }
}

// The rows of a statement through TOracleQuery alone: ROWS of them (all when -1), reading FIELDS.
double queryAlone(TOracleSession* s, const QString& text, const QList<QPair<QString, QString>>& binds, int rows,
                  int fields) {
  const auto t0 = Clock::now();
  TOracleQuery q;
  q.setSession(s);
  q.setSQL(text);
  for (const auto& b : binds) {
    q.DeclareVariable(b.first, otString);
    q.SetVariable(b.first, b.second);
  }
  q.Execute();
  int n = 0;
  while (!q.Eof() && (rows < 0 || n < rows)) {
    for (int f = 0; f < fields; ++f) benchmark::DoNotOptimize(q.FieldAsString(f));
    ++n;
    q.Next();
  }
  return seconds(t0);
}

QTreeWidgetItem* childOf(QTreeWidgetItem* n, const QString& text) {
  for (int i = 0; i < n->childCount(); ++i)
    if (n->child(i)->text(0) == text) return n->child(i);
  return nullptr;
}

void BM_ExpandTableBranch(benchmark::State& state) {
  World& w = world();
  qm::TBrowserTree tree;
  QTreeWidgetItem* table = nullptr;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    if (tree.topLevelItem(i)->text(0) == QLatin1String("TABLE")) table = tree.topLevelItem(i);
  tree.setCurrentItem(table);
  tree.ExpandSelectedNode();
  QTreeWidgetItem* bench = childOf(table, "BENCH");
  if (!bench) {
    state.SkipWithError("no BENCH owner");
    return;
  }
  const QString text = w.dm->QryObject->SQL().join('\n');
  double query = 0, expand = 0, set = 0;
  for (auto _ : state) {
    query += queryAlone(w.session.get(), text, {{"object_type", "TABLE"}, {"owner", "BENCH"}}, -1, 2);
    {
      // The result set alone, without the nodes.
      const auto t1 = Clock::now();
      TOracleDataSet* ds = w.dm->QryObject;
      ds->Close();
      ds->ClearVariables();
      ds->SetVariable("object_type", "TABLE");
      ds->SetVariable("owner", "BENCH");
      ds->Open();
      for (ds->First(); !ds->Eof(); ds->Next()) benchmark::DoNotOptimize(ds->Fields(0).AsString());
      ds->Close();
      set += seconds(t1);
    }
    const auto t0 = Clock::now();
    tree.setCurrentItem(bench);
    tree.ExpandSelectedNode();
    const double e = seconds(t0);
    expand += e;
    state.SetIterationTime(e);
  }
  const double n = state.iterations();
  state.counters["items"] = bench->childCount();
  state.counters["query_ms"] = 1000 * query / n;
  state.counters["expand_ms"] = 1000 * expand / n;
  state.counters["expand_vs_query"] = expand / query;
  state.counters["resultset_vs_query"] = set / query;
}
BENCHMARK(BM_ExpandTableBranch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WideTableDdl(benchmark::State& state) {
  World& w = world();
  TOracleSession* s = w.session.get();
  double alone = 0, ddl = 0;
  int lines = 0;
  for (auto _ : state) {
    // The same reads the texts make, with nothing built from them.
    auto t0 = Clock::now();
    queryAlone(s, qm::SqlCreateTableColumns.join('\n'), {{"owner", "BENCH"}, {"table_name", "WIDE"}}, -1, 5);
    {
      TOracleQuery keys;
      keys.setSession(s);
      keys.setSQL("select owner, constraint_name, table_name, r_owner, r_constraint_name, delete_rule from "
                  "dba_constraints where owner = :owner and table_name = :table_name and constraint_type = 'R'");
      keys.DeclareVariable("owner", otString);
      keys.DeclareVariable("table_name", otString);
      keys.SetVariable("owner", "BENCH");
      keys.SetVariable("table_name", "WIDE");
      keys.Execute();
      QList<QStringList> rows;
      for (; !keys.Eof(); keys.Next())
        rows << QStringList{keys.FieldAsString(1), keys.FieldAsString(3), keys.FieldAsString(4)};
      for (const QStringList& r : rows) {
        const QString cols = "select column_name, position from dba_cons_columns where owner = :owner and "
                             "constraint_name = :constraint_name order by position";
        queryAlone(s, cols, {{"owner", "BENCH"}, {"constraint_name", r[0]}}, -1, 1);
        queryAlone(s, cols, {{"owner", r[1]}, {"constraint_name", r[2]}}, -1, 1);
        queryAlone(s, "select owner, table_name from dba_constraints where owner = :owner and constraint_name = :constraint_name",
                   {{"owner", r[1]}, {"constraint_name", r[2]}}, 1, 2);
      }
    }
    alone += seconds(t0);
    t0 = Clock::now();
    TOracleDataSet ds;
    ds.setSession(s);
    QStringList text = qm::BuildCreateTableScript(&ds, "BENCH", "WIDE");
    text << qm::BuildForeignKeyScript(s, "BENCH", "WIDE", QString());
    const double d = seconds(t0);
    ddl += d;
    lines = text.size();
    state.SetIterationTime(d);
  }
  const double n = state.iterations();
  state.counters["lines"] = lines;
  state.counters["queries_ms"] = 1000 * alone / n;
  state.counters["ddl_ms"] = 1000 * ddl / n;
  state.counters["ddl_vs_queries"] = ddl / alone;
}
BENCHMARK(BM_WideTableDdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FinderFirstRows(benchmark::State& state) {
  World& w = world();
  qm::TFrmObjectFind finder;
  const QString text = finder.QryFindObject->SQL().join('\n');
  double query = 0, find = 0;
  for (auto _ : state) {
    query += queryAlone(w.session.get(), text, {{"object_name", "T%"}}, 25, 4);
    const auto t0 = Clock::now();
    finder.ObjectName->setText("t");
    finder.BtnFindObjectClick();
    benchmark::DoNotOptimize(finder.QryFindObject->RecordCount());
    const double f = seconds(t0);
    find += f;
    state.SetIterationTime(f);
  }
  const double n = state.iterations();
  state.counters["rows_read"] = finder.QryFindObject->RecordCount();
  state.counters["query_ms"] = 1000 * query / n;
  state.counters["find_ms"] = 1000 * find / n;
  state.counters["find_vs_query"] = find / query;
}
BENCHMARK(BM_FinderFirstRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  if (!qmtest::SimDb::available()) {
    fprintf(stderr, "the simulated server is not built\n");
    return 1;
  }
  World& w = world();
  OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  w.db = std::make_unique<qmtest::SimDb>();
  w.session = std::make_unique<TOracleSession>();
  w.session->setLogonUsername("SYSTEM");
  w.session->setLogonPassword("MANAGER");
  w.session->setLogonDatabase(QString::fromStdString(w.db->alias()));
  w.session->LogOn();
  const auto t0 = Clock::now();
  buildSchema(w);
  fprintf(stderr, "schema of %d tables made in %.1f s\n", w.tables, seconds(t0));
  w.frame = std::make_unique<qmtest::TestFrame>(w.session.get());
  w.dm = std::make_unique<qm::TDmBrowser>(w.session.get());
  w.dm->SwitchToDbaViews(w.frame->DbaViews());
  w.frame->modules["TDmBrowser"] = w.dm.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  w.dm.reset();
  w.frame.reset();
  w.session->LogOff();
  return 0;
}
