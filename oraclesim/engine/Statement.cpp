// Statements: prepare, binds, execute (queries, DML, commands, PL/SQL), fetch.
#include "catalog/FixedContent.h"
#include "engine/EngineImpl.h"
#include "engine/SessionImpl.h"
#include "sql/Functions.h"
#include "sql/Lexer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

namespace osim {

namespace {

// Marks the session's SQLite steps as those of a user statement: a break or a kill stops them.
struct Interruptible {
  explicit Interruptible(SessionCore& s) : s_(s), was_(s.interruptible) { s.interruptible = true; }
  ~Interruptible() { s_.interruptible = was_; }
  SessionCore& s_;
  bool was_;
};

std::string upperAscii(std::string s) {
  for (auto& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The user tables (T<obj>) a translated query scans without an index, as SQLite plans it;
// BYROWID tells whether it also reaches a table's rows through an index, INDEXED how many
// times it reaches a table through an index or its key instead of scanning it.
std::vector<int64_t> fullScansOf(sqlite3* c, const std::string& sqliteText, bool& byRowid, int64_t& indexed) {
  std::vector<int64_t> out;
  byRowid = false;
  indexed = 0;
  sqlite3_stmt* st = nullptr;
  const std::string eqp = "EXPLAIN QUERY PLAN " + sqliteText;
  attachTableFiles(c, eqp);
  if (sqlite3_prepare_v2(c, eqp.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* d = sqlite3_column_text(st, 3);
      const std::string detail = d ? reinterpret_cast<const char*>(d) : "";
      if (detail.rfind("SEARCH T", 0) == 0 && detail.find(" USING INDEX ") != std::string::npos) byRowid = true;
      if (detail.rfind("SEARCH T", 0) == 0 || (detail.rfind("SCAN T", 0) == 0 && detail.find(" USING ") != std::string::npos))
        ++indexed;
      if (detail.rfind("SCAN T", 0) != 0 || detail.find(" USING ") != std::string::npos) continue;
      size_t end = 6;
      while (end < detail.size() && detail[end] >= '0' && detail[end] <= '9') ++end;
      if (end > 6 && (end == detail.size() || detail[end] == ' '))
        out.push_back(std::atoll(detail.substr(6, end - 6).c_str()));
    }
  }
  sqlite3_finalize(st);
  return out;
}

// V$SESSION.COMMAND (audit action codes) of a statement kind.
int commandOf(const sql::StatementInfo& info) {
  switch (info.type) {
    case StmtType::Select: return 3;
    case StmtType::Insert: return 2;
    case StmtType::Update: return 6;
    case StmtType::Delete: return 7;
    case StmtType::Begin:
    case StmtType::Declare: return 47;
    default: break;
  }
  // The client's function codes (OCI_ATTR_SQLFNCODE) number the commands differently below 57;
  // from 57 on (CREATE CONTROL FILE, triggers, profiles, snapshots, types, TRUNCATE, functions
  // and packages) both lists agree.
  static const int kCommandOfFunction[57] = {
      0,  1,  55, 2,  3,  6,  54, 22, 12, 7,  21, 53, 52, 13, 14, 0,  16, 56, 4,  51,
      9,  10, 8,  23, 24, 25, 15, 50, 17, 18, 19, 20, 49, 48, 47, 26, 27, 28, 29, 30,
      31, 11, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
  const int f = info.functionCode;
  if (f >= 0 && f < 57) return kCommandOfFunction[f];
  return f;
}

// Oracle 7.3 words some errors differently from 8.0 (8.0 names the column). Called inside a
// handler: throws the error reworded, or returns when it reads alike in both.
void rethrowInOracle7Words() {
  try {
    throw;
  } catch (const OraError& e) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"ORA-01400: ", "ORA-01400: mandatory (NOT NULL) column is missing or NULL during insert"},
        {"ORA-01407: ", "ORA-01407: cannot update mandatory (NOT NULL) column to NULL"},
    };
    std::string text = e.what(), out;
    bool changed = false;
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      for (const auto& w : kWords)
        if (line.rfind(w.first, 0) == 0) {
          line = w.second;
          changed = true;
        }
      out += line;
      if (end == std::string::npos) break;
      out += '\n';
      at = end + 1;
    }
    if (changed) throw OraError(e.code, out, e.parseOffset);
  }
}

}  // namespace

