#include "SqlWorkText.h"

#include <QLocale>
#include <QRegularExpression>

namespace qm {

bool IsVariableChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '#' || u == '$' || u >= 128;
}

QVector<ScannedVariable> ScanVariables(const QString& input, bool distinct) {
  enum State { Normal, Variable, Quote, Comment };
  const QString text = input + QStringLiteral("\r\n");
  QVector<ScannedVariable> out;
  State state = Normal;
  QString name;
  int colon = 0;
  bool lineComment = false;  // "--" ends at the line's end, "/*" at "*/"
  const int n = text.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
    switch (state) {
      case Normal:
        if (c == ':') {
          state = Variable;
          name.clear();
          colon = i + 1;
        } else if (c == '\'') {
          state = Quote;
        } else if (c == '/' && next == '*') {
          state = Comment;
          lineComment = false;
          ++i;  // "/*/" does not close itself
        } else if (c == '-' && next == '-') {
          state = Comment;
          lineComment = true;
          ++i;
        }
        break;
      case Variable:
        if (IsVariableChar(c)) {
          name += c;
        } else {
          // The character that ended the name is not examined again.
          const QString upper = name.toUpper();
          bool known = false;
          if (distinct)
            for (const auto& v : out)
              if (v.name == upper) { known = true; break; }
          if (!known) out.push_back({upper, colon});
          state = Normal;
        }
        break;
      case Quote:
        if (c == '\'') state = Normal;
        break;
      case Comment:
        if (lineComment) {
          // Editor text breaks lines with LF alone; either break ends the comment.
          if (c == '\r' || c == '\n') state = Normal;
        } else if (c == '*' && next == '/') {
          state = Normal;  // the "/" is examined next, in state Normal
        }
        break;
    }
  }
  return out;
}

QStringList ScanVariableNames(const QString& text) {
  QStringList names;
  for (const auto& v : ScanVariables(text, true)) names << v.name;
  return names;
}

bool IsQueryText(const QString& text) {
  return text.trimmed().toUpper().left(6) == QLatin1String("SELECT");
}

QString CompletionLine(int statementKind, int rowsProcessed) {
  const QString n = QString::number(rowsProcessed);
  switch (statementKind) {
    case 3: return n + QStringLiteral(" Rows Inserted");
    case 5: return n + QStringLiteral(" Rows Updated");
    case 9: return n + QStringLiteral(" Rows Deleted");
    default: return QStringLiteral("Done");
  }
}

QString FirstLine(const QString& text) {
  const int cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  return cut < 0 ? text : text.left(cut);
}

QString FailureLine(const QString& errorMessage) { return FirstLine(errorMessage.trimmed()); }

QString FormatStatValue(qint64 value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(static_cast<qlonglong>(value));
}

QString FormatStatNumber(int number) {
  const QString s = QString::number(number);
  return s.size() >= 3 ? s : QString(3 - s.size(), QLatin1Char('0')) + s;
}

QString OptimizerGoal(const QString& text) {
  const QString word = text.trimmed().toUpper();
  static const QStringList goals = {QStringLiteral("RULE"), QStringLiteral("CHOOSE"),
                                    QStringLiteral("FIRST_ROWS"), QStringLiteral("ALL_ROWS")};
  return goals.contains(word) ? word : QString();
}

QString ExportLine(const QStringList& values, const QString& separator) {
  return values.join(separator);
}

namespace {

// The first words of TEXT, upper-cased, after leading blanks and comments.
QStringList leadingWords(const QString& text, int count) {
  int i = 0;
  const int n = text.size();
  for (;;) {
    while (i < n && text.at(i).isSpace()) ++i;
    if (text.mid(i, 2) == QLatin1String("--")) {
      while (i < n && text.at(i) != QLatin1Char('\n')) ++i;
    } else if (text.mid(i, 2) == QLatin1String("/*")) {
      const int end = text.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else {
      break;
    }
  }
  QStringList words;
  while (i < n && words.size() < count) {
    int j = i;
    while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_'))) ++j;
    if (j == i) break;
    words << text.mid(i, j - i).toUpper();
    while (j < n && text.at(j).isSpace()) ++j;
    i = j;
  }
  return words;
}

int trimmedEnd(const QString& text, int end) {
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return end;
}

}  // namespace

bool IsPlSqlText(const QString& text) {
  const QStringList w = leadingWords(text, 4);
  if (w.isEmpty()) return false;
  if (w[0] == QLatin1String("BEGIN") || w[0] == QLatin1String("DECLARE")) return true;
  if (w[0] != QLatin1String("CREATE")) return false;
  int k = 1;
  if (w.size() > 2 && w[1] == QLatin1String("OR") && w[2] == QLatin1String("REPLACE")) k = 3;
  if (k >= w.size()) return false;
  static const QStringList units = {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE"};
  return units.contains(w[k]);
}

QString StatementToSend(const QString& text) {
  int end = trimmedEnd(text, text.size());
  // A last line holding only "/" (SQL*Plus's run command).
  if (end > 0 && text.at(end - 1) == QLatin1Char('/')) {
    const int lineStart = text.lastIndexOf(QLatin1Char('\n'), end - 1) + 1;
    if (text.mid(lineStart, end - lineStart).trimmed() == QLatin1String("/"))
      end = trimmedEnd(text, lineStart);
  }
  QString out = text.left(end);
  if (out.endsWith(QLatin1Char(';')) && !IsPlSqlText(out)) out = out.left(trimmedEnd(out, out.size() - 1));
  return out;
}

}  // namespace qm
