#include "OracleScript.h"

#include "BusyCursor.h"
#include "OracleError.h"
#include "OracleQuery.h"
#include "OracleSession.h"

#include <controls/Dialogs.h>
#include <text/HidePasswords.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

QString rtrim(const QString& s) {
  int n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

bool wordChar(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '#' || c == '$' || c == '.' || c == '@' ||
         c == '"' || c.unicode() >= 128;
}

bool nameChar(QChar c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#' || c == '$' || c.unicode() >= 128;
}

bool isSqlStart(const QStringList& w) {
  static const QSet<QString> first = {
      "ALTER", "ANALYZE", "AUDIT", "COMMIT", "COMMENT", "CREATE", "DELETE", "DROP", "GRANT",
      "INSERT", "LOCK", "RENAME", "SAVEPOINT", "SELECT", "ROLLBACK", "TRUNCATE", "NOAUDIT",
      "REVOKE", "UPDATE", "BEGIN", "DECLARE", "EXPLAIN", "ASSOCIATE", "DISASSOCIATE", "CALL"};
  if (w.isEmpty()) return false;
  if (first.contains(w[0])) return true;
  if (w[0] == "SET" && w.size() > 1)
    return w[1] == "ROLE" || w[1] == "TRANSACTION" || w[1] == "CONSTRAINT" || w[1] == "CONSTRAINTS";
  return false;
}

bool isPlsqlUnit(const QStringList& w) {
  if (w.isEmpty()) return false;
  if (w[0] == "BEGIN" || w[0] == "DECLARE") return true;
  if (w[0] != "CREATE") return false;
  int i = 1;
  if (w.size() > 2 && w[1] == "OR" && w[2] == "REPLACE") i = 3;
  if (i >= w.size()) return false;
  const QString k = w[i];
  if (k == "FUNCTION" || k == "PROCEDURE" || k == "PACKAGE" || k == "TRIGGER") return true;
  return k == "TYPE" && i + 1 < w.size() && w[i + 1] == "BODY";
}

QString unquote(const QString& v) {
  if (v.size() >= 3 && (v[0] == '\'' || v[0] == '"') && v.back() == v[0]) return v.mid(1, v.size() - 2);
  return v;
}

bool matchesCommand(const QString& word, const QString& full, int required) {
  return word.size() >= required && full.startsWith(word);
}

QStringList textLines(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  return t.split('\n');
}

}  // namespace

TOracleScript::TOracleScript(QObject* parent) : QObject(parent), query_(new TOracleQuery) {}
TOracleScript::~TOracleScript() = default;

void TOracleScript::setLines(const QStringList& lines) {
  lines_ = lines;
  split_ = Split(lines_);
  commands_ = split_;
}

void TOracleScript::setText(const QString& text) { setLines(textLines(text)); }

// ---- substitution variables ----

void TOracleScript::Define(const QString& name, const QString& value) {
  const QString n = name.trimmed().toUpper();
  for (auto& v : vars_)
    if (v.first == n) {
      v.second = value;
      return;
    }
  vars_.append({n, value});
}

void TOracleScript::Undefine(const QString& name) { Define(name, QString()); }

bool TOracleScript::IsDefined(const QString& name) const {
  const QString n = name.trimmed().toUpper();
  for (const auto& v : vars_)
    if (v.first == n) return true;
  return false;
}

QString TOracleScript::Value(const QString& name) const {
  const QString n = name.trimmed().toUpper();
  for (const auto& v : vars_)
    if (v.first == n) return v.second;
  return QString();
}

QStringList TOracleScript::Variables() const {
  QStringList out;
  for (const auto& v : vars_) out << v.first + "=" + v.second;
  return out;
}

// ---- splitting ----

QString TOracleScript::CommentFree(const QString& text) {
  // Copied in runs between comments (quoted text is kept as it stands).
  QString out;
  int from = 0;
  bool cut = false;
  const int n = text.size();
  for (int i = 0; i < n;) {
    const QChar c = text[i];
    if (c == '\'') {
      const int end = text.indexOf('\'', i + 1);
      i = end < 0 ? n : end + 1;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      out += QStringView(text).mid(from, i - from);
      const int end = text.indexOf('\n', i);
      i = from = end < 0 ? n : end;
      cut = true;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      out += QStringView(text).mid(from, i - from);
      const int end = text.indexOf("*/", i + 2);
      i = from = end < 0 ? n : end + 2;
      cut = true;
    } else {
      ++i;
    }
  }
  if (!cut) return text.trimmed();
  out += QStringView(text).mid(from);
  return out.trimmed();
}

