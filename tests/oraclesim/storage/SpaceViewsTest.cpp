// What the storage and redo windows read on the demo databases: the history of log switches in
// both server versions, the demo's storage fixtures, and the refusals of storage commands.
#include "SimDb.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string show(const osim::Value& v) {
  switch (v.kind) {
    case osim::Value::Kind::Null: return "";
    case osim::Value::Kind::Integer: return std::to_string(v.i);
    case osim::Value::Kind::Real: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.10g", v.d);
      return buf;
    }
    default: return v.s;
  }
}

class Demo {
public:
  explicit Demo(bool oracle7, const char* user = "SYSTEM", const char* password = "MANAGER") : db_(oracle7) {
    database_ = osim::openFile(db_.path());
    osim::LogonInfo info;
    info.user = user;
    info.password = password;
    info.program = "spaceviews";
    session_ = database_->logon(info);
  }
  Rows rows(const std::string& sql, const std::map<std::string, osim::Value>& binds = {}) {
    auto st = session_->prepare(sql);
    for (auto& [name, value] : binds) st->bind(name, value);
    st->execute();
    Rows out;
    std::vector<osim::Value> row;
    while (!st->columns().empty() && st->fetch(row)) {
      out.emplace_back();
      for (auto& v : row) out.back().push_back(show(v));
    }
    return out;
  }
  std::string one(const std::string& sql) {
    Rows r = rows(sql);
    return r.empty() || r[0].empty() ? std::string("<no row>") : r[0][0];
  }
  int error(const std::string& sql) {
    try {
      rows(sql);
    } catch (const osim::OraError& e) {
      return e.code;
    }
    return 0;
  }
  osim::Session& session() { return *session_; }
  using Session = std::unique_ptr<osim::Session>;
  Session logon(const char* user, const char* password) {
    osim::LogonInfo info;
    info.user = user;
    info.password = password;
    info.program = "spaceviews";
    return database_->logon(info);
  }

private:
  qmtest::SimDb db_;
  std::shared_ptr<osim::Database> database_;
  std::unique_ptr<osim::Session> session_;
};

// The redo window's history statement with its substitution text pasted in.
std::string historySql(const std::string& firstTime) {
  std::string sql = "select   to_char(" + firstTime + ",'MM/DD') \"MM/DD\",\n";
  for (int h = 0; h < 24; ++h) {
    char hh[3];
    std::snprintf(hh, sizeof hh, "%02d", h);
    sql += "sum(decode(to_char(" + firstTime + ",'HH24'), '" + hh + "',1,0)) h" + hh + (h < 23 ? ",\n" : "\n");
  }
  return sql + "from     sys.v_$log_history\ngroup by  to_char(" + firstTime + ",'MM/DD')";
}

const char* kOracle7Time = "to_date(time,'MM/DD/YY HH24:MI:SS')   ";

TEST(LogHistory, EachVersionReadsOnlyItsOwnColumn) {
  Demo v8(false), v7(true);
  EXPECT_GT(v8.rows(historySql("first_time")).size(), 20u);
  EXPECT_GT(v7.rows(historySql(kOracle7Time)).size(), 20u);
  EXPECT_EQ(v8.error(historySql("time")), 904);
  EXPECT_EQ(v8.error(historySql(kOracle7Time)), 904);
  EXPECT_EQ(v7.error(historySql("first_time")), 904);
  // TIME is text on 7: a date format makes the server read it as a number.
  EXPECT_EQ(v7.error(historySql("time")), 1722);
}

