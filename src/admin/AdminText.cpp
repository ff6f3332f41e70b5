#include "AdminText.h"

#include <QRegularExpression>

#include "dbaccess/SqlText.h"

namespace qm::admin {

QString NamePart(const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty()) return QString();
  // Names such as the DEFAULT profile or the CONNECT role are keywords as well: made of
  // capitals and identifier characters only, they can change nothing and stay as they read.
  static const QRegularExpression upperWord(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
  return upperWord.match(n).hasMatch() ? n : QuoteName(n);
}

QString PasswordProblem(const QString& password) {
  if (password.contains(QLatin1Char('"')) || password.contains(QLatin1Char('\n')) ||
      password.contains(QLatin1Char('\r')))
    return QStringLiteral("The PassWord cannot hold a double quote or a line break");
  return QString();
}

QString PasswordPart(const QString& password) {
  if (password.isEmpty()) return QString();
  return QLatin1Char('"') + password + QLatin1Char('"');
}

// ---- users ---------------------------------------------------------------------------------

QStringList UserStatements(const UserChange& c) {
  const QString user = NamePart(c.user);
  QStringList out;
  if (c.newUser)
    out << QStringLiteral("CREATE USER ") + user + QStringLiteral(" IDENTIFIED BY ") +
               PasswordPart(c.password);
  else if (c.passwordChanged)
    out << QStringLiteral("ALTER USER ") + user + QStringLiteral(" IDENTIFIED BY ") +
               PasswordPart(c.password);
  out << QStringLiteral("ALTER USER ") + user + QStringLiteral(" DEFAULT TABLESPACE ") +
             NamePart(c.defaultTablespace);
  out << QStringLiteral("ALTER USER ") + user + QStringLiteral(" TEMPORARY TABLESPACE ") +
             NamePart(c.temporaryTablespace);
  out << QStringLiteral("ALTER USER ") + user + QStringLiteral(" PROFILE ") + NamePart(c.profile);
  return out;
}

QString GrantablePart(const QString& item) {
  static const QRegularExpression privilege(QStringLiteral("^[A-Z]+( [A-Z]+)+$"));
  if (privilege.match(item).hasMatch()) return item;
  return NamePart(item);
}

QString GrantStatement(const QString& item, const QString& user) {
  return QStringLiteral("GRANT ") + GrantablePart(item) + QStringLiteral(" TO ") + NamePart(user);
}

QString RevokeStatement(const QString& item, const QString& user) {
  return QStringLiteral("REVOKE ") + GrantablePart(item) + QStringLiteral(" FROM ") +
         NamePart(user);
}

QString DropUserStatement(const QString& user) {
  return QStringLiteral("DROP USER ") + NamePart(user) + QStringLiteral(" CASCADE");
}

// ---- jobs ----------------------------------------------------------------------------------

QStringList JobCommandLines(JobCommand command, qint64 job) {
  const QString n = QString::number(job);
  QString call;
  switch (command) {
    case JobCommand::Remove: call = QStringLiteral("  Sys.Dbms_job.Remove(") + n + QStringLiteral(");"); break;
    case JobCommand::Run: call = QStringLiteral("  Sys.Dbms_job.Run(") + n + QStringLiteral(");"); break;
    case JobCommand::BrokenOn: call = QStringLiteral("  Sys.Dbms_job.Broken(") + n + QStringLiteral(",TRUE);"); break;
    case JobCommand::BrokenOff: call = QStringLiteral("  Sys.Dbms_job.Broken(") + n + QStringLiteral(",FALSE);"); break;
  }
  return {QStringLiteral("Begin "), call, QStringLiteral("End;")};
}

QStringList SubmitLines(bool withInterval) {
  QStringList out{QStringLiteral("begin"), QStringLiteral("   Sys.Dbms_Job.Submit(:Job, "),
                  QStringLiteral("  :What,"),
                  QStringLiteral("  to_date(:Next_Date, 'DD/MM/YYYY HH24:MI')")};
  if (withInterval) out << QStringLiteral(",:Interval");
  out << QStringLiteral(");") << QStringLiteral("end;");
  return out;
}

QStringList ChangeLines() {
  return {QStringLiteral(" begin "),
          QStringLiteral("   dbms_job.change( :Job,"),
          QStringLiteral("                   :What,"),
          QStringLiteral("                    to_date(:Next_Date, :Next_Format),"),
          QStringLiteral("                    :Interval);"),
          QStringLiteral(" end;")};
}

bool ParseNextDate(const QString& text, QString& value, QString& format) {
  const QString t = text.trimmed();
  value.clear();
  format.clear();
  if (t.isEmpty()) return true;
  // to_date('...','...') with quotes doubled inside the literals.
  static const QRegularExpression toDate(
      QStringLiteral("^to_date\\s*\\(\\s*'((?:[^']|'')*)'\\s*,\\s*'((?:[^']|'')*)'\\s*\\)$"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = toDate.match(t);
  if (m.hasMatch()) {
    value = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    format = m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
  }
  static const QRegularExpression plain(
      QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}(:\\d{2})?)?$"));
  if (plain.match(t).hasMatch()) {
    value = t;
    format = t.count(QLatin1Char(':')) == 2 ? QStringLiteral("DD/MM/YYYY HH24:MI:SS")
             : t.contains(QLatin1Char(':')) ? QStringLiteral("DD/MM/YYYY HH24:MI")
                                             : QStringLiteral("DD/MM/YYYY");
    return true;
  }
  return false;
}

// ---- database links ------------------------------------------------------------------------

QString LinkNamePart(const QString& link) {
  static const QRegularExpression dotted(
      QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z0-9_$#]+)*(@[A-Za-z0-9_$#.]+)?$"));
  if (dotted.match(link).hasMatch() && !IsReservedWord(link.toUpper())) return link;
  return QuoteName(link);
}

QStringList CreateLinkLines(const LinkDefinition& l) {
  QStringList out{QStringLiteral("create ")};
  if (l.isPublic) out << QStringLiteral(" public ");
  out << QStringLiteral(" database link ") << QLatin1Char(' ') + l.name + QLatin1Char(' ')
      << QStringLiteral(" connect to ") + l.user
      << QStringLiteral(" identified by ") + PasswordPart(l.password)
      << QStringLiteral(" using ") + QuoteLiteral(l.service);
  return out;
}

QString TestLinkStatement(const QString& link) {
  return QStringLiteral("select * from user_tables@") + LinkNamePart(link) +
         QStringLiteral(" where rownum =1");
}

QStringList DropLinkLines(const QString& owner, const QString& link) {
  return {owner == QLatin1String("PUBLIC") ? QStringLiteral("drop public database Link ")
                                           : QStringLiteral("drop Database Link "),
          LinkNamePart(link)};
}

// ---- snapshots -----------------------------------------------------------------------------

QString SnapshotRef(const QString& owner, const QString& name, const QString& sessionUser) {
  if (owner.isEmpty() || owner == sessionUser.toUpper()) return NamePart(name);
  return NamePart(owner) + QLatin1Char('.') + NamePart(name);
}

QString SnapshotRefreshLine(const QString& ref, const QString& method) {
  return QStringLiteral("BEGIN DBMS_SNAPSHOT.REFRESH(") + QuoteLiteral(ref) + QLatin1Char(',') +
         QuoteLiteral(method) + QStringLiteral("); end;");
}

QString SnapshotDropLine(const QString& ref) { return QStringLiteral("DROP SNAPSHOT ") + ref; }

QStringList CreateSnapshotLines(const SnapshotDefinition& s) {
  QStringList out{QStringLiteral("CREATE SNAPSHOT ") + s.owner + QLatin1Char('.') + s.name};
  if (!s.tablespace.trimmed().isEmpty()) out << QStringLiteral(" TABLESPACE ") + s.tablespace;
  if (!s.storage.isEmpty()) out << s.storage.split(QLatin1Char('\n'));
  out << QStringLiteral(" REFRESH ") + s.method << QStringLiteral(" START WITH ") + s.start;
  // An empty Next: no NEXT clause at all (the snapshot is refreshed once, at START WITH).
  if (!s.next.trimmed().isEmpty()) out << QStringLiteral(" NEXT ") + s.next;
  out << QStringLiteral(" AS ") << s.query.split(QLatin1Char('\n'));
  return out;
}

// ---- sequences -----------------------------------------------------------------------------

QStringList CreateSequenceLines(const SequenceDefinition& q) {
  QStringList out{QStringLiteral("create sequence ") + q.owner + QLatin1Char('.') + q.name};
  if (!q.increment.trimmed().isEmpty()) out << QStringLiteral(" increment by ") + q.increment;
  if (!q.start.trimmed().isEmpty()) out << QStringLiteral(" start with ") + q.start;
  if (!q.maxValue.trimmed().isEmpty()) out << QStringLiteral(" maxvalue ") + q.maxValue;
  if (q.cycle) out << QStringLiteral(" Cycle ");
  if (q.noCache) out << QStringLiteral(" NoCaChe");
  return out;
}

QStringList DropSequenceLines(const QString& owner, const QString& name) {
  return {QStringLiteral("drop sequence "), NamePart(owner) + QLatin1Char('.') + NamePart(name)};
}

// ---- object and trigger status -------------------------------------------------------------

QString CompileStatement(const QString& type, const QString& owner, const QString& name) {
  const QString t = type == QLatin1String("PACKAGE BODY") ? QStringLiteral("PACKAGE") : type;
  return QStringLiteral("ALTER ") + t + QLatin1Char(' ') + NamePart(owner) + QLatin1Char('.') +
         NamePart(name) + QStringLiteral(" COMPILE");
}

QString DropObjectStatement(const QString& type, const QString& owner, const QString& name) {
  return QStringLiteral("DROP ") + type + QLatin1Char(' ') + NamePart(owner) + QLatin1Char('.') +
         NamePart(name);
}

QString TriggerStatement(TriggerCommand command, const QString& owner, const QString& name) {
  const QString target = NamePart(owner) + QLatin1Char('.') + NamePart(name);
  switch (command) {
    case TriggerCommand::Enable: return QStringLiteral("ALTER TRIGGER ") + target + QStringLiteral(" ENABLE");
    case TriggerCommand::Disable: return QStringLiteral("ALTER TRIGGER ") + target + QStringLiteral(" DISABLE");
    case TriggerCommand::Drop: break;
  }
  return QStringLiteral("DROP TRIGGER ") + target;
}

}  // namespace qm::admin
