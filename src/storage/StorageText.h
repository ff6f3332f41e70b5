// Statements the storage windows assemble, kept apart from the windows so that they can be
// checked on their own.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm::storage {

// The three lines of ALTER TABLESPACE ... ONLINE / OFFLINE NORMAL and DROP TABLESPACE ...
// INCLUDING CONTENTS for a tablespace named in the dictionary.
enum class TablespaceAction { Online, Offline, Drop };
QStringList TablespaceStatement(TablespaceAction action, const QString& tablespace);

// The storage windows' confirmation: the statement, each line ended by a line break, then a
// line with " Confirm!".
QString ConfirmText(const QStringList& lines);

// A size typed into the tablespace dialogs, as the clause it goes into: a whole number with an
// optional K or M ("20" -> "20M", "512k" -> "512K"). False when the text is anything else.
bool SizeClause(const QString& typed, QString& clause);

struct CreateTablespace {
  QString name, file, size, increment, storage;
  bool autoextend = false, temporary = false;
};
// The statement of the create-tablespace dialog; raises an error naming the field whose size
// is not a whole number (with an optional K or M).
QStringList CreateTablespaceLines(const CreateTablespace& c);

struct AddDatafile {
  QString tablespace, file, size, increment;
  bool autoextend = false;
};
QStringList AddDatafileLines(const AddDatafile& a);

// The rollback window's storage statement for a row: next and optimal in K (written in bytes
// when the quotient is not whole, so that the statement stays valid), MAXEXTENTS as listed.
QString RollbackStorageText(const QString& segment, const QVariant& nextExtent,
                            const QVariant& optsize, const QVariant& maxExtents);
// "alter rollback segment NAME online " / " offline ".
QString RollbackStatusText(const QString& segment, bool online);

// The sort clauses of the segment window, by item (empty for none).
QString SegmentSortClause(int item);

// The redo window's switch history, as stored (":first_time" a substitution variable), and
// the text substituted for it on a server of VERSION.
QStringList LogHistoryLines();
QString FirstTimeText(const QString& serverVersion);

}  // namespace qm::storage