TEST(LogHistory, BothVersionsCountTheSameSwitchesInTheSameHours) {
  Demo v8(false), v7(true);
  // Switches follow one another: a later sequence never starts earlier.
  EXPECT_EQ(v8.one("select count(*) from v$log_history a, v$log_history b "
                   "where b.sequence# = a.sequence# + 1 and b.first_time < a.first_time"), "0");
  EXPECT_EQ(v7.one("select count(*) from v$log_history a, v$log_history b where b.sequence# = a.sequence# + 1 "
                   "and to_date(b.time, 'MM/DD/YY HH24:MI:SS') < to_date(a.time, 'MM/DD/YY HH24:MI:SS')"), "0");
  // The seeded weeks are the same in both demos; today's switches happened when each was made.
  const std::string today = v8.one("select to_char(sysdate, 'MM/DD') from dual");
  if (today != v7.one("select to_char(sysdate, 'MM/DD') from dual")) GTEST_SKIP() << "demos made on different days";
  std::map<std::string, std::vector<std::string>> days8, days7;
  for (auto& r : v8.rows(historySql("first_time")))
    if (r[0] != today) days8[r[0]] = r;
  for (auto& r : v7.rows(historySql(kOracle7Time)))
    if (r[0] != today) days7[r[0]] = r;
  EXPECT_GT(days8.size(), 20u);
  EXPECT_EQ(days8, days7);
}

TEST(RedoLogs, DemoGroupsShowEachStateAndOneStaleMember) {
  for (bool oracle7 : {false, true}) {
    SCOPED_TRACE(oracle7 ? "Oracle 7" : "Oracle 8");
    Demo demo(oracle7);
    EXPECT_EQ(demo.rows("select status from v$log order by status"),
              (Rows{{"ACTIVE"}, {"CURRENT"}, {"INACTIVE"}}));
    // Each member lists with its group's sequence.
    EXPECT_EQ(demo.one("select count(distinct a.group# || '/' || a.sequence#) || ' ' || count(*) from v$log a, "
                       "v$logfile b where a.group# = b.group#"), "3 6");
    EXPECT_EQ(demo.rows("select l.status from v$logfile f, v$log l where f.group# = l.group# and f.status = 'STALE'"),
              (Rows{{"INACTIVE"}}));
    // FIRST_TIME is a date on 8 and text in the history's format on 7.
    const std::string asText = oracle7 ? "first_time" : "to_char(first_time, 'MM/DD/YY HH24:MI:SS')";
    EXPECT_EQ(demo.one("select count(*) from v$log where to_char(to_date(" + asText +
                       ", 'MM/DD/YY HH24:MI:SS'), 'MM/DD/YY HH24:MI:SS') = " + asText),
              "3");
  }
}

TEST(BlockMap, DemoTablespacesHoldTheMapsEdgeCases) {
  for (bool oracle7 : {false, true}) {
    SCOPED_TRACE(oracle7 ? "Oracle 7" : "Oracle 8");
    Demo demo(oracle7);
    // One full row of 260 cells at scale 10, in two files.
    EXPECT_EQ(demo.one("select sum(blocks) || ' ' || count(*) from dba_data_files where tablespace_name = 'TOOLS'"),
              "2600 2");
    // Free space right after the header of USERS's first file (cell 0 at any scale above 2),
    // in two pieces that were never coalesced.
    const std::string first = "(select min(file_id) from dba_data_files where tablespace_name = 'USERS')";
    EXPECT_EQ(demo.rows("select block_id, blocks from dba_free_space where file_id = " + first +
                        " and block_id < 10 order by block_id"),
              (Rows{{"2", "2"}, {"4", "3"}}));
    // ORDERS_HIST over both files; in the second its index's extents lie between its own, with
    // holes: one smaller than the scale, two free extents side by side, free space to the end.
    EXPECT_EQ(demo.one("select count(*) || ' ' || count(distinct file_id) from dba_extents "
                       "where owner = 'SCOTT' and segment_name = 'ORDERS_HIST'"), "14 2");
    const std::string second = "(select max(file_id) from dba_data_files where tablespace_name = 'USERS')";
    EXPECT_NE(demo.one("select count(*) from dba_extents i where i.segment_name = 'ORDERS_HIST_PK' and i.file_id = " +
                       second + " and exists (select 1 from dba_extents t where t.segment_name = 'ORDERS_HIST' "
                       "and t.file_id = i.file_id and t.block_id < i.block_id) and exists (select 1 from dba_extents t "
                       "where t.segment_name = 'ORDERS_HIST' and t.file_id = i.file_id and t.block_id > i.block_id)"),
              "0");
    EXPECT_NE(demo.one("select count(*) from dba_free_space where file_id = " + second + " and blocks < 10"), "0");
    EXPECT_NE(demo.one("select count(*) from dba_free_space a, dba_free_space b where a.file_id = " + second +
                       " and b.file_id = a.file_id and a.block_id + a.blocks = b.block_id"), "0");
    EXPECT_EQ(demo.one("select count(*) from dba_free_space s, dba_data_files d where d.file_id = s.file_id "
                       "and d.file_id = " + second + " and s.block_id + s.blocks = d.blocks + 1"), "1");
    // Every block of these files but the header is in exactly one extent or free extent.
    const std::string ranges = "(select file_id, block_id, blocks from dba_extents union all "
                               "select file_id, block_id, blocks from dba_free_space)";
    EXPECT_EQ(demo.rows("select d.file_id, d.blocks - 1, sum(r.blocks), count(*) from dba_data_files d, " + ranges +
                        " r where r.file_id = d.file_id and d.tablespace_name in ('USERS', 'TOOLS') "
                        "and d.blocks - 1 <> (select sum(blocks) from " + ranges + " x where x.file_id = d.file_id) "
                        "group by d.file_id, d.blocks"),
              Rows{});
    EXPECT_EQ(demo.one("select count(*) from " + ranges + " a, " + ranges + " b where a.file_id = b.file_id and "
                       "a.block_id < b.block_id and a.block_id + a.blocks > b.block_id"), "0");
  }
}

