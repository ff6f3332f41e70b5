// The built-in packages the windows call: DBMS_OUTPUT, DBMS_TRANSACTION, DBMS_SYSTEM, DBMS_LOCK,
// DBMS_APPLICATION_INFO, and RAISE_APPLICATION_ERROR.
#include "catalog/Dictionary.h"
#include "host/SessionHost.h"
#include "plsql/DbmsJob.h"
#include "plsql/DbmsSql.h"
#include "plsql/Interpreter.h"
#include "sql/Functions.h"
#include "sql/Lexer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <thread>

namespace osim {

namespace {

// Parts without a leading SYS: ["DBMS_OUTPUT","PUT_LINE"].
std::vector<std::string> unqualified(const std::vector<std::string>& parts) {
  if (parts.size() == 3 && parts[0] == "SYS") return {parts[1], parts[2]};
  return parts;
}

double number(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer: return static_cast<double>(v.i);
    case Value::Kind::Real: return v.d;
    case Value::Kind::Text: {
      char* end = nullptr;
      double d = std::strtod(v.s.c_str(), &end);
      if (end == v.s.c_str()) oraFail(6502);
      return d;
    }
    case Value::Kind::Null: return 0;
    default: oraFail(6502);
  }
}

std::string textOf(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return {};
    case Value::Kind::Integer: return std::to_string(v.i);
    case Value::Kind::Real: {
      if (!v.s.empty()) return v.s;
      return sql::numberText(v.d);
    }
      break;
    case Value::Kind::Date: return sql::formatDate(v.date, "DD-MON-YY");
    default: return v.s;
  }
}

bool truthy(const Value& v) {
  if (v.isNull()) return false;
  if (v.kind == Value::Kind::Text) return v.s == "TRUE" || v.s == "1";
  return number(v) != 0;
}

[[noreturn]] void notDeclared(const std::string& what, int offset, const std::string& text) {
  int line = 1, col = 1;
  sql::lineColumn(text, offset, line, col);
  std::string pos = "line " + std::to_string(line) + ", column " + std::to_string(col) + ":\n";
  throw OraError(6550, "ORA-06550: " + pos + "PLS-00201: identifier '" + what +
                           "' must be declared\nORA-06550: " + pos + "PL/SQL: Statement ignored",
                 offset);
}

bool mayExecuteSysPackage(SessionHost& s, const std::string& name) {
  if (s.userNo == 0 || s.hasPriv("EXECUTE ANY PROCEDURE")) return true;
  std::string grantees = "(" + std::to_string(s.userNo);
  for (auto r : s.roles) grantees += ", " + std::to_string(r);
  grantees += ")";
  return queryInt(s.conn, "SELECT COUNT(*) FROM OSIM_OBJGRANT G JOIN OSIM_OBJ O ON O.OBJ = G.OBJ "
                          "WHERE O.OWNER = 0 AND O.NAME = " + sqlLiteral(name) +
                          " AND O.TYPE = 9 AND G.PRIVILEGE = 'EXECUTE' AND G.GRANTEE IN " + grantees) > 0;
}

void flushOutputLine(SessionHost& s) {
  s.outputLines.push_back(s.outputPartial);
  s.outputPartial.clear();
}

// DBMS_OUTPUT's own errors come as ORA-20000 with their ORU- text.
[[noreturn]] void outputError(const std::string& text) { throw OraError(20000, "ORA-20000: " + text); }

// Adds TEXT to the line being built, within the buffer and the line length.
void putOutput(SessionHost& s, const std::string& text) {
  if (s.outputPartial.size() + text.size() > 255) outputError("ORU-10028: line length overflow, limit of 255 bytes per line");
  if (s.outputBytes + text.size() > s.outputLimit)
    outputError("ORU-10027: buffer overflow, limit of " + std::to_string(s.outputLimit) + " bytes");
  s.outputPartial += text;
  s.outputBytes += text.size();
}

}  // namespace

