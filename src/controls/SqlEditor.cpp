#include "SqlEditor.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciprinter.h>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <QPainter>
#include <QPrintPreviewDialog>

#include "Dialogs.h"
#include "DictionaryCache.h"
#include "SqlCompletion.h"

#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QSet>
#include <QTimer>
#include "Palette.h"

namespace qm {

// Styles text from the editor's keyword and start-stop lists.
class KeywordLexer : public QsciLexerCustom {
public:
  explicit KeywordLexer(QObject* parent) : QsciLexerCustom(parent) {}

  const char* language() const override { return "Quillmark SQL"; }
  QString description(int style) const override {
    if (style == 0) return QStringLiteral("Default");
    if (style >= 1 && style <= 4) return QStringLiteral("Section %1").arg(style);
    if (style >= SqlEditor::StyleStartStopBase && style <= SqlEditor::StyleLast)
      return QStringLiteral("Start-stop %1").arg(style - SqlEditor::StyleStartStopBase);
    return QString();
  }

  // DARK: the configured colours (chosen for white paper) turned into ones that read on the
  // palette's base; the printout always takes them as configured.
  void configure(const KeywordList& kw, const StartStopList& ss, const QFont& base, bool dark) {
    words_.clear();
    stops_.clear();
    dark_ = dark;
    bool sectionSet[5] = {false, false, false, false, false};
    setDefaultFont(base);
    setFont(base, -1);
    const QColor paper = dark ? themedBackground(Qt::white) : QColor(Qt::white);
    const QColor ink = dark ? themedText(Qt::black) : QColor(Qt::black);
    setColor(ink, 0);
    setPaper(paper, -1);
    setDefaultPaper(paper);
    setDefaultColor(ink);
    for (const KeywordEntry& e : kw) {
      if (e.section < 1 || e.section > 4) continue;
      if (!sectionSet[e.section]) {
        applyStyle(e.section, e.style, e.text, e.background, base);
        sectionSet[e.section] = true;
      }
      const QString key = e.word.toUpper();
      if (!key.isEmpty() && !words_.contains(key)) words_.insert(key, e.section);
    }
    int style = SqlEditor::StyleStartStopBase;
    for (const StartStopEntry& s : ss) {
      if (style > SqlEditor::StyleLast || s.start.isEmpty()) break;
      applyStyle(style, s.style, s.text, s.background, base);
      stops_.push_back({s.start.toUtf8(), s.stop.toUtf8(), s.toEndOfLine, s.caseSensitive, style});
      ++style;
    }
  }

  void styleText(int start, int end) override {
    QsciScintilla* ed = editor();
    if (!ed) return;
    const int docEnd = ed->length();
    // Resume from the start of a comment or literal that runs into this range.
    if (start > 0) {
      const int prev = int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start - 1));
      if (isMultiLine(prev)) {
        while (start > 0 &&
               int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start - 1)) == prev)
          --start;
      }
    }
    // The whole text as one buffer (no copy): a comment opened in the range may end anywhere.
    const char* text = reinterpret_cast<const char*>(
        ed->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!text) return;
    const int n = docEnd;
    // Scintilla asks again for what follows once it is shown or edited.
    const int limit = std::max(end, start);
    startStyling(start);
    int i = start;
    while (i < n && i < limit) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (const Stop* s = stopAt(text, i, n)) {
        int j = i + s->start.size();
        if (s->toEndOfLine) {
          while (j < n && text[j] != '\n' && text[j] != '\r') ++j;
        } else {
          const int k = indexOf(text, s->stop, j, n, s->caseSensitive);
          j = k < 0 ? n : k + s->stop.size();
        }
        setStyling(j - i, s->style);
        i = j;
        continue;
      }
      if (isWordStart(c) || (c == '%' && i + 1 < n && isWordStart(uchar(text[i + 1])))) {
        int j = i + 1;
        while (j < n && isWordChar(uchar(text[j]))) ++j;
        const QString word = QString::fromUtf8(text + i, j - i).toUpper();
        setStyling(j - i, words_.value(word, 0));
        i = j;
        continue;
      }
      int j = i + 1;
      while (j < n && !isWordStart(uchar(text[j])) && text[j] != '%' && !startsStop(text, j, n))
        ++j;
      setStyling(j - i, 0);
      i = j;
    }
  }

