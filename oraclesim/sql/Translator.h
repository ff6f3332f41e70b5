// Translation of parsed Oracle SQL to SQLite SQL over the engine's row sources (Catalog.h).
//
// Parameters in the produced SQL:
//   :b1, :b2 ...  the statement's Oracle placeholders: :b<i+1> carries binds[i]
//   :v<n>         PL/SQL variables, as named by a VariableScope
//   :r_rowid      the changed row's ROWID in a RETURNING query
//   :r_current    the current row of the cursor of WHERE CURRENT OF
//   :e_...        the engine's own, inside row-source text
// Bind them with bindValue() (Functions.h) so dates and '' are encoded as Catalog.h says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sql/Ast.h"
#include "sql/Catalog.h"

namespace osim::sql {

// SQLite parameter name of the statement's Oracle bind number I (0-based) in `binds`.
std::string bindParameter(size_t i);

// PL/SQL variables seen by SQL inside a block. Names not found as columns are looked up here
// (columns win, as in PL/SQL): ["V"], ["REC","FIELD"], ["PKG","VAR"]; cursor attributes come
// as [cursor, "%FOUND"] and ["SQL", "%ROWCOUNT"]. Return nullopt for an unknown name.
struct VariableRef {
  std::string parameter;   // SQLite parameter to paste, e.g. ":v3"
  ColumnDesc type;         // its declared type (name ignored)
};
class VariableScope {
public:
  virtual ~VariableScope() = default;
  virtual std::optional<VariableRef> lookup(const std::vector<std::string>& parts) = 0;
  // The type of the Oracle placeholder NAME (upper case, no colon) when the caller knows it
  // (a bound value); otherwise placeholders count as VARCHAR2(4000).
  virtual std::optional<ColumnDesc> bindType(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
};

// A table whose rows a SELECT ... FOR UPDATE locks: the ROWID of its row is result column
// `column` (after the visible ones).
struct LockTarget {
  std::string owner, name;
  int column = 0;
};

struct CompiledQuery {
  std::string sql;                     // one SQLite SELECT
  std::vector<std::string> binds;      // Oracle placeholder names, first appearance order
  std::vector<std::string> variables;  // scope parameters used (":v3" ...), no duplicates
  std::vector<ColumnDesc> columns;     // the visible select list, as Oracle describes it
  int hiddenColumns = 0;               // extra result columns after `columns` (lock ROWIDs)
  std::vector<LockTarget> locks;       // FOR UPDATE [OF]: which tables' rows to lock
  bool forUpdate = false;
  bool nowait = false;
  std::vector<ExprPtr>* into = nullptr;  // SELECT ... INTO targets (points into the AST)
};

// SELECT (or a Query node) to SQLite. Errors: OraError 942, 904, 918, 979, 937, 934, 1789, 932,
// 2289 ... with parseOffset at the offending name as Oracle gives it.
CompiledQuery compileQuery(const Query& query, Catalog& catalog,
                           VariableScope* scope = nullptr);
CompiledQuery compileQuery(const SelectStmt& stmt, Catalog& catalog,
                           VariableScope* scope = nullptr);

// INSERT / UPDATE / DELETE as queries the engine applies with its row versions:
//   INSERT  sql yields the new rows: one column per target.columns entry (table order),
//           unnamed columns take their DEFAULT (or NULL); values already converted to the
//           column's type (ORA-01722, 01401, 01438 raised while stepping)
//   UPDATE  sql yields, per target row: its ROWID, then the new value of each column listed in
//           setColumns (converted as above)
//   DELETE  sql yields the ROWID of each target row
// WHERE CURRENT OF c (PL/SQL): the row is the one with ROWID :r_current (bind the cursor's
// current row).
// RETURNING: returningSql selects returningColumns of one row of the target with ROWID
// :r_rowid (run it after an INSERT/UPDATE is applied, before a DELETE is), and the values go
// to returningInto (Oracle bind names, or scope parameters for PL/SQL variables).
struct CompiledDml {
  StmtKind kind = StmtKind::Insert;
  RowSource target;
  std::string sql;
  std::vector<std::string> binds;
  std::vector<std::string> variables;
  std::vector<int> setColumns;         // UPDATE: index in target.columns per value column
  bool singleRow = false;              // INSERT ... VALUES: one row, its table not mutating
  std::string returningSql;            // empty without RETURNING
  std::vector<ColumnDesc> returningColumns;
  std::vector<std::string> returningInto;     // bind names (upper case, no colon)
  std::vector<bool> returningIntoIsVariable;  // true: the entry is a scope parameter
};
CompiledDml compileDml(const Statement& stmt, Catalog& catalog, VariableScope* scope = nullptr);

// An expression alone (PL/SQL): `sql` is "SELECT <expr>" with variables as parameters.
struct CompiledExpr {
  std::string sql;
  std::vector<std::string> binds;
  std::vector<std::string> variables;
  ColumnDesc type;
};
CompiledExpr compileExpression(const Expr& expr, Catalog& catalog, VariableScope* scope);

// Whether NAME is a built-in SQL function (row or aggregate), with the argument counts it takes.
bool sqlFunctionArity(const std::string& name, int& minArgs, int& maxArgs);

// The describe name Oracle gives an expression of the select list: the text as written, with
// everything outside quotes upper-cased and blanks removed (`count(*)` -> COUNT(*),
// `sysdate + 1` -> SYSDATE+1).
std::string describeName(const std::string& sql, int begin, int end);

// A name ready for SQLite text: always double-quoted, inner quotes doubled.
std::string quoteSqliteName(const std::string& name);

}  // namespace osim::sql
