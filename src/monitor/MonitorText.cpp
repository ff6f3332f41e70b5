#include "MonitorText.h"

namespace qm::monitor {

namespace {
QString literalPart(QString v) { return v.replace(QLatin1Char('\''), QStringLiteral("''")); }
}  // namespace

QString KillStatement(const QString& sid, const QString& serial) {
  return QStringLiteral("ALTER SYSTEM KILL SESSION '") + literalPart(sid) + QLatin1Char(',') +
         literalPart(serial) + QLatin1Char('\'');
}

QString JoinSqlPieces(const QStringList& pieces) {
  QString text = pieces.join(QString());
  text.remove(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  return text;
}

}  // namespace qm::monitor