private:
  struct Stop {
    QByteArray start, stop;
    bool toEndOfLine;
    bool caseSensitive;
    int style;
  };

  static bool isWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
  }
  static bool isWordChar(unsigned char c) {
    return isWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
  }
  static bool matchAt(const char* t, int i, int n, const QByteArray& what, bool cs) {
    if (i + what.size() > n) return false;
    for (int k = 0; k < what.size(); ++k) {
      char a = t[i + k], b = what[k];
      if (!cs) {
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
      }
      if (a != b) return false;
    }
    return true;
  }
  static int indexOf(const char* t, const QByteArray& what, int from, int n, bool cs) {
    for (int i = from; i + what.size() <= n; ++i)
      if (matchAt(t, i, n, what, cs)) return i;
    return -1;
  }
  const Stop* stopAt(const char* t, int i, int n) const {
    for (const Stop& s : stops_)
      if (matchAt(t, i, n, s.start, s.caseSensitive)) return &s;
    return nullptr;
  }
  bool startsStop(const char* t, int i, int n) const { return stopAt(t, i, n) != nullptr; }
  bool isMultiLine(int style) const {
    for (const Stop& s : stops_)
      if (s.style == style && !s.toEndOfLine) return true;
    return false;
  }
  void applyStyle(int style, unsigned bits, const QColor& fg, const QColor& bg,
                  const QFont& base) {
    QFont f = base;
    f.setBold(bits & ksBold);
    f.setItalic(bits & ksItalic);
    f.setUnderline(bits & ksUnderline);
    f.setStrikeOut(bits & ksStrikeOut);
    setFont(f, style);
    if (bits & ksEditorColours) {
      setColor(QColor(Qt::white), style);
      setPaper(QColor(Qt::darkBlue), style);
    } else if (dark_) {
      const QColor paper = themedBackground(bg);
      setPaper(paper, style);
      setColor(fg == QColor(Qt::black) && paper == themedBackground(Qt::white) ? themedText(fg)
                                                                              : readableOn(fg, paper),
               style);
    } else {
      setColor(fg, style);
      setPaper(bg, style);
    }
  }

  bool dark_ = false;
  QHash<QString, int> words_;
  std::vector<Stop> stops_;
};

SqlEditor::SqlEditor(QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font_.setPointSize(10);
  QsciScintilla::setFont(font_);
  setMarginWidth(0, 0);
  setMarginWidth(1, 0);
  setEolMode(EolUnix);
  connect(this, &QsciScintilla::cursorPositionChanged, this,
          [this](int line, int index) { emit caretMoved(line, index); });
  darkColours_ = darkPalette();
  if (darkColours_) applyColours(true);
}


void SqlEditor::setCompletionSession(std::function<TOracleSession*()> session) {
  completionSession_ = std::move(session);
  if (completionTimer_ || !completionSession_) return;
  completionTimer_ = new QTimer(this);
  completionTimer_->setSingleShot(true);
  completionTimer_->setInterval(kCompletionPauseMs);
  connect(completionTimer_, &QTimer::timeout, this, [this] { startCompletion(false); });
  // A pause after a letter or a dot asks for the list; anything else forgets the pause.
  connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
    if (!completionSession_) return;
    const QChar c(ch);
    if (completionListActive() && c != '.') return;  // the list narrows as typed
    if (c.isLetterOrNumber() || c == '_' || c == '.' || c == '$' || c == '#' || c == '"')
      completionTimer_->start();
    else
      completionTimer_->stop();
  });
}

