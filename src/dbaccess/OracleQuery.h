// One SQL statement or PL/SQL block on a session: bind variables, execution, and for a query a
// forward-only cursor fetched in batches of ReadBuffer rows.
#pragma once

#include <oci/oci.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "PackedRow.h"
#include <QVector>
#include <atomic>
#include <memory>

class TOracleSession;

// Variable type codes (the numbers are the ones callers pass to DeclareVariable).
enum TVariableType {
  otSubst = 1,
  otInteger = 3,
  otFloat = 4,
  otString = 5,
  otLong = 8,
  otRowid = 10,  // accepted, bound as a string
  otDate = 12,
  otLongRaw = 24,
  otChar = 97,
  otObject = 108,
  otReference = 110,
  otCLOB = 112,
  otBLOB = 113,
  otBFILE = 114,
  otCursor = 116,
};

// Statement kinds before execution; after a non-query the server's SQL function code.
enum TStatementKind { skSelect = 4, skInsert = 3, skUpdate = 5, skDelete = 9, skPLSQL = 34, skOther = -1 };

// One select-list column as the server described it.
struct TOracleColumn {
  QString name;
  int oracleType = 0;     // SQLT code from the describe
  int size = 0;           // data size in bytes
  int precision = 0;
  int scale = 0;
  bool nullable = true;
  bool national = false;  // NCHAR, NVARCHAR2, NCLOB (character set form 2)
  int internalType = 0;   // otInteger, otFloat, otString, otDate, otLong, otLongRaw, otRowid...
  bool isNumber() const { return internalType == otInteger || internalType == otFloat; }
};

// A variable: name as ":" + upper-cased name.
struct TOracleVariable {
  QString name;
  int type = otString;
  QVariant value;          // null QVariant = null
};

class TOracleQuery : public QObject {
  Q_OBJECT
public:
  explicit TOracleQuery(QObject* parent = nullptr);
  ~TOracleQuery() override;

  TOracleSession* Session() const { return session_; }
  void setSession(TOracleSession* session);

  // The statement lines; callers may edit the list in place.
  QStringList& SQL() { return sql_; }
  const QStringList& SQL() const { return sql_; }
  void setSQL(const QStringList& lines) { sql_ = lines; }
  void setSQL(const QString& text);  // split at line breaks
  QString SQLText() const { return sql_.join("\r\n"); }
  // The text as it is sent: substitution variables pasted in, line breaks as LF, never empty.
  QString BuildText() const { return buildText(); }
  // ErrorLine and ErrorPosition for a byte offset into the text as sent.
  static void ErrorPlace(const QString& sent, int offset, int& line, int& position);

  // Variables.
  static QString NormaliseName(const QString& name);  // "sid" -> ":SID"
  void DeclareVariable(const QString& name, int type);
  void SetVariable(const QString& name, const QVariant& value);
  QVariant GetVariable(const QString& name) const;
  void ClearVariables();
  void DeleteVariables();
  void Clear();
  int VariableCount() const { return variables_.size(); }
  const TOracleVariable& Variable(int index) const { return variables_.at(index); }
  int VariableIndex(const QString& name) const;  // -1 when absent
  void copyVariablesFrom(const TOracleQuery& other);
  const QVector<TOracleVariable>& Variables() const { return variables_; }
  void setVariables(const QVector<TOracleVariable>& v);

  int ReadBuffer = 25;
  bool Optimize = true;
  bool Threaded = false;
  bool ThreadSynchronized = true;
  bool Debug = false;
  bool StringFieldsOnly = false;
  bool BusyCursor = false;  // show the wait pointer while a call runs

  // Running.
  void Execute();
  void Describe();
  void Next();
  bool Eof() const { return eof_; }
  void Close();
  // Close and free the statement handle as well (the next Execute parses again).
  void CloseAll();
  bool Active() const { return stmt_ != nullptr && isQuery_ && !described_; }
  int RowsProcessed() const;
  int StatementKind() const { return kind_; }
  int ErrorLine() const { return errorLine_; }
  int ErrorPosition() const { return errorPosition_; }
  // The text last sent to the server (line breaks as LF).
  QString SentText() const { return sentText_; }
  // The last execution succeeded with a warning (ORA-24344: created with compilation errors).
  int WarningCode() const { return warningCode_; }
  QString WarningMessage() const { return warningMessage_; }
  bool IsQuery() const { return isQuery_; }
  // After Execute: the cursor a REF CURSOR variable (declared otCursor) came back with, moved to
  // TARGET as an executed query read with Eof / Next / Field. False when there is no such handle;
  // throws the server's error when the call left the cursor unopened.
  bool OpenCursorVariable(const QString& name, TOracleQuery& target);
  // The same without describing or fetching: the cursor stays as the call left it on the server,
  // to be bound into a later call (SetCursorVariable) or read after StartCursor.
  bool TakeCursorVariable(const QString& name, TOracleQuery& target);
  // Describes a cursor taken by TakeCursorVariable and reads its first rows; throws the server's
  // error when it is not open (ORA-24338).
  void StartCursor();
  // Binds SOURCE's cursor, taken and not started, into REF CURSOR variable NAME (declared
  // otCursor) of the next Execute: the call fetches from or closes that same cursor. SOURCE
  // gives it up; OpenCursorVariable or TakeCursorVariable return it afterwards.
  void SetCursorVariable(const QString& name, TOracleQuery& source);

