// Grid printing: the grid report window over a list's rows, its fonts and options, the
// preview, exports and the PDF of the report; "Print Plan" of the explain plan through it.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <cstdlib>
#include <QMenu>
#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Shots.h"
#include "WindowTest.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleSession.h"
#include "reports/PdfWriter.h"
#include "reports/ReportPreview.h"
#include "reports/UnitRepGrid.h"
#include "shell/CommandRegistry.h"
#include "shell/ListKit.h"
#include "sqlwork/UnitExplainPlan.h"

void qmRegisterCommands_reports(qm::CommandRegistry& registry);

using qm::TFrmRepGrid;
using qm::report::BandKind;
using qm::report::ExportFormat;
using qm::report::TReportPreview;

namespace {

class GridPrint : public qmtest::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    qmRegisterCommands_reports(qm::CommandRegistry::instance());
    frame_->printGridHook = [](QTableView* grid, const QString& title) {
      qm::CommandRegistry::instance().printGrid(grid, title);
    };
  }
  void TearDown() override {
    qm::CommandRegistry::instance().printGrid = nullptr;
    WindowTest::TearDown();
  }
  // A list window's grid over STATEMENT, as the list windows make it.
  void openList(const QString& statement) {
    host_ = std::make_unique<QWidget>();
    ds_ = qm::kit::makeDataSet(host_.get(), "QryList", {statement}, false);
    grid_ = qm::kit::makeGrid(host_.get(), "GridList", ds_);
    grid_->resize(800, 300);
    ds_->Open();
  }
  std::unique_ptr<TFrmRepGrid> reportWindow(const QString& title) {
    auto w = std::make_unique<TFrmRepGrid>();
    w->SetGrid(grid_, title);
    w->resize(1000, 600);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  QStringList values(const QString& sql) {
    QStringList out;
    TOracleDataSet q;
    q.setSession(main_.get());
    q.setSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out;
  }
  QStringList csvColumn(TFrmRepGrid& w, int column) {
    QStringList out;
    const QStringList lines = qm::report::exportText(w.RepGrid, w.Data(), ExportFormat::Csv).split("\r\n", Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) out << lines[i].split(',').value(column);
    return out;
  }

  std::unique_ptr<QWidget> host_;
  TOracleDataSet* ds_ = nullptr;
  qm::DataGrid* grid_ = nullptr;
};

const qm::report::Element& detailField(const qm::report::Report& r, const QString& field) {
  static const qm::report::Element none;
  for (const auto& e : r.band(BandKind::Detail)->elements)
    if (e.field == field) return e;
  ADD_FAILURE() << "no field " << field.toStdString();
  return none;
}

}  // namespace

// A 600-pixel column shows and prints 400 pixels wide; the columns after it follow at once;
// a hidden column does not print.
TEST_F(GridPrint, WideColumnPrintsFourHundredPixelsWide) {
  openList("select empno, ename, job, sal from scott.emp order by empno");
  grid_->setColumnWidth(1, 600);
  grid_->setColumnWidth(0, 80);
  grid_->setColumnHidden(2, true);
  auto w = reportWindow("Employees");
  EXPECT_EQ(w->windowTitle(), "Employees");
  EXPECT_EQ(w->GridReport->columnWidth(1), 400);
  EXPECT_EQ(w->GridReport->columnWidth(0), 80);
  EXPECT_EQ(w->GridReport->font(), grid_->font());

  w->BuildReport();
  const auto& r = w->RepGrid;
  EXPECT_EQ(r.title, "Employees");
  ASSERT_NE(r.band(BandKind::Title), nullptr);
  EXPECT_EQ(const_cast<qm::report::Report&>(r).element("LbTitle")->text, "Employees");
  ASSERT_EQ(r.band(BandKind::Detail)->elements.size(), 3u) << "the hidden JOB column prints too";
  EXPECT_EQ(detailField(r, "ENAME").rect.width(), 400);
  EXPECT_EQ(detailField(r, "EMPNO").rect.width(), 80);
  EXPECT_EQ(detailField(r, "SAL").rect.left(), 480);
  EXPECT_TRUE(detailField(r, "SAL").alignment & Qt::AlignRight);
  EXPECT_EQ(csvColumn(*w, 1), values("select ename from scott.emp order by empno"));
  qmtest::saveShot(w.get(), "reports-grid-window");
}

