// One buffered row of a result set, its values packed in a single block: a type byte and the
// value's bytes per column (numbers 8, dates 8, text as UTF-8 after its length). A vector of
// variants with a string block per text cell held six to eight times the data; values are
// made again when asked for. Values of other kinds keep their variant's serialized form.
#pragma once

#include <QVariant>
#include <QVector>

#include <cstring>
#include <memory>
#include <string>

class TPackedRow {
public:
  TPackedRow() = default;
  TPackedRow(const TPackedRow& o) { *this = o; }
  TPackedRow(TPackedRow&& o) noexcept = default;
  TPackedRow& operator=(const TPackedRow& o);
  TPackedRow& operator=(TPackedRow&& o) noexcept = default;

  int size() const { return p_ ? header().count : 0; }
  // N null values.
  void resize(int n);
  QVariant operator[](int i) const;
  void set(int i, const QVariant& v);
  // Packs VALUES, replacing what the row held.
  void assign(const QVector<QVariant>& values);

  // Packs a row cell by cell, straight from the fetched bytes: the same block assign() makes
  // of the variants these cells stand for, without making the variants.
  class Builder {
  public:
    void begin();
    void null();
    void int64(qint64 v);
    void real(double v);
    // A text of N bytes below 0x80 (the same as its QString).
    void ascii(const char* p, int n);
    void variant(const QVariant& v);
    // A QDateTime at OFFSET seconds from UTC, by its instant.
    void dateTime(qint64 msSinceEpoch, int offset);
    void finish(TPackedRow& row);

  private:
    std::string out_;
    int count_ = 0;
  };

private:
  struct Header {
    quint32 bytes;  // the whole block
    quint16 count;
  };
  Header header() const {
    Header h;
    std::memcpy(&h, p_.get(), sizeof h);
    return h;
  }
  QVector<QVariant> unpack() const;
  std::unique_ptr<char[]> p_;
};
