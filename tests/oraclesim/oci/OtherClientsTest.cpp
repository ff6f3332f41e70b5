// The calls OCI 8 programs written by others make besides ours: character-set conversion,
// locale information, transaction handles, LONG VARCHAR defines and CHAR output of VARCHAR2.
#include <cstring>
#include <string>
#include <vector>

#include "ClientHelpers.h"

using namespace ocitest;

namespace {

TEST_F(ClientTest, CharacterSetConversionRoundTripsUtf8) {
  Conn c(oci);
  // "Müller ✓" and a character outside the 16-bit plane (two UTF-16 units).
  const std::string text = "M\xC3\xBCller \xE2\x9C\x93 \xF0\x9D\x84\x9E";
  const auto* src = reinterpret_cast<const OraText*>(text.data());
  size_t chars = 0;
  ASSERT_EQ(oci.OCICharSetToUnicode(c.env, nullptr, 0, src, text.size(), &chars), OCI_SUCCESS);
  EXPECT_EQ(chars, 11u);  // 10 characters, the last one two units
  std::vector<ub2> wide(chars + 1, 0xFFFF);
  ASSERT_EQ(oci.OCICharSetToUnicode(c.env, wide.data(), wide.size(), src, text.size(), &chars), OCI_SUCCESS);
  EXPECT_EQ(chars, 11u);
  EXPECT_EQ(wide[1], 0xFCu);
  EXPECT_EQ(wide[7], 0x2713u);
  EXPECT_EQ(wide[9], 0xD834u);
  EXPECT_EQ(wide[10], 0xDD1Eu);

  size_t bytes = 0;
  ASSERT_EQ(oci.OCIUnicodeToCharSet(c.env, nullptr, 0, wide.data(), chars, &bytes), OCI_SUCCESS);
  EXPECT_EQ(bytes, text.size());
  std::string back(bytes + 1, '\0');
  ASSERT_EQ(oci.OCIUnicodeToCharSet(c.env, reinterpret_cast<OraText*>(&back[0]), back.size(), wide.data(), chars,
                                    &bytes),
            OCI_SUCCESS);
  back.resize(bytes);
  EXPECT_EQ(back, text);

  // A short destination takes whole characters only.
  OraText small[4];
  ASSERT_EQ(oci.OCIUnicodeToCharSet(c.env, small, sizeof small, wide.data(), chars, &bytes), OCI_SUCCESS);
  EXPECT_EQ(bytes, 4u);  // "M", "ü" (2 bytes), "l"; the next would not fit
  EXPECT_EQ(oci.OCIUnicodeToCharSet(c.err, small, sizeof small, wide.data(), chars, &bytes), OCI_INVALID_HANDLE);
}

TEST_F(ClientTest, LocaleInformationIsAmericanAmerica) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  const struct {
    ub2 item;
    const char* value;
  } cases[] = {
      {OCI_NLS_DECIMAL, "."},     {OCI_NLS_GROUP, ","},          {OCI_NLS_MONDECIMAL, "."},
      {OCI_NLS_MONGROUP, ","},    {OCI_NLS_DATEFORMAT, "DD-MON-YY"}, {OCI_NLS_LANGUAGE, "AMERICAN"},
      {OCI_NLS_TERRITORY, "AMERICA"}, {OCI_NLS_DAYNAME1, "MONDAY"},  {OCI_NLS_ABMONTHNAME1 + 11, "DEC"},
  };
  for (void* handle : {static_cast<void*>(c.env), static_cast<void*>(c.ses)})
    for (const auto& k : cases) {
      OraText buf[OCI_NLS_MAXBUFSZ];
      ASSERT_EQ(oci.OCINlsGetInfo(handle, c.err, buf, sizeof buf, k.item), OCI_SUCCESS) << k.item;
      EXPECT_STREQ(reinterpret_cast<char*>(buf), k.value) << k.item;
    }
  OraText tiny[2];
  EXPECT_EQ(oci.OCINlsGetInfo(c.env, c.err, tiny, sizeof tiny, OCI_NLS_LANGUAGE), OCI_ERROR);
  EXPECT_EQ(oci.OCINlsGetInfo(c.svc, c.err, tiny, sizeof tiny, OCI_NLS_DECIMAL), OCI_INVALID_HANDLE);
}

