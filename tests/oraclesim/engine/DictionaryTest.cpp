// Dictionary and dynamic performance views: privileges, live content, version shapes.
#include "EngineFixture.h"

using namespace osimtest;
using osim::Value;

namespace {

TEST_F(EngineTest, DictionaryAccessFollowsPrivileges) {
  makeUser("plain", "CREATE SESSION");
  makeUser("reader", "CONNECT, SELECT ANY TABLE");
  {
    auto s = sys();
    run(*s, "CREATE ROLE boss");
    run(*s, "GRANT DBA TO boss");
    s->end();
  }
  makeUser("indirect", "CONNECT, boss");
  auto plain = logon("PLAIN", "PLAIN");
  for (const char* q : {"select count(*) from dba_objects", "select count(*) from dba_users",
                        "select count(*) from v$session", "select count(*) from v$statname",
                        "select count(*) from sys.v_$session"})
    EXPECT_EQ(errorOf(*plain, q), 942) << q;
  // V$VERSION is public until revoked.
  EXPECT_EQ(errorOf(*plain, "select banner from v$version"), 0);
  {
    auto s = logon("SYS", "CHANGE_ON_INSTALL", osim::ConnectMode::SysDba);
    run(*s, "revoke select on v_$version from public");
  }
  EXPECT_EQ(errorOf(*plain, "select banner from v$version"), 942);
  EXPECT_EQ(errorOf(*plain, "select count(*) from all_objects"), 0);
  EXPECT_EQ(scalar(*plain, "SELECT Count(*) FROM SYS.USER_ROLE_PRIVS where GRANTED_ROLE = 'DBA'"), "0");
  EXPECT_EQ(scalar(*plain, "SELECT Count(*) FROM SYS.USER_SYS_PRIVS where privilege = 'SELECT ANY TABLE'"), "0");

  auto reader = logon("READER", "READER");
  EXPECT_EQ(errorOf(*reader, "select count(*) from dba_objects"), 0);
  EXPECT_EQ(scalar(*reader, "SELECT Count(*) FROM SYS.USER_SYS_PRIVS where privilege = 'SELECT ANY TABLE'"), "1");

  // DBA through another role counts for reading, but USER_ROLE_PRIVS shows direct grants only.
  auto indirect = logon("INDIRECT", "INDIRECT");
  EXPECT_EQ(errorOf(*indirect, "select count(*) from v$session"), 0);
  EXPECT_EQ(scalar(*indirect, "SELECT Count(*) FROM SYS.USER_ROLE_PRIVS where GRANTED_ROLE = 'DBA'"), "0");
  EXPECT_EQ(scalar(*indirect, "SELECT Count(*) FROM SYS.USER_ROLE_PRIVS where GRANTED_ROLE = 'BOSS'"), "1");

  // A grant on the V_$ view opens the V$ name.
  {
    auto s = logon("SYS", "CHANGE_ON_INSTALL", osim::ConnectMode::SysDba);
    run(*s, "grant select on v_$session to plain");
  }
  EXPECT_EQ(errorOf(*plain, "select count(*) from v$session"), 0);
  EXPECT_EQ(errorOf(*plain, "select count(*) from v$sesstat"), 942);
}

TEST_F(EngineTest, DdlKeepsTheDictionaryCoherent) {
  makeUser("owner1", "CONNECT, RESOURCE");
  auto s = logon("OWNER1", "OWNER1");
  run(*s, "create table gadget (id number(6,2) not null, label varchar2(40) default 'none', made date)");
  auto rows = run(*s, "select object_type, status, created, last_ddl_time from user_objects where object_name = 'GADGET'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text(rows[0][0]), "TABLE");
  EXPECT_EQ(text(rows[0][1]), "VALID");
  EXPECT_EQ(rows[0][2].kind, Value::Kind::Date);
  auto cols = run(*s, "select column_name, data_type, data_length, data_precision, data_scale, nullable, data_default "
                      "from all_tab_columns where owner = 'OWNER1' and table_name = 'GADGET' order by column_id");
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(text(cols[0][1]), "NUMBER");
  EXPECT_EQ(text(cols[0][3]), "6");
  EXPECT_EQ(text(cols[0][4]), "2");
  EXPECT_EQ(text(cols[0][5]), "N");
  EXPECT_EQ(text(cols[1][2]), "40");
  EXPECT_EQ(text(cols[1][6]), "'none'");
  EXPECT_EQ(text(cols[2][1]), "DATE");
  EXPECT_EQ(scalar(*s, "select count(*) from user_tables where table_name = 'GADGET'"), "1");
  // Describe of a user table follows its declaration.
  auto st = s->prepare("select id, label, made from gadget");
  st->execute(true);
  ASSERT_EQ(st->columns().size(), 3u);
  EXPECT_EQ(st->columns()[0].precision, 6);
  EXPECT_EQ(st->columns()[0].scale, 2);
  EXPECT_FALSE(st->columns()[0].nullable);
  EXPECT_EQ(st->columns()[1].size, 40);
  EXPECT_EQ(st->columns()[2].type, osim::OraType::Date);

  EXPECT_EQ(errorOf(*s, "create table gadget (x number)"), 955);
  // CREATE TABLE ... AS SELECT takes the query's columns and rows.
  run(*s, "insert into gadget values (1.5, 'a', null)");
  run(*s, "create table gadget_copy as select id, label from gadget");
  EXPECT_EQ(scalar(*s, "select label from gadget_copy where id = 1.5"), "a");
  EXPECT_EQ(scalar(*s, "select data_type from user_tab_columns where table_name = 'GADGET_COPY' and column_name = 'LABEL'"),
            "VARCHAR2");
  run(*s, "drop table gadget");
  EXPECT_EQ(scalar(*s, "select count(*) from all_objects where object_name = 'GADGET'"), "0");
  EXPECT_EQ(errorOf(*s, "select * from gadget"), 942);
  EXPECT_EQ(errorOf(*s, "drop table gadget"), 942);
}

TEST_F(EngineTest, SessionCountersGrowWithWork) {
  auto s = sys();
  auto watch = sys();
  const std::string q =
      "select b.value from v$sesstat b, v$statname c where b.statistic# = c.statistic# "
      "and c.name = :n and b.sid = :sid";
  auto value = [&](const char* name) {
    return std::stoll(scalar(*watch, q, {{"N", Value::text(name)}, {"SID", Value::integer(s->sid())}}));
  };
  long long exec0 = value("execute count"), parse0 = value("parse count (total)"), calls0 = value("user calls");
  for (int i = 0; i < 3; ++i) run(*s, "select 'x' from dual");
  run(*s, "create table counted (a number)");
  run(*s, "insert into counted values (1)");
  s->commit();
  EXPECT_GE(value("execute count"), exec0 + 5);
  EXPECT_GE(value("parse count (total)"), parse0 + 5);
  EXPECT_GT(value("user calls"), calls0);
  EXPECT_GE(value("user commits"), 1);
  // V$MYSTAT is the calling session's.
  EXPECT_EQ(scalar(*s, "select count(distinct sid) from v$mystat"), "1");
  EXPECT_EQ(scalar(*s, "select max(sid) from v$mystat"), std::to_string(s->sid()));
  // The instance totals include ended sessions.
  long long sysExec = std::stoll(scalar(*watch, "select value from v$sysstat where name = 'execute count'"));
  s->end();
  EXPECT_GE(std::stoll(scalar(*watch, "select value from v$sysstat where name = 'execute count'")), sysExec);
  // Statistic numbers stay within 0-300 except one.
  EXPECT_EQ(scalar(*watch, "select count(*) from v$statname where statistic# > 300"), "1");
}

TEST_F(EngineTest, SqlTextMatchesTheSessionsStatement) {
  auto s = sys();
  auto watch = sys();
  const std::string longSql =
      "select 'a fairly long literal that makes this statement run past sixty-four characters' from dual";
  run(*s, longSql);
  auto rows = run(*watch, "select prev_sql_addr, prev_hash_value, sql_address from v$session where sid = :sid",
                  {{"SID", Value::integer(s->sid())}});
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0][0].kind, Value::Kind::Bytes);
  EXPECT_EQ(rows[0][0].s.size(), 4u);
  EXPECT_EQ(rows[0][2].s, std::string(4, '\0'));  // idle: no current statement
  auto pieces = run(*watch, "select t.piece, t.sql_text from v$sqltext t, v$session s where s.sid = :sid "
                            "and t.address = s.prev_sql_addr and t.hash_value = s.prev_hash_value order by t.piece",
                    {{"SID", Value::integer(s->sid())}});
  ASSERT_EQ(pieces.size(), 2u);
  // The client reads the RAW as hex digits and binds them back as text.
  std::string hex;
  for (unsigned char c : rows[0][0].s) {
    const char* digits = "0123456789ABCDEF";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(scalar(*watch, "select count(*) from v$sqltext where address = :a and hash_value = :h",
                   {{"A", Value::text(hex)}, {"H", rows[0][1]}}), "2");
  EXPECT_EQ(scalar(*watch, "select count(*) from v$sqltext where address = '00000000'"), "0");
  EXPECT_EQ(text(pieces[0][1]).size(), 64u);
  EXPECT_EQ(text(pieces[0][1]) + text(pieces[1][1]), longSql);
  EXPECT_EQ(scalar(*watch, "select executions from v$sqlarea where hash_value = :h", {{"H", rows[0][1]}}), "1");
}

TEST_F(EngineTest, SessionViewShowsLiveSessions) {
  auto s = sys();
  auto rows = run(*s, "select status, username, program, audsid from v$session where audsid = userenv('SESSIONID')");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text(rows[0][0]), "ACTIVE");  // running this very query
  EXPECT_EQ(text(rows[0][1]), "SYSTEM");
  EXPECT_EQ(text(rows[0][2]), "enginetest");
  EXPECT_GT(std::stoll(scalar(*s, "select count(*) from v$session where username is null")), 0);
  auto other = sys();
  EXPECT_EQ(scalar(*s, "select status from v$session where sid = :s", {{"S", Value::integer(other->sid())}}),
            "INACTIVE");
  EXPECT_EQ(scalar(*s, "select sessions_current from v$license"), "2");
  EXPECT_NE(scalar(*s, "select userenv('SESSIONID') from dual"),
            scalar(*other, "select userenv('SESSIONID') from dual"));
  // Processes join sessions.
  EXPECT_EQ(scalar(*s, "select count(*) from v$process b, v$session a where a.paddr = b.addr and a.username is not null"),
            "2");
}

