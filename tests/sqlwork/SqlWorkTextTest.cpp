#include <gtest/gtest.h>

#include <QLocale>

#include "sqlwork/SqlWorkText.h"

using namespace qm;

TEST(ScanVariables, NamesInOrderSkippingLiteralsAndComments) {
  struct Case {
    const char* text;
    QStringList names;
  } cases[] = {
      // A twice, :B in a literal, :C in a "--" comment.
      {"SELECT * FROM T WHERE X = :A AND Y = ':B' OR Z = :a -- :C\n", {"A"}},
      // The comment ends at the line break, so :D after it counts.
      {"SELECT 1 FROM DUAL -- :C\nWHERE :D = 1", {"D"}},
      {"SELECT :X1$#_Y FROM DUAL", {"X1$#_Y"}},
      {"SELECT /* :HIDDEN */ :SEEN FROM DUAL", {"SEEN"}},
      // "/*/" does not close the comment it opens.
      {"SELECT /*/ :HIDDEN */ :SEEN FROM DUAL", {"SEEN"}},
      {"BEGIN :V := 1; END;", {"V", ""}},
      {"SELECT 'it''s :NOT' FROM DUAL WHERE :B = 2", {"B"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanVariableNames(c.text), c.names) << c.text;
}

TEST(ScanVariables, DuplicatesAndColonPositions) {
  const auto all = ScanVariables("SELECT :A, :b, :A FROM DUAL", false);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[1].name, "B");
  EXPECT_EQ(all[0].position, 8);
  EXPECT_EQ(all[2].position, 16);
  // The character ending a name is not looked at again: this quote opens no literal.
  EXPECT_EQ(ScanVariableNames("SELECT :A' :B FROM DUAL"), (QStringList{"A", "B"}));
}

TEST(SqlWorkText, QueryDetectionAndOutputLines) {
  EXPECT_TRUE(IsQueryText("   \n select * from dual"));
  for (const char* other : {"WITH x AS (SELECT 1 FROM DUAL) SELECT * FROM x", "(SELECT 1 FROM DUAL)",
                            "/* c */ SELECT 1 FROM DUAL", "-- c\nSELECT 1 FROM DUAL", "SELEC"})
    EXPECT_FALSE(IsQueryText(other)) << other;

  EXPECT_EQ(CompletionLine(5, 12), "12 Rows Updated");
  EXPECT_EQ(CompletionLine(3, 1), "1 Rows Inserted");
  EXPECT_EQ(CompletionLine(9, 0), "0 Rows Deleted");
  EXPECT_EQ(CompletionLine(34, 1), "Done");
  EXPECT_EQ(CompletionLine(1, 0), "Done");
  EXPECT_EQ(FailureLine("ORA-00942: table or view does not exist\nmore"),
            "ORA-00942: table or view does not exist");
}

TEST(SqlWorkText, StatisticFormats) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(FormatStatValue(1500), "1,500");
  EXPECT_EQ(FormatStatValue(0), "0");
  EXPECT_EQ(FormatStatValue(5000000000LL), "5,000,000,000");
  EXPECT_EQ(FormatStatNumber(7), "007");
  EXPECT_EQ(FormatStatNumber(300), "300");
  EXPECT_EQ(FormatStatNumber(1234), "1234");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatStatValue(1500), "1.500");
  QLocale::setDefault(QLocale::c());
}

TEST(SqlWorkText, OptimizerGoalsAndExportLines) {
  EXPECT_EQ(OptimizerGoal(" first_rows "), "FIRST_ROWS");
  EXPECT_EQ(OptimizerGoal("RULE; drop table x"), "");
  EXPECT_EQ(OptimizerGoal("NUMBER"), "");
  EXPECT_EQ(ExportLine({"12", "AB"}, ""), "12AB");
  EXPECT_EQ(ExportLine({"12", ""}, ";"), "12;");
  EXPECT_EQ(ExportLine({}, ";"), "");
}

TEST(SqlWorkText, TerminatorsTakenOffSqlButNotOffBlocks) {
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"select * from emp;", "select * from emp"},
      {"select * from emp ;  \n\n", "select * from emp"},
      {"select * from emp\n/", "select * from emp"},
      {"select * from emp;\n  /  \n", "select * from emp"},
      {"delete from t;;", "delete from t;"},  // only one: the second is the user's error
      {"select ';' from dual", "select ';' from dual"},
      {"select 10\n/ 2 from dual", "select 10\n/ 2 from dual"},
      {"select 1 from dual /* end */", "select 1 from dual /* end */"},
      {"begin null; end;", "begin null; end;"},
      {"begin null; end;\n/", "begin null; end;"},
      {"-- note\nDECLARE n number; BEGIN n := 1; END;", "-- note\nDECLARE n number; BEGIN n := 1; END;"},
      {"create or replace procedure p is begin null; end;\n/",
       "create or replace procedure p is begin null; end;"},
      {"CREATE PACKAGE BODY k AS END;", "CREATE PACKAGE BODY k AS END;"},
      {"create trigger x before insert on t begin null; end;", "create trigger x before insert on t begin null; end;"},
      {"create table t (n number);", "create table t (n number)"},
      {"create or replace view v as select 1 n from dual;", "create or replace view v as select 1 n from dual"},
      {"/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementToSend(c.typed), c.sent) << c.typed;
  EXPECT_TRUE(IsPlSqlText("/* x */ begin null; end;"));
  EXPECT_FALSE(IsPlSqlText("beginning"));
  EXPECT_FALSE(IsPlSqlText("create synonym s for t"));
}
