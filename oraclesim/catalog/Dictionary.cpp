#include "catalog/Dictionary.h"
#include "catalog/FixedContent.h"

#include "catalog/Schema.h"
#include "host/SessionHost.h"
#include "host/StorageViews.h"
#include "sql/Translator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

namespace osim {

namespace {

struct DictEntry {
  const char* view;
  const char* column;
  const char* type;
  bool nullable;
  const char* note;
};
const DictEntry kDict[] = {
#include "catalog/DictColumns.inc"
#include "catalog/DictColumnsScripts.inc"
};

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Whether a column the list marks with a version note exists in this server version.
bool inVersion(const std::string& note, bool oracle7) {
  if (startsWith(note, "8.1+")) return false;  // we are 7.3 or 8.0
  if (startsWith(note, "8.0+")) return !oracle7;
  if (startsWith(note, "7 only")) return oracle7;
  return true;
}

// The list's entries for VIEW; DBA_ and USER_ views fall back on their ALL_ twin.
std::vector<const DictEntry*> entriesOf(const std::string& view) {
  std::vector<const DictEntry*> out;
  for (const auto& e : kDict)
    if (view == e.view) out.push_back(&e);
  return out;
}

std::string list(const std::set<int64_t>& ids, int64_t extra) {
  std::string out = "(" + std::to_string(extra);
  for (auto id : ids) out += ", " + std::to_string(id);
  return out + ")";
}

using Cols = std::vector<std::pair<std::string, std::string>>;

struct Body {
  std::string from;  // everything after the select list
  Cols cols;         // column -> expression; missing columns are NULL
};

const char* kStatusCase =
    "CASE O.STATUS WHEN 1 THEN 'VALID' WHEN 0 THEN 'N/A' ELSE 'INVALID' END";

std::string yesNo(const std::string& e) { return "CASE WHEN " + e + " THEN 'YES' ELSE 'NO' END"; }

std::string addr(const std::string& base, const std::string& e) {
  return "osim_addr(" + base + " + (" + e + "))";
}

// Visibility of object O for ALL_ views.
std::string allFilter(SessionHost& s) {
  if (s.canReadDba()) return "1";
  std::string grantees = list(s.roles, s.userNo);
  return "(O.OWNER IN (" + std::to_string(s.userNo) +
         ", 1) OR O.OBJ IN (SELECT G.OBJ FROM OSIM_OBJGRANT G WHERE G.GRANTEE IN " + grantees +
         "))";
}

// Which family (DBA, ALL, USER) a name belongs to and its base ("OBJECTS").
enum class Scope { Dba, All, User, None };
Scope scopeOf(const std::string& name, std::string& base) {
  if (startsWith(name, "DBA_")) { base = name.substr(4); return Scope::Dba; }
  if (startsWith(name, "ALL_")) { base = name.substr(4); return Scope::All; }
  if (startsWith(name, "USER_")) { base = name.substr(5); return Scope::User; }
  base = name;
  return Scope::None;
}

std::string scopeWhere(Scope sc, SessionHost& s) {
  switch (sc) {
    case Scope::Dba: return "1";
    case Scope::All: return allFilter(s);
    case Scope::User: return "O.OWNER = " + std::to_string(s.userNo);
    default: return "1";
  }
}

std::optional<Body> scriptViewBody(const std::string& name, SessionHost& s);

std::optional<Body> bodyOf(const std::string& name, SessionHost& s) {
  if (auto b = scriptViewBody(name, s)) return b;
  std::string base;
  Scope sc = scopeOf(name, base);
  const std::string uid = std::to_string(s.userNo);
  const std::string sid = std::to_string(s.sid);
  const std::string objJoin = " JOIN OSIM_USER U ON U.USERNO = O.OWNER ";
  if (auto st = storageViewBody(name, s)) return Body{st->from, st->cols};

  if (sc != Scope::None && base == "OBJECTS") {
    return Body{"FROM OSIM_OBJ O" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"OBJECT_NAME", "O.NAME"}, {"SUBOBJECT_NAME", "O.SUBNAME"},
                 {"OBJECT_ID", "O.OBJ"},
                 {"DATA_OBJECT_ID", "CASE WHEN O.TYPE IN (1, 2, 3) THEN O.OBJ END"},
                 {"OBJECT_TYPE", objectTypeCase("O.TYPE")}, {"CREATED", "O.CTIME"},
                 {"LAST_DDL_TIME", "O.MTIME"},
                 {"TIMESTAMP", "strftime('%Y-%m-%d:%H:%M:%S', O.STIME)"},
                 {"STATUS", kStatusCase}, {"TEMPORARY", "'N'"}, {"GENERATED", "'N'"},
                 {"SECONDARY", "'N'"}}};
  }
  if ((sc == Scope::Dba || sc == Scope::All || sc == Scope::User) && base == "USERS") {
    std::string where = sc == Scope::User ? "AND USERNO = " + uid : "";
    return Body{"FROM OSIM_USER WHERE TYPE = 1 " + where,
                {{"USERNAME", "NAME"}, {"USER_ID", "USERNO"},
                 {"PASSWORD", "CASE WHEN EXTERNAL_NAME IS NOT NULL THEN 'EXTERNAL' "
                              "ELSE substr(PASSWORD, 1, 16) END"},  // Oracle's hash is 16 hex digits
                 {"ACCOUNT_STATUS", "ACCOUNT_STATUS"}, {"LOCK_DATE", "LOCK_DATE"},
                 {"EXPIRY_DATE", "EXPIRY_DATE"}, {"DEFAULT_TABLESPACE", "DEFAULT_TS"},
                 {"TEMPORARY_TABLESPACE", "TEMP_TS"}, {"CREATED", "CREATED"},
                 {"PROFILE", "PROFILE"}, {"EXTERNAL_NAME", "EXTERNAL_NAME"}}};
  }
  if (sc != Scope::None && base == "TABLES") {
    return Body{"FROM OSIM_OBJ O JOIN OSIM_TAB T ON T.OBJ = O.OBJ" + objJoin +
                    "WHERE O.TYPE = 2 AND " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"TABLE_NAME", "O.NAME"},
                 {"TABLESPACE_NAME", "T.TABLESPACE"}, {"PCT_FREE", "T.PCT_FREE"},
                 {"PCT_USED", "T.PCT_USED"}, {"INI_TRANS", "T.INI_TRANS"},
                 {"MAX_TRANS", "T.MAX_TRANS"}, {"INITIAL_EXTENT", "T.INITIAL_EXTENT"},
                 {"NEXT_EXTENT", "T.NEXT_EXTENT"}, {"MIN_EXTENTS", "T.MIN_EXTENTS"},
                 {"MAX_EXTENTS", "T.MAX_EXTENTS"}, {"PCT_INCREASE", "T.PCT_INCREASE"},
                 {"FREELISTS", "1"}, {"FREELIST_GROUPS", "1"}, {"LOGGING", "'YES'"},
                 {"BACKED_UP", "'N'"}, {"NUM_ROWS", "T.NUM_ROWS"}, {"BLOCKS", "T.BLOCKS"},
                 {"EMPTY_BLOCKS", "T.EMPTY_BLOCKS"}, {"AVG_SPACE", "T.AVG_SPACE"},
                 {"CHAIN_CNT", "T.CHAIN_CNT"}, {"AVG_ROW_LEN", "T.AVG_ROW_LEN"},
                 {"AVG_SPACE_FREELIST_BLOCKS", "CASE WHEN T.NUM_ROWS IS NOT NULL THEN 0 END"},
                 {"NUM_FREELIST_BLOCKS", "CASE WHEN T.NUM_ROWS IS NOT NULL THEN 0 END"},
                 {"SAMPLE_SIZE", "T.SAMPLE_SIZE"},
                 {"DEGREE", "'         1'"}, {"INSTANCES", "'         1'"},
                 {"CACHE", "'    N'"}, {"TABLE_LOCK", "'ENABLED'"},
                 {"LAST_ANALYZED", "T.LAST_ANALYZED"}, {"PARTITIONED", "'NO'"},
                 {"TEMPORARY", "'N'"}, {"NESTED", "'NO'"}, {"BUFFER_POOL", "'DEFAULT'"}}};
  }
  if (sc != Scope::None && base == "TAB_COLUMNS") {
    return Body{"FROM OSIM_COL C JOIN OSIM_OBJ O ON O.OBJ = C.OBJ" + objJoin +
                    "LEFT JOIN OSIM_COL_STATS CS ON CS.OBJ = C.OBJ AND CS.COLNO = C.COLNO "
                    "WHERE O.TYPE IN (2, 4) AND " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"TABLE_NAME", "O.NAME"}, {"COLUMN_NAME", "C.NAME"},
                 {"DATA_TYPE", "C.TYPE"}, {"DATA_LENGTH", "C.LENGTH"},
                 {"DATA_PRECISION", "C.PRECISION"}, {"DATA_SCALE", "C.SCALE"},
                 {"NULLABLE", "CASE C.NULLABLE WHEN 0 THEN 'N' ELSE 'Y' END"},
                 {"COLUMN_ID", "C.COLNO"}, {"DEFAULT_LENGTH", "length(C.DEFAULT_TEXT)"},
                 {"DATA_DEFAULT", "C.DEFAULT_TEXT"},
                 {"NUM_DISTINCT", "CS.NUM_DISTINCT"}, {"LOW_VALUE", "CS.LOW_VALUE"},
                 {"HIGH_VALUE", "CS.HIGH_VALUE"}, {"DENSITY", "CS.DENSITY"}, {"NUM_NULLS", "CS.NUM_NULLS"},
                 {"NUM_BUCKETS", "CS.NUM_BUCKETS"}, {"LAST_ANALYZED", "CS.LAST_ANALYZED"},
                 {"SAMPLE_SIZE", "CS.SAMPLE_SIZE"},
                 {"CHARACTER_SET_NAME",
                  "CASE WHEN C.TYPE IN ('VARCHAR2', 'CHAR', 'LONG', 'CLOB') THEN 'CHAR_CS' "
                  "WHEN C.TYPE IN ('NVARCHAR2', 'NCHAR', 'NCLOB') THEN 'NCHAR_CS' END"},
                 {"CHAR_COL_DECL_LENGTH",
                  "CASE WHEN C.TYPE IN ('VARCHAR2', 'CHAR', 'NVARCHAR2', 'NCHAR') THEN C.LENGTH END"}}};
  }
  if ((name == "DBA_DIRECTORIES" || name == "ALL_DIRECTORIES") && !s.oracle7) {
    // Without READ grants on directories, only those who read the DBA views see any.
    return Body{std::string("FROM OSIM_DIRECTORY D WHERE ") + (s.canReadDba() ? "1" : "0"),
                {{"OWNER", "'SYS'"}, {"DIRECTORY_NAME", "D.NAME"}, {"DIRECTORY_PATH", "D.PATH"}}};
  }
  if (sc != Scope::None && base == "LOBS" && !s.oracle7) {
    return Body{"FROM OSIM_LOB L JOIN OSIM_COL C ON C.OBJ = L.OBJ AND C.COLNO = L.COLNO "
                "JOIN OSIM_OBJ O ON O.OBJ = L.OBJ" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"TABLE_NAME", "O.NAME"}, {"COLUMN_NAME", "C.NAME"},
                 {"SEGMENT_NAME", "L.SEGMENT_NAME"}, {"INDEX_NAME", "L.INDEX_NAME"}, {"CHUNK", "L.CHUNK"},
                 {"PCTVERSION", "L.PCTVERSION"}, {"CACHE", yesNo("L.CACHE")},
                 {"LOGGING", yesNo("L.LOGGING")}, {"IN_ROW", yesNo("L.IN_ROW")}}};
  }
  if (sc != Scope::None && base == "VIEWS") {
    return Body{"FROM OSIM_VIEW V JOIN OSIM_OBJ O ON O.OBJ = V.OBJ" + objJoin + "WHERE " +
                    scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"VIEW_NAME", "O.NAME"}, {"TEXT_LENGTH", "length(V.TEXT)"},
                 {"TEXT", "V.TEXT"}}};
  }
  if (sc != Scope::None && base == "SOURCE") {
    return Body{"FROM OSIM_SOURCE S JOIN OSIM_OBJ O ON O.OBJ = S.OBJ" + objJoin + "WHERE " +
                    scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"NAME", "O.NAME"}, {"TYPE", objectTypeCase("O.TYPE")},
                 {"LINE", "S.LINE"}, {"TEXT", "S.TEXT"}}};
  }
  if (sc != Scope::None && base == "ERRORS") {
    return Body{"FROM OSIM_ERROR E JOIN OSIM_OBJ O ON O.OBJ = E.OBJ" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"NAME", "O.NAME"}, {"TYPE", objectTypeCase("O.TYPE")},
                 {"SEQUENCE", "E.SEQUENCE"}, {"LINE", "E.LINE"}, {"POSITION", "E.POSITION"},
                 {"TEXT", "E.TEXT"}}};
  }
  if (sc != Scope::None && base == "ARGUMENTS") {
    // ALL_ shows what the user may execute.
    std::string where = scopeWhere(sc, s);
    if (sc == Scope::All && !s.canReadDba())
      where = s.hasPriv("EXECUTE ANY PROCEDURE")
                  ? "1"
                  : "(O.OWNER = " + uid + " OR O.OBJ IN (SELECT G.OBJ FROM OSIM_OBJGRANT G WHERE G.PRIVILEGE = "
                        "'EXECUTE' AND G.GRANTEE IN " + list(s.roles, s.userNo) + "))";
    return Body{"FROM OSIM_ARGUMENT A JOIN OSIM_OBJ O ON O.OBJ = A.OBJ" + objJoin + "WHERE " + where +
                    " ORDER BY A.OBJ, A.SUBPROGRAM, A.SEQUENCE",
                {{"OWNER", "U.NAME"}, {"OBJECT_NAME", "A.OBJECT_NAME"}, {"PACKAGE_NAME", "A.PACKAGE_NAME"},
                 {"OBJECT_ID", "A.OBJ"}, {"OVERLOAD", "A.OVERLOAD"}, {"ARGUMENT_NAME", "A.ARGUMENT_NAME"},
                 {"POSITION", "A.POSITION"}, {"SEQUENCE", "A.SEQUENCE"}, {"DATA_LEVEL", "A.DATA_LEVEL"},
                 {"DATA_TYPE", "A.DATA_TYPE"}, {"DEFAULT_VALUE", "A.DEFAULT_VALUE"},
                 {"DEFAULT_LENGTH", "A.DEFAULT_LENGTH"}, {"IN_OUT", "A.IN_OUT"},
                 {"DATA_LENGTH", "A.DATA_LENGTH"}, {"DATA_PRECISION", "A.DATA_PRECISION"},
                 {"DATA_SCALE", "A.DATA_SCALE"}, {"RADIX", "A.RADIX"},
                 {"CHARACTER_SET_NAME", "A.CHARACTER_SET_NAME"}, {"TYPE_OWNER", "A.TYPE_OWNER"},
                 {"TYPE_NAME", "A.TYPE_NAME"}, {"TYPE_SUBNAME", "A.TYPE_SUBNAME"}, {"TYPE_LINK", "A.TYPE_LINK"},
                 {"PLS_TYPE", "A.PLS_TYPE"}}};
  }
  if (sc != Scope::None && base == "DEPENDENCIES") {
    return Body{"FROM OSIM_DEPENDENCY D JOIN OSIM_OBJ O ON O.OBJ = D.OBJ" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"NAME", "O.NAME"}, {"TYPE", objectTypeCase("O.TYPE")},
                 {"REFERENCED_OWNER", "D.REF_OWNER"}, {"REFERENCED_NAME", "D.REF_NAME"},
                 {"REFERENCED_TYPE", "D.REF_TYPE"}, {"DEPENDENCY_TYPE", "'HARD'"}}};
  }
  if (name == "USER_ROLE_PRIVS" || name == "DBA_ROLE_PRIVS") {
    std::string where = name == "USER_ROLE_PRIVS" ? "WHERE R.GRANTEE IN (" + uid + ", 1)" : "";
    return Body{"FROM OSIM_ROLEGRANT R JOIN OSIM_USER G ON G.USERNO = R.GRANTEE "
                "JOIN OSIM_USER RL ON RL.USERNO = R.ROLE " + where,
                {{"USERNAME", "G.NAME"}, {"GRANTEE", "G.NAME"}, {"GRANTED_ROLE", "RL.NAME"},
                 {"ADMIN_OPTION", yesNo("R.ADMIN_OPTION")},
                 {"DEFAULT_ROLE", yesNo("R.DEFAULT_ROLE")}, {"OS_GRANTED", "'NO'"}}};
  }
  if (name == "USER_SYS_PRIVS" || name == "DBA_SYS_PRIVS") {
    std::string where = name == "USER_SYS_PRIVS" ? "WHERE P.GRANTEE IN (" + uid + ", 1)" : "";
    return Body{"FROM OSIM_SYSGRANT P JOIN OSIM_USER G ON G.USERNO = P.GRANTEE " + where,
                {{"USERNAME", "G.NAME"}, {"GRANTEE", "G.NAME"}, {"PRIVILEGE", "P.PRIVILEGE"},
                 {"ADMIN_OPTION", yesNo("P.ADMIN_OPTION")}}};
  }
  if (name == "DBA_ROLES") {
    return Body{"FROM OSIM_USER WHERE TYPE = 0 AND NAME <> 'PUBLIC'",
                {{"ROLE", "NAME"}, {"PASSWORD_REQUIRED", "COALESCE(PASSWORD_REQUIRED, 'NO')"}}};
  }
  if (name == "DUAL") return Body{"", {{"DUMMY", "'X'"}}};
  if (name == "INDEX_STATS") {
    // The last VALIDATE STRUCTURE of an index in this session.
    return Body{"FROM OSIM_INDEX_STATS X WHERE X.SID = " + sid + " AND X.SERIAL = " + std::to_string(s.serial),
                {{"HEIGHT", "X.HEIGHT"}, {"BLOCKS", "X.BLOCKS"}, {"NAME", "X.NAME"},
                 {"LF_ROWS", "X.LF_ROWS"}, {"LF_BLKS", "X.LF_BLKS"}, {"LF_ROWS_LEN", "X.LF_ROWS_LEN"},
                 {"LF_BLK_LEN", "X.LF_BLK_LEN"}, {"BR_ROWS", "X.BR_ROWS"}, {"BR_BLKS", "X.BR_BLKS"},
                 {"BR_ROWS_LEN", "X.BR_ROWS_LEN"}, {"BR_BLK_LEN", "X.BR_BLK_LEN"}, {"DEL_LF_ROWS", "0"},
                 {"DEL_LF_ROWS_LEN", "0"}, {"DISTINCT_KEYS", "X.DISTINCT_KEYS"},
                 {"MOST_REPEATED_KEY", "X.MOST_REPEATED_KEY"}, {"BTREE_SPACE", "X.BTREE_SPACE"},
                 {"USED_SPACE", "X.USED_SPACE"}, {"PCT_USED", "X.PCT_USED"},
                 {"ROWS_PER_KEY", "X.ROWS_PER_KEY"}, {"BLKS_GETS_PER_ACCESS", "X.BLKS_GETS_PER_ACCESS"}}};
  }
  if (name == "DBA_TS_QUOTAS" || name == "USER_TS_QUOTAS") {
    // What the user's segments take in the tablespace beside the quota ALTER USER gave.
    const std::string bsz = "(SELECT CAST(VALUE AS INTEGER) FROM OSIM_PARAMETER WHERE NAME = 'db_block_size')";
    const std::string blocks = "(SELECT COALESCE(SUM(X.BLOCKS), 0) FROM OSIM_SEGMENT G JOIN OSIM_EXTENT X ON "
                               "X.SEG = G.SEG WHERE G.OWNER = U.NAME AND G.TS = Q.TS)";
    // A quota of 0 is kept (it refuses new extents) but not shown.
    return Body{"FROM OSIM_TS_QUOTA Q JOIN OSIM_USER U ON U.USERNO = Q.USERNO WHERE Q.MAX_BYTES <> 0" +
                    std::string(name == "USER_TS_QUOTAS" ? " AND Q.USERNO = " + uid : ""),
                {{"TABLESPACE_NAME", "Q.TS"}, {"USERNAME", "U.NAME"}, {"BYTES", blocks + " * " + bsz},
                 {"MAX_BYTES", "Q.MAX_BYTES"}, {"BLOCKS", blocks},
                 {"MAX_BLOCKS", "CASE WHEN Q.MAX_BYTES < 0 THEN -1 ELSE Q.MAX_BYTES / " + bsz + " END"}}};
  }
  if (name == "DBA_AUDIT_TRAIL") {
    // Written only while audit_trail is DB (the instance starts with NONE).
    return Body{"FROM OSIM_AUD A",
                {{"OS_USERNAME", "A.OS_USERNAME"}, {"USERNAME", "A.USERNAME"}, {"USERHOST", "A.USERHOST"},
                 {"TERMINAL", "A.TERMINAL"}, {"TIMESTAMP", "A.TIMESTAMP"}, {"OWNER", "A.OWNER"},
                 {"OBJ_NAME", "A.OBJ_NAME"}, {"ACTION", "A.ACTION"},
                 {"ACTION_NAME", "CASE A.ACTION WHEN 100 THEN 'LOGON' WHEN 101 THEN 'LOGOFF' WHEN 3 THEN 'SELECT' "
                                 "WHEN 2 THEN 'INSERT' WHEN 6 THEN 'UPDATE' WHEN 7 THEN 'DELETE' ELSE 'UNKNOWN' END"},
                 {"NEW_OWNER", "A.NEW_OWNER"}, {"NEW_NAME", "A.NEW_NAME"}, {"OBJ_PRIVILEGE", "A.OBJ_PRIVILEGE"},
                 {"SYS_PRIVILEGE", "A.SYS_PRIVILEGE"}, {"ADMIN_OPTION", "A.ADMIN_OPTION"}, {"GRANTEE", "A.GRANTEE"},
                 {"AUDIT_OPTION", "A.AUDIT_OPTION"}, {"SES_ACTIONS", "A.SES_ACTIONS"},
                 {"LOGOFF_TIME", "A.LOGOFF_TIME"}, {"LOGOFF_LREAD", "A.LOGOFF_LREAD"},
                 {"LOGOFF_PREAD", "A.LOGOFF_PREAD"}, {"LOGOFF_LWRITE", "A.LOGOFF_LWRITE"},
                 {"LOGOFF_DLOCK", "A.LOGOFF_DLOCK"}, {"COMMENT_TEXT", "A.COMMENT_TEXT"},
                 {"SESSIONID", "A.SESSIONID"}, {"ENTRYID", "A.ENTRYID"}, {"STATEMENTID", "A.STATEMENTID"},
                 {"RETURNCODE", "A.RETURNCODE"}, {"PRIV_USED", "A.PRIV_USED"}}};
  }
  if (name == "V$ARCHIVED_LOG") {
    // Every filled log the archiver copied: the history of switches while the database runs in
    // ARCHIVELOG mode, named by log_archive_dest and log_archive_format (%t thread, %s sequence).
    const std::string dest = "(SELECT VALUE FROM OSIM_PARAMETER WHERE NAME = 'log_archive_dest')";
    const std::string fmt = "(SELECT VALUE FROM OSIM_PARAMETER WHERE NAME = 'log_archive_format')";
    const std::string next = "COALESCE((SELECT MIN(N.FIRST_TIME) FROM OSIM_LOGHIST N WHERE N.SEQ > H.SEQ), "
                             "(SELECT MIN(L.FIRST_TIME) FROM OSIM_LOG L WHERE L.SEQ > H.SEQ))";
    return Body{"FROM OSIM_LOGHIST H WHERE COALESCE((SELECT VALUE FROM OSIM_META WHERE KEY = 'log_mode'), "
                "'ARCHIVELOG') = 'ARCHIVELOG' AND " + next + " IS NOT NULL",
                {{"RECID", "H.RECID"}, {"STAMP", "CAST((" + next + " - 2440587.5) * 86400 AS INTEGER) % 1000000000"},
                 {"NAME", dest + " || '/' || replace(replace(" + fmt + ", '%t', '1'), '%s', H.SEQ)"},
                 {"THREAD#", "1"}, {"SEQUENCE#", "H.SEQ"}, {"RESETLOGS_CHANGE#", "1"},
                 {"RESETLOGS_TIME", "(SELECT MIN(FIRST_TIME) FROM OSIM_LOGHIST)"},
                 {"FIRST_CHANGE#", "H.FIRST_CHANGE"}, {"FIRST_TIME", "H.FIRST_TIME"},
                 {"NEXT_CHANGE#", "H.NEXT_CHANGE"}, {"NEXT_TIME", next},
                 // A log's redo in 512-byte blocks: the groups are filled to about nine tenths.
                 {"BLOCKS", "(SELECT MAX(BYTES) FROM OSIM_LOG) * 9 / 10 / 512 - (H.SEQ % 7) * 13"},
                 {"BLOCK_SIZE", "512"}, {"ARCHIVED", "'YES'"}, {"DELETED", "'NO'"},
                 {"COMPLETION_TIME", next + " + 20.0 / 86400"}}};
  }
  if (name == "V$VERSION") return Body{"FROM OSIM_VERSION", {{"BANNER", "BANNER"}}};
  if (name == "V$INSTANCE") {
    if (s.oracle7) {
      return Body{"FROM (SELECT 'RESTRICTED MODE' AS K, 0 AS V UNION ALL "
                  "SELECT 'SHUTDOWN PENDING', 0 UNION ALL "
                  "SELECT 'STARTUP TIME - JULIAN', CAST(M.VALUE + 0.5 AS INTEGER) FROM OSIM_META M "
                  "WHERE M.KEY = 'startup' UNION ALL "
                  "SELECT 'STARTUP TIME - SECONDS', CAST(round(((M.VALUE + 0.5) - CAST(M.VALUE + 0.5 AS INTEGER)) * 86400) AS INTEGER) "
                  "FROM OSIM_META M WHERE M.KEY = 'startup')",
                  {{"KEY", "K"}, {"VALUE", "V"}}};
    }
    return Body{"FROM OSIM_META M WHERE M.KEY = 'startup'",
                {{"INSTANCE_NUMBER", "1"}, {"INSTANCE_NAME", "(SELECT VALUE FROM OSIM_META WHERE KEY = 'db_name')"},
                 {"HOST_NAME", "(SELECT VALUE FROM OSIM_META WHERE KEY = 'host')"},
                 {"VERSION", "'8.0.5.0.0'"}, {"STARTUP_TIME", "M.VALUE"}, {"STATUS", "'OPEN'"},
                 {"PARALLEL", "'NO'"}, {"THREAD#", "1"}, {"ARCHIVER", "CASE WHEN " + archiverRunsSql() + " THEN 'STARTED' ELSE 'STOPPED' END"},
                 {"LOG_SWITCH_WAIT", "NULL"}, {"LOGINS", "'ALLOWED'"},
                 {"SHUTDOWN_PENDING", "'NO'"}}};
  }
  if (name == "V$DATABASE") {
    std::string created = s.oracle7 ? textTimeSql("C.VALUE") : "C.VALUE";
    return Body{"FROM OSIM_META N, OSIM_META C WHERE N.KEY = 'db_name' AND C.KEY = 'created'",
                {{"DBID", "1843725901"}, {"NAME", "N.VALUE"}, {"CREATED", created},
                 {"RESETLOGS_CHANGE#", "1"}, {"RESETLOGS_TIME", "C.VALUE"},
                 {"PRIOR_RESETLOGS_CHANGE#", "0"}, {"LOG_MODE", "COALESCE((SELECT VALUE FROM OSIM_META WHERE KEY = 'log_mode'), 'ARCHIVELOG')"},
                 // The last checkpoint is the last log switch's, as the datafile headers have it.
                 {"CHECKPOINT_CHANGE#", checkpointScnSql()},
                 {"ARCHIVE_CHANGE#", "COALESCE((SELECT MAX(NEXT_CHANGE) FROM OSIM_LOGHIST), 0)"}, {"CONTROLFILE_TYPE", "'CURRENT'"},
                 {"CONTROLFILE_CREATED", "C.VALUE"},
                 {"CONTROLFILE_SEQUENCE#", "(SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'xid') + 812"},
                 {"CONTROLFILE_CHANGE#", currentScnSql()},
                 {"CONTROLFILE_TIME", "osim_now()"}, {"OPEN_RESETLOGS", "'NOT ALLOWED'"},
                 {"VERSION_TIME", "C.VALUE"}}};
  }
  if (name == "V$SESSION") {
    const std::string from =
        "FROM (SELECT SID, SERIAL, AUDSID, USERNO, USERNAME, COMMAND, TX, LOCKWAIT, STATUS, "
        "OSUSER, PROCESS, MACHINE, TERMINAL, PROGRAM, TYPE, SQL_ID, PREV_SQL_ID, LOGON_TIME, "
        "LAST_CALL, WAIT_OBJ, WAIT_ROW FROM OSIM_SESSION UNION ALL "
        "SELECT B.column1, 1, 0, 0, NULL, 0, NULL, NULL, 'ACTIVE', 'oracle', B.column3, "
        "(SELECT VALUE FROM OSIM_META WHERE KEY = 'host'), 'UNKNOWN', "
        "'oracle@' || (SELECT VALUE FROM OSIM_META WHERE KEY = 'host') || ' (' || B.column2 || ')', "
        "'BACKGROUND', NULL, NULL, (SELECT VALUE FROM OSIM_META WHERE KEY = 'startup'), NULL, NULL, NULL "
        "FROM (VALUES (1, 'PMON', '1201'), (2, 'DBW0', '1203'), (3, 'LGWR', '1205'), "
        "(4, 'CKPT', '1207'), (5, 'SMON', '1209'), (6, 'RECO', '1211')) B) S";
    return Body{from,
                {{"SADDR", addr("2181038080", "S.SID * 512")}, {"SID", "S.SID"},
                 {"SERIAL#", "S.SERIAL"}, {"AUDSID", "S.AUDSID"},
                 {"PADDR", addr("2197815296", "S.SID * 256")}, {"USER#", "S.USERNO"},
                 {"USERNAME", "S.USERNAME"}, {"COMMAND", "S.COMMAND"},
                 {"TADDR", "CASE WHEN S.TX IS NOT NULL THEN printf('%08X', 2214592512 + S.TX * 64) END"},
                 {"LOCKWAIT", "S.LOCKWAIT"}, {"STATUS", "S.STATUS"}, {"SERVER", "'DEDICATED'"},
                 {"SCHEMA#", "S.USERNO"}, {"SCHEMANAME", "COALESCE(S.USERNAME, 'SYS')"},
                 {"OSUSER", "S.OSUSER"}, {"PROCESS", "S.PROCESS"}, {"MACHINE", "S.MACHINE"},
                 {"TERMINAL", "S.TERMINAL"}, {"PROGRAM", "S.PROGRAM"}, {"TYPE", "S.TYPE"},
                 {"SQL_ADDRESS", "osim_addr(CASE WHEN S.SQL_ID IS NULL THEN 0 ELSE 2164260864 + S.SQL_ID * 64 END)"},
                 {"SQL_HASH_VALUE", "COALESCE((SELECT Q.HASH FROM OSIM_SQL Q WHERE Q.ID = S.SQL_ID), 0)"},
                 {"PREV_SQL_ADDR", "osim_addr(CASE WHEN S.PREV_SQL_ID IS NULL THEN 0 ELSE 2164260864 + S.PREV_SQL_ID * 64 END)"},
                 {"PREV_HASH_VALUE", "COALESCE((SELECT Q.HASH FROM OSIM_SQL Q WHERE Q.ID = S.PREV_SQL_ID), 0)"},
                 {"MODULE_HASH", "0"}, {"ACTION_HASH", "0"}, {"FIXED_TABLE_SEQUENCE", "S.SID * 17 + 3"},
                 // The row waited for, as its ROWID places it (file 4, block 2 + XR / 256, slot XR % 256).
                 {"ROW_WAIT_OBJ#", "COALESCE(S.WAIT_OBJ, -1)"},
                 {"ROW_WAIT_FILE#", "CASE WHEN S.WAIT_ROW IS NULL THEN 0 ELSE 4 END"},
                 {"ROW_WAIT_BLOCK#", "CASE WHEN S.WAIT_ROW IS NULL THEN 0 ELSE 2 + S.WAIT_ROW / 256 END"},
                 {"ROW_WAIT_ROW#", "CASE WHEN S.WAIT_ROW IS NULL THEN 0 ELSE S.WAIT_ROW % 256 END"}, {"LOGON_TIME", "S.LOGON_TIME"},
                 {"LAST_CALL_ET", "CAST((osim_now() - COALESCE(S.LAST_CALL, S.LOGON_TIME)) * 86400 AS INTEGER)"},
                 {"PDML_ENABLED", "'NO'"}, {"FAILOVER_TYPE", "'NONE'"},
                 {"FAILOVER_METHOD", "'NONE'"}, {"FAILED_OVER", "'NO'"}}};
  }
  if (name == "V$PROCESS") {
    return Body{"FROM (SELECT 0 AS N, NULL AS SID, 'PSEUDO' AS PRG, NULL AS SP, NULL AS OSU, NULL AS BG, 0 AS SER UNION ALL "
                "SELECT column1, column1, 'oracle@' || (SELECT VALUE FROM OSIM_META WHERE KEY = 'host') || ' (' || column2 || ')', "
                "column3, 'oracle', '1', 1 FROM (VALUES (1, 'PMON', '1201'), (2, 'DBW0', '1203'), (3, 'LGWR', '1205'), "
                "(4, 'CKPT', '1207'), (5, 'SMON', '1209'), (6, 'RECO', '1211')) UNION ALL "
                "SELECT SID, SID, 'oracle@' || (SELECT VALUE FROM OSIM_META WHERE KEY = 'host') || ' (TNS V1-V3)', "
                "CAST(20000 + SID * 7 AS TEXT), 'oracle', NULL, SERIAL FROM OSIM_SESSION) P",
                {{"ADDR", addr("2197815296", "COALESCE(P.SID, 0) * 256")}, {"PID", "P.N + 1"},
                 {"SPID", "P.SP"}, {"USERNAME", "P.OSU"}, {"SERIAL#", "P.SER"},
                 {"TERMINAL", "CASE WHEN P.N > 0 THEN 'UNKNOWN' END"}, {"PROGRAM", "P.PRG"},
                 {"BACKGROUND", "P.BG"}}};
  }
  if (name == "V$STATNAME") {
    return Body{"FROM OSIM_STATNAME", {{"STATISTIC#", "STATNO"}, {"NAME", "NAME"}, {"CLASS", "CLASS"}}};
  }
  if (name == "V$SESSTAT" || name == "V$MYSTAT") {
    std::string where = name == "V$MYSTAT" ? " WHERE S.SID = " + sid : "";
    return Body{"FROM OSIM_SESSION S CROSS JOIN OSIM_STATNAME N LEFT JOIN OSIM_SESSTAT V "
                "ON V.SID = S.SID AND V.STATNO = N.STATNO" + where,
                {{"SID", "S.SID"}, {"STATISTIC#", "N.STATNO"},
                 {"VALUE", "CASE N.STATNO WHEN " + std::to_string(kStatOpenedCursorsCurrent) +
                               " THEN (SELECT COUNT(*) FROM OSIM_CURSOR C WHERE C.SID = S.SID) "
                               "ELSE COALESCE(V.VALUE, 0) END"}}};
  }
  if (name == "V$SYSSTAT") {
    return Body{"FROM OSIM_STATNAME N LEFT JOIN OSIM_SYSSTAT Y ON Y.STATNO = N.STATNO",
                {{"STATISTIC#", "N.STATNO"}, {"NAME", "N.NAME"}, {"CLASS", "N.CLASS"},
                 // The "current" figures are what is there now (with the six background
                 // processes), not the sum of what every session ever counted.
                 {"VALUE", "CASE N.STATNO WHEN " + std::to_string(kStatLogonsCurrent) +
                               " THEN (SELECT COUNT(*) FROM OSIM_SESSION) + 6 WHEN " +
                               std::to_string(kStatOpenedCursorsCurrent) +
                               " THEN (SELECT COUNT(*) FROM OSIM_CURSOR C JOIN OSIM_SESSION S ON S.SID = C.SID) "
                               "ELSE COALESCE(Y.VALUE, 0) + COALESCE((SELECT SUM(V.VALUE) FROM OSIM_SESSTAT V "
                               "WHERE V.STATNO = N.STATNO), 0) END"}}};
  }
  if (name == "V$SQLAREA") {
    return Body{"FROM OSIM_SQL Q",
                {{"SQL_TEXT", "substr(Q.TEXT, 1, 1000)"}, {"SHARABLE_MEM", "4000 + length(Q.TEXT) * 9"},
                 {"PERSISTENT_MEM", "1200 + length(Q.TEXT)"}, {"RUNTIME_MEM", "900 + length(Q.TEXT) * 2"},
                 {"SORTS", "Q.SORTS"}, {"VERSION_COUNT", "1"}, {"LOADED_VERSIONS", "1"},
                 // Sessions with a cursor open on it, and those running it now.
                 {"OPEN_VERSIONS", "CASE WHEN EXISTS (SELECT 1 FROM OSIM_CURSOR C WHERE C.SQL_ID = Q.ID) THEN 1 ELSE 0 END"},
                 {"USERS_OPENING", "(SELECT COUNT(DISTINCT C.SID) FROM OSIM_CURSOR C WHERE C.SQL_ID = Q.ID)"},
                 {"EXECUTIONS", "Q.EXECUTIONS"},
                 {"USERS_EXECUTING", "(SELECT COUNT(*) FROM OSIM_SESSION S WHERE S.SQL_ID = Q.ID)"}, {"LOADS", "1"},
                 {"FIRST_LOAD_TIME", "strftime('%Y-%m-%d/%H:%M:%S', Q.FIRST_LOAD)"},
                 {"INVALIDATIONS", "0"}, {"PARSE_CALLS", "Q.PARSE_CALLS"},
                 {"DISK_READS", "Q.DISK_READS"}, {"BUFFER_GETS", "Q.BUFFER_GETS"},
                 {"ROWS_PROCESSED", "Q.ROWS_PROCESSED"}, {"COMMAND_TYPE", "Q.COMMAND_TYPE"},
                 {"OPTIMIZER_MODE", "COALESCE(Q.OPTIMIZER_MODE, 'CHOOSE')"},
                 {"PARSING_USER_ID", "Q.PARSING_USER"}, {"PARSING_SCHEMA_ID", "Q.PARSING_USER"},
                 {"KEPT_VERSIONS", "0"}, {"ADDRESS", addr("2164260864", "Q.ID * 64")},
                 {"HASH_VALUE", "Q.HASH"}, {"MODULE_HASH", "0"}, {"ACTION_HASH", "0"},
                 {"SERIALIZABLE_ABORTS", "0"}}};
  }
  if (name == "V$SQLTEXT") {
    return Body{"FROM OSIM_SQLTEXT T JOIN OSIM_SQL Q ON Q.ID = T.ID",
                {{"ADDRESS", addr("2164260864", "Q.ID * 64")}, {"HASH_VALUE", "Q.HASH"},
                 {"COMMAND_TYPE", "Q.COMMAND_TYPE"}, {"PIECE", "T.PIECE"}, {"SQL_TEXT", "T.TEXT"}}};
  }
  if (name == "V$OPEN_CURSOR") {
    return Body{"FROM OSIM_CURSOR C JOIN OSIM_SESSION S ON S.SID = C.SID JOIN OSIM_SQL Q ON Q.ID = C.SQL_ID",
                {{"SADDR", addr("2181038080", "S.SID * 512")}, {"SID", "S.SID"},
                 {"USER_NAME", "S.USERNAME"}, {"ADDRESS", addr("2164260864", "Q.ID * 64")},
                 {"HASH_VALUE", "Q.HASH"}, {"SQL_TEXT", "substr(Q.TEXT, 1, 60)"}}};
  }
  if (name == "V$ACCESS") {
    return Body{"FROM OSIM_ACCESS A",
                {{"SID", "A.SID"}, {"OWNER", "A.OWNER"}, {"OBJECT", "A.OBJECT"}, {"TYPE", "A.TYPE"}}};
  }
  if (name == "V$LICENSE") {
    return Body{"",
                {{"SESSIONS_MAX", "0"}, {"SESSIONS_WARNING", "0"},
                 {"SESSIONS_CURRENT", "(SELECT COUNT(*) FROM OSIM_SESSION)"},
                 {"SESSIONS_HIGHWATER", "(SELECT MAX(COUNT(*), COALESCE((SELECT CAST(VALUE AS INTEGER) "
                                        "FROM OSIM_META WHERE KEY = 'highwater'), 0)) FROM OSIM_SESSION)"},
                 {"USERS_MAX", "0"}}};
  }
  if (name == "V$LOCK") {
    // Held TX and TM locks, and the TX requests of waiting sessions.
    return Body{"FROM (SELECT X.SID AS SID, 'TX' AS TY, X.USN * 65536 + X.SLOT AS I1, X.SQN AS I2, 6 AS LM, 0 AS RQ, "
                "X.START_TIME AS T0, (SELECT COUNT(*) FROM OSIM_SESSION W WHERE W.WAIT_TX = X.XID) > 0 AS BL, X.XID * 4 AS K "
                // A transaction whose first change waits holds no TX of its own yet.
                "FROM OSIM_TX X WHERE X.USED_UREC > 0 OR NOT EXISTS (SELECT 1 FROM OSIM_SESSION W "
                "WHERE W.SID = X.SID AND W.WAIT_TX IS NOT NULL) UNION ALL "
                "SELECT X.SID, 'TM', O.OBJ, 0, O.LMODE, 0, X.START_TIME, 0, X.XID * 4 + 1 "
                "FROM OSIM_TXOBJ O JOIN OSIM_TX X ON X.XID = O.XID UNION ALL "
                "SELECT W.SID, 'TX', H.USN * 65536 + H.SLOT, H.SQN, 0, 6, W.LAST_CALL, 0, W.SID * 4 + 2 "
                "FROM OSIM_SESSION W JOIN OSIM_TX H ON H.XID = W.WAIT_TX) L",
                {{"ADDR", addr("2231369728", "L.K * 32")}, {"KADDR", addr("2231369736", "L.K * 32")},
                 {"SID", "L.SID"}, {"TYPE", "L.TY"}, {"ID1", "L.I1"}, {"ID2", "L.I2"},
                 {"LMODE", "L.LM"}, {"REQUEST", "L.RQ"},
                 {"CTIME", "CAST((osim_now() - COALESCE(L.T0, osim_now())) * 86400 AS INTEGER)"},
                 {"BLOCK", "CASE WHEN L.BL THEN 1 ELSE 0 END"}}};
  }
  if (name == "V$LOCKED_OBJECT") {
    return Body{"FROM OSIM_TXOBJ O JOIN OSIM_TX X ON X.XID = O.XID JOIN OSIM_SESSION S ON S.SID = X.SID",
                {{"XIDUSN", "X.USN"}, {"XIDSLOT", "X.SLOT"}, {"XIDSQN", "X.SQN"},
                 {"OBJECT_ID", "O.OBJ"}, {"SESSION_ID", "S.SID"}, {"ORACLE_USERNAME", "S.USERNAME"},
                 {"OS_USER_NAME", "S.OSUSER"}, {"PROCESS", "S.PROCESS"}, {"LOCKED_MODE", "O.LMODE"}}};
  }
  if (name == "V$TRANSACTION") {
    return Body{"FROM OSIM_TX X",
                {{"ADDR", addr("2214592512", "X.XID * 64")}, {"XIDUSN", "X.USN"},
                 {"XIDSLOT", "X.SLOT"}, {"XIDSQN", "X.SQN"}, {"UBAFIL", "2"},
                 {"UBABLK", "X.XID % 2000 + 100"}, {"UBASQN", "X.SQN % 300"}, {"UBAREC", "X.USED_UREC"},
                 {"STATUS", "'ACTIVE'"}, {"START_TIME", textTimeSql("X.START_TIME")},
                 {"START_SCNB", currentScnSql() + " - ((SELECT VALUE FROM OSIM_COUNTER WHERE NAME = 'xid') - X.XID) * 7"}, {"START_SCNW", "0"}, {"START_UEXT", "0"},
                 {"START_UBAFIL", "2"}, {"START_UBABLK", "X.XID % 2000 + 100"},
                 {"START_UBASQN", "X.SQN % 300"}, {"START_UBAREC", "1"},
                 {"SES_ADDR", addr("2181038080", "X.SID * 512")}, {"FLAG", "7683"},
                 {"SPACE", "'NO'"}, {"RECURSIVE", "'NO'"}, {"NOUNDO", "'NO'"},
                 {"PRV_XIDUSN", "0"}, {"PRV_XIDSLT", "0"}, {"PRV_XIDSQN", "0"},
                 {"USED_UBLK", "CASE WHEN X.USED_UREC > 0 THEN 1 + X.USED_UREC / 40 ELSE 0 END"},
                 {"USED_UREC", "X.USED_UREC"}, {"LOG_IO", "X.USED_UREC * 3"}, {"PHY_IO", "0"},
                 {"CR_GET", "X.USED_UREC"}, {"CR_CHANGE", "0"}}};
  }
  if (name == "V$PARAMETER") {
    // sql_trace and optimizer_mode follow the calling session.
    return Body{"FROM OSIM_PARAMETER P LEFT JOIN OSIM_SESSION S ON S.SID = " + sid,
                {{"NUM", "P.NUM"}, {"NAME", "P.NAME"}, {"TYPE", "P.TYPE"},
                 {"VALUE", "CASE P.NAME WHEN 'sql_trace' THEN CASE WHEN S.SQL_TRACE = 1 THEN 'TRUE' ELSE 'FALSE' END "
                           "WHEN 'optimizer_mode' THEN COALESCE(S.OPTIMIZER_GOAL, P.VALUE) ELSE P.VALUE END"},
                 {"ISDEFAULT", "P.ISDEFAULT"}, {"ISSES_MODIFIABLE", "P.ISSES_MODIFIABLE"},
                 {"ISSYS_MODIFIABLE", "P.ISSYS_MODIFIABLE"},
                 {"ISMODIFIED", "CASE WHEN (P.NAME = 'sql_trace' AND S.SQL_TRACE = 1) OR "
                                "(P.NAME = 'optimizer_mode' AND S.OPTIMIZER_GOAL IS NOT NULL) THEN 'MODIFIED' ELSE 'FALSE' END"},
                 {"ISADJUSTED", "'FALSE'"}, {"DESCRIPTION", "P.DESCRIPTION"}}};
  }
  if (sc != Scope::None && base == "TRIGGERS") {
    return Body{"FROM OSIM_TRIGGER G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ" + objJoin +
                "LEFT JOIN OSIM_OBJ T ON T.OBJ = G.TABLE_OBJ LEFT JOIN OSIM_USER TU ON TU.USERNO = T.OWNER WHERE " +
                // ALL_ also shows the triggers others put on the user's own tables.
                (sc == Scope::All ? "(" + scopeWhere(sc, s) + " OR T.OWNER = " + uid + ")" : scopeWhere(sc, s)),
                {{"OWNER", "U.NAME"}, {"TRIGGER_NAME", "O.NAME"}, {"TRIGGER_TYPE", "G.TRIGGER_TYPE"},
                 {"TRIGGERING_EVENT", "G.EVENT"}, {"TABLE_OWNER", "TU.NAME"}, {"TABLE_NAME", "T.NAME"},
                 {"REFERENCING_NAMES", "G.REFERENCING"}, {"WHEN_CLAUSE", "G.WHEN_CLAUSE"},
                 {"STATUS", "G.STATUS"}, {"DESCRIPTION", "G.DESCRIPTION"}, {"TRIGGER_BODY", "G.BODY"}}};
  }
  if (sc != Scope::None && base == "INDEXES") {
    return Body{"FROM OSIM_INDEX I JOIN OSIM_OBJ O ON O.OBJ = I.OBJ" + objJoin +
                "JOIN OSIM_OBJ T ON T.OBJ = I.TABLE_OBJ JOIN OSIM_USER TU ON TU.USERNO = T.OWNER "
                "LEFT JOIN OSIM_IND_STATS XS ON XS.OBJ = I.OBJ "
                "LEFT JOIN OSIM_SEGMENT G ON G.OBJ = I.OBJ AND G.TYPE = 'INDEX' WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"INDEX_NAME", "O.NAME"}, {"INDEX_TYPE", "'NORMAL'"},
                 {"TABLE_OWNER", "TU.NAME"}, {"TABLE_NAME", "T.NAME"}, {"TABLE_TYPE", "'TABLE'"},
                 {"UNIQUENESS", "I.UNIQUENESS"}, {"TABLESPACE_NAME", "I.TABLESPACE"}, {"INI_TRANS", "2"},
                 // The index's segment keeps its STORAGE clause.
                 {"MAX_TRANS", "255"}, {"INITIAL_EXTENT", "COALESCE(G.INITIAL_EXT, 10240)"},
                 {"NEXT_EXTENT", "COALESCE(G.NEXT_EXT, 10240)"}, {"MIN_EXTENTS", "COALESCE(G.MIN_EXT, 1)"},
                 {"MAX_EXTENTS", "CASE WHEN G.SEG IS NULL THEN 121 ELSE COALESCE(G.MAX_EXT, 2147483645) END"},
                 {"PCT_INCREASE", "COALESCE(G.PCT_INC, 50)"}, {"FREELISTS", "1"},
                 {"FREELIST_GROUPS", "1"}, {"PCT_FREE", "10"}, {"LOGGING", "'YES'"}, {"STATUS", "'VALID'"},
                 {"BLEVEL", "XS.BLEVEL"}, {"LEAF_BLOCKS", "XS.LEAF_BLOCKS"},
                 {"DISTINCT_KEYS", "XS.DISTINCT_KEYS"}, {"AVG_LEAF_BLOCKS_PER_KEY", "XS.AVG_LEAF_BLOCKS_PER_KEY"},
                 {"AVG_DATA_BLOCKS_PER_KEY", "XS.AVG_DATA_BLOCKS_PER_KEY"},
                 {"CLUSTERING_FACTOR", "XS.CLUSTERING_FACTOR"}, {"NUM_ROWS", "XS.NUM_ROWS"},
                 {"SAMPLE_SIZE", "XS.SAMPLE_SIZE"}, {"LAST_ANALYZED", "XS.LAST_ANALYZED"},
                 {"DEGREE", "'1'"}, {"INSTANCES", "'1'"}, {"PARTITIONED", "'NO'"}, {"TEMPORARY", "'N'"},
                 {"GENERATED", "CASE WHEN O.NAME LIKE 'SYS\\_%' ESCAPE '\\' THEN 'Y' ELSE 'N' END"},
                 {"BUFFER_POOL", "'DEFAULT'"}}};
  }
  if (sc != Scope::None && base == "IND_COLUMNS") {
    return Body{"FROM OSIM_IND_COL IC JOIN OSIM_INDEX I ON I.OBJ = IC.OBJ JOIN OSIM_OBJ O ON O.OBJ = I.OBJ" + objJoin +
                "JOIN OSIM_OBJ T ON T.OBJ = I.TABLE_OBJ JOIN OSIM_USER TU ON TU.USERNO = T.OWNER "
                "JOIN OSIM_COL C ON C.OBJ = T.OBJ AND C.COLNO = IC.COLNO WHERE " + scopeWhere(sc, s),
                {{"INDEX_OWNER", "U.NAME"}, {"INDEX_NAME", "O.NAME"}, {"TABLE_OWNER", "TU.NAME"},
                 {"TABLE_NAME", "T.NAME"}, {"COLUMN_NAME", "C.NAME"}, {"COLUMN_POSITION", "IC.POSITION"},
                 {"COLUMN_LENGTH", "C.LENGTH"}, {"DESCEND", "IC.DESCEND"}}};
  }
  if (sc != Scope::None && base == "CONSTRAINTS") {
    return Body{"FROM OSIM_CONS K JOIN OSIM_OBJ O ON O.OBJ = K.OBJ" + objJoin +
                "LEFT JOIN OSIM_CONS RK ON RK.CON = K.R_CON LEFT JOIN OSIM_USER RU ON RU.USERNO = RK.OWNER WHERE " +
                scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"CONSTRAINT_NAME", "K.NAME"}, {"CONSTRAINT_TYPE", "K.TYPE"},
                 {"TABLE_NAME", "O.NAME"}, {"SEARCH_CONDITION", "K.SEARCH"}, {"R_OWNER", "RU.NAME"},
                 {"R_CONSTRAINT_NAME", "RK.NAME"}, {"DELETE_RULE", "K.DELETE_RULE"}, {"STATUS", "K.STATUS"},
                 {"DEFERRABLE", "'NOT DEFERRABLE'"}, {"DEFERRED", "'IMMEDIATE'"},
                 {"VALIDATED", "CASE K.STATUS WHEN 'ENABLED' THEN 'VALIDATED' ELSE 'NOT VALIDATED' END"},
                 {"GENERATED", "K.GENERATED"}, {"LAST_CHANGE", "K.LAST_CHANGE"}}};
  }
  if (sc != Scope::None && base == "CONS_COLUMNS") {
    return Body{"FROM OSIM_CONS_COL KC JOIN OSIM_CONS K ON K.CON = KC.CON JOIN OSIM_OBJ O ON O.OBJ = K.OBJ" + objJoin +
                "JOIN OSIM_COL C ON C.OBJ = K.OBJ AND C.COLNO = KC.COLNO WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"CONSTRAINT_NAME", "K.NAME"}, {"TABLE_NAME", "O.NAME"},
                 {"COLUMN_NAME", "C.NAME"}, {"POSITION", "KC.POSITION"}}};
  }
  if (name == "DBA_TAB_PRIVS" || name == "ALL_TAB_PRIVS" || name == "USER_TAB_PRIVS") {
    std::string where = name == "DBA_TAB_PRIVS" ? "1" : "(G.GRANTEE = " + uid + " OR O.OWNER = " + uid + " OR G.GRANTOR = " + uid + ")";
    return Body{"FROM OSIM_OBJGRANT G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ JOIN OSIM_USER U ON U.USERNO = O.OWNER "
                "JOIN OSIM_USER E ON E.USERNO = G.GRANTEE JOIN OSIM_USER R ON R.USERNO = G.GRANTOR WHERE " + where,
                {{"GRANTEE", "E.NAME"}, {"OWNER", "U.NAME"}, {"TABLE_NAME", "O.NAME"}, {"GRANTOR", "R.NAME"},
                 {"PRIVILEGE", "G.PRIVILEGE"}, {"GRANTABLE", yesNo("G.GRANTABLE")}}};
  }
  if (name == "DBA_PROFILES") {
    // Every resource of every profile: the limits set, DEFAULT otherwise (UNLIMITED for DEFAULT).
    return Body{"FROM (SELECT DISTINCT PROFILE AS P FROM OSIM_PROFILE UNION SELECT 'DEFAULT') PR CROSS JOIN "
                "(SELECT 'COMPOSITE_LIMIT' AS RN, 'KERNEL' AS RT UNION ALL SELECT 'SESSIONS_PER_USER', 'KERNEL' "
                "UNION ALL SELECT 'CPU_PER_SESSION', 'KERNEL' UNION ALL SELECT 'CPU_PER_CALL', 'KERNEL' "
                "UNION ALL SELECT 'LOGICAL_READS_PER_SESSION', 'KERNEL' UNION ALL SELECT 'LOGICAL_READS_PER_CALL', 'KERNEL' "
                "UNION ALL SELECT 'IDLE_TIME', 'KERNEL' UNION ALL SELECT 'CONNECT_TIME', 'KERNEL' "
                "UNION ALL SELECT 'PRIVATE_SGA', 'KERNEL' UNION ALL SELECT 'FAILED_LOGIN_ATTEMPTS', 'PASSWORD' "
                "UNION ALL SELECT 'PASSWORD_LIFE_TIME', 'PASSWORD' UNION ALL SELECT 'PASSWORD_REUSE_TIME', 'PASSWORD' "
                "UNION ALL SELECT 'PASSWORD_REUSE_MAX', 'PASSWORD' UNION ALL SELECT 'PASSWORD_VERIFY_FUNCTION', 'PASSWORD' "
                "UNION ALL SELECT 'PASSWORD_LOCK_TIME', 'PASSWORD' UNION ALL SELECT 'PASSWORD_GRACE_TIME', 'PASSWORD') RS "
                "LEFT JOIN OSIM_PROFILE L ON L.PROFILE = PR.P AND L.RESOURCE_NAME = RS.RN",
                {{"PROFILE", "PR.P"}, {"RESOURCE_NAME", "RS.RN"}, {"RESOURCE_TYPE", "RS.RT"},
                 {"LIMIT", "COALESCE(L.LIMIT_TEXT, CASE WHEN PR.P = 'DEFAULT' THEN 'UNLIMITED' ELSE 'DEFAULT' END)"}}};
  }
  if (sc != Scope::None && base == "SNAPSHOTS") {
    return Body{"FROM OSIM_SNAPSHOT N JOIN OSIM_OBJ O ON O.OBJ = N.OBJ" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"NAME", "O.NAME"}, {"TABLE_NAME", "O.NAME"},
                 {"MASTER_OWNER", "N.MASTER_OWNER"}, {"MASTER", "N.MASTER"}, {"MASTER_LINK", "N.MASTER_LINK"},
                 {"CAN_USE_LOG", "CASE WHEN EXISTS (SELECT 1 FROM OSIM_SNAPLOG L JOIN OSIM_OBJ M ON M.OBJ = L.MASTER_OBJ "
                                 "JOIN OSIM_USER MU ON MU.USERNO = M.OWNER WHERE M.NAME = N.MASTER AND MU.NAME = N.MASTER_OWNER) "
                                 "THEN 'YES' ELSE 'NO' END"},
                 {"UPDATABLE", "'NO'"}, {"REFRESH_METHOD", "'ROWID'"}, {"LAST_REFRESH", "N.LAST_REFRESH"},
                 {"ERROR", "N.ERROR"}, {"TYPE", "N.TYPE"}, {"NEXT", "N.NEXT_TEXT"}, {"START_WITH", "N.START_WITH"},
                 {"REFRESH_GROUP", "CASE WHEN N.NEXT_TEXT IS NOT NULL THEN N.OBJ END"}, {"QUERY", "N.QUERY"}}};
  }
  if (sc != Scope::None && base == "REFRESH") {
    // A snapshot refreshed automatically has an implicit group of its own name.
    return Body{"FROM OSIM_SNAPSHOT N JOIN OSIM_OBJ O ON O.OBJ = N.OBJ" + objJoin + "WHERE N.NEXT_TEXT IS NOT NULL AND " +
                    scopeWhere(sc, s),
                {{"ROWNER", "U.NAME"}, {"RNAME", "O.NAME"}, {"REFGROUP", "N.OBJ"}, {"IMPLICIT_DESTROY", "'Y'"},
                 {"PUSH_DEFERRED_RPC", "'N'"}, {"REFRESH_AFTER_ERRORS", "'N'"}, {"JOB", "N.JOB"},
                 {"NEXT_DATE", "COALESCE((SELECT J.NEXT_DATE FROM OSIM_JOB J WHERE J.JOB = N.JOB), N.START_WITH)"},
                 {"INTERVAL", "N.NEXT_TEXT"},
                 {"BROKEN", "CASE WHEN (SELECT J.BROKEN FROM OSIM_JOB J WHERE J.JOB = N.JOB) = 1 THEN 'Y' ELSE 'N' END"}, {"PURGE_OPTION", "1"}, {"PARALLELISM", "0"},
                 {"HEAP_SIZE", "0"}}};
  }
  if (sc != Scope::None && base == "SNAPSHOT_LOGS") {
    return Body{"FROM OSIM_SNAPLOG L JOIN OSIM_OBJ O ON O.OBJ = L.MASTER_OBJ" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"LOG_OWNER", "U.NAME"}, {"MASTER", "O.NAME"}, {"LOG_TABLE", "L.LOG_TABLE"},
                 {"ROWIDS", "'YES'"}, {"PRIMARY_KEY", "'NO'"}, {"FILTER_COLUMNS", "'NO'"},
                 {"CURRENT_SNAPSHOTS", "(SELECT MAX(N.LAST_REFRESH) FROM OSIM_SNAPSHOT N WHERE N.MASTER = O.NAME AND N.MASTER_OWNER = U.NAME)"}}};
  }
  if (sc != Scope::None && base == "DB_LINKS") {
    // Own and public links; the password stays in the table.
    std::string where = sc == Scope::Dba ? "1" : sc == Scope::User ? "L.OWNER = " + uid
                                                                   : "L.OWNER IN (" + uid + ", 1)";
    return Body{"FROM OSIM_DBLINK L JOIN OSIM_USER U ON U.USERNO = L.OWNER WHERE " + where,
                {{"OWNER", "U.NAME"}, {"DB_LINK", "L.NAME"}, {"USERNAME", "L.USERNAME"},
                 {"HOST", "L.HOST"}, {"CREATED", "L.CREATED"}}};
  }
  if (name == "SYSTEM_PRIVILEGE_MAP") {
    std::string from = "FROM (";
    const auto& privs = systemPrivilegeNames();
    for (size_t i = 0; i < privs.size(); ++i)
      from += (i ? " UNION ALL SELECT " : "SELECT ") + std::to_string(-static_cast<long>(i) - 1) +
              (i ? ", " : " AS N, ") + sqlLiteral(privs[i]) + (i ? "" : " AS NM");
    return Body{from + ") P", {{"PRIVILEGE", "P.N"}, {"NAME", "P.NM"}}};
  }
  if (sc != Scope::None && base == "SYNONYMS") {
    return Body{"FROM OSIM_SYNONYM Y JOIN OSIM_OBJ O ON O.OBJ = Y.OBJ" + objJoin + "WHERE O.TYPE = 5 AND " +
                    scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"SYNONYM_NAME", "O.NAME"},
                 {"TABLE_OWNER", "COALESCE(Y.TARGET_OWNER, U.NAME)"}, {"TABLE_NAME", "Y.TARGET_NAME"},
                 {"DB_LINK", "Y.LINK"}}};
  }
  if (sc != Scope::None && base == "SEQUENCES") {
    return Body{"FROM OSIM_SEQ Q JOIN OSIM_OBJ O ON O.OBJ = Q.OBJ" + objJoin + "WHERE " + scopeWhere(sc, s),
                {{"SEQUENCE_OWNER", "U.NAME"}, {"SEQUENCE_NAME", "O.NAME"}, {"MIN_VALUE", "Q.MIN_VALUE"},
                 {"MAX_VALUE", "Q.MAX_VALUE"}, {"INCREMENT_BY", "Q.INCREMENT_BY"},
                 {"CYCLE_FLAG", "CASE Q.CYCLE_FLAG WHEN 1 THEN 'Y' ELSE 'N' END"},
                 {"ORDER_FLAG", "CASE Q.ORDER_FLAG WHEN 1 THEN 'Y' ELSE 'N' END"},
                 {"CACHE_SIZE", "Q.CACHE_SIZE"}, {"LAST_NUMBER", "Q.LAST_NUMBER"}}};
  }
  if (name == "PROPS$") {
    std::string rows = "SELECT 'DICT.BASE' AS N, '2' AS V, 'dictionary base tables version #' AS C "
                       "UNION ALL SELECT 'NLS_LANGUAGE', 'AMERICAN', 'Language' "
                       "UNION ALL SELECT 'NLS_TERRITORY', 'AMERICA', 'Territory' "
                       "UNION ALL SELECT 'NLS_CURRENCY', '$', 'Local currency' "
                       "UNION ALL SELECT 'NLS_ISO_CURRENCY', 'AMERICA', 'ISO currency' "
                       "UNION ALL SELECT 'NLS_NUMERIC_CHARACTERS', '.,', 'Numeric characters' "
                       "UNION ALL SELECT 'NLS_CHARACTERSET', 'WE8ISO8859P1', 'Character set' "
                       "UNION ALL SELECT 'NLS_CALENDAR', 'GREGORIAN', 'Calendar system' "
                       "UNION ALL SELECT 'NLS_DATE_FORMAT', 'DD-MON-YY', 'Date format' "
                       "UNION ALL SELECT 'NLS_DATE_LANGUAGE', 'AMERICAN', 'Date language' "
                       "UNION ALL SELECT 'NLS_SORT', 'BINARY', 'Linguistic definition' "
                       "UNION ALL SELECT 'GLOBAL_DB_NAME', (SELECT VALUE FROM OSIM_META WHERE KEY = 'db_name') || '.WORLD', 'Global database name' "
                       "UNION ALL SELECT 'EXPORT_VIEWS_VERSION', '" + std::string(s.oracle7 ? "7" : "8") + "', 'Export views revision #'";
    if (!s.oracle7)
      rows += " UNION ALL SELECT 'NLS_NCHAR_CHARACTERSET', 'WE8ISO8859P1', 'NCHAR Character set' "
              "UNION ALL SELECT 'NLS_RDBMS_VERSION', '8.0.5.0.0', 'RDBMS version for NLS parameters'";
    return Body{"FROM (" + rows + ") P", {{"NAME", "P.N"}, {"VALUE$", "P.V"}, {"COMMENT$", "P.C"}}};
  }
  if (sc != Scope::None && base == "TAB_COMMENTS") {
    return Body{"FROM OSIM_OBJ O" + objJoin + "LEFT JOIN OSIM_COMMENT K ON K.OBJ = O.OBJ AND K.COLUMN_NAME IS NULL "
                "WHERE O.TYPE IN (2, 4) AND " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"TABLE_NAME", "O.NAME"},
                 {"TABLE_TYPE", "CASE O.TYPE WHEN 2 THEN 'TABLE' ELSE 'VIEW' END"}, {"COMMENTS", "K.TEXT"}}};
  }
  if (sc != Scope::None && base == "COL_COMMENTS") {
    return Body{"FROM OSIM_COL C JOIN OSIM_OBJ O ON O.OBJ = C.OBJ" + objJoin +
                "LEFT JOIN OSIM_COMMENT K ON K.OBJ = O.OBJ AND K.COLUMN_NAME = C.NAME "
                "WHERE O.TYPE IN (2, 4) AND " + scopeWhere(sc, s),
                {{"OWNER", "U.NAME"}, {"TABLE_NAME", "O.NAME"}, {"COLUMN_NAME", "C.NAME"}, {"COMMENTS", "K.TEXT"}}};
  }
  if (name == "OBJ$") {
    return Body{"FROM OSIM_OBJ O",
                {{"OBJ#", "O.OBJ"}, {"DATAOBJ#", "CASE WHEN O.TYPE IN (1, 2, 3) THEN O.OBJ END"},
                 {"OWNER#", "O.OWNER"}, {"NAME", "O.NAME"}, {"NAMESPACE", "1"},
                 {"SUBNAME", "O.SUBNAME"}, {"TYPE#", "O.TYPE"}, {"CTIME", "O.CTIME"},
                 {"MTIME", "O.MTIME"}, {"STIME", "O.STIME"}, {"STATUS", "O.STATUS"},
                 {"REMOTEOWNER", "NULL"}, {"LINKNAME", "NULL"}, {"FLAGS", "0"}}};
  }
  if (name == "USER$") {
    return Body{"FROM OSIM_USER",
                {{"USER#", "USERNO"}, {"NAME", "NAME"}, {"TYPE#", "TYPE"},
                 {"PASSWORD", "substr(PASSWORD, 1, 16)"}, {"CTIME", "CREATED"}}};
  }
  return std::nullopt;
}

