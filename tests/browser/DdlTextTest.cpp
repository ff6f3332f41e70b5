// The DDL texts, compared line by line with what they must read, and run back on the simulated
// server to show they are statements it takes and that they do what they say.
#include "BrowserFixture.h"
#include "browser/DdlText.h"
#include "browser/UnitObjStr.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

class DdlText : public BrowserTest {
protected:
  void exec(const QStringList& lines) { run(main_.get(), statement(lines)); }
  QString columnsOf(const QString& owner, const QString& table) {
    return rows(main_.get(), QStringLiteral("select column_name, data_type, data_length, data_precision, data_scale "
                                            "from all_tab_columns where owner = '%1' and table_name = '%2' "
                                            "order by column_id").arg(owner, table))
        .join(QLatin1Char(';'));
  }
};

TEST_F(DdlText, CreateTableScriptOfEmpReadsAsWrittenAndRecreatesTheColumns) {
  TOracleDataSet ds;
  ds.setSession(main_.get());
  const QStringList lines = BuildCreateTableScript(&ds, QStringLiteral("SCOTT"), QStringLiteral("EMP"));
  // NUMBER(4) is stored with scale 0, which is not null: it is written.
  const QStringList expected = {" create table SCOTT.EMP (", "   EMPNO NUMBER(4,0),", "   ENAME VARCHAR2(10),",
                                "   JOB VARCHAR2(9),",       "   MGR NUMBER(4,0),",   "   HIREDATE DATE,",
                                "   SAL NUMBER(7,2),",       "   COMM NUMBER(7,2),",  "   DEPTNO NUMBER(2,0)",
                                ")"};
  EXPECT_EQ(lines, expected);
  // The set is left closed without its variables, as the SQL window expects of it.
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.Query().VariableCount(), 0);

  QStringList copy = lines;
  copy[0] = QStringLiteral(" create table SCOTT.EMP_COPY (");
  exec(copy);
  EXPECT_EQ(columnsOf("SCOTT", "EMP_COPY"), columnsOf("SCOTT", "EMP"));
}

TEST_F(DdlText, CreateTableScriptSizesRawQuotesOddNamesAndLeavesBareNumbers) {
  run(main_.get(), "create table scott.odd (id number, \"Mixed Case\" varchar2(5), tag raw(16), "
                   "note long, code char(3), amount number(10))");
  TOracleDataSet ds;
  ds.setSession(main_.get());
  const QStringList lines = BuildCreateTableScript(&ds, "SCOTT", "ODD");
  const QStringList expected = {" create table SCOTT.ODD (", "   ID NUMBER,", "   \"Mixed Case\" VARCHAR2(5),",
                                "   TAG RAW(16),", "   NOTE LONG,", "   CODE CHAR(3),", "   AMOUNT NUMBER(10,0)", ")"};
  EXPECT_EQ(lines, expected);
  QStringList copy = lines;
  copy[0] = " create table SCOTT.ODD2 (";
  exec(copy);
  EXPECT_EQ(columnsOf("SCOTT", "ODD2"), columnsOf("SCOTT", "ODD"));

  // One column: three lines, no comma; an unknown table: no text at all.
  run(main_.get(), "create table scott.one (n number)");
  EXPECT_EQ(BuildCreateTableScript(&ds, "SCOTT", "ONE"), (QStringList{" create table SCOTT.ONE (", "   N NUMBER", ")"}));
  EXPECT_TRUE(BuildCreateTableScript(&ds, "SCOTT", "NO_SUCH_TABLE").isEmpty());
  // A table name that needs quotes keeps them.
  run(main_.get(), "create table scott.\"lower t\" (n number)");
  EXPECT_EQ(BuildCreateTableScript(&ds, "SCOTT", "lower t").value(0), " create table SCOTT.\"lower t\" (");
}

TEST_F(DdlText, CreateTableScriptOfLobAndNationalColumnsRecreatesThem) {
  run(main_.get(), "create table scott.media (id number, body clob, pic blob, note nclob, ext bfile, "
                   "code nchar(3), label nvarchar2(20))");
  TOracleDataSet ds;
  ds.setSession(main_.get());
  const QStringList lines = BuildCreateTableScript(&ds, "SCOTT", "MEDIA");
  const QStringList expected = {" create table SCOTT.MEDIA (", "   ID NUMBER,", "   BODY CLOB,", "   PIC BLOB,",
                                "   NOTE NCLOB,", "   EXT BFILE,", "   CODE NCHAR(3),", "   LABEL NVARCHAR2(20)", ")"};
  EXPECT_EQ(lines, expected);
  QStringList copy = lines;
  copy[0] = " create table SCOTT.MEDIA2 (";
  exec(copy);
  EXPECT_EQ(columnsOf("SCOTT", "MEDIA2"), columnsOf("SCOTT", "MEDIA"));
}

