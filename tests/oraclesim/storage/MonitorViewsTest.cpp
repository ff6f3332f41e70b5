// What the instance monitors, the parameter and property windows read from the V$ views, in
// both server versions: shapes, figures that follow the work done, and the times held as text.
#include "../engine/EngineFixture.h"
#include "seed/Seed.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace osimtest;
using osim::Value;

namespace {

// Times the views hold as text are 'MM/DD/YY HH24:MI:SS', as the server writes them.
const std::regex kTextTime(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");

class Oracle7Monitors : public EngineTest {
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7Monitors, TimesHeldAsTextAreWrittenOut) {
  auto s = sys();
  EXPECT_TRUE(std::regex_match(scalar(*s, "select created from v$database"), kTextTime));
  run(*s, "alter tablespace users begin backup");
  EXPECT_TRUE(std::regex_match(scalar(*s, "select time from v$backup b, dba_data_files f "
                                          "where b.file# = f.file_id and f.tablespace_name = 'USERS'"),
                               kTextTime));
  run(*s, "alter tablespace users end backup");
}

TEST_F(EngineTest, TransactionStartTimeIsText) {
  auto s = sys();
  run(*s, "create table t1 (n number)");
  run(*s, "insert into t1 values (1)");
  EXPECT_TRUE(std::regex_match(scalar(*s, "select start_time from v$transaction"), kTextTime));
  s->rollback();
}


TEST_F(EngineTest, CurrentStatisticsAreWhatIsThereNow) {
  auto s = sys();
  for (int i = 0; i < 3; ++i) logon("SYSTEM", "MANAGER")->end();
  auto other = sys();
  auto open = other->prepare("select * from dba_users");
  open->execute();
  const std::string both =
      "select (select value from v$sysstat where name = 'logons current') - (select count(*) from v$session), "
      "(select value from v$sysstat where name = 'opened cursors current') - (select count(*) from v$open_cursor), "
      "(select value from v$sesstat t, v$statname n where t.statistic# = n.statistic# and t.sid = " +
      std::to_string(other->sid()) + " and n.name = 'opened cursors current') from dual";
  auto r = run(*s, both);
  EXPECT_EQ(text(r[0][0]), "0");
  EXPECT_EQ(text(r[0][1]), "0");
  EXPECT_EQ(text(r[0][2]), "1");
  EXPECT_EQ(scalar(*s, "select value from v$sysstat where name = 'logons cumulative'"), "5");
}


const char* kDiskReads =
    "select substr(username,1,30) username, a.disk_reads, a.executions, Round((a.disk_reads/decode(a.executions,0,1,"
    "a.executions)),2) exec_ratio, a.command_type, a.sql_text, a.Rows_Processed, a.hash_value, a.address from "
    "v$sqlarea a, dba_users  b where a.parsing_user_id  = b.user_id and a.disk_reads >= :disk_reads order by "
    "a.disk_reads desc";

Rows diskReads(osim::Session& s, const std::string& threshold) {
  return run(s, kDiskReads, {{"DISK_READS", threshold.empty() ? Value() : Value::text(threshold)}});
}

TEST_F(EngineTest, SharedSqlAreaCountsEachStatementsWork) {
  auto s = sys();
  run(*s, "create table many (n number)");
  const std::string fill = "insert into many select level from dual connect by level <= 2000";
  EXPECT_EQ(run(*s, fill).size(), 0u);
  const std::string scan = "select n from many";
  EXPECT_EQ(run(*s, scan).size(), 2000u);
  run(*s, "select * from dual");  // another call writes the finished fetch back

  auto figures = [&](const std::string& sql) {
    auto r = run(*s, "select executions, rows_processed, buffer_gets, disk_reads from v$sqlarea where sql_text = :t",
                 {{"T", Value::text(sql)}});
    EXPECT_EQ(r.size(), 1u) << sql;
    std::vector<int64_t> out;
    for (auto& v : r.at(0)) out.push_back(std::stoll(text(v)));
    return out;
  };
  auto f = figures(fill);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 2000);
  EXPECT_GE(f[2], 2000);
  EXPECT_GE(f[3], 100);
  auto q = figures(scan);
  EXPECT_EQ(q[1], 2000);
  EXPECT_GT(q[2], 0);
  EXPECT_LE(q[3], q[2]);
  // Running it again adds to the same entry.
  run(*s, scan);
  run(*s, "select * from dual");
  auto again = figures(scan);
  EXPECT_EQ(again[0], 2);
  EXPECT_EQ(again[1], 4000);
  EXPECT_GT(again[2], q[2]);

  // A grid that reads only its first batch and closes the cursor processed those rows.
  const std::string partly = "select n from many where n > 0";
  {
    auto st = s->prepare(partly);
    st->execute();
    std::vector<Value> row;
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(st->fetch(row));
  }
  run(*s, "select * from dual");
  auto p = figures(partly);
  EXPECT_EQ(p[1], 25);
  EXPECT_GT(p[2], 0);
}

TEST_F(EngineTest, DiskReadsThresholdIsInclusiveAndConvertsItsText) {
  auto s = sys();
  auto r = diskReads(*s, "1000");
  ASSERT_GE(r.size(), 2u);
  EXPECT_GE(std::stoll(text(r[0][1])), 10000) << "the nightly report comes first";
  EXPECT_EQ(text(r.back()[1]), "1000") << "exactly the threshold is listed, 999 is not";

  // A statement parsed and never run: its disk reads per execution count it as run once.
  bool sawUnrun = false;
  for (auto& row : diskReads(*s, "0")) {
    if (text(row[2]) != "0") continue;
    sawUnrun = true;
    EXPECT_EQ(text(row[3]), text(row[1]));
  }
  EXPECT_TRUE(sawUnrun);
  EXPECT_GT(diskReads(*s, "0").size(), diskReads(*s, "1000").size());
  EXPECT_TRUE(diskReads(*s, "").empty());
  EXPECT_EQ(errorOf(*s, kDiskReads, {{"DISK_READS", Value::text("abc")}}), 1722);

  // Every entry has its text in pieces.
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea a where not exists (select 1 from v$sqltext t "
                       "where t.address = a.address and t.hash_value = a.hash_value)"),
            "0");
}


