// The texts the stored-code editors assemble, checked on their own.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "storedcode/EditorPieces.h"
#include "storedcode/StoredCodeText.h"

using namespace qm::storedcode;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct HeaderCase {
  const char* what;
  QStringList stored;
  const char* typeWord;
  const char* owner;
  const char* name;
  QStringList expected;
};

TEST(CreateOrReplaceText, FirstLineTakesTypeOwnerAndNameAndKeepsTheRestAsStored) {
  const HeaderCase cases[] = {
      {"plain procedure, case of the rest kept",
       {"procedure raise_salary (emp_id number) is", "begin", "  update emp set sal = sal * 1.1;", "end;"},
       "PROCEDURE ", "SCOTT", "RAISE_SALARY",
       {"create or replace PROCEDURE SCOTT.RAISE_SALARY (emp_id number) is", "begin",
        "  update emp set sal = sal * 1.1;", "end;"}},
      {"the name inside a parameter and a literal stays",
       {"FUNCTION calc (calc_rate number := 'CALC') return number is"}, "FUNCTION ", "SCOTT", "CALC",
       {"create or replace FUNCTION SCOTT.CALC (calc_rate number := 'CALC') return number is"}},
      {"an owner prefix is replaced, not repeated",
       {"procedure scott.raise_salary(x number) is"}, "PROCEDURE ", "SCOTT", "RAISE_SALARY",
       {"create or replace PROCEDURE SCOTT.RAISE_SALARY (x number) is"}},
      {"a quoted name keeps its quotes",
       {"function \"MixedCase\" return number is"}, "FUNCTION ", "SCOTT", "MixedCase",
       {"create or replace FUNCTION SCOTT.\"MixedCase\" return number is"}},
      {"two type words in any case",
       {"Package Body pkg is", "end pkg;"}, "PACKAGE BODY ", "SCOTT", "PKG",
       {"create or replace PACKAGE BODY SCOTT.PKG is", "end pkg;"}},
      {"a header spread over lines keeps the line count",
       {"package body", "  pkg", "is", "end;"}, "PACKAGE BODY ", "OMS", "PKG",
       {"create or replace PACKAGE BODY OMS.PKG", "", "is", "end;"}},
      {"nothing after the name",
       {"PACKAGE pkg", "is", "end;"}, "PACKAGE ", "SCOTT", "PKG",
       {"create or replace PACKAGE SCOTT.PKG", "is", "end;"}},
      {"an unexpected start is only prefixed",
       {"type t as object (n number);"}, "PACKAGE ", "SCOTT", "T",
       {"create or replace type t as object (n number);"}},
  };
  for (const HeaderCase& c : cases)
    EXPECT_EQ(CreateOrReplaceText(c.stored, c.typeWord, c.owner, c.name), c.expected) << c.what;
  EXPECT_TRUE(CreateOrReplaceText({}, "PROCEDURE ", "SCOTT", "X").isEmpty());
}

TEST(UpdateOfColumns, ReadsTheColumnListOfTheDescription) {
  EXPECT_EQ(UpdateOfColumns("emp_sal_check\nBEFORE INSERT OR UPDATE OF sal ON emp FOR EACH ROW\n"),
            QStringList({"sal"}));
  EXPECT_EQ(UpdateOfColumns("t\nAFTER UPDATE OF sal, comm OR DELETE ON emp"), QStringList({"sal", "comm"}));
  EXPECT_EQ(UpdateOfColumns("t AFTER update of \"Sal\" on emp"), QStringList({"\"Sal\""}));
  EXPECT_TRUE(UpdateOfColumns("t\nBEFORE INSERT OR UPDATE ON emp FOR EACH ROW").isEmpty());
  EXPECT_TRUE(UpdateOfColumns(QString()).isEmpty());
}

TEST(TriggerText, EventLineNamesTheTickedEvents) {
  struct Case {
    bool i, u, d;
    const char* line;
  } cases[] = {{true, true, false, "  INSERT  OR UPDATE "},
               {false, false, true, "  DELETE "},
               {false, true, true, "  UPDATE  OR DELETE "},
               {true, true, true, "  INSERT  OR UPDATE  OR DELETE "},
               {false, false, false, ""}};
  for (const Case& c : cases) {
    TriggerParts t;
    t.onInsert = c.i;
    t.onUpdate = c.u;
    t.onDelete = c.d;
    EXPECT_EQ(TriggerEventLine(t), QString(c.line));
  }
}

