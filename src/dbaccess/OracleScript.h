// The script engine: splits a script into commands and runs them one after the other on a
// session, writing what happens through OnOutput.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class TOracleSession;
class TOracleQuery;
class QWidget;

enum TCommandKind { ckSQL, ckPLSQL, ckLineCommand };
enum TOutputOption { ooSQL = 1, ooNonSQL = 2, ooData = 4, ooFeedback = 8, ooError = 16 };

struct TOracleCommand {
  QString text;
  int line = 0;  // zero-based number of its first line
  TCommandKind kind = ckLineCommand;
  // After execution.
  QString errorMessage;
  int errorCode = 0;
  int statementKind = 0;
  int rowsProcessed = 0;
  int errorLine = 0, errorPosition = 0;
  QString sentText;  // the substituted text that ran
};

class TOracleScript : public QObject {
  Q_OBJECT
public:
  explicit TOracleScript(QObject* parent = nullptr);
  ~TOracleScript() override;

  TOracleSession* Session = nullptr;
  int OutputOptions = ooSQL | ooNonSQL | ooData | ooFeedback;
  bool AutoCommit = false;
  bool ExitOnError = false;
  bool BusyCursor = true;
  QWidget* DialogParent = nullptr;  // parent of PAUSE and substitution prompts
  // An unanswered "Enter value for name:" prompt stops the script (the window's Cancel);
  // with this set it fails that command instead and the script goes on (no terminal).
  bool PromptCancelFails = false;

  void setLines(const QStringList& lines);
  void setText(const QString& text);
  const QStringList& Lines() const { return lines_; }
  QVector<TOracleCommand>& Commands() { return commands_; }
  int CommandIndex = 0;

  // Substitution variables NAME=value (names compared without regard to case).
  void Define(const QString& name, const QString& value);
  void Undefine(const QString& name);
  bool IsDefined(const QString& name) const;
  QString Value(const QString& name) const;
  QStringList Variables() const;  // NAME=value

  // Runs every command from the first; stops early on QUIT/EXIT, Stop, a cancelled prompt or
  // (with ExitOnError) an error.
  void Execute();
  void Stop();
  TOracleQuery& Query() { return *query_; }

  // Pure parts, exposed for callers and tests.
  static QVector<TOracleCommand> Split(const QStringList& lines);
  static QString CommentFree(const QString& text);
  static QStringList Words(const QString& text, int max = -1);
  // Replaces the first "&name" of each distinct name; ask() gives the value of an undefined
  // name (returns false to stop).
  QString Substitute(const QString& text, bool& cancelled);
  static QString FeedbackText(int sqlFunctionCode, int rows, bool compilationErrors);
  // "Error Position: " and ten characters of the error's line, or empty when no line is known.
  static QString ErrorPositionText(const TOracleCommand& cmd);
  static QString DashLine();  // the 68 dashes the window writes after each command
  static int DisplayWidth(int internalType, int oracleType, int size, int precision, int scale,
                          const QString& name);

signals:
  void OnOutput(TOracleScript* sender, const QString& line);
  void AfterCommand(TOracleScript* sender, int index);
  void OnError(TOracleScript* sender, int index);

private:
  void output(const QString& line);
  void runSql(TOracleCommand& cmd, const QString& text);
  void runLineCommand(TOracleCommand& cmd, const QString& text);
  void printRows();
  bool stopped_ = false;
  QStringList lines_;
  QVector<TOracleCommand> commands_;
  QVector<TOracleCommand> split_;  // commands_ as split from lines_, before a run
  QVector<QPair<QString, QString>> vars_;
  std::unique_ptr<TOracleQuery> query_;
};
