#include "engine/Storage.h"

#include "catalog/Schema.h"
#include "plsql/DbmsJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace osim {

using sql::StmtKind;

namespace {

// Undo a transaction writes into its rollback segment: a header and its undo records.
const std::string kUndoBytes = "512 + 200 * X.USED_UREC";

const char* kStorageTables = R"SQL(
CREATE TABLE OSIM_DATAFILE(FILE_ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE, TS TEXT NOT NULL,
  BLOCKS INTEGER NOT NULL, CREATE_BLOCKS INTEGER NOT NULL, AUTOEXT INTEGER NOT NULL DEFAULT 0,
  MAXBLOCKS INTEGER NOT NULL DEFAULT 0, INCBLOCKS INTEGER NOT NULL DEFAULT 0,
  STATUS TEXT NOT NULL DEFAULT 'ONLINE', CREATED REAL NOT NULL, BACKUP INTEGER NOT NULL DEFAULT 0,
  BACKUP_CHANGE INTEGER NOT NULL DEFAULT 0, BACKUP_TIME REAL,
  PHYRDS INTEGER NOT NULL DEFAULT 0, PHYWRTS INTEGER NOT NULL DEFAULT 0);
CREATE TABLE OSIM_SEGMENT(SEG INTEGER PRIMARY KEY, OWNER TEXT NOT NULL, NAME TEXT NOT NULL,
  TYPE TEXT NOT NULL, TS TEXT NOT NULL, OBJ INTEGER, INITIAL_EXT INTEGER NOT NULL,
  NEXT_EXT INTEGER NOT NULL, MIN_EXT INTEGER NOT NULL, MAX_EXT INTEGER, PCT_INC INTEGER NOT NULL,
  USED_BYTES INTEGER NOT NULL DEFAULT 0);
CREATE INDEX OSIM_SEGMENT_OBJ ON OSIM_SEGMENT(OBJ);
CREATE TABLE OSIM_EXTENT(SEG INTEGER NOT NULL, EXTNO INTEGER NOT NULL, FILE_ID INTEGER NOT NULL,
  BLOCK_ID INTEGER NOT NULL, BLOCKS INTEGER NOT NULL, PRIMARY KEY(SEG, EXTNO));
CREATE INDEX OSIM_EXTENT_FILE ON OSIM_EXTENT(FILE_ID, BLOCK_ID);
CREATE TABLE OSIM_RBS(USN INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE, IS_PUBLIC INTEGER NOT NULL DEFAULT 0,
  SEG INTEGER NOT NULL, STATUS TEXT NOT NULL, OPTIMAL INTEGER, GETS INTEGER NOT NULL DEFAULT 0,
  WAITS INTEGER NOT NULL DEFAULT 0, WRITES INTEGER NOT NULL DEFAULT 0, WRAPS INTEGER NOT NULL DEFAULT 0,
  EXTENDS INTEGER NOT NULL DEFAULT 0, SHRINKS INTEGER NOT NULL DEFAULT 0, HWM INTEGER NOT NULL DEFAULT 0);
CREATE TRIGGER OSIM_RBS_PENDING AFTER DELETE ON OSIM_TX BEGIN
  UPDATE OSIM_RBS SET STATUS = 'OFFLINE' WHERE USN = OLD.USN AND STATUS = 'PENDING OFFLINE'
    AND NOT EXISTS (SELECT 1 FROM OSIM_TX WHERE USN = OLD.USN);
END;
CREATE TABLE OSIM_FREEBOUND(FILE_ID INTEGER NOT NULL, BLOCK_ID INTEGER NOT NULL, PRIMARY KEY(FILE_ID, BLOCK_ID));
CREATE TABLE OSIM_LOG(GRP INTEGER PRIMARY KEY, SEQ INTEGER NOT NULL, BYTES INTEGER NOT NULL,
  STATUS TEXT NOT NULL, FIRST_CHANGE INTEGER NOT NULL, FIRST_TIME REAL);
CREATE TABLE OSIM_LOGFILE(GRP INTEGER NOT NULL, MEMBER TEXT NOT NULL PRIMARY KEY, STATUS TEXT);
CREATE TABLE OSIM_LOGHIST(RECID INTEGER PRIMARY KEY, SEQ INTEGER NOT NULL, FIRST_CHANGE INTEGER NOT NULL,
  FIRST_TIME REAL NOT NULL, NEXT_CHANGE INTEGER NOT NULL);
ALTER TABLE OSIM_TABLESPACE ADD COLUMN INITIAL_EXT INTEGER NOT NULL DEFAULT 10240;
ALTER TABLE OSIM_TABLESPACE ADD COLUMN NEXT_EXT INTEGER NOT NULL DEFAULT 10240;
ALTER TABLE OSIM_TABLESPACE ADD COLUMN MIN_EXT INTEGER NOT NULL DEFAULT 1;
ALTER TABLE OSIM_TABLESPACE ADD COLUMN MAX_EXT INTEGER NOT NULL DEFAULT 121;
ALTER TABLE OSIM_TABLESPACE ADD COLUMN PCT_INC INTEGER NOT NULL DEFAULT 50;
ALTER TABLE OSIM_TABLESPACE ADD COLUMN MIN_EXTLEN INTEGER NOT NULL DEFAULT 0;
ALTER TABLE OSIM_TABLESPACE ADD COLUMN TSNO INTEGER;
)SQL";

// Where the search for free space in each file may start: no free block lies below UPTO, and no
// hole of BELOW blocks or more begins below FITTO. Freed extents lower both; a file made,
// resized or dropped forgets them, whichever statement does so.
const char* kHoleFreeSchema = R"SQL(
CREATE TABLE IF NOT EXISTS OSIM_HOLEFREE(FILE_ID INTEGER PRIMARY KEY, UPTO INTEGER NOT NULL,
  FITTO INTEGER NOT NULL, BELOW INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS OSIM_HOLEFREE_FREED AFTER DELETE ON OSIM_EXTENT BEGIN
  UPDATE OSIM_HOLEFREE SET UPTO = MIN(UPTO, OLD.BLOCK_ID), FITTO = MIN(FITTO, UPTO, OLD.BLOCK_ID)
  WHERE FILE_ID = OLD.FILE_ID;
END;
CREATE TRIGGER IF NOT EXISTS OSIM_HOLEFREE_MOVED AFTER UPDATE OF FILE_ID, BLOCK_ID, BLOCKS ON OSIM_EXTENT BEGIN
  DELETE FROM OSIM_HOLEFREE WHERE FILE_ID IN (OLD.FILE_ID, NEW.FILE_ID);
END;
CREATE TRIGGER IF NOT EXISTS OSIM_HOLEFREE_FILE_ADDED AFTER INSERT ON OSIM_DATAFILE BEGIN
  DELETE FROM OSIM_HOLEFREE WHERE FILE_ID = NEW.FILE_ID;
END;
CREATE TRIGGER IF NOT EXISTS OSIM_HOLEFREE_FILE_RESIZED AFTER UPDATE OF FILE_ID, BLOCKS ON OSIM_DATAFILE BEGIN
  DELETE FROM OSIM_HOLEFREE WHERE FILE_ID IN (OLD.FILE_ID, NEW.FILE_ID);
END;
CREATE TRIGGER IF NOT EXISTS OSIM_HOLEFREE_FILE_DROPPED AFTER DELETE ON OSIM_DATAFILE BEGIN
  DELETE FROM OSIM_HOLEFREE WHERE FILE_ID = OLD.FILE_ID;
END;
)SQL";

// The holes between extents of every file: block 1 of a file is its header.
const char* kFreeSpace =
    "(SELECT F.TS AS TS, G.FILE_ID AS FILE_ID, G.S AS BLOCK_ID, G.E - G.S AS BLOCKS FROM ("
    "SELECT X.FILE_ID AS FILE_ID, X.BLOCK_ID + X.BLOCKS AS S, "
    "LEAD(X.BLOCK_ID, 1, (SELECT D.BLOCKS + 1 FROM OSIM_DATAFILE D WHERE D.FILE_ID = X.FILE_ID)) "
    "OVER (PARTITION BY X.FILE_ID ORDER BY X.BLOCK_ID) AS E FROM ("
    "SELECT FILE_ID, BLOCK_ID, BLOCKS FROM OSIM_EXTENT UNION ALL "
    "SELECT FILE_ID, 1, 1 FROM OSIM_DATAFILE) X) G JOIN OSIM_DATAFILE F ON F.FILE_ID = G.FILE_ID "
    "WHERE G.E > G.S)";

// Free space as DBA_FREE_SPACE lists it: a freed extent stays a free extent of its own, beside
// its free neighbours, until the tablespace is coalesced (OSIM_FREEBOUND keeps the edges).
const std::string kFreePieces = std::string(
    "(SELECT P.TS AS TS, P.FILE_ID AS FILE_ID, P.ST AS BLOCK_ID, "
    "LEAD(P.ST, 1, P.HE) OVER (PARTITION BY P.FILE_ID, P.HS ORDER BY P.ST) - P.ST AS BLOCKS FROM ("
    "SELECT H.TS AS TS, H.FILE_ID AS FILE_ID, H.BLOCK_ID AS HS, H.BLOCK_ID + H.BLOCKS AS HE, H.BLOCK_ID AS ST "
    "FROM ") + kFreeSpace + " H UNION ALL "
    "SELECT H.TS, H.FILE_ID, H.BLOCK_ID, H.BLOCK_ID + H.BLOCKS, B.BLOCK_ID FROM " + kFreeSpace +
    " H JOIN OSIM_FREEBOUND B ON B.FILE_ID = H.FILE_ID AND B.BLOCK_ID > H.BLOCK_ID "
    "AND B.BLOCK_ID < H.BLOCK_ID + H.BLOCKS) P)";

// Records the edges of the extents matching WHERE before they are freed.
void markFreed(sqlite3* c, const std::string& where) {
  execSql(c, "INSERT OR IGNORE INTO OSIM_FREEBOUND(FILE_ID, BLOCK_ID) SELECT FILE_ID, BLOCK_ID FROM OSIM_EXTENT "
             "WHERE " + where + " UNION SELECT FILE_ID, BLOCK_ID + BLOCKS FROM OSIM_EXTENT WHERE " + where);
}

[[noreturn]] void fail(int code, const std::string& text) {
  char head[16];
  std::snprintf(head, sizeof head, "ORA-%05d: ", code);
  throw OraError(code, head + text);
}

void needPriv(SessionCore& s, const char* p) {
  if (s.userNo != 0 && !s.hasPriv(p)) oraFail(1031);
}

std::string upper(std::string t) {
  for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t;
}

// "10K", "5M", "2048" -> bytes; -1 when not a size.
int64_t parseSize(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return -1;
  std::string unit = upper(end);
  if (unit == "K") v *= 1024;
  else if (unit == "M") v *= 1048576;
  else if (!unit.empty()) return -1;
  return static_cast<int64_t>(v);
}

int64_t roundToBlocks(int64_t bytes, int64_t bs) { return (bytes + bs - 1) / bs; }

// MAXEXTENTS when none is given: 121 for 2K blocks, 249 for 4K, 505 for 8K, 1017 for 16K.
int64_t defaultMaxExtents(int64_t bs) { return bs / 16 - 7; }

// A STORAGE (...) clause's tokens as keyword -> value text ("INITIAL" -> "10K").
std::vector<std::pair<std::string, std::string>> storagePairs(const std::vector<sql::Token>& t) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != sql::Tok::Ident) continue;
    std::string key = t[i].text;
    std::string value;
    size_t j = i + 1;
    if (j < t.size() && t[j].kind != sql::Tok::Ident) {
      // Storage sizes and counts are integers in the grammar: 0.5K does not parse.
      if (t[j].kind == sql::Tok::Number && t[j].text.find_first_not_of("0123456789") != std::string::npos)
        oraFail(922);
      value = t[j++].text;
      if (j < t.size() && (t[j].isWord("K") || t[j].isWord("M"))) value += t[j++].text;
    } else if (j < t.size() && (t[j].isWord("UNLIMITED") || t[j].isWord("NULL"))) {
      value = t[j++].text;
    }
    out.push_back({key, value});
    i = j - 1;
  }
  return out;
}

struct StorageParams {
  int64_t initial = 0, next = 0, minExt = 1, pctInc = 50;
  std::optional<int64_t> maxExt = 121;
};

void applyStorage(StorageParams& p, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (auto& [k, v] : pairs) {
    if (k == "INITIAL" && parseSize(v) > 0) p.initial = parseSize(v);
    else if (k == "NEXT" && parseSize(v) > 0) p.next = parseSize(v);
    else if (k == "MINEXTENTS" && parseSize(v) > 0) p.minExt = parseSize(v);
    else if (k == "PCTINCREASE" && parseSize(v) >= 0) p.pctInc = parseSize(v);
    else if (k == "MAXEXTENTS") p.maxExt = v == "UNLIMITED" ? 2147483645 : parseSize(v);
  }
}

StorageParams tablespaceDefaults(sqlite3* c, const std::string& ts) {
  StorageParams p;
  Stmt q(c, "SELECT INITIAL_EXT, NEXT_EXT, MIN_EXT, MAX_EXT, PCT_INC FROM OSIM_TABLESPACE WHERE NAME = ?");
  q.bind(1, ts);
  if (q.step()) {
    p.initial = q.i64(0); p.next = q.i64(1); p.minExt = q.i64(2); p.maxExt = q.i64(3); p.pctInc = q.i64(4);
  }
  return p;
}

void requireTablespace(sqlite3* c, const std::string& ts) {
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts)) == 0)
    fail(959, "tablespace '" + ts + "' does not exist");
}

// Blocks of extent EXTNO of a segment.
int64_t extentBlocks(sqlite3* c, int64_t seg, int64_t extno) {
  Stmt q(c, "SELECT INITIAL_EXT, NEXT_EXT, PCT_INC FROM OSIM_SEGMENT WHERE SEG = ?");
  q.bind(1, seg);
  if (!q.step()) return 1;
  const int64_t bs = blockSize(c);
  double bytes = extno == 0 ? q.dbl(0) : q.dbl(1) * std::pow(1.0 + q.dbl(2) / 100.0, double(extno - 1));
  return std::max<int64_t>(1, roundToBlocks(static_cast<int64_t>(bytes), bs));
}

// What a search for a hole learnt of one file, for the next search: the file has no free block
// below UPTO, and no hole of BELOW blocks or more begins below FITTO.
struct HoleHint {
  int64_t file = 0, upto = 2, fitTo = 2, below = 1;
};

// First free hole of at least NEED blocks in TS (in file FILE when not 0): (file, block) or (0, 0).
// The search in each file starts where its hint allows instead of walking every extent of a
// full tablespace; HINTS gets what it learnt of each file it looked at.
std::pair<int64_t, int64_t> findHole(sqlite3* c, const std::string& ts, int64_t need, int64_t file = 0,
                                     std::vector<HoleHint>* hints = nullptr) {
  need = std::max<int64_t>(need, 1);
  // The first hole that fits: a hole starts after the file header (block 2) or where an extent
  // ends, and lasts until the next extent (found through the index) or the end of the file.
  // Only the tablespace's own files are looked at.
  Stmt q(c, "WITH F AS (SELECT D.FILE_ID, D.BLOCKS, COALESCE(H.UPTO, 2) AS A, "
            "CASE WHEN ?3 >= H.BELOW AND H.FITTO > H.UPTO THEN H.FITTO ELSE COALESCE(H.UPTO, 2) END AS LO "
            "FROM OSIM_DATAFILE D LEFT JOIN OSIM_HOLEFREE H ON H.FILE_ID = D.FILE_ID "
            "WHERE D.TS = ?1 AND (?2 = 0 OR D.FILE_ID = ?2)), "
            "C AS (SELECT FILE_ID AS FID, LO AS S, BLOCKS AS FB, A, LO FROM F UNION ALL "
            "SELECT X.FILE_ID, X.BLOCK_ID + X.BLOCKS, F.BLOCKS, F.A, F.LO FROM F JOIN OSIM_EXTENT X "
            "ON X.FILE_ID = F.FILE_ID AND X.BLOCK_ID >= F.LO), "
            "G AS (SELECT FID, S, A, LO, COALESCE((SELECT MIN(Y.BLOCK_ID) FROM OSIM_EXTENT Y "
            "WHERE Y.FILE_ID = C.FID AND Y.BLOCK_ID >= C.S), C.FB + 1) - C.S AS N FROM C) "
            "SELECT FID, S, N, A, LO FROM G WHERE N >= 1 ORDER BY FID, S");
  q.bind(1, ts).bind(2, file).bind(3, need);
  HoleHint* h = nullptr;
  while (q.step()) {
    const int64_t fid = q.i64(0), start = q.i64(1);
    if (hints && (!h || h->file != fid)) {
      hints->push_back({fid, q.i64(3), q.i64(4), 1});
      h = &hints->back();
      // Searched from its first free block: that is where it is.
      if (q.i64(3) == q.i64(4)) h->upto = start;
    }
    if (q.i64(2) >= need) {
      if (h) {
        // The extent takes the hole's first blocks; every hole before it was too small.
        if (h->upto == start) h->upto = start + need;
        h->fitTo = start + need;
        h->below = need;
      }
      return {fid, start};
    }
    if (h) {
      h->fitTo = start + 1;
      h->below = need;
    }
  }
  return {0, 0};
}

