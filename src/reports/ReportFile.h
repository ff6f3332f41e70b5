// Report files ("*.QR2"): a report's bands, elements, page setup and options, and the
// statement its data comes from. The format is described in QR2-FORMAT.md beside this file.
#pragma once

#include <QString>

#include "ReportEngine.h"

namespace qm::report {

// Writes REPORT and STATEMENT to FILENAME, replacing it whole or not at all. False with ERROR
// set when the file cannot be written.
bool saveReportFile(const Report& report, const QString& statement, const QString& fileName,
                    QString* error = nullptr);
// Reads FILENAME into REPORT and STATEMENT. A file that is missing, is not a report file or
// is of a later version gives false with ERROR set, and leaves REPORT and STATEMENT as they were.
bool loadReportFile(const QString& fileName, Report& report, QString& statement, QString* error = nullptr);

// The file's text, and reading it back (for the tests and for files held elsewhere).
QByteArray reportToText(const Report& report, const QString& statement);
bool reportFromText(const QByteArray& text, Report& report, QString& statement, QString* error = nullptr);

}  // namespace qm::report
