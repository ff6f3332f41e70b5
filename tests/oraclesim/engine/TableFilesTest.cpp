// User tables kept in the files beside the database file: where the rows are, what an older
// file becomes, what creating a database over one replaces, and a transaction end cut off
// between the files.
#include "EngineFixture.h"
#include "host/Sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using namespace osimtest;

namespace {

constexpr int kFiles = 8;

int64_t countOnFile(const std::string& file, const std::string& sql);

// The file beside DB that holds user table OBJ.
std::string tableFile(const std::string& db, int64_t obj) {
  for (int n = 0; n < kFiles; ++n) {
    const std::string file = db + "-b" + std::to_string(n);
    if (countOnFile(file, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'T" + std::to_string(obj) + "'") > 0)
      return file;
  }
  return {};
}

// Runs SQL on FILE directly, as another program (or a crashed process) would have left it.
void execOnFile(const std::string& file, const std::string& sql) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(c, 5000);
  // Indexes on the ROWID expression name the server's function: any stand-in builds them here.
  sqlite3_create_function(c, "osim_rowid", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          [](sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, a[1]); },
                          nullptr, nullptr);
  EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c) << " in " << sql;
  sqlite3_close(c);
}

int64_t countOnFile(const std::string& file, const std::string& sql) {
  sqlite3* c = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return n;
}

int64_t objectId(osim::Session& s, const std::string& name) {
  return std::stoll(scalar(s, "select object_id from user_objects where object_name = '" + name + "'"));
}

std::string rowsText(osim::Session& s, const std::string& sql) {
  std::string out;
  for (auto& row : run(s, sql)) {
    for (auto& v : row) out += text(v) + " ";
    out += ";";
  }
  return out;
}

// The pid of a process that has ended.
pid_t deadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

}  // namespace

