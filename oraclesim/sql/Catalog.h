// What the SQL translator asks of the engine: names as one user sees them, resolved to row
// sources it can splice into SQLite, plus sequences, stored functions and per-session values.
//
// Values in SQLite (this library owns the encoding; Functions.h has the helpers):
//   NUMBER    INTEGER when the value is integral and fits in 64 bits, else REAL
//   VARCHAR2, CHAR, LONG, ROWID   TEXT; an empty string is never stored (it is NULL)
//   DATE      REAL: the julian day number of the local date and time (2451545.0 is
//             2000-01-01 12:00:00), so date + 1 is the next day and date - date is days
//   RAW, LONG RAW  BLOB
//   CLOB, NCLOB   TEXT; an empty LOB (EMPTY_CLOB()) is a zero-length BLOB, so it is not NULL
//   BLOB      BLOB (zero length: empty, not NULL)
//   BFILE     TEXT: directory alias, a unit separator (0x1F), file name
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Types.h"

namespace osim::sql {

struct CatalogColumn {
  std::string name;        // Oracle name (upper case unless created quoted)
  std::string sqlName;     // how the row source's SQL names it, ready to paste ("c3", "\"x\"")
  OraType type = OraType::Varchar2;
  int size = 0;            // bytes as DATA_LENGTH: VARCHAR2(30) 30, NUMBER 22, DATE 7
  int precision = 0;       // NUMBER(p,s): p; 0 for NUMBER without precision; FLOAT: binary p
  int scale = 0;           // NUMBER(p,s): s; -127 for FLOAT / unconstrained NUMBER
  bool nullable = true;
  bool isFloat = false;    // declared FLOAT
  bool nchar = false;      // NCHAR, NVARCHAR2, NCLOB
  std::string defaultText; // DEFAULT expression in Oracle SQL as written; empty when none
};

// A table, view or fixed view as seen by the current user.
struct RowSource {
  std::string owner, name;     // the object reached (after synonyms)
  std::string objectType;      // TABLE, VIEW, ...
  // FROM item: a table name or a parenthesised SELECT; the translator appends " AS alias".
  // It may use SQLite parameters of the engine's own: they must be named with the prefix
  // ":e_" (the translator's own are ":b<n>", ":v<n>" of a scope, ":r_rowid").
  std::string sql;
  std::vector<CatalogColumn> columns;  // in table order (SELECT * order)
  std::string rowidSql;        // column of `sql` giving the 18-character ROWID; empty: none
  // Column of `sql` numbering the rows by the row number inside their ROWID (osim_rowid_xr
  // decodes a ROWID of object rowidObject into it), rowSlots numbers to each: the rows of
  // ROWID x are numbered from osim_rowid_xr(obj, x) * rowSlots on. ROWID = x goes through it.
  std::string xrSql;
  long long rowidObject = 0;
  int rowSlots = 1;
  bool updatable = true;       // a table (DML allowed)
};

struct SequenceRef {
  std::string owner, name;
};

// A stored function callable from SQL (issue of stored units); the translator emits a call of
// the SQLite function osim_call('OWNER', 'PACKAGE', 'NAME', args...), which reaches
// FunctionHost::callFunction.
struct FunctionRef {
  std::string owner, package, name;
  ColumnDesc result;           // describe of a call in the select list
};

class Catalog {
public:
  virtual ~Catalog() = default;
  // schema empty: resolve NAME as the user sees it (own object, private then public synonym).
  // dblink non-empty: name@dblink. Unknown or invisible: nullopt (the translator raises
  // ORA-00942 at the name's offset). May throw OraError itself (for example 1031).
  virtual std::optional<RowSource> table(const std::string& schema, const std::string& name,
                                         const std::string& dblink) = 0;
  // Unknown sequence: nullopt (ORA-02289).
  virtual std::optional<SequenceRef> sequence(const std::string& schema,
                                              const std::string& name) = 0;
  // An Oracle 7 server: no LOB functions.
  virtual bool oracle7() const { return false; }
  // parts as written: ["F"], ["PKG","F"], ["SCHEMA","PKG","F"]. Built-in functions are never
  // asked. Default: no stored functions.
  virtual std::optional<FunctionRef> function(const std::vector<std::string>& parts) {
    (void)parts;
    return std::nullopt;
  }
};

// Values of the session running a statement, as USER, UID, SYSDATE, USERENV report them.
struct SessionContext {
  std::string user;                 // USER
  int64_t uid = 0;                  // UID
  int64_t sessionId = 0;            // USERENV('SESSIONID') (the AUDSID)
  std::string terminal = "unknown"; // USERENV('TERMINAL')
  std::string language = "AMERICAN_AMERICA.WE8ISO8859P1";  // USERENV('LANGUAGE')
  bool isDba = false;               // USERENV('ISDBA')
  int64_t entryId = 0;              // USERENV('ENTRYID')
  std::string dateFormat = "DD-MON-YY";  // NLS_DATE_FORMAT (ALTER SESSION may change it)
  std::string dateLanguage = "AMERICAN"; // NLS_DATE_LANGUAGE
  std::string numericChars = ".,";       // NLS_NUMERIC_CHARACTERS: decimal, then group
  OraDate sysdate;                  // SYSDATE; the engine fixes it per statement execution
};

// Per-connection services behind the SQLite functions (registerFunctions in Functions.h). The
// engine points them at the session whose statement runs on that connection. Errors: throw
// OraError; it comes back to the engine through sqliteError().
class FunctionHost {
public:
  virtual ~FunctionHost() = default;
  virtual const SessionContext& context() = 0;
  virtual int64_t nextval(const std::string& owner, const std::string& name) = 0;
  // Before the session's first NEXTVAL: OraError 8002.
  virtual int64_t currval(const std::string& owner, const std::string& name) = 0;
  virtual Value callFunction(const std::string& owner, const std::string& package,
                             const std::string& name, const std::vector<Value>& args) {
    (void)owner; (void)package; (void)name; (void)args;
    throw OraError(904, "ORA-00904: invalid column name");
  }
};

}  // namespace osim::sql
