// Oracle NUMBER as an exact decimal: up to 20 base-100 digits (38 to 40 decimal digits), rounded
// half away from zero like Oracle, from 1E-130 to below 1E+126.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

namespace osim::numbers {

class Decimal {
public:
  Decimal() = default;
  static Decimal fromInt(int64_t v);
  // The decimal of at most 15 significant digits the double stands for (0.1 is 0.1).
  static Decimal fromDouble(double v);
  // Oracle's numeric literal forms ("12", "-.5", "1.5e3", " +7 "); false when TEXT is none.
  // Digits beyond the precision are rounded; ORA-01426 when too large.
  static bool parse(const char* text, size_t len, Decimal& out);
  static bool parse(const std::string& text, Decimal& out) { return parse(text.data(), text.size(), out); }
  // Oracle's internal format: exponent byte, base-100 digits, 102 after a negative mantissa.
  std::string oracleBytes() const;
  static bool fromOracleBytes(const unsigned char* p, size_t n, Decimal& out);

  int sign() const { return sgn(m_); }
  bool isZero() const { return sgn(m_) == 0; }
  bool isInteger() const { return e_ >= 0 || sgn(m_) == 0; }
  // Integral and within int64.
  bool toInt64(int64_t& out) const;
  // At most 15 significant digits: a double holds it and gives it back.
  bool fitsDouble() const;
  double toDouble() const;
  int compare(const Decimal& o) const;

  // Oracle's text of the value: fixed notation up to 40 digits, else scientific in 40 characters.
  std::string text() const;
  // Every digit, parseable back ("123E-45" form when the plain form would be long).
  std::string exactText() const;

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // ORA-01476 for a zero divisor.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal abs() const { return sign() < 0 ? -*this : *this; }
  // Oracle's MOD: a - b * TRUNC(a / b); MOD(a, 0) is a.
  Decimal mod(const Decimal& b) const;
  Decimal rounded(int places) const;   // ROUND(n, places)
  Decimal truncated(int places) const; // TRUNC(n, places)
  Decimal floor() const;
  Decimal ceil() const;
  // Significant digits left of the point (0 for |n| < 1); the digits a NUMBER(p, s) needs there.
  int integerDigits() const;
  // |value| = DIGITS * 10^EXP, DIGITS without trailing zeros ("0" and 0 for zero).
  void digits(std::string& ds, int& exp) const;

private:
  void normalize();
  mpz_class m_;  // value = m_ * 10^e_, m_ without trailing zeros
  int e_ = 0;
};

}  // namespace osim::num