int64_t myStat(osim::Session& s, const std::string& name) {
  return std::stoll(scalar(s, "select b.value from v$mystat b, v$statname c where b.statistic# = c.statistic# "
                              "and c.name = :n", {{"N", Value::text(name)}}));
}

TEST_F(EngineTest, SessionStatisticsFollowTheirWork) {
  auto s = sys();
  run(*s, "create table w (n number)");
  run(*s, "insert into w select level from dual connect by level <= 50");
  s->commit();
  struct Case {
    std::vector<std::string> work;  // "commit" and "rollback" end the transaction
    std::vector<std::string> grow;
  };
  const Case cases[] = {
      {{"select n from w order by n"}, {"sorts (memory)", "sorts (rows)", "table scans (short tables)",
                                        "table scan rows gotten", "bytes sent via SQL*Net to client"}},
      {{"select count(*) from w where n > 7"}, {"parse count (hard)", "recursive calls", "user calls",
                                                "SQL*Net roundtrips to/from client", "CPU used by this session"}},
      {{"insert into w values (51)", "commit"}, {"enqueue requests", "enqueue releases", "redo synch writes",
                                                 "commit cleanouts", "user commits"}},
      {{"delete from w where n < 10", "rollback"}, {"transaction rollbacks", "rollback changes - undo records applied",
                                                    "user rollbacks"}},
  };
  for (const auto& c : cases) {
    std::vector<int64_t> before;
    for (auto& g : c.grow) before.push_back(myStat(*s, g));
    for (auto& w : c.work) {
      if (w == "commit") s->commit();
      else if (w == "rollback") s->rollback();
      else run(*s, w);
    }
    for (size_t i = 0; i < c.grow.size(); ++i)
      EXPECT_GT(myStat(*s, c.grow[i]), before[i]) << c.grow[i] << " after " << c.work[0];
  }
  EXPECT_GT(myStat(*s, "session uga memory"), 0);
}