TEST_F(EngineTest, SqlTraceAndOptimizerGoalArePerSession) {
  auto s = sys();
  auto other = sys();
  run(*s, "alter session set sql_trace = true");
  run(*s, "alter session set optimizer_goal = rule");
  EXPECT_EQ(scalar(*s, "select value from v$parameter where name = 'sql_trace'"), "TRUE");
  EXPECT_EQ(scalar(*s, "select value from v$parameter where name = 'optimizer_mode'"), "RULE");
  EXPECT_EQ(scalar(*other, "select value from v$parameter where name = 'sql_trace'"), "FALSE");
  EXPECT_EQ(errorOf(*s, "alter session set optimizer_goal = fastest"), 922);
}

class Oracle7Test : public EngineTest {
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7Test, BannerAndViewShapes) {
  EXPECT_EQ(db_->versionBanner(), "Oracle7 Server Release 7.3.4.0.0 - Production");
  auto s = sys();
  EXPECT_EQ(scalar(*s, "select count(*) from v$version where banner like 'Oracle7%'"), "1");
  EXPECT_EQ(errorOf(*s, "select key, value from v$instance"), 0);
  EXPECT_EQ(errorOf(*s, "select instance_name from v$instance"), 904);
  EXPECT_EQ(errorOf(*s, "select account_status from dba_users"), 904);
  EXPECT_EQ(errorOf(*s, "select pdml_enabled from v$session"), 904);
  // CREATED is text on 7; the startup time is a julian day number and seconds after midnight.
  auto st = s->prepare("select created from v$database");
  st->execute(true);
  EXPECT_EQ(st->columns()[0].type, osim::OraType::Varchar2);
  auto jd = std::stoll(scalar(*s, "select value from v$instance where key = 'STARTUP TIME - JULIAN'"));
  EXPECT_EQ(scalar(*s, "select to_char(to_date(:j, 'J'), 'YYYY') from dual", {{"J", Value::integer(jd)}}),
            scalar(*s, "select to_char(sysdate, 'YYYY') from dual"));
  auto secs = std::stoll(scalar(*s, "select value from v$instance where key = 'STARTUP TIME - SECONDS'"));
  EXPECT_GE(secs, 0);
  EXPECT_LT(secs, 86400);
}