// The list under the word being typed. A model-based view shows any number of names at the
// same cost; it never takes the focus, so typing goes on in the editor and narrows the list.
class CompletionPopup : public QListView {
public:
  explicit CompletionPopup(SqlEditor* editor) : QListView(nullptr), editor_(editor) {
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setModel(&model_);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& i) {
      setCurrentIndex(i);
      accept();
    });
  }

  void showList(const QStringList& names, const QString& reference, const completion::Context& c) {
    names_ = names;
    reference_ = reference;
    start_ = c.prefixStart;
    setFont(editor_->editorFont());
    // Set off from the text beneath it in either palette: a shade apart and a line round it.
    QPalette p = QApplication::palette();
    const QColor base = p.color(QPalette::Base);
    p.setColor(QPalette::Base, base.lightness() < 128 ? base.lighter(140) : base.darker(104));
    setPalette(p);
    setFrameShape(QFrame::Box);
    filter(c.prefix);
  }

  // Narrows the list to what is typed now; false when nothing is left (the list is hidden).
  bool filter(const QString& prefix) {
    const QStringList list = completion::candidates(names_, prefix, reference_);
    if (list.isEmpty() || (list.size() == 1 && list[0] == prefix)) {
      hide();
      return false;
    }
    model_.setStringList(list);
    setCurrentIndex(model_.index(0));
    place(list);
    if (!isVisible()) show();
    editor_->noteCompletion(list);
    return true;
  }

  // Puts the chosen entry in place of what was typed.
  void accept() {
    const QModelIndex i = currentIndex();
    hide();
    if (!i.isValid()) return;
    const QString entry = i.data().toString();
    const long from = editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0ul, long(start_));
    const long to = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    editor_->replaceSelectedText(entry);
  }

  // The keys the list takes while it shows; true when the key was its.
  bool key(QKeyEvent* e) {
    if (!isVisible()) return false;
    const int rows = model_.rowCount();
    int row = currentIndex().row();
    switch (e->key()) {
      case Qt::Key_Up: row = std::max(0, row - 1); break;
      case Qt::Key_Down: row = std::min(rows - 1, row + 1); break;
      case Qt::Key_PageUp: row = std::max(0, row - kRows); break;
      case Qt::Key_PageDown: row = std::min(rows - 1, row + kRows); break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab:
        accept();
        return true;
      case Qt::Key_Escape:
        hide();
        return true;
      default:
        return false;
    }
    setCurrentIndex(model_.index(row));
    return true;
  }

  int start() const { return start_; }

private:
  static constexpr int kRows = 12;

  void place(const QStringList& list) {
    // Wide enough for the longest entry (the editor's font is fixed-pitch).
    int longest = 0;
    for (const QString& s : list) longest = std::max(longest, int(s.size()));
    const QFontMetrics fm(font());
    const int width = std::min(600, fm.horizontalAdvance(QLatin1Char('M')) * (longest + 2) +
                                        verticalScrollBar()->sizeHint().width());
    const int row = sizeHintForRow(0) > 0 ? sizeHintForRow(0) : fm.height() + 2;
    const int height = row * std::min<int>(kRows, list.size()) + 2 * frameWidth();
    const long pos = editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0ul, long(start_));
    const int x = int(editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0ul, pos));
    const int y = int(editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0ul, pos));
    const int line = int(editor_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0ul, 0l));
    const QPoint at = editor_->viewport()->mapToGlobal(QPoint(x, y + line));
    setGeometry(at.x(), at.y(), width, height);
  }

  SqlEditor* editor_;
  QStringListModel model_;
  QStringList names_;
  QString reference_;
  int start_ = 0;
};

SqlEditor::~SqlEditor() = default;

bool SqlEditor::completionListActive() { return popup_ && popup_->isVisible(); }

void SqlEditor::noteCompletion(const QStringList& list) {
  completionList_ = list;
  emit completionShown(list);
}

void SqlEditor::keyPressEvent(QKeyEvent* e) {
  if (completionSession_ && e->key() == Qt::Key_Space && (e->modifiers() & Qt::ControlModifier)) {
    e->accept();
    startCompletion(true);
    return;
  }
  if (popup_ && popup_->key(e)) {
    e->accept();
    return;
  }
  QsciScintilla::keyPressEvent(e);
  // A modifier pressed alone changes nothing.
  const bool editing = !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
                       e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Home ||
                       e->key() == Qt::Key_End;
  if (popup_ && popup_->isVisible() && editing) {
    // Still in the same word: narrow the list; elsewhere: it goes.
    const completion::Context c = completion::analyze(text(), caretOffset());
    if (c.kind == completion::Kind::None || c.prefixStart != popup_->start()) popup_->hide();
    else popup_->filter(c.prefix);
  }
}

void SqlEditor::focusOutEvent(QFocusEvent* e) {
  if (popup_) popup_->hide();
  QsciScintilla::focusOutEvent(e);
}

void SqlEditor::hideEvent(QHideEvent* e) {
  if (popup_) popup_->hide();
  QsciScintilla::hideEvent(e);
}

void SqlEditor::mousePressEvent(QMouseEvent* e) {
  if (popup_) popup_->hide();
  QsciScintilla::mousePressEvent(e);
}

