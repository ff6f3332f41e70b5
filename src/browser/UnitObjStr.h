// Scripts read from the data dictionary: the create-table script of a table and the foreign-key
// scripts of the export dialog. Each dictionary read uses a statement object of its own on the
// session given, freed when the read is done; dictionary errors reach the caller.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "DdlText.h"

class TOracleDataSet;
class TOracleSession;

namespace qm {

// The column query of the create-table script.
extern const QStringList SqlCreateTableColumns;

// Runs the column query on DS (closed, its statement and variables replaced, closed again with
// the variables removed afterwards) for OWNER and TABLE as typed, and builds the script; no
// lines when the table has no columns.
QStringList BuildCreateTableScript(TOracleDataSet* ds, const QString& owner, const QString& table);

// The key's column names in position order; TABLE may be empty.
QStringList ConstraintColumns(TOracleSession* session, const QString& owner,
                              const QString& constraintName, const QString& table);
// "owner.table" of the constraint (each name quoted when it needs it); empty when none.
QString ConstraintTable(TOracleSession* session, const QString& owner, const QString& constraintName);

// The foreign keys of OWNER (of TABLE when given, named CONSTRAINTNAME when given).
QStringList BuildForeignKeyScript(TOracleSession* session, const QString& owner,
                                  const QString& table, const QString& constraintName);
// The foreign keys of other tables that reference the primary key of OWNER.TABLE. ONKEY, when
// given, gets each key's lines as soon as they are read (an error later keeps them).
QStringList BuildReferencingKeyScript(TOracleSession* session, const QString& owner,
                                      const QString& table,
                                      const std::function<void(const QStringList&)>& onKey = {});

}  // namespace qm