// Once a call is over only its binds can still reach a cursor variable it opened (PL/SQL has no
// package-level cursor variables); the others are closed, as Oracle closes them.
static void dropUnboundCursors(SessionCore& s, const std::map<std::string, BindSlot>& binds) {
  if (s.refCursors.empty()) return;
  std::set<int64_t> held;
  for (const auto& [name, slot] : binds)
    if (slot.value.isCursorRef()) held.insert(slot.value.cursorId());
  for (auto it = s.refCursors.begin(); it != s.refCursors.end();)
    it = held.count(it->first) ? std::next(it) : s.refCursors.erase(it);
}

StatementImpl::StatementImpl(std::shared_ptr<SessionCore> core, std::string sql)
    : core_(std::move(core)), sql_(std::move(sql)) {
  info_ = sql::classify(sql_);
  functionCode_ = info_.functionCode;
  std::vector<sql::Token> tokens;
  try {
    tokens = sql::lex(sql_);
    for (const auto& t : tokens) {
      if (t.kind != sql::Tok::Bind) continue;
      bool seen = false;
      for (auto& n : bindNames_) seen = seen || n == t.text;
      if (!seen) bindNames_.push_back(t.text);
    }
  } catch (const OraError&) {
    tokens.clear();
  }
  core_->count(kStatParseCountTotal);
  // An INSERT that differs from an earlier one only in its literals takes that one's parse
  // (and, below, its translation): the literals are bound to it.
  sql::LiteralShape shape;
  const bool liftable = info_.type == StmtType::Insert && !tokens.empty() &&
                        sql::insertLiteralShape(sql_, tokens, shape);
  if (liftable) {
    auto it = core_->liftedShapes.find(shape.key);
    if (it != core_->liftedShapes.end()) {
      shape_ = it->second;
      ast_ = shape_->ast;
      lifted_ = std::move(shape.values);
    }
  }
  if (!ast_) {
    ast_ = sql::parseStatement(sql_);
    if (liftable && sql::bindLiftedLiterals(*ast_, shape)) {
      if (core_->liftedShapes.size() >= 256) core_->liftedShapes.clear();
      shape_ = std::make_shared<LiftedShape>();
      shape_->ast = ast_;
      core_->liftedShapes[shape.key] = shape_;
      lifted_ = std::move(shape.values);
    }
  }
  if (ast_->functionCode) functionCode_ = ast_->functionCode;
  // A closed cursor's number is taken again (as Oracle reuses a session's cursor slots): its row
  // is then replaced rather than deleted and another written.
  if (!core_->closedCursors.empty()) {
    cursorNo_ = core_->closedCursors.back();
    core_->closedCursors.pop_back();
    core_->openCursors.erase(cursorNo_);
    core_->reusedCursors.push_back(cursorNo_);
  } else {
    cursorNo_ = ++core_->cursorCount;
  }
}

StatementImpl::~StatementImpl() {
  closeCursor();
  core_->closedCursors.push_back(cursorNo_);
}

void StatementImpl::closeCursor() {
  if ((cursor_ || probed_) && !fetchAccounted_ && rowCount_ > 0) accountFetch();
  probed_ = false;
  if (cursor_) {
    sqlite3_finalize(cursor_);
    cursor_ = nullptr;
  }
  if (reader_) {
    core_->releaseReader(reader_);
    reader_ = nullptr;
  }
  buffered_.clear();
  bufferedPos_ = 0;
  lobs_ = {};
  useBuffer_ = false;
  atEnd_ = true;
  pending_ = false;
}

