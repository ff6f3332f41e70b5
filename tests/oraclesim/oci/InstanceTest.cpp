// The instance of the demo database seen through the client library: storage views that agree
// while segments grow and go, full tablespaces, statistics that move, log switches and the
// archiver, jobs, offline tablespaces and hot backup, and the Oracle 7 shapes of the views.
#include <sqlite3.h>

#include <map>
#include <regex>

#include "ClientHelpers.h"

using namespace ocitest;

namespace {

int64_t number(Conn& c, const std::string& sql) {
  const std::string v = scalar(c, sql);
  return v == "<none>" || v == "<null>" ? -1 : std::stoll(v);
}

double real(Conn& c, const std::string& sql) {
  const std::string v = scalar(c, sql);
  return v == "<none>" || v == "<null>" ? -1 : std::stod(v);
}

bool ok(Conn& c, const std::string& sql) {
  const sword rc = c.run(sql);
  EXPECT_EQ(rc, OCI_SUCCESS) << sql << ": " << c.error().text;
  return rc == OCI_SUCCESS;
}

// The error a statement fails with (code 0 when it succeeds); queries are fetched to the end.
Err failure(Conn& c, const std::string& sql, bool isQuery = false) {
  if (isQuery) {
    int code = 0;
    query(c, sql, &code);
    return code ? c.error() : Err();
  }
  return c.run(sql) == OCI_SUCCESS ? Err() : c.error();
}

// Every block of every file is its header, in one extent or in one free extent; segments add up
// their extents; the summary views and V$DATAFILE say what the files and free extents say.
// Each query counts the rows that break one rule.
void expectStorageAgrees(Conn& c, const std::string& when) {
  const std::string ranges = "(select file_id, block_id, blocks from dba_extents union all "
                             "select file_id, block_id, blocks from dba_free_space)";
  const std::vector<std::pair<const char*, std::string>> rules = {
      {"header + extents + free space = file",
       "select count(*) from dba_data_files d where d.blocks <> 1 + "
       "nvl((select sum(blocks) from dba_extents x where x.file_id = d.file_id), 0) + "
       "nvl((select sum(blocks) from dba_free_space f where f.file_id = d.file_id), 0)"},
      {"ranges inside their file",
       "select count(*) from " + ranges + " r, dba_data_files d where r.file_id = d.file_id and "
       "(r.block_id < 2 or r.block_id + r.blocks > d.blocks + 1)"},
      {"ranges overlapping",
       "select count(*) from " + ranges + " a, " + ranges + " b where a.file_id = b.file_id and "
       "a.block_id < b.block_id and a.block_id + a.blocks > b.block_id"},
      {"ranges starting together",
       "select count(*) from (select file_id, block_id from " + ranges +
       " group by file_id, block_id having count(*) > 1)"},
      {"segment blocks and extents = its DBA_EXTENTS",
       "select count(*) from dba_segments g where blocks <> (select sum(blocks) from dba_extents x "
       "where x.owner = g.owner and x.segment_name = g.segment_name and x.segment_type = g.segment_type) "
       "or extents <> (select count(*) from dba_extents x where x.owner = g.owner and "
       "x.segment_name = g.segment_name and x.segment_type = g.segment_type)"},
      {"SM$TS_AVAIL = DBA_DATA_FILES",
       "select count(*) from (select tablespace_name, sum(bytes) b from dba_data_files group by tablespace_name) d "
       "where not exists (select 1 from sys.sm$ts_avail a where a.tablespace_name = d.tablespace_name and "
       "a.bytes = d.b) or (select count(*) from sys.sm$ts_avail) <> "
       "(select count(distinct tablespace_name) from dba_data_files)"},
      {"SM$TS_FREE = DBA_FREE_SPACE",
       "select count(*) from (select tablespace_name, sum(bytes) b from dba_free_space group by tablespace_name) f "
       "where not exists (select 1 from sys.sm$ts_free a where a.tablespace_name = f.tablespace_name and "
       "a.bytes = f.b) or (select count(*) from sys.sm$ts_free) <> "
       "(select count(distinct tablespace_name) from dba_free_space)"},
      {"V$DATAFILE = DBA_DATA_FILES",
       "select count(*) from dba_data_files d where not exists (select 1 from v$datafile v where "
       "v.file# = d.file_id and v.name = d.file_name and v.bytes = d.bytes) or "
       "(select count(*) from v$datafile) <> (select count(*) from dba_data_files)"},
  };
  for (auto& [rule, sql] : rules) EXPECT_EQ(number(c, sql), 0) << when << ": " << rule;
}

int64_t freeBlocks(Conn& c, const std::string& ts) {
  return number(c, "select nvl(sum(blocks), 0) from dba_free_space where tablespace_name = '" + ts + "'");
}

TEST_F(ClientTest, StorageViewsAgreeAsASegmentGrowsIsTruncatedAndDropped) {
  Conn dba(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  expectStorageAgrees(dba, "demo database");
  const int64_t freeAtStart = freeBlocks(dba, "USERS");
  const std::string segment = "select blocks || '/' || extents from dba_segments where segment_name = 'GROWING'";

  ASSERT_TRUE(ok(dba, "create table growing (id number, pad varchar2(400)) tablespace users "
                      "storage (initial 16K next 16K pctincrease 0)"));
  EXPECT_EQ(scalar(dba, segment), "2/1");
  ASSERT_TRUE(ok(dba, "insert into growing values (1, rpad('first', 400, '.'))"));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(ok(dba, "insert into growing select id + 1, pad from growing"));
  ASSERT_EQ(oci.OCITransCommit(dba.svc, dba.err, OCI_DEFAULT), OCI_SUCCESS);
  const int64_t extents = number(dba, "select extents from dba_segments where segment_name = 'GROWING'");
  EXPECT_GT(extents, 3);
  // The space it took came out of the free extents, block for block.
  EXPECT_EQ(freeAtStart - freeBlocks(dba, "USERS"),
            number(dba, "select blocks from dba_segments where segment_name = 'GROWING'"));
  expectStorageAgrees(dba, "after inserts");

  ASSERT_TRUE(ok(dba, "truncate table growing"));
  EXPECT_EQ(scalar(dba, segment), "2/1");
  EXPECT_EQ(freeAtStart - freeBlocks(dba, "USERS"), 2);
  expectStorageAgrees(dba, "after truncate");

  ASSERT_TRUE(ok(dba, "drop table growing"));
  EXPECT_EQ(number(dba, "select count(*) from dba_extents where segment_name = 'GROWING'"), 0);
  EXPECT_EQ(freeBlocks(dba, "USERS"), freeAtStart);
  expectStorageAgrees(dba, "after drop");
}

// Doubles TABLE until a statement fails; returns its error, the rows before and after it.
struct Filled {
  Err err;
  int64_t before = 0, after = 0;
};
Filled fillUp(Conn& c, const std::string& table) {
  Filled f;
  for (int i = 0; i < 25 && f.err.code == 0; ++i) {
    f.before = number(c, "select count(*) from " + table);
    f.err = failure(c, "insert into " + table + " select * from " + table);
  }
  f.after = number(c, "select count(*) from " + table);
  return f;
}

TEST_F(ClientTest, AFullTablespaceRefusesTheNextExtentAndTheStatementLeavesNoTrace) {
  Conn scott(oci), dba(oci);
  ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS) << scott.error().text;
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  const std::string extents = "select sum(extents) from dba_segments where owner = 'SCOTT' and segment_name in ";

  // ARCH_DATA is one initial extent of AUDIT_ARCHIVE and nothing else.
  EXPECT_EQ(freeBlocks(dba, "ARCH_DATA"), 0);
  ASSERT_TRUE(ok(scott, "insert into audit_archive values (1, 'row')"));
  Filled table = fillUp(scott, "audit_archive");
  EXPECT_EQ(table.err.text, "ORA-01653: unable to extend table SCOTT.AUDIT_ARCHIVE by 1 in tablespace ARCH_DATA");
  EXPECT_GT(table.before, 1000);
  EXPECT_EQ(table.after, table.before);
  EXPECT_EQ(number(dba, extents + "('AUDIT_ARCHIVE')"), 1);

  // An index whose next extent finds no room in INDX; the table's own growth goes back with it.
  ASSERT_TRUE(ok(scott, "create table note_pile (id number, note varchar2(2000)) tablespace users"));
  ASSERT_TRUE(ok(scott, "create index note_pile_ix on note_pile (note) tablespace indx "
                        "storage (initial 400K next 400K pctincrease 0)"));
  ASSERT_TRUE(ok(scott, "insert into note_pile values (1, 'note')"));
  const int64_t indexExtentsBefore = number(dba, "select count(*) from dba_extents where segment_name = 'NOTE_PILE_IX'");
  Filled index = fillUp(scott, "note_pile");
  EXPECT_EQ(index.err.text, "ORA-01654: unable to extend index SCOTT.NOTE_PILE_IX by 50 in tablespace INDX");
  EXPECT_EQ(index.after, index.before);
  EXPECT_GT(number(dba, "select count(*) from dba_extents where segment_name = 'NOTE_PILE_IX'"), indexExtentsBefore);
  // The extents the failing statement took for the table and the index went back: a retry
  // fails the same way and leaves both segments and INDX's free space as they were.
  const std::string indxFree = "select count(*) || '/' || sum(blocks) from dba_free_space where tablespace_name = 'INDX'";
  const int64_t tableExtents = number(dba, extents + "('NOTE_PILE')");
  const int64_t indexExtents = number(dba, extents + "('NOTE_PILE_IX')");
  const std::string freeBefore = scalar(dba, indxFree);
  EXPECT_EQ(failure(scott, "insert into note_pile select * from note_pile").code, 1654);
  EXPECT_EQ(number(dba, extents + "('NOTE_PILE')"), tableExtents);
  EXPECT_EQ(number(dba, extents + "('NOTE_PILE_IX')"), indexExtents);
  EXPECT_EQ(scalar(dba, indxFree), freeBefore);
  ASSERT_EQ(oci.OCITransCommit(scott.svc, scott.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(number(scott, "select count(*) from note_pile"), index.after);
  expectStorageAgrees(dba, "after both tablespaces filled");
}

TEST_F(ClientTest, StatisticsAndHitRatiosMoveWithWork) {
  Conn dba(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  const std::string sid = scalar(dba, "select sid from v$session where audsid = userenv('SESSIONID')");
  const std::vector<std::string> names = {"consistent gets", "execute count", "parse count (total)", "user commits",
                                          "redo size"};
  auto counters = [&] {
    std::map<std::string, std::pair<int64_t, int64_t>> out;  // system, session
    for (auto& r : query(dba, "select n.name, y.value, s.value from v$statname n, v$sysstat y, v$sesstat s "
                              "where y.statistic# = n.statistic# and s.statistic# = n.statistic# and s.sid = " + sid))
      out[r[0]] = {std::stoll(r[1]), std::stoll(r[2])};
    return out;
  };
  const std::vector<std::pair<const char*, std::string>> ratios = {
      {"buffer cache", "select 1 - (p.value / (b.value + c.value)) from v$sysstat p, v$sysstat b, v$sysstat c "
                       "where p.name = 'physical reads' and b.name = 'db block gets' and c.name = 'consistent gets'"},
      {"library cache", "select sum(pinhits) / sum(pins) from v$librarycache"},
      {"dictionary cache", "select 1 - sum(getmisses) / sum(gets) from v$rowcache"},
  };
  auto hitRatios = [&] {
    std::vector<double> out;
    for (auto& [what, sql] : ratios) {
      out.push_back(real(dba, sql));
      EXPECT_GT(out.back(), 0.0) << what;
      EXPECT_LT(out.back(), 1.0) << what;
    }
    return out;
  };
  const auto before = counters();
  const auto ratiosBefore = hitRatios();

  ASSERT_TRUE(ok(dba, "create table work_done (n number, s varchar2(30))"));
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(ok(dba, "insert into work_done values (" + std::to_string(i) + ", 'row " + std::to_string(i) + "')"));
    ASSERT_EQ(oci.OCITransCommit(dba.svc, dba.err, OCI_DEFAULT), OCI_SUCCESS);
  }
  for (int i = 0; i < 10; ++i) query(dba, "select * from dba_objects where object_id > " + std::to_string(i * 7));

  const auto after = counters();
  const auto ratiosAfter = hitRatios();
  for (auto& name : names) {
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_GT(after.at(name).first, before.at(name).first) << "V$SYSSTAT " << name;
    EXPECT_GT(after.at(name).second, before.at(name).second) << "V$SESSTAT " << name;
    // The session's share is part of the instance's figure.
    EXPECT_GE(after.at(name).first, after.at(name).second) << name;
  }
  EXPECT_GE(after.at("user commits").second - before.at("user commits").second, 20);
  for (size_t i = 0; i < ratios.size(); ++i) EXPECT_NE(ratiosAfter[i], ratiosBefore[i]) << ratios[i].first;
}

TEST_F(ClientTest, ALogSwitchMovesTheCurrentGroupAndTheArchiverCopiesTheFilledOne) {
  Conn dba(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  const std::string current = "select group# || '/' || sequence# from v$log where status = 'CURRENT'";
  const int64_t groups = number(dba, "select count(*) from v$log");
  const int64_t seq = number(dba, "select sequence# from v$log where status = 'CURRENT'");
  const int64_t group = number(dba, "select group# from v$log where status = 'CURRENT'");
  const int64_t history = number(dba, "select count(*) from v$log_history");

  ASSERT_TRUE(ok(dba, "alter system switch logfile"));
  EXPECT_EQ(scalar(dba, current), std::to_string(group % groups + 1) + "/" + std::to_string(seq + 1));
  EXPECT_EQ(scalar(dba, "select status || ' ' || archived from v$log where group# = " + std::to_string(group)),
            "ACTIVE YES");
  EXPECT_EQ(number(dba, "select count(*) from v$log where status = 'CURRENT'"), 1);
  EXPECT_EQ(number(dba, "select count(*) from v$log_history"), history + 1);
  EXPECT_EQ(number(dba, "select max(sequence#) from v$log_history"), seq);
  EXPECT_EQ(number(dba, "select count(*) from v$log_history where sequence# = " + std::to_string(seq) +
                            " and next_change# > first_change#"),
            1);
}

// Writes one key of the database file behind the simulator's back, as an operator's change to
// the instance's configuration between two starts would.
void configure(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

TEST_F(ClientTest, TheArchiverRunsOnlyInArchivelogModeWithAutomaticArchiving) {
  struct Case {
    const char* logMode;
    const char* archiveStart;
    const char* archiver;
    const char* filledArchived;
  };
  const Case cases[] = {{"ARCHIVELOG", "TRUE", "STARTED", "YES"},
                        {"ARCHIVELOG", "FALSE", "STOPPED", "NO"},
                        {"NOARCHIVELOG", "TRUE", "STOPPED", "NO"},
                        {"NOARCHIVELOG", "FALSE", "STOPPED", "NO"}};
  for (const Case& k : cases) {
    configure(db->path(), std::string("INSERT OR REPLACE INTO OSIM_META(KEY, VALUE) VALUES ('log_mode', '") +
                              k.logMode + "'); UPDATE OSIM_PARAMETER SET VALUE = '" + k.archiveStart +
                              "' WHERE NAME = 'log_archive_start'");
    Conn dba(oci);
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
    const std::string what = std::string(k.logMode) + " log_archive_start=" + k.archiveStart;
    EXPECT_EQ(scalar(dba, "select log_mode from v$database"), k.logMode) << what;
    EXPECT_EQ(scalar(dba, "select value from v$parameter where name = 'log_archive_start'"), k.archiveStart) << what;
    EXPECT_EQ(scalar(dba, "select archiver from v$instance"), k.archiver) << what;
    EXPECT_EQ(scalar(dba, "select min(archived) || max(archived) from v$log where status <> 'CURRENT'"),
              std::string(k.filledArchived) + k.filledArchived)
        << what;
    EXPECT_EQ(scalar(dba, "select archived from v$log where status = 'CURRENT'"), "NO") << what;
  }
}

// DBMS_JOB.SUBMIT with the job number bound by name as an out-bind.
int32_t submit(Conn& c, const std::string& what) {
  OCIStmt* st = c.prepare("begin dbms_job.submit(:job, :what, sysdate + 1, 'sysdate + 1'); end;");
  int32_t job = 0;
  sb2 jobInd = -1;
  OCIBind* b1 = nullptr;
  OCIBind* b2 = nullptr;
  EXPECT_EQ(c.oci.OCIBindByName(st, &b1, c.err, reinterpret_cast<const OraText*>(":job"), 4, &job, sizeof job,
                                SQLT_INT, &jobInd, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  EXPECT_EQ(c.oci.OCIBindByName(st, &b2, c.err, reinterpret_cast<const OraText*>(":what"), 5,
                                const_cast<char*>(what.c_str()), static_cast<sb4>(what.size() + 1), SQLT_STR, nullptr,
                                nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  EXPECT_EQ(c.oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << c.error().text;
  EXPECT_EQ(jobInd, 0);
  c.oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  EXPECT_EQ(c.oci.OCITransCommit(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  return job;
}

TEST_F(ClientTest, JobsRunFailAndBreakAfterSixteenFailures) {
  Conn scott(oci), dba(oci);
  ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS) << scott.error().text;
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  const int64_t seeded = number(dba, "select max(job) from dba_jobs");
  const int32_t good = submit(scott, "insert into job_log values (sysdate, 'from oci');");
  const int32_t bad = submit(scott, "insert into no_such_table values (1);");
  EXPECT_GT(good, seeded);
  EXPECT_GT(bad, good);
  auto job = [&](int32_t n, const std::string& cols) {
    return scalar(dba, "select " + cols + " from dba_jobs where job = " + std::to_string(n));
  };
  EXPECT_EQ(job(good, "log_user || ' ' || broken || ' ' || nvl(failures, 0) || ' ' || what"),
            "SCOTT N 0 insert into job_log values (sysdate, 'from oci');");

  const int64_t logged = number(scott, "select count(*) from job_log where note = 'from oci'");
  ASSERT_TRUE(ok(scott, "begin dbms_job.run(" + std::to_string(good) + "); end;"));
  EXPECT_EQ(number(scott, "select count(*) from job_log where note = 'from oci'"), logged + 1);
  EXPECT_EQ(job(good, "case when last_date is not null and next_date > sysdate + 0.9 then 'ran' end || failures"),
            "ran0");

  const std::string runBad = "begin dbms_job.run(" + std::to_string(bad) + "); end;";
  for (int i = 1; i <= 16; ++i) {
    // The error, then the "at" lines of the call.
    const std::string text = failure(scott, runBad).text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "ORA-12011: execution of 1 jobs failed") << "run " << i;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "ORA-06512: at line 1") << "run " << i;
    EXPECT_EQ(job(bad, "failures || ' ' || broken"), std::to_string(i) + (i < 16 ? " N" : " Y")) << "run " << i;
  }
  EXPECT_EQ(job(bad, "to_char(next_date, 'YYYY-MM-DD')"), "4000-01-01");
  EXPECT_EQ(job(good, "broken"), "N");
}

TEST_F(ClientTest, AnOfflineTablespaceCannotBeReadAndAHotBackupShowsInVBackup) {
  Conn scott(oci), dba(oci);
  ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS) << scott.error().text;
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  const std::string state = "select t.status || ' ' || v.status from dba_tablespaces t, dba_data_files d, v$datafile v "
                            "where t.tablespace_name = 'OLD_DATA' and d.tablespace_name = t.tablespace_name "
                            "and v.file# = d.file_id";
  const std::string file = scalar(dba, "select file_id from dba_data_files where tablespace_name = 'OLD_DATA'");
  const std::string unreadable = "ORA-00376: file " + file + " cannot be read at this time";
  const std::string read = "select count(*) from emp$old";

  // OLD_DATA is offline in the demo database; the dictionary still knows its table.
  EXPECT_EQ(scalar(dba, state), "OFFLINE OFFLINE");
  EXPECT_EQ(failure(scott, read, true).text, unreadable);
  EXPECT_EQ(number(scott, "select count(*) from user_tables where table_name = 'EMP$OLD'"), 1);
  ASSERT_TRUE(ok(dba, "alter tablespace old_data online"));
  EXPECT_EQ(scalar(dba, state), "ONLINE ONLINE");
  EXPECT_EQ(number(scott, read), 0);
  ASSERT_TRUE(ok(dba, "alter tablespace old_data offline normal"));
  EXPECT_EQ(scalar(dba, state), "OFFLINE OFFLINE");
  EXPECT_EQ(failure(scott, read, true).text, unreadable);
  EXPECT_EQ(failure(scott, "insert into emp$old values (1, 'X')").code, 376);

  const std::string backup = "select d.tablespace_name, b.status from v$backup b, dba_data_files d "
                             "where b.file# = d.file_id and b.status = 'ACTIVE' order by d.file_id";
  EXPECT_TRUE(query(dba, backup).empty());
  ASSERT_TRUE(ok(dba, "alter tablespace users begin backup"));
  EXPECT_EQ(query(dba, backup), (Rows{{"USERS", "ACTIVE"}, {"USERS", "ACTIVE"}}));  // both of its files
  EXPECT_EQ(failure(dba, "alter tablespace users begin backup").code, 1146);
  ASSERT_TRUE(ok(dba, "alter tablespace users end backup"));
  EXPECT_TRUE(query(dba, backup).empty());
  EXPECT_EQ(number(dba, "select count(*) from v$backup where status = 'NOT ACTIVE'"),
            number(dba, "select count(*) from dba_data_files"));
}

// Columns that exist in one version only: on the other, ORA-00904.
struct Shape {
  bool oracle7;
  const char* sql;
  int code;
};
const Shape kShapes[] = {
    {true, "select thread#, sequence#, time, low_change#, high_change#, archive_name from v$log_history", 0},
    {true, "select first_time from v$log_history", 904},
    {true, "select recid from v$log_history", 904},
    {true, "select key, value from v$instance", 0},
    {true, "select archiver from v$instance", 904},
    {true, "select instance_name from v$instance", 904},
    {true, "select name, created, log_mode, checkpoint_change#, archive_change# from v$database", 0},
    {true, "select dbid from v$database", 904},
    {true, "select controlfile_type from v$database", 904},
    {false, "select recid, stamp, thread#, sequence#, first_change#, first_time, next_change# from v$log_history", 0},
    {false, "select time from v$log_history", 904},
    {false, "select instance_name, host_name, version, startup_time, status, archiver from v$instance", 0},
    {false, "select key from v$instance", 904},
    {false, "select dbid, name, log_mode, controlfile_type from v$database", 0},
};

void expectShapes(Conn& c, bool oracle7) {
  for (const Shape& s : kShapes) {
    if (s.oracle7 != oracle7) continue;
    const Err e = failure(c, s.sql, true);
    EXPECT_EQ(e.code, s.code) << s.sql << ": " << e.text;
    if (s.code == 904) {
      EXPECT_EQ(e.text, "ORA-00904: invalid column name") << s.sql;
    }
  }
}

TEST_F(ClientTest, Oracle8ViewsHaveTheirOwnColumns) {
  Conn dba(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  expectShapes(dba, false);
}

class Oracle7Client : public ClientTest {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated client library not built";
    db = std::make_unique<qmtest::SimDb>(true);
  }
};

TEST_F(Oracle7Client, ViewsHaveTheVersion7Shapes) {
  Conn dba(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.error().text;
  expectShapes(dba, true);
  EXPECT_EQ(query(dba, "select key from v$instance order by key"),
            (Rows{{"RESTRICTED MODE"}, {"SHUTDOWN PENDING"}, {"STARTUP TIME - JULIAN"}, {"STARTUP TIME - SECONDS"}}));
  Rows last = query(dba, "select time, archive_name, sequence# from v$log_history where sequence# = "
                         "(select max(sequence#) from v$log_history)");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_TRUE(std::regex_match(last[0][0], std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"))) << last[0][0];
  // The archiver named the copy of each filled log.
  EXPECT_EQ(last[0][1], scalar(dba, "select value from v$parameter where name = 'log_archive_dest'") + "/arch_1_" +
                            last[0][2] + ".arc");
  EXPECT_EQ(scalar(dba, "select log_mode from v$database"), "ARCHIVELOG");
  expectStorageAgrees(dba, "Oracle 7 demo database");
}

}  // namespace
