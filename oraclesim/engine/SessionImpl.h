// Session and Statement of Engine.h over a SessionCore.
#pragma once

#include "engine/EngineImpl.h"
#include "plsql/Interpreter.h"
#include "sql/Ast.h"
#include "sql/Parser.h"
#include "sql/Lift.h"
#include "sql/Translator.h"

#include <functional>
#include <map>

namespace osim {

// Where the LOB columns of a query with FOR UPDATE come from: for each visible column the
// locked table it reads (target -1: none) and its name there; for each row the locked ROWIDs.
struct LockedLobs {
  struct Origin {
    int target = -1;
    std::string owner, table, column;
  };
  std::vector<Origin> columns;
  std::vector<std::vector<std::string>> rowids;
};

class SessionImpl : public Session {
public:
  SessionImpl(std::shared_ptr<SessionCore> core, std::string warning)
      : core_(std::move(core)), warning_(std::move(warning)) {}
  ~SessionImpl() override;

  int sid() const override { return core_->sid; }
  int serial() const override { return core_->serial; }
  std::string user() const override { return core_->user; }
  std::unique_ptr<Statement> prepare(const std::string& sql) override;
  void commit() override;
  void rollback() override;
  void breakCall() override { core_->breakRequested = true; }
  void changePassword(const std::string& oldPassword, const std::string& newPassword) override;
  void end() override;
  std::string logonWarning() const override { return warning_; }
  std::unique_ptr<Statement> openCursor(const Value& ref) override;
  Value cursorValue(Statement& cursor) override;
  std::string dateText(const OraDate& d) const override;
  void writeLob(const LobLocation& at, const Value& value) override;

  SessionCore& core() { return *core_; }

private:
  void close(bool commitWork);
  std::shared_ptr<SessionCore> core_;
  std::string warning_;
};


// What INSERTs that differ only in their literals share (SessionCore::liftedShapes).
struct LiftedShape {
  std::shared_ptr<sql::Statement> ast;  // the literals as placeholders
  std::shared_ptr<sql::CompiledDml> compiled;
  int64_t serial = -1;  // the dictionary it was translated against
  int privileges = -1;  // and the session's privileges
  std::vector<Access> access;
};

class StatementImpl : public Statement {
public:
  StatementImpl(std::shared_ptr<SessionCore> core, std::string sql);
  ~StatementImpl() override;

  StmtType type() const override { return info_.type; }
  std::vector<std::string> bindNames() const override { return bindNames_; }
  void bind(const std::string& name, const Value& value) override;
  void execute(bool describeOnly) override;
  const std::vector<ColumnDesc>& columns() const override { return columns_; }
  bool fetch(std::vector<Value>& row) override;
  bool fetchView(std::vector<CellView>& cells, std::vector<Value>& scratch) override;
  uint64_t rowCount() const override { return rowCount_; }
  int sqlFunctionCode() const override { return functionCode_; }
  Value boundValue(const std::string& name) const override;
  int warningCode() const override { return warning_; }
  bool lobLocation(size_t column, LobLocation& out) const override;

private:
  void closeCursor();
  // Counts what fetching the rows so far cost, once per execution (at the end of the rows, or
  // when the cursor is closed or re-executed before it).
  void accountFetch();
  // Moves to the next row: 0 at the end, 1 a row of the cursor in hand, 2 a buffered row in ROW.
  int advance(std::vector<Value>& row);
  bool fetchAccounted_ = true;
  unsigned fetchTicks_ = 0;
  void runQuery(sql::SelectStmt& sel, bool describeOnly);
  std::unique_ptr<sql::CompiledQuery> compiledQuery_;
  std::shared_ptr<sql::CompiledDml> compiledDml_;
  int64_t compiledSerial_ = -1;
  std::vector<Access> access_;
  std::vector<int64_t> fullScans_;  // tables the compiled query reads in full (no index)
  int64_t scanBlocks_ = 0;          // their blocks at this execution
  bool byRowid_ = false;            // it reaches rows through an index
  int64_t indexedTables_ = 0;       // tables it reaches through an index or key, not by a scan
  void runDml(const sql::Statement& stmt);
  void bindCompiled(sqlite3_stmt* st, const std::vector<std::string>& binds);

  std::shared_ptr<SessionCore> core_;
  std::string sql_;
  sql::StatementInfo info_;
  std::shared_ptr<sql::Statement> ast_;
  std::shared_ptr<LiftedShape> shape_;   // set when the text's literals are lifted
  std::vector<sql::LiftedLiteral> lifted_;
  std::vector<double> liftedReals_;  // lifted_'s decimals as doubles, once read
  std::vector<std::string> bindNames_;
  std::map<std::string, BindSlot> binds_;
  std::vector<ColumnDesc> columns_;
  std::vector<OraType> fetchTypes_;
  uint64_t rowCount_ = 0;
  bool sorts_ = false;  // the query sorts its rows (ORDER BY, GROUP BY, DISTINCT, set operators)
  int functionCode_ = 0;
  int warning_ = 0;
  int64_t sqlId_ = 0;
  int cursorNo_ = 0;

  // An open cursor: a live SQLite statement on a reader connection, or buffered rows.
  sqlite3* reader_ = nullptr;
  sqlite3_stmt* cursor_ = nullptr;
  std::vector<std::vector<Value>> buffered_;
  size_t bufferedPos_ = 0;
  LockedLobs lobs_;  // where the buffered rows' LOBs live, for a query with FOR UPDATE
  bool useBuffer_ = false;
  bool atEnd_ = true;
  bool pending_ = false;  // a stepped row not yet handed out
  // The buffered rows are the whole result, read at the execution on the session's connection:
  // handed out and counted as a cursor's rows.
  bool probed_ = false;
  // Reads the whole result on the session's own connection when it has no more than a few
  // rows, so that no reader is needed; false (nothing kept) otherwise.
  bool readSmallResult(const sql::CompiledQuery& q);
};

// Runs statement kinds other than queries and DML (DDL, DCL, session and system control).
// Returns rows processed.
uint64_t runCommand(SessionCore& s, const sql::Statement& stmt, const std::string& text,
                    std::map<std::string, BindSlot>& binds);


// DML with row versions, shared with the PL/SQL interpreter. BIND gives each compiled
// parameter's value. Returns rows processed; RETURNING values land in RETURNED (one per
// returningInto entry, last row's).
// FINISHCALL: the statement is the whole call; its end is written in the same transaction.
uint64_t applyDml(SessionCore& s, const sql::CompiledDml& dml,
                  const std::function<void(sqlite3_stmt*)>& bind, std::vector<Value>& returned,
                  bool finishCall = false);

// A query with FOR UPDATE: runs it, locks the rows (waiting or NOWAIT), returns all rows.
std::vector<std::vector<Value>> runForUpdate(SessionCore& s, const sql::CompiledQuery& q,
                                             const std::function<void(sqlite3_stmt*)>& bind,
                                             LockedLobs* lobs = nullptr);
// Whether row XR of table OBJ is held by S's transaction: locked by it or changed by it (and
// not deleted).
bool rowHeldBy(SessionCore& s, int64_t obj, int64_t xr);

// DBMS_SNAPSHOT.REFRESH(list, method): ORA-23401 unknown, ORA-12004 FAST without a log.
void refreshSnapshots(SessionCore& s, const std::string& list, const std::string& method);

bool takeProcessFault(const std::string& expected);
// Changes with every process-wide fault set or taken: a cheap test for "look again".
int64_t processFaultGeneration();

}  // namespace osim
