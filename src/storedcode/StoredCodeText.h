// Text the stored-code editors assemble, kept apart from the windows so it can be checked on
// its own: the CREATE OR REPLACE text of a stored unit, the trigger statement, the table
// picker's templates, and where an error puts the caret.
#pragma once

#include <QString>
#include <QStringList>

namespace qm::storedcode {

// The stored source lines of a unit (ALL_SOURCE, in line order) as a complete CREATE OR REPLACE
// statement with the same line numbers: the leading keywords and the name (owner-qualified or
// quoted, on one line or spread over several) give way to "create or replace " + TYPEWORD +
// owner.name on line 1; everything else keeps its letter case, literals and comments. Line
// feeds and carriage returns are already stripped from LINES. When the start is not the
// expected keywords, line 1 only gets "create or replace " in front.
QStringList CreateOrReplaceText(const QStringList& lines, const QString& typeWord,
                                const QString& owner, const QString& name);

// The columns of an UPDATE OF list in a trigger's DESCRIPTION (ALL_TRIGGERS), as written.
QStringList UpdateOfColumns(const QString& description);

// What a trigger is made of, as the trigger editor's form and body hold it.
struct TriggerParts {
  QString owner;        // the trigger's own schema (already quoted where needed)
  QString name;
  QString tableOwner;
  QString table;
  bool before = true;
  bool onInsert = false, onUpdate = false, onDelete = false;
  QStringList updateOf;  // columns of UPDATE OF, kept only while Update is ticked
  QString referencing;   // "REFERENCING NEW AS N OLD AS O"; empty or the default is left out
  bool forEachRow = true;
  QString when;          // the WHEN condition without its parentheses (row triggers only)
  QString body;          // the PL/SQL block
};

// The event line: "  INSERT", then " OR UPDATE" / "  UPDATE" (with OF columns) and likewise
// DELETE; empty when nothing is ticked.
QString TriggerEventLine(const TriggerParts& t);
// The CREATE OR REPLACE TRIGGER statement as lines.
QStringList TriggerText(const TriggerParts& t);
// True when REFERENCING says no more than Oracle's default names.
bool IsDefaultReferencing(const QString& referencing);

// The table picker's text split at its first "." into owner and table.
void SplitTableText(const QString& text, QString& owner, QString& table);
// "SELECT " CR, the columns one a line, "FROM " CR, the box's text + ";". CR alone separates.
QString SelectTemplate(const QString& boxText, const QStringList& columns);
// " UPDATE " with every column in SET and the key columns in WHERE, values left for the user.
QString UpdateTemplate(const QString& boxText, const QStringList& columns,
                       const QStringList& keyColumns);

// Every occurrence of WHAT in TEXT replaced by WITH in one pass, left to right (replacements
// are not searched again). COUNT receives the number replaced.
QString ReplaceEvery(const QString& text, const QString& what, const QString& with,
                     bool caseSensitive, int* count = nullptr);

// An error's LINE and POSITION (from 1) as an editor line and column (from 0) inside LINES.
void ClampCaret(const QStringList& lines, int errorLine, int errorPosition, int& line, int& column);

}  // namespace qm::storedcode
