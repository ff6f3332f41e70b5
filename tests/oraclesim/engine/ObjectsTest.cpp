// Row generators, savepoints, links, snapshots and parent-key changes.
#include "EngineFixture.h"

using namespace osimtest;
using osim::Value;

namespace {

TEST_F(EngineTest, ConnectByLevelWithoutPriorGeneratesRows) {
  auto s = sys();
  struct Case { const char* sql; std::vector<std::string> levels; };
  const Case cases[] = {
      {"select level from dual connect by level <= 1", {"1"}},
      {"select level from dual connect by level <= 5", {"1", "2", "3", "4", "5"}},
      {"select level from dual connect by level < 4", {"1", "2", "3"}},
      // WHERE filters after the walk
      {"select level from dual where level > 3 connect by level <= 5", {"4", "5"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (auto& r : run(*s, c.sql)) got.push_back(text(r[0]));
    EXPECT_EQ(got, c.levels) << c.sql;
  }
  // Every row is a child of every row: 2 roots, 4 rows at level 2.
  run(*s, "create table two (x number)");
  run(*s, "insert into two values (1)");
  run(*s, "insert into two values (2)");
  EXPECT_EQ(scalar(*s, "select count(*) from two connect by level <= 2"), "6");
  EXPECT_EQ(scalar(*s, "select count(*) from (select level from dual connect by level <= :n)",
                   {{"N", Value::integer(20000)}}),
            "20000");
}

TEST_F(EngineTest, ConnectByLevelIsProducedAsFetched) {
  // A bound no walk could finish: only a lazy walk hands back the first rows.
  auto s = sys();
  auto st = s->prepare("select level from dual connect by level <= :n");
  st->bind("N", Value::integer(1000000000000LL));
  st->execute();
  std::vector<Value> row;
  for (int i = 1; i <= 25; ++i) {
    ASSERT_TRUE(st->fetch(row));
    ASSERT_EQ(text(row[0]), std::to_string(i));
  }
}

std::string rowsOf(osim::Session& s, const std::string& sql) {
  std::string out;
  for (auto& r : run(s, sql)) {
    for (auto& v : r) out += text(v) + ",";
    out += ";";
  }
  return out;
}

TEST_F(EngineTest, RollbackToSavepointUndoesOnlyTheLaterWork) {
  auto s = sys();
  auto other = sys();
  run(*s, "create table sp (id number, v varchar2(10))");
  run(*s, "insert into sp values (1, 'one')");
  run(*s, "insert into sp values (2, 'two')");
  run(*s, "commit");
  const std::string q = "select id, v from sp order by id";

  run(*s, "insert into sp values (3, 'three')");
  run(*s, "update sp set v = 'uno' where id = 1");
  run(*s, "savepoint a");
  run(*s, "update sp set v = 'tres' where id = 3");
  run(*s, "update sp set v = 'eins' where id = 1");
  run(*s, "delete from sp where id = 2");
  run(*s, "savepoint b");
  run(*s, "insert into sp values (4, 'four')");
  run(*s, "rollback to savepoint b");
  EXPECT_EQ(rowsOf(*s, q), "1,eins,;3,tres,;");
  run(*s, "rollback to a");
  EXPECT_EQ(rowsOf(*s, q), "1,uno,;2,two,;3,three,;");
  // b came after a: it is gone; a stays and can be used again.
  EXPECT_EQ(errorOf(*s, "rollback to b"), 1086);
  run(*s, "delete from sp");
  run(*s, "rollback to a");
  EXPECT_EQ(rowsOf(*s, q), "1,uno,;2,two,;3,three,;");
  // Other sessions still see only the committed rows, and the kept work commits.
  EXPECT_EQ(rowsOf(*other, q), "1,one,;2,two,;");
  run(*s, "commit");
  EXPECT_EQ(rowsOf(*other, q), "1,uno,;2,two,;3,three,;");
  EXPECT_EQ(errorOf(*s, "rollback to a"), 1086);
}

TEST_F(EngineTest, SavepointsWorkInsidePlsql) {
  auto s = sys();
  run(*s, "create table spp (id number)");
  run(*s, "begin insert into spp values (1); savepoint one; insert into spp values (2); "
          "rollback to one; insert into spp values (3); end;");
  EXPECT_EQ(rowsOf(*s, "select id from spp order by id"), "1,;3,;");
  EXPECT_EQ(errorOf(*s, "begin rollback to savepoint nowhere; end;"), 1086);
}

TEST_F(EngineTest, RollbackToSavepointReleasesLaterRowLocks) {
  auto s = sys();
  auto other = sys();
  run(*s, "create table spl (id number)");
  run(*s, "insert into spl values (1)");
  run(*s, "commit");
  run(*s, "savepoint before_lock");
  run(*s, "update spl set id = 2");
  run(*s, "rollback to before_lock");
  // The row is free again (a held lock would fail NOWAIT with 54).
  EXPECT_EQ(errorOf(*other, "select id from spl for update nowait"), 0);
  run(*other, "update spl set id = 3");
  run(*other, "commit");
  EXPECT_EQ(scalar(*s, "select id from spl"), "3");
  // A savepoint set before any change is valid too.
  EXPECT_EQ(errorOf(*s, "rollback to savepoint before_lock"), 0);
  EXPECT_EQ(errorOf(*s, "rollback to savepoint never_set"), 1086);
}

}  // namespace

namespace {

TEST_F(EngineTest, DropColumnIsASyntaxErrorThatCommitsNothing) {
  auto s = sys();
  run(*s, "create table dc (a number, b number)");
  run(*s, "insert into dc values (1, 2)");
  // The error points at the word after DROP.
  const std::pair<std::string, std::string> cases[] = {
      {"alter table dc drop column b", "column b"}, {"alter table dc drop (b)", "(b)"}};
  for (const auto& [sql, at] : cases) {
    try {
      run(*s, sql);
      ADD_FAILURE() << sql;
    } catch (const osim::OraError& e) {
      EXPECT_EQ(e.code, 905) << sql;
      EXPECT_EQ(sql.substr(static_cast<size_t>(e.parseOffset)), at);
    }
  }
  // Not DDL that ran: the open insert is still the session's to roll back.
  run(*s, "rollback");
  EXPECT_EQ(scalar(*s, "select count(*) from dc"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from user_tab_columns where table_name = 'DC'"), "2");
}

}  // namespace

namespace {

class DbLinkTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    remotePath_ = dir_ + "/remote.db";
    osim::createDatabase(remotePath_, osim::CreateOptions{});
    {
      auto remote = osim::openFile(remotePath_);
      osim::LogonInfo info;
      info.user = "SYSTEM";
      info.password = "MANAGER";
      auto s = remote->logon(info);
      run(*s, "create user far identified by away");
      run(*s, "grant connect, resource to far");
      run(*s, "create table far.stock (item varchar2(10), qty number, seen date)");
      run(*s, "insert into far.stock values ('bolt', 12, to_date('2026-01-02', 'YYYY-MM-DD'))");
      run(*s, "insert into far.stock values ('nut', null, null)");
      s->end();
    }
    const std::string path = remotePath_;
    osim::setServiceResolver([path](const std::string& alias) -> std::string {
      if (alias == "FARDB") return path;
      throw osim::OraError(12154, "ORA-12154: TNS:could not resolve service name");
    });
  }
  void TearDown() override {
    osim::setServiceResolver(nullptr);
    EngineTest::TearDown();
  }
  std::string remotePath_;
};

TEST_F(DbLinkTest, LinksAreKeptAndQueriesReadTheLinkedDatabase) {
  auto s = sys();
  run(*s, "create database link far_link\n  connect to far identified by \"away\"\n  using 'FARDB'");
  EXPECT_EQ(rowsOf(*s, "select owner, db_link, username, host from all_db_links"),
            "SYSTEM,FAR_LINK,FAR,FARDB,;");
  EXPECT_EQ(errorOf(*s, "create database link far_link connect to far identified by away using 'FARDB'"), 2011);
  // The rows come from the other database, read as the link's user.
  EXPECT_EQ(rowsOf(*s, "select item, qty, to_char(seen, 'YYYY-MM-DD') from stock@far_link order by item"),
            "bolt,12,2026-01-02,;nut,,,;");
  EXPECT_EQ(rowsOf(*s, "select table_name from user_tables@far_link where rownum = 1"), "STOCK,;");
  EXPECT_EQ(errorOf(*s, "select * from nothing_here@far_link"), 942);
  EXPECT_EQ(errorOf(*s, "select * from dual@no_link"), 2019);

  struct Case { const char* link; int code; };
  const Case failures[] = {{"create database link bad_pw connect to far identified by wrong using 'FARDB'", 1017},
                           {"create database link bad_alias connect to far identified by away using 'NOWHERE'", 12154}};
  for (const Case& c : failures) {
    run(*s, c.link);
    std::string name = std::string(c.link).substr(21, std::string(c.link).find(" connect") - 21);
    EXPECT_EQ(errorOf(*s, "select * from stock@" + name), c.code) << name;
  }
  run(*s, "drop database link far_link");
  EXPECT_EQ(errorOf(*s, "drop database link far_link"), 2024);
  EXPECT_EQ(errorOf(*s, "select * from stock@far_link"), 2019);
}

TEST_F(DbLinkTest, PrivateLinksStayPrivateAndPublicOnesNeedTheRight) {
  makeUser("PLAIN", "CREATE SESSION");
  makeUser("LINKER", "CREATE SESSION, CREATE DATABASE LINK");
  auto linker = logon("LINKER", "LINKER");
  run(*linker, "create database link mine connect to far identified by away using 'FARDB'");
  EXPECT_EQ(errorOf(*linker, "create public database link everyone using 'FARDB'"), 1031);
  auto s = sys();
  run(*s, "create public database link everyone connect to far identified by away using 'FARDB'");

  auto plain = logon("PLAIN", "PLAIN");
  EXPECT_EQ(errorOf(*plain, "create database link p using 'FARDB'"), 1031);
  // Another user's private link is neither listed nor usable; the public one is both.
  EXPECT_EQ(rowsOf(*plain, "select owner, db_link from all_db_links"), "PUBLIC,EVERYONE,;");
  EXPECT_EQ(errorOf(*plain, "select * from stock@mine"), 2019);
  EXPECT_EQ(scalar(*plain, "select count(*) from stock@everyone"), "2");
  EXPECT_EQ(errorOf(*plain, "drop public database link everyone"), 1031);
  EXPECT_EQ(errorOf(*s, "drop database link mine"), 2024);
  EXPECT_EQ(rowsOf(*s, "select owner, db_link from dba_db_links order by 1"),
            "LINKER,MINE,;PUBLIC,EVERYONE,;");
  // No view shows a password.
  for (const char* v : {"all_db_links", "dba_db_links", "user_db_links"}) {
    auto st = s->prepare(std::string("select * from ") + v);
    st->execute(true);
    for (auto& c : st->columns()) EXPECT_EQ(c.name.find("PASSWORD"), std::string::npos) << v;
  }
}

}  // namespace

namespace {

TEST_F(EngineTest, ChangingAReferencedParentKeyIsRefused) {
  auto s = sys();
  run(*s, "create table dept_p (id number constraint dept_p_pk primary key, name varchar2(10))");
  run(*s, "create table emp_c (id number primary key, dept number constraint emp_c_fk references dept_p, "
          "boss number constraint emp_c_boss references emp_c)");
  run(*s, "insert into dept_p values (1, 'a')");
  run(*s, "insert into dept_p values (2, 'b')");
  run(*s, "insert into emp_c values (10, 1, null)");
  run(*s, "insert into emp_c values (11, 1, 10)");
  run(*s, "commit");
  try {
    run(*s, "update dept_p set id = 3 where id = 1");
    ADD_FAILURE() << "referenced key changed";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 2292);
    EXPECT_NE(std::string(e.what()).find("SYSTEM.EMP_C_FK"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rowsOf(*s, "select id from dept_p order by id"), "1,;2,;");
  struct Case { const char* sql; int code; };
  const Case cases[] = {
      {"update dept_p set id = 4 where id = 2", 0},       // nobody refers to 2
      {"update dept_p set id = id, name = 'x'", 0},       // key kept
      {"update dept_p set name = 'y' where id = 1", 0},
      {"update emp_c set id = 12 where id = 10", 2292},   // the same table refers to 10
      {"update emp_c set id = 13 where id = 11", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(*s, c.sql), c.code) << c.sql;
  // Once the child moves away the parent key may change.
  run(*s, "update emp_c set dept = 4");
  EXPECT_EQ(errorOf(*s, "update dept_p set id = 5 where id = 1"), 0);
}

}  // namespace

namespace {

TEST_F(EngineTest, SnapshotsCopyTheirMasterAndRefreshAgain) {
  auto s = sys();
  run(*s, "create table master_t (id number, name varchar2(10))");
  run(*s, "insert into master_t values (1, 'a')");
  run(*s, "commit");
  // FAST needs a log on the master first.
  EXPECT_EQ(errorOf(*s, "create snapshot fast_snap refresh fast start with sysdate next sysdate + 1 "
                        "as select * from master_t"), 23413);
  run(*s, "create snapshot copy_snap\n refresh complete start with sysdate next sysdate + 1\n"
          " as select id, name from master_t");
  EXPECT_EQ(errorOf(*s, "create snapshot copy_snap as select * from master_t"), 955);
  EXPECT_EQ(errorOf(*s, "create snapshot other_snap tablespace no_such_ts as select * from master_t"), 959);
  run(*s, "create snapshot stored_snap tablespace users storage (initial 100k next 100k) "
          "refresh complete as select * from master_t");
  // Stored as a table created with the same clauses would be.
  run(*s, "create table stored_tab tablespace users storage (initial 100k next 100k) as select * from master_t");
  const std::string q = "select tablespace_name, initial_extent, next_extent from user_tables where table_name = ";
  EXPECT_EQ(rowsOf(*s, q + "'STORED_SNAP'"), rowsOf(*s, q + "'STORED_TAB'"));
  EXPECT_EQ(scalar(*s, q + "'STORED_SNAP'"), "USERS");
  run(*s, "drop snapshot stored_snap");
  EXPECT_EQ(rowsOf(*s, "select id, name from copy_snap"), "1,a,;");
  EXPECT_EQ(rowsOf(*s, "select owner, name, master_owner, master, type, next, can_use_log, error "
                       "from all_snapshots"),
            "SYSTEM,COPY_SNAP,SYSTEM,MASTER_T,COMPLETE,sysdate + 1,NO,0,;");
  EXPECT_EQ(rowsOf(*s, "select rowner, rname, interval, broken from all_refresh"),
            "SYSTEM,COPY_SNAP,sysdate + 1,N,;");
  EXPECT_EQ(scalar(*s, "select count(*) from all_snapshots a, all_refresh b "
                       "where a.name = b.rname and start_with is not null"), "1");
  // The group's job refreshes it; the job goes with the snapshot.
  const std::string job = scalar(*s, "select job from all_refresh");
  EXPECT_EQ(rowsOf(*s, "select interval, what from dba_jobs where job = " + job),
            "sysdate + 1,dbms_refresh.refresh('\"SYSTEM\".\"COPY_SNAP\"');,;");

  run(*s, "insert into master_t values (2, 'b')");
  run(*s, "update master_t set name = 'z' where id = 1");
  run(*s, "commit");
  EXPECT_EQ(rowsOf(*s, "select id, name from copy_snap order by id"), "1,a,;");
  struct Case { const char* call; int code; };
  const Case calls[] = {
      {"begin dbms_snapshot.refresh('nobody_snap', 'C'); end;", 23401},
      {"begin dbms_snapshot.refresh('system.copy_snap', 'F'); end;", 12004},
      {"begin dbms_snapshot.refresh('copy_snap', 'C'); end;", 0},
  };
  for (const Case& c : calls) EXPECT_EQ(errorOf(*s, c.call), c.code) << c.call;
  EXPECT_EQ(rowsOf(*s, "select id, name from copy_snap order by id"), "1,z,;2,b,;");
  run(*s, "insert into master_t values (3, 'c')");
  run(*s, "commit");
  run(*s, "begin dbms_job.run(" + job + "); end;");
  EXPECT_EQ(scalar(*s, "select count(*) from copy_snap"), "3");

  // With a log, FAST works; the log shows in ALL_SNAPSHOT_LOGS.
  run(*s, "create snapshot log on master_t");
  EXPECT_EQ(errorOf(*s, "create snapshot log on master_t"), 12000);
  EXPECT_EQ(rowsOf(*s, "select log_owner, master, log_table from all_snapshot_logs"),
            "SYSTEM,MASTER_T,MLOG$_MASTER_T,;");
  EXPECT_EQ(errorOf(*s, "begin dbms_snapshot.refresh('COPY_SNAP', 'F'); end;"), 0);
  EXPECT_EQ(scalar(*s, "select can_use_log from all_snapshots"), "YES");

  run(*s, "drop snapshot copy_snap");
  EXPECT_EQ(errorOf(*s, "drop snapshot copy_snap"), 12003);
  EXPECT_EQ(errorOf(*s, "select * from copy_snap"), 942);
  EXPECT_EQ(scalar(*s, "select count(*) from all_refresh"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_jobs where job = " + job), "0");
  run(*s, "drop snapshot log on master_t");
  EXPECT_EQ(errorOf(*s, "drop snapshot log on master_t"), 12002);
}

}  // namespace
