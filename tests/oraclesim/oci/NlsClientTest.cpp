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
}

}  // namespace
