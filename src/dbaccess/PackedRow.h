// One buffered row of a result set, its values packed in a single block: a type byte and the
// value's bytes per column (integers as variable-length numbers, other numbers 8 bytes, dates
// to the second in seconds, text as Latin-1 or UTF-16 after its length). A vector of variants
// with a string block per text cell held six to eight times the data; values are made again
// when asked for. Values of other kinds keep their variant's serialized form.
#pragma once

#include <QVariant>
#include <QVector>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
  friend class TPackedRows;
};

// Rows packed one after another in blocks of 64 KiB, each found through a 4-byte entry: a
// heap block per row cost, for narrow rows, more than their data. A replaced row is written
// anew and its old bytes stay until clear(); edits are few beside fetched rows.
class TPackedRows {
public:
  TPackedRows() = default;
  TPackedRows(TPackedRows&&) noexcept = default;
  TPackedRows& operator=(TPackedRows&&) noexcept = default;
  TPackedRows(const TPackedRows& o) { *this = o; }
  TPackedRows& operator=(const TPackedRows& o);

  int size() const { return int(index_.size()); }
  bool isEmpty() const { return index_.empty(); }
  void clear();
  // FLAG is one bit the caller keeps with the row.
  void append(const TPackedRow& row, bool flag = false);
  void insert(int i, const TPackedRow& row, bool flag = false);
  void replace(int i, const TPackedRow& row, bool flag = false);
  void remove(int i);
  TPackedRow row(int i) const;
  QVariant value(int i, int field) const;
  bool flag(int i) const;
  // Names the stored row until it is replaced or removed.
  quint32 key(int i) const { return index_[size_t(i)]; }
  // Appends to OUT the fields whose stored values differ between row I and row J of OTHER
  // (every field when their counts differ).
  void differingFields(int i, const TPackedRows& other, int j, QVector<int>& out) const;

private:
  quint32 put(const TPackedRow& row, bool flag);
  const char* at(quint32 key) const;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<size_t> sizes_;  // each block's length (larger than the default for a big row)
  std::vector<quint32> index_;
  size_t used_ = 0;  // bytes used in the last block
};
