#include "SqlPlusRunner.h"

#include <tuple>

#include "OracleError.h"
#include "OracleQuery.h"
#include "OracleScript.h"
#include "OracleSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <optional>
#include <csignal>
#include <pthread.h>

struct SqlPlusRunner::Column {
  QString heading;
  bool headingSet = false;
  QString format;      // "A20", "999,990.99", empty
  QString newValue;
  QString nullText;
  bool noprint = false;
  QChar justify;       // 'L', 'C', 'R' or none
  bool truncated = false;
  bool wordWrapped = false;
};

struct SqlPlusRunner::Settings {
  int pagesize = 14, linesize = 80, feedback = 6, numwidth = 10, longWidth = 80, arraysize = 15,
      newpage = 1;
  bool heading = true, echo = false, termout = true, trimspool = false, trimout = true,
       timing = false, verify = true, serveroutput = false, doc = false, define = true,
       concat = true, underline = true, sqlblanklines = false, wrap = true, tab = false;
  QChar defineChar = '&', concatChar = '.', underlineChar = '-';
  QChar headsep = '|';  // null when HEADSEP is OFF
  QString numformat, colsep = " ", nullText;
  bool autoprint = false;
  int serverSize = 2000;
  QString serverFormat = "WORD_WRAPPED";
  QStringList sqlError, osError;  // WHENEVER actions; empty is CONTINUE
  QString ttitle, btitle;
  bool ttitleOn = false, btitleOn = false;
  QString repheader, repfooter;  // once at the start and the end of a report
  bool repheaderOn = false, repfooterOn = false;
  struct Break { QString col; int skip = 0; bool page = false, dup = false; };
  QVector<Break> breaks;
  struct Compute { QStringList funcs, labels, cols; QString on; };  // labels: LABEL text or empty
  QVector<Compute> computes;
};

namespace {

QString up(const QString& s) { return s.toUpper(); }

// Words split at blanks, quoted words kept whole without their quotes.
QStringList words(const QString& text, bool keepQuotes = false) {
  QStringList w;
  int i = 0;
  const int n = text.size();
  while (i < n) {
    while (i < n && text[i].isSpace()) ++i;
    if (i >= n) break;
    QString cur;
    if (text[i] == '\'' || text[i] == '"') {
      const QChar q = text[i];
      if (keepQuotes) cur += q;
      ++i;
      while (i < n) {
        if (text[i] == q) {
          if (i + 1 < n && text[i + 1] == q) { cur += q; i += 2; continue; }
          ++i;
          break;
        }
        cur += text[i++];
      }
      if (keepQuotes) cur += q;
    } else {
      while (i < n && !text[i].isSpace()) cur += text[i++];
    }
    w << cur;
  }
  return w;
}

QString unquote(QString s) {
  s = s.trimmed();
  if (s.size() >= 2 && (s[0] == '\'' || s[0] == '"') && s.endsWith(s[0])) {
    const QChar q = s[0];
    s = s.mid(1, s.size() - 2);
    s.replace(QString(q) + q, QString(q));
  }
  return s;
}

QString firstWord(const QString& t) {
  int i = 0;
  while (i < t.size() && !t[i].isSpace() && t[i] != ';' && t[i] != '(') ++i;
  return up(t.left(i));
}

bool isSqlStart(const QString& w) {
  static const QStringList sql = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "CREATE",
                                  "ALTER", "DROP", "GRANT", "REVOKE", "COMMIT", "ROLLBACK",
                                  "SAVEPOINT", "TRUNCATE", "LOCK", "COMMENT", "RENAME", "AUDIT",
                                  "NOAUDIT", "ANALYZE", "EXPLAIN", "WITH", "CALL", ""};
  return sql.contains(w);
}

bool isPlsqlStart(const QString& text) {
  static const QRegularExpression re(
      "^\\s*(DECLARE|BEGIN|CREATE\\s+(OR\\s+REPLACE\\s+)?(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE|LIBRARY))\\b",
      QRegularExpression::CaseInsensitiveOption);
  return re.match(text).hasMatch();
}

QString rtrim(QString s) {
  int n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  s.truncate(n);
  return s;
}

QString fit(const QString& s, int width, bool right) {
  if (s.size() >= width) return s.left(width);
  return right ? s.rightJustified(width) : s.leftJustified(width);
}

// Oracle date format model to text.
QString oracleDate(const QDateTime& d, const QString& model) {
  QString r;
  const QString m = up(model);
  static const char* mons[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int i = 0;
  auto take = [&](const char* tok) {
    const int l = int(strlen(tok));
    if (m.mid(i, l) == tok) { i += l; return true; }
    return false;
  };
  while (i < m.size()) {
    if (take("YYYY")) r += QString::number(d.date().year()).rightJustified(4, '0');
    else if (take("RRRR")) r += QString::number(d.date().year()).rightJustified(4, '0');
    else if (take("YY") || take("RR")) r += QString::number(d.date().year() % 100).rightJustified(2, '0');
    else if (take("MONTH")) r += up(QLocale::c().monthName(d.date().month())).leftJustified(9);
    else if (take("MON")) r += mons[d.date().month() - 1];
    else if (take("MM")) r += QString::number(d.date().month()).rightJustified(2, '0');
    else if (take("DD")) r += QString::number(d.date().day()).rightJustified(2, '0');
    else if (take("DY")) r += up(QLocale::c().dayName(d.date().dayOfWeek(), QLocale::ShortFormat));
    else if (take("HH24")) r += QString::number(d.time().hour()).rightJustified(2, '0');
    else if (take("HH12") || take("HH")) r += QString::number((d.time().hour() + 11) % 12 + 1).rightJustified(2, '0');
    else if (take("MI")) r += QString::number(d.time().minute()).rightJustified(2, '0');
    else if (take("SS")) r += QString::number(d.time().second()).rightJustified(2, '0');
    else if (take("AM") || take("PM")) r += d.time().hour() < 12 ? "AM" : "PM";
    else if (m[i] == '"') {
      const int e = m.indexOf('"', i + 1);
      r += model.mid(i + 1, (e < 0 ? m.size() : e) - i - 1);
      i = e < 0 ? m.size() : e + 1;
    } else r += model[i++];
  }
  return r;
}

// "Elapsed: hh:mm:ss.cc" as TIMING prints it.
QString elapsedText(qint64 ms) {
  const qint64 cs = (ms + 5) / 10;
  return QString("Elapsed: %1:%2:%3.%4")
      .arg(cs / 360000, 2, 10, QChar('0'))
      .arg(cs / 6000 % 60, 2, 10, QChar('0'))
      .arg(cs / 100 % 60, 2, 10, QChar('0'))
      .arg(cs % 100, 2, 10, QChar('0'));
}

int numberFormatWidth(QString f) {
  if (f.startsWith("FM", Qt::CaseInsensitive)) f = f.mid(2);
  return f.size() + (f.contains(QRegularExpression("^[Ss]|[Ss]$|MI$|PR$", QRegularExpression::CaseInsensitiveOption)) ? 0 : 1);
}

}  // namespace

bool SqlPlusRunner::abbrev(const QString& word, const QString& full, int min) {
  const QString w = up(word);
  return w.size() >= min && w.size() <= full.size() && full.startsWith(w);
}

SqlPlusRunner::SqlPlusRunner(OutFn out, AskFn ask)
    : out_(std::move(out)), ask_(std::move(ask)), set_(std::make_unique<Settings>()) {}

SqlPlusRunner::~SqlPlusRunner() {
  for (Column* c : columns_) delete c;
  if (owned_ && owned_->Connected()) {
    try { owned_->LogOff(); } catch (...) {}
  }
}

void SqlPlusRunner::useSession(TOracleSession* session) {
  std::lock_guard<std::mutex> lock(sessionMutex_);
  owned_.reset();
  session_ = session;
  if (session_) {
    define("_USER", session_->LogonUsername().toUpper());
    define("_CONNECT_IDENTIFIER", session_->LogonDatabase());
  }
}

namespace {
// SET TAB ON: blanks that reach a tab stop (every eight columns) become tab characters.
QString withTabs(const QString& line) {
  QString r;
  int col = 0, blanks = 0;
  for (const QChar c : line) {
    if (c == ' ') {
      ++blanks;
      ++col;
      if (col % 8 == 0) {
        r += blanks > 1 ? QString('\t') : QString(' ');
        blanks = 0;
      }
      continue;
    }
    r += QString(blanks, ' ');
    blanks = 0;
    r += c;
    ++col;
  }
  return r + QString(blanks, ' ');
}
}  // namespace

void SqlPlusRunner::out(const QString& rawLine) {
  const QString line = set_->tab ? withTabs(rawLine) : rawLine;
  if (spool_) {
    QString l = set_->trimspool ? rtrim(line) : line;
    spool_->write(l.toUtf8() + '\n');
    spool_->flush();
  }
  if (set_->termout) out_(set_->trimout ? rtrim(line) : line);
}

bool SqlPlusRunner::ask(const QString& prompt, bool hide, QString& answer) {
  // The spool keeps the prompt as the terminal shows it; the reply typed is not part of it.
  if (spool_ && !prompt.isEmpty()) {
    spool_->write(prompt.toUtf8());
    spool_->flush();
  }
  return ask_(prompt, hide, answer);
}

void SqlPlusRunner::outLines(const QStringList& lines) {
  for (const QString& l : lines) out(l);
}

void SqlPlusRunner::feedback(const QString& text) {
  out(QString());
  out(text);
  out(QString());
}

void SqlPlusRunner::define(const QString& name, const QString& value) { defines_[up(name)] = value; }
QString SqlPlusRunner::value(const QString& name) const { return defines_.value(up(name)); }

void SqlPlusRunner::interrupt() {
  interrupted_ = true;
  std::lock_guard<std::mutex> lock(sessionMutex_);
  if (session_) session_->Break();
}

bool SqlPlusRunner::connect(const QString& logonText) {
  QString text = logonText.trimmed();
  TConnectAs as = caNormal;
  static const QRegularExpression asRe("\\s+AS\\s+(SYSDBA|SYSOPER)\\s*$", QRegularExpression::CaseInsensitiveOption);
  const auto m = asRe.match(text);
  if (m.hasMatch()) {
    as = up(m.captured(1)) == "SYSDBA" ? caSYSDBA : caSYSOPER;
    text = text.left(m.capturedStart()).trimmed();
  }
  TLogonParts p = TLogonParts::split(text);
  if (p.user.isEmpty() && !p.hasSlash) {
    QString u;
    if (!ask("Enter user-name: ", false, u)) return false;
    p = TLogonParts::split(u.trimmed());
  }
  if (!p.hasSlash && !p.user.isEmpty()) {
    QString pw;
    if (!ask("Enter password: ", true, pw)) return false;
    p.password = pw;
  }
  cursors_.clear();
  if (session_ && session_->Connected()) {
    try { session_->Commit(); session_->LogOff(); } catch (...) {}
  }
  {
    std::lock_guard<std::mutex> lock(sessionMutex_);
    owned_ = std::make_unique<TOracleSession>();
    session_ = owned_.get();
  }
  session_->setBusyCursor(false);
  session_->setThreadSafe(true);  // the interrupt breaks calls from another thread
  session_->setLogonUsername(p.user);
  session_->setLogonPassword(p.password);
  session_->setLogonDatabase(p.database);
  session_->setConnectAs(as);
  try {
    session_->LogOn();
  } catch (const EDatabaseError& e) {
    {
      std::lock_guard<std::mutex> lock(sessionMutex_);
      owned_.reset();
      session_ = nullptr;
    }
    out("ERROR:");
    out(e.Message());
    out(QString());
    return false;
  }
  loadDateFormat();
  define("_USER", p.user.toUpper());
  define("_CONNECT_IDENTIFIER", p.database);
  return true;
}

void SqlPlusRunner::loadDateFormat() {
  try {
    TOracleQuery q;
    q.setSession(session_);
    q.setSQL("select parameter, value from nls_session_parameters "
             "where parameter in ('NLS_DATE_FORMAT', 'NLS_NUMERIC_CHARACTERS')");
    numericChars_ = ".,";
    for (q.Execute(); !q.Eof(); q.Next()) {
      const QString value = q.FieldAsString(1);
      if (q.FieldAsString(0) == "NLS_DATE_FORMAT" && !value.isEmpty()) dateFormat_ = value;
      else if (q.FieldAsString(0) == "NLS_NUMERIC_CHARACTERS" && value.size() == 2) numericChars_ = value;
    }
  } catch (const EDatabaseError&) {
  }
}

QString SqlPlusRunner::formatDate(const QDateTime& d) const { return oracleDate(d, dateFormat_); }

int SqlPlusRunner::runFile(const QString& path, const QStringList& args) {
  for (int i = 0; i < args.size(); ++i) define(QString::number(i + 1), args[i]);
  QString p = path;
  if (QFileInfo(p).suffix().isEmpty() && !QFileInfo::exists(p)) p += ".sql";
  QFile f(p);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    out(QString("SP2-0310: unable to open file \"%1\"").arg(p));
    return 1;
  }
  const QString text = QString::fromUtf8(f.readAll());
  return runText(text, QFileInfo(p).absolutePath());
}

