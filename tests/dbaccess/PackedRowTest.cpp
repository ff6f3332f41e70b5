// A buffered row gives back every value it was given: same type, same value.
#include "PackedRow.h"

#include <QByteArray>
#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestPrint.h"

namespace {

QVector<QVariant> sampleValues() {
  const QDate day(1998, 3, 29);
  return {
      QVariant(),
      QVariant(0.1),
      QVariant(-1234567.125),
      QVariant(std::numeric_limits<double>::max()),
      QVariant(qint64(0)),
      QVariant(std::numeric_limits<qint64>::min()),
      QVariant(std::numeric_limits<qint64>::max()),
      QVariant(QString("KING")),
      QVariant(QString("")),
      QVariant(QString()),
      QVariant(QString::fromUtf8("Größe \xe2\x82\xac \xf0\x9f\x98\x80 line\nbreak")),
      QVariant(QString(300, QChar('x'))),  // a length past one byte of its count
      QVariant(QDateTime(day, QTime(23, 59, 59), Qt::OffsetFromUTC, 3600)),
      QVariant(QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, -5 * 3600 - 1800)),
      QVariant(QDateTime(QDate(-4712, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 0)),
      QVariant(QDateTime(QDate(9999, 12, 31), QTime(12, 0, 1), Qt::LocalTime)),
      QVariant(QDateTime(day, QTime(1, 2, 3), Qt::OffsetFromUTC, 17)),  // not in quarter hours
      QVariant(QDateTime(day, QTime(1, 2, 3), Qt::UTC)),
      QVariant(QDateTime(day, QTime(1, 2, 3, 456), Qt::UTC)),
      QVariant(QDateTime(day, QTime(1, 2, 3, 7), Qt::OffsetFromUTC, 7200)),
      QVariant(QDateTime(QDate(1901, 12, 13), QTime(20, 45, 52), Qt::UTC)),
      QVariant(qint64(-1)),
      QVariant(qint64(127)),
      QVariant(qint64(-300000)),
      QVariant(0.0),
      QVariant(-0.0),
      QVariant(7839.0),
      QVariant(-20.0),
      QVariant(9007199254740992.0),  // 2^53: past what a whole double holds exactly
      QVariant(-9007199254740991.0),
      QVariant(1e300),
      QVariant(QDateTime(QDate(), QTime())),
      QVariant(QByteArray("\x00\x01raw\xff", 6)),
      QVariant(int(42)),
      QVariant(true),
  };
}

void expectSame(const QVariant& want, const QVariant& got, int i) {
  SCOPED_TRACE(i);
  EXPECT_EQ(want.isValid(), got.isValid());
  EXPECT_EQ(want.typeId(), got.typeId());
  EXPECT_EQ(want, got);
  if (want.typeId() == QMetaType::Double) {
    EXPECT_EQ(std::signbit(want.toDouble()), std::signbit(got.toDouble()));
  }
  if (want.typeId() == QMetaType::QString) {
    EXPECT_EQ(want.toString().isNull(), got.toString().isNull());
  }
  if (want.typeId() == QMetaType::QDateTime) {
    EXPECT_EQ(want.toDateTime().timeSpec(), got.toDateTime().timeSpec());
    EXPECT_EQ(want.toDateTime().offsetFromUtc(), got.toDateTime().offsetFromUtc());
    EXPECT_EQ(want.toDateTime().date(), got.toDateTime().date());
    EXPECT_EQ(want.toDateTime().time(), got.toDateTime().time());
  }
}

TEST(PackedRow, GivesBackEveryValueWithItsType) {
  const QVector<QVariant> values = sampleValues();
  TPackedRow row;
  row.assign(values);
  ASSERT_EQ(row.size(), values.size());
  for (int i = 0; i < values.size(); ++i) expectSame(values[i], row[i], i);
  EXPECT_FALSE(row[-1].isValid());
  EXPECT_FALSE(row[values.size()].isValid());

  const TPackedRow copy = row;
  for (int i = 0; i < values.size(); ++i) expectSame(values[i], copy[i], i);
}

TEST(PackedRow, SettingOneValueKeepsTheOthers) {
  QVector<QVariant> values = sampleValues();
  TPackedRow row;
  row.assign(values);
  const TPackedRow before = row;
  values[7] = QString("a much longer text than the one it replaces");
  row.set(7, values[7]);
  values[1] = QVariant();
  row.set(1, QVariant());
  for (int i = 0; i < values.size(); ++i) expectSame(values[i], row[i], i);
  EXPECT_EQ(before[7].toString(), "KING");  // a copy is its own

  TPackedRow empty;
  EXPECT_EQ(empty.size(), 0);
  empty.resize(3);
  ASSERT_EQ(empty.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(empty[i].isValid());
}

// Rows kept one after another in shared blocks give back their values and flags through
// appends, inserts in the middle, replacements and removals, across block ends and with a row
// larger than a block.
TEST(PackedRows, KeepEveryRowThroughChanges) {
  const QVector<QVariant> sample = sampleValues();
  auto make = [&](int n) {
    QVector<QVariant> v = {QVariant(qint64(n)), QVariant(QString("row %1").arg(n)), sample[n % sample.size()]};
    if (n % 7 == 0) v << QVariant(double(n) / 8);  // rows of different widths
    return v;
  };
  auto packed = [](const QVector<QVariant>& v) {
    TPackedRow r;
    r.assign(v);
    return r;
  };
  QVector<QVector<QVariant>> want;
  QVector<bool> flags;
  TPackedRows rows;
  for (int n = 0; n < 20000; ++n) {  // several blocks of 64 KiB
    want << make(n);
    flags << (n % 5 == 0);
    rows.append(packed(want.last()), flags.last());
  }
  const QVector<QVariant> big = {QVariant(QString(100000, QChar(0x20AC))), QVariant(qint64(7))};
  want.insert(3, big);
  flags.insert(3, true);
  rows.insert(3, packed(big), true);
  want.insert(0, {});
  flags.insert(0, false);
  rows.insert(0, TPackedRow(), false);
  want[10] = make(99999);
  flags[10] = true;
  rows.replace(10, packed(want[10]), true);
  want.remove(15);
  flags.remove(15);
  rows.remove(15);
  want << make(20001);
  flags << false;
  rows.append(packed(want.last()));

  const TPackedRows copy = rows;
  for (const TPackedRows* r : {static_cast<const TPackedRows*>(&rows), &copy}) {
    ASSERT_EQ(r->size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r->flag(i), flags[i]);
      const TPackedRow row = r->row(i);
      ASSERT_EQ(row.size(), want[i].size());
      for (int f = 0; f < want[i].size(); ++f) {
        expectSame(want[i][f], r->value(i, f), f);
        expectSame(want[i][f], row[f], f);
      }
      EXPECT_FALSE(r->value(i, want[i].size()).isValid());
    }
  }
  rows.clear();
  EXPECT_TRUE(rows.isEmpty());
  rows.append(packed(make(1)));
  EXPECT_EQ(rows.value(0, 1).toString(), "row 1");
}

}  // namespace
