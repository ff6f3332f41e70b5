// The report engine alone: pages and rows, bands on each page, exports, over rows of its own.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPaintEngine>
#include <QTextItem>

#include "reports/ReportEngine.h"
#include "reports/ReportFile.h"

using namespace qm::report;

namespace {

class Rows : public ReportData {
public:
  Rows(QStringList names, QVector<QStringList> rows, QVector<bool> numeric = {})
      : names_(std::move(names)), rows_(std::move(rows)), numeric_(std::move(numeric)) {}
  QStringList fieldNames() const override { return names_; }
  int rowCount() override { return rows_.size(); }
  QString text(int row, int field) const override { return rows_[row][field]; }
  bool numeric(int field) const override { return field < numeric_.size() && numeric_[field]; }

private:
  QStringList names_;
  QVector<QStringList> rows_;
  QVector<bool> numeric_;
};

Rows numbers(int n) {
  QVector<QStringList> rows;
  for (int i = 0; i < n; ++i) rows << QStringList{QString::number(i + 1), QStringLiteral("row %1").arg(i + 1)};
  return Rows({"N", "TEXT"}, rows, {true, false});
}

Report columnReport() {
  Report r;
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(12);
  makeColumnReport(r, QStringLiteral("Numbers"),
                   {{"N", "N", -1, 60, f, Qt::AlignRight | Qt::AlignVCenter}, {"TEXT", "TEXT", -1, 200, f}});
  return r;
}

}  // namespace

// Every row lands on exactly one page, in order, whatever the count; the title band takes room
// on the first page only.
TEST(ReportLayout, EveryRowOnExactlyOnePage) {
  const Report r = columnReport();
  const int detail = r.band(BandKind::Detail)->height;
  const int height = r.page.printableSize().height();
  const int fixed = r.band(BandKind::ColumnHeader)->height + r.band(BandKind::PageFooter)->height;
  const int perFirst = (height - fixed - r.band(BandKind::Title)->height) / detail;
  const int perOther = (height - fixed) / detail;
  ASSERT_GT(perOther, perFirst);

  struct Case { int rows, pages; };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{perFirst, 1}, Case{perFirst + 1, 2},
                       Case{perFirst + perOther, 2}, Case{perFirst + perOther + 1, 3},
                       Case{10000, 1 + (10000 - perFirst + perOther - 1) / perOther}}) {
    Rows data = numbers(c.rows);
    const Layout layout(r, &data);
    EXPECT_EQ(layout.pageCount(), c.pages) << c.rows << " rows";
    int next = 0;
    for (int p = 0; p < layout.pageCount(); ++p) {
      const auto [first, last] = layout.rowsOn(p);
      EXPECT_EQ(first, next) << "page " << p;
      EXPECT_LE(last - first, p == 0 ? perFirst : perOther);
      next = last;
    }
    EXPECT_EQ(next, c.rows);
  }
}

// The date label, the title and the column titles print on the first page; the page number
// on every page, the last one included unless the option says otherwise.
TEST(ReportLayout, BandsOnTheirPages) {
  Report r = columnReport();
  Rows data = numbers(200);
  const QDateTime at(QDate(2027, 1, 2), QTime(3, 4, 5));
  const Layout layout(r, &data, at);
  ASSERT_GE(layout.pageCount(), 3);
  EXPECT_EQ(layout.systemText(SystemData::DateTime, 0), "2027-01-02 03:04:05");
  EXPECT_EQ(layout.systemText(SystemData::PageNumber, 2), "3");
  ASSERT_NE(r.element("LbTitle"), nullptr);
  EXPECT_EQ(r.element("LbTitle")->text, "Numbers");

  // Text drawn on a page, as a picture records it.
  auto drawn = [&](const Report& rep, int page) {
    struct Recorder : QPaintEngine {
      QStringList texts;
      bool begin(QPaintDevice*) override { return true; }
      bool end() override { return true; }
      void updateState(const QPaintEngineState&) override {}
      void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
      void drawTextItem(const QPointF&, const QTextItem& t) override { texts << t.text(); }
      Type type() const override { return User; }
    };
    struct Device : QPaintDevice {
      Recorder engine;
      QPaintEngine* paintEngine() const override { return const_cast<Recorder*>(&engine); }
      int metric(PaintDeviceMetric m) const override {
        switch (m) {
          case PdmWidth: case PdmHeight: return 2000;
          case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
          case PdmDepth: return 32;
          case PdmDevicePixelRatio: return 1;
          case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
          default: return 1;
        }
      }
    } dev;
    Rows d = numbers(200);
    const Layout l(rep, &d, at);
    QPainter p(&dev);
    l.paintPage(p, page);
    p.end();
    return dev.engine.texts;
  };
  const QStringList first = drawn(r, 0), last = drawn(r, layout.pageCount() - 1);
  EXPECT_TRUE(first.contains("Date:"));
  EXPECT_TRUE(first.contains("Numbers"));
  EXPECT_TRUE(first.contains("row 1"));
  EXPECT_TRUE(first.contains("Page:"));
  EXPECT_FALSE(last.contains("Numbers")) << "the title band prints on the first page only";
  EXPECT_TRUE(last.contains("TEXT")) << "column titles head every page";
  EXPECT_TRUE(last.contains("row 200"));
  EXPECT_TRUE(last.contains(QString::number(layout.pageCount())));
  r.options.pageFooterOnLastPage = false;
  EXPECT_FALSE(drawn(r, layout.pageCount() - 1).contains("Page:"));
}