TEST_F(DdlText, ForeignKeyScriptOfEmpIsExactAndAddsTheKeyBack) {
  const QStringList expected = {"alter table SCOTT.EMP ", " add constraint FK_DEPTNO FOREIGN KEY  ", "  (  ",
                                "     DEPTNO", "   )  ", " references SCOTT.DEPT ", "  (  ", "     DEPTNO",
                                "   ) ; ", " "};
  EXPECT_EQ(BuildForeignKeyScript(main_.get(), "SCOTT", "EMP", "FK_DEPTNO"), expected);
  // EMP's keys: this one and the one on MGR that references EMP itself.
  const QStringList empKeys = BuildForeignKeyScript(main_.get(), "SCOTT", "EMP", QString());
  EXPECT_EQ(empKeys.size(), 20);
  EXPECT_TRUE(empKeys.contains(" add constraint FK_EMP_MGR FOREIGN KEY  "));
  EXPECT_TRUE(empKeys.contains(" references SCOTT.EMP "));
  // The keys that reference DEPT's primary key: EMP's, and EMPLOYEES' that cascades.
  QStringList referencing = expected;
  referencing << "alter table SCOTT.EMPLOYEES " << " add constraint FK_EMPLOYEES_DEPT FOREIGN KEY  " << "  (  "
              << "     DEPTNO" << "   )  " << " references SCOTT.DEPT " << "  (  " << "     DEPTNO"
              << "   ) ON DELETE CASCADE ; " << " ";
  QStringList got = BuildReferencingKeyScript(main_.get(), "SCOTT", "DEPT");
  if (got.size() == 20 && got[0] != referencing[0]) got = got.mid(10) + got.mid(0, 10);  // server order
  EXPECT_EQ(got, referencing);
  // A table without a primary key has no referencing keys.
  EXPECT_TRUE(BuildReferencingKeyScript(main_.get(), "SCOTT", "BONUS").isEmpty());

  run(main_.get(), "alter table scott.emp drop constraint fk_deptno");
  exec(expected);
  EXPECT_EQ(value(main_.get(), "select r_constraint_name from dba_constraints where owner = 'SCOTT' and "
                               "constraint_name = 'FK_DEPTNO'"),
            "PK_DEPT");
}

TEST_F(DdlText, CompositeCascadingKeyKeepsPositionOrderAndItsDeleteRule) {
  run(main_.get(), "create table scott.parent_t (a number, b number, constraint parent_pk primary key (b, a))");
  run(main_.get(), "create table scott.child_t (x number, y number, constraint child_fk foreign key (y, x) "
                   "references scott.parent_t (b, a) on delete cascade)");
  const QStringList lines = BuildForeignKeyScript(main_.get(), "SCOTT", "CHILD_T", QString());
  const QStringList expected = {"alter table SCOTT.CHILD_T ", " add constraint CHILD_FK FOREIGN KEY  ", "  (  ",
                                "     Y,", "     X", "   )  ", " references SCOTT.PARENT_T ", "  (  ", "     B,",
                                "     A", "   ) ON DELETE CASCADE ; ", " "};
  EXPECT_EQ(lines, expected);
  run(main_.get(), "alter table scott.child_t drop constraint child_fk");
  exec(lines);
  EXPECT_EQ(value(main_.get(), "select delete_rule from dba_constraints where constraint_name = 'CHILD_FK'"), "CASCADE");

  // An empty table exports every key of the owner.
  const QStringList all = BuildForeignKeyScript(main_.get(), "SCOTT", QString(), QString());
  EXPECT_TRUE(all.contains("alter table SCOTT.EMP ")) << all.join('\n').toStdString();
  EXPECT_TRUE(all.contains("alter table SCOTT.CHILD_T "));
}