// A schema object's segment takes an extent only within its owner's quota on the tablespace,
// unless the owner holds UNLIMITED TABLESPACE itself (ORA-01950 without any quota there,
// ORA-01536 past it). Rollback and temporary segments are the instance's own.
void checkQuota(sqlite3* c, const std::string& owner, const std::string& type, const std::string& ts,
                int64_t blocks) {
  if (type != "TABLE" && type != "INDEX" && type != "CLUSTER" && type != "LOBSEGMENT" && type != "LOBINDEX") return;
  Stmt q(c, "SELECT EXISTS(SELECT 1 FROM OSIM_SYSGRANT P WHERE P.GRANTEE = U.USERNO AND "
            "P.PRIVILEGE = 'UNLIMITED TABLESPACE'), Q.MAX_BYTES FROM OSIM_USER U LEFT JOIN OSIM_TS_QUOTA Q "
            "ON Q.USERNO = U.USERNO AND Q.TS = ?2 WHERE U.NAME = ?1");
  q.bind(1, owner).bind(2, ts);
  if (!q.step() || q.i64(0)) return;
  if (q.isNull(1)) oraFail(1950, {ts});
  const int64_t max = q.i64(1);
  if (max < 0) return;
  Stmt used(c, "SELECT COALESCE(SUM(X.BLOCKS), 0) FROM OSIM_SEGMENT G JOIN OSIM_EXTENT X ON X.SEG = G.SEG "
               "WHERE G.OWNER = ? AND G.TS = ?");
  used.bind(1, owner).bind(2, ts);
  used.step();
  if ((used.i64(0) + blocks) * blockSize(c) > max) oraFail(1536, {ts});
}

// Allocates the next extent of SEG (of BLOCKS blocks, in file FILE, when given); false when
// there is no room left.
bool allocateExtent(sqlite3* c, int64_t seg, int64_t blocks = 0, int64_t file = 0) {
  Stmt info(c, "SELECT TS, OWNER, TYPE FROM OSIM_SEGMENT WHERE SEG = ?");
  info.bind(1, seg);
  if (!info.step()) return false;
  const std::string ts = info.text(0);
  const int64_t extno = queryInt(c, "SELECT COUNT(*) FROM OSIM_EXTENT WHERE SEG = " + std::to_string(seg));
  const int64_t need = blocks > 0 ? blocks : extentBlocks(c, seg, extno);
  checkQuota(c, info.text(1), info.text(2), ts, need);
  std::vector<HoleHint> hints;
  auto hole = findHole(c, ts, need, file, &hints);
  if (!hole.first) {
    // An autoextensible file grows by its increment (or what the extent needs) up to its maximum.
    Stmt f(c, "SELECT FILE_ID, BLOCKS, MAXBLOCKS, INCBLOCKS FROM OSIM_DATAFILE WHERE TS = ?1 AND AUTOEXT = 1 "
              "AND (?2 = 0 OR FILE_ID = ?2) ORDER BY FILE_ID");
    f.bind(1, ts).bind(2, file);
    while (f.step() && !hole.first) {
      int64_t grow = std::max(need, f.i64(3));
      if (f.i64(1) + grow > f.i64(2)) grow = f.i64(2) - f.i64(1);
      if (grow < need) continue;
      execSql(c, "UPDATE OSIM_DATAFILE SET BLOCKS = BLOCKS + " + std::to_string(grow) +
                     " WHERE FILE_ID = " + std::to_string(f.i64(0)));
      hints.clear();
      hole = findHole(c, ts, need, file, &hints);
    }
  }
  Stmt hint(c, "INSERT INTO OSIM_HOLEFREE(FILE_ID, UPTO, FITTO, BELOW) VALUES(?, ?, ?, ?) "
               "ON CONFLICT(FILE_ID) DO UPDATE SET UPTO = excluded.UPTO, FITTO = excluded.FITTO, BELOW = excluded.BELOW");
  for (const HoleHint& h : hints) {
    hint.reset();
    hint.bind(1, h.file).bind(2, h.upto).bind(3, h.fitTo).bind(4, h.below).exec();
  }
  if (!hole.first) return false;
  Stmt ins(c, "INSERT INTO OSIM_EXTENT(SEG, EXTNO, FILE_ID, BLOCK_ID, BLOCKS) VALUES(?, ?, ?, ?, ?)");
  ins.bind(1, seg).bind(2, extno).bind(3, hole.first).bind(4, hole.second).bind(5, need).exec();
  // Taking the space coalesces what it covers.
  execSql(c, "DELETE FROM OSIM_FREEBOUND WHERE FILE_ID = " + std::to_string(hole.first) + " AND BLOCK_ID > " +
                 std::to_string(hole.second) + " AND BLOCK_ID < " + std::to_string(hole.second + need));
  return true;
}

[[noreturn]] void failExtend(sqlite3* c, int64_t seg, bool maxReached, int64_t blocks = 0) {
  Stmt q(c, "SELECT OWNER, NAME, TYPE, TS, MAX_EXT FROM OSIM_SEGMENT WHERE SEG = ?");
  q.bind(1, seg);
  q.step();
  const std::string owner = q.text(0), name = q.text(1), type = q.text(2), ts = q.text(3);
  const bool index = type == "INDEX";
  if (maxReached)
    fail(index ? 1632 : 1631, "max # extents (" + q.text(4) + ") reached in " +
                                  (index ? "index " : "table ") + owner + "." + name);
  const int64_t extno = queryInt(c, "SELECT COUNT(*) FROM OSIM_EXTENT WHERE SEG = " + std::to_string(seg));
  const std::string by = std::to_string(blocks > 0 ? blocks : extentBlocks(c, seg, extno));
  if (type == "ROLLBACK")
    fail(1650, "unable to extend rollback segment " + name + " by " + by + " in tablespace " + ts);
  if (type == "TEMPORARY") fail(1652, "unable to extend temp segment by " + by + " in tablespace " + ts);
  // A segment being made that cannot have its first extent is not extended but never created.
  if (extno == 0) fail(1658, "unable to create INITIAL extent for segment in tablespace " + ts);
  fail(index ? 1654 : 1653, std::string("unable to extend ") + (index ? "index " : "table ") + owner +
                                "." + name + " by " + by + " in tablespace " + ts);
}

// Gives back the newest extents of rollback segment USN while it stays at least TARGET bytes
// and keeps MINEXTENTS; counts a shrink when one went.
void shrinkRollback(sqlite3* c, int64_t usn, int64_t target) {
  Stmt q(c, "SELECT R.SEG, G.MIN_EXT FROM OSIM_RBS R JOIN OSIM_SEGMENT G ON G.SEG = R.SEG WHERE R.USN = ?");
  q.bind(1, usn);
  if (!q.step()) return;
  const std::string sg = std::to_string(q.i64(0));
  const int64_t minExt = std::max<int64_t>(2, q.i64(1)), bs = blockSize(c);
  bool shrunk = false;
  for (;;) {
    Stmt e(c, "SELECT MAX(EXTNO), COUNT(*), SUM(BLOCKS), (SELECT BLOCKS FROM OSIM_EXTENT WHERE SEG = ?1 "
              "AND EXTNO = (SELECT MAX(EXTNO) FROM OSIM_EXTENT WHERE SEG = ?1)) FROM OSIM_EXTENT WHERE SEG = ?1");
    e.bind(1, q.i64(0));
    if (!e.step() || e.i64(1) <= minExt || (e.i64(2) - e.i64(3)) * bs < target) break;
    const std::string last = "SEG = " + sg + " AND EXTNO = " + std::to_string(e.i64(0));
    markFreed(c, last);
    execSql(c, "DELETE FROM OSIM_EXTENT WHERE " + last);
    shrunk = true;
  }
  if (shrunk) execSql(c, "UPDATE OSIM_RBS SET SHRINKS = SHRINKS + 1 WHERE USN = " + std::to_string(usn));
}

// The refusals of a rollback segment's storage clause: no PCTINCREASE, and OPTIMAL (rounded up to
// blocks) no smaller than the MINEXTENTS extents. Returns OPTIMAL in bytes when given.
std::optional<int64_t> rollbackOptimal(const std::vector<std::pair<std::string, std::string>>& pairs,
                                       const StorageParams& p, int64_t bs, bool& cleared) {
  std::optional<int64_t> optimal;
  cleared = false;
  for (auto& [k, v] : pairs) {
    if (k == "PCTINCREASE") fail(2192, "PCTINCREASE not allowed for rollback segment storage clauses");
    if (k != "OPTIMAL") continue;
    if (v == "NULL" || v.empty()) {
      cleared = true;
      optimal.reset();
      continue;
    }
    const int64_t blocks = roundToBlocks(parseSize(v), bs);
    const int64_t initial = roundToBlocks(p.initial, bs) + roundToBlocks(p.next, bs) * (p.minExt - 1);
    if (blocks < initial)
      fail(1593, "rollback segment optimal size (" + std::to_string(blocks) +
                     " blks) is smaller than the computed initial size (" + std::to_string(initial) + " blks)");
    optimal = blocks * bs;
  }
  return optimal;
}

// A new segment with its MINEXTENTS extents.
int64_t createSegment(sqlite3* c, const std::string& owner, const std::string& name, const std::string& type,
                      const std::string& ts, int64_t obj, const StorageParams& p) {
  Stmt ins(c, "INSERT INTO OSIM_SEGMENT(OWNER, NAME, TYPE, TS, OBJ, INITIAL_EXT, NEXT_EXT, MIN_EXT, MAX_EXT, PCT_INC) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  ins.bind(1, owner).bind(2, name).bind(3, type).bind(4, ts);
  if (obj) ins.bind(5, obj); else ins.bindNull(5);
  ins.bind(6, p.initial).bind(7, p.next).bind(8, p.minExt);
  if (p.maxExt) ins.bind(9, *p.maxExt); else ins.bindNull(9);
  ins.bind(10, p.pctInc).exec();
  const int64_t seg = sqlite3_last_insert_rowid(c);
  for (int64_t i = 0; i < p.minExt; ++i)
    if (!allocateExtent(c, seg)) failExtend(c, seg, false);
  return seg;
}

// Bytes a row of table OBJ takes, from its column types.
int64_t rowBytes(sqlite3* c, int64_t obj) {
  return 3 + queryInt(c, "SELECT COALESCE(SUM(CASE WHEN TYPE IN ('NUMBER', 'FLOAT') THEN 6 "
                         "WHEN TYPE = 'DATE' THEN 8 WHEN TYPE = 'CHAR' THEN LENGTH + 1 "
                         "WHEN TYPE IN ('LONG', 'LONG RAW') THEN 400 ELSE LENGTH / 2 + 1 END), 10) "
                         "FROM OSIM_COL WHERE OBJ = " + std::to_string(obj));
}

int64_t nextFileId(sqlite3* c) { return queryInt(c, "SELECT COALESCE(MAX(FILE_ID), 0) + 1 FROM OSIM_DATAFILE"); }

// The server's host: the folders of the database's own files, their parents, and /tmp exist.
// A file elsewhere cannot be created (ORA-01119 with the operating system's reason).
void requireCreatableFile(sqlite3* c, const std::string& file, bool oracle7) {
  const size_t slash = file.rfind('/');
  if (file.empty() || file[0] != '/' || slash == std::string::npos) return;  // relative: the server's own folder
  const std::string dir = slash == 0 ? "/" : file.substr(0, slash);
  std::vector<std::string> known = {"/tmp"};
  {
    Stmt q(c, "SELECT NAME FROM OSIM_DATAFILE UNION ALL SELECT MEMBER FROM OSIM_LOGFILE");
    while (q.step()) known.push_back(q.text(0));
    Stmt p(c, "SELECT VALUE FROM OSIM_PARAMETER WHERE NAME IN ('control_files', 'log_archive_dest', "
              "'background_dump_dest', 'user_dump_dest', 'core_dump_dest')");
    while (p.step()) {
      std::string v = p.text(0);
      for (size_t at = 0; at <= v.size();) {
        size_t comma = v.find(',', at);
        if (comma == std::string::npos) comma = v.size();
        std::string one = v.substr(at, comma - at);
        one.erase(0, one.find_first_not_of(' '));
        if (!one.empty()) known.push_back(one + "/");
        at = comma + 1;
      }
    }
  }
  for (auto& k : known) {
    std::string kd = k.substr(0, k.rfind('/'));
    if (k == "/tmp") kd = k;
    if (kd == dir || dir == "/" || kd.rfind(dir + "/", 0) == 0) return;
  }
  std::string text = "ORA-01119: error in creating database file '" + file + "'\n";
  if (!oracle7) text += "ORA-27040: skgfrcre: create error, unable to create file\n";
  throw OraError(1119, text + "Linux Error: 2: No such file or directory");  // a Linux server, as its banner says
}

// VERSION: 7 or 8 for a user's statement (the file's folder must exist), 0 for the database's
// own files.
void addDatafile(sqlite3* c, const std::string& ts, const sql::DataFileSpec& f, bool temporary, int version = 0) {
  (void)temporary;
  if (f.file.empty()) fail(2236, "invalid file name");
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_DATAFILE WHERE NAME = " + sqlLiteral(f.file)) > 0)
    fail(1537, "cannot add data file '" + f.file + "' - file already part of database");
  if (version) requireCreatableFile(c, f.file, version == 7);
  const int64_t bs = blockSize(c);
  int64_t bytes = parseSize(f.size);
  if (bytes <= 0) {
    if (!f.size.empty() || !f.reuse) oraFail(900);
    bytes = 1048576;
  }
  const int64_t blocks = roundToBlocks(bytes, bs);
  int64_t maxBlocks = 0, inc = 0;
  if (f.autoextend == 1) {
    inc = f.next.empty() ? 1 : std::max<int64_t>(1, roundToBlocks(parseSize(f.next), bs));
    maxBlocks = f.maxSize.empty() || f.maxSize == "UNLIMITED" ? 4194302 : roundToBlocks(parseSize(f.maxSize), bs);
  }
  Stmt ins(c, "INSERT INTO OSIM_DATAFILE(FILE_ID, NAME, TS, BLOCKS, CREATE_BLOCKS, AUTOEXT, MAXBLOCKS, INCBLOCKS, CREATED) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, osim_now())");
  ins.bind(1, nextFileId(c)).bind(2, f.file).bind(3, ts).bind(4, blocks).bind(5, blocks)
      .bind(6, f.autoextend == 1 ? 1 : 0).bind(7, maxBlocks).bind(8, inc).exec();
}

int64_t scn(sqlite3* c) { return queryInt(c, "SELECT " + currentScnSql()); }

bool hasOnlineRollback(sqlite3* c, const std::string& ts, std::string& name) {
  name = queryText(c, "SELECT R.NAME FROM OSIM_RBS R JOIN OSIM_SEGMENT G ON G.SEG = R.SEG "
                      "WHERE G.TS = " + sqlLiteral(ts) + " AND R.STATUS = 'ONLINE' ORDER BY R.USN LIMIT 1");
  return !name.empty();
}

}  // namespace

