// Conversions between engine values and the external data types, and alias resolution.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "oci/Convert.h"
#include "oci/TnsNames.h"

using namespace ocisim;
using osim::Value;

namespace {

std::string hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) { std::snprintf(b, sizeof b, "%02X", c); out += b; }
  return out;
}

TEST(NumberFormat, OracleInternalNumberBytesRoundTrip) {
  // Known encodings of Oracle's NUMBER format.
  struct Case { const char* dec; const char* bytes; } cases[] = {
      {"0", "80"}, {"1", "C102"}, {"100", "C202"}, {"123.45", "C202182E"}, {"-1", "3E6466"},
      {"0.5", "C033"}, {"-123.45", "3D644E3866"}, {"7839", "C24F28"}, {"1E+20", "CB02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(encodeNumber(c.dec)), c.bytes) << c.dec;
    std::string back = decodeNumber(encodeNumber(c.dec));
    EXPECT_EQ(encodeNumber(back), encodeNumber(c.dec)) << c.dec << " -> " << back;
  }
  EXPECT_EQ(decodeNumber(encodeNumber("123.45")), "123.45");
  EXPECT_EQ(decodeNumber(encodeNumber("-0.05")), "-.05");
  EXPECT_THROW(encodeNumber("12a"), osim::OraError);
}

TEST(NumberFormat, DefaultTextFormOfNumbers) {
  struct Case { double d; const char* text; } cases[] = {
      {0.5, ".5"}, {-0.25, "-.25"}, {800, "800"}, {1e20, "100000000000000000000"},
      {1.5e-7, ".00000015"}, {2.0 / 3.0, ".666666666666667"}, {1e50, "1.0E+50"}, {0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDouble(c.d), c.text) << c.d;
  Value exact = Value::real(1250.5);
  exact.s = "1250.50";
  EXPECT_EQ(numberText(exact), "1250.50");  // exact text from the engine is kept
}

TEST(DateFormat, SevenByteDateAndDefaultText) {
  osim::OraDate d{1981, 11, 17, 13, 5, 9};
  unsigned char b[7];
  encodeDate(d, b);
  const unsigned char want[7] = {119, 181, 11, 17, 14, 6, 10};
  EXPECT_EQ(0, std::memcmp(b, want, 7));
  EXPECT_TRUE(decodeDate(b) == d);
  EXPECT_EQ(dateText(d), "17-NOV-81");
  unsigned char bad[7] = {120, 100, 2, 30, 1, 1, 1};  // 30 February 2000
  EXPECT_THROW(decodeDate(bad), osim::OraError);
}

// Defines: what lands in the buffer, the indicator, the length and the return code.
TEST(PutValue, CharacterTargetsTruncateAndPadAsOciDoes) {
  char buf[6];
  sb2 ind = 5;
  ub2 len = 0, rc = 9;
  Slot s{buf, 6, SQLT_STR, &ind, &len, &rc};
  EXPECT_EQ(putValue(Value::text("KING"), s), 0);
  EXPECT_STREQ(buf, "KING");
  EXPECT_EQ(len, 4);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(rc, 0);

  EXPECT_EQ(putValue(Value::text("MARTIN"), s), 1406);  // 6 bytes + NUL do not fit in 6
  EXPECT_STREQ(buf, "MARTI");
  EXPECT_EQ(ind, 6);
  EXPECT_EQ(rc, 1406);

  EXPECT_EQ(putValue(Value::null(), s), 0);
  EXPECT_EQ(ind, -1);
  EXPECT_EQ(rc, 1405);
  Slot noInd{buf, 6, SQLT_STR, nullptr, nullptr, nullptr};
  EXPECT_EQ(putValue(Value::null(), noInd), 1405);

  char fixed[6];
  Slot chr{fixed, 6, SQLT_CHR, nullptr, nullptr, nullptr};  // no length: blank-padded
  EXPECT_EQ(putValue(Value::text("ab"), chr), 0);
  EXPECT_EQ(std::string(fixed, 6), "ab    ");
  Slot chrLen{fixed, 6, SQLT_CHR, nullptr, &len, nullptr};
  std::memset(fixed, 'x', 6);
  EXPECT_EQ(putValue(Value::text("ab"), chrLen), 0);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(std::string(fixed, 6), "abxxxx");
}

TEST(PutValue, NumericTargets) {
  int32_t i4 = 0;
  int64_t i8 = 0;
  int16_t i2 = 0;
  double f8 = 0;
  float f4 = 0;
  EXPECT_EQ(putValue(Value::integer(7839), Slot{&i4, 4, SQLT_INT, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(i4, 7839);
  EXPECT_EQ(putValue(Value::integer(5000000000LL), Slot{&i8, 8, SQLT_INT, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(i8, 5000000000LL);
  EXPECT_EQ(putValue(Value::real(2.5), Slot{&i4, 4, SQLT_INT, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(i4, 3);  // rounded as Oracle converts NUMBER to an integer
  EXPECT_EQ(putValue(Value::text(" 42 "), Slot{&i4, 4, SQLT_INT, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(i4, 42);
  EXPECT_EQ(putValue(Value::real(1250.5), Slot{&f8, 8, SQLT_FLT, nullptr, nullptr, nullptr}), 0);
  EXPECT_DOUBLE_EQ(f8, 1250.5);
  EXPECT_EQ(putValue(Value::integer(3), Slot{&f4, 4, SQLT_FLT, nullptr, nullptr, nullptr}), 0);
  EXPECT_FLOAT_EQ(f4, 3.0f);
  try {
    putValue(Value::integer(70000), Slot{&i2, 2, SQLT_INT, nullptr, nullptr, nullptr});
    FAIL() << "overflow not reported";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1455);
  }
  try {
    putValue(Value::text("KING"), Slot{&i4, 4, SQLT_INT, nullptr, nullptr, nullptr});
    FAIL() << "invalid number not reported";
  } catch (const osim::OraError& e) {
    EXPECT_EQ(e.code, 1722);
  }
  unsigned char vnu[22];
  EXPECT_EQ(putValue(Value::integer(100), Slot{vnu, 22, SQLT_VNU, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(vnu[0], 2);
  EXPECT_EQ(vnu[1], 0xC2);
  EXPECT_EQ(vnu[2], 0x02);
}

TEST(PutValue, DatesAndRaw) {
  unsigned char d[7];
  EXPECT_EQ(putValue(Value::dateValue({1980, 12, 17, 0, 0, 0}), Slot{d, 7, SQLT_DAT, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(d[0], 119);
  EXPECT_EQ(d[1], 180);
  EXPECT_EQ(putValue(Value::text("17-DEC-80"), Slot{d, 7, SQLT_DAT, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(d[1], 180);
  char s[32];
  EXPECT_EQ(putValue(Value::dateValue({1980, 12, 17, 0, 0, 0}), Slot{s, 32, SQLT_STR, nullptr, nullptr, nullptr}), 0);
  EXPECT_STREQ(s, "17-DEC-80");
  EXPECT_EQ(putValue(Value::bytes(std::string("\x01\xAB", 2)), Slot{s, 32, SQLT_STR, nullptr, nullptr, nullptr}), 0);
  EXPECT_STREQ(s, "01AB");  // RAW as text: two hexadecimal digits per byte
  int32_t i4;
  EXPECT_THROW(putValue(Value::dateValue({1980, 12, 17, 0, 0, 0}), Slot{&i4, 4, SQLT_INT, nullptr, nullptr, nullptr}),
               osim::OraError);
}

// Binds: what the engine receives for each external type.
TEST(GetValue, EachExternalType) {
  const char str[8] = "SMITH";
  EXPECT_EQ(getValue(SQLT_STR, str, 8, nullptr, nullptr).s, "SMITH");
  EXPECT_TRUE(getValue(SQLT_STR, "", 8, nullptr, nullptr).isNull());  // '' is NULL
  sb2 nullInd = -1;
  EXPECT_TRUE(getValue(SQLT_STR, str, 8, &nullInd, nullptr).isNull());
  ub2 alen = 3;
  EXPECT_EQ(getValue(SQLT_CHR, "ab   ", 5, nullptr, nullptr).s, "ab");  // trailing blanks go
  EXPECT_EQ(getValue(SQLT_CHR, "abcdef", 6, nullptr, &alen).s, "abc");
  EXPECT_EQ(getValue(SQLT_LNG, "long text", 9, nullptr, nullptr).s, "long text");
  int32_t i4 = -12;
  int64_t i8 = 1LL << 40;
  EXPECT_EQ(getValue(SQLT_INT, &i4, 4, nullptr, nullptr).i, -12);
  EXPECT_EQ(getValue(SQLT_INT, &i8, 8, nullptr, nullptr).i, 1LL << 40);
  float f4 = 1.5f;
  double f8 = -2.25;
  EXPECT_DOUBLE_EQ(getValue(SQLT_FLT, &f4, 4, nullptr, nullptr).d, 1.5);
  EXPECT_DOUBLE_EQ(getValue(SQLT_FLT, &f8, 8, nullptr, nullptr).d, -2.25);
  unsigned char d[7] = {120, 101, 1, 31, 24, 60, 60};  // 31-JAN-2001 23:59:59
  Value dv = getValue(SQLT_DAT, d, 7, nullptr, nullptr);
  EXPECT_TRUE(dv.date == (osim::OraDate{2001, 1, 31, 23, 59, 59}));
  std::string num = encodeNumber("-123.45");
  ub2 nlen = static_cast<ub2>(num.size());
  Value nv = getValue(SQLT_NUM, num.data(), 22, nullptr, &nlen);
  EXPECT_DOUBLE_EQ(nv.d, -123.45);
  EXPECT_THROW(getValue(SQLT_INT, &i4, 3, nullptr, nullptr), osim::OraError);
}

TEST(StatementType, FromTheFirstKeyword) {
  struct Case { const char* sql; ub2 type; } cases[] = {
      {"select * from dual", OCI_STMT_SELECT}, {"  (SELECT 1 FROM dual)", OCI_STMT_SELECT},
      {"-- note\nupdate emp set sal = 1", OCI_STMT_UPDATE}, {"/* x */ delete emp", OCI_STMT_DELETE},
      {"Insert into t values (1)", OCI_STMT_INSERT}, {"create table t (a number)", OCI_STMT_CREATE},
      {"drop table t", OCI_STMT_DROP}, {"alter session set sql_trace = true", OCI_STMT_ALTER},
      {"begin null; end;", OCI_STMT_BEGIN}, {"declare x number; begin null; end;", OCI_STMT_DECLARE},
      {"commit", 0}, {" ", 0}, {"selectx", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(statementType(c.sql), c.type) << c.sql;
}

class TnsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tnstest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "tnsnames.ora")
        << "# comment (FILE = /nowhere)\n"
           "DEMO.WORLD =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = SIM)(FILE = /data/demo.db))\n"
           "    (CONNECT_DATA = (SID = DEMO)))\n"
           "rel = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM) (FILE = rel.db)))\n"
           "TCPONLY = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = x)(PORT = 1521)))\n"
           "IFILE =\n  sub/more.ora\n";
    std::ofstream(dir / "sub" / "more.ora") << "OTHER = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM)(FILE = o.db)))\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file() const { return (dir / "tnsnames.ora").string(); }
  std::filesystem::path dir;
};

TEST_F(TnsTest, AliasesResolveToTheirFiles) {
  EXPECT_EQ(resolveAliasIn(file(), "demo"), "/data/demo.db");
  EXPECT_EQ(resolveAliasIn(file(), "Demo.World"), "/data/demo.db");
  EXPECT_EQ(resolveAliasIn(file(), "REL.WORLD"), (dir / "rel.db").string());
  EXPECT_EQ(resolveAliasIn(file(), "other"), (dir / "sub" / "o.db").string());
  struct Case { const char* alias; int code; } failures[] = {{"nosuch", 12154}, {"tcponly", 12541}};
  for (const Case& c : failures) {
    try {
      resolveAliasIn(file(), c.alias);
      ADD_FAILURE() << c.alias;
    } catch (const osim::OraError& e) {
      EXPECT_EQ(e.code, c.code) << c.alias;
      if (c.code == 12154) {
        EXPECT_STREQ(e.what(), "ORA-12154: TNS:could not resolve service name");
      }
    }
  }
}


// Damaged and looping alias files end at once: each file is read once, whatever path names it.
TEST_F(TnsTest, LoopsDamageAndCommentsAreReadAsAClientReadsThem) {
  const std::string nul("\0", 1);
  std::ofstream(dir / "loop.ora", std::ios::binary)
      << "IFILE = loop.ora\nIFILE = ./loop.ora\nifile = sub/../loop.ora\nIFILE = \"" + (dir / "loop.ora").string() +
             "\"\n" + nul + "junk = (" + nul + ")\nIFILE = \"sub/quoted.ora\"\n"
         "  # INDENTED = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM)(FILE = /wrong.db)))\n"
         "Mixed = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM)(FILE = first.db))) # a note (with a parenthesis\n"
         "MIXED = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM)(FILE = second.db)))\n"
         "IFILE = sub/back.ora\n";
  std::ofstream(dir / "sub" / "quoted.ora") << "QUOTED = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM)(FILE = q.db)))\n";
  std::ofstream(dir / "sub" / "back.ora") << "IFILE = ../loop.ora\nBACK = (DESCRIPTION = (ADDRESS = (FILE = b.db)))\n";
  const std::string loop = (dir / "loop.ora").string();
  EXPECT_EQ(resolveAliasIn(loop, "quoted"), (dir / "sub" / "q.db").string());
  // The parenthesis of the comment hides nothing; the first of the names alike in letter case wins.
  EXPECT_EQ(resolveAliasIn(loop, "mixed.world"), (dir / "first.db").string());
  EXPECT_EQ(resolveAliasIn(loop, "back"), (dir / "sub" / "b.db").string());
  for (const char* unknown : {"indented", "nosuch", "#"}) {
    try {
      resolveAliasIn(loop, unknown);
      ADD_FAILURE() << unknown;
    } catch (const osim::OraError& e) {
      EXPECT_EQ(e.code, 12154) << unknown;
    }
  }
  // An alias file that is a FIFO, or names one, is not opened (it would never end).
  const std::string fifo = (dir / "fifo.ora").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(dir / "tofifo.ora") << "IFILE = fifo.ora\nX = (DESCRIPTION = (ADDRESS = (FILE = x.db)))\n";
  EXPECT_EQ(resolveAliasIn((dir / "tofifo.ora").string(), "x"), (dir / "x.db").string());
  EXPECT_THROW(resolveAliasIn(fifo, "x"), osim::OraError);
}

}  // namespace
