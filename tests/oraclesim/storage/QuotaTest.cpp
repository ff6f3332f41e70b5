// Tablespace quotas: a user's segments take extents only within the owner's quota, unless the
// owner holds UNLIMITED TABLESPACE itself.
#include "../engine/EngineFixture.h"

#include <sqlite3.h>

#include <string>

using namespace osimtest;

namespace {

int64_t count(osim::Session& s, const std::string& sql) { return std::stoll(scalar(s, sql)); }

std::string failureText(osim::Session& s, const std::string& sql) {
  try {
    run(s, sql);
  } catch (const osim::OraError& e) {
    return e.what();
  }
  return "(succeeded)";
}

// Inserts 2000-byte rows until one fails; returns its ORA code and counts the rows that went in.
int fillUntilRefused(osim::Session& s, const std::string& table, int64_t& inserted) {
  for (int i = 0; i < 400; ++i) {
    const int code = errorOf(s, "insert into " + table + " (pad) values (rpad('q', 2000, 'q'))");
    if (code) return code;
    ++inserted;
  }
  return 0;
}

class Quotas : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto s = sys();
    bs_ = count(*s, "select value from v$parameter where name = 'db_block_size'");
    run(*s, "create tablespace qts datafile 'osim-qts.dbf' size 2M");
    run(*s, "create user qu identified by qu default tablespace qts");
    run(*s, "grant create session, create table to qu");
  }
  std::string storage() const {
    const std::string ext = std::to_string(2 * bs_);
    return " storage (initial " + ext + " next " + ext + " pctincrease 0)";
  }
  int64_t bs_ = 0;
};

TEST_F(Quotas, ExtentsStopAtTheOwnersQuota) {
  auto admin = sys();
  auto qu = logon("QU", "QU");
  // No quota at all: the table cannot take its first extent.
  EXPECT_EQ(failureText(*qu, "create table t1 (pad varchar2(2000))" + storage()),
            "ORA-01950: no privileges on tablespace 'QTS'");
  EXPECT_EQ(count(*qu, "select count(*) from user_tables where table_name = 'T1'"), 0);

  // Five blocks: the first two extents of two blocks fit, a third would pass the quota.
  run(*admin, "alter user qu quota " + std::to_string(5 * bs_) + " on qts");
  run(*qu, "create table t1 (pad varchar2(2000))" + storage());
  auto quota = run(*qu, "select bytes, max_bytes, blocks, max_blocks from user_ts_quotas where tablespace_name = 'QTS'");
  ASSERT_EQ(quota.size(), 1u);
  EXPECT_EQ(text(quota[0][0]), std::to_string(2 * bs_));
  EXPECT_EQ(text(quota[0][1]), std::to_string(5 * bs_));
  EXPECT_EQ(text(quota[0][2]), "2");
  EXPECT_EQ(text(quota[0][3]), "5");

  run(*qu, "insert into t1 values ('kept')");
  run(*qu, "commit");
  int64_t inserted = 0;
  EXPECT_EQ(fillUntilRefused(*qu, "t1", inserted), 1536);
  EXPECT_GT(inserted, 0);
  EXPECT_EQ(failureText(*qu, "insert into t1 values (rpad('q', 2000, 'q'))"),
            "ORA-01536: space quota exceeded for tablespace 'QTS'");
  EXPECT_EQ(count(*admin, "select bytes from dba_ts_quotas where username = 'QU' and tablespace_name = 'QTS'"),
            4 * bs_);
  EXPECT_EQ(count(*admin, "select extents from dba_segments where owner = 'QU' and segment_name = 'T1'"), 2);
  // Only the refused statement was undone: the transaction's earlier rows commit.
  run(*qu, "commit");
  EXPECT_EQ(count(*admin, "select count(*) from qu.t1"), inserted + 1);

  // The owner's quota counts, not the inserting user's (SYSTEM has UNLIMITED TABLESPACE).
  EXPECT_EQ(errorOf(*admin, "insert into qu.t1 select pad from qu.t1"), 1536);
  EXPECT_EQ(errorOf(*admin, "create table qu.t2 (n number)" + storage()), 1536);

  // UNLIMITED lifts the limit; the views show -1.
  run(*admin, "alter user qu quota unlimited on qts");
  EXPECT_EQ(errorOf(*qu, "insert into t1 select pad from t1"), 0);
  quota = run(*admin, "select max_bytes, max_blocks from dba_ts_quotas where username = 'QU'");
  ASSERT_EQ(quota.size(), 1u);
  EXPECT_EQ(text(quota[0][0]), "-1");
  EXPECT_EQ(text(quota[0][1]), "-1");
  EXPECT_GT(count(*admin, "select extents from dba_segments where owner = 'QU' and segment_name = 'T1'"), 2);
  run(*qu, "commit");
}

