#include "PackedRow.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

enum Tag : char {
  kNull,        // an invalid variant
  kDouble,
  kInt64,
  kLatin1,      // a non-null QString of Latin-1 characters only, a byte each
  kText,        // any other non-null QString, as its UTF-16 code units
  kDateOffset,  // a QDateTime at a fixed offset of quarter hours from UTC, by its instant
  kDateLocal,   // a QDateTime in local time
  kDateUtc,     // a QDateTime in UTC (a zero offset from UTC is one), by its instant
  kOther,       // anything else, as QDataStream writes the variant
  kVarInt,      // a qint64 of 0 or more as a variable-length number
  kNegVarInt,   // a negative qint64 V: -V - 1 as a variable-length number
  kWholeReal,     // a double holding a whole number of 0 or more below 2^53, as kVarInt
  kNegWholeReal,  // a negative one, as kNegVarInt
  kUtcSeconds,  // kDateUtc on a whole second: the seconds as a zigzag variable-length number
  kOffsetSeconds,  // kDateOffset on a whole second: the same, then the offset byte
};

constexpr qint64 kMsPerDay = 86400000;

void putCount(std::string& out, quint32 n) {
  while (n >= 0x80) {
    out.push_back(char(n | 0x80));
    n >>= 7;
  }
  out.push_back(char(n));
}

quint32 getCount(const char*& p) {
  quint32 n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    n |= quint32(b & 0x7f) << shift;
    if (!(b & 0x80)) return n;
  }
}

void putUnsigned(std::string& out, quint64 n) {
  while (n >= 0x80) {
    out.push_back(char(n | 0x80));
    n >>= 7;
  }
  out.push_back(char(n));
}

quint64 getUnsigned(const char*& p) {
  quint64 n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    n |= quint64(b & 0x7f) << shift;
    if (!(b & 0x80)) return n;
  }
}

void putVarint(std::string& out, qint64 v) { putUnsigned(out, (quint64(v) << 1) ^ quint64(v >> 63)); }

qint64 getVarint(const char*& p) {
  const quint64 n = getUnsigned(p);
  return qint64(n >> 1) ^ -qint64(n & 1);
}

void putInteger(std::string& out, qint64 v) {
  out.push_back(v < 0 ? kNegVarInt : kVarInt);
  putUnsigned(out, quint64(v < 0 ? ~v : v));
}

// Most NUMBER values are whole: they take the bytes of their digits, not eight.
void putReal(std::string& out, double d) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (d > -kExact && d < kExact && d == double(qint64(d)) && !(d == 0 && std::signbit(d))) {
    const qint64 n = qint64(d);
    out.push_back(n < 0 ? kNegWholeReal : kWholeReal);
    putUnsigned(out, quint64(n < 0 ? ~n : n));
    return;
  }
  out.push_back(kDouble);
  out.append(reinterpret_cast<const char*>(&d), sizeof d);
}

// A date by its instant: whole seconds take fewer bytes.
void putInstant(std::string& out, qint64 ms, int quarters, bool offset) {
  if (ms % 1000 == 0) {
    out.push_back(offset ? kOffsetSeconds : kUtcSeconds);
    putVarint(out, ms / 1000);
  } else {
    out.push_back(offset ? kDateOffset : kDateUtc);
    out.append(reinterpret_cast<const char*>(&ms), sizeof ms);
  }
  if (offset) out.push_back(char(quarters));
}