const char* kSegmentSql =
    "select substr(owner,1,15) owner, substr(segment_name,1,30) Segment_Name, SubStr(Segment_Type,1,10) Segment_Type, "
    "Extents, max_extents, Round((decode(Extents,0,1,null,1,Extents) / Decode(Max_Extents,0,1,null,1,Max_Extents) * "
    "100),0) ExtPct, Next_Extent, pct_increase, Bytes, Blocks from dba_segments where (decode(Extents,0,1,null,1,"
    "Extents) / Decode(Max_Extents,0,1,null,1,Max_Extents) * 100) > :Max_Extents\n order by Owner asc, Extents Desc ";

TEST(Segments, RaisingMaxextentsTakesASegmentOffTheListAndExtentsGoWhereTold) {
  Demo demo(false);
  auto listed = [&](double threshold) {
    std::vector<std::string> names;
    for (auto& r : demo.rows(kSegmentSql, {{"MAX_EXTENTS", osim::Value::real(threshold)}})) names.push_back(r[1]);
    return names;
  };
  auto has = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  EXPECT_TRUE(has(listed(70), "LOG_85"));  // 70.2 %
  EXPECT_FALSE(has(listed(71), "LOG_85"));
  demo.rows("alter table scott.log_85 storage (next 16K maxextents 200)");
  EXPECT_FALSE(has(listed(70), "LOG_85"));
  EXPECT_EQ(demo.one("select max_extents || ' ' || next_extent from dba_segments where segment_name = 'LOG_85'"),
            "200 16384");
  EXPECT_EQ(demo.one("select max_extents from dba_tables where table_name = 'LOG_85'"), "200");

  struct Refusal { const char* sql; int code; };
  const Refusal refusals[] = {
      {"alter table scott.log_85 storage (maxextents 84)", 2226},  // below its 85 extents
      {"alter table scott.log_85 storage (initial 16K)", 2203},
      {"alter table scott.log_110 allocate extent (datafile '/u02/oradata/SIMDB/users02.dbf')", 3284},
      {"alter table scott.log_110 allocate extent (datafile '/nowhere/x.dbf')", 1516},
      {"alter table scott.emp$old allocate extent", 1542},
      {"alter table scott.emp_hist allocate extent", 1647},
      {"alter table scott.log_110 allocate extent (size)", 922},
      {"alter table scott.log_110 allocate extent (datafile)", 922},
  };
  for (auto& r : refusals) EXPECT_EQ(demo.error(r.sql), r.code) << r.sql;

  demo.rows("alter table scott.log_110 storage (maxextents 111)");
  demo.rows("alter table scott.log_110 allocate extent (size 24K datafile '/u02/oradata/SIMDB/tools02.dbf')");
  EXPECT_EQ(demo.one("select f.file_name || ' ' || x.blocks from dba_extents x, dba_data_files f "
                     "where f.file_id = x.file_id and x.segment_name = 'LOG_110' and x.extent_id = 110"),
            "/u02/oradata/SIMDB/tools02.dbf 3");
  EXPECT_EQ(demo.one("select extents || ' ' || blocks from dba_segments where segment_name = 'LOG_110'"), "111 113");
  EXPECT_EQ(demo.error("alter table scott.log_110 allocate extent"), 1631);

  // Indexes the same way.
  demo.rows("alter index scott.orders_hist_pk storage (maxextents 300) allocate extent (size 16K)");
  EXPECT_EQ(demo.one("select max_extents from dba_indexes where index_name = 'ORDERS_HIST_PK'"), "300");
  EXPECT_EQ(demo.one("select blocks from dba_extents where segment_name = 'ORDERS_HIST_PK' and extent_id = "
                     "(select max(extent_id) from dba_extents where segment_name = 'ORDERS_HIST_PK')"), "2");
  EXPECT_EQ(demo.error("alter index scott.no_such_ix storage (maxextents 300)"), 1418);
}

