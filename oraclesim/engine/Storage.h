// The storage model: tablespaces, datafiles, segments and their extents, rollback segments and
// the online redo logs, kept in the simulator's own tables so that every storage view is
// computed from one source and the views always agree with each other.
#pragma once

#include "engine/EngineImpl.h"
#include "host/StorageViews.h"
#include "sql/Ast.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osim {

// Gives a file made before the free-space hints their table (none when it cannot be written).
void upgradeStorageSchema(sqlite3* c);

// Segment bookkeeping, inside the caller's write transaction.
void createTableSegment(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses);
// Grows the segment of table OBJ for ROWS new rows of BYTES in all (ORA-01653 / ORA-01631 when it
// cannot); BYTES < 0: as the rows' declared column sizes suggest.
void growTableSegment(sqlite3* c, int64_t obj, int64_t rows, int64_t bytes = -1);
// What growing the segments of a table for new rows needs, read once while the dictionary stays
// as it is: its segment and PCTFREE, and each index's segment and key columns (positions in the
// table's column list).
struct SegmentPlan {
  int64_t table = 0, tableSeg = 0, pctFree = 10, blockSize = 0;
  struct Index {
    int64_t seg = 0, obj = 0;
    std::vector<int> cols;
    std::vector<OraType> types;
    bool plain = true;  // every key column is a column of the table
  };
  std::vector<Index> indexes;
};
SegmentPlan segmentPlan(sqlite3* c, int64_t obj, const std::vector<sql::CatalogColumn>& cols);
// As above for the rows session S just inserted with these values (as bound, one vector a row)
// taking BYTES in all; their index entries are measured from the same values. A segment whose
// blocks still hold what it grew by only adds to S's pending bytes; one that needs them is
// written with its pending bytes and extended. KEEPROOM: the call owns its file transaction, so
// the room read back then stays known.
void growTableSegment(SessionCore& s, const SegmentPlan& plan, const std::vector<std::vector<sqlite3_value*>>& rows,
                      int64_t bytes, bool keepRoom);
// Writes S's pending segment growth, inside a write transaction. Space another session took
// meanwhile is added as it can be: a segment left short extends with its next insert.
void flushSegmentUse(SessionCore& s);
// Bytes a row of these values takes in its block: row header and directory entry, and for each
// column a length byte (three past 250) and its data as the server stores it.
int64_t storedRowBytes(const std::vector<sql::CatalogColumn>& cols, sqlite3_value* const* values, size_t count);
void dropObjectSegments(sqlite3* c, int64_t obj);
// Before transaction XID ends: its undo counts in its rollback segment's writes and gets, and the
// segment extends when the undo did not fit.
void creditRollbackSegment(sqlite3* c, int64_t xid);
// Before transaction XID is rolled back: its undo for tables in offline tablespaces waits in a
// DEFERRED ROLLBACK segment in SYSTEM until the tablespace comes back online.
void deferRollback(sqlite3* c, int64_t xid);
// STORAGE (NEXT, MAXEXTENTS, PCTINCREASE) and ALLOCATE EXTENT clauses of ALTER TABLE / ALTER
// INDEX on the segment of OBJ.
void alterSegmentStorage(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses);
// ORA-00376 when table OBJ's tablespace is offline, ORA-00372 when it is read only.
void checkTablespaceWritable(sqlite3* c, int64_t obj);
// The same from the tablespace's state as read before (it changes only with a command that
// moves the dictionary's change counter).
struct TablespaceState {
  std::string status, file;
};
TablespaceState tablespaceState(sqlite3* c, int64_t obj);
void checkTablespaceWritable(const TablespaceState& st);
// Drops table OBJ with its columns, indexes, constraints and grants (in Ddl.cpp).
void dropTableAndRows(sqlite3* c, int64_t obj);
// The segment of index OBJ (replacing one it has), sized for the table's rows.
void createIndexSegment(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses);
int64_t indexEntryBytes(sqlite3* c, int64_t ix);
// The LOB segment and LOB index of one LOB column of OWNER's table (STORAGE: the tokens of the
// LOB's own STORAGE clause), and dropping them again by name.
void createLobSegments(sqlite3* c, const std::string& owner, const std::string& segment, const std::string& index,
                       const std::string& ts, const std::vector<sql::Token>& storage);
void dropNamedSegment(sqlite3* c, const std::string& owner, const std::string& name);

// Commands.
// ANALYZE TABLE / INDEX (in Analyze.cpp).
uint64_t analyzeCommand(SessionCore& s, const sql::GenericStmt& st);
uint64_t tablespaceCommand(SessionCore& s, const sql::TablespaceStmt& st);
uint64_t dropTablespace(SessionCore& s, const sql::DropStmt& st);
uint64_t rollbackSegmentCommand(SessionCore& s, const sql::RollbackSegmentStmt& st);
uint64_t dropRollbackSegment(SessionCore& s, const sql::DropStmt& st);
uint64_t truncateTable(SessionCore& s, const sql::TruncateStmt& st);
uint64_t switchLogfile(SessionCore& s);
// ALTER DATABASE DATAFILE 'f' RESIZE n | AUTOEXTEND ... | ONLINE | OFFLINE; false when not one.
bool alterDatabase(SessionCore& s, const sql::GenericStmt& st);

}  // namespace osim
