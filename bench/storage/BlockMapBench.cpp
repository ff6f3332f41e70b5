// The block map of a tablespace of 100 000 extents (one object's, with a one-block hole after
// each: as many free extents), made here: drawing the map with the object's extents (reading
// the total, the datafiles, the free space and the extents, laying out the cells and painting
// what shows) against fetching the extents and the free space alone, measured alternately in
// one process. Then repaints after scrolling and zooming: how many statements they run (none)
// and how many of the map's rows they paint.
//
//   QT_QPA_PLATFORM=offscreen bench_storage_blockmap
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <chrono>
#include <memory>
#include <string>

#include "SimDb.h"
#include "WindowTest.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "storage/UnitGridts.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kExtents = 100000;

struct Bench {
  std::unique_ptr<qmtest::SimDb> db;
  std::unique_ptr<TOracleSession> session;
  std::unique_ptr<qmtest::TestFrame> frame;
};

void exec(TOracleSession* s, const QString& sql) {
  TOracleQuery q;
  q.setSession(s);
  q.setSQL(sql);
  q.Execute();
}

Bench& bench() {
  static std::unique_ptr<Bench> b;
  if (b) return *b;
  b = std::make_unique<Bench>();
  OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  b->db = std::make_unique<qmtest::SimDb>();
  b->session = std::make_unique<TOracleSession>();
  b->session->setLogonUsername("SYSTEM");
  b->session->setLogonPassword("MANAGER");
  b->session->setLogonDatabase(QString::fromStdString(b->db->alias()));
  b->session->LogOn();
  // 2 blocks per extent and hole, plus the header: 1 600 MB of 8 KB blocks is enough.
  exec(b->session.get(), "create tablespace BENCH datafile '/u02/oradata/SIMDB/bench01.dbf' size 1600M");
  exec(b->session.get(), "create table system.bench_map (n number) tablespace bench "
                         "storage (initial 8K next 8K minextents 1 maxextents unlimited pctincrease 0)");
  // The extents are written straight into the simulator's storage: one block each from block
  // 2, a free block after each.
  sqlite3* c = nullptr;
  sqlite3_open(b->db->path().c_str(), &c);
  const std::string fill =
      "BEGIN;"
      "DELETE FROM OSIM_EXTENT WHERE SEG = (SELECT SEG FROM OSIM_SEGMENT WHERE NAME = 'BENCH_MAP');"
      "WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n + 1 < " + std::to_string(kExtents) + ") "
      "INSERT INTO OSIM_EXTENT(SEG, EXTNO, FILE_ID, BLOCK_ID, BLOCKS) "
      "SELECT (SELECT SEG FROM OSIM_SEGMENT WHERE NAME = 'BENCH_MAP'), n, "
      "(SELECT FILE_ID FROM OSIM_DATAFILE WHERE TS = 'BENCH'), 2 + 2 * n, 1 FROM k;"
      "COMMIT;";
  char* error = nullptr;
  if (sqlite3_exec(c, fill.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "fill: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
  sqlite3_close(c);
  b->frame = std::make_unique<qmtest::TestFrame>(b->session.get());
  return *b;
}

// The two statements of the map whose rows grow with the fragmentation, fetched to the end.
double fetchAlone(TOracleSession* s) {
  const auto t0 = Clock::now();
  long rows = 0;
  TOracleQuery free;
  free.setSession(s);
  free.setSQL(TFrmGridTs::SqlTsFree);
  free.ReadBuffer = 500;
  free.DeclareVariable("TABLESPACE_NAME", otString);
  free.SetVariable("TABLESPACE_NAME", "BENCH");
  free.Execute();
  for (; !free.Eof(); free.Next(), ++rows) benchmark::DoNotOptimize(free.FieldAsInteger(2));
  TOracleQuery ext;
  ext.setSession(s);
  ext.setSQL(TFrmGridTs::SqlExtents);
  ext.ReadBuffer = 500;
  for (const char* v : {"OWNER", "SEGMENT_NAME", "SEGMENT_TYPE", "TABLESPACE_NAME"}) ext.DeclareVariable(v, otString);
  ext.SetVariable("OWNER", "SYSTEM");
  ext.SetVariable("SEGMENT_NAME", "BENCH_MAP");
  ext.SetVariable("SEGMENT_TYPE", "TABLE");
  ext.SetVariable("TABLESPACE_NAME", "BENCH");
  ext.Execute();
  for (; !ext.Eof(); ext.Next(), ++rows) benchmark::DoNotOptimize(ext.FieldAsInteger(6));
  if (rows < 2 * kExtents) fprintf(stderr, "only %ld rows\n", rows);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double drawMap(TFrmGridTs& w) {
  const auto t0 = Clock::now();
  w.BtnExtentsClick();
  w.GridTs->viewport()->repaint();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void prepare(TFrmGridTs& w, const char* scale) {
  w.resize(1000, 600);
  w.show();
  w.CbTableSpace->setEditText("BENCH");
  w.CbUser->setEditText("SYSTEM");
  w.CbType->setEditText("TABLE");
  w.CbExtent->setEditText("BENCH_MAP");
  w.EditScale->setText(scale);
  QApplication::processEvents();
}

void BM_MapAgainstFetch(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  Bench& b = bench();
  TFrmGridTs w;
  prepare(w, state.range(0) == 1 ? "1" : "10");
  double fetch = 0, map = 0;
  for (auto _ : state) {
    const double f = fetchAlone(b.session.get());
    const double m = drawMap(w);
    fetch += f;
    map += m;
    state.SetIterationTime(m);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fetch_ms"] = 1000 * fetch / n;
  state.counters["map_ms"] = 1000 * map / n;
  state.counters["map_vs_fetch"] = map / fetch;
  state.counters["cells"] = w.Map.cellCount();
  state.counters["extent_cells"] = w.Map.count(qm::storage::BlockMapLayout::Extent);
  state.counters["free_cells"] = w.Map.count(qm::storage::BlockMapLayout::Free);
}
BENCHMARK(BM_MapAgainstFetch)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepaintAfterScrollAndZoom(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  bench();
  TFrmGridTs w;
  prepare(w, "1");
  w.BtnExtentsClick();
  long statements = 0;
  for (TOracleQuery* q : w.findChildren<TOracleQuery*>())
    QObject::connect(q, &TOracleQuery::BeforeQuery, q, [&statements] { ++statements; });
  qm::storage::BlockMapView* view = w.GridTs;
  QScrollBar* bar = view->verticalScrollBar();
  long paintedRows = 0, paints = 0;
  int zoom = 1;
  for (auto _ : state) {
    zoom = zoom % 4 + 1;
    w.EditZoom->setValue(zoom);
    bar->setValue(int((paints * 7919L) % (bar->maximum() + 1)));
    view->viewport()->repaint();
    paintedRows += view->paintedLastRow() - view->paintedFirstRow() + 1;
    ++paints;
  }
  state.counters["statements_run"] = double(statements);
  state.counters["map_rows"] = w.Map.rowCount();
  state.counters["rows_painted_per_paint"] = double(paintedRows) / double(std::max(1L, paints));
}
BENCHMARK(BM_RepaintAfterScrollAndZoom)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
