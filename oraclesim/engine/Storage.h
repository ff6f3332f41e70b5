// The storage model: tablespaces, datafiles, segments and their extents, rollback segments and
// the online redo logs, kept in the simulator's own tables so that every storage view is
// computed from one source and the views always agree with each other.
#pragma once

#include "engine/EngineImpl.h"
#include "sql/Ast.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osim {

// Storage tables and the instance's files, rollback segments, logs and seeded log history.
void createStorageSchema(sqlite3* db, bool oracle7);

// Database block size in bytes (db_block_size).
int64_t blockSize(sqlite3* c);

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
// As above for the rows just inserted with these values (as bound, one vector a row) taking
// BYTES in all; their index entries are measured from the same values.
void growTableSegment(sqlite3* c, const SegmentPlan& plan, const std::vector<std::vector<sqlite3_value*>>& rows,
                      int64_t bytes);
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
// ORA-00376 when table OBJ's tablespace is offline (queries).
void checkTablespaceReadable(sqlite3* c, int64_t obj);
// Drops table OBJ with its columns, indexes, constraints and grants (in Ddl.cpp).
void dropTableAndRows(sqlite3* c, int64_t obj);
// The segment of index OBJ (replacing one it has), sized for the table's rows.
void createIndexSegment(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses);
int64_t indexEntryBytes(sqlite3* c, int64_t ix);

// Commands.
uint64_t tablespaceCommand(SessionCore& s, const sql::TablespaceStmt& st);
uint64_t dropTablespace(SessionCore& s, const sql::DropStmt& st);
uint64_t rollbackSegmentCommand(SessionCore& s, const sql::RollbackSegmentStmt& st);
uint64_t dropRollbackSegment(SessionCore& s, const sql::DropStmt& st);
uint64_t truncateTable(SessionCore& s, const sql::TruncateStmt& st);
uint64_t switchLogfile(SessionCore& s);
// ALTER DATABASE DATAFILE 'f' RESIZE n | AUTOEXTEND ... | ONLINE | OFFLINE; false when not one.
bool alterDatabase(SessionCore& s, const sql::GenericStmt& st);

// A time kept as a julian day number, written as the text 'MM/DD/YY HH24:MI:SS' that the V$
// views hold for times in character columns (SQLite's strftime has no two-digit year).
std::string textTimeSql(const std::string& julian);

// SQL condition true while the archiver runs: ARCHIVELOG mode and log_archive_start TRUE.
std::string archiverRunsSql();

// Dictionary views over the storage tables: the text after the select list, and each column's
// expression. nullopt when NAME is not one of them.
struct StorageViewBody {
  std::string from;
  std::vector<std::pair<std::string, std::string>> cols;
};
std::optional<StorageViewBody> storageViewBody(const std::string& name, SessionCore& s);
std::vector<std::string> storageViewNames();
// Columns of the storage views the column list does not carry (SM$TS_AVAIL, SM$TS_FREE).
std::vector<std::pair<std::string, std::string>> storageExtraColumns(const std::string& name);

// The instance views beside them (SGA, caches, buffers, parameter table), in InstanceViews.cpp.
std::optional<StorageViewBody> instanceViewBody(const std::string& name, SessionCore& s);
std::vector<std::string> instanceViewNames();
std::vector<std::pair<std::string, std::string>> instanceExtraColumns(const std::string& name);
// The shared SQL area a new instance starts with: what the dictionary and the nightly reports
// ran before, so the disk-read figures span the usual thresholds from the first look.
void seedSharedPoolHistory(sqlite3* db);
// Hash of a statement's text as the shared SQL area keys it (V$SQLAREA.HASH_VALUE).
uint32_t sqlTextHash(const std::string& text);

}  // namespace osim