// Every row the filtered list keeps, and only those: a list opened with its filter, and the
// same list after query by example from the report window's navigator.
TEST_F(GridPrint, FilteredListPrintsOnlyItsRows) {
  openList("select ename, deptno from scott.emp where deptno = 10 order by ename");
  auto w = reportWindow("Department 10");
  w->BuildReport();
  EXPECT_EQ(csvColumn(*w, 0), QStringList({"CLARK", "KING", "MILLER"}));

  ds_->Close();
  ds_->SQL() = QStringList{"select ename, job from scott.emp order by ename"};
  ds_->Open();
  ASSERT_GT(ds_->RecordCount(), 0);
  w->NavGrid->BtnClick(nbEnterQBE);
  ds_->setQBEValue(1, "MANAGER");
  w->NavGrid->BtnClick(nbExecuteQBE);
  w->BuildReport();
  EXPECT_EQ(csvColumn(*w, 0), values("select ename from scott.emp where job = 'MANAGER' order by ename"));
  // Rows beyond the first batch are fetched for the report too.
  ds_->Close();
  ds_->SQL() = QStringList{"select object_name from all_objects order by object_name"};
  ds_->Open();
  ASSERT_FALSE(ds_->AllFetched());
  w->BuildReport();
  EXPECT_EQ(csvColumn(*w, 0).size(), values("select count(*) from all_objects").value(0).toInt());
}

// The preview shows the report's pages; closed, the window prints again with the fonts chosen
// since, for the whole grid and for one column.
TEST_F(GridPrint, PreviewThenReprintWithOtherFonts) {
  openList("select object_name, object_type, owner from all_objects where owner = 'SCOTT' order by object_name");
  auto w = reportWindow("Scott's Objects");
  int pages = 0;
  withModal<TReportPreview>([&] { w->BtnPrint->click(); },
                            [&](TReportPreview* p) {
                              pages = p->PageCount();
                              p->resize(900, 700);
                              qmtest::saveShot(p, "reports-preview");
                            });
  EXPECT_GE(pages, 1);
  const int rowHeight = w->RepGrid.band(BandKind::Detail)->height;

  QFont big(QStringLiteral("DejaVu Serif"));
  big.setPixelSize(22);
  dialogs_->fonts.push_back(big);
  w->BtnFonts->click();
  EXPECT_EQ(w->GridReport->font().family(), "DejaVu Serif");
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setPixelSize(10);
  dialogs_->fonts.push_back(mono);
  w->GridReport->setCurrentIndex(w->GridReport->model()->index(0, 1));
  w->PopupGrid->actions().first()->trigger();

  withModal<TReportPreview>([&] { w->BtnPrint->click(); }, [&](TReportPreview* p) { pages = p->PageCount(); });
  EXPECT_GE(pages, 1);
  const auto& r = w->RepGrid;
  EXPECT_EQ(detailField(r, "OBJECT_NAME").font.family(), "DejaVu Serif");
  EXPECT_EQ(detailField(r, "OBJECT_NAME").font.pixelSize(), 22);
  EXPECT_EQ(detailField(r, "OBJECT_TYPE").font.family(), "DejaVu Sans Mono");
  EXPECT_EQ(detailField(r, "OWNER").font.family(), "DejaVu Serif");
  EXPECT_GT(r.band(BandKind::Detail)->height, rowHeight);
}

