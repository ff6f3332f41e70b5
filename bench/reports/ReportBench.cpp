// A grid report of 10 000 rows (about 200 pages): fetching its rows into the result set, then
// opening the report's preview (laid out, the first screen drawn; further pages are drawn as
// they come into sight), drawing every page once as a preview that records all pages does
// (Qt's own print preview), and writing the whole report as PDF (the file committed to disk
// included), measured alternately in one process. The ratios of the medians against the fetch
// are the figures.
//
//   QT_QPA_PLATFORM=offscreen bench_reports
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "FakeFrame.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPreview.h"
#include "reports/UnitRepGrid.h"

namespace {

using Clock = std::chrono::steady_clock;

qmtest::FakeFrame& frame() {
  static std::unique_ptr<qmtest::FakeFrame> f = std::make_unique<qmtest::FakeFrame>();
  return *f;
}

QString reportQuery(long rows) {
  return "select n, 'row number ' || n label, mod(n, 97) remainder, n * 3 triple from (" +
         qmtest::FakeFrame::numbersQuery(rows, 4) + ")";
}

long residentKb() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The machine is shared: medians, not means, of the runs.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_GridReport(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  const QString text = reportQuery(state.range(0));
  QTemporaryDir dir;
  std::vector<double> fetch, preview, allPages, pdf, scroll;
  int pages = 0, painted = 0;
  long previewKb = 0;
  for (auto _ : state) {
    TOracleDataSet ds;
    ds.setSession(&frame().session);
    ds.setSQL(text);
    ds.ReadOnly = true;
    ds.QueryAllRecords = false;
    auto t0 = Clock::now();
    ds.Open();
    ds.FetchAll();
    const double f = seconds(t0);
    fetch.push_back(f);

    qm::DataGrid grid;
    grid.setDataSet(&ds);
    for (int c = 0; c < ds.FieldCount(); ++c) grid.setColumnWidth(c, 140);
    qm::TFrmRepGrid w;
    w.SetGrid(&grid, QStringLiteral("Numbers"));
    w.BuildReport();

    const long before = residentKb();
    t0 = Clock::now();
    {
      qm::report::TReportPreview view(w.RepGrid, w.Data());
      view.resize(1000, 800);
      view.show();
      QApplication::processEvents();
      preview.push_back(seconds(t0));
      previewKb = residentKb() - before;
      pages = view.PageCount();
      // Paging through ten pages draws ten pages more, no more.
      t0 = Clock::now();
      for (int i = 0; i < 10; ++i) {
        view.ActNext->trigger();
        QApplication::processEvents();
      }
      scroll.push_back(seconds(t0));
      painted = view.Pages()->pagesPainted();
    }

    QPrinter printer;
    QPrintPreviewWidget all(&printer);
    QObject::connect(&all, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
      qm::report::print(w.RepGrid, w.Data(), p);
    });
    t0 = Clock::now();
    all.updatePreview();
    allPages.push_back(seconds(t0));

    t0 = Clock::now();
    qm::report::writePdf(w.RepGrid, w.Data(), dir.filePath("r.pdf"));
    const double p = seconds(t0);
    pdf.push_back(p);
    state.SetIterationTime(f + p);
    state.counters["rows"] = ds.RecordCount();
  }
  state.counters["fetch_ms"] = 1000 * median(fetch);
  state.counters["preview_ms"] = 1000 * median(preview);
  state.counters["next10_ms"] = 1000 * median(scroll);
  state.counters["allpages_ms"] = 1000 * median(allPages);
  state.counters["pdf_ms"] = 1000 * median(pdf);
  state.counters["preview_vs_fetch"] = median(preview) / median(fetch);
  state.counters["allpages_vs_fetch"] = median(allPages) / median(fetch);
  state.counters["pdf_vs_fetch"] = median(pdf) / median(fetch);
  state.counters["pages"] = pages;
  state.counters["pages_painted"] = painted;
  state.counters["preview_KiB"] = double(previewKb);
  state.counters["pdf_KiB"] = QFile(dir.filePath("r.pdf")).size() / 1024.0;
}
BENCHMARK(BM_GridReport)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  if (qmtest::SimDb::available()) qmtest::FakeFrame::makeDigits(frame().session);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
