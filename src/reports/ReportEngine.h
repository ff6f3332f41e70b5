// The report engine every report of the program goes through: a report is a list of bands
// (title, page header, column header, detail, summary, page footer) holding printable elements
// (labels, fields of the data, system data such as the date or the page number), laid out on
// pages of a page setup. Sizes are in report pixels: 96 to the inch, as on the screen, so a
// column 400 pixels wide in a grid prints 400/96 inch wide.
//
// Pages are laid out lazily: every detail row has the height of its band, so the rows of a
// page follow from its number; a page is painted only when a printer or the preview asks.
#pragma once

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QPainter;
class QPagedPaintDevice;
class QPrinter;
class TOracleDataSet;

namespace qm::report {

constexpr double kReportDpi = 96.0;

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter };
enum class ElementKind { Label, Field, System };
enum class SystemData { Date, Time, DateTime, PageNumber, ReportTitle };

QString bandKindName(BandKind kind);            // "title", "pageHeader", ...
bool bandKindFromName(const QString& name, BandKind& kind);
QString bandCaption(BandKind kind);             // "Title", "Page Header", ...
QString systemDataName(SystemData data);        // "date", "time", ...
bool systemDataFromName(const QString& name, SystemData& data);

struct Element {
  ElementKind kind = ElementKind::Label;
  QString name;        // optional, to find an element again ("LbTitle")
  QString text;        // the label's text
  QString field;       // the field a Field element prints
  int column = -1;     // where known, the field's place in the data (two fields of one name)
  SystemData system = SystemData::Date;
  QRect rect;          // within its band, in report pixels
  QFont font;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct Band {
  BandKind kind = BandKind::Detail;
  int height = 20;
  std::vector<Element> elements;
};

struct PageSetup {
  QPageSize::PageSizeId paper = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins{15, 15, 15, 15};  // millimetres: left, top, right, bottom

  QPageLayout pageLayout() const;
  // The printable area in report pixels.
  QSize printableSize() const;
};

struct Options {
  bool pageHeaderOnFirstPage = true;
  bool pageFooterOnLastPage = true;
  bool gridLines = false;  // a box around every cell of the column header and detail bands
};

class Report {
public:
  QString title;
  PageSetup page;
  Options options;
  QFont font;  // the default of new elements
  std::vector<Band> bands;

  Report();
  Band* band(BandKind kind);
  const Band* band(BandKind kind) const;
  // The band of KIND, added in band order when missing (references to other bands become invalid).
  Band& ensureBand(BandKind kind, int height);
  void removeBand(BandKind kind);
  Element* element(const QString& name);
  void clear() { bands.clear(); }
};

// Rows a report prints. Texts are read after rowCount() has made every row available.
class ReportData {
public:
  virtual ~ReportData() = default;
  virtual QStringList fieldNames() const = 0;
  // Every row (fetching what is still missing).
  virtual int rowCount() = 0;
  virtual QString text(int row, int field) const = 0;
  virtual bool numeric(int field) const = 0;
  int fieldIndex(const QString& name) const;
  // The field E prints: its own column when that one has its name, else the first of the name.
  int fieldOf(const Element& e) const;
};

// The rows of a result set as it is open (its filter and its rows so far, then the rest).
class DataSetData : public ReportData {
public:
  explicit DataSetData(TOracleDataSet* ds) : ds_(ds) {}
  QStringList fieldNames() const override;
  int rowCount() override;
  QString text(int row, int field) const override;
  bool numeric(int field) const override;

private:
  TOracleDataSet* ds_;
};

// The rows of any item model (a grid that is not over a result set).
class ModelData : public ReportData {
public:
  explicit ModelData(QAbstractItemModel* model) : model_(model) {}
  QStringList fieldNames() const override;
  int rowCount() override;
  QString text(int row, int field) const override;
  bool numeric(int field) const override;

private:
  QAbstractItemModel* model_;
};

// The data of a grid: over its result set when it shows one, else over its model.
std::unique_ptr<ReportData> dataOf(QAbstractItemModel* model);

// Fonts are kept in pixels so that they scale with the page and not with the device.
QFont pixelFont(const QFont& font);

// The pages of one report over its data, for one printing.
class Layout {
public:
  Layout(const Report& report, ReportData* data, const QDateTime& printedAt = QDateTime::currentDateTime());
  int pageCount() const { return pages_; }
  int rowCount() const { return rows_; }
  // Detail rows [first, last) of PAGE (from 0).
  std::pair<int, int> rowsOn(int page) const;
  QSize pageSize() const { return size_; }
  // Paints PAGE with the painter in report pixels, origin at the printable area's corner.
  void paintPage(QPainter& painter, int page) const;
  // What a page is made of, in report pixels from the printable area's corner, clipped to it:
  // texts on one line from their baseline's start, black, and the outlines of rectangles in
  // the thinnest black line.
  struct Sink {
    virtual ~Sink() = default;
    virtual void text(const QPointF& baseline, const QFont& font, const QString& text) = 0;
    virtual void rect(const QRect& r) = 0;
  };
  void paintPage(Sink& sink, int page) const;
  QString systemText(SystemData data, int page) const;
  QString elementText(const Element& e, int row, int page) const;

private:
  void paintBand(Sink& out, const Band& band, int top, int row, int page) const;
  bool headerOn(int page) const;
  bool footerOn(int page) const;