namespace {

// An extended ROWID's parts: object (6 characters), file (3), block (6), row (3), base 64.
const char kRowidDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int64_t rowidPart(const std::string& rowid, size_t from, size_t n) {
  int64_t v = 0;
  for (size_t i = from; i < from + n; ++i) {
    const char* at = std::strchr(kRowidDigits, rowid[i]);
    if (!at || !*at) oraFail(1410);
    v = v * 64 + (at - kRowidDigits);
  }
  return v;
}

std::string rowidDigits(int64_t v, size_t n) {
  std::string out(n, 'A');
  for (size_t i = n; i-- > 0; v /= 64) out[i] = kRowidDigits[v % 64];
  return out;
}

Value dbmsRowid(const std::string& name, const std::vector<Value>& args) {
  auto num = [&](size_t i) { return i < args.size() && !args[i].isNull() ? static_cast<int64_t>(number(args[i])) : 0; };
  if (name == "ROWID_CREATE")
    return Value::text(rowidDigits(num(1), 6) + rowidDigits(num(2), 3) + rowidDigits(num(3), 6) + rowidDigits(num(4), 3));
  if (args.empty() || args[0].isNull()) return Value();
  const std::string rowid = textOf(args[0]);
  if (rowid.size() != 18) oraFail(1410);
  if (name == "ROWID_TYPE") return Value::integer(1);
  if (name == "ROWID_OBJECT") return Value::integer(rowidPart(rowid, 0, 6));
  if (name == "ROWID_RELATIVE_FNO" || name == "ROWID_TO_ABSOLUTE_FNO") return Value::integer(rowidPart(rowid, 6, 3));
  if (name == "ROWID_BLOCK_NUMBER") return Value::integer(rowidPart(rowid, 9, 6));
  return Value::integer(rowidPart(rowid, 15, 3));
}

// DBMS_LOB's readers, on the LOB's value: lengths and positions in characters of a CLOB
// (single-byte character set) or bytes of a BLOB; out-of-range arguments give NULL.
Value dbmsLob(const std::string& name, const std::vector<Value>& args) {
  if (args.empty() || args[0].isNull()) return Value();
  const std::string& lob = args[0].s;
  const bool binary = args[0].kind == Value::Kind::Bytes && !lob.empty();
  auto arg = [&](size_t i, int64_t dflt) -> std::optional<int64_t> {
    if (i >= args.size()) return dflt;
    if (args[i].isNull()) return std::nullopt;
    return static_cast<int64_t>(number(args[i]));
  };
  if (name == "GETLENGTH") return Value::integer(static_cast<int64_t>(lob.size()));
  if (name == "SUBSTR") {
    auto amount = arg(1, 32767), offset = arg(2, 1);
    if (!amount || !offset || *amount < 1 || *amount > 32767 || *offset < 1) return Value();
    if (static_cast<size_t>(*offset) > lob.size()) return Value();
    std::string part = lob.substr(static_cast<size_t>(*offset - 1), static_cast<size_t>(*amount));
    return binary ? Value::bytes(part) : Value::text(part);
  }
  // INSTR(lob, pattern, offset, nth)
  if (args.size() < 2 || args[1].isNull()) return Value();
  auto offset = arg(2, 1), nth = arg(3, 1);
  if (!offset || !nth || *offset < 1 || *nth < 1) return Value();
  const std::string& pattern = args[1].s;
  size_t at = static_cast<size_t>(*offset - 1);
  for (int64_t k = 0;; ++k) {
    at = lob.find(pattern, at);
    if (at == std::string::npos) return Value::integer(0);
    if (k + 1 == *nth) return Value::integer(static_cast<int64_t>(at + 1));
    ++at;
  }
}

}  // namespace

