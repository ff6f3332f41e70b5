// Opening and creating database files, logon, faults, dead-process cleanup.
#include "catalog/FixedContent.h"
#include "catalog/Schema.h"
#include "engine/EngineImpl.h"
#include "engine/JobQueue.h"
#include "engine/SessionImpl.h"
#include "engine/Storage.h"
#include "sql/Functions.h"
#include "sql/Parser.h"
#include "tns/TnsFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace osim {

void registerFixedObjects(sqlite3* c, bool oracle7);
void healTableFiles(sqlite3* c);  // Ddl.cpp
void upgradeTablespaceRoles(sqlite3* c);  // Ddl.cpp
void describeStoredUnits(sqlite3* c, bool fixedOnly);  // Units.cpp
void registerEngineFunctions(sqlite3* c, bool oracle7 = false);

namespace {

std::mutex gRegistryMutex;
std::map<std::string, std::weak_ptr<DatabaseImpl>>& registry() {
  static std::map<std::string, std::weak_ptr<DatabaseImpl>> r;
  return r;
}

std::mutex gFaultMutex;
std::string gFault;          // process-wide fault from setFault / ORACLESIM_FAULT
int64_t gFaultSerial = 0;
bool gFaultEnvRead = false;
std::atomic<int64_t> gFaultGeneration{0};

bool validFault(const std::string& fault) {
  if (fault.empty() || fault == "server-gone" || fault == "slow") return true;
  if (fault.rfind("error:", 0) != 0) return false;
  size_t i = 6, digits = 0;
  while (i < fault.size() && std::isdigit(static_cast<unsigned char>(fault[i])) && digits < 6) ++i, ++digits;
  if (digits == 0 || std::atoi(fault.c_str() + 6) <= 0) return false;
  return i == fault.size() || fault[i] == ':';
}

void reportBadFault(const std::string& fault) {
  std::fprintf(stderr, "oraclesim: fault \"%s\" not understood (server-gone, slow, error:NNNN[:text] or empty); "
                       "ignored\n", fault.c_str());
}


const std::map<int, const char*>& engineMessages() {
  static const std::map<int, const char*>& m = *new std::map<int, const char*>{
      {12, "not logged on"},
      {26, "missing or invalid session ID"},
      {27, "cannot kill current session"},
      {29, "session is not a user session"},
      {30, "User session ID does not exist."},
      {1012, "not logged on"},
      {1490, "invalid ANALYZE command"},
      {1491, "CASCADE option not valid"},
      {1493, "invalid SAMPLE size specified"},
      {1495, "specified chain row table not found"},
      {14501, "object is not partitioned"},
      {1034, "ORACLE not available"},
      {1045, "user %s lacks CREATE SESSION privilege; logon denied"},
      {1919, "role '%s' does not exist"},
      {1921, "role name '%s' conflicts with another user or role name"},
      {1927, "cannot REVOKE privileges you did not grant"},
      {1952, "system privileges not granted to '%s'"},
      {1951, "ROLE '%s' not granted to '%s'"},
      {990, "missing or invalid privilege"},
      {2019, "connection description for remote database not found"},
      {3001, "unimplemented feature"},
      {6510, "PL/SQL: unhandled user-defined exception"},
      {6512, "at line %s"},
      {12154, "TNS:could not resolve service name"},
      {28000, "the account is locked"},
      {28008, "invalid old password"},
      {1435, "user does not exist"},
      {2264, "name already used by an existing constraint"},
      {910, "specified length too long for its datatype"},
      {959, "tablespace '%s' does not exist"},
      {22851, "invalid CHUNK LOB storage option value"},
      {22853, "invalid LOB storage option specification"},
      {22275, "invalid LOB locator specified"},
      {22285, "non-existent directory or file for %s operation"},
      {22289, "cannot perform %s operation on an unopened file or LOB"},
      {22920, "row containing the LOB value is not locked"},
      {22990, "LOB locators cannot span transactions"},
      {1407, "cannot update (%s) to NULL"},
      {1432, "public synonym to be dropped does not exist"},
      {1434, "private synonym to be dropped does not exist"},
      {1730, "invalid number of column names specified"},
      {1731, "circular view definition encountered"},
      {1917, "user or role '%s' does not exist"},
      {1922, "CASCADE must be specified to drop '%s'"},
      {1934, "circular role grant detected"},
      {1931, "cannot grant %s to a role"},
      {1536, "space quota exceeded for tablespace '%s'"},
      {1950, "no privileges on tablespace '%s'"},
      {2248, "invalid option for ALTER SESSION"},
      {2379, "profile %s already exists"},
      {2380, "profile %s does not exist"},
      {8004, "sequence %s %s and cannot be instantiated"},
      {24344, "success with compilation error"},
      {2402, "PLAN_TABLE not found"},
      {1452, "cannot CREATE UNIQUE INDEX; duplicate keys found"},
      {2290, "check constraint (%s.%s) violated"},
      {60, "deadlock detected while waiting for resource"},
      {4080, "trigger '%s' does not exist"},
      {1430, "column being added already exists in table"},
      {1439, "column to be modified must be empty to change datatype"},
      {1440, "column to be modified must be empty to decrease precision or scale"},
      {1441, "column to be modified must be empty to decrease column length"},
      {1442, "column to be modified to NOT NULL is already NOT NULL"},
      {1449, "column contains NULL values; cannot alter to NOT NULL"},
      {1451, "column to be modified to NULL cannot be modified to NULL"},
      {1758, "table must be empty to add mandatory (NOT NULL) column"},
      {2260, "table can have only one primary key"},
      {2270, "no matching unique or primary key for this column-list"},
      {2273, "this unique/primary key is referenced by some foreign keys"},
      {2296, "cannot enable (%s) - null values found"},
      {2297, "cannot disable constraint (%s) - dependencies exist"},
      {2431, "cannot disable constraint %s - no such constraint"},
      {2437, "cannot validate (%s) - primary key violated"},
      {2299, "cannot validate (%s) - duplicate keys found"},
      {2443, "Cannot drop constraint  - nonexistent constraint"},
      {2429, "cannot drop index used for enforcement of unique/primary key"},
      {940, "invalid ALTER command"},
      {2283, "cannot alter starting sequence number"},
      {4002, "INCREMENT must be a non-zero integer"},
      {4004, "MINVALUE must be less than MAXVALUE"},
      {4006, "START WITH cannot be less than MINVALUE"},
      {4008, "START WITH cannot be more than MAXVALUE"},
  };
  return m;
}

std::string upperAscii(std::string s) {
  for (auto& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool processAlive(int64_t pid) {
  if (pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) == 0) return true;
  return errno == EPERM;
}

// User tables of a file made before they had files of their own move there, with their rows
// (ROWIDs kept) and their SQLite indexes.
void moveUserTables(sqlite3* c) {
  struct Entry { std::string name, sql; };
  std::vector<Entry> tables;
  {
    Stmt q(c, "SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND name GLOB 'T[0-9]*' "
              "AND name NOT GLOB 'T*[^0-9]*'");
    while (q.step()) tables.push_back({q.text(0), q.text(1)});
  }
  const std::string head = "CREATE TABLE ";
  for (const Entry& t : tables) {
    const int64_t obj = std::stoll(t.name.substr(1));
    const std::string schema = userTableSchema(obj);
    if (t.sql.compare(0, head.size(), head) != 0) continue;
    std::vector<Entry> indexes;
    {
      Stmt q(c, "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL");
      q.bind(1, t.name);
      while (q.step()) indexes.push_back({q.text(0), q.text(1)});
    }
    std::string cols;
    {
      Stmt q(c, "SELECT name FROM pragma_table_info(" + sqlLiteral(t.name) + ", 'main')");
      while (q.step()) cols += ", " + sqlIdent(q.text(0));
    }
    execSql(c, "DROP TABLE IF EXISTS " + userTableName(obj));
    execSql(c, head + schema + "." + t.sql.substr(head.size()));
    execSql(c, "INSERT INTO " + userTableName(obj) + "(rowid" + cols + ") SELECT rowid" + cols + " FROM main." +
                   sqlIdent(t.name));
    for (const Entry& ix : indexes) {
      const size_t at = ix.sql.find("INDEX " + ix.name);
      if (at == std::string::npos) continue;
      std::string sql = ix.sql;
      sql.insert(at + 6, schema + ".");
      execSql(c, sql);
    }
    execSql(c, "DROP TABLE main." + sqlIdent(t.name));
  }
}

// Files made by an older simulator get what was added since.
void upgradeSchema(sqlite3* c) {
  const int64_t version = queryInt(c, "SELECT CAST(VALUE AS INTEGER) FROM OSIM_META WHERE KEY = 'schema_version'", 1);
  if (version >= kSchemaVersion) return;
  // Made outside the transaction: a file enters WAL mode only then.
  if (version < 10) makeTableFiles(sqlite3_db_filename(c, "main"));
  WriteTxn w(c);
  if (version < 2 && queryInt(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'OSIM_JOB'") > 0 &&
      queryInt(c, "SELECT COUNT(*) FROM pragma_table_info('OSIM_JOB') WHERE name = 'REMOVED'") == 0)
    execSql(c, "ALTER TABLE OSIM_JOB ADD COLUMN REMOVED INTEGER NOT NULL DEFAULT 0");
  if (version < 3 && queryInt(c, "SELECT COUNT(*) FROM pragma_table_info('OSIM_SESSION') WHERE name = 'WAIT_ROW'") == 0)
    execSql(c, "ALTER TABLE OSIM_SESSION ADD COLUMN WAIT_ROW INTEGER");
  if (version < 4)
    execSql(c, "CREATE TABLE IF NOT EXISTS OSIM_COLGRANT(OBJ INTEGER NOT NULL, GRANTOR INTEGER NOT NULL, "
               "GRANTEE INTEGER NOT NULL, PRIVILEGE TEXT NOT NULL, COL TEXT NOT NULL, GRANTABLE INTEGER NOT NULL DEFAULT 0, "
               "PRIMARY KEY(OBJ, GRANTEE, PRIVILEGE, COL))");
  if (version < 5)
    execSql(c, "CREATE TABLE IF NOT EXISTS OSIM_LOB(OBJ INTEGER NOT NULL, COLNO INTEGER NOT NULL, "
               "SEGMENT_NAME TEXT NOT NULL, INDEX_NAME TEXT NOT NULL, TABLESPACE TEXT, CHUNK INTEGER NOT NULL, "
               "PCTVERSION INTEGER NOT NULL, CACHE INTEGER NOT NULL DEFAULT 0, LOGGING INTEGER NOT NULL DEFAULT 1, "
               "IN_ROW INTEGER NOT NULL DEFAULT 1, PRIMARY KEY(OBJ, COLNO)); "
               "CREATE TABLE IF NOT EXISTS OSIM_DIRECTORY(NAME TEXT PRIMARY KEY, PATH TEXT NOT NULL)");
  if (version < 6) {
    for (const char* col : {"EMPTY_BLOCKS", "AVG_SPACE", "CHAIN_CNT", "AVG_ROW_LEN", "SAMPLE_SIZE"})
      if (queryInt(c, std::string("SELECT COUNT(*) FROM pragma_table_info('OSIM_TAB') WHERE name = '") + col + "'") == 0)
        execSql(c, std::string("ALTER TABLE OSIM_TAB ADD COLUMN ") + col + " INTEGER");
    execSql(c, kAddedTables);
  }
  if (version < 7) {
    execSql(c, kAddedTables);
    describeStoredUnits(c, false);
  }
  if (version < 8) {
    // User tables keep only the index on XR: ROWID lookups decode the ROWID into XR, and a
    // transaction's end finds its versions through the rows it noted (or by a scan).
    std::vector<std::string> unused;
    {
      Stmt q(c, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name GLOB 'T[0-9]*' AND "
                "name IN (tbl_name || '_RID', tbl_name || '_XC', tbl_name || '_XD')");
      while (q.step()) unused.push_back(q.text(0));
    }
    for (const std::string& name : unused) execSql(c, "DROP INDEX " + sqlIdent(name));
  }
  if (version < 9) {
    // The versions of a row move to the rowids of its slots (kRowSlots), and the XR index goes.
    std::vector<std::string> tables;
    {
      Stmt q(c, "SELECT name FROM sqlite_master M WHERE type = 'table' AND name GLOB 'T[0-9]*' AND "
                "EXISTS (SELECT 1 FROM pragma_table_info(M.name) WHERE name = 'XR')");
      while (q.step()) tables.push_back(q.text(0));
    }
    const std::string slots = std::to_string(kRowSlots);
    for (const std::string& t : tables)
      execSql(c, "DROP INDEX IF EXISTS " + sqlIdent(t + "_XR") +
                     "; CREATE TEMP TABLE osim_slots(old INTEGER PRIMARY KEY, new INTEGER NOT NULL)"
                     "; INSERT INTO temp.osim_slots SELECT rowid, XR * " + slots +
                     " + row_number() OVER (PARTITION BY XR ORDER BY XC <> 0, rowid) - 1 FROM " + t +
                     "; UPDATE " + t + " SET rowid = -1 - rowid; UPDATE " + t +
                     " SET rowid = (SELECT new FROM temp.osim_slots WHERE old = -1 - " + t + ".rowid)"
                     "; DROP TABLE temp.osim_slots");
  }
  if (version < 10) {
    execSql(c, kAddedTables);
    moveUserTables(c);
  }
  execSql(c, "UPDATE OSIM_META SET VALUE = '" + std::to_string(kSchemaVersion) + "' WHERE KEY = 'schema_version'");
  w.commit();
}

// Indexes on the dictionary's links to a table, so that reading a table's constraints, indexes
// and triggers does not grow with the number of tables. Each has one column: rows of one key
// still come in the order they were written.
const char* kLinkIndexes =
    "CREATE INDEX IF NOT EXISTS OSIM_CONS_OBJ ON OSIM_CONS(OBJ); "
    "CREATE INDEX IF NOT EXISTS OSIM_CONS_BYNAME ON OSIM_CONS(NAME); "
    "CREATE INDEX IF NOT EXISTS OSIM_CONS_COL_CON ON OSIM_CONS_COL(CON); "
    "CREATE INDEX IF NOT EXISTS OSIM_INDEX_TABLE ON OSIM_INDEX(TABLE_OBJ); "
    "CREATE INDEX IF NOT EXISTS OSIM_IND_COL_OBJ ON OSIM_IND_COL(OBJ); "
    "CREATE INDEX IF NOT EXISTS OSIM_TRIGGER_TABLE ON OSIM_TRIGGER(TABLE_OBJ)";

// A file made before them gets them once (the last one made says all are there).
void addLinkIndexes(sqlite3* c) {
  Stmt q(c, "SELECT COUNT(*) FROM pragma_index_list('OSIM_TRIGGER') WHERE name = 'OSIM_TRIGGER_TABLE'");
  if (q.step() && q.i64(0) > 0) return;
  q.reset();
  WriteTxn w(c);
  execSql(c, kLinkIndexes);
  w.commit();
}

std::string thisHost() {
  char buf[256] = {0};
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
  return buf;
}

// Start time of a process (field 22 of /proc/PID/stat), to tell a reused pid apart.
std::string processStart(int64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  auto close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

// A profile limit as written: a number, a quotient like 1/86400, UNLIMITED or DEFAULT (< 0).
double limitDays(const std::string& text) {
  if (text.empty() || text == "UNLIMITED" || text == "DEFAULT") return -1;
  double value = 0;
  char op = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t used = 0;
    double n = 0;
    try {
      n = std::stod(text.substr(i), &used);
    } catch (...) {
      return -1;
    }
    i += used;
    value = op == '/' ? (n != 0 ? value / n : value) : op == '*' ? value * n : n;
    if (i < text.size()) op = text[i++];
  }
  return value;
}

// Moves an OPEN account whose password outlived its profile's life time into its grace time,
// and one past the grace time to EXPIRED, as the server does at logon.
std::string applyPasswordLife(sqlite3* c, int64_t userNo, const std::string& status, double& expiry,
                              bool& hasExpiry) {
  if (status != "OPEN" && status != "EXPIRED(GRACE)") return status;
  Stmt q(c, "SELECT P.RESOURCE_NAME, P.LIMIT_TEXT, U.PASSWORD_DATE FROM OSIM_USER U JOIN OSIM_PROFILE P "
            "ON P.PROFILE = U.PROFILE WHERE U.USERNO = ?");
  q.bind(1, userNo);
  double life = -1, grace = -1, changed = 0;
  while (q.step()) {
    if (q.text(0) == "PASSWORD_LIFE_TIME") life = limitDays(q.text(1));
    if (q.text(0) == "PASSWORD_GRACE_TIME") grace = limitDays(q.text(1));
    changed = q.isNull(2) ? 0 : q.dbl(2);
  }
  q.reset();
  const double now = nowJulian();
  std::string next = status;
  // The clock counts whole seconds: a life time of a second or less is over at once.
  if (status == "OPEN" && life >= 0 && changed > 0 && changed + life < now + 1.5 / 86400) {
    if (grace > 0) {
      next = "EXPIRED(GRACE)";
      expiry = now + grace;
    } else {
      next = "EXPIRED";
      expiry = now;
    }
    hasExpiry = true;
  } else if (status == "EXPIRED(GRACE)" && hasExpiry && expiry < now) {
    next = "EXPIRED";
  }
  if (next != status) {
    WriteTxn w(c);
    Stmt u(c, "UPDATE OSIM_USER SET ACCOUNT_STATUS = ?, EXPIRY_DATE = ? WHERE USERNO = ?");
    u.bind(1, next).bind(2, expiry).bind(3, userNo).exec();
    w.commit();
  }
  return next;
}

}  // namespace

std::string oraText(int code, const std::vector<std::string>& args) {
  auto it = engineMessages().find(code);
  if (it == engineMessages().end()) return sql::oraMessage(code, args);
  std::string fmt = it->second, body;
  size_t a = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
      body += a < args.size() ? args[a++] : std::string();
      ++i;
    } else {
      body += fmt[i];
    }
  }
  char head[16];
  std::snprintf(head, sizeof head, "ORA-%05d: ", code);
  return head + body;
}