  const Report& report_;
  ReportData* data_;
  QDateTime printedAt_;
  QSize size_;
  QVector<QVector<int>> fieldOf_;  // per band, per element: data field or -1
  QVector<QVector<QFont>> fonts_;  // per band, per element, in pixels
  QVector<QVector<QFontMetricsF>> metrics_;
  QVector<QVector<QPair<qreal, qreal>>> lines_;  // per band, per element: its font's height, ascent
  // Per band, per element: the widths of texts met so far (a column's repeated values are
  // measured once), up to a bound so that unique texts do not pile up.
  mutable QVector<QVector<QHash<QString, qreal>>> advances_;
  // Per band, per element: what is known of its font's advances. A text of characters below
  // 0x100 whose every neighbouring pair shapes as the two with their kerning is as wide as
  // their advances and those kernings.
  struct Advances {
    qreal single[256] = {};
    bool known[256] = {};
    std::vector<signed char> pairs = std::vector<signed char>(65536, 0);  // 1 known, -1 not
    std::vector<qreal> kerning = std::vector<qreal>(65536, 0.0);
  };
  mutable QVector<QVector<std::shared_ptr<Advances>>> singles_;
  qreal advance(int band, int element, const QString& text) const;
  int rows_ = 0;
  int perFirst_ = 0, perOther_ = 0;
  int pages_ = 1;
  bool summaryPage_ = false;  // the summary needs a page of its own
};

// Prints the pages of the printer's range (every page by default) on PRINTER, which may be
// the preview's.
void print(const Report& report, ReportData* data, QPrinter* printer,
           const QDateTime& printedAt = QDateTime::currentDateTime());
// Writes a PDF file of the report; false with ERROR set when the file cannot be written.
bool writePdf(const Report& report, ReportData* data, const QString& fileName, QString* error = nullptr);
// The same pages through Qt's PDF writer, which writePdf falls back to for fonts it cannot
// embed itself.
bool writePdfThroughQt(const Report& report, ReportData* data, const QString& fileName,
                       QString* error = nullptr);

// The columns an export writes: the detail band's fields from left to right, each titled by
// the column header label above it (else by its field name).
struct ExportColumn {
  QString title;
  int field = -1;
  bool numeric = false;
};
QVector<ExportColumn> exportColumns(const Report& report, const ReportData& data);

enum class ExportFormat { Html, Csv, Text };
QString exportText(const Report& report, ReportData* data, ExportFormat format,
                   const QDateTime& printedAt = QDateTime::currentDateTime());
// Writes the export to FILENAME (UTF-8); false with ERROR set when it cannot be written.
bool exportFile(const Report& report, ReportData* data, ExportFormat format, const QString& fileName,
                QString* error = nullptr);

// A list report of FIELDS in this order under TITLE: the title band with the title and the
// date, a column header band of the field names in TITLEFONT, a detail band of the fields in
// DATAFONT and a page footer with the page number. Replaces every band of REPORT.
void makeListReport(Report& report, const QStringList& fields, const QString& title,
                    const QFont& titleFont, const QFont& dataFont, ReportData* data);

// One column of a columnar report: its title, the field it prints, its width and font.
struct ColumnSpec {
  QString title;
  QString field;
  int column = -1;  // the field's place in the data, when known
  int width = 100;
  QFont font;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
// The columnar report of a grid under TITLE: a title band with the label "Date:", the date and
// time and the title label "LbTitle"; a column header of the titles (bold); a detail band of
// one field per column, at the column's width and in its font; a page footer with the label
// "Page:" and the page number. Replaces every band of REPORT.
void makeColumnReport(Report& report, const QString& title, const QVector<ColumnSpec>& columns);

// The bands a new report starts with: a page header with the date and time and the label
// "Date:", an empty detail band and a page footer with the page number and the label "Page:".
void makeNewReport(Report& report);

}  // namespace qm::report
