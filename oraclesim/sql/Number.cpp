#include "sql/Number.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "sql/Parser.h"

namespace osim::numbers {

namespace {

[[noreturn]] void overflow() { throw OraError(1426, sql::oraMessage(1426)); }

mpz_class pow10(unsigned n) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, n);
  return r;
}

int digitCount(const mpz_class& m) {
  if (sgn(m) == 0) return 1;
  size_t n = mpz_sizeinbase(m.get_mpz_t(), 10);
  // sizeinbase may be one too many
  if (n > 1 && mpz_cmpabs(m.get_mpz_t(), pow10(static_cast<unsigned>(n - 1)).get_mpz_t()) < 0) --n;
  return static_cast<int>(n);
}

int floorDiv2(int p) { return p >= 0 ? p / 2 : -((-p + 1) / 2); }

std::string absDigits(const mpz_class& m) {
  mpz_class a = abs(m);
  return a.get_str(10);
}

// |m| rounded to drop its last DROP digits, half away from zero.
mpz_class roundAway(const mpz_class& m, int drop, bool roundHalf) {
  if (drop <= 0) return m;
  mpz_class d = pow10(static_cast<unsigned>(drop));
  mpz_class a = abs(m), q, r;
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), d.get_mpz_t());
  if (roundHalf && 2 * r >= d) q += 1;
  return sgn(m) < 0 ? mpz_class(-q) : q;
}

}  // namespace

void Decimal::normalize() {
  if (sgn(m_) == 0) {
    e_ = 0;
    return;
  }
  static const mpz_class ten(10);
  if (mpz_divisible_ui_p(m_.get_mpz_t(), 10))
    e_ += static_cast<int>(mpz_remove(m_.get_mpz_t(), m_.get_mpz_t(), ten.get_mpz_t()));
  int p = e_ + digitCount(m_) - 1;
  // Twenty base-100 digits from the leading one.
  const int low = 2 * floorDiv2(p) - 38;
  if (e_ < low) {
    m_ = roundAway(m_, low - e_, true);
    e_ = low;
    if (mpz_divisible_ui_p(m_.get_mpz_t(), 10))
      e_ += static_cast<int>(mpz_remove(m_.get_mpz_t(), m_.get_mpz_t(), ten.get_mpz_t()));
    p = e_ + digitCount(m_) - 1;
  }
  if (p >= 126) overflow();
  if (p < -130) {
    m_ = 0;
    e_ = 0;
  }
}

Decimal Decimal::fromInt(int64_t v) {
  Decimal d;
  if (v == INT64_MIN) {
    d.m_ = mpz_class("-9223372036854775808");
  } else {
    d.m_ = static_cast<long>(v);
  }
  d.normalize();
  return d;
}

Decimal Decimal::fromDouble(double v) {
  if (std::isnan(v) || std::isinf(v)) overflow();
  Decimal d;
  if (v == 0) return d;
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%.15g", v);
  parse(buf, static_cast<size_t>(n), d);
  return d;
}

