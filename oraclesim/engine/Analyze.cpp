// ANALYZE TABLE / INDEX: optimizer statistics from the committed rows, measured in the same
// block model the segments grow by (so BLOCKS and LEAF_BLOCKS agree with DBA_SEGMENTS), and
// VALIDATE STRUCTURE, which for an index leaves its figures in the session's INDEX_STATS.
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/Storage.h"
#include "sql/Ast.h"
#include "sql/Functions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace osim {

namespace {

using sql::Token;
using sql::Tok;

// Default sample of ESTIMATE STATISTICS without SAMPLE.
constexpr int64_t kDefaultSampleRows = 1064;
// Bytes of a block taken by its header and transaction slots.
constexpr int64_t kBlockOverhead = 90;

struct Request {
  bool index = false;
  std::string schema, name;
  enum class Op { Compute, Estimate, Delete, Validate, ListChained } op = Op::Compute;
  int64_t sampleRows = 0;      // SAMPLE n ROWS
  int64_t samplePercent = 0;   // SAMPLE n PERCENT
  bool cascade = false;
  // FOR clauses; none given means the table, every column and every index.
  bool anyFor = false, forTable = false, forAllColumns = false, forIndexedColumns = false,
       forAllIndexes = false;
  std::vector<std::string> forColumns;
};

bool word(const std::vector<Token>& t, size_t i, const char* w) { return i < t.size() && t[i].isWord(w); }

Request parseAnalyze(const std::vector<Token>& t) {
  Request r;
  size_t i = 1;
  if (word(t, i, "TABLE")) r.index = false;
  else if (word(t, i, "INDEX")) r.index = true;
  else oraFail(1490);
  ++i;
  if (i >= t.size() || (t[i].kind != Tok::Ident && t[i].kind != Tok::QuotedIdent)) oraFail(903);
  r.name = t[i++].text;
  if (i + 1 < t.size() && t[i].isOp(".")) {
    r.schema = r.name;
    r.name = t[i + 1].text;
    i += 2;
  }
  if (word(t, i, "PARTITION")) oraFail(14501);  // the simulator has no partitioned objects
  if (word(t, i, "COMPUTE") && word(t, i + 1, "STATISTICS")) {
    r.op = Request::Op::Compute;
    i += 2;
  } else if (word(t, i, "ESTIMATE") && word(t, i + 1, "STATISTICS")) {
    r.op = Request::Op::Estimate;
    i += 2;
  } else if (word(t, i, "DELETE") && word(t, i + 1, "STATISTICS")) {
    r.op = Request::Op::Delete;
    i += 2;
  } else if (word(t, i, "VALIDATE") && word(t, i + 1, "STRUCTURE")) {
    r.op = Request::Op::Validate;
    i += 2;
    if (word(t, i, "CASCADE")) {
      if (r.index) oraFail(1491);
      r.cascade = true;
      ++i;
    }
  } else if (word(t, i, "LIST") && word(t, i + 1, "CHAINED") && word(t, i + 2, "ROWS")) {
    r.op = Request::Op::ListChained;
    return r;
  } else {
    oraFail(1490);
  }
  const bool gathers = r.op == Request::Op::Compute || r.op == Request::Op::Estimate;
  while (i < t.size()) {
    if (gathers && word(t, i, "FOR")) {
      r.anyFor = true;
      ++i;
      if (word(t, i, "TABLE")) {
        r.forTable = true;
        ++i;
      } else if (word(t, i, "ALL") && word(t, i + 1, "INDEXED") && word(t, i + 2, "COLUMNS")) {
        r.forIndexedColumns = true;
        i += 3;
      } else if (word(t, i, "ALL") && word(t, i + 1, "COLUMNS")) {
        r.forAllColumns = true;
        i += 2;
      } else if (word(t, i, "ALL") && word(t, i + 1, "INDEXES")) {
        r.forAllIndexes = true;
        i += 2;
      } else if (word(t, i, "COLUMNS")) {
        ++i;
        do {
          if (i >= t.size() || (t[i].kind != Tok::Ident && t[i].kind != Tok::QuotedIdent)) oraFail(904);
          r.forColumns.push_back(t[i++].text);
        } while (i < t.size() && t[i].isOp(",") && ++i);
      } else {
        oraFail(1490);
      }
      if (word(t, i, "SIZE")) {
        if (i + 1 >= t.size() || t[i + 1].kind != Tok::Number) oraFail(1490);
        const int buckets = std::atoi(t[i + 1].text.c_str());
        if (buckets < 1 || buckets > 254) oraFail(1490);
        i += 2;
      }
      if (r.index && !r.forTable) oraFail(1490);  // an index has no columns or indexes of its own
      continue;
    }
    if (r.op == Request::Op::Estimate && word(t, i, "SAMPLE")) {
      if (i + 2 >= t.size() || t[i + 1].kind != Tok::Number) oraFail(1490);
      const double n = std::atof(t[i + 1].text.c_str());
      if (word(t, i + 2, "ROWS")) {
        if (n < 1) oraFail(1493);
        r.sampleRows = static_cast<int64_t>(n);
      } else if (word(t, i + 2, "PERCENT")) {
        if (n < 1 || n > 99) oraFail(1493);
        r.samplePercent = static_cast<int64_t>(n);
      } else {
        oraFail(1490);
      }
      i += 3;
      continue;
    }
    oraFail(933);
  }
  return r;
}

// Oracle's internal form of a NUMBER, from its decimal text: an exponent byte and base-100
// digits (negative numbers complemented and ended by 102).
std::string numberBytes(const std::string& text) {
  std::string s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s = s.substr(1);
  }
  int exp10 = 0;
  if (auto e = s.find_first_of("eE"); e != std::string::npos) {
    exp10 = std::atoi(s.c_str() + e + 1);
    s = s.substr(0, e);
  }
  std::string intPart = s, frac;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    intPart = s.substr(0, dot);
    frac = s.substr(dot + 1);
  }
  std::string digits = intPart + frac;
  int pointAt = static_cast<int>(intPart.size()) + exp10;  // digits before the decimal point
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return std::string(1, '\x80');
  pointAt -= static_cast<int>(first);
  digits = digits.substr(first);
  digits.erase(digits.find_last_not_of('0') + 1);
  // Align to base-100 pairs around the decimal point.
  if (pointAt % 2 != 0) {
    digits.insert(0, "0");
    ++pointAt;
  }
  if (digits.size() % 2) digits += '0';
  const int exponent = pointAt / 2 - 1;  // power of 100 of the first pair
  std::string out;
  out += static_cast<char>(negative ? 62 - exponent : 193 + exponent);
  for (size_t k = 0; k + 1 < digits.size() && out.size() < 21; k += 2) {
    const int pair = (digits[k] - '0') * 10 + (digits[k + 1] - '0');
    out += static_cast<char>(negative ? 101 - pair : pair + 1);
  }
  if (negative && out.size() < 21) out += static_cast<char>(102);
  return out;
}

