// Lexer tokens, parse errors with Oracle's codes and offsets, statement classification and the
// shape of the trees the engine reads.
#include <gtest/gtest.h>

#include "sql/Parser.h"

using namespace osim;
using namespace osim::sql;

namespace {

std::string kinds(const std::string& sql) {
  std::string out;
  for (const Token& t : lex(sql)) {
    if (t.kind == Tok::End) break;
    const char* k = t.kind == Tok::Ident         ? "id"
                    : t.kind == Tok::QuotedIdent ? "qid"
                    : t.kind == Tok::Number      ? "num"
                    : t.kind == Tok::String      ? "str"
                    : t.kind == Tok::Bind        ? "bind"
                                                 : "op";
    out += std::string(out.empty() ? "" : " ") + k + ":" + t.text + "@" + std::to_string(t.offset);
  }
  return out;
}

TEST(Lexer, TokensOffsetsAndNormalisation) {
  struct Case {
    const char* sql;
    const char* tokens;
  };
  const Case cases[] = {
      {"select Ename, \"Mixed Case\" from t$1#_x",
       "id:SELECT@0 id:ENAME@7 op:,@12 qid:Mixed Case@14 id:FROM@27 id:T$1#_X@32"},
      {"1 1.5 .5 1e3 2E-2 1..10",
       "num:1@0 num:1.5@2 num:.5@6 num:1e3@9 num:2E-2@13 num:1@18 op:..@19 num:10@21"},
      {"'it''s' ''", "str:it's@0 str:@8"},
      {":name :1 :Serial# := =>", "bind:NAME@0 bind:1@6 bind:SERIAL#@9 op::=@18 op:=>@21"},
      {"a||b (+) <> != ^= >= <= ** @link",
       "id:A@0 op:||@1 id:B@3 op:(+)@5 op:<>@9 op:<>@12 op:<>@15 op:>=@18 op:<=@21 op:**@24 "
       "op:@@27 id:LINK@28"},
      {"a -- comment\n/* block\n comment */ b", "id:A@0 id:B@34"},
      {"b.x( + ) f(+1)", "id:B@0 op:.@1 id:X@2 op:(+)@3 id:F@9 op:(@10 op:+@11 num:1@12 op:)@13"},
      {"x%rowtype <<lbl>>", "id:X@0 op:%@1 id:ROWTYPE@2 op:<<@10 id:LBL@12 op:>>@15"},
  };
  for (const Case& c : cases) EXPECT_EQ(kinds(c.sql), c.tokens) << c.sql;
}

int codeOf(const std::string& sql, int* offset = nullptr, std::string* message = nullptr) {
  try {
    parseStatement(sql);
  } catch (const OraError& e) {
    if (offset) *offset = e.parseOffset;
    if (message) *message = e.what();
    return e.code;
  }
  return 0;
}

TEST(Parser, SyntaxErrorsAsOracleReportsThem) {
  struct Case {
    const char* sql;
    int code;
    int offset;
  };
  const Case cases[] = {
      {"select * form emp", 923, 9},
      {"select a b c from t", 923, 11},
      {"select from dual", 936, 7},
      {"select 1 from dual where", 936, 24},
      {"select (1 from dual", 907, 10},
      {"select 'abc from dual", 1756, 7},
      {"select 1 from dual;", 911, 18},
      {"select 1 from dual d x", 933, 21},
      {"select # from dual", 911, 7},
      {"select count(* from dual", 907, 15},
      {"select a from t where a = = 1", 936, 26},
      {"select a from t group a", 924, 22},
      {"insert into t values (1 2)", 917, 24},
      {"alter session set", 921, 17},
      {"select a from t where a between 1", 921, 33},
      {"select a from t where a between 1 or 2", 905, 34},
      {"insert into t (a) valuse (1)", 926, 18},
      {"insert t values (1)", 925, 7},
      {"update emp sal = 1", 971, 15},
      {"delete from", 903, 11},
      {"foo bar", 900, 0},
      {"", 900, 0},
      {"create table t (a number, b varchar2(10)", 907, 40},
      {"create table t (a numbr)", 902, 18},
      {"create foo x", 901, 7},
      {"drop thing x", 950, 5},
      {"select \"\" from dual", 1741, 7},
      {"select abcdefghij_abcdefghij_abcdefghij from dual", 972, 7},
      {"select a from t where a in (1, 2", 907, 32},
  };
  for (const Case& c : cases) {
    int off = -1;
    EXPECT_EQ(codeOf(c.sql, &off), c.code) << c.sql;
    EXPECT_EQ(off, c.offset) << c.sql;
  }
}

TEST(Parser, ErrorOffsetPointsIntoTheRightLine) {
  std::string sql = "select ename,\n       sal\n  from emp\n where sal > > 1";
  int off = -1;
  std::string msg;
  EXPECT_EQ(codeOf(sql, &off, &msg), 936);
  EXPECT_EQ(msg, "ORA-00936: missing expression");
  int line = 0, col = 0;
  lineColumn(sql, off, line, col);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(col, 14);
}

TEST(Parser, PlsqlErrorsNameLineColumnAndSymbol) {
  std::string msg;
  int off = -1;
  EXPECT_EQ(codeOf("begin\n  x := ;\nend;", &off, &msg), 6550);
  EXPECT_EQ(off, 13);
  EXPECT_EQ(msg.substr(0, msg.find("when")),
            "ORA-06550: line 2, column 8:\nPLS-00103: Encountered the symbol \";\" ");
  EXPECT_EQ(codeOf("begin null; end", &off, &msg), 6550);
  EXPECT_NE(msg.find("\"end-of-file\""), std::string::npos) << msg;
  EXPECT_EQ(codeOf("declare x number; begin if x then null; end; end;", &off, &msg), 6550);
}

TEST(Parser, StoredUnitKeepsSourceAndRecordsErrors) {
  auto s = parseStatement("create or replace procedure scott.raise_it (n in number) is\n"
                          "begin\n  null\nend;\n");
  auto* u = dynamic_cast<CreateUnitStmt*>(s.get());
  ASSERT_TRUE(u);
  EXPECT_EQ(u->unitType, "PROCEDURE");
  EXPECT_EQ(u->schema, "SCOTT");
  EXPECT_EQ(u->name, "RAISE_IT");
  EXPECT_EQ(u->source, "procedure raise_it (n in number) is\nbegin\n  null\nend;");
  ASSERT_EQ(u->errors.size(), 1u);
  EXPECT_EQ(u->errors[0].line, 4);
  EXPECT_EQ(u->errors[0].position, 1);
  EXPECT_EQ(u->errors[0].text.substr(0, 40), "PLS-00103: Encountered the symbol \"end\" ");

  auto ok = parseStatement(
      "CREATE OR REPLACE PACKAGE BODY pk AS\n"
      "  g number := 0;\n"
      "  FUNCTION f (a IN VARCHAR2, b OUT NUMBER) RETURN VARCHAR2 IS\n"
      "    CURSOR c (p NUMBER) IS SELECT ename FROM emp WHERE deptno = p;\n"
      "    r c%ROWTYPE;\n"
      "    v emp.ename%TYPE := 'x';\n"
      "  BEGIN\n"
      "    FOR i IN REVERSE 1..10 LOOP EXIT WHEN i < 3; g := g + i; END LOOP;\n"
      "    FOR rec IN c(10) LOOP v := rec.ename; END LOOP;\n"
      "    OPEN c(20); FETCH c INTO r; CLOSE c;\n"
      "    IF c%ISOPEN THEN NULL; ELSIF v IS NULL THEN RAISE no_data_found; ELSE b := 1; END IF;\n"
      "    SELECT count(*) INTO b FROM emp;\n"
      "    UPDATE emp SET sal = sal WHERE ename = v;\n"
      "    dbms_output.put_line(msg => 'n=' || SQL%ROWCOUNT);\n"
      "    RETURN v;\n"
      "  EXCEPTION WHEN no_data_found OR too_many_rows THEN RETURN NULL;\n"
      "    WHEN OTHERS THEN raise_application_error(-20001, 'x');\n"
      "  END f;\n"
      "BEGIN g := 1; END pk;");
  auto* body = dynamic_cast<CreateUnitStmt*>(ok.get());
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->errors.empty()) << body->errors[0].line << ":" << body->errors[0].position
                                    << " " << body->errors[0].text;
  EXPECT_EQ(body->unitType, "PACKAGE BODY");
  ASSERT_EQ(body->decls.size(), 2u);
  EXPECT_EQ(body->decls[1].kind, PlDecl::Kind::Function);
  EXPECT_EQ(body->decls[1].params[1].mode, PlParam::Mode::Out);
  ASSERT_TRUE(body->decls[1].body);
  EXPECT_EQ(body->decls[1].body->handlers.size(), 2u);

