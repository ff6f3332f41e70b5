#include "ReportEngine.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextStream>
#include <algorithm>

#include "PdfWriter.h"
#include "dbaccess/OracleDataSet.h"

namespace qm::report {

namespace {

struct KindName {
  BandKind kind;
  const char* name;
  const char* caption;
};
const KindName kBandKinds[] = {
    {BandKind::Title, "title", "Title"},
    {BandKind::PageHeader, "pageHeader", "Page Header"},
    {BandKind::ColumnHeader, "columnHeader", "Column Header"},
    {BandKind::Detail, "detail", "Detail"},
    {BandKind::Summary, "summary", "Summary"},
    {BandKind::PageFooter, "pageFooter", "Page Footer"},
};

struct SystemName {
  SystemData data;
  const char* name;
};
const SystemName kSystemData[] = {
    {SystemData::Date, "date"},
    {SystemData::Time, "time"},
    {SystemData::DateTime, "dateTime"},
    {SystemData::PageNumber, "pageNumber"},
    {SystemData::ReportTitle, "reportTitle"},
};

int order(BandKind kind) { return static_cast<int>(kind); }

}  // namespace

QString bandKindName(BandKind kind) {
  for (const auto& k : kBandKinds)
    if (k.kind == kind) return QString::fromLatin1(k.name);
  return QString();
}

bool bandKindFromName(const QString& name, BandKind& kind) {
  for (const auto& k : kBandKinds)
    if (name == QLatin1String(k.name)) {
      kind = k.kind;
      return true;
    }
  return false;
}

QString bandCaption(BandKind kind) {
  for (const auto& k : kBandKinds)
    if (k.kind == kind) return QString::fromLatin1(k.caption);
  return QString();
}

QString systemDataName(SystemData data) {
  for (const auto& s : kSystemData)
    if (s.data == data) return QString::fromLatin1(s.name);
  return QString();
}

bool systemDataFromName(const QString& name, SystemData& data) {
  for (const auto& s : kSystemData)
    if (name == QLatin1String(s.name)) {
      data = s.data;
      return true;
    }
  return false;
}

// ---- page setup and report -------------------------------------------------------------------

QPageLayout PageSetup::pageLayout() const {
  return QPageLayout(QPageSize(paper), orientation, margins, QPageLayout::Millimeter);
}

QSize PageSetup::printableSize() const {
  return pageLayout().paintRectPixels(int(kReportDpi)).size();
}

Report::Report() {
  font = QFont(QStringLiteral("Arial"));
  font.setPixelSize(13);
}

Band* Report::band(BandKind kind) {
  for (Band& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

const Band* Report::band(BandKind kind) const {
  for (const Band& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

Band& Report::ensureBand(BandKind kind, int height) {
  if (Band* b = band(kind)) return *b;
  auto it = std::find_if(bands.begin(), bands.end(),
                         [kind](const Band& b) { return order(b.kind) > order(kind); });
  Band nb;
  nb.kind = kind;
  nb.height = height;
  return *bands.insert(it, nb);
}

void Report::removeBand(BandKind kind) {
  bands.erase(std::remove_if(bands.begin(), bands.end(), [kind](const Band& b) { return b.kind == kind; }),
              bands.end());
}

Element* Report::element(const QString& name) {
  for (Band& b : bands)
    for (Element& e : b.elements)
      if (e.name == name) return &e;
  return nullptr;
}

// ---- data ------------------------------------------------------------------------------------

int ReportData::fieldIndex(const QString& name) const {
  const QStringList names = fieldNames();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int ReportData::fieldOf(const Element& e) const {
  const QStringList names = fieldNames();
  if (e.column >= 0 && e.column < names.size() && names[e.column].compare(e.field, Qt::CaseInsensitive) == 0)
    return e.column;
  return fieldIndex(e.field);
}

QStringList DataSetData::fieldNames() const {
  QStringList out;
  if (!ds_ || !ds_->Active()) return out;
  for (int i = 0; i < ds_->FieldCount(); ++i) out << ds_->Fields(i).FieldName();
  return out;
}

int DataSetData::rowCount() {
  if (!ds_ || !ds_->Active() || ds_->QBEMode()) return 0;
  if (!ds_->AllFetched()) ds_->FetchAll();
  return ds_->RecordCount();
}

QString DataSetData::text(int row, int field) const { return ds_->RowText(row, field); }

bool DataSetData::numeric(int field) const {
  const TFieldType t = ds_->FieldDataType(field);
  return t == ftInteger || t == ftFloat;
}

QStringList ModelData::fieldNames() const {
  QStringList out;
  if (!model_) return out;
  for (int c = 0; c < model_->columnCount(); ++c)
    out << model_->headerData(c, Qt::Horizontal).toString();
  return out;
}

int ModelData::rowCount() {
  if (!model_) return 0;
  while (model_->canFetchMore(QModelIndex())) {
    const int before = model_->rowCount();
    model_->fetchMore(QModelIndex());
    if (model_->rowCount() == before) break;
  }
  return model_->rowCount();
}

QString ModelData::text(int row, int field) const {
  return model_->index(row, field).data(Qt::DisplayRole).toString();
}

bool ModelData::numeric(int field) const {
  if (!model_ || model_->rowCount() == 0) return false;
  const QVariant a = model_->index(0, field).data(Qt::TextAlignmentRole);
  return a.isValid() && (Qt::Alignment(a.toInt()) & Qt::AlignRight);
}

std::unique_ptr<ReportData> dataOf(QAbstractItemModel* model) {
  if (auto* m = qobject_cast<TOracleDataModel*>(model))
    if (m->DataSet()) return std::make_unique<DataSetData>(m->DataSet());
  return std::make_unique<ModelData>(model);
}

QFont pixelFont(const QFont& font) {
  QFont f(font);
  if (f.pixelSize() <= 0) {
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    f.setPixelSize(qMax(1, qRound(pt * kReportDpi / 72.0)));
  }
  return f;
}

// ---- layout ----------------------------------------------------------------------------------

Layout::Layout(const Report& report, ReportData* data, const QDateTime& printedAt)
    : report_(report), data_(data), printedAt_(printedAt), size_(report.page.printableSize()) {
  for (const Band& b : report_.bands) {
    QVector<int> fields;
    QVector<QFont> fonts;
    QVector<QFontMetricsF> metrics;
    for (const Element& e : b.elements) {
      fonts << pixelFont(e.font);
      metrics << QFontMetricsF(fonts.last());
      fields << (e.kind == ElementKind::Field && data_ ? data_->fieldOf(e) : -1);
    }
    fieldOf_ << fields;
    fonts_ << fonts;
    metrics_ << metrics;
    advances_ << QVector<QHash<QString, qreal>>(int(b.elements.size()));
    QVector<QPair<qreal, qreal>> lines;
    for (const QFontMetricsF& m : metrics) lines << qMakePair(m.height(), m.ascent());
    lines_ << lines;
    QVector<std::shared_ptr<Advances>> singles;
    for (int k = 0; k < fonts.size(); ++k) {
      std::shared_ptr<Advances> same;
      for (int m = 0; m < k && !same; ++m)
        if (fonts[m] == fonts[k]) same = singles[m];
      singles << (same ? same : std::make_shared<Advances>());
    }
    singles_ << singles;
  }

  const Band* detail = report_.band(BandKind::Detail);
  const bool printsRows = detail && detail->height > 0 && !detail->elements.empty();
  rows_ = printsRows && data_ ? data_->rowCount() : 0;

  auto h = [this](BandKind k) {
    const Band* b = report_.band(k);
    return b ? b->height : 0;
  };
  const int height = size_.height();
  const int footer = h(BandKind::PageFooter);
  const int fixed = h(BandKind::ColumnHeader) + footer;
  const int first = height - fixed - h(BandKind::Title) -
                    (report_.options.pageHeaderOnFirstPage ? h(BandKind::PageHeader) : 0);
  const int other = height - fixed - h(BandKind::PageHeader);
  const int dh = printsRows ? detail->height : 1;
  perFirst_ = qMax(1, first / dh);
  perOther_ = qMax(1, other / dh);
  pages_ = 1;
  if (rows_ > perFirst_) pages_ += (rows_ - perFirst_ + perOther_ - 1) / perOther_;

  // The summary follows the last row; a page of its own when it does not fit under them.
  if (const int summary = h(BandKind::Summary)) {
    const auto [a, b] = rowsOn(pages_ - 1);
    const int used = (pages_ == 1 ? height - first - footer : height - other - footer) +
                     (b - a) * (printsRows ? detail->height : 0);
    const int room = height - (report_.options.pageFooterOnLastPage ? footer : 0) - used;
    if (summary > room) {
      summaryPage_ = true;
      ++pages_;
    }
  }
}

std::pair<int, int> Layout::rowsOn(int page) const {
  if (page <= 0) return {0, qMin(rows_, perFirst_)};
  const int first = perFirst_ + (page - 1) * perOther_;
  if (first >= rows_) return {rows_, rows_};
  return {first, qMin(rows_, first + perOther_)};
}

bool Layout::headerOn(int page) const { return page > 0 || report_.options.pageHeaderOnFirstPage; }

bool Layout::footerOn(int page) const {
  return page < pages_ - 1 || report_.options.pageFooterOnLastPage;
}

QString Layout::systemText(SystemData data, int page) const {
  switch (data) {
    case SystemData::Date: return printedAt_.toString(QStringLiteral("yyyy-MM-dd"));
    case SystemData::Time: return printedAt_.toString(QStringLiteral("HH:mm:ss"));
    case SystemData::DateTime: return printedAt_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SystemData::PageNumber: return QString::number(page + 1);
    case SystemData::ReportTitle: return report_.title;
  }
  return QString();
}

QString Layout::elementText(const Element& e, int, int page) const {
  switch (e.kind) {
    case ElementKind::Label: return e.text;
    case ElementKind::System: return systemText(e.system, page);
    case ElementKind::Field: break;
  }
  return QString();
}

qreal Layout::advance(int band, int element, const QString& text) const {
  const QFontMetricsF& fm = metrics_[band][element];
  Advances& a = *singles_[band][element];
  qreal sum = 0;
  ushort prev = 0;
  bool simple = true;
  for (int i = 0; i < text.size() && simple; ++i) {
    const ushort u = text[i].unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u >= 0x100) {
      simple = false;
      break;
    }
    if (!a.known[u]) {
      a.single[u] = fm.horizontalAdvance(QString(QChar{u}));
      a.known[u] = true;
    }
    if (i > 0) {
      const size_t at = size_t(prev) << 8 | u;
      if (!a.pairs[at]) {
        // Kerning moves the two apart; a pair that shapes into other glyphs than its two (a
        // ligature) is left to the shaping.
        const QString two = QString(QChar{prev}) + QChar{u};
        QTextLayout shaped(two, fonts_[band][element]);
        shaped.beginLayout();
        shaped.createLine();
        shaped.endLayout();
        const QList<QGlyphRun> runs = shaped.glyphRuns();
        a.pairs[at] = runs.size() == 1 && runs[0].glyphIndexes().size() == 2 ? 1 : -1;
        a.kerning[at] = fm.horizontalAdvance(two) - a.single[prev] - a.single[u];
      }
      simple = a.pairs[at] > 0;
      sum += a.kerning[at];
    }
    sum += a.single[u];
    prev = u;
  }
  if (simple) return sum;
  QHash<QString, qreal>& known = advances_[band][element];
  const auto it = known.constFind(text);
  if (it != known.constEnd()) return *it;
  const qreal w = fm.horizontalAdvance(text);
  if (known.size() < 2048) known.insert(text, w);
  return w;
}

void Layout::paintBand(Sink& out, const Band& band, int top, int row, int page) const {
  const int bandIndex = int(&band - report_.bands.data());
  const bool boxed = report_.options.gridLines &&
                     (band.kind == BandKind::Detail || band.kind == BandKind::ColumnHeader);
  for (size_t i = 0; i < band.elements.size(); ++i) {
    const Element& e = band.elements[i];
    QString text;
    if (e.kind == ElementKind::Field) {
      const int f = fieldOf_[bandIndex][int(i)];
      if (f >= 0 && row >= 0) text = data_->text(row, f);
    } else {
      text = elementText(e, row, page);
    }
    const QRect r = e.rect.translated(0, top);
    if (r.left() >= size_.width()) continue;  // past the page's right edge
    const QRect clipped = r.intersected(QRect(0, top, size_.width(), band.height));
    if (!text.isEmpty()) {
      // One line: the first line of a long text, cut to the column.
      const int nl = text.indexOf(QLatin1Char('\n'));
      if (nl >= 0) text = text.left(nl);
      const QFontMetricsF& fm = metrics_[bandIndex][int(i)];
      const qreal room = qMax(0, clipped.width() - 4);
      qreal advance = this->advance(bandIndex, int(i), text);
      if (advance > room) {
        text = fm.elidedText(text, Qt::ElideRight, room);
        advance = this->advance(bandIndex, int(i), text);
      }
      qreal x = clipped.left() + 2;
      if (e.alignment & Qt::AlignRight) x = clipped.left() + 2 + room - advance;
      else if (e.alignment & Qt::AlignHCenter) x = clipped.left() + 2 + (room - advance) / 2;
      const auto [height, ascent] = lines_[bandIndex][int(i)];
      const qreal baseline = r.top() + (r.height() - height) / 2 + ascent;
      out.text(QPointF(x, baseline), fonts_[bandIndex][int(i)], text);
    }
    if (boxed) out.rect(QRect(clipped.left(), top, clipped.width(), band.height));
  }
}

namespace {

class PainterSink : public Layout::Sink {
public:
  explicit PainterSink(QPainter& p) : p_(p) {}
  void text(const QPointF& baseline, const QFont& font, const QString& text) override {
    if (p_.font() != font) p_.setFont(font);
    p_.drawText(baseline, text);
  }
  void rect(const QRect& r) override { p_.drawRect(r); }

private:
  QPainter& p_;
};

}  // namespace

void Layout::paintPage(QPainter& p, int page) const {
  p.save();
  p.setPen(QPen(Qt::black, 0));
  p.setClipRect(QRect(QPoint(0, 0), size_));
  PainterSink sink(p);
  paintPage(sink, page);
  p.restore();
}

void Layout::paintPage(Sink& sink, int page) const {
  int y = 0;
  auto paint = [&](BandKind k, int row) {
    const Band* b = report_.band(k);
    if (!b) return;
    paintBand(sink, *b, y, row, page);
    y += b->height;
  };
  const bool summaryOnly = summaryPage_ && page == pages_ - 1;
  if (page == 0) paint(BandKind::Title, -1);
  if (headerOn(page)) paint(BandKind::PageHeader, -1);
  if (!summaryOnly) {
    paint(BandKind::ColumnHeader, -1);
    const auto [first, last] = rowsOn(page);
    for (int r = first; r < last; ++r) paint(BandKind::Detail, r);
  }
  if (page == pages_ - 1) paint(BandKind::Summary, -1);
  if (footerOn(page))
    if (const Band* f = report_.band(BandKind::PageFooter)) {
      y = size_.height() - f->height;
      paint(BandKind::PageFooter, -1);
    }
}

// ---- output ----------------------------------------------------------------------------------

void print(const Report& report, ReportData* data, QPrinter* printer, const QDateTime& printedAt) {
  printer->setPageLayout(report.page.pageLayout());
  printer->setDocName(report.title);
  QPainter p;
  if (!p.begin(printer)) return;
  // The printer's origin is the printable area's corner, its resolution its own.
  Layout layout(report, data, printedAt);
  const double scale = printer->resolution() / kReportDpi;
  int from = 0, to = layout.pageCount() - 1;
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    from = qMax(0, printer->fromPage() - 1);
    to = qMin(to, printer->toPage() - 1);
  }
  for (int page = from; page <= to; ++page) {
    if (page > from) printer->newPage();
    p.save();
    p.scale(scale, scale);
    layout.paintPage(p, page);
    p.restore();
  }
  p.end();
}

namespace {

bool savePdf(const Report& report, ReportData* data, const QString& fileName, QString* error, bool direct) {
  // Every row is read before the file is touched; the file is replaced only when complete.
  Layout layout(report, data);
  QByteArray bytes;
  const bool written = direct && writeDirectPdf(report, layout, bytes);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
    return false;
  }
  if (written) {
    file.write(bytes);
  } else {
    QPdfWriter pdf(&file);
    pdf.setTitle(report.title);
    pdf.setCreator(QStringLiteral("Quillmark"));
    pdf.setResolution(600);
    pdf.setPageLayout(report.page.pageLayout());
    QPainter p;
    if (!p.begin(&pdf)) {
      if (error) *error = QStringLiteral("Cannot write %1").arg(fileName);
      return false;
    }
    const double scale = pdf.resolution() / kReportDpi;
    for (int page = 0; page < layout.pageCount(); ++page) {
      if (page > 0) pdf.newPage();
      p.save();
      p.scale(scale, scale);
      layout.paintPage(p, page);
      p.restore();
    }
    p.end();
  }
  if (!file.commit()) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

bool writePdf(const Report& report, ReportData* data, const QString& fileName, QString* error) {
  return savePdf(report, data, fileName, error, true);
}

bool writePdfThroughQt(const Report& report, ReportData* data, const QString& fileName, QString* error) {
  return savePdf(report, data, fileName, error, false);
}

// ---- exports ---------------------------------------------------------------------------------

QVector<ExportColumn> exportColumns(const Report& report, const ReportData& data) {
  QVector<ExportColumn> out;
  const Band* detail = report.band(BandKind::Detail);
  if (!detail) return out;
  std::vector<const Element*> fields;
  for (const Element& e : detail->elements)
    if (e.kind == ElementKind::Field) fields.push_back(&e);
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Element* a, const Element* b) { return a->rect.left() < b->rect.left(); });
  const Band* header = report.band(BandKind::ColumnHeader);
  for (const Element* e : fields) {
    ExportColumn c;
    c.field = data.fieldOf(*e);
    c.numeric = c.field >= 0 && data.numeric(c.field);
    c.title = e->field;
    int best = 0;
    if (header)
      for (const Element& h : header->elements) {
        if (h.kind != ElementKind::Label) continue;
        const int overlap = qMin(h.rect.right(), e->rect.right()) - qMax(h.rect.left(), e->rect.left());
        if (overlap > best) {
          best = overlap;
          c.title = h.text;
        }
      }
    out << c;
  }
  return out;
}

namespace {

QString csvField(const QString& v) {
  if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
      v.contains(QLatin1Char('\r'))) {
    QString q = v;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
  }
  return v;
}

QString oneLine(QString v) {
  v.replace(QLatin1String("\r\n"), QLatin1String(" "));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return v;
}

}  // namespace

QString exportText(const Report& report, ReportData* data, ExportFormat format, const QDateTime& printedAt) {
  const int rows = data ? data->rowCount() : 0;
  const QVector<ExportColumn> cols = data ? exportColumns(report, *data) : QVector<ExportColumn>();
  auto cell = [&](int r, const ExportColumn& c) { return c.field >= 0 ? data->text(r, c.field) : QString(); };
  const QString stamp = printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  QString out;
  QTextStream s(&out);
  switch (format) {
    case ExportFormat::Csv: {
      QStringList line;
      for (const auto& c : cols) line << csvField(c.title);
      s << line.join(QLatin1Char(',')) << "\r\n";
      for (int r = 0; r < rows; ++r) {
        line.clear();
        for (const auto& c : cols) line << csvField(cell(r, c));
        s << line.join(QLatin1Char(',')) << "\r\n";
      }
      break;
    }
    case ExportFormat::Html: {
      const QString title = report.title.toHtmlEscaped();
      s << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << title << "</title>\n"
        << "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
           "th,td{border:1px solid #999;padding:2px 6px}th{background:#eee;text-align:left}"
           "td.n{text-align:right}</style>\n</head>\n<body>\n";
      s << "<h1>" << title << "</h1>\n<p>Date: " << stamp.toHtmlEscaped() << "</p>\n<table>\n<tr>";
      for (const auto& c : cols) s << "<th>" << c.title.toHtmlEscaped() << "</th>";
      s << "</tr>\n";
      for (int r = 0; r < rows; ++r) {
        s << "<tr>";
        for (const auto& c : cols)
          s << (c.numeric ? "<td class=\"n\">" : "<td>") << cell(r, c).toHtmlEscaped() << "</td>";
        s << "</tr>\n";
      }
      s << "</table>\n</body>\n</html>\n";
      break;
    }
    case ExportFormat::Text: {
      // Columns as wide as their widest text (at most 80 characters), two blanks apart.
      QVector<int> width;
      for (const auto& c : cols) width << c.title.size();
      for (int r = 0; r < rows; ++r)
        for (int i = 0; i < cols.size(); ++i) width[i] = qMax(width[i], qMin(80, int(oneLine(cell(r, cols[i])).size())));
      auto pad = [&](const QString& v, int i) {
        const QString t = oneLine(v).left(width[i]);
        return cols[i].numeric ? t.rightJustified(width[i]) : t.leftJustified(width[i]);
      };
      s << report.title << "\n" << "Date: " << stamp << "\n\n";
      QStringList line, rule;
      for (int i = 0; i < cols.size(); ++i) {
        line << cols[i].title.leftJustified(width[i]);
        rule << QString(width[i], QLatin1Char('-'));
      }
      s << line.join(QLatin1String("  ")).trimmed() << "\n" << rule.join(QLatin1String("  ")) << "\n";
      for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int i = 0; i < cols.size(); ++i) line << pad(cell(r, cols[i]), i);
        QString l = line.join(QLatin1String("  "));
        while (l.endsWith(QLatin1Char(' '))) l.chop(1);
        s << l << "\n";
      }
      s << "\n" << rows << (rows == 1 ? " row" : " rows") << "\n";
      break;
    }
  }
  s.flush();
  return out;
}

