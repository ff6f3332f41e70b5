// Isolation, row locks and their waits between sessions.
#include "EngineFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace osimtest;
using osim::Value;

namespace {

class LocksTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto s = sys();
    run(*s, "create table acct (id number(4) not null, bal number(10,2))");
    run(*s, "insert into acct values (1, 100)");
    run(*s, "insert into acct values (2, 200)");
    s->end();
  }
  // Waits until session SID shows a lock wait in V$SESSION.
  void awaitWaiting(osim::Session& observer, int sid) {
    for (int i = 0; i < 500; ++i) {
      if (scalar(observer, "select count(*) from v$session where sid = :s and lockwait is not null",
                 {{"S", Value::integer(sid)}}) == "1")
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "session " << sid << " never waited";
  }
};

TEST_F(LocksTest, UncommittedChangesStayPrivate) {
  auto a = sys();
  auto b = sys();
  run(*a, "update acct set bal = bal + 1 where id = 1");
  run(*a, "insert into acct values (3, 300)");
  run(*a, "delete from acct where id = 2");
  EXPECT_EQ(scalar(*a, "select sum(bal) from acct"), "401");
  EXPECT_EQ(scalar(*b, "select sum(bal) from acct"), "300");
  a->rollback();
  EXPECT_EQ(scalar(*a, "select sum(bal) from acct"), "300");
  run(*a, "update acct set bal = 150 where id = 1");
  a->commit();
  EXPECT_EQ(scalar(*b, "select bal from acct where id = 1"), "150");
  // The ROWID stays across the update.
  auto before = scalar(*b, "select rowid from acct where id = 2");
  EXPECT_EQ(before.size(), 18u);
  run(*b, "update acct set bal = 1 where rowid = :r", {{"R", Value::text(before)}});
  b->commit();
  EXPECT_EQ(scalar(*a, "select rowid from acct where id = 2"), before);
}

TEST_F(LocksTest, AQuerySeesTheDataAsOfItsStart) {
  auto a = sys();
  auto b = sys();
  auto st = a->prepare("select id from acct order by id");
  st->execute();
  run(*b, "insert into acct values (3, 300)");
  run(*b, "delete from acct where id = 2");
  b->commit();
  std::vector<Value> row;
  std::vector<std::string> ids;
  while (st->fetch(row)) ids.push_back(text(row[0]));
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
  // DDL of the same session while the cursor is open does not disturb it.
  auto again = a->prepare("select id from acct order by id");
  again->execute();
  ASSERT_TRUE(again->fetch(row));
  run(*a, "create table during (x number)");
  ASSERT_TRUE(again->fetch(row));
  EXPECT_EQ(text(row[0]), "3");
  EXPECT_FALSE(again->fetch(row));
}

// However many rows a result has, all of them are as of the query's start, though the rows are
// changed and committed by this session and another before they are fetched.
TEST_F(LocksTest, AResultOfAnySizeIsAsOfItsStart) {
  auto a = sys();
  auto b = sys();
  // Read as it comes and sorted: the two take different ways to their rows.
  for (const char* order : {"", " order by id"})
    for (int rows : {3, 200}) {
      const std::string t = "snap" + std::to_string(rows) + (*order ? "s" : "");
      run(*a, "create table " + t + " (id number)");
      for (int i = 1; i <= rows; ++i) run(*a, "insert into " + t + " values (:i)", {{"I", Value::integer(i)}});
      a->commit();
      auto st = a->prepare("select id from " + t + order);
      st->execute();
      run(*a, "update " + t + " set id = -id where id = 1");
      a->commit();
      run(*b, "delete from " + t + " where id > 1");
      b->commit();
      std::vector<Value> row;
      std::vector<int64_t> ids, expected;
      while (st->fetch(row)) ids.push_back(std::stoll(text(row[0])));
      if (!*order) std::sort(ids.begin(), ids.end());
      for (int i = 1; i <= rows; ++i) expected.push_back(i);
      EXPECT_EQ(ids, expected) << rows << " rows" << order;
      EXPECT_EQ(scalar(*b, "select count(*) from " + t), "1");
    }
}

TEST_F(LocksTest, StatementFailureLeavesNothing) {
  auto a = sys();
  // The second row violates NOT NULL: neither row may stay.
  EXPECT_EQ(errorOf(*a, "insert into acct select decode(id, 2, null, id + 10), bal from acct"), 1400);
  EXPECT_EQ(scalar(*a, "select count(*) from acct"), "2");
}