  auto trg = parseStatement(
      "CREATE OR REPLACE TRIGGER scott.emp_biu BEFORE INSERT OR UPDATE OF sal ON scott.emp "
      "FOR EACH ROW WHEN (new.sal > 0) BEGIN :new.sal := :old.sal; END;");
  auto* t = dynamic_cast<CreateUnitStmt*>(trg.get());
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->errors.empty()) << t->errors[0].text;
  EXPECT_EQ(t->timing, "BEFORE");
  EXPECT_EQ(t->events, (std::vector<std::string>{"INSERT", "UPDATE"}));
  EXPECT_EQ(t->updateOf, std::vector<std::string>{"SAL"});
  EXPECT_EQ(t->table, "EMP");
  EXPECT_TRUE(t->forEachRow);
  ASSERT_TRUE(t->when);
}

TEST(Classify, StatementTypeAndFunctionCodeFromLeadingWords) {
  struct Case {
    const char* sql;
    StmtType type;
    int code;
  };
  const Case cases[] = {
      {"select 1 from dual", StmtType::Select, 4},
      {"  ( select 1 from dual) union select 2 from dual", StmtType::Select, 4},
      {"-- note\n/* c */ SELECT broken ((", StmtType::Select, 4},
      {"insert into t values (", StmtType::Insert, 3},
      {"UPDATE t", StmtType::Update, 5},
      {"delete t", StmtType::Delete, 9},
      {"begin", StmtType::Begin, 34},
      {"DECLARE x", StmtType::Declare, 34},
      {"create table t", StmtType::Create, 1},
      {"create or replace view v", StmtType::Create, 10},
      {"create unique index i", StmtType::Create, 20},
      {"create role r", StmtType::Create, 12},
      {"create or replace package body p", StmtType::Create, 97},
      {"create public synonym s", StmtType::Create, 30},
      {"create user u", StmtType::Create, 19},
      {"drop table t", StmtType::Drop, 8},
      {"drop public database link l", StmtType::Drop, 43},
      {"alter table t", StmtType::Alter, 26},
      {"alter session set x = 1", StmtType::Alter, 52},
      {"alter system switch logfile", StmtType::Alter, 32},
      {"alter user u", StmtType::Alter, 53},
      {"commit work", StmtType::Unknown, 54},
      {"rollback", StmtType::Unknown, 55},
      {"savepoint a", StmtType::Unknown, 56},
      {"grant dba to x", StmtType::Unknown, 28},
      {"revoke dba from x", StmtType::Unknown, 29},
      {"explain plan for select", StmtType::Unknown, 27},
      {"truncate table t", StmtType::Unknown, 85},
      {"lock table t in share mode", StmtType::Unknown, 35},
      {"analyze table t compute statistics", StmtType::Unknown, 62},
      {"comment on table t is 'x'", StmtType::Unknown, 38},
      {"rename a to b", StmtType::Unknown, 37},
      {"set transaction read only", StmtType::Unknown, 33},
      {"", StmtType::Unknown, 0},
      {"!!", StmtType::Unknown, 0},
  };
  for (const Case& c : cases) {
    StatementInfo i = classify(c.sql);
    EXPECT_EQ(i.type, c.type) << c.sql;
    EXPECT_EQ(i.functionCode, c.code) << c.sql;
  }
  // the parsed statement carries the same values
  auto s = parseStatement("alter table t add (c number)");
  EXPECT_EQ(s->type, StmtType::Alter);
  EXPECT_EQ(s->functionCode, 26);
}