TEST_F(EngineTest, Oracle8Shapes) {
  EXPECT_EQ(db_->versionBanner(), "Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production");
  auto s = sys();
  EXPECT_EQ(errorOf(*s, "select key from v$instance"), 904);
  EXPECT_EQ(scalar(*s, "select status from v$instance"), "OPEN");
  EXPECT_EQ(errorOf(*s, "select secondary from all_objects"), 904);  // an 8.1 column
  EXPECT_EQ(scalar(*s, "select account_status from dba_users where username = 'SYSTEM'"), "OPEN");
  // Dictionary views carry a text and are visible to everyone.
  makeUser("viewer", "CONNECT");
  auto v = logon("VIEWER", "VIEWER");
  EXPECT_EQ(scalar(*v, "select count(*) from all_views where view_name = 'ALL_OBJECTS'"), "1");
  EXPECT_EQ(scalar(*v, "select count(*) from all_views where view_name = 'DBA_OBJECTS'"), "0");
}

}  // namespace

namespace {

TEST_F(EngineTest, MoreDictionaryViewsCarryLiveContent) {
  makeUser("plain3", "CONNECT");
  auto s = sys();
  run(*s, "create table noted (a number, b varchar2(5))");
  run(*s, "comment on table noted is 'table note'");
  run(*s, "comment on column noted.b is 'column note'");
  EXPECT_EQ(scalar(*s, "select comments from user_tab_comments where table_name = 'NOTED'"), "table note");
  EXPECT_EQ(scalar(*s, "select comments from all_col_comments where table_name = 'NOTED' and column_name = 'B'"),
            "column note");
  EXPECT_EQ(errorOf(*s, "comment on column noted.zz is 'x'"), 904);
  run(*s, "grant select on noted to plain3");
  EXPECT_EQ(scalar(*s, "select privilege from dba_tab_privs where grantee = 'PLAIN3' and table_name = 'NOTED'"),
            "SELECT");
  run(*s, "create sequence noted_seq increment by 10");
  EXPECT_EQ(scalar(*s, "select increment_by from user_sequences where sequence_name = 'NOTED_SEQ'"), "10");
  EXPECT_EQ(scalar(*s, "select limit from dba_profiles where profile = 'DEFAULT' and resource_name = 'IDLE_TIME'"),
            "UNLIMITED");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_tablespaces where tablespace_name = 'SYSTEM'"), "1");
  EXPECT_EQ(scalar(*s, "select count(*) from v$rollname"), "5");
  // XACTS counts the open transactions of each rollback segment.
  run(*s, "insert into noted values (1, 'x')");
  EXPECT_EQ(scalar(*s, "select sum(xacts) from v$rollstat"), "1");
  s->commit();
  EXPECT_EQ(scalar(*s, "select sum(xacts) from v$rollstat"), "0");
  EXPECT_EQ(scalar(*s, "select value$ from sys.props$ where name = 'NLS_RDBMS_VERSION'"), "8.0.5.0.0");
  auto p = logon("PLAIN3", "PLAIN3");
  EXPECT_EQ(errorOf(*p, "select * from sys.props$"), 942);
}

}  // namespace