TEST_F(DdlText, StatementBuildersReadAsWrittenAndTheServerTakesThem) {
  run(main_.get(), "create table scott.t1 (id number(6), name varchar2(30), born date, note varchar2(20))");
  const QStringList pk = BuildAddPrimaryKey("SCOTT", "T1", "T1_PK", {"ID"});
  EXPECT_EQ(pk, (QStringList{"ALTER TABLE SCOTT.T1", "ADD CONSTRAINT T1_PK", "PRIMARY KEY ", " ( ", "ID", " ) "}));
  exec(pk);

  run(main_.get(), "create table scott.t2 (t1_id number(6), extra number)");
  const QStringList fk = BuildAddForeignKey("SCOTT", "T2", "T2_FK", {{"T1_ID", "ID"}}, "SCOTT", "T1", true);
  EXPECT_EQ(fk, (QStringList{" ALTER TABLE SCOTT.T2", " ADD ", " ( ", "    CONSTRAINT T2_FK FOREIGN KEY ", "    (",
                             "      T1_ID", "    ) ", "   REFERENCES SCOTT.T1", "    (", "      ID", "    ) ",
                             " ON DELETE CASCADE ", ")"}));
  exec(fk);
  EXPECT_EQ(value(main_.get(), "select delete_rule from dba_constraints where constraint_name = 'T2_FK'"), "CASCADE");

  // Without UNIQUE two blanks stand between CREATE and INDEX; a blank tablespace adds no line.
  const QStringList ix = BuildCreateIndex(false, " SCOTT ", "T1_NAME_IX", "SCOTT", " T1 ", {"NAME", "BORN"},
                                          "STORAGE \n ( INITIAL 100K NEXT 100K MINEXTENTS 2 MAXEXTENTS 121 PCTINCREASE 0)",
                                          "   ");
  EXPECT_EQ(ix, (QStringList{"CREATE  INDEX SCOTT.T1_NAME_IX", " ON SCOTT.T1", " (", "NAME,", "BORN", ")", "STORAGE ",
                             " ( INITIAL 100K NEXT 100K MINEXTENTS 2 MAXEXTENTS 121 PCTINCREASE 0)"}));
  exec(ix);
  const QStringList ux = BuildCreateIndex(true, "SCOTT", "T1_NOTE_UX", "SCOTT", "T1", {"NOTE"}, QString(), "USERS");
  EXPECT_EQ(ux.first(), "CREATE UNIQUE INDEX SCOTT.T1_NOTE_UX");
  EXPECT_EQ(ux.last(), " TABLESPACE USERS");
  exec(ux);
  EXPECT_EQ(rows(main_.get(), "select index_name, uniqueness from dba_indexes where table_name = 'T1' order by 1"),
            (QStringList{"T1_NAME_IX|NONUNIQUE", "T1_NOTE_UX|UNIQUE", "T1_PK|UNIQUE"}));

  const QStringList off = BuildConstraintStateChange("SCOTT", "T2", "T2_FK", ConstraintAction::Disable);
  EXPECT_EQ(off, (QStringList{" alter table ", "  SCOTT.T2", " disable constraint ", "T2_FK"}));
  exec(off);
  EXPECT_EQ(value(main_.get(), "select status from dba_constraints where constraint_name = 'T2_FK'"), "DISABLED");
  exec(BuildConstraintStateChange("SCOTT", "T2", "T2_FK", ConstraintAction::Enable));
  EXPECT_EQ(value(main_.get(), "select status from dba_constraints where constraint_name = 'T2_FK'"), "ENABLED");
  const QStringList drop = BuildConstraintStateChange("SCOTT", "T1", "T1_PK", ConstraintAction::DropCascade);
  EXPECT_EQ(drop.last(), " cascade ");
  EXPECT_EQ(drop[2], " Drop constraint ");
  exec(drop);
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_constraints where constraint_name in ('T1_PK', 'T2_FK')"), "0");

  // A comment keeps its quote.
  const QStringList comment = BuildColumnComment("SCOTT", "T1", "NAME", "  customer's name ");
  EXPECT_EQ(comment, (QStringList{"COMMENT ON COLUMN ", "  SCOTT.T1.NAME", " IS", "'customer''s name'"}));
  exec(comment);
  EXPECT_EQ(value(main_.get(), "select comments from dba_col_comments where table_name = 'T1' and column_name = 'NAME'"),
            "customer's name");

  EXPECT_EQ(BuildCreateSnapshotLog("SCOTT", "T1"), QStringList{"CREATE SNAPSHOT LOG ON SCOTT.T1"});
  exec(BuildCreateSnapshotLog("SCOTT", "T1"));
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_snapshot_logs where master = 'T1'"), "1");
}