bool StatementImpl::lobLocation(size_t column, LobLocation& out) const {
  if (!useBuffer_ || bufferedPos_ == 0 || column >= lobs_.columns.size()) return false;
  const LockedLobs::Origin& o = lobs_.columns[column];
  const size_t row = bufferedPos_ - 1;
  if (o.target < 0 || row >= lobs_.rowids.size() || static_cast<size_t>(o.target) >= lobs_.rowids[row].size())
    return false;
  out = {o.owner, o.table, o.column, lobs_.rowids[row][o.target], core_->tx.xid};
  return !out.rowid.empty();
}

void StatementImpl::bind(const std::string& nameIn, const Value& value) {
  std::string name = nameIn;
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  name = upperAscii(name);
  bool known = false;
  for (auto& n : bindNames_) known = known || n == name;
  if (!known) oraFail(1036);
  auto& slot = binds_[name];
  slot.value = value;
  slot.bound = true;
}

Value StatementImpl::boundValue(const std::string& nameIn) const {
  std::string name = nameIn;
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  name = upperAscii(name);
  auto it = binds_.find(name);
  return it == binds_.end() ? Value() : it->second.value;
}

void StatementImpl::bindCompiled(sqlite3_stmt* st, const std::vector<std::string>& names) {
  bindEngineParams(st, *core_);
  for (size_t i = 0; i < names.size(); ++i) {
    int idx = sqlite3_bind_parameter_index(st, sql::bindParameter(i).c_str());
    if (idx <= 0) continue;
    size_t k = 0;
    sql::LiftedLiteral::Kind kind;
    if (!lifted_.empty() && sql::isLiftedName(names[i], k, kind) && k < lifted_.size()) {
      const sql::LiftedLiteral& lit = lifted_[k];
      switch (lit.kind) {
        case sql::LiftedLiteral::Kind::Integer:
          sqlite3_bind_int64(st, idx, lit.i);
          break;
        case sql::LiftedLiteral::Kind::Real:
          sqlite3_bind_double(st, idx, liftedReals_[k]);
          break;
        case sql::LiftedLiteral::Kind::Exact:
          sqlite3_bind_blob(st, idx, lit.value.data(), static_cast<int>(lit.value.size()), SQLITE_TRANSIENT);
          break;
        case sql::LiftedLiteral::Kind::Text:
          sqlite3_bind_text(st, idx, lit.value.data(), static_cast<int>(lit.value.size()), SQLITE_TRANSIENT);
          break;
      }
      continue;
    }
    auto it = binds_.find(names[i]);
    sql::bindValue(st, idx, it == binds_.end() ? Value() : it->second.value);
  }
}