// Grid lines and the options dialog: the check box and the dialog agree; a report wider than
// a portrait page turns landscape unless the user chose.
TEST_F(GridPrint, OptionsAndGridLines) {
  openList("select * from scott.emp");
  auto w = reportWindow("Emp");
  w->CbGridLines->setChecked(true);
  w->BuildReport();
  EXPECT_TRUE(w->RepGrid.options.gridLines);
  withModal<qm::report::TReportOptions>([&] { w->BtnOptions->click(); },
                                        [&](qm::report::TReportOptions* d) {
                                          EXPECT_TRUE(d->CbGridLines->isChecked());
                                          qmtest::saveShot(d, "reports-options");
                                        });
  for (int c = 0; c < w->GridReport->model()->columnCount(); ++c) w->GridReport->setColumnWidth(c, 200);
  w->BuildReport();
  EXPECT_EQ(w->RepGrid.page.orientation, QPageLayout::Landscape);
  for (int c = 0; c < w->GridReport->model()->columnCount(); ++c) w->GridReport->setColumnWidth(c, 50);
  w->BuildReport();
  EXPECT_EQ(w->RepGrid.page.orientation, QPageLayout::Portrait);
}

// The PDF of a report: every row on its pages, readable when rendered (the PNG is looked at).
TEST_F(GridPrint, PdfRendersToPng) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
  openList("select empno, ename, job, hiredate, sal, comm, deptno from scott.emp order by empno");
  auto w = reportWindow("Employees");
  w->CbGridLines->setChecked(true);
  w->BuildReport();
  QTemporaryDir dir;
  const QString pdf = dir.filePath("emp.pdf");
  QString error;
  ASSERT_TRUE(qm::report::writePdf(w->RepGrid, w->Data(), pdf, &error)) << error.toStdString();
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.contains("/FontFile")) << "no font embedded: text would not show";
  QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
  const QString base = QStringLiteral(QM_SHOT_DIR) + "/reports-pdf";
  QProcess p;
  p.start(pdftoppm, {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, base});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QImage page(base + ".png");
  ASSERT_FALSE(page.isNull());
  int dark = 0;
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(dark, 500) << "the page is empty";

  EXPECT_FALSE(qm::report::writePdf(w->RepGrid, w->Data(), dir.filePath("no/such/dir/x.pdf"), &error));
  EXPECT_TRUE(error.contains("no/such/dir")) << error.toStdString();
}

// The PDF written directly draws the pages Qt's own PDF writer draws: numbers aligned right,
// grid lines, a text cut to its column and characters beyond Latin-1 at the same places (Qt's
// writer embeds outlines of its own making, so edges may differ a shade), and its texts can be
// read back out of the file.
TEST_F(GridPrint, PdfPagesAsQtsWriterDrawsThem) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftoppm.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  openList(QString::fromUtf8("select empno, ename, sal, 'Größe € ' || job job, rpad(ename, 60, '*') wide "
                             "from scott.emp order by empno"));
  grid_->setColumnWidth(4, 120);
  auto w = reportWindow("Employees");
  w->CbGridLines->setChecked(true);
  w->BuildReport();
  QTemporaryDir dir;
  QString error;
  {
    const qm::report::Layout layout(w->RepGrid, w->Data());
    QByteArray bytes;
    ASSERT_TRUE(qm::report::writeDirectPdf(w->RepGrid, layout, bytes));
    QFile f(dir.filePath("direct.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ASSERT_TRUE(qm::report::writePdfThroughQt(w->RepGrid, w->Data(), dir.filePath("qt.pdf"), &error))
      << error.toStdString();
  auto render = [&](const QString& name) {
    QProcess p;
    p.start(pdftoppm, {"-png", "-r", "100", dir.filePath(name + ".pdf"), dir.filePath(name)});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray()) << name.toStdString();  // no syntax errors
    QList<QImage> pages;
    for (const QString& f : QDir(dir.path()).entryList({name + "-*.png"}, QDir::Files, QDir::Name))
      pages << QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8);
    return pages;
  };
  const QList<QImage> direct = render("direct"), qt = render("qt");
  ASSERT_FALSE(qt.isEmpty());
  ASSERT_EQ(direct.size(), qt.size());
  for (int i = 0; i < qt.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(direct[i].size(), qt[i].size());
    long far = 0, darkDirect = 0, darkQt = 0;
    for (int y = 0; y < qt[i].height(); ++y) {
      const uchar* a = direct[i].constScanLine(y);
      const uchar* b = qt[i].constScanLine(y);
      for (int x = 0; x < qt[i].width(); ++x) {
        far += std::abs(a[x] - b[x]) > 64;
        darkDirect += a[x] < 128;
        darkQt += b[x] < 128;
      }
    }
    EXPECT_GT(darkQt, 500);
    EXPECT_LE(far, qt[i].width() * qt[i].height() / 2000) << "the pages differ";
    EXPECT_LE(std::abs(darkDirect - darkQt), darkQt / 50);
  }
  QProcess p;
  p.start(pdftotext, {dir.filePath("direct.pdf"), "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("KING")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Größe € PRESIDENT"))) << text.toStdString();
  EXPECT_TRUE(text.contains("7839")) << text.toStdString();
}

