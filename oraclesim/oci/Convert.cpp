#include "oci/Convert.h"

#include "sql/Functions.h"

#include <cctype>
#include <charconv>
#include <string_view>
#include <cerrno>
#include <cmath>
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>

namespace ocisim {

using osim::OraDate;
using osim::OraError;
using osim::Value;

namespace {

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct ErrText { int code; const char* text; };
// Errors raised by this layer itself (texts as Oracle words them).
const ErrText kErrors[] = {
    {1001, "invalid cursor"},
    {1002, "fetch out of sequence"},
    {1007, "variable not in select list"},
    {1008, "not all variables bound"},
    {1012, "not logged on"},
    {1013, "user requested cancel of current operation"},
    {1034, "ORACLE not available"},
    {1036, "illegal variable name/number"},
    {1405, "fetched column value is NULL"},
    {1406, "fetched column value was truncated"},
    {1426, "numeric overflow"},
    {1455, "converting column overflows integer datatype"},
    {1722, "invalid number"},
    {1843, "not a valid month"},
    {1847, "day of month must be between 1 and last day of month"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {1861, "literal does not match format string"},
    {932, "inconsistent datatypes"},
    {22275, "invalid LOB locator specified"},
    {22920, "row containing the LOB value is not locked"},
    {22926, "specified trim length is greater than current LOB value's length"},
    {24801, "illegal parameter value in OCI lob function"},
    {24811, "less data provided for writing than indicated"},
    {22285, "non-existent directory or file for %s operation"},
    {22289, "cannot perform %s operation on an unopened file or LOB"},
    {22290, "operation would exceed the maximum number of opened files or LOBs"},
    {600, "internal error code, arguments: [%s]"},
    {3113, "end-of-file on communication channel"},
    {3114, "not connected to ORACLE"},
    {12154, "TNS:could not resolve service name"},
    {12541, "TNS:no listener"},
    {24309, "already connected to server"},
    {24313, "user already authenticated"},
    {24315, "illegal attribute type"},
    {24327, "need explicit attach before authenticating a user"},
    {24333, "zero iteration count"},
    {24334, "no descriptor for this position"},
    {24337, "statement handle not prepared"},
    {24338, "statement handle not executed"},
    {24344, "success with compilation error"},
    {24345, "A Truncation or null fetch error occurred"},
    {24752, "OCI_TRANS_NEW flag must be specified for local transactions"},
    {28002, "the password will expire within %s days"},
};

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Number parsed the way Oracle reads a character value as NUMBER.
double parseNumber(const std::string& text) {
  std::string t = trim(text);
  if (t.empty()) throw OraError(1722, oraMessage(1722));
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(t.c_str(), &end);
  if (*end != '\0' || t.find_first_of("xXnNiI") != std::string::npos)
    throw OraError(1722, oraMessage(1722));
  return d;
}

double numericOf(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer: return static_cast<double>(v.i);
    case Value::Kind::Real: return v.d;
    case Value::Kind::Text: return parseNumber(v.s);
    default: throw OraError(932, oraMessage(932));
  }
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : d[m - 1];
}

// DD-MON-YY, DD-MON-YYYY, optionally followed by HH24:MI:SS; YY is read as 19YY for YY >= 50.
OraDate parseDate(const std::string& text) {
  std::string t = trim(text);
  OraDate d;
  int day = 0, year = 0, h = 0, mi = 0, s = 0;
  char mon[4] = {0};
  int consumed = 0;
  if (std::sscanf(t.c_str(), "%2d-%3[A-Za-z]-%d%n", &day, mon, &year, &consumed) < 3)
    throw OraError(1861, oraMessage(1861));
  std::string yearPart = t.substr(t.rfind('-', consumed) + 1);
  yearPart = yearPart.substr(0, yearPart.find(' '));
  if (yearPart.size() <= 2) year += year >= 50 ? 1900 : 2000;
  if (consumed < static_cast<int>(t.size())) {
    if (std::sscanf(t.c_str() + consumed, " %d:%d:%d", &h, &mi, &s) != 3)
      throw OraError(1861, oraMessage(1861));
  }
  int m = 0;
  for (int i = 0; i < 12; ++i)
    if (strcasecmp(mon, kMonths[i]) == 0) m = i + 1;
  if (m == 0) throw OraError(1843, oraMessage(1843));
  if (day < 1 || day > daysIn(year, m)) throw OraError(1847, oraMessage(1847));
  d.year = year; d.month = m; d.day = day; d.hour = h; d.minute = mi; d.second = s;
  return d;
}

std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) { out += digits[c >> 4]; out += digits[c & 15]; }
  return out;
}

