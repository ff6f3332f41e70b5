#include "KeywordList.h"

namespace qm {

namespace {

// Reserved words of PL/SQL, then of SQL (many appear in both runs, so twice in the list).
const char* const kLines[] = {
    "{{{SQL COMMAND}}}",
    "AFTER", "ALL", "AND", "ANY", "AS", "ASC", "BEFORE", "BEGIN", "BETWEEN", "BINARY_INTEGER",
    "BODY", "BOOLEAN", "BY", "CLOSE", "COMMENT", "COMMIT", "COMMITTED", "CONNECT", "CONSTANT",
    "COUNT", "CREATE", "CURRENT", "CURRVAL", "CURSOR", "DECIMAL", "DECLARE", "DEFAULT", "DELETE",
    "DESC", "DISTINCT", "EACH", "ELSE", "ELSIF", "END", "EXCEPTION", "EXCLUSIVE", "EXISTS", "EXIT",
    "FALSE", "FETCH", "FOR", "FOUND", "FROM", "FUNCTION", "GOTO", "GROUP", "HAVING", "IF", "IN",
    "INDEX", "INSERT", "INTO", "IS", "ISOPEN", "LAST", "LEVEL", "LIKE", "LOCK", "LONG", "LOOP",
    "MINUS", "MOD", "MODE", "NATURAL", "NEW", "NEXT", "NEXTVAL", "NOT", "NOWAIT", "NULL", "OF",
    "OLD", "ON", "OPEN", "OR", "ORDER", "OTHERS", "OUT", "PACKAGE", "POSITIVE", "PROCEDURE",
    "RAISE", "RAW", "REAL", "RECORD", "REFERENCING", "REPLACE", "RETURN", "ROLLBACK", "ROW",
    "ROWID", "ROWNUM", "SAVEPOINT", "SEGMENT", "SELECT", "SET", "SHARE", "SMALLINT", "SOME", "SQL",
    "SQLCODE", "SQLERRM", "START", "STRING", "SYSDATE", "TABLE", "THEN", "TO", "TRANSACTION",
    "TRIGGER", "TRUE", "TYPE", "UNION", "UPDATE", "USE", "USER", "VALUES", "WHEN", "WHERE",
    "WHILE", "WITH",
    "ADD", "AFTER", "ALL", "ALTER", "ANALYZE", "AND", "ANY", "AS", "ASC", "BACKUP", "BEFORE",
    "BEGIN", "BETWEEN", "BINARY", "BODY", "BY", "CACHE", "CANCEL", "CASCADE", "CHAINED", "CHECK",
    "CLEAR", "CLOSE", "CLUSTER", "COLUMN", "COLUMNS", "COMMENT", "COMMIT", "COMMITTED", "COMPILE",
    "COMPLETE", "COMPUTE", "CONNECT", "CONSTRAINT", "CONSTRAINTS", "CONTENTS", "CREATE", "CURRENT",
    "DATABASE", "DEFAULT", "DELETE", "DESC", "DISABLE", "DISTINCT", "DISTRIBUTED", "DROP", "EACH",
    "ENABLE", "END", "EXCEPT", "EXCEPTIONS", "EXCLUSIVE", "EXISTS", "EXPLAIN", "EXTENT",
    "EXTERNALLY", "FALSE", "FLUSH", "FOR", "FORCE", "FOREIGN", "FROM", "FULL", "FUNCTION", "GRANT",
    "GROUP", "GROUPS", "HASH", "HASHKEYS", "HAVING", "IDENTIFIED", "IN", "INCLUDING", "INCREMENT",
    "INDEX", "INDEXED", "INDEXES", "INITIAL", "INSERT", "INSTANCE", "INSTANCES", "INTO", "IS",
    "KEEP", "KEY", "KILL", "LABEL", "LIKE", "LIMIT", "LINK", "LIST", "LOCAL", "LOCK", "LONG",
    "MLSLABEL", "MOD", "MODE", "MODIFY", "NEW", "NEXT", "NO", "NORMAL", "NOSORT", "NOT", "NOWAIT",
    "NULL", "OF", "OFF", "OLD", "ON", "OPEN", "OR", "ORDER", "OUT", "PACKAGE", "PLAN", "PRIMARY",
    "PRIVILEGES", "PROCEDURE", "PROFILE", "PUBLIC", "QUOTA", "RAW", "REBUILD", "REFERENCES",
    "REFERENCING", "REFRESH", "RENAME", "REPLACE", "RETURN", "REUSE", "REVOKE", "ROLE", "ROLLBACK",
    "ROW", "ROWID", "ROWNUM", "ROWS", "RULE", "SAVEPOINT", "SCHEMA", "SEGMENT", "SEQUENCE",
    "SESSION", "SET", "SNAPSHOT", "SOME", "SQL_TRACE", "STANDBY", "START", "STATEMENT_ID",
    "STATISTICS", "STOP", "STORAGE", "STRUCTURE", "SYNONYM", "SYSDATE", "SYSTEM", "TABLE",
    "TABLES", "TABLESPACE", "TEMPORARY", "TO", "TRACE", "TRANSACTION", "TRIGGER", "TRIGGERS",
    "TRUE", "TRUNCATE", "UNION", "UNIQUE", "UNLIMITED", "UNRECOVERABLE", "UNTIL", "UPDATE", "USER",
    "USING", "VALUES", "VIEW", "WHEN", "WHERE", "WITH",
    "{{{PL-SQL FUNCTIONS }}}",
    "substr", "to_char", "to_Date", "to_number", "upper", "substr", "lower", "chr", "ascii",
    "{{{SQL TYPE}}}",
    "%TYPE", "%ROWTYPE", "%NODATAFOUD", "%NOTFOUND", "NATIVE", "V7", "fetch_rows", "DEFINE_COLUMN",
    "DEFINE_COLUMN_LONG", "OPEN_CURSOR", "PARSE", "SLEEP", "CLOSE_CURSOR", "EXECUTE",
    "COLUMN_VALUE", "IS_OPEN", "run", "remove", "change",
    "{{{SQL PACK}}}",
    "DBMS_SQL", "DBMS_LOCK", "dbms_job", "dbms_refresh",
    "{{{VARIABLE}}}",
    "CHAR", "DATE", "INTEGER", "NUMBER", "VARCHAR2", "VARCHAR2", "VARCHAR",
    "",
};

struct SectionStyle {
  unsigned style;
  int numbers[3];
};

// Section 1 to 4: all blue on white; the style byte and the last number differ.
const SectionStyle kSections[4] = {
    {ksItalic, {0, 1, 1}}, {0, {0, 1, 3}}, {ksItalic, {0, 1, 3}}, {ksItalic, {0, 1, 5}}};

}  // namespace

QStringList defaultKeywordLines() {
  QStringList out;
  for (const char* line : kLines) out << QString::fromLatin1(line);
  return out;
}

void loadKey(const QStringList& lines, KeywordList& keywords, StartStopList& startStops) {
  int section = 0;
  for (const QString& line : lines) {
    if (line == QLatin1String("{{{SQL COMMAND}}}")) section = 1;
    else if (line == QLatin1String("{{{SQL TYPE}}}")) section = 2;
    else if (line == QLatin1String("{{{SQL PACK}}}")) section = 3;
    else if (line == QLatin1String("{{{VARIABLE}}}")) section = 4;
    if (section == 0) continue;
    KeywordEntry e;
    e.word = line;
    e.section = section;
    e.style = kSections[section - 1].style;
    e.text = QColor(0x00, 0x00, 0xFF);
    e.background = QColor(0xFF, 0xFF, 0xFF);
    for (int i = 0; i < 3; ++i) e.numbers[i] = kSections[section - 1].numbers[i];
    keywords.push_back(e);
  }
  const QColor black(0, 0, 0), yellow(0xFF, 0xFF, 0), red(0xFF, 0, 0), white(0xFF, 0xFF, 0xFF);
  auto add = [&](const char* start, const char* stop, bool eol, unsigned style, QColor fg,
                 QColor bg) {
    StartStopEntry s;
    s.start = QString::fromLatin1(start);
    s.stop = QString::fromLatin1(stop);
    s.toEndOfLine = eol;
    s.style = style;
    s.text = fg;
    s.background = bg;
    s.numbers[0] = 0;
    s.numbers[1] = 1;
    s.caseSensitive = false;
    startStops.push_back(s);
  };
  add("/*", "*/", false, ksBold, black, yellow);
  add("--", "", true, ksBold, black, yellow);
  add("'", "'", false, 0, red, white);
}

}  // namespace qm
