// NUMBER to Oracle's 38 significant digits, through the built client library: the text Oracle
// gives for expressions, the stored values read back, and binds and defines of the numeric types.
#include <cstring>

#include "ClientHelpers.h"

using namespace ocitest;

namespace {

std::string hex(const unsigned char* p, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", p[i]);
    out += b;
  }
  return out;
}

TEST_F(ClientTest, NumbersKeepOraclesThirtyEightDigits) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"1/3", ".3333333333333333333333333333333333333333"},
      {"2/3", ".6666666666666666666666666666666666666667"},
      {"10/3", "3.33333333333333333333333333333333333333"},
      {"1/3*3", ".9999999999999999999999999999999999999999"},
      {"0.1 + 0.2", ".3"},
      {"power(2, 64)", "18446744073709551616"},
      {"power(2, 100)", "1267650600228229401496703205376"},
      {"9223372036854775807 + 1", "9223372036854775808"},
      {"-9223372036854775807 - 10", "-9223372036854775817"},
      {"99999999999999999999999999999999999999 + 1", "100000000000000000000000000000000000000"},
      {"12345678901234567890 * 1000000", "12345678901234567890000000"},
      {"-(12345678901234567890123)", "-12345678901234567890123"},
      {"123456789012345678901234567890 / 10", "12345678901234567890123456789"},
      {"round(1/3, 5)", ".33333"},
      {"round(2/3, 38)", ".66666666666666666666666666666666666667"},
      {"trunc(2/3, 38)", ".66666666666666666666666666666666666666"},
      {"round(12345678901234567890.5)", "12345678901234567891"},
      {"trunc(-12345678901234567890.5)", "-12345678901234567890"},
      {"round(123456789012345678901, -5)", "123456789012345700000"},
      {"floor(-12345678901234567890.5)", "-12345678901234567891"},
      {"ceil(12345678901234567890.1)", "12345678901234567891"},
      {"abs(-99999999999999999999)", "99999999999999999999"},
      {"mod(100000000000000000000, 7)", "2"},
      {"mod(-11, 4)", "-3"},
      {"mod(10.5, 3)", "1.5"},
      {"to_char(123456789012345678901234567890)", "123456789012345678901234567890"},
      {"to_number('99999999999999999999999999999999999999')", "99999999999999999999999999999999999999"},
      {"to_char(1/3, '0.99999999999999999999999')", " 0.33333333333333333333333"},
      {"to_char(123456789012345678901234567890, '999,999,999,999,999,999,999,999,999,999')",
       " 123,456,789,012,345,678,901,234,567,890"},
      {"to_char(-12345678901234567890.125, '99999999999999999999.99')", "-12345678901234567890.13"},
      {"to_char(12345678901234567890, '9.9999EEEE')", " 1.2346E+19"},
      {"to_char(power(2, 64), 'XXXXXXXXXXXXXXXXX')", " 10000000000000000"},
      // the forty-first digit is rounded away
      {"to_number('.12345678901234567890123456789012345678904')", ".123456789012345678901234567890123456789"},
      {"case when 99999999999999999999 > 99999999999999999998 then 'gt' end", "gt"},
      {"case when 1/3 < 0.34 and 1/3 > 0.33 then 'between' end", "between"},
      {"case when -12345678901234567890 < 5 then 'lt' end", "lt"},
      {"case when 1/3 between 0 and 1 then 'in' end", "in"},
      {"case when 1/3*3 = 1 then 'eq' else 'ne' end", "ne"},
      {"dump(1/3)", "Typ=2 Len=21: 192,34,34,34,34,34,34,34,34,34,34,34,34,34,34,34,34,34,34,34,34"},
      {"dump(-power(2, 70))", "Typ=2 Len=13: 52,90,21,42,85,81,30,27,90,71,67,77,102"},
  };
  for (const Case& k : cases) EXPECT_EQ(scalar(c, std::string("select ") + k.expr + " from dual"), k.text) << k.expr;
  int failed = 0;
  query(c, "select 1/(1/3 - 1/3) from dual", &failed);
  EXPECT_EQ(failed, 1476);
}

