// A flat button that runs its default action on a click and offers its menu on the arrow.
#pragma once

#include <QMenu>
#include <QToolButton>

namespace qm {

class DropDownButton : public QToolButton {
  Q_OBJECT
public:
  explicit DropDownButton(QWidget* parent = nullptr) : QToolButton(parent) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
    setMenu(new QMenu(this));
  }
  QAction* addMenuItem(const QString& caption) { return menu()->addAction(caption); }
};

}  // namespace qm
