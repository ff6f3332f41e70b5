#include "MonitorText.h"

namespace qm::monitor {

QString JoinSqlPieces(const QStringList& pieces) {
  QString text = pieces.join(QString());
  text.remove(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  return text;
}

}  // namespace qm::monitor