void StatementImpl::execute(bool describeOnly) {
  closeCursor();
  rowCount_ = 0;
  warning_ = 0;
  SessionCore& s = *core_;
  // Only statements that run with binds need them all: the statement EXPLAIN PLAN describes is
  // never run, and :NEW / :OLD in a trigger's body are no binds of the CREATE.
  const bool takesBinds = ast_->kind == sql::StmtKind::Select || ast_->kind == sql::StmtKind::Insert ||
                          ast_->kind == sql::StmtKind::Update || ast_->kind == sql::StmtKind::Delete ||
                          ast_->kind == sql::StmtKind::PlsqlBlock;
  if (!describeOnly && takesBinds) {
    for (auto& n : bindNames_) {
      auto it = binds_.find(n);
      if (it == binds_.end() || !it->second.bound) oraFail(1008);
    }
  }
  s.currentCursor = cursorNo_;
  const bool isDml = ast_->kind == sql::StmtKind::Insert || ast_->kind == sql::StmtKind::Update ||
                     ast_->kind == sql::StmtKind::Delete;
  sqlId_ = s.beginCall(&sql_, commandOf(info_), isDml && !describeOnly);
  s.count(kStatExecuteCount);
  s.count(kStatOpenedCursors);
  if (sqlId_) s.openCursors[cursorNo_] = sqlId_;
  try {
    Interruptible running(s);
    if (s.lastFault == "slow" && !describeOnly) {
      // A call that only ends when it is broken.
      for (;;) {
        s.checkInterrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (info_.isDdl && s.tx.xid) s.commitWork();
    switch (ast_->kind) {
      case sql::StmtKind::Select:
        runQuery(static_cast<sql::SelectStmt&>(*ast_), describeOnly);
        break;
      case sql::StmtKind::Insert:
      case sql::StmtKind::Update:
      case sql::StmtKind::Delete:
        if (!describeOnly) runDml(*ast_);
        break;
      case sql::StmtKind::PlsqlBlock:
        if (!describeOnly) {
          try {
            runPlsqlBlock(s, static_cast<sql::PlsqlBlockStmt&>(*ast_), sql_, binds_);
          } catch (...) {
            dropUnboundCursors(s, binds_);
            throw;
          }
          dropUnboundCursors(s, binds_);
        }
        break;
      default:
        s.lastWarning = 0;
        if (!describeOnly) rowCount_ = runCommand(s, *ast_, sql_, binds_);
        warning_ = s.lastWarning;
        break;
    }
  } catch (...) {
    // What earlier calls left open is theirs to keep: committed now, before the call ends.
    s.releaseHeld();
    s.lastDmlObj = 0;
    s.lockModesXid = 0;
    s.quietCall = false;  // its start went with its failure
    if (!useBuffer_ && !cursor_) closeCursor();
    const int stopped = s.stoppedBy.exchange(0);
    if (stopped) closeCursor();
    s.endCall();
    if (stopped) s.failStopped(stopped);
    if (s.db->oracle7) rethrowInOracle7Words();
    throw;
  }
  if (const int stopped = s.stoppedBy.exchange(0)) {
    // Stopped inside a step whose failure the statement got past: it still ends as asked.
    s.releaseHeld();
    closeCursor();
    s.endCall();
    s.failStopped(stopped);
  }
  s.endCall();
}

void StatementImpl::runQuery(sql::SelectStmt& sel, bool describeOnly) {
  SessionCore& s = *core_;
  // Outside a transaction of its own the session's connection sees what a reader would: the
  // query is translated there, and a reader is taken only for rows that outlast the call.
  const bool ownConnection = sqlite3_get_autocommit(s.conn) != 0;
  if (!ownConnection) reader_ = s.acquireReader();
  sqlite3* const c = ownConnection ? s.conn : reader_;
  // A re-execution reuses the translation while the dictionary is unchanged.
  if (!compiledQuery_ || compiledSerial_ != s.ddlSerial) {
    CatalogImpl cat(s, c);
    compiledQuery_ = std::make_unique<sql::CompiledQuery>(sql::compileQuery(sel, cat));
    compiledDml_.reset();
    compiledSerial_ = s.ddlSerial;
    access_ = cat.touched;
    fullScans_ = fullScansOf(c, compiledQuery_->sql, byRowid_, indexedTables_);
  }
  s.noteAccess(access_);
  const sql::CompiledQuery& q = *compiledQuery_;
  columns_ = q.columns;
  fetchTypes_.clear();
  for (auto& c : columns_) fetchTypes_.push_back(c.type);
  if (describeOnly) {
    closeCursor();
    return;
  }
  {
    const sql::Query& top = *sel.query;
    sorts_ = !top.orderBy.empty() || top.kind != sql::Query::Kind::Core ||
             (top.core && (top.core->distinct || !top.core->groupBy.empty()));
    if (sorts_) {
      s.count(kStatSortsMemory);
      if (auto* cost = s.costTarget()) ++cost->sorts;
    }
    // A full scan reads every block of the table; one of more than a fiftieth of the buffer
    // cache counts as a long table.
    scanBlocks_ = 0;
    int64_t longScans = 0;
    for (int64_t obj : fullScans_) {
      StmtRef b = s.cached("SELECT COALESCE(SUM(X.BLOCKS), 0) FROM OSIM_SEGMENT G JOIN OSIM_EXTENT X ON X.SEG = G.SEG "
                           "WHERE G.OBJ = ? AND G.TYPE = 'TABLE'");
      b->bind(1, obj);
      const int64_t blocks = b->step() ? b->i64(0) : 0;
      scanBlocks_ += blocks;
      if (blocks > 40) ++longScans;
    }
    // Tables reached through an index or their key are not scanned.
    const int64_t scans = top.core ? std::max<int64_t>(1, static_cast<int64_t>(top.core->from.size())) : 2;
    s.count(kStatTableScansShort, std::max<int64_t>(0, scans - indexedTables_ - longScans));
    if (longScans) s.count(kStatTableScansLong, longScans);
  }
  if (q.forUpdate) {
    if (reader_) s.releaseReader(reader_);
    reader_ = nullptr;
    buffered_ = runForUpdate(s, q, [&](sqlite3_stmt* st) { bindCompiled(st, q.binds); }, &lobs_);
    useBuffer_ = true;
    atEnd_ = false;
    return;
  }
  // A sorted result is whole only after all its rows are read: one too large for the buffer
  // would be sorted twice.
  if (ownConnection && !sorts_ && readSmallResult(q)) return;
  if (!reader_) reader_ = s.acquireReader();
  attachTableFiles(reader_, q.sql);
  int rc = sqlite3_prepare_v2(reader_, q.sql.c_str(), static_cast<int>(q.sql.size()), &cursor_, nullptr);
  if (rc != SQLITE_OK) {
    OraError e = sql::sqliteError(reader_);
    closeCursor();
    throw e;
  }
  bindCompiled(cursor_, q.binds);
  fetchAccounted_ = false;
  // The first step fixes the read snapshot: the query sees the data as of its execution.
  rc = sqlite3_step(cursor_);
  if (rc == SQLITE_ROW) {
    pending_ = true;
    atEnd_ = false;
  } else if (rc == SQLITE_DONE) {
    pending_ = false;
    atEnd_ = false;
  } else {
    OraError e = sql::sqliteError(reader_);
    closeCursor();
    throw e;
  }
}

bool StatementImpl::readSmallResult(const sql::CompiledQuery& q) {
  // Read twice when it is not small: past this many rows the reader reads it all again.
  constexpr size_t kSmallRows = 32;
  // Sequences and PL/SQL functions act once per evaluation: such a query is read only once.
  for (const char* acting : {"osim_nextval", "osim_currval", "osim_call"})
    if (q.sql.find(acting) != std::string::npos) return false;
  SessionCore& s = *core_;
  sqlite3_stmt* st = nullptr;
  attachTableFiles(s.conn, q.sql);
  if (sqlite3_prepare_v2(s.conn, q.sql.c_str(), static_cast<int>(q.sql.size()), &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return false;  // the reader gives the error as it always has
  }
  bindCompiled(st, q.binds);
  std::vector<std::vector<Value>> rows;
  const size_t n = fetchTypes_.size();
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW && rows.size() < kSmallRows) {
    rows.emplace_back(n);
    for (size_t i = 0; i < n; ++i) sql::readColumn(st, static_cast<int>(i), fetchTypes_[i], rows.back()[i]);
  }
  sqlite3_finalize(st);
  // More rows, or a failure the fetches would meet only at its row: the reader's cursor.
  if (rc != SQLITE_DONE || s.stoppedBy.load()) return false;
  buffered_ = std::move(rows);
  bufferedPos_ = 0;
  useBuffer_ = true;
  probed_ = true;
  atEnd_ = false;
  fetchAccounted_ = false;
  return true;
}

int StatementImpl::advance(std::vector<Value>& row) {
  SessionCore& s = *core_;
  if (s.gone || s.ended) {
    int code = s.ended ? 1012 : s.goneCode;
    if (s.goneCode == 3113) s.goneCode = 3114;
    closeCursor();
    oraFail(code ? code : 1012);
  }
  // A session killed or a server gone since the last row fails the fetch (its rows are gone).
  if (s.killRequested.load(std::memory_order_relaxed) || (++fetchTicks_ & 63) == 0 ||
      processFaultGeneration() != s.faultGeneration) {
    try {
      s.checkConnection((fetchTicks_ & 63) == 0);
    } catch (...) {
      closeCursor();
      throw;
    }
  }
  if (useBuffer_ && probed_) {
    // As a cursor's rows: a break stops the fetch after the first, and their cost is counted
    // once at their end.
    if (bufferedPos_ > 0 && s.breakRequested.load(std::memory_order_relaxed) && s.breakRequested.exchange(false)) {
      closeCursor();
      oraFail(1013);
    }
    if (bufferedPos_ >= buffered_.size()) {
      accountFetch();
      closeCursor();
      return 0;
    }
    row = std::move(buffered_[bufferedPos_++]);
    ++rowCount_;
    return 2;
  }
  if (useBuffer_) {
    if (bufferedPos_ >= buffered_.size()) {
      closeCursor();
      return 0;
    }
    row = std::move(buffered_[bufferedPos_++]);
    ++rowCount_;
    s.fetchSqlId = sqlId_;
    s.count(kStatRowsFetched);
    if (auto* cost = s.costTarget()) ++cost->rows;
    s.fetchSqlId = 0;
    return 2;
  }
  if (!cursor_ || atEnd_) {
    if (columns_.empty() && !cursor_ && atEnd_ && ast_->kind != sql::StmtKind::Select) oraFail(1002);
    return 0;
  }
  if (!pending_) {
    // A break stops a fetch after the row in hand.
    if (s.breakRequested.load(std::memory_order_relaxed) && s.breakRequested.exchange(false)) {
      closeCursor();
      oraFail(1013);
    }
    int rc;
    {
      Interruptible running(s);
      rc = sqlite3_step(cursor_);
    }
    if (rc == SQLITE_INTERRUPT || s.stoppedBy.load()) {
      closeCursor();
      const int code = s.stoppedBy.exchange(0);
      s.failStopped(code ? code : 1013);
    }
    if (rc == SQLITE_DONE) {
      accountFetch();
      closeCursor();
      return 0;
    }
    if (rc != SQLITE_ROW) {
      OraError e = sql::sqliteError(reader_);
      closeCursor();
      throw e;
    }
  }
  pending_ = false;
  return 1;
}

bool StatementImpl::fetch(std::vector<Value>& row) {
  const int got = advance(row);
  if (got != 1) return got == 2;
  const size_t n = fetchTypes_.size();
  row.resize(n);
  for (size_t i = 0; i < n; ++i) sql::readColumn(cursor_, static_cast<int>(i), fetchTypes_[i], row[i]);
  ++rowCount_;
  return true;
}

bool StatementImpl::fetchView(std::vector<CellView>& cells, std::vector<Value>& scratch) {
  const int got = advance(scratch);
  if (got == 0) return false;
  if (got == 2) {
    cells.resize(scratch.size());
    for (size_t i = 0; i < scratch.size(); ++i) cells[i] = viewOf(scratch[i]);
    return true;
  }
  // The cells as SQLite holds them; the rare kinds through a value of their own.
  const size_t n = fetchTypes_.size();
  cells.resize(n);
  scratch.resize(n);
  for (size_t i = 0; i < n; ++i) {
    CellView& c = cells[i];
    c.value = nullptr;
    const OraType type = fetchTypes_[i];
    sqlite3_value* v = sqlite3_column_value(cursor_, static_cast<int>(i));
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) {
      c.kind = Value::Kind::Null;
    } else if (t == SQLITE_INTEGER && type == OraType::Number) {
      c.kind = Value::Kind::Integer;
      c.i = sqlite3_value_int64(v);
    } else if (t == SQLITE_FLOAT && type == OraType::Number) {
      const double d = sqlite3_value_double(v);
      if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
        c.kind = Value::Kind::Integer;
        c.i = static_cast<int64_t>(d);
      } else {
        c.kind = Value::Kind::Real;
        c.d = d;
      }
    } else if (t == SQLITE_FLOAT && type == OraType::Date) {
      c.kind = Value::Kind::Date;
      c.date = sql::julianToDate(sqlite3_value_double(v));
    } else if (t == SQLITE_TEXT && type != OraType::Number && type != OraType::Date && type != OraType::Raw &&
               type != OraType::LongRaw) {
      c.kind = Value::Kind::Text;
      c.p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      c.n = static_cast<size_t>(sqlite3_value_bytes(v));
    } else {
      scratch[i] = sql::columnValue(cursor_, static_cast<int>(i), type);
      c = viewOf(scratch[i]);
    }
  }
  ++rowCount_;
  return true;
}

