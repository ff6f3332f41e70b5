#include "GridExport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTableView>
#include <QUuid>
#include <memory>
#include <stdexcept>

#include <xlsxwriter.h>

#include "Dialogs.h"
#include "ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/SqlText.h"

namespace qm {

namespace {

constexpr int kBatch = 500;

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// A cell's value with its type: the model's typed value (UserRole) when it gives one, else the
// text shown.
QVariant cellValue(const QAbstractItemModel* m, int row, int column) {
  const QModelIndex i = m->index(row, column);
  const QVariant typed = m->data(i, Qt::UserRole);
  if (typed.isValid()) return typed;
  const QVariant shown = m->data(i, Qt::DisplayRole);
  return shown.toString().isEmpty() ? QVariant() : shown;
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::Long:
      return true;
    default:
      return false;
  }
}

bool isDate(const QVariant& v) {
  return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QString numberText(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  return v.toString();
}

// An Oracle DATE has no time zone: ISO 8601 local date and time, no offset.
QString isoText(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
  return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Plain text of a value for CSV, HTML and the INSERT literals.
QString plainText(const QAbstractItemModel* m, int row, int column, const QVariant& v) {
  if (isNull(v)) return QString();
  if (isDate(v)) return isoText(v);
  if (isNumber(v)) return m->data(m->index(row, column), Qt::DisplayRole).toString();
  return v.toString();
}

QString jsonString(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : s) {
    switch (c.unicode()) {
      case '"': out += QLatin1String("\\\""); break;
      case '\\': out += QLatin1String("\\\\"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      default:
        if (c.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

QStringList titles(const QAbstractItemModel* m) {
  QStringList t;
  for (int c = 0; c < m->columnCount(); ++c) t << m->headerData(c, Qt::Horizontal).toString();
  return t;
}

// Walks every row, fetching more from the model as the end of what it holds is reached.
// ROW is called for each; PROGRESS after each batch. Returns false when cancelled.
// With DROP, the rows written are dropped before the next batch is fetched (ROW's numbers start
// again from 0), so a pass holds one batch at a time.
bool forEachRow(QAbstractItemModel* m, const ExportProgress& progress,
                const std::function<void(int)>& row, const std::function<void()>& drop = {}) {
  qint64 done = 0;
  for (int r = 0;; ++r) {
    if (r >= m->rowCount()) {
      if (!m->canFetchMore(QModelIndex())) break;
      if (drop) {
        drop();
        r = 0;
      }
      m->fetchMore(QModelIndex());
      if (r >= m->rowCount()) break;
    }
    row(r);
    if (++done % kBatch == 0 && progress && !progress(done)) return false;
  }
  return !progress || progress(done);
}

// What an export reads. A result set not fetched to its end is read again through a set of its
// own a batch at a time, so memory stays flat however many rows come and the grid keeps what it
// shows; a set fetched to its end (or filtered, or being edited) is written as it stands.
struct Rows {
  QAbstractItemModel* model = nullptr;
  std::unique_ptr<TOracleDataSet> set;
  std::unique_ptr<TOracleDataModel> own;
  std::function<void()> drop;
};

Rows rowsOf(QAbstractItemModel* m) {
  Rows rows;
  rows.model = m;
  auto* dm = qobject_cast<TOracleDataModel*>(m);
  TOracleDataSet* ds = dm ? dm->DataSet() : nullptr;
  if (!ds || ds->State() != dsBrowse || ds->Filtered() || ds->AllFetched()) return rows;
  rows.set = ds->ReadAgain(kBatch);
  rows.own = std::make_unique<TOracleDataModel>(rows.set.get());
  if (!dm->columns().isEmpty()) rows.own->setColumns(dm->columns());
  rows.model = rows.own.get();
  TOracleDataSet* set = rows.set.get();
  rows.drop = [set] { set->DropFetchedRows(); };
  return rows;
}

class TextSink {
public:
  TextSink(const QString& name, const QString& encoding)
      : file_(name), encoder_(QStringConverter::encodingForName(encoding.toLatin1().constData())
                                  .value_or(QStringConverter::Utf8)) {
    if (!QStringConverter::encodingForName(encoding.toLatin1().constData()))
      fail(QStringLiteral("Unknown encoding \"%1\"").arg(encoding));
    if (!file_.open(QIODevice::WriteOnly))
      fail(QStringLiteral("Cannot write \"%1\": %2").arg(name, file_.errorString()));
  }
  void put(const QString& s) {
    buffer_ += s;
    if (buffer_.size() > 64 * 1024) flush();
  }
  void flush() {
    const QByteArray bytes = encoder_.encode(buffer_);
    buffer_.clear();
    if (file_.write(bytes) != bytes.size())
      fail(QStringLiteral("Cannot write \"%1\": %2").arg(file_.fileName(), file_.errorString()));
  }
  void commit() {
    flush();
    if (!file_.commit())
      fail(QStringLiteral("Cannot write \"%1\": %2").arg(file_.fileName(), file_.errorString()));
  }
  void cancel() { file_.cancelWriting(); }

private:
  QSaveFile file_;
  QStringEncoder encoder_;
  QString buffer_;
};

qint64 exportText(QAbstractItemModel* m, const QString& name, ExportFormat format,
                  const ExportOptions& o, const ExportProgress& progress, const std::function<void()>& drop) {
  TextSink out(name, o.encoding);
  const QStringList head = titles(m);
  const int columns = head.size();
  qint64 rows = 0;
  bool ok = false;
  try {
    if (format == ExportFormat::Csv) {
      QStringList fields;
      for (const QString& t : head) fields << CsvField(t, o.separator);
      out.put(fields.join(o.separator) + QLatin1String("\r\n"));
      ok = forEachRow(m, progress, [&](int r) {
        for (int c = 0; c < columns; ++c) {
          if (c) out.put(QString(o.separator));
          out.put(CsvField(plainText(m, r, c, cellValue(m, r, c)), o.separator));
        }
        out.put(QStringLiteral("\r\n"));
        ++rows;
      }, drop);
    } else if (format == ExportFormat::Json) {
      QStringList keys;
      for (const QString& t : head) keys << jsonString(t) + QLatin1Char(':');
      out.put(QStringLiteral("["));
      ok = forEachRow(m, progress, [&](int r) {
        out.put(rows ? QStringLiteral(",\n{") : QStringLiteral("\n{"));
        for (int c = 0; c < columns; ++c) {
          if (c) out.put(QStringLiteral(","));
          out.put(keys[c]);
          const QVariant v = cellValue(m, r, c);
          if (isNull(v)) out.put(QStringLiteral("null"));
          else if (isNumber(v)) out.put(numberText(v));
          else if (isDate(v)) out.put(jsonString(isoText(v)));
          else out.put(jsonString(v.toString()));
        }
        out.put(QStringLiteral("}"));
        ++rows;
      }, drop);
      out.put(QStringLiteral("\n]\n"));
    } else {
      out.put(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"%1\"></head><body>\n"
                             "<table border=\"1\">\n<thead><tr>")
                  .arg(o.encoding.toHtmlEscaped()));
      for (const QString& t : head) out.put(QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>"));
      out.put(QStringLiteral("</tr></thead>\n<tbody>\n"));
      ok = forEachRow(m, progress, [&](int r) {
        out.put(QStringLiteral("<tr>"));
        for (int c = 0; c < columns; ++c) {
          const QVariant v = cellValue(m, r, c);
          out.put(isNumber(v) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"));
          out.put(plainText(m, r, c, v).toHtmlEscaped());
          out.put(QStringLiteral("</td>"));
        }
        out.put(QStringLiteral("</tr>\n"));
        ++rows;
      }, drop);
      out.put(QStringLiteral("</tbody>\n</table>\n</body></html>\n"));
    }
  } catch (...) {
    out.cancel();
    throw;
  }
  if (!ok) {
    out.cancel();
    return -1;
  }
  out.commit();
  return rows;
}

qint64 exportXlsx(QAbstractItemModel* m, const QString& name, const ExportProgress& progress,
                  const std::function<void()>& drop) {
  // Written beside the target under a name of its own, renamed once complete.
  const QFileInfo target(name);
  const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                       QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                       QStringLiteral(".part");
  const QByteArray tempName = QFile::encodeName(temp);
  const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpDir.constData());
  lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
  if (!book) fail(QStringLiteral("Cannot write \"%1\"").arg(name));
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
  auto check = [&](lxw_error e) {
    if (e != LXW_NO_ERROR) fail(QStringLiteral("Cannot write \"%1\": %2").arg(name, QString::fromUtf8(lxw_strerror(e))));
  };
  const QStringList head = titles(m);
  qint64 rows = 0;
  bool ok = false;
  try {
    for (int c = 0; c < head.size(); ++c)
      check(worksheet_write_string(sheet, 0, c, head[c].toUtf8().constData(), bold));
    ok = forEachRow(m, progress, [&](int r) {
      const lxw_row_t row = static_cast<lxw_row_t>(rows + 1);
      if (rows + 1 >= LXW_ROW_MAX) fail(QStringLiteral("More rows than a worksheet holds"));
      for (int c = 0; c < head.size(); ++c) {
        const QVariant v = cellValue(m, r, c);
        if (isNull(v)) continue;
        if (isNumber(v)) {
          check(worksheet_write_number(sheet, row, c, v.toDouble(), nullptr));
        } else if (isDate(v)) {
          const QDateTime t = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
          lxw_datetime d{t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                         t.time().minute(), static_cast<double>(t.time().second())};
          check(worksheet_write_datetime(sheet, row, c, &d, dateFormat));
        } else {
          // A line break inside a cell is a line feed alone (XML would drop a carriage return).
          QString text = v.toString();
          text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
          check(worksheet_write_string(sheet, row, c, text.toUtf8().constData(), nullptr));
        }
      }
      ++rows;
    }, drop);
  } catch (...) {
    workbook_close(book);
    QFile::remove(temp);
    throw;
  }
  const lxw_error closed = workbook_close(book);
  if (!ok || closed != LXW_NO_ERROR) {
    QFile::remove(temp);
    if (!ok) return -1;
    fail(QStringLiteral("Cannot write \"%1\": %2").arg(name, QString::fromUtf8(lxw_strerror(closed))));
  }
  if (QFile::exists(name) && !QFile::remove(name)) {
    QFile::remove(temp);
    fail(QStringLiteral("Cannot replace \"%1\"").arg(name));
  }
  if (!QFile::rename(temp, name)) {
    QFile::remove(temp);
    fail(QStringLiteral("Cannot write \"%1\"").arg(name));
  }
  return rows;
}

// The field names of the model's columns (the name under a caption when the model has one).
QString fieldName(const QAbstractItemModel* m, int column) {
  const QString field = m->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
  return field.isEmpty() ? m->headerData(column, Qt::Horizontal).toString() : field;
}

QString quotedPath(const QString& name) {
  QStringList parts;
  // Typed names fold to upper case as Oracle folds them; a name in double quotes keeps its case.
  for (QString p : name.split(QLatin1Char('.'))) {
    p = p.trimmed();
    if (p.size() > 1 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
      parts << QuoteName(p.mid(1, p.size() - 2));
    else
      parts << QuoteName(p.toUpper());
  }
  return parts.join(QLatin1Char('.'));
}

// A progress dialog shown once an export takes a moment; its Cancel stops the export.
class ProgressRun {
public:
  explicit ProgressRun(QWidget* parent)
      : dialog_(QStringLiteral("Exporting rows..."), QStringLiteral("Cancel"), 0, 0, parent) {
    dialog_.setWindowTitle(QStringLiteral("Export"));
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(400);
  }
  ExportProgress callback() {
    return [this](qint64 rows) {
      dialog_.setLabelText(QStringLiteral("%1 rows exported").arg(rows));
      dialog_.setValue(0);
      QCoreApplication::processEvents();
      return !dialog_.wasCanceled();
    };
  }

private:
  QProgressDialog dialog_;
};

}  // namespace

QString CsvField(const QString& value, QChar separator) {
  if (!value.contains(separator) && !value.contains(QLatin1Char('"')) &&
      !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
    return value;
  QString v = value;
  v.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + v + QLatin1Char('"');
}

qint64 ExportModel(QAbstractItemModel* model, const QString& fileName, ExportFormat format,
                   const ExportOptions& options, const ExportProgress& progress) {
  if (!model || model->columnCount() == 0) fail(QStringLiteral("There is nothing to export"));
  const Rows rows = rowsOf(model);
  if (format == ExportFormat::Xlsx) return exportXlsx(rows.model, fileName, progress, rows.drop);
  return exportText(rows.model, fileName, format, options, progress, rows.drop);
}

QString InsertStatements(QAbstractItemModel* model, const QString& table, const ExportProgress& progress) {
  if (!model || model->columnCount() == 0) fail(QStringLiteral("There is nothing to export"));
  const Rows rows = rowsOf(model);
  QAbstractItemModel* m = rows.model;
  QStringList names;
  for (int c = 0; c < m->columnCount(); ++c) names << QuoteName(fieldName(m, c));
  const QString head = QStringLiteral("insert into ") + quotedPath(table) + QStringLiteral(" (") +
                       names.join(QStringLiteral(", ")) + QStringLiteral(") values (");
  QString out;
  const bool ok = forEachRow(m, progress, [&](int r) {
    QStringList values;
    for (int c = 0; c < m->columnCount(); ++c) {
      const QVariant v = cellValue(m, r, c);
      if (isNull(v)) values << QStringLiteral("NULL");
      else if (isNumber(v)) values << numberText(v);
      else if (isDate(v))
        values << QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD HH24:MI:SS')")
                      .arg(QuoteLiteral(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
      else values << QuoteLiteral(v.toString());
    }
    out += head + values.join(QStringLiteral(", ")) + QStringLiteral(");\n");
  }, rows.drop);
  return ok ? out : QString();
}

void execGridMenu(QTableView* grid, const QPoint& globalPos) {
  QMenu menu(grid);
  if (grid->contextMenuPolicy() == Qt::ActionsContextMenu && !grid->actions().isEmpty()) {
    menu.addActions(grid->actions());
    menu.addSeparator();
  }
  addExportActions(&menu, grid);
  menu.exec(globalPos);
}

qint64 exportGrid(QTableView* grid, const QString& fileName, ExportFormat format,
                  const ExportOptions& options) {
  ProgressRun run(grid);
  return ExportModel(grid->model(), fileName, format, options, run.callback());
}

void addExportActions(QMenu* menu, QTableView* grid) {
  struct Entry {
    const char* caption;
    ExportFormat format;
    const char* filter;
  };
  static const Entry entries[] = {
      {"Export to CSV...", ExportFormat::Csv, "CSV files (*.csv);;All files (*)"},
      {"Export to JSON...", ExportFormat::Json, "JSON files (*.json);;All files (*)"},
      {"Export to HTML...", ExportFormat::Html, "HTML files (*.html *.htm);;All files (*)"},
      {"Export to Excel (XLSX)...", ExportFormat::Xlsx, "Excel workbooks (*.xlsx);;All files (*)"},
  };
  for (const Entry& e : entries) {
    const QString caption = QString::fromLatin1(e.caption);
    const ExportFormat format = e.format;
    const QString filter = QString::fromLatin1(e.filter);
    QObject::connect(menu->addAction(caption), &QAction::triggered, grid, [grid, caption, format, filter] {
      guard(grid, [&] {
        QString title = caption;
        title.chop(3);
        const QString name = Dialogs::saveFile(grid, title, QString(), filter);
        if (name.isEmpty()) return;
        ExportOptions options;
        if (format == ExportFormat::Csv) {
          QString sep = QStringLiteral(",");
          if (!Dialogs::inputText(grid, title, QStringLiteral("Separator (\\t for a tab)"), sep)) return;
          if (sep == QLatin1String("\\t")) sep = QStringLiteral("\t");
          if (sep.size() != 1) fail(QStringLiteral("The separator is one character"));
          options.separator = sep.at(0);
        }
        const qint64 rows = exportGrid(grid, name, format, options);
        if (rows >= 0)
          Dialogs::message(grid, QStringLiteral("%1 rows exported to %2").arg(rows).arg(name),
                           QApplication::applicationName());
      });
    });
  }
  QObject::connect(menu->addAction(QStringLiteral("Copy as INSERT statements")), &QAction::triggered,
                   grid, [grid] {
                     guard(grid, [&] {
                       QString table = QStringLiteral("TABLE_NAME");
                       if (!Dialogs::inputText(grid, QStringLiteral("Copy as INSERT statements"),
                                               QStringLiteral("Table"), table) ||
                           table.trimmed().isEmpty())
                         return;
                       ProgressRun run(grid);
                       const QString text = InsertStatements(grid->model(), table.trimmed(), run.callback());
                       if (!text.isEmpty()) QApplication::clipboard()->setText(text);
                     });
                   });
}

}  // namespace qm