// The three exports carry the detail columns under their header titles; values with the
// separator, quotes or markup survive.
TEST(ReportExport, HtmlCsvAndText) {
  Report r = columnReport();
  Rows data({"N", "TEXT"}, {{"1", "plain"}, {"22", "a, \"quoted\" <b>"}}, {true, false});
  const QDateTime at(QDate(2027, 1, 2), QTime(3, 4, 5));

  EXPECT_EQ(exportText(r, &data, ExportFormat::Csv, at),
            "N,TEXT\r\n1,plain\r\n22,\"a, \"\"quoted\"\" <b>\"\r\n");

  const QString html = exportText(r, &data, ExportFormat::Html, at);
  EXPECT_TRUE(html.contains("<h1>Numbers</h1>"));
  EXPECT_TRUE(html.contains("<tr><th>N</th><th>TEXT</th></tr>"));
  EXPECT_TRUE(html.contains("<tr><td class=\"n\">22</td><td>a, &quot;quoted&quot; &lt;b&gt;</td></tr>"));

  const QStringList text = exportText(r, &data, ExportFormat::Text, at).split('\n');
  ASSERT_GE(text.size(), 7);
  EXPECT_EQ(text[0], "Numbers");
  EXPECT_EQ(text[1], "Date: 2027-01-02 03:04:05");
  EXPECT_EQ(text[3], "N   TEXT");
  EXPECT_EQ(text[4], "--  ---------------");
  EXPECT_EQ(text[5], " 1  plain");  // numbers to the right
  EXPECT_EQ(text[6], "22  a, \"quoted\" <b>");
  EXPECT_TRUE(text.contains("2 rows"));
}

// A list report: one column per chosen field in the order given, titles in the title font and
// data in the data font; an unknown field prints empty rather than failing.
TEST(ReportGenerate, ListReportOfChosenFields) {
  Report r;
  Rows data({"A", "B", "C"}, {{"1", "x", "y"}});
  QFont title(QStringLiteral("DejaVu Serif"));
  title.setPixelSize(15);
  QFont body(QStringLiteral("DejaVu Sans Mono"));
  body.setPixelSize(11);
  makeListReport(r, {"C", "A"}, "Report 1", title, body, &data);
  EXPECT_EQ(r.title, "Report 1");
  const Band* detail = r.band(BandKind::Detail);
  const Band* header = r.band(BandKind::ColumnHeader);
  ASSERT_TRUE(detail && header && r.band(BandKind::Title) && r.band(BandKind::PageFooter));
  ASSERT_EQ(detail->elements.size(), 2u);
  EXPECT_EQ(detail->elements[0].field, "C");
  EXPECT_EQ(detail->elements[1].field, "A");
  EXPECT_LT(detail->elements[0].rect.left(), detail->elements[1].rect.left());
  EXPECT_EQ(header->elements[0].text, "C");
  EXPECT_EQ(header->elements[0].font.family(), "DejaVu Serif");
  EXPECT_EQ(detail->elements[0].font.family(), "DejaVu Sans Mono");
  EXPECT_EQ(detail->elements[0].font.pixelSize(), 11);
  EXPECT_EQ(exportText(r, &data, ExportFormat::Csv), "C,A\r\ny,1\r\n");
}

