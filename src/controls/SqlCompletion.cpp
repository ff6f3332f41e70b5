#include "SqlCompletion.h"

#include <QSet>
#include <algorithm>

namespace qm::completion {

namespace {

bool wordStart(QChar c) { return c.isLetter() || c == '_'; }
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

struct Token {
  enum Type { Word, Quoted, Punct } type;
  QString text;   // a quoted name without its quotes
  int start = 0;
};

// The statement's tokens between FROM and TO; literals and comments dropped. Statements end at
// ';' and at a line holding only '/'. IN_SKIPPED tells whether AT lies in a literal or comment.
struct Scan {
  QVector<Token> tokens;
  bool atSkipped = false;
  int statementStart = 0;  // index into tokens of the statement holding AT
  int statementEnd = 0;
};

Scan scan(const QString& s, int at) {
  Scan out;
  const int n = s.size();
  // Far from the caret nothing matters; start at a line boundary so a literal is not cut.
  int from = std::max(0, at - 20000);
  if (from > 0) {
    const int nl = s.lastIndexOf('\n', from);
    from = nl < 0 ? 0 : nl + 1;
  }
  const int to = std::min(n, at + 20000);
  int i = from;
  bool lineStart = true;
  int statementStart = 0;
  bool decided = false;
  auto endStatement = [&](int pos) {
    if (!decided && at <= pos) {
      out.statementStart = statementStart;
      out.statementEnd = out.tokens.size();
      decided = true;
    }
    statementStart = out.tokens.size();
  };
  while (i < to) {
    const QChar c = s[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (lineStart && c == '/') {
      int j = i + 1;
      while (j < n && s[j] != '\n' && s[j].isSpace()) ++j;
      if (j >= n || s[j] == '\n') {
        endStatement(i);
        i = j;
        continue;
      }
    }
    lineStart = false;
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      int j = s.indexOf('\n', i);
      if (j < 0) j = n;
      if (at > i + 1 && at <= j) out.atSkipped = true;
      i = j;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      int j = s.indexOf("*/", i + 2);
      j = j < 0 ? n : j + 2;
      if (at > i + 1 && (at < j || j == n)) out.atSkipped = true;
      i = j;
      continue;
    }
    if (c == '\'') {
      int j = i + 1;
      while (j < n) {
        if (s[j] == '\'') {
          if (j + 1 < n && s[j + 1] == '\'') { j += 2; continue; }
          break;
        }
        ++j;
      }
      if (at > i && at <= j && !(j < n && at == j + 1)) out.atSkipped = true;
      i = j < n ? j + 1 : n;
      continue;
    }
    if (c == '"') {
      int j = s.indexOf('"', i + 1);
      const int end = j < 0 ? n : j;
      out.tokens.push_back({Token::Quoted, s.mid(i + 1, end - i - 1), i});
      i = j < 0 ? n : j + 1;
      continue;
    }
    if (wordStart(c)) {
      int j = i + 1;
      while (j < n && wordChar(s[j])) ++j;
      out.tokens.push_back({Token::Word, s.mid(i, j - i), i});
      i = j;
      continue;
    }
    if (c == ';') {
      out.tokens.push_back({Token::Punct, QString(c), i});
      endStatement(i);
      ++i;
      continue;
    }
    out.tokens.push_back({Token::Punct, QString(c), i});
    ++i;
  }
  if (!decided) {
    out.statementStart = statementStart;
    out.statementEnd = out.tokens.size();
  }
  return out;
}

bool isWord(const Token& t, const char* w) {
  return t.type == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

QString nameOf(const Token& t) { return t.type == Token::Quoted ? t.text : t.text.toUpper(); }

// Words that end a FROM list (or may not be an alias).
bool endsItems(const Token& t) {
  static const char* const words[] = {"WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START", "UNION",
                                      "MINUS", "INTERSECT", "SET", "VALUES", "FOR", "INTO", "SELECT",
                                      "ON", "USING", "WHEN", "RETURNING", "JOIN", "INNER", "LEFT",
                                      "RIGHT", "FULL", "CROSS", "NATURAL", "OUTER", "WITH", "BEGIN",
                                      "IS", "AS", "LOOP", "THEN", "END"};
  if (t.type != Token::Word) return false;
  for (const char* w : words)
    if (isWord(t, w)) return true;
  return false;
}

void readItems(const QVector<Token>& tk, int i, int end, QVector<FromItem>& out) {
  while (i < end) {
    const Token& t = tk[i];
    if (t.type == Token::Punct) {
      if (t.text == "(") {
        // A subquery as an item: skip it (its own FROM is read on its own), keep going after it.
        int level = 0;
        for (; i < end; ++i) {
          if (tk[i].type == Token::Punct && tk[i].text == "(") ++level;
          else if (tk[i].type == Token::Punct && tk[i].text == ")" && --level == 0) break;
        }
        ++i;
        if (i < end && tk[i].type != Token::Punct && !endsItems(tk[i])) ++i;  // its alias
        continue;
      }
      if (t.text == ",") { ++i; continue; }
      return;  // ')' or ';' or anything else ends the list
    }
    if (endsItems(t)) {
      if (isWord(t, "JOIN")) { ++i; continue; }
      if (isWord(t, "INNER") || isWord(t, "LEFT") || isWord(t, "RIGHT") || isWord(t, "FULL") ||
          isWord(t, "CROSS") || isWord(t, "NATURAL") || isWord(t, "OUTER")) { ++i; continue; }
      if (isWord(t, "ON") || isWord(t, "USING")) {
        // A join condition: skip to the next JOIN or the end of the list.
        int level = 0;
        while (i < end) {
          const Token& u = tk[i];
          if (u.type == Token::Punct && u.text == "(") ++level;
          else if (u.type == Token::Punct && u.text == ")") { if (--level < 0) return; }
          else if (level == 0 && (isWord(u, "JOIN") || (u.type == Token::Punct && u.text == ","))) break;
          else if (level == 0 && endsItems(u) && !isWord(u, "ON") && !isWord(u, "USING") &&
                   !isWord(u, "INNER") && !isWord(u, "LEFT") && !isWord(u, "RIGHT") &&
                   !isWord(u, "FULL") && !isWord(u, "OUTER") && !isWord(u, "CROSS") && !isWord(u, "NATURAL"))
            return;
          ++i;
        }
        continue;
      }
      return;
    }
    FromItem item;
    QString first = nameOf(t);
    item.start = t.start;
    const Token* last = &t;
    ++i;
    if (i < end && tk[i].type == Token::Punct && tk[i].text == ".") {
      last = &tk[i];
      if (i + 1 < end && tk[i + 1].type != Token::Punct) {
        item.owner = first;
        item.name = nameOf(tk[i + 1]);
        last = &tk[i + 1];
        i += 2;
      } else {
        item.name = first;
        ++i;
      }
    } else {
      item.name = first;
    }
    item.end = last->start + last->text.size() + (last->type == Token::Quoted ? 2 : 0);
    if (i + 1 < end && tk[i].type == Token::Punct && tk[i].text == "@" && tk[i + 1].type != Token::Punct)
      i += 2;  // a database link
    if (i < end && isWord(tk[i], "AS")) ++i;
    if (i < end && tk[i].type != Token::Punct && !endsItems(tk[i])) {
      item.alias = tk[i].type == Token::Quoted ? tk[i].text : tk[i].text;
      ++i;
    }
    out.push_back(item);
    if (i < end && !(tk[i].type == Token::Punct && tk[i].text == ",") && !isWord(tk[i], "JOIN") &&
        !endsItems(tk[i]))
      return;
  }
}

QVector<FromItem> itemsOf(const Scan& sc) {
  QVector<FromItem> out;
  const QVector<Token>& tk = sc.tokens;
  for (int i = sc.statementStart; i < sc.statementEnd; ++i) {
    const Token& t = tk[i];
    if (isWord(t, "FROM") || isWord(t, "UPDATE") || (isWord(t, "INTO") && i > sc.statementStart &&
                                                       isWord(tk[i - 1], "INSERT"))) {
      readItems(tk, i + 1, sc.statementEnd, out);
    } else if (isWord(t, "TABLE") && i > sc.statementStart && isWord(tk[i - 1], "LOCK")) {
      readItems(tk, i + 1, sc.statementEnd, out);
    }
  }
  return out;
}

bool plainUpperName(const QString& name) {
  if (name.isEmpty() || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
  for (QChar c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#')) return false;
  return true;
}

}  // namespace

QString dictionaryName(const QString& typed) {
  if (typed.startsWith('"')) {
    QString t = typed.mid(1);
    if (t.endsWith('"')) t.chop(1);
    return t;
  }
  return typed.toUpper();
}

namespace {

enum class Casing { Upper, Lower, Capitalised };

Casing casingOf(const QString& typed, const QString& reference) {
  const QString& ref =
      std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetter(); }) ? typed : reference;
  QString letters;
  for (QChar c : ref)
    if (c.isLetter()) letters += c;
  if (letters.isEmpty()) return Casing::Upper;
  if (letters == letters.toLower()) return Casing::Lower;
  if (letters.size() > 1 && letters[0].isUpper() && letters.mid(1) == letters.mid(1).toLower())
    return Casing::Capitalised;
  return Casing::Upper;
}

QString cased(const QString& name, Casing casing) {
  if (!plainUpperName(name)) return '"' + name + '"';
  switch (casing) {
    case Casing::Upper: return name;
    case Casing::Lower: return name.toLower();
    case Casing::Capitalised: return name.left(1) + name.mid(1).toLower();
  }
  return name;
}

}  // namespace

QString caseLike(const QString& name, const QString& typed, const QString& reference) {
  return cased(name, casingOf(typed, reference));
}

QStringList candidates(const QStringList& names, const QString& prefix, const QString& reference) {
  const bool quoted = prefix.startsWith('"');
  const QString want = quoted ? prefix.mid(1) : prefix;
  const Casing casing = quoted ? Casing::Upper : casingOf(prefix, reference);
  // The order the editor's list searches in is by upper case ("_" after the letters); a plain
  // name is its own key, so only quoted ones need one made.
  struct Item {
    QString key;
    int index;
  };
  std::vector<Item> items;
  items.reserve(size_t(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    const QString& n = names[i];
    if (quoted ? !n.startsWith(want) : !n.startsWith(want, Qt::CaseInsensitive)) continue;
    items.push_back({plainUpperName(n) ? n : '"' + n.toUpper() + '"', i});
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    return names[a.index] < names[b.index];
  });
  QStringList out;
  out.reserve(int(items.size()));
  for (const Item& it : items) {
    QString shown = cased(names[it.index], casing);
    if (!out.isEmpty() && out.back() == shown) continue;
    out << std::move(shown);
  }
  return out;
}

QVector<FromItem> fromItems(const QString& text, int caret) { return itemsOf(scan(text, caret)); }

Context analyze(const QString& text, int caret) {
  Context c;
  caret = std::clamp(caret, 0, int(text.size()));
  const Scan sc = scan(text, caret);
  if (sc.atSkipped) return c;
  // The word being typed: letters before the caret, or an open quoted name.
  int p = caret;
  while (p > 0 && wordChar(text[p - 1])) --p;
  int q = text.lastIndexOf('"', caret - 1);
  if (q >= 0 && q >= text.lastIndexOf('\n', caret - 1)) {
    // An odd number of quotes on the line before the caret: a quoted name is open.
    const int lineStart = text.lastIndexOf('\n', caret - 1) + 1;
    if (text.mid(lineStart, caret - lineStart).count('"') % 2 == 1) p = q;
  }
  c.prefixStart = p;
  c.prefix = text.mid(p, caret - p);
  if (!c.prefix.isEmpty() && !c.prefix.startsWith('"') && !wordStart(c.prefix[0])) return c;  // a number
  if (p == 0 || text[p - 1] != '.') {
    c.kind = Kind::Plain;
    return c;
  }
  // Qualified: the word (or quoted name) before the dot.
  auto wordBefore = [&](int end, int& start) {
    if (end > 0 && text[end - 1] == '"') {
      const int open = text.lastIndexOf('"', end - 2);
      if (open < 0) return QString();
      start = open;
      return text.mid(open, end - open);
    }
    start = end;
    while (start > 0 && wordChar(text[start - 1])) --start;
    return text.mid(start, end - start);
  };
  int qs = 0;
  const QString qual = wordBefore(p - 1, qs);
  if (qual.isEmpty()) return c;
  c.qualifier = qual;
  int os = 0;
  const QString ownerWord = qs > 0 && text[qs - 1] == '.' ? wordBefore(qs - 1, os) : QString();
  if (!ownerWord.isEmpty()) {
    c.kind = Kind::Columns;
    c.owner = dictionaryName(ownerWord);
    c.table = dictionaryName(qual);
    return c;
  }
  c.kind = Kind::Qualified;
  const QString key = dictionaryName(qual);
  const bool quotedQual = qual.startsWith('"');
  const QVector<FromItem> items = itemsOf(sc);
  // An alias first, then a table's own name.
  for (const FromItem& it : items) {
    if (it.alias.isEmpty()) continue;
    const bool match = quotedQual ? it.alias == key : it.alias.compare(key, Qt::CaseInsensitive) == 0;
    if (match) {
      c.fromItem = true;
      c.owner = it.owner;
      c.table = it.name;
      return c;
    }
  }
  // A table's own name, unless the item is the one being typed.
  for (const FromItem& it : items)
    if (it.name == key && !(it.start <= p && p <= it.end)) {
      c.fromItem = true;
      c.owner = it.owner;
      c.table = it.name;
      return c;
    }
  c.ownerName = key;
  return c;
}

const QStringList& builtinFunctions() {
  static const QStringList list = {
      "ABS", "ACOS", "ADD_MONTHS", "ASCII", "ASIN", "ATAN", "ATAN2", "AVG", "BFILENAME", "CEIL",
      "CHARTOROWID", "CHR", "CONCAT", "CONVERT", "COS", "COSH", "COUNT", "DECODE", "DUMP",
      "EMPTY_BLOB", "EMPTY_CLOB", "EXP", "FLOOR", "GREATEST", "HEXTORAW", "INITCAP", "INSTR",
      "INSTRB", "LAST_DAY", "LEAST", "LENGTH", "LENGTHB", "LN", "LOG", "LOWER", "LPAD", "LTRIM",
      "MAX", "MIN", "MOD", "MONTHS_BETWEEN", "NEW_TIME", "NEXT_DAY", "NLS_CHARSET_DECL_LEN",
      "NLS_CHARSET_ID", "NLS_CHARSET_NAME", "NLS_INITCAP", "NLS_LOWER", "NLS_UPPER", "NLSSORT",
      "NVL", "POWER", "RAWTOHEX", "REPLACE", "ROUND", "ROWIDTOCHAR", "RPAD", "RTRIM", "SIGN",
      "SIN", "SINH", "SOUNDEX", "SQRT", "STDDEV", "SUBSTR", "SUBSTRB", "SUM", "SYSDATE", "TAN",
      "TANH", "TO_CHAR", "TO_DATE", "TO_MULTI_BYTE", "TO_NUMBER", "TO_SINGLE_BYTE", "TRANSLATE",
      "TRUNC", "UID", "UPPER", "USER", "USERENV", "VARIANCE", "VSIZE"};
  return list;
}

}  // namespace qm::completion
