// Oracle's built-in functions as SQLite functions, Oracle's date and number formats, and the
// value encoding shared with the engine (Catalog.h).
#include "sql/Functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_set>

#include "sql/Nls.h"
#include "sql/Number.h"
#include "sql/Parser.h"

namespace osim::sql {

namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void ora(int code, const std::vector<std::string>& args = {}) {
  throw OraError(code, oraMessage(code, args));
}

// Days from the civil date to the julian day number at noon.
int64_t civilToJdn(int64_t y, int64_t m, int64_t d) {
  int64_t a = (14 - m) / 12;
  int64_t yy = y + 4800 - a;
  int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
void jdnToCivil(int64_t jdn, int& y, int& m, int& d) {
  int64_t a = jdn + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t dd = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * dd / 4;
  int64_t mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : n[m - 1];
}
int weekday(const OraDate& d) {  // 0 = Sunday
  return static_cast<int>((civilToJdn(d.year, d.month, d.day) + 1) % 7);
}

OraDate now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  OraDate d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

// ---- numbers ---------------------------------------------------------------------------------

bool parseNumber(const std::string& in, double& out, bool& integral, int64_t& iv) {
  size_t b = 0, e = in.size();
  while (b < e && std::isspace(static_cast<unsigned char>(in[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(in[e - 1]))) --e;
  if (b == e) return false;
  std::string s = in.substr(b, e - b);
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false, dot = false, exp = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !dot && !exp) {
      dot = true;
    } else if ((c == 'e' || c == 'E') && digits && !exp) {
      exp = true;
      if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) ++i;
      if (i + 1 >= s.size()) return false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  out = std::strtod(s.c_str(), nullptr);
  integral = !dot && !exp && s.size() < 19;
  if (integral) iv = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

using numbers::Decimal;

// A NUMBER that neither an int64 nor a double of 15 digits holds is kept in SQLite as a BLOB: two
// tag bytes, then Oracle's bytes. The form is canonical (equal numbers store equal, so equality
// and grouping stay SQLite's own) and blobs of numbers order among themselves as the numbers do.
bool numberBlob(const void* p, int n, Decimal& out) {
  const auto* b = static_cast<const unsigned char*>(p);
  if (n < 3 || n > 24 || b[0] != 0 || b[1] != 'N') return false;
  return Decimal::fromOracleBytes(b + 2, static_cast<size_t>(n - 2), out);
}
bool numberBlob(sqlite3_value* v, Decimal& out) {
  return numberBlob(sqlite3_value_blob(v), sqlite3_value_bytes(v), out);
}
std::string blobOf(const Decimal& d) { return std::string("\0N", 2) + d.oracleBytes(); }

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
  int64_t i = 0;
  if (d.toInt64(i)) return sqlite3_result_int64(ctx, i);
  if (d.fitsDouble()) return sqlite3_result_double(ctx, d.toDouble());
  const std::string b = blobOf(d);
  sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

struct Num {
  bool isNull = true;
  bool isInt = false;
  bool big = false;  // held exactly in dec; d is its nearest double
  int64_t i = 0;
  double d = 0;
  Decimal dec;
  double value() const { return isInt ? static_cast<double>(i) : d; }
  Decimal exact() const { return big ? dec : isInt ? Decimal::fromInt(i) : Decimal::fromDouble(d); }
};

Num numOf(Decimal d) {
  Num n;
  n.isNull = false;
  if (d.toInt64(n.i)) {
    n.isInt = true;
  } else if (d.fitsDouble()) {
    n.d = d.toDouble();
  } else {
    n.big = true;
    n.d = d.toDouble();
    n.dec = std::move(d);
  }
  return n;
}

void resultNum(sqlite3_context* ctx, const Num& n) {
  if (n.isNull) return sqlite3_result_null(ctx);
  if (n.isInt) return sqlite3_result_int64(ctx, n.i);
  if (n.big) return resultDecimal(ctx, n.dec);
  sqlite3_result_double(ctx, n.d);
}

Num numArg(sqlite3_value* v) {
  Num n;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return n;
    case SQLITE_INTEGER:
      n.isNull = false;
      n.isInt = true;
      n.i = sqlite3_value_int64(v);
      return n;
    case SQLITE_FLOAT:
      n.isNull = false;
      n.d = sqlite3_value_double(v);
      return n;
    default: {
      if (sqlite3_value_type(v) == SQLITE_BLOB) {
        Decimal d;
        if (numberBlob(v, d)) return numOf(std::move(d));
      }
      std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                    static_cast<size_t>(sqlite3_value_bytes(v)));
      if (s.empty()) return n;
      bool integral = false;
      if (!parseNumber(s, n.d, integral, n.i)) ora(1722);
      if (integral) {
        n.isNull = false;
        n.isInt = true;
        return n;
      }
      Decimal d;
      if (!Decimal::parse(s, d)) ora(1722);
      return numOf(std::move(d));
    }
  }
}

void resultNumber(sqlite3_context* ctx, double v) {
  if (std::isnan(v) || std::isinf(v)) ora(1426);
  if (std::floor(v) == v && std::fabs(v) < 9.2e18) sqlite3_result_int64(ctx, static_cast<int64_t>(v));
  else sqlite3_result_double(ctx, v);
}

std::string textArg(sqlite3_value* v);

// ---- text of values ----------------------------------------------------------------------

std::string textArg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return std::string();
    case SQLITE_INTEGER:
      return numberText(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return Decimal::fromDouble(sqlite3_value_double(v)).text();
    default:
      if (sqlite3_value_type(v) == SQLITE_BLOB) {
        Decimal d;
        if (numberBlob(v, d)) return d.text();
      }
      return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                         static_cast<size_t>(sqlite3_value_bytes(v)));
  }
}

void resultText(sqlite3_context* ctx, const std::string& s) {
  if (s.empty()) sqlite3_result_null(ctx);  // '' is NULL
  else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

// ---- date formats ------------------------------------------------------------------------

struct FmtToken {
  enum Kind { Literal, Element } kind = Literal;
  std::string text;  // literal text, or the element upper-cased
  int caseMode = 0;  // 0 upper, 1 capitalised, 2 lower (from how the element was written)
  bool fm = false;   // fill mode in effect
  enum Suffix { None, Th, Sp, SpTh } suffix = None;
  bool suffixLower = false;  // "th" written in lower case
};

std::vector<FmtToken> tokenizeDateFormat(const std::string& fmt) {
  static const char* elements[] = {"SYYYY", "SYEAR", "YYYY", "RRRR", "YEAR", "SSSSS", "MONTH",
                                   "HH24", "HH12", "A.M.", "P.M.", "A.D.", "B.C.", "YYY", "MON",
                                   "DDD", "DAY", "YY", "RR", "MM", "DD", "DY", "HH", "MI", "SS",
                                   "AM", "PM", "AD", "BC", "CC", "WW", "IW", "RM", "Y", "D",
                                   "J", "Q", "W"};
  std::vector<FmtToken> out;
  bool fm = false;
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c == '"') {
      size_t e = fmt.find('"', i + 1);
      if (e == std::string::npos) ora(1821);
      out.push_back({FmtToken::Literal, fmt.substr(i + 1, e - i - 1), 0, fm});
      i = e + 1;
      continue;
    }
    std::string rest = upper(fmt.substr(i, 5));
    if (rest.compare(0, 2, "FM") == 0) {
      fm = !fm;
      i += 2;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      bool found = false;
      for (const char* el : elements) {
        size_t n = std::strlen(el);
        if (upper(fmt.substr(i, n)) == el) {
          FmtToken t{FmtToken::Element, el, 0, fm};
          if (n > 1 && std::islower(static_cast<unsigned char>(fmt[i + 1])))
            t.caseMode = std::islower(static_cast<unsigned char>(fmt[i])) ? 2 : 1;
          else if (std::islower(static_cast<unsigned char>(fmt[i])))
            t.caseMode = 2;
          i += n;
          // ordinal and spelled suffixes
          std::string sfx = upper(fmt.substr(i, 4));
          if (sfx == "SPTH" || sfx == "THSP") {
            t.suffix = FmtToken::SpTh;
            i += 4;
          } else if (sfx.compare(0, 2, "SP") == 0) {
            t.suffix = FmtToken::Sp;
            i += 2;
          } else if (sfx.compare(0, 2, "TH") == 0) {
            t.suffix = FmtToken::Th;
            t.suffixLower = std::islower(static_cast<unsigned char>(fmt[i])) != 0;
            i += 2;
          }
          out.push_back(t);
          found = true;
          break;
        }
      }
      if (!found) ora(1821);
      continue;
    }
    out.push_back({FmtToken::Literal, std::string(1, c), 0, fm});
    ++i;
  }
  return out;
}

std::string applyCase(const std::string& s, int mode) {
  if (mode == 0) return upper(s);
  std::string r = lower(s);
  if (mode == 1 && !r.empty()) r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
  return r;
}

std::string pad(int v, int width, bool fm) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fm ? "%d" : "%0*d", width, v);
  if (fm) std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}


OraDate addMonths(const OraDate& d, int64_t months) {
  OraDate r = d;
  int64_t total = static_cast<int64_t>(d.year) * 12 + (d.month - 1) + months;
  r.year = static_cast<int>(total >= 0 ? total / 12 : -((-total + 11) / 12));
  r.month = static_cast<int>(total - static_cast<int64_t>(r.year) * 12) + 1;
  int last = daysIn(r.year, r.month);
  if (d.day == daysIn(d.year, d.month) || d.day > last) r.day = last;
  return r;
}

// ---- number formats ----------------------------------------------------------------------

// The integer and fraction digits of A (not negative, already rounded to FRAC places), the
// fraction padded to FRAC digits.
void fixedDigits(const Decimal& a, int frac, std::string& ip, std::string& fp) {
  std::string ds;
  int ex = 0;
  a.digits(ds, ex);
  ip = "0";
  fp.clear();
  if (!a.isZero()) {
    if (ex >= 0) {
      ip = ds + std::string(static_cast<size_t>(ex), '0');
    } else {
      const int left = static_cast<int>(ds.size()) + ex;
      if (left > 0) {
        ip = ds.substr(0, static_cast<size_t>(left));
        fp = ds.substr(static_cast<size_t>(left));
      } else {
        fp = std::string(static_cast<size_t>(-left), '0') + ds;
      }
    }
  }
  fp.resize(static_cast<size_t>(frac), '0');
}