std::string clientTerminal() {
  // The client's terminal as a Unix client reports it: its tty without /dev/, or UNKNOWN.
  const char* tty = isatty(0) ? ttyname(0) : nullptr;
  if (!tty) return "UNKNOWN";
  std::string t = tty;
  return t.rfind("/dev/", 0) == 0 ? t.substr(5) : t;
}

void oraFail(int code, const std::vector<std::string>& args, int offset) {
  throw OraError(code, oraText(code, args), offset);
}

namespace {

// The simulator's clock runs at the real rate from a starting point tests may choose: seconds
// added to the real time. ORACLESIM_NOW ("YYYY-MM-DD HH24:MI[:SS]", local time) sets it when the
// clock is first read; setClock() sets it later.
std::atomic<int64_t> gClockShift{0};
std::once_flag gClockEnvRead;

bool parseClock(const std::string& text, std::time_t& out) {
  std::tm tm{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char tail = 0;
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail);
  if (n != 5 && n != 6) return false;
  if (y < 1900 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = sec;
  tm.tm_isdst = -1;
  out = std::mktime(&tm);
  // mktime moves 30 February on to March: such a day does not exist.
  return out != static_cast<std::time_t>(-1) && tm.tm_mday == d && tm.tm_mon == mo - 1;
}

void readClockEnvironment() {
  std::call_once(gClockEnvRead, [] {
    const char* env = std::getenv("ORACLESIM_NOW");
    if (!env || !*env) return;
    std::time_t t = 0;
    if (!parseClock(env, t)) {
      std::fprintf(stderr, "oraclesim: ORACLESIM_NOW=\"%s\" is not a time of the form YYYY-MM-DD HH:MI:SS; "
                           "the real clock is used\n", env);
      return;
    }
    gClockShift = static_cast<int64_t>(t) - static_cast<int64_t>(std::time(nullptr));
  });
}

}  // namespace

std::time_t clockNow() {
  readClockEnvironment();
  return static_cast<std::time_t>(static_cast<int64_t>(std::time(nullptr)) + gClockShift.load());
}

bool setClock(const std::string& when) {
  readClockEnvironment();
  if (when.empty()) {
    gClockShift = 0;
    return true;
  }
  std::time_t t = 0;
  if (!parseClock(when, t)) return false;
  gClockShift = static_cast<int64_t>(t) - static_cast<int64_t>(std::time(nullptr));
  return true;
}

double julianOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  OraDate d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return sql::dateToJulian(d);
}