template <class T>
void putRaw(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T getRaw(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

// The milliseconds since the start of Julian day 0 of a valid date and time; false when the
// date lies before it.
bool dayMs(const QDateTime& d, qint64& ms) {
  const qint64 jd = d.date().toJulianDay();
  if (jd < 0) return false;
  ms = jd * kMsPerDay + d.time().msecsSinceStartOfDay();
  return true;
}

void pack(std::string& out, const QVariant& v) {
  const int type = v.isValid() ? v.typeId() : QMetaType::UnknownType;
  qint64 ms = 0;
  if (type == QMetaType::UnknownType) {
    out.push_back(kNull);
    return;
  }
  if (type == QMetaType::Double) {
    putReal(out, v.toDouble());
    return;
  }
  if (type == QMetaType::LongLong) {
    putInteger(out, v.toLongLong());
    return;
  }
  if (type == QMetaType::QString) {
    const QString& s = *static_cast<const QString*>(v.constData());
    if (!s.isNull()) {
      const qsizetype n = s.size();
      const char16_t* u = reinterpret_cast<const char16_t*>(s.constData());
      bool latin1 = true;
      for (qsizetype i = 0; i < n && latin1; ++i) latin1 = u[i] < 0x100;
      out.push_back(latin1 ? kLatin1 : kText);
      putCount(out, quint32(n));
      if (latin1) {
        const size_t at = out.size();
        out.resize(at + size_t(n));
        for (qsizetype i = 0; i < n; ++i) out[at + size_t(i)] = char(u[i]);
      } else {
        out.append(reinterpret_cast<const char*>(u), size_t(n) * 2);
      }
      return;
    }
  }
  if (type == QMetaType::QDateTime) {
    const QDateTime& d = *static_cast<const QDateTime*>(v.constData());
    if (d.isValid() && d.timeSpec() == Qt::UTC) {
      putInstant(out, d.toMSecsSinceEpoch(), 0, false);
      return;
    }
    if (d.isValid() && d.timeSpec() == Qt::OffsetFromUTC) {
      const int offset = d.offsetFromUtc();
      if (offset % 900 == 0 && qAbs(offset / 900) <= 127) {
        putInstant(out, d.toMSecsSinceEpoch(), offset / 900, true);
        return;
      }
    }
    if (d.isValid() && dayMs(d, ms)) {
      if (d.timeSpec() == Qt::LocalTime) {
        out.push_back(kDateLocal);
        putRaw(out, ms);
        return;
      }
    }
  }
  QByteArray bytes;
  {
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << v;
  }
  out.push_back(kOther);
  putCount(out, quint32(bytes.size()));
  out.append(bytes.constData(), size_t(bytes.size()));
}

QDateTime fromDayMs(qint64 ms, Qt::TimeSpec zone) {
  const QDate day = QDate::fromJulianDay(ms / kMsPerDay);
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay));
  return QDateTime(day, time, zone);
}

// The value at P, P moved past it; only skipped when OUT is null.
void unpackOne(const char*& p, QVariant* out) {
  const char tag = *p++;
  switch (tag) {
    case kNull:
      if (out) *out = QVariant();
      return;
    case kDouble: {
      const double d = getRaw<double>(p);
      if (out) *out = d;
      return;
    }
    case kInt64: {
      const qint64 n = getRaw<qint64>(p);
      if (out) *out = n;
      return;
    }
    case kVarInt:
    case kNegVarInt: {
      const quint64 n = getUnsigned(p);
      if (out) *out = tag == kVarInt ? qint64(n) : ~qint64(n);
      return;
    }
    case kWholeReal:
    case kNegWholeReal: {
      const quint64 n = getUnsigned(p);
      if (out) *out = double(tag == kWholeReal ? qint64(n) : ~qint64(n));
      return;
    }
    case kUtcSeconds: {
      const qint64 s = getVarint(p);
      if (out) *out = QDateTime::fromMSecsSinceEpoch(s * 1000, Qt::UTC);
      return;
    }
    case kOffsetSeconds: {
      const qint64 s = getVarint(p);
      const int offset = int(static_cast<signed char>(*p++)) * 900;
      if (out) *out = QDateTime::fromMSecsSinceEpoch(s * 1000, Qt::OffsetFromUTC, offset);
      return;
    }
    case kLatin1: {
      const quint32 n = getCount(p);
      if (out) *out = QString::fromLatin1(p, qsizetype(n));
      p += n;
      return;
    }
    case kText: {
      const quint32 n = getCount(p);
      if (out) {
        QString s(qsizetype(n), Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * 2);
        *out = s;
      }
      p += size_t(n) * 2;
      return;
    }
    case kDateOffset: {
      const qint64 ms = getRaw<qint64>(p);
      const int offset = int(static_cast<signed char>(*p++)) * 900;
      if (out) *out = QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
      return;
    }
    case kDateLocal: {
      const qint64 ms = getRaw<qint64>(p);
      if (out) *out = fromDayMs(ms, Qt::LocalTime);
      return;
    }
    case kDateUtc: {
      const qint64 ms = getRaw<qint64>(p);
      if (out) *out = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
      return;
    }
    default: {
      const quint32 n = getCount(p);
      if (out) {
        QDataStream s(QByteArray::fromRawData(p, qsizetype(n)));
        QVariant v;
        s >> v;
        *out = v;
      }
      p += n;
      return;
    }
  }
}

}  // namespace