// Columns of internal views the list does not carry.
std::vector<std::pair<std::string, std::string>> extraColumns(const std::string& name) {
  if (name == "OBJ$")
    return {{"OBJ#", "NUMBER"}, {"DATAOBJ#", "NUMBER"}, {"OWNER#", "NUMBER"}, {"NAME", "VARCHAR2(30)"},
            {"NAMESPACE", "NUMBER"}, {"SUBNAME", "VARCHAR2(30)"}, {"TYPE#", "NUMBER"},
            {"CTIME", "DATE"}, {"MTIME", "DATE"}, {"STIME", "DATE"}, {"STATUS", "NUMBER"},
            {"REMOTEOWNER", "VARCHAR2(30)"}, {"LINKNAME", "VARCHAR2(128)"}, {"FLAGS", "NUMBER"}};
  if (name == "USER$")
    return {{"USER#", "NUMBER"}, {"NAME", "VARCHAR2(30)"}, {"TYPE#", "NUMBER"},
            {"PASSWORD", "VARCHAR2(30)"}, {"CTIME", "DATE"}};
  if (name == "DUAL") return {{"DUMMY", "VARCHAR2(1)"}};
  if (name == "SYSTEM_PRIVILEGE_MAP") return {{"PRIVILEGE", "NUMBER"}, {"NAME", "VARCHAR2(40)"}};
  if (name == "ALL_SYNONYMS" || name == "DBA_SYNONYMS" || name == "USER_SYNONYMS") {
    std::vector<std::pair<std::string, std::string>> cols = {
        {"OWNER", "VARCHAR2(30)"}, {"SYNONYM_NAME", "VARCHAR2(30)"}, {"TABLE_OWNER", "VARCHAR2(30)"},
        {"TABLE_NAME", "VARCHAR2(30)"}, {"DB_LINK", "VARCHAR2(128)"}};
    if (name == "USER_SYNONYMS") cols.erase(cols.begin());
    return cols;
  }
  return storageExtraColumns(name);
}

}  // namespace

