// LOB columns through the client library as an OCI 8.0 program reads them: the describe,
// locators defined for the columns, and the LOB calls on them.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClientHelpers.h"

using namespace ocitest;

namespace {

struct LobFetch {
  sword status = OCI_ERROR;
  std::vector<sb2> ind;
};

// Fetches the first column of SQL for ROWS rows into the locators LOCS (defined as DTY).
LobFetch fetchLocators(Conn& c, const std::string& sql, ub2 dty, std::vector<OCILobLocator*>& locs) {
  LobFetch f;
  f.ind.assign(locs.size(), 7);
  OCIStmt* st = c.prepare(sql);
  OCIDefine* def = nullptr;
  if (c.oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT) == OCI_SUCCESS &&
      c.oci.OCIDefineByPos(st, &def, c.err, 1, locs.data(), -1, dty, f.ind.data(), nullptr, nullptr,
                           OCI_DEFAULT) == OCI_SUCCESS)
    f.status = c.oci.OCIStmtFetch(st, c.err, static_cast<ub4>(locs.size()), OCI_FETCH_NEXT, OCI_DEFAULT);
  c.oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  return f;
}

OCILobLocator* newLocator(Conn& c, ub4 type = OCI_DTYPE_LOB) {
  void* p = nullptr;
  EXPECT_EQ(c.oci.OCIDescriptorAlloc(c.env, &p, type, 0, nullptr), OCI_SUCCESS);
  return static_cast<OCILobLocator*>(p);
}

class LobClientTest : public ClientTest {
protected:
  void SetUp() override {
    ClientTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.error().text;
    ASSERT_EQ(c.run("create table docs (id number, body clob, pic blob, note nclob, ext bfile, "
                    "code nchar(4), label nvarchar2(10))"),
              OCI_SUCCESS)
        << c.error().text;
    ASSERT_EQ(c.run("insert into docs (id, body, pic, note, ext) values (1, 'The quick brown fox', "
                    "hextoraw('DEADBEEF00'), 'n', bfilename('NO_SUCH_DIR', 'x.gif'))"),
              OCI_SUCCESS)
        << c.error().text;
    ASSERT_EQ(c.run("insert into docs (id, body, pic) values (2, empty_clob(), empty_blob())"), OCI_SUCCESS);
    ASSERT_EQ(c.run("insert into docs (id) values (3)"), OCI_SUCCESS);
  }
  Conn c{oci};
};

TEST_F(LobClientTest, DescribeGivesLobTypesAndTheNationalCharacterSetForm) {
  OCIStmt* st = c.prepare("select body, pic, note, ext, code, label, id from docs");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY), OCI_SUCCESS);
  struct Want { ub2 type; ub1 form; };
  const Want want[] = {{SQLT_CLOB, SQLCS_IMPLICIT}, {SQLT_BLOB, 0}, {SQLT_CLOB, SQLCS_NCHAR}, {SQLT_BFILEE, 0},
                       {SQLT_AFC, SQLCS_NCHAR},     {SQLT_CHR, SQLCS_NCHAR}, {SQLT_NUM, 0}};
  for (ub4 i = 0; i < 7; ++i) {
    void* p = nullptr;
    ASSERT_EQ(oci.OCIParamGet(st, OCI_HTYPE_STMT, c.err, &p, i + 1), OCI_SUCCESS);
    ub2 type = 0;
    ub1 form = 99;
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, c.err);
    oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &form, nullptr, OCI_ATTR_CHARSET_FORM, c.err);
    EXPECT_EQ(type, want[i].type) << i;
    EXPECT_EQ(form, want[i].form) << i;
    oci.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
  }
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
}