QStringList SqlEditor::plainWords() const {
  static QStringList fallback;
  QStringList words;
  auto add = [&](const KeywordList& list) {
    for (const KeywordEntry& k : list) {
      const QString w = k.word.toUpper();
      if (!w.isEmpty() && (w[0].isLetter() || w[0] == '_')) words << w;
    }
  };
  if (keywords_.empty()) {
    if (fallback.isEmpty()) {
      KeywordList kw;
      StartStopList ss;
      loadKey(defaultKeywordLines(), kw, ss);
      for (const KeywordEntry& k : kw) {
        const QString w = k.word.toUpper();
        if (!w.isEmpty() && (w[0].isLetter() || w[0] == '_')) fallback << w;
      }
    }
    words = fallback;
  } else {
    add(keywords_);
  }
  words << completion::builtinFunctions();
  return words;
}

void SqlEditor::startCompletion(bool requested) {
  if (!completionSession_) return;
  if (completionTimer_) completionTimer_->stop();
  if (popup_) popup_->hide();  // a list of an earlier word
  showCompletion(++completionSerial_, requested);
}

void SqlEditor::showCompletion(int serial, bool requested) {
  if (serial != completionSerial_ || !completionSession_) return;
  const completion::Context c = completion::analyze(text(), caretOffset());
  if (c.kind == completion::Kind::None) return;
  // A pause after a word shows keywords only once two letters are typed.
  if (c.kind == completion::Kind::Plain && !requested && c.prefix.size() < 2) return;

  auto show = [this, c](const QStringList& names) {
    if (!popup_) popup_ = std::make_unique<CompletionPopup>(this);
    popup_->showList(names, c.qualifier, c);
  };
  if (c.kind == completion::Kind::Plain) {
    show(plainWords());
    return;
  }
  TOracleSession* session = completionSession_();
  auto cache = DictionaryCache::of(session);
  if (!cache) return;
  DictionaryCache::What what = DictionaryCache::Columns;
  QString owner = c.owner, name = c.table;
  if (c.kind == completion::Kind::Qualified && !c.fromItem) {
    what = DictionaryCache::Objects;
    owner = c.ownerName;
    name.clear();
  }
  QStringList cached;
  if (cache->lookup(what, owner, name, cached)) {
    // "word." that names no owner with objects may be a table of the user's own.
    if (what == DictionaryCache::Objects && cached.isEmpty()) {
      QStringList cols;
      if (cache->lookup(DictionaryCache::Columns, QString(), owner, cols)) {
        show(cols);
        return;
      }
    } else {
      show(cached);
      return;
    }
  }
  // The answer comes later: show it only if the caret is still in the same word.
  const int start = c.prefixStart;
  auto later = [this, serial, start, requested](const QStringList&) {
    if (serial != completionSerial_) return;
    const completion::Context now = completion::analyze(text(), caretOffset());
    if (now.prefixStart != start) return;
    showCompletion(++completionSerial_, requested);
  };
  if (what == DictionaryCache::Objects) {
    cache->fetch(what, owner, name, this, [cache, owner, later, this](const QStringList& names) {
      if (names.isEmpty()) cache->fetch(DictionaryCache::Columns, QString(), owner, this, later);
      else later(names);
    });
  } else {
    cache->fetch(what, owner, name, this, later);
  }
}

QStringList SqlEditor::lines() const {
  return text().split(QLatin1Char('\n'));
}

void SqlEditor::setLines(const QStringList& lines) { setText(lines.join(QLatin1Char('\n'))); }

int SqlEditor::caretLine() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return line;
}

int SqlEditor::caretColumn() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return index;
}

int SqlEditor::caretOffset() const {
  const long pos = SendScintilla(SCI_GETCURRENTPOS);
  return int(SendScintilla(SCI_COUNTCHARACTERS, 0ul, pos));
}

void SqlEditor::setCaret(int line, int column) { setCursorPosition(line, column); }

void SqlEditor::selectFromCaret(int length) {
  const long pos = SendScintilla(SCI_GETCURRENTPOS);
  long to = SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(pos), long(length));
  if (to == 0 && length > 0) to = SendScintilla(SCI_GETLENGTH);  // past the end
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(pos), to);
}

bool SqlEditor::find(const QString& text, bool forward, bool caseSensitive) {
  if (text.isEmpty()) return false;
  int line = -1, index = -1;
  if (!forward) {
    // Searching backwards starts before the current selection.
    int l1, i1, l2, i2;
    getSelection(&l1, &i1, &l2, &i2);
    if (l1 >= 0) { line = l1; index = i1; }
  }
  return findFirst(text, false, caseSensitive, false, false, forward, line, index, true);
}

