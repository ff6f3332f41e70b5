#include "UnitObjStr.h"

#include <memory>

#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SqlText.h"

namespace qm {

const QStringList SqlCreateTableColumns = {
    " select column_name , data_type, data_length,data_precision, data_scale",
    " from all_tab_columns ", " where owner = :owner ", " and table_name = :table_name ",
    " order by column_id "};

namespace {

std::unique_ptr<TOracleQuery> newQuery(TOracleSession* session, const QStringList& lines,
                                       const QStringList& variables) {
  auto q = std::make_unique<TOracleQuery>();
  q->setSession(session);
  q->setSQL(lines);
  for (const QString& v : variables) q->DeclareVariable(v, otString);
  return q;
}

// A number column as its plain integer text; empty for null.
QString numberText(TOracleDataSet* ds, const char* field) {
  TField& f = ds->FieldByName(QString::fromLatin1(field));
  return f.IsNull() ? QString() : QString::number(f.AsInteger());
}

}  // namespace

QStringList BuildCreateTableScript(TOracleDataSet* ds, const QString& owner, const QString& table) {
  ds->Close();
  ds->SQL().clear();
  ds->DeleteVariables();
  ds->DeclareVariable(QStringLiteral("owner"), otString);
  ds->DeclareVariable(QStringLiteral("table_name"), otString);
  ds->setSQL(SqlCreateTableColumns);
  ds->SetVariable(QStringLiteral("owner"), owner);
  ds->SetVariable(QStringLiteral("table_name"), table);
  QVector<ColumnDesc> columns;
  try {
    ds->Open();
    ds->First();
    while (!ds->Eof()) {
      columns.push_back({ds->FieldByName(QStringLiteral("COLUMN_NAME")).AsString(),
                         ds->FieldByName(QStringLiteral("DATA_TYPE")).AsString(),
                         numberText(ds, "DATA_LENGTH"), numberText(ds, "DATA_PRECISION"),
                         numberText(ds, "DATA_SCALE")});
      ds->Next();
    }
  } catch (...) {
    ds->Close();
    ds->DeleteVariables();
    throw;
  }
  ds->Close();
  ds->DeleteVariables();
  return BuildCreateTableScript(owner, table, columns);
}

QStringList ConstraintColumns(TOracleSession* session, const QString& owner,
                              const QString& constraintName, const QString& table) {
  auto q = newQuery(session,
                    {"select column_name, position", "  from dba_cons_columns ",
                     " where owner           = :owner",
                     "   and ( table_name      = :table_name  or :table_name is null)",
                     "   and constraint_name = :constraint_name ", "order by position"},
                    {"owner", "table_name", "constraint_name"});
  q->SetVariable(QStringLiteral("owner"), owner);
  if (!table.isEmpty()) q->SetVariable(QStringLiteral("table_name"), table);
  q->SetVariable(QStringLiteral("constraint_name"), constraintName);
  q->Execute();
  QStringList columns;
  while (!q->Eof()) {
    columns << q->FieldAsString(0);
    q->Next();
  }
  return columns;
}

QString ConstraintTable(TOracleSession* session, const QString& owner, const QString& constraintName) {
  auto q = newQuery(session,
                    {"select  owner, table_name from dba_constraints ", " where owner = :owner ",
                     "   and constraint_name = :constraint_name"},
                    {"owner", "constraint_name"});
  q->SetVariable(QStringLiteral("owner"), owner);
  q->SetVariable(QStringLiteral("constraint_name"), constraintName);
  q->Execute();
  if (q->Eof()) return QString();
  return QuoteName(q->FieldAsString(0)) + QLatin1Char('.') + QuoteName(q->FieldAsString(1));
}

QStringList BuildForeignKeyScript(TOracleSession* session, const QString& owner,
                                  const QString& table, const QString& constraintName) {
  auto q = newQuery(session,
                    {"select owner, constraint_name, table_name, r_owner, r_constraint_name, delete_rule",
                     "  from dba_constraints ", " where             owner = :owner",
                     "   and (      table_name = :table_name or :table_name is null )",
                     "   and ( constraint_name = :constraint_name or :constraint_name is null)",
                     "   and constraint_type = :constraint_type"},
                    {"owner", "table_name", "constraint_name", "constraint_type"});
  q->SetVariable(QStringLiteral("owner"), owner);
  if (!table.isEmpty()) q->SetVariable(QStringLiteral("table_name"), table);
  if (!constraintName.isEmpty()) q->SetVariable(QStringLiteral("constraint_name"), constraintName);
  q->SetVariable(QStringLiteral("constraint_type"), QStringLiteral("R"));
  q->Execute();
  // Read every key first: the nested reads must not interleave with this cursor's fetches.
  QVector<ForeignKeyDesc> keys;
  QVector<QPair<QString, QString>> refs;
  while (!q->Eof()) {
    ForeignKeyDesc k;
    k.owner = q->FieldAsString(0);
    k.name = q->FieldAsString(1);
    k.table = q->FieldAsString(2);
    k.cascade = q->FieldAsString(5) == QLatin1String("CASCADE");
    keys << k;
    refs << qMakePair(q->FieldAsString(3), q->FieldAsString(4));
    q->Next();
  }
  q.reset();
  QStringList lines;
  for (int i = 0; i < keys.size(); ++i) {
    ForeignKeyDesc& k = keys[i];
    k.columns = ConstraintColumns(session, owner, k.name, k.table);
    k.refColumns = ConstraintColumns(session, refs[i].first, refs[i].second, QString());
    k.refTable = ConstraintTable(session, refs[i].first, refs[i].second);
    lines << ForeignKeyScriptLines(k);
  }
  return lines;
}

QStringList BuildReferencingKeyScript(TOracleSession* session, const QString& owner,
                                      const QString& table,
                                      const std::function<void(const QStringList&)>& onKey) {
  QString pk;
  {
    auto q = newQuery(session,
                      {"  select constraint_name ", "    from dba_constraints ",
                       "   where           owner = :owner ", "     and      table_name = :table_name ",
                       "     and constraint_type = 'P' "},
                      {"owner", "table_name"});
    q->SetVariable(QStringLiteral("owner"), owner);
    q->SetVariable(QStringLiteral("table_name"), table);
    q->Execute();
    if (!q->Eof()) pk = q->FieldAsString(0);
  }
  if (pk.isEmpty()) return {};
  struct Ref {
    QString owner, table, name;
  };
  QVector<Ref> found;
  {
    auto q = newQuery(session,
                      {" select owner, table_name,constraint_name ", "   from dba_constraints ",
                       "  where r_owner = :r_owner  ", "    and r_constraint_name = :r_constraint_name ",
                       "    and constraint_type = 'R' "},
                      {"r_owner", "r_constraint_name"});
    q->SetVariable(QStringLiteral("r_owner"), owner);
    q->SetVariable(QStringLiteral("r_constraint_name"), pk);
    q->Execute();
    while (!q->Eof()) {
      found.push_back({q->FieldAsString(0), q->FieldAsString(1), q->FieldAsString(2)});
      q->Next();
    }
  }
  QStringList lines;
  for (const Ref& r : found) {
    const QStringList key = BuildForeignKeyScript(session, r.owner, r.table, r.name);
    if (onKey) onKey(key);
    lines << key;
  }
  return lines;
}

}  // namespace qm