// A column value as LOW_VALUE / HIGH_VALUE hold it: the stored bytes, at most 32.
std::string rawOfValue(OraType type, sqlite3_value* v) {
  std::string out;
  switch (type) {
    case OraType::Number: {
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
        out = numberBytes(buf);
      } else {
        out = numberBytes(p ? p : "0");
      }
      break;
    }
    case OraType::Date: {
      const OraDate d = sql::julianToDate(sqlite3_value_double(v));
      out = {static_cast<char>(d.year / 100 + 100), static_cast<char>(d.year % 100 + 100),
             static_cast<char>(d.month), static_cast<char>(d.day), static_cast<char>(d.hour + 1),
             static_cast<char>(d.minute + 1), static_cast<char>(d.second + 1)};
      break;
    }
    default: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(v));
      out.assign(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
    }
  }
  if (out.size() > 32) out.resize(32);
  return out;
}

// Comparison of two values of one column as the index orders them.
int compareValues(OraType type, sqlite3_value* a, sqlite3_value* b) {
  const bool na = sqlite3_value_type(a) == SQLITE_NULL, nb = sqlite3_value_type(b) == SQLITE_NULL;
  if (na || nb) return na == nb ? 0 : na ? 1 : -1;  // nulls sort high
  if (type == OraType::Number || type == OraType::Date) {
    const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
  const int c = std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), static_cast<size_t>(std::min(la, lb)));
  return c ? c : la - lb;
}