double nowJulian() {
  if (const char* fixed = std::getenv("ORACLESIM_SYSDATE")) {
    try {
      return sql::dateToJulian(sql::parseDate(fixed, "YYYY-MM-DD HH24:MI:SS"));
    } catch (...) {
    }
  }
  return julianOf(clockNow());
}

OraDate nowDate() { return sql::julianToDate(nowJulian()); }

std::string sqlAddress(int64_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(2164260864u + id * 64));
  return buf;
}

namespace {
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
void put64(std::string& out, int64_t v, int width) {
  std::string part(width, 'A');
  for (int i = width - 1; i >= 0; --i) {
    part[i] = kB64[v & 63];
    v >>= 6;
  }
  out += part;
}
bool get64(const std::string& s, size_t from, int width, int64_t& v) {
  v = 0;
  for (int i = 0; i < width; ++i) {
    const char* p = std::strchr(kB64, s[from + i]);
    if (!p || !*p) return false;
    v = (v << 6) | (p - kB64);
  }
  return true;
}
}  // namespace

// Extended ROWID layout: object (6), file (3), block (6), row (3). The logical row number is
// spread over block and row so that rows of one table look like neighbouring blocks.
std::string makeRowid(int64_t obj, int64_t xr) {
  std::string out;
  put64(out, obj, 6);
  put64(out, 4, 3);
  put64(out, 2 + (xr >> 8), 6);
  put64(out, xr & 255, 3);
  return out;
}