TEST(StorageClauses, SizesMustBeWholeNumbers) {
  Demo demo(false);
  struct Case { const char* sql; int code; };
  const Case cases[] = {
      // The rollback window writes NEXT_EXTENT / 1024: a fraction is not a valid statement.
      {"alter rollback segment RBS01 storage( next 0.5K MaxExtents 121 )", 922},
      {"alter rollback segment RBS01 storage( next 512K optimal 4096K MaxExtents 121 )", 0},
      {"alter rollback segment RBS01 storage( next 512K MaxExtents 2147483646 )", 2226},
      {"alter tablespace users add datafile '/u02/oradata/SIMDB/users03.dbf' size 1.5M", 922},
      {"alter tablespace users add datafile '/u02/oradata/SIMDB/users03.dbf' size 2M autoextend on next 0.5M", 922},
      {"create table scott.half (n number) storage (initial 10.5K)", 922},
      {"alter table scott.emp allocate extent (size 1.5K)", 922},
  };
  for (auto& c : cases) EXPECT_EQ(demo.error(c.sql), c.code) << c.sql;
  EXPECT_EQ(demo.one("select next_extent || ' ' || max_extents from dba_rollback_segs where segment_name = 'RBS01'"),
            "524288 121");
  EXPECT_EQ(demo.one("select count(*) from dba_data_files where file_name like '%users03%'"), "0");
}

TEST(Grouping, GroupsComeInAscendingKeyOrderWithNullsLast) {
  Demo demo(false);
  // The space window has no ORDER BY: owners and types come sorted, as from the server's sort.
  Rows space = demo.rows("select   OWNER \"Owner\", SEGMENT_TYPE \"Type\", sum(BYTES/1024) \"Space Used KB\" from     "
                         "dba_segments where    OWNER not in ('SYS', 'SYSTEM') group by OWNER, SEGMENT_TYPE");
  ASSERT_GT(space.size(), 3u);
  EXPECT_TRUE(std::is_sorted(space.begin(), space.end()));
  Rows comm = demo.rows("select comm, count(*) from scott.emp group by comm");
  ASSERT_GT(comm.size(), 2u);
  EXPECT_EQ(comm.back()[0], "");  // the null group sorts last
  EXPECT_EQ(comm.front()[0], "0");
}

