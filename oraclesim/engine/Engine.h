// The simulated server's engine as the client-library surface (oraclesim/oci) and the tool
// (oraclesim/tool) see it. Everything below is thread-safe where it says so; a Session is used
// by one thread at a time except breakCall(), which any thread may call.
#pragma once

#include "core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace osim {

enum class ConnectMode { Normal, SysDba, SysOper };

// One cell of the row in hand as the statement holds it, valid until its next fetch: a fetch
// into a client's buffers copies each cell once, from here. Kind Null, Integer (i), Real (d),
// Text (p, n) or Date (date); anything else (exact numbers, raw bytes) is in value.
struct CellView {
  Value::Kind kind = Value::Kind::Null;
  int64_t i = 0;
  double d = 0;
  const char* p = nullptr;
  size_t n = 0;
  OraDate date;
  const Value* value = nullptr;
};

// Where a LOB column of a fetched row lives, so that a locator can write the value back.
struct LobLocation {
  std::string owner, table, column, rowid;
  int64_t xid = 0;  // the transaction that locked the row
};

class Statement {
public:
  virtual ~Statement() = default;
  virtual StmtType type() const = 0;
  // Placeholder names in order of first appearance, upper-cased, without the colon.
  virtual std::vector<std::string> bindNames() const = 0;
  // Binds a value (in or in/out). A name the statement does not use: OraError 1036.
  virtual void bind(const std::string& name, const Value& value) = 0;
  // Runs the statement. describeOnly: a query is parsed and described, no row is produced.
  // Unbound placeholders: OraError 1008. May block on a row lock; breakCall() ends it (1013).
  virtual void execute(bool describeOnly = false) = 0;
  // Select list after execute (empty for other statements).
  virtual const std::vector<ColumnDesc>& columns() const = 0;
  // Next row of a query into ROW (one Value per column); false at the end.
  virtual bool fetch(std::vector<Value>& row) = 0;
  // The same as views (CellView); SCRATCH holds values the views may point into.
  virtual bool fetchView(std::vector<CellView>& cells, std::vector<Value>& scratch) {
    if (!fetch(scratch)) return false;
    cells.resize(scratch.size());
    for (size_t i = 0; i < scratch.size(); ++i) cells[i] = viewOf(scratch[i]);
    return true;
  }
  static CellView viewOf(const Value& v) {
    CellView c;
    c.kind = v.kind;
    switch (v.kind) {
      case Value::Kind::Integer: c.i = v.i; break;
      case Value::Kind::Real: if (v.s.empty()) c.d = v.d; else c.value = &v; break;
      case Value::Kind::Text: c.p = v.s.data(); c.n = v.s.size(); break;
      case Value::Kind::Date: c.date = v.date; break;
      case Value::Kind::Bytes: c.value = &v; break;
      case Value::Kind::Null: break;
    }
    return c;
  }
  // Rows processed by DML, or fetched so far by a query.
  virtual uint64_t rowCount() const = 0;
  // OCI_ATTR_SQLFNCODE of the executed statement (3 INSERT, 4 SELECT, 5 UPDATE, 9 DELETE,
  // 1 CREATE TABLE, 47 PL/SQL EXECUTE, ...).
  virtual int sqlFunctionCode() const = 0;
  // Value of a bind variable after execution (out-binds of PL/SQL, RETURNING ... INTO).
  virtual Value boundValue(const std::string& name) const = 0;
  // Success-with-info after execute (for example 24344: compiled with errors); 0 when none.
  virtual int warningCode() const = 0;
  // The row fetched last: where its LOB in COLUMN lives. Known for a column read straight
  // from a table whose rows the query locked (SELECT ... FOR UPDATE); false otherwise.
  virtual bool lobLocation(size_t column, LobLocation& out) const { (void)column; (void)out; return false; }
};