TEST_F(LocksTest, WaitEndsAtCommitAndDifferentRowsDoNotBlock) {
  auto a = sys();
  auto b = sys();
  auto watch = sys();
  run(*a, "update acct set bal = 111 where id = 1");
  // Another row proceeds at once.
  run(*b, "update acct set bal = 222 where id = 2");
  std::atomic<bool> done{false};
  std::thread t([&] {
    run(*b, "update acct set bal = bal + 1 where id = 1");
    done = true;
  });
  awaitWaiting(*watch, b->sid());
  EXPECT_FALSE(done);
  EXPECT_EQ(scalar(*watch, "select count(*) from v$lock where type = 'TX' and request = 6 and sid = :s",
                   {{"S", Value::integer(b->sid())}}), "1");
  EXPECT_EQ(scalar(*watch, "select count(*) from v$lock where type = 'TX' and block = 1 and sid = :s",
                   {{"S", Value::integer(a->sid())}}), "1");
  a->commit();
  t.join();
  EXPECT_TRUE(done);
  b->commit();
  EXPECT_EQ(scalar(*watch, "select bal from acct where id = 1"), "112");
}

// A run of INSERTs into a table its transaction has locked already: other sessions see each
// one as it ends, wait for its rows, and a failing one undoes only itself.
TEST_F(LocksTest, InsertsOfARunAreSeenAndWaitedForAsEachEnds) {
  auto a = sys();
  auto b = sys();
  auto watch = sys();
  run(*a, "create table run1 (id number constraint pk_run1 primary key, v varchar2(5))");
  run(*a, "insert into run1 values (1, 'a')");
  run(*a, "insert into run1 values (2, 'b')");
  const long long undoBefore = std::stoll(scalar(*watch, "select used_urec from v$transaction"));
  run(*a, "insert into run1 values (7, 'g')");
  run(*a, "insert into run1 values (8, 'h')");
  EXPECT_GT(std::stoll(scalar(*watch, "select used_urec from v$transaction")), undoBefore);
  EXPECT_EQ(scalar(*watch, "select count(*) from v$sqlarea where sql_text = 'insert into run1 values (7, ''g'')'"), "1");
  const auto session = run(*watch, "select status, command, prev_hash_value from v$session where sid = :s",
                           {{"S", Value::integer(a->sid())}});
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(text(session[0][0]), "INACTIVE");
  EXPECT_EQ(text(session[0][1]), "2");  // INSERT
  EXPECT_EQ(text(session[0][2]),
            scalar(*watch, "select hash_value from v$sqlarea where sql_text = 'insert into run1 values (8, ''h'')'"));
  EXPECT_EQ(scalar(*watch, "select count(*) from run1"), "0");
  std::atomic<int> code{-1};
  std::thread t([&] { code = errorOf(*b, "insert into run1 values (2, 'x')"); });
  awaitWaiting(*watch, b->sid());
  run(*a, "insert into run1 values (3, 'c')");
  EXPECT_EQ(code, -1);
  a->commit();
  t.join();
  EXPECT_EQ(code, 1);
  run(*a, "insert into run1 values (4, 'd')");
  run(*a, "insert into run1 values (5, 'e')");
  EXPECT_EQ(errorOf(*a, "insert into run1 values (4, 'x')"), 1);
  EXPECT_EQ(errorOf(*a, "insert into run1 values (6, 'toolong')"), 1401);
  run(*a, "insert into run1 values (6, 'f')");
  EXPECT_EQ(scalar(*a, "select count(*) from run1"), "8");
  EXPECT_EQ(scalar(*watch, "select count(*) from run1"), "5");
  a->rollback();
  EXPECT_EQ(scalar(*watch, "select count(*) from run1"), "5");
  EXPECT_EQ(scalar(*a, "select count(*) from run1"), "5");
}

TEST_F(LocksTest, NowaitAndForUpdate) {
  auto a = sys();
  auto b = sys();
  auto rows = run(*a, "select id from acct where id = 1 for update");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(errorOf(*b, "select * from acct where id = 1 for update nowait"), 54);
  EXPECT_EQ(run(*b, "select * from acct where id = 2 for update nowait").size(), 1u);
  // A plain query never waits.
  EXPECT_EQ(scalar(*b, "select bal from acct where id = 1"), "100");
  a->rollback();
  EXPECT_EQ(run(*b, "select * from acct where id = 1 for update nowait").size(), 1u);
}