std::string objectTypeCase(const std::string& expr) {
  std::string out = "CASE " + expr;
  for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14})
    out += " WHEN " + std::to_string(t) + " THEN '" + objTypeName(t) + "'";
  return out + " ELSE 'UNDEFINED' END";
}

sql::CatalogColumn columnOfType(const std::string& name, const std::string& type) {
  sql::CatalogColumn c;
  c.name = name;
  c.sqlName = sql::quoteSqliteName(name);
  std::string base = type;
  int n1 = 0, n2 = 0;
  bool hasN = false, hasScale = false;
  auto p = type.find('(');
  if (p != std::string::npos) {
    base = type.substr(0, p);
    hasN = true;
    n1 = std::atoi(type.c_str() + p + 1);
    auto comma = type.find(',', p);
    if (comma != std::string::npos) { hasScale = true; n2 = std::atoi(type.c_str() + comma + 1); }
  }
  if (base == "NUMBER" || base == "INTEGER") {
    c.type = OraType::Number;
    c.size = 22;
    if (hasN) { c.precision = n1; c.scale = hasScale ? n2 : 0; } else { c.precision = 0; c.scale = -127; }
    if (base == "INTEGER") { c.precision = 38; c.scale = 0; }
  } else if (base == "FLOAT") {
    c.type = OraType::Number; c.size = 22; c.precision = hasN ? n1 : 126; c.scale = -127; c.isFloat = true;
  } else if (base == "DATE") {
    c.type = OraType::Date; c.size = 7;
  } else if (base == "LONG") {
    c.type = OraType::Long; c.size = 0;
  } else if (base == "LONG RAW") {
    c.type = OraType::LongRaw; c.size = 0;
  } else if (base == "RAW") {
    c.type = OraType::Raw; c.size = n1;
  } else if (base == "CHAR" || base == "NCHAR") {
    c.type = OraType::Char; c.size = hasN ? n1 : 1; c.nchar = base == "NCHAR";
  } else if (base == "NVARCHAR2") {
    c.type = OraType::Varchar2; c.size = n1; c.nchar = true;
  } else if (base == "CLOB" || base == "NCLOB") {
    c.type = OraType::Clob; c.size = 4000; c.nchar = base == "NCLOB";
  } else if (base == "BLOB") {
    c.type = OraType::Blob; c.size = 4000;
  } else if (base == "BFILE") {
    c.type = OraType::Bfile; c.size = 530;
  } else if (base == "ROWID") {
    c.type = OraType::Rowid; c.size = 18;
  } else if (base == "MLSLABEL") {
    c.type = OraType::Varchar2; c.size = 255;
  } else {
    c.type = OraType::Varchar2; c.size = hasN ? n1 : 2000;
  }
  return c;
}

