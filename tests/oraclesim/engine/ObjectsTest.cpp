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
