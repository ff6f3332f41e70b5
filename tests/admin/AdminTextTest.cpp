// The statements the administration windows assemble, checked without a server.
#include <gtest/gtest.h>

#include "admin/AdminText.h"

using namespace qm::admin;

namespace {

QString joined(const QStringList& lines) { return lines.join(QLatin1Char('|')); }

TEST(UserStatements, NewUserCreatesThenSetsTablespacesAndProfile) {
  UserChange c;
  c.user = "NEWUSER";
  c.newUser = true;
  c.password = "s3cret";
  c.defaultTablespace = "USERS";
  c.temporaryTablespace = "TEMP";
  c.profile = "DEFAULT";
  EXPECT_EQ(UserStatements(c), (QStringList{"CREATE USER NEWUSER IDENTIFIED BY \"s3cret\"",
                                             "ALTER USER NEWUSER DEFAULT TABLESPACE USERS",
                                             "ALTER USER NEWUSER TEMPORARY TABLESPACE TEMP",
                                             "ALTER USER NEWUSER PROFILE DEFAULT"}));
  // An existing user whose password was not touched: no IDENTIFIED BY at all.
  c.newUser = false;
  EXPECT_EQ(UserStatements(c).size(), 3);
  c.passwordChanged = true;
  EXPECT_EQ(UserStatements(c).first(), "ALTER USER NEWUSER IDENTIFIED BY \"s3cret\"");
}

TEST(UserStatements, OddNamesAreQuotedAndEmptyOperandsLeftToTheServer) {
  UserChange c;
  c.user = "Mixed Case";
  c.newUser = true;
  c.defaultTablespace = "  ";
  c.temporaryTablespace = "TEMP";
  c.profile = "select";
  const QStringList s = UserStatements(c);
  EXPECT_EQ(s[0], "CREATE USER \"Mixed Case\" IDENTIFIED BY ");
  EXPECT_EQ(s[1], "ALTER USER \"Mixed Case\" DEFAULT TABLESPACE ");
  EXPECT_EQ(s[3], "ALTER USER \"Mixed Case\" PROFILE \"select\"");
}

TEST(Passwords, DoubleQuotesAndLineBreaksAreRefused) {
  for (const char* bad : {"a\"b", "line\nbreak", "cr\rhere", "\""})
    EXPECT_FALSE(PasswordProblem(bad).isEmpty()) << bad;
  for (const char* good : {"", "plain", "with space", "semi;colon", "it's"})
    EXPECT_TRUE(PasswordProblem(good).isEmpty()) << good;
}

TEST(Grants, PrivilegeNamesStayRolesAreQuotedWhenNeeded) {
  EXPECT_EQ(GrantStatement("CREATE SESSION", "SCOTT"), "GRANT CREATE SESSION TO SCOTT");
  EXPECT_EQ(GrantStatement("CONNECT", "SCOTT"), "GRANT CONNECT TO SCOTT");
  EXPECT_EQ(GrantStatement("App_Reader", "SCOTT"), "GRANT \"App_Reader\" TO SCOTT");
  EXPECT_EQ(RevokeStatement("UNLIMITED TABLESPACE", "A B"), "REVOKE UNLIMITED TABLESPACE FROM \"A B\"");
  EXPECT_EQ(DropUserStatement("NEWUSER"), "DROP USER NEWUSER CASCADE");
}

TEST(Jobs, QueueCommandsAndBoundSubmitAndChange) {
  EXPECT_EQ(joined(JobCommandLines(JobCommand::Remove, 12)), "Begin |  Sys.Dbms_job.Remove(12);|End;");
  EXPECT_EQ(joined(JobCommandLines(JobCommand::BrokenOn, 3)), "Begin |  Sys.Dbms_job.Broken(3,TRUE);|End;");
  EXPECT_EQ(joined(JobCommandLines(JobCommand::BrokenOff, 3)), "Begin |  Sys.Dbms_job.Broken(3,FALSE);|End;");
  EXPECT_EQ(joined(JobCommandLines(JobCommand::Run, 7)), "Begin |  Sys.Dbms_job.Run(7);|End;");
  // No interval: the call has three arguments.
  const QString three = joined(SubmitLines(false));
  EXPECT_FALSE(three.contains(":Interval"));
  EXPECT_TRUE(three.contains("Submit(:Job, |  :What,|  to_date(:Next_Date, 'DD/MM/YYYY HH24:MI')|);"));
  EXPECT_TRUE(joined(SubmitLines(true)).contains("HH24:MI')|,:Interval|);"));
  const QString change = joined(ChangeLines());
  for (const char* bind : {":Job", ":What", ":Next_Date", ":Next_Format", ":Interval"})
    EXPECT_TRUE(change.contains(bind)) << bind;
}

TEST(Jobs, NextDateFromTheListOrTyped) {
  struct Case {
    const char* text;
    bool ok;
    const char* value;
    const char* format;
  } cases[] = {
      {"to_date('03/01/2027 10:00:00','DD/MM/YYYY HH24:MI:SS')", true, "03/01/2027 10:00:00", "DD/MM/YYYY HH24:MI:SS"},
      {"  TO_DATE ( '03/01/2027' , 'DD/MM/YYYY' ) ", true, "03/01/2027", "DD/MM/YYYY"},
      {"03/01/2027 10:15", true, "03/01/2027 10:15", "DD/MM/YYYY HH24:MI"},
      {"03/01/2027 10:15:20", true, "03/01/2027 10:15:20", "DD/MM/YYYY HH24:MI:SS"},
      {"", true, "", ""},
      {"sysdate + 1", false, "", ""},
      {"to_date('1/1/2027') || x", false, "", ""},
  };
  for (const Case& c : cases) {
    QString value, format;
    EXPECT_EQ(ParseNextDate(c.text, value, format), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(format, c.format) << c.text;
  }
}

TEST(Links, PasswordQuotedServiceQuotesDoubledDropByOwner) {
  LinkDefinition l;
  l.name = "SALES.WORLD";
  l.user = "SCOTT";
  l.password = "ti ger";
  l.service = "it's";
  EXPECT_EQ(joined(CreateLinkLines(l)),
            "create | database link | SALES.WORLD | connect to SCOTT| identified by \"ti ger\"| using 'it''s'");
  l.isPublic = true;
  EXPECT_EQ(CreateLinkLines(l)[1], " public ");
  EXPECT_EQ(TestLinkStatement("DEMO_LOOP.WORLD"), "select * from user_tables@DEMO_LOOP.WORLD where rownum =1");
  EXPECT_EQ(TestLinkStatement("bad name"), "select * from user_tables@\"bad name\" where rownum =1");
  EXPECT_EQ(DropLinkLines("PUBLIC", "DEMO_LOOP.WORLD"),
            (QStringList{"drop public database Link ", "DEMO_LOOP.WORLD"}));
  EXPECT_EQ(DropLinkLines("SCOTT", "OMS_LINK.WORLD"), (QStringList{"drop Database Link ", "OMS_LINK.WORLD"}));
}

TEST(Snapshots, OwnNameAloneAnotherOwnersQualified) {
  EXPECT_EQ(SnapshotRef("SCOTT", "S", "scott"), "S");
  EXPECT_EQ(SnapshotRef("OMS", "PRICE_SNAP", "SYSTEM"), "OMS.PRICE_SNAP");
  EXPECT_EQ(SnapshotRefreshLine("S", "C"), "BEGIN DBMS_SNAPSHOT.REFRESH('S','C'); end;");
  EXPECT_EQ(SnapshotRefreshLine("OMS.\"Odd'Name\"", "F"),
            "BEGIN DBMS_SNAPSHOT.REFRESH('OMS.\"Odd''Name\"','F'); end;");
  EXPECT_EQ(SnapshotDropLine("OMS.PRICE_SNAP"), "DROP SNAPSHOT OMS.PRICE_SNAP");
}

TEST(Snapshots, CreateLeavesOutEmptyTablespaceAndNext) {
  SnapshotDefinition s{"SCOTT", "EMP_SNAP", " ", "STORAGE (INITIAL 100K)", "COMPLETE", "SYSDATE", "", "SELECT * FROM EMP"};
  EXPECT_EQ(joined(CreateSnapshotLines(s)),
            "CREATE SNAPSHOT SCOTT.EMP_SNAP|STORAGE (INITIAL 100K)| REFRESH COMPLETE| START WITH SYSDATE| AS |SELECT * FROM EMP");
  s.tablespace = "USERS";
  s.next = "SYSDATE + 1";
  EXPECT_EQ(joined(CreateSnapshotLines(s)),
            "CREATE SNAPSHOT SCOTT.EMP_SNAP| TABLESPACE USERS|STORAGE (INITIAL 100K)| REFRESH COMPLETE| "
            "START WITH SYSDATE| NEXT SYSDATE + 1| AS |SELECT * FROM EMP");
}

TEST(Sequences, ClausesInFixedOrderOnlyWhenGiven) {
  SequenceDefinition q{"SCOTT", "S1", "", "5", "", false, false};
  EXPECT_EQ(CreateSequenceLines(q), (QStringList{"create sequence SCOTT.S1", " increment by 5"}));
  q = {"SCOTT", "S2", "   ", "", "100", true, true};
  EXPECT_EQ(CreateSequenceLines(q),
            (QStringList{"create sequence SCOTT.S2", " maxvalue 100", " Cycle ", " NoCaChe"}));
  EXPECT_EQ(DropSequenceLines("SCOTT", "S1"), (QStringList{"drop sequence ", "SCOTT.S1"}));
}

TEST(ObjectStatus, PackageBodyCompilesThroughItsPackage) {
  EXPECT_EQ(CompileStatement("PACKAGE BODY", "SCOTT", "PKG"), "ALTER PACKAGE SCOTT.PKG COMPILE");
  EXPECT_EQ(CompileStatement("PROCEDURE", "ACCOUNTS_RECEIVABLE_APP", "P"),
            "ALTER PROCEDURE ACCOUNTS_RECEIVABLE_APP.P COMPILE");
  EXPECT_EQ(DropObjectStatement("PACKAGE BODY", "SCOTT", "PKG"), "DROP PACKAGE BODY SCOTT.PKG");
  EXPECT_EQ(TriggerStatement(TriggerCommand::Enable, "SCOTT", "Trg"), "ALTER TRIGGER SCOTT.\"Trg\" ENABLE");
  EXPECT_EQ(TriggerStatement(TriggerCommand::Disable, "SCOTT", "T1"), "ALTER TRIGGER SCOTT.T1 DISABLE");
  EXPECT_EQ(TriggerStatement(TriggerCommand::Drop, "SCOTT", "T1"), "DROP TRIGGER SCOTT.T1");
}

}  // namespace