// Oracle 7's restricted ROWID is block.row.file in hexadecimal. Our blocks carry the object
// number in their high bits, so that rows of two tables never share a ROWID.
std::string makeRestrictedRowid(int64_t obj, int64_t xr) {
  char buf[24];
  const unsigned long block = (static_cast<unsigned long>(obj & 0x3FFFF) << 14) |
                              static_cast<unsigned long>((2 + (xr >> 8)) & 0x3FFF);
  std::snprintf(buf, sizeof buf, "%08lX.%04lX.%04X", block, static_cast<unsigned long>(xr & 255), 4u);
  return buf;
}

std::string makeRowid(int64_t obj, int64_t xr, bool oracle7) {
  return oracle7 ? makeRestrictedRowid(obj, xr) : makeRowid(obj, xr);
}

bool parseRowid(const std::string& rowid, int64_t& obj, int64_t& xr) {
  if (rowid.size() == 18 && rowid[8] == '.' && rowid[13] == '.') {
    // The pieces live until their ends are read.
    const std::string blockText = rowid.substr(0, 8), rowText = rowid.substr(9, 4);
    char* end = nullptr;
    const unsigned long block = std::strtoul(blockText.c_str(), &end, 16);
    if (*end) return false;
    const unsigned long row = std::strtoul(rowText.c_str(), &end, 16);
    if (*end || row > 255 || (block & 0x3FFF) < 2) return false;
    obj = static_cast<int64_t>(block >> 14);
    xr = static_cast<int64_t>((((block & 0x3FFF) - 2) << 8) | row);
    return true;
  }
  if (rowid.size() != 18) return false;
  int64_t file, block, row;
  if (!get64(rowid, 0, 6, obj) || !get64(rowid, 6, 3, file) || !get64(rowid, 9, 6, block) ||
      !get64(rowid, 15, 3, row))
    return false;
  if (block < 2 || row > 255) return false;
  xr = ((block - 2) << 8) | row;
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr int kAdminConnection = 2;  // kind of connection kept (keepConnection)
}