std::string formatNumber(const Decimal& v, const std::string& fmtIn) {
  std::string fmt = upper(fmtIn);
  bool fm = false;
  if (fmt.compare(0, 2, "FM") == 0) {
    fm = true;
    fmt = fmt.substr(2);
  }
  bool dollar = false, minusRight = false, signLeft = false, pr = false, blankZero = false;
  bool eeee = false;
  if (fmt.find('$') != std::string::npos) {
    dollar = true;
    fmt.erase(std::remove(fmt.begin(), fmt.end(), '$'), fmt.end());
  }
  if (fmt.size() >= 2 && fmt.compare(fmt.size() - 2, 2, "MI") == 0) {
    minusRight = true;
    fmt.resize(fmt.size() - 2);
  }
  if (fmt.size() >= 2 && fmt.compare(fmt.size() - 2, 2, "PR") == 0) {
    pr = true;
    fmt.resize(fmt.size() - 2);
  }
  if (!fmt.empty() && fmt[0] == 'S') {
    signLeft = true;
    fmt = fmt.substr(1);
  }
  if (!fmt.empty() && fmt[0] == 'B') {
    blankZero = true;
    fmt = fmt.substr(1);
  }
  if (fmt.size() >= 4 && fmt.compare(fmt.size() - 4, 4, "EEEE") == 0) {
    eeee = true;
    fmt.resize(fmt.size() - 4);
  }
  if (fmt == "X" || (fmt.find_first_not_of("X0") == std::string::npos && fmt.find('X') != std::string::npos)) {
    if (v.sign() < 0) return std::string(fmt.size() + 1, '#');
    static const char* hexDigits = "0123456789ABCDEF";
    const Decimal sixteen = Decimal::fromInt(16);
    Decimal rest = v.rounded(0);
    std::string h;
    do {
      const Decimal digit = rest.mod(sixteen);
      int64_t d = 0;
      digit.toInt64(d);
      h.insert(h.begin(), hexDigits[d]);
      rest = (rest - digit) / sixteen;
    } while (!rest.isZero());
    if (h.size() > fmt.size()) return std::string(fmt.size() + 1, '#');
    bool zeros = fmt[0] == '0';
    std::string padded = std::string(fmt.size() - h.size(), zeros ? '0' : ' ') + h;
    return fm ? h : " " + padded;
  }
  size_t dot = fmt.find_first_of(".D");
  std::string intPart = dot == std::string::npos ? fmt : fmt.substr(0, dot);
  std::string fracPart = dot == std::string::npos ? "" : fmt.substr(dot + 1);
  for (char c : intPart + fracPart)
    if (c != '9' && c != '0' && c != ',' && c != 'G') ora(1481);
  int fracDigits = static_cast<int>(fracPart.size());
  bool neg = v.sign() < 0;
  const Decimal a = v.abs();
  if (eeee) {
    // one digit, FRACDIGITS more, and an exponent of at least two digits: 1.2E+03
    int lead = 0;
    std::string ds = "0";
    if (!a.isZero()) {
      int ex = 0;
      a.digits(ds, ex);
      lead = ex + static_cast<int>(ds.size()) - 1;
      a.rounded(fracDigits - lead).digits(ds, ex);
      lead = ex + static_cast<int>(ds.size()) - 1;
    }
    ds.resize(static_cast<size_t>(fracDigits) + 1, '0');
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", lead < 0 ? '-' : '+', std::abs(lead));
    std::string s = ds.substr(0, 1) + (fracDigits ? "." + ds.substr(1) : "") + ebuf;
    return (fm ? "" : " ") + std::string(neg ? "-" : "") + s;
  }
  const Decimal r = a.rounded(fracDigits);
  std::string ip, fp;
  fixedDigits(r, fracDigits, ip, fp);
  // FM drops the zeros that 9s after the point would show (0s keep theirs).
  if (fm)
    for (size_t k = fracPart.size(); k > 0 && fracPart[k - 1] == '9' && !fp.empty() && fp.back() == '0'; --k)
      fp.pop_back();
  int intSlots = 0;
  for (char c : intPart)
    if (c == '9' || c == '0') ++intSlots;
  if (ip == "0") {
    // a leading zero shows only where the format has a 0
    bool zero = intPart.find('0') != std::string::npos;
    ip = zero ? "0" : (intSlots == 0 || fracDigits > 0 ? "" : "0");
  }
  if (static_cast<int>(ip.size()) > intSlots) return std::string(fmt.size() + 1 + (dollar ? 1 : 0), '#');
  if (blankZero && r.isZero()) return std::string(fmt.size() + 1, ' ');
  // lay the integer digits into the format from the right
  std::string out;
  int di = static_cast<int>(ip.size()) - 1;
  size_t firstZero = intPart.find('0');
  for (int k = static_cast<int>(intPart.size()) - 1; k >= 0; --k) {
    char f = intPart[static_cast<size_t>(k)];
    if (f == ',' || f == 'G') {
      if (di >= 0 || (firstZero != std::string::npos && static_cast<size_t>(k) > firstZero))
        out.insert(out.begin(), ',');
      else
        out.insert(out.begin(), ' ');
      continue;
    }
    if (di >= 0) {
      out.insert(out.begin(), ip[static_cast<size_t>(di--)]);
    } else if (firstZero != std::string::npos && static_cast<size_t>(k) >= firstZero) {
      out.insert(out.begin(), '0');
    } else {
      out.insert(out.begin(), ' ');
    }
  }
  if (dot != std::string::npos) out += "." + fp;
  // sign and currency sit just before the first digit
  size_t firstNonBlank = out.find_first_not_of(' ');
  if (firstNonBlank == std::string::npos) firstNonBlank = out.size();
  std::string lead = out.substr(0, firstNonBlank), body = out.substr(firstNonBlank);
  if (dollar) body = "$" + body;
  if (signLeft) body = std::string(neg ? "-" : "+") + body;
  else if (!minusRight && !pr) body = std::string(neg ? "-" : (fm ? "" : " ")) + body;
  if (minusRight) body += neg ? "-" : (fm ? "" : " ");
  if (pr) body = neg ? "<" + body + ">" : (fm ? body : " " + body + " ");
  std::string res = lead + body;
  if (fm) {
    size_t b = res.find_first_not_of(' ');
    res = b == std::string::npos ? "" : res.substr(b);
  }
  return res;
}

// ---- host access -------------------------------------------------------------------------

FunctionHost* host(sqlite3_context* ctx) {
  return static_cast<FunctionHost*>(sqlite3_user_data(ctx));
}
std::string sessionDateFormat(sqlite3_context* ctx) {
  FunctionHost* h = host(ctx);
  return h ? h->context().dateFormat : std::string("DD-MON-YY");
}
std::string sessionDateLanguage(sqlite3_context* ctx) {
  FunctionHost* h = host(ctx);
  return h ? h->context().dateLanguage : std::string("AMERICAN");
}
std::string textArg(sqlite3_value* v);
// The date language of a call: its NLS argument (ARGC > INDEX) or the session's.
std::string dateLanguageArg(sqlite3_context* ctx, int argc, sqlite3_value** a, int index) {
  if (argc > index && sqlite3_value_type(a[index]) != SQLITE_NULL) {
    std::string v = nlsArgument(textArg(a[index]), "NLS_DATE_LANGUAGE");
    if (!v.empty()) {
      if (!findDateLanguage(v)) ora(12702);
      return v;
    }
  }
  return sessionDateLanguage(ctx);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Runs F and turns an OraError into an SQLite error whose text starts with the ORA- message.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    F(ctx, argc, argv);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    std::string m = oraMessage(600, {e.what()});
    sqlite3_result_error(ctx, m.c_str(), -1);
  }
}

double dateArg(sqlite3_context* ctx, sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) return sqlite3_value_double(v);
  return dateToJulian(parseDate(textArg(v), sessionDateFormat(ctx), sessionDateLanguage(ctx)));
}

// ---- the functions -----------------------------------------------------------------------

void fNum(sqlite3_context* ctx, int, sqlite3_value** a) { resultNum(ctx, numArg(a[0])); }
void fNtext(sqlite3_context* ctx, int, sqlite3_value** a) { resultText(ctx, textArg(a[0])); }
void fDtext(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT) return resultText(ctx, textArg(a[0]));
  resultText(ctx, formatDate(julianToDate(sqlite3_value_double(a[0])), sessionDateFormat(ctx),
                             sessionDateLanguage(ctx)));
}
void fConcat(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  std::string s;
  for (int i = 0; i < argc; ++i) s += textArg(a[i]);
  resultText(ctx, s);
}
void fDiv(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num x = numArg(a[0]), y = numArg(a[1]);
  if (x.isNull || y.isNull) return sqlite3_result_null(ctx);
  if (y.isInt && y.i == 0) ora(1476);
  if (x.isInt && y.isInt && y.i != -1 && x.i % y.i == 0) return sqlite3_result_int64(ctx, x.i / y.i);
  resultDecimal(ctx, x.exact() / y.exact());
}
// Sums, differences, products and quotients evaluated left to right: OPS holds one of "+-*/"
// for each term after the first. Integers stay on int64 while they fit.
void fArith(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  const char* ops = reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
  const int nops = sqlite3_value_bytes(a[0]);
  if (!ops || nops != argc - 2) ora(600, {"arith"});
  Num acc = numArg(a[1]);
  if (acc.isNull) return sqlite3_result_null(ctx);
  bool exact = false;
  Decimal x;
  for (int k = 0; k < nops; ++k) {
    Num t = numArg(a[k + 2]);
    if (t.isNull) return sqlite3_result_null(ctx);
    const char op = ops[k];
    if (!exact && acc.isInt && t.isInt) {
      int64_t r = 0;
      bool fits = false;
      switch (op) {
        case '+': fits = !__builtin_add_overflow(acc.i, t.i, &r); break;
        case '-': fits = !__builtin_sub_overflow(acc.i, t.i, &r); break;
        case '*': fits = !__builtin_mul_overflow(acc.i, t.i, &r); break;
        default:
          if (t.i == 0) ora(1476);
          fits = t.i != -1 && acc.i % t.i == 0;
          if (fits) r = acc.i / t.i;
      }
      if (fits) {
        acc.i = r;
        continue;
      }
    }
    if (!exact) {
      x = acc.exact();
      exact = true;
    }
    switch (op) {
      case '+': x = x + t.exact(); break;
      case '-': x = x - t.exact(); break;
      case '*': x = x * t.exact(); break;
      default: x = x / t.exact();
    }
  }
  if (exact) return resultDecimal(ctx, x);
  sqlite3_result_int64(ctx, acc.i);
}
void fNeg(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull) return sqlite3_result_null(ctx);
  if (n.isInt && n.i != INT64_MIN) return sqlite3_result_int64(ctx, -n.i);
  if (!n.isInt && !n.big) return sqlite3_result_double(ctx, -n.d);
  resultDecimal(ctx, -n.exact());
}
void fAbs(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull) return sqlite3_result_null(ctx);
  if (n.isInt && n.i != INT64_MIN) return sqlite3_result_int64(ctx, n.i < 0 ? -n.i : n.i);
  if (!n.isInt && !n.big) return sqlite3_result_double(ctx, std::fabs(n.d));
  resultDecimal(ctx, n.exact().abs());
}
int compareNums(const Num& x, const Num& y) {
  if (x.isInt && y.isInt) return x.i < y.i ? -1 : x.i > y.i;
  if (!x.big && !y.big) {
    // canonical doubles order as the decimals they stand for
    if (x.isInt != y.isInt) return x.exact().compare(y.exact());
    return x.d < y.d ? -1 : x.d > y.d;
  }
  return x.exact().compare(y.exact());
}
// Oracle's bytes of an int64, as Decimal::oracleBytes gives them, without the big arithmetic.
size_t intOracleBytes(int64_t v, unsigned char* out) {
  if (v == 0) {
    out[0] = 0x80;
    return 1;
  }
  const bool neg = v < 0;
  uint64_t m = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  unsigned char digits[10];
  int n = 0;
  for (; m; m /= 100) digits[n++] = static_cast<unsigned char>(m % 100);  // least significant first
  int low = 0;
  while (digits[low] == 0) ++low;
  size_t k = 0;
  out[k++] = static_cast<unsigned char>(neg ? 62 - (n - 1) : 193 + (n - 1));
  for (int g = n - 1; g >= low; --g) out[k++] = static_cast<unsigned char>(neg ? 101 - digits[g] : digits[g] + 1);
  if (neg) out[k++] = 102;  // an int64 has at most ten base-100 digits, fewer than twenty
  return k;
}
// The sort key of a number: Oracle's bytes, which order as the numbers do, so numbers held
// natively and numbers in the exact form sort among each other by value.
void fNkey(sqlite3_context* ctx, int, sqlite3_value** a) {
  unsigned char buf[24];
  switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
      const size_t n = intOracleBytes(sqlite3_value_int64(a[0]), buf);
      return sqlite3_result_blob(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(a[0]);
      if (std::floor(d) == d && std::fabs(d) < 9e18) {
        const size_t n = intOracleBytes(static_cast<int64_t>(d), buf);
        return sqlite3_result_blob(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
      }
      const std::string b = Decimal::fromDouble(d).oracleBytes();
      return sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
      const int n = sqlite3_value_bytes(a[0]);
      if (n >= 3 && p[0] == 0 && p[1] == 'N') return sqlite3_result_blob(ctx, p + 2, n - 2, SQLITE_TRANSIENT);
      break;
    }
    default: break;
  }
  sqlite3_result_value(ctx, a[0]);
}
// -1, 0 or 1 as X is below, equal to or above Y; NULL when either is.
void fNcmp(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num x = numArg(a[0]), y = numArg(a[1]);
  if (x.isNull || y.isNull) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, compareNums(x, y));
}