TEST_F(LocksTest, BreakEndsAWait) {
  auto a = sys();
  auto b = sys();
  auto watch = sys();
  run(*a, "update acct set bal = 0 where id = 2");
  int code = 0;
  std::thread t([&] { code = errorOf(*b, "delete from acct where id = 2"); });
  awaitWaiting(*watch, b->sid());
  b->breakCall();
  t.join();
  EXPECT_EQ(code, 1013);
  // The session stays usable and its lock wait is gone.
  EXPECT_EQ(scalar(*b, "select count(*) from acct"), "2");
  EXPECT_EQ(scalar(*watch, "select count(*) from v$session where lockwait is not null"), "0");
}

TEST_F(LocksTest, KillRollsBackAndReleasesTheWaiter) {
  auto holder = sys();
  auto waiter = sys();
  auto dba = sys();
  run(*holder, "update acct set bal = -1 where id = 1");
  std::thread t([&] { run(*waiter, "update acct set bal = bal + 5 where id = 1"); });
  awaitWaiting(*dba, waiter->sid());
  EXPECT_EQ(scalar(*dba, "select count(*) from v$locked_object where session_id = :s",
                   {{"S", Value::integer(holder->sid())}}), "1");
  run(*dba, "alter system kill session '" + std::to_string(holder->sid()) + "," +
                std::to_string(holder->serial()) + "'");
  // At once, before the waiter wakes: the holder's locks are gone and nobody waits for them.
  EXPECT_EQ(scalar(*dba, "select count(*) from v$locked_object where session_id = :s",
                   {{"S", Value::integer(holder->sid())}}), "0");
  EXPECT_EQ(scalar(*dba, "select count(*) from v$session where lockwait is not null"), "0");
  t.join();
  EXPECT_EQ(scalar(*dba, "select status from v$session where sid = :s",
                   {{"S", Value::integer(holder->sid())}}), "KILLED");
  EXPECT_EQ(errorOf(*holder, "select 1 from dual"), 28);
  waiter->commit();
  EXPECT_EQ(scalar(*dba, "select bal from acct where id = 1"), "105");
  EXPECT_EQ(scalar(*dba, "select count(*) from v$session where sid = :s",
                   {{"S", Value::integer(holder->sid())}}), "0");
}

TEST_F(LocksTest, AKilledBlockStopsAtItsNextChange) {
  auto victim = sys();
  auto dba = sys();
  // The victim's block changes a row, sleeps, then tries again: the kill comes in between.
  int code = 0;
  std::thread t([&] {
    code = errorOf(*victim, "begin update acct set bal = 1 where id = 1; dbms_lock.sleep(0.5); "
                            "update acct set bal = 2 where id = 2; end;");
  });
  for (int i = 0; i < 200 && scalar(*dba, "select count(*) from v$transaction") == "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run(*dba, "alter system kill session '" + std::to_string(victim->sid()) + "," +
                std::to_string(victim->serial()) + "'");
  t.join();
  EXPECT_EQ(code, 28);
  EXPECT_EQ(scalar(*dba, "select sum(bal) from acct"), "300");
  // Nothing of the victim holds a row.
  EXPECT_EQ(run(*dba, "select * from acct for update nowait").size(), 2u);
}

TEST_F(LocksTest, EndCommitsAndDisconnectRollsBack) {
  {
    auto a = sys();
    run(*a, "update acct set bal = 7 where id = 1");
    a->end();
  }
  {
    auto a = sys();
    run(*a, "update acct set bal = 8 where id = 2");
    // destroyed without end(): a lost connection
  }
  auto c = sys();
  EXPECT_EQ(scalar(*c, "select bal from acct where id = 1"), "7");
  EXPECT_EQ(scalar(*c, "select bal from acct where id = 2"), "200");
  EXPECT_EQ(scalar(*c, "select count(*) from v$transaction"), "0");
}