TEST_F(ClientTest, ExactNumbersAreStoredAndAggregated) {
  {
    Conn c(oci);
    ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    ASSERT_EQ(c.run("create table numtest (id number(4), n38 number(38), x number, p number(20,2))"), OCI_SUCCESS)
        << c.error().text;
    const char* rows[] = {
        "insert into numtest values (1, 99999999999999999999999999999999999999, 1/3, 123456789012345678.456)",
        "insert into numtest values (2, -99999999999999999999999999999999999999, 5, -0.005)",
        "insert into numtest values (3, 9223372036854775807, -12345678901234567890, 1)",
        "insert into numtest values (4, 9223372036854775807, 2/3, null)",
    };
    for (const char* r : rows) ASSERT_EQ(c.run(r), OCI_SUCCESS) << r << ": " << c.error().text;
    // NUMBER(38) holds 38 digits, not 39
    EXPECT_EQ(c.run("insert into numtest (id, n38) values (5, 100000000000000000000000000000000000000)"), OCI_ERROR);
    EXPECT_EQ(c.error().code, 1438);
    ASSERT_EQ(c.run("commit"), OCI_SUCCESS);
  }
  // a new session reads what the database file holds
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  Rows r = query(c, "select n38, x, p from numtest order by id");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], (std::vector<std::string>{"99999999999999999999999999999999999999",
                                            ".3333333333333333333333333333333333333333", "123456789012345678.46"}));
  EXPECT_EQ(r[1], (std::vector<std::string>{"-99999999999999999999999999999999999999", "5", "-.01"}));
  EXPECT_EQ(r[2][1], "-12345678901234567890");
  struct Case {
    const char* query;
    const char* text;
  } cases[] = {
      {"select sum(n38) from numtest where id > 2", "18446744073709551614"},
      {"select sum(n38) from numtest where id < 3", "0"},
      {"select avg(x) from numtest where id in (2, 3)", "-6172839450617283942.5"},
      {"select avg(id) from numtest where id <> 3", "2.33333333333333333333333333333333333333"},
      {"select min(x) || ' ' || max(x) from numtest", "-12345678901234567890 5"},
      {"select count(*) from numtest where x < 1", "3"},
      {"select id from numtest where x = 2/3", "4"},
      {"select id from numtest where n38 = 99999999999999999999999999999999999999", "1"},
      {"select sum(x) from numtest", "-12345678901234567884"},
  };
  for (const Case& k : cases) EXPECT_EQ(scalar(c, k.query), k.text) << k.query;
}

TEST_F(ClientTest, ExactNumbersThroughBindsAndDefines) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(c.run("create table numbind (a number, b number, c number)"), OCI_SUCCESS) << c.error().text;
  OCIStmt* st = c.prepare("insert into numbind values (:a, :b, :c)");
  // 38 nines in Oracle's own format: exponent 0xD3, nineteen digits of 99 (100 stored)
  unsigned char nines[22] = {0xD3};
  for (int i = 1; i <= 19; ++i) nines[i] = 100;
  ub2 ninesLen = 20;
  char text[] = "-123456789012345678901234567890.5";
  unsigned char vnu[22] = {0};
  vnu[0] = 2, vnu[1] = 0xC1, vnu[2] = 8;  // 7
  auto bind = [&](const char* name, void* v, sb4 size, ub2 dty, ub2* alen = nullptr) {
    ASSERT_EQ(oci.OCIBindByName(st, nullptr, c.err, reinterpret_cast<const OraText*>(name),
                                static_cast<sb4>(std::strlen(name)), v, size, dty, nullptr, alen, nullptr, 0, nullptr, 0),
              OCI_SUCCESS) << name;
  };
  bind(":a", nines, 22, SQLT_NUM, &ninesLen);
  bind(":b", text, sizeof text, SQLT_STR);
  bind(":c", vnu, 22, SQLT_VNU);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS) << c.error().text;
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  EXPECT_EQ(query(c, "select a, b, c from numbind")[0],
            (std::vector<std::string>{"99999999999999999999999999999999999999", "-123456789012345678901234567890.5",
                                      "7"}));

  // Defines: Oracle's bytes, the varying form, a double, and an integer that overflows.
  st = c.prepare("select 1/3, -power(2, 70), 1/3, power(2, 64), 42 from dual");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  unsigned char num[22] = {0}, vnum[22] = {0};
  ub2 numLen = 0;
  double third = 0;
  int64_t big = 0, small = 0;
  sb2 ind[5] = {0};
  ub2 rcode[5] = {0};
  OCIDefine* d = nullptr;
  oci.OCIDefineByPos(st, &d, c.err, 1, num, 22, SQLT_NUM, &ind[0], &numLen, &rcode[0], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 2, vnum, 22, SQLT_VNU, &ind[1], nullptr, &rcode[1], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 3, &third, 8, SQLT_FLT, &ind[2], nullptr, &rcode[2], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 4, &big, 8, SQLT_INT, &ind[3], nullptr, &rcode[3], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 5, &small, 8, SQLT_INT, &ind[4], nullptr, &rcode[4], OCI_DEFAULT);
  EXPECT_EQ(oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.error().code, 1455);  // 2^64 does not fit the 8-byte integer
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);

  st = c.prepare("select 1/3, -power(2, 70), 1/3, 42 from dual");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  oci.OCIDefineByPos(st, &d, c.err, 1, num, 22, SQLT_NUM, &ind[0], &numLen, &rcode[0], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 2, vnum, 22, SQLT_VNU, &ind[1], nullptr, &rcode[1], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 3, &third, 8, SQLT_FLT, &ind[2], nullptr, &rcode[2], OCI_DEFAULT);
  oci.OCIDefineByPos(st, &d, c.err, 4, &small, 8, SQLT_INT, &ind[3], nullptr, &rcode[3], OCI_DEFAULT);
  ASSERT_EQ(oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(numLen, 21);
  std::string third40 = "C0";
  for (int i = 0; i < 20; ++i) third40 += "22";  // twenty base-100 digits of 33
  EXPECT_EQ(hex(num, numLen), third40);
  EXPECT_EQ(hex(vnum, vnum[0] + 1u), "0D345A152A55511E1B5A47434D66");
  EXPECT_DOUBLE_EQ(third, 1.0 / 3.0);
  EXPECT_EQ(small, 42);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

}  // namespace