QStringList TOracleScript::Words(const QString& text, int max) {
  const QString t = CommentFree(text);
  QStringList words;
  for (int i = 0; i < t.size();) {
    if (!wordChar(t[i])) {
      ++i;
      continue;
    }
    int j = i;
    while (j < t.size() && wordChar(t[j])) ++j;
    words << t.mid(i, j - i).toUpper();
    if (max > 0 && words.size() >= max) break;
    i = j;
  }
  return words;
}

QVector<TOracleCommand> TOracleScript::Split(const QStringList& lines) {
  // What tells a command's kind is in its first five words.
  constexpr int kLeadWords = 6;
  QVector<TOracleCommand> out;
  QString text;
  QString term = ";";
  QStringList words;
  bool sql = false;
  int first = 0;
  auto store = [&] {
    QString t = text.trimmed();
    TOracleCommand c;
    c.line = first;
    c.kind = sql ? (term == "/" ? ckPLSQL : ckSQL) : ckLineCommand;
    if (c.kind != ckLineCommand && t.endsWith('/')) t = rtrim(t.left(t.size() - 1));
    if (c.kind == ckSQL && t.endsWith(';')) t = rtrim(t.left(t.size() - 1));
    t = rtrim(t);
    if (!t.isEmpty()) {
      c.text = t;
      out.append(c);
    }
    text.clear();
    term = ";";
    words.clear();
    sql = false;
  };
  bool continued = false;
  for (int n = 0; n < lines.size(); ++n) {
    QString line = rtrim(lines[n]);
    if (line.startsWith('/') && CommentFree(line) == "/") line = "/";
    if (continued) {
      // The hyphen that ended the previous line of a command continues it on this one.
      continued = false;
    } else {
      if (!text.isEmpty()) text += "\r\n";
      else first = n;
    }
    text += line;
    if (!sql && !text.isEmpty() && words.size() < 4 && line.endsWith('-') && !line.endsWith("--") &&
        n + 1 < lines.size() && !isSqlStart(Words(text, kLeadWords))) {
      text.chop(1);
      continued = true;
      continue;
    }
    if (words.size() < 4) {
      words = Words(text, kLeadWords);
      sql = isSqlStart(words);
    }
    if (sql && term == ";" && isPlsqlUnit(words)) term = "/";
    if (!CommentFree(text).isEmpty() &&
        (line == "/" || (term == ";" && text.endsWith(';')) || !sql))
      store();
  }
  if (!text.trimmed().isEmpty()) store();
  return out;
}

// ---- substitution ----

QString TOracleScript::Substitute(const QString& text, bool& cancelled) {
  cancelled = false;
  if (!text.contains('&')) return text;
  QString out;
  QSet<QString> done;
  bool quote = false;
  for (int i = 0; i < text.size();) {
    const QChar c = text[i];
    if (!quote && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      const int end = text.indexOf('\n', i);
      const int stop = end < 0 ? text.size() : end;
      out += text.mid(i, stop - i);
      i = stop;
      continue;
    }
    if (!quote && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const int end = text.indexOf("*/", i + 2);
      const int stop = end < 0 ? text.size() : end + 2;
      out += text.mid(i, stop - i);
      i = stop;
      continue;
    }
    if (c == '\'') quote = !quote;
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      i += 2;
      continue;
    }
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < text.size() && nameChar(text[j])) ++j;
    const QString name = text.mid(i + 1, j - i - 1);
    const QString key = name.toUpper();
    if (name.isEmpty() || done.contains(key)) {
      out += text.mid(i, j - i);
      i = j;
      continue;
    }
    done.insert(key);
    QString value;
    if (IsDefined(key)) {
      value = Value(key);
    } else if (!qm::Dialogs::inputText(DialogParent, "Substitution variable",
                                       "Enter value for " + name + ":", value, false)) {
      cancelled = true;
      return text;
    }
    out += value;
    i = j;
    if (i < text.size() && text[i] == '.') ++i;
  }
  return out;
}