void SqlEditor::setWordWrap(bool on) { setWrapMode(on ? WrapWord : WrapNone); }

void SqlEditor::setEditorFont(const QFont& font) {
  font_ = font;
  QsciScintilla::setFont(font);
  if (lexer_) applyHighlighting();
}

bool SqlEditor::chooseFont() {
  QFont f = font_;
  if (!Dialogs::chooseFont(this, f)) return false;
  setEditorFont(f);
  return true;
}

void SqlEditor::applyHighlighting() {
  applyColours(darkPalette());
}

void SqlEditor::applyColours(bool dark) {
  const QPalette p = QApplication::palette();
  const QColor paper = dark ? p.color(QPalette::Base) : QColor(Qt::white);
  const QColor ink = dark ? p.color(QPalette::Text) : QColor(Qt::black);
  if (lexer_ || !keywords_.empty() || !startStops_.empty()) {
    if (!lexer_) lexer_ = new KeywordLexer(this);
    lexer_->configure(keywords_, startStops_, font_, dark);
    setLexer(lexer_);
    recolor();
  } else {
    setPaper(paper);
    setColor(ink);
  }
  // Under the light palette the editor keeps Scintilla's own caret, margin and selection colours.
  if (!dark && !coloursChanged_) return;
  coloursChanged_ = true;
  setCaretForegroundColor(ink);
  setMarginsBackgroundColor(p.color(dark ? QPalette::Window : QPalette::Button));
  setMarginsForegroundColor(p.color(dark ? QPalette::Text : QPalette::ButtonText));
  if (dark) {
    setSelectionBackgroundColor(p.color(QPalette::Highlight));
    setSelectionForegroundColor(p.color(QPalette::HighlightedText));
  } else {
    resetSelectionBackgroundColor();
    resetSelectionForegroundColor();
  }
}

void SqlEditor::changeEvent(QEvent* event) {
  QsciScintilla::changeEvent(event);
  // The desktop (or the user) switched between light and dark while the editor was open.
  if (event->type() == QEvent::PaletteChange && darkPalette() != darkColours_) {
    darkColours_ = darkPalette();
    applyColours(darkColours_);
  }
}

void SqlEditor::loadKeywords(const QStringList& lines) {
  loadKey(lines, keywords_, startStops_);
  applyHighlighting();
}

int SqlEditor::styleAt(int offset) {
  SendScintilla(SCI_COLOURISE, 0ul, -1l);
  const long pos = SendScintilla(SCI_POSITIONRELATIVE, 0ul, long(offset));
  return int(SendScintilla(SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

namespace {

class HeaderPrinter : public QsciPrinter {
public:
  explicit HeaderPrinter(const QString& header) : header_(header) {}
  void formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) override {
    Q_UNUSED(pageNumber);
    const QFontMetrics fm(painter.font());
    const int h = fm.height() * 3 / 2;
    if (drawing) {
      painter.save();
      painter.drawText(area.left(), area.top() + fm.ascent(), header_);
      painter.drawLine(area.left(), area.top() + fm.height() + 2, area.right(),
                       area.top() + fm.height() + 2);
      painter.restore();
    }
    area.setTop(area.top() + h);
  }

private:
  QString header_;
};

}  // namespace

void SqlEditor::printTo(QPrinter* printer, const QString& header) {
  if (!printer) return;
  // QsciPrinter is a printer itself: it takes over the output settings of the one given.
  HeaderPrinter p(header);
  p.setOutputFormat(printer->outputFormat());
  p.setOutputFileName(printer->outputFileName());
  p.setPageLayout(printer->pageLayout());
  p.setPageMargins(QMarginsF(0.75, 0.75, 0.5, 0.75), QPageLayout::Inch);
  p.setFullPage(false);
  p.setMagnification(-1);
  // Paper is white: the printout takes the colours chosen for it, not the dark screen's.
  const bool dark = darkColours_;
  if (dark) applyColours(false);
  p.printRange(this);
  if (dark) applyColours(true);
}

void SqlEditor::printPreview(const QString& header) {
  HeaderPrinter p(header);
  p.setPageMargins(QMarginsF(0.75, 0.75, 0.5, 0.75), QPageLayout::Inch);
  QPrintPreviewDialog dialog(&p, this);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this, &p](QPrinter*) { p.printRange(this); });
  dialog.exec();
}

}  // namespace qm