TPackedRow& TPackedRow::operator=(const TPackedRow& o) {
  if (this == &o) return *this;
  if (!o.p_) {
    p_.reset();
    return *this;
  }
  const quint32 bytes = o.header().bytes;
  p_.reset(new char[bytes]);
  std::memcpy(p_.get(), o.p_.get(), bytes);
  return *this;
}

void TPackedRow::resize(int n) { assign(QVector<QVariant>(n)); }

void TPackedRow::assign(const QVector<QVariant>& values) {
  thread_local std::string out;
  out.assign(sizeof(Header), '\0');
  for (const QVariant& v : values) pack(out, v);
  Header h{quint32(out.size()), quint16(values.size())};
  std::memcpy(out.data(), &h, sizeof h);
  p_.reset(new char[out.size()]);
  std::memcpy(p_.get(), out.data(), out.size());
}

QVariant TPackedRow::operator[](int i) const {
  if (i < 0 || i >= size()) return QVariant();
  const char* p = p_.get() + sizeof(Header);
  for (int k = 0; k < i; ++k) unpackOne(p, nullptr);
  QVariant v;
  unpackOne(p, &v);
  return v;
}

QVector<QVariant> TPackedRow::unpack() const {
  const int n = size();
  QVector<QVariant> values(n);
  const char* p = n ? p_.get() + sizeof(Header) : nullptr;
  for (int k = 0; k < n; ++k) unpackOne(p, &values[k]);
  return values;
}

void TPackedRow::set(int i, const QVariant& v) {
  QVector<QVariant> values = unpack();
  if (i < 0 || i >= values.size()) return;
  values[i] = v;
  assign(values);
}

void TPackedRow::Builder::begin() {
  out_.assign(sizeof(Header), '\0');
  count_ = 0;
}

void TPackedRow::Builder::null() {
  out_.push_back(kNull);
  ++count_;
}

void TPackedRow::Builder::int64(qint64 v) {
  putInteger(out_, v);
  ++count_;
}

void TPackedRow::Builder::real(double v) {
  putReal(out_, v);
  ++count_;
}

void TPackedRow::Builder::ascii(const char* p, int n) {
  out_.push_back(kLatin1);
  putCount(out_, quint32(n));
  out_.append(p, size_t(n));
  ++count_;
}

void TPackedRow::Builder::variant(const QVariant& v) {
  pack(out_, v);
  ++count_;
}

void TPackedRow::Builder::dateTime(qint64 ms, int offset) {
  if (offset == 0) {
    putInstant(out_, ms, 0, false);
  } else if (offset % 900 == 0 && qAbs(offset / 900) <= 127) {
    putInstant(out_, ms, offset / 900, true);
  } else {
    pack(out_, QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset)));
  }
  ++count_;
}

void TPackedRow::Builder::finish(TPackedRow& row) {
  Header h{quint32(out_.size()), quint16(count_)};
  std::memcpy(out_.data(), &h, sizeof h);
  row.p_.reset(new char[out_.size()]);
  std::memcpy(row.p_.get(), out_.data(), out_.size());
}

// ---- TPackedRows ----

namespace {
constexpr size_t kBlock = 64 * 1024;
}

TPackedRows& TPackedRows::operator=(const TPackedRows& o) {
  if (this == &o) return *this;
  clear();
  for (int i = 0; i < o.size(); ++i) append(o.row(i), o.flag(i));
  return *this;
}

