// Splitting, substitution and output texts of the script engine.
#include "OracleQuery.h"
#include "OracleScript.h"

#include <controls/Dialogs.h>

#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

struct Expected {
  TCommandKind kind;
  QString text;
  int line;
};

void expectSplit(const QStringList& lines, const std::vector<Expected>& want) {
  const auto got = TOracleScript::Split(lines);
  ASSERT_EQ(got.size(), int(want.size())) << lines.join(" | ").toStdString();
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].text, want[i].text) << i;
    EXPECT_EQ(got[i].line, want[i].line) << i;
  }
}

}  // namespace

TEST(ScriptSplit, StatementsEndAtSemicolonOrSlash) {
  expectSplit({"insert into t values (1);", "commit;"},
              {{ckSQL, "insert into t values (1)", 0}, {ckSQL, "commit", 1}});
  expectSplit({"select *", "  from dual", "/", "", "update t", "set x = 1;   "},
              {{ckSQL, "select *\r\n  from dual", 0}, {ckSQL, "update t\r\nset x = 1", 4}});
  // A statement followed by a comment on its line does not end there.
  expectSplit({"select 1 from dual; -- first", "select 2 from dual;"},
              {{ckSQL, "select 1 from dual; -- first\r\nselect 2 from dual", 0}});
}

TEST(ScriptSplit, PlsqlUnitsRunToTheSlashLine) {
  expectSplit({"CREATE OR REPLACE PROCEDURE p IS", "BEGIN", "  x := 1;", "  y := 2;", "END;", "/",
               "select 1 from dual;"},
              {{ckPLSQL, "CREATE OR REPLACE PROCEDURE p IS\r\nBEGIN\r\n  x := 1;\r\n  y := 2;\r\nEND;", 0},
               {ckSQL, "select 1 from dual", 6}});
  expectSplit({"create or replace type body t as", "member function f return number is begin return 1; end;",
               "end;", "/"},
              {{ckPLSQL,
                "create or replace type body t as\r\nmember function f return number is begin return "
                "1; end;\r\nend;",
                0}});
  expectSplit({"declare x number;", "begin null; end;", "  /  "},
              {{ckPLSQL, "declare x number;\r\nbegin null; end;", 0}});
  // CREATE TYPE without BODY is a plain statement.
  expectSplit({"create type t as object (a number);"}, {{ckSQL, "create type t as object (a number)", 0}});
}

TEST(ScriptSplit, LineCommandsAndComments) {
  expectSplit({"REM hello", "-- just a comment", "select 1 from dual;", "set role all;",
               "set pagesize 0", "prompt done"},
              {{ckLineCommand, "REM hello", 0},
               {ckSQL, "-- just a comment\r\nselect 1 from dual", 1},
               {ckSQL, "set role all", 3},
               {ckLineCommand, "set pagesize 0", 4},
               {ckLineCommand, "prompt done", 5}});
  expectSplit({"/* block", "comment */ select 2", "from dual;"},
              {{ckSQL, "/* block\r\ncomment */ select 2\r\nfrom dual", 0}});
  // What is left at the end is stored too.
  expectSplit({"select 3 from dual"}, {{ckSQL, "select 3 from dual", 0}});
  expectSplit({"", "   "}, {});
}

TEST(ScriptText, WordsAndCommentFreeText) {
  EXPECT_EQ(TOracleScript::CommentFree("  select '--x' /* c */ from -- y\n dual "),
            "select '--x'  from \n dual");
  EXPECT_EQ(TOracleScript::Words("create or replace \"My\".pkg@db x$#1"),
            QStringList({"CREATE", "OR", "REPLACE", "\"MY\".PKG@DB", "X$#1"}));
}

TEST(ScriptSubstitution, FirstOccurrenceOfEachNameIsReplaced) {
  TOracleScript s;
  s.Define("tab", "emp");
  s.Define("Col", "ename");
  bool cancelled = false;
  EXPECT_EQ(s.Substitute("select &col from &tab, &tab.x where '&TAB.' = &TAB", cancelled),
            "select ename from emp, &tab.x where '&TAB.' = &TAB");
  EXPECT_EQ(s.Substitute("select '\\&tab' from dual -- &tab", cancelled), "select '&tab' from dual -- &tab");
  EXPECT_EQ(s.Substitute("select &tab.name from x", cancelled), "select empname from x");
  EXPECT_FALSE(cancelled);
  s.Undefine("tab");
  EXPECT_EQ(s.Substitute("select * from &tab", cancelled), "select * from ");
}

TEST(ScriptSubstitution, AnUndefinedNameIsAskedForAndCancelStops) {
  qm::ScriptedDialogs dialogs;
  dialogs.texts.push_back({true, "AT&T"});
  dialogs.texts.push_back({false, QString()});
  TOracleScript s;
  bool cancelled = false;
  EXPECT_EQ(s.Substitute("insert into c values ('&company')", cancelled), "insert into c values ('AT&T')");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Enter value for company:");
  EXPECT_FALSE(s.IsDefined("company"));
  s.Substitute("select &x from dual", cancelled);
  EXPECT_TRUE(cancelled);
}

TEST(ScriptOutput, FeedbackTexts) {
  struct Case {
    int code, rows;
    bool warn;
    QString text;
  } cases[] = {{3, 1, false, "1 row inserted"},      {4, 2, false, "2 rows selected"},
               {5, 0, false, "0 rows updated"},      {9, 1, false, "1 row deleted"},
               {54, 0, false, "Commit complete"},    {34, 1, false, "PL/SQL procedure successfully completed"},
               {24, 0, true, "Warning: Procedure created with compilation errors"},
               {97, 0, true, "Warning: Package body created with compilation errors"},
               {159, 0, false, "Library created"},   {36, 0, false, "Done"},
               {-1, 0, false, "Done"}};
  for (const Case& c : cases) EXPECT_EQ(TOracleScript::FeedbackText(c.code, c.rows, c.warn), c.text);
}

TEST(ScriptOutput, DisplayWidths) {
  struct Case {
    int type, size, precision, scale;
    QString name;
    int width;
  } cases[] = {{otString, 10, 0, 0, "C", 10},      {otFloat, 22, 5, 2, "N", 7},
               {otInteger, 22, 4, 0, "ID", 5},     {otFloat, 22, 0, 0, "X", 10},
               {otFloat, 22, 0, 0, "COUNT(*)", 10}, {otString, 2000, 0, 0, "TEXT", 40},
               {otDate, 7, 0, 0, "HIREDATE", 11},  {otLong, 0, 0, 0, "L", 40},
               {otLongRaw, 0, 0, 0, "R", 11},      {otString, 1, 0, 0, "LONG_NAME", 9},
               {otCursor, 0, 0, 0, "", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TOracleScript::DisplayWidth(c.type, 0, c.size, c.precision, c.scale, c.name), c.width)
        << c.name.toStdString();
}

TEST(ScriptOutput, ErrorPositionShowsTenCharactersFromBeforeTheColumn) {
  TOracleCommand cmd;
  cmd.sentText = "select *\r\nfrom dual\r\nwhere zzz_column = 1";
  cmd.errorLine = 3;
  cmd.errorPosition = 7;
  EXPECT_EQ(TOracleScript::ErrorPositionText(cmd), "Error Position:  zzz_colum");
  cmd.errorPosition = 1;
  EXPECT_EQ(TOracleScript::ErrorPositionText(cmd), "Error Position: where zzz_");
  cmd.errorLine = 0;
  EXPECT_EQ(TOracleScript::ErrorPositionText(cmd), "");
}