// The committed rows of a table as the analysis reads them: each value kept (sqlite3_value
// copies), its stored length and the data block the row sits in.
struct Rows {
  std::vector<sql::CatalogColumn> cols;
  std::vector<std::vector<sqlite3_value*>> values;
  std::vector<int64_t> bytes;   // stored row bytes, directory entry included
  std::vector<int64_t> block;   // data block number in the segment's order of filling
  int64_t total = 0;            // every committed row, sampled or not
  ~Rows() {
    for (auto& r : values)
      for (auto* v : r) sqlite3_value_free(v);
  }
};

struct TableInfo {
  int64_t obj = 0, owner = 0;
  std::string ownerName, name;
  int64_t pctFree = 10;
};

int64_t usablePerBlock(int64_t bs, int64_t pctFree) {
  return std::max<int64_t>(64, bs * (100 - pctFree) / 100 - kBlockOverhead);
}

// Reads the committed rows (SAMPLE of them, spread over the table as a random choice would be:
// row k is taken when k times a large prime, modulo the rows, falls below the sample); rows are
// placed in blocks in logical row order, as inserts filled them.
void readRows(sqlite3* c, const TableInfo& t, int64_t bs, int64_t sample, Rows& out) {
  out.cols = tableColumns(c, t.obj);
  std::string list;
  for (auto& col : out.cols) list += ", " + col.sqlName;
  out.total = queryInt(c, "SELECT COUNT(*) FROM " + userTableName(t.obj) + " WHERE XC = 0");
  const bool sampling = sample > 0 && sample < out.total;
  constexpr uint64_t kSpread = 2654435761u;  // prime, so the choice takes exactly SAMPLE rows
  const int64_t perBlock = usablePerBlock(bs, t.pctFree);
  Stmt q(c, "SELECT XR" + list + " FROM " + userTableName(t.obj) + " WHERE XC = 0 ORDER BY rowid");  // XR order
  int64_t k = 0, used = 0;
  std::vector<sqlite3_value*> vals(out.cols.size());
  while (q.step()) {
    for (size_t j = 0; j < out.cols.size(); ++j) vals[j] = sqlite3_column_value(q.get(), static_cast<int>(j + 1));
    const int64_t rowBytes = storedRowBytes(out.cols, vals.data(), vals.size());
    const int64_t blockNo = used / perBlock;
    used += rowBytes;
    const uint64_t pick = static_cast<uint64_t>(k++) * kSpread % static_cast<uint64_t>(out.total);
    if (sampling && pick >= static_cast<uint64_t>(sample)) continue;
    std::vector<sqlite3_value*> copy(vals.size());
    for (size_t j = 0; j < vals.size(); ++j) copy[j] = sqlite3_value_dup(vals[j]);
    out.values.push_back(std::move(copy));
    out.bytes.push_back(rowBytes);
    out.block.push_back(blockNo);
  }
}

// Rows the sample of REQ takes of TOTAL; 0 for all of them. More than half is all of them, as
// Oracle then computes instead of estimating.
int64_t sampleOf(const Request& req, int64_t total) {
  if (req.op != Request::Op::Estimate) return 0;
  int64_t n = req.samplePercent ? (total * req.samplePercent + 99) / 100
                                : req.sampleRows ? req.sampleRows : kDefaultSampleRows;
  if (n * 2 > total) return 0;
  return std::max<int64_t>(1, n);
}

struct SegmentBlocks {
  int64_t allocated = 0;  // every block of its extents
  int64_t used = 0;       // bytes its rows or entries took, as the segment grew
};

