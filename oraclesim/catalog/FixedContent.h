// The instance's fixed content: statistic names, initialisation parameters, version banners,
// tablespaces, the standard users and roles with their privileges.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace osim {

// Statistic numbers the engine counts (V$STATNAME.STATISTIC#).
enum Stat : int {
  kStatLogons = 0,
  kStatLogonsCurrent = 1,
  kStatOpenedCursors = 2,
  kStatOpenedCursorsCurrent = 3,
  kStatUserCommits = 4,
  kStatUserRollbacks = 5,
  kStatUserCalls = 6,
  kStatRecursiveCalls = 7,
  kStatSessionLogicalReads = 9,
  kStatCpuUsed = 12,
  kStatSessionConnectTime = 13,
  kStatDbBlockGets = 37,
  kStatConsistentGets = 38,
  kStatPhysicalReads = 39,
  kStatDbBlockChanges = 40,
  kStatRedoEntries = 82,
  kStatRedoSize = 83,
  kStatTableScansShort = 113,
  kStatTableScansLong = 114,
  kStatTableScanRowsGotten = 118,
  kStatTableFetchByRowid = 120,
  kStatParseTimeCpu = 124,
  kStatParseCountTotal = 126,
  kStatParseCountHard = 127,
  kStatExecuteCount = 128,
  kStatBytesSent = 129,
  kStatBytesReceived = 130,
  kStatRoundtrips = 131,
  kStatSortsMemory = 135,
  kStatSortsRows = 137,
  kStatRowsFetched = 160,
  kStatRecursiveCpu = 8,
  kStatUgaMemory = 15,
  kStatUgaMemoryMax = 16,
  kStatPgaMemory = 20,
  kStatPgaMemoryMax = 21,
  kStatEnqueueRequests = 25,
  kStatEnqueueReleases = 27,
  kStatFreeBufferRequested = 55,
  kStatCommitCleanouts = 64,
  kStatCommitCleanoutsDone = 65,
  kStatBufferIsPinned = 68,
  kStatBufferIsNotPinned = 69,
  kStatRedoSynchWrites = 80,
  kStatRedoSynchTime = 81,
  kStatTransactionRollbacks = 109,
  kStatRollbackUndoApplied = 108,
  kStatTableScanBlocks = 119,
  kStatParseTimeElapsed = 125,
  kStatSessionCursorCacheHits = 138,
  kStatCursorAuthentications = 140,
};

// Fills the fixed tables of a new database.
void fillFixedContent(sqlite3* db, bool oracle7);
// Every system privilege the server knows (SYSTEM_PRIVILEGE_MAP), in a fixed order.
const std::vector<std::string>& systemPrivilegeNames();

// Salted hash of a password as stored in OSIM_USER.PASSWORD (never the clear text).
std::string passwordHash(const std::string& user, const std::string& password);
// Whether STORED is the hash of USER's PASSWORD.
bool passwordMatches(const std::string& stored, const std::string& user, const std::string& password);

}  // namespace osim
