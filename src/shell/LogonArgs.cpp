#include "LogonArgs.h"

namespace qm {

namespace {
bool isParameter(const QString& a) {
  const int eq = a.indexOf(QLatin1Char('='));
  return eq > 0 && !a.left(eq).contains(QLatin1Char('/')) && !a.left(eq).contains(QLatin1Char('@'));
}
}  // namespace

LogonRequest takeLogonRequest(QStringList& args) {
  LogonRequest r;
  int at = -1;
  // The first argument is the program.
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a.startsWith(QLatin1Char('-')) || isParameter(a)) continue;
    at = i;
    break;
  }
  if (at < 0) return r;
  QString word = args.takeAt(at);
  if (at < args.size() &&
      args[at].compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
    const QString mode = at + 1 < args.size() ? args[at + 1].toUpper() : QString();
    if (mode == QLatin1String("SYSDBA")) r.connectAs = 1;
    else if (mode == QLatin1String("SYSOPER")) r.connectAs = 2;
    else {
      r.error = QStringLiteral("AS must be followed by SYSDBA or SYSOPER");
      return r;
    }
    args.remove(at, 2);
  }
  const int slash = word.indexOf(QLatin1Char('/'));
  QString rest;
  if (slash >= 0) {
    r.user = word.left(slash);
    rest = word.mid(slash + 1);
    r.hasPassword = true;
    const int atSign = rest.lastIndexOf(QLatin1Char('@'));
    if (atSign >= 0) {
      r.alias = rest.mid(atSign + 1);
      rest.truncate(atSign);
    }
    r.password = rest;
  } else {
    const int atSign = word.lastIndexOf(QLatin1Char('@'));
    r.user = atSign >= 0 ? word.left(atSign) : word;
    if (atSign >= 0) r.alias = word.mid(atSign + 1);
  }
  if (r.user.isEmpty() && r.connectAs == 0) {
    r.error = QStringLiteral("No user name in \"%1\"").arg(word);
    return r;
  }
  r.present = true;
  return r;
}

}  // namespace qm
