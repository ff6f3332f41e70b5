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

}  // namespace