int SqlPlusRunner::runText(const QString& text, const QString& folder, const QStringList& args) {
  for (int i = 0; i < args.size(); ++i) define(QString::number(i + 1), args[i]);
  QStringList lines = text.split('\n');
  for (QString& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  runLines(lines, folder, 0);
  if (!exited_ && CommitAtEnd) {
    // The end of the input is an EXIT: commit and leave with success.
    if (session_ && session_->Connected()) {
      try { session_->Commit(); } catch (...) {}
    }
  }
  if (spool_) spool_.reset();
  return exitStatus_;
}

bool SqlPlusRunner::substitute(QString& t, bool& changed) {
  if (!set_->define) return true;
  const QChar d = set_->defineChar;
  QString r;
  const int n = t.size();
  int i = 0;
  while (i < n) {
    if (t[i] != d) { r += t[i++]; continue; }
    int j = i + 1;
    bool twice = false;
    if (j < n && t[j] == d) { twice = true; ++j; }
    int k = j;
    while (k < n && (t[k].isLetterOrNumber() || t[k] == '_' || t[k] == '$' || t[k] == '#')) ++k;
    if (k == j) { r += t.mid(i, j - i); i = j; continue; }
    const QString name = t.mid(j, k - j);
    if (set_->concat && k < n && t[k] == set_->concatChar) ++k;
    QString v;
    if (defines_.contains(up(name))) {
      v = defines_.value(up(name));
    } else {
      if (!ask("Enter value for " + name + ": ", false, v)) {
        out_(QString());
        out_("End of input while asking for a value of " + name + ": the run is ended.");
        exited_ = true;
        exitStatus_ = 1;
        return false;
      }
      if (twice) define(name, v);
    }
    r += v;
    changed = true;
    i = k;
  }
  t = r;
  return true;
}

bool SqlPlusRunner::runLines(const QStringList& lines, const QString& folder, int depth) {
  enum { None, Sql, Plsql } mode = None;
  bool inComment = false;
  // Echoed as typed at the prompt: "SQL> " first, then numbered lines; bare when silent.
  auto echo = [this](const QString& line, int number) {
    if (!set_->echo) return;
    if (Silent) out(line);
    else if (number < 0) out("> " + line);
    else out((number <= 1 ? QString("SQL> ") : QString("%1  ").arg(number, 3)) + line);
  };
  for (int li = 0; li < lines.size() && !exited_; ++li) {
    const QString& raw = lines[li];
    const QString t = raw.trimmed();
    if (mode == None) {
      if (inComment) {
        if (t.contains("*/")) inComment = false;
        continue;
      }
      if (t.isEmpty()) continue;
      if (t.startsWith("--")) continue;
      if (t.startsWith("/*")) {
        if (!t.mid(2).contains("*/")) inComment = true;
        continue;
      }
      if (t == "/") {
        echo(raw, 1);
        runBuffer();
        continue;
      }
      if (t == ".") continue;
      const QString w = firstWord(t);
      const bool setSql = (w == "SET" &&
                           QRegularExpression("^SET\\s+(TRANSACTION|ROLE|CONSTRAINTS?)\\b",
                                              QRegularExpression::CaseInsensitiveOption).match(t).hasMatch());
      if (isPlsqlStart(t)) {
        mode = Plsql;
        buffer_ = QStringList{raw};
        bufferPlsql_ = true;
        echo(raw, 1);
        continue;
      }
      if ((isSqlStart(w) && !t.startsWith('@')) || setSql || t.startsWith('(')) {
        buffer_.clear();
        bufferPlsql_ = false;
        mode = Sql;
        // fall through to the statement lines below
      } else {
        // A command of this program; a trailing '-' continues it on the next line.
        QString cmd = raw;
        echo(raw, 1);
        while (cmd.trimmed().endsWith('-') && li + 1 < lines.size()) {
          cmd = cmd.trimmed();
          cmd.chop(1);
          cmd += ' ' + lines[++li];
          echo(lines[li], -1);
        }
        if (w == "DOC" || w == "DOCUMENT") {
          while (li + 1 < lines.size() && !lines[li + 1].trimmed().startsWith('#')) ++li;
          ++li;
          continue;
        }
        if (!command(cmd, folder, depth)) return false;
        continue;
      }
    }
    if (mode == Plsql) {
      if (t == ".") { mode = None; continue; }
      if (t == "/") {
        echo(raw, int(buffer_.size()) + 1);
        mode = None;
        runBuffer();
        continue;
      }
      buffer_ << raw;
      echo(raw, int(buffer_.size()));
      continue;
    }
    // mode == Sql
    if (t.isEmpty() && !set_->sqlblanklines) { mode = None; continue; }
    if (t == ".") { mode = None; continue; }
    if (t == "/") {
      echo(raw, int(buffer_.size()) + 1);
      mode = None;
      runBuffer();
      continue;
    }
    echo(raw, int(buffer_.size()) + 1);
    QString l = raw;
    if (rtrim(l).endsWith(';')) {
      l = rtrim(l);
      l.chop(1);
      buffer_ << l;
      mode = None;
      runBuffer();
      continue;
    }
    buffer_ << l;
  }
  return !exited_;
}

bool SqlPlusRunner::runBuffer() {
  if (buffer_.isEmpty()) {
    out("SP2-0103: Nothing in SQL buffer to run.");
    return true;
  }
  QStringList lines = buffer_;
  for (int i = 0; i < lines.size(); ++i) {
    QString l = lines[i];
    bool changed = false;
    if (!substitute(l, changed)) return false;
    if (changed && set_->verify) {
      out(QString("old%1: %2").arg(i + 1, 4).arg(lines[i]));
      out(QString("new%1: %2").arg(i + 1, 4).arg(l));
    }
    lines[i] = l;
  }
  runStatement(lines.join('\n'), bufferPlsql_);
  return true;
}

void SqlPlusRunner::sqlFailed() {
  if (!set_->sqlError.isEmpty()) exitWith(set_->sqlError.join(' '), true);
}

void SqlPlusRunner::osFailed() {
  if (!set_->osError.isEmpty()) exitWith(set_->osError.join(' '), true);
}

void SqlPlusRunner::reportError(const QString& sent, int, const QString& message, int line,
                                int pos, bool) {
  const QStringList sl = sent.split('\n');
  if (line >= 1 && line <= sl.size()) {
    out(sl[line - 1]);
    out(QString(qMax(0, pos - 1), ' ') + '*');
    out(QString("ERROR at line %1:").arg(line));
  } else {
    out("ERROR:");
  }
  for (const QString& l : message.split('\n')) out(l);
  out(QString());
}

void SqlPlusRunner::runStatement(const QString& text, bool plsql) {
  if (!session_ || !session_->Connected()) {
    out("SP2-0640: Not connected");
    sqlFailed();
    return;
  }
  QElapsedTimer timer;
  timer.start();
  TOracleQuery q;
  q.setSession(session_);
  q.ReadBuffer = qMax(1, set_->arraysize);
  QString sent = text;
  if (plsql && !sent.trimmed().endsWith(';')) sent += ';';
  q.setSQL(sent);
  // Bind variables the statement names.
  QStringList used;
  for (auto it = binds_.begin(); it != binds_.end(); ++it) {
    const QRegularExpression re(":" + QRegularExpression::escape(it.key()) + "\\b",
                                QRegularExpression::CaseInsensitiveOption);
    if (!re.match(sent).hasMatch()) continue;
    const Var& v = it.value();
    used << it.key();
    if (v.type == "REFCURSOR") {
      q.DeclareVariable(it.key(), otCursor);
      // An open cursor not yet printed goes into the call: it may fetch from it or close it.
      if (std::shared_ptr<TOracleQuery> c = cursors_.take(it.key())) q.SetCursorVariable(it.key(), *c);
      continue;
    }
    q.DeclareVariable(it.key(), v.type == "NUMBER" ? otFloat : otString);
    if (!v.isNull) q.SetVariable(it.key(), v.type == "NUMBER" ? QVariant(v.value.toDouble()) : QVariant(v.value));
  }
  interrupted_ = false;
  try {
    q.Execute();
    for (const QString& name : used) {
      Var& v = binds_[name];
      if (v.type == "REFCURSOR") {
        // The cursor the call opened waits for PRINT; one it left unopened fails there.
        takeCursor(q, name);
        continue;
      }
      const QVariant val = q.GetVariable(name);
      v.isNull = !val.isValid() || val.isNull();
      v.value = v.isNull ? QString()
                         : (v.type == "NUMBER" ? TOracleQuery::FloatToString(val.toDouble()) : val.toString());
    }
    if (q.IsQuery()) {
      printQuery(q);
    } else {
      showServerOutput();
      const int kind = q.StatementKind();
      const int rows = q.RowsProcessed();
      if (q.WarningCode() == 24344) {
        // "Procedure created" / "Function altered"; the warning names a body "Body".
        QString what = TOracleScript::FeedbackText(kind, rows, false);
        what.replace(" body ", " Body ");
        out(QString());
        out("Warning: " + what + " with compilation errors.");
        out(QString());
      } else if (set_->feedback > 0) {
        QString t;
        const QString n = QString::number(rows) + (rows == 1 ? " row" : " rows");
        switch (kind) {
          case skInsert: t = n + " created."; break;
          case skUpdate: t = n + " updated."; break;
          case skDelete: t = n + " deleted."; break;
          case skPLSQL: t = "PL/SQL procedure successfully completed."; break;
          default: t = TOracleScript::FeedbackText(kind, rows, false) + "."; break;
        }
        if (t != ".") feedback(t);
      }
      static const QRegularExpression nlsDate("^\\s*ALTER\\s+SESSION\\s+SET\\s.*NLS_DATE_FORMAT\\s*=\\s*'([^']*)'",
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
      const auto m = nlsDate.match(sent);
      if (m.hasMatch()) dateFormat_ = m.captured(1);
      static const QRegularExpression nlsNumbers(
          "^\\s*ALTER\\s+SESSION\\s+SET\\s.*NLS_NUMERIC_CHARACTERS\\s*=\\s*'([^']{2})'",
          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
      const auto mn = nlsNumbers.match(sent);
      if (mn.hasMatch()) numericChars_ = mn.captured(1);
      if (plsql && set_->autoprint && !used.isEmpty()) {
        // The block's bind variables, in the order it names them.
        const QString upperSent = up(sent);
        std::sort(used.begin(), used.end(), [&](const QString& a, const QString& b) {
          return upperSent.indexOf(":" + a) < upperSent.indexOf(":" + b);
        });
        printCommand(used.join(' '));
      }
    }
  } catch (const EDatabaseError& e) {
    const auto* oe = dynamic_cast<const EOracleError*>(&e);
    const int code = oe ? oe->ErrorCode() : 0;
    // A failed call leaves its cursors as they were.
    for (const QString& name : used)
      if (binds_[name].type == "REFCURSOR") takeCursor(q, name);
    showServerOutput();
    reportError(q.SentText().isEmpty() ? sent : q.SentText(), code, e.Message(), q.ErrorLine(),
                q.ErrorPosition(), plsql);
    if (set_->timing) out(elapsedText(timer.elapsed()));
    if (!set_->sqlError.isEmpty()) exitWith(set_->sqlError.join(' '), true, code);
    return;
  }
  if (set_->timing) out(elapsedText(timer.elapsed()));
}

void SqlPlusRunner::takeCursor(TOracleQuery& q, const QString& name) {
  cursors_.remove(name);
  auto c = std::make_shared<TOracleQuery>();
  c->ReadBuffer = qMax(1, set_->arraysize);
  try {
    if (q.TakeCursorVariable(name, *c)) cursors_[name] = c;
  } catch (const EDatabaseError&) {
  }
}

void SqlPlusRunner::showServerOutput() {
  if (!set_->serveroutput || !session_ || !session_->Connected()) return;
  try {
    TOracleQuery q;
    q.setSession(session_);
    q.setSQL("begin dbms_output.get_line(:line, :status); end;");
    q.DeclareVariable("line", otString);
    q.DeclareVariable("status", otInteger);
    for (int guard = 0; guard < 1000000; ++guard) {
      q.Execute();
      if (q.GetVariable("status").toInt() != 0) break;
      serverLine(q.GetVariable("line").toString());
    }
  } catch (const EDatabaseError& e) {
    out(e.Message());
  }
}

// One DBMS_OUTPUT line as SET SERVEROUTPUT's FORMAT lays it out in LINESIZE.
void SqlPlusRunner::serverLine(const QString& text) {
  const int width = qMax(1, set_->linesize);
  const QString f = set_->serverFormat;
  if (f.startsWith("TRU")) { out(text.left(width)); return; }
  if (f.startsWith("WRA")) {
    QString t = text;
    do { out(t.left(width)); t = t.mid(width); } while (!t.isEmpty());
    return;
  }
  // WORD_WRAPPED: leading blanks go, lines break between words.
  QString t = text.trimmed();
  if (t.isEmpty()) { out(QString()); return; }
  while (!t.isEmpty()) {
    if (t.size() <= width) { out(t); break; }
    int cut = t.lastIndexOf(' ', width);
    if (cut <= 0) cut = width;
    out(t.left(cut));
    t = t.mid(cut).trimmed();
  }
}

QString SqlPlusRunner::plainNumber(const QString& text, int width) {
  auto norm = [](QString s) {
    if (s.startsWith("0.")) s = s.mid(1);
    else if (s.startsWith("-0.")) s = "-" + s.mid(2);
    return s;
  };
  QString s = norm(text.trimmed());
  if (s.size() <= width) return s.rightJustified(width);
  const double v = s.toDouble();
  const QString intPart = QString::number(std::trunc(std::fabs(v)), 'f', 0);
  const int intLen = intPart.size() + (v < 0 ? 1 : 0);
  if (s.contains('.') && !s.contains('E', Qt::CaseInsensitive) && intLen < width) {
    int dec = width - intLen - 1;
    QString r = QString::number(v, 'f', qMax(0, dec));
    if (r.contains('.')) {
      while (r.endsWith('0')) r.chop(1);
      if (r.endsWith('.')) r.chop(1);
    }
    r = norm(r);
    if (r.size() <= width && r != "0" && r != "-0") return r.rightJustified(width);
  }
  // Scientific notation in the column's width.
  for (int d = width - 6 - (v < 0 ? 1 : 0); d >= 0; --d) {
    QString r = QString::number(v, 'E', d);
    if (r.size() <= width) return r.rightJustified(width);
  }
  return QString(width, '#');
}

QString SqlPlusRunner::formatNumber(double v, const QString& format, int width, const QString& nls) {
  QString f = up(format);
  // FM: no blanks around the value and no trailing zeros where the format has 9s after the point.
  const bool fm = f.startsWith("FM");
  if (fm) f = f.mid(2);
  const bool blankZero = f.startsWith('B');
  if (blankZero) f = f.mid(1);
  // Where the sign goes: S leading or trailing (+ or -), MI trailing (- or blank), PR angle
  // brackets around a negative value (blanks around a positive one).
  enum { Minus, LeadS, TrailS, TrailMI, Brackets } sign = Minus;
  if (f.startsWith('S')) { sign = LeadS; f = f.mid(1); }
  else if (f.endsWith("MI")) { sign = TrailMI; f.chop(2); }
  else if (f.endsWith("PR")) { sign = Brackets; f.chop(2); }
  else if (f.endsWith('S')) { sign = TrailS; f.chop(1); }
  const bool dollar = f.startsWith('$');
  if (dollar) f = f.mid(1);
  // D and G are the session's decimal character and group separator.
  int point = f.indexOf('.');
  if (point < 0) point = f.indexOf('D');
  const QChar decimalChar = point >= 0 && f[point] == 'D' && nls.size() == 2 ? nls[0] : QChar('.');
  const QChar groupChar = nls.size() == 2 ? nls[1] : QChar(',');
  const QString intFmt = point < 0 ? f : f.left(point);
  const QString decFmt = point < 0 ? QString() : f.mid(point + 1);
  const int decs = int(decFmt.count('9') + decFmt.count('0'));
  if (blankZero && v == 0) return QString(width, ' ');
  const double av = std::fabs(v);
  QString digits = QString::number(av, 'f', decs);
  QString ip = digits.section('.', 0, 0), dp = digits.section('.', 1);
  if (ip == "0") ip.clear();
  const int digitSlots = int(intFmt.count('9') + intFmt.count('0'));
  if (ip.size() > digitSlots) return QString(width, '#');
  QString r;
  int di = ip.size() - 1;
  const int firstZero = intFmt.indexOf('0');
  for (int i = intFmt.size() - 1; i >= 0; --i) {
    const QChar c = intFmt[i];
    if (c == '9' || c == '0') {
      if (di >= 0) r.prepend(ip[di--]);
      else if (c == '0' || (firstZero >= 0 && i > firstZero)) r.prepend('0');
      else r.prepend(' ');
    } else if (c == ',' || c == 'G') {
      r.prepend(di >= 0 || (firstZero >= 0 && i > firstZero) ? (c == 'G' ? groupChar : QChar(',')) : QChar(' '));
    }
  }
  r = r.trimmed();
  if (fm)
    for (int k = int(decFmt.size()) - 1; k >= 0 && k < dp.size() && decFmt[k] == '9' && dp.endsWith('0'); --k) dp.chop(1);
  if (point >= 0) r += decimalChar + dp;
  if (r.isEmpty() || (r == QString(decimalChar) && !fm)) r = point >= 0 ? decimalChar + QString(decs, '0') : "0";
  if (r.startsWith(decimalChar) && decs == 0) r = "0";
  if (dollar) r.prepend('$');
  const bool negative = v < 0 && QString::number(av, 'f', decs).toDouble() != 0;
  switch (sign) {
    case Minus: if (negative) r.prepend('-'); break;
    case LeadS: r.prepend(negative ? '-' : '+'); break;
    case TrailS: r.append(negative ? '-' : '+'); break;
    case TrailMI: r.append(negative ? '-' : ' '); break;
    case Brackets: r = negative ? "<" + r + ">" : " " + r + " "; break;
  }
  if (fm) r = r.trimmed();
  if (r.size() > width) return QString(width, '#');
  return r.rightJustified(width);
}

// ---- query output -----------------------------------------------------------------------

namespace {
struct OutCol {
  QString name;
  QStringList heading;
  int width = 0;
  bool number = false, date = false;
  QString format;
  QString nullText;
  bool noprint = false, truncated = false, wordWrapped = false;
  QChar justify;
};
}  // namespace

void SqlPlusRunner::printQuery(TOracleQuery& q) {
  page_ = 0;  // every report starts on page 1
  QVector<OutCol> cols;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const TOracleColumn& c = q.Column(i);
    OutCol o;
    o.name = up(c.name);
    const Column* cc = columns_.value(o.name, nullptr);
    o.number = c.isNumber();
    o.date = c.internalType == otDate;
    QString heading = (cc && cc->headingSet) ? cc->heading : c.name;
    o.heading = set_->headsep.isNull() ? QStringList{heading} : heading.split(set_->headsep);
    int headW = 0;
    for (const QString& h : o.heading) headW = qMax(headW, int(h.size()));
    if (cc) {
      o.format = cc->format;
      o.noprint = cc->noprint;
      o.truncated = cc->truncated;
      o.wordWrapped = cc->wordWrapped;
      o.justify = cc->justify;
      o.nullText = cc->nullText;
    }
    if (!cc || cc->nullText.isEmpty()) {
      o.nullText = set_->nullText;
    }
    if (o.number) {
      if (o.format.isEmpty()) o.format = set_->numformat;
      o.width = o.format.isEmpty() ? qMax(set_->numwidth, headW) : qMax(numberFormatWidth(o.format), headW);
    } else {
      int w;
      if (o.format.startsWith('A', Qt::CaseInsensitive)) w = o.format.mid(1).toInt();
      else if (o.date) w = formatDate(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59))).size();
      else if (c.internalType == otLong) w = set_->longWidth;
      else w = c.size > 0 ? c.size : 1;
      if (!o.format.startsWith('A', Qt::CaseInsensitive) && cc && cc->headingSet) w = qMax(w, headW);
      o.width = qMax(1, w);
    }
    cols << o;
  }
  const int headRows = [&] { int m = 1; for (const OutCol& o : cols) m = qMax(m, int(o.heading.size())); return m; }();

  auto cellText = [&](int i) -> QString {
    const OutCol& o = cols[i];
    if (q.FieldIsNull(i)) return o.nullText;
    if (o.number) {
      if (!o.format.isEmpty()) return formatNumber(q.FieldAsFloat(i), o.format, o.width, numericChars_).trimmed();
      QString t = q.FieldNumberText(i);
      if (t.isEmpty()) t = q.FieldAsString(i);
      return plainNumber(t, o.width).trimmed();
    }
    if (o.date) return formatDate(q.FieldAsDate(i));
    if (q.Column(i).internalType == otLong) return q.FieldAsString(i).left(set_->longWidth);
    return q.FieldAsString(i);
  };
  // Columns that go past LINESIZE start a new line of the record (SET WRAP ON), one column wider
  // than the line is cut at LINESIZE and goes on below; SET WRAP OFF cuts the record at LINESIZE.
  QVector<QVector<int>> bands;
  {
    int used = 0;
    for (int i = 0; i < cols.size(); ++i) {
      if (cols[i].noprint) continue;
      const int need = cols[i].width + (bands.isEmpty() || bands.last().isEmpty() ? 0 : int(set_->colsep.size()));
      if (bands.isEmpty() || (set_->wrap && !bands.last().isEmpty() && used + need > set_->linesize)) {
        bands.append(QVector<int>());
        used = 0;
      }
      used += bands.last().isEmpty() ? cols[i].width : need;
      bands.last() << i;
    }
  }
  // Lines of one record from each column's lines (PARTS, indexed like COLS).
  auto bandLines = [&](const QVector<QStringList>& parts) {
    QStringList lines;
    for (const QVector<int>& band : bands) {
      int height = 0;
      for (int i : band) height = qMax(height, int(parts[i].size()));
      for (int r = 0; r < height; ++r) {
        QStringList segs;
        for (int i : band) segs << (r < parts[i].size() ? parts[i][r] : QString(cols[i].width, ' '));
        QString line = segs.join(set_->colsep);
        if (!set_->wrap) { lines << line.left(set_->linesize); continue; }
        while (line.size() > set_->linesize && !rtrim(line.mid(set_->linesize)).isEmpty()) {
          lines << line.left(set_->linesize);
          line = line.mid(set_->linesize);
        }
        lines << line;
      }
    }
    return lines;
  };
  // One printed row: each column's text, split into as many lines as wrapping needs.
  auto render = [&](const QStringList& cells) {
    QVector<QStringList> parts;
    int height = 1;
    for (int i = 0; i < cols.size(); ++i) {
      const OutCol& o = cols[i];
      QStringList p;
      QString s = cells[i];
      if (o.number) {
        p << (s.size() > o.width ? QString(o.width, '#') : s.rightJustified(o.width));
      } else {
        QStringList pieces = s.split('\n');
        for (QString piece : pieces) {
          if (o.truncated) { p << piece.left(o.width); continue; }
          if (o.wordWrapped) {
            // Lines break between words; the blanks at a break go.
            piece = rtrim(piece);
            do {
              int cut = piece.size() <= o.width ? int(piece.size()) : int(piece.lastIndexOf(' ', o.width));
              if (cut <= 0) cut = qMin(o.width, int(piece.size()));
              p << piece.left(cut);
              piece = piece.mid(cut).trimmed();
            } while (!piece.isEmpty());
            continue;
          }
          do { p << piece.left(o.width); piece = piece.mid(o.width); } while (!piece.isEmpty());
        }
        for (QString& x : p) x = x.leftJustified(o.width);
      }
      height = qMax(height, int(p.size()));
      parts << p;
    }
    return bandLines(parts);
  };
  auto headingLines = [&] {
    QVector<QStringList> parts(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
      const OutCol& o = cols[c];
      // A heading of fewer lines than the others sits on the lowest ones.
      const int top = headRows - int(o.heading.size());
      for (int r = 0; r < headRows; ++r) {
        const QString h = r >= top ? o.heading[r - top] : QString();
        const bool right = o.justify == 'R' || (o.justify.isNull() && o.number);
        if (o.justify == 'C') {
          const QString hh = h.left(o.width);
          const int pad = (o.width - hh.size()) / 2;
          parts[c] << (QString(pad, ' ') + hh).leftJustified(o.width);
        } else parts[c] << fit(h, o.width, right);
      }
      if (set_->underline) parts[c] << QString(o.width, set_->underlineChar);
    }
    return bandLines(parts);
  };

  if (!set_->wrap) {
    int width = 0;
    for (int i : bands.value(0)) width += cols[i].width + (width ? int(set_->colsep.size()) : 0);
    if (width > set_->linesize) {
      out("rows will be truncated");
      out(QString());
    }
  }
  const bool paged = set_->pagesize > 0;
  int lineInPage = 0;
  int rows = 0;
  bool pageOpen = false;
  const QStringList btitle = set_->btitleOn ? titleLines(false, 0) : QStringList();
  auto closePage = [&] {
    if (!pageOpen || !set_->btitleOn) return;
    while (lineInPage < set_->pagesize - btitle.size()) { out(QString()); ++lineInPage; }
    outLines(titleLines(false, page_));
  };
  auto openPage = [&] {
    if (pageOpen) closePage();
    ++page_;
    pageOpen = true;
    lineInPage = 0;
    if (!paged) return;
    for (int i = 0; i < set_->newpage; ++i) { out(QString()); ++lineInPage; }
    if (set_->ttitleOn) {
      const QStringList t = titleLines(true, page_);
      outLines(t);
      lineInPage += t.size();
    }
    if (page_ == 1 && set_->repheaderOn) {
      const QStringList t = clauseLines(set_->repheader, page_);
      outLines(t);
      lineInPage += t.size();
    }
    if (set_->heading) {
      const QStringList h = headingLines();
      outLines(h);
      lineInPage += h.size();
    }
  };
  auto putLines = [&](const QStringList& lines) {
    if (paged && (!pageOpen || lineInPage + lines.size() > set_->pagesize - btitle.size())) openPage();
    else if (!pageOpen) openPage();
    outLines(lines);
    lineInPage += lines.size();
  };

  // Breaks and computes.
  QVector<int> breakIdx;
  for (const Settings::Break& b : set_->breaks) {
    int idx = -1;
    for (int i = 0; i < cols.size(); ++i) if (cols[i].name == up(b.col)) idx = i;
    breakIdx << idx;
  }
  struct Acc { double sum = 0; int count = 0; double mn = 0, mx = 0; };
  // Accumulators per compute, per column.
  QVector<QVector<Acc>> accs(set_->computes.size());
  QVector<Acc> reportAcc;
  for (int c = 0; c < set_->computes.size(); ++c) accs[c].resize(cols.size());
  QStringList prevBreak(set_->breaks.size());
  bool first = true;
  auto computeLines = [&](int ci, bool report) {
    const Settings::Compute& cp = set_->computes[ci];
    int labelCol = -1;
    for (int i = 0; i < cols.size(); ++i) if (cols[i].name == up(cp.on)) labelCol = i;
    if (report) { for (int i = 0; i < cols.size(); ++i) if (!cols[i].noprint) { labelCol = i; break; } }
    QVector<int> target;
    for (int i = 0; i < cols.size(); ++i)
      if (cp.cols.contains(cols[i].name) && !cols[i].noprint) target << i;
    if (target.isEmpty() || labelCol < 0) return QStringList();
    // Per column: the mark line, then one line per function.
    QVector<QStringList> parts(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
      if (target.contains(i)) parts[i] << QString(cols[i].width, '-');
      else if (i == labelCol && !report) parts[i] << QString(cols[i].width, '*');
      else parts[i] << QString(cols[i].width, ' ');
    }
    for (int fi = 0; fi < cp.funcs.size(); ++fi) {
      const QString& fn = cp.funcs[fi];
      for (int i = 0; i < cols.size(); ++i) {
        if (target.contains(i)) {
          const Acc& a = accs[ci][i];
          double v = 0;
          bool isNull = false;
          if (fn == "SUM") v = a.sum;
          else if (fn == "COUNT" || fn == "NUMBER") v = a.count;
          else if (fn == "AVG") { isNull = a.count == 0; v = a.count ? a.sum / a.count : 0; }
          else if (fn == "MIN") { isNull = a.count == 0; v = a.mn; }
          else if (fn == "MAX") { isNull = a.count == 0; v = a.mx; }
          QString t;
          if (!isNull) {
            if (!cols[i].format.isEmpty() && cols[i].number) t = formatNumber(v, cols[i].format, cols[i].width, numericChars_);
            else t = plainNumber(TOracleQuery::FloatToString(v), cols[i].width);
          }
          parts[i] << t.rightJustified(cols[i].width);
        } else if (i == labelCol) {
          static const QHash<QString, QString> labels = {{"SUM", "sum"}, {"COUNT", "count"}, {"AVG", "avg"},
                                                         {"MIN", "minimum"}, {"MAX", "maximum"}, {"NUMBER", "number"}};
          const QString label = cp.labels.value(fi);
          parts[i] << fit(label.isEmpty() ? labels.value(fn, fn.toLower()) : label, cols[i].width, false);
        } else parts[i] << QString(cols[i].width, ' ');
      }
    }
    const QStringList lines = bandLines(parts);
    for (Acc& a : accs[ci]) a = Acc();
    return lines;
  };
  auto endGroup = [&](int level) {  // breaks from level down end
    for (int b = int(set_->breaks.size()) - 1; b >= level; --b) {
      const QString col = up(set_->breaks[b].col);
      if (col == "REPORT") continue;
      for (int ci = 0; ci < set_->computes.size(); ++ci)
        if (up(set_->computes[ci].on) == col) putLines(computeLines(ci, false));
      if (set_->breaks[b].page) closePage(), pageOpen = false;
      else for (int s = 0; s < set_->breaks[b].skip; ++s) putLines({QString()});
    }
  };

  for (; !q.Eof(); q.Next()) {
    QStringList cells;
    for (int i = 0; i < cols.size(); ++i) cells << cellText(i);
    // The first break column whose value changed ends its group and the groups below it.
    int changed = -1;
    for (int b = 0; b < breakIdx.size(); ++b)
      if (breakIdx[b] >= 0 && !first && cells[breakIdx[b]] != prevBreak[b]) { changed = b; break; }
    if (changed >= 0) endGroup(changed);
    QStringList shown = cells;
    for (int b = 0; b < breakIdx.size(); ++b) {
      if (breakIdx[b] < 0) continue;
      const bool same = !first && !set_->breaks[b].dup && (changed < 0 || b < changed) &&
                        cells[breakIdx[b]] == prevBreak[b];
      if (same) shown[breakIdx[b]] = QString();
      prevBreak[b] = cells[breakIdx[b]];
    }
    for (int ci = 0; ci < set_->computes.size(); ++ci)
      for (int i = 0; i < cols.size(); ++i) {
        if (!set_->computes[ci].cols.contains(cols[i].name) || q.FieldIsNull(i)) continue;
        Acc& a = accs[ci][i];
        const double v = cols[i].number ? q.FieldAsFloat(i) : 0;
        if (a.count == 0) a.mn = a.mx = v;
        a.sum += v; a.count++; a.mn = qMin(a.mn, v); a.mx = qMax(a.mx, v);
      }
    for (int i = 0; i < cols.size(); ++i) {
      const Column* cc = columns_.value(cols[i].name, nullptr);
      if (cc && !cc->newValue.isEmpty()) define(cc->newValue, cells[i]);
    }
    putLines(render(shown));
    first = false;
    ++rows;
    if (interrupted_) break;
  }
  if (rows > 0) {
    endGroup(0);
    for (int ci = 0; ci < set_->computes.size(); ++ci)
      if (up(set_->computes[ci].on) == "REPORT") putLines(computeLines(ci, true));
    if (paged && set_->repfooterOn) putLines(clauseLines(set_->repfooter, page_));
    closePage();
  }
  if (rows == 0) {
    if (set_->feedback > 0) feedback("no rows selected");
  } else if (set_->feedback > 0 && rows >= set_->feedback) {
    feedback(QString::number(rows) + (rows == 1 ? " row selected." : " rows selected."));
  } else if (paged) {
    out(QString());
  }
}

