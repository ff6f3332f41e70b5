// The splitter between a window's panels: a handle that keeps both sides from collapsing.
#pragma once

#include <QSplitter>

namespace qm {

class Splitter : public QSplitter {
  Q_OBJECT
public:
  explicit Splitter(Qt::Orientation orientation, QWidget* parent = nullptr)
      : QSplitter(orientation, parent) {
    setChildrenCollapsible(false);
    setHandleWidth(4);
  }
};

}  // namespace qm