// SUM, AVG, MIN and MAX of numbers, exact; the state lives on the heap (a Decimal is no POD).
struct NumAgg {
  int64_t count = 0;
  bool exact = false;
  int64_t i = 0;
  Decimal sum;
  Num best;
};
NumAgg* aggState(sqlite3_context* ctx, bool create) {
  auto** p = static_cast<NumAgg**>(sqlite3_aggregate_context(ctx, create ? sizeof(NumAgg*) : 0));
  if (!p) return nullptr;
  if (!*p && create) *p = new NumAgg;
  return *p;
}
void sumStep(sqlite3_context* ctx, int, sqlite3_value** a) {
  try {
    Num x = numArg(a[0]);
    if (x.isNull) return;
    NumAgg* s = aggState(ctx, true);
    if (!s) return sqlite3_result_error_nomem(ctx);
    ++s->count;
    int64_t r = 0;
    if (!s->exact && x.isInt && !__builtin_add_overflow(s->i, x.i, &r)) {
      s->i = r;
      return;
    }
    if (!s->exact) {
      s->sum = Decimal::fromInt(s->i);
      s->exact = true;
    }
    s->sum = s->sum + x.exact();
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}
void sumFinalImpl(sqlite3_context* ctx, bool average) {
  NumAgg* s = aggState(ctx, false);
  std::unique_ptr<NumAgg> owned(s);
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  try {
    if (!average) {
      if (!s->exact) return sqlite3_result_int64(ctx, s->i);
      return resultDecimal(ctx, s->sum);
    }
    if (!s->exact && s->i % s->count == 0) return sqlite3_result_int64(ctx, s->i / s->count);
    Decimal total = s->exact ? s->sum : Decimal::fromInt(s->i);
    resultDecimal(ctx, total / Decimal::fromInt(s->count));
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}
void sumFinal(sqlite3_context* ctx) { sumFinalImpl(ctx, false); }
void avgFinal(sqlite3_context* ctx) { sumFinalImpl(ctx, true); }
template <bool Max>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** a) {
  try {
    Num x = numArg(a[0]);
    if (x.isNull) return;
    NumAgg* s = aggState(ctx, true);
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (s->best.isNull || (Max ? compareNums(x, s->best) > 0 : compareNums(x, s->best) < 0))
      s->best = std::move(x);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}
void extremeFinal(sqlite3_context* ctx) {
  NumAgg* s = aggState(ctx, false);
  std::unique_ptr<NumAgg> owned(s);
  if (!s) return sqlite3_result_null(ctx);
  resultNum(ctx, s->best);
}
void fDateAdd(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (anyNull(2, a)) return sqlite3_result_null(ctx);
  double d = dateArg(ctx, a[0]);
  Num n = numArg(a[1]);
  sqlite3_result_double(ctx, dateToJulian(julianToDate(d + n.value())));
}
void fToDate(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // the implicit conversion passes a value that already is a date (a bound DATE) through
  int t = sqlite3_value_type(a[0]);
  if (argc == 1 && (t == SQLITE_FLOAT || t == SQLITE_INTEGER))
    return sqlite3_result_double(ctx, dateToJulian(julianToDate(sqlite3_value_double(a[0]))));
  std::string fmt = argc > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL ? textArg(a[1])
                                                                        : sessionDateFormat(ctx);
  sqlite3_result_double(ctx, dateToJulian(parseDate(textArg(a[0]), fmt, dateLanguageArg(ctx, argc, a, 2))));
}
void fToCharDate(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string fmt = sqlite3_value_type(a[1]) != SQLITE_NULL ? textArg(a[1]) : sessionDateFormat(ctx);
  resultText(ctx, formatDate(julianToDate(dateArg(ctx, a[0])), fmt, dateLanguageArg(ctx, argc, a, 2)));
}
void fToCharNum(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(a[1]) == SQLITE_NULL)
    return resultText(ctx, n.isInt ? numberText(n.i) : n.big ? n.dec.text() : Decimal::fromDouble(n.d).text());
  resultText(ctx, formatNumber(n.exact(), textArg(a[1])));
}
void resultValue(sqlite3_context* ctx, const Value& v);
void fToNumber(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string s = textArg(a[0]);
  if (argc > 1) {
    // a format only says where group separators and currency may appear
    std::string f = upper(textArg(a[1]));
    if (f.find('X') != std::string::npos) {
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::strtoull(s.c_str(), nullptr, 16)));
      return;
    }
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ',' || c == '$'; }),
            s.end());
    if (!s.empty() && s.back() == '-') s = "-" + s.substr(0, s.size() - 1);
  }
  resultValue(ctx, textToNumber(s));
}
void fRound(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]), p = numArg(a[1]);
  if (n.isNull || p.isNull) return sqlite3_result_null(ctx);
  int places = static_cast<int>(std::trunc(p.value()));
  if (n.isInt && places >= 0) return sqlite3_result_int64(ctx, n.i);
  resultDecimal(ctx, n.exact().rounded(places));
}
void fTrunc(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]), p = numArg(a[1]);
  if (n.isNull || p.isNull) return sqlite3_result_null(ctx);
  int places = static_cast<int>(std::trunc(p.value()));
  if (n.isInt && places >= 0) return sqlite3_result_int64(ctx, n.i);
  resultDecimal(ctx, n.exact().truncated(places));
}
OraDate truncDate(OraDate d, const std::string& fmtIn, bool round) {
  std::string f = upper(fmtIn.empty() ? "DD" : fmtIn);
  OraDate r = d;
  r.hour = r.minute = r.second = 0;
  if (f == "DD" || f == "DDD" || f == "J") {
    if (round && d.hour >= 12) r = julianToDate(dateToJulian(r) + 1);
  } else if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") {
    r.day = 1;
    if (round && d.day >= 16) r = addMonths(r, 1);
  } else if (f == "YYYY" || f == "YEAR" || f == "YYY" || f == "YY" || f == "Y" || f == "SYYYY" ||
             f == "RRRR" || f == "RR" || f == "SYEAR") {
    r.day = 1;
    r.month = 1;
    if (round && d.month >= 7) r.year += 1;
  } else if (f == "Q") {
    r.day = 1;
    r.month = (d.month - 1) / 3 * 3 + 1;
    if (round && (d.month - r.month > 1 || (d.month - r.month == 1 && d.day >= 16))) r = addMonths(r, 3);
  } else if (f == "HH" || f == "HH12" || f == "HH24") {
    r.hour = d.hour;
    if (round && d.minute >= 30) r = julianToDate(dateToJulian(r) + 1.0 / 24);
  } else if (f == "MI") {
    r.hour = d.hour;
    r.minute = d.minute;
    if (round && d.second >= 30) r = julianToDate(dateToJulian(r) + 1.0 / 1440);
  } else if (f == "D" || f == "DY" || f == "DAY") {
    int wd = weekday(d);
    double start = dateToJulian(r) - wd;
    if (round && (wd > 3 || (wd == 3 && d.hour >= 12))) start += 7;
    r = julianToDate(start);
  } else {
    ora(1821);
  }
  return r;
}
void fTruncDate(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string f = sqlite3_value_type(a[1]) == SQLITE_NULL ? "" : textArg(a[1]);
  sqlite3_result_double(ctx, dateToJulian(truncDate(julianToDate(dateArg(ctx, a[0])), f, false)));
}
void fRoundDate(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string f = sqlite3_value_type(a[1]) == SQLITE_NULL ? "" : textArg(a[1]);
  sqlite3_result_double(ctx, dateToJulian(truncDate(julianToDate(dateArg(ctx, a[0])), f, true)));
}