void TPackedRows::clear() {
  blocks_.clear();
  sizes_.clear();
  std::vector<quint32>().swap(index_);
  used_ = 0;
}

// Stored as: the value count, the cells' length shifted left by one with FLAG below it, the cells.
quint32 TPackedRows::put(const TPackedRow& row, bool flag) {
  using Header = TPackedRow::Header;
  const Header h = row.p_ ? row.header() : Header{quint32(sizeof(Header)), 0};
  const size_t cells = h.bytes - sizeof(Header);
  std::string head;
  putCount(head, h.count);
  putCount(head, quint32(cells << 1) | (flag ? 1u : 0u));
  const size_t need = head.size() + cells;
  if (blocks_.empty() || used_ + need > sizes_.back()) {
    if (blocks_.size() >= 0x10000) throw std::length_error("too many buffered rows");
    const size_t size = std::max(kBlock, need);
    blocks_.emplace_back(new char[size]);
    sizes_.push_back(size);
    used_ = 0;
  }
  char* to = blocks_.back().get() + used_;
  std::memcpy(to, head.data(), head.size());
  if (cells) std::memcpy(to + head.size(), row.p_.get() + sizeof(TPackedRow::Header), cells);
  const quint32 key = quint32((blocks_.size() - 1) << 16) | quint32(used_);
  // A row past the block's addressable offsets ends its block.
  used_ = used_ + need > 0xFFFF ? sizes_.back() : used_ + need;
  return key;
}

const char* TPackedRows::at(quint32 key) const { return blocks_[key >> 16].get() + (key & 0xFFFF); }

void TPackedRows::append(const TPackedRow& row, bool flag) {
  const quint32 key = put(row, flag);
  index_.push_back(key);
}

void TPackedRows::insert(int i, const TPackedRow& row, bool flag) {
  const quint32 key = put(row, flag);
  index_.insert(index_.begin() + i, key);
}

void TPackedRows::replace(int i, const TPackedRow& row, bool flag) { index_[size_t(i)] = put(row, flag); }

void TPackedRows::remove(int i) { index_.erase(index_.begin() + i); }

bool TPackedRows::flag(int i) const {
  const char* p = at(key(i));
  getCount(p);
  return getCount(p) & 1u;
}

TPackedRow TPackedRows::row(int i) const {
  const char* p = at(key(i));
  const quint32 count = getCount(p);
  const quint32 cells = getCount(p) >> 1;
  TPackedRow r;
  using Header = TPackedRow::Header;
  const Header h{quint32(sizeof(Header) + cells), quint16(count)};
  r.p_.reset(new char[h.bytes]);
  std::memcpy(r.p_.get(), &h, sizeof h);
  if (cells) std::memcpy(r.p_.get() + sizeof h, p, cells);
  return r;
}

QVariant TPackedRows::value(int i, int field) const {
  const char* p = at(key(i));
  const quint32 count = getCount(p);
  getCount(p);
  if (field < 0 || quint32(field) >= count) return QVariant();
  for (int k = 0; k < field; ++k) unpackOne(p, nullptr);
  QVariant v;
  unpackOne(p, &v);
  return v;
}

void TPackedRows::differingFields(int i, const TPackedRows& other, int j, QVector<int>& out) const {
  const char* a = at(key(i));
  const char* b = other.at(other.key(j));
  const quint32 count = getCount(a), otherCount = getCount(b);
  const quint32 cells = getCount(a) >> 1, otherCells = getCount(b) >> 1;
  if (count != otherCount) {
    for (quint32 k = 0; k < qMax(count, otherCount); ++k) out.append(int(k));
    return;
  }
  // Values unchanged since the last read are the common case: one comparison settles it.
  if (cells == otherCells && std::memcmp(a, b, cells) == 0) return;
  for (quint32 k = 0; k < count; ++k) {
    const char* startA = a;
    const char* startB = b;
    unpackOne(a, nullptr);
    unpackOne(b, nullptr);
    if (a - startA != b - startB || std::memcmp(startA, startB, size_t(a - startA)) != 0) out.append(int(k));
  }
}