DatabaseImpl::DatabaseImpl(const std::string& p) : path(p) {
  // The file is checked on a connection that then serves the first session: a new process
  // makes SQLite read the schema once for both.
  sqlite3* c = takeSessionConnection(path);
  const bool fresh = !c;
  if (fresh) c = openConnection(path, false);
  if (!hasMainTable(c, "OSIM_META")) {
    closeConnection(c);
    oraFail(1034);
  }
  try {
    oracle7 = queryText(c, "SELECT VALUE FROM OSIM_META WHERE KEY = 'oracle7'") == "1";
    if (fresh) setUpSessionConnection(c, oracle7);
    try {
      upgradeSchema(c);
      upgradeStorageSchema(c);
      upgradeTablespaceRoles(c);
      addLinkIndexes(c);
    } catch (const SqliteError&) {
      // A file we may not write is served as it is.
    }
    try {
      cleanupDeadSessions(c);
    } catch (const SqliteError&) {
    }
    banner = queryText(c, "SELECT BANNER FROM OSIM_VERSION ORDER BY LINE LIMIT 1");
  } catch (...) {
    closeConnection(c);
    throw;
  }
  // Handed on as it is: kept in the pool, it would be checkpointed as the process's last.
  checked = c;
}

sqlite3* DatabaseImpl::takeCheckedConnection() {
  std::lock_guard<std::mutex> g(mutex);
  return std::exchange(checked, nullptr);
}

sqlite3* DatabaseImpl::adminConnection() {
  if (admin) return admin;
  sqlite3* c = takeConnection(path, kAdminConnection);
  if (!c) {
    c = openConnection(path, false);
    registerEngineFunctions(c, oracle7);
    sql::registerFunctions(c, nullptr);
  }
  admin = c;
  return admin;
}

DatabaseImpl::~DatabaseImpl() {
  if (checked) keepSessionConnection(checked);
  if (admin) keepConnection(admin, kAdminConnection);
}

std::string DatabaseImpl::versionBanner() const {
  return banner;
}

std::string DatabaseImpl::currentFault(sqlite3* c, int64_t& serial, bool file) {
  {
    std::lock_guard<std::mutex> g(gFaultMutex);
    if (!gFaultEnvRead) {
      gFaultEnvRead = true;
      if (const char* env = std::getenv("ORACLESIM_FAULT")) {
        if (!validFault(env)) reportBadFault(env);
        else if (*env) { gFault = env; ++gFaultSerial; ++gFaultGeneration; }
      }
    }
    if (!gFault.empty()) {
      serial = gFaultSerial;
      return gFault;
    }
  }
  if (!file || queryInt(c, "SELECT COUNT(*) FROM OSIM_FAULT") == 0) {
    serial = 0;
    return {};
  }
  Stmt q(c, "SELECT FAULT, SERIAL FROM OSIM_FAULT WHERE ID = 1");
  if (q.step()) {
    serial = q.i64(1) + 1000000;
    return q.text(0);
  }
  serial = 0;
  return {};
}

namespace {
// The row versions of transaction XID in tables OBJS, as its end leaves them. Running it again
// changes nothing.
void endVersions(sqlite3* c, int64_t xid, bool commit, const std::vector<int64_t>& objs) {
  const std::string x = std::to_string(xid);
  for (auto obj : objs) {
    const std::string t = userTableName(obj);
    if (!userTableExists(c, obj)) continue;
    const std::string versions =
        commit ? "DELETE FROM " + t + " WHERE XD = " + x + "; UPDATE " + t + " SET XC = 0 WHERE XC = " + x
               : "DELETE FROM " + t + " WHERE XC = " + x + "; UPDATE " + t + " SET XD = NULL WHERE XD = " + x;
    execSql(c, versions + "; UPDATE " + t + " SET XL = NULL WHERE XL = " + x);
  }
}

bool sameProcessAlive(int64_t pid, bool hasStart, const std::string& start) {
  if (!processAlive(pid)) return false;
  if (pid == getpid() || !hasStart) return true;
  const std::string now = processStart(pid);
  return now.empty() || now == start;  // else the pid was reused
}

// Transaction ends recorded by processes that are gone: their table files may not have them
// (a process killed between the files), so they are applied again; the others are whole.
struct Ended {
  int64_t xid;
  bool commit;
  std::vector<int64_t> objs;
};
std::vector<Ended> endedByDeadProcesses(sqlite3* c) {
  std::vector<Ended> out;
  // A file of an older simulator served as it is (one we may not write) has none.
  if (!hasMainTable(c, "OSIM_TXEND")) return out;
  Stmt q(c, "SELECT XID, COMMITTED, OBJS, PID, PROCSTART FROM OSIM_TXEND");
  while (q.step()) {
    if (sameProcessAlive(q.i64(3), !q.isNull(4), q.text(4))) continue;
    Ended e{q.i64(0), q.i64(1) != 0, {}};
    std::stringstream list(q.text(2));
    std::string obj;
    while (std::getline(list, obj, ','))
      if (!obj.empty()) e.objs.push_back(std::stoll(obj));
    out.push_back(std::move(e));
  }
  return out;
}
}  // namespace

// Ends a transaction on every table it touched: a commit drops the versions it superseded and
// makes its own committed; a rollback drops its own versions and revives the superseded ones.
void DatabaseImpl::endTransaction(sqlite3* c, int64_t xid, bool commit, const NotedRows* rows) {
  std::vector<int64_t> objs;
  {
    Stmt q(c, "SELECT OBJ FROM OSIM_TXOBJ WHERE XID = ?");
    q.bind(1, xid);
    while (q.step()) objs.push_back(q.i64(0));
  }
  const std::string x = std::to_string(xid);
  if (!objs.empty()) {
    // The outcome stays in the database file until this process's next end: should it die
    // between that file and the table files, the clean-up finishes the job.
    std::string list;
    for (auto obj : objs) list += (list.empty() ? "" : ",") + std::to_string(obj);
    static const int64_t me = getpid();
    static const std::string start = processStart(me);
    Stmt del(c, "DELETE FROM OSIM_TXEND WHERE PID = ? AND PROCSTART IS ?");
    del.bind(1, me);
    if (start.empty()) del.bindNull(2); else del.bind(2, start);
    del.exec();
    Stmt ins(c, "INSERT OR REPLACE INTO OSIM_TXEND(XID, COMMITTED, OBJS, PID, PROCSTART) VALUES(?, ?, ?, ?, ?)");
    ins.bind(1, xid).bind(2, commit ? 1 : 0).bind(3, list).bind(4, me);
    if (start.empty()) ins.bindNull(5); else ins.bind(5, start);
    ins.exec();
  }
  for (auto obj : objs) {
    if (rows && !rows->touches(obj)) continue;  // locked only
    const std::string t = userTableName(obj);
    if (!userTableExists(c, obj)) continue;
    const std::string only = rows ? notedFilter(*rows, obj) : std::string();
    const std::string versions =
        commit ? "DELETE FROM " + t + " WHERE XD = " + x + only + "; UPDATE " + t + " SET XC = 0 WHERE XC = " + x + only
               : "DELETE FROM " + t + " WHERE XC = " + x + only + "; UPDATE " + t + " SET XD = NULL WHERE XD = " + x + only;
    execSql(c, versions + "; UPDATE " + t + " SET XL = NULL WHERE XL = " + x + only);
  }
  if (!commit) deferRollback(c, xid);
  creditRollbackSegment(c, xid);
  execSql(c, "DELETE FROM OSIM_TXOBJ WHERE XID = " + x + "; DELETE FROM OSIM_TX WHERE XID = " + x +
                 "; UPDATE OSIM_SESSION SET TX = NULL WHERE TX = " + x +
                 "; UPDATE OSIM_SESSION SET WAIT_TX = NULL, WAIT_OBJ = NULL, LOCKWAIT = NULL WHERE WAIT_TX = " + x);
}