// A report file holds the bands, elements, page setup, options and statement and reads back
// to the same report; a file that is not a report, or a broken one, is refused with a reason
// and leaves the report it was read into as it was.
TEST(ReportFile, RoundTripAndBrokenFiles) {
  Report r = columnReport();
  r.page.orientation = QPageLayout::Landscape;
  r.page.paper = QPageSize::Letter;
  r.page.margins = QMarginsF(10, 12, 14, 16);
  r.options.gridLines = true;
  r.options.pageFooterOnLastPage = false;
  r.ensureBand(BandKind::Summary, 30).elements.push_back(r.band(BandKind::Title)->elements.front());
  const QString sql = "select n, text\nfrom numbers where text like '%\"x\"%'";
  const QByteArray text = qm::report::reportToText(r, sql);

  Report back;
  QString statement, error;
  ASSERT_TRUE(qm::report::reportFromText(text, back, statement, &error)) << error.toStdString();
  EXPECT_EQ(statement, sql);
  EXPECT_EQ(back.title, r.title);
  EXPECT_EQ(back.page.orientation, QPageLayout::Landscape);
  EXPECT_EQ(back.page.paper, QPageSize::Letter);
  EXPECT_EQ(back.page.margins, r.page.margins);
  EXPECT_TRUE(back.options.gridLines);
  EXPECT_FALSE(back.options.pageFooterOnLastPage);
  ASSERT_EQ(back.bands.size(), r.bands.size());
  for (size_t b = 0; b < r.bands.size(); ++b) {
    EXPECT_EQ(back.bands[b].kind, r.bands[b].kind);
    EXPECT_EQ(back.bands[b].height, r.bands[b].height);
    ASSERT_EQ(back.bands[b].elements.size(), r.bands[b].elements.size());
    for (size_t e = 0; e < r.bands[b].elements.size(); ++e) {
      const Element &x = r.bands[b].elements[e], &y = back.bands[b].elements[e];
      EXPECT_EQ(y.kind, x.kind);
      EXPECT_EQ(y.name, x.name);
      EXPECT_EQ(y.text, x.text);
      EXPECT_EQ(y.field, x.field);
      EXPECT_EQ(y.system, x.system);
      EXPECT_EQ(y.rect, x.rect);
      EXPECT_EQ(y.font, x.font);
      EXPECT_EQ(y.alignment & Qt::AlignHorizontal_Mask, x.alignment & Qt::AlignHorizontal_Mask);
    }
  }

  auto edited = [&](const QString& from, const QString& to) {
    QString t = QString::fromUtf8(text);
    EXPECT_TRUE(t.contains(from)) << from.toStdString();
    return t.replace(from, to).toUtf8();
  };
  struct Case { QByteArray text; const char* reason; };
  const Case cases[] = {
      {"", "illegal value"},
      {"not json at all", "illegal value"},
      {"[1, 2]", "not a report file"},
      {edited("\"Quillmark report\"", "\"Other\""), "not a report file"},
      {edited("\"version\": 1", "\"version\": 9"), "version 9"},
      {edited("\"kind\": \"detail\"", "\"kind\": \"middle\""), "band kind \"middle\""},
      {edited("\"kind\": \"detail\"", "\"kind\": \"title\""), "there twice"},
      {edited("\"paper\": \"Letter\"", "\"paper\": \"B9\""), "paper \"B9\""},
      {edited("\"data\": \"pageNumber\"", "\"data\": \"weather\""), "system data \"weather\""},
      {text.left(text.size() / 2), "offset"},
  };
  for (const Case& c : cases) {
    Report keep = columnReport();
    QString kept = "unchanged";
    EXPECT_FALSE(qm::report::reportFromText(c.text, keep, kept, &error)) << c.reason;
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString() << " / " << c.reason;
    EXPECT_EQ(kept, "unchanged");
    EXPECT_EQ(keep.bands.size(), 4u);
  }
}