TEST_F(ClientTest, ATransactionHandleStartsCommitsAndRollsBack) {
  Conn c(oci), other(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(other.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  OCITrans* trans = nullptr;
  ASSERT_EQ(oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&trans), OCI_HTYPE_TRANS, 0, nullptr), OCI_SUCCESS);
  ASSERT_EQ(oci.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, trans, 0, OCI_ATTR_TRANS, c.err), OCI_SUCCESS);
  void* got = nullptr;
  ASSERT_EQ(oci.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &got, nullptr, OCI_ATTR_TRANS, c.err), OCI_SUCCESS);
  EXPECT_EQ(got, trans);
  EXPECT_EQ(oci.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, c.err, 0, OCI_ATTR_TRANS, c.err), OCI_INVALID_HANDLE);

  // A local transaction must be started as a new one.
  EXPECT_EQ(oci.OCITransStart(c.svc, c.err, 60, OCI_TRANS_RESUME), OCI_ERROR);
  EXPECT_EQ(c.error().text, "ORA-24752: OCI_TRANS_NEW flag must be specified for local transactions");

  ASSERT_EQ(oci.OCITransStart(c.svc, c.err, 60, OCI_TRANS_NEW), OCI_SUCCESS);
  ASSERT_EQ(c.run("insert into dept values (60, 'PENDING', 'NOWHERE')"), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(scalar(other, "select count(*) from dept where deptno = 60"), "0");
  ASSERT_EQ(oci.OCITransRollback(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(scalar(c, "select count(*) from dept where deptno = 60"), "0");

  ASSERT_EQ(oci.OCITransStart(c.svc, c.err, 60, OCI_TRANS_NEW), OCI_SUCCESS);
  ASSERT_EQ(c.run("insert into dept values (61, 'KEPT', 'HERE')"), OCI_SUCCESS);
  ASSERT_EQ(oci.OCITransCommit(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(scalar(other, "select dname from dept where deptno = 61"), "KEPT");
}

// One row of one column fetched into a define of DTY with a buffer of SIZE bytes.
struct Fetched {
  std::vector<char> buf;
  ub2 rlen = 0;
  sb2 ind = 0;
  sword status = OCI_ERROR;
};
Fetched fetchOne(Conn& c, const std::string& sql, ub2 dty, sb4 size) {
  Fetched f;
  f.buf.assign(static_cast<size_t>(size), '#');
  OCIStmt* st = c.prepare(sql);
  OCIDefine* def = nullptr;
  const Api& oci = c.oci;
  if (oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT) == OCI_SUCCESS &&
      oci.OCIDefineByPos(st, &def, c.err, 1, f.buf.data(), size, dty, &f.ind, &f.rlen, nullptr, OCI_DEFAULT) ==
          OCI_SUCCESS)
    f.status = oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  return f;
}

TEST_F(ClientTest, LongVaryingDefinesCarryTheirLengthInFront) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(c.run("create table notes (id number, body long)"), OCI_SUCCESS);
  const std::string body(70000, 'n');
  OCIStmt* ins = c.prepare("insert into notes values (1, :b)");
  OCIBind* b = nullptr;
  std::vector<char> bound(4 + body.size());
  const sb4 len = static_cast<sb4>(body.size());
  std::memcpy(bound.data(), &len, 4);
  std::memcpy(bound.data() + 4, body.data(), body.size());
  ASSERT_EQ(oci.OCIBindByName(ins, &b, c.err, reinterpret_cast<const OraText*>(":b"), 2, bound.data(),
                              static_cast<sb4>(bound.size()), SQLT_LVC, nullptr, nullptr, nullptr, 0, nullptr,
                              OCI_DEFAULT),
            OCI_SUCCESS)
      << c.error().text;
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, ins, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << c.error().text;
  oci.OCIHandleFree(ins, OCI_HTYPE_STMT);

  Fetched f = fetchOne(c, "select body from notes", SQLT_LVC, 4 + 80000);
  ASSERT_EQ(f.status, OCI_SUCCESS) << c.error().text;
  sb4 stored = 0;
  std::memcpy(&stored, f.buf.data(), 4);
  EXPECT_EQ(stored, 70000);
  EXPECT_EQ(std::string(f.buf.data() + 4, 70000), body);

  // Too small a buffer: as much as fits, and the truncation reported (no return codes given).
  Fetched cut = fetchOne(c, "select body from notes", SQLT_LVC, 4 + 100);
  std::memcpy(&stored, cut.buf.data(), 4);
  EXPECT_EQ(stored, 100);
  EXPECT_EQ(cut.status, OCI_ERROR);
  EXPECT_EQ(c.error().code, 1406);

  Fetched raw = fetchOne(c, "select hextoraw('0A0B0C') from dual", SQLT_LVB, 4 + 10);
  ASSERT_EQ(raw.status, OCI_SUCCESS) << c.error().text;
  std::memcpy(&stored, raw.buf.data(), 4);
  EXPECT_EQ(stored, 3);
  EXPECT_EQ(std::string(raw.buf.data() + 4, 3), std::string("\x0A\x0B\x0C", 3));
}

TEST_F(ClientTest, CharOutputPadsTheBufferButReturnsTheValuesLength) {
  Conn c(oci);
  ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(c.run("create table codes (v varchar2(10), f char(6))"), OCI_SUCCESS);
  ASSERT_EQ(c.run("insert into codes values ('SMITH', 'AB')"), OCI_SUCCESS);
  Fetched v = fetchOne(c, "select v from codes", SQLT_AFC, 12);
  ASSERT_EQ(v.status, OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(v.rlen, 5);
  EXPECT_EQ(std::string(v.buf.data(), 12), "SMITH       ");
  Fetched f = fetchOne(c, "select f from codes", SQLT_AFC, 12);
  ASSERT_EQ(f.status, OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(f.rlen, 6);  // a CHAR column's value is its blank-padded width
  EXPECT_EQ(std::string(f.buf.data(), 6), "AB    ");
}

}  // namespace
