#include "StoredCodeText.h"

#include <algorithm>

#include "dbaccess/SqlText.h"

namespace qm::storedcode {

namespace {

const QChar kCr(u'\r');

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Walks a list of lines as one text, skipping blanks and comments between tokens.
class LineCursor {
public:
  explicit LineCursor(const QStringList& lines) : lines_(&lines) {}
  int line = 0, col = 0;

  bool atEnd() const { return line >= lines_->size(); }
  QChar peek(int ahead = 0) const {
    if (atEnd()) return QChar();
    const QString& l = (*lines_)[line];
    return col + ahead < l.size() ? l[col + ahead] : QChar(u'\n');
  }
  void advance() {
    if (atEnd()) return;
    if (col >= (*lines_)[line].size()) {
      ++line;
      col = 0;
    } else {
      ++col;
    }
  }
  // Blanks, line ends and comments.
  void skipSpace() {
    while (!atEnd()) {
      const QChar c = peek();
      if (c == u'\n' || c.isSpace()) {
        advance();
      } else if (c == u'-' && peek(1) == u'-') {
        ++line;
        col = 0;
      } else if (c == u'/' && peek(1) == u'*') {
        advance();
        advance();
        while (!atEnd() && !(peek() == u'*' && peek(1) == u'/')) advance();
        advance();
        advance();
      } else {
        return;
      }
    }
  }
  // A plain word (upper-cased into WORD) or nothing.
  bool word(QString& out) {
    skipSpace();
    if (atEnd() || !isWordStart(peek())) return false;
    out.clear();
    while (!atEnd() && col < (*lines_)[line].size() && isWordChar(peek())) {
      out += peek();
      advance();
    }
    return true;
  }
  // A name: a plain word or a double-quoted identifier on one line.
  bool name() {
    skipSpace();
    if (atEnd()) return false;
    if (peek() == u'"') {
      const QString& l = (*lines_)[line];
      int end = col + 1;
      for (;;) {
        end = l.indexOf(u'"', end);
        if (end < 0) return false;
        if (end + 1 < l.size() && l[end + 1] == u'"') {
          end += 2;
          continue;
        }
        break;
      }
      col = end + 1;
      return true;
    }
    QString w;
    return word(w);
  }

private:
  const QStringList& lines() const { return *lines_; }
  const QStringList* lines_;
};

}  // namespace

QStringList CreateOrReplaceText(const QStringList& lines, const QString& typeWord,
                                const QString& owner, const QString& name) {
  QStringList out = lines;
  if (out.isEmpty()) return out;
  const QString prefix = QStringLiteral("create or replace ") + typeWord + QuoteName(owner) +
                         QLatin1Char('.') + QuoteName(name);
  const QStringList keywords = typeWord.trimmed().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);

  LineCursor cur(lines);
  bool ok = true;
  for (const QString& k : keywords) {
    QString w;
    if (!cur.word(w) || w.toUpper() != k) {
      ok = false;
      break;
    }
  }
  if (ok) ok = cur.name();
  if (ok) {
    // owner.name: the part after the dot is the name.
    LineCursor probe = cur;
    probe.skipSpace();
    if (!probe.atEnd() && probe.peek() == u'.') {
      probe.advance();
      if (probe.name()) cur = probe;
    }
  }
  if (!ok || cur.atEnd()) {
    out[0] = QStringLiteral("create or replace ") + lines[0];
    return out;
  }
  // The lines the header spread over keep what follows it; line 1 holds the new header.
  const QString rest = lines[cur.line].mid(cur.col);
  for (int i = 1; i < cur.line; ++i) out[i].clear();
  if (cur.line == 0) {
    int start = 0;
    while (start < rest.size() && rest[start].isSpace()) ++start;
    out[0] = start < rest.size() ? prefix + QLatin1Char(' ') + rest.mid(start) : prefix;
  } else {
    out[0] = prefix;
    out[cur.line] = rest;
  }
  return out;
}

QStringList UpdateOfColumns(const QString& description) {
  // Tokens: words (upper-cased for the keywords), quoted names as written, single characters.
  struct Tok {
    QString text, upper;
  };
  std::vector<Tok> toks;
  for (int i = 0; i < description.size();) {
    const QChar c = description[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'"') {
      int j = description.indexOf(u'"', i + 1);
      if (j < 0) j = description.size() - 1;
      toks.push_back({description.mid(i, j - i + 1), QString()});
      i = j + 1;
    } else if (isWordStart(c)) {
      int j = i;
      while (j < description.size() && isWordChar(description[j])) ++j;
      const QString w = description.mid(i, j - i);
      toks.push_back({w, w.toUpper()});
      i = j;
    } else {
      toks.push_back({QString(c), QString(c)});
      ++i;
    }
  }
  QStringList cols;
  for (size_t i = 0; i + 2 < toks.size(); ++i) {
    if (toks[i].upper != QLatin1String("UPDATE") || toks[i + 1].upper != QLatin1String("OF")) continue;
    size_t j = i + 2;
    while (j < toks.size()) {
      const Tok& t = toks[j];
      const bool isName = t.text.startsWith(u'"') || (!t.upper.isEmpty() && isWordStart(t.text[0]) &&
                                                      t.upper != QLatin1String("OR") &&
                                                      t.upper != QLatin1String("ON"));
      if (!isName) break;
      cols << t.text;
      if (j + 1 < toks.size() && toks[j + 1].text == QLatin1String(",")) j += 2;
      else break;
    }
    break;
  }
  return cols;
}

