// The administration tests' fixture: the shared window-test base with the library's commands.
#pragma once

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "WindowTest.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_admin(qm::CommandRegistry& registry);

class AdminTest : public qmtest::WindowTest {
protected:
  // A window made as the frame's menu makes it, shown.
  template <class W>
  std::unique_ptr<W> open(const QString& id, int width = 1100, int height = 600) {
    std::unique_ptr<W> w(qobject_cast<W*>(createRegistered(&qmRegisterCommands_admin, id)));
    if (!w) return w;
    w->resize(width, height);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  void answer(QMessageBox::StandardButton b) { dialogs_->buttons.push_back(b); }
  // Everything any dialog showed (questions, messages, errors), joined.
  QString everythingShown() const {
    QStringList out;
    for (const auto& s : dialogs_->shown) out << s.title + "\n" + s.text;
    return out.join("\n----\n");
  }
  QString v(const QString& sql) { return value(main_.get(), sql); }
};

// The same as a plain user.
class AdminClerkTest : public AdminTest {
protected:
  QString mainUser() const override { return QStringLiteral("CLERK"); }
  QString mainPassword() const override { return QStringLiteral("CLERK"); }
};