// The preview's exports, read back from their files.
TEST_F(GridPrint, PreviewExportsReadBack) {
  openList("select ename, sal from scott.emp where deptno = 10 order by ename");
  auto w = reportWindow("Dept 10");
  QTemporaryDir dir;
  withModal<TReportPreview>([&] { w->BtnPrint->click(); },
                            [&](TReportPreview* p) {
                              dialogs_->files = {dir.filePath("r.html"), dir.filePath("r"), dir.filePath("r.txt")};
                              p->ActExportHtml->trigger();
                              p->ActExportCsv->trigger();
                              p->ActExportText->trigger();
                            });
  auto read = [&](const QString& name) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
  };
  const QStringList sal = values("select to_char(sal) from scott.emp where deptno = 10 order by ename");
  ASSERT_EQ(sal.size(), 3);
  EXPECT_EQ(read("r.csv"), QString("ENAME,SAL\r\nCLARK,%1\r\nKING,%2\r\nMILLER,%3\r\n").arg(sal[0], sal[1], sal[2]));
  const QString html = read("r.html");
  EXPECT_TRUE(html.contains("<h1>Dept 10</h1>"));
  EXPECT_EQ(html.count("<tr>"), 4);
  EXPECT_TRUE(html.contains("<td>KING</td><td class=\"n\">" + sal[1] + "</td>"));
  const QStringList text = read("r.txt").split('\n');
  EXPECT_EQ(text.value(0), "Dept 10");
  EXPECT_TRUE(text.value(5).startsWith("CLARK")) << text.join('|').toStdString();
  EXPECT_TRUE(text.value(5).endsWith(sal[0]));
  EXPECT_TRUE(dialogs_->messages().isEmpty()) << dialogs_->lastMessage().toStdString();
}

// "Print Plan" prints the plan grid under "Explain Plan" through the frame's grid printing.
TEST_F(GridPrint, ExplainPlanPrintsItsGrid) {
  qm::TFrmExplainPlan plan;
  EXPECT_TRUE(plan.BtnPrintPlan->isEnabled());
  plan.ExplainStatement("42", "select * from scott.emp where empno = 7839", main_.get());
  ASSERT_GT(plan.QryPlan->RecordCount(), 0);
  int rows = 0;
  QString title;
  withModal<TFrmRepGrid>([&] { plan.BtnPrintPlan->click(); },
                         [&](TFrmRepGrid* w) {
                           title = w->windowTitle();
                           rows = w->GridReport->model()->rowCount();
                         });
  EXPECT_EQ(title, "Explain Plan");
  EXPECT_EQ(frame_->printedTitles, QStringList{"Explain Plan"});
  EXPECT_EQ(rows, plan.QryPlan->RecordCount());
}