int64_t roundToInt(double d) {
  double r = std::round(d);
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
    throw OraError(1455, oraMessage(1455));
  return static_cast<int64_t>(r);
}

int64_t integerOf(const Value& v) {
  if (v.kind == Value::Kind::Integer) return v.i;
  return roundToInt(numericOf(v));
}

template <typename T>
void storeInt(void* buf, int64_t v) {
  if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      v > static_cast<int64_t>(std::numeric_limits<T>::max()))
    throw OraError(1455, oraMessage(1455));
  T t = static_cast<T>(v);
  std::memcpy(buf, &t, sizeof t);
}

template <typename T>
int64_t loadInt(const void* buf) {
  T t;
  std::memcpy(&t, buf, sizeof t);
  return static_cast<int64_t>(t);
}

// Character data into the slot; returns 0 or 1406.
int putChars(std::string_view data, const Slot& slot) {
  char* out = static_cast<char*>(slot.buf);
  const size_t cap = slot.size > 0 ? static_cast<size_t>(slot.size) : 0;
  size_t room = cap;
  bool terminate = slot.dty == SQLT_STR || slot.dty == SQLT_AVC;
  if (terminate && room > 0) room -= 1;
  size_t n = data.size() < room ? data.size() : room;
  if (n) std::memcpy(out, data.data(), n);
  size_t written = n;
  // Fixed characters are blank-padded; varying characters too when no length is returned.
  bool pad = slot.dty == SQLT_AFC || slot.dty == SQLT_AVC ||
             ((slot.dty == SQLT_CHR || slot.dty == SQLT_LNG || slot.dty == SQLT_RID) && !slot.len);
  if (pad && n < room) {
    std::memset(out + n, ' ', room - n);
    written = room;
  }
  if (terminate && cap > 0) out[written] = '\0';
  // CHAR output fills the buffer with blanks, but the length returned is the value's own (a
  // VARCHAR2 value comes back without trailing blanks when the client reads that length).
  if (slot.len)
    *slot.len = static_cast<ub2>(pad && slot.dty != SQLT_CHR && slot.dty != SQLT_AFC ? written : n);
  if (data.size() > room) {
    if (slot.ind) *slot.ind = data.size() > 32767 ? -2 : static_cast<sb2>(data.size());
    if (slot.rcode) *slot.rcode = 1406;
    return 1406;
  }
  return 0;
}

int putBytes(const std::string& data, const Slot& slot) {
  size_t cap = slot.size > 0 ? static_cast<size_t>(slot.size) : 0;
  size_t n = data.size() < cap ? data.size() : cap;
  if (n) std::memcpy(slot.buf, data.data(), n);
  if (slot.len) *slot.len = static_cast<ub2>(n);
  if (data.size() > cap) {
    if (slot.ind) *slot.ind = data.size() > 32767 ? -2 : static_cast<sb2>(data.size());
    if (slot.rcode) *slot.rcode = 1406;
    return 1406;
  }
  return 0;
}

// LONG VARCHAR / LONG VARRAW: four bytes of length, then the data, all within the buffer.
int putLongVarying(const std::string& data, const Slot& slot) {
  const size_t cap = slot.size > 4 ? static_cast<size_t>(slot.size) - 4 : 0;
  if (slot.size < 4) throw OraError(932, oraMessage(932));
  const size_t n = data.size() < cap ? data.size() : cap;
  char* out = static_cast<char*>(slot.buf);
  const sb4 stored = static_cast<sb4>(n);
  std::memcpy(out, &stored, 4);
  if (n) std::memcpy(out + 4, data.data(), n);
  if (slot.len) *slot.len = static_cast<ub2>(n + 4 > 65535 ? 65535 : n + 4);
  if (data.size() > cap) {
    if (slot.ind) *slot.ind = data.size() > 32767 ? -2 : static_cast<sb2>(data.size());
    if (slot.rcode) *slot.rcode = 1406;
    return 1406;
  }
  return 0;
}

