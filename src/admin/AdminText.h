// Statements the administration windows assemble, kept apart from the windows so each can be
// checked on its own. Names taken from the dictionary go through QuoteName; passwords are written
// in double quotes and never reach a message; values pasted into literals double their quotes.
#pragma once

#include <QString>
#include <QStringList>

namespace qm::admin {

// NAME trimmed, in double quotes unless it is a word of capitals and identifier characters;
// empty stays empty, so the server reports the missing operand itself.
QString NamePart(const QString& name);

// Why PASSWORD cannot be written in double quotes (a double quote or a line break in it);
// empty when it can.
QString PasswordProblem(const QString& password);
// PASSWORD in double quotes; an empty one stays empty (the server reports it missing).
QString PasswordPart(const QString& password);

// ---- users ---------------------------------------------------------------------------------
struct UserChange {
  QString user;
  bool newUser = false;
  bool passwordChanged = false;
  QString password;
  QString defaultTablespace;
  QString temporaryTablespace;
  QString profile;
};
// CREATE USER (new) or ALTER USER ... IDENTIFIED BY (password changed), then the default and
// temporary tablespace and the profile, one statement each, in the order they run.
QStringList UserStatements(const UserChange& change);
// A role or a system privilege as GRANT and REVOKE take it: privilege names (words of capitals
// and single blanks) stay as they are, anything else goes through NamePart.
QString GrantablePart(const QString& item);
QString GrantStatement(const QString& item, const QString& user);
QString RevokeStatement(const QString& item, const QString& user);
QString DropUserStatement(const QString& user);

// ---- jobs ----------------------------------------------------------------------------------
enum class JobCommand { Remove, Run, BrokenOn, BrokenOff };
QStringList JobCommandLines(JobCommand command, qint64 job);
// Sys.Dbms_Job.Submit with the job text, next date (DD/MM/YYYY HH24:MI) and interval bound as
// :WHAT, :NEXT_DATE, :INTERVAL and the job number as the out-bind :JOB; without an interval the
// call has three arguments.
QStringList SubmitLines(bool withInterval);
// dbms_job.change with :JOB, :WHAT, the next date as to_date(:NEXT_DATE, :NEXT_FORMAT) and
// :INTERVAL.
QStringList ChangeLines();
// Reads the change dialog's next-date text: a to_date('text','format') expression as the job
// list supplies it, or a date written DD/MM/YYYY HH24:MI:SS. Empty text gives empty value and
// format (the job keeps its next date). False when the text is neither.
bool ParseNextDate(const QString& text, QString& value, QString& format);

// ---- database links ------------------------------------------------------------------------
// A link name from the dictionary (dotted domain names included) as a statement takes it.
QString LinkNamePart(const QString& link);
struct LinkDefinition {
  bool isPublic = false;
  QString name, user, password, service;
};
QStringList CreateLinkLines(const LinkDefinition& link);
QString TestLinkStatement(const QString& link);
QStringList DropLinkLines(const QString& owner, const QString& link);

// ---- snapshots -----------------------------------------------------------------------------
// The snapshot as the statements name it: the name alone in the connected user's own schema,
// OWNER.NAME for another owner's.
QString SnapshotRef(const QString& owner, const QString& name, const QString& sessionUser);
QString SnapshotRefreshLine(const QString& ref, const QString& method);
QString SnapshotDropLine(const QString& ref);
struct SnapshotDefinition {
  QString owner, name, tablespace, storage, method, start, next, query;
};
QStringList CreateSnapshotLines(const SnapshotDefinition& snap);

// ---- sequences -----------------------------------------------------------------------------
struct SequenceDefinition {
  QString owner, name, start, increment, maxValue;
  bool cycle = false, noCache = false;
};
QStringList CreateSequenceLines(const SequenceDefinition& seq);
QStringList DropSequenceLines(const QString& owner, const QString& name);

// ---- object and trigger status -------------------------------------------------------------
// ALTER type owner.name COMPILE; a package body compiles through its package.
QString CompileStatement(const QString& type, const QString& owner, const QString& name);
QString DropObjectStatement(const QString& type, const QString& owner, const QString& name);
enum class TriggerCommand { Enable, Disable, Drop };
QString TriggerStatement(TriggerCommand command, const QString& owner, const QString& name);

}  // namespace qm::admin
