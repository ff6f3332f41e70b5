// The simulator's own tables inside a database file: the dictionary (users, objects, columns,
// privileges), the instance (sessions, transactions, locks, shared SQL, statistics) and the
// fixed content. User tables live beside them as "T<obj#>" with hidden version columns.
#pragma once

#include <sqlite3.h>

#include <string>

namespace osim {

// Bumped when the layout of the internal tables changes.
constexpr int kSchemaVersion = 10;

// Oracle object type numbers (SYS.OBJ$.TYPE#).
enum ObjType : int {
  kObjIndex = 1, kObjTable = 2, kObjCluster = 3, kObjView = 4, kObjSynonym = 5,
  kObjSequence = 6, kObjProcedure = 7, kObjFunction = 8, kObjPackage = 9,
  kObjPackageBody = 11, kObjTrigger = 12, kObjType = 13, kObjTypeBody = 14,
};
const char* objTypeName(int type);
int objTypeNumber(const std::string& name);

// Hidden columns of every user table.
//   XR  logical row number, the part of ROWID that stays across updates
//   XC  creating transaction (0 once committed)
//   XD  superseding/deleting transaction (NULL while current)
//   XL  transaction holding a row lock taken by SELECT ... FOR UPDATE
constexpr const char* kHiddenColumns = "XR INTEGER NOT NULL, XC INTEGER NOT NULL DEFAULT 0, "
                                       "XD INTEGER, XL INTEGER";
// The SQLite rowid of a version of logical row XR is XR * kRowSlots + a free slot, so that the
// versions of a row (the committed one, the one a transaction changes) are found by a range of
// the table itself, with no index of our own.
constexpr int kRowSlots = 4;

// Tables added after the first layout, made by createSchema and by the upgrade of older files:
// the optimizer statistics ANALYZE keeps (indexes, columns, the session's INDEX_STATS row; a
// table's own are in OSIM_TAB), tablespace quotas and the audit trail. Safe to run again.
extern const char* const kAddedTables;

// Creates the internal tables and the fixed instance content in an empty file.
void createSchema(sqlite3* db, bool oracle7);

// Name of the SQLite table holding user table OBJ, qualified by the table file holding it
// (see attachTableFiles); userTableBare is the name within that file, as index names are made.
std::string userTableName(long long obj);
std::string userTableBare(long long obj);
// The table file (0 .. kTableFiles - 1) that holds user table OBJ, and its schema name.
int userTableFile(long long obj);
std::string userTableSchema(long long obj);
// Whether the SQLite table of user table OBJ is there.
bool userTableExists(sqlite3* db, long long obj);

}  // namespace osim
