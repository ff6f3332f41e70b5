// Exports the rows of any grid's model to a file (CSV, JSON, HTML, XLSX) or to INSERT
// statements. A model that fetches as it is scrolled (canFetchMore) is fetched to its end as the
// export goes, so the file holds every row of the statement, not only those on screen.
#pragma once

#include <QString>
#include <functional>

class QAbstractItemModel;
class QMenu;
class QPoint;
class QTableView;
class QWidget;

namespace qm {

enum class ExportFormat { Csv, Json, Html, Xlsx };

struct ExportOptions {
  QChar separator = QLatin1Char(',');  // CSV only
  QString encoding = QStringLiteral("UTF-8");  // CSV and HTML: a name QStringConverter knows
};

// Called after each batch with the rows written so far; returning false cancels the export.
using ExportProgress = std::function<bool(qint64 rows)>;

// Writes every row of MODEL to FILENAME. The file appears under its name only once complete:
// a cancelled or failed export leaves an existing file as it was and no partial file behind.
// Returns the rows written, or -1 when cancelled; raises std::runtime_error on an error.
qint64 ExportModel(QAbstractItemModel* model, const QString& fileName, ExportFormat format,
                   const ExportOptions& options = {}, const ExportProgress& progress = {});

// One INSERT statement a row into TABLE (quoted as a generated name), the columns named by the
// model's field names, literals escaped; NULL for empty values. Fetches every row.
QString InsertStatements(QAbstractItemModel* model, const QString& table,
                         const ExportProgress& progress = {});

// RFC 4180 field: quoted when it holds the separator, a quote, CR or LF; quotes doubled.
QString CsvField(const QString& value, QChar separator);

// Adds "Export to CSV...", "Export to JSON...", "Export to HTML...", "Export to Excel (XLSX)..."
// and "Copy as INSERT statements" for GRID to MENU; file names through the dialog seam, a
// progress dialog with Cancel while rows are written.
void addExportActions(QMenu* menu, QTableView* grid);
// The right-button menu of a grid: its own actions (when it shows its actions as its menu), then
// the export entries, at GLOBALPOS.
void execGridMenu(QTableView* grid, const QPoint& globalPos);
// The same export from a window's code (the file name given): shows the progress dialog.
// Returns rows written, -1 when the user cancelled.
qint64 exportGrid(QTableView* grid, const QString& fileName, ExportFormat format,
                  const ExportOptions& options = {});

}  // namespace qm
