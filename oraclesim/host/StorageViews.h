// What the dictionary reads of the storage model and the instance: the storage views' bodies
// over the simulator's own tables, and the helpers their texts are made with.
#pragma once

#include "host/SessionHost.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osim {

// Storage tables and the instance's files, rollback segments, logs and seeded log history.
void createStorageSchema(sqlite3* db, bool oracle7);

// Database block size in bytes (db_block_size).
int64_t blockSize(sqlite3* c);

// ORA-00376 when table OBJ's tablespace is offline (queries).
void checkTablespaceReadable(sqlite3* c, int64_t obj);
// A time kept as a julian day number, written as the text 'MM/DD/YY HH24:MI:SS' that the V$
// views hold for times in character columns (SQLite's strftime has no two-digit year).
std::string textTimeSql(const std::string& julian);

// The system change number now, as SQL: it rises by seven with every transaction from the base
// the instance was created with (just past its seeded redo history).
std::string currentScnSql();
// SCN of the last completed checkpoint, as SQL: where the oldest log still needed for crash
// recovery (the ACTIVE ones and the CURRENT) begins.
std::string checkpointScnSql();

// SQL condition true while the archiver runs: ARCHIVELOG mode and log_archive_start TRUE.
std::string archiverRunsSql();

// Dictionary views over the storage tables: the text after the select list, and each column's
// expression. nullopt when NAME is not one of them.
struct StorageViewBody {
  std::string from;
  std::vector<std::pair<std::string, std::string>> cols;
};
std::optional<StorageViewBody> storageViewBody(const std::string& name, SessionHost& s);
std::vector<std::string> storageViewNames();
// Columns of the storage views the column list does not carry (SM$TS_AVAIL, SM$TS_FREE).
std::vector<std::pair<std::string, std::string>> storageExtraColumns(const std::string& name);

// The instance views beside them (SGA, caches, buffers, parameter table), in InstanceViews.cpp.
std::optional<StorageViewBody> instanceViewBody(const std::string& name, SessionHost& s);
std::vector<std::string> instanceViewNames();
std::vector<std::pair<std::string, std::string>> instanceExtraColumns(const std::string& name);
// The shared SQL area a new instance starts with: what the dictionary and the nightly reports
// ran before, so the disk-read figures span the usual thresholds from the first look.
void seedSharedPoolHistory(sqlite3* db);
// Hash of a statement's text as the shared SQL area keys it (V$SQLAREA.HASH_VALUE).
uint32_t sqlTextHash(const std::string& text);

}  // namespace osim