TEST(Parser, DdlTreesHoldWhatTheEngineApplies) {
  auto s = parseStatement(
      "create table scott.t (id number(6) constraint t_pk primary key, "
      "name varchar2(30) default 'x' not null, amount number(8,2), f float, d date, "
      "l long raw, "
      "constraint t_fk foreign key (id) references scott.p (pid) on delete cascade disable, "
      "check (amount > 0)) tablespace users pctfree 10 "
      "storage (initial 10K next 10K minextents 1 maxextents 121 pctincrease 0)");
  auto* t = dynamic_cast<CreateTableStmt*>(s.get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->schema, "SCOTT");
  ASSERT_EQ(t->columns.size(), 6u);
  EXPECT_EQ(t->columns[0].type.name, "NUMBER");
  EXPECT_EQ(t->columns[0].type.precision, 6);
  EXPECT_EQ(t->columns[0].constraints[0].type, ConstraintDef::Type::PrimaryKey);
  EXPECT_EQ(t->columns[0].constraints[0].name, "T_PK");
  EXPECT_EQ(t->columns[1].type.size, 30);
  EXPECT_EQ(t->columns[1].constraints[0].type, ConstraintDef::Type::NotNull);
  ASSERT_TRUE(t->columns[1].defaultValue);
  EXPECT_EQ(std::string("create table scott.t (id number(6) constraint t_pk primary key, "
                        "name varchar2(30) default 'x' not null")
                .substr(static_cast<size_t>(t->columns[1].defaultBegin),
                        static_cast<size_t>(t->columns[1].defaultEnd - t->columns[1].defaultBegin)),
            "'x'");
  EXPECT_EQ(t->columns[2].type.scale, 2);
  EXPECT_EQ(t->columns[5].type.name, "LONG RAW");
  ASSERT_EQ(t->constraints.size(), 2u);
  EXPECT_EQ(t->constraints[0].refTable, "P");
  EXPECT_TRUE(t->constraints[0].onDeleteCascade);
  EXPECT_TRUE(t->constraints[0].disabled);
  EXPECT_EQ(t->constraints[1].type, ConstraintDef::Type::Check);
  ASSERT_EQ(t->clauses.size(), 3u);
  EXPECT_EQ(t->clauses[0].keyword, "TABLESPACE");
  EXPECT_EQ(t->clauses[2].keyword, "STORAGE");
  EXPECT_EQ(t->clauses[2].tokens.size(), 12u);  // 10K is a number and K

  auto a = parseStatement("ALTER TABLE scott.emp MODIFY (ename VARCHAR2(20) NOT NULL, sal NULL)");
  auto* at = dynamic_cast<AlterTableStmt*>(a.get());
  ASSERT_TRUE(at);
  EXPECT_EQ(at->action, AlterTableStmt::Action::ModifyColumns);
  ASSERT_EQ(at->columns.size(), 2u);
  EXPECT_TRUE(at->columns[1].type.name.empty());

  auto d = parseStatement(" alter table scott.emp drop constraint emp_fk cascade");
  auto* dc = dynamic_cast<AlterTableStmt*>(d.get());
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->action, AlterTableStmt::Action::DropConstraint);
  EXPECT_EQ(dc->constraintName, "EMP_FK");
  EXPECT_TRUE(dc->cascade);

  auto g = parseStatement("grant select any table, create session to u1, r2 with admin option");
  auto* gs = dynamic_cast<GrantStmt*>(g.get());
  ASSERT_TRUE(gs);
  EXPECT_EQ(gs->privileges, (std::vector<std::string>{"SELECT ANY TABLE", "CREATE SESSION"}));
  EXPECT_EQ(gs->grantees, (std::vector<std::string>{"U1", "R2"}));
  EXPECT_TRUE(gs->withAdminOption);

  auto u = parseStatement("CREATE USER joe IDENTIFIED BY \"Secret1\" DEFAULT TABLESPACE users "
                          "TEMPORARY TABLESPACE temp QUOTA 10M ON users PROFILE default");
  auto* us = dynamic_cast<UserStmt*>(u.get());
  ASSERT_TRUE(us);
  EXPECT_EQ(us->password, "Secret1");
  EXPECT_EQ(us->quotas[0].amount, "10M");
  EXPECT_EQ(us->profile, "DEFAULT");

  auto k = parseStatement("ALTER SYSTEM KILL SESSION '12,345'");
  auto* ks = dynamic_cast<AlterSystemKillStmt*>(k.get());
  ASSERT_TRUE(ks);
  EXPECT_EQ(ks->session, "12,345");

  auto e = parseStatement("EXPLAIN PLAN SET STATEMENT_ID = 'q1'\nINTO PLAN_TABLE FOR \n"
                          "select * from emp where empno = :1");
  auto* es = dynamic_cast<ExplainPlanStmt*>(e.get());
  ASSERT_TRUE(es);
  EXPECT_EQ(es->statementId, "q1");
  EXPECT_EQ(es->into.name, "PLAN_TABLE");
  ASSERT_TRUE(es->statement);
  EXPECT_EQ(es->statement->kind, StmtKind::Select);
  EXPECT_EQ(es->statementOffset, 58);

  auto q = parseStatement("create sequence s1 increment by -5 start with 100 nocache cycle");
  auto* sq = dynamic_cast<SequenceStmt*>(q.get());
  ASSERT_TRUE(sq);
  EXPECT_EQ(sq->increment, "-5");
  EXPECT_EQ(sq->cycle, 1);
  EXPECT_TRUE(sq->noCache);
}