bool Decimal::parse(const char* s, size_t len, Decimal& out) {
  size_t b = 0, e = len;
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b == e) return false;
  bool neg = false;
  if (s[b] == '+' || s[b] == '-') neg = s[b++] == '-';
  std::string digits;
  int fracDigits = 0;
  bool any = false, dot = false;
  for (; b < e; ++b) {
    char c = s[b];
    if (c >= '0' && c <= '9') {
      any = true;
      if (dot) ++fracDigits;
      if (!(digits.empty() && c == '0')) digits += c;
      else if (dot) continue;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  long exp = 0;
  if (b < e) {
    if (s[b] != 'e' && s[b] != 'E') return false;
    ++b;
    bool eneg = false;
    if (b < e && (s[b] == '+' || s[b] == '-')) eneg = s[b++] == '-';
    if (b == e) return false;
    for (; b < e; ++b) {
      if (s[b] < '0' || s[b] > '9') return false;
      if (exp < 100000) exp = exp * 10 + (s[b] - '0');
    }
    if (eneg) exp = -exp;
  }
  Decimal d;
  if (!digits.empty()) {
    d.m_.set_str(digits, 10);
    if (neg) d.m_ = -d.m_;
    const long x = exp - fracDigits;
    const long p = x + static_cast<long>(digits.size()) - 1;
    if (p >= 126) overflow();
    if (p < -131) {
      out = Decimal();
      return true;
    }
    d.e_ = static_cast<int>(x);
    d.normalize();
  }
  out = std::move(d);
  return true;
}

std::string Decimal::oracleBytes() const {
  if (isZero()) return std::string(1, '\x80');
  std::string ds = absDigits(m_);
  int e = e_;
  if (e % 2 != 0) {
    ds += '0';
    --e;
  }
  if (ds.size() % 2) ds.insert(ds.begin(), '0');
  const int groups = static_cast<int>(ds.size()) / 2;
  const int exp100 = e / 2 + groups - 1;
  const bool neg = sign() < 0;
  std::string out;
  out += static_cast<char>(neg ? 62 - exp100 : 193 + exp100);
  int last = groups;
  while (last > 1 && ds[static_cast<size_t>(2 * last - 2)] == '0' && ds[static_cast<size_t>(2 * last - 1)] == '0') --last;
  for (int g = 0; g < last; ++g) {
    int v = (ds[static_cast<size_t>(2 * g)] - '0') * 10 + (ds[static_cast<size_t>(2 * g + 1)] - '0');
    out += static_cast<char>(neg ? 101 - v : v + 1);
  }
  if (neg && last < 20) out += static_cast<char>(102);
  return out;
}

bool Decimal::fromOracleBytes(const unsigned char* p, size_t n, Decimal& out) {
  if (n == 0 || n > 22) return false;
  if (p[0] == 0x80) {
    if (n != 1) return false;
    out = Decimal();
    return true;
  }
  const bool neg = (p[0] & 0x80) == 0;
  size_t end = n;
  if (neg && end > 1 && p[end - 1] == 102) --end;
  if (end < 2) return false;
  const int exp100 = neg ? 62 - p[0] : p[0] - 193;
  std::string ds;
  for (size_t i = 1; i < end; ++i) {
    int v = neg ? 101 - p[i] : p[i] - 1;
    if (v < 0 || v > 99) return false;
    ds += static_cast<char>('0' + v / 10);
    ds += static_cast<char>('0' + v % 10);
  }
  Decimal d;
  d.m_.set_str(ds, 10);
  if (neg) d.m_ = -d.m_;
  d.e_ = 2 * (exp100 - static_cast<int>(end - 1) + 1);
  d.normalize();
  out = std::move(d);
  return true;
}

bool Decimal::toInt64(int64_t& out) const {
  if (!isInteger()) return false;
  if (e_ > 18) return false;
  mpz_class v = e_ > 0 ? mpz_class(m_ * pow10(static_cast<unsigned>(e_))) : m_;
  if (!mpz_fits_slong_p(v.get_mpz_t())) return false;
  out = mpz_get_si(v.get_mpz_t());
  return true;
}

bool Decimal::fitsDouble() const {
  if (isZero()) return true;
  const int n = digitCount(m_);
  const int p = e_ + n - 1;
  return n <= 15 && p > -300 && p < 300;
}

double Decimal::toDouble() const {
  if (isZero()) return 0;
  return std::strtod(exactText().c_str(), nullptr);
}

int Decimal::compare(const Decimal& o) const {
  const int a = sign(), b = o.sign();
  if (a != b) return a < b ? -1 : 1;
  if (a == 0) return 0;
  return (*this - o).sign();
}

void Decimal::digits(std::string& ds, int& exp) const {
  ds = absDigits(m_);
  exp = e_;
}

std::string Decimal::text() const {
  if (isZero()) return "0";
  std::string ds = absDigits(m_);
  const int n = static_cast<int>(ds.size());
  int p = e_ + n - 1;
  const int digitChars = e_ >= 0 ? n + e_ : (p >= 0 ? n : n - p - 1);
  std::string out = sign() < 0 ? "-" : "";
  if (digitChars <= 40) {
    if (e_ >= 0) out += ds + std::string(static_cast<size_t>(e_), '0');
    else if (p >= 0) out += ds.substr(0, static_cast<size_t>(n + e_)) + "." + ds.substr(static_cast<size_t>(n + e_));
    else out += "." + std::string(static_cast<size_t>(-p - 1), '0') + ds;
    return out;
  }
  // Scientific in 40 characters: d.ddd...E+xx
  int expDigits = std::abs(p) >= 100 ? 3 : 2;
  int frac = 40 - 4 - expDigits;
  if (n > frac + 1) {
    mpz_class r = roundAway(mpz_class(::abs(m_)), n - frac - 1, true);
    ds = r.get_str(10);
    if (static_cast<int>(ds.size()) > frac + 1) {
      ++p;
      ds.pop_back();
    }
  }
  ds.resize(static_cast<size_t>(frac + 1), '0');
  char eb[16];
  std::snprintf(eb, sizeof eb, "E%c%02d", p < 0 ? '-' : '+', std::abs(p));
  out += ds.substr(0, 1) + "." + ds.substr(1) + eb;
  return out;
}

std::string Decimal::exactText() const {
  if (isZero()) return "0";
  std::string ds = absDigits(m_);
  const int n = static_cast<int>(ds.size());
  const int p = e_ + n - 1;
  std::string out = sign() < 0 ? "-" : "";
  if (e_ >= 0 && e_ <= 20) return out + ds + std::string(static_cast<size_t>(e_), '0');
  if (e_ < 0 && p >= 0) return out + ds.substr(0, static_cast<size_t>(n + e_)) + "." + ds.substr(static_cast<size_t>(n + e_));
  if (e_ < 0 && p >= -20) return out + "." + std::string(static_cast<size_t>(-p - 1), '0') + ds;
  return out + ds + "E" + std::to_string(e_);
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.m_ = -d.m_;
  return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  Decimal r;
  const int e = std::min(a.e_, b.e_);
  r.m_ = a.m_ * pow10(static_cast<unsigned>(a.e_ - e)) + b.m_ * pow10(static_cast<unsigned>(b.e_ - e));
  r.e_ = e;
  r.normalize();
  return r;
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  Decimal r;
  if (a.isZero() || b.isZero()) return r;
  r.m_ = a.m_ * b.m_;
  r.e_ = a.e_ + b.e_;
  r.normalize();
  return r;
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.isZero()) throw OraError(1476, sql::oraMessage(1476));
  Decimal r;
  if (a.isZero()) return r;
  // Enough digits for Oracle's precision and a few to round with; a non-zero remainder is kept
  // as a last digit so a tie is never faked.
  const int la = digitCount(a.m_), lb = digitCount(b.m_);
  const int shift = lb - la + 44;
  mpz_class num = a.m_, q, rem;
  if (shift > 0) num *= pow10(static_cast<unsigned>(shift));
  mpz_tdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(), b.m_.get_mpz_t());
  int e = a.e_ - b.e_ - (shift > 0 ? shift : 0);
  if (sgn(rem) != 0) {
    q = q * 10 + (sgn(a.m_) * sgn(b.m_));
    --e;
  }
  r.m_ = q;
  r.e_ = e;
  r.normalize();
  return r;
}