TEST(Tablespaces, ATemporaryTablespaceHoldsNoPermanentSegments) {
  Demo demo(false);
  struct Case { const char* sql; int code; };
  const Case cases[] = {
      {"create table scott.in_temp (n number) tablespace temp", 2195},
      {"create index scott.emp_job_tmp on scott.emp (job) tablespace temp", 2195},
      {"create rollback segment rbs_tmp tablespace temp", 2195},
      {"alter tablespace users temporary", 1662},
      {"alter tablespace rbs temporary", 1662},
      {"create tablespace scratch datafile '/u02/oradata/SIMDB/scratch01.dbf' size 1M", 0},
      {"alter tablespace scratch temporary", 0},
      {"create table scott.in_scratch (n number) tablespace scratch", 2195},
      {"alter tablespace scratch permanent", 0},
      {"create table scott.in_scratch (n number) tablespace scratch", 0},
  };
  for (auto& c : cases) EXPECT_EQ(demo.error(c.sql), c.code) << c.sql;
  EXPECT_EQ(demo.one("select contents from dba_tablespaces where tablespace_name = 'USERS'"), "PERMANENT");
}

// The create-tablespace dialog's statement with what the user typed pasted in.
std::string createTablespaceSql(const std::string& name, const std::string& file, const std::string& size) {
  return " create tablespace \n" + name + "\n datafile '" + file + "'\n size " + size +
         "M \nDEFAULT STORAGE(\n       INITIAL 10K\n          NEXT 10K\n    MINEXTENTS 2\n    MAXEXTENTS 121\n"
         "   PCTINCREASE 50     )\n";
}

TEST(Tablespaces, CreateRefusesWhatTheServerCannotMake) {
  for (bool oracle7 : {false, true}) {
    SCOPED_TRACE(oracle7 ? "Oracle 7" : "Oracle 8");
    Demo demo(oracle7);
    struct Case { std::string name, file, size; int code; };
    const Case cases[] = {
        {"USERS", "/u02/oradata/SIMDB/new01.dbf", "5", 1543},
        {"NEW_TS", "/u02/oradata/SIMDB/system01.dbf", "5", 1537},
        {"NEW_TS", "", "5", 2236},
        {"NEW_TS", "/u02/oradata/SIMDB/new01.dbf", "", 922},
        {"NEW_TS", "/no/such/folder/new01.dbf", "5", 1119},
    };
    for (auto& c : cases)
      EXPECT_EQ(demo.error(createTablespaceSql(c.name, c.file, c.size)), c.code) << c.name << " " << c.file;
    EXPECT_EQ(demo.one("select count(*) from dba_tablespaces where tablespace_name = 'NEW_TS'"), "0");
    try {
      demo.rows(createTablespaceSql("NEW_TS", "/no/such/folder/new01.dbf", "5"));
      ADD_FAILURE() << "a file in a missing folder was created";
    } catch (const osim::OraError& e) {
      // The operating system's reason follows on its own lines (an OSD error on 8 only).
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("ORA-01119: error in creating database file '/no/such/folder/new01.dbf'\n", 0), 0u);
      EXPECT_EQ(text.find("ORA-27040") != std::string::npos, !oracle7) << text;
      // In the words of the server's own system, as its banner names it.
      EXPECT_NE(text.find("\nLinux Error: 2: No such file or directory"), std::string::npos) << text;
    }
    // Folders the database already uses, their parents, /tmp and the server's own folder work.
    for (const char* file : {"/u02/oradata/SIMDB/new01.dbf", "/u05/oradata/SIMDB/new02.dbf", "/tmp/new03.dbf", "new04.dbf"})
      EXPECT_EQ(demo.error(std::string("alter tablespace users add datafile '") + file + "' size 1M"), 0) << file;
  }
}

