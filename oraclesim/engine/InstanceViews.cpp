// Instance views whose figures follow the work the sessions do: SGA, library and dictionary
// caches, the object cache, the buffer cache's blocks and the parameter table with its hidden
// entries. Each starts from a warmed base, so no ratio over them divides by zero.
#include "engine/Storage.h"
#include "engine/Sqlite.h"

#include <cstdio>

namespace osim {

namespace {

// Instance-wide value of statistic N (what finished sessions left plus the live ones).
std::string stat(int n) {
  const std::string k = std::to_string(n);
  return "(COALESCE((SELECT VALUE FROM OSIM_SYSSTAT WHERE STATNO = " + k +
         "), 0) + COALESCE((SELECT SUM(VALUE) FROM OSIM_SESSTAT WHERE STATNO = " + k + "), 0))";
}

std::string param(const char* name, const char* dflt) {
  return std::string("COALESCE((SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = '") + name +
         "'), " + dflt + ")";
}

std::string unionRows(const std::vector<std::string>& rows) {
  std::string out;
  for (auto& r : rows) out += (out.empty() ? "SELECT " : " UNION ALL SELECT ") + r;
  return out;
}

}  // namespace

void seedSharedPoolHistory(sqlite3* db) {
  // Parsed by SYS (0) and SYSTEM (5): a dictionary lookup run all day, a space report read from
  // disk every night, and a statement parsed by a tool that never ran it.
  struct Q { int user; int command; const char* text; int64_t execs, gets, reads, rows, sorts; };
  const Q history[] = {
      {0, 3, "select obj#, type#, ctime, mtime, status from obj$ where owner# = :1 and name = :2", 2410, 7230,
       1000, 2410, 0},
      {0, 3, "select file#, block#, length from fet$ where ts# = :1", 412, 2890, 999, 3604, 0},
      {5, 3, "SELECT OWNER, SEGMENT_NAME, SEGMENT_TYPE, COUNT(*) EXTENTS, SUM(BYTES) BYTES FROM DBA_EXTENTS "
             "GROUP BY OWNER, SEGMENT_NAME, SEGMENT_TYPE ORDER BY 5 DESC", 3, 61840, 48213, 1377, 3},
      {5, 3, "SELECT * FROM SYS.AUD$ WHERE TIMESTAMP# < SYSDATE - 30 FOR UPDATE", 0, 640, 500, 0, 0},
      {0, 3, "select ts#, segfile#, segblock# from undo$ where us# = :1", 28, 56, 0, 28, 0},
  };
  Stmt ins(db, "INSERT INTO OSIM_SQL(HASH, TEXT, COMMAND_TYPE, PARSING_USER, FIRST_LOAD, EXECUTIONS, PARSE_CALLS, "
               "ROWS_PROCESSED, BUFFER_GETS, DISK_READS, SORTS) VALUES(?, ?, ?, ?, "
               "(SELECT VALUE FROM OSIM_META WHERE KEY = 'startup'), ?, ?, ?, ?, ?, ?)");
  Stmt piece(db, "INSERT INTO OSIM_SQLTEXT(ID, PIECE, TEXT) VALUES(?, ?, ?)");
  for (const auto& q : history) {
    const std::string text = q.text;
    ins.reset();
    ins.bind(1, static_cast<int64_t>(sqlTextHash(text))).bind(2, text).bind(3, q.command).bind(4, q.user);
    ins.bind(5, q.execs).bind(6, q.execs ? q.execs : 1).bind(7, q.rows).bind(8, q.gets).bind(9, q.reads);
    ins.bind(10, q.sorts).exec();
    const int64_t id = sqlite3_last_insert_rowid(db);
    for (size_t off = 0, n = 0; off < text.size(); off += 64, ++n) {
      piece.reset();
      piece.bind(1, id).bind(2, static_cast<int64_t>(n)).bind(3, text.substr(off, 64)).exec();
    }
  }
}

std::vector<std::string> instanceViewNames() {
  return {"V$SGASTAT", "V$SGA", "V$LIBRARYCACHE", "V$ROWCACHE", "V$DB_OBJECT_CACHE", "X$BH", "V$BH", "X$KSPPI"};
}

std::vector<std::pair<std::string, std::string>> instanceExtraColumns(const std::string& name) {
  if (name == "V$SGA") return {{"NAME", "VARCHAR2(20)"}, {"VALUE", "NUMBER"}};
  return {};
}

std::optional<StorageViewBody> instanceViewBody(const std::string& name, SessionHost& s) {
  const std::string bs = std::to_string(blockSize(s.conn));
  const std::string buffers = param("db_block_buffers", "2048");
  const std::string shared = param("shared_pool_size", "31457280");
  const std::string sqlMem = "(SELECT COALESCE(SUM(4000 + length(TEXT) * 9), 0) FROM OSIM_SQL)";
  const std::string parses = stat(126), executes = stat(128), commits = stat(4);
  if (name == "V$SGASTAT") {
    // The shared pool's parts add up to shared_pool_size: free memory is what the rest leaves.
    const std::string used = "(1250000 + (SELECT COUNT(*) * 1100 FROM OSIM_SQL) + 402000 + 311000 + 96000 + 74000 + "
                             "178860 + " + sqlMem + ")";
    const std::string rows = unionRows({
        "NULL AS P, 'fixed_sga' AS N, 46136 AS B",
        "NULL, 'db_block_buffers', " + buffers + " * " + bs,
        "NULL, 'log_buffer', " + param("log_buffer", "163840"),
        "'shared pool', 'free memory', " + shared + " - " + used,
        "'shared pool', 'library cache', 1250000 + (SELECT COUNT(*) * 1100 FROM OSIM_SQL)",
        "'shared pool', 'dictionary cache', 402000",
        "'shared pool', 'sql area', " + sqlMem,
        "'shared pool', 'PL/SQL DIANA', 311000",
        "'shared pool', 'PL/SQL MPCODE', 96000",
        "'shared pool', 'enqueue resources', 74000",
        "'shared pool', 'sessions', 178860",
        "'large pool', 'free memory', " + param("large_pool_size", "614400")});
    return StorageViewBody{"FROM (" + rows + ") G WHERE NOT (" + std::string(s.oracle7 ? "1" : "0") +
                               " AND COALESCE(G.P, '') = 'large pool')",
                           {{"POOL", "G.P"}, {"NAME", "G.N"}, {"BYTES", "G.B"}}};
  }
  if (name == "V$SGA") {
    const std::string rows = unionRows({"'Fixed Size' AS N, 46136 AS V",
                                        "'Variable Size', " + shared + (s.oracle7 ? "" : " + " + param("large_pool_size", "614400")),
                                        "'Database Buffers', " + buffers + " * " + bs,
                                        "'Redo Buffers', " + param("log_buffer", "163840")});
    return StorageViewBody{"FROM (" + rows + ") G", {{"NAME", "G.N"}, {"VALUE", "G.V"}}};
  }
  if (name == "V$LIBRARYCACHE") {
    // SQL AREA follows the statements parsed and run; the rest are warmed and move with them.
    // DDL invalidates the cursors and units that depend on what it changed; some of them are
    // loaded again when next used.
    const std::string ddl = "COALESCE((SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'ddl'), 0)";
    const std::string rows = unionRows({
        "'SQL AREA' AS NS, 4210 + " + parses + " AS G, 3980 + " + parses + " - (SELECT COUNT(*) FROM OSIM_SQL) / 2 AS GH, "
        "15230 + " + executes + " * 2 AS P, 14871 + " + executes + " * 2 AS PH, 12 + " + ddl + " / 2 AS RL, 3 + " + ddl +
            " AS INV",
        "'TABLE/PROCEDURE', 3120 + " + executes + " / 2, 2911 + " + executes + " / 2, 5120 + " + executes +
            ", 4840 + " + executes + ", 9 + " + ddl + " / 8, " + ddl + " / 4",
        "'BODY', 410, 396, 1120 + " + executes + " / 4, 1101 + " + executes + " / 4, 1 + " + ddl + " / 16, " + ddl + " / 10",
        "'TRIGGER', 88, 80, 260 + " + commits + ", 251 + " + commits + ", 0, 0",
        "'INDEX', 64, 31, 64, 31, 0, 0",
        "'CLUSTER', 212, 207, 212, 207, 0, 0",
        "'OBJECT', 0, 0, 0, 0, 0, 0",
        "'PIPE', 0, 0, 0, 0, 0, 0"});
    return StorageViewBody{
        "FROM (" + rows + ") L",
        {{"NAMESPACE", "L.NS"}, {"GETS", "L.G"}, {"GETHITS", "MIN(L.GH, L.G)"},
         {"GETHITRATIO", "CASE WHEN L.G = 0 THEN 1 ELSE ROUND(MIN(L.GH, L.G) * 1.0 / L.G, 6) END"},
         {"PINS", "L.P"}, {"PINHITS", "MIN(L.PH, L.P)"},
         {"PINHITRATIO", "CASE WHEN L.P = 0 THEN 1 ELSE ROUND(MIN(L.PH, L.P) * 1.0 / L.P, 6) END"},
         {"RELOADS", "L.RL"}, {"INVALIDATIONS", "L.INV"}, {"DLM_LOCK_REQUESTS", "0"}, {"DLM_PIN_REQUESTS", "0"},
         {"DLM_PIN_RELEASES", "0"}, {"DLM_INVALIDATION_REQUESTS", "0"}, {"DLM_INVALIDATIONS", "0"}}};
  }
  if (name == "V$ROWCACHE") {
    // Name resolution during parses drives the object and user caches; misses stay a few %.
    struct C { const char* p; int base; int per; int count; };
    const C caches[] = {{"dc_free_extents", 1210, 0, 45},     {"dc_used_extents", 420, 0, 12},
                        {"dc_segments", 3120, 1, 210},         {"dc_tablespaces", 2260, 1, 9},
                        {"dc_tablespace_quotas", 180, 0, 6},   {"dc_files", 88, 0, 9},
                        {"dc_users", 8830, 2, 22},             {"dc_rollback_segments", 1410, 0, 7},
                        {"dc_objects", 12030, 3, 620},         {"dc_constraints", 310, 0, 40},
                        {"dc_object_ids", 5120, 1, 330},       {"dc_synonyms", 2210, 1, 90},
                        {"dc_usernames", 6120, 1, 18},         {"dc_columns", 22840, 4, 2100},
                        {"dc_sequences", 320, 0, 11},          {"dc_profiles", 410, 0, 3},
                        {"dc_histogram_defs", 0, 0, 0}};
    std::vector<std::string> rows;
    int n = 0;
    for (const auto& c : caches) {
      const std::string gets = std::to_string(c.base) + " + " + parses + " * " + std::to_string(c.per);
      rows.push_back(std::to_string(n) + " AS N, " + sqlLiteral(c.p) + " AS P, " + std::to_string(c.count) +
                     " AS CNT, " + gets + " AS G");
      ++n;
    }
    return StorageViewBody{
        "FROM (" + unionRows(rows) + ") R",
        {{"CACHE#", "R.N"}, {"TYPE", "'PARENT'"}, {"SUBORDINATE#", "NULL"}, {"PARAMETER", "R.P"},
         {"COUNT", "R.CNT + 5"}, {"USAGE", "R.CNT"}, {"FIXED", "0"}, {"GETS", "R.G"},
         {"GETMISSES", "R.CNT + R.G / 40"}, {"SCANS", "0"}, {"SCANMISSES", "0"}, {"SCANCOMPLETES", "0"},
         {"MODIFICATIONS", "R.CNT / 3"}, {"FLUSHES", "R.CNT / 3"}, {"DLM_REQUESTS", "0"},
         {"DLM_CONFLICTS", "0"}, {"DLM_RELEASES", "0"}}};
  }
  if (name == "V$DB_OBJECT_CACHE") {
    // Objects of the dictionary as the shared pool holds them, and the shared cursors; the
    // built-in packages are the busiest (30 and 31 executions sit on either side of a threshold,
    // as do 3 and 4 loads). A user object is seldom loaded twice: the library cache's reloads
    // are few.
    const std::string rows =
        "SELECT 'SYS' AS OW, 'STANDARD' AS NM, NULL AS LK, 'TABLE/PROCEDURE' AS NS, 'PACKAGE' AS TY, 212000 AS MEM, "
        "1 AS LD, 31 AS EX, 1 AS LCK, 0 AS PN UNION ALL "
        "SELECT 'SYS', 'STANDARD', NULL, 'BODY', 'PACKAGE BODY', 26000, 1, 31, 1, 0 UNION ALL "
        "SELECT 'SYS', 'DBMS_OUTPUT', NULL, 'TABLE/PROCEDURE', 'PACKAGE', 12400, 3, 30, 1, 0 UNION ALL "
        "SELECT 'SYS', 'DBMS_OUTPUT', NULL, 'BODY', 'PACKAGE BODY', 6100, 4, 30, 1, 0 UNION ALL "
        "SELECT 'SYS', 'DBMS_APPLICATION_INFO', NULL, 'TABLE/PROCEDURE', 'PACKAGE', 9000, 1, 12, 1, 0 UNION ALL "
        "SELECT 'PUBLIC', 'EMP.WORLD', 'REMOTE.WORLD', 'TABLE/PROCEDURE', 'NON-EXISTENT', 0, 1, 0, 0, 0 UNION ALL "
        "SELECT U.NAME, O.NAME, NULL, CASE WHEN O.TYPE = 11 THEN 'BODY' WHEN O.TYPE = 12 THEN 'TRIGGER' "
        "WHEN O.TYPE = 1 THEN 'INDEX' ELSE 'TABLE/PROCEDURE' END, "
        "CASE O.TYPE WHEN 1 THEN 'INDEX' WHEN 2 THEN 'TABLE' WHEN 4 THEN 'VIEW' WHEN 5 THEN 'SYNONYM' "
        "WHEN 6 THEN 'SEQUENCE' WHEN 7 THEN 'PROCEDURE' WHEN 8 THEN 'FUNCTION' WHEN 9 THEN 'PACKAGE' "
        "WHEN 11 THEN 'PACKAGE BODY' WHEN 12 THEN 'TRIGGER' ELSE 'NOT LOADED' END, "
        "1200 + (O.OBJ % 17) * 310, CASE WHEN O.OBJ % 23 = 0 THEN 2 ELSE 1 END, CASE WHEN O.TYPE IN (7, 8, 9, 11) THEN (O.OBJ * 7) % 45 + "
        "COALESCE((SELECT X.VALUE FROM OSIM_COUNTER X WHERE X.NAME = 'exec:' || O.OBJ), 0) ELSE 0 END, "
        "0, 0 FROM OSIM_OBJ O JOIN OSIM_USER U ON U.USERNO = O.OWNER WHERE O.FIXED = 0 AND O.OWNER <> 1 UNION ALL "
        "SELECT COALESCE((SELECT NAME FROM OSIM_USER WHERE USERNO = Q.PARSING_USER), 'SYS'), substr(Q.TEXT, 1, 1000), "
        "NULL, 'CURSOR', 'CURSOR', 4000 + length(Q.TEXT) * 9, 1, Q.EXECUTIONS, "
        "(SELECT COUNT(DISTINCT C.SID) FROM OSIM_CURSOR C WHERE C.SQL_ID = Q.ID), "
        "(SELECT COUNT(*) FROM OSIM_SESSION S WHERE S.SQL_ID = Q.ID) "
        "FROM OSIM_SQL Q";
    return StorageViewBody{
        "FROM (" + rows + ") C",
        {{"OWNER", "C.OW"}, {"NAME", "C.NM"}, {"DB_LINK", "C.LK"}, {"NAMESPACE", "C.NS"}, {"TYPE", "C.TY"},
         {"SHARABLE_MEM", "C.MEM"}, {"LOADS", "C.LD"}, {"EXECUTIONS", "C.EX"}, {"LOCKS", "C.LCK"},
         {"PINS", "C.PN"}, {"KEPT", "'NO'"}}};
  }
  if (name == "X$BH" || name == "V$BH") {
    // One row per buffer: the first ones hold the first blocks (up to eight) of the segments'
    // extents in file order, most current (1), some consistent-read copies (3), a few shared or
    // being read; the rest are free (0).
    const std::string from =
        "FROM (WITH RECURSIVE B(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM B WHERE I + 1 < " + buffers +
        "), K AS (SELECT X.FILE_ID AS F, X.BLOCK_ID + V.N AS BLK, G.OBJ AS OBJ, "
        "row_number() OVER (ORDER BY X.FILE_ID, X.BLOCK_ID, V.N) - 1 AS RN FROM OSIM_EXTENT X "
        "JOIN OSIM_SEGMENT G ON G.SEG = X.SEG JOIN (SELECT 0 AS N UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL "
        "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7) V "
        "ON V.N < X.BLOCKS) SELECT B.I AS I, K.F AS F, K.BLK AS BLK, COALESCE(K.OBJ, K.F * 1000 + 7) AS OBJ, "
        "CASE WHEN K.F IS NULL THEN 0 WHEN B.I % 97 = 5 THEN 4 WHEN B.I % 211 = 7 THEN 5 WHEN B.I % 389 = 11 THEN 6 "
        "WHEN B.I % 13 = 3 THEN 2 WHEN B.I % 5 = 1 THEN 3 ELSE 1 END AS ST FROM B LEFT JOIN K ON K.RN = B.I) H";
    if (name == "X$BH")
      return StorageViewBody{
          from, {{"ADDR", "osim_addr(2156724224 + H.I * 148)"}, {"INDX", "H.I"}, {"INST_ID", "1"},
                 {"HLADDR", "osim_addr(2147600384 + (H.I % 64) * 48)"}, {"FILE#", "COALESCE(H.F, 0)"},
                 {"DBARFIL", "COALESCE(H.F, 0)"}, {"DBABLK", "COALESCE(H.BLK, 0)"}, {"CLASS", "CASE WHEN H.F IS NULL THEN 0 ELSE 1 END"},
                 {"STATE", "H.ST"}, {"MODE_HELD", "CASE H.ST WHEN 1 THEN 2 WHEN 2 THEN 1 ELSE 0 END"},
                 {"FLAG", "CASE WHEN H.I % 7 = 0 AND H.ST = 1 THEN 1 ELSE 0 END"}, {"DIRTY_QUEUE", "0"},
                 {"LRBA_SEQ", "0"}, {"OBJ", "CASE WHEN H.F IS NULL THEN 4294967295 ELSE H.OBJ END"}}};
    return StorageViewBody{
        from + " WHERE H.F IS NOT NULL OR H.ST = 0",
        {{"FILE#", "COALESCE(H.F, 0)"}, {"BLOCK#", "COALESCE(H.BLK, 0)"}, {"CLASS#", "1"},
         {"STATUS", "CASE H.ST WHEN 0 THEN 'free' WHEN 1 THEN 'xcur' WHEN 2 THEN 'scur' WHEN 3 THEN 'cr' "
                    "WHEN 4 THEN 'read' WHEN 5 THEN 'mrec' ELSE 'irec' END"},
         {"XNC", "0"}, {"LOCK_ELEMENT_ADDR", "NULL"}, {"LOCK_ELEMENT_NAME", "NULL"}, {"LOCK_ELEMENT_CLASS", "NULL"},
         {"OBJD", "H.OBJ"}}};
  }
  if (name == "X$KSPPI") {
    // The documented parameters and the hidden ones scripts look for.
    const std::string rows =
        "SELECT NUM AS N, NAME AS NM, TYPE AS TY, DESCRIPTION AS D FROM OSIM_PARAMETER UNION ALL "
        "SELECT 1000 + column1, column2, column3, column4 FROM (VALUES "
        "(1, '_allow_resetlogs_corruption', 1, 'allow resetlogs even if it will cause corruption'), "
        "(2, '_corrupted_rollback_segments', 2, 'corrupted undo segment list'), "
        "(3, '_offline_rollback_segments', 2, 'offline undo segment list'), "
        "(4, '_db_block_write_batch', 3, 'Number of blocks to group in each DB Writer IO'), "
        "(5, '_log_io_size', 3, 'automatically initiate log write if this many redo blocks in buffer'), "
        "(6, '_spin_count', 3, 'Amount to spin waiting for a latch'), "
        "(7, '_trace_files_public', 1, 'Create publicly accessible trace files'), "
        "(8, '_small_table_threshold', 3, 'threshold level of table size for forget-bit enabled during scan'))";
    return StorageViewBody{"FROM (SELECT Q.*, row_number() OVER (ORDER BY Q.N) - 1 AS IX FROM (" + rows + ") Q) P",
                           {{"ADDR", "osim_addr(2164801536 + P.IX * 84)"}, {"INDX", "P.IX"}, {"INST_ID", "1"},
                            {"KSPPINM", "P.NM"}, {"KSPPITY", "P.TY"}, {"KSPPDESC", "P.D"},
                            {"KSPPIFLG", "CASE WHEN substr(P.NM, 1, 1) = '_' THEN 0 ELSE 1 END"}}};
  }
  return std::nullopt;
}

}  // namespace osim
