// A DATE read into a character buffer is converted the way the session converts dates.
#include "ClientHelpers.h"

using namespace ocitest;

namespace {

TEST_F(ClientTest, DateFetchedAsTextFollowsTheSessionsDateFormatAndLanguage) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  const std::string q = "select hiredate from emp where empno = 7839";  // 17-NOV-1981
  EXPECT_EQ(scalar(c, q), "17-NOV-81");
  ASSERT_EQ(c.run("alter session set nls_date_format = 'DD Month YYYY HH24:MI:SS'"), OCI_SUCCESS);
  EXPECT_EQ(scalar(c, q), "17 November  1981 00:00:00");
  ASSERT_EQ(c.run("alter session set nls_date_language = german"), OCI_SUCCESS);
  EXPECT_EQ(scalar(c, q), "17 November  1981 00:00:00");
  ASSERT_EQ(c.run("alter session set nls_date_format = 'fmDay DD. Month YYYY'"), OCI_SUCCESS);
  EXPECT_EQ(scalar(c, q), "Dienstag 17. November 1981");
  // the same for a PL/SQL out-bind read as text
  OCIStmt* st = c.prepare("begin select hiredate into :d from emp where empno = 7839; end;");
  char out[64] = "";
  sb2 ind = -1;
  ASSERT_EQ(oci.OCIBindByName(st, nullptr, c.err, reinterpret_cast<const OraText*>(":d"), 2, out, sizeof out,
                              SQLT_STR, &ind, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS) << c.error().text;
  EXPECT_STREQ(out, "Dienstag 17. November 1981");
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

}  // namespace
