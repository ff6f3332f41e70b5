// The client-library layer over the engine double: handles, attributes, array fetch into user
// buffers, indicators and lengths, binds in and out, error records, logon outcomes, break.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <thread>

#define QM_OCI_PROTOTYPES
#include "FakeEngine.h"
#include "OciApi.h"

using ocitest::Api;
using ocitest::Conn;
using osim::Value;

namespace {

Api linkedApi() {
  Api a;
#define QM_API_DIRECT(name, params) a.name = &::name;
  QM_OCI_FUNCTIONS(QM_API_DIRECT)
#undef QM_API_DIRECT
  return a;
}

osim::ColumnDesc col(const char* name, osim::OraType t, int size, int precision = 0, int scale = 0) {
  osim::ColumnDesc c;
  c.name = name;
  c.type = t;
  c.size = size;
  c.precision = precision;
  c.scale = scale;
  return c;
}

class Layer : public ::testing::Test {
protected:
  void SetUp() override {
    fake::engine().reset();
    // The layer checks that the database file exists before it opens it.
    db = std::filesystem::temp_directory_path() / ("layer-" + std::to_string(::getpid()) + ".db");
    std::ofstream(db) << "";
    setenv("ORACLESIM_DB", db.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove(db); }
  std::filesystem::path db;
  Api oci = linkedApi();
};

// Rows 1..N of one NUMBER column.
void planNumbers(int n) {
  fake::Plan p;
  p.columns = {col("N", osim::OraType::Number, 22)};
  for (int i = 1; i <= n; ++i) p.rows.push_back({Value::integer(i)});
  fake::engine().plan = p;
}

TEST_F(Layer, WrongOrFreedHandlesAreRefused) {
  EXPECT_EQ(oci.OCIHandleAlloc(nullptr, nullptr, OCI_HTYPE_ERROR, 0, nullptr), OCI_INVALID_HANDLE);
  Conn c(oci);
  // An error handle where a server handle belongs, and a NULL service context.
  EXPECT_EQ(oci.OCIServerAttach(reinterpret_cast<OCIServer*>(c.err), c.err, nullptr, 0, 0), OCI_INVALID_HANDLE);
  EXPECT_EQ(oci.OCITransCommit(nullptr, c.err, 0), OCI_INVALID_HANDLE);
  EXPECT_EQ(oci.OCIHandleFree(c.srv, OCI_HTYPE_SVCCTX), OCI_INVALID_HANDLE);
  OCIStmt* st = c.prepare("select 1 from dual");
  ASSERT_EQ(oci.OCIHandleFree(st, OCI_HTYPE_STMT), OCI_SUCCESS);
  EXPECT_EQ(oci.OCIStmtPrepare(st, c.err, reinterpret_cast<const OraText*>("x"), 1, 1, 0), OCI_INVALID_HANDLE);
  // Freeing the environment frees its children: the error handle is gone with it.
  OCIError* err = c.err;
  oci.OCIHandleFree(c.env, OCI_HTYPE_ENV);
  c.env = nullptr;
  EXPECT_EQ(ocitest::lastError(oci, err).code, 0);
  sb4 code;
  OraText buf[64];
  EXPECT_EQ(oci.OCIErrorGet(err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR), OCI_INVALID_HANDLE);
}

TEST_F(Layer, TheTwoStepStartGivesAWorkingEnvironment) {
  ASSERT_EQ(oci.OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr), OCI_SUCCESS);
  OCIEnv* env = nullptr;
  ASSERT_EQ(oci.OCIEnvInit(&env, OCI_DEFAULT, 0, nullptr), OCI_SUCCESS);
  OCIError* err = nullptr;
  OCIServer* srv = nullptr;
  ASSERT_EQ(oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr), OCI_SUCCESS);
  ASSERT_EQ(oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&srv), OCI_HTYPE_SERVER, 0, nullptr), OCI_SUCCESS);
  EXPECT_EQ(oci.OCIServerAttach(srv, err, nullptr, 0, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(oci.OCIServerAttach(srv, err, nullptr, 0, OCI_DEFAULT), OCI_ERROR);  // attached already
  EXPECT_EQ(ocitest::lastError(oci, err).code, 24309);
  EXPECT_EQ(oci.OCIServerDetach(srv, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(oci.OCIHandleFree(env, OCI_HTYPE_ENV), OCI_SUCCESS);
}

TEST_F(Layer, LogonOutcomesAndPasswordChange) {
  {
    Conn c(oci);
    EXPECT_EQ(c.logon("scott", "wrong"), OCI_ERROR);
    EXPECT_EQ(c.error().code, 1017);
    EXPECT_EQ(c.error().text, "ORA-01017: invalid username/password; logon denied");
  }
  {
    Conn c(oci);
    EXPECT_EQ(c.logon("soon", "soonpw"), OCI_SUCCESS_WITH_INFO);
    EXPECT_EQ(c.error().code, 28002);
  }
  {
    Conn c(oci);
    EXPECT_EQ(c.logon("old", "oldpw"), OCI_ERROR);
    EXPECT_EQ(c.error().code, 28001);
    // The logon failed; OCI_AUTH changes the password and begins the session.
    ASSERT_EQ(oci.OCIPasswordChange(c.svc, c.err, reinterpret_cast<const OraText*>("OLD"), 3,
                                    reinterpret_cast<const OraText*>("oldpw"), 5,
                                    reinterpret_cast<const OraText*>("newpw"), 5, OCI_AUTH),
              OCI_SUCCESS);
    EXPECT_EQ(oci.OCITransCommit(c.svc, c.err, 0), OCI_SUCCESS);
    EXPECT_EQ(fake::engine().users["OLD"].password, "newpw");
  }
  {
    Conn c(oci);
    EXPECT_EQ(c.logon("scott", "tiger", "nosuchalias"), OCI_ERROR);
    EXPECT_EQ(c.error().code, 12154);
    ub4 status = 9;
    oci.OCIAttrGet(c.srv, OCI_HTYPE_SERVER, &status, nullptr, OCI_ATTR_SERVER_STATUS, c.err);
    EXPECT_EQ(status, static_cast<ub4>(OCI_SERVER_NOT_CONNECTED));
  }
  EXPECT_EQ(fake::engine().opened.back(), db.string());  // empty alias: $ORACLESIM_DB
  std::string missing = db.string() + ".gone";
  setenv("ORACLESIM_DB", missing.c_str(), 1);
  Conn c(oci);
  EXPECT_EQ(c.logon("scott", "tiger"), OCI_ERROR);
  EXPECT_EQ(c.error().code, 1034);
}

TEST_F(Layer, SessionEndCommitsAndFreeingTheSessionDoesNot) {
  {
    Conn c(oci);
    ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
    ASSERT_EQ(oci.OCISessionEnd(c.svc, c.err, c.ses, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(oci.OCITransCommit(c.svc, c.err, 0), OCI_ERROR);  // not logged on any more
    EXPECT_EQ(c.error().code, 1012);
  }
  EXPECT_EQ(fake::engine().ends, 1);
  {
    Conn c(oci);
    ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  }
  EXPECT_EQ(fake::engine().ends, 1);
}

// 25 rows a fetch into arrays of defines: a result of exactly 25 rows needs a second, empty
// fetch; 24 rows end in the first (OCI_NO_DATA with ROWS_FETCHED 24); fetching on after the
// end is out of sequence.
TEST_F(Layer, BatchesOfTwentyFiveAndTheEndOfData) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  for (int total : {25, 24, 60}) {
    planNumbers(total);
    OCIStmt* st = c.prepare("select n from t");
    ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    int32_t values[25];
    sb2 ind[25];
    OCIDefine* def = nullptr;
    ASSERT_EQ(oci.OCIDefineByPos(st, &def, c.err, 1, values, 4, SQLT_INT, ind, nullptr, nullptr, 0), OCI_SUCCESS);
    std::vector<ub4> batches;
    std::vector<int> seen;
    sword rc;
    do {
      rc = oci.OCIStmtFetch(st, c.err, 25, OCI_FETCH_NEXT, OCI_DEFAULT);
      ASSERT_TRUE(rc == OCI_SUCCESS || rc == OCI_NO_DATA) << rc;
      ub4 n = c.attrUb4(st, OCI_ATTR_ROWS_FETCHED);
      batches.push_back(n);
      for (ub4 i = 0; i < n; ++i) seen.push_back(values[i]);
    } while (rc == OCI_SUCCESS);
    std::vector<ub4> want = total == 25 ? std::vector<ub4>{25, 0}
                          : total == 24 ? std::vector<ub4>{24} : std::vector<ub4>{25, 25, 10};
    EXPECT_EQ(batches, want) << total;
    ASSERT_EQ(static_cast<int>(seen.size()), total);
    EXPECT_EQ(seen.back(), total);
    EXPECT_EQ(c.attrUb4(st, OCI_ATTR_ROW_COUNT), static_cast<ub4>(total));
    EXPECT_EQ(oci.OCIStmtFetch(st, c.err, 25, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(c.error().code, 1002);
    oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  }
}

TEST_F(Layer, NullsAndTruncationFollowTheIndicatorAndReturnCodeRules) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  fake::Plan p;
  p.columns = {col("ENAME", osim::OraType::Varchar2, 10)};
  p.rows = {{Value::text("KING")}, {Value::null()}, {Value::text("MARTINEZ")}};
  struct Case { bool withInd, withRcode; sword status; int code; ub4 fetched; } cases[] = {
      {true, true, OCI_SUCCESS_WITH_INFO, 24345, 3},  // truncation reported as info
      {true, false, OCI_ERROR, 1406, 3},              // truncation without return codes fails
      {false, true, OCI_ERROR, 1405, 2},              // NULL without an indicator fails
  };
  for (const Case& k : cases) {
    fake::engine().plan = p;
    OCIStmt* st = c.prepare("select ename from emp");
    ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    char names[5][6];
    sb2 ind[5] = {9, 9, 9, 9, 9};
    ub2 len[5] = {0};
    ub2 rcode[5] = {7, 7, 7, 7, 7};
    oci.OCIDefineByPos(st, nullptr, c.err, 1, names, 6, SQLT_STR, k.withInd ? ind : nullptr, len,
                       k.withRcode ? rcode : nullptr, 0);
    EXPECT_EQ(oci.OCIStmtFetch(st, c.err, 5, OCI_FETCH_NEXT, 0), k.status);
    EXPECT_EQ(c.error().code, k.code);
    EXPECT_EQ(c.attrUb4(st, OCI_ATTR_ROWS_FETCHED), k.fetched);
    EXPECT_STREQ(names[0], "KING");
    if (k.withInd) {
      EXPECT_EQ(ind[1], -1);
      EXPECT_STREQ(names[2], "MARTI");
      EXPECT_EQ(ind[2], 8);  // the original length
    }
    if (k.withRcode) { EXPECT_EQ(rcode[1], 1405); }
    oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  }
}

TEST_F(Layer, DescribeReportsOracleTypesWithTheirValueWidths) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  fake::Plan p;
  p.columns = {col("EMPNO", osim::OraType::Number, 22, 4, 0), col("ROWID", osim::OraType::Rowid, 10),
               col("COUNT(*)", osim::OraType::Number, 22, 0, -127)};
  p.rows = {{Value::integer(1), Value::text("AAAAB0AABAAAAEqAAA"), Value::integer(3)}};
  fake::engine().plan = p;
  OCIStmt* st = c.prepare("select empno, rowid, count(*) from emp");
  EXPECT_EQ(c.attrUb2(st, OCI_ATTR_STMT_TYPE), OCI_STMT_SELECT);  // known before execute
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY), OCI_SUCCESS);
  EXPECT_EQ(c.attrUb4(st, OCI_ATTR_PARAM_COUNT), 3u);
  struct Want { const char* name; ub2 type; sb2 precision; sb1 scale; } want[] = {
      {"EMPNO", SQLT_NUM, 4, 0}, {"ROWID", SQLT_RDD, 0, 0}, {"COUNT(*)", SQLT_NUM, 0, -127}};
  for (ub4 i = 1; i <= 3; ++i) {
    void* parm = nullptr;
    ASSERT_EQ(oci.OCIParamGet(st, OCI_HTYPE_STMT, c.err, &parm, i), OCI_SUCCESS);
    OraText* name = nullptr;
    ub4 nameLen = 0;
    oci.OCIAttrGet(parm, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, c.err);
    // Guard bytes around each value catch a write wider than the documented type.
    struct { ub2 v; ub2 guard; } type{0, 0xBEEF};
    struct { sb2 v; sb2 guard; } prec{0, 0x5A5A};
    struct { sb1 v; sb1 guard; } scale{0, 0x5A};
    oci.OCIAttrGet(parm, OCI_DTYPE_PARAM, &type.v, nullptr, OCI_ATTR_DATA_TYPE, c.err);
    oci.OCIAttrGet(parm, OCI_DTYPE_PARAM, &prec.v, nullptr, OCI_ATTR_PRECISION, c.err);
    oci.OCIAttrGet(parm, OCI_DTYPE_PARAM, &scale.v, nullptr, OCI_ATTR_SCALE, c.err);
    // The name belongs to the statement's describe: still readable once the descriptor is freed.
    ASSERT_EQ(oci.OCIDescriptorFree(parm, OCI_DTYPE_PARAM), OCI_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), nameLen), want[i - 1].name);
    EXPECT_EQ(type.v, want[i - 1].type);
    EXPECT_EQ(prec.v, want[i - 1].precision);
    EXPECT_EQ(scale.v, want[i - 1].scale);
    EXPECT_EQ(type.guard, 0xBEEF);
    EXPECT_EQ(prec.guard, 0x5A5A);
    EXPECT_EQ(scale.guard, 0x5A);
  }
  void* parm = nullptr;
  EXPECT_EQ(oci.OCIParamGet(st, OCI_HTYPE_STMT, c.err, &parm, 4), OCI_ERROR);
  // Descriptors of one execute go with the next one instead of piling up.
  ASSERT_EQ(oci.OCIParamGet(st, OCI_HTYPE_STMT, c.err, &parm, 1), OCI_SUCCESS);
  fake::engine().plan = p;
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY), OCI_SUCCESS);
  ub2 stale = 0;
  EXPECT_EQ(oci.OCIAttrGet(parm, OCI_DTYPE_PARAM, &stale, nullptr, OCI_ATTR_DATA_TYPE, c.err), OCI_INVALID_HANDLE);
  // A describe-only execute leaves nothing to fetch.
  EXPECT_EQ(oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, 0), OCI_ERROR);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(Layer, BindsGoInByNameOrPositionAndOutValuesComeBack) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  fake::Plan p;
  p.type = osim::StmtType::Begin;
  p.bindNames = {"ID", "N", "D"};
  p.sqlFunctionCode = 47;
  p.outputs["ID"] = Value::text("3.12.1234");
  p.outputs["N"] = Value::null();
  fake::engine().plan = p;
  OCIStmt* st = c.prepare("begin :id := f(:n, :d); end;");
  char id[32] = "";
  sb2 idInd = -1;
  ub2 idLen = 0;
  int32_t n = 41;
  sb2 nInd = 0;
  unsigned char d[7] = {119, 181, 11, 17, 1, 1, 1};
  ASSERT_EQ(oci.OCIBindByName(st, nullptr, c.err, reinterpret_cast<const OraText*>(":id"), 3, id, sizeof id,
                              SQLT_STR, &idInd, &idLen, nullptr, 0, nullptr, 0), OCI_SUCCESS);
  ASSERT_EQ(oci.OCIBindByName(st, nullptr, c.err, reinterpret_cast<const OraText*>("N"), 1, &n, 4, SQLT_INT,
                              &nInd, nullptr, nullptr, 0, nullptr, 0), OCI_SUCCESS);
  ASSERT_EQ(oci.OCIBindByPos(st, nullptr, c.err, 3, d, 7, SQLT_DAT, nullptr, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << c.error().text;
  EXPECT_EQ(fake::engine().lastBinds["N"].i, 41);
  EXPECT_TRUE(fake::engine().lastBinds["ID"].isNull());
  EXPECT_TRUE(fake::engine().lastBinds["D"].date == (osim::OraDate{1981, 11, 17, 0, 0, 0}));
  EXPECT_STREQ(id, "3.12.1234");
  EXPECT_EQ(idInd, 0);
  EXPECT_EQ(idLen, 9);
  EXPECT_EQ(nInd, -1);  // set to NULL by the block
  EXPECT_EQ(c.attrUb2(st, OCI_ATTR_SQLFNCODE), 47);
  // Re-executing an unchanged statement does not parse it again.
  int prepares = fake::engine().prepares;
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(fake::engine().prepares, prepares);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(Layer, ErrorRecordsAndTheParseOffset) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  fake::engine().plan.parseErrorCode = 942;
  fake::engine().plan.parseOffset = 14;
  OCIStmt* st = c.prepare("select * from nosuch");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.attrUb2(st, OCI_ATTR_PARSE_ERROR_OFFSET), 14);
  sb4 code = 0;
  OraText buf[64];
  ASSERT_EQ(oci.OCIErrorGet(c.err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR), OCI_SUCCESS);
  EXPECT_EQ(code, 942);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "ORA-00942: table or view does not exist");
  EXPECT_EQ(oci.OCIErrorGet(c.err, 2, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR), OCI_NO_DATA);
  OraText small[10];
  EXPECT_EQ(oci.OCIErrorGet(c.err, 1, nullptr, &code, small, sizeof small, OCI_HTYPE_ERROR), OCI_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(small), "ORA-00942");
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(Layer, BreakFromAnotherThreadEndsTheRunningCall) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  fake::engine().plan.type = osim::StmtType::Begin;
  fake::engine().plan.blockUntilBroken = true;
  OCIStmt* st = c.prepare("begin dbms_lock.sleep(60); end;");
  sword rc = 0;
  std::thread worker([&] { rc = oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT); });
  {
    std::unique_lock<std::mutex> g(fake::engine().lock);
    fake::engine().brokenCv.wait(g, [] { return fake::engine().executing; });
  }
  OCIError* err2 = nullptr;
  oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&err2), OCI_HTYPE_ERROR, 0, nullptr);
  EXPECT_EQ(oci.OCIBreak(c.svc, err2), OCI_SUCCESS);
  worker.join();
  EXPECT_EQ(rc, OCI_ERROR);
  EXPECT_EQ(c.error().code, 1013);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(Layer, ServerVersionGivesTheBannerLines) {
  Conn c(oci);
  ASSERT_EQ(c.logon("scott", "tiger"), OCI_SUCCESS);
  OraText buf[501];
  ASSERT_EQ(oci.OCIServerVersion(c.svc, c.err, buf, sizeof buf, OCI_HTYPE_SVCCTX), OCI_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(buf),
               "Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production\nPL/SQL Release 8.0.5.0.0 - Production");
  OraText tiny[8];
  ASSERT_EQ(oci.OCIServerVersion(c.srv, c.err, tiny, sizeof tiny, OCI_HTYPE_SERVER), OCI_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(tiny), "Oracle8");
}

}  // namespace