// ---- output ----

QString TOracleScript::DashLine() { return QString(68, '-'); }

QString TOracleScript::ErrorPositionText(const TOracleCommand& cmd) {
  if (cmd.errorLine <= 0) return QString();
  const QStringList lines = textLines(cmd.sentText);
  const QString line = lines.value(cmd.errorLine - 1);
  return "Error Position: " + line.mid(qMax(0, cmd.errorPosition - 2), 10);
}

QString TOracleScript::FeedbackText(int code, int rows, bool compilationErrors) {
  static const QHash<int, QString> texts = {
      {1, "Table created"}, {2, "Role set"}, {6, "Role dropped"}, {7, "View dropped"},
      {8, "Table dropped"}, {10, "View created"}, {11, "User dropped"}, {12, "Role created"},
      {13, "Sequence created"}, {14, "Sequence altered"}, {16, "Sequence dropped"},
      {17, "Schema created"}, {18, "Cluster created"}, {19, "User created"},
      {20, "Index created"}, {21, "Index dropped"}, {22, "Cluster dropped"},
      {23, "Index validated"}, {24, "Procedure created"}, {25, "Procedure altered"},
      {26, "Table altered"}, {27, "Explained"}, {28, "Grant succeeded"},
      {29, "Revoke succeeded"}, {30, "Synonym created"}, {31, "Synonym dropped"},
      {32, "System altered"}, {33, "Transaction set"},
      {34, "PL/SQL procedure successfully completed"}, {35, "Table(s) locked"},
      {37, "Table renamed"}, {38, "Comment added"}, {39, "Audit succeeded"},
      {40, "Noaudit succeeded"}, {41, "Index altered"}, {42, "External database created"},
      {43, "External database dropped"}, {44, "Database created"}, {45, "Database altered"},
      {46, "Rollback segment created"}, {47, "Rollback segment altered"},
      {48, "Rollback segment dropped"}, {49, "Tablespace created"}, {50, "Tablespace altered"},
      {51, "Tablespace dropped"}, {52, "Session altered"}, {53, "User altered"},
      {54, "Commit complete"}, {55, "Rollback complete"}, {56, "Savepoint created"},
      {57, "Control file created"}, {58, "Tracing altered"}, {59, "Trigger created"},
      {60, "Trigger altered"}, {61, "Trigger dropped"}, {62, "Table analyzed"},
      {63, "Index analyzed"}, {64, "Cluster analyzed"}, {65, "Profile created"},
      {66, "Profile dropped"}, {67, "Profile altered"}, {68, "Procedure dropped"},
      {70, "Resource cost altered"}, {71, "Snapshot log created"}, {72, "Snapshot log altered"},
      {73, "Snapshot log dropped"}, {74, "Snapshot created"}, {75, "Snapshot altered"},
      {76, "Snapshot dropped"}, {77, "Type created"}, {78, "Type dropped"},
      {79, "Role altered"}, {80, "Type altered"}, {81, "Type body created"},
      {82, "Type body altered"}, {83, "Type body dropped"}, {84, "Library dropped"},
      {85, "Table truncated"}, {86, "Cluster truncated"}, {87, "Bitmapfile created"},
      {88, "View altered"}, {89, "Bitmapfile dropped"}, {90, "Constraints set"},
      {91, "Function created"}, {92, "Function altered"}, {93, "Function dropped"},
      {94, "Package created"}, {95, "Package altered"}, {96, "Package dropped"},
      {97, "Package body created"}, {98, "Package body altered"}, {99, "Package body dropped"},
      {157, "Directory created"}, {158, "Directory dropped"}, {159, "Library created"}};
  QString t;
  const QString n = QString::number(rows) + (rows == 1 ? " row" : " rows");
  switch (code) {
    case 3: t = n + " inserted"; break;
    case 4: t = n + " selected"; break;
    case 5: t = n + " updated"; break;
    case 9: t = n + " deleted"; break;
    default: t = texts.value(code, "Done");
  }
  if (compilationErrors) t = "Warning: " + t + " with compilation errors";
  return t;
}