void StatementImpl::accountFetch() {
  fetchAccounted_ = true;
  SessionCore& s = *core_;
  // The fetches' costs belong to this statement, whatever the session ran since.
  s.fetchSqlId = sqlId_;
  s.count(kStatRowsFetched, static_cast<int64_t>(rowCount_));
  const int64_t gets = static_cast<int64_t>(rowCount_ / 20 + 1) + scanBlocks_;
  s.count(kStatSessionLogicalReads, gets);
  s.count(kStatConsistentGets, gets);
  s.count(kStatTableScanRowsGotten, static_cast<int64_t>(rowCount_));
  s.count(kStatTableScanBlocks, gets);
  if (byRowid_) s.count(kStatTableFetchByRowid, static_cast<int64_t>(rowCount_));
  if (sorts_) s.count(kStatSortsRows, static_cast<int64_t>(rowCount_));
  // Rows travel to the client in batches of 25.
  s.count(kStatBytesSent, static_cast<int64_t>(rowCount_ * 48));
  s.count(kStatRoundtrips, static_cast<int64_t>(rowCount_ / 25));
  if (auto* cost = s.costTarget()) cost->rows += static_cast<int64_t>(rowCount_);
  s.fetchSqlId = 0;
}

void StatementImpl::runDml(const sql::Statement& stmt) {
  SessionCore& s = *core_;
  if (shape_ && (!compiledDml_ || compiledSerial_ != s.ddlSerial) && shape_->compiled &&
      shape_->serial == s.ddlSerial && shape_->privileges == s.privilegeEpoch) {
    compiledDml_ = shape_->compiled;
    compiledQuery_.reset();
    compiledSerial_ = shape_->serial;
    access_ = shape_->access;
  }
  if (!compiledDml_ || compiledSerial_ != s.ddlSerial) {
    CatalogImpl cat(s, s.conn);
    compiledDml_ = std::make_shared<sql::CompiledDml>(sql::compileDml(stmt, cat));
    compiledQuery_.reset();
    compiledSerial_ = s.ddlSerial;
    access_ = cat.touched;
    if (shape_) {
      shape_->compiled = compiledDml_;
      shape_->serial = compiledSerial_;
      shape_->privileges = s.privilegeEpoch;
      shape_->access = access_;
    }
  }
  // Decimal literals bound as SQLite itself reads them in SQL text.
  if (liftedReals_.size() != lifted_.size()) {
    liftedReals_.assign(lifted_.size(), 0.0);
    for (size_t k = 0; k < lifted_.size(); ++k) {
      if (lifted_[k].kind != sql::LiftedLiteral::Kind::Real) continue;
      auto known = s.literalReals.find(lifted_[k].value);
      if (known != s.literalReals.end()) {
        liftedReals_[k] = known->second;
        continue;
      }
      StmtRef q = s.cached("SELECT CAST(?1 AS REAL)");
      q->bind(1, lifted_[k].value);
      liftedReals_[k] = q->step() ? sqlite3_column_double(q->get(), 0) : 0.0;
      if (s.literalReals.size() >= 4096) s.literalReals.clear();
      s.literalReals.emplace(lifted_[k].value, liftedReals_[k]);
    }
  }
  s.noteAccess(access_);
  const sql::CompiledDml& d = *compiledDml_;
  std::vector<Value> returned;
  // The call's end is written with the change itself.
  rowCount_ = applyDml(s, d, [&](sqlite3_stmt* st) { bindCompiled(st, d.binds); }, returned, true);
  for (size_t i = 0; i < d.returningInto.size() && i < returned.size(); ++i) {
    auto& slot = binds_[d.returningInto[i]];
    slot.value = returned[i];
    slot.bound = true;
  }
}

}  // namespace osim