std::string decimalOf(const Value& v) {
  if (v.kind == Value::Kind::Integer) return std::to_string(v.i);
  if (v.kind == Value::Kind::Real && !v.s.empty()) return v.s;
  if (v.kind == Value::Kind::Real) return formatDouble(v.d);
  if (v.kind == Value::Kind::Text) { parseNumber(v.s); return trim(v.s); }
  throw OraError(932, oraMessage(932));
}

}  // namespace

std::string oraMessage(int code, const std::string& arg) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
  for (const ErrText& e : kErrors) {
    if (e.code != code) continue;
    std::string text = e.text;
    size_t p = text.find("%s");
    if (p != std::string::npos) text.replace(p, 2, arg);
    return prefix + text;
  }
  return prefix + (arg.empty() ? std::string("unknown error") : arg);
}

ub2 statementType(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '(')) ++i;
    if (i + 1 < n && text[i] == '-' && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
    } else if (i + 1 < n && text[i] == '/' && text[i + 1] == '*') {
      size_t e = text.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
    } else {
      break;
    }
  }
  std::string word;
  while (i < n && std::isalpha(static_cast<unsigned char>(text[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
  static const struct { const char* word; ub2 type; } kinds[] = {
      {"SELECT", OCI_STMT_SELECT}, {"WITH", OCI_STMT_SELECT}, {"UPDATE", OCI_STMT_UPDATE},
      {"DELETE", OCI_STMT_DELETE}, {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE},
      {"DROP", OCI_STMT_DROP},     {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},
      {"DECLARE", OCI_STMT_DECLARE}};
  for (const auto& k : kinds)
    if (word == k.word) return k.type;
  return 0;
}

std::string formatDouble(double d) {
  if (std::isnan(d) || std::isinf(d)) return d < 0 ? "-~" : "~";
  if (d == 0) return "0";
  if (d == std::trunc(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
  char buf[80];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  std::string s(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = s.find('e');
  if (e != std::string::npos) {
    int exp = std::atoi(s.c_str() + e + 1);
    std::string mant = s.substr(0, e);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    int pointPos = static_cast<int>(mant.find('.'));
    if (pointPos < 0) pointPos = static_cast<int>(mant.size());
    for (char c : mant) if (c != '.') digits += c;
    int intDigits = pointPos + exp;
    std::string out;
    if (intDigits <= 0) out = "." + std::string(-intDigits, '0') + digits;
    else if (intDigits >= static_cast<int>(digits.size()))
      out = digits + std::string(intDigits - digits.size(), '0');
    else out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    if (out.size() > 40) {
      // Too long for the plain form: Oracle switches to scientific notation.
      std::snprintf(buf, sizeof buf, "%.15E", d);
      s = buf;
      size_t ep = s.find('E');
      std::string m = s.substr(0, ep);
      while (!m.empty() && m.back() == '0') m.pop_back();
      if (!m.empty() && m.back() == '.') m += '0';
      int x = std::atoi(s.c_str() + ep + 1);
      std::snprintf(buf, sizeof buf, "E%c%d", x < 0 ? '-' : '+', x < 0 ? -x : x);
      return m + buf;
    }
    s = (neg ? "-" : "") + out;
  }
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
  else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  return s;
}

std::string numberText(const Value& v) {
  if (v.kind == Value::Kind::Integer) return std::to_string(v.i);
  if (v.kind == Value::Kind::Real) {
    if (!v.s.empty()) {
      std::string s = v.s;
      // the engine's exact digits, in Oracle's text once they are too many to show plainly
      osim::numbers::Decimal d;
      if ((s.find_first_of("eE") != std::string::npos || s.size() > 40) && osim::numbers::Decimal::parse(s, d))
        return d.text();
      if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
      else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
      return s;
    }
    return formatDouble(v.d);
  }
  return formatDouble(numericOf(v));
}

std::string dateText(const OraDate& d) {
  char buf[32];
  int m = d.month >= 1 && d.month <= 12 ? d.month - 1 : 0;
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d", d.day, kMonths[m], ((d.year % 100) + 100) % 100);
  return buf;
}

std::string valueText(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return std::string();
    case Value::Kind::Integer:
    case Value::Kind::Real: return numberText(v);
    case Value::Kind::Text: return v.s;
    case Value::Kind::Date: return dateText(v.date);
    case Value::Kind::Bytes: return hexOf(v.s);
  }
  return std::string();
}

std::string encodeNumber(const std::string& decimal) {
  osim::numbers::Decimal d;
  if (!osim::numbers::Decimal::parse(decimal, d)) throw OraError(1722, oraMessage(1722));
  return d.oracleBytes();
}

std::string decodeNumber(const std::string& bytes) {
  osim::numbers::Decimal d;
  if (!osim::numbers::Decimal::fromOracleBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d))
    throw OraError(1722, oraMessage(1722));
  return d.text();
}

void encodeDate(const OraDate& d, unsigned char out[7]) {
  out[0] = static_cast<unsigned char>(d.year / 100 + 100);
  out[1] = static_cast<unsigned char>(d.year % 100 + 100);
  out[2] = static_cast<unsigned char>(d.month);
  out[3] = static_cast<unsigned char>(d.day);
  out[4] = static_cast<unsigned char>(d.hour + 1);
  out[5] = static_cast<unsigned char>(d.minute + 1);
  out[6] = static_cast<unsigned char>(d.second + 1);
}

OraDate decodeDate(const unsigned char in[7]) {
  OraDate d;
  d.year = (in[0] - 100) * 100 + (in[1] - 100);
  d.month = in[2];
  d.day = in[3];
  d.hour = in[4] - 1;
  d.minute = in[5] - 1;
  d.second = in[6] - 1;
  if (in[0] < 100 || in[1] < 100 || d.year < 1) throw OraError(1858, oraMessage(1858));
  if (d.month < 1 || d.month > 12) throw OraError(1843, oraMessage(1843));
  if (d.day < 1 || d.day > daysIn(d.year, d.month)) throw OraError(1847, oraMessage(1847));
  if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
    throw OraError(1858, oraMessage(1858));
  return d;
}

int putValue(const Value& v, const Slot& slot) {
  if (v.isNull()) {
    if (slot.len) *slot.len = 0;
    if (slot.rcode) *slot.rcode = 1405;
    if (slot.ind) { *slot.ind = -1; return 0; }
    return 1405;
  }
  if (slot.ind) *slot.ind = 0;
  if (slot.rcode) *slot.rcode = 0;
  switch (slot.dty) {
    case SQLT_STR: case SQLT_CHR: case SQLT_AFC: case SQLT_AVC: case SQLT_LNG: case SQLT_RID:
      // The common kinds go straight into the buffer, without a temporary string.
      if (v.kind == Value::Kind::Text) return putChars(v.s, slot);
      if (v.kind == Value::Kind::Integer) {
        char digits[24];
        auto res = std::to_chars(digits, digits + sizeof digits, v.i);
        return putChars(std::string_view(digits, static_cast<size_t>(res.ptr - digits)), slot);
      }
      return putChars(valueText(v), slot);
    case SQLT_INT: {
      int64_t n = integerOf(v);
      switch (slot.size) {
        case 1: storeInt<int8_t>(slot.buf, n); break;
        case 2: storeInt<int16_t>(slot.buf, n); break;
        case 4: storeInt<int32_t>(slot.buf, n); break;
        case 8: storeInt<int64_t>(slot.buf, n); break;
        default: throw OraError(932, oraMessage(932));
      }
      if (slot.len) *slot.len = static_cast<ub2>(slot.size);
      return 0;
    }
    case SQLT_UIN: {
      int64_t n = integerOf(v);
      if (n < 0) throw OraError(1455, oraMessage(1455));
      switch (slot.size) {
        case 1: storeInt<uint8_t>(slot.buf, n); break;
        case 2: storeInt<uint16_t>(slot.buf, n); break;
        case 4: storeInt<uint32_t>(slot.buf, n); break;
        case 8: { uint64_t u = static_cast<uint64_t>(n); std::memcpy(slot.buf, &u, 8); break; }
        default: throw OraError(932, oraMessage(932));
      }
      if (slot.len) *slot.len = static_cast<ub2>(slot.size);
      return 0;
    }
    case SQLT_FLT: {
      double d = numericOf(v);
      if (slot.size == 4) { float f = static_cast<float>(d); std::memcpy(slot.buf, &f, 4); }
      else if (slot.size == 8) std::memcpy(slot.buf, &d, 8);
      else throw OraError(932, oraMessage(932));
      if (slot.len) *slot.len = static_cast<ub2>(slot.size);
      return 0;
    }
    case SQLT_NUM: case SQLT_VNU: {
      if (v.kind == Value::Kind::Date || v.kind == Value::Kind::Bytes) throw OraError(932, oraMessage(932));
      std::string num = encodeNumber(decimalOf(v));
      if (slot.dty == SQLT_VNU) num.insert(0, 1, static_cast<char>(num.size()));
      if (static_cast<sb4>(num.size()) > slot.size) throw OraError(1426, oraMessage(1426));
      std::memcpy(slot.buf, num.data(), num.size());
      if (slot.len) *slot.len = static_cast<ub2>(num.size());
      return 0;
    }
    case SQLT_DAT: {
      OraDate d;
      if (v.kind == Value::Kind::Date) d = v.date;
      else if (v.kind == Value::Kind::Text) d = parseDate(v.s);
      else throw OraError(932, oraMessage(932));
      if (slot.size < 7) throw OraError(932, oraMessage(932));
      encodeDate(d, static_cast<unsigned char*>(slot.buf));
      if (slot.len) *slot.len = 7;
      return 0;
    }
    case SQLT_BIN: case SQLT_LBI:
      if (v.kind == Value::Kind::Bytes || v.kind == Value::Kind::Text) return putBytes(v.s, slot);
      throw OraError(932, oraMessage(932));
    case SQLT_LVC: case SQLT_LVB:
      return putLongVarying(slot.dty == SQLT_LVC ? valueText(v) : v.s, slot);
    default:
      throw OraError(932, oraMessage(932));
  }
}

int putCell(const osim::CellView& c, const Slot& slot) {
  if (!c.value && c.kind != Value::Kind::Null) {
    const bool chars = slot.dty == SQLT_STR || slot.dty == SQLT_CHR || slot.dty == SQLT_AFC ||
                       slot.dty == SQLT_AVC || slot.dty == SQLT_LNG || slot.dty == SQLT_RID;
    // The common pairs straight into the buffer; the others through a value.
    if (c.kind == Value::Kind::Text && chars) {
      if (slot.ind) *slot.ind = 0;
      if (slot.rcode) *slot.rcode = 0;
      return putChars(std::string_view(c.p, c.n), slot);
    }
    if (c.kind == Value::Kind::Integer && chars) {
      if (slot.ind) *slot.ind = 0;
      if (slot.rcode) *slot.rcode = 0;
      char digits[24];
      auto res = std::to_chars(digits, digits + sizeof digits, c.i);
      return putChars(std::string_view(digits, static_cast<size_t>(res.ptr - digits)), slot);
    }
    if (c.kind == Value::Kind::Date && slot.dty == SQLT_DAT && slot.size >= 7) {
      if (slot.ind) *slot.ind = 0;
      if (slot.rcode) *slot.rcode = 0;
      encodeDate(c.date, static_cast<unsigned char*>(slot.buf));
      if (slot.len) *slot.len = 7;
      return 0;
    }
    if ((c.kind == Value::Kind::Integer || c.kind == Value::Kind::Real) && slot.dty == SQLT_FLT && slot.size == 8) {
      if (slot.ind) *slot.ind = 0;
      if (slot.rcode) *slot.rcode = 0;
      const double d = c.kind == Value::Kind::Integer ? static_cast<double>(c.i) : c.d;
      std::memcpy(slot.buf, &d, 8);
      if (slot.len) *slot.len = 8;
      return 0;
    }
    if (c.kind == Value::Kind::Integer && slot.dty == SQLT_INT && slot.size == 8) {
      if (slot.ind) *slot.ind = 0;
      if (slot.rcode) *slot.rcode = 0;
      std::memcpy(slot.buf, &c.i, 8);
      if (slot.len) *slot.len = 8;
      return 0;
    }
  }
  if (c.value) return putValue(*c.value, slot);
  return putValue(cellValue(c), slot);
}

Value cellValue(const osim::CellView& c) {
  if (c.value) return *c.value;
  Value v;
  v.kind = c.kind;
  switch (c.kind) {
    case Value::Kind::Integer: v.i = c.i; break;
    case Value::Kind::Real: v.d = c.d; break;
    case Value::Kind::Text: v.s.assign(c.p, c.n); break;
    case Value::Kind::Date: v.date = c.date; break;
    default: break;
  }
  return v;
}

Value getValue(ub2 dty, const void* buf, sb4 size, const sb2* ind, const ub2* len) {
  if (ind && *ind == -1) return Value::null();
  if (!buf) return Value::null();
  const char* p = static_cast<const char*>(buf);
  size_t n = len ? *len : (size > 0 ? static_cast<size_t>(size) : 0);
  switch (dty) {
    case SQLT_STR: case SQLT_AVC: {
      size_t cap = size > 0 ? static_cast<size_t>(size) : 0;
      size_t k = 0;
      while (k < cap && p[k] != '\0') ++k;
      if (k == 0) return Value::null();  // '' is NULL
      return Value::text(std::string(p, k));
    }
    case SQLT_CHR: case SQLT_LNG: case SQLT_RID: {
      std::string s(p, n);
      if (dty == SQLT_CHR) {
        size_t e = s.find_last_not_of(' ');
        s.resize(e == std::string::npos ? 0 : e + 1);
      }
      if (s.empty()) return Value::null();
      return Value::text(std::move(s));
    }
    case SQLT_AFC: {
      if (n == 0) return Value::null();
      return Value::text(std::string(p, n));
    }
    case SQLT_INT:
      switch (size) {
        case 1: return Value::integer(loadInt<int8_t>(p));
        case 2: return Value::integer(loadInt<int16_t>(p));
        case 4: return Value::integer(loadInt<int32_t>(p));
        case 8: return Value::integer(loadInt<int64_t>(p));
        default: throw OraError(932, oraMessage(932));
      }
    case SQLT_UIN:
      switch (size) {
        case 1: return Value::integer(loadInt<uint8_t>(p));
        case 2: return Value::integer(loadInt<uint16_t>(p));
        case 4: return Value::integer(loadInt<uint32_t>(p));
        case 8: {
          uint64_t u;
          std::memcpy(&u, p, 8);
          if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            osim::numbers::Decimal d;
            osim::numbers::Decimal::parse(std::to_string(u), d);
            return osim::sql::numberValue(d);
          }
          return Value::integer(static_cast<int64_t>(u));
        }
        default: throw OraError(932, oraMessage(932));
      }
    case SQLT_FLT:
      if (size == 4) { float f; std::memcpy(&f, p, 4); return Value::real(f); }
      if (size == 8) { double d; std::memcpy(&d, p, 8); return Value::real(d); }
      throw OraError(932, oraMessage(932));
    case SQLT_NUM: case SQLT_VNU: {
      std::string bytes = dty == SQLT_VNU
          ? std::string(p + 1, static_cast<unsigned char>(p[0]))
          : std::string(p, n);
      osim::numbers::Decimal d;
      if (!osim::numbers::Decimal::fromOracleBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d))
        throw OraError(1722, oraMessage(1722));
      return osim::sql::numberValue(d);
    }
    case SQLT_DAT:
      if (size < 7) throw OraError(932, oraMessage(932));
      return Value::dateValue(decodeDate(reinterpret_cast<const unsigned char*>(p)));
    case SQLT_BIN: case SQLT_LBI:
      return Value::bytes(std::string(p, n));
    case SQLT_LVC: case SQLT_LVB: {
      if (size < 4) throw OraError(932, oraMessage(932));
      sb4 stored = 0;
      std::memcpy(&stored, p, 4);
      const size_t k = stored < 0 ? 0 : std::min<size_t>(static_cast<size_t>(stored), static_cast<size_t>(size) - 4);
      if (k == 0) return Value::null();
      return dty == SQLT_LVC ? Value::text(std::string(p + 4, k)) : Value::bytes(std::string(p + 4, k));
    }
    default:
      throw OraError(932, oraMessage(932));
  }
}

}  // namespace ocisim