TEST_F(Quotas, QuotaZeroKeepsExtentsButGivesNoNewOnes) {
  auto admin = sys();
  run(*admin, "alter user qu quota unlimited on qts");
  auto qu = logon("QU", "QU");
  run(*qu, "create table t1 (pad varchar2(2000), n number)" + storage());
  run(*qu, "insert into t1 values ('a', 1)");
  run(*qu, "commit");
  const int64_t bytes = count(*admin, "select bytes from dba_segments where owner = 'QU' and segment_name = 'T1'");

  // The quota stays, as none: DBA_TS_QUOTAS leaves it out, and the segment keeps its extents.
  run(*admin, "alter user qu quota 0 on qts");
  EXPECT_EQ(count(*admin, "select count(*) from dba_ts_quotas where username = 'QU'"), 0);
  // Rows go into the blocks the table has, and then no further.
  int64_t inserted = 0;
  EXPECT_EQ(fillUntilRefused(*qu, "t1", inserted), 1536);
  EXPECT_GT(inserted, 0);
  EXPECT_EQ(count(*admin, "select bytes from dba_segments where owner = 'QU' and segment_name = 'T1'"), bytes);
  EXPECT_EQ(errorOf(*qu, "create index t1_n on t1 (n)"), 1536);
  EXPECT_EQ(errorOf(*qu, "alter table t1 allocate extent"), 1536);
  run(*qu, "commit");
  EXPECT_EQ(count(*admin, "select count(*) from qu.t1"), inserted + 1);
}

// In Oracle 7 and 8 a user given RESOURCE or DBA also holds UNLIMITED TABLESPACE directly; it
// cannot go to a role, and revoking the role takes it away again.
TEST_F(Quotas, RoleGrantsCarryUnlimitedTablespace) {
  auto admin = sys();
  const std::string has = "select count(*) from dba_sys_privs where grantee = 'QU' and privilege = 'UNLIMITED TABLESPACE'";
  struct Case {
    const char* grant;
    const char* revoke;
  } cases[] = {{"grant resource to qu", "revoke resource from qu"}, {"grant dba to qu", "revoke dba from qu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grant);
    run(*admin, c.grant);
    EXPECT_EQ(count(*admin, has), 1);
    auto qu = logon("QU", "QU");
    EXPECT_EQ(errorOf(*qu, "create table t1 (n number)"), 0);
    run(*qu, "drop table t1");
    run(*admin, c.revoke);
    EXPECT_EQ(count(*admin, has), 0);
    EXPECT_EQ(errorOf(*qu, "create table t1 (n number)"), 1950);
  }
  // Revoking either role takes the privilege, even when it was also granted on its own.
  run(*admin, "grant resource, dba to qu");
  run(*admin, "grant unlimited tablespace to qu");
  run(*admin, "revoke dba from qu");
  EXPECT_EQ(count(*admin, has), 0);

  run(*admin, "create role builders");
  run(*admin, "grant resource to builders");
  EXPECT_EQ(count(*admin, "select count(*) from dba_sys_privs where grantee = 'BUILDERS' and "
                          "privilege = 'UNLIMITED TABLESPACE'"),
            0);
  EXPECT_EQ(failureText(*admin, "grant unlimited tablespace to builders"),
            "ORA-01931: cannot grant UNLIMITED TABLESPACE to a role");
  // A privilege held through a role does not lift the quota.
  run(*admin, "create user qr identified by qr default tablespace qts");
  run(*admin, "grant create session, builders to qr");
  auto qr = logon("QR", "QR");
  EXPECT_EQ(errorOf(*qr, "create table t1 (n number)"), 1950);
}

// A file made before quotas were enforced: its RESOURCE users keep creating tables after the
// upgrade, and a privilege revoked later stays revoked.
TEST_F(Quotas, OlderFilesGiveResourceUsersTheirPrivilegeOnce) {
  makeUser("OLDRES", "create session, resource");
  db_.reset();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM OSIM_SYSGRANT WHERE PRIVILEGE = 'UNLIMITED TABLESPACE' AND GRANTEE = "
                              "(SELECT USERNO FROM OSIM_USER WHERE NAME = 'OLDRES'); "
                              "DELETE FROM OSIM_META WHERE KEY = 'tablespace_roles'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  const std::string has =
      "select count(*) from dba_sys_privs where grantee = 'OLDRES' and privilege = 'UNLIMITED TABLESPACE'";
  db_ = osim::openFile(path_);
  {
    auto admin = sys();
    EXPECT_EQ(count(*admin, has), 1);
    auto user = logon("OLDRES", "OLDRES");
    EXPECT_EQ(errorOf(*user, "create table t0 (n number) tablespace qts"), 0);
    run(*admin, "revoke unlimited tablespace from oldres");
  }
  db_.reset();
  db_ = osim::openFile(path_);
  auto admin = sys();
  EXPECT_EQ(count(*admin, has), 0);
  auto user = logon("OLDRES", "OLDRES");
  EXPECT_EQ(errorOf(*user, "create table t1 (n number) tablespace qts"), 1950);
}

}  // namespace
