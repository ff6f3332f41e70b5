#include "SqlText.h"

#include <QSet>
#include <QStringList>

namespace qm {

bool IsReservedWord(const QString& w) {
  static const QSet<QString> words = [] {
    const char* list[] = {
        "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY",
        "CHAR", "CHECK", "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE",
        "CURRENT", "DATE", "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE",
        "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING",
        "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER",
        "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS",
        "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER",
        "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR",
        "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM",
        "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL",
        "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE",
        "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER",
        "WHERE", "WITH"};
    QSet<QString> s;
    for (const char* w : list) s.insert(QString::fromLatin1(w));
    return s;
  }();
  return words.contains(w);
}

bool IsPlainIdentifier(const QString& name) {
  if (name.isEmpty() || name.size() > 30) return false;
  if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
  for (QChar c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                    c == '#';
    if (!ok) return false;
  }
  return !IsReservedWord(name);
}

QString QuoteName(const QString& name) {
  if (IsPlainIdentifier(name)) return name;
  QString inner = name;
  inner.replace('"', "\"\"");
  return '"' + inner + '"';
}

QString QuoteLiteral(const QString& value) {
  QString v = value;
  v.replace('\'', "''");
  return '\'' + v + '\'';
}

}  // namespace qm
