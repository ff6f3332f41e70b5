// The editors' highlight lists: keyword entries by section and start-stop entries (comments and
// literals), and LoadKey, which fills them from the main window's keyword list.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

// Style byte bits of an entry.
enum KeyStyle : unsigned {
  ksBold = 1, ksItalic = 2, ksUnderline = 4, ksStrikeOut = 8, ksEditorColours = 16, ksAltFont = 32
};

struct KeywordEntry {
  QString word;
  int section = 0;  // 1 SQL COMMAND, 2 SQL TYPE, 3 SQL PACK, 4 VARIABLE
  unsigned style = 0;
  QColor text;
  QColor background;
  int numbers[3] = {0, 0, 0};
};

struct StartStopEntry {
  QString start;
  QString stop;        // empty with toEndOfLine
  bool toEndOfLine = false;
  unsigned style = 0;
  QColor text;
  QColor background;
  int numbers[2] = {0, 0};
  bool caseSensitive = false;
};

using KeywordList = std::vector<KeywordEntry>;
using StartStopList = std::vector<StartStopEntry>;

// The fixed list of the main window, one word a line, the section markers included.
QStringList defaultKeywordLines();

// Appends the entries of LINES to KEYWORDS and the three start-stop kinds to STARTSTOPS.
void loadKey(const QStringList& lines, KeywordList& keywords, StartStopList& startStops);

}  // namespace qm