// Oracle positions count from 1; 0 counts as 1, negative from the end.
void fSubstr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (anyNull(argc, a)) return sqlite3_result_null(ctx);
  std::string s = textArg(a[0]);
  int64_t n = charLength(s);
  int64_t pos = static_cast<int64_t>(std::trunc(numArg(a[1]).value()));
  if (pos == 0) pos = 1;
  if (pos < 0) pos = n + pos + 1;
  if (pos < 1 || pos > n) return sqlite3_result_null(ctx);
  int64_t len = n - pos + 1;
  if (argc > 2) {
    double l = numArg(a[2]).value();
    if (l < 1) return sqlite3_result_null(ctx);
    len = std::min<int64_t>(len, static_cast<int64_t>(std::trunc(l)));
  }
  size_t from = charOffset(s, pos - 1);
  resultText(ctx, s.substr(from, charOffset(s, pos - 1 + len) - from));
}
void fInstr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (anyNull(argc, a)) return sqlite3_result_null(ctx);
  // work on the database bytes (one per character), so positions count characters
  auto single = [](const std::string& t) {
    std::string r;
    for (int b : databaseBytes(t)) r += static_cast<char>(b);
    return r;
  };
  std::string s = single(textArg(a[0])), sub = single(textArg(a[1]));
  int64_t pos = argc > 2 ? static_cast<int64_t>(std::trunc(numArg(a[2]).value())) : 1;
  int64_t occ = argc > 3 ? static_cast<int64_t>(std::trunc(numArg(a[3]).value())) : 1;
  if (pos == 0 || occ < 1) {
    if (occ < 1) ora(1428, {std::to_string(occ)});
    return sqlite3_result_int64(ctx, 0);
  }
  int64_t n = static_cast<int64_t>(s.size());
  if (pos > 0) {
    size_t from = static_cast<size_t>(pos - 1);
    for (;;) {
      if (from > s.size()) return sqlite3_result_int64(ctx, 0);
      size_t f = s.find(sub, from);
      if (f == std::string::npos) return sqlite3_result_int64(ctx, 0);
      if (--occ == 0) return sqlite3_result_int64(ctx, static_cast<int64_t>(f) + 1);
      from = f + 1;
    }
  }
  int64_t from = n + pos;  // index where the last match may start
  for (;;) {
    if (from < 0) return sqlite3_result_int64(ctx, 0);
    size_t f = s.rfind(sub, static_cast<size_t>(from));
    if (f == std::string::npos) return sqlite3_result_int64(ctx, 0);
    if (--occ == 0) return sqlite3_result_int64(ctx, static_cast<int64_t>(f) + 1);
    from = static_cast<int64_t>(f) - 1;
  }
}
void fLength(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string s = textArg(a[0]);
  if (s.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, charLength(s));
}
void padImpl(sqlite3_context* ctx, int argc, sqlite3_value** a, bool left) {
  if (anyNull(argc, a)) return sqlite3_result_null(ctx);
  std::string s = textArg(a[0]);
  double nd = numArg(a[1]).value();
  if (nd < 1) return sqlite3_result_null(ctx);
  size_t n = static_cast<size_t>(nd);
  std::string p = argc > 2 ? textArg(a[2]) : " ";
  if (p.empty()) return sqlite3_result_null(ctx);
  size_t have = static_cast<size_t>(charLength(s));
  if (have >= n) return resultText(ctx, s.substr(0, charOffset(s, static_cast<int64_t>(n))));
  size_t want = n - have, pchars = static_cast<size_t>(charLength(p));
  std::string fill;
  for (size_t k = 0; k < want / pchars; ++k) fill += p;
  fill += p.substr(0, charOffset(p, static_cast<int64_t>(want % pchars)));
  resultText(ctx, left ? fill + s : s + fill);
}
void fLpad(sqlite3_context* ctx, int argc, sqlite3_value** a) { padImpl(ctx, argc, a, true); }
void fRpad(sqlite3_context* ctx, int argc, sqlite3_value** a) { padImpl(ctx, argc, a, false); }
void trimImpl(sqlite3_context* ctx, int argc, sqlite3_value** a, bool l, bool r) {
  if (anyNull(argc, a)) return sqlite3_result_null(ctx);
  std::string s = textArg(a[0]);
  std::string set = argc > 1 ? textArg(a[1]) : " ";
  // whole characters: a set's byte must not cut into a two-byte character
  auto inSet = [&](size_t at, size_t len) {
    std::string c = s.substr(at, len);
    for (size_t k = 0; k < set.size();) {
      size_t n = charOffset(set.substr(k, 4), 1);
      if (set.compare(k, n, c) == 0) return true;
      k += n;
    }
    return false;
  };
  size_t b = 0, e = s.size();
  if (l)
    while (b < e) {
      size_t n = charOffset(s.substr(b, 4), 1);
      if (!inSet(b, n)) break;
      b += n;
    }
  if (r)
    while (e > b) {
      size_t k = e - 1;
      while (k > b && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
      if (!inSet(k, e - k)) break;
      e = k;
    }
  resultText(ctx, s.substr(b, e - b));
}
void fLtrim(sqlite3_context* ctx, int argc, sqlite3_value** a) { trimImpl(ctx, argc, a, true, false); }
void fRtrim(sqlite3_context* ctx, int argc, sqlite3_value** a) { trimImpl(ctx, argc, a, false, true); }
void fTrim(sqlite3_context* ctx, int argc, sqlite3_value** a) { trimImpl(ctx, argc, a, true, true); }
void fInitcap(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  resultText(ctx, nlsCase(textArg(a[0]), 1));
}
void fReplace(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string s = textArg(a[0]), from = textArg(a[1]);
  std::string to = argc > 2 ? textArg(a[2]) : "";
  if (from.empty()) return resultText(ctx, s);
  std::string out;
  size_t i = 0;
  for (size_t f; (f = s.find(from, i)) != std::string::npos; i = f + from.size())
    out += s.substr(i, f - i) + to;
  out += s.substr(i);
  resultText(ctx, out);
}
void fTranslate(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (anyNull(argc, a)) return sqlite3_result_null(ctx);
  auto chars = [](const std::string& t) {
    std::vector<std::string> r;
    for (size_t i = 0; i < t.size();) {
      size_t n = charOffset(t.substr(i, 4), 1);
      r.push_back(t.substr(i, n));
      i += n;
    }
    return r;
  };
  std::vector<std::string> from = chars(textArg(a[1])), to = chars(textArg(a[2]));
  std::string out;
  for (const std::string& c : chars(textArg(a[0]))) {
    size_t k = static_cast<size_t>(std::find(from.begin(), from.end(), c) - from.begin());
    if (k == from.size()) out += c;
    else if (k < to.size()) out += to[k];
  }
  resultText(ctx, out);
}
void fMod(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num m = numArg(a[0]), n = numArg(a[1]);
  if (m.isNull || n.isNull) return sqlite3_result_null(ctx);
  if (m.isInt && n.isInt) {
    if (n.i == 0) return sqlite3_result_int64(ctx, m.i);
    return sqlite3_result_int64(ctx, n.i == -1 ? 0 : m.i % n.i);
  }
  resultDecimal(ctx, m.exact().mod(n.exact()));
}
void fCeil(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull || n.isInt) return resultNum(ctx, n);
  resultDecimal(ctx, n.exact().ceil());
}
void fFloor(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull || n.isInt) return resultNum(ctx, n);
  resultDecimal(ctx, n.exact().floor());
}
template <double (*F)(double)>
void unaryMath(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull) return sqlite3_result_null(ctx);
  resultNumber(ctx, F(n.value()));
}
double signOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
double sqrtOf(double v) {
  if (v < 0) ora(1428, {numberText(v)});
  return std::sqrt(v);
}
double expOf(double v) { return std::exp(v); }
double lnOf(double v) {
  if (v <= 0) ora(1428, {numberText(v)});
  return std::log(v);
}
double sinOf(double v) { return std::sin(v); }
double cosOf(double v) { return std::cos(v); }
double tanOf(double v) { return std::tan(v); }
void fPower(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num x = numArg(a[0]), y = numArg(a[1]);
  if (x.isNull || y.isNull) return sqlite3_result_null(ctx);
  if (y.isInt && y.i >= -1000 && y.i <= 1000) {
    // whole powers exactly, by squaring
    Decimal base = x.exact(), r = Decimal::fromInt(1);
    if (base.isZero() && y.i < 0) ora(1428, {numberText(x.value())});
    for (int64_t k = y.i < 0 ? -y.i : y.i; k; k >>= 1) {
      if (k & 1) r = r * base;
      if (k > 1) base = base * base;
    }
    return resultDecimal(ctx, y.i < 0 ? Decimal::fromInt(1) / r : r);
  }
  resultNumber(ctx, std::pow(x.value(), y.value()));
}
void fLog(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num b = numArg(a[0]), x = numArg(a[1]);
  if (b.isNull || x.isNull) return sqlite3_result_null(ctx);
  if (b.value() <= 0 || b.value() == 1 || x.value() <= 0) ora(1428, {numberText(x.value())});
  resultNumber(ctx, std::log(x.value()) / std::log(b.value()));
}
void fChr(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num n = numArg(a[0]);
  if (n.isNull) return sqlite3_result_null(ctx);
  int v = static_cast<int>(n.value()) & 0xFF;
  char c[2] = {static_cast<char>(v), 0};
  int len = 1;
  if (v >= 0x80) {  // a Latin-1 character, kept as UTF-8
    c[0] = static_cast<char>(0xC0 | (v >> 6));
    c[1] = static_cast<char>(0x80 | (v & 0x3F));
    len = 2;
  }
  sqlite3_result_text(ctx, c, len, SQLITE_TRANSIENT);  // CHR(0) is a real character
}
void fAscii(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s = textArg(a[0]);
  if (s.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, databaseBytes(s.substr(0, charOffset(s, 1)))[0]);
}
void fAddMonths(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (anyNull(2, a)) return sqlite3_result_null(ctx);
  OraDate d = julianToDate(dateArg(ctx, a[0]));
  sqlite3_result_double(ctx, dateToJulian(addMonths(d, static_cast<int64_t>(std::trunc(numArg(a[1]).value())))));
}
void fMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (anyNull(2, a)) return sqlite3_result_null(ctx);
  OraDate x = julianToDate(dateArg(ctx, a[0])), y = julianToDate(dateArg(ctx, a[1]));
  double months = (x.year - y.year) * 12.0 + (x.month - y.month);
  bool lastX = x.day == daysIn(x.year, x.month), lastY = y.day == daysIn(y.year, y.month);
  if (x.day == y.day || (lastX && lastY)) return resultNumber(ctx, months);
  double secs = ((x.day - y.day) * 86400.0 + (x.hour - y.hour) * 3600.0 +
                 (x.minute - y.minute) * 60.0 + (x.second - y.second));
  resultNumber(ctx, months + secs / (31.0 * 86400.0));
}
void fLastDay(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  OraDate d = julianToDate(dateArg(ctx, a[0]));
  d.day = daysIn(d.year, d.month);
  sqlite3_result_double(ctx, dateToJulian(d));
}
void fNextDay(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (anyNull(2, a)) return sqlite3_result_null(ctx);
  OraDate d = julianToDate(dateArg(ctx, a[0]));
  std::string name = nlsCase(textArg(a[1]), 0);
  const DateLanguage* lang = findDateLanguage(sessionDateLanguage(ctx));
  if (!lang) lang = &americanLanguage();
  int target = -1;
  for (int i = 0; i < 7; ++i)
    if ((name.size() >= 3 && std::string(lang->days[i]).compare(0, name.size(), name) == 0) ||
        name == lang->dayAbbr[i])
      target = i;
  if (target < 0) ora(1846);
  int wd = weekday(d);
  int add = (target - wd + 7) % 7;
  if (add == 0) add = 7;
  sqlite3_result_double(ctx, dateToJulian(d) + add);
}
void fUser(sqlite3_context* ctx, int, sqlite3_value**) {
  FunctionHost* h = host(ctx);
  if (!h) ora(904);
  resultText(ctx, h->context().user);
}
void fUid(sqlite3_context* ctx, int, sqlite3_value**) {
  FunctionHost* h = host(ctx);
  if (!h) ora(904);
  sqlite3_result_int64(ctx, h->context().uid);
}
void fSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  FunctionHost* h = host(ctx);
  OraDate d = h ? h->context().sysdate : now();
  if (d.year == 0) d = now();
  sqlite3_result_double(ctx, dateToJulian(d));
}
void fUserenv(sqlite3_context* ctx, int, sqlite3_value** a) {
  FunctionHost* h = host(ctx);
  if (!h) ora(904);
  const SessionContext& c = h->context();
  std::string p = upper(textArg(a[0]));
  if (p == "SESSIONID") return sqlite3_result_int64(ctx, c.sessionId);
  if (p == "ENTRYID") return sqlite3_result_int64(ctx, c.entryId);
  if (p == "TERMINAL") return resultText(ctx, c.terminal);
  if (p == "LANGUAGE") return resultText(ctx, c.language);
  if (p == "LANG") return resultText(ctx, "US");
  if (p == "ISDBA") return resultText(ctx, c.isDba ? "TRUE" : "FALSE");
  if (p == "CLIENT_INFO") return sqlite3_result_null(ctx);
  ora(2003, {});
}
void fNextval(sqlite3_context* ctx, int, sqlite3_value** a) {
  FunctionHost* h = host(ctx);
  if (!h) ora(2289);
  sqlite3_result_int64(ctx, h->nextval(textArg(a[0]), textArg(a[1])));
}
void fCurrval(sqlite3_context* ctx, int, sqlite3_value** a) {
  FunctionHost* h = host(ctx);
  if (!h) ora(2289);
  sqlite3_result_int64(ctx, h->currval(textArg(a[0]), textArg(a[1])));
}
Value valueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Value::real(sqlite3_value_double(v));
    case SQLITE_TEXT: return Value::text(textArg(v));
    case SQLITE_BLOB: {
      Decimal d;
      if (numberBlob(v, d)) return numberValue(d);
    }
      return Value::bytes(std::string(static_cast<const char*>(sqlite3_value_blob(v)),
                                      static_cast<size_t>(sqlite3_value_bytes(v))));
    default: return Value::null();
  }
}
void resultValue(sqlite3_context* ctx, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return sqlite3_result_null(ctx);
    case Value::Kind::Integer: return sqlite3_result_int64(ctx, v.i);
    case Value::Kind::Real: {
      Decimal d;
      if (!v.s.empty() && Decimal::parse(v.s, d)) return resultDecimal(ctx, d);
      return sqlite3_result_double(ctx, v.d);
    }
    case Value::Kind::Text: return resultText(ctx, v.s);
    case Value::Kind::Date: return sqlite3_result_double(ctx, dateToJulian(v.date));
    case Value::Kind::Bytes:
      return sqlite3_result_blob(ctx, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
  }
}
void fCall(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  FunctionHost* h = host(ctx);
  if (!h) ora(904);
  std::vector<Value> args;
  for (int i = 3; i < argc; ++i) args.push_back(valueOf(a[i]));
  resultValue(ctx, h->callFunction(textArg(a[0]), textArg(a[1]), textArg(a[2]), args));
}
void fRaise(sqlite3_context*, int, sqlite3_value** a) { ora(sqlite3_value_int(a[0])); }
void fConnectGuard(sqlite3_context* ctx, int, sqlite3_value** a) {
  // a walk this deep means the data loops
  if (sqlite3_value_int64(a[0]) > 10000) ora(1436);
  sqlite3_result_int(ctx, 1);
}
bool likeMatch(const std::string& s, size_t si, const std::string& p, size_t pi, int esc) {
  while (pi < p.size()) {
    char c = p[pi];
    if (esc >= 0 && c == static_cast<char>(esc)) {
      if (pi + 1 >= p.size()) ora(1424);
      if (si >= s.size() || s[si] != p[pi + 1]) return false;
      si++;
      pi += 2;
      continue;
    }
    if (c == '%') {
      while (pi < p.size() && p[pi] == '%') ++pi;
      if (pi == p.size()) return true;
      for (size_t k = si; k <= s.size(); ++k)
        if (likeMatch(s, k, p, pi, esc)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    if (c != '_' && c != s[si]) return false;
    ++si;
    ++pi;
  }
  return si == s.size();
}
void fLike(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  int esc = -1;
  if (sqlite3_value_type(a[2]) != SQLITE_NULL) {
    std::string e = textArg(a[2]);
    if (e.size() != 1) ora(1425);
    esc = static_cast<unsigned char>(e[0]);
  }
  sqlite3_result_int(ctx, likeMatch(textArg(a[0]), 0, textArg(a[1]), 0, esc) ? 1 : 0);
}
void extremum(sqlite3_context* ctx, int argc, sqlite3_value** a, bool greatest) {
  if (anyNull(argc, a)) return sqlite3_result_null(ctx);
  bool numeric = true;
  Decimal unused;
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(a[i]) == SQLITE_TEXT ||
        (sqlite3_value_type(a[i]) == SQLITE_BLOB && !numberBlob(a[i], unused)))
      numeric = false;
  int best = 0;
  Num bestNum = numeric ? numArg(a[0]) : Num();
  for (int i = 1; i < argc; ++i) {
    bool better;
    if (numeric) {
      Num x = numArg(a[i]);
      const int c = compareNums(x, bestNum);
      better = greatest ? c > 0 : c < 0;
      if (better) bestNum = std::move(x);
    } else {
      std::string x = textArg(a[i]), y = textArg(a[best]);
      better = greatest ? x > y : x < y;
    }
    if (better) best = i;
  }
  sqlite3_result_value(ctx, a[best]);
}
void fGreatest(sqlite3_context* ctx, int argc, sqlite3_value** a) { extremum(ctx, argc, a, true); }
void fLeast(sqlite3_context* ctx, int argc, sqlite3_value** a) { extremum(ctx, argc, a, false); }

std::vector<int> storedBytes(sqlite3_context* ctx, sqlite3_value* v, int type, int& typ) {
  typ = type;
  std::vector<int> b;
  if (type == static_cast<int>(OraType::Number)) {
    for (unsigned char x : numArg(v).exact().oracleBytes()) b.push_back(x);
  } else if (type == static_cast<int>(OraType::Date)) {
    OraDate d = julianToDate(dateArg(ctx, v));
    int c = d.year / 100 + 100, y = d.year % 100 + 100;
    b = {c, y, d.month, d.day, d.hour + 1, d.minute + 1, d.second + 1};
  } else if (type == 13) {
    // the in-memory date: the year as a 16-bit number, low byte first, then the fields as they are
    OraDate d = julianToDate(dateArg(ctx, v));
    const auto y = static_cast<uint16_t>(d.year);
    b = {y & 0xFF, y >> 8, d.month, d.day, d.hour, d.minute, d.second, 0};
  } else {
    b = databaseBytes(textArg(v));
    if (type == static_cast<int>(OraType::Char)) typ = 96;
    else typ = 1;
  }
  return b;
}
void fVsize(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  int typ = 0;
  sqlite3_result_int64(ctx, static_cast<int64_t>(storedBytes(ctx, a[0], sqlite3_value_int(a[1]), typ).size()));
}
// DUMP(expr, format, start, length): format 8 octal, 10 decimal, 16 hex, 17 characters;
// adding 1000 names the character set. START and LENGTH pick bytes (a negative start counts
// from the end).
void fDump(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return resultText(ctx, "NULL");
  int typ = 0;
  std::vector<int> b = storedBytes(ctx, a[0], sqlite3_value_int(a[1]), typ);
  int64_t fmt = argc > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL ? sqlite3_value_int64(a[2]) : 10;
  bool charset = fmt >= 1000;
  fmt %= 1000;
  if (fmt != 8 && fmt != 16 && fmt != 17) fmt = 10;
  int64_t n = static_cast<int64_t>(b.size());
  int64_t start = argc > 3 && sqlite3_value_type(a[3]) != SQLITE_NULL ? sqlite3_value_int64(a[3]) : 1;
  if (start == 0) start = 1;
  if (start < 0) start = std::max<int64_t>(1, n + start + 1);
  int64_t len = argc > 4 && sqlite3_value_type(a[4]) != SQLITE_NULL ? sqlite3_value_int64(a[4]) : n;
  if (len < 1) len = n;
  std::string s = "Typ=" + std::to_string(typ) + " Len=" + std::to_string(n);
  if (charset && (typ == 1 || typ == 96)) s += " CharacterSet=WE8ISO8859P1";
  s += ": ";
  bool first = true;
  for (int64_t i = start - 1; i < n && i < start - 1 + len; ++i) {
    char buf[16];
    int v = b[static_cast<size_t>(i)];
    if (fmt == 8) std::snprintf(buf, sizeof buf, "%o", v);
    else if (fmt == 16) std::snprintf(buf, sizeof buf, "%x", v);
    else if (fmt == 17) {
      // a printable character as itself, a control character as ^ and its letter
      if (v >= 32 && v < 127) std::snprintf(buf, sizeof buf, "%c", v);
      else if (v < 32) std::snprintf(buf, sizeof buf, "^%c", v + 64);
      else std::snprintf(buf, sizeof buf, "%x", v);
    } else std::snprintf(buf, sizeof buf, "%d", v);
    s += (first ? "" : ",") + std::string(buf);
    first = false;
  }
  resultText(ctx, s);
}
void fIdentity(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, a[0]); }
// A subquery run as a statement of its own on the same connection (the translator sets apart
// subqueries nested deeper than SQLite's parser holds): argument FIRST is its SQL, the
// arguments after the values it reads, as name/value pairs. The prepared statement is kept with
// the calling statement while that runs (KEEP), so a call per row does not prepare it again.
class Detached {
public:
  Detached(sqlite3_context* ctx, int argc, sqlite3_value** a, int first, bool keep = true) {
    st_ = keep ? static_cast<sqlite3_stmt*>(sqlite3_get_auxdata(ctx, first)) : nullptr;
    if (!keep) {
      st_ = owned_ = prepare(ctx, a[first]);
    } else if (st_) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    } else {
      st_ = prepare(ctx, a[first]);
      sqlite3_set_auxdata(ctx, first, st_, finalize);
      // SQLite may drop it at once (out of memory): then this call owns a statement of its own
      if (sqlite3_get_auxdata(ctx, first) != st_) st_ = owned_ = prepare(ctx, a[first]);
    }
    for (int i = first + 1; i + 1 < argc; i += 2) {
      int idx = sqlite3_bind_parameter_index(st_, textArg(a[i]).c_str());
      if (idx > 0) sqlite3_bind_value(st_, idx, a[i + 1]);
    }
  }
  ~Detached() {
    if (owned_) sqlite3_finalize(owned_);
    else if (st_) sqlite3_reset(st_);
  }
  Detached(const Detached&) = delete;
  Detached& operator=(const Detached&) = delete;
  // The next row (true) or the end (false); an error of the statement as the OraError it is.
  bool step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw sqliteError(sqlite3_db_handle(st_));
  }
  sqlite3_value* column(int i) { return sqlite3_column_value(st_, i); }