  // Row access.
  int FieldCount() const { return columns_.size(); }
  QString FieldName(int index) const;
  int FieldIndex(const QString& name) const;
  const TOracleColumn& Column(int index) const;
  int FieldType(int index) const { return Column(index).internalType; }
  int FieldSize(int index) const { return Column(index).size; }
  int FieldPrecision(int index) const { return Column(index).precision; }
  int FieldScale(int index) const { return Column(index).scale; }
  QVariant Field(int index) const;
  QVariant Field(const QString& name) const;
  bool FieldIsNull(int index) const;
  QString FieldAsString(int index) const;
  qint64 FieldAsInteger(int index) const;
  double FieldAsFloat(int index) const;
  QDateTime FieldAsDate(int index) const;
  QString FieldAsString(const QString& name) const { return FieldAsString(indexOrThrow(name)); }
  qint64 FieldAsInteger(const QString& name) const { return FieldAsInteger(indexOrThrow(name)); }
  double FieldAsFloat(const QString& name) const { return FieldAsFloat(indexOrThrow(name)); }
  QDateTime FieldAsDate(const QString& name) const { return FieldAsDate(indexOrThrow(name)); }
  bool FieldIsNull(const QString& name) const { return FieldIsNull(indexOrThrow(name)); }
  // The exact decimal text the server sent for a NUMBER column (empty when null).
  QString FieldNumberText(int index) const;
  // Whether the current row's number in column INDEX came as a value a double shows in full.
  bool FieldFitsDouble(int index) const;
  // Whether the current row's column INDEX is NULL, without the date check of FieldIsNull.
  bool FieldIsNullFast(int index) const;
  // Adds the current row's value of column INDEX to B, as Field() would give it.
  void PackField(int index, TPackedRow::Builder& b) const;

  // Threaded running.
  int Executing() const { return executing_.load(); }  // 1 executing, 2 fetching
  bool ThreadRunning() const;
  void BreakThread();

  // Conversion helpers shared with the result set and the script engine.
  static QString FloatToString(double v);                 // shortest form, up to 15 digits
  static QString DateToString(const QDateTime& v);        // local short date [+ long time]
  static QString NumberTextToString(const QString& text, bool integer);
  static QDateTime ParseDate(const QString& text);         // local short format; invalid if not

signals:
  void BeforeQuery(TOracleQuery* sender);
  void AfterQuery(TOracleQuery* sender);
  void OnThreadExecuted(TOracleQuery* sender);
  void OnThreadRecord(TOracleQuery* sender);
  void OnThreadFinished(TOracleQuery* sender);
  void OnThreadError(TOracleQuery* sender, int errorCode, const QString& message);

private:
  friend class TOracleSession;
  struct Buffers;
  struct Worker;

  void executeSync();
  void describeOnly();
  QString buildText() const;
  void prepareIfNeeded(const QString& text);
  void bindVariables();
  void readOutVariables();
  void describeColumns();
  void defineColumns();
  void fetchBatch();
  void failed(sword status);
  void releaseLocators();
  void readLobs();
  void freeStatement();
  void freeCursorBinds();
  void ensureErrorHandle();
  void requireRow(int index) const;
  int indexOrThrow(const QString& name) const;
  void sessionGone();  // called by the session's LogOff
  void runThreaded();
  template <class F> void deliver(F&& f);
  void runPendingEvent();  // main thread: the worker's waiting event, if any
  void waitForIdle();

  TOracleSession* session_ = nullptr;
  QStringList sql_;
  QVector<TOracleVariable> variables_;
  bool variablesChanged_ = true;

  OCIStmt* stmt_ = nullptr;
  QVector<QPair<QString, OCIStmt*>> cursorInputs_;  // SetCursorVariable's handles, until bound
  void freeCursorInputs();
  QString parsedText_;
  QString sentText_;
  int kind_ = skOther;
  bool isQuery_ = false;
  bool described_ = false;
  bool eof_ = true;
  int errorLine_ = 0, errorPosition_ = 0;
  int warningCode_ = 0;
  QString warningMessage_;
  int rowsProcessed_ = 0;

  QVector<TOracleColumn> columns_;
  std::unique_ptr<Buffers> buf_;
  int batchRows_ = 0;   // rows in the current batch
  int batchPos_ = 0;    // current row in the batch
  int batchSize_ = 25;  // rows asked per fetch
  int fetched_ = 0;     // rows fetched so far

  std::atomic<int> executing_{0};
  std::atomic<int> delivering_{0};  // inside one of the worker's events on the main thread
  std::unique_ptr<Worker> worker_;
};
