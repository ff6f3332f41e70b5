// The program's frame with the windows built so far: logon, commands enabled exactly where a
// window exists, windows opened through the menu and the toolbar, and closing it all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "Shots.h"
#include "SimDb.h"
#include "controls/Dialogs.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleLogon.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/SettingsStore.h"
#include "shell/CommandRegistry.h"
#include "shell/OracleUnit.h"

void qmRegisterAllCommands(qm::CommandRegistry& registry);

namespace {

class LogonAs : public LogonDialogRunner {
public:
  LogonAs(const QString& user, const QString& password) : user_(user), password_(password) {
    LogonDialogRunner::setRunner(this);
  }
  ~LogonAs() override { LogonDialogRunner::setRunner(nullptr); }
  bool run(TLogOnForm& form) override {
    if (used_++) return false;
    form.UsernameEdit->setText(user_);
    form.PasswordEdit->setText(password_);
    form.setDatabase("SIMDB");
    return true;
  }

private:
  QString user_, password_;
  int used_ = 0;
};

}  // namespace

TEST(AppFrame, WindowsOpenThroughTheFrameAndCloseWithIt) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  QTemporaryDir settings;
  SettingsStore::setFolder(settings.path());
  qmtest::SimDb db;
  OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  ResetAliasListForTests();
  qmRegisterAllCommands(qm::CommandRegistry::instance());
  const auto& registry = qm::CommandRegistry::instance();

  qm::ScriptedDialogs dialogs;
  LogonAs logon("system", "manager");
  qm::TOracleForm frame;
  frame.Start();
  ASSERT_TRUE(frame.MainSession()->Connected());
  frame.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  EXPECT_EQ(frame.windowTitle(), "Quillmark - SYSTEM@SIMDB");

  // A button works exactly when its window is built.
  const std::pair<const char*, const char*> buttons[] = {
      {"BtnSql", "TFrmSqlDb"},       {"BtnScript", "TFrmScript"},
      {"BtnSession", "TFrmSession"}, {"BtnLock", "TFrmLock"},
      {"BtnParameters", "TFrmParametro"}, {"BtnJob", "TFrmJob"}};
  for (const auto& [button, id] : buttons)
    EXPECT_EQ(frame.button(button)->isEnabled(), registry.has(id)) << button;

  QStringList opened;
  if (registry.has("TFrmSqlDb")) {
    QTest::mouseClick(frame.button("BtnSql"), Qt::LeftButton);
    QTest::mouseClick(frame.button("BtnSql"), Qt::LeftButton);
    opened << "Sql Window  - 1" << "Sql Window  - 2";
  }
  if (registry.has("TFrmSession")) {
    frame.menuItem("Session")->trigger();
    frame.menuItem("Session")->trigger();
  }
  QStringList titles;
  for (QMdiSubWindow* s : frame.MdiArea()->subWindowList()) titles << s->widget()->windowTitle();
  for (const QString& t : opened) EXPECT_TRUE(titles.contains(t)) << qPrintable(titles.join("|"));
  EXPECT_EQ(titles.size(), opened.size() + (registry.has("TFrmSession") ? 1 : 0));
  qmtest::saveShot(&frame, "frame-with-windows");

  dialogs.buttons.push_back(QMessageBox::Yes);
  EXPECT_TRUE(frame.close());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_FALSE(frame.MainSession()->Connected());
  SettingsStore::setFolder(QString());
}