QStringList SqlPlusRunner::titleLines(bool top, int page) const {
  const QString title = top ? set_->ttitle : set_->btitle;
  QStringList toks = words(title, true);
  // One word or one quoted string alone is the old form: the date and the page number on the
  // first line, the text centred below ('|' starts a new line), then a blank line; at the
  // bottom a blank line and the centred text.
  if (toks.size() == 1) {
    const QString text = unquote(title);
    QStringList lines;
    if (top) {
      const QDate today = QDate::currentDate();
      const QString date = QLocale::c().toString(today, "ddd MMM dd");
      const QString pg = "page " + QString::number(page).rightJustified(4);
      lines << date + QString(qMax(1, set_->linesize - int(date.size()) - int(pg.size())), ' ') + pg;
    } else {
      lines << QString();
    }
    for (const QString& part : set_->headsep.isNull() ? QStringList{text} : text.split(set_->headsep)) {
      const int pad = qMax(0, (set_->linesize - int(part.size())) / 2);
      lines << (part.isEmpty() ? QString() : QString(pad, ' ') + part);
    }
    if (top) lines << QString();
    return lines;
  }
  return clauseLines(title, page);
}

// Title lines from LEFT / CENTER / RIGHT / COL / TAB / SKIP / FORMAT clauses and their texts.
QStringList SqlPlusRunner::clauseLines(const QString& title, int page) const {
  const QStringList toks = words(title, true);
  QStringList lines;
  QString left, center, right;
  int mode = 0;
  QString fmt;
  auto add = [&](const QString& s) { (mode == 0 ? left : mode == 1 ? center : right) += s; };
  auto finish = [&] {
    QString line = left;
    if (!center.isEmpty()) {
      const int pos = qMax(int(line.size()), (set_->linesize - int(center.size())) / 2);
      line = line.leftJustified(pos) + center;
    }
    if (!right.isEmpty()) {
      const int pos = qMax(int(line.size()), set_->linesize - int(right.size()));
      line = line.leftJustified(pos) + right;
    }
    lines << line;
    left.clear(); center.clear(); right.clear(); mode = 0;
  };
  auto num = [&](double v) {
    return fmt.isEmpty() ? plainNumber(QString::number(v), set_->numwidth) : formatNumber(v, fmt, numberFormatWidth(fmt), numericChars_);
  };
  for (int i = 0; i < toks.size(); ++i) {
    const QString t = toks[i];
    const QString u = up(t);
    if (u == "LEFT" || u == "LE") mode = 0;
    else if (u == "CENTER" || u == "CE") mode = 1;
    else if (u == "RIGHT" || u == "R") mode = 2;
    else if (u == "BOLD") {}
    else if ((u == "SKIP" || u == "S")) {
      int n = 1;
      if (i + 1 < toks.size() && toks[i + 1].toInt() > 0) n = toks[++i].toInt();
      finish();
      for (int k = 1; k < n; ++k) lines << QString();
    } else if (u == "COL" && i + 1 < toks.size()) {
      const int c = toks[++i].toInt();
      mode = 0;
      left = left.leftJustified(qMax(0, c - 1));
    } else if (u == "TAB" && i + 1 < toks.size()) {
      add(QString(qMax(0, toks[++i].toInt()), ' '));
    } else if ((u == "FORMAT" || u == "FOR") && i + 1 < toks.size()) {
      fmt = toks[++i];
    } else if (u == "SQL.PNO") add(num(page));
    else if (u == "SQL.LNO") add(num(1));
    else if (u == "SQL.USER") add(session_ ? up(session_->LogonUsername()) : QString());
    else if (t.startsWith('\'') || t.startsWith('"')) add(unquote(t));
    else if (defines_.contains(u)) add(defines_.value(u));
    else add(t);
  }
  if (!left.isEmpty() || !center.isEmpty() || !right.isEmpty() || lines.isEmpty()) finish();
  return lines;
}

