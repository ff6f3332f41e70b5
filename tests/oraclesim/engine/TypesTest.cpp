// Column types of each server version: the LOB and national types of Oracle 8, the limits and
// ROWIDs of Oracle 7.
#include "EngineFixture.h"

#include <regex>

using namespace osimtest;
using osim::OraType;
using osim::Value;

namespace {

const char* kLobTable =
    "create table docs (id number primary key, body clob, pic blob, note nclob, ext bfile, "
    "code nchar(3), label nvarchar2(20)) "
    "lob (body) store as docs_body (tablespace users chunk 4096 pctversion 20 cache "
    "disable storage in row storage (initial 10k) index docs_body_ix) "
    "lob (pic, note) store as (nocache nologging)";

TEST_F(EngineTest, LobAndNationalColumnsAsTheDictionaryShowsThem) {
  auto s = sys();
  run(*s, kLobTable);
  struct Case { const char* column; const char* type; const char* length; const char* charset; };
  const Case cases[] = {
      {"BODY", "CLOB", "4000", "CHAR_CS"},   {"PIC", "BLOB", "4000", ""},
      {"NOTE", "NCLOB", "4000", "NCHAR_CS"}, {"EXT", "BFILE", "530", ""},
      {"CODE", "NCHAR", "3", "NCHAR_CS"},    {"LABEL", "NVARCHAR2", "20", "NCHAR_CS"},
  };
  for (const auto& c : cases) {
    auto rows = run(*s, "select data_type, data_length, character_set_name from dba_tab_columns "
                        "where owner = 'SYSTEM' and table_name = 'DOCS' and column_name = :c",
                    {{"C", Value::text(c.column)}});
    ASSERT_EQ(rows.size(), 1u) << c.column;
    EXPECT_EQ(text(rows[0][0]), c.type) << c.column;
    EXPECT_EQ(text(rows[0][1]), c.length) << c.column;
    EXPECT_EQ(text(rows[0][2]), c.charset) << c.column;
  }
  // Internal LOBs have a LOB segment and index; a BFILE has none. Unnamed ones take
  // SYS_LOB<10-digit object id>C<5-digit column>$$; CHUNK is in bytes, rounded to blocks.
  const std::string obj = scalar(*s, "select object_id from dba_objects where owner = 'SYSTEM' and object_name = 'DOCS'");
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%010dC%05d$$", std::atoi(obj.c_str()), 4);  // NOTE is column 4
  auto lobs = run(*s, "select column_name, segment_name, index_name, chunk, pctversion, cache, logging, in_row "
                      "from dba_lobs where owner = 'SYSTEM' and table_name = 'DOCS' order by column_name");
  ASSERT_EQ(lobs.size(), 3u);
  const std::string block = scalar(*s, "select value from v$parameter where name = 'db_block_size'");
  const std::vector<std::vector<std::string>> want = {
      {"BODY", "DOCS_BODY", "DOCS_BODY_IX", block, "20", "YES", "YES", "NO"},
      {"NOTE", std::string("SYS_LOB") + suffix, std::string("SYS_IL") + suffix, block, "10", "NO", "NO", "YES"},
      {"PIC", "", "", block, "10", "NO", "NO", "YES"},
  };
  for (size_t r = 0; r < want.size(); ++r)
    for (size_t k = 0; k < want[r].size(); ++k) {
      if (!want[r][k].empty()) {
        EXPECT_EQ(text(lobs[r][k]), want[r][k]) << r << "," << k;
      }
    }
  EXPECT_EQ(text(lobs[2][1]).rfind("SYS_LOB", 0), 0u);
  EXPECT_EQ(scalar(*s, "select count(*) from user_lobs where table_name = 'DOCS'"), "3");
  // Each has its LOB segment and LOB index in the tablespace; the named one with its own storage.
  auto segs = run(*s, "select segment_type, tablespace_name, initial_extent from dba_segments "
                      "where owner = 'SYSTEM' and segment_name in ('DOCS_BODY', 'DOCS_BODY_IX') order by segment_type");
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(text(segs[0][0]), "LOBINDEX");
  EXPECT_EQ(text(segs[1][0]), "LOBSEGMENT");
  EXPECT_EQ(text(segs[1][1]), "USERS");
  const long long bs = std::atoll(block.c_str());
  EXPECT_EQ(std::atoll(text(segs[1][2]).c_str()), (10240 + bs - 1) / bs * bs);  // INITIAL 10K in whole blocks
  EXPECT_EQ(scalar(*s, "select count(*) from dba_segments where owner = 'SYSTEM' and segment_type like 'LOB%' "
                       "and (segment_name like 'SYS_LOB%' or segment_name like 'SYS_IL%' or segment_name like 'DOCS%')"),
            "6");
  const std::string freeBefore = scalar(*s, "select sum(bytes) from dba_free_space where tablespace_name = 'USERS'");
  run(*s, "drop table docs");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_lobs where table_name = 'DOCS'"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from dba_segments where segment_name in ('DOCS_BODY', 'DOCS_BODY_IX')"), "0");
  EXPECT_GT(std::atoll(scalar(*s, "select sum(bytes) from dba_free_space where tablespace_name = 'USERS'").c_str()),
            std::atoll(freeBefore.c_str()));
}