TEST_F(DdlText, ModifyIsWrittenOnlyForARealChangeAndWithTheTypeOfEveryKind) {
  run(main_.get(), "create table scott.m (name varchar2(30), qty number, born date, price number(7,2), tag raw(8))");
  const ColumnDef name{"VARCHAR2", "30", "", "", "NULL"};
  ColumnDef longer = name;
  longer.length = "40";
  const QStringList m1 = BuildModifyColumn("SCOTT", "M", "NAME", longer, name);
  EXPECT_EQ(m1, (QStringList{"ALTER TABLE ", "  SCOTT.M", " MODIFY (", "NAME VARCHAR2 ( 40 )", "         )"}));

  struct Case {
    const char* column;
    ColumnDef loaded, edited;
    const char* line;  // empty: no statement
  } cases[] = {
      {"QTY", {"NUMBER", "22", "", "", "NULL"}, {"NUMBER", "22", "", "", "NOT NULL"}, "QTY NUMBER  NOT NULL"},
      {"BORN", {"DATE", "7", "", "", "NULL"}, {"DATE", "7", "", "", "NULL"}, ""},
      {"BORN", {"DATE", "7", "", "", "NULL"}, {"DATE", "7", "", "", " NOT NULL "}, "BORN DATE  NOT NULL"},
      {"PRICE", {"NUMBER", "22", "7", "2", "NULL"}, {"NUMBER", "22", "9", "2", "NULL"}, "PRICE NUMBER ( 9,2)"},
      {"TAG", {"RAW", "8", "", "", "NULL"}, {"RAW", "16", "", "", "NULL"}, "TAG RAW ( 16 )"},
      // A length the type does not use is no change.
      {"BORN", {"DATE", "7", "", "", "NULL"}, {"DATE", "", "", "", "NULL"}, ""},
  };
  for (const Case& c : cases) {
    const QStringList lines = BuildModifyColumn("SCOTT", "M", c.column, c.edited, c.loaded);
    if (!*c.line) {
      EXPECT_TRUE(lines.isEmpty()) << c.column << ": " << lines.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(lines.size(), 5) << c.column;
    EXPECT_EQ(lines[3], c.line);
    exec(lines);
  }
  EXPECT_EQ(rows(main_.get(), "select column_name, data_length, nvl(data_precision, 0), nullable from dba_tab_columns "
                              "where table_name = 'M' order by column_id"),
            (QStringList{"NAME|30|0|Y", "QTY|22|0|N", "BORN|7|0|N", "PRICE|22|9|Y", "TAG|16|0|Y"}));

  // A table whose name needs quotes, as the dictionary gives it: both statements still run.
  run(main_.get(), "create table scott.\"Mixed Case\" (name varchar2(30))");
  const QStringList m2 = BuildModifyColumn("SCOTT", "Mixed Case", "NAME", longer, name);
  EXPECT_EQ(m2[1], "  SCOTT.\"Mixed Case\"");
  exec(m2);
  const QStringList c2 = BuildColumnComment("SCOTT", "Mixed Case", "NAME", "wider");
  EXPECT_EQ(c2[1], "  SCOTT.\"Mixed Case\".NAME");
  exec(c2);
  EXPECT_EQ(value(main_.get(), "select data_length from dba_tab_columns where table_name = 'Mixed Case'"), "40");
  EXPECT_EQ(value(main_.get(), "select comments from dba_col_comments where table_name = 'Mixed Case'"), "wider");
}

TEST(DdlTextBuilders, CreateIndexCommandOfNoRowsAndOfTwoColumns) {
  EXPECT_EQ(BuildCreateIndexCommand({}), (QStringList{"create Index ", "  on ", "", ")"}));
  EXPECT_EQ(BuildCreateIndexCommand({{"EMP_DEPT_JOB_IX", "EMP", "DEPTNO"}, {"EMP_DEPT_JOB_IX", "EMP", "JOB"}}),
            (QStringList{"create Index EMP_DEPT_JOB_IX", "  on EMP", "(", "    DEPTNO,", "    JOB", ")"}));
  EXPECT_EQ(JoinLines({"a", " b "}), "a\r\n b \r\n");
  EXPECT_EQ(LowerName("EMP"), "emp");
  EXPECT_EQ(LowerName("Mixed"), "\"Mixed\"");
}

}  // namespace
