// The built liboraclesim.so, loaded with dlopen exactly as the program loads a client library,
// against fresh copies of the seeded demo database.
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ClientHelpers.h"

using namespace ocitest;

namespace {

TEST_F(ClientTest, OnlyTheEntryPointsAreExported) {
  // Api::load already resolved every OCI function; the engine inside stays hidden.
  EXPECT_EQ(dlsym(oci.lib, "_ZN4osim8openFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);
}

TEST_F(ClientTest, LogonByAliasOrDefaultAndItsFailures) {
  struct Case { const char* user; const char* password; const char* alias; sword status; int code; } cases[] = {
      {"SCOTT", "TIGER", "", OCI_SUCCESS, 0},
      {"scott", "tiger", "simdb", OCI_SUCCESS, 0},
      {"SCOTT", "TIGER", "SIMDB.WORLD", OCI_SUCCESS, 0},
      {"SCOTT", "LION", "SIMDB", OCI_ERROR, 1017},
      {"NOBODY", "X", "SIMDB", OCI_ERROR, 1017},
      {"SCOTT", "TIGER", "NOSUCHDB", OCI_ERROR, 12154},
      {"TEMPCON", "TEMPCON", "", OCI_SUCCESS_WITH_INFO, 28002},
      {"NEWHIRE", "WELCOME", "", OCI_ERROR, 28001},
  };
  for (const Case& k : cases) {
    Conn c(oci);
    EXPECT_EQ(c.logon(k.user, k.password, k.alias), k.status) << k.user << "@" << k.alias;
    EXPECT_EQ(c.error().code, k.code) << k.user << "@" << k.alias << ": " << c.error().text;
    if (k.code == 1017) {
      EXPECT_EQ(c.error().text, "ORA-01017: invalid username/password; logon denied");
    }
    if (k.code == 12154) {
      EXPECT_EQ(c.error().text, "ORA-12154: TNS:could not resolve service name");
    }
    if (k.status != OCI_ERROR) {
      std::string u = k.user;
      for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(scalar(c, "select user from dual"), u);
    }
  }
}

TEST_F(ClientTest, ABrokenOrMissingDatabaseFileIsNotAvailable) {
  const std::string broken = db->addDatabase("BROKEN");
  std::ofstream(broken, std::ios::trunc) << "this is not a database\n";
  const std::string gone = db->addDatabase("GONE");
  std::filesystem::remove(gone);
  // A FIFO in the database's place would block the first read for good.
  const std::string fifo = db->addDatabase("FIFO");
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* alias : {"BROKEN", "GONE", "FIFO"}) {
    Conn c(oci);
    EXPECT_EQ(c.logon("SCOTT", "TIGER", alias), OCI_ERROR) << alias;
    EXPECT_EQ(c.error().code, 1034) << alias << ": " << c.error().text;
  }
}

// A database file damaged inside fails with an Oracle message that names the file, whether the
// damage shows at logon or in a query, never with SQLite's words.
TEST_F(ClientTest, ADamagedDatabaseFileFailsWithAMessageNamingIt) {
  const std::string damaged = db->addDatabase("DAMAGED");
  {
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    std::string junk(1500, '\x5a');
    for (std::streamoff at = 3 * 4096; at + 1500 < size; at += 5 * 4096) {
      f.seekp(at);
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
  }
  Conn c(oci);
  std::string text;
  if (c.logon("SCOTT", "TIGER", "DAMAGED") == OCI_ERROR) {
    text = c.error().text;
  } else {
    for (const char* sql : {"select count(*) from emp", "select count(*) from all_objects",
                            "select count(*) from all_tab_columns", "select count(*) from dba_segments"}) {
      int failed = 0;
      query(c, sql, &failed);
      if (failed) {
        text = c.error().text;
        break;
      }
    }
  }
  EXPECT_EQ(text.rfind("ORA-01578: ORACLE data block corrupted", 0), 0u) << text;
  EXPECT_NE(text.find("ORA-01110: data file 1: '" + damaged + "'"), std::string::npos) << text;
  EXPECT_EQ(text.find("malformed"), std::string::npos) << text;
}

TEST_F(ClientTest, ExpiredPasswordIsChangedAtLogon) {
  Conn c(oci);
  ASSERT_EQ(c.logon("NEWHIRE", "WELCOME"), OCI_ERROR);
  ASSERT_EQ(c.error().code, 28001);
  const char* u = "NEWHIRE";
  const char* o = "WELCOME";
  const char* n = "FRESH1";
  ASSERT_EQ(oci.OCIPasswordChange(c.svc, c.err, reinterpret_cast<const OraText*>(u), 7,
                                  reinterpret_cast<const OraText*>(o), 7, reinterpret_cast<const OraText*>(n), 6,
                                  OCI_AUTH),
            OCI_SUCCESS)
      << c.error().text;
  EXPECT_EQ(scalar(c, "select user from dual"), "NEWHIRE");
  Conn again(oci);
  EXPECT_EQ(again.logon("NEWHIRE", "FRESH1"), OCI_SUCCESS) << again.error().text;
  // On a live session the default mode changes the password of the session's user.
  const char* next = "FRESH2";
  ASSERT_EQ(oci.OCIPasswordChange(again.svc, again.err, reinterpret_cast<const OraText*>(u), 7,
                                  reinterpret_cast<const OraText*>(n), 6, reinterpret_cast<const OraText*>(next), 6,
                                  OCI_DEFAULT),
            OCI_SUCCESS)
      << again.error().text;
  Conn third(oci);
  EXPECT_EQ(third.logon("NEWHIRE", "FRESH2"), OCI_SUCCESS) << third.error().text;
  Conn old(oci);
  EXPECT_EQ(old.logon("NEWHIRE", "WELCOME"), OCI_ERROR);
  EXPECT_EQ(old.error().code, 1017);
}

// Empty user name and password: external credentials, the OPS$ account of the OS user (the
// seed has one for "oracle", the name taken when USER is not set, and one for the user who made
// the database).
TEST_F(ClientTest, ExternalCredentialsLogOnTheOsUsersAccount) {
  const char* u = std::getenv("USER");
  if (!u || !*u) u = "oracle";
  std::string want = "OPS$";
  for (const char* p = u; *p; ++p) want += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  Conn c(oci);
  ASSERT_EQ(c.logon("", ""), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(scalar(c, "select user from dual"), want);
}

TEST_F(ClientTest, ConnectModesNeedThePrivilege) {
  Conn sys(oci);
  EXPECT_EQ(sys.logon("SYS", "CHANGE_ON_INSTALL", "", OCI_SYSDBA), OCI_SUCCESS) << sys.error().text;
  Conn scott(oci);
  EXPECT_EQ(scott.logon("SCOTT", "TIGER", "", OCI_SYSDBA), OCI_ERROR);
  EXPECT_EQ(scott.error().code, 1031);
}

TEST_F(ClientTest, ServerVersionNamesTheRelease) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  OraText buf[501];
  ASSERT_EQ(oci.OCIServerVersion(c.svc, c.err, buf, sizeof buf, OCI_HTYPE_SVCCTX), OCI_SUCCESS);
  std::string banner = reinterpret_cast<char*>(buf);
  EXPECT_EQ(banner.rfind("Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production", 0), 0u) << banner;
  qmtest::SimDb seven(true);
  Conn c7(oci);
  ASSERT_EQ(c7.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c7.error().text;
  ASSERT_EQ(oci.OCIServerVersion(c7.srv, c7.err, buf, sizeof buf, OCI_HTYPE_SERVER), OCI_SUCCESS);
  banner = reinterpret_cast<char*>(buf);
  EXPECT_EQ(banner.rfind("Oracle7 Server Release 7.3.4.0.0 - Production", 0), 0u) << banner;
}

TEST_F(ClientTest, DescribeGivesNamesTypesSizesPrecisionAndScale) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  OCIStmt* st = c.prepare("select empno, ename, hiredate, sal, rowid, 'X', count(*) from emp group by empno, ename, "
                 "hiredate, sal, rowid");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY), OCI_SUCCESS)
      << c.error().text;
  struct Want { const char* name; ub2 type; ub2 size; sb2 precision; sb1 scale; } want[] = {
      {"EMPNO", SQLT_NUM, 22, 4, 0},   {"ENAME", SQLT_CHR, 10, 0, 0}, {"HIREDATE", SQLT_DAT, 7, 0, 0},
      {"SAL", SQLT_NUM, 22, 7, 2},     {"ROWID", SQLT_RDD, 0, 0, 0},  {"'X'", SQLT_AFC, 1, 0, 0},
      {"COUNT(*)", SQLT_NUM, 22, 0, 0},
  };
  ASSERT_EQ(c.attrUb4(st, OCI_ATTR_PARAM_COUNT), 7u);
  for (ub4 i = 1; i <= 7; ++i) {
    const Want& w = want[i - 1];
    void* p = nullptr;
    ASSERT_EQ(oci.OCIParamGet(st, OCI_HTYPE_STMT, c.err, &p, i), OCI_SUCCESS);
    OraText* name = nullptr;
    ub4 len = 0;
    ub2 type = 0, size = 0;
    sb2 precision = -1;
    sb1 scale = -1;
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &len, OCI_ATTR_NAME, c.err);
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, c.err);
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, c.err);
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, c.err);
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, c.err);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), len), w.name);
    EXPECT_EQ(type, w.type) << w.name;
    if (w.type != SQLT_RDD) {
      EXPECT_EQ(size, w.size) << w.name;
    }
    EXPECT_EQ(precision, w.precision) << w.name;
    if (w.type == SQLT_NUM && w.precision) {
      EXPECT_EQ(scale, w.scale) << w.name;
    }
  }
  // Describe-only fetched nothing: the statement has no rows to give.
  EXPECT_NE(oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

// 25 rows per fetch call: exactly 25 rows need a second, empty fetch; 24 do not.
TEST_F(ClientTest, BatchesOfTwentyFive) {
  Conn c(oci);
  ASSERT_EQ(c.logon("OMS", "OMS"), OCI_SUCCESS);
  for (int total : {25, 24, 120}) {
    OCIStmt* st = c.prepare("select customer_id, name, created from customers where customer_id <= :last "
                            "order by customer_id");
    int32_t last = 1000 + total;
    ASSERT_EQ(oci.OCIBindByName(st, nullptr, c.err, reinterpret_cast<const OraText*>(":LAST"), 5, &last, 4,
                                SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, 0), OCI_SUCCESS);
    ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << c.error().text;
    int32_t ids[25];
    char names[25][61];
    unsigned char created[25][7];
    sb2 ind[3][25];
    ub2 len[25];
    oci.OCIDefineByPos(st, nullptr, c.err, 1, ids, 4, SQLT_INT, ind[0], nullptr, nullptr, 0);
    oci.OCIDefineByPos(st, nullptr, c.err, 2, names, 61, SQLT_STR, ind[1], len, nullptr, 0);
    oci.OCIDefineByPos(st, nullptr, c.err, 3, created, 7, SQLT_DAT, ind[2], nullptr, nullptr, 0);
    std::vector<ub4> batches;
    int expectId = 1001;
    for (;;) {
      sword rc = oci.OCIStmtFetch(st, c.err, 25, OCI_FETCH_NEXT, OCI_DEFAULT);
      ASSERT_TRUE(rc == OCI_SUCCESS || rc == OCI_NO_DATA) << c.error().text;
      ub4 n = c.attrUb4(st, OCI_ATTR_ROWS_FETCHED);
      batches.push_back(n);
      for (ub4 r = 0; r < n; ++r) {
        EXPECT_EQ(ids[r], expectId++);
        EXPECT_EQ(len[r], std::strlen(names[r]));
        EXPECT_GE(created[r][0], 119);  // century byte of a 20th or 21st century date
      }
      if (rc == OCI_NO_DATA) break;
    }
    std::vector<ub4> want = total == 25 ? std::vector<ub4>{25, 0}
                          : total == 24 ? std::vector<ub4>{24} : std::vector<ub4>{25, 25, 25, 25, 20};
    EXPECT_EQ(batches, want) << total;
    EXPECT_EQ(c.attrUb4(st, OCI_ATTR_ROW_COUNT), static_cast<ub4>(total));
    oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  }
}

TEST_F(ClientTest, BindsOfEachTypeGoInAndComeBack) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(c.run("create table bindtest (s varchar2(20), c varchar2(20), i number(10), big number(18), "
                  "f number, g number, d date, l long, n number)"),
            OCI_SUCCESS) << c.error().text;
  OCIStmt* st = c.prepare("insert into bindtest values (:s, :c, :i, :big, :f, :g, :d, :l, :n)");
  char s[21] = "O'Hara";
  char chr[4] = {'a', 'b', ' ', ' '};
  ub2 chrLen = 4;
  int32_t i = -42;
  int64_t big = 123456789012345LL;
  double f = 1250.75;
  float g = 0.5f;
  unsigned char d[7] = {119, 181, 11, 17, 14, 31, 60};  // 17-NOV-1981 13:30:59
  std::string longText(5000, 'x');
  sb2 nullInd = -1;
  int32_t unused = 7;
  auto bind = [&](const char* name, void* v, sb4 size, ub2 dty, sb2* ind = nullptr, ub2* alen = nullptr) {
    ASSERT_EQ(oci.OCIBindByName(st, nullptr, c.err, reinterpret_cast<const OraText*>(name),
                                static_cast<sb4>(std::strlen(name)), v, size, dty, ind, alen, nullptr, 0, nullptr, 0),
              OCI_SUCCESS) << name;
  };
  bind(":s", s, sizeof s, SQLT_STR);
  bind(":c", chr, 4, SQLT_CHR, nullptr, &chrLen);
  bind(":i", &i, 4, SQLT_INT);
  bind(":BIG", &big, 8, SQLT_INT);
  bind(":f", &f, 8, SQLT_FLT);
  bind(":g", &g, 4, SQLT_FLT);
  bind(":d", d, 7, SQLT_DAT);
  bind(":l", longText.data(), static_cast<sb4>(longText.size()), SQLT_LNG);
  bind(":n", &unused, 4, SQLT_INT, &nullInd);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << c.error().text;
  EXPECT_EQ(c.attrUb4(st, OCI_ATTR_ROW_COUNT), 1u);
  EXPECT_EQ(c.attrUb2(st, OCI_ATTR_SQLFNCODE), 3);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);

  Rows r = query(c, "select s, c, i, big, f, g, to_char(d, 'YYYY-MM-DD HH24:MI:SS'), n from bindtest");
  ASSERT_EQ(r.size(), 1u);
  std::vector<std::string> want = {"O'Hara", "ab", "-42", "123456789012345", "1250.75", ".5",
                                   "1981-11-17 13:30:59", "<null>"};
  EXPECT_EQ(r[0], want);
  // The LONG value comes back whole into a LONG define, with its length.
  st = c.prepare("select l from bindtest");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  std::string longBack(6000, '\0');
  ub2 longLen = 0;
  oci.OCIDefineByPos(st, nullptr, c.err, 1, longBack.data(), 6000, SQLT_LNG, nullptr, &longLen, nullptr, 0);
  EXPECT_EQ(oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(longLen, 5000);
  EXPECT_EQ(longBack.substr(0, longLen), longText);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);

  // Out-binds of a PL/SQL block: values, lengths and the NULL indicator come back.
  st = c.prepare("begin :o := upper(:s) || '!'; :x := :x * 2; :d := :d + 1; :z := null; end;");
  char out[32] = "";
  sb2 outInd = -1, zInd = 0;
  ub2 outLen = 0;
  double x = 21;
  int32_t z = 5;
  bind(":o", out, sizeof out, SQLT_STR, &outInd, &outLen);
  bind(":s", s, sizeof s, SQLT_STR);
  bind(":x", &x, 8, SQLT_FLT);
  bind(":d", d, 7, SQLT_DAT);
  bind(":z", &z, 4, SQLT_INT, &zInd);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << c.error().text;
  EXPECT_STREQ(out, "O'HARA!");
  EXPECT_EQ(outInd, 0);
  EXPECT_EQ(outLen, 7);
  EXPECT_DOUBLE_EQ(x, 42);
  EXPECT_EQ(d[3], 18);  // the next day, same time
  EXPECT_EQ(d[4], 14);
  EXPECT_EQ(zInd, -1);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);

  // A bound name the statement lacks, and a placeholder left unbound.
  st = c.prepare("select ename from emp where empno = :a");
  int32_t a = 7839, b = 1;
  bind(":a", &a, 4, SQLT_INT);
  bind(":b", &b, 4, SQLT_INT);
  EXPECT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.error().code, 1036);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  st = c.prepare("select ename from emp where empno = :a");
  EXPECT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.error().code, 1008);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(ClientTest, StatementTypeAndFunctionCodes) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  struct Case { const char* sql; ub2 type; ub2 fncode; ub4 rows; } cases[] = {
      {"update emp set sal = sal where deptno = 10", OCI_STMT_UPDATE, 5, 3},
      {"delete from bonus", OCI_STMT_DELETE, 9, 0},
      {"insert into bonus select ename, job, sal, comm from emp where job = 'ANALYST'", OCI_STMT_INSERT, 3, 2},
  };
  for (const Case& k : cases) {
    OCIStmt* st = c.prepare(k.sql);
    EXPECT_EQ(c.attrUb2(st, OCI_ATTR_STMT_TYPE), k.type) << k.sql;
    ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << k.sql << ": " << c.error().text;
    EXPECT_EQ(c.attrUb2(st, OCI_ATTR_SQLFNCODE), k.fncode) << k.sql;
    EXPECT_EQ(c.attrUb4(st, OCI_ATTR_ROW_COUNT), k.rows) << k.sql;
    oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  }
}