SegmentBlocks segmentBlocks(sqlite3* c, int64_t obj, const char* type) {
  SegmentBlocks b;
  Stmt q(c, "SELECT G.USED_BYTES, COALESCE((SELECT SUM(X.BLOCKS) FROM OSIM_EXTENT X WHERE X.SEG = G.SEG), 0) "
            "FROM OSIM_SEGMENT G WHERE G.OBJ = ? AND G.TYPE = ?");
  q.bind(1, obj).bind(2, type);
  if (q.step()) {
    b.used = q.i64(0);
    b.allocated = q.i64(1);
  }
  return b;
}

void analyzeTableItself(sqlite3* c, const TableInfo& t, int64_t bs, const Rows& rows, double now) {
  const SegmentBlocks seg = segmentBlocks(c, t.obj, "TABLE");
  const int64_t perBlock = usablePerBlock(bs, t.pctFree);
  // Blocks below the high-water mark: what the rows ever inserted filled (deletes do not lower it).
  const int64_t blocks = std::max<int64_t>(seg.used > 0 ? (seg.used + perBlock - 1) / perBlock : 0,
                                           rows.block.empty() ? 0 : rows.block.back() + 1);
  const int64_t empty = std::max<int64_t>(0, seg.allocated - blocks - 1);  // less the header block
  int64_t rowBytes = 0, chained = 0;
  for (int64_t b : rows.bytes) {
    rowBytes += b - 2;  // the row directory entry is the block's, not the row's
    if (b > bs - kBlockOverhead) ++chained;
  }
  const int64_t n = static_cast<int64_t>(rows.bytes.size());
  const int64_t avgRow = n ? (rowBytes + n / 2) / n : 0;
  const double scale = n ? static_cast<double>(rows.total) / n : 0;
  const int64_t free = blocks ? std::max<int64_t>(0, (blocks * (bs - kBlockOverhead) -
                                                      static_cast<int64_t>(rowBytes * scale)) / blocks)
                              : 0;
  Stmt u(c, "UPDATE OSIM_TAB SET NUM_ROWS = ?, BLOCKS = ?, EMPTY_BLOCKS = ?, AVG_SPACE = ?, CHAIN_CNT = ?, "
            "AVG_ROW_LEN = ?, SAMPLE_SIZE = ?, LAST_ANALYZED = ? WHERE OBJ = ?");
  u.bind(1, rows.total).bind(2, blocks).bind(3, empty).bind(4, free)
      .bind(5, static_cast<int64_t>(std::llround(chained * scale))).bind(6, avgRow).bind(7, n).bind(8, now)
      .bind(9, t.obj).exec();
}