TEST(RollbackSegments, StatisticsKeepWhatTransactionsDidAndBigUndoExtendsTheSegment) {
  Demo demo(false);
  const std::string stats = "select writes, gets, extents, rssize, extends, hwmsize from v$rollstat where usn = ";
  demo.rows("update oms.order_items set quantity = quantity");
  const std::string usn = demo.one("select xidusn from v$transaction");
  ASSERT_NE(usn, "<no row>");
  Rows before = demo.rows(stats + usn);
  // Five times over: more undo than any demo rollback segment holds.
  for (int i = 0; i < 4; ++i) demo.rows("update oms.order_items set quantity = quantity");
  Rows during = demo.rows(stats + usn);
  demo.session().commit();
  Rows after = demo.rows(stats + usn);
  auto n = [](const Rows& r, int col) { return std::stoll(r.at(0).at(col)); };
  EXPECT_GT(n(during, 0), n(before, 0));
  // Cumulative figures do not fall back when the transaction ends.
  EXPECT_GE(n(after, 0), n(during, 0));
  EXPECT_GE(n(after, 1), n(during, 1));
  EXPECT_GT(n(after, 2), n(before, 2));
  EXPECT_GT(n(after, 4), n(before, 4));
  EXPECT_GE(n(after, 5), n(after, 3));
  EXPECT_EQ(demo.one("select count(*) from dba_extents where segment_type = 'ROLLBACK' and segment_name = "
                     "(select name from v$rollname where usn = " + usn + ")"), after[0][2]);
}

TEST(Tablespaces, DefaultStorageFollowsTheBlockSize) {
  Demo demo(false);
  ASSERT_EQ(demo.one("select value from v$parameter where name = 'db_block_size'"), "8192");
  const std::string defaults = "select initial_extent || ' ' || next_extent || ' ' || min_extents || ' ' || "
                               "max_extents || ' ' || pct_increase from dba_tablespaces where tablespace_name = ";
  // Five blocks, and the extents an 8K segment header holds.
  EXPECT_EQ(demo.one(defaults + "'SYSTEM'"), "40960 40960 1 505 50");
  demo.rows("create tablespace plain datafile '/u02/oradata/SIMDB/plain01.dbf' size 1M");
  EXPECT_EQ(demo.one(defaults + "'PLAIN'"), "40960 40960 1 505 50");
  // The dialog's clause, rounded up to whole blocks.
  demo.rows(createTablespaceSql("DIALOG", "/u02/oradata/SIMDB/dialog01.dbf", "1"));
  EXPECT_EQ(demo.one(defaults + "'DIALOG'"), "16384 16384 2 121 50");
  demo.rows("create table scott.in_plain (n number) tablespace plain");
  EXPECT_EQ(demo.one("select extents || ' ' || max_extents from dba_segments where segment_name = 'IN_PLAIN'"),
            "1 505");
}

TEST(RollbackSegments, StorageRefusalsAndShrinkingBackToOptimal) {
  Demo demo(false);
  struct Case { const char* sql; int code; };
  const Case cases[] = {
      {"alter rollback segment RBS01 storage( next 128K pctincrease 10 )", 2192},
      // Two extents of 128K: an optimal below 256K cannot be kept.
      {"alter rollback segment RBS01 storage( next 128K optimal 100K MaxExtents 121 )", 1593},
      {"create rollback segment rbs_small tablespace rbs storage (initial 64K next 64K optimal 64K)", 1593},
      {"alter rollback segment RBS01 storage( next 128K optimal 256K MaxExtents 121 )", 0},
  };
  for (auto& c : cases) EXPECT_EQ(demo.error(c.sql), c.code) << c.sql;
  EXPECT_EQ(demo.one("select optsize from v$rollstat where usn = 1"), "262144");

  // Only RBS01 left online for new transactions: a big one grows it, and it shrinks back after.
  for (const char* r : {"RBS02", "RBS03", "RBS04", "RBS06"})
    demo.rows(std::string("alter rollback segment ") + r + " offline");
  for (int i = 0; i < 3; ++i) demo.rows("update oms.order_items set quantity = quantity");
  ASSERT_EQ(demo.one("select xidusn from v$transaction"), "1");
  demo.session().commit();
  EXPECT_EQ(demo.one("select extents || ' ' || rssize || ' ' || sign(extends) || ' ' || shrinks from v$rollstat "
                     "where usn = 1"),
            "2 262144 1 1");
  EXPECT_GT(std::stoll(demo.one("select hwmsize from v$rollstat where usn = 1")), 262144);
  EXPECT_EQ(demo.one("select count(*) from dba_extents where segment_name = 'RBS01'"), "2");
}

