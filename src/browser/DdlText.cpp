#include "DdlText.h"

#include "dbaccess/SqlText.h"

namespace qm {

QString JoinLines(const QStringList& lines) {
  QString text;
  for (const QString& l : lines) text += l + QStringLiteral("\r\n");
  return text;
}

namespace {

void dropLastChar(QStringList& lines) {
  if (!lines.isEmpty() && !lines.last().isEmpty()) lines.last().chop(1);
}

// Column lists with a comma on every line but the last.
void appendList(QStringList& lines, const QString& indent, const QStringList& items) {
  for (int i = 0; i < items.size(); ++i)
    lines << indent + items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
}

QStringList quoted(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out << QuoteName(n);
  return out;
}

bool isCharType(const QString& t) {
  return t == QLatin1String("VARCHAR2") || t == QLatin1String("CHAR");
}

// Types whose size is part of their name in a column definition.
bool hasLengthPart(const QString& t) {
  return isCharType(t) || t == QLatin1String("RAW") || t == QLatin1String("NVARCHAR2") ||
         t == QLatin1String("NCHAR");
}

}  // namespace

QStringList BuildCreateTableScript(const QString& owner, const QString& table,
                                   const QVector<ColumnDesc>& columns) {
  if (columns.isEmpty()) return {};
  QStringList lines;
  lines << QStringLiteral(" create table ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(table) +
               QStringLiteral(" (");
  for (const ColumnDesc& c : columns) {
    QString size;
    if (hasLengthPart(c.dataType))
      size = QLatin1Char('(') + c.length + QLatin1Char(')');
    else if (c.dataType == QLatin1String("NUMBER") && !c.precision.isEmpty())
      size = QLatin1Char('(') + c.precision +
             (c.scale.isEmpty() ? QString() : QLatin1Char(',') + c.scale) + QLatin1Char(')');
    lines << QStringLiteral("   ") + QuoteName(c.name) + QLatin1Char(' ') + c.dataType + size +
                 QLatin1Char(',');
  }
  dropLastChar(lines);
  lines << QStringLiteral(")");
  return lines;
}

QStringList ForeignKeyScriptLines(const ForeignKeyDesc& key) {
  QStringList lines;
  lines << QStringLiteral("alter table ") + QuoteName(key.owner) + QLatin1Char('.') +
               QuoteName(key.table) + QLatin1Char(' ');
  lines << QStringLiteral(" add constraint ") + QuoteName(key.name) + QStringLiteral(" FOREIGN KEY  ");
  lines << QStringLiteral("  (  ");
  appendList(lines, QStringLiteral("     "), quoted(key.columns));
  lines << QStringLiteral("   )  ");
  lines << QStringLiteral(" references ") + key.refTable + QLatin1Char(' ');
  lines << QStringLiteral("  (  ");
  appendList(lines, QStringLiteral("     "), quoted(key.refColumns));
  lines << (key.cascade ? QStringLiteral("   ) ON DELETE CASCADE ; ") : QStringLiteral("   ) ; "));
  lines << QStringLiteral(" ");
  return lines;
}

QStringList BuildCreateIndexCommand(const QVector<IndexColumnRow>& rows) {
  QStringList lines;
  const QString index = rows.isEmpty() ? QString() : QuoteName(rows.first().indexName);
  const QString table = rows.isEmpty() ? QString() : QuoteName(rows.first().tableName);
  lines << QStringLiteral("create Index ") + index;
  lines << QStringLiteral("  on ") + table;
  lines << QStringLiteral("(");
  for (const IndexColumnRow& r : rows) lines << QStringLiteral("    ") + QuoteName(r.columnName) + QLatin1Char(',');
  dropLastChar(lines);
  lines << QStringLiteral(")");
  return lines;
}

QStringList BuildAddPrimaryKey(const QString& tableOwner, const QString& table, const QString& name,
                               const QStringList& columns) {
  QStringList lines;
  lines << QStringLiteral("ALTER TABLE ") + tableOwner + QLatin1Char('.') + table;
  lines << QStringLiteral("ADD CONSTRAINT ") + name;
  lines << QStringLiteral("PRIMARY KEY ");
  lines << QStringLiteral(" ( ");
  appendList(lines, QString(), quoted(columns));
  lines << QStringLiteral(" ) ");
  return lines;
}

QStringList BuildAddForeignKey(const QString& owner, const QString& table, const QString& name,
                               const QVector<ColumnPair>& pairs, const QString& refOwner,
                               const QString& refTable, bool cascade) {
  QStringList cols, refs;
  for (const ColumnPair& p : pairs) {
    cols << p.column;
    refs << p.refColumn;
  }
  QStringList lines;
  lines << QStringLiteral(" ALTER TABLE ") + owner + QLatin1Char('.') + table;
  lines << QStringLiteral(" ADD ");
  lines << QStringLiteral(" ( ");
  lines << QStringLiteral("    CONSTRAINT ") + name + QStringLiteral(" FOREIGN KEY ");
  lines << QStringLiteral("    (");
  appendList(lines, QStringLiteral("      "), cols);
  lines << QStringLiteral("    ) ");
  lines << QStringLiteral("   REFERENCES ") + refOwner + QLatin1Char('.') + refTable;
  lines << QStringLiteral("    (");
  appendList(lines, QStringLiteral("      "), refs);
  lines << QStringLiteral("    ) ");
  if (cascade) lines << QStringLiteral(" ON DELETE CASCADE ");
  lines << QStringLiteral(")");
  return lines;
}

QStringList BuildCreateIndex(bool unique, const QString& indexOwner, const QString& name,
                             const QString& tableOwner, const QString& table,
                             const QStringList& columns, const QString& storage,
                             const QString& tablespace) {
  QStringList lines;
  lines << QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE") : QString()) +
               QStringLiteral(" INDEX ") + indexOwner.trimmed() + QLatin1Char('.') + name;
  lines << QStringLiteral(" ON ") + tableOwner.trimmed() + QLatin1Char('.') + table.trimmed();
  lines << QStringLiteral(" (");
  appendList(lines, QString(), quoted(columns));
  lines << QStringLiteral(")");
  // The storage box's own lines, as the user left them.
  QString st = storage;
  st.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!st.isEmpty()) lines << st.split(QLatin1Char('\n'));
  if (!tablespace.trimmed().isEmpty()) lines << QStringLiteral(" TABLESPACE ") + tablespace;
  return lines;
}

QStringList BuildConstraintStateChange(const QString& owner, const QString& table,
                                       const QString& name, ConstraintAction action) {
  QStringList lines;
  lines << QStringLiteral(" alter table ");
  lines << QStringLiteral("  ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(table);
  switch (action) {
    case ConstraintAction::Disable: lines << QStringLiteral(" disable constraint "); break;
    case ConstraintAction::Enable: lines << QStringLiteral(" enable constraint "); break;
    case ConstraintAction::Drop:
    case ConstraintAction::DropCascade: lines << QStringLiteral(" Drop constraint "); break;
  }
  lines << QuoteName(name);
  if (action == ConstraintAction::DropCascade) lines << QStringLiteral(" cascade ");
  return lines;
}

QString ModifyTypePart(const ColumnDef& d) {
  const QString type = d.type.trimmed();
  if (isCharType(type) || type == QLatin1String("RAW") || type == QLatin1String("NVARCHAR2") ||
      type == QLatin1String("NCHAR"))
    return type + QStringLiteral(" ( ") + d.length.trimmed() + QStringLiteral(" )");
  if (type == QLatin1String("NUMBER") && d.precision.trimmed().toLongLong() > 0)
    return QStringLiteral("NUMBER") + QStringLiteral(" ( ") + d.precision.trimmed() +
           (d.scale.trimmed().isEmpty() ? QString() : QLatin1Char(',') + d.scale.trimmed()) +
           QStringLiteral(")");
  return type;
}

QStringList BuildModifyColumn(const QString& owner, const QString& table, const QString& column,
                              const ColumnDef& edited, const ColumnDef& loaded) {
  auto same = [](const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); };
  QString nullA = edited.nullability, nullB = loaded.nullability;
  nullA.remove(QLatin1Char(' '));
  nullB.remove(QLatin1Char(' '));
  const bool nullChanged = nullA != nullB;
  // What a definition is made of for this type: a change elsewhere is not one.
  const QString type = edited.type.trimmed();
  const bool sized = hasLengthPart(type);
  const bool typeChanged =
      !same(edited.type, loaded.type) || (sized && !same(edited.length, loaded.length)) ||
      (type == QLatin1String("NUMBER") &&
       (!same(edited.precision, loaded.precision) || !same(edited.scale, loaded.scale)));
  if (!typeChanged && !nullChanged) return {};
  QStringList lines;
  lines << QStringLiteral("ALTER TABLE ");
  lines << QStringLiteral("  ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(table);
  lines << QStringLiteral(" MODIFY (");
  QString line = QuoteName(column) + QLatin1Char(' ') + ModifyTypePart(edited);
  if (nullChanged) line += QStringLiteral("  ") + edited.nullability.trimmed();
  lines << line;
  lines << QStringLiteral("         )");
  return lines;
}

QStringList BuildColumnComment(const QString& owner, const QString& table, const QString& column,
                               const QString& comment) {
  QStringList lines;
  lines << QStringLiteral("COMMENT ON COLUMN ");
  lines << QStringLiteral("  ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(table) + QLatin1Char('.') +
               QuoteName(column);
  lines << QStringLiteral(" IS");
  lines << QuoteLiteral(comment.trimmed());
  return lines;
}

QStringList BuildCreateSnapshotLog(const QString& owner, const QString& table) {
  return {QStringLiteral("CREATE SNAPSHOT LOG ON ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(table)};
}

QString LowerName(const QString& name) {
  return IsPlainIdentifier(name) ? name.toLower() : QuoteName(name);
}

}  // namespace qm
