#include <gtest/gtest.h>

#include "MonitorFixture.h"
#include "monitor/MonitorText.h"
#include "shell/ListKit.h"

using qm::monitor::JoinSqlPieces;
using qm::kit::KillStatement;

TEST(MonitorText, KillStatement) {
  const struct {
    const char* sid;
    const char* serial;
    const char* expected;
  } cases[] = {
      {"12", "345", "ALTER SYSTEM KILL SESSION '12,345'"},
      {"", "", "ALTER SYSTEM KILL SESSION ','"},  // empty list: the server rejects it
      {"1'2", "3", "ALTER SYSTEM KILL SESSION '1''2,3'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KillStatement(c.sid, c.serial), QString::fromLatin1(c.expected)) << c.sid;
}

TEST(MonitorText, PiecesJoinWithoutBlanksAndKeepTheirCase) {
  // A 64-character cut can fall inside a word, inside a literal, or after a blank.
  EXPECT_EQ(JoinSqlPieces({"select ename from emp where ename = 'Mil", "ler' and job <> 'x' ",
                           "order by 1"}),
            QStringLiteral("select ename from emp where ename = 'Miller' and job <> 'x' order by 1"));
  // Line breaks the statement held are removed, both kinds.
  EXPECT_EQ(JoinSqlPieces({"select *\r\nfrom", " dual\nwhere 1 = 1\r"}),
            QStringLiteral("select *from dualwhere 1 = 1"));
  EXPECT_EQ(JoinSqlPieces({}), QString());
}
