// The storage, redo, instance monitor, parameter and job windows' statements on the seeded demo database, in both server versions.
#include "SimDb.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

struct WindowStatement {
  std::string owner, sql;
};

std::vector<WindowStatement> windowQueries() {
  // Windows of storage, rollback, redo, backup and file statistics.
  const std::vector<std::string> owners = {
      "TDmBrowser.QryTablespace", "TDmBrowser.QryDataFile", "TFrmIndexCreate.QryTablespace",
      "TFrmTransaction.", "TFrmBackupStatus.", "TFrmFileStatus.", "TFrmTableSpace.", "TFrmGridTs.",
      "TFrmSegment.", "TFrmRollBack.", "TFrmLog.", "TFrmSpaceUsed.", "TFrmPropDb.", "TFrmSysStat.",
      "TFrmSgaStat.", "TFrmMissHit", "TFrmSharedPool", "TFrmBlockBuffer.", "TFrmParametro.",
      "TFrmParameterU.", "TFrmJob.", "TFrmJobsRunning."};
  std::ifstream in(OSIM_STATEMENTS);
  std::vector<WindowStatement> out;
  std::string line;
  const std::regex ownerField("\"owner\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  const std::regex sqlField("\"sql\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  while (std::getline(in, line)) {
    if (line.find("\"kind\": \"query\"") == std::string::npos) continue;
    std::smatch o, m;
    if (!std::regex_search(line, o, ownerField) || !std::regex_search(line, m, sqlField)) continue;
    const std::string owner = o[1];
    bool mine = false;
    for (auto& p : owners) mine = mine || owner.rfind(p, 0) == 0;
    if (!mine) continue;
    std::string sql;
    const std::string raw = m[1];
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        char n = raw[++i];
        sql += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        sql += raw[i];
      }
    }
    out.push_back({owner, sql});
  }
  return out;
}

void runWindowQueries(bool oracle7) {
  qmtest::SimDb demo(oracle7);
  auto db = osim::openFile(demo.path());
  osim::LogonInfo info;
  info.user = "SYS";  // the buffer cache and parameter tables are SYS's
  info.password = "CHANGE_ON_INSTALL";
  info.program = "storagetest";
  auto s = db->logon(info);
  // An online rollback segment nobody has used yet, for the contention statement's ratio.
  s->prepare("create rollback segment rbs_new tablespace rbs storage (initial 64K next 64K)")->execute();
  s->prepare("alter rollback segment rbs_new online")->execute();
  // A transaction open in another session, for the transaction monitor.
  info.user = "SCOTT";
  info.password = "TIGER";
  auto other = db->logon(info);
  other->prepare("update emp set sal = sal where empno = 7839")->execute();

  const std::map<std::string, osim::Value> binds = {
      {"TABLESPACE_NAME", osim::Value::text("USERS")}, {"OWNER", osim::Value::text("SCOTT")},
      {"SEGMENT_TYPE", osim::Value::text("TABLE")}, {"SEGMENT_NAME", osim::Value::text("ORDERS_HIST")},
      {"MAX_EXTENTS", osim::Value::real(70.0)}, {"WHAT", osim::Value()}, {"JOB", osim::Value::integer(1)}};
  auto queries = windowQueries();
  ASSERT_GT(queries.size(), 20u);
  int ran = 0;
  for (auto& q : queries) {
    // The history text for the other version, and the one with its substitution still in it.
    if (q.owner.find("as stored") != std::string::npos || q.owner.find("other ServerVersion") != std::string::npos)
      continue;
    if (q.owner.find(oracle7 ? "ORACLE8" : "ORACLE7") != std::string::npos) continue;
    if (q.owner == (oracle7 ? "TFrmPropDb.QryStart8" : "TFrmPropDb.QryStart7")) continue;
    SCOPED_TRACE(q.owner);
    if (q.owner == "TFrmRollBack.QryContention") {
      // The online segment that nobody used yet: its ratio divides by zero.
      auto st = s->prepare(q.sql);
      try {
        st->execute();
        std::vector<osim::Value> row;
        while (st->fetch(row)) {}
        ADD_FAILURE() << "no segment without gets";
      } catch (const osim::OraError& e) {
        EXPECT_EQ(e.code, 1476);
      }
      continue;
    }
    try {
      auto st = s->prepare(q.sql);
      for (auto& n : st->bindNames()) st->bind(n, binds.at(n));
      st->execute();
      std::vector<osim::Value> row;
      size_t rows = 0;
      while (st->fetch(row)) ++rows;
      // No job is running between the queue's wakeups.
      if (q.owner.rfind("TFrmJobsRunning", 0) != 0) {
        EXPECT_GT(rows, 0u) << q.sql;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n  in: " << q.sql;
    }
    ++ran;
  }
  EXPECT_GT(ran, 20);
  other->rollback();
}

TEST(StorageWindows, StatementsRunOnTheDemoDatabase) { runWindowQueries(false); }
TEST(StorageWindows, StatementsRunOnTheOracle7DemoDatabase) { runWindowQueries(true); }

}  // namespace