int builtinRoutine(SessionHost& s, const std::vector<std::string>& parts, BuiltinRoutine& r) {
  auto p = unqualified(parts);
  if (p.size() != 2) return 0;
  struct Entry { const char* pkg; const char* name; bool function; bool number; int lo, hi; };
  static const Entry kRoutines[] = {
      {"DBMS_OUTPUT", "ENABLE", false, false, 0, 1},   {"DBMS_OUTPUT", "DISABLE", false, false, 0, 0},
      {"DBMS_OUTPUT", "PUT", false, false, 1, 1},      {"DBMS_OUTPUT", "PUT_LINE", false, false, 1, 1},
      {"DBMS_OUTPUT", "NEW_LINE", false, false, 0, 0}, {"DBMS_OUTPUT", "GET_LINE", false, false, 2, 2},
      {"DBMS_OUTPUT", "GET_LINES", false, false, 2, 2},
      {"DBMS_SYSTEM", "SET_SQL_TRACE_IN_SESSION", false, false, 3, 3},
      {"DBMS_LOCK", "SLEEP", false, false, 1, 1},
      {"DBMS_JOB", "SUBMIT", false, false, 2, 5},      {"DBMS_JOB", "REMOVE", false, false, 1, 1},
      {"DBMS_JOB", "BROKEN", false, false, 2, 3},      {"DBMS_JOB", "RUN", false, false, 1, 1},
      {"DBMS_JOB", "CHANGE", false, false, 4, 4},      {"DBMS_JOB", "WHAT", false, false, 2, 2},
      {"DBMS_JOB", "NEXT_DATE", false, false, 2, 2},   {"DBMS_JOB", "INTERVAL", false, false, 2, 2},
      {"DBMS_SNAPSHOT", "REFRESH", false, false, 1, 2}, {"DBMS_REFRESH", "REFRESH", false, false, 1, 1},
      {"DBMS_APPLICATION_INFO", "SET_MODULE", false, false, 2, 2},
      {"DBMS_APPLICATION_INFO", "SET_ACTION", false, false, 1, 1},
      {"DBMS_APPLICATION_INFO", "SET_CLIENT_INFO", false, false, 1, 1},
      {"DBMS_APPLICATION_INFO", "READ_MODULE", false, false, 2, 2},
      {"DBMS_APPLICATION_INFO", "READ_CLIENT_INFO", false, false, 1, 1},
      {"DBMS_TRANSACTION", "READ_ONLY", false, false, 0, 0},
      {"DBMS_TRANSACTION", "READ_WRITE", false, false, 0, 0},
      {"DBMS_TRANSACTION", "LOCAL_TRANSACTION_ID", true, false, 0, 1},
      {"DBMS_ROWID", "ROWID_TYPE", true, true, 1, 1}, {"DBMS_ROWID", "ROWID_OBJECT", true, true, 1, 1},
      {"DBMS_ROWID", "ROWID_RELATIVE_FNO", true, true, 1, 1}, {"DBMS_ROWID", "ROWID_BLOCK_NUMBER", true, true, 1, 1},
      {"DBMS_ROWID", "ROWID_ROW_NUMBER", true, true, 1, 1}, {"DBMS_ROWID", "ROWID_TO_ABSOLUTE_FNO", true, true, 3, 3},
      {"DBMS_ROWID", "ROWID_CREATE", true, false, 5, 5},
      {"DBMS_LOB", "GETLENGTH", true, true, 1, 1}, {"DBMS_LOB", "SUBSTR", true, false, 1, 3},
      {"DBMS_LOB", "INSTR", true, true, 2, 4},
  };
  if (p[0] == "DBMS_SQL") return isDbmsSqlRoutine(p[1], r) ? 2 : 1;
  bool package = false;
  for (auto& e : kRoutines) {
    if (p[0] != e.pkg) continue;
    if ((p[0] == "DBMS_ROWID" || p[0] == "DBMS_LOB") && s.oracle7) return 0;  // came with Oracle 8
    package = true;
    if (p[1] != e.name) continue;
    if (p[0] == "DBMS_SYSTEM" && !mayExecuteSysPackage(s, "DBMS_SYSTEM")) return 3;
    r.function = e.function;
    r.returnsNumber = e.number;
    r.minArgs = e.lo;
    r.maxArgs = e.hi;
    return 2;
  }
  if (package && p[0] == "DBMS_SYSTEM" && !mayExecuteSysPackage(s, "DBMS_SYSTEM")) return 3;
  return package ? 1 : 0;
}

