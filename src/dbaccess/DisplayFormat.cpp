#include "DisplayFormat.h"

#include <cmath>

namespace qm {

namespace {

bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }

// Literal text of a picture piece: quoted runs lose their quotes.
QString literal(const QString& piece) {
  QString out;
  QChar quote;
  for (QChar c : piece) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else out += c;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

QString FormatFloat(const QString& picture, double value) {
  if (std::isnan(value) || std::isinf(value)) return QString::number(value);
  // The number part runs from the first placeholder to the last one; quoted text is skipped.
  int first = -1, last = -1;
  {
    QChar quote;
    for (int i = 0; i < picture.size(); ++i) {
      const QChar c = picture[i];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        continue;
      }
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quote = c;
        continue;
      }
      if (isPlaceholder(c)) {
        if (first < 0) first = i;
        last = i;
      }
    }
  }
  if (first < 0) return literal(picture);
  const QString prefix = literal(picture.left(first));
  const QString suffix = literal(picture.mid(last + 1));
  const QString number = picture.mid(first, last - first + 1);

  const int point = number.indexOf(QLatin1Char('.'));
  const QString intPart = point < 0 ? number : number.left(point);
  const QString fracPart = point < 0 ? QString() : number.mid(point + 1);
  const bool grouping = intPart.contains(QLatin1Char(','));
  int minInt = 0, minFrac = 0, maxFrac = 0;
  for (QChar c : intPart)
    if (c == QLatin1Char('0')) ++minInt;
  for (QChar c : fracPart)
    if (isPlaceholder(c)) {
      ++maxFrac;
      if (c == QLatin1Char('0')) minFrac = maxFrac;
    }

  QString digits = QString::number(std::fabs(value), 'f', maxFrac);
  QString ip = digits, fp;
  const int dot = digits.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    ip = digits.left(dot);
    fp = digits.mid(dot + 1);
  }
  while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
  if (ip == QLatin1String("0")) ip.clear();
  while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
  if (grouping)
    for (int i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, QLatin1Char(','));

  const bool zero = (ip.isEmpty() || ip.count(QLatin1Char('0')) + ip.count(QLatin1Char(',')) == ip.size()) &&
                    fp.count(QLatin1Char('0')) == fp.size();
  QString out = ip;
  if (!fp.isEmpty()) out += QLatin1Char('.') + fp;
  if (value < 0 && !zero) out.prepend(QLatin1Char('-'));
  return prefix + out + suffix;
}

}  // namespace qm