TEST_F(EngineTest, LobValuesInsertedAndSelected) {
  auto s = sys();
  run(*s, kLobTable);
  run(*s, "insert into docs (id, body, pic) values (1, 'first text', hextoraw('00FF10'))");
  run(*s, "insert into docs (id, body, pic) values (2, empty_clob(), empty_blob())");
  run(*s, "insert into docs (id) values (3)");
  run(*s, "update docs set note = 'national', ext = bfilename('DOC_DIR', 'a.txt') where id = 1");
  auto st = s->prepare("select body, pic, note, ext from docs order by id");
  st->execute();
  const auto& cols = st->columns();
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_EQ(cols[0].type, OraType::Clob);
  EXPECT_FALSE(cols[0].nchar);
  EXPECT_EQ(cols[1].type, OraType::Blob);
  EXPECT_EQ(cols[2].type, OraType::Clob);
  EXPECT_TRUE(cols[2].nchar);
  EXPECT_EQ(cols[3].type, OraType::Bfile);
  std::vector<Value> row;
  ASSERT_TRUE(st->fetch(row));
  EXPECT_EQ(row[0].s, "first text");
  EXPECT_EQ(row[1].s, std::string("\x00\xff\x10", 3));
  EXPECT_EQ(row[2].s, "national");
  ASSERT_TRUE(st->fetch(row));
  // An empty LOB is a value of length zero, not NULL.
  EXPECT_FALSE(row[0].isNull());
  EXPECT_EQ(row[0].s, "");
  EXPECT_FALSE(row[1].isNull());
  ASSERT_TRUE(st->fetch(row));
  EXPECT_TRUE(row[0].isNull());
  EXPECT_EQ(scalar(*s, "select count(*) from docs where body is not null"), "2");
  // A long literal goes into a CLOB whole.
  const std::string big(3000, 'x');
  run(*s, "update docs set body = :b where id = 3", {{"B", Value::text(big)}});
  EXPECT_EQ(scalar(*s, "select body from docs where id = 3"), big);
  // LOBs are not compared in SQL; DBMS_LOB reads them.
  EXPECT_EQ(errorOf(*s, "select id from docs where body = 'first text'"), 932);
  struct Case { const char* expr; const char* want; };
  const Case reads[] = {
      {"dbms_lob.getlength(body)", "10"},       {"dbms_lob.getlength(pic)", "3"},
      {"dbms_lob.substr(body, 4, 7)", "text"},  {"dbms_lob.substr(body)", "first text"},
      {"dbms_lob.substr(body, 4, 11)", ""},     {"dbms_lob.instr(body, 't')", "5"},
      {"dbms_lob.instr(body, 't', 1, 2)", "7"}, {"dbms_lob.instr(body, 'zz')", "0"},
  };
  for (const auto& c : reads)
    EXPECT_EQ(scalar(*s, std::string("select ") + c.expr + " from docs where id = 1"), c.want) << c.expr;
  EXPECT_EQ(scalar(*s, "select dbms_lob.getlength(body) from docs where id = 2"), "0");
}