std::string DatabaseImpl::notedFilter(const NotedRows& rows, int64_t obj) {
  auto it = rows.byTable.find(obj);
  if (it == rows.byTable.end()) return {};
  std::string in;
  for (int64_t xr : it->second)
    for (int slot = 0; slot < kRowSlots; ++slot) in += (in.empty() ? "" : ",") + std::to_string(xr * kRowSlots + slot);
  return " AND rowid IN (" + in + ")";
}

void DatabaseImpl::applyTransaction(sqlite3* c, int64_t xid, const NotedRows* rows) {
  endTransaction(c, xid, true, rows);
}

void DatabaseImpl::undoTransaction(sqlite3* c, int64_t xid, const NotedRows* rows) {
  endTransaction(c, xid, false, rows);
}

void DatabaseImpl::cleanupDeadSessions(sqlite3* c) {
  struct Dead { int64_t sid; int64_t tx; };
  std::vector<Dead> dead;
  {
    Stmt q(c, "SELECT SID, PID, PROCSTART, TX FROM OSIM_SESSION");
    const int64_t me = getpid();
    while (q.step()) {
      int64_t pid = q.i64(1);
      bool alive = processAlive(pid);
      if (alive && pid != me && !q.isNull(2)) {
        std::string start = processStart(pid);
        if (!start.empty() && start != q.text(2)) alive = false;  // pid reused
      }
      if (!alive) dead.push_back({q.i64(0), q.isNull(3) ? 0 : q.i64(3)});
    }
  }
  std::vector<Ended> ended = endedByDeadProcesses(c);
  if (dead.empty() && ended.empty()) return;
  const bool hasJobs = hasMainTable(c, "OSIM_JOB");
  WriteTxn w(c);
  // One of them may have died between the files in DDL.
  if (!dead.empty()) healTableFiles(c);
  for (const Ended& e : ended) {
    endVersions(c, e.xid, e.commit, e.objs);
    Stmt(c, "DELETE FROM OSIM_TXEND WHERE XID = ?").bind(1, e.xid).exec();
  }
  for (auto& d : dead) {
    if (d.tx) undoTransaction(c, d.tx);
    const std::string sid = std::to_string(d.sid);
    execSql(c, "INSERT OR REPLACE INTO OSIM_SYSSTAT(STATNO, VALUE) SELECT N.STATNO, "
               "COALESCE(Y.VALUE, 0) + V.VALUE FROM OSIM_SESSTAT V JOIN OSIM_STATNAME N ON N.STATNO = V.STATNO "
               "LEFT JOIN OSIM_SYSSTAT Y ON Y.STATNO = V.STATNO WHERE V.SID = " + sid +
               "; DELETE FROM OSIM_SESSTAT WHERE SID = " + sid +
               "; DELETE FROM OSIM_CURSOR WHERE SID = " + sid +
               "; DELETE FROM OSIM_ACCESS WHERE SID = " + sid +
               "; DELETE FROM OSIM_SESSION WHERE SID = " + sid);
    if (hasJobs)
      execSql(c, "DELETE FROM OSIM_JOB WHERE REMOVED = 1 AND RUN_SID = " + sid +
                     "; UPDATE OSIM_JOB SET RUN_SID = NULL, THIS_DATE = NULL WHERE RUN_SID = " + sid);
  }
  w.commit();
}

// Gives CORE a SID and serial and enters it in V$SESSION, as every logon does.
void DatabaseImpl::registerSession(SessionCore& core, const SessionRow& row) {
  sqlite3* c = core.conn;
  {
    WriteTxn w(c);
    int64_t sid = queryInt(c, "SELECT MIN(S) FROM (SELECT 7 AS S UNION ALL SELECT SID + 1 FROM OSIM_SESSION) "
                              "WHERE S NOT IN (SELECT SID FROM OSIM_SESSION)", 7);
    execSql(c, "UPDATE OSIM_COUNTER SET VALUE = VALUE + 1 WHERE NAME IN ('session_serial', 'audsid')");
    int64_t serial = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'session_serial'");
    int64_t audsid = queryInt(c, "SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'audsid'");
    Stmt ins(c, "INSERT INTO OSIM_SESSION(SID, SERIAL, AUDSID, PID, PROCSTART, USERNO, USERNAME, OSUSER, "
                "MACHINE, TERMINAL, PROGRAM, PROCESS, LOGON_TIME, LAST_CALL, STATUS, MODE) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, osim_now(), osim_now(), ?, ?)");
    ins.bind(1, sid).bind(2, serial).bind(3, audsid).bind(4, static_cast<int64_t>(getpid()));
    std::string start = processStart(getpid());
    if (start.empty()) ins.bindNull(5); else ins.bind(5, start);
    ins.bind(6, core.userNo).bind(7, core.user).bind(8, row.osUser).bind(9, row.machine);
    ins.bind(10, row.terminal).bind(11, row.program).bind(12, std::to_string(getpid()));
    ins.bind(13, row.status).bind(14, row.mode);
    ins.exec();
    execSql(c, "UPDATE OSIM_META SET VALUE = MAX(CAST(VALUE AS INTEGER), (SELECT COUNT(*) FROM OSIM_SESSION)) "
               "WHERE KEY = 'highwater'");
    const std::string s = std::to_string(sid);
    execSql(c, "INSERT OR IGNORE INTO OSIM_ACCESS(SID, OWNER, OBJECT, TYPE) VALUES(" + s +
                   ", 'SYS', 'STANDARD', 'PACKAGE'), (" + s + ", 'SYS', 'DBMS_APPLICATION_INFO', 'PACKAGE')");
    w.commit();
    core.sid = static_cast<int>(sid);
    core.serial = static_cast<int>(serial);
    core.audsid = audsid;
  }
  {
    std::lock_guard<std::mutex> g(coresMutex);
    cores.insert(&core);
  }
  core.count(kStatLogons);
  core.count(kStatLogonsCurrent);
  // A dedicated server's memory for the new session.
  for (int st : {kStatUgaMemory, kStatUgaMemoryMax}) core.count(st, 67312);
  for (int st : {kStatPgaMemory, kStatPgaMemoryMax}) core.count(st, 178604);
  core.refreshContext();
}

