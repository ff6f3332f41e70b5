// The types every layer of the simulated server shares: Oracle's error, datatype codes, DATE,
// the value a column or bind holds and a select-list item's description. Nothing here knows of
// the engine, the SQL front end or the client library.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace osim {

// An Oracle error: code 942 -> message "ORA-00942: table or view does not exist".
struct OraError : std::runtime_error {
  OraError(int code, const std::string& message, int parseOffset = 0)
      : std::runtime_error(message), code(code), parseOffset(parseOffset) {}
  int code;
  int parseOffset;  // byte offset in the statement text of a parse error, else 0
};

// Internal datatype codes a describe reports (OCI_ATTR_DATA_TYPE of a select-list item).
enum class OraType : int {
  Varchar2 = 1,
  Number = 2,
  Long = 8,
  Date = 12,
  Raw = 23,
  LongRaw = 24,
  Rowid = 69,
  Char = 96,
  Clob = 112,   // CLOB and NCLOB (told apart by ColumnDesc::nchar)
  Blob = 113,
  Bfile = 114,
};

// LOB types hold their content out of the SQL expression world: no comparison, no function.
inline bool isLobType(OraType t) { return t == OraType::Clob || t == OraType::Blob || t == OraType::Bfile; }

// Oracle DATE, to the second.
struct OraDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const OraDate& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second;
  }
};

struct Value {
  enum class Kind { Null, Integer, Real, Text, Date, Bytes };
  Kind kind = Kind::Null;
  int64_t i = 0;
  double d = 0;
  std::string s;  // Text, Bytes; for a NUMBER also its exact decimal text when known
  OraDate date;

  static Value null() { return Value(); }
  static Value integer(int64_t v) { Value x; x.kind = Kind::Integer; x.i = v; return x; }
  static Value real(double v) { Value x; x.kind = Kind::Real; x.d = v; return x; }
  static Value text(std::string v) { Value x; x.kind = Kind::Text; x.s = std::move(v); return x; }
  static Value bytes(std::string v) { Value x; x.kind = Kind::Bytes; x.s = std::move(v); return x; }
  static Value dateValue(const OraDate& v) { Value x; x.kind = Kind::Date; x.date = v; return x; }
  bool isNull() const { return kind == Kind::Null; }
  // A cursor variable PL/SQL opened (OPEN ... FOR): its number in the session, for
  // Session::openCursor. Text with a tag no user text starts with, so that it passes through SQL
  // expressions (a function returning a cursor) unchanged.
  static Value cursorRef(int64_t id) { return text("\x01" "CURSOR " + std::to_string(id)); }
  bool isCursorRef() const { return kind == Kind::Text && s.compare(0, 8, "\x01" "CURSOR ") == 0; }
  int64_t cursorId() const { return isCursorRef() ? std::stoll(s.substr(8)) : 0; }
};

struct ColumnDesc {
  std::string name;   // as Oracle forms it: upper-cased identifiers, expressions as written
  OraType type = OraType::Varchar2;
  int size = 0;       // OCI_ATTR_DATA_SIZE: bytes (VARCHAR2(30): 30, NUMBER: 22, DATE: 7)
  int precision = 0;  // NUMBER(p,s); 0 for unconstrained NUMBER
  int scale = 0;      // -127 for FLOAT / unconstrained NUMBER as Oracle reports it
  bool nullable = true;
  bool nchar = false; // national character set (NCHAR, NVARCHAR2, NCLOB): charset form 2
};

// OCI_ATTR_STMT_TYPE values.
enum class StmtType : int {
  Unknown = 0, Select = 1, Update = 2, Delete = 3, Insert = 4, Create = 5, Drop = 6,
  Alter = 7, Begin = 8, Declare = 9,
};

}  // namespace osim
