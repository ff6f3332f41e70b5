// Text rules of the SQL workbench that need no window: bind-variable scanning, statement
// classification, the OutPut lines, statistic formatting and the export line.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <map>

namespace qm {

struct ScannedVariable {
  QString name;      // upper-cased, may be empty (":=")
  int position = 0;  // of its colon, counted from 1
};

// Bind-variable names of TEXT in order of first occurrence. Quoted literals and comments are
// skipped; a colon followed by a character outside the name set gives an empty name.
QVector<ScannedVariable> ScanVariables(const QString& text, bool distinct);
QStringList ScanVariableNames(const QString& text);  // distinct names only

// A name character of ScanVariables and of script substitution.
bool IsVariableChar(QChar c);

// The SQL window runs TEXT as a query when its trimmed, upper-cased form begins with SELECT.
bool IsQueryText(const QString& text);

// The OutPut line of a completed non-query. A failure is logged with the first line of its
// message, never as a success.
QString CompletionLine(int statementKind, int rowsProcessed);
QString FailureLine(const QString& errorMessage);

// Statement statistics: counters by statistic number, any size, 64-bit.
struct StatSlot {
  qint64 current = 0;
  qint64 prior = 0;
  qint64 delta = 0;
};
using StatTable = std::map<int, StatSlot>;
// "#,##0.###" with the locale's thousands separator.
QString FormatStatValue(qint64 value);
// Three digits at least, zero-padded ("007"); longer numbers keep all their digits.
QString FormatStatNumber(int number);

// Optimizer goals the explain plan dialog accepts (upper-cased TEXT); empty when not one.
QString OptimizerGoal(const QString& text);

// The export line: VALUES joined by SEPARATOR, no quoting, no trailing separator.
QString ExportLine(const QStringList& values, const QString& separator);

// The first line of a message.
QString FirstLine(const QString& text);

// Whether TEXT is a PL/SQL block or a stored unit's source (BEGIN, DECLARE, CREATE [OR REPLACE]
// PROCEDURE, FUNCTION, PACKAGE, TRIGGER or TYPE), leading comments skipped.
bool IsPlSqlText(const QString& text);
// What the SQL window sends for TEXT: a trailing line holding only "/" is dropped, and one
// trailing ";" after an SQL statement (a block keeps it: it belongs to its last END). Nothing
// before the end moves, so error positions still point into the editor's text.
QString StatementToSend(const QString& text);

}  // namespace qm