void analyzeColumns(sqlite3* c, const TableInfo& t, const Rows& rows, const std::set<int64_t>& colnos, double now) {
  Stmt del(c, "DELETE FROM OSIM_COL_STATS WHERE OBJ = ? AND COLNO = ?");
  Stmt ins(c, "INSERT INTO OSIM_COL_STATS(OBJ, COLNO, NUM_DISTINCT, LOW_VALUE, HIGH_VALUE, DENSITY, NUM_NULLS, "
              "NUM_BUCKETS, SAMPLE_SIZE, LAST_ANALYZED) VALUES(?, ?, ?, ?, ?, ?, ?, 1, ?, ?)");
  const int64_t n = static_cast<int64_t>(rows.values.size());
  const double scale = n ? static_cast<double>(rows.total) / n : 0;
  for (size_t j = 0; j < rows.cols.size(); ++j) {
    const sql::CatalogColumn& col = rows.cols[j];
    const int64_t colno = std::atoll(col.sqlName.c_str() + 1);
    if (!colnos.count(colno)) continue;
    if (col.type == OraType::Long || col.type == OraType::LongRaw) continue;  // never analyzed
    std::vector<sqlite3_value*> vals;
    int64_t nulls = 0;
    for (auto& r : rows.values) {
      if (sqlite3_value_type(r[j]) == SQLITE_NULL) ++nulls;
      else vals.push_back(r[j]);
    }
    std::sort(vals.begin(), vals.end(),
              [&](sqlite3_value* a, sqlite3_value* b) { return compareValues(col.type, a, b) < 0; });
    int64_t distinct = 0;
    for (size_t k = 0; k < vals.size(); ++k)
      if (k == 0 || compareValues(col.type, vals[k - 1], vals[k]) != 0) ++distinct;
    del.reset();
    del.bind(1, t.obj).bind(2, colno).exec();
    ins.reset();
    ins.bind(1, t.obj).bind(2, colno).bind(3, distinct);
    if (vals.empty()) {
      ins.bindNull(4).bindNull(5).bindNull(6);
    } else {
      const std::string lo = rawOfValue(col.type, vals.front()), hi = rawOfValue(col.type, vals.back());
      sqlite3_bind_blob(ins.get(), 4, lo.data(), static_cast<int>(lo.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(ins.get(), 5, hi.data(), static_cast<int>(hi.size()), SQLITE_TRANSIENT);
      ins.bind(6, 1.0 / static_cast<double>(distinct));
    }
    ins.bind(7, static_cast<int64_t>(std::llround(nulls * scale))).bind(8, n).bind(9, now).exec();
  }
}

struct IndexInfo {
  int64_t obj = 0;
  std::string name;
  std::vector<int64_t> colnos;  // in key order
};

std::vector<IndexInfo> indexesOf(sqlite3* c, int64_t table, int64_t only = 0) {
  std::vector<IndexInfo> out;
  Stmt q(c, "SELECT X.OBJ, O.NAME FROM OSIM_INDEX X JOIN OSIM_OBJ O ON O.OBJ = X.OBJ WHERE X.TABLE_OBJ = ? "
            "ORDER BY X.OBJ");
  q.bind(1, table);
  while (q.step())
    if (!only || q.i64(0) == only) out.push_back({q.i64(0), q.text(1), {}});
  for (auto& ix : out) {
    Stmt k(c, "SELECT COLNO FROM OSIM_IND_COL WHERE OBJ = ? ORDER BY POSITION");
    k.bind(1, ix.obj);
    while (k.step()) ix.colnos.push_back(k.i64(0));
  }
  return out;
}

// The figures of one B-tree over the rows, built as the server would lay it out.
struct TreeFigures {
  int64_t entries = 0, leafBlocks = 0, branchBlocks = 0, branchRows = 0, height = 1;
  int64_t entryBytes = 0, branchBytes = 0, distinct = 0, mostRepeated = 0, clustering = 0;
  int64_t avgLeafPerKey = 0, avgDataPerKey = 0, leafBlockLen = 0, branchBlockLen = 0;
};

TreeFigures measureIndex(const IndexInfo& ix, const Rows& rows, int64_t bs) {
  TreeFigures f;
  std::vector<size_t> pos;  // column positions in ROWS
  std::vector<sql::CatalogColumn> keyCols;
  for (int64_t colno : ix.colnos)
    for (size_t j = 0; j < rows.cols.size(); ++j)
      if (std::atoll(rows.cols[j].sqlName.c_str() + 1) == colno) {
        pos.push_back(j);
        keyCols.push_back(rows.cols[j]);
      }
  struct Entry {
    size_t row;
    int64_t bytes;
  };
  std::vector<Entry> entries;
  std::vector<sqlite3_value*> key(pos.size());
  for (size_t r = 0; r < rows.values.size(); ++r) {
    bool any = false;
    for (size_t k = 0; k < pos.size(); ++k) {
      key[k] = rows.values[r][pos[k]];
      any = any || sqlite3_value_type(key[k]) != SQLITE_NULL;
    }
    if (!any) continue;  // an all-null key has no entry
    entries.push_back({r, storedRowBytes(keyCols, key.data(), key.size()) + 5});
  }
  auto cmp = [&](const Entry& a, const Entry& b) {
    for (size_t k = 0; k < pos.size(); ++k) {
      const int c = compareValues(keyCols[k].type, rows.values[a.row][pos[k]], rows.values[b.row][pos[k]]);
      if (c) return c < 0;
    }
    return a.row < b.row;  // then by rowid
  };
  std::sort(entries.begin(), entries.end(), cmp);
  auto sameKey = [&](const Entry& a, const Entry& b) {
    for (size_t k = 0; k < pos.size(); ++k)
      if (compareValues(keyCols[k].type, rows.values[a.row][pos[k]], rows.values[b.row][pos[k]])) return false;
    return true;
  };
  // Space for entries in a leaf and a branch block (the rest is the block's header and slots);
  // leaves are filled to PCTFREE 10.
  f.leafBlockLen = bs - 192;
  f.branchBlockLen = bs - 160;
  const int64_t perLeaf = f.leafBlockLen * 9 / 10;
  f.entries = static_cast<int64_t>(entries.size());
  int64_t used = 0, run = 0, lastBlock = -1;
  std::vector<int64_t> leafOf(entries.size());
  std::set<int64_t> keyLeaves, keyData;
  int64_t leafSum = 0, dataSum = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (used + entries[k].bytes > perLeaf * (f.leafBlocks + 1) && used > 0) ++f.leafBlocks;
    used += entries[k].bytes;
    f.entryBytes += entries[k].bytes - 2;
    const int64_t dataBlock = rows.block[entries[k].row];
    if (dataBlock != lastBlock) ++f.clustering;
    lastBlock = dataBlock;
    const bool newKey = k == 0 || !sameKey(entries[k - 1], entries[k]);
    if (newKey) {
      if (k) {
        leafSum += static_cast<int64_t>(keyLeaves.size());
        dataSum += static_cast<int64_t>(keyData.size());
      }
      keyLeaves.clear();
      keyData.clear();
      ++f.distinct;
      run = 0;
    }
    keyLeaves.insert(f.leafBlocks);
    keyData.insert(dataBlock);
    f.mostRepeated = std::max(f.mostRepeated, ++run);
  }
  if (!entries.empty()) {
    leafSum += static_cast<int64_t>(keyLeaves.size());
    dataSum += static_cast<int64_t>(keyData.size());
  }
  f.leafBlocks += 1;  // the block being filled (an empty index still has its root leaf)
  if (f.distinct) {
    f.avgLeafPerKey = std::max<int64_t>(1, leafSum / f.distinct);
    f.avgDataPerKey = std::max<int64_t>(1, dataSum / f.distinct);
  }
  // Branch levels: each branch entry is a key prefix and a block address.
  const int64_t avgKey = f.entries ? f.entryBytes / f.entries : 10;
  const int64_t branchEntry = std::max<int64_t>(8, avgKey - 2);
  const int64_t fanout = std::max<int64_t>(2, perLeaf / branchEntry);
  int64_t level = f.leafBlocks;
  while (level > 1) {
    f.branchRows += level - 1;
    level = (level + fanout - 1) / fanout;
    f.branchBlocks += level;
    ++f.height;
  }
  f.branchBytes = f.branchRows * branchEntry;
  return f;
}

void analyzeIndex(sqlite3* c, const IndexInfo& ix, const Rows& rows, int64_t bs, double now) {
  const TreeFigures f = measureIndex(ix, rows, bs);
  const int64_t n = static_cast<int64_t>(rows.values.size());
  const double scale = n ? static_cast<double>(rows.total) / n : 0;
  auto scaled = [&](int64_t v) { return static_cast<int64_t>(std::llround(v * scale)); };
  Stmt u(c, "INSERT OR REPLACE INTO OSIM_IND_STATS(OBJ, BLEVEL, LEAF_BLOCKS, DISTINCT_KEYS, AVG_LEAF_BLOCKS_PER_KEY, "
            "AVG_DATA_BLOCKS_PER_KEY, CLUSTERING_FACTOR, NUM_ROWS, SAMPLE_SIZE, LAST_ANALYZED) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  u.bind(1, ix.obj).bind(2, f.height - 1).bind(3, f.leafBlocks).bind(4, f.distinct)
      .bind(5, f.avgLeafPerKey).bind(6, f.avgDataPerKey).bind(7, scaled(f.clustering))
      .bind(8, scaled(f.entries)).bind(9, f.entries).bind(10, now).exec();
}

void validateIndex(SessionCore& s, const IndexInfo& ix, const Rows& rows, int64_t bs) {
  const TreeFigures f = measureIndex(ix, rows, bs);
  const SegmentBlocks seg = segmentBlocks(s.conn, ix.obj, "INDEX");
  const int64_t btree = f.leafBlocks * f.leafBlockLen + f.branchBlocks * f.branchBlockLen;
  const int64_t usedSpace = f.entryBytes + f.branchBytes;
  Stmt del(s.conn, "DELETE FROM OSIM_INDEX_STATS WHERE SID = ?");
  del.bind(1, static_cast<int64_t>(s.sid)).exec();
  Stmt u(s.conn, "INSERT INTO OSIM_INDEX_STATS(SID, SERIAL, NAME, HEIGHT, BLOCKS, LF_ROWS, LF_BLKS, LF_ROWS_LEN, "
                 "LF_BLK_LEN, BR_ROWS, BR_BLKS, BR_ROWS_LEN, BR_BLK_LEN, DISTINCT_KEYS, MOST_REPEATED_KEY, "
                 "BTREE_SPACE, USED_SPACE, PCT_USED, ROWS_PER_KEY, BLKS_GETS_PER_ACCESS) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const int64_t rowsPerKey = f.distinct ? std::max<int64_t>(1, f.entries / f.distinct) : 0;
  u.bind(1, static_cast<int64_t>(s.sid)).bind(2, static_cast<int64_t>(s.serial)).bind(3, ix.name)
      .bind(4, f.height).bind(5, seg.allocated).bind(6, f.entries).bind(7, f.leafBlocks)
      .bind(8, f.entryBytes).bind(9, f.leafBlockLen).bind(10, f.branchRows).bind(11, f.branchBlocks)
      .bind(12, f.branchBytes).bind(13, f.branchBlockLen).bind(14, f.distinct).bind(15, f.mostRepeated)
      .bind(16, btree).bind(17, usedSpace).bind(18, btree ? (usedSpace * 100 + btree / 2) / btree : 0)
      .bind(19, rowsPerKey)
      // A lookup reads the tree's levels, then about half of the rows of its key.
      .bind(20, static_cast<double>(f.height) + (rowsPerKey + 1) / 2.0)
      .exec();
}

void requireAnalyzeAny(SessionCore& s) {
  if (s.userNo != 0 && !s.hasPriv("ANALYZE ANY")) oraFail(1031);
}

TableInfo findTable(SessionCore& s, const std::string& schema, const std::string& name) {
  TableInfo t;
  const int64_t owner = schema.empty() ? s.userNo : userNumber(s.conn, schema);
  Stmt q(s.conn, "SELECT O.OBJ, O.OWNER, U.NAME, O.NAME, COALESCE(T.PCT_FREE, 10) FROM OSIM_OBJ O "
                 "JOIN OSIM_USER U ON U.USERNO = O.OWNER JOIN OSIM_TAB T ON T.OBJ = O.OBJ "
                 "WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 2");
  q.bind(1, owner).bind(2, name);
  if (owner < 0 || !q.step()) oraFail(942);
  t.obj = q.i64(0);
  t.owner = q.i64(1);
  t.ownerName = q.text(2);
  t.name = q.text(3);
  t.pctFree = q.i64(4);
  return t;
}

}  // namespace

uint64_t analyzeCommand(SessionCore& s, const sql::GenericStmt& st) {
  const Request req = parseAnalyze(st.tokens);
  sqlite3* c = s.conn;
  TableInfo table;
  int64_t onlyIndex = 0;
  if (req.index) {
    const int64_t owner = req.schema.empty() ? s.userNo : userNumber(c, req.schema);
    Stmt q(c, "SELECT X.OBJ, X.TABLE_OBJ FROM OSIM_OBJ O JOIN OSIM_INDEX X ON X.OBJ = O.OBJ "
              "WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 1");
    q.bind(1, owner).bind(2, req.name);
    if (owner < 0 || !q.step()) oraFail(1418);
    onlyIndex = q.i64(0);
    const int64_t tableObj = q.i64(1);
    Stmt t(c, "SELECT U.NAME, O.NAME FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.OBJ = ?");
    t.bind(1, tableObj);
    if (!t.step()) oraFail(1418);
    table = findTable(s, t.text(0), t.text(1));
    if (owner != s.userNo) requireAnalyzeAny(s);
  } else {
    table = findTable(s, req.schema, req.name);
    if (table.owner != s.userNo) requireAnalyzeAny(s);
  }
  if (req.op == Request::Op::ListChained) {
    // Rows are never chained in this server's blocks unless longer than a block; the list
    // table must exist as Oracle requires.
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_OBJ WHERE NAME = 'CHAINED_ROWS' AND TYPE = 2 AND OWNER IN (" +
                        std::to_string(s.userNo) + ", " + std::to_string(table.owner) + ")") == 0)
      oraFail(1495);
    return 0;
  }
  checkTablespaceReadable(c, table.obj);
  const int64_t bs = blockSize(c);
  const double now = nowJulian();
  WriteTxn w(c);
  if (req.op == Request::Op::Delete) {
    const std::string o = std::to_string(table.obj);
    if (!req.index) {
      execSql(c, "UPDATE OSIM_TAB SET NUM_ROWS = NULL, BLOCKS = NULL, EMPTY_BLOCKS = NULL, AVG_SPACE = NULL, "
                 "CHAIN_CNT = NULL, AVG_ROW_LEN = NULL, SAMPLE_SIZE = NULL, LAST_ANALYZED = NULL WHERE OBJ = " + o);
      execSql(c, "DELETE FROM OSIM_COL_STATS WHERE OBJ = " + o);
      execSql(c, "DELETE FROM OSIM_IND_STATS WHERE OBJ IN (SELECT OBJ FROM OSIM_INDEX WHERE TABLE_OBJ = " + o + ")");
    } else {
      execSql(c, "DELETE FROM OSIM_IND_STATS WHERE OBJ = " + std::to_string(onlyIndex));
    }
    w.commit();
    return 0;
  }
  Rows rows;
  const int64_t total = queryInt(c, "SELECT COUNT(*) FROM " + userTableName(table.obj) + " WHERE XC = 0");
  readRows(c, table, bs, sampleOf(req, total), rows);
  if (req.op == Request::Op::Validate) {
    // Every index must hold exactly the rows' keys; ours always do, so validation finds nothing
    // to report. For an index it leaves its figures in INDEX_STATS.
    if (req.index)
      for (auto& ix : indexesOf(c, table.obj, onlyIndex)) validateIndex(s, ix, rows, bs);
    w.commit();
    return 0;
  }
  if (req.index) {
    for (auto& ix : indexesOf(c, table.obj, onlyIndex)) analyzeIndex(c, ix, rows, bs, now);
    w.commit();
    return 0;
  }
  const bool all = !req.anyFor;
  if (all || req.forTable) analyzeTableItself(c, table, bs, rows, now);
  std::set<int64_t> colnos;
  if (all || req.forAllColumns)
    for (auto& col : rows.cols) colnos.insert(std::atoll(col.sqlName.c_str() + 1));
  if (req.forIndexedColumns)
    for (auto& ix : indexesOf(c, table.obj))
      colnos.insert(ix.colnos.begin(), ix.colnos.end());
  for (auto& name : req.forColumns) {
    bool found = false;
    for (auto& col : rows.cols)
      if (col.name == name) {
        colnos.insert(std::atoll(col.sqlName.c_str() + 1));
        found = true;
      }
    if (!found) oraFail(904);
  }
  if (!colnos.empty()) analyzeColumns(c, table, rows, colnos, now);
  if (all || req.forAllIndexes)
    for (auto& ix : indexesOf(c, table.obj)) analyzeIndex(c, ix, rows, bs, now);
  w.commit();
  return 0;
}

}  // namespace osim