namespace {

// The storage windows' commands as the program pastes them together, on the demo database.
TEST(StorageWindows, CommandsRunAsTheWindowsSendThem) {
  qmtest::SimDb demo(false);
  auto db = osim::openFile(demo.path());
  osim::LogonInfo info;
  info.user = "SYSTEM";
  info.password = "MANAGER";
  info.program = "storagetest";
  auto s = db->logon(info);
  auto scalar = [&](const std::string& sql) {
    auto st = s->prepare(sql);
    st->execute();
    std::vector<osim::Value> row;
    EXPECT_TRUE(st->fetch(row)) << sql;
    if (row.empty()) return std::string();
    const osim::Value& v = row[0];
    if (v.kind == osim::Value::Kind::Integer) return std::to_string(v.i);
    if (v.kind == osim::Value::Kind::Real) return std::to_string(static_cast<int64_t>(v.d));
    return v.s;
  };
  const std::vector<std::string> commands = {
      " create tablespace \nWIN_TS\n datafile '/u05/oradata/SIMDB/win01.dbf'\n size 2M \n autoextend on next 1M\n"
      "DEFAULT STORAGE(\n       INITIAL 10K\n          NEXT 10K\n    MINEXTENTS 2\n    MAXEXTENTS 121\n"
      "   PCTINCREASE 50     )\n\n temporary ",
      " create tablespace \nWIN_TS2\n datafile '/u05/oradata/SIMDB/win02.dbf'\n size 1M \nDEFAULT STORAGE(\n"
      "       INITIAL 10K\n          NEXT 10K\n    MINEXTENTS 2\n    MAXEXTENTS 121\n   PCTINCREASE 50     )\n",
      "ALTER TABLESPACE \n   WIN_TS2 \nADD DATAFILE \n   '/u05/oradata/SIMDB/win03.dbf' \nSIZE \n   1M \n"
      "AUTOEXTEND ON NEXT 1M",
      "ALTER TABLESPACE \n   WIN_TS2 \nOFFLINE NORMAL ",
      "ALTER TABLESPACE \n   WIN_TS2 \nONLINE ",
      "CREATE UNIQUE INDEX SCOTT.EMP_ENAME_UX\n ON SCOTT.EMP\n (\nENAME,\nJOB\n)\nSTORAGE \n"
      " ( INITIAL 100K NEXT 100K MINEXTENTS 2 MAXEXTENTS 121 PCTINCREASE 0)\n TABLESPACE INDX",
      "alter rollback segment RBS01 storage( next 512K optimal 4096K MaxExtents 121 )",
      "alter rollback segment RBS05 online ",
      "alter rollback segment RBS05 offline ",
      "ALTER USER SCOTT DEFAULT TABLESPACE WIN_TS2",
      "DROP TABLESPACE \n   WIN_TS \nINCLUDING CONTENTS ",
  };
  for (auto& c : commands) {
    try {
      s->prepare(c)->execute();
    } catch (const osim::OraError& e) {
      ADD_FAILURE() << e.what() << "\n  in: " << c;
    }
  }
  EXPECT_EQ(scalar("select count(*) from dba_tablespaces where tablespace_name = 'WIN_TS'"), "0");
  EXPECT_EQ(scalar("select contents || ' ' || status from dba_tablespaces where tablespace_name = 'WIN_TS2'"),
            "PERMANENT ONLINE");
  EXPECT_EQ(scalar("select count(*) from dba_data_files where tablespace_name = 'WIN_TS2'"), "2");
  EXPECT_EQ(scalar("select extents from dba_segments where segment_name = 'EMP_ENAME_UX'"), "2");
  EXPECT_EQ(scalar("select tablespace_name from dba_segments where segment_name = 'EMP_ENAME_UX'"), "INDX");
  EXPECT_EQ(scalar("select default_tablespace from dba_users where username = 'SCOTT'"), "WIN_TS2");
}

}  // namespace