namespace {

// A VALUES list of text pairs, for views of a few fixed rows.
std::string pairRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string v;
  for (auto& [a, b] : rows) v += std::string(v.empty() ? "" : ", ") + "(" + sqlLiteral(a) + ", " + sqlLiteral(b) + ")";
  return "(VALUES " + v + ")";
}

// The NLS settings: the session's (SESSION true) or the instance's.
std::vector<std::pair<std::string, std::string>> nlsSettings(SessionHost& s, bool session) {
  const std::string language = session ? s.ctx.language.substr(0, s.ctx.language.find('_')) : "AMERICAN";
  return {{"NLS_LANGUAGE", language}, {"NLS_TERRITORY", "AMERICA"}, {"NLS_CURRENCY", "$"},
          {"NLS_ISO_CURRENCY", "AMERICA"}, {"NLS_NUMERIC_CHARACTERS", session ? s.ctx.numericChars : ".,"},
          {"NLS_CALENDAR", "GREGORIAN"}, {"NLS_DATE_FORMAT", session ? s.ctx.dateFormat : "DD-MON-YY"},
          {"NLS_DATE_LANGUAGE", session ? s.ctx.dateLanguage : "AMERICAN"},
          {"NLS_SORT", "BINARY"}};
}

std::optional<Body> scriptViewBody(const std::string& name, SessionHost& s) {
  const std::string uid = std::to_string(s.userNo);
  if (name == "SESSION_PRIVS") {
    std::vector<std::pair<std::string, std::string>> rows;
    for (auto& p : s.sysPrivs) rows.push_back({p, ""});
    if (rows.empty()) return Body{"WHERE 0", {}};
    return Body{"FROM " + pairRows(rows) + " P", {{"PRIVILEGE", "P.column1"}}};
  }
  if (name == "SESSION_ROLES")
    return Body{"FROM OSIM_USER R WHERE R.TYPE = 0 AND R.NAME <> 'PUBLIC' AND R.USERNO IN " + list(s.roles, -1),
                {{"ROLE", "R.NAME"}}};
  if (name == "NLS_SESSION_PARAMETERS" || name == "NLS_INSTANCE_PARAMETERS" || name == "NLS_DATABASE_PARAMETERS" ||
      name == "V$NLS_PARAMETERS") {
    auto rows = nlsSettings(s, name == "NLS_SESSION_PARAMETERS" || name == "V$NLS_PARAMETERS");
    if (name == "NLS_DATABASE_PARAMETERS" || name == "V$NLS_PARAMETERS") {
      rows.push_back({"NLS_CHARACTERSET", "WE8ISO8859P1"});
      if (!s.oracle7) rows.push_back({"NLS_NCHAR_CHARACTERSET", "WE8ISO8859P1"});
    }
    if (name == "NLS_DATABASE_PARAMETERS") rows.push_back({"NLS_RDBMS_VERSION", s.oracle7 ? "7.3.4.0.0" : "8.0.5.0.0"});
    return Body{"FROM " + pairRows(rows) + " P", {{"PARAMETER", "P.column1"}, {"VALUE", "P.column2"}}};
  }
  if (name == "TAB")
    return Body{"FROM OSIM_OBJ O WHERE O.OWNER = " + uid + " AND O.TYPE IN (2, 3, 4, 5) AND O.FIXED = 0",
                {{"TNAME", "O.NAME"},
                 {"TABTYPE", "CASE O.TYPE WHEN 2 THEN 'TABLE' WHEN 3 THEN 'CLUSTER' WHEN 4 THEN 'VIEW' ELSE 'SYNONYM' END"}}};
  if (name == "CAT")
    return Body{"FROM OSIM_OBJ O WHERE O.OWNER = " + uid + " AND O.TYPE IN (2, 4, 5, 6) AND O.FIXED = 0",
                {{"TABLE_NAME", "O.NAME"},
                 {"TABLE_TYPE", "CASE O.TYPE WHEN 2 THEN 'TABLE' WHEN 4 THEN 'VIEW' WHEN 5 THEN 'SYNONYM' ELSE 'SEQUENCE' END"}}};
  if (name == "DICTIONARY" || name == "DICT") {
    // The views this user can read: DBA_ and V$ views need the rights to read the dictionary.
    std::vector<std::pair<std::string, std::string>> rows;
    for (auto& v : dictionaryViewNames()) {
      if (v.find('$') != std::string::npos && v.rfind("V$", 0) != 0) continue;  // OBJ$, X$...
      if ((v.rfind("DBA_", 0) == 0 || v.rfind("V$", 0) == 0) && !s.canReadDba()) continue;
      rows.push_back({v, v == "DICTIONARY" || v == "DICT" ? "Description of data dictionary tables and views" : ""});
    }
    return Body{"FROM " + pairRows(rows) + " D", {{"TABLE_NAME", "D.column1"}, {"COMMENTS", "NULLIF(D.column2, '')"}}};
  }
  if (name == "DBA_COL_PRIVS" || name == "ALL_COL_PRIVS" || name == "USER_COL_PRIVS") {
    // ALL_: what the user granted, received or owns, or PUBLIC received; USER_: the same without
    // what only PUBLIC has.
    std::string where = "1";
    const std::string mine = "(G.GRANTOR = " + uid + " OR G.GRANTEE = " + uid + " OR O.OWNER = " + uid;
    if (name == "USER_COL_PRIVS") where = mine + ")";
    if (name == "ALL_COL_PRIVS") where = mine + " OR G.GRANTEE IN " + list(s.roles, 1) + ")";
    return Body{"FROM OSIM_COLGRANT G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ JOIN OSIM_USER OU ON OU.USERNO = O.OWNER "
                "JOIN OSIM_USER GE ON GE.USERNO = G.GRANTEE JOIN OSIM_USER GR ON GR.USERNO = G.GRANTOR WHERE " + where,
                {{"GRANTEE", "GE.NAME"}, {"OWNER", "OU.NAME"}, {"TABLE_SCHEMA", "OU.NAME"}, {"TABLE_NAME", "O.NAME"},
                 {"COLUMN_NAME", "G.COL"}, {"GRANTOR", "GR.NAME"}, {"PRIVILEGE", "G.PRIVILEGE"},
                 {"GRANTABLE", "CASE WHEN G.GRANTABLE = 1 THEN 'YES' ELSE 'NO' END"}}};
  }
  if (name == "USER_TAB_PRIVS_RECD")
    return Body{"FROM OSIM_OBJGRANT G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ JOIN OSIM_USER OU ON OU.USERNO = O.OWNER "
                "JOIN OSIM_USER GR ON GR.USERNO = G.GRANTOR WHERE G.GRANTEE = " + uid,
                {{"OWNER", "OU.NAME"}, {"TABLE_NAME", "O.NAME"}, {"GRANTOR", "GR.NAME"}, {"PRIVILEGE", "G.PRIVILEGE"},
                 {"GRANTABLE", "CASE WHEN G.GRANTABLE = 1 THEN 'YES' ELSE 'NO' END"}}};
  if (name == "V$SYSTEM_EVENT" || name == "V$SESSION_EVENT") {
    // Waits as the work counted in the statistics implies them (times in hundredths of a second).
    const bool perSession = name == "V$SESSION_EVENT";
    auto stat = [&](int no) {
      return perSession ? "COALESCE((SELECT VALUE FROM OSIM_SESSTAT X WHERE X.SID = S.SID AND X.STATNO = " +
                              std::to_string(no) + "), 0)"
                        : "(COALESCE((SELECT VALUE FROM OSIM_SYSSTAT X WHERE X.STATNO = " + std::to_string(no) +
                              "), 0) + COALESCE((SELECT SUM(V.VALUE) FROM OSIM_SESSTAT V WHERE V.STATNO = " +
                              std::to_string(no) + "), 0))";
    };
    // Each call the client makes (counted as user calls, or at least as an execution) is a round trip.
    const std::string calls = "max(" + stat(6) + ", " + stat(128) + ")";
    const std::string commits = stat(4), reads = stat(39), enq = stat(23);
    const std::string up = "CAST((osim_now() - (SELECT VALUE FROM OSIM_META WHERE KEY = 'startup')) * 86400 AS INTEGER)";
    std::vector<std::array<std::string, 4>> events = {
        {"SQL*Net message from client", calls, "0", calls + " * 120"},
        {"SQL*Net message to client", calls, "0", "0"},
        {"db file sequential read", reads + " * 4 / 5", "0", reads + " * 4 / 5"},
        {"db file scattered read", reads + " / 40", "0", reads + " / 20"},
        {"log file sync", commits, "0", perSession ? commits : stat(81)},
        {"enqueue", enq, "0", enq + " * 300"},
    };
    if (!perSession) {
      events.push_back({"pmon timer", up + " / 3", up + " / 3", up + " * 100"});
      events.push_back({"smon timer", up + " / 300 + 1", up + " / 300 + 1", up + " * 100"});
      events.push_back({"rdbms ipc message", up + " * 2", up, up + " * 300"});
      events.push_back({"log file parallel write", stat(87), "0", stat(87) + " / 2"});
      events.push_back({"latch free", calls + " / 200", calls + " / 400", calls + " / 200"});
    }
    std::string rows;
    for (auto& e : events)
      rows += std::string(rows.empty() ? "" : " UNION ALL ") + "SELECT " + (perSession ? "S.SID" : "0") + " AS SID, " +
              sqlLiteral(e[0]) + " AS EV, " + e[1] + " AS W, " + e[2] + " AS T, " + e[3] + " AS TM" +
              (perSession ? " FROM OSIM_SESSION S" : "");
    return Body{"FROM (" + rows + ") E WHERE E.W > 0",
                {{"SID", "E.SID"}, {"EVENT", "E.EV"}, {"TOTAL_WAITS", "E.W"}, {"TOTAL_TIMEOUTS", "E.T"},
                 {"TIME_WAITED", "E.TM"}, {"AVERAGE_WAIT", "ROUND(CAST(E.TM AS REAL) / E.W, 2)"},
                 {"MAX_WAIT", "CASE WHEN E.TM > 0 THEN E.TM / E.W + 1 ELSE 0 END"}}};
  }
  if (name == "V$WAITSTAT") {
    std::vector<std::pair<std::string, std::string>> classes;
    for (const char* c : {"data block", "sort block", "save undo block", "segment header", "save undo header",
                          "free list", "system undo header", "system undo block", "undo header", "undo block"})
      classes.push_back({c, ""});
    // Buffer busy waits land on data blocks and, less often, on undo headers.
    const std::string enq = "COALESCE((SELECT VALUE FROM OSIM_SYSSTAT X WHERE X.STATNO = 23), 0)";
    return Body{"FROM " + pairRows(classes) + " C",
                {{"CLASS", "C.column1"},
                 {"COUNT", "CASE C.column1 WHEN 'data block' THEN " + enq + " WHEN 'undo header' THEN " + enq +
                               " / 4 ELSE 0 END"},
                 {"TIME", "CASE C.column1 WHEN 'data block' THEN " + enq + " * 2 WHEN 'undo header' THEN " + enq +
                              " / 2 ELSE 0 END"}}};
  }
  if (name == "PUBLIC_DEPENDENCY")
    return Body{"FROM OSIM_DEPENDENCY D JOIN OSIM_USER U ON U.NAME = D.REF_OWNER "
                "JOIN OSIM_OBJ R ON R.OWNER = U.USERNO AND R.NAME = D.REF_NAME AND R.TYPE NOT IN (11, 12, 14)",
                {{"OBJECT_ID", "D.OBJ"}, {"REFERENCED_OBJECT_ID", "R.OBJ"}}};
  if (name == "USER_FREE_SPACE") {
    auto b = storageViewBody("DBA_FREE_SPACE", s);
    if (!b) return std::nullopt;
    return Body{b->from, b->cols};
  }
  if (name == "V$SESSION_WAIT") {
    // A user session waits for its client between calls, for a lock inside one; one that runs
    // has just been sending to its client.
    return Body{"FROM OSIM_SESSION S LEFT JOIN OSIM_TX H ON H.XID = S.WAIT_TX",
                {{"SID", "S.SID"}, {"SEQ#", "(S.SID * 131 + CAST(COALESCE(S.LAST_CALL, S.LOGON_TIME) * 86400 AS INTEGER)) % 65536"},
                 {"EVENT", "CASE WHEN S.WAIT_TX IS NOT NULL THEN 'enqueue' WHEN S.SID = " + std::to_string(s.sid) +
                               " THEN 'SQL*Net message to client' ELSE 'SQL*Net message from client' END"},
                 {"P1TEXT", "CASE WHEN S.WAIT_TX IS NOT NULL THEN 'name|mode' ELSE 'driver id' END"},
                 {"P1", "CASE WHEN S.WAIT_TX IS NOT NULL THEN 1415053318 ELSE 1413697536 END"},
                 {"P2TEXT", "CASE WHEN S.WAIT_TX IS NOT NULL THEN 'id1' ELSE '#bytes' END"},
                 {"P2", "CASE WHEN S.WAIT_TX IS NOT NULL THEN H.USN * 65536 + H.SLOT ELSE 1 END"},
                 {"P3TEXT", "CASE WHEN S.WAIT_TX IS NOT NULL THEN 'id2' END"},
                 {"P3", "CASE WHEN S.WAIT_TX IS NOT NULL THEN H.SQN ELSE 0 END"},
                 {"WAIT_TIME", "CASE WHEN S.SID = " + std::to_string(s.sid) + " AND S.WAIT_TX IS NULL THEN -1 ELSE 0 END"},
                 {"SECONDS_IN_WAIT", "CAST((osim_now() - COALESCE(S.LAST_CALL, S.LOGON_TIME)) * 86400 AS INTEGER)"},
                 {"STATE", "CASE WHEN S.SID = " + std::to_string(s.sid) + " AND S.WAIT_TX IS NULL THEN 'WAITED SHORT TIME' "
                           "ELSE 'WAITING' END"}}};
  }
  if (name == "V$BGPROCESS")
    return Body{"FROM " + pairRows({{"PMON", "process cleanup"}, {"DBW0", "db writer process 0"}, {"LGWR", "Redo etc."},
                                    {"CKPT", "checkpoint"}, {"SMON", "System Monitor Process"}, {"RECO", "distributed recovery"},
                                    {"SNP0", "Job Queue Processes"}}) + " B",
                {{"NAME", "B.column1"}, {"DESCRIPTION", "B.column2"}, {"ERROR", "0"}}};
  if (name == "V$CONTROLFILE")
    return Body{"FROM (WITH RECURSIVE f(rest, name) AS (SELECT (SELECT VALUE FROM OSIM_PARAMETER WHERE NAME = "
                "'control_files') || ',', NULL UNION ALL SELECT substr(rest, instr(rest, ',') + 1), "
                "trim(substr(rest, 1, instr(rest, ',') - 1)) FROM f WHERE rest <> '') SELECT name FROM f WHERE name <> '') C",
                {{"NAME", "C.name"}}};
  if (name == "V$TABLESPACE") {
    if (s.oracle7) return std::nullopt;
    return Body{"FROM OSIM_TABLESPACE T", {{"TS#", "T.TSNO"}, {"NAME", "T.NAME"}}};
  }
  if (name == "V$DBFILE") return Body{"FROM OSIM_DATAFILE F", {{"FILE#", "F.FILE_ID"}, {"NAME", "F.NAME"}}};
  if (name == "V$THREAD")
    return Body{"FROM OSIM_META M WHERE M.KEY = 'startup'",
                {{"THREAD#", "1"}, {"STATUS", "'OPEN'"}, {"ENABLED", "'PUBLIC'"}, {"GROUPS", "(SELECT COUNT(*) FROM OSIM_LOG)"},
                 {"INSTANCE", "(SELECT VALUE FROM OSIM_META WHERE KEY = 'db_name')"}, {"OPEN_TIME", "M.VALUE"},
                 {"CURRENT_GROUP#", "(SELECT GRP FROM OSIM_LOG WHERE STATUS = 'CURRENT')"},
                 {"SEQUENCE#", "(SELECT SEQ FROM OSIM_LOG WHERE STATUS = 'CURRENT')"},
                 {"CHECKPOINT_CHANGE#", checkpointScnSql()},
                 {"CHECKPOINT_TIME", "(SELECT MIN(FIRST_TIME) FROM OSIM_LOG WHERE STATUS IN ('CURRENT', 'ACTIVE'))"}, {"ENABLE_CHANGE#", "1"},
                 {"ENABLE_TIME", "(SELECT VALUE FROM OSIM_META WHERE KEY = 'created')"}, {"DISABLE_CHANGE#", "0"}}};
  return std::nullopt;
}

}  // namespace