TEST_F(EngineTest, DirectoriesAsTheDictionaryShowsThem) {
  auto s = sys();
  run(*s, "create directory doc_dir as '/u01/app/docs'");
  EXPECT_EQ(scalar(*s, "select owner || ' ' || directory_path from dba_directories where directory_name = 'DOC_DIR'"),
            "SYS /u01/app/docs");
  EXPECT_EQ(scalar(*s, "select count(*) from all_directories where directory_name = 'DOC_DIR'"), "1");
  EXPECT_EQ(errorOf(*s, "select * from user_directories"), 942);
  makeUser("PLAIN", "CREATE SESSION");
  auto plain = logon("PLAIN", "PLAIN");
  EXPECT_EQ(errorOf(*plain, "create directory mine as '/u01/mine'"), 1031);
  EXPECT_EQ(errorOf(*plain, "drop directory doc_dir"), 1031);
  run(*s, "drop directory doc_dir");
  EXPECT_EQ(errorOf(*s, "drop directory doc_dir"), 4043);
}

TEST_F(EngineTest, StringLengthLimitsOfOracle8) {
  auto s = sys();
  struct Case { const char* type; int code; };
  const Case cases[] = {
      {"varchar2(4000)", 0}, {"varchar2(4001)", 910}, {"char(2000)", 0}, {"char(2001)", 910},
      {"raw(2000)", 0},      {"raw(2001)", 910},      {"nvarchar2(4001)", 910}, {"nchar(2001)", 910},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(*s, std::string("create table lim (c ") + c.type + ")"), c.code) << c.type;
    if (c.code == 0) run(*s, "drop table lim");
  }
  EXPECT_EQ(errorOf(*s, "create table badlob (c clob, d number) lob (x) store as (cache)"), 904);
  EXPECT_EQ(errorOf(*s, "create table badlob (c clob) lob (c) store as (chunk 65536)"), 22851);
}

std::string messageOf(osim::Session& s, const std::string& sql) {
  try {
    run(s, sql);
  } catch (const osim::OraError& e) {
    return e.what();
  }
  return "(no error)";
}

// The NOT NULL errors as each version words them.
struct NotNullCase {
  const char* sql;
  const char* oracle8;
  const char* oracle7;
};
const NotNullCase kNotNull[] = {
    {"insert into nn (id) values (null)", "ORA-01400: cannot insert NULL into (\"SYSTEM\".\"NN\".\"ID\")",
     "ORA-01400: mandatory (NOT NULL) column is missing or NULL during insert"},
    {"update nn set id = null", "ORA-01407: cannot update (\"SYSTEM\".\"NN\".\"ID\") to NULL",
     "ORA-01407: cannot update mandatory (NOT NULL) column to NULL"},
};

TEST_F(EngineTest, NotNullErrorsNameTheColumn) {
  auto s = sys();
  run(*s, "create table nn (id number not null)");
  run(*s, "insert into nn values (1)");
  for (const auto& c : kNotNull) EXPECT_EQ(messageOf(*s, c.sql), c.oracle8) << c.sql;
}

class Oracle7TypesTest : public EngineTest {
protected:
  bool oracle7() const override { return true; }
};