TEST_F(EngineTest, EveryWordOfTheSystemStatisticsFilterFindsAFigure) {
  auto s = sys();
  run(*s, "select * from dual");
  std::vector<std::string> names;
  for (auto& r : run(*s, "  select name,  value  --to_char(value, '999,999,999,999,999,999')\n    from v$sysstat \n"
                         "   where value > 0\norder by upper(name)"))
    names.push_back(text(r[0]));
  for (const char* word : {"buffer", "cursors", "lock", "parse", "redo", "rollback", "sort", "table", "transaction"}) {
    bool found = false;
    for (auto& n : names) found = found || n.find(word) != std::string::npos;
    EXPECT_TRUE(found) << word;
  }
  EXPECT_GT(names.size(), 60u);
}


std::vector<std::string> parameterNames(osim::Session& s) {
  std::vector<std::string> out;
  for (auto& r : run(s, "select * from v$parameter order by name")) out.push_back(text(r[1]));
  return out;
}

TEST_F(EngineTest, ParameterFilterWordsEachFindParameters) {
  auto s = sys();
  const auto names = parameterNames(*s);
  for (const char* word : {"archive", "block", "control", "db", "distributed", "job", "join", "lock", "log", "max",
                           "nls", "optimizer", "parallel", "pool", "rollback", "sort", "trace", "transaction"}) {
    bool found = false;
    for (auto& n : names) found = found || n.find(word) != std::string::npos;
    EXPECT_TRUE(found) << word;
  }
  // The large pool the SGA shows is the parameter's.
  EXPECT_EQ(scalar(*s, "select bytes from v$sgastat where pool = 'large pool'"),
            scalar(*s, "select value from v$parameter where name = 'large_pool_size'"));

  // Every parameter is in the kernel's table, with hidden ones besides; only SYS reads it.
  EXPECT_EQ(errorOf(*s, "select count(*) from x$ksppi"), 942);
  auto sysdba = logon("SYS", "CHANGE_ON_INSTALL");
  auto all = run(*sysdba, "  select indx, ksppinm, ksppdesc \n    from x$ksppi \norder by ksppinm");
  size_t hidden = 0;
  std::set<std::string> indexes, kernelNames;
  for (auto& r : all) {
    indexes.insert(text(r[0]));
    kernelNames.insert(text(r[1]));
    hidden += text(r[1])[0] == '_';
  }
  EXPECT_GT(hidden, 0u);
  EXPECT_EQ(all.size(), names.size() + hidden);
  for (auto& n : names) EXPECT_TRUE(kernelNames.count(n)) << n;
  EXPECT_EQ(indexes.size(), all.size());
  EXPECT_EQ(scalar(*sysdba, "select min(indx) || '-' || max(indx) from x$ksppi"), "0-" + std::to_string(all.size() - 1));
}

TEST_F(Oracle7Monitors, ParametersAreTheVersionsOwn) {
  auto s = sys();
  const auto names = parameterNames(*s);
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_FALSE(has("large_pool_size"));
  EXPECT_FALSE(has("db_writer_processes"));
  EXPECT_TRUE(has("db_writers"));
  EXPECT_TRUE(has("hash_join_enabled"));
  EXPECT_EQ(scalar(*s, "select count(*) from v$sgastat where name = 'free memory'"), "1");
}


TEST_F(EngineTest, BlockBuffersFillAsSegmentsGrow) {
  auto s = sys();
  const char* pie =
      "select decode(state,0, 'Free', 1, 'Read and not Modified', 2, 'Read and Modified', 3, 'In Use', 'Other') "
      "\"Block Status\", count(*)  Total from x$bh group by decode(state,0, 'Free', 1, 'Read and not Modified', 2, "
      "'Read and Modified', 3, 'In Use', 'Other')";
  EXPECT_EQ(errorOf(*s, pie), 942);
  auto sysdba = logon("SYS", "CHANGE_ON_INSTALL");
  auto read = [&](std::map<std::string, int64_t>& slices) {
    int64_t total = 0;
    for (auto& r : run(*sysdba, pie)) total += slices[text(r[0])] = std::stoll(text(r[1]));
    return total;
  };
  std::map<std::string, int64_t> fresh, slices;
  read(fresh);
  // Extents of eight blocks, all of which the cache holds once they have been filled.
  run(*s, "create table big (pad char(2000)) storage (initial 64K next 64K pctincrease 0)");
  run(*s, "insert into big select 'x' from dual connect by level <= 600");
  const int64_t total = read(slices);
  EXPECT_EQ(std::to_string(total), scalar(*s, "select value from v$parameter where name = 'db_block_buffers'"));
  ASSERT_EQ(slices.size(), 5u);
  EXPECT_LT(slices["Free"], fresh["Free"] - 100);
  EXPECT_GT(slices["Read and not Modified"], slices["In Use"]);
  EXPECT_GT(slices["In Use"], slices["Read and Modified"]);
  EXPECT_GT(slices["Read and Modified"], slices["Other"]);
}