class Session {
public:
  virtual ~Session() = default;
  virtual int sid() const = 0;
  virtual int serial() const = 0;
  virtual std::string user() const = 0;
  // Parse errors throw OraError with parseOffset set.
  virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Thread-safe: makes the call running on this session fail with ORA-01013.
  virtual void breakCall() = 0;
  virtual void changePassword(const std::string& oldPassword, const std::string& newPassword) = 0;
  // A normal end commits open work, as Oracle does.
  virtual void end() = 0;
  // Warning from logon (28002 text), empty when none.
  virtual std::string logonWarning() const = 0;
  // The rows of a cursor variable a PL/SQL call opened and handed out (a bound REF CURSOR), as
  // an executed query; the caller then owns it. Null when REF is no open cursor of this session.
  virtual std::unique_ptr<Statement> openCursor(const Value& ref) { (void)ref; return nullptr; }
  // The cursor variable a statement from openCursor stands for, to bind into a later call that
  // fetches from or closes it; null when it is no open cursor of this session.
  virtual Value cursorValue(Statement& cursor) { (void)cursor; return Value(); }
  // A DATE as text the way this session converts it (NLS_DATE_FORMAT, NLS_DATE_LANGUAGE):
  // what a client reads when it fetches a DATE into a character buffer. Empty: the default
  // form (DD-MON-YY).
  virtual std::string dateText(const OraDate& d) const { (void)d; return std::string(); }
  // Replaces the LOB at AT with VALUE in this session's transaction. The row must be one the
  // transaction holds (locked or changed): ORA-22920 otherwise.
  virtual void writeLob(const LobLocation& at, const Value& value) {
    (void)at; (void)value;
    throw OraError(22920, "ORA-22920: row containing the LOB value is not locked");
  }
};

struct LogonInfo {
  std::string user;      // empty user and password: external credentials
  std::string password;
  ConnectMode mode = ConnectMode::Normal;
  std::string program = "quillmark";
  std::string osUser;    // filled from the process when empty
  std::string machine;   // filled from the host name when empty
};

class Database {
public:
  virtual ~Database() = default;
  // "Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production" or the Oracle 7 banner.
  virtual std::string versionBanner() const = 0;
  // Logon failures: 1017, 28000 (locked), 28001 (expired: thrown); 28002 is a warning.
  virtual std::unique_ptr<Session> logon(const LogonInfo& info) = 0;
  // Password change without a session (logon with an expired password).
  virtual void changePassword(const std::string& user, const std::string& oldPassword,
                              const std::string& newPassword) = 0;
};

// Opens a database by net service name: empty alias -> file named by $ORACLESIM_DB; otherwise
// the (FILE = ...) of the alias in $TNS_ADMIN/tnsnames.ora. Unknown alias: OraError 12154.
// Databases are shared per file within a process.
std::shared_ptr<Database> openByAlias(const std::string& alias);
std::shared_ptr<Database> openFile(const std::string& path);

// How a database link's USING alias becomes a database file; the client library installs its
// net service name lookup here. Unset: every alias is unknown (ORA-12154). Thread-safe.
void setServiceResolver(std::function<std::string(const std::string& alias)> resolve);

// Makes a new database: the dictionary, the instance's fixed content, SYS and SYSTEM with the
// DBA role, PUBLIC, the standard roles. The demo content (oraclesim/seed) is loaded afterwards by
// the tool through ordinary sessions.
struct CreateOptions {
  bool oracle7 = false;  // Oracle 7 banner and the V$ shapes of Oracle 7
};
// An existing PATH must be a database of ours (it is replaced); anything else there, or a journal
// left without its database, is refused with OraError 1119 and nothing is changed. The new file
// and its journals are readable by their owner only.
void createDatabase(const std::string& path, const CreateOptions& options);
// Whether PATH is a database file made by createDatabase.
bool isDatabaseFile(const std::string& path);

// The simulator's clock: it runs at the real rate from WHEN ("YYYY-MM-DD HH24:MI[:SS]", local
// time), or from the real time when WHEN is empty. The environment variable ORACLESIM_NOW sets it
// when the clock is first read. False (and no change) for a text that is no such time.
bool setClock(const std::string& when);

// Faults on demand for tests: the environment variable ORACLESIM_FAULT, or this call.
//   "server-gone"      every session's next call fails with 3113, later ones with 3114
//   "slow"             every execute runs until broken (then 1013)
//   "error:NNNN"       the next statement of any session fails with ORA-NNNN
//   ""                 no fault
// Any other text is refused with a message on standard error (false; the fault stays as it was).
bool setFault(const std::string& fault);

}  // namespace osim