std::optional<sql::FunctionRef> builtinFunction(SessionHost& s, const std::vector<std::string>& parts) {
  auto p = unqualified(parts);
  // A function of a package of SYS's (or a standalone one when PACKAGE is empty) returning TYPE;
  // SIZE is ignored for NUMBER, which is the unconstrained kind.
  auto ref = [&](const std::string& package, const std::string& name, OraType type, int size) {
    sql::FunctionRef f;
    if (!package.empty()) {
      f.owner = "SYS";
      f.package = package;
    }
    f.name = name;
    f.result.name = name;
    f.result.type = type;
    f.result.size = type == OraType::Number ? 22 : size;
    if (type == OraType::Number) f.result.scale = -127;
    return f;
  };
  if (p.size() == 2 && p[0] == "DBMS_TRANSACTION" && p[1] == "LOCAL_TRANSACTION_ID")
    return ref(p[0], p[1], OraType::Varchar2, 64);
  if (p.size() == 2 && p[0] == "DBMS_ROWID" && !s.oracle7) {
    static const std::set<std::string>& numbers = *new std::set<std::string>{
        "ROWID_TYPE", "ROWID_OBJECT", "ROWID_RELATIVE_FNO", "ROWID_BLOCK_NUMBER", "ROWID_ROW_NUMBER",
        "ROWID_TO_ABSOLUTE_FNO"};
    if (p[1] == "ROWID_CREATE") return ref(p[0], p[1], OraType::Rowid, 18);
    if (!numbers.count(p[1])) return std::nullopt;
    return ref(p[0], p[1], OraType::Number, 0);
  }
  if (p.size() == 2 && p[0] == "DBMS_LOB" && !s.oracle7 &&
      (p[1] == "GETLENGTH" || p[1] == "SUBSTR" || p[1] == "INSTR"))
    return p[1] == "SUBSTR" ? ref(p[0], p[1], OraType::Varchar2, 4000) : ref(p[0], p[1], OraType::Number, 0);
  if (p.size() == 2 && p[0] == "DBMS_SQL") {
    BuiltinRoutine r;
    if (!isDbmsSqlRoutine(p[1], r) || !r.function) return std::nullopt;
    return ref(p[0], p[1], OraType::Number, 0);
  }
  if (p.size() == 1 && p[0] == "SQLCODE") return ref({}, p[0], OraType::Number, 0);
  if (p.size() == 1 && p[0] == "SQLERRM") return ref({}, p[0], OraType::Varchar2, 512);
  return std::nullopt;
}

Value callBuiltinFunction(SessionHost& s, const std::string& owner, const std::string& package,
                          const std::string& name, const std::vector<Value>& args) {
  if (package == "DBMS_TRANSACTION" && name == "LOCAL_TRANSACTION_ID") {
    if (!s.tx.xid) return Value();
    return Value::text(std::to_string(s.tx.usn) + "." + std::to_string(s.tx.slot) + "." +
                       std::to_string(s.tx.sqn));
  }
  if (package == "DBMS_ROWID") return dbmsRowid(name, args);
  if (package == "DBMS_LOB") return dbmsLob(name, args);
  if (package == "DBMS_SQL") return callDbmsSqlFunction(s, name, args);
  if (name == "SQLCODE") {
    int code = s.plError ? s.plError->code : 0;
    if (s.plError && s.plError->user) return Value::integer(1);
    return Value::integer(code == 0 ? 0 : (code == 1403 ? 100 : -code));
  }
  if (name == "SQLERRM") {
    if (!args.empty() && !args[0].isNull()) {
      int code = static_cast<int>(-number(args[0]));
      if (code == 0) return Value::text("ORA-0000: normal, successful completion");
      return Value::text(oraText(code));
    }
    if (!s.plError || s.plError->code == 0) return Value::text("ORA-0000: normal, successful completion");
    return Value::text(s.plError->message);
  }
  return callUserFunction(s, owner, package, name, args);
}