int TOracleScript::DisplayWidth(int internalType, int, int size, int precision, int scale,
                                const QString& name) {
  int w = 0;
  switch (internalType) {
    case otInteger: case otFloat:
      w = precision + 1 + (scale != 0 ? 1 : 0);
      if (w <= 1) w = 10;
      break;
    case otString: case otRowid: case otChar:
      w = size;
      break;
    case otLong: case otCLOB:
      w = 40;
      break;
    case otDate: case otLongRaw: case otObject: case otReference: case otBLOB: case otBFILE:
      w = 11;
      break;
    default:
      w = 0;
  }
  w = qMax(w, int(name.size()));
  return qMin(w, 40);
}

void TOracleScript::output(const QString& line) { emit OnOutput(this, line); }

void TOracleScript::printRows() {
  TOracleQuery& q = *query_;
  const int n = q.FieldCount();
  QVector<int> width(n);
  QVector<bool> numeric(n);
  for (int i = 0; i < n; ++i) {
    const TOracleColumn& c = q.Column(i);
    width[i] = DisplayWidth(c.internalType, c.oracleType, c.size, c.precision, c.scale, c.name);
    numeric[i] = c.isNumber();
  }
  auto cell = [&](const QString& v, int i) {
    const QString t = v.left(width[i]);
    return numeric[i] ? t.rightJustified(width[i], ' ') : t.leftJustified(width[i], ' ');
  };
  QStringList heading, underline;
  for (int i = 0; i < n; ++i) {
    heading << cell(q.FieldName(i), i);
    underline << QString(40, '-').left(width[i]);
  }
  output(heading.join(' '));
  output(underline.join(' '));
  while (!q.Eof()) {
    QStringList row;
    for (int i = 0; i < n; ++i) {
      const TOracleColumn& c = q.Column(i);
      QString v;
      try {
        switch (c.internalType) {
          case otLong: case otCLOB: v = q.FieldAsString(i).left(40); break;
          case otLongRaw: v = "<Long Raw>"; break;
          case otObject: v = "<Object>"; break;
          case otReference: v = "<Reference>"; break;
          case otBLOB: v = "<BLOB>"; break;
          case otBFILE: v = "<BFILE>"; break;
          default:
            if (c.isNumber() && c.scale > 0) {
              v = q.FieldIsNull(i) ? QString() : QString::number(q.FieldAsFloat(i), 'f', c.scale);
            } else {
              v = q.FieldAsString(i);
            }
        }
      } catch (const EDatabaseError&) {
        v = "<Value Error>";
      }
      row << cell(v, i);
    }
    output(row.join(' '));
    q.Next();
  }
  output(QString());
}

// ---- running ----

void TOracleScript::Stop() { CommandIndex = commands_.size(); }

void TOracleScript::runSql(TOracleCommand& cmd, const QString& text) {
  TOracleQuery& q = *query_;
  q.setSession(Session);
  q.setSQL(text);
  if (OutputOptions & ooSQL) {
    // CREATE/ALTER USER ... IDENTIFIED BY and the like are echoed without the password.
    const QString shown = QString::fromStdString(qmtext::hidePasswords(text.toStdString()));
    for (const QString& l : textLines(shown)) output(l);
    output(QString());
  }
  try {
    if (!Session) throw EDatabaseError("Session undefined");
    q.Execute();
    cmd.statementKind = q.StatementKind();
    if (q.IsQuery() && (OutputOptions & ooData)) printRows();
    cmd.rowsProcessed = q.RowsProcessed();
    const int k = cmd.statementKind;
    if (AutoCommit && (k == skInsert || k == skUpdate || k == skDelete || k == skPLSQL))
      Session->Commit();
    q.Close();
    if (OutputOptions & ooFeedback) {
      output(FeedbackText(cmd.statementKind, cmd.rowsProcessed, q.WarningCode() == 24344));
      output(QString());
    }
  } catch (const EDatabaseError& e) {
    const auto* oe = dynamic_cast<const EOracleError*>(&e);
    cmd.errorMessage = e.Message();
    cmd.errorCode = oe ? oe->ErrorCode() : 0;
    cmd.errorLine = q.ErrorLine();
    cmd.errorPosition = q.ErrorPosition();
    if (OutputOptions & ooError) {
      output(cmd.errorMessage);
      output(QString());
    }
    if (ExitOnError) Stop();
    emit OnError(this, int(&cmd - commands_.data()));
  }
}

