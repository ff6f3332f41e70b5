// The views DBA scripts read answer on both versions with Oracle's columns, and the newer ones
// carry live content: tablespace quotas, archived logs, the audit trail.
#include "EngineFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace osimtest;
using osim::Value;

namespace {

std::string columnsOf(osim::Session& s, const std::string& view) {
  auto st = s.prepare("select * from " + view);
  st->execute();
  std::string out;
  for (const auto& c : st->columns()) out += (out.empty() ? "" : " ") + c.name;
  std::vector<Value> row;
  while (st->fetch(row)) {
  }
  return out;
}

// Every view of the list; an empty expectation only asks that it answers. Oracle 7.3 lacks
// the views that came with 8.0 (ORA-00942 there).
void viewsAnswer(osim::Session& dba, bool oracle7) {
  struct Case { const char* view; bool since8; const char* columns8; const char* columns7; } cases[] = {
      {"V$SESSION_WAIT", false, "", ""}, {"V$SYSTEM_EVENT", false, "", ""},
      {"V$SESSION_EVENT", false, "", ""}, {"V$WAITSTAT", false, "", ""},
      {"V$CONTROLFILE", false, "", ""}, {"V$THREAD", false, "", ""}, {"V$BGPROCESS", false, "", ""},
      {"V$TABLESPACE", true, "", ""}, {"V$DBFILE", false, "", ""},
      {"V$ARCHIVED_LOG", true,
       "RECID STAMP NAME THREAD# SEQUENCE# RESETLOGS_CHANGE# RESETLOGS_TIME FIRST_CHANGE# FIRST_TIME "
       "NEXT_CHANGE# NEXT_TIME BLOCKS BLOCK_SIZE ARCHIVED DELETED COMPLETION_TIME", ""},
      {"V$NLS_PARAMETERS", false, "", ""}, {"NLS_DATABASE_PARAMETERS", false, "", ""},
      {"NLS_INSTANCE_PARAMETERS", false, "", ""}, {"NLS_SESSION_PARAMETERS", false, "", ""},
      {"SESSION_PRIVS", false, "", ""}, {"SESSION_ROLES", false, "", ""},
      {"DBA_TS_QUOTAS", false, "TABLESPACE_NAME USERNAME BYTES MAX_BYTES BLOCKS MAX_BLOCKS",
       "TABLESPACE_NAME USERNAME BYTES MAX_BYTES BLOCKS MAX_BLOCKS"},
      {"USER_TS_QUOTAS", false, "TABLESPACE_NAME BYTES MAX_BYTES BLOCKS MAX_BLOCKS",
       "TABLESPACE_NAME BYTES MAX_BYTES BLOCKS MAX_BLOCKS"},
      {"DBA_COL_PRIVS", false, "", ""}, {"ALL_COL_PRIVS", false, "", ""}, {"USER_COL_PRIVS", false, "", ""},
      {"USER_TAB_PRIVS_RECD", false, "", ""}, {"PUBLIC_DEPENDENCY", false, "", ""},
      {"DICTIONARY", false, "", ""}, {"DICT", false, "", ""}, {"TAB", false, "", ""}, {"CAT", false, "", ""},
      {"USER_FREE_SPACE", false, "", ""},
      {"DBA_AUDIT_TRAIL", false,
       "OS_USERNAME USERNAME USERHOST TERMINAL TIMESTAMP OWNER OBJ_NAME ACTION ACTION_NAME NEW_OWNER NEW_NAME "
       "OBJ_PRIVILEGE SYS_PRIVILEGE ADMIN_OPTION GRANTEE AUDIT_OPTION SES_ACTIONS LOGOFF_TIME LOGOFF_LREAD "
       "LOGOFF_PREAD LOGOFF_LWRITE LOGOFF_DLOCK COMMENT_TEXT SESSIONID ENTRYID STATEMENTID RETURNCODE PRIV_USED",
       "OS_USERNAME USERNAME USERHOST TERMINAL TIMESTAMP OWNER OBJ_NAME ACTION ACTION_NAME NEW_OWNER NEW_NAME "
       "OBJ_PRIVILEGE SYS_PRIVILEGE ADMIN_OPTION GRANTEE AUDIT_OPTION SES_ACTIONS LOGOFF_TIME LOGOFF_LREAD "
       "LOGOFF_PREAD LOGOFF_LWRITE LOGOFF_DLOCK COMMENT_TEXT SESSIONID ENTRYID STATEMENTID RETURNCODE"},
      {"INDEX_STATS", false,
       "HEIGHT BLOCKS NAME PARTITION_NAME LF_ROWS LF_BLKS LF_ROWS_LEN LF_BLK_LEN BR_ROWS BR_BLKS BR_ROWS_LEN "
       "BR_BLK_LEN DEL_LF_ROWS DEL_LF_ROWS_LEN DISTINCT_KEYS MOST_REPEATED_KEY BTREE_SPACE USED_SPACE PCT_USED "
       "ROWS_PER_KEY BLKS_GETS_PER_ACCESS",
       "HEIGHT BLOCKS NAME LF_ROWS LF_BLKS LF_ROWS_LEN LF_BLK_LEN BR_ROWS BR_BLKS BR_ROWS_LEN "
       "BR_BLK_LEN DEL_LF_ROWS DEL_LF_ROWS_LEN DISTINCT_KEYS MOST_REPEATED_KEY BTREE_SPACE USED_SPACE PCT_USED "
       "ROWS_PER_KEY BLKS_GETS_PER_ACCESS"},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("select * from ") + c.view;
    if (oracle7 && c.since8) {
      EXPECT_EQ(errorOf(dba, sql), 942) << c.view;
      continue;
    }
    ASSERT_EQ(errorOf(dba, sql), 0) << c.view;
    const char* expected = oracle7 ? c.columns7 : c.columns8;
    if (*expected) {
      EXPECT_EQ(columnsOf(dba, c.view), expected) << c.view;
    }
  }
  // The statistics ANALYZE fills exist in both versions; NUM_ROWS of an index came with 8.0.
  EXPECT_EQ(errorOf(dba, "select num_distinct, low_value, high_value, density, num_nulls, num_buckets, "
                         "last_analyzed, sample_size from dba_tab_columns"), 0);
  EXPECT_EQ(errorOf(dba, "select empty_blocks, avg_space, chain_cnt, avg_row_len, sample_size from dba_tables"), 0);
  EXPECT_EQ(errorOf(dba, "select num_rows from dba_indexes"), oracle7 ? 904 : 0);
  // audit_trail is NONE: nothing is written to the trail.
  EXPECT_EQ(scalar(dba, "select value from v$parameter where name = 'audit_trail'"), "NONE");
  EXPECT_EQ(scalar(dba, "select count(*) from dba_audit_trail"), "0");
}

TEST_F(EngineTest, ScriptViewsKeepOracle8Columns) {
  auto dba = sys();
  viewsAnswer(*dba, false);
}

class Oracle7ViewShapes : public EngineTest {
protected:
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7ViewShapes, ScriptViewsKeepOracle7Columns) {
  auto dba = sys();
  viewsAnswer(*dba, true);
}

TEST_F(EngineTest, QuotasFollowAlterUser) {
  auto dba = sys();
  run(*dba, "create user quoted identified by quoted default tablespace users quota 10M on users");
  run(*dba, "grant create session, create table to quoted");
  EXPECT_EQ(scalar(*dba, "select tablespace_name || ' ' || max_bytes || ' ' || max_blocks || ' ' || bytes || ' ' || blocks "
                         "from dba_ts_quotas where username = 'QUOTED'"),
            "USERS 10485760 1280 0 0");  // 8K blocks
  auto user = logon("QUOTED", "QUOTED");
  run(*user, "create table mine (n number) tablespace users");
  // What the user's segments take counts against the quota.
  EXPECT_EQ(scalar(*user, "select q.bytes - s.bytes from user_ts_quotas q, user_segments s "
                          "where s.segment_name = 'MINE' and q.tablespace_name = 'USERS'"), "0");
  EXPECT_EQ(scalar(*user, "select q.blocks - s.blocks from user_ts_quotas q, user_segments s "
                          "where s.segment_name = 'MINE'"), "0");
  struct Case { const char* clause; const char* expected; } cases[] = {
      {"quota unlimited on users", "-1 -1"},
      {"quota 100K on users", "106496 13"},  // rounded up to whole blocks
      {"quota 2048 on tools", "8192 1"},
  };
  for (const auto& c : cases) {
    run(*dba, std::string("alter user quoted ") + c.clause);
    const std::string ts = std::string(c.clause).substr(std::string(c.clause).rfind(' ') + 1);
    EXPECT_EQ(scalar(*dba, "select max_bytes || ' ' || max_blocks from dba_ts_quotas where username = 'QUOTED' "
                           "and tablespace_name = upper(:t)", {{"T", Value::text(ts)}}), c.expected) << c.clause;
  }
  run(*dba, "alter user quoted quota 0 on users");
  EXPECT_EQ(scalar(*user, "select count(*) from user_ts_quotas"), "1");  // TOOLS only
  EXPECT_EQ(errorOf(*dba, "alter user quoted quota 1M on no_such"), 959);
  user->end();
  run(*dba, "drop user quoted cascade");
  EXPECT_EQ(scalar(*dba, "select count(*) from dba_ts_quotas where username = 'QUOTED'"), "0");
}

TEST_F(EngineTest, ArchivedLogsFollowTheLogHistory) {
  auto dba = sys();
  run(*dba, "alter system switch logfile");
  // Every switched log of an ARCHIVELOG database was archived, named by the destination and the
  // format; one log's redo ends where the next one's begins.
  EXPECT_EQ(scalar(*dba, "select log_mode from v$database"), "ARCHIVELOG");
  EXPECT_EQ(scalar(*dba, "select count(*) from v$archived_log"), scalar(*dba, "select count(*) from v$log_history"));
  EXPECT_EQ(scalar(*dba, "select count(*) from v$archived_log a, v$archived_log b "
                         "where b.sequence# = a.sequence# + 1 and b.first_change# <> a.next_change#"), "0");
  const std::string last = scalar(*dba, "select max(sequence#) from v$archived_log");
  EXPECT_EQ(scalar(*dba, "select name from v$archived_log where sequence# = " + last),
            "/u05/oradata/SIMDB/arch/arch_1_" + last + ".arc");
  EXPECT_EQ(scalar(*dba, "select count(*) from v$archived_log where next_time < first_time or completion_time < next_time "
                         "or archived <> 'YES' or blocks <= 0 or block_size <> 512"), "0");
  // The log being written now is not archived yet.
  EXPECT_EQ(scalar(*dba, "select count(*) from v$archived_log a, v$log l where l.status = 'CURRENT' and "
                         "a.sequence# = l.sequence#"), "0");
}

}  // namespace