TEST_F(Oracle7TypesTest, TypesAndLimitsOfOracle7) {
  auto s = sys();
  struct Case { const char* type; int code; };
  const Case cases[] = {
      {"clob", 902},         {"blob", 902},          {"nclob", 902},    {"bfile", 902},
      {"nchar(10)", 902},    {"nvarchar2(10)", 902}, {"varchar2(2000)", 0}, {"varchar2(2001)", 910},
      {"char(255)", 0},      {"char(256)", 910},     {"raw(255)", 0},   {"raw(256)", 910},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(*s, std::string("create table lim (c ") + c.type + ")"), c.code) << c.type;
    if (c.code == 0) run(*s, "drop table lim");
  }
  // Nor the LOB functions and directory objects of 8.0.
  struct Statement { const char* sql; int code; };
  const Statement statements[] = {
      {"select count(*) from dba_lobs", 942},          {"select empty_clob() from dual", 904},
      {"select bfilename('D', 'f') from dual", 904},   {"create directory d as '/u01/d'", 901},
      {"drop directory d", 950},                       {"select dbms_lob.getlength('x') from dual", 904},
  };
  for (const auto& st : statements) EXPECT_EQ(errorOf(*s, st.sql), st.code) << st.sql;
}

TEST_F(Oracle7TypesTest, RestrictedRowids) {
  auto s = sys();
  run(*s, "create table r7 (n number)");
  run(*s, "insert into r7 values (1)");
  run(*s, "insert into r7 values (2)");
  auto rows = run(*s, "select rowid, n from r7 order by n");
  ASSERT_EQ(rows.size(), 2u);
  // block.row.file, each part in hexadecimal
  const std::regex restricted("[0-9A-F]{8}\\.[0-9A-F]{4}\\.[0-9A-F]{4}");
  for (auto& r : rows) EXPECT_TRUE(std::regex_match(text(r[0]), restricted)) << text(r[0]);
  EXPECT_NE(text(rows[0][0]), text(rows[1][0]));
  // A ROWID finds its row again, for update and delete.
  run(*s, "update r7 set n = 10 where rowid = :r", {{"R", rows[0][0]}});
  EXPECT_EQ(scalar(*s, "select n from r7 where rowid = :r", {{"R", rows[0][0]}}), "10");
  run(*s, "delete from r7 where rowid = :r", {{"R", rows[1][0]}});
  EXPECT_EQ(scalar(*s, "select count(*) from r7"), "1");
  // Rows of another table never share a ROWID with these.
  run(*s, "create table r7b (n number)");
  run(*s, "insert into r7b values (1)");
  EXPECT_NE(scalar(*s, "select rowid from r7b"), text(rows[0][0]));
  EXPECT_EQ(scalar(*s, "select count(*) from r7 where rowid = (select rowid from r7b)"), "0");
  EXPECT_EQ(scalar(*s, "select n from r7b where rowid = :r", {{"R", Value::text(scalar(*s, "select rowid from r7b"))}}),
            "1");
}

TEST_F(Oracle7TypesTest, NotNullErrorsInOracle7Words) {
  auto s = sys();
  run(*s, "create table nn (id number not null)");
  run(*s, "insert into nn values (1)");
  for (const auto& c : kNotNull) EXPECT_EQ(messageOf(*s, c.sql), c.oracle7) << c.sql;
  // Inside PL/SQL the error keeps its line of the block.
  const std::string inBlock = messageOf(*s, "begin insert into nn values (null); end;");
  EXPECT_EQ(inBlock.substr(0, inBlock.find('\n')), kNotNull[0].oracle7);
}

}  // namespace

namespace {

// RAWTOHEX gives the hex digits of the bytes, whether the bytes come from a RAW column, from
// HEXTORAW or from text spelling hex (which Oracle turns into RAW first).
TEST_F(EngineTest, RawToHexSpellsTheBytes) {
  auto s = sys();
  run(*s, "create table rawt (r raw(4))");
  run(*s, "insert into rawt values (hextoraw('0a0B'))");
  EXPECT_EQ(scalar(*s, "select rawtohex(r) from rawt"), "0A0B");
  EXPECT_EQ(scalar(*s, "select rawtohex(hextoraw('ff')) from dual"), "FF");
  EXPECT_EQ(scalar(*s, "select rawtohex('0a1b') from dual"), "0A1B");
  EXPECT_EQ(scalar(*s, "select nvl(rawtohex(null), 'null') from dual"), "null");
}

}  // namespace