TEST(Segments, UndoForAnOfflineTablespaceWaitsInADeferredRollbackSegment) {
  Demo demo(false);
  demo.rows("create tablespace branch datafile '/u02/oradata/SIMDB/branch01.dbf' size 1M");
  demo.rows("create table scott.branch_orders (n number) tablespace branch");
  Demo::Session scott = demo.logon("SCOTT", "TIGER");
  scott->prepare("insert into branch_orders values (1)")->execute();
  demo.rows("alter tablespace branch offline normal");
  scott->rollback();
  const std::string deferred = "select owner || ' ' || tablespace_name || ' ' || extents from dba_segments "
                               "where segment_type = 'DEFERRED ROLLBACK'";
  EXPECT_EQ(demo.rows(deferred), (Rows{{"SYS SYSTEM 1"}}));
  // The extents window cuts the type to ten characters.
  bool listed = false;
  for (auto& r : demo.rows(kSegmentSql, {{"MAX_EXTENTS", osim::Value::real(0)}})) listed = listed || r[2] == "DEFERRED R";
  EXPECT_TRUE(listed);
  // Back online, the undo is applied and the segment goes.
  demo.rows("alter tablespace branch online");
  EXPECT_EQ(demo.rows(deferred), Rows{});
  EXPECT_EQ(demo.one("select count(*) from scott.branch_orders"), "0");
}

TEST(RollbackSegments, SetTransactionChoosesTheSegment) {
  Demo demo(false);
  EXPECT_EQ(demo.error("set transaction use rollback segment RBS05"), 1598);  // offline
  EXPECT_EQ(demo.error("set transaction use rollback segment NO_SUCH_RBS"), 1534);
  demo.rows("set transaction use rollback segment RBS03");
  demo.rows("update scott.emp set sal = sal");
  EXPECT_EQ(demo.one("select b.name || ' ' || a.xacts from v$rollstat a, v$rollname b, v$transaction t "
                     "where a.usn = b.usn and t.xidusn = a.usn"),
            "RBS03 1");
  EXPECT_EQ(demo.error("set transaction use rollback segment RBS01"), 1453);  // not the first statement
  demo.session().rollback();
}

}  // namespace

namespace {

// The demo instance on both versions: every online rollback segment has served transactions,
// and its checkpoint and logs tell one story.
TEST(DemoInstance, FiguresLookLikeARunningInstance) {
  for (bool oracle7 : {false, true}) {
    Demo demo(oracle7);
    const char* cases[][2] = {
        {"select count(*) from v$rollstat where status = 'ONLINE' and (gets = 0 or writes = 0)", "0"},
        {"select count(*) from v$rollname n, dba_rollback_segs r where r.segment_name = n.name and "
         "r.status = 'ONLINE'", ""},
        {"select count(*) from v$database d, v$log l where l.status in ('ACTIVE', 'CURRENT') and "
         "l.first_change# < d.checkpoint_change#", "0"},
        {"select count(*) from v$database d, v$log l where l.status = 'INACTIVE' and "
         "l.first_change# >= d.checkpoint_change#", "0"},
        {"select count(*) from v$sysstat where name = 'redo synch time' and value > 0", "1"},
    };
    // Every online segment is in V$ROLLSTAT.
    EXPECT_EQ(demo.one(cases[1][0]), demo.one("select count(*) from v$rollstat")) << oracle7;
    for (const auto& c : cases) {
      if (*c[1]) {
        EXPECT_EQ(demo.one(c[0]), c[1]) << c[0] << (oracle7 ? " (7)" : " (8)");
      }
    }
  }
}

}  // namespace
