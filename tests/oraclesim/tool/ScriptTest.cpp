// Splitting of seed scripts and of the tool's exec input.
#include <gtest/gtest.h>

#include "seed/Seed.h"

using osimseed::Piece;

namespace {

TEST(SeedScript, StatementsEndAtSemicolonOrSlashAndConnectSwitchesSessions) {
  const std::string script =
      "-- a comment\n"
      "CONNECT scott/tiger\n"
      "\n"
      "CREATE TABLE T (\n"
      "  A VARCHAR2(10));\n"
      "INSERT INTO T VALUES ('x;y');\n"
      "INSERT INTO T VALUES ('it''s\n"
      "two lines;');\n"
      "BEGIN\n"
      "  NULL;\n"
      "END;\n"
      "/\n"
      "CREATE OR REPLACE PROCEDURE P IS\n"
      "BEGIN NULL; END;\n"
      "/\n"
      "COMMIT;\n";
  std::vector<Piece> p = osimseed::splitScript(script);
  ASSERT_EQ(p.size(), 7u);
  EXPECT_TRUE(p[0].connect);
  EXPECT_EQ(p[0].user, "scott");
  EXPECT_EQ(p[0].password, "tiger");
  EXPECT_EQ(p[1].text, "CREATE TABLE T (\n  A VARCHAR2(10))");
  EXPECT_EQ(p[1].line, 4);
  EXPECT_EQ(p[2].text, "INSERT INTO T VALUES ('x;y')");
  EXPECT_EQ(p[3].text, "INSERT INTO T VALUES ('it''s\ntwo lines;')");
  EXPECT_EQ(p[4].text, "BEGIN\n  NULL;\nEND;\n");  // a block keeps its semicolons
  EXPECT_EQ(p[5].line, 13);
  EXPECT_EQ(p[6].text, "COMMIT");
}

TEST(SeedScript, TheCompiledInScriptsSplitCleanly) {
  size_t statements = 0, connects = 0;
  for (const auto& s : osimseed::scripts()) {
    for (const Piece& p : osimseed::splitScript(s.text)) {
      if (p.connect) { ++connects; continue; }
      ++statements;
      if (osimseed::isPlsql(p.text)) continue;  // stored code keeps its own semicolons
      // No statement keeps its terminator or swallows the next one: no ';' outside literals.
      std::string outside;
      bool quoted = false;
      for (char ch : p.text) {
        if (ch == '\'') quoted = !quoted;
        else if (!quoted) outside += ch;
      }
      EXPECT_EQ(outside.find(';'), std::string::npos) << s.name << " line " << p.line << ": " << p.text;
    }
  }
  EXPECT_GE(connects, 4u);
  EXPECT_GT(statements, 60u);
}

TEST(ExecInput, SlashEndsEachStatementAndErrorPositionsCountLines) {
  std::vector<Piece> p = osimseed::splitSlashTerminated(
      "select *\nfrom emp;\n/\n\nbegin\n  :x := 1;\nend;\n/\nselect 1 from dual\n");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].text, "select *\nfrom emp");
  EXPECT_EQ(p[1].text, "begin\n  :x := 1;\nend;");
  EXPECT_EQ(p[1].line, 5);
  EXPECT_EQ(p[2].text, "select 1 from dual");  // the last statement needs no "/"
  int line = 0, column = 0;
  osimseed::lineAndColumn("select\n  a,\n    b c d", 20, line, column);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 9);
  osimseed::lineAndColumn("select x from y", 0, line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 1);
}

}  // namespace