int64_t blockSize(sqlite3* c) {
  int64_t bs = queryInt(c, "SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'db_block_size'", 2048);
  return bs > 0 ? bs : 2048;
}

void upgradeStorageSchema(sqlite3* c) {
  if (sqlite3_table_column_metadata(c, "main", "OSIM_HOLEFREE", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr) == SQLITE_OK)
    return;
  WriteTxn w(c);
  execSql(c, kHoleFreeSchema);
  w.commit();
}

void createStorageSchema(sqlite3* db, bool oracle7) {
  (void)oracle7;
  execSql(db, kStorageTables);
  execSql(db, kHoleFreeSchema);
  createJobSchema(db);
  const int64_t bs = blockSize(db);
  execSql(db, "UPDATE OSIM_TABLESPACE SET TSNO = (SELECT COUNT(*) FROM OSIM_TABLESPACE T "
              "WHERE T.ROWID < OSIM_TABLESPACE.ROWID)");
  struct F { const char* ts; const char* file; int64_t mb; bool autoext; };
  const F files[] = {{"SYSTEM", "/u02/oradata/SIMDB/system01.dbf", 40, false},
                     {"RBS", "/u02/oradata/SIMDB/rbs01.dbf", 20, false},
                     {"TEMP", "/u02/oradata/SIMDB/temp01.dbf", 10, false},
                     {"USERS", "/u02/oradata/SIMDB/users01.dbf", 20, false},
                     {"TOOLS", "/u02/oradata/SIMDB/tools01.dbf", 8, true}};
  for (const auto& f : files) {
    sql::DataFileSpec df;
    df.file = f.file;
    df.size = std::to_string(f.mb) + "M";
    if (f.autoext) { df.autoextend = 1; df.next = "1M"; df.maxSize = "64M"; }
    addDatafile(db, f.ts, df, false);
  }
  // The server's default storage: five blocks, and as many extents as a segment header holds.
  execSql(db, "UPDATE OSIM_TABLESPACE SET MIN_EXT = 1, INITIAL_EXT = " + std::to_string(bs * 5) +
                  ", NEXT_EXT = " + std::to_string(bs * 5) + ", MAX_EXT = " + std::to_string(defaultMaxExtents(bs)));
  // The data dictionary's own segments fill most of SYSTEM.
  StorageParams dict;
  dict.initial = bs * 160; dict.next = bs * 100; dict.pctInc = 0; dict.minExt = 1;
  dict.maxExt = defaultMaxExtents(bs);
  const char* dictSegs[][2] = {{"C_OBJ#", "CLUSTER"}, {"I_OBJ1", "INDEX"}, {"C_TS#", "CLUSTER"},
                               {"C_USER#", "CLUSTER"}, {"OBJ$", "TABLE"}, {"I_OBJ2", "INDEX"},
                               {"SOURCE$", "TABLE"}, {"IDL_UB1$", "TABLE"}, {"IDL_CHAR$", "TABLE"},
                               {"IDL_UB2$", "TABLE"}, {"I_COL1", "INDEX"}, {"DEPENDENCY$", "TABLE"},
                               {"I_DEPENDENCY1", "INDEX"}, {"SEQ$", "TABLE"}, {"VIEW$", "TABLE"},
                               {"AUD$", "TABLE"}};
  int n = 0;
  for (auto& d : dictSegs) {
    StorageParams p = dict;
    p.minExt = 1 + (n % 3);
    createSegment(db, "SYS", d[0], d[1], "SYSTEM", 0, p);
    ++n;
  }
  // The sort segment of TEMP, named after its header block as the server names them.
  {
    StorageParams sort;
    sort.initial = bs * 5; sort.next = bs * 5; sort.pctInc = 0; sort.minExt = 6;
    const int64_t file = queryInt(db, "SELECT MIN(FILE_ID) FROM OSIM_DATAFILE WHERE TS = 'TEMP'");
    createSegment(db, "SYS", std::to_string(file) + ".2", "TEMPORARY", "TEMP", 0, sort);
  }
  // Rollback segments: SYSTEM in SYSTEM, RBS01-RBS04 online and RBS05 offline in RBS.
  StorageParams rbs;
  rbs.initial = 128 * 1024; rbs.next = 128 * 1024; rbs.minExt = 2; rbs.pctInc = 0; rbs.maxExt = 121;
  auto addRbs = [&](int usn, const std::string& name, const std::string& ts, const char* status,
                    std::optional<int64_t> optimal, int64_t gets, int64_t waits) {
    StorageParams p = rbs;
    if (name == "RBS02") p.next = 512 * 1024;
    int64_t seg = createSegment(db, "SYS", name, "ROLLBACK", ts, 0, p);
    Stmt ins(db, "INSERT INTO OSIM_RBS(USN, NAME, IS_PUBLIC, SEG, STATUS, OPTIMAL, GETS, WAITS, WRITES, WRAPS, HWM) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ins.bind(1, usn).bind(2, name).bind(3, usn > 0 ? 1 : 0).bind(4, seg).bind(5, status);
    if (optimal) ins.bind(6, *optimal); else ins.bindNull(6);
    ins.bind(7, gets).bind(8, waits).bind(9, gets * 37).bind(10, gets / 900)
        .bind(11, p.initial + p.next).exec();
  };
  addRbs(0, "SYSTEM", "SYSTEM", "ONLINE", std::nullopt, 1874, 0);
  addRbs(1, "RBS01", "RBS", "ONLINE", std::nullopt, 48211, 17);
  addRbs(2, "RBS02", "RBS", "ONLINE", int64_t(4 * 1048576), 51377, 611);
  addRbs(3, "RBS03", "RBS", "ONLINE", std::nullopt, 39904, 22);
  addRbs(4, "RBS04", "RBS", "ONLINE", std::nullopt, 41822, 9);
  addRbs(5, "RBS05", "RBS", "OFFLINE", std::nullopt, 0, 0);

  // Three log groups of two members; seeded switch history over the last four weeks, busiest
  // in office hours and at the nightly batch.
  const int64_t logBytes = 1048576;
  int64_t seq = 1, change = 1000;
  // One timeline ending now: the three groups were started 40 and 20 minutes ago and now; the
  // history's hours run from the start of the day four weeks back up to the last whole hour
  // that ends before the oldest group began, so no switch of the history is later than a group.
  const std::time_t now = clockNow();
  const std::time_t groupStart[3] = {now - 40 * 60, now - 20 * 60, now};
  std::tm lt{};
  std::time_t lastHourEnd = groupStart[0] - 20 * 60;
  localtime_r(&lastHourEnd, &lt);
  lastHourEnd -= lt.tm_min * 60 + lt.tm_sec;
  std::time_t first = now - 28 * 86400;
  localtime_r(&first, &lt);
  lt.tm_hour = lt.tm_min = lt.tm_sec = 0;
  lt.tm_isdst = -1;
  first = std::mktime(&lt);
  Stmt hist(db, "INSERT INTO OSIM_LOGHIST(RECID, SEQ, FIRST_CHANGE, FIRST_TIME, NEXT_CHANGE) VALUES(?, ?, ?, ?, ?)");
  for (std::time_t hourStart = first; hourStart + 3600 <= lastHourEnd; hourStart += 3600) {
    localtime_r(&hourStart, &lt);
    const int hour = lt.tm_hour;
    // The switches of an hour depend only on its date and hour, so that two demos made the same
    // day hold the same history.
    unsigned rnd = 12345u + 2654435761u * static_cast<unsigned>((lt.tm_year * 400 + lt.tm_yday) * 24 + hour);
    auto next = [&]() { rnd = rnd * 1103515245u + 12345u; return (rnd >> 16) & 0x7fff; };
    const int count = (hour >= 8 && hour <= 18) ? 1 + int(next() % 3) : (hour == 2 ? 2 : int(next() % 5 == 0));
    // Whole seconds, in order within the hour, so that times rise with the sequence.
    std::vector<int> seconds;
    for (int k = 0; k < count; ++k) seconds.push_back(int(next() % 3600));
    std::sort(seconds.begin(), seconds.end());
    for (int k = 0; k < count; ++k) {
      const int64_t step = 3000 + int64_t(next() % 4000);
      hist.reset();
      hist.bind(1, seq).bind(2, seq).bind(3, change).bind(4, julianOf(hourStart + seconds[k])).bind(5, change + step).exec();
      change += step;
      ++seq;
    }
  }
  // The last three sequences are the groups: oldest INACTIVE, then ACTIVE, then CURRENT.
  const char* statuses[] = {"INACTIVE", "ACTIVE", "CURRENT"};
  for (int g = 1; g <= 3; ++g) {
    Stmt ins(db, "INSERT INTO OSIM_LOG(GRP, SEQ, BYTES, STATUS, FIRST_CHANGE, FIRST_TIME) VALUES(?, ?, ?, ?, ?, ?)");
    const int64_t s = seq + g - 1;
    ins.bind(1, g).bind(2, s).bind(3, logBytes).bind(4, statuses[g - 1]).bind(5, change + (g - 1) * 4000)
        .bind(6, julianOf(groupStart[g - 1])).exec();
    for (char m : {'a', 'b'}) {
      // The second member of the middle group was added since it was last written: STALE. It
      // stays so until its group is next written, two switches on (the demo makes one).
      Stmt f(db, "INSERT INTO OSIM_LOGFILE(GRP, MEMBER, STATUS) VALUES(?, ?, ?)");
      char member[80];
      std::snprintf(member, sizeof member, "/u0%d/oradata/SIMDB/redo0%d%c.log", m == 'a' ? 3 : 4, g, m);
      f.bind(1, g).bind(2, std::string(member));
      if (g == 2 && m == 'b') f.bind(3, "STALE"); else f.bindNull(3);
      f.exec();
    }
    if (g < 3) {
      hist.reset();
      hist.bind(1, s).bind(2, s).bind(3, change + (g - 1) * 4000).bind(4, julianOf(groupStart[g - 1]))
          .bind(5, change + g * 4000).exec();
    }
  }
  // The SCN goes on from the current log's start: changes made since it began.
  execSql(db, "INSERT OR REPLACE INTO OSIM_META(KEY, VALUE) VALUES('scn_base', '" +
                  std::to_string(change + 2 * 4000 + 1311) + "')");
}

namespace {

// The segment of object OBJ (a table or an index) in TS, by its clauses and the tablespace's
// default storage.
void createObjectSegment(sqlite3* c, int64_t obj, const std::string& ts, const char* type,
                         const std::vector<sql::PhysicalClause>& clauses, StorageParams& p) {
  requireTablespace(c, ts);
  const std::string status = queryText(c, "SELECT STATUS FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts));
  if (status == "OFFLINE") fail(1542, "tablespace '" + ts + "' is offline, cannot allocate space in it");
  if (status == "READ ONLY") fail(1647, "tablespace '" + ts + "' is read only, cannot allocate space in it");
  if (queryText(c, "SELECT CONTENTS FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts)) == "TEMPORARY")
    fail(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace");
  p = tablespaceDefaults(c, ts);
  for (auto& cl : clauses)
    if (cl.keyword == "STORAGE") applyStorage(p, storagePairs(cl.tokens));
  Stmt q(c, "SELECT U.NAME, O.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.OBJ = ?");
  q.bind(1, obj);
  if (!q.step()) return;
  const int64_t bs = blockSize(c);
  p.initial = roundToBlocks(p.initial, bs) * bs;
  p.next = roundToBlocks(p.next, bs) * bs;
  dropObjectSegments(c, obj);
  createSegment(c, q.text(0), q.text(1), type, ts, obj, p);
}

void extendToFit(sqlite3* c, int64_t seg, int64_t need, bool limited, int64_t maxExt, int64_t have);

// Adds BYTES of rows or entries to segment SEG, taking new extents while they do not fit (BS:
// the block size when the caller knows it).
void growSegment(sqlite3* c, int64_t seg, int64_t bytes, int64_t pctFree, int64_t bs = 0) {
  Stmt q(c, "SELECT USED_BYTES, MAX_EXT FROM OSIM_SEGMENT WHERE SEG = ?");
  q.bind(1, seg);
  if (!q.step()) return;
  const int64_t used = q.i64(0) + bytes;
  const bool limited = !q.isNull(1);
  const int64_t maxExt = q.i64(1);
  if (bs <= 0) bs = blockSize(c);
  const int64_t perBlock = std::max<int64_t>(64, bs * (100 - pctFree) / 100 - 90);
  const int64_t need = 1 + (used + perBlock - 1) / perBlock;
  {
    Stmt u(c, "UPDATE OSIM_SEGMENT SET USED_BYTES = ? WHERE SEG = ?");
    u.bind(1, used).bind(2, seg).exec();
  }
  extendToFit(c, seg, need, limited, maxExt, -1);
}

// Takes extents for SEG until it has NEED blocks (HAVE: the blocks it has, < 0 when not known).
void extendToFit(sqlite3* c, int64_t seg, int64_t need, bool limited, int64_t maxExt, int64_t have) {
  const std::string sg = std::to_string(seg);
  for (;; have = -1) {
    if (have < 0) have = queryInt(c, "SELECT COALESCE(SUM(BLOCKS), 0) FROM OSIM_EXTENT WHERE SEG = " + sg);
    if (have >= need) break;
    const int64_t extents = queryInt(c, "SELECT COUNT(*) FROM OSIM_EXTENT WHERE SEG = " + sg);
    if (limited && extents >= maxExt) failExtend(c, seg, true);
    if (!allocateExtent(c, seg)) failExtend(c, seg, false);
  }
}

}  // namespace

namespace {

// A NUMBER's stored size: an exponent byte, a byte for every two significant digits, and a
// terminator byte when negative.
int64_t numberBytes(const char* text) {
  if (!text) return 1;
  const bool negative = *text == '-';
  std::string digits;
  const char* p = text;
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;  // zero
  const size_t last = digits.find_last_not_of('0');
  const int64_t significant = static_cast<int64_t>(last - first + 1);
  return 1 + (significant + 1) / 2 + (negative ? 1 : 0);
}

int64_t storedValueBytes(OraType type, sqlite3_value* v) {
  switch (type) {
    case OraType::Number: return numberBytes(reinterpret_cast<const char*>(sqlite3_value_text(v)));
    case OraType::Date: return 7;
    case OraType::Rowid: return 10;
    default: return sqlite3_value_bytes(v);
  }
}

// Bytes the entries of index IX take for the current rows of its table from logical row FROMXR
// on: an entry header, the rowid, and the key columns as stored; a row whose key is all null has
// no entry. Negative when the index has no plain columns to measure.
int64_t storedIndexBytes(sqlite3* c, int64_t ix, int64_t fromXr) {
  int64_t table = 0;
  std::vector<std::string> names;
  std::vector<OraType> types;
  {
    Stmt q(c, "SELECT X.TABLE_OBJ, C.COLNO, C.TYPE FROM OSIM_IND_COL I JOIN OSIM_INDEX X ON X.OBJ = I.OBJ "
              "JOIN OSIM_COL C ON C.OBJ = X.TABLE_OBJ AND C.COLNO = I.COLNO WHERE I.OBJ = ? ORDER BY I.POSITION");
    q.bind(1, ix);
    while (q.step()) {
      table = q.i64(0);
      names.push_back("C" + std::to_string(q.i64(1)));
      const std::string t = q.text(2);
      types.push_back(t == "NUMBER" || t == "FLOAT" ? OraType::Number : t == "DATE" ? OraType::Date
                                                                                     : OraType::Varchar2);
    }
  }
  if (names.empty()) return -1;
  std::string list;
  for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
  Stmt rows(c, "SELECT " + list + " FROM " + userTableName(table) + " WHERE XD IS NULL AND rowid >= ?");
  rows.bind(1, fromXr * kRowSlots);
  int64_t bytes = 0;
  while (rows.step()) {
    int64_t entry = 10;
    bool any = false;
    for (size_t k = 0; k < names.size(); ++k) {
      sqlite3_value* v = sqlite3_column_value(rows.get(), static_cast<int>(k));
      if (sqlite3_value_type(v) == SQLITE_NULL) {
        entry += 1;
        continue;
      }
      any = true;
      const int64_t data = storedValueBytes(types[k], v);
      entry += data + (data > 250 ? 3 : 1);
    }
    if (any) bytes += entry;
  }
  return bytes;
}

}  // namespace

void createTableSegment(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses) {
  std::string ts = queryText(c, "SELECT TABLESPACE FROM OSIM_TAB WHERE OBJ = " + std::to_string(obj), "SYSTEM");
  StorageParams p;
  createObjectSegment(c, obj, ts, "TABLE", clauses, p);
  execSql(c, "UPDATE OSIM_TAB SET INITIAL_EXTENT = " + std::to_string(p.initial) + ", NEXT_EXTENT = " +
                 std::to_string(p.next) + ", MIN_EXTENTS = " + std::to_string(p.minExt) + ", MAX_EXTENTS = " +
                 (p.maxExt ? std::to_string(*p.maxExt) : "NULL") + ", PCT_INCREASE = " +
                 std::to_string(p.pctInc) + " WHERE OBJ = " + std::to_string(obj));
}

void createLobSegments(sqlite3* c, const std::string& owner, const std::string& segment, const std::string& index,
                       const std::string& ts, const std::vector<sql::Token>& storage) {
  requireTablespace(c, ts);
  if (queryText(c, "SELECT CONTENTS FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts)) == "TEMPORARY")
    fail(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace");
  const int64_t bs = blockSize(c);
  for (int part = 0; part < 2; ++part) {
    StorageParams p = tablespaceDefaults(c, ts);
    if (part == 0 && !storage.empty()) applyStorage(p, storagePairs(storage));
    p.initial = roundToBlocks(p.initial, bs) * bs;
    p.next = roundToBlocks(p.next, bs) * bs;
    // Not tied to an object number: the table's own segment is the one found by it.
    createSegment(c, owner, part == 0 ? segment : index, part == 0 ? "LOBSEGMENT" : "LOBINDEX", ts, 0, p);
  }
}

void dropNamedSegment(sqlite3* c, const std::string& owner, const std::string& name) {
  const std::string where = "SEG IN (SELECT SEG FROM OSIM_SEGMENT WHERE OWNER = " + sqlLiteral(owner) +
                            " AND NAME = " + sqlLiteral(name) + " AND OBJ IS NULL)";
  markFreed(c, where);
  execSql(c, "DELETE FROM OSIM_EXTENT WHERE " + where + "; DELETE FROM OSIM_SEGMENT WHERE " + where);
}

void createIndexSegment(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses) {
  std::string ts = queryText(c, "SELECT TABLESPACE FROM OSIM_INDEX WHERE OBJ = " + std::to_string(obj), "SYSTEM");
  StorageParams p;
  createObjectSegment(c, obj, ts, "INDEX", clauses, p);
  // Entries for the rows already in the table.
  const int64_t table = queryInt(c, "SELECT TABLE_OBJ FROM OSIM_INDEX WHERE OBJ = " + std::to_string(obj));
  const int64_t rows = queryInt(c, "SELECT COUNT(*) FROM " + userTableName(table) + " WHERE XD IS NULL");
  const int64_t seg = queryInt(c, "SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = " + std::to_string(obj));
  if (rows > 0) {
    const int64_t entries = storedIndexBytes(c, obj, 0);
    growSegment(c, seg, entries >= 0 ? entries : rows * indexEntryBytes(c, obj), 10);
  }
}

int64_t indexEntryBytes(sqlite3* c, int64_t ix) {
  return 10 + queryInt(c, "SELECT COALESCE(SUM(CASE WHEN C.TYPE IN ('NUMBER', 'FLOAT') THEN 6 "
                          "WHEN C.TYPE = 'DATE' THEN 8 ELSE C.LENGTH / 2 + 1 END), 6) FROM OSIM_IND_COL I "
                          "JOIN OSIM_INDEX X ON X.OBJ = I.OBJ JOIN OSIM_COL C ON C.OBJ = X.TABLE_OBJ AND C.COLNO = I.COLNO "
                          "WHERE I.OBJ = " + std::to_string(ix));
}


int64_t storedRowBytes(const std::vector<sql::CatalogColumn>& cols, sqlite3_value* const* values, size_t count) {
  int64_t bytes = 5;
  for (size_t i = 0; i < cols.size(); ++i) {
    sqlite3_value* v = i < count ? values[i] : nullptr;
    if (!v || sqlite3_value_type(v) == SQLITE_NULL) {
      bytes += 1;
      continue;
    }
    const int64_t data = storedValueBytes(cols[i].type, v);
    bytes += data + (data > 250 ? 3 : 1);
  }
  return bytes;
}

void growTableSegment(sqlite3* c, int64_t obj, int64_t rows, int64_t bytes) {
  if (rows <= 0) return;
  const std::string o = std::to_string(obj);
  const int64_t seg = queryInt(c, "SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = " + o + " AND TYPE = 'TABLE'");
  if (!seg) return;
  const int64_t pctFree = queryInt(c, "SELECT COALESCE(PCT_FREE, 10) FROM OSIM_TAB WHERE OBJ = " + o, 10);
  growSegment(c, seg, bytes >= 0 ? bytes : rows * rowBytes(c, obj), pctFree);
  std::vector<std::pair<int64_t, int64_t>> indexes;  // segment, index
  {
    Stmt q(c, "SELECT G.SEG, X.OBJ FROM OSIM_INDEX X JOIN OSIM_SEGMENT G ON G.OBJ = X.OBJ WHERE X.TABLE_OBJ = ?");
    q.bind(1, obj);
    while (q.step()) indexes.push_back({q.i64(0), q.i64(1)});
  }
  // The new rows are the last ROWS logical rows.
  const int64_t from = queryInt(c, "SELECT NEXT_ROW FROM OSIM_TAB WHERE OBJ = " + o, 1) - rows;
  for (auto& [iseg, ix] : indexes) {
    const int64_t entries = bytes >= 0 ? storedIndexBytes(c, ix, from) : -1;
    growSegment(c, iseg, entries >= 0 ? entries : rows * indexEntryBytes(c, ix), 10);
  }
}

SegmentPlan segmentPlan(sqlite3* c, int64_t obj, const std::vector<sql::CatalogColumn>& cols) {
  SegmentPlan p;
  p.table = obj;
  p.blockSize = blockSize(c);
  {
    Stmt q(c, "SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = ? AND TYPE = 'TABLE'");
    q.bind(1, obj);
    p.tableSeg = q.step() ? q.i64(0) : 0;
  }
  {
    Stmt q(c, "SELECT COALESCE(PCT_FREE, 10) FROM OSIM_TAB WHERE OBJ = ?");
    q.bind(1, obj);
    p.pctFree = q.step() ? q.i64(0) : 10;
  }
  {
    Stmt q(c, "SELECT G.SEG, X.OBJ FROM OSIM_INDEX X JOIN OSIM_SEGMENT G ON G.OBJ = X.OBJ WHERE X.TABLE_OBJ = ?");
    q.bind(1, obj);
    while (q.step()) {
      SegmentPlan::Index ix;
      ix.seg = q.i64(0);
      ix.obj = q.i64(1);
      p.indexes.push_back(ix);
    }
  }
  Stmt k(c, "SELECT C.COLNO, C.TYPE FROM OSIM_IND_COL I JOIN OSIM_INDEX X ON X.OBJ = I.OBJ "
            "JOIN OSIM_COL C ON C.OBJ = X.TABLE_OBJ AND C.COLNO = I.COLNO WHERE I.OBJ = ? ORDER BY I.POSITION");
  for (auto& ix : p.indexes) {
    k.reset();
    k.bind(1, ix.obj);
    while (k.step()) {
      const std::string name = "C" + std::to_string(k.i64(0));
      int at = -1;
      for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].sqlName == name) at = static_cast<int>(i);
      if (at < 0) ix.plain = false;
      ix.cols.push_back(at);
      const std::string t = k.text(1);
      ix.types.push_back(t == "NUMBER" || t == "FLOAT" ? OraType::Number : t == "DATE" ? OraType::Date
                                                                                        : OraType::Varchar2);
    }
    if (ix.cols.empty()) ix.plain = false;
  }
  return p;
}

namespace {
struct SegmentFill {
  bool found = false;
  int64_t room = 0;  // bytes the segment's blocks hold beyond what the file has it use
};

// Adds BYTES to segment SEG (PERBLOCK: the bytes a block holds) and takes extents until they
// and UNWRITTEN bytes more fit (ORA-01653 and the like when they cannot).
SegmentFill addToSegment(sqlite3* c, int64_t seg, int64_t bytes, int64_t perBlock, int64_t unwritten = 0) {
  SegmentFill f;
  Stmt q(c, "SELECT USED_BYTES, MAX_EXT, (SELECT COALESCE(SUM(X.BLOCKS), 0) FROM OSIM_EXTENT X "
            "WHERE X.SEG = G.SEG) FROM OSIM_SEGMENT G WHERE SEG = ?");
  q.bind(1, seg);
  if (!q.step()) return f;
  const int64_t used = q.i64(0) + bytes, maxExt = q.i64(1);
  int64_t have = q.i64(2);
  const bool limited = !q.isNull(1);
  q.reset();
  {
    Stmt u(c, "UPDATE OSIM_SEGMENT SET USED_BYTES = ? WHERE SEG = ?");
    u.bind(1, used).bind(2, seg).exec();
  }
  const int64_t need = 1 + (used + unwritten + perBlock - 1) / perBlock;
  if (have < need) {
    extendToFit(c, seg, need, limited, maxExt, have);
    have = queryInt(c, "SELECT COALESCE(SUM(BLOCKS), 0) FROM OSIM_EXTENT WHERE SEG = " + std::to_string(seg));
  }
  f.found = true;
  f.room = (have - 1) * perBlock - used;
  return f;
}
}  // namespace

void growTableSegment(SessionCore& s, const SegmentPlan& plan, const std::vector<std::vector<sqlite3_value*>>& rows,
                      int64_t bytes, bool keepRoom) {
  sqlite3* c = s.conn;
  if (rows.empty() || !plan.tableSeg) return;
  // What each segment grows by: the table's first, then its indexes'.
  std::vector<std::pair<int64_t, int64_t>> growth{{plan.tableSeg, bytes}};
  int64_t from = -1;
  for (auto& ix : plan.indexes) {
    int64_t entries = 0;
    if (ix.plain) {
      // The entries of the new rows, measured from the values as they were stored.
      for (auto& r : rows) {
        int64_t entry = 10;
        bool any = false;
        for (size_t k = 0; k < ix.cols.size(); ++k) {
          sqlite3_value* v = static_cast<size_t>(ix.cols[k]) < r.size() ? r[ix.cols[k]] : nullptr;
          if (!v || sqlite3_value_type(v) == SQLITE_NULL) {
            entry += 1;
            continue;
          }
          any = true;
          const int64_t data = storedValueBytes(ix.types[k], v);
          entry += data + (data > 250 ? 3 : 1);
        }
        if (any) entries += entry;
      }
    } else {
      if (from < 0)
        from = queryInt(c, "SELECT NEXT_ROW FROM OSIM_TAB WHERE OBJ = " + std::to_string(plan.table), 1) -
               static_cast<int64_t>(rows.size());
      entries = storedIndexBytes(c, ix.obj, from);
      if (entries < 0) entries = static_cast<int64_t>(rows.size()) * indexEntryBytes(c, ix.obj);
    }
    growth.emplace_back(ix.seg, entries);
  }
  const int64_t bs = plan.blockSize > 0 ? plan.blockSize : blockSize(c);
  auto perBlockOf = [&](int64_t seg) {
    const int64_t pctFree = seg == plan.tableSeg ? plan.pctFree : 10;
    return std::max<int64_t>(64, bs * (100 - pctFree) / 100 - 90);
  };
  // In the order the segments were grown one by one before, as extents are taken first-fit.
  for (auto& [seg, grown] : growth) {
    SessionCore::SegmentUse& use = s.segmentUse[seg];
    const bool roomKnown = use.roomXid == s.tx.xid && use.roomSerial == s.ddlSerial;
    if (roomKnown && use.pending + grown <= use.room) {
      use.pending += grown;
      continue;
    }
    // This call's growth goes to the file with its transaction; what is pending stays so.
    use.roomSerial = -1;
    const SegmentFill f = addToSegment(c, seg, grown, perBlockOf(seg), use.pending);
    if (keepRoom && f.found) {
      use.room = f.room;
      use.roomXid = s.tx.xid;
      use.roomSerial = s.ddlSerial;
    }
  }
}

void flushSegmentUse(SessionCore& s) {
  if (s.segmentUse.empty()) return;
  for (auto& [seg, use] : s.segmentUse) {
    if (use.pending == 0) continue;
    const int64_t add = use.pending;
    use.pending = 0;
    use.roomSerial = -1;
    try {
      Stmt q(s.conn, "SELECT COALESCE(PCT_FREE, 10) FROM OSIM_SEGMENT G JOIN OSIM_TAB T ON T.OBJ = G.OBJ "
                     "WHERE G.SEG = ? AND G.TYPE = 'TABLE'");
      q.bind(1, seg);
      const int64_t pctFree = q.step() ? q.i64(0) : 10;
      const int64_t bs = blockSize(s.conn);
      addToSegment(s.conn, seg, add, std::max<int64_t>(64, bs * (100 - pctFree) / 100 - 90));
    } catch (const OraError&) {
      // No room left: the segment's next insert extends it or fails.
    }
  }
  s.segmentUse.clear();
}

void alterSegmentStorage(sqlite3* c, int64_t obj, const std::vector<sql::PhysicalClause>& clauses) {
  const std::string o = std::to_string(obj);
  const int64_t seg = queryInt(c, "SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = " + o);
  if (!seg) return;
  const std::string sg = std::to_string(seg);
  const int64_t bs = blockSize(c);
  for (auto& cl : clauses) {
    if (cl.keyword == "STORAGE") {
      const auto pairs = storagePairs(cl.tokens);
      for (auto& [k, v] : pairs)
        if (k == "INITIAL" || k == "MINEXTENTS") fail(2203, "INITIAL storage options not allowed");
      Stmt g(c, "SELECT INITIAL_EXT, NEXT_EXT, MIN_EXT, MAX_EXT, PCT_INC FROM OSIM_SEGMENT WHERE SEG = ?");
      g.bind(1, seg);
      g.step();
      StorageParams p;
      p.initial = g.i64(0); p.next = g.i64(1); p.minExt = g.i64(2); p.pctInc = g.i64(4);
      if (g.isNull(3)) p.maxExt.reset(); else p.maxExt = g.i64(3);
      applyStorage(p, pairs);
      const int64_t extents = queryInt(c, "SELECT COUNT(*) FROM OSIM_EXTENT WHERE SEG = " + sg);
      if (p.maxExt && (*p.maxExt < extents || *p.maxExt < 1 || *p.maxExt > 2147483645))
        fail(2226, "invalid MAXEXTENTS value (max allowed: 2147483645)");
      p.next = roundToBlocks(p.next, bs) * bs;
      const std::string maxExt = p.maxExt ? std::to_string(*p.maxExt) : "NULL";
      execSql(c, "UPDATE OSIM_SEGMENT SET NEXT_EXT = " + std::to_string(p.next) + ", MAX_EXT = " + maxExt +
                     ", PCT_INC = " + std::to_string(p.pctInc) + " WHERE SEG = " + sg);
      execSql(c, "UPDATE OSIM_TAB SET NEXT_EXTENT = " + std::to_string(p.next) + ", MAX_EXTENTS = " + maxExt +
                     ", PCT_INCREASE = " + std::to_string(p.pctInc) + " WHERE OBJ = " + o);
    } else if (cl.keyword == "ALLOCATE") {
      // ALLOCATE EXTENT [( SIZE n | DATAFILE 'f' )...]
      int64_t blocks = 0, file = 0;
      const auto& t = cl.tokens;
      for (size_t i = 0; i < t.size(); ++i) {
        if ((t[i].isWord("SIZE") || t[i].isWord("DATAFILE")) && i + 1 == t.size()) oraFail(922);
        if (t[i].isWord("SIZE")) {
          if (t[i + 1].text.find_first_not_of("0123456789") != std::string::npos) oraFail(922);
          std::string v = t[++i].text;
          if (i + 1 < t.size() && (t[i + 1].isWord("K") || t[i + 1].isWord("M"))) v += t[++i].text;
          const int64_t bytes = parseSize(v);
          if (bytes <= 0) oraFail(922);
          blocks = roundToBlocks(bytes, bs);
        } else if (t[i].isWord("DATAFILE")) {
          if (t[i + 1].kind != sql::Tok::String) oraFail(922);
          const std::string name = t[++i].text;
          Stmt f(c, "SELECT F.FILE_ID, F.TS = G.TS FROM OSIM_DATAFILE F, OSIM_SEGMENT G WHERE F.NAME = ? AND G.SEG = ?");
          f.bind(1, name).bind(2, seg);
          if (!f.step()) fail(1516, "nonexistent log file, datafile, or tempfile \"" + name + "\"");
          if (!f.integer(1))
            fail(3284, "datafile " + name + " is not a member of tablespace " +
                           queryText(c, "SELECT TS FROM OSIM_SEGMENT WHERE SEG = " + sg));
          file = f.i64(0);
        }
      }
      const std::string ts = queryText(c, "SELECT TS FROM OSIM_SEGMENT WHERE SEG = " + sg);
      const std::string status = queryText(c, "SELECT STATUS FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts));
      if (status == "OFFLINE") fail(1542, "tablespace '" + ts + "' is offline, cannot allocate space in it");
      if (status == "READ ONLY") fail(1647, "tablespace '" + ts + "' is read only, cannot allocate space in it");
      Stmt m(c, "SELECT MAX_EXT, (SELECT COUNT(*) FROM OSIM_EXTENT X WHERE X.SEG = G.SEG) FROM OSIM_SEGMENT G WHERE SEG = ?");
      m.bind(1, seg);
      m.step();
      if (!m.isNull(0) && m.i64(1) >= m.i64(0)) failExtend(c, seg, true);
      if (!allocateExtent(c, seg, blocks, file)) failExtend(c, seg, false, blocks);
    }
  }
}

void creditRollbackSegment(sqlite3* c, int64_t xid) {
  Stmt q(c, "SELECT X.USN, R.SEG, " + kUndoBytes + ", R.OPTIMAL FROM OSIM_TX X JOIN OSIM_RBS R ON R.USN = X.USN "
            "WHERE X.XID = ?");
  q.bind(1, xid);
  if (!q.step()) return;
  const int64_t usn = q.i64(0), seg = q.i64(1), undo = q.i64(2);
  const std::string u = std::to_string(usn), sg = std::to_string(seg);
  execSql(c, "UPDATE OSIM_RBS SET WRITES = WRITES + " + std::to_string(undo) + ", GETS = GETS + 1 WHERE USN = " + u);
  // Undo larger than the segment made it extend (as far as its tablespace and MAXEXTENTS let it).
  const int64_t bs = blockSize(c);
  int64_t size = queryInt(c, "SELECT COALESCE(SUM(BLOCKS), 0) FROM OSIM_EXTENT WHERE SEG = " + sg) * bs;
  int64_t extended = 0;
  while (size < undo) {
    Stmt m(c, "SELECT MAX_EXT, (SELECT COUNT(*) FROM OSIM_EXTENT X WHERE X.SEG = G.SEG) FROM OSIM_SEGMENT G WHERE SEG = ?");
    m.bind(1, seg);
    if (!m.step() || (!m.isNull(0) && m.i64(1) >= m.i64(0)) || !allocateExtent(c, seg)) break;
    ++extended;
    size = queryInt(c, "SELECT SUM(BLOCKS) FROM OSIM_EXTENT WHERE SEG = " + sg) * bs;
  }
  if (extended)
    execSql(c, "UPDATE OSIM_RBS SET EXTENDS = EXTENDS + " + std::to_string(extended) + ", HWM = MAX(HWM, " +
                   std::to_string(size) + ") WHERE USN = " + u);
  // Grown past OPTIMAL: the extents no other transaction uses go back.
  if (!q.isNull(3) && size > q.i64(3) &&
      queryInt(c, "SELECT COUNT(*) FROM OSIM_TX WHERE USN = " + u + " AND XID <> " + std::to_string(xid)) == 0)
    shrinkRollback(c, usn, q.i64(3));
}

void deferRollback(sqlite3* c, int64_t xid) {
  std::vector<std::string> offline;
  {
    Stmt q(c, "SELECT DISTINCT T.TABLESPACE FROM OSIM_TXOBJ X JOIN OSIM_TAB T ON T.OBJ = X.OBJ JOIN OSIM_TABLESPACE S "
              "ON S.NAME = T.TABLESPACE WHERE X.XID = ? AND X.LMODE >= 3 AND S.STATUS = 'OFFLINE'");
    q.bind(1, xid);
    while (q.step()) offline.push_back(q.text(0));
  }
  const int64_t bs = blockSize(c);
  for (const std::string& ts : offline) {
    const std::string key = sqlLiteral("deferred_rollback:" + ts);
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_META WHERE KEY = " + key) > 0) continue;
    StorageParams p;
    p.initial = p.next = 5 * bs;
    p.minExt = 1; p.pctInc = 0; p.maxExt = defaultMaxExtents(bs);
    // A rollback must not fail for want of room in SYSTEM: the undo then waits elsewhere.
    if (!findHole(c, "SYSTEM", 5).first) continue;
    const int64_t seg = createSegment(c, "SYS", "DEFERRED", "DEFERRED ROLLBACK", "SYSTEM", 0, p);
    // Named after its header block, as the server names such segments.
    execSql(c, "UPDATE OSIM_SEGMENT SET NAME = (SELECT FILE_ID || '.' || BLOCK_ID FROM OSIM_EXTENT WHERE SEG = " +
                   std::to_string(seg) + " AND EXTNO = 0) WHERE SEG = " + std::to_string(seg));
    execSql(c, "INSERT INTO OSIM_META(KEY, VALUE) VALUES(" + key + ", " + std::to_string(seg) + ")");
  }
}

namespace {
// The deferred undo of TS is applied (it came online) or has nothing left to apply (it went).
void dropDeferredRollback(sqlite3* c, const std::string& ts) {
  const std::string key = sqlLiteral("deferred_rollback:" + ts);
  const int64_t seg = queryInt(c, "SELECT COALESCE((SELECT VALUE FROM OSIM_META WHERE KEY = " + key + "), 0)");
  if (!seg) return;
  const std::string sg = std::to_string(seg);
  markFreed(c, "SEG = " + sg);
  execSql(c, "DELETE FROM OSIM_EXTENT WHERE SEG = " + sg + "; DELETE FROM OSIM_SEGMENT WHERE SEG = " + sg +
                 "; DELETE FROM OSIM_META WHERE KEY = " + key);
}
}  // namespace

TablespaceState tablespaceState(sqlite3* c, int64_t obj) {
  Stmt q(c, "SELECT T.STATUS, (SELECT MIN(F.FILE_ID) FROM OSIM_DATAFILE F WHERE F.TS = T.NAME) "
            "FROM OSIM_TAB B JOIN OSIM_TABLESPACE T ON T.NAME = B.TABLESPACE WHERE B.OBJ = ?");
  q.bind(1, obj);
  TablespaceState st;
  if (!q.step()) return st;
  st.status = q.text(0);
  st.file = q.text(1);
  return st;
}

void checkTablespaceWritable(const TablespaceState& st) {
  if (st.status == "OFFLINE") fail(376, "file " + st.file + " cannot be read at this time");
  if (st.status == "READ ONLY") fail(372, "file " + st.file + " cannot be modified at this time");
}

void checkTablespaceWritable(sqlite3* c, int64_t obj) { checkTablespaceWritable(tablespaceState(c, obj)); }

void checkTablespaceReadable(sqlite3* c, int64_t obj) {
  Stmt q(c, "SELECT (SELECT MIN(F.FILE_ID) FROM OSIM_DATAFILE F WHERE F.TS = T.NAME) "
            "FROM OSIM_TAB B JOIN OSIM_TABLESPACE T ON T.NAME = B.TABLESPACE "
            "WHERE B.OBJ = ? AND T.STATUS = 'OFFLINE'");
  q.bind(1, obj);
  if (q.step()) fail(376, "file " + q.text(0) + " cannot be read at this time");
}

void dropObjectSegments(sqlite3* c, int64_t obj) {
  const std::string o = std::to_string(obj);
  markFreed(c, "SEG IN (SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = " + o + ")");
  execSql(c, "DELETE FROM OSIM_EXTENT WHERE SEG IN (SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = " + o +
                 "); DELETE FROM OSIM_SEGMENT WHERE OBJ = " + o);
}

uint64_t truncateTable(SessionCore& s, const sql::TruncateStmt& st) {
  sqlite3* c = s.conn;
  if (st.cluster) oraFail(3001);
  const std::string owner = st.schema.empty() ? s.user : st.schema;
  const int64_t ownerNo = userNumber(c, owner);
  Stmt q(c, "SELECT OBJ, FIXED FROM OSIM_OBJ WHERE OWNER = ? AND NAME = ? AND TYPE = 2");
  q.bind(1, ownerNo).bind(2, st.name);
  if (!q.step() || q.integer(1)) oraFail(942);
  const int64_t obj = q.i64(0);
  if (ownerNo != s.userNo) needPriv(s, "DROP ANY TABLE");
  // DDL: ends the session's transaction first.
  s.commitWork();
  WriteTxn w(c);
  const std::string o = std::to_string(obj);
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TXOBJ WHERE OBJ = " + o) > 0) oraFail(54);
  execSql(c, "DELETE FROM " + userTableName(obj));
  // The table's segment and its indexes' go back to their MINEXTENTS.
  const std::string segs = "SELECT SEG FROM OSIM_SEGMENT WHERE OBJ = " + o +
                           " OR OBJ IN (SELECT OBJ FROM OSIM_INDEX WHERE TABLE_OBJ = " + o + ")";
  execSql(c, "UPDATE OSIM_SEGMENT SET USED_BYTES = 0 WHERE SEG IN (" + segs + ")");
  if (!st.reuseStorage) {
    const std::string beyond = "SEG IN (" + segs + ") AND EXTNO >= "
                               "(SELECT G.MIN_EXT FROM OSIM_SEGMENT G WHERE G.SEG = OSIM_EXTENT.SEG)";
    markFreed(c, beyond);
    execSql(c, "DELETE FROM OSIM_EXTENT WHERE " + beyond);
  }
  w.commit();
  return 0;
}

uint64_t tablespaceCommand(SessionCore& s, const sql::TablespaceStmt& st) {
  sqlite3* c = s.conn;
  const std::string ts = st.name;
  const int64_t bs = blockSize(c);
  if (st.kind == StmtKind::CreateTablespace) {
    needPriv(s, "CREATE TABLESPACE");
    WriteTxn w(c);
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts)) > 0)
      fail(1543, "tablespace '" + ts + "' already exists");
    StorageParams p;
    p.initial = 5 * bs; p.next = 5 * bs; p.minExt = 1; p.maxExt = defaultMaxExtents(bs); p.pctInc = 50;
    applyStorage(p, st.defaultStorage);
    const bool temporary = st.temporaryKeyword || st.temporary == 1;
    Stmt ins(c, "INSERT INTO OSIM_TABLESPACE(NAME, STATUS, CONTENTS, INITIAL_EXT, NEXT_EXT, MIN_EXT, MAX_EXT, "
                "PCT_INC, MIN_EXTLEN, TSNO) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "(SELECT COALESCE(MAX(TSNO), 0) + 1 FROM OSIM_TABLESPACE))");
    ins.bind(1, ts).bind(2, st.action == "OFFLINE" ? "OFFLINE" : "ONLINE")
        .bind(3, temporary ? "TEMPORARY" : "PERMANENT")
        .bind(4, roundToBlocks(p.initial, bs) * bs).bind(5, roundToBlocks(p.next, bs) * bs)
        .bind(6, p.minExt).bind(7, p.maxExt.value_or(2147483645)).bind(8, p.pctInc)
        .bind(9, std::max<int64_t>(0, parseSize(st.minimumExtent))).exec();
    for (auto& f : st.datafiles) addDatafile(c, ts, f, temporary, s.db->oracle7 ? 7 : 8);
    w.commit();
    return 0;
  }
  needPriv(s, "ALTER TABLESPACE");
  WriteTxn w(c);
  requireTablespace(c, ts);
  const std::string status = queryText(c, "SELECT STATUS FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts));
  const std::string& a = st.action;
  if (a == "ADD DATAFILE") {
    for (auto& f : st.datafiles) addDatafile(c, ts, f, false, s.db->oracle7 ? 7 : 8);
  } else if (a == "OFFLINE") {
    if (ts == "SYSTEM") fail(1541, "system tablespace cannot be brought offline; shut down if necessary");
    if (status == "OFFLINE") fail(1539, "tablespace '" + ts + "' is not online");
    std::string rbs;
    if (hasOnlineRollback(c, ts, rbs)) fail(1546, "tablespace contains active rollback segment '" + rbs + "'");
    execSql(c, "UPDATE OSIM_TABLESPACE SET STATUS = 'OFFLINE' WHERE NAME = " + sqlLiteral(ts));
  } else if (a == "ONLINE") {
    if (status != "OFFLINE") fail(1540, "tablespace '" + ts + "' is not offline");
    execSql(c, "UPDATE OSIM_TABLESPACE SET STATUS = 'ONLINE' WHERE NAME = " + sqlLiteral(ts));
    dropDeferredRollback(c, ts);
  } else if (a == "READ ONLY" || a == "READ WRITE") {
    execSql(c, "UPDATE OSIM_TABLESPACE SET STATUS = " + sqlLiteral(a == "READ ONLY" ? "READ ONLY" : "ONLINE") +
                   " WHERE NAME = " + sqlLiteral(ts));
  } else if (a == "DEFAULT STORAGE") {
    StorageParams p = tablespaceDefaults(c, ts);
    applyStorage(p, st.defaultStorage);
    Stmt up(c, "UPDATE OSIM_TABLESPACE SET INITIAL_EXT = ?, NEXT_EXT = ?, MIN_EXT = ?, MAX_EXT = ?, PCT_INC = ? WHERE NAME = ?");
    up.bind(1, roundToBlocks(p.initial, bs) * bs).bind(2, roundToBlocks(p.next, bs) * bs).bind(3, p.minExt)
        .bind(4, p.maxExt.value_or(2147483645)).bind(5, p.pctInc).bind(6, ts).exec();
  } else if (a == "TEMPORARY" || a == "PERMANENT") {
    if (a == "TEMPORARY" && queryInt(c, "SELECT COUNT(*) FROM OSIM_SEGMENT WHERE TYPE <> 'TEMPORARY' AND TS = " +
                                            sqlLiteral(ts)) > 0)
      fail(1662, "tablespace '" + ts + "' is non-empty and cannot be made temporary");
    execSql(c, "UPDATE OSIM_TABLESPACE SET CONTENTS = " + sqlLiteral(a) + " WHERE NAME = " + sqlLiteral(ts));
  } else if (a == "BEGIN BACKUP") {
    // Hot backup needs media recovery; the demo database archives, a meta key can say it does not.
    if (queryText(c, "SELECT VALUE FROM OSIM_META WHERE KEY = 'log_mode'") == "NOARCHIVELOG")
      fail(1123, "cannot start online backup; media recovery not enabled");
    if (status == "OFFLINE") fail(1128, "cannot start online backup - file is offline");
    const std::string file = queryText(c, "SELECT FILE_ID FROM OSIM_DATAFILE WHERE TS = " + sqlLiteral(ts) +
                                              " AND BACKUP = 1 LIMIT 1");
    if (!file.empty()) fail(1146, "cannot start online backup - file " + file + " is already in backup");
    execSql(c, "UPDATE OSIM_DATAFILE SET BACKUP = 1, BACKUP_CHANGE = " + std::to_string(scn(c)) +
                   ", BACKUP_TIME = osim_now() WHERE TS = " + sqlLiteral(ts));
  } else if (a == "END BACKUP") {
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_DATAFILE WHERE BACKUP = 1 AND TS = " + sqlLiteral(ts)) == 0)
      fail(1142, "cannot end online backup - none of the files are in backup");
    execSql(c, "UPDATE OSIM_DATAFILE SET BACKUP = 0 WHERE TS = " + sqlLiteral(ts));
  } else if (a == "COALESCE") {
    execSql(c, "DELETE FROM OSIM_FREEBOUND WHERE FILE_ID IN (SELECT FILE_ID FROM OSIM_DATAFILE WHERE TS = " +
                   sqlLiteral(ts) + ")");
  } else if (a == "MINIMUM EXTENT") {
  } else if (a == "RENAME DATAFILE") {
    for (size_t i = 0; i < st.renameFrom.size() && i < st.renameTo.size(); ++i) {
      Stmt up(c, "UPDATE OSIM_DATAFILE SET NAME = ? WHERE NAME = ? AND TS = ?");
      up.bind(1, st.renameTo[i]).bind(2, st.renameFrom[i]).bind(3, ts).exec();
      if (sqlite3_changes(c) == 0) fail(1525, "error in renaming data files");
    }
  } else {
    oraFail(3001);
  }
  w.commit();
  return 0;
}

uint64_t dropTablespace(SessionCore& s, const sql::DropStmt& st) {
  sqlite3* c = s.conn;
  needPriv(s, "DROP TABLESPACE");
  const std::string ts = st.name;
  WriteTxn w(c);
  requireTablespace(c, ts);
  if (ts == "SYSTEM") fail(1550, "cannot drop system tablespace");
  std::string rbs;
  if (hasOnlineRollback(c, ts, rbs)) fail(1546, "tablespace contains active rollback segment '" + rbs + "'");
  const std::string q = sqlLiteral(ts);
  if (queryInt(c, "SELECT COUNT(*) FROM OSIM_SEGMENT WHERE TS = " + q) > 0 ||
      queryInt(c, "SELECT COUNT(*) FROM OSIM_TAB WHERE TABLESPACE = " + q) > 0) {
    if (!st.cascade) fail(1549, "tablespace not empty, use INCLUDING CONTENTS option");
    bool cascadeConstraints = false;
    for (auto& t : st.options) cascadeConstraints = cascadeConstraints || t.isWord("CONSTRAINTS");
    // Keys of its tables referenced from tables elsewhere keep it, unless CASCADE CONSTRAINTS.
    if (!cascadeConstraints &&
        queryInt(c, "SELECT COUNT(*) FROM OSIM_CONS F JOIN OSIM_CONS K ON K.CON = F.R_CON "
                    "JOIN OSIM_TAB KT ON KT.OBJ = K.OBJ JOIN OSIM_TAB FT ON FT.OBJ = F.OBJ "
                    "WHERE F.TYPE = 'R' AND KT.TABLESPACE = " + q + " AND FT.TABLESPACE <> " + q) > 0)
      fail(2449, "unique/primary keys in table referenced by foreign keys");
    std::vector<int64_t> objs;
    {
      // Its tables, and the indexes it holds of tables elsewhere.
      Stmt t(c, "SELECT OBJ FROM OSIM_TAB WHERE TABLESPACE = ?1 UNION ALL "
                "SELECT X.OBJ FROM OSIM_INDEX X JOIN OSIM_TAB T ON T.OBJ = X.TABLE_OBJ "
                "WHERE X.TABLESPACE = ?1 AND T.TABLESPACE <> ?1");
      t.bind(1, ts);
      while (t.step()) objs.push_back(t.i64(0));
    }
    for (int64_t obj : objs) {
      const std::string o = std::to_string(obj);
      if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TXOBJ WHERE OBJ = " + o) > 0) oraFail(54);
      // Foreign keys elsewhere that pointed at it go first (CASCADE CONSTRAINTS).
      execSql(c, "DELETE FROM OSIM_CONS_COL WHERE CON IN (SELECT F.CON FROM OSIM_CONS F JOIN OSIM_CONS K "
                 "ON K.CON = F.R_CON WHERE F.TYPE = 'R' AND K.OBJ = " + o + ")");
      execSql(c, "DELETE FROM OSIM_CONS WHERE TYPE = 'R' AND R_CON IN (SELECT CON FROM OSIM_CONS WHERE OBJ = " + o + ")");
      dropTableAndRows(c, obj);
    }
    execSql(c, "DELETE FROM OSIM_RBS WHERE SEG IN (SELECT SEG FROM OSIM_SEGMENT WHERE TS = " + q + ")");
    execSql(c, "DELETE FROM OSIM_EXTENT WHERE SEG IN (SELECT SEG FROM OSIM_SEGMENT WHERE TS = " + q +
                   "); DELETE FROM OSIM_SEGMENT WHERE TS = " + q);
  }
  execSql(c, "DELETE FROM OSIM_FREEBOUND WHERE FILE_ID IN (SELECT FILE_ID FROM OSIM_DATAFILE WHERE TS = " + q + ")");
  dropDeferredRollback(c, ts);
  execSql(c, "DELETE FROM OSIM_DATAFILE WHERE TS = " + q + "; DELETE FROM OSIM_TABLESPACE WHERE NAME = " + q);
  w.commit();
  return 0;
}

uint64_t rollbackSegmentCommand(SessionCore& s, const sql::RollbackSegmentStmt& st) {
  sqlite3* c = s.conn;
  const int64_t bs = blockSize(c);
  if (st.kind == StmtKind::CreateRollbackSegment) {
    needPriv(s, "CREATE ROLLBACK SEGMENT");
    WriteTxn w(c);
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_RBS WHERE NAME = " + sqlLiteral(st.name)) > 0)
      fail(1535, "rollback segment '" + st.name + "' already exists");
    const std::string ts = st.tablespace.empty() ? "SYSTEM" : st.tablespace;
    requireTablespace(c, ts);
    if (queryText(c, "SELECT CONTENTS FROM OSIM_TABLESPACE WHERE NAME = " + sqlLiteral(ts)) == "TEMPORARY")
      fail(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace");
    StorageParams p = tablespaceDefaults(c, ts);
    p.minExt = 2; p.pctInc = 0;
    applyStorage(p, st.storage);
    p.pctInc = 0;
    if (p.minExt < 2) p.minExt = 2;
    p.initial = roundToBlocks(p.initial, bs) * bs;
    p.next = roundToBlocks(p.next, bs) * bs;
    bool cleared = false;
    const std::optional<int64_t> optimal = rollbackOptimal(st.storage, p, bs, cleared);
    int64_t seg = createSegment(c, "SYS", st.name, "ROLLBACK", ts, 0, p);
    Stmt ins(c, "INSERT INTO OSIM_RBS(USN, NAME, IS_PUBLIC, SEG, STATUS, OPTIMAL, HWM) VALUES("
                "(SELECT COALESCE(MAX(USN), 0) + 1 FROM OSIM_RBS), ?, ?, ?, 'OFFLINE', ?, ?)");
    ins.bind(1, st.name).bind(2, st.isPublic ? 1 : 0).bind(3, seg);
    if (optimal) ins.bind(4, *optimal); else ins.bindNull(4);
    ins.bind(5, p.initial + p.next).exec();
    w.commit();
    return 0;
  }
  needPriv(s, "ALTER ROLLBACK SEGMENT");
  WriteTxn w(c);
  Stmt q(c, "SELECT USN, SEG, STATUS FROM OSIM_RBS WHERE NAME = ?");
  q.bind(1, st.name);
  if (!q.step()) fail(1534, "rollback segment '" + st.name + "' doesn't exist");
  const int64_t usn = q.i64(0), seg = q.i64(1);
  const std::string status = q.text(2);
  const std::string u = std::to_string(usn);
  if (st.action == "ONLINE" || st.action == "OFFLINE") {
    if (usn == 0) fail(1597, "cannot alter system rollback segment online or offline");
    if (st.action == "ONLINE") {
      if (status == "ONLINE") fail(1545, "rollback segment '" + st.name + "' specified not available");
      execSql(c, "UPDATE OSIM_RBS SET STATUS = 'ONLINE' WHERE USN = " + u);
    } else {
      if (status == "OFFLINE") fail(1598, "rollback segment '" + st.name + "' is not online");
      // Transactions on it finish there; the OSIM_TX delete trigger completes the change.
      execSql(c, "UPDATE OSIM_RBS SET STATUS = CASE WHEN EXISTS (SELECT 1 FROM OSIM_TX WHERE USN = " + u +
                     ") THEN 'PENDING OFFLINE' ELSE 'OFFLINE' END WHERE USN = " + u);
    }
  } else if (st.action == "STORAGE") {
    StorageParams p;
    Stmt g(c, "SELECT INITIAL_EXT, NEXT_EXT, MIN_EXT, MAX_EXT, PCT_INC FROM OSIM_SEGMENT WHERE SEG = ?");
    g.bind(1, seg);
    g.step();
    p.initial = g.i64(0); p.next = g.i64(1); p.minExt = g.i64(2); p.maxExt = g.i64(3); p.pctInc = g.i64(4);
    applyStorage(p, st.storage);
    bool cleared = false;
    const std::optional<int64_t> optimal = rollbackOptimal(st.storage, p, bs, cleared);
    const int64_t extents = queryInt(c, "SELECT COUNT(*) FROM OSIM_EXTENT WHERE SEG = " + std::to_string(seg));
    if (p.maxExt && (*p.maxExt < extents || *p.maxExt < p.minExt || *p.maxExt > 2147483645))
      fail(2226, "invalid MAXEXTENTS value (max allowed: 2147483645)");
    Stmt up(c, "UPDATE OSIM_SEGMENT SET NEXT_EXT = ?, MAX_EXT = ? WHERE SEG = ?");
    up.bind(1, roundToBlocks(p.next, bs) * bs).bind(2, p.maxExt.value_or(2147483645)).bind(3, seg).exec();
    if (optimal) execSql(c, "UPDATE OSIM_RBS SET OPTIMAL = " + std::to_string(*optimal) + " WHERE USN = " + u);
    else if (cleared) execSql(c, "UPDATE OSIM_RBS SET OPTIMAL = NULL WHERE USN = " + u);
  } else if (st.action == "SHRINK") {
    // To OPTIMAL, or what MINEXTENTS keep when none is set; extents hold active transactions' undo
    // until they end.
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_TX WHERE USN = " + u) == 0)
      shrinkRollback(c, usn, !st.shrinkTo.empty() ? roundToBlocks(parseSize(st.shrinkTo), bs) * bs
                           : queryInt(c, "SELECT COALESCE(OPTIMAL, 0) FROM OSIM_RBS WHERE USN = " + u));
  } else {
    oraFail(3001);
  }
  w.commit();
  return 0;
}

uint64_t dropRollbackSegment(SessionCore& s, const sql::DropStmt& st) {
  sqlite3* c = s.conn;
  needPriv(s, "DROP ROLLBACK SEGMENT");
  WriteTxn w(c);
  Stmt q(c, "SELECT USN, SEG, STATUS FROM OSIM_RBS WHERE NAME = ?");
  q.bind(1, st.name);
  if (!q.step()) fail(1534, "rollback segment '" + st.name + "' doesn't exist");
  if (q.text(2) != "OFFLINE" || q.i64(0) == 0)
    fail(1545, "rollback segment '" + st.name + "' specified not available");
  const std::string seg = std::to_string(q.i64(1));
  markFreed(c, "SEG = " + seg);
  execSql(c, "DELETE FROM OSIM_RBS WHERE USN = " + std::to_string(q.i64(0)) + "; DELETE FROM OSIM_EXTENT WHERE SEG = " +
                 seg + "; DELETE FROM OSIM_SEGMENT WHERE SEG = " + seg);
  w.commit();
  return 0;
}

uint64_t switchLogfile(SessionCore& s) {
  sqlite3* c = s.conn;
  needPriv(s, "ALTER SYSTEM");
  WriteTxn w(c);
  const int64_t cur = queryInt(c, "SELECT GRP FROM OSIM_LOG WHERE STATUS = 'CURRENT'");
  const int64_t groups = queryInt(c, "SELECT COUNT(*) FROM OSIM_LOG");
  if (!cur || !groups) oraFail(3001);
  const int64_t seq = queryInt(c, "SELECT MAX(SEQ) FROM OSIM_LOG");
  const int64_t nextGrp = cur % groups + 1;
  const int64_t change = std::max(scn(c), queryInt(c, "SELECT MAX(FIRST_CHANGE) FROM OSIM_LOG") + 1);
  const std::string cg = std::to_string(cur);
  // The log just filled goes into the history; the older active one is checkpointed.
  execSql(c, "INSERT INTO OSIM_LOGHIST(RECID, SEQ, FIRST_CHANGE, FIRST_TIME, NEXT_CHANGE) "
             "SELECT (SELECT COALESCE(MAX(RECID), 0) + 1 FROM OSIM_LOGHIST), SEQ, FIRST_CHANGE, FIRST_TIME, " +
                 std::to_string(change) + " FROM OSIM_LOG WHERE GRP = " + cg +
                 " AND SEQ NOT IN (SELECT SEQ FROM OSIM_LOGHIST)");
  execSql(c, "UPDATE OSIM_LOG SET STATUS = 'INACTIVE' WHERE STATUS = 'ACTIVE'");
  execSql(c, "UPDATE OSIM_LOG SET STATUS = 'ACTIVE' WHERE GRP = " + cg);
  execSql(c, "UPDATE OSIM_LOG SET STATUS = 'CURRENT', SEQ = " + std::to_string(seq + 1) +
                 ", FIRST_CHANGE = " + std::to_string(change) +
                 ", FIRST_TIME = osim_now() WHERE GRP = " + std::to_string(nextGrp));
  // Writing the new current log brings its stale members up to date.
  execSql(c, "UPDATE OSIM_LOGFILE SET STATUS = NULL WHERE STATUS = 'STALE' AND GRP = " + std::to_string(nextGrp));
  w.commit();
  return 0;
}

bool alterDatabase(SessionCore& s, const sql::GenericStmt& st) {
  const auto& t = st.tokens;
  // ALTER DATABASE DATAFILE 'f' RESIZE n | AUTOEXTEND ON/OFF ... | ONLINE | OFFLINE
  if (t.size() < 5 || !t[2].isWord("DATAFILE")) return false;
  sqlite3* c = s.conn;
  needPriv(s, "ALTER DATABASE");
  std::string file = t[3].text;
  if (file.size() >= 2 && file.front() == '\'') file = file.substr(1, file.size() - 2);
  WriteTxn w(c);
  Stmt q(c, "SELECT FILE_ID, BLOCKS FROM OSIM_DATAFILE WHERE NAME = ?");
  q.bind(1, file);
  if (!q.step()) fail(1516, "nonexistent log file, datafile, or tempfile \"" + file + "\"");
  const int64_t fileId = q.i64(0);
  const int64_t bs = blockSize(c);
  const std::string f = std::to_string(fileId);
  if (t[4].isWord("RESIZE")) {
    std::string size;
    for (size_t i = 5; i < t.size(); ++i) size += t[i].text;
    const int64_t bytes = parseSize(size);
    if (bytes <= 0) oraFail(2017);
    const int64_t blocks = roundToBlocks(bytes, bs);
    const int64_t highest = queryInt(c, "SELECT COALESCE(MAX(BLOCK_ID + BLOCKS - 1), 1) FROM OSIM_EXTENT WHERE FILE_ID = " + f, 1);
    if (blocks < highest) fail(3297, "file contains used data beyond requested RESIZE value");
    execSql(c, "UPDATE OSIM_DATAFILE SET BLOCKS = " + std::to_string(blocks) + " WHERE FILE_ID = " + f);
  } else if (t[4].isWord("AUTOEXTEND")) {
    sql::DataFileSpec df;
    bool on = t.size() > 5 && t[5].isWord("ON");
    int64_t inc = 1, maxBlocks = 4194302;
    for (size_t i = 6; i + 1 < t.size(); ++i) {
      std::string v = t[i + 1].text;
      if (i + 2 < t.size() && (t[i + 2].isWord("K") || t[i + 2].isWord("M"))) v += t[i + 2].text;
      if (t[i].isWord("NEXT")) inc = std::max<int64_t>(1, roundToBlocks(parseSize(v), bs));
      if (t[i].isWord("MAXSIZE") && v != "UNLIMITED") maxBlocks = roundToBlocks(parseSize(v), bs);
    }
    execSql(c, "UPDATE OSIM_DATAFILE SET AUTOEXT = " + std::string(on ? "1" : "0") + ", INCBLOCKS = " +
                   std::to_string(on ? inc : 0) + ", MAXBLOCKS = " + std::to_string(on ? maxBlocks : 0) +
                   " WHERE FILE_ID = " + f);
  } else if (t[4].isWord("ONLINE") || t[4].isWord("OFFLINE")) {
    execSql(c, "UPDATE OSIM_DATAFILE SET STATUS = " + sqlLiteral(t[4].text) + " WHERE FILE_ID = " + f);
  } else {
    oraFail(3001);
  }
  w.commit();
  return true;
}

std::vector<std::string> storageViewNames() {
  std::vector<std::string> names = {"DBA_TABLESPACES", "USER_TABLESPACES", "DBA_DATA_FILES", "DBA_FREE_SPACE", "DBA_SEGMENTS",
          "USER_SEGMENTS", "DBA_EXTENTS", "USER_EXTENTS", "SM$TS_AVAIL", "SM$TS_FREE", "SM$TS_USED",
          "V$DATAFILE", "V$FILESTAT", "V$BACKUP", "DBA_ROLLBACK_SEGS", "V$ROLLNAME", "V$ROLLSTAT",
          "V$LOG", "V$LOGFILE", "V$LOG_HISTORY", "V$LATCH", "DBA_JOBS", "DBA_JOBS_RUNNING"};
  for (auto& n : instanceViewNames()) names.push_back(n);
  return names;
}

std::vector<std::pair<std::string, std::string>> storageExtraColumns(const std::string& name) {
  if (name == "SM$TS_AVAIL" || name == "SM$TS_FREE" || name == "SM$TS_USED")
    return {{"TABLESPACE_NAME", "VARCHAR2(30)"}, {"BYTES", "NUMBER"}};
  if (name == "USER_SEGMENTS")
    return {{"SEGMENT_NAME", "VARCHAR2(81)"}, {"SEGMENT_TYPE", "VARCHAR2(17)"},
            {"TABLESPACE_NAME", "VARCHAR2(30)"}, {"BYTES", "NUMBER"}, {"BLOCKS", "NUMBER"},
            {"EXTENTS", "NUMBER"}, {"INITIAL_EXTENT", "NUMBER"}, {"NEXT_EXTENT", "NUMBER"},
            {"MIN_EXTENTS", "NUMBER"}, {"MAX_EXTENTS", "NUMBER"}, {"PCT_INCREASE", "NUMBER"},
            {"FREELISTS", "NUMBER"}, {"FREELIST_GROUPS", "NUMBER"}};
  if (name == "USER_EXTENTS")
    return {{"SEGMENT_NAME", "VARCHAR2(81)"}, {"SEGMENT_TYPE", "VARCHAR2(17)"},
            {"TABLESPACE_NAME", "VARCHAR2(30)"}, {"EXTENT_ID", "NUMBER"}, {"BYTES", "NUMBER"},
            {"BLOCKS", "NUMBER"}};
  return instanceExtraColumns(name);
}

std::string textTimeSql(const std::string& julian) {
  // Formatted as to_char formats a date, so that the text and the date agree to the second.
  return "osim_to_char_date(" + julian + ", 'MM/DD/YY HH24:MI:SS')";
}

std::string currentScnSql() {
  return "((SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'xid') * 7 + "
         "COALESCE((SELECT CAST(VALUE AS INTEGER) FROM OSIM_META WHERE KEY = 'scn_base'), 41234))";
}

std::string checkpointScnSql() {
  return "(SELECT MIN(FIRST_CHANGE) FROM OSIM_LOG WHERE STATUS IN ('CURRENT', 'ACTIVE'))";
}

std::string archiverRunsSql() {
  return "(COALESCE((SELECT VALUE FROM OSIM_META WHERE KEY = 'log_mode'), 'ARCHIVELOG') = 'ARCHIVELOG' AND "
         "COALESCE((SELECT UPPER(VALUE) FROM OSIM_PARAMETER WHERE NAME = 'log_archive_start'), 'FALSE') = 'TRUE')";
}

std::optional<StorageViewBody> storageViewBody(const std::string& name, SessionHost& s) {
  const std::string bs = std::to_string(blockSize(s.conn));
  const std::string segAgg =
      "FROM OSIM_SEGMENT G JOIN (SELECT SEG, COUNT(*) AS N, SUM(BLOCKS) AS B FROM OSIM_EXTENT GROUP BY SEG) E "
      "ON E.SEG = G.SEG LEFT JOIN OSIM_EXTENT H ON H.SEG = G.SEG AND H.EXTNO = 0";
  const std::string uname = sqlLiteral(s.user);
  auto segCols = [&]() -> std::vector<std::pair<std::string, std::string>> {
    return {{"OWNER", "G.OWNER"}, {"SEGMENT_NAME", "G.NAME"}, {"PARTITION_NAME", "NULL"},
            {"SEGMENT_TYPE", "G.TYPE"}, {"TABLESPACE_NAME", "G.TS"}, {"HEADER_FILE", "H.FILE_ID"},
            {"HEADER_BLOCK", "H.BLOCK_ID"}, {"BYTES", "E.B * " + bs}, {"BLOCKS", "E.B"},
            {"EXTENTS", "E.N"}, {"INITIAL_EXTENT", "G.INITIAL_EXT"}, {"NEXT_EXTENT", "G.NEXT_EXT"},
            {"MIN_EXTENTS", "G.MIN_EXT"}, {"MAX_EXTENTS", "G.MAX_EXT"}, {"PCT_INCREASE", "G.PCT_INC"},
            {"FREELISTS", "1"}, {"FREELIST_GROUPS", "1"}, {"RELATIVE_FNO", "H.FILE_ID"},
            {"BUFFER_POOL", "'DEFAULT'"}};
  };
  auto extCols = [&]() -> std::vector<std::pair<std::string, std::string>> {
    return {{"OWNER", "G.OWNER"}, {"SEGMENT_NAME", "G.NAME"}, {"PARTITION_NAME", "NULL"},
            {"SEGMENT_TYPE", "G.TYPE"}, {"TABLESPACE_NAME", "G.TS"}, {"EXTENT_ID", "X.EXTNO"},
            {"FILE_ID", "X.FILE_ID"}, {"BLOCK_ID", "X.BLOCK_ID"}, {"BYTES", "X.BLOCKS * " + bs},
            {"BLOCKS", "X.BLOCKS"}, {"RELATIVE_FNO", "X.FILE_ID"}};
  };
  const std::string extFrom = "FROM OSIM_EXTENT X JOIN OSIM_SEGMENT G ON G.SEG = X.SEG";
  auto tsCols = [&]() -> std::vector<std::pair<std::string, std::string>> {
    return {{"TABLESPACE_NAME", "T.NAME"}, {"INITIAL_EXTENT", "T.INITIAL_EXT"},
            {"NEXT_EXTENT", "T.NEXT_EXT"}, {"MIN_EXTENTS", "T.MIN_EXT"}, {"MAX_EXTENTS", "T.MAX_EXT"},
            {"PCT_INCREASE", "T.PCT_INC"}, {"MIN_EXTLEN", "T.MIN_EXTLEN"}, {"STATUS", "T.STATUS"},
            {"CONTENTS", "T.CONTENTS"}, {"LOGGING", "'LOGGING'"}};
  };
  if (name == "DBA_TABLESPACES") return StorageViewBody{"FROM OSIM_TABLESPACE T", tsCols()};
  if (name == "USER_TABLESPACES")
    return StorageViewBody{"FROM OSIM_TABLESPACE T", tsCols()};
  if (name == "DBA_DATA_FILES")
    return StorageViewBody{
        "FROM OSIM_DATAFILE F",
        {{"FILE_NAME", "F.NAME"}, {"FILE_ID", "F.FILE_ID"}, {"TABLESPACE_NAME", "F.TS"},
         {"BYTES", "F.BLOCKS * " + bs}, {"BLOCKS", "F.BLOCKS"},
         {"STATUS", "CASE WHEN F.STATUS = 'INVALID' THEN 'INVALID' ELSE 'AVAILABLE' END"},
         {"RELATIVE_FNO", "F.FILE_ID"}, {"AUTOEXTENSIBLE", "CASE WHEN F.AUTOEXT = 1 THEN 'YES' ELSE 'NO' END"},
         {"MAXBYTES", "F.MAXBLOCKS * " + bs}, {"MAXBLOCKS", "F.MAXBLOCKS"}, {"INCREMENT_BY", "F.INCBLOCKS"}}};
  if (name == "DBA_FREE_SPACE")
    return StorageViewBody{"FROM " + kFreePieces + " S",
                           {{"TABLESPACE_NAME", "S.TS"}, {"FILE_ID", "S.FILE_ID"}, {"BLOCK_ID", "S.BLOCK_ID"},
                            {"BYTES", "S.BLOCKS * " + bs}, {"BLOCKS", "S.BLOCKS"}, {"RELATIVE_FNO", "S.FILE_ID"}}};
  if (name == "DBA_SEGMENTS") return StorageViewBody{segAgg, segCols()};
  if (name == "USER_SEGMENTS") return StorageViewBody{segAgg + " WHERE G.OWNER = " + uname, segCols()};
  if (name == "DBA_EXTENTS") return StorageViewBody{extFrom, extCols()};
  if (name == "USER_EXTENTS") return StorageViewBody{extFrom + " WHERE G.OWNER = " + uname, extCols()};
  if (name == "SM$TS_AVAIL")
    return StorageViewBody{"FROM OSIM_DATAFILE F GROUP BY F.TS",
                           {{"TABLESPACE_NAME", "F.TS"}, {"BYTES", "SUM(F.BLOCKS) * " + bs}}};
  if (name == "SM$TS_FREE")
    return StorageViewBody{"FROM " + kFreePieces + " S GROUP BY S.TS",
                           {{"TABLESPACE_NAME", "S.TS"}, {"BYTES", "SUM(S.BLOCKS) * " + bs}}};
  if (name == "SM$TS_USED")
    return StorageViewBody{"FROM OSIM_EXTENT X JOIN OSIM_SEGMENT G ON G.SEG = X.SEG GROUP BY G.TS",
                           {{"TABLESPACE_NAME", "G.TS"}, {"BYTES", "SUM(X.BLOCKS) * " + bs}}};
  if (name == "V$DATAFILE")
    return StorageViewBody{
        "FROM OSIM_DATAFILE F JOIN OSIM_TABLESPACE T ON T.NAME = F.TS",
        {{"FILE#", "F.FILE_ID"}, {"CREATION_CHANGE#", "F.FILE_ID * 13 + 4"}, {"CREATION_TIME", "F.CREATED"},
         {"TS#", "T.TSNO"}, {"RFILE#", "F.FILE_ID"},
         {"STATUS", "CASE WHEN F.FILE_ID = 1 THEN 'SYSTEM' WHEN T.STATUS = 'OFFLINE' OR F.STATUS = 'OFFLINE' "
                    "THEN 'OFFLINE' ELSE 'ONLINE' END"},
         {"ENABLED", "CASE WHEN T.STATUS = 'READ ONLY' THEN 'READ ONLY' WHEN T.STATUS = 'OFFLINE' THEN 'DISABLED' "
                     "ELSE 'READ WRITE' END"},
         {"CHECKPOINT_CHANGE#", checkpointScnSql()},
         {"CHECKPOINT_TIME", "(SELECT MIN(FIRST_TIME) FROM OSIM_LOG WHERE STATUS IN ('CURRENT', 'ACTIVE'))"}, {"UNRECOVERABLE_CHANGE#", "0"},
         {"BYTES", "F.BLOCKS * " + bs}, {"BLOCKS", "F.BLOCKS"}, {"CREATE_BYTES", "F.CREATE_BLOCKS * " + bs},
         {"BLOCK_SIZE", bs}, {"NAME", "F.NAME"}}};
  if (name == "V$FILESTAT") {
    // The instance's physical reads and block changes, shared among the files by the blocks
    // their segments hold, on top of what allocating them cost. The rollback segments' files
    // also take the undo of every change, and the temporary files the sorts that spill: both
    // are written more than read.
    auto stat = [](int n) {
      return "(COALESCE((SELECT VALUE FROM OSIM_SYSSTAT WHERE STATNO = " + std::to_string(n) +
             "), 0) + COALESCE((SELECT SUM(VALUE) FROM OSIM_SESSTAT WHERE STATNO = " + std::to_string(n) + "), 0))";
    };
    const std::string share = "(SELECT COALESCE(SUM(X.BLOCKS), 0) * 1.0 FROM OSIM_EXTENT X WHERE X.FILE_ID = F.FILE_ID) / "
                              "MAX(1, (SELECT SUM(BLOCKS) FROM OSIM_EXTENT))";
    const std::string reads = "CAST(" + stat(39) + " * " + share + " AS INTEGER)";
    const std::string writes = "CAST(" + stat(40) + " / 4 * " + share + " AS INTEGER)";
    // (The SYSTEM rollback segment serves only the dictionary's own transactions.)
    const std::string undoFile =
        "EXISTS (SELECT 1 FROM OSIM_RBS R JOIN OSIM_SEGMENT G ON G.SEG = R.SEG WHERE R.USN > 0 AND G.TS = F.TS)";
    const std::string undoFiles = "MAX(1, (SELECT COUNT(*) FROM OSIM_DATAFILE D WHERE EXISTS (SELECT 1 FROM OSIM_RBS R "
                                  "JOIN OSIM_SEGMENT G ON G.SEG = R.SEG WHERE R.USN > 0 AND G.TS = D.TS)))";
    const std::string tempFile = "(SELECT CONTENTS FROM OSIM_TABLESPACE T WHERE T.NAME = F.TS) = 'TEMPORARY'";
    const std::string tempFiles = "MAX(1, (SELECT COUNT(*) FROM OSIM_DATAFILE D JOIN OSIM_TABLESPACE T ON T.NAME = D.TS "
                                  "WHERE T.CONTENTS = 'TEMPORARY'))";
    const std::string spilled = "(" + stat(137) + " / 40 + " + stat(136) + " * 64) / " + tempFiles;
    const std::string extraWrites = "CASE WHEN " + undoFile + " THEN " + stat(40) + " / 2 / " + undoFiles + " WHEN " +
                                    tempFile + " THEN " + spilled + " ELSE 0 END";
    const std::string extraReads = "CASE WHEN " + tempFile + " THEN " + spilled + " * 4 / 5 ELSE 0 END";
    // Times in hundredths of a second while timed_statistics is on: about 1 per read, 2 per write.
    const std::string timed = "(SELECT UPPER(VALUE) FROM OSIM_PARAMETER WHERE NAME = 'timed_statistics') = 'TRUE'";
    auto t = [&](const std::string& e) { return "CASE WHEN " + timed + " THEN " + e + " ELSE 0 END"; };
    return StorageViewBody{
        "FROM (SELECT F.FILE_ID AS FILE_ID, F.PHYRDS + " + reads + " + (SELECT COUNT(*) * 7 FROM OSIM_EXTENT X "
        "WHERE X.FILE_ID = F.FILE_ID) + " + extraReads + " AS RD, F.PHYWRTS + " + writes + " + (SELECT COUNT(*) * 3 "
        "FROM OSIM_EXTENT X WHERE X.FILE_ID = F.FILE_ID) + " + extraWrites + " AS WR, (SELECT COALESCE(SUM(X.BLOCKS), 0) FROM OSIM_EXTENT X "
        "WHERE X.FILE_ID = F.FILE_ID) AS BL FROM OSIM_DATAFILE F) F",
        {{"FILE#", "F.FILE_ID"}, {"PHYRDS", "F.RD"}, {"PHYWRTS", "F.WR"}, {"PHYBLKRD", "F.RD + F.BL"},
         {"PHYBLKWRT", "F.WR + F.BL / 8"}, {"READTIM", t("F.RD + F.RD / 7")}, {"WRITETIM", t("F.WR * 2")},
         {"AVGIOTIM", t("CASE WHEN F.RD + F.WR > 0 THEN 1 ELSE 0 END")},
         {"LSTIOTIM", t("CASE WHEN F.RD + F.WR > 0 THEN 1 ELSE 0 END")}, {"MINIOTIM", "0"},
         {"MAXIORTM", t("CASE WHEN F.RD > 0 THEN 12 + F.FILE_ID % 9 ELSE 0 END")},
         {"MAXIOWTM", t("CASE WHEN F.WR > 0 THEN 18 + F.FILE_ID % 13 ELSE 0 END")}}};
  }
  if (name == "V$BACKUP")
    return StorageViewBody{
        "FROM OSIM_DATAFILE F",
        {{"FILE#", "F.FILE_ID"}, {"STATUS", "CASE WHEN F.BACKUP = 1 THEN 'ACTIVE' ELSE 'NOT ACTIVE' END"},
         {"CHANGE#", "F.BACKUP_CHANGE"}, {"TIME", s.oracle7 ? textTimeSql("F.BACKUP_TIME") : "F.BACKUP_TIME"}}};
  if (name == "DBA_ROLLBACK_SEGS")
    return StorageViewBody{
        "FROM OSIM_RBS R JOIN OSIM_SEGMENT G ON G.SEG = R.SEG LEFT JOIN OSIM_EXTENT H ON H.SEG = G.SEG AND H.EXTNO = 0",
        {{"SEGMENT_NAME", "R.NAME"}, {"OWNER", "CASE WHEN R.IS_PUBLIC = 1 THEN 'PUBLIC' ELSE 'SYS' END"},
         {"TABLESPACE_NAME", "G.TS"}, {"SEGMENT_ID", "R.USN"}, {"FILE_ID", "H.FILE_ID"},
         {"BLOCK_ID", "H.BLOCK_ID"}, {"INITIAL_EXTENT", "G.INITIAL_EXT"}, {"NEXT_EXTENT", "G.NEXT_EXT"},
         {"MIN_EXTENTS", "G.MIN_EXT"}, {"MAX_EXTENTS", "G.MAX_EXT"}, {"PCT_INCREASE", "G.PCT_INC"},
         {"STATUS", "CASE WHEN R.STATUS = 'PENDING OFFLINE' THEN 'ONLINE' ELSE R.STATUS END"},
         {"INSTANCE_NUM", "NULL"}, {"RELATIVE_FNO", "H.FILE_ID"}}};
  if (name == "V$ROLLNAME")
    return StorageViewBody{"FROM OSIM_RBS R WHERE R.STATUS IN ('ONLINE', 'PENDING OFFLINE')", {{"USN", "R.USN"}, {"NAME", "R.NAME"}}};
  if (name == "V$ROLLSTAT") {
    // Transactions of the sessions are spread over RBS01-RBS04 by their number (USN 1 + XID mod 4):
    // TXNS is how many each segment has had; open ones count in XACTS.
    const std::string xacts = "(SELECT COUNT(*) FROM OSIM_TX X WHERE X.USN = R.USN)";
    const std::string n = "(SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'xid')";
    const std::string txns = "(CASE WHEN R.USN = 1 THEN " + n + " / 4 WHEN R.USN BETWEEN 2 AND 4 AND " + n +
                             " >= R.USN - 1 THEN (" + n + " - (R.USN - 1)) / 4 + 1 ELSE 0 END)";
    return StorageViewBody{
        "FROM OSIM_RBS R JOIN OSIM_SEGMENT G ON G.SEG = R.SEG JOIN (SELECT SEG, COUNT(*) AS N, SUM(BLOCKS) AS B "
        "FROM OSIM_EXTENT GROUP BY SEG) E ON E.SEG = R.SEG WHERE R.STATUS IN ('ONLINE', 'PENDING OFFLINE')",
        {{"USN", "R.USN"}, {"EXTENTS", "E.N"}, {"RSSIZE", "E.B * " + bs},
         {"WRITES", "R.WRITES + " + txns + " * 420 + (SELECT COALESCE(SUM(" + kUndoBytes +
                        "), 0) FROM OSIM_TX X WHERE X.USN = R.USN)"}, {"XACTS", xacts},
         {"GETS", "R.GETS + " + txns + " * 3 + " + xacts}, {"WAITS", "R.WAITS"}, {"OPTSIZE", "R.OPTIMAL"},
         {"HWMSIZE", "MAX(R.HWM, E.B * " + bs + ")"}, {"SHRINKS", "R.SHRINKS"}, {"WRAPS", "R.WRAPS"},
         {"EXTENDS", "R.EXTENDS"}, {"AVESHRINK", "0"}, {"AVEACTIVE", "CASE WHEN R.GETS > 0 THEN 4096 ELSE 0 END"},
         {"STATUS", "R.STATUS"}, {"CUREXT", "R.WRAPS % E.N"}, {"CURBLK", "R.GETS % 16"}}};
  }
  if (name == "V$LOG")
    return StorageViewBody{
        "FROM OSIM_LOG L",
        {{"GROUP#", "L.GRP"}, {"THREAD#", "1"}, {"SEQUENCE#", "L.SEQ"}, {"BYTES", "L.BYTES"},
         {"MEMBERS", "(SELECT COUNT(*) FROM OSIM_LOGFILE F WHERE F.GRP = L.GRP)"},
         // The archiver copies a group as soon as it is filled; the current one is still being written.
         {"ARCHIVED", "CASE WHEN L.STATUS IN ('ACTIVE', 'INACTIVE') AND " + archiverRunsSql() +
                          " THEN 'YES' ELSE 'NO' END"},
         {"STATUS", "L.STATUS"}, {"FIRST_CHANGE#", "L.FIRST_CHANGE"},
         {"FIRST_TIME", s.oracle7 ? textTimeSql("L.FIRST_TIME") : "L.FIRST_TIME"}}};
  if (name == "V$LOGFILE")
    return StorageViewBody{"FROM OSIM_LOGFILE F",
                           {{"GROUP#", "F.GRP"}, {"STATUS", "F.STATUS"}, {"MEMBER", "F.MEMBER"}}};
  if (name == "V$LOG_HISTORY")
    return StorageViewBody{
        "FROM OSIM_LOGHIST H",
        {{"RECID", "H.RECID"}, {"STAMP", "CAST((H.FIRST_TIME - 2440587.5) * 86400 AS INTEGER) % 1000000000"},
         {"THREAD#", "1"}, {"SEQUENCE#", "H.SEQ"}, {"FIRST_CHANGE#", "H.FIRST_CHANGE"},
         {"FIRST_TIME", "H.FIRST_TIME"}, {"NEXT_CHANGE#", "H.NEXT_CHANGE"},
         {"TIME", textTimeSql("H.FIRST_TIME")}, {"LOW_CHANGE#", "H.FIRST_CHANGE"},
         {"HIGH_CHANGE#", "H.NEXT_CHANGE"},
         {"ARCHIVE_NAME", "CASE WHEN " + archiverRunsSql() +
                              " THEN (SELECT D.VALUE || '/' || replace(replace(F.VALUE, '%t', '1'), '%s', H.SEQ) "
                              "FROM OSIM_PARAMETER D, OSIM_PARAMETER F WHERE D.NAME = 'log_archive_dest' "
                              "AND F.NAME = 'log_archive_format') END"}}};
  if (name == "DBA_JOBS") {
    auto sec = [](const char* col) { return std::string("strftime('%H:%M:%S', J.") + col + ")"; };
    return StorageViewBody{
        "FROM OSIM_JOB J WHERE J.REMOVED = 0",
        {{"JOB", "J.JOB"}, {"LOG_USER", "J.LOG_USER"}, {"PRIV_USER", "J.PRIV_USER"}, {"SCHEMA_USER", "J.SCHEMA_USER"},
         {"LAST_DATE", "J.LAST_DATE"}, {"LAST_SEC", sec("LAST_DATE")}, {"THIS_DATE", "J.THIS_DATE"},
         {"THIS_SEC", sec("THIS_DATE")}, {"NEXT_DATE", "J.NEXT_DATE"}, {"NEXT_SEC", sec("NEXT_DATE")},
         {"TOTAL_TIME", "J.TOTAL_TIME"}, {"BROKEN", "CASE WHEN J.BROKEN = 1 THEN 'Y' ELSE 'N' END"},
         {"INTERVAL", "J.INTERVAL"}, {"FAILURES", "J.FAILURES"}, {"WHAT", "J.WHAT"},
         {"NLS_ENV", "'NLS_LANGUAGE=''AMERICAN'' NLS_TERRITORY=''AMERICA'' NLS_DATE_FORMAT=''DD-MON-YY'''"},
         {"MISC_ENV", "X'0102000000000000'"}}};
  }
  if (name == "DBA_JOBS_RUNNING")
    return StorageViewBody{
        "FROM OSIM_JOB J WHERE J.RUN_SID IS NOT NULL",
        {{"SID", "J.RUN_SID"}, {"JOB", "J.JOB"}, {"FAILURES", "J.FAILURES"}, {"LAST_DATE", "J.LAST_DATE"},
         {"LAST_SEC", "strftime('%H:%M:%S', J.LAST_DATE)"}, {"THIS_DATE", "J.THIS_DATE"},
         {"THIS_SEC", "strftime('%H:%M:%S', J.THIS_DATE)"}}};
  if (name == "V$LATCH") {
    // Gets follow the work done: redo entries drive the redo latches, logical reads the buffer
    // cache latches, parses the library cache and shared pool ones.
    auto stat = [](int n) {
      return "(COALESCE((SELECT VALUE FROM OSIM_SYSSTAT WHERE STATNO = " + std::to_string(n) +
             "), 0) + COALESCE((SELECT SUM(VALUE) FROM OSIM_SESSTAT WHERE STATNO = " + std::to_string(n) + "), 0))";
    };
    const std::string redo = stat(82), reads = stat(9), parses = stat(126), commits = stat(4);
    // Each latch misses at its own rate (the library cache and LRU latches most, the buffer
    // chains least for their gets); a miss either spins to success or sleeps, once mostly.
    struct L {
      const char* name; int level; const char* drive; int perWork; int base; int immediate; bool only8;
      int missPpm; int spinPct; int immMissPpm;
    };
    const L latches[] = {
        {"latch wait list", 9, "", 0, 40, 0, false, 0, 0, 0},
        {"process allocation", 0, "", 0, 212, 0, false, 0, 0, 0},
        {"session allocation", 5, "C", 3, 1630, 0, false, 1200, 60, 0},
        {"session switching", 0, "", 0, 31, 0, false, 0, 0, 0},
        {"messages", 8, "C", 4, 9211, 0, false, 350, 70, 0},
        {"enqueues", 5, "C", 6, 18422, 0, false, 800, 55, 0},
        {"cache buffers chains", 1, "R", 2, 2011340, 4820, false, 90, 85, 20},
        {"cache buffers lru chain", 3, "R", 1, 51210, 8821, false, 2100, 40, 300},
        {"redo allocation", 6, "D", 1, 40215, 0, false, 1600, 75, 0},
        {"redo copy", 4, "D", 0, 12, 40187, false, 0, 0, 150},
        {"redo writing", 5, "D", 1, 20311, 0, true, 500, 80, 0},
        {"library cache", 5, "P", 9, 381220, 0, false, 4200, 45, 0},
        {"shared pool", 7, "P", 2, 91230, 0, false, 2600, 35, 0},
        {"row cache objects", 4, "P", 3, 120431, 0, false, 700, 65, 0},
        {"undo global data", 5, "C", 2, 8210, 0, false, 300, 90, 0},
        {"transaction allocation", 8, "C", 2, 4110, 0, false, 250, 90, 0},
        {"sort extent pool", 9, "", 0, 87, 0, false, 0, 0, 0},
        {"multiblock read objects", 3, "R", 0, 6620, 0, false, 1100, 70, 0},
        {"checkpoint queue latch", 4, "D", 0, 18830, 0, true, 150, 95, 0},
    };
    std::string rows;
    int n = 0;
    for (const auto& l : latches) {
      if (l.only8 && s.oracle7) continue;
      const std::string work = *l.drive == 'D' ? redo : *l.drive == 'R' ? reads : *l.drive == 'P' ? parses
                             : *l.drive == 'C' ? commits : std::string("0");
      const std::string gets = std::to_string(l.base) + " + " + work + " * " + std::to_string(l.perWork);
      const std::string imm = l.immediate ? std::to_string(l.immediate) + " + " + work : std::string("0");
      rows += std::string(rows.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(n++) + " AS N, " +
              std::to_string(l.level) + " AS LV, " + sqlLiteral(l.name) + " AS NM, " + gets + " AS G, " + imm +
              " AS IG, " + std::to_string(l.missPpm) + " AS MP, " + std::to_string(l.spinPct) + " AS SP, " +
              std::to_string(l.immMissPpm) + " AS IMP";
    }
    // M misses, S of them spun, the rest slept: 80% once, 15% twice, the others three times.
    const std::string withMisses = "(SELECT X.*, X.M * X.SP / 100 AS S, X.M - X.M * X.SP / 100 AS W FROM "
                                   "(SELECT R.*, R.G * R.MP / 1000000 AS M FROM (" + rows + ") R) X)";
    return StorageViewBody{
        "FROM " + withMisses + " L",
        {{"ADDR", "osim_addr(2147534848 + L.N * 128)"}, {"LATCH#", "L.N"}, {"LEVEL#", "L.LV"}, {"NAME", "L.NM"},
         {"GETS", "L.G"}, {"MISSES", "L.M"},
         {"SLEEPS", "L.W * 80 / 100 + 2 * (L.W * 15 / 100) + 3 * (L.W - L.W * 80 / 100 - L.W * 15 / 100)"},
         {"IMMEDIATE_GETS", "L.IG"}, {"IMMEDIATE_MISSES", "L.IG * L.IMP / 1000000"}, {"WAITERS_WOKEN", "L.W / 3"},
         {"WAITS_HOLDING_LATCH", "L.W / 20"}, {"SPIN_GETS", "L.S"}, {"SLEEP1", "L.W * 80 / 100"},
         {"SLEEP2", "L.W * 15 / 100"}, {"SLEEP3", "L.W - L.W * 80 / 100 - L.W * 15 / 100"}, {"SLEEP4", "0"},
         {"SLEEP5", "0"}, {"SLEEP6", "0"}, {"SLEEP7", "0"}, {"SLEEP8", "0"}, {"SLEEP9", "0"}, {"SLEEP10", "0"},
         {"SLEEP11", "0"}}};
  }
  return instanceViewBody(name, s);
}

}  // namespace osim
