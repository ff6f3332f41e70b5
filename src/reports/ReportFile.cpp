#include "ReportFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qm::report {

namespace {

constexpr const char* kFormat = "Quillmark report";
constexpr int kVersion = 1;

QString alignName(Qt::Alignment a) {
  if (a & Qt::AlignRight) return QStringLiteral("right");
  if (a & Qt::AlignHCenter) return QStringLiteral("center");
  return QStringLiteral("left");
}

Qt::Alignment alignFrom(const QString& name) {
  const Qt::Alignment h = name == QLatin1String("right")    ? Qt::AlignRight
                          : name == QLatin1String("center") ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
  return h | Qt::AlignVCenter;
}

QString kindName(ElementKind k) {
  switch (k) {
    case ElementKind::Label: return QStringLiteral("label");
    case ElementKind::Field: return QStringLiteral("field");
    case ElementKind::System: return QStringLiteral("system");
  }
  return QString();
}

const std::pair<const char*, QPageSize::PageSizeId> kPapers[] = {
    {"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5},
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};

struct Bad {
  QString what;
};

QJsonObject object(const QJsonValue& v, const char* what) {
  if (!v.isObject()) throw Bad{QStringLiteral("%1 is missing or not an object").arg(QLatin1String(what))};
  return v.toObject();
}

int number(const QJsonObject& o, const char* key, int fallback) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined()) return fallback;
  if (!v.isDouble()) throw Bad{QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key))};
  return v.toInt();
}

QFont font(const QJsonObject& o, const QFont& fallback) {
  const QString text = o.value(QLatin1String("font")).toString();
  QFont f = fallback;
  if (!text.isEmpty() && !f.fromString(text)) throw Bad{QStringLiteral("font \"%1\" cannot be read").arg(text)};
  return f;
}

}  // namespace

