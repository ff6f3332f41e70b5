#include "sql/Functions.h"

#include <sqlite3.h>

namespace osim::sql {

void registerFunctions(sqlite3*, FunctionHost*) {}
OraError sqliteError(sqlite3* db) { return OraError(600, sqlite3_errmsg(db)); }

}  // namespace osim::sql
