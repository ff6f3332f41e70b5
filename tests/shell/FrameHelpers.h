// Shared by the frame tests: an isolated settings folder, scripted dialogs, a logon dialog that
// answers from a queue, and stand-in windows registered under the frame's command ids.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "Shots.h"
#include "controls/Dialogs.h"
#include "dbaccess/OracleLogon.h"
#include "dbaccess/SettingsStore.h"
#include "shell/CommandRegistry.h"
#include "shell/Frame.h"
#include "shell/OracleUnit.h"

namespace shelltest {

struct LogonAnswer {
  bool ok;
  QString user, password, database;
};

class ScriptedLogon : public LogonDialogRunner {
public:
  ScriptedLogon() { LogonDialogRunner::setRunner(this); }
  ~ScriptedLogon() override { LogonDialogRunner::setRunner(nullptr); }
  std::deque<LogonAnswer> answers;
  int shown = 0;
  QStringList aliases;  // of the last dialog shown
  QString shotName;     // when set, the next dialog is saved as a screenshot
  bool run(TLogOnForm& form) override {
    ++shown;
    aliases.clear();
    if (form.AliasList)
      for (int i = 0; i < form.AliasList->count(); ++i) aliases << form.AliasList->itemText(i);
    if (answers.empty()) return false;
    const LogonAnswer a = answers.front();
    answers.pop_front();
    if (!a.ok) return false;
    form.UsernameEdit->setText(a.user);
    form.PasswordEdit->setText(a.password);
    form.setDatabase(a.database);
    if (!shotName.isEmpty()) {
      qmtest::saveShot(&form, shotName);
      shotName.clear();
    }
    return true;
  }
};

// Each stand-in records the type the frame remembered for it when it was made.
class FakeWindow : public QWidget {
  Q_OBJECT
public:
  explicit FakeWindow(QWidget* parent = nullptr) : QWidget(parent) {
    if (qm::Frame::instance()) typeAtCreation = qm::Frame::instance()->InvalidObjectType();
  }
  QString typeAtCreation;
  bool refuseClose = false;

protected:
  void closeEvent(QCloseEvent* e) override {
    if (refuseClose) e->ignore();
    else e->accept();
  }
};
class FakeSession : public FakeWindow { Q_OBJECT public: using FakeWindow::FakeWindow; };
class FakeLock : public FakeWindow { Q_OBJECT public: using FakeWindow::FakeWindow; };
class FakeStatus : public FakeWindow { Q_OBJECT public: using FakeWindow::FakeWindow; };
class FakeInvalid : public FakeStatus { Q_OBJECT public: using FakeStatus::FakeStatus; };
class FakeSql : public FakeWindow { Q_OBJECT public: using FakeWindow::FakeWindow; };

inline void registerFakes() {
  auto& r = qm::CommandRegistry::instance();
  r.addWindow<FakeSession>("TFrmSession");
  r.addWindow<FakeLock>("TFrmLock");
  r.addWindow<FakeStatus>("TFrmStatusObjeto");
  r.addWindow<FakeInvalid>("TFrmObjInvalido");
  r.addWindow<FakeSql>("TFrmSqlDb");
}

inline void unregisterFakes() {
  auto& r = qm::CommandRegistry::instance();
  for (const char* id : {"TFrmSession", "TFrmLock", "TFrmStatusObjeto", "TFrmObjInvalido", "TFrmSqlDb"})
    r.remove(id);
}

// Settings in a folder of the test's own; dialogs answered by script.
class FrameFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(settingsDir.isValid());
    SettingsStore::setFolder(settingsDir.path());
    registerFakes();
  }
  void TearDown() override {
    frame.reset();
    unregisterFakes();
    SettingsStore::setFolder(QString());
  }
  qm::TOracleForm& makeFrame() {
    frame = std::make_unique<qm::TOracleForm>();
    return *frame;
  }
  // Closes the frame answering Yes, so its destruction asks nothing.
  void closeFrame() {
    if (!frame) return;
    dialogs.buttons.push_back(QMessageBox::Yes);
    frame->close();
  }
  QStringList subWindowTitles() const {
    QStringList out;
    for (QMdiSubWindow* s : frame->MdiArea()->subWindowList()) out << s->widget()->windowTitle();
    return out;
  }
  int subWindowCount() const { return frame->MdiArea()->subWindowList().size(); }
  static void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  QTemporaryDir settingsDir;
  qm::ScriptedDialogs dialogs;
  ScriptedLogon logon;
  std::unique_ptr<qm::TOracleForm> frame;
};

}  // namespace shelltest
