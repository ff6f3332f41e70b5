#include "OracleError.h"

EDatabaseError::EDatabaseError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString EOracleError::normalise(const QString& raw) {
  QString m = raw;
  while (m.endsWith('\n') || m.endsWith('\r')) m.chop(1);
  if (m.size() > 1023) m.truncate(1023);
  return m;
}

EOracleError::EOracleError(int code, const QString& message)
    : EDatabaseError(normalise(message)), code_(code) {}

static QString initText(const QString& reason, const QStringList& log) {
  return "Initialization error\n" + reason + "\n\n" + log.join('\n');
}

EOracleInitError::EOracleInitError(const QString& reason, const QStringList& log)
    : EDatabaseError(initText(reason, log)), reason_(reason) {}