TEST(Parser, StorageObjectsAreParsedIntoFields) {
  auto c = parseStatement(" create tablespace \nAPP_DATA\n datafile '/u01/app01.dbf'\n size 20M \n"
                          " autoextend on next 5M\nDEFAULT STORAGE(\n INITIAL 10K\n NEXT 10K\n"
                          " MINEXTENTS 2\n MAXEXTENTS 121\n PCTINCREASE 50 )\n\n temporary ");
  auto* ts = dynamic_cast<TablespaceStmt*>(c.get());
  ASSERT_TRUE(ts);
  EXPECT_EQ(ts->kind, StmtKind::CreateTablespace);
  EXPECT_EQ(ts->name, "APP_DATA");
  ASSERT_EQ(ts->datafiles.size(), 1u);
  EXPECT_EQ(ts->datafiles[0].file, "/u01/app01.dbf");
  EXPECT_EQ(ts->datafiles[0].size, "20M");
  EXPECT_EQ(ts->datafiles[0].autoextend, 1);
  EXPECT_EQ(ts->datafiles[0].next, "5M");
  EXPECT_EQ(ts->defaultStorage.size(), 5u);
  EXPECT_EQ(ts->defaultStorage[4], (std::pair<std::string, std::string>{"PCTINCREASE", "50"}));
  EXPECT_EQ(ts->temporary, 1);

  auto off = parseStatement("ALTER TABLESPACE \n   USERS \nOFFLINE NORMAL ");
  auto* ao = dynamic_cast<TablespaceStmt*>(off.get());
  ASSERT_TRUE(ao);
  EXPECT_EQ(ao->action, "OFFLINE");
  EXPECT_EQ(ao->offlineMode, "NORMAL");
  auto add = parseStatement("ALTER TABLESPACE USERS ADD DATAFILE '/u02/u2.dbf' SIZE 10M");
  EXPECT_EQ(dynamic_cast<TablespaceStmt&>(*add).action, "ADD DATAFILE");

  auto rbs = parseStatement("alter rollback segment RBS01 storage( next 512K optimal 4096K "
                            "MaxExtents 121 )");
  auto* rs = dynamic_cast<RollbackSegmentStmt*>(rbs.get());
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->action, "STORAGE");
  EXPECT_EQ(rs->storage[1], (std::pair<std::string, std::string>{"OPTIMAL", "4096K"}));
  EXPECT_EQ(dynamic_cast<RollbackSegmentStmt&>(*parseStatement("alter rollback segment r1 online"))
                .action,
            "ONLINE");
  EXPECT_EQ(codeOf("alter rollback segment r1"), 921);

  std::string snap = "CREATE SNAPSHOT scott.emp_snap\n TABLESPACE users\n REFRESH FAST\n"
                     " START WITH SYSDATE\n NEXT SYSDATE + 1\n AS \nselect * from scott.emp";
  auto sn = parseStatement(snap);
  auto* ss = dynamic_cast<CreateSnapshotStmt*>(sn.get());
  ASSERT_TRUE(ss);
  EXPECT_EQ(ss->refresh, "FAST");
  EXPECT_EQ(snap.substr(static_cast<size_t>(ss->nextBegin),
                        static_cast<size_t>(ss->nextEnd - ss->nextBegin)),
            "SYSDATE + 1");
  EXPECT_EQ(snap.substr(static_cast<size_t>(ss->queryBegin)), "select * from scott.emp");
  auto log = parseStatement("CREATE SNAPSHOT LOG ON scott.emp");
  auto* sl = dynamic_cast<CreateSnapshotLogStmt*>(log.get());
  ASSERT_TRUE(sl);
  EXPECT_EQ(sl->table, "EMP");
}