bool exportFile(const Report& report, ReportData* data, ExportFormat format, const QString& fileName,
                QString* error) {
  const QString text = exportText(report, data, format);
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString());
    return false;
  }
  f.write(text.toUtf8());
  if (!f.commit()) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString());
    return false;
  }
  return true;
}

// ---- generated reports -----------------------------------------------------------------------

namespace {

Element label(const QString& text, const QRect& r, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
  Element e;
  e.kind = ElementKind::Label;
  e.text = text;
  e.rect = r;
  e.font = f;
  e.alignment = a;
  return e;
}

Band band(BandKind kind, int height) {
  Band b;
  b.kind = kind;
  b.height = height;
  return b;
}

Element system(SystemData d, const QRect& r, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
  Element e;
  e.kind = ElementKind::System;
  e.system = d;
  e.rect = r;
  e.font = f;
  e.alignment = a;
  return e;
}

}  // namespace

void makeNewReport(Report& report) {
  report.clear();
  const QFont f = report.font;
  const int w = report.page.printableSize().width();
  Band header = band(BandKind::PageHeader, 24);
  header.elements.push_back(label(QStringLiteral("Date:"), QRect(0, 2, 40, 20), f));
  header.elements.push_back(system(SystemData::DateTime, QRect(42, 2, 160, 20), f));
  Band footer = band(BandKind::PageFooter, 24);
  footer.elements.push_back(label(QStringLiteral("Page:"), QRect(w - 110, 2, 50, 20), f, Qt::AlignRight | Qt::AlignVCenter));
  footer.elements.push_back(system(SystemData::PageNumber, QRect(w - 58, 2, 58, 20), f));
  report.bands = {header, band(BandKind::Detail, 20), footer};
}