namespace {

TEST_F(EngineTest, AlterTableChangesColumnsAndConstraints) {
  auto s = sys();
  run(*s, "create table alt (id number, name varchar2(10))");
  run(*s, "insert into alt values (1, 'one')");
  run(*s, "insert into alt values (1, 'dup')");
  s->commit();
  run(*s, "alter table alt add (note varchar2(20) default 'n/a')");
  EXPECT_EQ(scalar(*s, "select count(*) from user_tab_columns where table_name = 'ALT'"), "3");
  EXPECT_EQ(scalar(*s, "select count(*) from alt where note is null"), "2");  // existing rows keep NULL
  EXPECT_EQ(errorOf(*s, "alter table alt add (note number)"), 1430);
  EXPECT_EQ(errorOf(*s, "alter table alt add (must number not null)"), 1758);
  EXPECT_EQ(errorOf(*s, "alter table alt modify (name varchar2(2))"), 1441);
  EXPECT_EQ(errorOf(*s, "alter table alt modify (name number)"), 1439);
  run(*s, "alter table alt modify (name varchar2(30))");
  EXPECT_EQ(scalar(*s, "select data_length from user_tab_columns where table_name = 'ALT' and column_name = 'NAME'"), "30");
  run(*s, "alter table alt modify (name not null)");
  EXPECT_EQ(scalar(*s, "select nullable from user_tab_columns where table_name = 'ALT' and column_name = 'NAME'"), "N");
  EXPECT_EQ(errorOf(*s, "alter table alt modify (name not null)"), 1442);
  run(*s, "alter table alt modify (name null)");
  EXPECT_EQ(scalar(*s, "select nullable from user_tab_columns where table_name = 'ALT' and column_name = 'NAME'"), "Y");
  EXPECT_EQ(errorOf(*s, "alter table alt add constraint pk_alt primary key (id)"), 2437);
  // Oracle names the constraint, with its owner, and tells a unique key's duplicates apart.
  for (const auto& [sql, message] : std::vector<std::pair<std::string, std::string>>{
           {"alter table alt add constraint pk_alt primary key (id)",
            "ORA-02437: cannot validate (SYSTEM.PK_ALT) - primary key violated"},
           {"alter table alt add constraint uk_alt unique (id)",
            "ORA-02299: cannot validate (SYSTEM.UK_ALT) - duplicate keys found"}}) {
    try {
      run(*s, sql);
      ADD_FAILURE() << sql;
    } catch (const osim::OraError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  run(*s, "delete from alt where name = 'dup'");
  s->commit();
  run(*s, "alter table alt add constraint pk_alt primary key (id)");
  EXPECT_EQ(scalar(*s, "select count(*) from user_indexes where index_name = 'PK_ALT'"), "1");
  EXPECT_EQ(errorOf(*s, "insert into alt (id, name) values (1, 'again')"), 1);
  run(*s, "alter table alt disable constraint pk_alt");
  EXPECT_EQ(scalar(*s, "select status from user_constraints where constraint_name = 'PK_ALT'"), "DISABLED");
  EXPECT_EQ(scalar(*s, "select count(*) from user_indexes where index_name = 'PK_ALT'"), "0");
  EXPECT_EQ(errorOf(*s, "insert into alt (id, name) values (1, 'again')"), 0);
  s->rollback();
  run(*s, "alter table alt enable constraint pk_alt");
  EXPECT_EQ(scalar(*s, "select count(*) from user_indexes where index_name = 'PK_ALT'"), "1");
  run(*s, "create table child (pid number, constraint fk_child foreign key (pid) references alt)");
  EXPECT_EQ(scalar(*s, "select r_constraint_name from user_constraints where constraint_name = 'FK_CHILD'"), "PK_ALT");
  EXPECT_EQ(errorOf(*s, "alter table alt drop constraint pk_alt"), 2273);
  EXPECT_EQ(errorOf(*s, "alter table alt drop constraint nosuch"), 2443);
  run(*s, "alter table alt drop constraint pk_alt cascade");
  EXPECT_EQ(scalar(*s, "select count(*) from user_constraints where table_name in ('ALT', 'CHILD')"), "0");
}

}  // namespace

namespace {

int compileWarning(osim::Session& s, const std::string& sql) {
  auto st = s.prepare(sql);
  st->execute();
  return st->warningCode();
}

TEST_F(EngineTest, ViewsSequencesAndRenames) {
  auto s = sys();
  run(*s, "create table base_t (a number, b varchar2(5))");
  run(*s, "insert into base_t values (1, 'x')");
  run(*s, "create view base_v as select a, b from base_t where a > 0");
  EXPECT_EQ(scalar(*s, "select b from base_v"), "x");
  EXPECT_EQ(scalar(*s, "select text from user_views where view_name = 'BASE_V'"), "select a, b from base_t where a > 0");
  EXPECT_EQ(scalar(*s, "select referenced_name from user_dependencies where name = 'BASE_V'"), "BASE_T");
  run(*s, "rename base_t to base_t2");
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'BASE_V'"), "INVALID");
  EXPECT_EQ(errorOf(*s, "select * from base_v"), 4063);  // view "SYS.BASE_V" has errors
  run(*s, "rename base_t2 to base_t");
  EXPECT_EQ(compileWarning(*s, "alter view base_v compile"), 0);
  EXPECT_EQ(scalar(*s, "select status from user_objects where object_name = 'BASE_V'"), "VALID");
  run(*s, "create sequence sq start with 1 maxvalue 3 cycle nocache");
  run(*s, "alter sequence sq increment by 2");
  EXPECT_EQ(scalar(*s, "select increment_by from user_sequences where sequence_name = 'SQ'"), "2");
  EXPECT_EQ(errorOf(*s, "alter sequence sq start with 5"), 2283);
  run(*s, "drop sequence sq");
  EXPECT_EQ(errorOf(*s, "select sq.nextval from dual"), 2289);
}

}  // namespace

TEST_F(EngineTest, SynonymViewsShowOwnPublicAndDbaScopes) {
  makeUser("syo", "CONNECT, RESOURCE");
  makeUser("syp", "CONNECT, RESOURCE");
  auto a = logon("SYO", "SYO");
  run(*a, "create table t (n number)");
  run(*a, "create synonym t_alias for t");
  auto b = logon("SYP", "SYP");
  run(*b, "create synonym other_t for syo.t");
  auto s = sys();
  run(*s, "create public synonym pub_t for syo.t");
  EXPECT_EQ(scalar(*a, "select table_owner || '.' || table_name || '/' || nvl(db_link, '-') "
                       "from user_synonyms where synonym_name = 'T_ALIAS'"), "SYO.T/-");
  // ALL_: own and public ones, not another user's private synonym.
  EXPECT_EQ(scalar(*a, "select count(*) from all_synonyms where synonym_name in ('T_ALIAS', 'PUB_T', 'OTHER_T')"), "2");
  EXPECT_EQ(scalar(*s, "select owner from dba_synonyms where synonym_name = 'OTHER_T'"), "SYP");
  EXPECT_EQ(errorOf(*a, "select owner from user_synonyms"), 904);
  EXPECT_EQ(errorOf(*a, "select * from dba_synonyms"), 942);
}

TEST_F(EngineTest, SystemPrivilegeMapNamesEveryGrantablePrivilege) {
  makeUser("spm", "CREATE SESSION");
  auto u = logon("SPM", "SPM");
  // Readable by anyone; negative numbers, one row per name.
  EXPECT_EQ(scalar(*u, "select count(*) from system_privilege_map where privilege >= 0"), "0");
  EXPECT_EQ(scalar(*u, "select count(*) - count(distinct name) from system_privilege_map"), "0");
  EXPECT_EQ(scalar(*u, "select count(*) from system_privilege_map where name in "
                       "('CREATE SESSION', 'ALTER SYSTEM', 'UNLIMITED TABLESPACE', 'SYSDBA')"), "4");
  // Every name in the map is accepted by GRANT.
  auto s = sys();
  for (auto& row : run(*s, "select name from system_privilege_map"))
    EXPECT_EQ(errorOf(*s, "grant " + text(row[0]) + " to spm"), 0) << text(row[0]);
}

TEST_F(EngineTest, ViewCompileRecordsAndClearsItsError) {
  makeUser("vcomp", "CONNECT, RESOURCE");
  auto o = logon("VCOMP", "VCOMP");
  run(*o, "create table rates (r number)");
  run(*o, "create view rates_v as select r from rates");
  run(*o, "drop table rates");
  const std::string errs = "select line || ':' || position || ':' || text from user_errors "
                           "where name = 'RATES_V' and type = 'VIEW'";
  EXPECT_EQ(compileWarning(*o, "alter view rates_v compile"), 24344);
  EXPECT_EQ(scalar(*o, errs), "0:0:ORA-00942: table or view does not exist");
  EXPECT_EQ(compileWarning(*o, "alter view rates_v compile"), 24344);
  EXPECT_EQ(scalar(*o, "select count(*) from user_errors"), "1");
  // Compiled by a DBA, the view's names still resolve in its owner's schema.
  run(*o, "create table rates (r number)");
  auto s = sys();
  EXPECT_EQ(compileWarning(*s, "alter view vcomp.rates_v compile"), 0);
  EXPECT_EQ(scalar(*o, "select status from user_objects where object_name = 'RATES_V'"), "VALID");
  EXPECT_EQ(scalar(*o, "select count(*) from user_errors"), "0");
  makeUser("vnone", "CREATE SESSION");
  auto n = logon("VNONE", "VNONE");
  EXPECT_EQ(errorOf(*n, "alter view vcomp.rates_v compile"), 1031);
}

TEST_F(EngineTest, CheckOptionIsATypeVConstraintOfTheView) {
  makeUser("vchk", "CONNECT, RESOURCE");
  auto o = logon("VCHK", "VCHK");
  run(*o, "create table staff (job varchar2(9))");
  run(*o, "create view named_v as select job from staff where job = 'CLERK' with check option constraint ck_named");
  run(*o, "create view auto_v as select job from staff with check option");
  run(*o, "create view plain_v as select job from staff");
  const std::string q = "select constraint_name || '/' || generated from user_constraints "
                        "where constraint_type = 'V' and table_name = ";
  EXPECT_EQ(scalar(*o, q + "'NAMED_V'"), "CK_NAMED/USER NAME");
  EXPECT_EQ(scalar(*o, "select generated from user_constraints where table_name = 'AUTO_V' and constraint_type = 'V'"),
            "GENERATED NAME");
  EXPECT_EQ(scalar(*o, "select count(*) from user_constraints where table_name = 'PLAIN_V'"), "0");
  EXPECT_EQ(errorOf(*o, "create view other_v as select job from staff with check option constraint ck_named"), 2264);
  // Replacing the view without the option, or dropping it, removes the constraint.
  run(*o, "create or replace view named_v as select job from staff");
  run(*o, "drop view auto_v");
  EXPECT_EQ(scalar(*o, "select count(*) from user_constraints where constraint_type = 'V'"), "0");
}

TEST_F(EngineTest, IndexViewsShowTheIndexsStorageClause) {
  makeUser("ixs", "CONNECT, RESOURCE, UNLIMITED TABLESPACE");
  auto o = logon("IXS", "IXS");
  run(*o, "create table t (a number, b number)");
  run(*o, "create index t_a on t (a) storage (initial 16k next 32k minextents 2 maxextents 50 pctincrease 0)");
  run(*o, "create index t_b on t (b)");
  const std::string q = "select initial_extent || '/' || next_extent || '/' || min_extents || '/' || "
                        "max_extents || '/' || pct_increase from user_indexes where index_name = ";
  EXPECT_EQ(scalar(*o, q + "'T_A'"), "16384/32768/2/50/0");
  // The segment agrees with the index view.
  EXPECT_EQ(scalar(*o, "select initial_extent || '/' || next_extent || '/' || min_extents || '/' || max_extents || '/' || "
                       "pct_increase from user_segments where segment_name = 'T_B'"),
            scalar(*o, q + "'T_B'"));
}

TEST_F(EngineTest, RevokingARoleNotGrantedNamesTheGrantee) {
  auto s = sys();
  run(*s, "create user qa1 identified by x");
  run(*s, "create user qa2 identified by x");
  run(*s, "grant connect to qa1, qa2");
  // The second grantee lacks the role: the error names that grantee, not a stray one.
  run(*s, "revoke connect from qa2");
  try {
    run(*s, "revoke connect from qa1, qa2");
    FAIL() << "revoke of a role not granted succeeded";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1951);
    EXPECT_NE(std::string(e.what()).find("'QA2'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(errorOf(*s, "revoke dba from qa1"), 1951);
}

namespace {

// The hashes Oracle 7 and 8 store, as the well-known default-password lists give them.
TEST_F(EngineTest, PasswordsAreStoredAsOracleHashesThem) {
  auto s = sys();
  run(*s, "create user scott identified by tiger");
  run(*s, "create user dbsnmp identified by dbsnmp");
  struct Case { const char* user; const char* hash; } cases[] = {
      {"SYSTEM", "D4DF7931AB130E37"},
      {"SCOTT", "F894844C34402B67"}, {"DBSNMP", "E066D214D5421CCC"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scalar(*s, "select password from dba_users where username = :u", {{"U", Value::text(c.user)}}), c.hash)
        << c.user;
  run(*s, "grant create session to scott");
  EXPECT_NO_THROW(logon("SCOTT", "TIGER"));
  EXPECT_NO_THROW(logon("scott", "tiger"));  // case does not matter in these versions
}

TEST_F(EngineTest, AlterUserAndCreateSequenceCheckWhatTheyAreGiven) {
  auto s = sys();
  run(*s, "create user checked identified by x");
  EXPECT_EQ(errorOf(*s, "alter user checked default tablespace no_such_ts"), 959);
  EXPECT_EQ(errorOf(*s, "alter user checked temporary tablespace no_such_ts"), 959);
  EXPECT_EQ(errorOf(*s, "alter user checked profile no_such_profile"), 2380);
  EXPECT_EQ(scalar(*s, "select temporary_tablespace || '/' || profile from dba_users where username = 'CHECKED'"),
            "SYSTEM/DEFAULT");
  EXPECT_EQ(errorOf(*s, "alter user checked temporary tablespace users profile default"), 0);
  EXPECT_EQ(errorOf(*s, "create sequence over_max start with 50 maxvalue 10"), 4008);
  EXPECT_EQ(errorOf(*s, "create sequence under_min start with 1 minvalue 5"), 4006);
  EXPECT_EQ(scalar(*s, "select count(*) from user_sequences where sequence_name in ('OVER_MAX', 'UNDER_MIN')"), "0");
}

}  // namespace

namespace {

// The views DBA scripts read, as a plain user and as a DBA sees them, on each version.
void scriptViewsAnswer(EngineTest& t, osim::Session& dba, osim::Session& user, bool oracle7) {
  run(user, "create table notes (n number)");
  run(user, "create sequence note_seq");
  run(user, "alter session set nls_date_format = 'YYYY-MM-DD'");
  struct Case { osim::Session* s; const char* sql; const char* result; } cases[] = {
      {&user, "select count(*) from session_roles where role = 'CONNECT'", "1"},
      {&user, "select count(*) from session_privs where privilege = 'CREATE SESSION'", "1"},
      {&user, "select value from nls_session_parameters where parameter = 'NLS_DATE_FORMAT'", "YYYY-MM-DD"},
      {&user, "select value from nls_instance_parameters where parameter = 'NLS_DATE_FORMAT'", "DD-MON-YY"},
      {&user, "select value from nls_database_parameters where parameter = 'NLS_CHARACTERSET'", "WE8ISO8859P1"},
      {&user, "select tabtype from tab where tname = 'NOTES'", "TABLE"},
      {&user, "select table_type from cat where table_name = 'NOTE_SEQ'", "SEQUENCE"},
      {&user, "select count(*) from dict where table_name = 'ALL_OBJECTS'", "1"},
      {&user, "select count(*) from dict where table_name = 'DBA_USERS'", "0"},
      {&dba, "select count(*) from dictionary where table_name = 'DBA_USERS'", "1"},
      {&dba, "select count(*) from v$controlfile", "2"},
      {&dba, "select count(*) - count(distinct name) from v$dbfile", "0"},
      {&dba, "select count(*) from v$thread t, v$log l where l.group# = t.current_group# and l.status = 'CURRENT'", "1"},
      {&dba, "select count(*) from v$database d, v$thread t where d.checkpoint_change# = t.checkpoint_change# and "
             "t.checkpoint_change# = (select min(first_change#) from v$log where status in ('CURRENT', 'ACTIVE'))", "1"},
      {&dba, "select count(*) from v$session_wait where state = 'WAITED SHORT TIME'", "1"},  // the one asking
      {&dba, "select count(*) from v$bgprocess where name = 'PMON'", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(scalar(*c.s, c.sql), c.result) << c.sql;
  // V$TABLESPACE came with Oracle 8.
  EXPECT_EQ(errorOf(dba, "select count(*) from v$tablespace"), oracle7 ? 942 : 0);
  if (!oracle7) {
    EXPECT_EQ(scalar(dba, "select count(*) from v$tablespace t, dba_tablespaces d where t.name = d.tablespace_name"),
              scalar(dba, "select count(*) from dba_tablespaces"));
  }
  (void)t;
}

TEST_F(EngineTest, ScriptViewsAnswerOnOracle8) {
  makeUser("clerk", "CONNECT, RESOURCE");
  auto dba = sys();
  auto user = logon("CLERK", "CLERK");
  scriptViewsAnswer(*this, *dba, *user, false);
}

class Oracle7ScriptViews : public EngineTest {
protected:
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7ScriptViews, ScriptViewsAnswerOnOracle7) {
  makeUser("clerk", "CONNECT, RESOURCE");
  auto dba = sys();
  auto user = logon("CLERK", "CLERK");
  scriptViewsAnswer(*this, *dba, *user, true);
}

}  // namespace

namespace {

TEST_F(EngineTest, ColumnGrantsAndCascadingRevokes) {
  makeUser("own", "CONNECT, RESOURCE");
  makeUser("ua", "CONNECT");
  makeUser("ub", "CONNECT");
  auto own = logon("OWN", "OWN");
  run(*own, "create table t (id number, name varchar2(10))");
  run(*own, "insert into t values (1, 'a')");
  run(*own, "commit");
  run(*own, "grant update (name) on t to ua");
  auto dba = sys();
  // A grant on columns is a column grant, not a table one.
  EXPECT_EQ(scalar(*dba, "select grantee || ' ' || owner || '.' || table_name || '.' || column_name || ' ' || grantor || "
                         "' ' || privilege || ' ' || grantable from dba_col_privs"),
            "UA OWN.T.NAME OWN UPDATE NO");
  EXPECT_EQ(scalar(*dba, "select count(*) from dba_tab_privs where grantee = 'UA'"), "0");
  auto ua = logon("UA", "UA");
  EXPECT_EQ(scalar(*ua, "select table_schema || '.' || column_name from all_col_privs"), "OWN.NAME");
  EXPECT_EQ(scalar(*ua, "select column_name from user_col_privs"), "NAME");
  EXPECT_EQ(errorOf(*ua, "update own.t set name = 'b'"), 0);
  EXPECT_EQ(errorOf(*ua, "update own.t set id = 2"), 1031);  // not a granted column
  ua->rollback();
  EXPECT_EQ(errorOf(*own, "revoke update (name) on t from ua"), 1750);
  run(*own, "revoke update on t from ua");
  EXPECT_EQ(scalar(*dba, "select count(*) from dba_col_privs"), "0");
  // Revoking a grant made WITH GRANT OPTION takes what the grantee granted with it.
  run(*own, "grant select on t to ua with grant option");
  run(*ua, "grant select on own.t to ub");
  auto ub = logon("UB", "UB");
  EXPECT_EQ(scalar(*ub, "select owner || ' ' || grantor || ' ' || privilege from user_tab_privs_recd"), "OWN UA SELECT");
  run(*own, "revoke select on t from ua");
  EXPECT_EQ(scalar(*dba, "select count(*) from dba_tab_privs where owner = 'OWN'"), "0");
  EXPECT_EQ(errorOf(*ub, "select * from own.t"), 942);
}

}  // namespace

namespace {

TEST_F(EngineTest, WaitEventsFollowTheWork) {
  auto s = sys();
  auto waits = [&](const std::string& view, const std::string& event) {
    return std::stoll(scalar(*s, "select nvl(sum(total_waits), 0) from " + view + " where event = :e" +
                                     (view == "v$session_event" ? " and sid = " + std::to_string(s->sid()) : ""),
                             {{"E", Value::text(event)}}));
  };
  const long long before = waits("v$session_event", "SQL*Net message from client");
  for (int i = 0; i < 5; ++i) run(*s, "select 1 from dual");
  EXPECT_GT(waits("v$session_event", "SQL*Net message from client"), before);
  // The instance's waits include every session's.
  EXPECT_GE(waits("v$system_event", "SQL*Net message from client"), waits("v$session_event", "SQL*Net message from client"));
  run(*s, "create table ev_t (n number)");
  run(*s, "insert into ev_t values (1)");
  s->commit();
  EXPECT_GT(waits("v$session_event", "log file sync"), 0);
  // A commit's wait for the log writer is timed.
  EXPECT_NE(scalar(*s, "select value from v$sysstat where name = 'redo synch time'"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from v$system_event where abs(average_wait * total_waits - time_waited) > total_waits"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from v$waitstat where class in ('data block', 'undo header')"), "2");
}

}  // namespace