// ALL_ views without a DBA_ twin on 7.3 and 8.0 (that came with later releases).
bool noDbaTwin(const std::string& name) { return name == "DBA_ARGUMENTS"; }

std::vector<sql::CatalogColumn> dictionaryColumns(const std::string& name, bool oracle7) {
  std::vector<sql::CatalogColumn> out;
  if (noDbaTwin(name)) return out;
  auto extra = extraColumns(name);
  if (!extra.empty()) {
    for (auto& e : extra) out.push_back(columnOfType(e.first, e.second));
    return out;
  }
  std::string base;
  Scope sc = scopeOf(name, base);
  auto entries = entriesOf(name);
  bool dropOwner = false;
  if (entries.empty()) entries = entriesOf("SYS." + name);
  if (entries.empty() && sc == Scope::Dba) entries = entriesOf("ALL_" + base);
  if (entries.empty() && sc == Scope::All) entries = entriesOf("DBA_" + base);
  if (entries.empty() && sc == Scope::User) {
    entries = entriesOf("ALL_" + base);
    if (entries.empty()) entries = entriesOf("DBA_" + base);
    dropOwner = base != "TAB_PRIVS";
  }
  for (const DictEntry* e : entries) {
    if (!inVersion(e->note, oracle7)) continue;
    if (dropOwner && std::strcmp(e->column, "OWNER") == 0) continue;
    auto c = columnOfType(e->column, e->type);
    c.nullable = e->nullable;
    const std::string note = e->note;
    auto seven = note.find("7: VARCHAR2(");
    if (oracle7 && seven != std::string::npos) {
      auto close = note.find(')', seven);
      c = columnOfType(e->column, note.substr(seven + 3, close - seven - 2));
      c.nullable = e->nullable;
    }
    if (note.rfind("7/8.0: width ", 0) == 0) {
      int w = std::atoi(note.c_str() + 13);
      if (w > 0) c.size = w;
    }
    if (oracle7 && std::string(e->note).find("7: width ") != std::string::npos) {
      auto w = std::atoi(e->note + std::string(e->note).find("7: width ") + 9);
      if (w > 0) c.size = w;
    }
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> dictionaryViewNames() {
  std::vector<std::string> names = {"DBA_OBJECTS", "ALL_OBJECTS", "USER_OBJECTS", "DBA_USERS", "ALL_USERS", "USER_USERS",
          "DBA_TABLES", "ALL_TABLES", "USER_TABLES", "DBA_TAB_COLUMNS", "ALL_TAB_COLUMNS",
          "USER_TAB_COLUMNS", "DBA_VIEWS", "ALL_VIEWS", "USER_VIEWS", "DBA_SOURCE", "ALL_SOURCE",
          "USER_SOURCE", "USER_ROLE_PRIVS", "USER_SYS_PRIVS", "DBA_ROLE_PRIVS", "DBA_SYS_PRIVS",
          "DBA_ROLES", "DUAL", "V$VERSION", "V$INSTANCE", "V$DATABASE", "V$SESSION", "V$PROCESS",
          "V$STATNAME", "V$SESSTAT", "V$MYSTAT", "V$SYSSTAT", "V$SQLAREA", "V$SQLTEXT",
          "V$OPEN_CURSOR", "V$ACCESS", "V$LICENSE", "V$LOCK", "V$LOCKED_OBJECT",
          "V$TRANSACTION", "V$PARAMETER", "OBJ$", "USER$", "DBA_ERRORS", "ALL_ERRORS",
          "USER_ERRORS", "DBA_DEPENDENCIES", "ALL_DEPENDENCIES", "USER_DEPENDENCIES", "DBA_TAB_PRIVS",
          "ALL_TAB_PRIVS", "USER_TAB_PRIVS", "DBA_PROFILES", "DBA_SEQUENCES", "ALL_SEQUENCES", "USER_SEQUENCES",
          "DBA_TABLESPACES", "USER_TABLESPACES", "V$ROLLNAME", "V$ROLLSTAT", "DBA_ROLLBACK_SEGS", "PROPS$",
          "DBA_TAB_COMMENTS", "ALL_TAB_COMMENTS", "USER_TAB_COMMENTS", "DBA_COL_COMMENTS", "ALL_COL_COMMENTS",
          "USER_COL_COMMENTS", "DBA_CONSTRAINTS", "ALL_CONSTRAINTS", "USER_CONSTRAINTS", "DBA_CONS_COLUMNS",
          "ALL_CONS_COLUMNS", "USER_CONS_COLUMNS", "DBA_INDEXES", "ALL_INDEXES", "USER_INDEXES",
          "DBA_IND_COLUMNS", "ALL_IND_COLUMNS", "USER_IND_COLUMNS", "DBA_SYNONYMS", "ALL_SYNONYMS",
          "USER_SYNONYMS", "SYSTEM_PRIVILEGE_MAP"};
  // Storage views come from the storage model, once.
  for (auto& v : storageViewNames())
    if (std::find(names.begin(), names.end(), v) == names.end()) names.push_back(v);
  // Every other view of the list answers too (without rows until its content exists).
  std::set<std::string> have(names.begin(), names.end());
  for (const auto& e : kDict) {
    std::string v = e.view;
    if (v == "PLAN_TABLE") continue;
    if (v.rfind("SYS.", 0) == 0) v = v.substr(4);
    if (have.insert(v).second) names.push_back(v);
    if (v.rfind("ALL_", 0) == 0)
      for (const char* prefix : {"DBA_", "USER_"})
        if (!noDbaTwin(prefix + v.substr(4)) && have.insert(prefix + v.substr(4)).second)
          names.push_back(prefix + v.substr(4));
  }
  // Directories have DBA_ and ALL_ views only.
  if (have.insert("ALL_DIRECTORIES").second) names.push_back("ALL_DIRECTORIES");
  return names;
}

std::optional<sql::RowSource> dictionaryView(const std::string& name, SessionHost& s) {
  auto body = bodyOf(name, s);
  if (!body) {
    if (dictionaryColumns(name, s.oracle7).empty()) return std::nullopt;
    body = Body{"WHERE 0", {}};
  }
  auto cols = dictionaryColumns(name, s.oracle7);
  if (cols.empty() && !body->cols.empty()) return std::nullopt;  // a view of the other version
  if (name == "USER_USERS") {
    cols.clear();
    for (const char* c : {"USERNAME", "USER_ID", "ACCOUNT_STATUS", "LOCK_DATE", "EXPIRY_DATE",
                          "DEFAULT_TABLESPACE", "TEMPORARY_TABLESPACE", "CREATED"}) {
      for (auto& d : dictionaryColumns("DBA_USERS", s.oracle7))
        if (d.name == c) cols.push_back(d);
    }
  }
  std::map<std::string, std::string> exprs(body->cols.begin(), body->cols.end());
  std::string sqlText = "(SELECT ";
  bool first = true;
  for (auto& c : cols) {
    auto it = exprs.find(c.name);
    std::string e = it == exprs.end() ? "NULL" : it->second;
    if (c.type == OraType::Raw && it == exprs.end()) e = "NULL";
    if (!first) sqlText += ", ";
    first = false;
    sqlText += e + " AS " + c.sqlName;
  }
  sqlText += " " + body->from + ")";
  sql::RowSource rs;
  rs.owner = "SYS";
  rs.name = name;
  rs.objectType = "VIEW";
  rs.sql = sqlText;
  rs.columns = std::move(cols);
  rs.updatable = false;
  return rs;
}

}  // namespace osim