private:
  static sqlite3_stmt* prepare(sqlite3_context* ctx, sqlite3_value* sqlArg) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string sql = textArg(sqlArg);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
      OraError e = sqliteError(db);
      sqlite3_finalize(st);
      throw e;
    }
    return st;
  }
  static void finalize(void* p) { sqlite3_finalize(static_cast<sqlite3_stmt*>(p)); }
  sqlite3_stmt* st_ = nullptr;
  sqlite3_stmt* owned_ = nullptr;
};

// EXISTS of a detached subquery: osim_exists(sql, name1, value1, ...).
void fExists(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  Detached q(ctx, argc, a, 0);
  sqlite3_result_int(ctx, q.step() ? 1 : 0);
}
// A detached scalar subquery: its one value, NULL without a row, ORA-01427 for a second row.
void fScalar(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  Detached q(ctx, argc, a, 0);
  if (!q.step()) return sqlite3_result_null(ctx);
  sqlite3_value* v = sqlite3_value_dup(q.column(0));
  if (!v) return sqlite3_result_error_nomem(ctx);
  std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)> held(v, sqlite3_value_free);
  if (q.step()) ora(1427);
  sqlite3_result_value(ctx, v);
}
// Whether two values SQLite's IN would find equal: 1, 0, or -1 when either is NULL.
int sameValue(sqlite3_value* x, sqlite3_value* y) {
  const int tx = sqlite3_value_type(x), ty = sqlite3_value_type(y);
  if (tx == SQLITE_NULL || ty == SQLITE_NULL) return -1;
  const bool nx = tx == SQLITE_INTEGER || tx == SQLITE_FLOAT, ny = ty == SQLITE_INTEGER || ty == SQLITE_FLOAT;
  if (nx || ny) {
    if (!nx || !ny) return 0;
    if (tx == SQLITE_INTEGER && ty == SQLITE_INTEGER) return sqlite3_value_int64(x) == sqlite3_value_int64(y);
    return sqlite3_value_double(x) == sqlite3_value_double(y);
  }
  if (tx != ty) return 0;
  const void* px = tx == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(x)) : sqlite3_value_blob(x);
  const void* py = ty == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(y)) : sqlite3_value_blob(y);
  const int n = sqlite3_value_bytes(x);
  return n == sqlite3_value_bytes(y) && (n == 0 || std::memcmp(px, py, static_cast<size_t>(n)) == 0);
}
// X IN a detached subquery: osim_in(x, sql, name1, value1, ...), with SQL's three values:
// 1 on a match, else NULL when X or a row's value is NULL, else 0. osim_in_once reads the rows
// of a subquery that does not depend on the row once per statement and keeps them.
void fIn(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  Detached q(ctx, argc, a, 1);
  bool unknown = false;
  while (q.step()) {
    const int same = sameValue(a[0], q.column(0));
    if (same == 1) return sqlite3_result_int(ctx, 1);
    if (same < 0) unknown = true;
  }
  if (unknown) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, 0);
}
// What equality of sameValue compares: numbers by value (a whole double as the integer), text
// and bytes as they are.
std::string valueKey(sqlite3_value* v) {
  std::string k;
  auto put = [&k](char tag, const void* p, size_t n) {
    k += tag;
    k.append(static_cast<const char*>(p), n);
  };
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const int64_t i = sqlite3_value_int64(v);
      put('i', &i, sizeof i);
      break;
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_value_double(v);
      if (std::floor(d) == d && std::fabs(d) < 9e18) {
        const int64_t i = static_cast<int64_t>(d);
        put('i', &i, sizeof i);
      } else {
        put('f', &d, sizeof d);
      }
      break;
    }
    case SQLITE_TEXT:
      put('t', sqlite3_value_text(v), static_cast<size_t>(sqlite3_value_bytes(v)));
      break;
    default:
      put('b', sqlite3_value_blob(v), static_cast<size_t>(sqlite3_value_bytes(v)));
  }
  return k;
}
struct ValueSet {
  std::unordered_set<std::string> keys;
  bool rows = false, hasNull = false;
};
void deleteValueSet(void* p) { delete static_cast<ValueSet*>(p); }
void fInOnce(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  auto* set = static_cast<ValueSet*>(sqlite3_get_auxdata(ctx, 1));
  std::unique_ptr<ValueSet> fresh;
  if (!set) {
    fresh = std::make_unique<ValueSet>();
    Detached q(ctx, argc, a, 1, false);
    while (q.step()) {
      fresh->rows = true;
      sqlite3_value* v = q.column(0);
      if (sqlite3_value_type(v) == SQLITE_NULL) fresh->hasNull = true;
      else fresh->keys.insert(valueKey(v));
    }
    set = fresh.get();
  }
  int result = 0;  // -1: NULL
  if (!set->rows) result = 0;
  else if (sqlite3_value_type(a[0]) == SQLITE_NULL) result = -1;
  else if (set->keys.count(valueKey(a[0]))) result = 1;
  else result = set->hasNull ? -1 : 0;
  if (fresh) sqlite3_set_auxdata(ctx, 1, fresh.release(), deleteValueSet);
  if (result < 0) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, result);
}

