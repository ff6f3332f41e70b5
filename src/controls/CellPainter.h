// Item delegate of the grids: a plain text cell (no icon, check box, wrapping or focus frame, text
// that fits) is painted from a cache of laid-out texts, so a repaint of the same values (a refresh,
// a scroll back, a change of the current row) does not shape every text again. Any other cell, and
// every cell where the cache would draw differently, goes to the style as before.
#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

namespace qm {

class CellTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit CellTextDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Texts kept, for every grid of the program together (painting happens on the GUI thread
  // only): the newest up to twice this many, so a scroll through many rows holds no more than
  // about two screens of them.
  static constexpr int Generation = 512;
  // Counters for tests and benchmarks: texts laid out, and cells painted from the cache.
  int laidOut() const { return laidOut_; }
  int reused() const { return reused_; }
  static int cachedTexts();

protected:
  // True when OPT (prepared by initStyleOption) was painted here; false leaves it to the style.
  bool paintPlainText(QPainter* painter, const QStyleOptionViewItem& opt) const;

private:
  struct Entry {
    std::shared_ptr<QTextLayout> layout;  // one line, laid out without a width
    double width = 0;
    double height = 0;
  };
  const Entry& entryFor(const QString& text, const QFont& font) const;

  // Keyed by the font's key and the text; made once and never destroyed, as its layouts must not
  // outlive the application's fonts at exit.
  struct Cache {
    QHash<QString, Entry> newer, older;
    QFont font;       // of the last cell looked up
    QString fontKey;  // its key, with the separator
  };
  static Cache& cache();
  mutable int laidOut_ = 0;
  mutable int reused_ = 0;
};

}  // namespace qm