struct FileIo {
  int64_t rds, wrts, blkrd, blkwrt, readtim, writetim;
};

std::map<std::string, FileIo> fileIo(osim::Session& s) {
  std::map<std::string, FileIo> out;
  for (auto& r : run(s, "select b.tablespace_name, a.phyrds, a.phywrts, a.phyblkrd, a.phyblkwrt, a.readtim, "
                        "a.writetim from v$filestat a, dba_data_files b where a.file# = b.file_id")) {
    auto n = [&](int i) { return std::stoll(text(r[i])); };
    out[text(r[0])] = {n(1), n(2), n(3), n(4), n(5), n(6)};
  }
  return out;
}

TEST_F(EngineTest, FileStatisticsFollowTheWorkOfEachFile) {
  auto s = sys();
  auto before = fileIo(*s);
  for (auto& [ts, f] : before) {
    EXPECT_GE(f.blkrd, f.rds) << ts;
    EXPECT_GE(f.blkwrt, f.wrts) << ts;
  }
  // Undo and sort runs are written more than they are read.
  EXPECT_GT(before["RBS"].wrts, before["RBS"].rds);
  EXPECT_GT(before["TEMP"].wrts, before["TEMP"].rds);
  EXPECT_GT(before["SYSTEM"].rds, before["USERS"].rds);
  EXPECT_GT(before["SYSTEM"].readtim, 0) << "timed_statistics is on";

  run(*s, "create table io (pad char(200)) tablespace users");
  run(*s, "insert into io select 'x' from dual connect by level <= 3000");
  s->commit();
  auto after = fileIo(*s);
  EXPECT_GT(after["USERS"].wrts, before["USERS"].wrts);
  EXPECT_GT(after["RBS"].wrts, before["RBS"].wrts);
  EXPECT_GT(after["USERS"].writetim, before["USERS"].writetim);
}

TEST_F(EngineTest, FileTimesNeedTimedStatistics) {
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &c), SQLITE_OK);
    sqlite3_exec(c, "UPDATE OSIM_PARAMETER SET VALUE = 'FALSE' WHERE NAME = 'timed_statistics'", nullptr, nullptr,
                 nullptr);
    sqlite3_close(c);
  }
  auto s = sys();
  EXPECT_EQ(scalar(*s, "select sum(readtim) + sum(writetim) + sum(maxiortm) from v$filestat"), "0");
  EXPECT_NE(scalar(*s, "select sum(phyrds) from v$filestat"), "0");
}

TEST_F(Oracle7Monitors, FileStatisticsHaveNoIoTimeColumns) {
  auto s = sys();
  EXPECT_EQ(errorOf(*s, "select avgiotim from v$filestat"), 904);
  EXPECT_EQ(errorOf(*s, "select readtim, writetim from v$filestat"), 0);
}


TEST_F(EngineTest, TransactionMonitorListsAnIdleSessionWithoutItsStatement) {
  makeUser("idle", "connect, resource");
  auto idle = logon("IDLE", "IDLE");
  run(*idle, "create table pending (n number)");
  run(*idle, "insert into pending values (1)");
  auto s = sys();
  auto rows = run(*s, "select   a.NAME,         b.XACTS,         c.SID,         c.SERIAL#, c.USERNAME,         c.OSUSER, "
                      "d.SQL_TEXT from     sys.v_$rollname a, sys.v_$rollstat b, sys.v_$session c, sys.v_$sqlarea d, "
                      "sys.v_$transaction e where    a.USN = b.USN and      b.USN = e.XIDUSN and      c.TADDR = e.ADDR "
                      "and      c.SQL_ADDRESS = d.ADDRESS (+) and      c.SQL_HASH_VALUE = d.HASH_VALUE (+) order by "
                      "a.NAME, c.SID");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text(rows[0][1]), "1");
  EXPECT_EQ(text(rows[0][2]), std::to_string(idle->sid()));
  EXPECT_EQ(text(rows[0][4]), "IDLE");
  EXPECT_TRUE(rows[0][6].isNull());
  idle->rollback();
  EXPECT_TRUE(run(*s, "select * from v$transaction").empty());
}