// NLS_NUMERIC_CHARACTERS of a call (decimal, then group): its NLS argument or the session's.
std::string numericChars(sqlite3_context* ctx, sqlite3_value* nls) {
  if (sqlite3_value_type(nls) != SQLITE_NULL) {
    std::string v = nlsArgument(textArg(nls), "NLS_NUMERIC_CHARACTERS");
    if (!v.empty()) {
      if (!validNumericCharacters(v)) ora(12702);
      return v;
    }
  }
  FunctionHost* h = host(ctx);
  return h ? h->context().numericChars : std::string(".,");
}
struct NumberMarks {
  bool decimal = false, group = false;  // the format has D / G
};
NumberMarks numberMarks(sqlite3_value* fmt, bool& noFormat) {
  NumberMarks m;
  noFormat = sqlite3_value_type(fmt) == SQLITE_NULL;
  if (noFormat) return m;
  std::string f = upper(textArg(fmt));
  m.decimal = f.find('D') != std::string::npos;
  m.group = f.find('G') != std::string::npos;
  return m;
}
// The text of TO_CHAR(number, fmt, nls): D and G (or the plain decimal point without a format)
// become the NLS characters.
void fNlsNumOut(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string chars = numericChars(ctx, a[2]);
  std::string s = textArg(a[0]);
  if (chars == ".,") return resultText(ctx, s);
  bool none = false;
  NumberMarks m = numberMarks(a[1], none);
  for (char& c : s) {
    if (c == '.' && (none || m.decimal)) c = chars[0];
    else if (c == ',' && m.group) c = chars[1];
  }
  resultText(ctx, s);
}
// The input of TO_NUMBER(text, fmt, nls) in the plain characters the number reader takes.
void fNlsNumIn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, a[0]);
  std::string chars = numericChars(ctx, a[2]);
  std::string s = textArg(a[0]);
  if (chars == ".,") return resultText(ctx, s);
  bool none = false;
  NumberMarks m = numberMarks(a[1], none);
  std::string out;
  for (char c : s) {
    if (none) {
      if (c == '.' || c == ',') {
        if (c != chars[0]) ora(1722);
      }
      out += c == chars[0] ? '.' : c;
    } else if (m.group && c == chars[1]) {
      out += ',';
    } else if (m.decimal && c == chars[0]) {
      out += '.';
    } else if ((c == '.' || c == ',') && (m.decimal || m.group)) {
      ora(1722);
    } else {
      out += c;
    }
  }
  resultText(ctx, out);
}
void fBitand(sqlite3_context* ctx, int, sqlite3_value** a) {
  Num x = numArg(a[0]), y = numArg(a[1]);
  if (x.isNull || y.isNull) return sqlite3_result_null(ctx);
  auto whole = [](const Num& n) {
    return n.isInt ? n.i : static_cast<int64_t>(std::trunc(n.d));
  };
  sqlite3_result_int64(ctx, whole(x) & whole(y));
}
void fUpper(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  resultText(ctx, nlsCase(textArg(a[0]), 0));
}
void fLower(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  resultText(ctx, nlsCase(textArg(a[0]), 2));
}
void fRawToHex(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const unsigned char* p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
  int n = sqlite3_value_bytes(a[0]);
  std::string s;
  char buf[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    s += buf;
  }
  resultText(ctx, s);
}
void fHexToRaw(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string h = textArg(a[0]), out;
  if (h.size() % 2) h = "0" + h;
  for (size_t i = 0; i < h.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(h[i])) ||
        !std::isxdigit(static_cast<unsigned char>(h[i + 1])))
      ora(1465);
    out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  }
  sqlite3_result_blob(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}
void fSoundex(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string s = upper(textArg(a[0]));
  if (s.empty()) return sqlite3_result_null(ctx);
  static const char* codes = "01230120022455012623010202";
  std::string out;
  char last = 0;
  for (char c : s) {
    if (!std::isalpha(static_cast<unsigned char>(c))) continue;
    char code = codes[c - 'A'];
    if (out.empty()) {
      out += c;
      last = code;
      continue;
    }
    if (code != '0' && code != last) out += code;
    if (c != 'H' && c != 'W') last = code;
    if (out.size() == 4) break;
  }
  while (out.size() < 4) out += '0';
  resultText(ctx, out);
}
void fStore(sqlite3_context* ctx, int, sqlite3_value** a) {
  CatalogColumn c;
  c.type = static_cast<OraType>(sqlite3_value_int(a[1]));
  c.size = sqlite3_value_int(a[2]);
  c.precision = sqlite3_value_int(a[3]);
  c.scale = sqlite3_value_int(a[4]);
  c.nullable = sqlite3_value_int(a[5]) != 0;
  bool update = sqlite3_value_int(a[6]) != 0;
  Value v = valueOf(a[0]);
  if (c.type == OraType::Date && (v.kind == Value::Kind::Real || v.kind == Value::Kind::Integer))
    v = Value::dateValue(julianToDate(v.kind == Value::Kind::Real ? v.d : static_cast<double>(v.i)));
  if ((v.isNull() || (v.kind == Value::Kind::Text && v.s.empty())) && !c.nullable)
    ora(update ? 1407 : 1400, {textArg(a[7])});
  resultValue(ctx, coerceToColumn(v, c, sessionDateFormat(ctx), sessionDateLanguage(ctx)));
}

// Aggregates STDDEV and VARIANCE (sample, as Oracle: one row gives 0).
struct Moments {
  int64_t n;
  double mean, m2;
};
void momentsStep(sqlite3_context* ctx, int, sqlite3_value** a) {
  try {
    Num x = numArg(a[0]);
    if (x.isNull) return;
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, sizeof(Moments)));
    if (!m) return;
    m->n++;
    double d = x.value() - m->mean;
    m->mean += d / static_cast<double>(m->n);
    m->m2 += d * (x.value() - m->mean);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}
void varianceFinal(sqlite3_context* ctx) {
  auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, 0));
  if (!m || m->n == 0) return sqlite3_result_null(ctx);
  double v = m->n > 1 ? m->m2 / static_cast<double>(m->n - 1) : 0;
  resultNumber(ctx, v);
}
void stddevFinal(sqlite3_context* ctx) {
  auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, 0));
  if (!m || m->n == 0) return sqlite3_result_null(ctx);
  double v = m->n > 1 ? m->m2 / static_cast<double>(m->n - 1) : 0;
  resultNumber(ctx, std::sqrt(v));
}

struct Reg {
  const char* name;
  int args;
  Fn fn;
  bool deterministic;
};

}  // namespace

// ---- public ------------------------------------------------------------------------------

double dateToJulian(const OraDate& d) {
  return static_cast<double>(civilToJdn(d.year, d.month, d.day)) - 0.5 +
         (d.hour * 3600.0 + d.minute * 60.0 + d.second) / 86400.0;
}

OraDate julianToDate(double j) {
  // Oracle's dates run from 4712 BC to 9999 AD
  if (!(j >= 0.0 && j < 5373484.5)) ora(1841);
  double shifted = j + 0.5;
  int64_t day = static_cast<int64_t>(std::floor(shifted));
  int64_t secs = std::llround((shifted - static_cast<double>(day)) * 86400.0);
  if (secs >= 86400) {
    ++day;
    secs -= 86400;
  }
  OraDate d;
  jdnToCivil(day, d.year, d.month, d.day);
  d.hour = static_cast<int>(secs / 3600);
  d.minute = static_cast<int>(secs / 60 % 60);
  d.second = static_cast<int>(secs % 60);
  return d;
}

std::string numberText(int64_t v) { return std::to_string(v); }

std::string numberText(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  size_t e = s.find('e');
  if (e != std::string::npos) {
    // Oracle's scientific form: 1.5E+20
    std::string m = s.substr(0, e), x = s.substr(e + 1);
    int ex = std::atoi(x.c_str());
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    return m + eb;
  }
  if (s.compare(0, 2, "0.") == 0) s = s.substr(1);
  else if (s.compare(0, 3, "-0.") == 0) s = "-" + s.substr(2);
  return s;
}

Value textToNumber(const std::string& text) {
  double d = 0;
  bool integral = false;
  int64_t i = 0;
  if (!parseNumber(text, d, integral, i)) ora(1722);
  if (integral) return Value::integer(i);
  Decimal x;
  if (!Decimal::parse(text, x)) ora(1722);
  return numberValue(x);
}

Value numberValue(const numbers::Decimal& d) {
  int64_t i = 0;
  if (d.toInt64(i)) return Value::integer(i);
  if (d.fitsDouble()) return Value::real(d.toDouble());
  // the digits once: the text kept is also what the nearest double is read from
  Value v;
  v.kind = Value::Kind::Real;
  v.s = d.exactText();
  v.d = std::strtod(v.s.c_str(), nullptr);
  return v;
}

numbers::Decimal numberDecimal(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer: return Decimal::fromInt(v.i);
    case Value::Kind::Real: {
      Decimal d;
      if (!v.s.empty() && Decimal::parse(v.s, d)) return d;
      return Decimal::fromDouble(v.d);
    }
    case Value::Kind::Text: {
      Decimal d;
      if (!Decimal::parse(v.s, d)) ora(1722);
      return d;
    }
    default: ora(932);
  }
}

std::string formatDate(const OraDate& d, const std::string& format, const std::string& language) {
  const DateLanguage* langp = findDateLanguage(language);
  const DateLanguage& lang = langp ? *langp : americanLanguage();
  auto widest = [](const char* const* names, int count) {
    int64_t w = 0;
    for (int k = 0; k < count; ++k) w = std::max(w, charLength(names[k]));
    return w;
  };
  auto padName = [](std::string s, int64_t width) {
    int64_t n = charLength(s);
    if (n < width) s.append(static_cast<size_t>(width - n), ' ');
    return s;
  };
  std::string out;
  for (const FmtToken& t : tokenizeDateFormat(format)) {
    if (t.kind == FmtToken::Literal) {
      out += t.text;
      continue;
    }
    const std::string& e = t.text;
    bool fm = t.fm;
    // a numeric element, with its TH / SP / SPTH suffix
    auto number = [&](int64_t v, int width) {
      if (t.suffix == FmtToken::Sp || t.suffix == FmtToken::SpTh)
        return nlsCase(spellNumber(v, t.suffix == FmtToken::SpTh), t.caseMode);
      std::string s = pad(static_cast<int>(v), width, fm);
      if (t.suffix == FmtToken::Th) s += t.suffixLower ? lower(ordinalSuffix(v)) : ordinalSuffix(v);
      return s;
    };
    int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
    int doy = static_cast<int>(civilToJdn(d.year, d.month, d.day) - civilToJdn(d.year, 1, 1)) + 1;
    if (e == "YYYY" || e == "RRRR") out += number(d.year, 4);
    else if (e == "SYYYY") out += (d.year < 0 ? "-" : fm ? "" : " ") + number(std::abs(d.year), 4);
    else if (e == "YYY") out += number(d.year % 1000, 3);
    else if (e == "YY" || e == "RR") out += number(d.year % 100, 2);
    else if (e == "Y") out += number(d.year % 10, 1);
    else if (e == "CC") out += number((d.year + 99) / 100, 2);
    else if (e == "MM") out += number(d.month, 2);
    else if (e == "MON") out += nlsCase(lang.monthAbbr[d.month - 1], t.caseMode);
    else if (e == "MONTH") {
      std::string m = nlsCase(lang.months[d.month - 1], t.caseMode);
      out += fm ? m : padName(m, widest(lang.months, 12));
    } else if (e == "RM") {
      static const char* roman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
      std::string m = t.caseMode == 2 ? lower(roman[d.month - 1]) : roman[d.month - 1];
      out += fm ? m : padName(m, 4);
    } else if (e == "DD") out += number(d.day, 2);
    else if (e == "DDD") out += number(doy, 3);
    else if (e == "D") out += number(weekday(d) + 1, 1);
    else if (e == "DY") out += nlsCase(lang.dayAbbr[weekday(d)], t.caseMode);
    else if (e == "DAY") {
      std::string m = nlsCase(lang.days[weekday(d)], t.caseMode);
      out += fm ? m : padName(m, widest(lang.days, 7));
    } else if (e == "HH24") out += number(d.hour, 2);
    else if (e == "HH" || e == "HH12") out += number(hour12, 2);
    else if (e == "MI") out += number(d.minute, 2);
    else if (e == "SS") out += number(d.second, 2);
    else if (e == "SSSSS") out += number(d.hour * 3600 + d.minute * 60 + d.second, 5);
    else if (e == "AM" || e == "PM") out += applyCase(d.hour < 12 ? "AM" : "PM", t.caseMode);
    else if (e == "A.M." || e == "P.M.") out += applyCase(d.hour < 12 ? "A.M." : "P.M.", t.caseMode);
    else if (e == "AD" || e == "BC") out += applyCase(d.year < 0 ? "BC" : "AD", t.caseMode);
    else if (e == "A.D." || e == "B.C.") out += applyCase(d.year < 0 ? "B.C." : "A.D.", t.caseMode);
    else if (e == "J") out += number(civilToJdn(d.year, d.month, d.day), 1);
    else if (e == "Q") out += number((d.month - 1) / 3 + 1, 1);
    else if (e == "WW" || e == "IW") out += number((doy - 1) / 7 + 1, 2);
    else if (e == "W") out += number((d.day - 1) / 7 + 1, 1);
    else if (e == "YEAR") out += nlsCase(spellYear(d.year), t.caseMode);
    else if (e == "SYEAR") out += (d.year < 0 ? "-" : fm ? "" : " ") + nlsCase(spellYear(d.year), t.caseMode);
  }
  return out;
}

