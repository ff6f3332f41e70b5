// The text editor control of every SQL and PL/SQL window: text and lines, caret by line and
// column (from 0), selection, clipboard, undo, find, word wrap, font, caret notification,
// keyword and start-stop highlighting, and print preview with a header line.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "KeywordList.h"

class QPrinter;
class QTimer;
class TOracleSession;

namespace qm {

class KeywordLexer;
class CompletionPopup;

class SqlEditor : public QsciScintilla {
  Q_OBJECT
public:
  // Style numbers of the highlighting: 0 plain, 1..4 the keyword sections, then one per
  // start-stop entry.
  enum { StylePlain = 0, StyleSectionBase = 0, StyleStartStopBase = 5, StyleLast = 31 };

  explicit SqlEditor(QWidget* parent = nullptr);
  ~SqlEditor() override;

  QStringList lines() const;
  void setLines(const QStringList& lines);

  int caretLine() const;
  int caretColumn() const;    // characters from the start of the line
  int caretOffset() const;    // characters from the start of the text
  void setCaret(int line, int column);
  void selectFromCaret(int length);  // characters
  void replaceSelection(const QString& text) { replaceSelectedText(text); }
  bool find(const QString& text, bool forward, bool caseSensitive);
  void scrollCaretIntoView() { ensureCursorVisible(); }
  void setWordWrap(bool on);
  bool wordWrap() const { return wrapMode() != WrapNone; }
  void setEditorFont(const QFont& font);
  QFont editorFont() const { return font_; }
  // Font dialog through the seam; true when a font was chosen.
  bool chooseFont();

  // The two highlight lists; LoadKey appends to them, applyHighlighting() takes them into use.
  KeywordList& keywordList() { return keywords_; }
  StartStopList& startStopList() { return startStops_; }
  void applyHighlighting();
  // Fills both lists from LINES (the main window's keyword list) and applies them.
  void loadKeywords(const QStringList& lines);

  // Style number at a character offset, after styling the whole text.
  int styleAt(int offset);

  // Prints the text with HEADER on top of every page, margins 0.75/0.5/0.75/0.75 inch.
  void printTo(QPrinter* printer, const QString& header);
  // Print preview dialog of the same.
  void printPreview(const QString& header);

  // Completion of names and keywords, from SESSION's dictionary (asked each time: a window may
  // change sessions). The list shows after a short pause in typing or on Ctrl+Space.
  void setCompletionSession(std::function<TOracleSession*()> session);
  bool completionEnabled() const { return bool(completionSession_); }
  // Asks for the list at the caret now, as Ctrl+Space does.
  void completeNow() { startCompletion(true); }
  // The list shown last (as inserted: quoted or cased as typed).
  QStringList completionList() const { return completionList_; }
  bool completionListActive();
  static constexpr int kCompletionPauseMs = 350;

signals:
  void caretMoved(int line, int column);
  // The completion list was shown with these entries.
  void completionShown(const QStringList& entries);

protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  void startCompletion(bool requested);
  void showCompletion(int serial, bool requested);
  QStringList plainWords() const;
  friend class CompletionPopup;
  void noteCompletion(const QStringList& list);

  // Paper, text, caret, margins and highlight colours for a light or a dark palette.
  void applyColours(bool dark);

  bool darkColours_ = false;
  bool coloursChanged_ = false;
  KeywordLexer* lexer_ = nullptr;
  KeywordList keywords_;
  StartStopList startStops_;
  QFont font_;
  std::function<TOracleSession*()> completionSession_;
  QTimer* completionTimer_ = nullptr;
  int completionSerial_ = 0;
  QStringList completionList_;
  std::unique_ptr<CompletionPopup> popup_;
};

}  // namespace qm