void TOracleScript::runLineCommand(TOracleCommand& cmd, const QString& text) {
  const QString cf = CommentFree(text);
  const int blank = cf.indexOf(QRegularExpression("\\s"));
  QString word = (blank < 0 ? cf : cf.left(blank)).toUpper();
  if (word.endsWith(';')) word.chop(1);
  QString arg = blank < 0 ? QString() : cf.mid(blank + 1).trimmed();
  if (arg.endsWith(';')) arg = arg.left(arg.size() - 1).trimmed();
  const bool connect = matchesCommand(word, "CONNECT", 3);
  QString shown = text;
  TLogonParts parts;
  QString who;
  if (connect) {
    // Never write the password: user@database only.
    parts = TLogonParts::split(arg);
    if (!arg.isEmpty()) {
      who = parts.user.isEmpty() && Session ? Session->LogonUsername() : parts.user;
      if (parts.hasAt) who += "@" + parts.database;
    }
    shown = who.isEmpty() ? word : word + " " + who;
    cmd.sentText = shown;
    cmd.text = shown;  // the command list keeps no password either
  }
  if (OutputOptions & ooNonSQL) {
    for (const QString& l : textLines(shown)) output(l);
    output(QString());
  }
  if (matchesCommand(word, "REMARK", 3)) return;
  if (word == "QUIT" || word == "EXIT") {
    Stop();
    return;
  }
  if (word == "PAUSE") {
    qm::Dialogs::message(DialogParent, unquote(arg), "Quillmark");
    return;
  }
  if (matchesCommand(word, "DEFINE", 3)) {
    const int eq = arg.indexOf('=');
    if (eq > 0) Define(arg.left(eq).trimmed(), unquote(arg.mid(eq + 1).trimmed()));
    return;
  }
  if (matchesCommand(word, "UNDEFINE", 5)) {
    if (!arg.isEmpty()) Undefine(arg);
    return;
  }
  if (matchesCommand(word, "PROMPT", 3)) {
    output(unquote(arg));
    return;
  }
  if (connect) {
    if (!Session) return;
    try {
      Session->LogOff();
    } catch (...) {
    }
    Session->setLogonPassword(QString());
    output(who.isEmpty() ? QString("Connecting") : "Connecting as " + who);
    if (!arg.isEmpty()) {
      if (parts.hasSlash) {
        Session->setLogonUsername(parts.user);
        Session->setLogonPassword(parts.password);
      } else if (!parts.user.isEmpty()) {
        Session->setLogonUsername(parts.user);
      }
      Session->setLogonDatabase(parts.hasAt ? parts.database : QString());
    }
    try {
      Session->LogOn();
      if (!Session->Connected()) {
        output("Connection failed, not logged on");
        output(QString());
      }
    } catch (const std::exception& e) {
      const auto* d = dynamic_cast<const EDatabaseError*>(&e);
      output(d ? d->Message() : QString::fromUtf8(e.what()));
    }
    output(QString());
    return;
  }
  if (matchesCommand(word, "DISCONNECT", 4)) {
    if (Session) {
      try {
        Session->LogOff();
      } catch (...) {
      }
    }
    output("Disonnected");
    output(QString());
    return;
  }
}

void TOracleScript::Execute() {
  ::BusyCursor busy(this->BusyCursor);
  // Each run starts from the commands as split, without what the last run noted in them.
  commands_ = split_;
  CommandIndex = 0;
  while (CommandIndex >= 0 && CommandIndex < commands_.size()) {
    const int index = CommandIndex;
    TOracleCommand& cmd = commands_[index];
    cmd.errorMessage.clear();
    cmd.errorCode = cmd.errorLine = cmd.errorPosition = 0;
    query_->Clear();
    bool cancelled = false;
    const QString text = Substitute(cmd.text, cancelled);
    if (cancelled) {
      if (!PromptCancelFails) {
        Stop();
        break;
      }
      cmd.errorMessage = "No value given for a substitution variable";
      emit OnError(this, index);
      emit AfterCommand(this, index);
      if (CommandIndex == index) ++CommandIndex;
      continue;
    }
    cmd.sentText = text;
    if (cmd.kind == ckLineCommand) runLineCommand(cmd, text);
    else runSql(cmd, text);
    emit AfterCommand(this, index);
    if (CommandIndex == index) ++CommandIndex;
  }
}