// A ROWID names one row of one table: comparisons find that row, a ROWID of another table none.
TEST_F(LocksTest, RowidsFindTheirRowsOnly) {
  auto a = sys();
  run(*a, "create table other (x number)");
  run(*a, "insert into other values (1)");
  a->commit();
  const Value r1 = Value::text(scalar(*a, "select rowid from acct where id = 1"));
  const Value r2 = Value::text(scalar(*a, "select rowid from acct where id = 2"));
  const Value foreign = Value::text(scalar(*a, "select rowid from other"));
  const struct {
    const char* sql;
    std::vector<std::pair<std::string, Value>> binds;
    std::vector<std::string> ids;
  } cases[] = {
      {"select id from acct where rowid = :r", {{"R", r2}}, {"2"}},
      {"select id from acct where :r = rowid", {{"R", r1}}, {"1"}},
      {"select id from acct a where a.rowid = :r and bal > 0", {{"R", r2}}, {"2"}},
      {"select id from acct where rowid = :r", {{"R", foreign}}, {}},
      {"select id from acct where rowid in (:p, :q) order by id", {{"P", r2}, {"Q", r1}}, {"1", "2"}},
      {"select id from acct where rowid in (:p, :q)", {{"P", foreign}, {"Q", r2}}, {"2"}},
      {"select id from acct where rowid in (select rowid from acct where bal = 200)", {}, {"2"}},
      {"select id from acct where rowid <> :r", {{"R", r1}}, {"2"}},
      {"select id from acct where rowid <> :r order by id", {{"R", foreign}}, {"1", "2"}},
      {"select id from acct where rowid not in (:r) order by id", {{"R", foreign}}, {"1", "2"}},
      {"select b.id from acct a, acct b where b.rowid = a.rowid and a.id = 2", {}, {"2"}},
      {"select id from acct where rowid = (select rowid from acct where id = 1)", {}, {"1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ids;
    for (auto& row : run(*a, c.sql, c.binds)) ids.push_back(text(row[0]));
    EXPECT_EQ(ids, c.ids) << c.sql;
  }
  // Changes by ROWID, from SQL and from PL/SQL, reach only the row named; the uncommitted
  // version is found again by the same ROWID.
  run(*a, "update acct set bal = 1 where rowid = :r", {{"R", r1}});
  EXPECT_EQ(scalar(*a, "select bal from acct where rowid = :r", {{"R", r1}}), "1");
  run(*a, "declare v rowid; begin select rowid into v from acct where id = 2; "
          "update acct set bal = bal + 5 where rowid = v; end;");
  EXPECT_EQ(scalar(*a, "select sum(bal) from acct"), "206");
  run(*a, "delete from acct where rowid = :r", {{"R", foreign}});
  EXPECT_EQ(scalar(*a, "select count(*) from acct"), "2");
  run(*a, "delete from acct where rowid in (:r)", {{"R", r2}});
  EXPECT_EQ(scalar(*a, "select count(*) from acct"), "1");
  auto b = sys();
  EXPECT_EQ(scalar(*b, "select bal from acct where rowid = :r", {{"R", r1}}), "100");
  a->commit();
  EXPECT_EQ(scalar(*b, "select bal from acct where rowid = :r", {{"R", r1}}), "1");
}

// Commit, rollback and savepoints end a transaction alike whether it changed a few rows of a
// table or a great many.
TEST_F(LocksTest, FewAndManyRowsEndAlike) {
  auto a = sys();
  auto b = sys();
  run(*a, "create table big (n number, v number)");
  run(*a, "begin for i in 1 .. 1000 loop insert into big values (i, 0); end loop; end;");
  a->commit();
  run(*a, "update big set v = 1 where n <= 3");
  run(*a, "savepoint few");
  run(*a, "update big set v = 2 where n <= 700");
  run(*a, "delete from big where n > 990");
  run(*a, "insert into big values (1001, 9)");
  EXPECT_EQ(scalar(*a, "select count(*) || ' ' || sum(v) from big"), "991 1409");
  run(*a, "rollback to savepoint few");
  EXPECT_EQ(scalar(*a, "select count(*) || ' ' || sum(v) from big"), "1000 3");
  EXPECT_EQ(scalar(*b, "select count(*) || ' ' || sum(v) from big"), "1000 0");
  run(*a, "select n from big where n = 7 for update");
  run(*a, "update big set v = 5 where n = 1000");
  a->commit();
  EXPECT_EQ(scalar(*b, "select count(*) || ' ' || sum(v) from big"), "1000 8");
  EXPECT_EQ(run(*b, "select n from big where n = 7 for update nowait").size(), 1u);
  b->rollback();
  // Many rows at once, then a few: both undone by a rollback.
  run(*a, "delete from big where n > 400");
  run(*a, "update big set v = 3 where n = 1");
  run(*a, "savepoint after");
  run(*a, "update big set v = 4 where n between 10 and 20");
  run(*a, "rollback to savepoint after");
  EXPECT_EQ(scalar(*a, "select count(*) || ' ' || sum(v) from big"), "400 5");
  a->rollback();
  EXPECT_EQ(scalar(*a, "select count(*) || ' ' || sum(v) from big"), "1000 8");
  EXPECT_EQ(scalar(*b, "select count(*) from v$transaction"), "0");
}

TEST_F(LocksTest, DdlCommitsFirst) {
  auto a = sys();
  auto b = sys();
  run(*a, "update acct set bal = 9 where id = 1");
  run(*a, "create table other (x number)");
  EXPECT_EQ(scalar(*b, "select bal from acct where id = 1"), "9");
}

}  // namespace

namespace {

TEST_F(EngineTest, KeysAreUniqueAcrossSessions) {
  auto a = sys();
  auto b = sys();
  run(*a, "create table k (id number constraint pk_k primary key, code varchar2(5), "
          "constraint uq_k unique (code), constraint ck_k check (id > 0))");
  auto cons = run(*a, "select constraint_name, constraint_type from user_constraints where table_name = 'K' "
                      "order by constraint_name");
  ASSERT_EQ(cons.size(), 3u);  // CK_K, PK_K, UQ_K (a primary key makes no NOT NULL check of its own)
  EXPECT_EQ(text(cons[1][0]) + text(cons[1][1]), "PK_KP");
  EXPECT_EQ(scalar(*a, "select column_name from user_cons_columns where constraint_name = 'UQ_K'"), "CODE");
  run(*a, "insert into k values (1, 'a')");
  EXPECT_EQ(errorOf(*a, "insert into k values (-5, 'neg')"), 2290);  // ck_k: id > 0
  try {
    run(*a, "insert into k values (1, 'b')");
    ADD_FAILURE() << "duplicate key accepted";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()), "ORA-00001: unique constraint (SYSTEM.PK_K) violated");
  }
  run(*a, "insert into k values (2, null)");
  run(*a, "insert into k values (3, null)");  // NULL keys do not collide
  EXPECT_EQ(errorOf(*a, "update k set code = 'a' where id = 2"), 1);
  run(*a, "update k set id = 10 where id = 1");  // a row may keep or change its own key
  run(*a, "insert into k values (1, 'c')");
  a->commit();
  EXPECT_EQ(errorOf(*b, "insert into k values (10, 'z')"), 1);
  // A duplicate of another session's uncommitted row waits for that session.
  run(*a, "insert into k values (20, 'w')");
  int code = -1;
  std::thread t([&] { code = errorOf(*b, "insert into k values (20, 'v')"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(code, -1);
  a->rollback();
  t.join();
  EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

TEST_F(EngineTest, IndexesInTheDictionaryAndUniqueOnes) {
  auto s = sys();
  run(*s, "create table ix (id number constraint pk_ix primary key, a varchar2(5), b number)");
  run(*s, "create index ix_a on ix (a, b desc)");
  auto rows = run(*s, "select index_name, uniqueness from user_indexes where table_name = 'IX' order by index_name");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(text(rows[0][0]) + " " + text(rows[0][1]), "IX_A NONUNIQUE");
  EXPECT_EQ(text(rows[1][0]) + " " + text(rows[1][1]), "PK_IX UNIQUE");
  auto cols = run(*s, "select column_name, column_position from user_ind_columns "
                      "where index_name = 'IX_A' order by column_position");
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(text(cols[1][0]) + text(cols[1][1]), "B2");
  EXPECT_EQ(errorOf(*s, "select descend from user_ind_columns"), 904);  // an 8.1 column
  EXPECT_EQ(errorOf(*s, "drop index pk_ix"), 2429);
  run(*s, "insert into ix values (1, 'x', 1)");
  run(*s, "insert into ix values (2, 'x', 1)");
  EXPECT_EQ(errorOf(*s, "create unique index ix_ab on ix (a, b)"), 1452);
  run(*s, "create unique index ix_id2 on ix (b, id)");
  EXPECT_EQ(errorOf(*s, "insert into ix values (3, 'y', 1)"), 0);
  run(*s, "drop index ix_a");
  EXPECT_EQ(scalar(*s, "select count(*) from user_indexes where table_name = 'IX'"), "2");
  run(*s, "drop table ix");
  EXPECT_EQ(scalar(*s, "select count(*) from user_indexes where table_name = 'IX'"), "0");
}

// A composite unique key: rows whose key is all null are not indexed and never collide; a key
// null in some columns collides with another that has the same values in the rest.
TEST_F(EngineTest, CompositeUniqueKeysWithNulls) {
  auto s = sys();
  run(*s, "create table ck (a number, b varchar2(5), c number)");
  run(*s, "create unique index ck_ab on ck (a, b)");
  struct Case { const char* sql; int code; };
  const Case cases[] = {
      {"insert into ck values (1, 'x', 0)", 0},
      {"insert into ck values (1, 'x', 0)", 1},
      {"insert into ck values (1, null, 0)", 0},
      {"insert into ck values (1, null, 0)", 1},
      {"insert into ck values (null, 'x', 0)", 0},
      {"insert into ck values (null, 'x', 0)", 1},
      {"insert into ck values (null, null, 0)", 0},
      {"insert into ck values (null, null, 0)", 0},
      {"insert into ck values (2, null, 0)", 0},
      {"update ck set a = 1 where a = 2", 1},
      {"update ck set c = 5 where a = 1 and b is null", 0},  // a row keeps its own key
      {"delete from ck where a = 1 and b = 'x'", 0},
      {"insert into ck values (1, 'x', 1)", 0},            // the deleted key is free again
      {"insert into ck select 3, null, 0 from dual connect by level <= 2", 1},
  };
  for (auto& c : cases) EXPECT_EQ(errorOf(*s, c.sql), c.code) << c.sql;
  try {
    run(*s, "insert into ck values (1, null, 9)");
    ADD_FAILURE() << "duplicate key accepted";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()), "ORA-00001: unique constraint (SYSTEM.CK_AB) violated");
  }
  s->commit();
  EXPECT_EQ(scalar(*s, "select count(*) || '/' || sum(c) from ck"), "6/6");
  // The same rule for the rows already there: (null, 0) three times.
  EXPECT_EQ(errorOf(*s, "create unique index ck_ac on ck (a, c)"), 1452);
  EXPECT_EQ(errorOf(*s, "create unique index ck_ba on ck (b, a)"), 0);
}

}  // namespace

namespace {

TEST_F(EngineTest, ForeignKeysNeedParentsAndGuardChildren) {
  auto s = sys();
  run(*s, "create table par (id number constraint pk_par primary key)");
  run(*s, "create table kid (id number, pid number constraint fk_kid references par)");
  run(*s, "create table pet (id number, pid number, constraint fk_pet foreign key (pid) references par on delete cascade)");
  run(*s, "insert into par values (1)");
  run(*s, "insert into par values (2)");
  run(*s, "insert into kid values (10, 1)");
  run(*s, "insert into kid values (11, null)");  // no parent needed for NULL
  try {
    run(*s, "insert into kid values (12, 3)");
    ADD_FAILURE() << "orphan accepted";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(std::string(e.what()), "ORA-02291: integrity constraint (SYSTEM.FK_KID) violated - parent key not found");
  }
  EXPECT_EQ(errorOf(*s, "update kid set pid = 9 where id = 10"), 2291);
  EXPECT_EQ(errorOf(*s, "delete from par where id = 1"), 2292);
  run(*s, "insert into pet values (20, 2)");
  run(*s, "insert into pet values (21, 2)");
  run(*s, "delete from par where id = 2");  // takes its pets along
  EXPECT_EQ(scalar(*s, "select count(*) from pet"), "0");
  s->rollback();
  EXPECT_EQ(scalar(*s, "select count(*) from par"), "0");
}

}  // namespace

namespace {

TEST_F(EngineTest, ADeadlockIsBrokenWithOra00060) {
  auto a = sys();
  auto b = sys();
  run(*a, "create table dl (id number, v number)");
  run(*a, "insert into dl values (1, 0)");
  run(*a, "insert into dl values (2, 0)");
  a->commit();
  run(*a, "update dl set v = 1 where id = 1");
  run(*b, "update dl set v = 2 where id = 2");
  std::atomic<int> codeA{-1}, codeB{-1};
  std::thread ta([&] { codeA = errorOf(*a, "update dl set v = 1 where id = 2"); });
  std::thread tb([&] { codeB = errorOf(*b, "update dl set v = 2 where id = 1"); });
  // One of the two is told; the other then gets its row once the first gives up its work
  // (after its own call has returned: a session takes one call at a time).
  for (int i = 0; i < 500 && codeA == -1 && codeB == -1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (codeA == 60) {
    ta.join();
    a->rollback();
  }
  if (codeB == 60) {
    tb.join();
    b->rollback();
  }
  if (ta.joinable()) ta.join();
  if (tb.joinable()) tb.join();
  EXPECT_TRUE((codeA == 60) != (codeB == 60)) << codeA << " " << codeB;
  EXPECT_TRUE(codeA == 0 || codeB == 0) << codeA << " " << codeB;
}

}  // namespace

namespace {

// The three parts an extended ROWID encodes after the object: file, block, row (base 64).
std::vector<int64_t> rowidPlace(const std::string& rowid) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto part = [&](size_t from, size_t n) {
    int64_t v = 0;
    for (size_t i = from; i < from + n; ++i) v = v * 64 + static_cast<int64_t>(digits.find(rowid[i]));
    return v;
  };
  return {part(6, 3), part(9, 6), part(15, 3)};
}

TEST_F(LocksTest, ABlockedSessionShowsWhatItWaitsFor) {
  auto holder = sys();
  auto waiter = sys();
  auto dba = sys();
  run(*holder, "update acct set bal = 0 where id = 2");
  const std::string stmt = "update acct set bal = bal + 1 where id = 2";
  std::thread t([&] { run(*waiter, stmt); });
  awaitWaiting(*dba, waiter->sid());
  const Value sid = Value::integer(waiter->sid());
  auto row = run(*dba, "select status, command, sql_hash_value, row_wait_obj#, row_wait_file#, row_wait_block#, "
                       "row_wait_row# from v$session where sid = :s", {{"S", sid}});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(text(row[0][0]), "ACTIVE");
  EXPECT_EQ(text(row[0][1]), "6");  // UPDATE
  EXPECT_EQ(text(row[0][2]), scalar(*dba, "select hash_value from v$sqlarea where sql_text = :t",
                                    {{"T", Value::text(stmt)}}));
  EXPECT_EQ(text(row[0][3]), scalar(*dba, "select object_id from dba_objects where object_name = 'ACCT'"));
  auto place = rowidPlace(scalar(*dba, "select rowid from acct where id = 2"));
  EXPECT_EQ(text(row[0][4]) + "/" + text(row[0][5]) + "/" + text(row[0][6]),
            std::to_string(place[0]) + "/" + std::to_string(place[1]) + "/" + std::to_string(place[2]));
  // The waiter requests the holder's TX and holds none of its own.
  EXPECT_EQ(scalar(*dba, "select count(*) from v$lock where sid = :s and type = 'TX' and request = 6", {{"S", sid}}), "1");
  EXPECT_EQ(scalar(*dba, "select count(*) from v$lock where sid = :s and type = 'TX' and lmode = 6", {{"S", sid}}), "0");
  EXPECT_EQ(scalar(*dba, "select lmode from v$lock where sid = :s and type = 'TM'", {{"S", sid}}), "3");
  // It waits on the TX enqueue in exclusive mode ('TX' << 16 | 6), for the holder's id1/id2.
  EXPECT_EQ(scalar(*dba, "select count(*) from v$session_wait w, v$lock l where w.sid = :s and l.sid = w.sid "
                         "and l.request = 6 and w.event = 'enqueue' and w.p1 = 1415053318 and w.p2 = l.id1 "
                         "and w.p3 = l.id2 and w.state = 'WAITING'",
                   {{"S", sid}}),
            "1");
  holder->commit();
  t.join();
  EXPECT_EQ(scalar(*dba, "select row_wait_obj# || ' ' || row_wait_file# from v$session where sid = :s", {{"S", sid}}),
            "-1 0");
  waiter->rollback();
}

}  // namespace