Decimal Decimal::mod(const Decimal& b) const {
  if (b.isZero()) return *this;
  const int e = std::min(e_, b.e_);
  mpz_class x = m_ * pow10(static_cast<unsigned>(e_ - e));
  mpz_class y = b.m_ * pow10(static_cast<unsigned>(b.e_ - e));
  Decimal r;
  mpz_tdiv_r(r.m_.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
  r.e_ = e;
  r.normalize();
  return r;
}

Decimal Decimal::rounded(int places) const {
  if (isZero() || e_ >= -places) return *this;
  Decimal r;
  r.m_ = roundAway(m_, -places - e_, true);
  r.e_ = -places;
  r.normalize();
  return r;
}

Decimal Decimal::truncated(int places) const {
  if (isZero() || e_ >= -places) return *this;
  Decimal r;
  r.m_ = roundAway(m_, -places - e_, false);
  r.e_ = -places;
  r.normalize();
  return r;
}

Decimal Decimal::floor() const {
  Decimal t = truncated(0);
  if (sign() < 0 && t.compare(*this) != 0) t = t - fromInt(1);
  return t;
}

Decimal Decimal::ceil() const {
  Decimal t = truncated(0);
  if (sign() > 0 && t.compare(*this) != 0) t = t + fromInt(1);
  return t;
}

int Decimal::integerDigits() const {
  if (isZero()) return 0;
  const int p = e_ + digitCount(m_) - 1;
  return p >= 0 ? p + 1 : 0;
}

}  // namespace osim::num