namespace {

// A new instance's figures look like a running one's: latches each with its own miss rate, a
// miss either spinning or sleeping; every online rollback segment used; commits timed; and one
// SCN timeline through the checkpoint, the logs and the control file.
void seededFiguresHold(osim::Session& dba, bool oracle7) {
  struct Case { const char* sql; const char* expected; bool only8 = false; } cases[] = {
      {"select count(*) from v$latch where misses > 0", ">5"},
      {"select count(distinct round(misses * 1000000 / gets)) from v$latch where misses > 0", ">5"},
      {"select count(*) from v$latch where spin_gets > 0 and spin_gets < misses", ">5"},
      {"select count(*) from v$latch where spin_gets > misses or sleep1 + sleep2 + sleep3 + spin_gets > misses "
       "or sleeps < sleep1 + sleep2 + sleep3 or immediate_misses > immediate_gets", "0"},
      {"select count(*) from v$latch where name = 'library cache' and misses * 100 > gets", "0"},
      {"select count(*) from v$rollstat where status = 'ONLINE' and (gets = 0 or writes = 0)", "0"},
      {"select count(*) from v$rollstat where waits > 0", ">1"},
      {"select count(*) from v$sysstat where name = 'redo synch time' and value > 0", "1"},
      {"select value from v$parameter where name = 'timed_statistics'", "TRUE"},
      // The checkpoint lies where the oldest log recovery needs begins: the ACTIVE ones and the
      // CURRENT one end after it, the INACTIVE ones at or before it.
      {"select count(*) from v$database d, v$log l where l.status in ('ACTIVE', 'CURRENT') and "
       "l.first_change# < d.checkpoint_change#", "0"},
      {"select count(*) from v$database d, v$log l where l.status = 'INACTIVE' and l.first_change# >= "
       "d.checkpoint_change#", "0"},
      {"select count(*) from v$database d, v$datafile f where f.status <> 'OFFLINE' and "
       "f.checkpoint_change# <> d.checkpoint_change#", "0"},
      {"select count(*) from v$database d, v$thread t where t.checkpoint_change# = d.checkpoint_change#", "1"},
      // The current SCN is at or past the start of the current log; the last archived change is not.
      {"select count(*) from v$database d, v$log l where l.status = 'CURRENT' and "
       "d.controlfile_change# >= l.first_change#", "1", true},
      {"select count(*) from v$database d, v$log l where l.status = 'CURRENT' and "
       "d.archive_change# <= l.first_change#", "1"},
      {"select count(*) from v$log l, v$log n where n.sequence# = l.sequence# + 1 and "
       "n.first_change# - l.first_change# < 100", "0"},
  };
  for (const auto& c : cases) {
    if (c.only8 && oracle7) continue;
    const std::string got = scalar(dba, c.sql);
    if (c.expected[0] == '>') {
      EXPECT_GT(std::atoll(got.c_str()), std::atoll(c.expected + 1)) << c.sql;
    } else {
      EXPECT_EQ(got, c.expected) << c.sql;
    }
  }
}

TEST_F(EngineTest, SeededFiguresLookLikeARunningInstance) {
  auto dba = sys();
  seededFiguresHold(*dba, false);
  // After a switch the log just filled stays ACTIVE until its checkpoint completes, the one
  // before it is no longer needed, and the new current log begins at the SCN the switch reached.
  run(*dba, "create table scn_t (n number)");
  for (int i = 0; i < 20; ++i) {
    run(*dba, "insert into scn_t values (1)");
    dba->commit();
  }
  run(*dba, "alter system switch logfile");
  seededFiguresHold(*dba, false);
}

TEST_F(Oracle7ViewShapes, SeededFiguresLookLikeARunningOracle7Instance) {
  auto dba = sys();
  seededFiguresHold(*dba, true);
}

}  // namespace
