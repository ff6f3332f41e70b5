// The DDL texts the schema tools write: builders that turn a dialog's input into one statement,
// and the pieces of the scripts read from the dictionary (UnitObjStr reads them). Every text is
// a list of lines; joined, each line ends in CR LF. Names read from the dictionary go through
// QuoteName (ordinary names stay as they are); names the user typed stay as typed.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qm {

// One column of the create-table script; empty texts are nulls.
struct ColumnDesc {
  QString name, dataType, length, precision, scale;
};

// The lines joined as a statement or a text (each line followed by CR LF).
QString JoinLines(const QStringList& lines);

// " create table OWNER.TABLE (" ... ")", names quoted where they need it; no text at all without
// columns.
QStringList BuildCreateTableScript(const QString& owner, const QString& table,
                                   const QVector<ColumnDesc>& columns);

// One foreign key of the export script. REFTABLE is "owner.table" as ConstraintTable gives it.
struct ForeignKeyDesc {
  QString owner, table, name;
  QStringList columns;
  QString refTable;
  QStringList refColumns;
  bool cascade = false;
};
QStringList ForeignKeyScriptLines(const ForeignKeyDesc& key);

// One row of an index's columns, in column position order.
struct IndexColumnRow {
  QString indexName, tableName, columnName;
};
QStringList BuildCreateIndexCommand(const QVector<IndexColumnRow>& rows);

QStringList BuildAddPrimaryKey(const QString& tableOwner, const QString& table, const QString& name,
                               const QStringList& columns);

struct ColumnPair {
  QString column, refColumn;
};
QStringList BuildAddForeignKey(const QString& owner, const QString& table, const QString& name,
                               const QVector<ColumnPair>& pairs, const QString& refOwner,
                               const QString& refTable, bool cascade);

QStringList BuildCreateIndex(bool unique, const QString& indexOwner, const QString& name,
                             const QString& tableOwner, const QString& table,
                             const QStringList& columns, const QString& storage,
                             const QString& tablespace);

enum class ConstraintAction { Disable, Enable, Drop, DropCascade };
QStringList BuildConstraintStateChange(const QString& owner, const QString& table,
                                       const QString& name, ConstraintAction action);

// A column's definition as loaded and as edited; empty texts are nulls. NULLABILITY reads
// "NULL" or "NOT NULL".
struct ColumnDef {
  QString type, length, precision, scale, nullability;
};
// ALTER TABLE ... MODIFY for COLUMN, or no lines when nothing of the definition changed. The
// type part is written for every type, so a type, size or scale change is never dropped.
QStringList BuildModifyColumn(const QString& owner, const QString& table, const QString& column,
                              const ColumnDef& edited, const ColumnDef& loaded);
// The type as a MODIFY writes it ("VARCHAR2 ( 40 )", "NUMBER ( 7,2)", "DATE").
QString ModifyTypePart(const ColumnDef& def);

QStringList BuildColumnComment(const QString& owner, const QString& table, const QString& column,
                               const QString& comment);

QStringList BuildCreateSnapshotLog(const QString& owner, const QString& table);

// A name read from the dictionary for a statement written in lower case: an ordinary name in
// lower case, anything else quoted as it is stored.
QString LowerName(const QString& name);

}  // namespace qm