TEST_F(EngineTest, OpenCursorCountMatchesTheList) {
  auto s = sys();
  auto other = sys();
  auto a = other->prepare("select * from dba_users");
  a->execute();
  auto b = other->prepare("select * from dba_tablespaces");
  b->execute();
  auto list = s->prepare("SELECT a.USER_NAME, a.SID, b.status, b.MACHINE, a.SQL_TEXT, b.LOGON_TIME, b.osuser, "
                         "b.machine, b.program FROM v$open_cursor a, v$session b where a.sid = b.sid "
                         "order by user_name, sid");
  list->execute();
  ASSERT_EQ(list->columns().size(), 9u);
  EXPECT_EQ(list->columns()[3].name, "MACHINE");
  EXPECT_EQ(list->columns()[7].name, "MACHINE");
  std::vector<Value> row;
  size_t n = 0, others = 0, itself = 0;
  while (list->fetch(row)) {
    ++n;
    others += text(row[1]) == std::to_string(other->sid());
    itself += text(row[4]).rfind("SELECT a.USER_NAME", 0) == 0;
  }
  EXPECT_EQ(others, 2u);
  EXPECT_EQ(itself, 1u) << "a running statement's cursor is open";
  // The count's own cursor besides the list's.
  EXPECT_EQ(scalar(*s, "SELECT COUNT(*) FROM V$OPEN_CURSOR"), std::to_string(n + 1));
}


TEST_F(EngineTest, ObjectCacheReloadsAgreeWithTheLibraryCache) {
  auto s = sys();
  for (int i = 0; i < 12; ++i) run(*s, "create table cached" + std::to_string(i) + " (n number)");
  const int64_t reloads = std::stoll(scalar(*s, "select sum(reloads) from sys.v_$librarycache"));
  const int64_t objectReloads =
      std::stoll(scalar(*s, "select sum(loads - 1) from sys.v_$db_object_cache where type <> 'CURSOR'"));
  EXPECT_LE(objectReloads, reloads * 2);
  // The "Loads" view: only the object loaded four times, not the one loaded three times.
  auto loads = run(*s, "select substr(owner,1,30) owner, substr(name,1,30) name , substr(type,1,30)type , loads "
                       "from sys.v_$db_object_cache where loads > 3 order by loads desc");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(text(loads[0][1]) + " " + text(loads[0][2]) + " " + text(loads[0][3]), "DBMS_OUTPUT PACKAGE BODY 4");
  EXPECT_EQ(scalar(*s, "select count(*) from sys.v_$db_object_cache where loads = 3"), "1");
}