bool IsDefaultReferencing(const QString& referencing) {
  const QString r = referencing.simplified().toUpper();
  return r.isEmpty() || r == QLatin1String("REFERENCING NEW AS NEW OLD AS OLD") ||
         r == QLatin1String("REFERENCING OLD AS OLD NEW AS NEW") ||
         r == QLatin1String("REFERENCING NEW AS NEW OLD AS OLD PARENT AS PARENT");
}

QString TriggerEventLine(const TriggerParts& t) {
  QString line;
  if (t.onInsert) line += QStringLiteral("  INSERT ");
  if (t.onUpdate) {
    line += line.isEmpty() ? QStringLiteral("  UPDATE ") : QStringLiteral(" OR UPDATE ");
    if (!t.updateOf.isEmpty()) line += QStringLiteral("OF ") + t.updateOf.join(QStringLiteral(", ")) + QLatin1Char(' ');
  }
  if (t.onDelete) line += line.isEmpty() ? QStringLiteral("  DELETE ") : QStringLiteral(" OR DELETE ");
  return line;
}

QStringList TriggerText(const TriggerParts& t) {
  QStringList out;
  out << QStringLiteral("CREATE OR REPLACE TRIGGER ");
  out << QStringLiteral("   ") + t.owner + QLatin1Char('.') + t.name + QLatin1Char(' ');
  out << (t.before ? QStringLiteral(" BEFORE ") : QStringLiteral(" AFTER ")) + QLatin1Char(' ');
  out << TriggerEventLine(t);
  out << QStringLiteral(" ON ");
  QString on = QStringLiteral("  ") + t.tableOwner + QLatin1Char('.') + t.table;
  if (t.forEachRow && !IsDefaultReferencing(t.referencing)) on += QStringLiteral("  ") + t.referencing.simplified();
  on += t.forEachRow ? QStringLiteral("  FOR EACH ROW ") : QStringLiteral(" ");
  out << on;
  if (t.forEachRow && !t.when.trimmed().isEmpty()) out << QStringLiteral(" WHEN (") + t.when.trimmed() + QLatin1Char(')');
  QString body = t.body;
  body.remove(kCr);
  out << body.split(QLatin1Char('\n'));
  return out;
}

void SplitTableText(const QString& text, QString& owner, QString& table) {
  const int dot = text.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    owner.clear();
    table = text;
  } else {
    owner = text.left(dot);
    table = text.mid(dot + 1);
  }
}

QString SelectTemplate(const QString& boxText, const QStringList& columns) {
  QString s = QStringLiteral("SELECT ") + kCr;
  for (int i = 0; i < columns.size(); ++i)
    s += QStringLiteral("   ") + columns[i] + (i + 1 < columns.size() ? QStringLiteral(",") : QString()) + kCr;
  s += QStringLiteral("FROM ") + kCr;
  s += QStringLiteral("   ") + boxText + QLatin1Char(';');
  return s;
}

QString UpdateTemplate(const QString& boxText, const QStringList& columns,
                       const QStringList& keyColumns) {
  QString s = QStringLiteral(" UPDATE ") + kCr;
  s += QStringLiteral("   ") + boxText + QLatin1Char(' ') + kCr;
  s += QStringLiteral("SET ") + kCr;
  for (const QString& c : columns) s += QStringLiteral("   ") + c + QStringLiteral(" = ") + kCr;
  s += QStringLiteral(" WHERE ") + kCr;
  for (const QString& k : keyColumns)
    s += QStringLiteral("   ") + k + QStringLiteral(" =  ") + kCr + QStringLiteral(" AND ") + kCr;
  return s;
}

QString ReplaceEvery(const QString& text, const QString& what, const QString& with,
                     bool caseSensitive, int* count) {
  int n = 0;
  QString out;
  if (what.isEmpty()) {
    if (count) *count = 0;
    return text;
  }
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  int from = 0;
  for (;;) {
    const int at = text.indexOf(what, from, cs);
    if (at < 0) break;
    out += QStringView(text).mid(from, at - from);
    out += with;
    from = at + what.size();
    ++n;
  }
  out += QStringView(text).mid(from);
  if (count) *count = n;
  return out;
}

void ClampCaret(const QStringList& lines, int errorLine, int errorPosition, int& line, int& column) {
  const int last = std::max(0, int(lines.size()) - 1);
  line = std::clamp(errorLine - 1, 0, last);
  const int width = lines.isEmpty() ? 0 : int(lines[line].size());
  column = std::clamp(errorPosition - 1, 0, width);
}

}  // namespace qm::storedcode