QByteArray reportToText(const Report& report, const QString& statement) {
  QJsonObject root;
  root[QLatin1String("format")] = QLatin1String(kFormat);
  root[QLatin1String("version")] = kVersion;
  root[QLatin1String("title")] = report.title;
  root[QLatin1String("statement")] = statement;
  root[QLatin1String("font")] = report.font.toString();

  QJsonObject page;
  QString paper = QStringLiteral("A4");
  for (const auto& p : kPapers)
    if (p.second == report.page.paper) paper = QLatin1String(p.first);
  page[QLatin1String("paper")] = paper;
  page[QLatin1String("orientation")] =
      report.page.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
  const QMarginsF m = report.page.margins;
  page[QLatin1String("margins")] = QJsonArray{m.left(), m.top(), m.right(), m.bottom()};
  root[QLatin1String("page")] = page;

  QJsonObject options;
  options[QLatin1String("pageHeaderOnFirstPage")] = report.options.pageHeaderOnFirstPage;
  options[QLatin1String("pageFooterOnLastPage")] = report.options.pageFooterOnLastPage;
  options[QLatin1String("gridLines")] = report.options.gridLines;
  root[QLatin1String("options")] = options;

  QJsonArray bands;
  for (const Band& b : report.bands) {
    QJsonObject band;
    band[QLatin1String("kind")] = bandKindName(b.kind);
    band[QLatin1String("height")] = b.height;
    QJsonArray elements;
    for (const Element& e : b.elements) {
      QJsonObject o;
      o[QLatin1String("kind")] = kindName(e.kind);
      if (!e.name.isEmpty()) o[QLatin1String("name")] = e.name;
      if (e.kind == ElementKind::Label) o[QLatin1String("text")] = e.text;
      if (e.kind == ElementKind::Field) o[QLatin1String("field")] = e.field;
      if (e.kind == ElementKind::System) o[QLatin1String("data")] = systemDataName(e.system);
      o[QLatin1String("x")] = e.rect.x();
      o[QLatin1String("y")] = e.rect.y();
      o[QLatin1String("width")] = e.rect.width();
      o[QLatin1String("height")] = e.rect.height();
      o[QLatin1String("font")] = e.font.toString();
      o[QLatin1String("align")] = alignName(e.alignment);
      elements.append(o);
    }
    band[QLatin1String("elements")] = elements;
    bands.append(band);
  }
  root[QLatin1String("bands")] = bands;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool reportFromText(const QByteArray& text, Report& report, QString& statement, QString* error) {
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
  try {
    if (doc.isNull()) throw Bad{parse.errorString() + QStringLiteral(" at offset ") + QString::number(parse.offset)};
    const QJsonObject root = object(doc.object(), "the report");
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
      throw Bad{QStringLiteral("it is not a report file")};
    const int version = number(root, "version", 0);
    if (version < 1 || version > kVersion)
      throw Bad{QStringLiteral("version %1 is not known to this program").arg(version)};

    Report r;
    r.title = root.value(QLatin1String("title")).toString();
    r.font = font(root, r.font);
    const QJsonObject page = object(root.value(QLatin1String("page")), "\"page\"");
    const QString paper = page.value(QLatin1String("paper")).toString();
    bool known = false;
    for (const auto& p : kPapers)
      if (paper == QLatin1String(p.first)) {
        r.page.paper = p.second;
        known = true;
      }
    if (!known) throw Bad{QStringLiteral("paper \"%1\" is not known").arg(paper)};
    const QString orientation = page.value(QLatin1String("orientation")).toString();
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
      throw Bad{QStringLiteral("orientation \"%1\" is not known").arg(orientation)};
    r.page.orientation = orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QJsonArray m = page.value(QLatin1String("margins")).toArray();
    if (m.size() != 4) throw Bad{QStringLiteral("\"margins\" needs four numbers")};
    for (const auto& v : m)
      if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 200) throw Bad{QStringLiteral("a margin is out of range")};
    r.page.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());

    const QJsonObject options = root.value(QLatin1String("options")).toObject();
    r.options.pageHeaderOnFirstPage = options.value(QLatin1String("pageHeaderOnFirstPage")).toBool(true);
    r.options.pageFooterOnLastPage = options.value(QLatin1String("pageFooterOnLastPage")).toBool(true);
    r.options.gridLines = options.value(QLatin1String("gridLines")).toBool(false);

    const QJsonValue bandsValue = root.value(QLatin1String("bands"));
    if (!bandsValue.isArray()) throw Bad{QStringLiteral("\"bands\" is missing")};
    for (const QJsonValue& bv : bandsValue.toArray()) {
      const QJsonObject bo = object(bv, "a band");
      Band b;
      const QString kind = bo.value(QLatin1String("kind")).toString();
      if (!bandKindFromName(kind, b.kind)) throw Bad{QStringLiteral("band kind \"%1\" is not known").arg(kind)};
      if (r.band(b.kind)) throw Bad{QStringLiteral("the band \"%1\" is there twice").arg(kind)};
      b.height = number(bo, "height", 20);
      if (b.height < 0 || b.height > 2000) throw Bad{QStringLiteral("band height %1 is out of range").arg(b.height)};
      for (const QJsonValue& ev : bo.value(QLatin1String("elements")).toArray()) {
        const QJsonObject eo = object(ev, "an element");
        Element e;
        const QString ek = eo.value(QLatin1String("kind")).toString();
        if (ek == QLatin1String("label")) {
          e.kind = ElementKind::Label;
          e.text = eo.value(QLatin1String("text")).toString();
        } else if (ek == QLatin1String("field")) {
          e.kind = ElementKind::Field;
          e.field = eo.value(QLatin1String("field")).toString();
        } else if (ek == QLatin1String("system")) {
          e.kind = ElementKind::System;
          const QString data = eo.value(QLatin1String("data")).toString();
          if (!systemDataFromName(data, e.system)) throw Bad{QStringLiteral("system data \"%1\" is not known").arg(data)};
        } else {
          throw Bad{QStringLiteral("element kind \"%1\" is not known").arg(ek)};
        }
        e.name = eo.value(QLatin1String("name")).toString();
        e.rect = QRect(number(eo, "x", 0), number(eo, "y", 0), number(eo, "width", 80), number(eo, "height", 18));
        if (e.rect.width() < 0 || e.rect.height() < 0) throw Bad{QStringLiteral("an element has a negative size")};
        e.font = font(eo, r.font);
        e.alignment = alignFrom(eo.value(QLatin1String("align")).toString());
        b.elements.push_back(e);
      }
      r.ensureBand(b.kind, b.height).elements = b.elements;
    }
    report = r;
    statement = root.value(QLatin1String("statement")).toString();
    return true;
  } catch (const Bad& bad) {
    if (error) *error = bad.what;
    return false;
  }
}

bool saveReportFile(const Report& report, const QString& statement, const QString& fileName, QString* error) {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString());
    return false;
  }
  f.write(reportToText(report, statement));
  if (!f.commit()) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString());
    return false;
  }
  return true;
}

bool loadReportFile(const QString& fileName, Report& report, QString& statement, QString* error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(fileName, f.errorString());
    return false;
  }
  QString why;
  if (!reportFromText(f.readAll(), report, statement, &why)) {
    if (error) *error = QStringLiteral("%1 is not a report this program can open: %2").arg(fileName, why);
    return false;
  }
  return true;
}

}  // namespace qm::report