TEST_F(EngineTest, SharedCursorsCountTheirUsers) {
  auto s = sys();
  auto a = sys();
  auto b = sys();
  const std::string shared = "select username from dba_users where user_id >= 0";
  auto x = a->prepare(shared);
  x->execute();
  auto y = b->prepare(shared);
  y->execute();
  auto r = run(*s, "select users_opening, open_versions from v$sqlarea where sql_text = :t", {{"T", Value::text(shared)}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(text(r[0][0]), "2");
  EXPECT_EQ(text(r[0][1]), "1");
  EXPECT_EQ(scalar(*s, "select locks from sys.v_$db_object_cache where type = 'CURSOR' and name = :t",
                   {{"T", Value::text(shared)}}),
            "2");
  // The statement asking is the one running.
  const std::string self = "select users_executing from v$sqlarea where sql_text like 'select users_executing%'";
  EXPECT_EQ(scalar(*s, self), "1");
}


TEST_F(EngineTest, DatabasePropertiesHoldTheDatabasesNlsSettings) {
  auto s = sys();
  std::map<std::string, std::string> props;
  for (auto& r : run(*s, "SELECT * FROM SYS.PROPS$")) props[text(r[0])] = text(r[1]);
  for (const char* p : {"NLS_LANGUAGE", "NLS_TERRITORY", "NLS_CHARACTERSET", "NLS_DATE_FORMAT", "NLS_NUMERIC_CHARACTERS",
                        "NLS_CURRENCY", "NLS_SORT", "GLOBAL_DB_NAME", "NLS_NCHAR_CHARACTERSET"})
    EXPECT_TRUE(props.count(p)) << p;
  EXPECT_EQ(props["NLS_LANGUAGE"], scalar(*s, "select value from v$parameter where name = 'nls_language'"));
  EXPECT_EQ(props["NLS_DATE_FORMAT"], "DD-MON-YY");
  makeUser("plain", "connect");
  EXPECT_EQ(errorOf(*logon("PLAIN", "PLAIN"), "SELECT * FROM SYS.PROPS$"), 942);
}


TEST_F(EngineTest, DdlInvalidatesAndReloadsTheLibraryCache) {
  auto s = sys();
  auto figures = [&] {
    auto r = run(*s, "select reloads, invalidations from sys.v_$librarycache where namespace = 'SQL AREA'");
    return std::make_pair(std::stoll(text(r.at(0)[0])), std::stoll(text(r.at(0)[1])));
  };
  const auto before = figures();
  for (int i = 0; i < 6; ++i) {
    run(*s, "create table churn" + std::to_string(i) + " (n number)");
    run(*s, "drop table churn" + std::to_string(i));
  }
  const auto after = figures();
  EXPECT_GT(after.first, before.first);
  EXPECT_GE(after.second, before.second + 12);
  // The reload ratio stays what a healthy pool shows.
  const double ratio = std::stod(scalar(*s, "select round((sum(PINS) / (sum(PINS) + sum(RELOADS))) * 100,3) "
                                            "from sys.v_$librarycache"));
  EXPECT_GT(ratio, 99.0);
}


TEST_F(EngineTest, SharedSqlAreaCommandTypesAreTheServersCommandCodes) {
  auto s = sys();
  const std::pair<const char*, int> cases[] = {
      {"create table ct1 (n number)", 1},       {"insert into ct1 values (1)", 2},
      {"select n from ct1", 3},                 {"update ct1 set n = 2", 6},
      {"delete from ct1", 7},                   {"begin null; end;", 47},
      {"create index ct1_ix on ct1 (n)", 9},    {"alter table ct1 add (m number)", 15},
      {"grant select on ct1 to public", 17},    {"create user ctu identified by ctu", 51},
      {"create sequence cts", 13},              {"create view ctv as select * from ct1", 21},
      {"truncate table ct1", 85},               {"drop table ct1", 12},
  };
  for (auto& [sql, command] : cases) {
    run(*s, sql);
    // The area keeps no password.
    std::string kept = sql;
    if (kept == "create user ctu identified by ctu") kept = "create user ctu identified by *";
    EXPECT_EQ(scalar(*s, "select command_type from v$sqlarea where sql_text = :t", {{"T", Value::text(kept)}}),
              std::to_string(command))
        << sql;
  }
}


TEST_F(EngineTest, ObjectCacheCountsCallsOfStoredUnits) {
  auto s = sys();
  run(*s, "create or replace procedure tick is begin null; end;");
  run(*s, "create or replace package ticks is procedure one; function two return number; end;");
  run(*s, "create or replace package body ticks is procedure one is begin null; end; "
          "function two return number is begin return 2; end; end;");
  auto executions = [&](const char* name, const char* type) {
    return std::stoll(scalar(*s, "select executions from sys.v_$db_object_cache where owner = 'SYSTEM' and name = :n "
                                 "and type = :t", {{"N", Value::text(name)}, {"T", Value::text(type)}}));
  };
  const int64_t proc = executions("TICK", "PROCEDURE"), spec = executions("TICKS", "PACKAGE"),
                body = executions("TICKS", "PACKAGE BODY");
  run(*s, "begin for i in 1 .. 5 loop tick; ticks.one; end loop; end;");
  run(*s, "select ticks.two from dual");
  run(*s, "select * from dual");
  EXPECT_EQ(executions("TICK", "PROCEDURE"), proc + 5);
  EXPECT_EQ(executions("TICKS", "PACKAGE"), spec + 6);
  EXPECT_EQ(executions("TICKS", "PACKAGE BODY"), body + 6);
}


TEST_F(EngineTest, AFullScanReadsEveryBlockOfItsTable) {
  auto s = sys();
  run(*s, "create table wide (id number primary key, pad char(1500))");
  run(*s, "insert into wide select level, 'x' from dual connect by level <= 400");
  s->commit();
  const int64_t blocks = std::stoll(scalar(*s, "select blocks from dba_segments where segment_name = 'WIDE'"));
  ASSERT_GT(blocks, 40);
  const int64_t longBefore = myStat(*s, "table scans (long tables)");
  const int64_t byRowidBefore = myStat(*s, "table fetch by rowid");
  const std::string scan = "select count(*) from wide";
  const std::string probe = "select pad from wide where id = 7";
  run(*s, scan);
  // (Reading the statistic scans the views it comes from: that much is counted every time.)
  const int64_t short0 = myStat(*s, "table scans (short tables)");
  const int64_t short1 = myStat(*s, "table scans (short tables)");
  run(*s, probe);
  EXPECT_EQ(myStat(*s, "table scans (short tables)") - short1, short1 - short0) << "a probe by the key scans no table";
  run(*s, "select * from dual");
  auto gets = [&](const std::string& sql) {
    return std::stoll(scalar(*s, "select buffer_gets from v$sqlarea where sql_text = :t", {{"T", Value::text(sql)}}));
  };
  EXPECT_GE(gets(scan), blocks);
  EXPECT_LT(gets(probe), 10) << "the primary key finds the row";
  EXPECT_EQ(myStat(*s, "table scans (long tables)"), longBefore + 1);
  EXPECT_EQ(myStat(*s, "table fetch by rowid"), byRowidBefore + 1);
}

// The demo's stored code as the object monitor prints it: one unit kept with CR LF line ends,
// whose lines come back without either character.
TEST_F(EngineTest, TheDemoKeepsOneUnitWithCrLfLineEnds) {
  std::ostringstream log;
  osimseed::load(*db_, log);
  auto s = sys();
  auto units = run(*s, "select owner, name, type from dba_source where instr(text, chr(13)) > 0 "
                       "group by owner, name, type");
  ASSERT_GE(units.size(), 1u);
  const std::vector<std::pair<std::string, Value>> which = {
      {"OWNER", units[0][0]}, {"NAME", units[0][1]}, {"TYPE", units[0][2]}};
  auto lines = run(*s, "select --owner, name, type, line, \n       replace(replace(text,chr(10),''), chr(13),'') text\n"
                       "  from dba_source\n where owner = :owner\n   and name = :name\n   and type = :type\norder by line",
                   which);
  ASSERT_GT(lines.size(), 2u);
  for (auto& l : lines) {
    EXPECT_EQ(text(l[0]).find('\r'), std::string::npos);
    EXPECT_EQ(text(l[0]).find('\n'), std::string::npos);
  }
  EXPECT_EQ(scalar(*s, "select status from dba_objects where owner = :owner and object_name = :name and "
                       "object_type = :type", which),
            "VALID");
}

}  // namespace

// The shared SQL area is as big as the shared pool lets it be: statements loaded long ago and no
// longer open are aged out, and the pool's free memory never goes below nothing.
TEST_F(EngineTest, TheSqlAreaAgesOutStatementsBeyondTheSharedPool) {
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c, "UPDATE OSIM_PARAMETER SET VALUE = '3145728' WHERE NAME = 'shared_pool_size'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(c);
  }
  auto s = sys();
  auto kept = s->prepare("select 'kept open' from dual");
  kept->execute();
  for (int i = 0; i < 600; ++i) run(*s, "select " + std::to_string(i) + " from dual");
  const int count = std::stoi(scalar(*s, "select count(*) from v$sqlarea"));
  EXPECT_LT(count, 300);
  EXPECT_GT(count, 50);
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea where sql_text = 'select 599 from dual'"), "1");
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea where sql_text = 'select ''kept open'' from dual'"), "1");
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea where sql_text = 'select 0 from dual'"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqltext t where not exists (select 1 from v$sqlarea a "
                       "where a.address = t.address)"),
            "0");
  EXPECT_EQ(scalar(*s, "select case when bytes >= 0 then 'ok' else to_char(bytes) end from v$sgastat "
                       "where pool = 'shared pool' and name = 'free memory'"),
            "ok");
}