TEST_F(EngineTest, UserTableRowsLiveBesideTheDatabaseInFilesOnlyItsOwnerReads) {
  auto s = sys();
  run(*s, "create table kept (id number primary key, name varchar2(10))");
  run(*s, "insert into kept values (1, 'one')");
  s->commit();
  const int64_t obj = objectId(*s, "KEPT");
  const std::string t = "T" + std::to_string(obj);
  const std::string file = tableFile(path_, obj);
  EXPECT_EQ(countOnFile(path_, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name GLOB 'T[0-9]*'"), 0);
  EXPECT_EQ(countOnFile(file, "SELECT COUNT(*) FROM " + t + " WHERE XC = 0"), 1);
  for (int n = 0; n < kFiles; ++n) {
    struct stat st{};
    ASSERT_EQ(::stat((path_ + "-b" + std::to_string(n)).c_str(), &st), 0) << n;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << n;
  }
  // A savepoint and a rollback to it work on the table in its file.
  run(*s, "insert into kept values (2, 'two')");
  run(*s, "savepoint before_three");
  run(*s, "update kept set name = 'uno' where id = 1");
  run(*s, "insert into kept values (3, 'three')");
  run(*s, "rollback to savepoint before_three");
  s->commit();
  EXPECT_EQ(rowsText(*s, "select id, name from kept order by id"), "1 one ;2 two ;");
  run(*s, "drop table kept");
  EXPECT_EQ(countOnFile(file, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = '" + t + "'"), 0);
}

TEST_F(EngineTest, AnOlderFileHasItsUserTablesMovedBesideIt) {
  std::string before;
  int64_t obj = 0;
  {
    auto s = sys();
    run(*s, "create table old_t (id number primary key, name varchar2(10))");
    run(*s, "create index old_t_name on old_t (name)");
    for (const char* row : {"1, 'n1'", "2, 'n2'", "3, 'n3'"}) run(*s, std::string("insert into old_t values (") + row + ")");
    s->commit();
    before = rowsText(*s, "select rowid, id, name from old_t order by id");
    obj = objectId(*s, "OLD_T");
  }
  db_.reset();
  // As a file of the last layout had it: the table and its indexes in the database file.
  const std::string t = "T" + std::to_string(obj);
  const std::string ofTable = "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = '" + t + "'";
  const int64_t objects = countOnFile(tableFile(path_, obj), ofTable);  // the table and its indexes
  ASSERT_GE(objects, 3);
  std::string move = "ATTACH '" + tableFile(path_, obj) + "' AS b; BEGIN;";
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(tableFile(path_, obj).c_str(), &c), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c, ("SELECT sql FROM sqlite_master WHERE tbl_name = '" + t +
                                     "' AND sql IS NOT NULL ORDER BY type = 'index'").c_str(), -1, &st, nullptr),
              SQLITE_OK);
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
      move += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ";";
      if (first) move += "INSERT INTO main." + t + "(rowid, XR, XC, XD, XL, C1, C2) SELECT rowid, XR, XC, XD, XL, C1, C2 FROM b." + t + ";";
      first = false;
    }
    sqlite3_finalize(st);
    sqlite3_close(c);
  }
  move += "DROP TABLE b." + t + "; DROP TABLE OSIM_TXEND; "
          "UPDATE OSIM_META SET VALUE = '9' WHERE KEY = 'schema_version'; COMMIT;";
  execOnFile(path_, move);
  ASSERT_EQ(countOnFile(path_, ofTable), objects);

  db_ = osim::openFile(path_);
  auto s = sys();
  EXPECT_EQ(rowsText(*s, "select rowid, id, name from old_t order by id"), before);
  EXPECT_EQ(rowsText(*s, "select id from old_t where name = 'n2'"), "2 ;");
  EXPECT_EQ(errorOf(*s, "insert into old_t values (3, 'again')"), 1);
  run(*s, "insert into old_t values (4, 'n4')");
  s->commit();
  EXPECT_EQ(scalar(*s, "select count(*) from old_t"), "4");
  EXPECT_EQ(countOnFile(path_, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name GLOB 'T[0-9]*'"), 0);
  EXPECT_EQ(countOnFile(tableFile(path_, obj), ofTable), objects);
}

TEST_F(EngineTest, CreatingADatabaseOverOneReplacesItsTableFilesAndNothingElse) {
  {
    auto s = sys();
    run(*s, "create table gone_t (id number)");
    run(*s, "insert into gone_t values (1)");
    s->commit();
  }
  db_.reset();
  osim::createDatabase(path_, osim::CreateOptions{});
  db_ = osim::openFile(path_);
  {
    auto s = sys();
    EXPECT_EQ(errorOf(*s, "select * from gone_t"), 942);
    run(*s, "create table new_t (id number)");
    run(*s, "insert into new_t values (7)");
    s->commit();
  }
  db_.reset();

  // A file of someone else's where a table file goes: nothing is changed.
  const std::string foreign = path_ + "-b3";
  ASSERT_EQ(::unlink(foreign.c_str()), 0);
  std::ofstream(foreign) << "notes\n";
  try {
    osim::createDatabase(path_, osim::CreateOptions{});
    ADD_FAILURE() << "a foreign file beside the database was replaced";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1119);
  }
  std::ifstream kept(foreign);
  std::string line;
  EXPECT_TRUE(std::getline(kept, line) && line == "notes");
  EXPECT_TRUE(osim::isDatabaseFile(path_));

  // Table files with no database: not taken over either.
  const std::string lone = dir_ + "/lone.db";
  execOnFile(lone + "-b0", "CREATE TABLE T101(XR INTEGER)");
  try {
    osim::createDatabase(lone, osim::CreateOptions{});
    ADD_FAILURE() << "table files without their database were taken over";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1119);
  }
  EXPECT_EQ(countOnFile(lone + "-b0", "SELECT COUNT(*) FROM sqlite_master"), 1);
}

