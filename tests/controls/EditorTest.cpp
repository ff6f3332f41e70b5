// The editor control: keyword list entries, highlighting styles, caret and find operations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>

#include <Qsci/qscilexer.h>

#include "Shots.h"
#include "controls/Dialogs.h"
#include "controls/SqlEditor.h"

using namespace qm;

namespace {

const KeywordEntry* entry(const KeywordList& list, const QString& word) {
  for (const KeywordEntry& e : list)
    if (e.word == word) return &e;
  return nullptr;
}

}  // namespace

TEST(KeywordList, SectionsCarryTheirAttributes) {
  KeywordList kw;
  StartStopList ss;
  const QStringList lines = defaultKeywordLines();
  loadKey(lines, kw, ss);

  // Every line from the first marker on is an entry, the markers and the empty last line too.
  ASSERT_EQ(kw.size(), size_t(lines.size()));
  EXPECT_EQ(lines.last(), "");
  EXPECT_EQ(lines.count("ALL"), 2);  // in both runs

  struct Case { const char* word; int section; unsigned style; int third; };
  const Case cases[] = {
      {"{{{SQL COMMAND}}}", 1, ksItalic, 1}, {"SELECT", 1, ksItalic, 1},
      {"to_char", 1, ksItalic, 1},           {"{{{PL-SQL FUNCTIONS }}}", 1, ksItalic, 1},
      {"{{{SQL TYPE}}}", 2, 0, 3},           {"%ROWTYPE", 2, 0, 3},
      {"dbms_job", 3, ksItalic, 3},          {"VARCHAR2", 4, ksItalic, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const KeywordEntry* e = entry(kw, c.word);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->section, c.section);
    EXPECT_EQ(e->style, c.style);
    EXPECT_EQ(e->text, QColor(0, 0, 0xFF));
    EXPECT_EQ(e->background, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(e->numbers[0], 0);
    EXPECT_EQ(e->numbers[1], 1);
    EXPECT_EQ(e->numbers[2], c.third);
  }

  ASSERT_EQ(ss.size(), 3u);
  EXPECT_EQ(ss[0].start, "/*");
  EXPECT_EQ(ss[0].stop, "*/");
  EXPECT_EQ(ss[0].style, unsigned(ksBold));
  EXPECT_EQ(ss[0].background, QColor(0xFF, 0xFF, 0));
  EXPECT_EQ(ss[1].start, "--");
  EXPECT_TRUE(ss[1].toEndOfLine);
  EXPECT_EQ(ss[2].start, "'");
  EXPECT_EQ(ss[2].stop, "'");
  EXPECT_EQ(ss[2].style, 0u);
  EXPECT_EQ(ss[2].text, QColor(0xFF, 0, 0));
  for (const auto& s : ss) EXPECT_FALSE(s.caseSensitive);
}

TEST(KeywordList, LinesBeforeAnyMarkerAreIgnored) {
  KeywordList kw;
  StartStopList ss;
  loadKey({"stray", "{{{SQL PACK}}}", "DBMS_SQL", "{{{UNKNOWN}}}", "x"}, kw, ss);
  ASSERT_EQ(kw.size(), 4u);
  EXPECT_EQ(kw[0].word, "{{{SQL PACK}}}");
  // An unknown marker keeps the current section.
  EXPECT_EQ(kw[2].section, 3);
  EXPECT_EQ(kw[3].section, 3);
}

TEST(SqlEditor, HighlightsSectionsCommentsAndLiterals) {
  SqlEditor ed;
  ed.loadKeywords(defaultKeywordLines());
  const QString text =
      "select to_char(x), 'a -- b' -- select here\n"
      "from dbms_job /* from\n  select */ where v%ROWTYPE ; VARCHAR2";
  ed.setText(text);
  auto at = [&](const QString& needle, int from = 0) { return ed.styleAt(text.indexOf(needle, from)); };
  const int block = SqlEditor::StyleStartStopBase, line = block + 1, literal = block + 2;

  EXPECT_EQ(at("select"), 1);
  EXPECT_EQ(at("to_char"), 1);
  EXPECT_EQ(at("x)"), 0);
  EXPECT_EQ(at("'a"), literal);
  EXPECT_EQ(at("-- b"), literal);  // inside the literal, no comment
  EXPECT_EQ(at("-- select"), line);
  EXPECT_EQ(at("here"), line);
  // The line comment ends with its line.
  EXPECT_EQ(at("from dbms"), 1);
  EXPECT_EQ(at("dbms_job"), 3);
  EXPECT_EQ(at("/* from"), block);
  EXPECT_EQ(at("select */"), block);
  EXPECT_EQ(at("where"), 1);
  EXPECT_EQ(at("v%"), 0);
  EXPECT_EQ(at("%ROWTYPE"), 2);
  EXPECT_EQ(at("VARCHAR2"), 4);

  // Editing inside the comment restyles what follows it.
  ed.setCaret(1, 14);  // before "/*"
  ed.insert(" ");
  ed.setCaret(1, 15);
  ed.selectFromCaret(2);
  ed.replaceSelection("xx");
  const QString edited = ed.text();
  EXPECT_EQ(ed.styleAt(edited.indexOf("where")), 1);
  EXPECT_EQ(ed.styleAt(edited.indexOf("select */")), 1);

  // Colours and fonts of the styles follow the lists.
  QsciLexer* lexer = ed.lexer();
  ASSERT_NE(lexer, nullptr);
  EXPECT_EQ(lexer->color(1), QColor(0, 0, 0xFF));
  EXPECT_TRUE(lexer->font(1).italic());
  EXPECT_FALSE(lexer->font(2).italic());
  EXPECT_TRUE(lexer->font(block).bold());
  EXPECT_EQ(lexer->paper(block), QColor(0xFF, 0xFF, 0));
  EXPECT_EQ(lexer->color(literal), QColor(0xFF, 0, 0));

  ed.resize(640, 240);
  ed.setText(text);
  qmtest::saveShot(&ed, "editor-highlighted");
}

TEST(SqlEditor, StylingInPiecesFollowsCommentsAcrossPieces) {
  SqlEditor ed;
  ed.loadKeywords(defaultKeywordLines());
  QStringList lines;
  for (int i = 0; i < 400; ++i) lines << "select x from t;";
  lines[10] = "/* begin";
  lines[200] = "end */ select";
  ed.setLines(lines);
  // Style as a view does: one screenful after another.
  const long len = ed.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  for (long pos = 0; pos < len; pos += 700)
    ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0ul, std::min(len, pos + 700));
  const QString text = ed.text();
  auto lineStart = [&](int line) { return int(ed.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)); };
  auto styleAtByte = [&](int pos) { return int(ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)); };
  const int block = SqlEditor::StyleStartStopBase;
  EXPECT_EQ(styleAtByte(lineStart(5)), 1);
  EXPECT_EQ(styleAtByte(lineStart(100)), block);
  EXPECT_EQ(styleAtByte(lineStart(199) + 3), block);
  EXPECT_EQ(styleAtByte(lineStart(200) + 7), 1);  // "select" after the comment
  EXPECT_EQ(styleAtByte(lineStart(300)), 1);

  // Closing the comment early restyles what follows once it is asked for again.
  ed.setCaret(50, 0);
  ed.insert("*/");
  EXPECT_EQ(ed.styleAt(text.indexOf("select x", 0) + 0), 1);
  EXPECT_EQ(styleAtByte(lineStart(100)), 1);
  EXPECT_EQ(styleAtByte(lineStart(200) + 7), 1);
}