OraDate parseDate(const std::string& text, const std::string& format, const std::string& language) {
  const DateLanguage* langp = findDateLanguage(language);
  const DateLanguage& lang = langp ? *langp : americanLanguage();
  OraDate cur = now();
  OraDate d;
  d.year = cur.year;
  d.month = cur.month;
  d.day = 1;
  bool pm = false, hasMeridian = false, bc = false;
  int hour12 = -1;
  size_t i = 0;
  auto skipBlanks = [&]() {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  auto digits = [&](int maxLen, int code) {
    skipBlanks();
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+') && code == 1841) {
      neg = text[i] == '-';
      ++i;
    }
    size_t s = i;
    while (i < text.size() && i - s < static_cast<size_t>(maxLen) &&
           std::isdigit(static_cast<unsigned char>(text[i])))
      ++i;
    if (i == s) ora(i >= text.size() ? 1840 : 1858);
    int v = std::atoi(text.substr(s, i - s).c_str());
    return neg ? -v : v;
  };
  // a month or day name: the full name or its abbreviation, in any case
  auto word = [&](const char* const* names, const char* const* abbr, int count, bool, int code) {
    skipBlanks();
    std::string rest = nlsCase(text.substr(i), 0);
    for (int pass = 0; pass < 2; ++pass) {
      bool full = pass == 0;  // the longer form first: MARCH is no MAR followed by CH
      for (int k = 0; k < count; ++k) {
        std::string w = full ? names[k] : abbr[k];
        if (rest.compare(0, w.size(), w) == 0) {
          i += w.size();
          return k;
        }
      }
    }
    ora(code);
  };
  for (const FmtToken& t : tokenizeDateFormat(format)) {
    if (t.kind == FmtToken::Literal) {
      // separators match loosely, as Oracle does
      skipBlanks();
      if (i < text.size() && !std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    const std::string& e = t.text;
    if (e == "YYYY" || e == "SYYYY") d.year = digits(4, 1841);
    else if (e == "RRRR") {
      size_t s = i;
      d.year = digits(4, 1841);
      if (i - s <= 2) d.year += d.year < 50 ? 2000 : 1900;
    } else if (e == "YYY" || e == "YY" || e == "Y") {
      // a short year takes the current century (decade ...); four digits are a full year
      size_t s = i;
      int v = digits(4, 1841);
      size_t n = e.size();
      int base = n == 3 ? 1000 : n == 2 ? 100 : 10;
      d.year = i - s > n ? v : cur.year / base * base + v;
    }
    else if (e == "RR") {
      size_t s = i;
      int v = digits(4, 1841);
      if (i - s <= 2) {
        int c = cur.year / 100 * 100, yy = cur.year % 100;
        if (v < 50) d.year = yy < 50 ? c + v : c + 100 + v;
        else d.year = yy < 50 ? c - 100 + v : c + v;
      } else {
        d.year = v;
      }
    } else if (e == "MM") {
      d.month = digits(2, 1843);
      if (d.month < 1 || d.month > 12) ora(1843);
    } else if (e == "MON") d.month = word(lang.months, lang.monthAbbr, 12, true, 1843) + 1;
    else if (e == "MONTH") d.month = word(lang.months, lang.monthAbbr, 12, false, 1843) + 1;
    else if (e == "DD") d.day = digits(2, 1847);
    else if (e == "DDD") {
      int doy = digits(3, 1848);
      OraDate j = julianToDate(dateToJulian(OraDate{d.year, 1, 1, 0, 0, 0}) + doy - 1);
      d.month = j.month;
      d.day = j.day;
    } else if (e == "DY") word(lang.days, lang.dayAbbr, 7, true, 1846);
    else if (e == "DAY") word(lang.days, lang.dayAbbr, 7, false, 1846);
    else if (e == "D") digits(1, 1846);
    else if (e == "HH24") {
      d.hour = digits(2, 1850);
      if (d.hour > 23) ora(1850);
    } else if (e == "HH" || e == "HH12") {
      hour12 = digits(2, 1849);
      if (hour12 < 1 || hour12 > 12) ora(1850);
    } else if (e == "MI") {
      d.minute = digits(2, 1851);
      if (d.minute > 59) ora(1851);
    } else if (e == "SS") {
      d.second = digits(2, 1852);
      if (d.second > 59) ora(1852);
    } else if (e == "SSSSS") {
      int s = digits(5, 1853);
      d.hour = s / 3600;
      d.minute = s / 60 % 60;
      d.second = s % 60;
    } else if (e == "AM" || e == "PM" || e == "A.M." || e == "P.M.") {
      skipBlanks();
      std::string rest = upper(text.substr(i, 4));
      hasMeridian = true;
      if (rest.compare(0, 2, "PM") == 0 || rest.compare(0, 4, "P.M.") == 0) pm = true;
      else if (rest.compare(0, 2, "AM") != 0 && rest.compare(0, 4, "A.M.") != 0) ora(1855);
      i += rest[1] == '.' ? 4 : 2;
    } else if (e == "AD" || e == "BC" || e == "A.D." || e == "B.C.") {
      skipBlanks();
      std::string rest = upper(text.substr(i, 4));
      if (rest.compare(0, 2, "BC") == 0 || rest.compare(0, 4, "B.C.") == 0) bc = true;
      else if (rest.compare(0, 2, "AD") != 0 && rest.compare(0, 4, "A.D.") != 0) ora(1856);
      i += rest.size() > 1 && rest[1] == '.' ? 4 : 2;
    } else if (e == "RM") {
      static const char* roman[] = {"VIII", "III", "XII", "VII", "II", "IV", "IX", "XI", "VI", "I", "V", "X"};
      static const int month[] = {8, 3, 12, 7, 2, 4, 9, 11, 6, 1, 5, 10};
      skipBlanks();
      std::string rest = upper(text.substr(i, 4));
      int m = 0;
      for (int k = 0; k < 12 && !m; ++k)
        if (rest.compare(0, std::strlen(roman[k]), roman[k]) == 0) {
          m = month[k];
          i += std::strlen(roman[k]);
        }
      if (!m) ora(1843);
      d.month = m;
    } else if (e == "J") {
      int64_t jd = digits(7, 1854);
      jdnToCivil(jd, d.year, d.month, d.day);
    } else {
      ora(1821);
    }
  }
  skipBlanks();
  if (i < text.size()) ora(1830);
  if (hour12 >= 0) d.hour = hour12 % 12 + ((hasMeridian && pm) ? 12 : 0);
  if (bc && d.year > 0) d.year = -d.year;
  if (d.year == 0 || d.year < -4712 || d.year > 9999) ora(1841);
  if (d.day < 1 || d.day > daysIn(d.year, d.month)) ora(d.day > 31 || d.day < 1 ? 1847 : 1839);
  return d;
}

Value coerceToColumn(const Value& value, const CatalogColumn& column,
                     const std::string& dateFormat, const std::string& dateLanguage) {
  if (value.isNull() || (value.kind == Value::Kind::Text && value.s.empty())) {
    if (!column.nullable) ora(1400, {column.name});
    return Value::null();
  }
  switch (column.type) {
    case OraType::Number: {
      Value n = value;
      if (value.kind == Value::Kind::Text) n = textToNumber(value.s);
      else if (value.kind == Value::Kind::Date) ora(932);
      else if (value.kind == Value::Kind::Bytes) ora(932);
      if (n.kind == Value::Kind::Integer && column.precision > 0 && !column.isFloat &&
          column.scale >= 0) {
        // integers stay exact: no trip through a double
        int digits = column.precision - column.scale;
        if (digits < 19) {
          int64_t limit = 1;
          for (int k = 0; k < digits; ++k) limit *= 10;
          if (n.i >= limit || n.i <= -limit) ora(1438);
        }
        return n;
      }
      if (column.precision > 0 && !column.isFloat) {
        Decimal r = numberDecimal(n).rounded(column.scale), limit;
        Decimal::parse("1e" + std::to_string(column.precision - column.scale), limit);
        if (r.abs().compare(limit) >= 0) ora(1438);
        return numberValue(r);
      }
      if (n.kind == Value::Kind::Real && !n.s.empty()) return numberValue(numberDecimal(n));
      if (n.kind == Value::Kind::Real && std::floor(n.d) == n.d && std::fabs(n.d) < 9.2e18)
        return Value::integer(static_cast<int64_t>(n.d));
      return n;
    }
    case OraType::Date: {
      if (value.kind == Value::Kind::Date) return value;
      if (value.kind == Value::Kind::Text) return Value::dateValue(parseDate(value.s, dateFormat, dateLanguage));
      ora(932);
    }
    case OraType::Clob:
      // An empty LOB arrives as zero-length bytes and stays so (not NULL).
      if (value.kind == Value::Kind::Bytes && value.s.empty()) return value;
      if (value.kind == Value::Kind::Text) return value;
      if (value.kind == Value::Kind::Integer) return Value::text(numberText(value.i));
      if (value.kind == Value::Kind::Real) return Value::text(numberText(value.d));
      ora(932);
    case OraType::Bfile:
      if (value.kind == Value::Kind::Text && value.s.find('\x1f') != std::string::npos) return value;
      ora(932);
    case OraType::Blob:
    case OraType::Raw:
    case OraType::LongRaw:
      if (value.kind == Value::Kind::Bytes) {
        if (column.type == OraType::Raw && column.size > 0 &&
            static_cast<int>(value.s.size()) > column.size)
          ora(1401);
        return value;
      }
      if (value.kind == Value::Kind::Text) {
        std::string out, h = value.s;
        if (h.size() % 2) h = "0" + h;
        for (size_t i = 0; i < h.size(); i += 2) {
          if (!std::isxdigit(static_cast<unsigned char>(h[i])) ||
              !std::isxdigit(static_cast<unsigned char>(h[i + 1])))
            ora(1465);
          out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
        }
        if (column.type == OraType::Raw && column.size > 0 && static_cast<int>(out.size()) > column.size)
          ora(1401);
        return Value::bytes(out);
      }
      ora(932);
    default: {
      std::string s;
      if (value.kind == Value::Kind::Text || value.kind == Value::Kind::Bytes) s = value.s;
      else if (value.kind == Value::Kind::Integer) s = numberText(value.i);
      else if (value.kind == Value::Kind::Real) s = value.s.empty() ? numberText(value.d) : numberDecimal(value).text();
      else s = formatDate(value.date, dateFormat, dateLanguage);
      bool limited = column.type == OraType::Varchar2 || column.type == OraType::Char;
      int64_t chars = charLength(s);
      if (limited && column.size > 0 && chars > column.size) ora(1401);
      if (column.type == OraType::Char && column.size > 0 && chars < column.size)
        s.append(static_cast<size_t>(column.size - chars), ' ');
      return Value::text(s);
    }
  }
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null:
      sqlite3_bind_null(stmt, index);
      break;
    case Value::Kind::Integer:
      sqlite3_bind_int64(stmt, index, v.i);
      break;
    case Value::Kind::Real: {
      Decimal d;
      if (!v.s.empty() && Decimal::parse(v.s, d) && !d.fitsDouble()) {
        const std::string b = blobOf(d);
        sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_double(stmt, index, v.d);
      }
      break;
    }
    case Value::Kind::Text:
      if (v.s.empty()) sqlite3_bind_null(stmt, index);
      else sqlite3_bind_text(stmt, index, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
      break;
    case Value::Kind::Date:
      sqlite3_bind_double(stmt, index, dateToJulian(v.date));
      break;
    case Value::Kind::Bytes:
      sqlite3_bind_blob(stmt, index, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
      break;
  }
}

void readColumn(sqlite3_stmt* stmt, int col, OraType type, Value& out) {
  // One call into the statement (each takes the connection's mutex), then the value's own.
  sqlite3_value* v = sqlite3_column_value(stmt, col);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      out.kind = Value::Kind::Null;
      out.s.clear();
      return;
    case SQLITE_INTEGER:
      if (type != OraType::Number) break;
      out.kind = Value::Kind::Integer;
      out.i = sqlite3_value_int64(v);
      out.s.clear();
      return;
    case SQLITE_FLOAT: {
      if (type != OraType::Number && type != OraType::Date) break;
      const double d = sqlite3_value_double(v);
      out.s.clear();
      if (type == OraType::Date) {
        out.kind = Value::Kind::Date;
        out.date = julianToDate(d);
      } else if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
        out.kind = Value::Kind::Integer;
        out.i = static_cast<int64_t>(d);
      } else {
        out.kind = Value::Kind::Real;
        out.d = d;
      }
      return;
    }
    case SQLITE_TEXT:
      if (type == OraType::Number || type == OraType::Date || type == OraType::Raw || type == OraType::LongRaw) break;
      out.kind = Value::Kind::Text;
      out.s.assign(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
      return;
    default:
      break;
  }
  out = columnValue(stmt, col, type);
}

Value columnValue(sqlite3_stmt* stmt, int col, OraType type) {
  int t = sqlite3_column_type(stmt, col);
  if (t == SQLITE_NULL) return Value::null();
  switch (type) {
    case OraType::Date:
      if (t == SQLITE_FLOAT || t == SQLITE_INTEGER)
        return Value::dateValue(julianToDate(sqlite3_column_double(stmt, col)));
      break;
    case OraType::Number:
      if (t == SQLITE_INTEGER) return Value::integer(sqlite3_column_int64(stmt, col));
      if (t == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt, col);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) return Value::integer(static_cast<int64_t>(d));
        return Value::real(d);
      }
      if (t == SQLITE_BLOB) {
        Decimal d;
        if (numberBlob(sqlite3_column_blob(stmt, col), sqlite3_column_bytes(stmt, col), d)) return numberValue(d);
      }
      break;
    case OraType::Clob:
      if (t == SQLITE_BLOB)  // the empty LOB
        return Value::text(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
      break;
    case OraType::Blob:
    case OraType::Raw:
    case OraType::LongRaw:
      if (t == SQLITE_BLOB)
        return Value::bytes(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
                                        static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
      break;
    default:
      if (t == SQLITE_INTEGER) return Value::text(numberText(static_cast<int64_t>(sqlite3_column_int64(stmt, col))));
      if (t == SQLITE_FLOAT) return Value::text(numberText(sqlite3_column_double(stmt, col)));
      if (t == SQLITE_BLOB) {
        Decimal d;
        if (numberBlob(sqlite3_column_blob(stmt, col), sqlite3_column_bytes(stmt, col), d)) return Value::text(d.text());
      }
      break;
  }
  if (t == SQLITE_BLOB)
    return Value::bytes(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
  return Value::text(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                 static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
}

OraError damagedFileError(sqlite3* db) {
  const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
  const std::string file = f && *f ? f : "(unknown)";
  return OraError(1578, "ORA-01578: ORACLE data block corrupted (file # 1, block # 0)\nORA-01110: data file 1: '" +
                            file + "'");
}

bool isDamagedFileCode(int rc) { return (rc & 0xff) == SQLITE_CORRUPT; }

OraError sqliteError(sqlite3* db) {
  if (isDamagedFileCode(sqlite3_extended_errcode(db))) return damagedFileError(db);
  std::string m = sqlite3_errmsg(db);
  if (m.compare(0, 4, "ORA-") == 0 && m.size() > 9) {
    int code = std::atoi(m.substr(4, 5).c_str());
    return OraError(code, m);
  }
  return OraError(600, oraMessage(600, {m}));
}

void registerFunctions(sqlite3* db, FunctionHost* h) {
  const Reg regs[] = {
      {"osim_num", 1, guarded<fNum>, true},
      {"osim_ntext", 1, guarded<fNtext>, true},
      {"osim_dtext", 1, guarded<fDtext>, false},
      {"osim_concat", 2, guarded<fConcat>, true},
      {"osim_div", 2, guarded<fDiv>, true},
      {"osim_date_add", 2, guarded<fDateAdd>, false},
      {"osim_to_date", 1, guarded<fToDate>, false},
      {"osim_to_date", 2, guarded<fToDate>, false},
      {"osim_to_date", 3, guarded<fToDate>, false},
      {"osim_to_char_date", 2, guarded<fToCharDate>, false},
      {"osim_to_char_date", 3, guarded<fToCharDate>, false},
      {"osim_to_char_num", 2, guarded<fToCharNum>, true},
      {"osim_to_number", 1, guarded<fToNumber>, true},
      {"osim_to_number", 2, guarded<fToNumber>, true},
      {"osim_round", 2, guarded<fRound>, true},
      {"osim_trunc", 2, guarded<fTrunc>, true},
      {"osim_round_date", 2, guarded<fRoundDate>, false},
      {"osim_trunc_date", 2, guarded<fTruncDate>, false},
      {"osim_substr", 2, guarded<fSubstr>, true},
      {"osim_substr", 3, guarded<fSubstr>, true},
      {"osim_instr", 2, guarded<fInstr>, true},
      {"osim_instr", 3, guarded<fInstr>, true},
      {"osim_instr", 4, guarded<fInstr>, true},
      {"osim_length", 1, guarded<fLength>, true},
      {"osim_lpad", 2, guarded<fLpad>, true},
      {"osim_lpad", 3, guarded<fLpad>, true},
      {"osim_rpad", 2, guarded<fRpad>, true},
      {"osim_rpad", 3, guarded<fRpad>, true},
      {"osim_ltrim", 1, guarded<fLtrim>, true},
      {"osim_ltrim", 2, guarded<fLtrim>, true},
      {"osim_rtrim", 1, guarded<fRtrim>, true},
      {"osim_rtrim", 2, guarded<fRtrim>, true},
      {"osim_trim", 1, guarded<fTrim>, true},
      {"osim_initcap", 1, guarded<fInitcap>, true},
      {"osim_replace", 2, guarded<fReplace>, true},
      {"osim_replace", 3, guarded<fReplace>, true},
      {"osim_translate", 3, guarded<fTranslate>, true},
      {"osim_mod", 2, guarded<fMod>, true},
      {"osim_arith", -1, guarded<fArith>, true},
      {"osim_neg", 1, guarded<fNeg>, true},
      {"osim_abs", 1, guarded<fAbs>, true},
      {"osim_ncmp", 2, guarded<fNcmp>, true},
      {"osim_nkey", 1, guarded<fNkey>, true},
      {"osim_sign", 1, guarded<unaryMath<signOf>>, true},
      {"osim_ceil", 1, guarded<fCeil>, true},
      {"osim_floor", 1, guarded<fFloor>, true},
      {"osim_sqrt", 1, guarded<unaryMath<sqrtOf>>, true},
      {"osim_exp", 1, guarded<unaryMath<expOf>>, true},
      {"osim_ln", 1, guarded<unaryMath<lnOf>>, true},
      {"osim_sin", 1, guarded<unaryMath<sinOf>>, true},
      {"osim_cos", 1, guarded<unaryMath<cosOf>>, true},
      {"osim_tan", 1, guarded<unaryMath<tanOf>>, true},
      {"osim_power", 2, guarded<fPower>, true},
      {"osim_log", 2, guarded<fLog>, true},
      {"osim_chr", 1, guarded<fChr>, true},
      {"osim_ascii", 1, guarded<fAscii>, true},
      {"osim_add_months", 2, guarded<fAddMonths>, false},
      {"osim_months_between", 2, guarded<fMonthsBetween>, false},
      {"osim_last_day", 1, guarded<fLastDay>, false},
      {"osim_next_day", 2, guarded<fNextDay>, false},
      {"osim_user", 0, guarded<fUser>, false},
      {"osim_uid", 0, guarded<fUid>, false},
      {"osim_sysdate", 0, guarded<fSysdate>, false},
      {"osim_userenv", 1, guarded<fUserenv>, false},
      {"osim_nextval", 2, guarded<fNextval>, false},
      {"osim_currval", 2, guarded<fCurrval>, false},
      {"osim_call", -1, guarded<fCall>, false},
      {"osim_connect_guard", 1, guarded<fConnectGuard>, true},
      {"osim_raise", 1, guarded<fRaise>, false},
      {"osim_like", 3, guarded<fLike>, true},
      {"osim_greatest", -1, guarded<fGreatest>, true},
      {"osim_least", -1, guarded<fLeast>, true},
      {"osim_vsize", 2, guarded<fVsize>, false},
      {"osim_dump", -1, guarded<fDump>, false},
      {"osim_bitand", 2, guarded<fBitand>, true},
      {"osim_exists", -1, guarded<fExists>, false},
      {"osim_scalar", -1, guarded<fScalar>, false},
      {"osim_in", -1, guarded<fIn>, false},
      {"osim_in_once", -1, guarded<fInOnce>, false},
      // a subquery that reads nothing of the row gives one answer for the whole statement
      {"osim_exists_once", -1, guarded<fExists>, true},
      {"osim_scalar_once", -1, guarded<fScalar>, true},
      {"osim_nls_num_out", 3, guarded<fNlsNumOut>, false},
      {"osim_nls_num_in", 3, guarded<fNlsNumIn>, false},
      {"osim_to_number", 3, guarded<fToNumber>, true},
      {"osim_upper", -1, guarded<fUpper>, true},
      {"osim_lower", -1, guarded<fLower>, true},
      {"osim_identity", 1, guarded<fIdentity>, true},
      {"osim_rawtohex", 1, guarded<fRawToHex>, true},
      {"osim_hextoraw", 1, guarded<fHexToRaw>, true},
      {"osim_soundex", 1, guarded<fSoundex>, true},
      {"osim_store", 8, guarded<fStore>, false},
  };
  for (const Reg& r : regs)
    sqlite3_create_function_v2(db, r.name, r.args,
                               SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0), h,
                               r.fn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "osim_nsum", 1, SQLITE_UTF8, h, nullptr, sumStep, sumFinal, nullptr);
  sqlite3_create_function_v2(db, "osim_navg", 1, SQLITE_UTF8, h, nullptr, sumStep, avgFinal, nullptr);
  sqlite3_create_function_v2(db, "osim_nmin", 1, SQLITE_UTF8, h, nullptr, extremeStep<false>,
                             extremeFinal, nullptr);
  sqlite3_create_function_v2(db, "osim_nmax", 1, SQLITE_UTF8, h, nullptr, extremeStep<true>,
                             extremeFinal, nullptr);
  sqlite3_create_function_v2(db, "osim_stddev", 1, SQLITE_UTF8, h, nullptr, momentsStep,
                             stddevFinal, nullptr);
  sqlite3_create_function_v2(db, "osim_variance", 1, SQLITE_UTF8, h, nullptr, momentsStep,
                             varianceFinal, nullptr);
}

}  // namespace osim::sql