void makeListReport(Report& report, const QStringList& fields, const QString& title,
                    const QFont& titleFont, const QFont& dataFont, ReportData* data) {
  report.clear();
  report.title = title;
  const QFont tf = pixelFont(titleFont);
  const QFont df = pixelFont(dataFont);
  QFont bigTitle = tf;
  bigTitle.setPixelSize(tf.pixelSize() * 3 / 2);
  bigTitle.setBold(true);
  const QFontMetrics tm(tf), dm(df), bm(bigTitle);
  const int pageWidth = report.page.printableSize().width();

  Band titleBand = band(BandKind::Title, bm.height() + 14);
  titleBand.elements.push_back(system(SystemData::ReportTitle, QRect(0, 4, pageWidth * 2 / 3, bm.height() + 4), bigTitle));
  titleBand.elements.push_back(system(SystemData::DateTime, QRect(pageWidth - 170, 4, 170, bm.height() + 4), df,
                                      Qt::AlignRight | Qt::AlignVCenter));

  const int rowHeight = dm.height() + 4;
  Band header = band(BandKind::ColumnHeader, tm.height() + 6);
  Band detail = band(BandKind::Detail, rowHeight);
  // Each column as wide as its title or its widest text among the first rows, within reason.
  const int sample = data ? qMin(data->rowCount(), 200) : 0;
  int x = 0;
  for (const QString& name : fields) {
    const int f = data ? data->fieldIndex(name) : -1;
    int w = tm.horizontalAdvance(name);
    for (int r = 0; r < sample && f >= 0; ++r) w = qMax(w, dm.horizontalAdvance(data->text(r, f)));
    w = qBound(40, w + 10, 320);
    const bool numeric = f >= 0 && data->numeric(f);
    const Qt::Alignment a = (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    header.elements.push_back(label(name, QRect(x, 2, w, tm.height() + 2), tf, a));
    Element e;
    e.kind = ElementKind::Field;
    e.field = name;
    e.rect = QRect(x, 1, w, rowHeight - 2);
    e.font = df;
    e.alignment = a;
    detail.elements.push_back(e);
    x += w + 4;
  }
  Band footer = band(BandKind::PageFooter, dm.height() + 10);
  footer.elements.push_back(label(QStringLiteral("Page:"), QRect(pageWidth - 110, 4, 50, dm.height() + 2), df,
                                  Qt::AlignRight | Qt::AlignVCenter));
  footer.elements.push_back(system(SystemData::PageNumber, QRect(pageWidth - 58, 4, 58, dm.height() + 2), df));
  report.bands = {titleBand, header, detail, footer};
}

void makeColumnReport(Report& report, const QString& title, const QVector<ColumnSpec>& columns) {
  report.clear();
  report.title = title;
  const int pageWidth = report.page.printableSize().width();
  QFont base = pixelFont(columns.isEmpty() ? report.font : columns.first().font);
  QFont titleFont = base;
  titleFont.setPixelSize(qMax(14, base.pixelSize() * 3 / 2));
  titleFont.setBold(true);
  const QFontMetrics bm(base), tm(titleFont);

  Band titleBand = band(BandKind::Title, tm.height() + bm.height() + 16);
  titleBand.elements.push_back(label(QStringLiteral("Date:"), QRect(0, 2, 44, bm.height() + 2), base));
  titleBand.elements.push_back(system(SystemData::DateTime, QRect(46, 2, 200, bm.height() + 2), base));
  Element lb = label(title, QRect(0, bm.height() + 8, pageWidth, tm.height() + 4), titleFont,
                     Qt::AlignHCenter | Qt::AlignVCenter);
  lb.name = QStringLiteral("LbTitle");
  titleBand.elements.push_back(lb);

  int headerHeight = 0, rowHeight = 0;
  for (const ColumnSpec& c : columns) {
    QFont f = pixelFont(c.font);
    headerHeight = qMax(headerHeight, QFontMetrics(f).height() + 6);
    rowHeight = qMax(rowHeight, QFontMetrics(f).height() + 4);
  }
  Band header = band(BandKind::ColumnHeader, qMax(headerHeight, 16));
  Band detail = band(BandKind::Detail, qMax(rowHeight, 14));
  int x = 0;
  for (const ColumnSpec& c : columns) {
    QFont hf = pixelFont(c.font);
    hf.setBold(true);
    header.elements.push_back(label(c.title, QRect(x, 0, c.width, header.height), hf, c.alignment));
    Element e;
    e.kind = ElementKind::Field;
    e.field = c.field;
    e.column = c.column;
    e.rect = QRect(x, 0, c.width, detail.height);
    e.font = pixelFont(c.font);
    e.alignment = c.alignment;
    detail.elements.push_back(e);
    x += c.width;
  }
  Band footer = band(BandKind::PageFooter, bm.height() + 10);
  footer.elements.push_back(label(QStringLiteral("Page:"), QRect(pageWidth - 110, 4, 50, bm.height() + 2), base,
                                  Qt::AlignRight | Qt::AlignVCenter));
  footer.elements.push_back(system(SystemData::PageNumber, QRect(pageWidth - 58, 4, 58, bm.height() + 2), base));
  report.bands = {titleBand, header, detail, footer};
}

}  // namespace qm::report
