#include "Frame.h"

namespace qm {

namespace {
Frame* theFrame = nullptr;

// Upper case without locale rules: the same letters in every language setting.
QString upper(const QString& s) { return s.toUpper(); }
}  // namespace

Frame* Frame::instance() { return theFrame; }
void Frame::setInstance(Frame* frame) { theFrame = frame; }

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement) {
  const QString t = upper(text), s = upper(search), r = upper(replacement);
  if (s.isEmpty()) return t;
  // One pass, left to right: a replacement holding the search text cannot loop.
  QString out;
  out.reserve(t.size());
  int from = 0;
  for (int at = t.indexOf(s, from); at >= 0; at = t.indexOf(s, from)) {
    out += QStringView(t).mid(from, at - from);
    out += r;
    from = at + s.size();
  }
  out += QStringView(t).mid(from);
  return out;
}

QString ZeroPad(qint64 number, int width) {
  const QString text = QString::number(number + 1000000000LL);
  if (width <= 0) return QString();
  return width >= text.size() ? text : text.right(width);
}

}  // namespace qm