TEST_F(LobClientTest, ClobReadWholeInPiecesAndThroughACallback) {
  std::vector<OCILobLocator*> locs = {newLocator(c), newLocator(c), newLocator(c)};
  LobFetch f = fetchLocators(c, "select body from docs order by id", SQLT_CLOB, locs);
  ASSERT_TRUE(f.status == OCI_SUCCESS || f.status == OCI_NO_DATA) << c.error().text;
  EXPECT_EQ(f.ind, (std::vector<sb2>{0, 0, -1}));  // the empty LOB is not NULL

  ub4 len = 0;
  ASSERT_EQ(oci.OCILobGetLength(c.svc, c.err, locs[0], &len), OCI_SUCCESS);
  EXPECT_EQ(len, 19u);
  ASSERT_EQ(oci.OCILobGetLength(c.svc, c.err, locs[1], &len), OCI_SUCCESS);
  EXPECT_EQ(len, 0u);
  // A NULL column leaves the locator uninitialised.
  EXPECT_EQ(oci.OCILobGetLength(c.svc, c.err, locs[2], &len), OCI_ERROR);
  EXPECT_EQ(c.error().code, 22275);

  char buf[64] = {0};
  ub4 amt = 5;
  ASSERT_EQ(oci.OCILobRead(c.svc, c.err, locs[0], &amt, 5, buf, sizeof buf, nullptr, nullptr, 0, SQLCS_IMPLICIT),
            OCI_SUCCESS);
  EXPECT_EQ(amt, 5u);
  EXPECT_EQ(std::string(buf, amt), "quick");

  // Polling: a buffer of 8 for the whole value takes three calls.
  std::string whole;
  amt = 0;
  sword rc;
  ub4 offset = 1;
  do {
    rc = oci.OCILobRead(c.svc, c.err, locs[0], &amt, offset, buf, 8, nullptr, nullptr, 0, SQLCS_IMPLICIT);
    ASSERT_TRUE(rc == OCI_SUCCESS || rc == OCI_NEED_DATA) << c.error().text;
    whole.append(buf, amt);
  } while (rc == OCI_NEED_DATA);
  EXPECT_EQ(whole, "The quick brown fox");

  struct Pieces { std::string text; std::vector<int> kinds; } got;
  auto cb = [](void* ctx, const void* b, ub4 n, ub1 piece) -> sb4 {
    auto* p = static_cast<Pieces*>(ctx);
    p->text.append(static_cast<const char*>(b), n);
    p->kinds.push_back(piece);
    return 0;
  };
  amt = 0;
  ASSERT_EQ(oci.OCILobRead(c.svc, c.err, locs[0], &amt, 1, buf, 8, &got, cb, 0, SQLCS_IMPLICIT), OCI_SUCCESS);
  EXPECT_EQ(amt, 19u);
  EXPECT_EQ(got.text, "The quick brown fox");
  EXPECT_EQ(got.kinds, (std::vector<int>{OCI_FIRST_PIECE, OCI_NEXT_PIECE, OCI_LAST_PIECE}));
  for (auto* l : locs) EXPECT_EQ(oci.OCIDescriptorFree(l, OCI_DTYPE_LOB), OCI_SUCCESS);
}