// A process killed after the database file took a transaction's end but before the table file
// did: the next clean-up applies the end there as well.
TEST_F(EngineTest, ATransactionEndCutOffBetweenTheFilesIsFinishedByTheCleanUp) {
  struct Case {
    bool committed;
    const char* rows;  // as a later session reads the table
  };
  const Case cases[] = {{true, "1 b ;2 c ;"}, {false, "1 a ;"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string table = "CUT" + std::to_string(n++);
    auto s = sys();
    run(*s, "create table " + table + " (id number, name varchar2(5))");
    run(*s, "insert into " + table + " values (1, 'a')");
    s->commit();
    run(*s, "update " + table + " set name = 'b' where id = 1");
    run(*s, "insert into " + table + " values (2, 'c')");
    const int64_t obj = objectId(*s, table);
    const std::string sid = std::to_string(s->sid());
    const std::string xid = std::to_string(countOnFile(path_, "SELECT TX FROM OSIM_SESSION WHERE SID = " + sid));
    ASSERT_GT(std::stoll(xid), 0);
    execOnFile(path_, "BEGIN; DELETE FROM OSIM_TXOBJ WHERE XID = " + xid + "; DELETE FROM OSIM_TX WHERE XID = " +
                          xid + "; UPDATE OSIM_SESSION SET TX = NULL WHERE SID = " + sid +
                          "; INSERT INTO OSIM_TXEND(XID, COMMITTED, OBJS, PID) VALUES(" + xid + ", " +
                          (c.committed ? "1" : "0") + ", '" + std::to_string(obj) + "', " +
                          std::to_string(deadPid()) + "); COMMIT;");
    auto later = sys();
    EXPECT_EQ(rowsText(*later, "select id, name from " + table + " order by id"), c.rows) << c.committed;
    EXPECT_EQ(countOnFile(path_, "SELECT COUNT(*) FROM OSIM_TXEND WHERE XID = " + xid), 0);
  }
}

// The same for DDL: the dictionary took a CREATE TABLE, an ALTER TABLE ... ADD and a DROP TABLE
// that the table files never saw; a session of the dead process is still listed.
TEST_F(EngineTest, DdlCutOffBetweenTheFilesIsFinishedByTheCleanUp) {
  int64_t created = 0, altered = 0, dropped = 0;
  {
    auto s = sys();
    run(*s, "create table made_t (id number, name varchar2(5))");
    run(*s, "create index made_t_name on made_t (name)");
    run(*s, "create table grown_t (id number)");
    run(*s, "insert into grown_t values (1)");
    s->commit();
    run(*s, "alter table grown_t add (note varchar2(5))");
    run(*s, "create table gone_t (id number)");
    created = objectId(*s, "MADE_T");
    altered = objectId(*s, "GROWN_T");
    dropped = objectId(*s, "GONE_T");
  }
  const std::string gone = tableFile(path_, dropped), made = tableFile(path_, created);
  db_.reset();
  execOnFile(made, "DROP TABLE T" + std::to_string(created));
  execOnFile(tableFile(path_, altered), "ALTER TABLE T" + std::to_string(altered) + " DROP COLUMN C2");
  execOnFile(path_, "DELETE FROM OSIM_OBJ WHERE OBJ = " + std::to_string(dropped) +
                        "; DELETE FROM OSIM_TAB WHERE OBJ = " + std::to_string(dropped) +
                        "; DELETE FROM OSIM_COL WHERE OBJ = " + std::to_string(dropped) +
                        "; INSERT INTO OSIM_SESSION(SID, SERIAL, AUDSID, PID, LOGON_TIME) VALUES(90, 1, 9090, " +
                        std::to_string(deadPid()) + ", 2460000)");

  db_ = osim::openFile(path_);
  auto s = sys();
  EXPECT_EQ(scalar(*s, "select count(*) from made_t"), "0");
  run(*s, "insert into made_t values (1, 'a')");
  EXPECT_EQ(rowsText(*s, "select id from made_t where name = 'a'"), "1 ;");
  EXPECT_EQ(countOnFile(made, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'T" +
                                  std::to_string(created) + "'"),
            1);
  run(*s, "update grown_t set note = 'n' where id = 1");
  EXPECT_EQ(rowsText(*s, "select id, note from grown_t"), "1 n ;");
  s->commit();
  EXPECT_EQ(countOnFile(gone, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'T" + std::to_string(dropped) + "'"), 0);
}

// A table file gone (copied without it, removed by hand): statements on its tables fail as on a
// data file the server cannot find; the rest of the database still works.
TEST_F(EngineTest, ALostTableFileIsADataFileTheServerCannotFind) {
  int64_t obj = 0;
  {
    auto s = sys();
    run(*s, "create table lost_t (id number)");
    obj = objectId(*s, "LOST_T");
  }
  const std::string file = tableFile(path_, obj);
  db_.reset();
  ASSERT_EQ(::unlink(file.c_str()), 0);
  db_ = osim::openFile(path_);
  auto s = sys();
  EXPECT_EQ(errorOf(*s, "select * from lost_t"), 1157);
  EXPECT_EQ(scalar(*s, "select count(*) from dual"), "1");
}

// A table file first named inside a transaction (most are) syncs no more than the others once it
// ends: a sync of its log at every commit made each write several times dearer.
TEST_F(EngineTest, ATableFileAttachedInATransactionSyncsAsTheOthersAfterIt) {
  for (bool inTransaction : {false, true}) {
    sqlite3* c = osim::openConnection(path_, false);
    {
      osim::WriteTxn w(c);
      if (!inTransaction) w.commit();
      ASSERT_TRUE(osim::attachTableFile(c, 3));
      if (inTransaction) w.commit();
    }
    EXPECT_EQ(osim::queryInt(c, "PRAGMA osim_b3.synchronous"), osim::queryInt(c, "PRAGMA main.synchronous"))
        << (inTransaction ? "in a transaction" : "outside");
    EXPECT_EQ(osim::queryInt(c, "PRAGMA main.synchronous"), 1);  // NORMAL
    osim::closeConnection(c);
  }
}