TEST(SqlEditor, CaretSelectionAndFind) {
  SqlEditor ed;
  ed.setLines({"select *", "  from Dual", "where x = 'é'"});
  EXPECT_EQ(ed.lines().size(), 3);
  EXPECT_EQ(ed.lines()[1], "  from Dual");

  int moves = 0;
  QObject::connect(&ed, &SqlEditor::caretMoved, [&](int, int) { ++moves; });
  ed.show();
  ed.setCaret(1, 2);
  QApplication::processEvents();
  EXPECT_EQ(ed.caretLine(), 1);
  EXPECT_EQ(ed.caretColumn(), 2);
  EXPECT_EQ(ed.caretOffset(), 9 + 2);
  EXPECT_GE(moves, 1);
  ed.selectFromCaret(4);
  EXPECT_EQ(ed.selectedText(), "from");

  // Offsets count characters, not bytes.
  ed.setCaret(2, 12);
  EXPECT_EQ(ed.caretOffset(), 9 + 12 + 12);
  ed.setCaret(2, 11);
  ed.selectFromCaret(1);
  EXPECT_EQ(ed.selectedText(), "é");

  ed.setCaret(0, 0);
  EXPECT_FALSE(ed.find("dual", true, true));
  EXPECT_TRUE(ed.find("dual", true, false));
  EXPECT_EQ(ed.selectedText(), "Dual");
  ed.setCaret(2, 5);
  EXPECT_TRUE(ed.find("*", false, false));
  EXPECT_EQ(ed.caretLine(), 0);

  ed.selectAll();
  ed.replaceSelection("begin null; end;");
  EXPECT_EQ(ed.text(), "begin null; end;");
  ed.undo();
  EXPECT_EQ(ed.lines().size(), 3);

  ed.setWordWrap(true);
  EXPECT_TRUE(ed.wordWrap());

  // A chosen font reaches the highlight styles, which keep their own bold and italic.
  ed.loadKeywords(defaultKeywordLines());
  ScriptedDialogs dialogs;
  QFont big(QStringLiteral("DejaVu Sans Mono"));
  big.setPointSize(14);
  dialogs.fonts.push_back(big);
  EXPECT_TRUE(ed.chooseFont());
  EXPECT_EQ(ed.editorFont().pointSize(), 14);
  EXPECT_EQ(ed.lexer()->font(1).pointSize(), 14);
  EXPECT_TRUE(ed.lexer()->font(1).italic());
  EXPECT_FALSE(ed.chooseFont());  // cancelled: unchanged
  EXPECT_EQ(ed.editorFont().pointSize(), 14);
}

TEST(SqlEditor, PrintsToPdf) {
  QTemporaryDir dir;
  SqlEditor ed;
  ed.setText("select * from dual;\n");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString file = dir.filePath("out.pdf");
  printer.setOutputFileName(file);
  ed.printTo(&printer, "Sql Window");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
}