TEST_F(LobClientTest, BlobBytesAndTypeMismatches) {
  std::vector<OCILobLocator*> locs = {newLocator(c)};
  LobFetch f = fetchLocators(c, "select pic from docs where id = 1", SQLT_BLOB, locs);
  ASSERT_TRUE(f.status == OCI_SUCCESS || f.status == OCI_NO_DATA) << c.error().text;
  ub4 len = 0;
  ASSERT_EQ(oci.OCILobGetLength(c.svc, c.err, locs[0], &len), OCI_SUCCESS);
  EXPECT_EQ(len, 5u);
  unsigned char buf[16];
  ub4 amt = len;
  ASSERT_EQ(oci.OCILobRead(c.svc, c.err, locs[0], &amt, 1, buf, sizeof buf, nullptr, nullptr, 0, 0), OCI_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), amt), std::string("\xDE\xAD\xBE\xEF\x00", 5));

  // An 8.0 client reads a LOB only through a locator of its own type.
  f = fetchLocators(c, "select body from docs where id = 1", SQLT_BLOB, locs);
  EXPECT_EQ(f.status, OCI_ERROR);
  EXPECT_EQ(c.error().code, 932);
  struct { char text[64]; } out;
  OCIStmt* st = c.prepare("select body from docs where id = 1");
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  OCIDefine* def = nullptr;
  oci.OCIDefineByPos(st, &def, c.err, 1, out.text, sizeof out.text, SQLT_STR, nullptr, nullptr, nullptr, OCI_DEFAULT);
  EXPECT_EQ(oci.OCIStmtFetch(st, c.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(c.error().code, 932);
  oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  oci.OCIDescriptorFree(locs[0], OCI_DTYPE_LOB);
}

TEST_F(LobClientTest, LocatorBoundAsInputCopiesTheValue) {
  std::vector<OCILobLocator*> locs = {newLocator(c)};
  ASSERT_NE(fetchLocators(c, "select body from docs where id = 1", SQLT_CLOB, locs).status, OCI_ERROR);
  OCIStmt* ins = c.prepare("insert into docs (id, body) values (4, :b)");
  OCIBind* b = nullptr;
  ASSERT_EQ(oci.OCIBindByName(ins, &b, c.err, reinterpret_cast<const OraText*>(":b"), 2, &locs[0], -1, SQLT_CLOB,
                              nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  ASSERT_EQ(oci.OCIStmtExecute(c.svc, ins, c.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << c.error().text;
  oci.OCIHandleFree(ins, OCI_HTYPE_STMT);
  ASSERT_NE(fetchLocators(c, "select body from docs where id = 4", SQLT_CLOB, locs).status, OCI_ERROR);
  ub4 len = 0;
  ASSERT_EQ(oci.OCILobGetLength(c.svc, c.err, locs[0], &len), OCI_SUCCESS);
  EXPECT_EQ(len, 19u);
  oci.OCIDescriptorFree(locs[0], OCI_DTYPE_LOB);
}

// The whole value behind a locator, read in one call.
std::string wholeLob(Conn& c, OCILobLocator* l) {
  char buf[256];
  ub4 amt = 0;
  if (c.oci.OCILobRead(c.svc, c.err, l, &amt, 1, buf, sizeof buf, nullptr, nullptr, 0, 0) != OCI_SUCCESS) return "<none>";
  return std::string(buf, amt);
}

TEST_F(LobClientTest, WritesGoToTheLockedRowInOnePieceAndInPieces) {
  ASSERT_EQ(oci.OCITransCommit(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  Conn other{oci};
  ASSERT_EQ(other.logon("SCOTT", "TIGER"), OCI_SUCCESS) << other.error().text;
  std::vector<OCILobLocator*> locs = {newLocator(c)};
  ASSERT_NE(fetchLocators(c, "select body from docs where id = 2 for update", SQLT_CLOB, locs).status, OCI_ERROR)
      << c.error().text;

  // One piece each; a write past the end leaves spaces between.
  struct Write { ub4 offset; const char* text; const char* after; } writes[] = {
      {1, "Hello", "Hello"}, {8, "World", "Hello  World"}, {2, "EY", "HEYlo  World"}};
  for (const Write& w : writes) {
    ub4 amt = static_cast<ub4>(std::strlen(w.text));
    ASSERT_EQ(oci.OCILobWrite(c.svc, c.err, locs[0], &amt, w.offset, const_cast<char*>(w.text), amt, OCI_ONE_PIECE,
                              nullptr, nullptr, 0, SQLCS_IMPLICIT),
              OCI_SUCCESS)
        << c.error().text;
    EXPECT_EQ(amt, std::strlen(w.text));
    EXPECT_EQ(wholeLob(c, locs[0]), w.after);
  }
  // The change is the session's until it commits.
  EXPECT_EQ(query(other, "select dbms_lob.getlength(body) from docs where id = 2"), (Rows{{"0"}}));
  EXPECT_EQ(query(c, "select dbms_lob.substr(body, 40, 1) from docs where id = 2"), (Rows{{"HEYlo  World"}}));

  // Polling pieces over the start of row 1's text: the rest of it stays.
  ASSERT_NE(fetchLocators(c, "select body from docs where id = 1 for update", SQLT_CLOB, locs).status, OCI_ERROR);
  struct Piece { ub1 kind; const char* text; sword status; } pieces[] = {
      {OCI_FIRST_PIECE, "abcd", OCI_NEED_DATA}, {OCI_NEXT_PIECE, "efgh", OCI_NEED_DATA},
      {OCI_LAST_PIECE, "ijkl", OCI_SUCCESS}};
  ub4 amt = 12;
  for (const Piece& p : pieces)
    ASSERT_EQ(oci.OCILobWrite(c.svc, c.err, locs[0], &amt, 1, const_cast<char*>(p.text), 4, p.kind, nullptr, nullptr,
                              0, SQLCS_IMPLICIT),
              p.status)
        << c.error().text;
  EXPECT_EQ(amt, 12u);
  EXPECT_EQ(wholeLob(c, locs[0]), "abcdefghijklown fox");

  // A callback hands the pieces after the first; offsets and amounts of a BLOB are bytes.
  std::vector<OCILobLocator*> pics = {newLocator(c)};
  ASSERT_NE(fetchLocators(c, "select pic from docs where id = 1 for update", SQLT_BLOB, pics).status, OCI_ERROR);
  struct Feed { int calls = 0; } feed;
  auto cb = [](void* ctx, void* b, ub4* len, ub1* piece) -> sb4 {
    auto* f = static_cast<Feed*>(ctx);
    const char* next = f->calls++ == 0 ? "\x03\x04" : "\x05";
    *len = static_cast<ub4>(std::strlen(next));
    std::memcpy(b, next, *len);
    *piece = f->calls == 2 ? OCI_LAST_PIECE : OCI_NEXT_PIECE;
    return 0;
  };
  char first[2] = {'\x01', '\x02'};
  amt = 0;
  ASSERT_EQ(oci.OCILobWrite(c.svc, c.err, pics[0], &amt, 2, first, 2, OCI_FIRST_PIECE, &feed, cb, 0, 0), OCI_SUCCESS)
      << c.error().text;
  EXPECT_EQ(amt, 5u);
  EXPECT_EQ(wholeLob(c, pics[0]), std::string("\xDE\x01\x02\x03\x04\x05", 6));

  ASSERT_EQ(oci.OCITransCommit(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(query(other, "select dbms_lob.substr(body, 40, 1) from docs where id in (1, 2) order by id"),
            (Rows{{"abcdefghijklown fox"}, {"HEYlo  World"}}));
  oci.OCIDescriptorFree(locs[0], OCI_DTYPE_LOB);
  oci.OCIDescriptorFree(pics[0], OCI_DTYPE_LOB);
}

TEST_F(LobClientTest, TrimEraseAppendAndWhatARowMustBe) {
  ASSERT_EQ(oci.OCITransCommit(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  std::vector<OCILobLocator*> locs = {newLocator(c), newLocator(c)};
  // A locator of a row the transaction does not hold cannot write.
  ASSERT_NE(fetchLocators(c, "select body from docs where id = 1", SQLT_CLOB, locs).status, OCI_ERROR);
  ub4 amt = 1;
  char x[] = "x";
  EXPECT_EQ(oci.OCILobWrite(c.svc, c.err, locs[0], &amt, 1, x, 1, OCI_ONE_PIECE, nullptr, nullptr, 0, 0), OCI_ERROR);
  EXPECT_EQ(c.error().code, 22920);
  EXPECT_EQ(oci.OCILobTrim(c.svc, c.err, locs[0], 3), OCI_ERROR);
  EXPECT_EQ(c.error().code, 22920);

  ASSERT_NE(fetchLocators(c, "select body from docs order by id for update", SQLT_CLOB, locs).status, OCI_ERROR);
  // A one-piece write needs the whole amount in its buffer.
  amt = 5;
  EXPECT_EQ(oci.OCILobWrite(c.svc, c.err, locs[0], &amt, 1, x, 1, OCI_ONE_PIECE, nullptr, nullptr, 0, 0), OCI_ERROR);
  EXPECT_EQ(c.error().code, 24811);

  ub4 erased = 10;
  ASSERT_EQ(oci.OCILobErase(c.svc, c.err, locs[0], &erased, 17), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(erased, 3u);  // no further than the end
  EXPECT_EQ(wholeLob(c, locs[0]), "The quick brown    ");  // "fox" blanked
  ASSERT_EQ(oci.OCILobTrim(c.svc, c.err, locs[0], 9), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(wholeLob(c, locs[0]), "The quick");
  EXPECT_EQ(oci.OCILobTrim(c.svc, c.err, locs[0], 10), OCI_ERROR);
  EXPECT_EQ(c.error().code, 22926);
  ASSERT_EQ(oci.OCILobAppend(c.svc, c.err, locs[1], locs[0]), OCI_SUCCESS) << c.error().text;
  ASSERT_EQ(oci.OCILobAppend(c.svc, c.err, locs[1], locs[0]), OCI_SUCCESS) << c.error().text;
  EXPECT_EQ(query(c, "select dbms_lob.substr(body, 40, 1) from docs where id in (1, 2) order by id"),
            (Rows{{"The quick"}, {"The quickThe quick"}}));

  // The writes belong to the transaction: a rollback takes them back.
  ASSERT_EQ(oci.OCITransRollback(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(query(c, "select dbms_lob.substr(body, 40, 1), dbms_lob.getlength(body) from docs where id in (1, 2) "
                    "order by id"),
            (Rows{{"The quick brown fox", "19"}, {"<null>", "0"}}));
  // Nor does a locator outlive the transaction it was selected in.
  amt = 1;
  EXPECT_EQ(oci.OCILobWrite(c.svc, c.err, locs[0], &amt, 1, x, 1, OCI_ONE_PIECE, nullptr, nullptr, 0, 0), OCI_ERROR);
  EXPECT_EQ(c.error().text, "ORA-22990: LOB locators cannot span transactions");
  for (auto* l : locs) oci.OCIDescriptorFree(l, OCI_DTYPE_LOB);
}

TEST_F(LobClientTest, BfileMustBeOpenedAndItsDirectoryExist) {
  std::vector<OCILobLocator*> locs = {newLocator(c, OCI_DTYPE_FILE)};
  LobFetch f = fetchLocators(c, "select ext from docs where id = 1", SQLT_BFILEE, locs);
  ASSERT_TRUE(f.status == OCI_SUCCESS || f.status == OCI_NO_DATA) << c.error().text;
  char buf[8];
  ub4 amt = 4;
  EXPECT_EQ(oci.OCILobRead(c.svc, c.err, locs[0], &amt, 1, buf, sizeof buf, nullptr, nullptr, 0, 0), OCI_ERROR);
  EXPECT_EQ(c.error().text, "ORA-22289: cannot perform FILEREAD operation on an unopened file or LOB");
  EXPECT_EQ(oci.OCILobFileOpen(c.svc, c.err, locs[0], OCI_FILE_READONLY), OCI_ERROR);
  EXPECT_EQ(c.error().text, "ORA-22285: non-existent directory or file for FILEOPEN operation");
  EXPECT_EQ(oci.OCILobFileClose(c.svc, c.err, locs[0]), OCI_SUCCESS);
  oci.OCIDescriptorFree(locs[0], OCI_DTYPE_FILE);
}

TEST_F(ClientTest, BfileReadFromItsDirectory) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "bfileXXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string content("GIF89a\0\x01 picture", 17);
  std::ofstream(folder + "/logo.gif", std::ios::binary) << content;
  Conn dba(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS);
  ASSERT_EQ(dba.run("create directory pictures as '" + folder + "'"), OCI_SUCCESS) << dba.error().text;
  EXPECT_EQ(dba.run("create directory pictures as '/elsewhere'"), OCI_ERROR);
  EXPECT_EQ(dba.error().code, 955);
  EXPECT_EQ(scalar(dba, "select directory_path from dba_directories where directory_name = 'PICTURES'"), folder);
  ASSERT_EQ(dba.run("create table pics (name varchar2(20), f bfile)"), OCI_SUCCESS);
  ASSERT_EQ(dba.run("insert into pics values ('logo', bfilename('PICTURES', 'logo.gif'))"), OCI_SUCCESS);
  ASSERT_EQ(dba.run("insert into pics values ('gone', bfilename('PICTURES', 'missing.gif'))"), OCI_SUCCESS);

  std::vector<OCILobLocator*> locs = {newLocator(dba, OCI_DTYPE_FILE), newLocator(dba, OCI_DTYPE_FILE)};
  LobFetch f = fetchLocators(dba, "select f from pics order by name desc", SQLT_BFILEE, locs);
  ASSERT_TRUE(f.status == OCI_SUCCESS || f.status == OCI_NO_DATA) << dba.error().text;
  ASSERT_EQ(oci.OCILobFileOpen(dba.svc, dba.err, locs[0], OCI_FILE_READONLY), OCI_SUCCESS) << dba.error().text;
  ub4 len = 0;
  ASSERT_EQ(oci.OCILobGetLength(dba.svc, dba.err, locs[0], &len), OCI_SUCCESS);
  EXPECT_EQ(len, content.size());
  char buf[64];
  ub4 amt = len;
  ASSERT_EQ(oci.OCILobRead(dba.svc, dba.err, locs[0], &amt, 1, buf, sizeof buf, nullptr, nullptr, 0, 0), OCI_SUCCESS);
  EXPECT_EQ(std::string(buf, amt), content);
  EXPECT_EQ(oci.OCILobFileClose(dba.svc, dba.err, locs[0]), OCI_SUCCESS);
  EXPECT_EQ(oci.OCILobRead(dba.svc, dba.err, locs[0], &amt, 1, buf, sizeof buf, nullptr, nullptr, 0, 0), OCI_ERROR);
  EXPECT_EQ(dba.error().code, 22289);
  // A file the directory does not hold.
  EXPECT_EQ(oci.OCILobFileOpen(dba.svc, dba.err, locs[1], OCI_FILE_READONLY), OCI_ERROR);
  EXPECT_EQ(dba.error().code, 22285);

  ASSERT_EQ(dba.run("drop directory pictures"), OCI_SUCCESS);
  EXPECT_EQ(dba.run("drop directory pictures"), OCI_ERROR);
  EXPECT_EQ(dba.error().text, "ORA-04043: object PICTURES does not exist");
  for (auto* l : locs) oci.OCIDescriptorFree(l, OCI_DTYPE_FILE);
  fs::remove_all(folder);
}

}  // namespace