TEST(TriggerText, RowTriggerKeepsUpdateOfReferencingAndWhen) {
  TriggerParts t;
  t.owner = "SCOTT";
  t.name = "EMP_SAL_CHECK";
  t.tableOwner = "SCOTT";
  t.table = "EMP";
  t.onInsert = t.onUpdate = true;
  t.updateOf = {"sal"};
  t.referencing = "REFERENCING NEW AS N OLD AS O";
  t.when = "n.sal < 0";
  t.body = "begin\r\n  null;\r\nend;";
  EXPECT_EQ(TriggerText(t), QStringList({"CREATE OR REPLACE TRIGGER ", "   SCOTT.EMP_SAL_CHECK ", " BEFORE  ",
                                         "  INSERT  OR UPDATE OF sal ", " ON ",
                                         "  SCOTT.EMP  REFERENCING NEW AS N OLD AS O  FOR EACH ROW ",
                                         " WHEN (n.sal < 0)", "begin", "  null;", "end;"}));
  t.referencing = "REFERENCING NEW AS NEW OLD AS OLD";  // the default is not written
  EXPECT_EQ(TriggerText(t)[5], QString("  SCOTT.EMP  FOR EACH ROW "));
  t.onUpdate = false;  // OF belongs to UPDATE
  EXPECT_EQ(TriggerText(t)[3], QString("  INSERT "));
}

TEST(TriggerText, StatementTriggerGetsNoForEachRowAndNoWhen) {
  TriggerParts t;
  t.owner = "DBADMIN";
  t.name = "SCOTT_EMP_WATCH";
  t.tableOwner = "SCOTT";
  t.table = "EMP";
  t.before = false;
  t.onUpdate = t.onDelete = true;
  t.forEachRow = false;
  t.when = "ignored";
  t.body = "begin\n  null;\nend;";
  EXPECT_EQ(TriggerText(t), QStringList({"CREATE OR REPLACE TRIGGER ", "   DBADMIN.SCOTT_EMP_WATCH ", " AFTER  ",
                                         "  UPDATE  OR DELETE ", " ON ", "  SCOTT.EMP ", "begin", "  null;",
                                         "end;"}));
}

TEST(TablePicker, TemplatesAndTheSplitOfTheBox) {
  QString owner, table;
  SplitTableText("SCOTT.EMP", owner, table);
  EXPECT_EQ(owner, "SCOTT");
  EXPECT_EQ(table, "EMP");
  SplitTableText("EMP", owner, table);
  EXPECT_EQ(owner, "");
  EXPECT_EQ(table, "EMP");
  EXPECT_EQ(SelectTemplate("SCOTT.T", {"ID", "NAME"}), QString("SELECT \r   ID,\r   NAME\rFROM \r   SCOTT.T;"));
  EXPECT_EQ(SelectTemplate("T", {}), QString("SELECT \rFROM \r   T;"));
  EXPECT_EQ(UpdateTemplate("SCOTT.T", {"ID", "NAME"}, {"ID"}),
            QString(" UPDATE \r   SCOTT.T \rSET \r   ID = \r   NAME = \r WHERE \r   ID =  \r AND \r"));
}

TEST(ReplaceEvery, ReplacesEachOccurrenceOnceInOnePass) {
  int n = 0;
  EXPECT_EQ(ReplaceEvery("v := v + vv;", "v", "x", true, &n), QString("x := x + xx;"));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ReplaceEvery("Emp emp EMP", "emp", "dept", false, &n), QString("dept dept dept"));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ReplaceEvery("Emp emp EMP", "emp", "dept", true, &n), QString("Emp dept EMP"));
  EXPECT_EQ(n, 1);
  // A replacement holding the search text is not searched again.
  EXPECT_EQ(ReplaceEvery("a a", "a", "aa", true, &n), QString("aa aa"));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ReplaceEvery("abc", "", "x", true, &n), QString("abc"));
  EXPECT_EQ(n, 0);
}

TEST(ClampCaret, KeepsTheErrorPlaceInsideTheText) {
  const QStringList lines = {"create or replace procedure p is", "begin", "  null", "end;"};
  struct Case {
    int line, position, wantLine, wantColumn;
  } cases[] = {{3, 3, 2, 2}, {4, 1, 3, 0}, {9, 5, 3, 4}, {2, 80, 1, 5}, {0, 0, 0, 0}, {-3, -1, 0, 0}};
  for (const Case& c : cases) {
    int line = -1, column = -1;
    ClampCaret(lines, c.line, c.position, line, column);
    EXPECT_EQ(line, c.wantLine) << c.line << "," << c.position;
    EXPECT_EQ(column, c.wantColumn) << c.line << "," << c.position;
  }
  int line = -1, column = -1;
  ClampCaret({}, 5, 5, line, column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 0);
}

TEST(WriteLines, WritesEachLineAndReportsAFullDisk) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("proc.sql"));
  QString error;
  ASSERT_TRUE(WriteLines(file, {QStringLiteral("begin"), QStringLiteral("  null;"), QStringLiteral("end;")}, error))
      << error.toStdString();
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), QByteArray("begin\n  null;\nend;\n"));
  // Opening succeeds and every write fails: the source must not be reported as saved.
  if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
  error.clear();
  EXPECT_FALSE(WriteLines(QStringLiteral("/dev/full"), {QStringLiteral("begin null; end;")}, error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