bool callBuiltinProcedure(SessionHost& s, const std::vector<std::string>& parts,
                          const std::vector<Value>& args, std::vector<Value>& out, int offset,
                          const std::string& text) {
  auto p = unqualified(parts);
  out.assign(args.size(), Value());
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
  if (p.size() == 1 && p[0] == "RAISE_APPLICATION_ERROR") {
    int code = static_cast<int>(number(arg(0)));
    if (code > -20000 || code < -20999) oraFail(21000, {std::to_string(code)});
    char head[16];
    std::snprintf(head, sizeof head, "ORA-%05d: ", -code);
    std::string msg = textOf(arg(1));
    if (msg.size() > 2048) msg.resize(2048);  // the message is at most 2048 bytes
    throw OraError(-code, head + msg);
  }
  if (p.size() != 2) return false;
  const std::string& pkg = p[0];
  const std::string& proc = p[1];
  if (pkg == "DBMS_OUTPUT") {
    if (proc == "ENABLE") {
      s.outputEnabled = true;
      // 2000 to 1 000 000 bytes; 20 000 when not given.
      double size = args.empty() || arg(0).isNull() ? 20000 : number(arg(0));
      s.outputLimit = static_cast<size_t>(std::min(1000000.0, std::max(2000.0, size)));
      return true;
    }
    if (proc == "DISABLE") {
      s.outputEnabled = false;
      s.outputLines.clear();
      s.outputPartial.clear();
      s.outputBytes = 0;
      return true;
    }
    // a date is written as the session converts dates
    auto line = [&](const Value& v) {
      return v.kind == Value::Kind::Date ? sql::formatDate(v.date, s.ctx.dateFormat, s.ctx.dateLanguage) : textOf(v);
    };
    if (proc == "PUT") { if (s.outputEnabled) putOutput(s, line(arg(0))); return true; }
    if (proc == "PUT_LINE") {
      if (s.outputEnabled) {
        putOutput(s, line(arg(0)));
        flushOutputLine(s);
      }
      return true;
    }
    if (proc == "NEW_LINE") { if (s.outputEnabled) flushOutputLine(s); return true; }
    if (proc == "GET_LINE") {
      if (s.outputLines.empty()) {
        out[0] = Value();
        if (out.size() > 1) out[1] = Value::integer(1);
      } else {
        const std::string& line = s.outputLines.front();
        out[0] = line.empty() ? Value() : Value::text(line);
        if (out.size() > 1) out[1] = Value::integer(0);
        s.outputBytes -= std::min(s.outputBytes, line.size());
        s.outputLines.pop_front();
      }
      return true;
    }
    if (proc == "GET_LINES") {
      // Lines come back joined by line feeds in one text (our binds are scalars).
      int64_t want = args.size() > 1 && !args[1].isNull() ? static_cast<int64_t>(number(args[1])) : 1;
      std::string joined;
      int64_t n = 0;
      while (n < want && !s.outputLines.empty()) {
        if (n) joined += "\n";
        joined += s.outputLines.front();
        s.outputBytes -= std::min(s.outputBytes, s.outputLines.front().size());
        s.outputLines.pop_front();
        ++n;
      }
      out[0] = n ? Value::text(joined) : Value();
      if (out.size() > 1) out[1] = Value::integer(n);
      return true;
    }
    return false;
  }
  if (pkg == "DBMS_SYSTEM") {
    if (!mayExecuteSysPackage(s, "DBMS_SYSTEM")) notDeclared("SYS.DBMS_SYSTEM", offset, text);
    if (proc == "SET_SQL_TRACE_IN_SESSION") {
      int64_t sid = static_cast<int64_t>(number(arg(0)));
      int64_t serial = static_cast<int64_t>(number(arg(1)));
      bool on = truthy(arg(2));
      WriteTxn w(s.conn);
      Stmt u(s.conn, "UPDATE OSIM_SESSION SET SQL_TRACE = ? WHERE SID = ? AND SERIAL = ?");
      u.bind(1, on ? 1 : 0).bind(2, sid).bind(3, serial).exec();
      if (sqlite3_changes(s.conn) == 0) oraFail(30);
      Stmt t(s.conn, "INSERT INTO OSIM_TRACE(SID, SERIAL, TRACE, AT) VALUES(?, ?, ?, osim_now())");
      t.bind(1, sid).bind(2, serial).bind(3, on ? 1 : 0).exec();
      w.commit();
      return true;
    }
    return false;
  }
  if (pkg == "DBMS_LOCK" && proc == "SLEEP") {
    double seconds = number(arg(0));
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
      s.checkInterrupt();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  if (pkg == "DBMS_JOB") return callDbmsJob(s, proc, args, out);
  if (pkg == "DBMS_SQL") {
    BuiltinRoutine r;
    if (!isDbmsSqlRoutine(proc, r) || r.function) return false;
    callDbmsSqlProcedure(s, proc, args, out);
    return true;
  }
  if (pkg == "DBMS_SNAPSHOT" && proc == "REFRESH") {
    s.refreshSnapshots(textOf(arg(0)), textOf(arg(1)));
    return true;
  }
  if (pkg == "DBMS_REFRESH" && proc == "REFRESH") {  // an implicit group: its one snapshot
    s.refreshSnapshots(textOf(arg(0)), "?");
    return true;
  }
  if (pkg == "DBMS_APPLICATION_INFO") return true;
  if (pkg == "DBMS_TRANSACTION" && (proc == "READ_ONLY" || proc == "READ_WRITE")) return true;
  return false;
}

}  // namespace osim
