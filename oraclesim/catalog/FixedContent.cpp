#include "FixedContent.h"

#include "host/Sqlite.h"
#include "Schema.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace osim {

namespace {

// SHA-256 (FIPS 180-4), enough for password verifiers.
std::string sha256Hex(const std::string& msg) {
  static const uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string m = msg;
  uint64_t bits = static_cast<uint64_t>(msg.size()) * 8;
  m += static_cast<char>(0x80);
  while (m.size() % 64 != 56) m += '\0';
  for (int i = 7; i >= 0; --i) m += static_cast<char>((bits >> (i * 8)) & 0xff);
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t off = 0; off < m.size(); off += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      for (int j = 0; j < 4; ++j) w[i] = (w[i] << 8) | static_cast<unsigned char>(m[off + i * 4 + j]);
    }
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
      uint32_t ch = (e & f) ^ (~e & g);
      uint32_t t1 = hh + S1 + ch + k[i] + w[i];
      uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
      uint32_t mj = (a & b) ^ (a & c) ^ (b & c);
      uint32_t t2 = S0 + mj;
      hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
  }
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (uint32_t v : h)
    for (int i = 28; i >= 0; i -= 4) out += hex[(v >> i) & 0xf];
  return out;
}

std::string upper(std::string s) {
  for (auto& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

struct StatDef { int no; const char* name; int cls; };
// Oracle 8.0 statistic names (classes: 1 user, 2 redo, 4 enqueue, 8 cache, 16 OS,
// 32 parallel, 64 SQL, 128 debug).
const StatDef kStats[] = {
    {0, "logons cumulative", 1}, {1, "logons current", 1}, {2, "opened cursors cumulative", 1},
    {3, "opened cursors current", 1}, {4, "user commits", 1}, {5, "user rollbacks", 1},
    {6, "user calls", 1}, {7, "recursive calls", 1}, {8, "recursive cpu usage", 1},
    {9, "session logical reads", 1}, {10, "session stored procedure space", 1},
    {11, "CPU used when call started", 128}, {12, "CPU used by this session", 1},
    {13, "session connect time", 1}, {14, "process last non-idle time", 128},
    {15, "session uga memory", 1}, {16, "session uga memory max", 1},
    {17, "messages sent", 128}, {18, "messages received", 128},
    {19, "background timeouts", 128}, {20, "session pga memory", 1},
    {21, "session pga memory max", 1}, {22, "enqueue timeouts", 4}, {23, "enqueue waits", 4},
    {24, "enqueue deadlocks", 4}, {25, "enqueue requests", 4}, {26, "enqueue conversions", 4},
    {27, "enqueue releases", 4}, {28, "global lock gets (non async)", 32},
    {29, "global lock gets (async)", 32}, {30, "global lock get time", 32},
    {31, "global lock converts (non async)", 32}, {32, "global lock converts (async)", 32},
    {33, "global lock convert time", 32}, {34, "global lock releases (non async)", 32},
    {35, "global lock releases (async)", 32}, {36, "global lock release time", 32},
    {37, "db block gets", 8}, {38, "consistent gets", 8}, {39, "physical reads", 8},
    {40, "db block changes", 8}, {41, "consistent changes", 8},
    {42, "recovery blocks read", 8}, {43, "physical writes", 8},
    {44, "physical writes non checkpoint", 8}, {45, "summed dirty queue length", 8},
    {46, "DBWR buffers scanned", 8}, {47, "DBWR free buffers found", 8},
    {48, "DBWR lru scans", 8}, {49, "DBWR summed scan depth", 8}, {50, "DBWR checkpoints", 8},
    {51, "DBWR cross instance writes", 40}, {52, "remote instance undo block writes", 40},
    {53, "remote instance undo header writes", 40}, {54, "DBWR make free requests", 8},
    {55, "free buffer requested", 8}, {56, "dirty buffers inspected", 8},
    {57, "free buffer inspected", 8}, {58, "DBWR timeouts", 8}, {59, "DBWR Flush object calls", 8},
    {60, "DBWR Flush object cross instance calls", 8}, {61, "DBWR undo block writes", 8},
    {62, "write requests", 8}, {63, "commit cleanout failures: write disabled", 8},
    {64, "commit cleanouts", 8}, {65, "commit cleanouts successfully completed", 8},
    {66, "exchange deadlocks", 8}, {67, "buffer pin count", 72},
    {68, "buffer is pinned count", 72}, {69, "buffer is not pinned count", 72},
    {70, "no buffer to keep pinned count", 72}, {71, "calls to kcmgcs", 128},
    {72, "calls to kcmgrs", 128}, {73, "calls to kcmgas", 128}, {74, "next scns gotten without going to DLM", 32},
    {75, "Unnecesary process cleanup for SCN batching", 32}, {76, "calls to get snapshot scn: kcmgss", 32},
    {77, "kcmgss waited for batching", 32}, {78, "kcmgss read scn without going to DLM", 32},
    {79, "kcmccs called get current scn", 32}, {80, "redo synch writes", 2},
    {81, "redo synch time", 2}, {82, "redo entries", 2}, {83, "redo size", 2},
    {84, "redo buffer allocation retries", 2}, {85, "redo wastage", 2},
    {86, "redo writer latching time", 2}, {87, "redo writes", 2}, {88, "redo blocks written", 2},
    {89, "redo write time", 2}, {90, "redo log space requests", 2},
    {91, "redo log space wait time", 2}, {92, "redo log switch interrupts", 2},
    {93, "redo ordering marks", 2}, {94, "hash latch wait gets", 128},
    {95, "background checkpoints started", 8}, {96, "background checkpoints completed", 8},
    {97, "transaction lock foreground requests", 128}, {98, "transaction lock foreground wait time", 128},
    {99, "transaction lock background gets", 128}, {100, "transaction lock background get time", 128},
    {101, "transaction tables consistent reads - undo records applied", 128},
    {102, "transaction tables consistent read rollbacks", 128},
    {103, "data blocks consistent reads - undo records applied", 128},
    {104, "no work - consistent read gets", 128}, {105, "cleanouts only - consistent read gets", 128},
    {106, "rollbacks only - consistent read gets", 128},
    {107, "cleanouts and rollbacks - consistent read gets", 128},
    {108, "rollback changes - undo records applied", 128}, {109, "transaction rollbacks", 128},
    {110, "immediate (CURRENT) block cleanout applications", 128},
    {111, "immediate (CR) block cleanout applications", 128},
    {112, "deferred (CURRENT) block cleanout applications", 128},
    {113, "table scans (short tables)", 64}, {114, "table scans (long tables)", 64},
    {115, "table scans (rowid ranges)", 64}, {116, "table scans (cache partitions)", 64},
    {117, "table scans (direct read)", 64}, {118, "table scan rows gotten", 64},
    {119, "table scan blocks gotten", 64}, {120, "table fetch by rowid", 64},
    {121, "table fetch continued row", 64}, {122, "cluster key scans", 64},
    {123, "cluster key scan block gets", 64}, {124, "parse time cpu", 64},
    {125, "parse time elapsed", 64}, {126, "parse count (total)", 64},
    {127, "parse count (hard)", 64}, {128, "execute count", 64},
    {129, "bytes sent via SQL*Net to client", 1}, {130, "bytes received via SQL*Net from client", 1},
    {131, "SQL*Net roundtrips to/from client", 1}, {132, "bytes sent via SQL*Net to dblink", 1},
    {133, "bytes received via SQL*Net from dblink", 1}, {134, "SQL*Net roundtrips to/from dblink", 1},
    {135, "sorts (memory)", 64}, {136, "sorts (disk)", 64}, {137, "sorts (rows)", 64},
    {138, "session cursor cache hits", 64}, {139, "session cursor cache count", 64},
    {140, "cursor authentications", 128}, {141, "queries parallelized", 32},
    {142, "DML statements parallelized", 32}, {143, "DDL statements parallelized", 32},
    {144, "DFO trees parallelized", 32}, {145, "Parallel operations not downgraded", 32},
    {146, "Parallel operations downgraded to serial", 32}, {147, "OS User time used", 16},
    {148, "OS System time used", 16}, {149, "OS Maximum resident set size", 16},
    {150, "OS Page reclaims", 16}, {151, "OS Page faults", 16}, {152, "OS Swaps", 16},
    {153, "OS Block input operations", 16}, {154, "OS Block output operations", 16},
    {155, "OS Socket messages sent", 16}, {156, "OS Socket messages received", 16},
    {157, "OS Signals received", 16}, {158, "OS Voluntary context switches", 16},
    {159, "OS Involuntary context switches", 16}, {160, "rows fetched via callback", 64},
    {161, "cold recycle reads", 8}, {162, "physical reads direct", 8},
    {163, "physical writes direct", 8}, {164, "prefetched blocks", 8},
    {165, "prefetched blocks aged out before use", 8},
    {310, "session cursor cache limit", 64},
};

// ONLY: "7" or "8" for a parameter one version alone has.
struct ParamDef { const char* name; int type; const char* value; bool isDefault; const char* ses; const char* sys; const char* desc; const char* only = nullptr; };
const ParamDef kParams[] = {
    {"always_anti_join", 2, "NESTED_LOOPS", true, "TRUE", "FALSE", "always use this anti-join when possible"},
    {"audit_trail", 2, "NONE", true, "FALSE", "FALSE", "enable system auditing"},
    {"background_dump_dest", 2, "/u01/app/oracle/admin/SIMDB/bdump", false, "FALSE", "IMMEDIATE", "Detached process dump directory"},
    {"checkpoint_process", 1, "FALSE", true, "FALSE", "FALSE", "create a separate checkpoint process"},
    {"compatible", 2, "8.0.5", false, "FALSE", "FALSE", "Database will be completely compatible with this software versio"},
    {"control_file_record_keep_time", 3, "7", true, "FALSE", "IMMEDIATE", "control file record keep time in days", "8"},
    {"control_files", 2, "/u01/oradata/SIMDB/control01.ctl, /u01/oradata/SIMDB/control02.ctl", false, "FALSE", "FALSE", "control file names list"},
    {"core_dump_dest", 2, "/u01/app/oracle/admin/SIMDB/cdump", false, "FALSE", "IMMEDIATE", "Core dump directory"},
    {"cpu_count", 3, "2", true, "FALSE", "FALSE", "number of cpu's for this instance"},
    {"cursor_space_for_time", 1, "FALSE", true, "FALSE", "FALSE", "use more memory in order to get faster execution"},
    {"db_block_buffers", 3, "2048", false, "FALSE", "FALSE", "Number of database blocks cached in memory"},
    {"db_block_checksum", 1, "FALSE", true, "FALSE", "FALSE", "store checksum in db blocks and check during reads"},
    {"db_block_lru_latches", 3, "1", true, "FALSE", "FALSE", "number of lru latches"},
    {"db_block_size", 3, "8192", false, "FALSE", "FALSE", "Size of database block in bytes"},
    {"db_domain", 2, "WORLD", false, "FALSE", "FALSE", "directory part of global database name stored with CREATE DATABASE"},
    {"db_file_multiblock_read_count", 3, "16", false, "TRUE", "IMMEDIATE", "db block to be read each IO"},
    {"db_file_simultaneous_writes", 3, "4", true, "FALSE", "FALSE", "max simultaneous (overlapped) writes per db file"},
    {"db_files", 3, "256", false, "FALSE", "FALSE", "max allowable # db files"},
    {"db_name", 2, "SIMDB", false, "FALSE", "FALSE", "database name specified in CREATE DATABASE"},
    {"db_writer_processes", 3, "1", true, "FALSE", "FALSE", "number of background database writer processes to start", "8"},
    {"db_writers", 3, "1", true, "FALSE", "FALSE", "number of database writer processes", "7"},
    {"distributed_lock_timeout", 3, "60", true, "FALSE", "FALSE", "number of seconds a distributed transaction waits for a lock"},
    {"distributed_transactions", 3, "32", true, "FALSE", "FALSE", "max. number of concurrent distributed transactions"},
    {"dml_locks", 3, "500", false, "FALSE", "FALSE", "dml locks - one for each table modified in a transaction"},
    {"enqueue_resources", 3, "968", false, "FALSE", "FALSE", "resources for enqueues"},
    {"global_names", 1, "FALSE", true, "TRUE", "IMMEDIATE", "enforce that database links have same name as remote database"},
    {"hash_area_size", 3, "131072", true, "TRUE", "FALSE", "size of in-memory hash work area"},
    {"hash_join_enabled", 1, "TRUE", true, "TRUE", "FALSE", "enable/disable hash join"},
    {"hash_multiblock_io_count", 3, "8", true, "TRUE", "IMMEDIATE", "number of blocks hash join will read/write at once"},
    {"job_queue_interval", 3, "60", true, "FALSE", "FALSE", "Wakeup interval in seconds for job queue processes"},
    {"job_queue_keep_connections", 1, "FALSE", true, "FALSE", "FALSE", "keep network connections between execution of jobs"},
    {"job_queue_processes", 3, "2", false, "FALSE", "FALSE", "number of job queue processes to start"},
    {"large_pool_size", 3, "614400", false, "FALSE", "FALSE", "size in bytes of the large allocation pool", "8"},
    {"license_max_sessions", 3, "0", true, "FALSE", "IMMEDIATE", "maximum number of non-system user sessions allowed"},
    {"license_max_users", 3, "0", true, "FALSE", "IMMEDIATE", "maximum number of named users that can be created in the database"},
    {"license_sessions_warning", 3, "0", true, "FALSE", "IMMEDIATE", "warning level for number of non-system user sessions"},
    {"log_archive_buffer_size", 3, "64", true, "FALSE", "FALSE", "size of each archival buffer in log file blocks"},
    {"log_archive_buffers", 3, "4", true, "FALSE", "FALSE", "number of buffers to allocate for archiving"},
    {"log_archive_dest", 2, "/u05/oradata/SIMDB/arch", false, "FALSE", "IMMEDIATE", "archival destination text string"},
    {"log_archive_format", 2, "arch_%t_%s.arc", false, "FALSE", "FALSE", "archival destination format"},
    {"log_archive_start", 1, "TRUE", false, "FALSE", "FALSE", "start archival process on SGA initialization"},
    {"log_buffer", 3, "163840", false, "FALSE", "FALSE", "redo circular buffer size"},
    {"log_checkpoint_interval", 3, "10000", false, "FALSE", "IMMEDIATE", "# redo blocks checkpoint threshold"},
    {"log_checkpoint_timeout", 3, "0", true, "FALSE", "IMMEDIATE", "Maximum time interval between checkpoints in seconds"},
    {"log_checkpoints_to_alert", 1, "FALSE", true, "FALSE", "FALSE", "log checkpoint begin/end to alert file"},
    {"log_simultaneous_copies", 3, "4", true, "FALSE", "FALSE", "number of simultaneous copies into redo buffer(# of copy latches)"},
    {"log_small_entry_max_size", 3, "80", true, "FALSE", "IMMEDIATE", "redo entries larger than this will acquire the redo copy latch"},
    {"max_commit_propagation_delay", 3, "90000", true, "FALSE", "FALSE", "Max age of new snapshot in .01 seconds"},
    {"max_dump_file_size", 2, "10240", false, "TRUE", "IMMEDIATE", "Maximum size (blocks) of dump file"},
    {"max_enabled_roles", 3, "20", true, "FALSE", "FALSE", "max number of roles a user can have enabled"},
    {"max_rollback_segments", 3, "30", true, "FALSE", "FALSE", "max. number of rollback segments in SGA cache"},
    {"max_transaction_branches", 3, "8", true, "FALSE", "FALSE", "max. number of branches per distributed transaction"},
    {"mts_max_servers", 3, "20", true, "FALSE", "FALSE", "max number of shared servers"},
    {"mts_servers", 3, "0", true, "FALSE", "IMMEDIATE", "number of shared servers to start up"},
    {"nls_currency", 2, "", true, "TRUE", "FALSE", "NLS local currency symbol"},
    {"nls_date_format", 2, "", true, "TRUE", "FALSE", "NLS Oracle date format"},
    {"nls_date_language", 2, "", true, "TRUE", "FALSE", "NLS date language name"},
    {"nls_language", 2, "AMERICAN", true, "TRUE", "FALSE", "NLS language name"},
    {"nls_numeric_characters", 2, "", true, "TRUE", "FALSE", "NLS numeric characters"},
    {"nls_sort", 2, "", true, "TRUE", "FALSE", "NLS linguistic definition name"},
    {"nls_territory", 2, "AMERICA", true, "TRUE", "FALSE", "NLS territory name"},
    {"open_cursors", 3, "200", false, "FALSE", "FALSE", "max # cursors per process"},
    {"open_links", 3, "4", true, "FALSE", "FALSE", "max # open links per session"},
    {"optimizer_mode", 2, "CHOOSE", true, "TRUE", "FALSE", "optimizer mode"},
    {"optimizer_percent_parallel", 3, "0", true, "TRUE", "FALSE", "optimizer percent parallel"},
    {"optimizer_search_limit", 3, "5", true, "TRUE", "FALSE", "optimizer search limit"},
    {"os_authent_prefix", 2, "OPS$", true, "FALSE", "FALSE", "prefix for auto-logon accounts"},
    {"parallel_max_servers", 3, "5", false, "FALSE", "FALSE", "maximum parallel query servers per instance"},
    {"parallel_min_servers", 3, "0", true, "FALSE", "FALSE", "minimum parallel query servers per instance"},
    {"parallel_server", 1, "FALSE", true, "FALSE", "FALSE", "if TRUE startup in parallel server mode"},
    {"processes", 3, "100", false, "FALSE", "FALSE", "user processes"},
    {"remote_login_passwordfile", 2, "EXCLUSIVE", false, "FALSE", "FALSE", "password file usage parameter"},
    {"remote_os_authent", 1, "FALSE", true, "FALSE", "FALSE", "allow non-secure remote clients to use auto-logon accounts"},
    {"resource_limit", 1, "FALSE", true, "FALSE", "IMMEDIATE", "master switch for resource limit"},
    {"rollback_segments", 2, "r01, r02, r03, r04", false, "FALSE", "FALSE", "undo segment list"},
    {"row_locking", 2, "always", true, "FALSE", "FALSE", "row-locking"},
    {"serializable", 1, "FALSE", true, "FALSE", "FALSE", "serializable"},
    {"session_cached_cursors", 3, "0", true, "TRUE", "FALSE", "number of cursors to save in the session cursor cache"},
    {"sessions", 3, "115", false, "FALSE", "FALSE", "user and system sessions"},
    {"shared_pool_reserved_size", 2, "1572864", true, "FALSE", "FALSE", "size in bytes of reserved area of shared pool"},
    {"shared_pool_size", 3, "31457280", false, "FALSE", "FALSE", "size in bytes of shared pool"},
    {"sort_area_retained_size", 3, "65536", true, "TRUE", "DEFERRED", "size of in-memory sort work area retained between fetch calls"},
    {"sort_area_size", 3, "65536", true, "TRUE", "DEFERRED", "size of in-memory sort work area"},
    {"sort_direct_writes", 2, "AUTO", true, "TRUE", "DEFERRED", "use direct write"},
    {"sql_trace", 1, "FALSE", true, "TRUE", "FALSE", "enable SQL trace"},
    {"temporary_table_locks", 3, "126", true, "FALSE", "FALSE", "temporary table locks"},
    {"timed_statistics", 1, "TRUE", false, "TRUE", "IMMEDIATE", "maintain internal timing statistics"},
    {"transactions", 3, "126", false, "FALSE", "FALSE", "max. number of concurrent active transactions"},
    {"transactions_per_rollback_segment", 3, "11", true, "FALSE", "FALSE", "number of active transactions per rollback segment"},
    {"user_dump_dest", 2, "/u01/app/oracle/admin/SIMDB/udump", false, "FALSE", "IMMEDIATE", "User process dump directory"},
    {"utl_file_dir", 2, "", true, "FALSE", "FALSE", "utl_file accessible directories list"},
};

// Privileges of the standard roles.
const char* kConnectPrivs[] = {"ALTER SESSION", "CREATE CLUSTER", "CREATE DATABASE LINK",
                               "CREATE SEQUENCE", "CREATE SESSION", "CREATE SYNONYM",
                               "CREATE TABLE", "CREATE VIEW"};
const char* kResourcePrivs[] = {"CREATE CLUSTER", "CREATE PROCEDURE", "CREATE SEQUENCE",
                                "CREATE TABLE", "CREATE TRIGGER", "CREATE TYPE"};
const char* kDbaPrivs[] = {
    "ALTER ANY CLUSTER", "ALTER ANY INDEX", "ALTER ANY PROCEDURE", "ALTER ANY ROLE",
    "ALTER ANY SEQUENCE", "ALTER ANY SNAPSHOT", "ALTER ANY TABLE", "ALTER ANY TRIGGER",
    "ALTER ANY TYPE", "ALTER DATABASE", "ALTER PROFILE", "ALTER RESOURCE COST",
    "ALTER ROLLBACK SEGMENT", "ALTER SESSION", "ALTER SYSTEM", "ALTER TABLESPACE", "ALTER USER",
    "ANALYZE ANY", "AUDIT ANY", "AUDIT SYSTEM", "BACKUP ANY TABLE", "BECOME USER",
    "COMMENT ANY TABLE", "CREATE ANY CLUSTER", "CREATE ANY DIRECTORY", "CREATE ANY INDEX",
    "CREATE ANY LIBRARY", "CREATE ANY PROCEDURE", "CREATE ANY SEQUENCE", "CREATE ANY SNAPSHOT",
    "CREATE ANY SYNONYM", "CREATE ANY TABLE", "CREATE ANY TRIGGER", "CREATE ANY TYPE",
    "CREATE ANY VIEW", "CREATE CLUSTER", "CREATE DATABASE LINK", "CREATE LIBRARY",
    "CREATE PROCEDURE", "CREATE PROFILE", "CREATE PUBLIC DATABASE LINK", "CREATE PUBLIC SYNONYM",
    "CREATE ROLE", "CREATE ROLLBACK SEGMENT", "CREATE SEQUENCE", "CREATE SESSION",
    "CREATE SNAPSHOT", "CREATE SYNONYM", "CREATE TABLE", "CREATE TABLESPACE", "CREATE TRIGGER",
    "CREATE TYPE", "CREATE USER", "CREATE VIEW", "DELETE ANY TABLE", "DROP ANY CLUSTER",
    "DROP ANY DIRECTORY", "DROP ANY INDEX", "DROP ANY LIBRARY", "DROP ANY PROCEDURE",
    "DROP ANY ROLE", "DROP ANY SEQUENCE", "DROP ANY SNAPSHOT", "DROP ANY SYNONYM",
    "DROP ANY TABLE", "DROP ANY TRIGGER", "DROP ANY TYPE", "DROP ANY VIEW", "DROP PROFILE",
    "DROP PUBLIC DATABASE LINK", "DROP PUBLIC SYNONYM", "DROP ROLLBACK SEGMENT",
    "DROP TABLESPACE", "DROP USER", "EXECUTE ANY PROCEDURE", "EXECUTE ANY TYPE",
    "FORCE ANY TRANSACTION", "FORCE TRANSACTION", "GRANT ANY PRIVILEGE", "GRANT ANY ROLE",
    "INSERT ANY TABLE", "LOCK ANY TABLE", "MANAGE TABLESPACE", "RESTRICTED SESSION",
    "SELECT ANY SEQUENCE", "SELECT ANY TABLE", "UNLIMITED TABLESPACE", "UPDATE ANY TABLE",
};

}  // namespace

const std::vector<std::string>& systemPrivilegeNames() {
  static const std::vector<std::string>& names = *new std::vector<std::string>([] {
    std::vector<std::string> out(std::begin(kDbaPrivs), std::end(kDbaPrivs));
    out.push_back("SYSDBA");
    out.push_back("SYSOPER");
    return out;
  }());
  return names;
}

// Oracle 7 and 8's password hash: USER || PASSWORD in upper case as two-byte characters, padded
// with zeros to whole blocks, DES-CBC encrypted under a fixed key; the last block of that is the
// key of a second pass, whose last block is the hash (16 hex digits).
std::string passwordHash(const std::string& user, const std::string& password) {
  std::string plain;
  for (char c : upper(user) + upper(password)) {
    plain += '\0';
    plain += c;
  }
  plain.resize((plain.size() + 7) / 8 * 8, '\0');
  auto lastBlock = [&](const uint8_t key[8]) {
    des_ctx ctx;
    des_set_key(&ctx, key);
    uint8_t iv[8] = {0};
    std::string out(plain.size(), '\0');
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, iv, plain.size(),
                reinterpret_cast<uint8_t*>(&out[0]), reinterpret_cast<const uint8_t*>(plain.data()));
    std::array<uint8_t, 8> last{};
    std::memcpy(last.data(), out.data() + out.size() - 8, 8);
    return last;
  };
  const uint8_t fixed[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  auto key2 = lastBlock(fixed);
  auto hash = lastBlock(key2.data());
  static const char* hex = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : hash) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

bool passwordMatches(const std::string& stored, const std::string& user, const std::string& password) {
  if (stored == passwordHash(user, password)) return true;
  // Files made before the simulator kept Oracle's hash hold a longer digest of their own.
  return stored.size() == 64 && stored == sha256Hex("osim:" + upper(user) + ":" + upper(password));
}

void fillFixedContent(sqlite3* db, bool oracle7) {
  {
    Stmt ins(db, "INSERT OR REPLACE INTO OSIM_STATNAME(STATNO, NAME, CLASS) VALUES(?, ?, ?)");
    for (const auto& s : kStats) {
      ins.reset();
      ins.bind(1, s.no).bind(2, s.name).bind(3, s.cls).exec();
    }
    execSql(db, "INSERT INTO OSIM_SYSSTAT(STATNO, VALUE) SELECT STATNO, 0 FROM OSIM_STATNAME");
    // What the background processes and the dictionary's own transactions did since startup:
    // writes, checkpoints, block changes and their redo, timeouts. The gets and reads are left
    // at zero; they come from the sessions' work.
    const std::pair<int, int64_t> background[] = {
        {7, 18420}, {12, 1630}, {17, 3184}, {18, 3184}, {19, 6122}, {25, 1211}, {26, 43}, {27, 1206},
        {40, 9420}, {41, 410}, {43, 4217}, {44, 3101}, {45, 920}, {46, 15230}, {47, 14102}, {48, 412}, {49, 15230}, {50, 14},
        {54, 405}, {55, 1360}, {56, 88}, {57, 1450}, {58, 2890}, {62, 633}, {64, 702}, {65, 698},
        {73, 1840}, {76, 30214}, {80, 611}, {81, 1407}, {82, 4712}, {83, 4610380}, {84, 2}, {85, 412860}, {87, 1843}, {88, 9216}, {89, 932},
        {90, 4}, {91, 35}, {95, 14}, {96, 14}, {104, 2310}, {108, 18}, {109, 6}, {113, 1870},
        {114, 12}, {118, 402117}, {119, 21904}, {120, 12880}, {121, 37}, {122, 940}, {123, 1880},
        {124, 310}, {125, 455}, {135, 2214}, {136, 3}, {137, 180340}, {140, 2630}, {147, 8840},
        {148, 1922}};
    Stmt warm(db, "UPDATE OSIM_SYSSTAT SET VALUE = ? WHERE STATNO = ?");
    for (const auto& [no, value] : background) {
      warm.reset();
      warm.bind(1, value).bind(2, no).exec();
    }
  }
  {
    Stmt ins(db, "INSERT INTO OSIM_PARAMETER(NUM, NAME, TYPE, VALUE, ISDEFAULT, ISSES_MODIFIABLE, "
                 "ISSYS_MODIFIABLE, DESCRIPTION) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    int num = 1;
    for (const auto& p : kParams) {
      if (p.only && (std::string(p.only) == "7") != oracle7) continue;
      ins.reset();
      std::string value = p.value;
      if (oracle7 && std::string(p.name) == "compatible") value = "7.3.4";
      ins.bind(1, num++).bind(2, p.name).bind(3, p.type);
      if (value.empty()) ins.bindNull(4); else ins.bind(4, value);
      ins.bind(5, p.isDefault ? "TRUE" : "FALSE").bind(6, p.ses).bind(7, p.sys).bind(8, p.desc);
      ins.exec();
    }
  }
  {
    const char* v8[] = {"Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production",
                        "PL/SQL Release 8.0.5.0.0 - Production",
                        "CORE Version 4.0.5.0.0 - Production",
                        "TNS for Linux: Version 8.0.5.0.0 - Production",
                        "NLSRTL Version 3.3.2.0.0 - Production"};
    const char* v7[] = {"Oracle7 Server Release 7.3.4.0.0 - Production",
                        "PL/SQL Release 2.3.4.0.0 - Production",
                        "CORE Version 3.5.4.0.0 - Production",
                        "TNS for Linux: Version 2.3.4.0.0 - Production",
                        "NLSRTL Version 3.2.4.0.0 - Production"};
    Stmt ins(db, "INSERT INTO OSIM_VERSION(LINE, BANNER) VALUES(?, ?)");
    for (int i = 0; i < 5; ++i) {
      ins.reset();
      ins.bind(1, i + 1).bind(2, oracle7 ? v7[i] : v8[i]).exec();
    }
  }
  execSql(db, "INSERT INTO OSIM_TABLESPACE(NAME, CONTENTS) VALUES('SYSTEM', 'PERMANENT'), "
              "('TEMP', 'TEMPORARY'), ('USERS', 'PERMANENT'), ('RBS', 'PERMANENT'), "
              "('TOOLS', 'PERMANENT')");

  // Users and roles share one namespace, as in Oracle: SYS 0, PUBLIC 1, SYSTEM 5 ...
  const double now = queryInt(db, "SELECT 0") + 0.0;
  (void)now;
  auto addUser = [&](int no, const char* name, int type, const char* password,
                     const char* dflt, const char* temp) {
    Stmt ins(db, "INSERT INTO OSIM_USER(USERNO, NAME, TYPE, PASSWORD, DEFAULT_TS, TEMP_TS, "
                 "CREATED, PASSWORD_REQUIRED) VALUES(?, ?, ?, ?, ?, ?, osim_now(), ?)");
    ins.bind(1, no).bind(2, name).bind(3, type);
    if (password) ins.bind(4, passwordHash(name, password)); else ins.bindNull(4);
    ins.bind(5, dflt).bind(6, temp);
    if (type == 0) ins.bind(7, "NO"); else ins.bindNull(7);
    ins.exec();
  };
  addUser(0, "SYS", 1, "CHANGE_ON_INSTALL", "SYSTEM", "TEMP");
  addUser(1, "PUBLIC", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(2, "CONNECT", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(3, "RESOURCE", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(4, "DBA", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(5, "SYSTEM", 1, "MANAGER", "TOOLS", "TEMP");
  addUser(6, "SELECT_CATALOG_ROLE", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(7, "EXECUTE_CATALOG_ROLE", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(8, "EXP_FULL_DATABASE", 0, nullptr, "SYSTEM", "SYSTEM");
  addUser(9, "IMP_FULL_DATABASE", 0, nullptr, "SYSTEM", "SYSTEM");
  execSql(db, "INSERT INTO OSIM_COUNTER(NAME, VALUE) VALUES('user', 20)");

  Stmt priv(db, "INSERT OR IGNORE INTO OSIM_SYSGRANT(GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES(?, ?, ?)");
  auto grant = [&](int who, const char* p, int admin) {
    priv.reset();
    priv.bind(1, who).bind(2, p).bind(3, admin).exec();
  };
  for (const char* p : kConnectPrivs) grant(2, p, 0);
  for (const char* p : kResourcePrivs) grant(3, p, 0);
  for (const char* p : kDbaPrivs) grant(4, p, 1);
  grant(0, "SYSDBA", 1);
  grant(0, "SYSOPER", 1);
  grant(0, "UNLIMITED TABLESPACE", 1);
  grant(5, "UNLIMITED TABLESPACE", 1);
  Stmt role(db, "INSERT OR IGNORE INTO OSIM_ROLEGRANT(GRANTEE, ROLE, ADMIN_OPTION) VALUES(?, ?, ?)");
  auto grantRole = [&](int who, int r, int admin) {
    role.reset();
    role.bind(1, who).bind(2, r).bind(3, admin).exec();
  };
  for (int r : {2, 3, 4, 6, 7, 8, 9}) grantRole(0, r, 1);
  grantRole(5, 4, 1);
  grantRole(4, 6, 0);
  grantRole(4, 7, 0);
  grantRole(4, 8, 0);
  grantRole(4, 9, 0);
}

}  // namespace osim