// ---- commands ---------------------------------------------------------------------------

void SqlPlusRunner::exitWith(const QString& args, bool fromWhenever, int sqlcode) {
  QStringList w = words(args);
  if (fromWhenever && !w.isEmpty() && up(w[0]) == "CONTINUE") {
    if (w.size() > 1 && up(w[1]) == "ROLLBACK" && session_) {
      try { session_->Rollback(); } catch (...) {}
    } else if (w.size() > 1 && up(w[1]) == "COMMIT" && session_) {
      try { session_->Commit(); } catch (...) {}
    }
    return;
  }
  if (fromWhenever && !w.isEmpty() && up(w[0]) == "EXIT") w.removeFirst();
  int status = 0;
  bool commit = true;
  for (const QString& x : w) {
    const QString u = up(x);
    if (u == "SUCCESS") status = 0;
    else if (u == "FAILURE") status = 1;
    else if (u == "WARNING") status = 2;
    else if (u == "SQL.SQLCODE") status = sqlcode;
    else if (u == "COMMIT") commit = true;
    else if (u == "ROLLBACK") commit = false;
    else if (u.startsWith(':')) status = binds_.value(u.mid(1)).value.toInt();
    else {
      bool ok = false;
      const int n = x.toInt(&ok);
      if (ok) status = n;
      else {
        out(QString("SP2-0584: EXIT variable \"%1\" was non-numeric").arg(x));
        return;
      }
    }
  }
  if (session_ && session_->Connected()) {
    try {
      if (commit) session_->Commit(); else session_->Rollback();
    } catch (...) {}
  }
  exited_ = true;
  exitStatus_ = status & 0xff;
}