TEST(Parser, StatementFormsReachTheirKind) {
  struct Case {
    const char* sql;
    StmtKind kind;
  };
  const Case cases[] = {
      {"lock table emp, dept in row exclusive mode nowait", StmtKind::LockTable},
      {"set transaction read only", StmtKind::SetTransaction},
      {"commit work comment 'x'", StmtKind::Commit},
      {"rollback to savepoint a", StmtKind::Rollback},
      {"alter session set nls_date_format = 'DD/MM/YYYY' sql_trace = true",
       StmtKind::AlterSession},
      {"alter session set optimizer_goal = :optMode", StmtKind::AlterSession},
      {"analyze table scott.emp compute statistics", StmtKind::Generic},
      {"create index i on t (a desc, b) tablespace x nosort", StmtKind::CreateIndex},
      {"create or replace force view v (a, b) as select 1, 2 from dual with read only",
       StmtKind::CreateView},
      {"create table t2 tablespace users as select * from t", StmtKind::CreateTable},
      {"drop tablespace x including contents cascade constraints", StmtKind::Drop},
      {"drop public synonym s", StmtKind::Drop},
      {"drop user u cascade", StmtKind::Drop},
      {"drop snapshot log on scott.emp", StmtKind::Drop},
      {"grant select, update (sal, comm) on scott.emp to scott with grant option",
       StmtKind::Grant},
      {"revoke all on emp from public", StmtKind::Revoke},
      {"rename a to b", StmtKind::Rename},
      {"truncate table x reuse storage", StmtKind::Truncate},
      {"comment on table s.t is ''", StmtKind::Comment},
      {"create public database link l.world connect to u identified by p using 'db2'",
       StmtKind::CreateDbLink},
      {"alter sequence s increment by 2 maxvalue 99 nocycle", StmtKind::AlterSequence},
      {"create user u identified externally", StmtKind::CreateUser},
      {"alter user u account unlock password expire quota unlimited on users default role all",
       StmtKind::AlterUser},
      {"create role r identified by p", StmtKind::CreateRole},
      {"create public synonym s for scott.emp@link", StmtKind::CreateSynonym},
      {"alter table t add constraint c check (a > 0) disable", StmtKind::AlterTable},
      {"alter table t enable all triggers", StmtKind::AlterTable},
      {"alter table t drop primary key cascade", StmtKind::AlterTable},
      {"alter trigger s.t disable", StmtKind::AlterTrigger},
      {"alter package s.p compile body", StmtKind::AlterCompile},
      {"alter system switch logfile", StmtKind::AlterSystemSwitchLogfile},
      {"alter system kill session '7,15' immediate", StmtKind::AlterSystemKill},
      {"create package p as procedure x (a number); function f return number; end p;",
       StmtKind::CreateUnit},
      {"<<outer>> declare type r is record (a number, b varchar2(10)); v r; "
       "begin v.a := 1; goto done; <<done>> null; end;",
       StmtKind::PlsqlBlock},
      {"begin :id := sys.dbms_transaction.local_transaction_id; end;", StmtKind::PlsqlBlock},
  };
  for (const Case& c : cases) {
    StatementPtr s;
    try {
      s = parseStatement(c.sql);
    } catch (const OraError& e) {
      ADD_FAILURE() << c.sql << " -> " << e.what() << " at " << e.parseOffset;
      continue;
    }
    EXPECT_EQ(s->kind, c.kind) << c.sql;
    if (auto* u = dynamic_cast<CreateUnitStmt*>(s.get())) {
      EXPECT_TRUE(u->errors.empty()) << c.sql << ": " << (u->errors.empty() ? "" : u->errors[0].text);
    }
  }
}

TEST(Parser, AnsiJoinsAreNotOracle8) {
  EXPECT_EQ(codeOf("select * from a left join b on a.x = b.x"), 933);
  EXPECT_EQ(codeOf("select * from a join b on a.x = b.x"), 933);
}

}  // namespace
