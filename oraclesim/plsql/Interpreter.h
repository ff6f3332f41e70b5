// Interpreter of anonymous PL/SQL blocks: declarations, assignments, control flow, SQL inside
// blocks, exceptions and the built-in package routines. Expressions are compiled by the SQL
// translator (variables become SQLite parameters) and evaluated by SQLite.
#pragma once

#include "core/Types.h"
#include "host/SessionHost.h"
#include "sql/Catalog.h"

#include <memory>
#include <string>
#include <vector>

namespace osim {

namespace sql {
struct PlsqlBlockStmt;
}

// Built-in package functions callable from SQL and PL/SQL expressions.
std::optional<sql::FunctionRef> builtinFunction(SessionHost& s, const std::vector<std::string>& parts);
Value callBuiltinFunction(SessionHost& s, const std::string& owner, const std::string& package,
                          const std::string& name, const std::vector<Value>& args);

// Built-in package procedures. ARGS are the evaluated arguments; OUT receives values for out
// parameters by position (empty Value where none). Returns false when the procedure is unknown.
bool callBuiltinProcedure(SessionHost& s, const std::vector<std::string>& parts,
                          const std::vector<Value>& args, std::vector<Value>& out, int offset,
                          const std::string& text);

// What the compiler knows of a built-in package routine.
struct BuiltinRoutine {
  bool function = false;
  bool returnsNumber = false;
  bool returnsBoolean = false;
  int minArgs = 0, maxArgs = 0;
};
// 0: PARTS names no built-in package; 1: the package has no such routine; 2: found (R filled);
// 3: the package exists but the session may not execute it.
int builtinRoutine(SessionHost& s, const std::vector<std::string>& parts, BuiltinRoutine& r);

// Stored functions callable from SQL and PL/SQL expressions.
std::optional<sql::FunctionRef> userFunction(SessionHost& s, const std::vector<std::string>& parts);
Value callUserFunction(SessionHost& s, const std::string& owner, const std::string& package,
                       const std::string& name, const std::vector<Value>& args);

// The enabled triggers of one table, parsed once (TriggerSet is opaque outside the interpreter).
struct TriggerSet;
std::shared_ptr<TriggerSet> loadTriggers(SessionHost& s, int64_t tableObj);
bool hasTriggers(const TriggerSet& t);
// Fires the triggers for EVENT (INSERT, UPDATE, DELETE) at TIMING (BEFORE, AFTER). Row triggers
// get the row's values by column name; BEFORE row triggers may change NEWVALS.
// UPDATED lists the columns an UPDATE sets (for UPDATE OF triggers); empty for other events.
// MUTATES: a row trigger may not see its table (false for a single-row INSERT ... VALUES).
void fireTriggers(SessionHost& s, const TriggerSet& t, const std::string& timing, const std::string& event,
                  bool row, const std::vector<std::string>& columns, const std::vector<ColumnDesc>& types,
                  const std::vector<Value>* oldVals, std::vector<Value>* newVals,
                  const std::vector<std::string>& updated = {}, bool mutates = true);

// Runs an anonymous PL/SQL block; out-binds are written back into BINDS.
void runPlsqlBlock(SessionHost& s, const sql::PlsqlBlockStmt& block, const std::string& text,
                   std::map<std::string, BindSlot>& binds);

// The current exception in a handler (SQLCODE / SQLERRM).
struct PlErrorState {
  int code = 0;
  bool user = false;  // a user-defined exception (SQLCODE +1)
  std::string message;
};

}  // namespace osim
