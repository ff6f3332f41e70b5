// The storage window tests' fixture: the shared window-test base with the storage library's
// commands, and a window of each kind made as the frame's menu makes it.
#pragma once

#include <QPointer>
#include <QTest>

#include "WindowTest.h"

void qmRegisterCommands_storage(qm::CommandRegistry& registry);

class StorageTest : public qmtest::WindowTest {
protected:
  template <class W>
  W* open(const QString& id, const QSize& size = QSize(1100, 600)) {
    QWidget* w = createRegistered(&qmRegisterCommands_storage, id);
    auto* typed = qobject_cast<W*>(w);
    if (!typed) {
      delete w;
      ADD_FAILURE() << "no window registered under " << id.toStdString();
      return nullptr;
    }
    windows_.emplace_back(w);
    w->resize(size);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return typed;
  }
  void TearDown() override {
    for (auto& w : windows_) delete w.data();
    windows_.clear();
    qmtest::WindowTest::TearDown();
  }
  // Counts every statement a window's statement objects run from now on.
  int* countStatements(QObject* window);

  std::vector<QPointer<QWidget>> windows_;
  std::vector<std::unique_ptr<int>> counters_;
};

class PlainUserStorageTest : public StorageTest {
protected:
  QString mainUser() const override { return QStringLiteral("SCOTT"); }
  QString mainPassword() const override { return QStringLiteral("TIGER"); }
};

class Oracle7StorageTest : public StorageTest {
protected:
  bool oracle7() const override { return true; }
};
