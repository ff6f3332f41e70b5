// The command-line runner's line-mode interpreter: reads scripts line by line the way DBAs'
// existing command-line scripts expect (substitution, nested scripts, spooling, WHENEVER,
// report formatting) and prints what the classic line-mode client prints.
#pragma once

#include <QHash>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TOracleSession;
class TOracleQuery;
class QFile;

class SqlPlusRunner {
public:
  // A line for the terminal (standard output).
  using OutFn = std::function<void(const QString&)>;
  // Asks for a line (hidden when asked); false at end of input.
  using AskFn = std::function<bool(const QString& prompt, bool hide, QString& answer)>;

  SqlPlusRunner(OutFn out, AskFn ask);
  ~SqlPlusRunner();

  bool Silent = false;     // -S: no banner, no prompts
  bool AllowHost = false;  // HOST and ! run only when allowed
  // The end of the script commits as EXIT does; a window keeps the transaction open instead.
  bool CommitAtEnd = true;

  // LOGON text: user[/password][@alias] [AS SYSDBA|AS SYSOPER]; false with the message printed.
  bool connect(const QString& logon);
  TOracleSession* session() const { return session_; }
  // Runs on a session the caller owns (until a CONNECT replaces it).
  void useSession(TOracleSession* session);

  // Runs a script file with its arguments (&1, &2...); returns the exit status.
  int runFile(const QString& path, const QStringList& args);
  // Runs script text (its folder for @@ given), for callers without a file.
  int runText(const QString& text, const QString& folder, const QStringList& args = {});
  bool exited() const { return exited_; }
  int exitStatus() const { return exitStatus_; }

  // From another thread (the interrupt handler): breaks the running call.
  void interrupt();

  // Substitution variables, names without regard to case.
  void define(const QString& name, const QString& value);
  QString value(const QString& name) const;

  // Pure pieces, exposed for tests.
  // NLS: the decimal character and group separator that D and G stand for.
  static QString formatNumber(double v, const QString& format, int width, const QString& nls = ".,");
  static QString plainNumber(const QString& text, int width);
  static bool abbrev(const QString& word, const QString& full, int min);
  // Whether an ACCEPT reply fits a number format ("999.99", "9,999", "9EEEE") or a date model.
  static bool numberMatches(const QString& text, const QString& format);
  static bool dateMatches(const QString& text, const QString& model);

  struct Column;
  struct Settings;

private:
  struct Var { QString type; int size = 0; QString value; bool isNull = true; };
  struct Source { QString folder; };

  void out(const QString& line);
  bool ask(const QString& prompt, bool hide, QString& answer);
  QString defineLine(const QString& name) const;
  void outLines(const QStringList& lines);
  bool runLines(const QStringList& lines, const QString& folder, int depth);
  bool substitute(QString& text, bool& changed);
  bool command(const QString& text, const QString& folder, int depth);  // false: stop reading
  bool runBuffer();
  void runStatement(const QString& text, bool plsql);
  void reportError(const QString& sent, int code, const QString& message, int line, int pos,
                   bool plsql);
  void sqlFailed();
  void osFailed();
  void showServerOutput();
  void serverLine(const QString& text);
  void printQuery(TOracleQuery& q);
  void exitWith(const QString& args, bool fromWhenever, int sqlcode = 0);
  QString formatDate(const QDateTime& d) const;
  void loadDateFormat();
  void setCommand(const QString& args);
  void showCommand(const QString& args);
  void columnCommand(const QString& args);
  void breakCommand(const QString& args);
  void computeCommand(const QString& args);
  void titleCommand(bool top, const QString& args);
  void acceptCommand(const QString& args);
  void defineCommand(const QString& args);
  void variableCommand(const QString& args);
  void printCommand(const QString& args);
  void printCursor(const QString& name, const QString& shown);
  // After a call: the cursor it left in REF CURSOR variable NAME, kept unread for PRINT.
  void takeCursor(TOracleQuery& q, const QString& name);
  void spoolCommand(const QString& args);
  void whenever(const QString& args);
  void describe(const QString& args);
  // DESCRIBE of a procedure, function or package from ALL_ARGUMENTS; false when NAME is none.
  bool describeUnit(const QString& name);
  void showErrors(const QString& args);
  // SHOW PARAMETERS [name] and SHOW SGA: the instance's views, laid out as the line client does.
  void showParameters(const QString& name);
  void showSga();
  bool startScript(const QString& args, const QString& folder, int depth, bool relative);
  QStringList titleLines(bool top, int page) const;
  QStringList clauseLines(const QString& title, int page) const;
  void reportTitleCommand(bool header, const QString& args);
  void feedback(const QString& text);

  OutFn out_;
  AskFn ask_;
  std::unique_ptr<TOracleSession> owned_;
  TOracleSession* session_ = nullptr;
  std::mutex sessionMutex_;  // the interrupt thread reads session_ while CONNECT replaces it
  std::unique_ptr<Settings> set_;
  QHash<QString, QString> defines_;
  QHash<QString, Var> binds_;
  QHash<QString, std::shared_ptr<TOracleQuery>> cursors_;
  QHash<QString, Column*> columns_;
  QStringList buffer_;
  bool bufferPlsql_ = false;
  std::unique_ptr<QFile> spool_;
  bool exited_ = false;
  int exitStatus_ = 0;
  std::atomic<bool> interrupted_{false};
  QString dateFormat_ = "DD-MON-RR";
  QString numericChars_ = ".,";  // the session's NLS_NUMERIC_CHARACTERS, as ALTER SESSION set it
  int page_ = 0;
};
