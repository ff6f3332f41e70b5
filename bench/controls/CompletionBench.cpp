// The completion list of the SQL editor on a schema of 5 000 tables (QM_BENCH_SCALE=0.1 makes
// a tenth of it), measured alternately in one process:
//   - the cached look-up alone: the owner's names from the cache, matched and cased for the list,
//   - the list shown: the context read at the caret, the same look-up, and the list built and
//     shown by the editor (at most 1.5 times the look-up).
// The first look-up of a session is reported as well: how many dictionary reads two requests
// made, whether any ran on the GUI thread, and how long the GUI thread spent asking.
//
//   QT_QPA_PLATFORM=offscreen bench_controls_completion
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <memory>

#include "SimDb.h"
#include "WindowTest.h"
#include "controls/DictionaryCache.h"
#include "controls/SqlCompletion.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct World {
  std::unique_ptr<qmtest::SimDb> db;
  std::unique_ptr<TOracleSession> session;
  std::unique_ptr<qm::SqlEditor> editor;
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

void buildSchema(World& w) {
  const double scale = qEnvironmentVariableIsSet("QM_BENCH_SCALE") ? qgetenv("QM_BENCH_SCALE").toDouble() : 1.0;
  w.tables = qMax(50, int(5000 * scale));
  TOracleSession* s = w.session.get();
  exec(s, "create tablespace bench_ts datafile '/u02/oradata/SIMDB/bench01.dbf' size 4000M");
  exec(s, "create user bench identified by bench default tablespace bench_ts temporary tablespace temp "
          "quota unlimited on bench_ts");
  exec(s, "grant connect, resource to bench");
  for (int i = 1; i <= w.tables; ++i)
    exec(s, "create table bench.t" + QString::number(i).rightJustified(4, '0') +
                " (a number, b number) storage (initial 8k next 8k)");
}

bool waitFor(const std::function<bool()>& cond, int ms = 600000) {
  const auto t0 = Clock::now();
  while (!cond()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (seconds(t0) * 1000 > ms) return false;
  }
  return true;
}

void BM_FirstLookUp(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto cache = qm::DictionaryCache::of(w.session.get());
    const int before = cache->reads();
    int answers = 0;
    QObject context;
    const auto t0 = Clock::now();
    cache->fetch(qm::DictionaryCache::Objects, "BENCH", QString(), &context, [&](const QStringList&) { ++answers; });
    cache->fetch(qm::DictionaryCache::Objects, "BENCH", QString(), &context, [&](const QStringList&) { ++answers; });
    const double asking = seconds(t0);
    if (!waitFor([&] { return answers == 2; })) state.SkipWithError("no answer");
    const double whole = seconds(t0);
    state.counters["reads"] = cache->reads() - before;  // the dictionary read, once for both
    state.counters["read_on_gui_thread"] = cache->readOnGuiThread() ? 1 : 0;
    state.counters["gui_share"] = asking / whole;  // the GUI thread's part of the first look-up
    state.counters["first_ms"] = whole * 1000;
  }
}

void BM_ListAgainstCachedLookUp(benchmark::State& state) {
  World& w = world();
  qm::SqlEditor& ed = *w.editor;
  auto cache = qm::DictionaryCache::of(w.session.get());
  QStringList names;
  if (!cache->lookup(qm::DictionaryCache::Objects, "BENCH", QString(), names)) {
    state.SkipWithError("not cached");
    return;
  }
  ed.setText("select *\n  from bench.");
  ed.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  double lookUp = 0, list = 0;
  int shown = 0;
  QObject::connect(&ed, &qm::SqlEditor::completionShown, [&](const QStringList& l) { shown = l.size(); });
  for (auto _ : state) {
    {
      const auto t0 = Clock::now();
      QStringList got;
      cache->lookup(qm::DictionaryCache::Objects, "BENCH", QString(), got);
      benchmark::DoNotOptimize(qm::completion::candidates(got, QString(), "bench"));
      lookUp += seconds(t0);
    }
    {
      ed.SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
      shown = 0;
      const auto t0 = Clock::now();
      ed.completeNow();
      list += seconds(t0);
      if (shown != w.tables) state.SkipWithError("list not shown in full");
    }
  }
  state.counters["entries"] = shown;
  state.counters["list_vs_lookup"] = list / lookUp;
  state.counters["lookup_ms"] = lookUp * 1000 / state.iterations();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!qmtest::SimDb::available()) {
    fprintf(stderr, "the simulated client library is not built\n");
    return 1;
  }
  World& w = world();
  w.db = std::make_unique<qmtest::SimDb>();
  OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  w.session = std::make_unique<TOracleSession>();
  w.session->setBusyCursor(false);
  w.session->setLogonUsername("system");
  w.session->setLogonPassword("manager");
  w.session->LogOn();
  buildSchema(w);
  w.editor = std::make_unique<qm::SqlEditor>();
  TOracleSession* s = w.session.get();
  w.editor->setCompletionSession([s] { return s; });
  w.editor->resize(800, 500);
  w.editor->show();
  benchmark::RegisterBenchmark("FirstLookUp", BM_FirstLookUp)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ListAgainstCachedLookUp", BM_ListAgainstCachedLookUp)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  w.editor.reset();
  w.session.reset();
  w.db.reset();
  return 0;
}