std::unique_ptr<Session> DatabaseImpl::logon(const LogonInfo& info) {
  auto core = std::make_shared<SessionCore>(shared_from_this());
  sqlite3* c = core->conn;
  cleanupDeadSessions(c);
  {
    int64_t serial = 0;
    std::string fault = currentFault(c, serial);
    if (fault == "server-gone") oraFail(1034);
  }

  std::string user = upperAscii(info.user);
  std::string osUser = info.osUser;
  if (osUser.empty()) {
    const char* u = std::getenv("USER");
    osUser = u && *u ? u : "oracle";
  }
  const bool external = info.user.empty() && info.password.empty();
  if (external) user = "OPS$" + upperAscii(osUser);

  int64_t userNo = -1;
  std::string status, hash;
  double expiry = 0;
  bool hasExpiry = false;
  {
    Stmt q(c, "SELECT USERNO, PASSWORD, ACCOUNT_STATUS, EXPIRY_DATE, EXTERNAL_NAME FROM OSIM_USER "
              "WHERE NAME = ? AND TYPE = 1");
    q.bind(1, user);
    if (!q.step()) oraFail(1017);
    userNo = q.i64(0);
    hash = q.text(1);
    status = q.text(2);
    hasExpiry = !q.isNull(3);
    expiry = q.dbl(3);
    bool isExternal = !q.isNull(4);
    if (external) {
      if (!isExternal) oraFail(1017);
    } else if (isExternal || !passwordMatches(hash, user, info.password)) {
      oraFail(1017);
    }
  }
  status = applyPasswordLife(c, userNo, status, expiry, hasExpiry);
  core->userNo = userNo;
  core->user = user;
  core->loadPrivileges();
  if (info.mode != ConnectMode::Normal) {
    const char* p = info.mode == ConnectMode::SysDba ? "SYSDBA" : "SYSOPER";
    if (queryInt(c, "SELECT COUNT(*) FROM OSIM_SYSGRANT WHERE GRANTEE = " + std::to_string(userNo) +
                        " AND PRIVILEGE = '" + p + "'") == 0)
      oraFail(1031);
  }
  if (status.rfind("LOCKED", 0) == 0 || status.find("& LOCKED") != std::string::npos) oraFail(28000);
  if (status == "EXPIRED") oraFail(28001);
  std::string warning;
  if (status == "EXPIRED(GRACE)") {
    int days = hasExpiry ? static_cast<int>(expiry - nowJulian() + 0.999) : 7;
    if (days < 0) days = 0;
    warning = oraText(28002, {std::to_string(days)});
  }
  if (info.mode == ConnectMode::Normal && !core->hasPriv("CREATE SESSION")) oraFail(1045, {user});

  core->mode = info.mode;
  if (info.mode == ConnectMode::SysDba) {
    core->userNo = 0;
    core->user = "SYS";
    core->loadPrivileges();
  } else if (info.mode == ConnectMode::SysOper) {
    core->userNo = 1;
    core->user = "PUBLIC";
    core->loadPrivileges();
  }
  SessionRow row;
  row.osUser = osUser;
  row.machine = info.machine.empty() ? thisHost() : info.machine;
  row.terminal = clientTerminal();
  row.program = info.program;
  row.mode = info.mode == ConnectMode::SysDba ? "SYSDBA" : info.mode == ConnectMode::SysOper ? "SYSOPER" : "NORMAL";
  registerSession(*core, row);
  {
    int64_t serial = 0;
    currentFault(c, serial);
    core->faultSerial = serial;
  }
  startJobQueue(shared_from_this(), c);
  return std::make_unique<SessionImpl>(core, warning);
}