// The preview lays the report out at once but draws only the pages in sight; going to the
// last page draws that one, not those between. Printing draws every page.
TEST_F(GridPrint, PreviewDrawsOnlyThePagesInSight) {
  openList("select a.object_name, b.n from all_objects a, (select 1 n from dual union all select 2 from dual "
           "union all select 3 from dual union all select 4 from dual) b");
  auto w = reportWindow("Many Rows");
  w->BuildReport();
  TReportPreview p(w->RepGrid, w->Data());
  p.resize(900, 700);
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  QApplication::processEvents();
  const int rows = ds_->RecordCount();
  const int pages = p.PageCount();
  ASSERT_GT(pages, 20) << rows << " rows";
  EXPECT_EQ(p.LbPages->text().trimmed(), QString("of %1").arg(pages));
  const int first = p.Pages()->pagesPainted();
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 4);
  p.ActLast->trigger();
  QApplication::processEvents();
  EXPECT_EQ(p.EdPage->value(), pages);
  EXPECT_LE(p.Pages()->pagesPainted(), first + 4);
  qmtest::saveShot(&p, "reports-preview-last");

  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("all.pdf"));
  p.PrintTo(&printer);
  QFile f(dir.filePath("all.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")), pages);
}

// A caller that lends its grid the print font ("Courier New", 12 pixels) gets the report in
// that font; the caller's own font back afterwards is the caller's business.
TEST_F(GridPrint, ReportTakesTheFontTheGridHasWhilePrinted) {
  openList("select ename, job from scott.emp");
  QFont print(QStringLiteral("Courier New"));
  print.setPixelSize(12);
  const QFont own = grid_->font();
  grid_->setFont(print);
  QFont used;
  withModal<TFrmRepGrid>([&] { qm::kit::printGrid(grid_, "Employees"); },
                         [&](TFrmRepGrid* w) {
                           w->BuildReport();
                           used = w->RepGrid.band(BandKind::Detail)->elements[0].font;
                         });
  grid_->setFont(own);
  EXPECT_EQ(used.family(), "Courier New");
  EXPECT_EQ(used.pixelSize(), 12);
  EXPECT_TRUE(QFontInfo(used).fixedPitch()) << "falls back to " << QFontInfo(used).family().toStdString();
}

// A grid that is not over a result set (a string grid) prints its rows as they stand; the
// navigator, which needs a result set, is not offered.
TEST_F(GridPrint, StringGridPrintsItsCells) {
  QTableWidget table(3, 2);
  table.setHorizontalHeaderLabels({"NAME", "VALUE"});
  const char* names[] = {"physical reads", "db block gets", "a, b"};
  for (int r = 0; r < 3; ++r) {
    table.setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(names[r])));
    auto* v = new QTableWidgetItem(QString::number((r + 1) * 1000));
    v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table.setItem(r, 1, v);
  }
  table.setColumnWidth(0, 700);
  TFrmRepGrid w;
  w.SetGrid(&table, "Statistics");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_FALSE(w.NavGrid->isVisible());
  EXPECT_EQ(w.GridReport->columnWidth(0), 400);
  w.BuildReport();
  EXPECT_EQ(qm::report::exportText(w.RepGrid, w.Data(), ExportFormat::Csv),
            "NAME,VALUE\r\nphysical reads,1000\r\ndb block gets,2000\r\n\"a, b\",3000\r\n");
  EXPECT_TRUE(detailField(w.RepGrid, "VALUE").alignment & Qt::AlignRight);
}

// Two columns of one name each print their own values.
TEST_F(GridPrint, ColumnsOfOneNamePrintTheirOwnValues) {
  openList("select e.ename, m.ename from scott.emp e, scott.emp m where m.empno = e.mgr and e.empno = 7369");
  ASSERT_EQ(ds_->FieldCount(), 2);
  auto w = reportWindow("Managers");
  w->BuildReport();
  const QString first = ds_->RowText(0, 0), second = ds_->RowText(0, 1);
  EXPECT_EQ(first, "SMITH");
  EXPECT_EQ(second, "FORD");
  const QStringList lines = qm::report::exportText(w->RepGrid, w->Data(), ExportFormat::Csv).split("\r\n");
  EXPECT_EQ(lines.value(1), first + "," + second);
}