bool SqlPlusRunner::command(const QString& rawText, const QString& folder, int depth) {
  QString text = rawText.trimmed();
  const QString w0 = firstWord(text);
  if (abbrev(w0, "REMARK", 3)) return true;
  if (abbrev(w0, "DOCUMENT", 3)) return true;
  // Substitution first, then the command as it reads.
  bool changed = false;
  if (!substitute(text, changed)) return false;
  QString w = firstWord(text);
  QString rest = text.mid(w.size()).trimmed();
  auto stripSemi = [](QString s) {
    s = rtrim(s);
    if (s.endsWith(';')) s.chop(1);
    return s.trimmed();
  };
  if (text.startsWith("@@")) return startScript(text.mid(2), folder, depth, true);
  if (text.startsWith('@')) return startScript(text.mid(1), folder, depth, false);
  if (text.startsWith('!') || abbrev(w, "HOST", 2)) {
    const QString cmd = text.startsWith('!') ? text.mid(1).trimmed() : rest;
    if (!AllowHost) {
      out("SP2-0738: Restricted command \"HOST\" not available (run with --allow-host to allow it)");
      return true;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The runner blocks SIGINT for its interrupt thread; the command gets it back.
    p.setChildProcessModifier([] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGINT);
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    });
    p.start("/bin/sh", {"-c", cmd});
    p.waitForFinished(-1);
    for (const QString& l : QString::fromLocal8Bit(p.readAll()).split('\n')) if (!l.isEmpty()) out(l);
    if (p.exitCode() != 0) osFailed();
    return true;
  }
  if (abbrev(w, "PROMPT", 3)) {
    // Text kept whole, dashes and quotes included.
    const int sp = text.indexOf(QRegularExpression("\\s"));
    out(sp < 0 ? QString() : text.mid(sp + 1));
    return true;
  }
  rest = stripSemi(rest);
  if (abbrev(w, "START", 3)) return startScript(rest, folder, depth, false);
  if (abbrev(w, "DEFINE", 3)) { defineCommand(rest); return true; }
  if (abbrev(w, "UNDEFINE", 5)) {
    for (const QString& n : words(rest)) defines_.remove(up(n));
    return true;
  }
  if (abbrev(w, "ACCEPT", 3)) { acceptCommand(rest); return !exited_; }
  if (w == "SET") { setCommand(rest); return true; }
  if (abbrev(w, "SHOW", 3)) { showCommand(rest); return true; }
  if (abbrev(w, "SPOOL", 3)) { spoolCommand(rest); return !exited_; }
  if (abbrev(w, "EXECUTE", 4)) {
    QString body = rest;
    if (!body.endsWith(';')) body += ';';
    runStatement("BEGIN " + body + " END;", true);
    return !exited_;
  }
  if (abbrev(w, "VARIABLE", 3)) { variableCommand(rest); return true; }
  if (abbrev(w, "PRINT", 3)) { printCommand(rest); return true; }
  if (w == "WHENEVER") { whenever(rest); return true; }
  if (w == "EXIT" || w == "QUIT") { exitWith(rest, false); return false; }
  if (abbrev(w, "CONNECT", 4)) {
    if (!connect(rest)) {
      out("Warning: You are no longer connected to ORACLE.");
      sqlFailed();
    } else out("Connected.");
    return !exited_;
  }
  if (abbrev(w, "DISCONNECT", 4)) {
    cursors_.clear();
    if (session_) {
      try { session_->Commit(); session_->LogOff(); } catch (...) {}
      std::lock_guard<std::mutex> lock(sessionMutex_);
      owned_.reset();
      session_ = nullptr;
    }
    return true;
  }
  if (abbrev(w, "COLUMN", 3)) { columnCommand(rest); return true; }
  if (abbrev(w, "TTITLE", 3)) { titleCommand(true, rest); return true; }
  if (abbrev(w, "BTITLE", 3)) { titleCommand(false, rest); return true; }
  if (abbrev(w, "REPHEADER", 4)) { reportTitleCommand(true, rest); return true; }
  if (abbrev(w, "REPFOOTER", 4)) { reportTitleCommand(false, rest); return true; }
  if (abbrev(w, "BREAK", 3)) { breakCommand(rest); return true; }
  if (abbrev(w, "COMPUTE", 4)) { computeCommand(rest); return true; }
  if (abbrev(w, "CLEAR", 2)) {
    for (const QString& x : words(rest)) {
      const QString u = up(x);
      if (abbrev(u, "BREAKS", 3)) set_->breaks.clear();
      else if (abbrev(u, "COMPUTES", 4)) set_->computes.clear();
      else if (abbrev(u, "COLUMNS", 3)) { for (Column* c : columns_) delete c; columns_.clear(); }
      else if (abbrev(u, "BUFFER", 3) || u == "SQL") buffer_.clear();
      else if (abbrev(u, "SCREEN", 3) || abbrev(u, "TIMING", 3)) {}
      else out(QString("SP2-0158: unknown CLEAR option \"%1\"").arg(x));
    }
    return true;
  }
  if (abbrev(w, "DESCRIBE", 4)) { describe(rest); return true; }
  if (abbrev(w, "PAUSE", 3)) {
    out(rest);
    QString ignored;
    ask(QString(), false, ignored);
    return true;
  }
  if (w == "R" || abbrev(w, "RUN", 3)) {
    for (int i = 0; i < buffer_.size(); ++i) out(QString("%1%2 %3").arg(i + 1, 3).arg(i == 0 ? '*' : ' ').arg(buffer_[i]));
    runBuffer();
    return !exited_;
  }
  if (abbrev(w, "PASSWORD", 5) || abbrev(w, "STORE", 3) || abbrev(w, "SAVE", 3) ||
      abbrev(w, "GET", 3) || abbrev(w, "EDIT", 2) || w == "INPUT" || w == "APPEND" ||
      abbrev(w, "LIST", 1) || abbrev(w, "CHANGE", 1) || w == "DEL") {
    out(QString("SP2-0738: Restricted command \"%1\" not available").arg(w));
    return true;
  }
  out(QString("SP2-0734: unknown command beginning \"%1...\" - rest of line ignored.").arg(text.left(10)));
  return true;
}