void DatabaseImpl::changePassword(const std::string& userIn, const std::string& oldPassword,
                                  const std::string& newPassword) {
  std::lock_guard<std::mutex> g(mutex);
  std::string user = upperAscii(userIn);
  sqlite3* admin = adminConnection();
  Stmt q(admin, "SELECT PASSWORD, ACCOUNT_STATUS FROM OSIM_USER WHERE NAME = ? AND TYPE = 1");
  q.bind(1, user);
  if (!q.step()) oraFail(1017);
  if (!passwordMatches(q.text(0), user, oldPassword)) oraFail(oracle7 ? 1017 : 28008);
  std::string status = q.text(1);
  q.reset();
  if (status.rfind("LOCKED", 0) == 0) oraFail(28000);
  WriteTxn w(admin);
  Stmt u(admin, "UPDATE OSIM_USER SET PASSWORD = ?, ACCOUNT_STATUS = 'OPEN', EXPIRY_DATE = NULL WHERE NAME = ?");
  u.bind(1, passwordHash(user, newPassword)).bind(2, user).exec();
  w.commit();
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<Database> openFile(const std::string& path) {
  std::string key = path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) key = resolved;
  struct stat st{};
  // Only a regular file can be a database (a FIFO would block the first read for good).
  if (stat(key.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) oraFail(1034);
  std::lock_guard<std::mutex> g(gRegistryMutex);
  auto& slot = registry()[key];
  if (auto existing = slot.lock()) return existing;
  std::shared_ptr<DatabaseImpl> db;
  try {
    db = std::make_shared<DatabaseImpl>(key);
  } catch (const SqliteError&) {
    oraFail(1034);
  }
  slot = db;
  return db;
}

std::shared_ptr<Database> openByAlias(const std::string& alias) {
  if (alias.empty()) {
    const char* db = std::getenv("ORACLESIM_DB");
    if (!db || !*db) oraFail(1034);
    return openFile(db);
  }
  std::string dir;
  if (const char* t = std::getenv("TNS_ADMIN")) dir = t;
  else if (const char* h = std::getenv("ORACLE_HOME")) dir = std::string(h) + "/network/admin";
  std::string file;
  if (dir.empty() || qmtns::findFileKey(qmtns::readFiles(dir + "/tnsnames.ora"), alias, file) != qmtns::Lookup::Found)
    oraFail(12154);
  return openFile(file);
}

namespace {
// Whether PATH begins as a SQLite database does.
bool hasSqliteHeader(const std::string& path) {
  char head[16] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// What a count over PATH's schema gives, the file opened read-only; -1 when it cannot be read.
int schemaCount(const std::string& path, const char* sql) {
  sqlite3* c = nullptr;
  int n = -1;
  if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(c, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      n = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
  }
  closeConnection(c);
  return n;
}
}  // namespace

bool isDatabaseFile(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !hasSqliteHeader(path)) return false;
  return schemaCount(path, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('OSIM_META', 'OSIM_SESSION', 'OSIM_USER')") == 3;
}

namespace {
// A file beside a database that holds its user tables: SQLite's, with only tables named T<obj#>
// and their indexes, or empty (made, no table yet).
bool isTableFile(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return true;
  return hasSqliteHeader(path) && schemaCount(path, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name NOT GLOB 'T[0-9]*'") == 0;
}
}  // namespace

void createDatabase(const std::string& path, const CreateOptions& options) {
  // Only a database of ours is replaced: any other thing at PATH (a folder, someone's file) is
  // left alone, and so is a journal without its database (it would be applied to the new one).
  struct stat st{};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && !isDatabaseFile(path))
    throw OraError(1119, "ORA-01119: error in creating database file '" + path +
                             "': it exists and is not a simulated database (nothing was changed)");
  if (!exists)
    for (const char* side : {"-wal", "-shm"})
      if (::lstat((path + side).c_str(), &st) == 0)
        throw OraError(1119, "ORA-01119: error in creating database file '" + path + "': " + path + side +
                                 " exists without its database (nothing was changed)");
  // The table files beside it go with it; one that is not a table file of ours is left alone.
  for (int n = 0; n < kTableFiles; ++n) {
    const std::string file = tableFilePath(path, n);
    if (::lstat(file.c_str(), &st) != 0) continue;
    if (!exists)
      throw OraError(1119, "ORA-01119: error in creating database file '" + path + "': " + file +
                               " exists without its database (nothing was changed)");
    if (!isTableFile(file))
      throw OraError(1119, "ORA-01119: error in creating database file '" + path + "': " + file +
                               " exists and is not a table file of a simulated database (nothing was changed)");
  }
  if (exists) {
    ::unlink(path.c_str());
    ::unlink((path + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    for (int n = 0; n < kTableFiles; ++n)
      for (const char* side : {"", "-wal", "-shm"}) ::unlink((tableFilePath(path, n) + side).c_str());
  }
  // The file holds statement texts and password hashes: its owner's alone, from the start.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0)
    throw OraError(1119, "ORA-01119: error in creating database file '" + path + "': " + std::strerror(errno));
  ::close(fd);
  makeTableFiles(path);
  sqlite3* c = openConnection(path, true);
  try {
    registerEngineFunctions(c, options.oracle7);
    sql::registerFunctions(c, nullptr);
    WriteTxn w(c);
    createSchema(c, options.oracle7);
    execSql(c, kLinkIndexes);
    registerFixedObjects(c, options.oracle7);
    describeStoredUnits(c, true);
    w.commit();
  } catch (...) {
    closeConnection(c);
    throw;
  }
  closeConnection(c);
}

bool setFault(const std::string& fault) {
  if (!validFault(fault)) {
    reportBadFault(fault);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(gFaultMutex);
    gFaultEnvRead = true;
    gFault = fault;
    ++gFaultSerial;
    ++gFaultGeneration;
  }
  // Other processes see it through the open database files of this process.
  std::vector<std::shared_ptr<DatabaseImpl>> dbs;
  {
    std::lock_guard<std::mutex> g(gRegistryMutex);
    for (auto& [k, w] : registry())
      if (auto d = w.lock()) dbs.push_back(d);
  }
  for (auto& d : dbs) {
    std::lock_guard<std::mutex> g(d->mutex);
    try {
      sqlite3* admin = d->adminConnection();
      WriteTxn w(admin);
      if (fault.empty()) {
        execSql(admin, "DELETE FROM OSIM_FAULT");
      } else {
        Stmt s(admin, "INSERT INTO OSIM_FAULT(ID, FAULT, SERIAL) VALUES(1, ?, 1) ON CONFLICT(ID) "
                         "DO UPDATE SET FAULT = excluded.FAULT, SERIAL = SERIAL + 1");
        s.bind(1, fault).exec();
      }
      w.commit();
    } catch (const SqliteError&) {
    }
  }
  return true;
}

// Process-wide faults consumed by one statement ("error:NNNN").
bool takeProcessFault(const std::string& expected) {
  std::lock_guard<std::mutex> g(gFaultMutex);
  if (gFault != expected) return false;
  gFault.clear();
  ++gFaultSerial;
  ++gFaultGeneration;
  return true;
}

int64_t processFaultGeneration() { return gFaultGeneration.load(std::memory_order_relaxed); }

void DatabaseImpl::requestKill(int64_t sid, int64_t serial) {
  std::lock_guard<std::mutex> g(coresMutex);
  for (SessionCore* c : cores)
    if (c->sid == sid && c->serial == serial) c->killRequested = true;
}

}  // namespace osim
