// A 20 000-line package body loaded into the editor against fetching its source rows alone,
// measured alternately in one process; then a keystroke in the loaded editor against one in a
// ten-line text, to show that styling a large text does not hold up typing.
//
//   QT_QPA_PLATFORM=offscreen bench_storedcode_editor
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <memory>

#include "FakeFrame.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleQuery.h"
#include "storedcode/UnitPackageBodyMdi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 20000;

qmtest::FakeFrame& frame() {
  static std::unique_ptr<qmtest::FakeFrame> f = std::make_unique<qmtest::FakeFrame>();
  return *f;
}

// A package of KLINES body lines: procedures of ordinary statements and comments.
void makeBigPackage(TOracleSession& s) {
  qmtest::FakeFrame::exec(s, "create or replace package big is procedure p0; end big;");
  QString body = "create or replace package body big is\n";
  int line = 2, n = 0;
  while (line < kLines - 1) {
    body += QStringLiteral("  procedure p%1 is\n    v number := 0;\n  begin\n").arg(n++);
    line += 3;
    for (int i = 0; i < 40 && line < kLines - 3; ++i, ++line)
      body += i % 4 == 0 ? QStringLiteral("    -- step %1 of the running total\n").arg(i)
                         : QStringLiteral("    v := v + %1; -- 'literal %1'\n").arg(i);
    body += "  end;\n";
    ++line;
  }
  body += "end big;";
  qmtest::FakeFrame::exec(s, body);
}

double fetchRows(TOracleSession& s) {
  const auto t0 = Clock::now();
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(qm::storedcode::ProgramEditor::SqlProcBody("PACKAGE BODY"));
  q.DeclareVariable("StrProc", otString);
  q.DeclareVariable("StrUsuario", otString);
  q.SetVariable("StrProc", "BIG");
  q.SetVariable("StrUsuario", "SCOTT");
  q.ReadBuffer = 500;
  q.Execute();
  int rows = 0;
  while (!q.Eof()) {
    benchmark::DoNotOptimize(q.FieldAsString(3));
    ++rows;
    q.Next();
  }
  if (rows < kLines - 5) throw std::runtime_error("the package body was not stored");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double loadEditor(TFrmPackageBodyMdi& w) {
  const auto t0 = Clock::now();
  w.OpenObject("SCOTT", "BIG", "PACKAGE BODY");
  while (w.Editor->Loading()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();  // the editor paints its first page
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_LoadPackageBody(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  TFrmPackageBodyMdi w;
  w.resize(1000, 700);
  w.show();
  double fetch = 0, load = 0;
  for (auto _ : state) {
    const double f = fetchRows(frame().session);
    const double l = loadEditor(w);
    fetch += f;
    load += l;
    state.SetIterationTime(l);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fetch_ms"] = 1000 * fetch / n;
  state.counters["load_ms"] = 1000 * load / n;
  state.counters["load_vs_fetch"] = load / fetch;
  state.counters["lines"] = w.Editor->MemoProc->lines().size();
}
BENCHMARK(BM_LoadPackageBody)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke with its repaint (which styles what is shown), at the top of TEXT.
double keystroke(qm::SqlEditor& e) {
  e.setCaret(5, 4);
  const auto t0 = Clock::now();
  QTest::keyClick(&e, Qt::Key_X);
  e.repaint();
  QApplication::processEvents();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_TypingInALargeText(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  TFrmPackageBodyMdi big;
  big.resize(1000, 700);
  big.show();
  loadEditor(big);
  qm::SqlEditor small;
  frame().LoadKey(&small);
  small.resize(1000, 600);
  small.show();
  small.setLines(big.Editor->MemoProc->lines().mid(0, 10));
  QApplication::processEvents();
  double inBig = 0, inSmall = 0;
  for (auto _ : state) {
    const double b = keystroke(*big.Editor->MemoProc);
    const double s = keystroke(small);
    inBig += b;
    inSmall += s;
    state.SetIterationTime(b);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["large_key_ms"] = 1000 * inBig / n;
  state.counters["small_key_ms"] = 1000 * inSmall / n;
  state.counters["large_vs_small"] = inBig / inSmall;
}
BENCHMARK(BM_TypingInALargeText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  if (qmtest::SimDb::available()) makeBigPackage(frame().session);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
