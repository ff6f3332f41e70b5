#include "StorageText.h"

#include <QRegularExpression>
#include <cmath>

#include "dbaccess/OracleError.h"
#include "dbaccess/SqlText.h"

namespace qm::storage {

namespace {
QString sizeOrRaise(const QString& typed, const QString& field) {
  QString clause;
  if (!SizeClause(typed, clause))
    throw EDatabaseError(QStringLiteral("%1 must be a whole number, optionally followed by K or M").arg(field));
  return clause;
}

// A byte count as K when it is a whole number of kilobytes, else as bytes.
QString kilobytes(const QVariant& bytes) {
  const double b = bytes.toDouble();
  const double k = b / 1024;
  if (k == std::floor(k)) return QString::number(k, 'f', 0) + QLatin1Char('K');
  return QString::number(b, 'f', 0);
}
}  // namespace

QStringList TablespaceStatement(TablespaceAction action, const QString& tablespace) {
  const QString name = QStringLiteral("   ") + QuoteName(tablespace) + QLatin1Char(' ');
  switch (action) {
    case TablespaceAction::Online:
      return {QStringLiteral("ALTER TABLESPACE "), name, QStringLiteral("ONLINE ")};
    case TablespaceAction::Offline:
      return {QStringLiteral("ALTER TABLESPACE "), name, QStringLiteral("OFFLINE NORMAL ")};
    case TablespaceAction::Drop:
      break;
  }
  return {QStringLiteral("DROP TABLESPACE "), name, QStringLiteral("INCLUDING CONTENTS ")};
}

QString ConfirmText(const QStringList& lines) {
  QString text;
  for (const QString& l : lines) text += l + QLatin1Char('\n');
  return text + QStringLiteral("\n Confirm!");
}

bool SizeClause(const QString& typed, QString& clause) {
  static const QRegularExpression re(QStringLiteral("^([0-9]+)([KkMm]?)$"));
  const QRegularExpressionMatch m = re.match(typed.trimmed());
  if (!m.hasMatch()) return false;
  const QString unit = m.captured(2).toUpper();
  clause = m.captured(1) + (unit.isEmpty() ? QStringLiteral("M") : unit);
  return true;
}

QStringList CreateTablespaceLines(const CreateTablespace& c) {
  const QString size = sizeOrRaise(c.size, QStringLiteral("Size MB"));
  QStringList lines;
  lines << QStringLiteral(" create tablespace ") << c.name
        << QStringLiteral(" datafile ") + QuoteLiteral(c.file)
        << QStringLiteral(" size ") + size + QLatin1Char(' ');
  if (c.autoextend)
    lines << QStringLiteral(" autoextend on next ") + sizeOrRaise(c.increment, QStringLiteral("Size Increment"));
  // The memo's lines, each ended by a line break, as one addition.
  QString storage = c.storage;
  if (!storage.isEmpty() && !storage.endsWith(QLatin1Char('\n'))) storage += QLatin1Char('\n');
  lines << storage;
  if (c.temporary) lines << QStringLiteral(" temporary ");
  return lines;
}

QStringList AddDatafileLines(const AddDatafile& a) {
  const QString size = sizeOrRaise(a.size, QStringLiteral("Size MB"));
  QStringList lines;
  lines << QStringLiteral("ALTER TABLESPACE ") << QStringLiteral("   ") + QuoteName(a.tablespace) + QLatin1Char(' ')
        << QStringLiteral("ADD DATAFILE ") << QStringLiteral("   ") + QuoteLiteral(a.file) + QLatin1Char(' ')
        << QStringLiteral("SIZE ") << QStringLiteral("   ") + size + QLatin1Char(' ');
  if (a.autoextend)
    lines << QStringLiteral("AUTOEXTEND ON NEXT ") + sizeOrRaise(a.increment, QStringLiteral("Increment MB"));
  return lines;
}

QString RollbackStorageText(const QString& segment, const QVariant& nextExtent, const QVariant& optsize,
                            const QVariant& maxExtents) {
  QString text = QStringLiteral("alter rollback segment ") + QuoteName(segment) + QStringLiteral(" storage( next ") +
                 kilobytes(nextExtent);
  if (optsize.isValid() && !optsize.isNull()) text += QStringLiteral(" optimal ") + kilobytes(optsize);
  return text + QStringLiteral(" MaxExtents ") + QString::number(maxExtents.toDouble(), 'g', 15) +
         QStringLiteral(" )");
}

QString RollbackStatusText(const QString& segment, bool online) {
  return QStringLiteral("alter rollback segment ") + QuoteName(segment) +
         (online ? QStringLiteral(" online ") : QStringLiteral(" offline "));
}

QString SegmentSortClause(int item) {
  switch (item) {
    case 0: return QStringLiteral(" Order by Extents Desc ");
    case 1: return QStringLiteral(" Order by Owner, Segment_Type desc, Segment_Name ");
    case 2: return QStringLiteral(" order by Owner asc, Extents Desc ");
    default: return QString();
  }
}

QStringList LogHistoryLines() {
  QStringList lines;
  lines << QStringLiteral("select   to_char(:first_time,'MM/DD') \"MM/DD\",");
  for (int h = 0; h < 24; ++h) {
    const QString hh = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    lines << QStringLiteral("sum(decode(to_char(:first_time,'HH24'), '") + hh + QStringLiteral("',1,0)) h") + hh +
                 (h < 23 ? QStringLiteral(",") : QString());
  }
  lines << QStringLiteral("from     sys.v_$log_history") << QStringLiteral("group by  to_char(:first_time,'MM/DD')");
  return lines;
}

QString FirstTimeText(const QString& serverVersion) {
  if (serverVersion == QLatin1String("ORACLE8")) return QStringLiteral("first_time");
  if (serverVersion == QLatin1String("ORACLE7")) return QStringLiteral("to_date(time,'MM/DD/YY HH24:MI:SS')   ");
  return QStringLiteral("time");
}

}  // namespace qm::storage
