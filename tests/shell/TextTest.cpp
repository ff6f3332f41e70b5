// ReplaceAll and ZeroPad.
#include <gtest/gtest.h>

#include <QLocale>

#include "shell/Frame.h"

using qm::ReplaceAll;
using qm::ZeroPad;

TEST(ReplaceAll, UpperCasesAndReplacesEveryOccurrence) {
  struct Case { const char* text; const char* search; const char* replacement; const char* expected; };
  const Case cases[] = {
      {"select username from all_users order by username", "all", "dba",
       "SELECT USERNAME FROM DBA_USERS ORDER BY USERNAME"},
      // Inside longer words and after UNION too: callers pass only texts where each is meant.
      {"select a from all_x union all select b from ball", "ALL", "DBA",
       "SELECT A FROM DBA_X UNION DBA SELECT B FROM BDBA"},
      {"select 'x' from dual", "ALL_USERS", "DBA_USERS", "SELECT 'X' FROM DUAL"},
      // A replacement that holds the search text ends after one pass.
      {"a-a", "a", "aa", "AA-AA"},
      {"aaa", "aa", "b", "BA"},
      {"", "x", "y", ""},
      {"abc", "", "y", "ABC"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), QString(c.expected)) << c.text;
}

TEST(ReplaceAll, NoLocaleRulesInUpperCasing) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  EXPECT_EQ(ReplaceAll("select name from all_snapshots", "all_snapshots", "dba_snapshots"),
            "SELECT NAME FROM DBA_SNAPSHOTS");
  EXPECT_EQ(ReplaceAll("i", "x", "y"), "I");
  QLocale::setDefault(saved);
}

TEST(ZeroPad, LastCharactersOfTheBillionSum) {
  struct Case { qint64 number; int width; const char* expected; };
  const Case cases[] = {
      {7, 3, "007"}, {7, 1, "7"}, {123, 3, "123"}, {1234, 3, "234"},
      {0, 10, "1000000000"}, {5, 12, "1000000005"}, {300, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZeroPad(c.number, c.width), QString(c.expected)) << c.number;
}