TEST_F(ClientTest, ParseErrorOffsetPointsIntoTheText) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  // The unknown table stands on line 3, column 5.
  const std::string sql = "SELECT *\nFROM\n    NOSUCH";
  OCIStmt* st = c.prepare(sql);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.error().code, 942);
  ub2 offset = c.attrUb2(st, OCI_ATTR_PARSE_ERROR_OFFSET);
  EXPECT_EQ(offset, sql.find("NOSUCH"));
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  // The one blank the client sends for an empty text is an invalid statement.
  st = c.prepare(" ");
  EXPECT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.error().code, 900) << c.error().text;
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  // A run-time error is no parse error: offset 0.
  st = c.prepare("select 1/0 from dual");
  EXPECT_NE(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(c.error().code, 1476);
  EXPECT_EQ(c.attrUb2(st, OCI_ATTR_PARSE_ERROR_OFFSET), 0);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(ClientTest, CommitAndRollback) {
  Conn a(oci), b(oci);
  ASSERT_EQ(a.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(b.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(a.run("insert into bonus values ('KING', 'PRESIDENT', 5000, 100)"), OCI_SUCCESS) << a.error().text;
  EXPECT_EQ(scalar(a, "select count(*) from bonus"), "1");
  EXPECT_EQ(scalar(b, "select count(*) from bonus"), "0");  // not committed yet
  ASSERT_EQ(oci.OCITransRollback(a.svc, a.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(scalar(a, "select count(*) from bonus"), "0");
  ASSERT_EQ(a.run("insert into bonus values ('KING', 'PRESIDENT', 5000, 100)"), OCI_SUCCESS);
  ASSERT_EQ(oci.OCITransCommit(a.svc, a.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(scalar(b, "select count(*) from bonus"), "1");
  // Commit-on-success mode commits with the execute itself.
  OCIStmt* st = a.prepare("insert into bonus values ('SCOTT', 'ANALYST', 3000, 0)");
  ASSERT_EQ(oci.OCIStmtExecute(a.svc, st, a.err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  EXPECT_EQ(scalar(b, "select count(*) from bonus"), "2");
  // Ending the session commits; freeing it without an end rolls back.
  ASSERT_EQ(a.run("delete from bonus"), OCI_SUCCESS);
  ASSERT_EQ(oci.OCISessionEnd(a.svc, a.err, a.ses, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(scalar(b, "select count(*) from bonus"), "0");
  ASSERT_EQ(b.run("insert into bonus values ('FORD', 'ANALYST', 3000, 0)"), OCI_SUCCESS);
  {
    Conn gone(oci);
    ASSERT_EQ(gone.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    ASSERT_EQ(gone.run("insert into dept values (50, 'TEMP', 'NOWHERE')"), OCI_SUCCESS);
  }
  EXPECT_EQ(scalar(b, "select count(*) from dept"), "4");
}

TEST_F(ClientTest, BreakFromAnotherThreadCancelsTheCall) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  // With nothing running a break does nothing: the next call is not cancelled.
  ASSERT_EQ(oci.OCIBreak(c.svc, c.err), OCI_SUCCESS);
  EXPECT_EQ(scalar(c, "select 'x' from dual"), "x");
  OCIStmt* st = c.prepare("begin dbms_lock.sleep(30); end;");
  sword rc = OCI_SUCCESS;
  std::thread worker([&] { rc = oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT); });
  OCIError* err2 = nullptr;
  oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&err2), OCI_HTYPE_ERROR, 0, nullptr);
  // Break until the call has ended: the first break may come before the call started.
  auto start = std::chrono::steady_clock::now();
  std::atomic<bool> done{false};
  std::thread breaker([&] {
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      oci.OCIBreak(c.svc, err2);
    }
  });
  worker.join();
  done = true;
  breaker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(rc, OCI_ERROR);
  EXPECT_EQ(c.error().code, 1013);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  EXPECT_EQ(scalar(c, "select 'x' from dual"), "x");  // the session stays usable
}

TEST_F(ClientTest, ServerGoneThenNotConnected) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  oci.setFault("server-gone");
  int code = 0;
  query(c, "select 'x' from dual", &code);
  EXPECT_EQ(code, 3113);
  query(c, "select 'x' from dual", &code);
  EXPECT_EQ(code, 3114);
  ub4 status = 7;
  oci.OCIAttrGet(c.srv, OCI_HTYPE_SERVER, &status, nullptr, OCI_ATTR_SERVER_STATUS, c.err);
  EXPECT_EQ(status, static_cast<ub4>(OCI_SERVER_NOT_CONNECTED));
}

}  // namespace