bool SqlPlusRunner::startScript(const QString& argsText, const QString& folder, int depth,
                                bool relative) {
  QStringList args = words(argsText.trimmed());
  if (args.isEmpty()) {
    out("SP2-1506: START, @ or @@ command has no arguments");
    return true;
  }
  QString name = args.takeFirst();
  if (name.endsWith(';')) name.chop(1);
  if (QFileInfo(name).suffix().isEmpty()) name += ".sql";
  QString path = name;
  if (QFileInfo(name).isRelative() && relative) path = QDir(folder).filePath(name);
  if (depth >= 20) {
    out("SP2-0309: maximum command file nesting exceeded");
    return true;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    out(QString("SP2-0310: unable to open file \"%1\"").arg(name));
    osFailed();
    return !exited_;
  }
  for (int i = 0; i < args.size(); ++i) define(QString::number(i + 1), args[i]);
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (QString& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  runLines(lines, QFileInfo(path).absolutePath(), depth + 1);
  return !exited_;
}

QString SqlPlusRunner::defineLine(const QString& name) const {
  return QString("DEFINE %1 = \"%2\" (CHAR)").arg(name.leftJustified(15), defines_.value(name));
}

void SqlPlusRunner::defineCommand(const QString& args) {
  if (args.isEmpty()) {
    QStringList names = defines_.keys();
    std::sort(names.begin(), names.end());
    for (const QString& n : names) out(defineLine(n));
    return;
  }
  const int eq = args.indexOf('=');
  if (eq < 0) {
    const QString n = up(args.trimmed());
    if (defines_.contains(n)) out(defineLine(n));
    else out(QString("SP2-0135: symbol %1 is UNDEFINED").arg(args.trimmed().toLower()));
    return;
  }
  define(args.left(eq).trimmed(), unquote(args.mid(eq + 1)));
}

bool SqlPlusRunner::numberMatches(const QString& text, const QString& format) {
  static const QRegularExpression number("^[+-]?(\\d*)(?:\\.(\\d*))?$");
  QString t = text.trimmed();
  QString f = up(format);
  if (f.contains("EEEE")) {
    // Scientific input: one digit before the point, as many after as the format has.
    static const QRegularExpression sci("^[+-]?\\d(?:\\.(\\d*))?E[+-]?\\d+$",
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = sci.match(t);
    const int point = f.indexOf('.');
    const int decs = point < 0 ? 0 : int(f.mid(point + 1).count('9') + f.mid(point + 1).count('0'));
    return m.hasMatch() && m.captured(1).size() <= decs;
  }
  if (f.contains(',')) t.remove(',');
  if (f.startsWith('$') || f.startsWith("B$")) t.remove('$');
  const auto m = number.match(t);
  if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) return false;
  const int point = f.indexOf('.');
  const QString intFmt = point < 0 ? f : f.left(point), decFmt = point < 0 ? QString() : f.mid(point + 1);
  QString intDigits = m.captured(1);
  while (intDigits.startsWith('0')) intDigits.remove(0, 1);
  QString decDigits = m.captured(2);
  while (decDigits.endsWith('0')) decDigits.chop(1);
  return intDigits.size() <= int(intFmt.count('9') + intFmt.count('0')) &&
         decDigits.size() <= int(decFmt.count('9') + decFmt.count('0'));
}

bool SqlPlusRunner::dateMatches(const QString& text, const QString& model) {
  static const char* months[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                 "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  static const char* days[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
  const QString in = up(text.trimmed()), m = up(model);
  int i = 0, k = 0;
  int year = QDate::currentDate().year(), month = QDate::currentDate().month(), day = 1;
  int hour = 0, minute = 0, second = 0;
  bool pm = false, twelve = false;
  auto take = [&](const char* tok) {
    const int l = int(strlen(tok));
    if (m.mid(k, l) == tok) { k += l; return true; }
    return false;
  };
  auto digits = [&](int most, int& target) {
    int n = 0, v = 0;
    while (n < most && i < in.size() && in[i].isDigit()) { v = v * 10 + in[i].digitValue(); ++i; ++n; }
    target = v;
    return n > 0;
  };
  // A name from the list, in full or by its first three letters; its index in VALUE.
  auto name = [&](const char* const* list, int count, bool full, int& value) {
    for (int n = 0; n < count; ++n) {
      const QString w = list[n];
      const QString want = full ? w : w.left(3);
      if (in.mid(i, want.size()) == want) { i += int(want.size()); value = n + 1; return true; }
    }
    return false;
  };
  while (k < m.size()) {
    bool ok = true;
    int v = 0;
    if (take("YYYY") || take("RRRR")) { ok = digits(4, year); }
    else if (take("YY") || take("RR")) {
      ok = digits(2, v);
      const int century = QDate::currentDate().year() / 100 * 100;
      year = m.mid(k - 2, 2) == "RR" ? (v < 50 ? 2000 + v : 1900 + v) : century + v;
    } else if (take("MONTH")) ok = name(months, 12, true, month);
    else if (take("MON")) ok = name(months, 12, false, month);
    else if (take("MM")) ok = digits(2, month);
    else if (take("DDD")) ok = digits(3, v);
    else if (take("DD")) ok = digits(2, day);
    else if (take("DAY")) ok = name(days, 7, true, v);
    else if (take("DY")) ok = name(days, 7, false, v);
    else if (take("HH24")) ok = digits(2, hour);
    else if (take("HH12") || take("HH")) { ok = digits(2, hour); twelve = true; }
    else if (take("MI")) ok = digits(2, minute);
    else if (take("SS")) ok = digits(2, second);
    else if (take("AM") || take("PM") || take("A.M.") || take("P.M.")) {
      if (in.mid(i, 2) == "AM" || in.mid(i, 2) == "PM") { pm = in.mid(i, 2) == "PM"; i += 2; }
      else ok = false;
    } else if (take("FM") || take("FX")) {
    } else if (m[k] == '"') {
      const int e = m.indexOf('"', k + 1);
      const QString lit = m.mid(k + 1, (e < 0 ? m.size() : e) - k - 1);
      k = e < 0 ? int(m.size()) : e + 1;
      ok = in.mid(i, lit.size()) == lit;
      i += int(lit.size());
    } else if (!m[k].isLetterOrNumber()) {
      // Punctuation in the model matches any punctuation or blank in the reply.
      ++k;
      while (i < in.size() && !in[i].isLetterOrNumber()) ++i;
    } else {
      return false;  // a model element this check does not know
    }
    if (!ok) return false;
  }
  if (i != in.size()) return false;
  if (twelve) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (pm ? 12 : 0);
  }
  return QDate(year, month, day).isValid() && QTime(hour, minute, second).isValid();
}

void SqlPlusRunner::acceptCommand(const QString& args) {
  QStringList w = words(args, true);
  if (w.isEmpty()) { out("SP2-0002: ACCEPT statement must specify a variable name"); return; }
  const QString name = w.takeFirst();
  QString type = "CHAR", format, def, prompt;
  bool hide = false, hasDefault = false, noPrompt = false, hasPrompt = false;
  for (int i = 0; i < w.size(); ++i) {
    const QString u = up(w[i]);
    if (abbrev(u, "NUMBER", 3)) type = "NUMBER";
    else if (u == "CHAR") type = "CHAR";
    else if (u == "DATE") type = "DATE";
    else if (abbrev(u, "FORMAT", 3) && i + 1 < w.size()) format = unquote(w[++i]);
    else if (abbrev(u, "DEFAULT", 3) && i + 1 < w.size()) { def = unquote(w[++i]); hasDefault = true; }
    else if (abbrev(u, "PROMPT", 3) && i + 1 < w.size()) { prompt = unquote(w[++i]); hasPrompt = true; }
    else if (abbrev(u, "NOPROMPT", 4)) noPrompt = true;
    else if (u == "HIDE") hide = true;
    else { out("SP2-0003: Ill-formed ACCEPT command starting as " + w.mid(i).join(' ')); return; }
  }
  if (!hasPrompt && !noPrompt) prompt = "Enter value for " + name + ": ";
  if (noPrompt) out(QString());  // NOPROMPT skips a line
  for (;;) {
    QString v;
    if (!ask(prompt, hide, v)) {
      out_(QString());
      out_("End of input while asking for a value of " + name + ": the run is ended.");
      exited_ = true;
      exitStatus_ = 1;
      return;
    }
    if (v.isEmpty() && hasDefault) v = def;
    // A reply that does not fit the type or the format is refused and asked for again.
    if (type == "NUMBER") {
      bool ok = false;
      v.trimmed().toDouble(&ok);
      if (!ok && (format.isEmpty() || !numberMatches(v, format))) {
        out(QString("SP2-0425: \"%1\" is not a valid NUMBER").arg(v));
        continue;
      }
      v = v.trimmed();
    }
    if (type == "DATE") {
      const QString model = format.isEmpty() ? dateFormat_ : format;
      if (!dateMatches(v, model)) {
        out(QString("SP2-0685: The date \"%1\" is invalid or format mismatched \"%2\"").arg(v, model));
        continue;
      }
    } else if (!format.isEmpty()) {
      const bool fits = format.startsWith('A', Qt::CaseInsensitive)
                            ? v.size() <= format.mid(1).toInt()
                            : numberMatches(v, format);
      if (!fits) {
        out(QString("SP2-0598: \"%1\" does not match input format \"%2\"").arg(v, format));
        continue;
      }
    }
    define(name, v);
    return;
  }
}

void SqlPlusRunner::variableCommand(const QString& args) {
  const QStringList w = words(args);
  if (w.isEmpty()) {
    QStringList names = binds_.keys();
    std::sort(names.begin(), names.end());
    for (const QString& n : names) {
      out(QString());
      out("variable   " + n);
      const Var& v = binds_[n];
      out("datatype   " + v.type + (v.size ? QString("(%1)").arg(v.size) : QString()));
    }
    return;
  }
  const QString name = up(w[0]);
  if (w.size() == 1) {
    if (!binds_.contains(name)) { out(QString("SP2-0553: Bind variable \"%1\" not declared.").arg(w[0])); return; }
    const Var& v = binds_[name];
    out(QString());
    out("variable   " + name);
    out("datatype   " + v.type + (v.size ? QString("(%1)").arg(v.size) : QString()));
    return;
  }
  const QString type = up(w.mid(1).join(""));
  static const QRegularExpression re("^(NUMBER|VARCHAR2|CHAR|NCHAR|NVARCHAR2|REFCURSOR)(\\((\\d+)(BYTE|CHAR)?\\))?$");
  const auto m = re.match(type);
  if (!m.hasMatch()) {
    out("Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) |");
    out("                    VARCHAR2 (n [CHAR|BYTE]) | NCHAR | NCHAR (n) |");
    out("                    NVARCHAR2 (n) | REFCURSOR ] ]");
    return;
  }
  Var v;
  v.type = m.captured(1) == "NVARCHAR2" ? "VARCHAR2" : m.captured(1) == "NCHAR" ? "CHAR" : m.captured(1);
  v.size = m.captured(3).toInt();
  if (v.type == "CHAR" && v.size == 0) v.size = 1;
  if (v.type == "VARCHAR2" && v.size == 0) v.size = 1;
  binds_[name] = v;
  cursors_.remove(name);
}

void SqlPlusRunner::printCommand(const QString& args) {
  QStringList names = words(args);
  if (names.isEmpty()) { names = binds_.keys(); std::sort(names.begin(), names.end()); }
  for (QString n : names) {
    if (n.startsWith(':')) n = n.mid(1);
    const QString shown = n;
    n = up(n);
    if (!binds_.contains(n)) { out(QString("SP2-0552: Bind variable \"%1\" not declared.").arg(n)); continue; }
    const Var& v = binds_[n];
    if (v.type == "REFCURSOR") {
      printCursor(n, shown);
      continue;
    }
    const bool num = v.type == "NUMBER";
    const int width = num ? qMax(set_->numwidth, int(n.size())) : qMax(1, v.size);
    QString val = v.isNull ? QString() : v.value;
    if (num && !v.isNull) val = set_->numformat.isEmpty() ? plainNumber(val, width)
                                                           : formatNumber(val.toDouble(), set_->numformat, width, numericChars_);
    out(QString());
    if (set_->heading && set_->pagesize > 0) {
      out(fit(n, width, num));
      out(QString(width, set_->underlineChar));
    }
    out(num ? val.rightJustified(width) : val.leftJustified(width));
    out(QString());
  }
}

// A REF CURSOR's rows as a query prints them; the cursor is closed after (printing it again,
// or one never opened, fails as the statement handle is not executed).
void SqlPlusRunner::printCursor(const QString& name, const QString& shown) {
  std::shared_ptr<TOracleQuery> c = cursors_.take(name);
  try {
    // Its rows are read only now; one the call left unopened or closed cannot be printed.
    if (c) c->StartCursor();
  } catch (const EDatabaseError&) {
    c.reset();
  }
  if (!c) {
    out("ERROR:");
    out("ORA-24338: statement handle not executed");
    out(QString());
    out(QString());
    out(QString("SP2-0625: Error printing variable \"%1\"").arg(shown));
    return;
  }
  try {
    printQuery(*c);
  } catch (const EDatabaseError& e) {
    out("ERROR:");
    for (const QString& l : e.Message().split('\n')) out(l);
    out(QString());
    sqlFailed();
  }
}

void SqlPlusRunner::spoolCommand(const QString& args) {
  const QStringList w = words(args);
  if (w.isEmpty()) {
    out(spool_ ? QString("currently spooling to %1").arg(spool_->fileName()) : QString("not spooling currently"));
    return;
  }
  const QString u = up(w[0]);
  if (u == "OFF" || u == "OUT") {
    if (!spool_) out("not spooling currently");
    spool_.reset();
    return;
  }
  QString name = w[0];
  if (QFileInfo(name).suffix().isEmpty()) name += ".lst";
  const bool append = w.size() > 1 && abbrev(w[1], "APPEND", 3);
  spool_.reset();
  auto f = std::make_unique<QFile>(name);
  if (!f->open(append ? (QIODevice::WriteOnly | QIODevice::Append) : QIODevice::WriteOnly)) {
    out(QString("SP2-0606: Cannot create SPOOL file \"%1\"").arg(name));
    osFailed();
    return;
  }
  spool_ = std::move(f);
}

void SqlPlusRunner::whenever(const QString& args) {
  QStringList w = words(args);
  if (w.size() < 2) { out("SP2-0591: Unable to allocate dynamic space needed"), void(); return; }
  const QString which = up(w.takeFirst());
  const QString action = up(w[0]);
  QStringList* target = which == "SQLERROR" ? &set_->sqlError : which == "OSERROR" ? &set_->osError : nullptr;
  if (!target || (action != "EXIT" && action != "CONTINUE")) {
    out(QString("SP2-0734: unknown command beginning \"WHENEVER %1...\" - rest of line ignored.").arg(which.left(1)));
    return;
  }
  if (action == "CONTINUE" && (w.size() == 1 || up(w[1]) == "NONE")) target->clear();
  else *target = w;
}

namespace {
QString onOff(bool v) { return v ? "ON" : "OFF"; }
}

void SqlPlusRunner::setCommand(const QString& args) {
  QStringList w = words(args, true);
  if (w.isEmpty()) { out("SP2-0265: set must be followed by an option"); return; }
  Settings& s = *set_;
  auto boolValue = [&](const QString& v, bool& target, const QString& name) {
    const QString u = up(v);
    if (u == "ON") target = true;
    else if (u == "OFF") target = false;
    else out(QString("SP2-0265: %1 must be set ON or OFF").arg(name.toLower()));
  };
  for (int i = 0; i < w.size(); ++i) {
    const QString opt = up(w[i]);
    const QString val = i + 1 < w.size() ? w[i + 1] : QString();
    const QString uv = up(val);
    const QString uq = up(unquote(val));
    auto num = [&](int& target, int lo, int hi, const QString& name) {
      bool ok = false;
      const int n = val.toInt(&ok);
      if (!ok || n < lo || n > hi) out(QString("SP2-0267: %1 option %2 out of range (%3 through %4)").arg(name).arg(val).arg(lo).arg(hi));
      else target = n;
    };
    ++i;
    if (abbrev(opt, "PAGESIZE", 5)) num(s.pagesize, 0, 50000, "pagesize");
    else if (abbrev(opt, "LINESIZE", 3)) num(s.linesize, 1, 32767, "linesize");
    else if (abbrev(opt, "FEEDBACK", 4)) {
      if (uv == "ON") s.feedback = 1;
      else if (uv == "OFF") s.feedback = 0;
      else num(s.feedback, 0, 50000, "feedback");
    } else if (abbrev(opt, "HEADING", 3)) boolValue(val, s.heading, "heading");
    else if (opt == "ECHO") boolValue(val, s.echo, "echo");
    else if (abbrev(opt, "TERMOUT", 4)) boolValue(val, s.termout, "termout");
    else if (abbrev(opt, "TRIMSPOOL", 5)) boolValue(val, s.trimspool, "trimspool");
    else if (abbrev(opt, "TRIMOUT", 4)) boolValue(val, s.trimout, "trimout");
    else if (abbrev(opt, "TIMING", 4)) boolValue(val, s.timing, "timing");
    else if (abbrev(opt, "NUMWIDTH", 4)) num(s.numwidth, 2, 50, "numwidth");
    else if (abbrev(opt, "NUMFORMAT", 4)) s.numformat = unquote(val);
    else if (opt == "LONG") num(s.longWidth, 1, 2000000000, "long");
    else if (abbrev(opt, "ARRAYSIZE", 5)) num(s.arraysize, 1, 5000, "arraysize");
    else if (abbrev(opt, "NEWPAGE", 4)) { if (uv == "NONE") s.newpage = 0; else num(s.newpage, 0, 999, "newpage"); }
    else if (opt == "COLSEP") s.colsep = unquote(val);
    else if (abbrev(opt, "UNDERLINE", 3)) {
      if (uv == "ON" || uv == "OFF") s.underline = uv == "ON";
      else { s.underline = true; s.underlineChar = unquote(val).isEmpty() ? QChar('-') : unquote(val)[0]; }
    } else if (abbrev(opt, "DOCUMENT", 3)) boolValue(val, s.doc, "document");
    else if (abbrev(opt, "VERIFY", 3)) boolValue(val, s.verify, "verify");
    else if (abbrev(opt, "DEFINE", 3) || opt == "SCAN") {
      if (uv == "ON" || uv == "OFF") { s.define = uv == "ON"; if (s.define && opt != "SCAN") s.defineChar = '&'; }
      else if (!unquote(val).isEmpty()) { s.define = true; s.defineChar = unquote(val)[0]; }
    } else if (abbrev(opt, "CONCAT", 3)) {
      if (uv == "ON" || uv == "OFF") s.concat = uv == "ON";
      else if (!unquote(val).isEmpty()) { s.concat = true; s.concatChar = unquote(val)[0]; }
    } else if (abbrev(opt, "SERVEROUTPUT", 9)) {
      bool on = s.serveroutput;
      boolValue(val, on, "serveroutput");
      while (i + 1 < w.size()) {
        const QString k = up(w[i + 1]);
        if (k == "SIZE" && i + 2 < w.size()) {
          const QString sz = up(w[i + 2]);
          s.serverSize = sz == "UNLIMITED" ? 1000000 : sz.toInt();
          i += 2;
        } else if (abbrev(k, "FORMAT", 3) && i + 2 < w.size()) { s.serverFormat = up(w[i + 2]); i += 2; }
        else if (abbrev(k, "WRAPPED", 3) || abbrev(k, "WORD_WRAPPED", 3) || abbrev(k, "TRUNCATED", 3)) { s.serverFormat = k; ++i; }
        else break;
      }
      s.serveroutput = on;
      if (session_ && session_->Connected()) {
        try {
          TOracleQuery q;
          q.setSession(session_);
          q.setSQL(on ? QString("begin dbms_output.enable(%1); end;").arg(qMax(2000, s.serverSize))
                      : QString("begin dbms_output.disable; end;"));
          q.Execute();
        } catch (const EDatabaseError& e) { out(e.Message()); }
      }
    } else if (abbrev(opt, "SQLBLANKLINES", 5)) boolValue(val, s.sqlblanklines, "sqlblanklines");
    else if (abbrev(opt, "AUTOCOMMIT", 4)) {
      bool on = false;
      boolValue(val, on, "autocommit");
      if (session_) session_->setAutoCommit(on);
    } else if (abbrev(opt, "HEADSEP", 5)) {
      if (uv == "ON") s.headsep = '|';
      else if (uv == "OFF") s.headsep = QChar();
      else if (!unquote(val).isEmpty()) s.headsep = unquote(val)[0];
    } else if (opt == "NULL") s.nullText = unquote(val);
    else if (abbrev(opt, "AUTOPRINT", 5)) boolValue(val, s.autoprint, "autoprint");
    else if (abbrev(opt, "WRAP", 3)) boolValue(val, s.wrap, "wrap");
    else if (opt == "TAB") boolValue(val, s.tab, "tab");
    else if (abbrev(opt, "SQLPROMPT", 4) || abbrev(opt, "ESCAPE", 3) || abbrev(opt, "PAUSE", 3) ||
               abbrev(opt, "SHOWMODE", 4) || abbrev(opt, "FLUSH", 3) || abbrev(opt, "SPACE", 3) ||
               abbrev(opt, "EMBEDDED", 3) || abbrev(opt, "LONGCHUNKSIZE", 5) ||
               abbrev(opt, "SQLTERMINATOR", 7) || abbrev(opt, "SQLCASE", 4) || abbrev(opt, "TIME", 2)) {
      // Known settings without an effect on a headless run.
    } else {
      out(QString("SP2-0158: unknown SET option \"%1\"").arg(w[i - 1]));
      return;
    }
  }
}

void SqlPlusRunner::showCommand(const QString& args) {
  const Settings& s = *set_;
  const QString u = up(args.trimmed());
  auto show = [&](const QString& opt) {
    if (opt == "USER") { out(QString("USER is \"%1\"").arg(session_ && session_->Connected() ? up(session_->LogonUsername()) : QString())); return true; }
    if (abbrev(opt, "PAGESIZE", 5)) { out(QString("pagesize %1").arg(s.pagesize)); return true; }
    if (abbrev(opt, "LINESIZE", 3)) { out(QString("linesize %1").arg(s.linesize)); return true; }
    if (abbrev(opt, "FEEDBACK", 4)) {
      out(s.feedback ? QString("FEEDBACK ON for %1 or more rows").arg(s.feedback) : QString("feedback OFF")); return true;
    }
    if (abbrev(opt, "HEADING", 3)) { out("heading " + onOff(s.heading)); return true; }
    if (opt == "ECHO") { out("echo " + onOff(s.echo)); return true; }
    if (abbrev(opt, "TERMOUT", 4)) { out("termout " + onOff(s.termout)); return true; }
    if (abbrev(opt, "TRIMSPOOL", 5)) { out("trimspool " + onOff(s.trimspool)); return true; }
    if (abbrev(opt, "TRIMOUT", 4)) { out("trimout " + onOff(s.trimout)); return true; }
    if (abbrev(opt, "TIMING", 4)) { out("timing " + onOff(s.timing)); return true; }
    if (abbrev(opt, "NUMWIDTH", 4)) { out(QString("numwidth %1").arg(s.numwidth)); return true; }
    if (abbrev(opt, "NUMFORMAT", 4)) { out(s.numformat.isEmpty() ? "numformat \"\"" : "numformat \"" + s.numformat + "\""); return true; }
    if (opt == "LONG") { out(QString("long %1").arg(s.longWidth)); return true; }
    if (abbrev(opt, "ARRAYSIZE", 5)) { out(QString("arraysize %1").arg(s.arraysize)); return true; }
    if (abbrev(opt, "NEWPAGE", 4)) { out(QString("newpage %1").arg(s.newpage)); return true; }
    if (opt == "COLSEP") { out("colsep \"" + s.colsep + "\""); return true; }
    if (abbrev(opt, "UNDERLINE", 3)) { out(s.underline ? QString("underline \"%1\" (hex %2)").arg(s.underlineChar).arg(s.underlineChar.unicode(), 0, 16) : QString("underline OFF")); return true; }
    if (abbrev(opt, "VERIFY", 3)) { out("verify " + onOff(s.verify)); return true; }
    if (abbrev(opt, "DEFINE", 3)) { out(s.define ? QString("define \"%1\" (hex %2)").arg(s.defineChar).arg(s.defineChar.unicode(), 0, 16) : QString("define OFF")); return true; }
    if (abbrev(opt, "CONCAT", 3)) { out(s.concat ? QString("concat \"%1\" (hex %2)").arg(s.concatChar).arg(s.concatChar.unicode(), 0, 16) : QString("concat OFF")); return true; }
    if (abbrev(opt, "SERVEROUTPUT", 9)) {
      out(s.serveroutput ? QString("serveroutput ON SIZE %1 FORMAT %2").arg(s.serverSize).arg(s.serverFormat) : QString("serveroutput OFF"));
      return true;
    }
    if (abbrev(opt, "DOCUMENT", 3)) { out("document " + onOff(s.doc)); return true; }
    if (opt == "NULL") { out("null \"" + s.nullText + "\""); return true; }
    if (abbrev(opt, "AUTOPRINT", 5)) { out("autoprint " + onOff(s.autoprint)); return true; }
    if (abbrev(opt, "WRAP", 3)) { out(s.wrap ? "wrap : lines will be wrapped" : "wrap : lines will be truncated"); return true; }
    if (opt == "TAB") { out("tab " + onOff(s.tab)); return true; }
    if (abbrev(opt, "HEADSEP", 5)) {
      out(s.headsep.isNull() ? QString("headsep OFF") : QString("headsep \"%1\" (hex %2)").arg(s.headsep).arg(s.headsep.unicode(), 0, 16));
      return true;
    }
    if (abbrev(opt, "SPOOL", 3)) { out(spool_ ? "spool ON" : "spool OFF"); return true; }
    if (abbrev(opt, "TTITLE", 3)) { out(QString("ttitle %1 and is the following %2 characters:").arg(onOff(s.ttitleOn)).arg(s.ttitle.size())); out(s.ttitle); return true; }
    if (abbrev(opt, "BTITLE", 3)) { out(QString("btitle %1 and is the following %2 characters:").arg(onOff(s.btitleOn)).arg(s.btitle.size())); out(s.btitle); return true; }
    if (opt == "SQLCODE") { out("sqlcode 0"); return true; }
    return false;
  };
  if (u.startsWith("ERR")) { showErrors(args.trimmed().mid(args.trimmed().indexOf(QRegularExpression("\\s|$")))); return; }
  if (u == "ALL") {
    for (const char* o : {"ARRAYSIZE", "AUTOPRINT", "BTITLE", "COLSEP", "CONCAT", "DEFINE", "DOCUMENT", "ECHO", "FEEDBACK",
                          "HEADING", "HEADSEP", "LINESIZE", "LONG", "NEWPAGE", "NULL", "NUMFORMAT", "NUMWIDTH", "PAGESIZE",
                          "SERVEROUTPUT", "SPOOL", "TAB", "TERMOUT", "TIMING", "TRIMOUT", "TRIMSPOOL", "TTITLE",
                          "UNDERLINE", "USER", "VERIFY", "WRAP"})
      show(o);
    return;
  }
  const QString first = u.section(QRegularExpression("\\s+"), 0, 0);
  if (abbrev(first, "PARAMETERS", 4)) {
    showParameters(args.trimmed().section(QRegularExpression("\\s+"), 1).trimmed());
    return;
  }
  if (u == "SGA") {
    showSga();
    return;
  }
  if (!show(u)) out(QString("SP2-0158: unknown SHOW option \"%1\"").arg(args.trimmed()));
}

void SqlPlusRunner::showParameters(const QString& name) {
  if (!session_ || !session_->Connected()) {
    out("SP2-0640: Not connected");
    return;
  }
  // The line client's own statement and column layout; a user's COLUMN settings of these
  // names win, as they do there.
  const QString nameCol = "NAME_COL_PLUS_SHOW_PARAM", valueCol = "VALUE_COL_PLUS_SHOW_PARAM";
  QStringList added;
  for (const auto& [col, format, heading] : {std::tuple{nameCol, "A36", "NAME"}, std::tuple{valueCol, "A30", "VALUE"}}) {
    if (columns_.contains(col)) continue;
    auto* c = new Column;
    c->format = QString::fromLatin1(format);
    c->heading = QString::fromLatin1(heading);
    c->headingSet = true;
    columns_.insert(col, c);
    added << col;
  }
  const int feedback = set_->feedback;
  set_->feedback = 0;
  TOracleQuery q;
  q.setSession(session_);
  q.ReadBuffer = qMax(1, set_->arraysize);
  q.setSQL("SELECT NAME NAME_COL_PLUS_SHOW_PARAM, DECODE(TYPE, 1, 'boolean', 2, 'string', 3, 'integer', "
           "4, 'file', 'unknown') TYPE, VALUE VALUE_COL_PLUS_SHOW_PARAM FROM V$PARAMETER "
           "WHERE UPPER(NAME) LIKE UPPER(:NMBIND_SHOW_OBJ) ORDER BY NAME_COL_PLUS_SHOW_PARAM, ROWNUM");
  q.DeclareVariable("NMBIND_SHOW_OBJ", otString);
  q.SetVariable("NMBIND_SHOW_OBJ", "%" + name + "%");
  try {
    q.Execute();
    printQuery(q);
  } catch (const EDatabaseError& e) {
    out("ERROR:");
    out(e.Message());
    out("");
  }
  set_->feedback = feedback;
  for (const QString& col : added) delete columns_.take(col);
}

void SqlPlusRunner::showSga() {
  if (!session_ || !session_->Connected()) {
    out("SP2-0640: Not connected");
    return;
  }
  TOracleQuery q;
  q.setSession(session_);
  q.setSQL("SELECT NAME, VALUE FROM V$SGA");
  QList<QPair<QString, qint64>> rows;
  qint64 total = 0;
  try {
    q.Execute();
    for (; !q.Eof(); q.Next()) {
      rows.append({q.FieldAsString(0), q.FieldAsString(1).toLongLong()});
      total += rows.last().second;
    }
  } catch (const EDatabaseError& e) {
    out("ERROR:");
    out(e.Message());
    out("");
    return;
  }
  out("");
  auto line = [&](const QString& label, qint64 bytes) {
    out(QString("%1%2 bytes").arg(label, -24).arg(bytes, 11));
  };
  line("Total System Global Area", total);
  for (const auto& [label, bytes] : rows) line(label, bytes);
}

void SqlPlusRunner::showErrors(const QString& argsText) {
  if (!session_ || !session_->Connected()) { out("SP2-0640: Not connected"); return; }
  QStringList w = words(argsText.trimmed());
  QString type, name;
  if (w.size() >= 2) {
    type = up(w.mid(0, w.size() - 1).join(' '));
    name = w.last();
  } else if (w.size() == 1) {
    name = w[0];
  }
  try {
    TOracleQuery q;
    q.setSession(session_);
    if (name.isEmpty()) {
      // The object last compiled in this session: the newest with errors of the user's.
      q.setSQL("select type, name from user_errors order by sequence desc");
      q.Execute();
      if (q.Eof()) { out("No errors."); return; }
      type = q.FieldAsString(0);
      name = q.FieldAsString(1);
      q.Close();
    }
    QString owner;
    if (name.contains('.')) { owner = up(name.section('.', 0, 0)); name = name.section('.', 1); }
    q.setSQL("select line, position, text from all_errors where owner = nvl(:o, user) and name = :n"
             + QString(type.isEmpty() ? "" : " and type = :t") + " order by sequence");
    q.DeclareVariable("o", otString);
    q.DeclareVariable("n", otString);
    if (!owner.isEmpty()) q.SetVariable("o", owner);
    q.SetVariable("n", up(name));
    if (!type.isEmpty()) { q.DeclareVariable("t", otString); q.SetVariable("t", type); }
    q.Execute();
    if (q.Eof()) { out("No errors."); return; }
    out(QString("Errors for %1 %2:").arg(type.isEmpty() ? QString("OBJECT") : type, up(name)));
    out(QString());
    out("LINE/COL ERROR");
    out("-------- " + QString(65, '-'));
    for (; !q.Eof(); q.Next()) {
      const QString lc = q.FieldAsString(0) + "/" + q.FieldAsString(1);
      QString text = q.FieldAsString(2);
      QString first = lc.leftJustified(8) + " ";
      bool firstLine = true;
      for (QString part : text.split('\n')) {
        do {
          out((firstLine ? first : QString(9, ' ')) + part.left(65));
          part = part.mid(65);
          firstLine = false;
        } while (!part.isEmpty());
      }
    }
  } catch (const EDatabaseError& e) {
    out(e.Message());
  }
}

namespace {

struct UnitTarget {
  QString owner, name, type;
};

// What OWNER.NAME is to the user (OWNER empty: the user's own), synonyms followed.
std::optional<UnitTarget> resolveObject(TOracleSession* session, QString owner, QString name, bool publicToo) {
  TOracleQuery q;
  q.setSession(session);
  for (int depth = 0; depth < 10; ++depth) {
    q.setSQL("select owner, object_type from all_objects where owner = nvl(:o, user) and object_name = :n "
             "and object_type <> 'PACKAGE BODY'");
    q.DeclareVariable("o", otString);
    q.DeclareVariable("n", otString);
    q.SetVariable("o", owner);
    q.SetVariable("n", name);
    q.Execute();
    QString type, realOwner;
    if (!q.Eof()) {
      realOwner = q.FieldAsString(0);
      type = q.FieldAsString(1);
    }
    q.Close();
    if (type.isEmpty() && owner.isEmpty() && publicToo) {
      realOwner = "PUBLIC";
      type = "SYNONYM";
    }
    if (type.isEmpty()) return std::nullopt;
    if (type != "SYNONYM") return UnitTarget{realOwner, name, type};
    q.setSQL("select table_owner, table_name, db_link from all_synonyms where owner = :o and synonym_name = :n");
    q.DeclareVariable("o", otString);
    q.DeclareVariable("n", otString);
    q.SetVariable("o", realOwner);
    q.SetVariable("n", name);
    q.Execute();
    if (q.Eof() || !q.FieldIsNull(2)) return std::nullopt;
    owner = q.FieldAsString(0);
    name = q.FieldAsString(1);
    q.Close();
    publicToo = false;
  }
  return std::nullopt;
}

struct ArgLine {
  QString object, overload, name, type, inOut, dataType;
  int position = 0, level = 0;
  bool hasDefault = false;
};

// How the line client names an argument's type.
QString argumentType(const QString& dataType, const QString& length, const QString& precision, const QString& scale) {
  if (dataType == "PL/SQL BOOLEAN") return "BOOLEAN";
  if (dataType == "PL/SQL RECORD") return "RECORD";
  if (dataType == "PL/SQL TABLE") return "TABLE";
  if (dataType == "NUMBER" && !precision.isEmpty())
    return scale.isEmpty() || scale == "0" ? QString("NUMBER(%1)").arg(precision)
                                           : QString("NUMBER(%1,%2)").arg(precision, scale);
  if (dataType == "FLOAT" && !precision.isEmpty()) return QString("FLOAT(%1)").arg(precision);
  static const QStringList sized = {"VARCHAR2", "CHAR", "RAW", "NCHAR", "NVARCHAR2"};
  if (sized.contains(dataType) && !length.isEmpty()) return QString("%1(%2)").arg(dataType, length);
  return dataType;
}

}  // namespace

bool SqlPlusRunner::describeUnit(const QString& text) {
  QString first = up(text.section('.', 0, 0)), second = up(text.section('.', 1));
  std::optional<UnitTarget> target;
  QString member;
  if (second.isEmpty()) {
    target = resolveObject(session_, QString(), first, true);
  } else {
    target = resolveObject(session_, first, second, false);
    if (!target) {
      // PACKAGE.SUBPROGRAM
      target = resolveObject(session_, QString(), first, true);
      if (!target || target->type != "PACKAGE") return false;
      member = second;
    }
  }
  if (!target || (target->type != "PROCEDURE" && target->type != "FUNCTION" && target->type != "PACKAGE"))
    return false;
  const bool package = target->type == "PACKAGE";
  TOracleQuery q;
  q.setSession(session_);
  q.setSQL(QString("select object_name, overload, argument_name, position, data_level, data_type, in_out, "
                   "data_length, data_precision, data_scale, default_length from all_arguments "
                   "where owner = :o and ") +
           (package ? "package_name = :n" + QString(member.isEmpty() ? "" : " and object_name = :m")
                    : "object_name = :n and package_name is null") +
           " order by object_name, to_number(overload), sequence");
  q.DeclareVariable("o", otString);
  q.DeclareVariable("n", otString);
  q.SetVariable("o", target->owner);
  q.SetVariable("n", target->name);
  if (!member.isEmpty()) { q.DeclareVariable("m", otString); q.SetVariable("m", member); }
  q.Execute();
  QVector<ArgLine> rows;
  for (; !q.Eof(); q.Next()) {
    ArgLine a;
    a.object = q.FieldAsString(0);
    a.overload = q.FieldAsString(1);
    a.name = q.FieldAsString(2);
    a.position = q.FieldAsString(3).toInt();
    a.level = q.FieldAsString(4).toInt();
    a.dataType = q.FieldAsString(5);
    a.type = argumentType(a.dataType, q.FieldAsString(7), q.FieldAsString(8), q.FieldAsString(9));
    a.inOut = q.FieldAsString(6);
    a.hasDefault = !q.FieldIsNull(10);
    rows.push_back(a);
  }
  q.Close();
  if (rows.isEmpty()) {
    if (!member.isEmpty()) return false;
    // A unit that does not compile has nothing to describe.
    out("ERROR:");
    out("ORA-24372: invalid object for describe");
    out(QString());
    return true;
  }
  // A table's element reads as part of the table's type.
  for (int i = 0; i + 1 < rows.size(); ++i)
    if (rows[i].dataType == "PL/SQL TABLE" && rows[i + 1].level == rows[i].level + 1 && rows[i + 1].name.isEmpty())
      rows[i].type = "TABLE OF " + rows[i + 1].type;
  const QString heading = QString(" %1 %2 %3 %4").arg(QString("Argument Name").leftJustified(30),
                                                       QString("Type").leftJustified(23), "In/Out", "Default?");
  const QString rule = QString(" %1 %2 %3 %4").arg(QString(30, '-'), QString(23, '-'), QString(6, '-'), QString(8, '-'));
  for (int i = 0; i < rows.size();) {
    int end = i;
    while (end < rows.size() && rows[end].object == rows[i].object && rows[end].overload == rows[i].overload) ++end;
    const bool function = rows[i].position == 0 && rows[i].level == 0;
    // A single unit keeps the name as it was asked for; a package's subprograms their own.
    const QString shown = package && member.isEmpty() ? rows[i].object : text;
    out(function ? QString("FUNCTION %1 RETURNS %2").arg(shown, rows[i].type) : "PROCEDURE " + shown);
    bool headed = false;
    bool inReturn = function;
    for (int k = i + (function ? 1 : 0); k < end; ++k) {
      const ArgLine& a = rows[k];
      if (a.level == 0) inReturn = false;
      if (inReturn) continue;  // the parts of a composite return value
      if (a.level == 0 && a.name.isEmpty() && a.dataType.isEmpty()) continue;  // no arguments
      if (a.level > 0 && a.name.isEmpty() && k > 0 && rows[k - 1].dataType == "PL/SQL TABLE") continue;
      if (!headed) { out(heading); out(rule); headed = true; }
      QString line = QString(" %1 %2 %3 %4").arg((QString(2 * a.level, ' ') + a.name).leftJustified(30),
                                                  a.type.leftJustified(23), a.inOut.leftJustified(6),
                                                  a.hasDefault ? "DEFAULT" : "");
      while (line.endsWith(' ')) line.chop(1);
      out(line);
    }
    i = end;
  }
  return true;
}

void SqlPlusRunner::describe(const QString& args) {
  if (!session_ || !session_->Connected()) { out("SP2-0640: Not connected"); return; }
  const QString name = args.trimmed();
  static const QRegularExpression ok("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)?(@[A-Za-z0-9_.]+)?$");
  if (!ok.match(name).hasMatch()) { out("Usage: DESCRIBE [schema.]object[@db_link]"); return; }
  try {
    if (!name.contains('@') && describeUnit(name)) return;
  } catch (const EDatabaseError&) {
    // Without the dictionary views it is described as a table or view below.
  }
  TOracleQuery q;
  q.setSession(session_);
  q.setSQL("select * from " + name);
  try {
    q.Describe();
  } catch (const EDatabaseError&) {
    out("ERROR:");
    out(QString("ORA-04043: object %1 does not exist").arg(name));
    out(QString());
    return;
  }
  out(QString(" %1 %2 %3").arg(QString("Name").leftJustified(41), QString("Null?").leftJustified(8), "Type"));
  out(QString(" %1 %2 %3").arg(QString(41, '-'), QString(8, '-'), QString(28, '-')));
  for (int i = 0; i < q.FieldCount(); ++i) {
    const TOracleColumn& c = q.Column(i);
    QString type;
    switch (c.oracleType) {
      case 2:
        if (c.precision == 0 && (c.scale == 0 || c.scale == -127)) type = "NUMBER";
        else if (c.scale == 0) type = QString("NUMBER(%1)").arg(c.precision);
        else type = QString("NUMBER(%1,%2)").arg(c.precision).arg(c.scale);
        break;
      case 1: type = QString(c.national ? "NVARCHAR2(%1)" : "VARCHAR2(%1)").arg(c.size); break;
      case 96: type = QString(c.national ? "NCHAR(%1)" : "CHAR(%1)").arg(c.size); break;
      case 12: type = "DATE"; break;
      case 8: type = "LONG"; break;
      case 23: type = QString("RAW(%1)").arg(c.size); break;
      case 24: type = "LONG RAW"; break;
      case 11: case 104: type = "ROWID"; break;
      case 112: type = c.national ? "NCLOB" : "CLOB"; break;
      case 113: type = "BLOB"; break;
      case 114: type = "BINARY FILE LOB"; break;
      default: type = c.isNumber() ? "NUMBER" : QString("VARCHAR2(%1)").arg(c.size);
    }
    out(QString(" %1 %2 %3").arg(up(c.name).leftJustified(41), QString(c.nullable ? "" : "NOT NULL").leftJustified(8), type));
  }
}

void SqlPlusRunner::columnCommand(const QString& args) {
  QStringList w = words(args, true);
  if (w.isEmpty()) return;
  const QString name = up(unquote(w.takeFirst()));
  if (w.isEmpty()) {
    const Column* c = columns_.value(name, nullptr);
    if (!c) { out(QString("SP2-0046: COLUMN '%1' not defined").arg(name.toLower())); return; }
    out(QString("COLUMN   %1 ON").arg(name));
    if (c->headingSet) out("HEADING  '" + c->heading + "'");
    if (!c->format.isEmpty()) out("FORMAT   " + c->format);
    return;
  }
  Column*& c = columns_[name];
  if (!c) c = new Column;
  for (int i = 0; i < w.size(); ++i) {
    const QString u = up(w[i]);
    const QString next = i + 1 < w.size() ? w[i + 1] : QString();
    if (abbrev(u, "FORMAT", 3)) { c->format = up(unquote(next)); ++i; }
    else if (abbrev(u, "HEADING", 3)) { c->heading = unquote(next); c->headingSet = true; ++i; }
    else if (abbrev(u, "NEW_VALUE", 5)) { c->newValue = next; ++i; }
    else if (abbrev(u, "NOPRINT", 5)) c->noprint = true;
    else if (abbrev(u, "PRINT", 3)) c->noprint = false;
    else if (abbrev(u, "NULL", 3)) { c->nullText = unquote(next); ++i; }
    else if (abbrev(u, "JUSTIFY", 3)) { c->justify = up(next).isEmpty() ? QChar() : up(next)[0]; ++i; }
    else if (abbrev(u, "TRUNCATED", 3)) { c->truncated = true; c->wordWrapped = false; }
    else if (abbrev(u, "WORD_WRAPPED", 3)) { c->truncated = false; c->wordWrapped = true; }
    else if (abbrev(u, "WRAPPED", 3)) { c->truncated = false; c->wordWrapped = false; }
    else if (abbrev(u, "CLEAR", 3)) { delete c; columns_.remove(name); return; }
    else if (u == "ON" || u == "OFF" || abbrev(u, "OLD_VALUE", 5) || abbrev(u, "ALIAS", 3) || abbrev(u, "LIKE", 3)) {
      if (u != "ON" && u != "OFF") ++i;
    } else {
      out(QString("SP2-0158: unknown COLUMN option \"%1\"").arg(w[i]));
      return;
    }
  }
}

void SqlPlusRunner::titleCommand(bool top, const QString& args) {
  const QString u = up(args.trimmed());
  QString& title = top ? set_->ttitle : set_->btitle;
  bool& on = top ? set_->ttitleOn : set_->btitleOn;
  if (u.isEmpty()) {
    out(QString("%1 %2 and is the following %3 characters:").arg(top ? "ttitle" : "btitle", onOff(on)).arg(title.size()));
    out(title);
    return;
  }
  if (u == "OFF") { on = false; return; }
  if (u == "ON") { on = !title.isEmpty(); return; }
  title = args.trimmed();
  on = true;
}

void SqlPlusRunner::reportTitleCommand(bool header, const QString& args) {
  QString text = args.trimmed();
  const QString u = up(text);
  QString& title = header ? set_->repheader : set_->repfooter;
  bool& on = header ? set_->repheaderOn : set_->repfooterOn;
  if (u.isEmpty()) {
    out(QString("%1 %2 and is the following %3 characters:").arg(header ? "repheader" : "repfooter", onOff(on)).arg(title.size()));
    out(title);
    return;
  }
  if (u == "OFF") { on = false; return; }
  if (u == "ON") { on = !title.isEmpty(); return; }
  if (u.startsWith("PAGE ")) text = text.mid(5).trimmed();  // a page of its own: not kept apart here
  title = text;
  on = true;
}

void SqlPlusRunner::breakCommand(const QString& args) {
  const QStringList w = words(args);
  if (w.isEmpty()) {
    if (set_->breaks.isEmpty()) out("SP2-0045: * no break(s) defined");
    for (const auto& b : set_->breaks)
      out(QString("break on %1 %2").arg(b.col.toLower(), b.page ? QString("page") : QString("skip %1").arg(b.skip)));
    return;
  }
  set_->breaks.clear();
  for (int i = 0; i < w.size(); ++i) {
    if (up(w[i]) != "ON" || i + 1 >= w.size()) continue;
    Settings::Break b;
    b.col = up(w[++i]);
    while (i + 1 < w.size() && up(w[i + 1]) != "ON") {
      const QString o = up(w[++i]);
      if (o == "SKIP" && i + 1 < w.size()) {
        if (up(w[i + 1]) == "PAGE") { b.page = true; ++i; }
        else b.skip = w[++i].toInt();
      } else if (o == "PAGE") b.page = true;
      else if (abbrev(o, "DUPLICATES", 3)) b.dup = true;
      else if (abbrev(o, "NODUPLICATES", 5)) b.dup = false;
    }
    set_->breaks << b;
  }
}

void SqlPlusRunner::computeCommand(const QString& args) {
  const QStringList w = words(args);
  if (w.isEmpty()) {
    for (const auto& c : set_->computes)
      out(QString("COMPUTE %1 OF %2 ON %3").arg(c.funcs.join(' ').toLower(), c.cols.join(' '), c.on));
    return;
  }
  Settings::Compute c;
  int i = 0;
  for (; i < w.size() && up(w[i]) != "OF"; ++i) {
    QString f = up(w[i]);
    if (abbrev(f, "LABEL", 3) && !c.funcs.isEmpty() && i + 1 < w.size()) {
      c.labels.last() = w[++i];
      continue;
    }
    if (abbrev(f, "AVG", 3)) f = "AVG";
    else if (abbrev(f, "COUNT", 3)) f = "COUNT";
    else if (abbrev(f, "MINIMUM", 3)) f = "MIN";
    else if (abbrev(f, "MAXIMUM", 3)) f = "MAX";
    else if (abbrev(f, "NUMBER", 3)) f = "NUMBER";
    else if (f == "SUM") f = "SUM";
    else { out(QString("SP2-0158: unknown COMPUTE option \"%1\"").arg(w[i])); return; }
    c.funcs << f;
    c.labels << QString();
  }
  for (++i; i < w.size() && up(w[i]) != "ON"; ++i) c.cols << up(w[i]);
  if (i + 1 < w.size()) c.on = up(w[i + 1]);
  if (c.funcs.isEmpty() || c.cols.isEmpty() || c.on.isEmpty()) { out("SP2-0084: COMPUTE ON keyword specified already"); return; }
  for (int k = 0; k < set_->computes.size(); ++k)
    if (set_->computes[k].on == c.on) { set_->computes.remove(k); break; }
  set_->computes << c;
}
