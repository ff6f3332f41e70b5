// The frame without a database: commands and their state, child windows, closing, the
// multi-session setting, the browser panel host.
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "FrameHelpers.h"
#include "dbaccess/OciLibrary.h"
#include "Shots.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleQuery.h"
#include "shell/OkCancl1.h"
#include "shell/UnitDmMain.h"
#include <QPushButton>
#include <QTimer>

using namespace shelltest;

namespace {

using Frame = FrameFixture;

QString settingsFile() { return SettingsStore::fileFor("Software\\Corvenna\\Quillmark"); }

QString storedMultiSession() {
  QSettings s(settingsFile(), QSettings::IniFormat);
  return s.value("MultiSession").toString();
}

void storeMultiSession(const QString& v) {
  QSettings s(settingsFile(), QSettings::IniFormat);
  s.setValue("MultiSession", v);
}

}  // namespace

TEST_F(Frame, CancelledLogonLeavesOnlyLogonAndClose) {
  qm::TOracleForm& f = makeFrame();
  EXPECT_EQ(f.windowTitle(), "Quillmark");
  logon.answers.push_back({false, {}, {}, {}});
  f.Start();
  EXPECT_EQ(logon.shown, 1);
  EXPECT_FALSE(f.Terminated());
  EXPECT_EQ(f.windowTitle(), "Quillmark - ");
  for (const char* menu : {"File", "General", "Monitor", "Sql Util", "Invalid Objects", "Util",
                           "Cfg", "Window"}) {
    ASSERT_NE(f.topMenu(menu), nullptr) << menu;
    EXPECT_FALSE(f.topMenu(menu)->menuAction()->isEnabled()) << menu;
  }
  // Help stays open: why the client library or an alias fails is asked before any logon.
  ASSERT_NE(f.topMenu("Help"), nullptr);
  EXPECT_TRUE(f.topMenu("Help")->menuAction()->isEnabled());
  ASSERT_NE(f.menuItem("Client Library..."), nullptr);
  EXPECT_TRUE(f.menuItem("Client Library...")->isEnabled());
  int enabled = 0;
  for (QToolButton* b : f.PanelTop->findChildren<QToolButton*>()) {
    if (b->objectName().isEmpty() || b->objectName().startsWith("qt_")) continue;
    const bool always = b->objectName() == "BtnConnect" || b->objectName() == "BtnClose";
    EXPECT_EQ(b->isEnabled(), always) << qPrintable(b->objectName());
    enabled += b->isEnabled();
  }
  EXPECT_EQ(enabled, 2);
  f.show();
  qmtest::saveShot(&f, "frame-not-connected");
  closeFrame();
}

TEST_F(Frame, InitializationErrorEndsTheProgram) {
  OciLibrary::setLibraryPath(settingsDir.filePath("missing/libclntsh.so"));
  qm::TOracleForm& f = makeFrame();
  logon.answers.push_back({true, "system", "manager", ""});
  f.Start();
  EXPECT_TRUE(f.Terminated());
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_TRUE(dialogs.messages().last().contains("Initialization error"))
      << qPrintable(dialogs.messages().last());
  EXPECT_EQ(dialogs.shown.back().icon, QMessageBox::Critical);
}

TEST_F(Frame, ToolbarButtonsInOrderWithTheirHints) {
  qm::TOracleForm& f = makeFrame();
  const std::pair<const char*, const char*> expected[] = {
      {"BtnConnect", "Oracle Logon"}, {"BtnCheckConnection", "Check Status Connection"},
      {"BtnSql", "Sql Window"}, {"BtnScript", "Script Window"}, {"BtnSession", "Session Monitor"},
      {"BtnLock", "Lock Monitor"}, {"BtnParameters", "Database Parameters"},
      {"BtnTablespace", "Tablespace Monitor"}, {"BtnSequence", "Sequences"},
      {"BtnLinks", "Database Links"}, {"BtnLog", "Redo Logs"}, {"BtnJob", "Jobs"},
      {"SpeedButton1", "View Invalid Objects"}, {"BtnExplorer", "Object Browser"},
      {"BtnCloseAll", "Close all Windows"},
      {"BtnTsFrag", "Monitor Tablespaces Blocks Used/Free  -  Show Fragmentation"},
      {"BtnTime", "Database Time"}, {"BtnFindObject", "Find Object"},
      {"BtnStat", "Show Session Statistics"}, {"BtnOpenReport", "Open Report"},
      {"BtnClose", "Close Quillmark"}};
  QList<QToolButton*> buttons;
  for (QToolButton* b : f.PanelTop->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (!b->objectName().isEmpty() && !b->objectName().startsWith("qt_")) buttons << b;
  f.show();
  QApplication::processEvents();
  std::sort(buttons.begin(), buttons.end(),
            [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  ASSERT_EQ(buttons.size(), int(std::size(expected)));
  for (int i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->objectName(), expected[i].first);
    EXPECT_EQ(buttons[i]->toolTip(), expected[i].second);
  }
  // The item shown as "Hit & Miss Ratio"; the two items without an action stay disabled.
  QAction* hit = f.menuItem("Hit && Miss Ratio");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->iconText(), "Hit & Miss Ratio");
  EXPECT_FALSE(f.menuItem("Logon DataBase")->isEnabled());
  EXPECT_FALSE(f.menuItem("Flush Shared Pool")->isEnabled());
  // A window that is not built yet: visible and disabled; one that is registered: enabled.
  EXPECT_FALSE(f.menuItem("Users")->isEnabled());
  EXPECT_TRUE(f.menuItem("Users")->isVisible());
  EXPECT_TRUE(f.menuItem("Session")->isEnabled());
  closeFrame();
}

TEST_F(Frame, OneWindowPerKindDerivedKindsFoundToo) {
  qm::TOracleForm& f = makeFrame();
  f.show();
  f.menuItem("Session")->trigger();
  f.menuItem("Lock's")->trigger();
  ASSERT_EQ(subWindowCount(), 2);
  EXPECT_TRUE(qobject_cast<FakeLock*>(f.MdiArea()->activeSubWindow()->widget()));
  f.menuItem("Session")->trigger();
  EXPECT_EQ(subWindowCount(), 2);
  EXPECT_TRUE(qobject_cast<FakeSession*>(f.MdiArea()->activeSubWindow()->widget()));
  EXPECT_TRUE(f.MdiArea()->activeSubWindow()->isMaximized());

  // Invalid procedures, then invalid triggers: one invalid-objects window, made for triggers.
  f.menuItem("Invalid Procedures")->trigger();
  settle();
  f.menuItem("Invalid Triggers")->trigger();
  settle();
  QList<FakeInvalid*> invalid;
  for (QMdiSubWindow* s : f.MdiArea()->subWindowList())
    if (auto* w = qobject_cast<FakeInvalid*>(s->widget())) invalid << w;
  ASSERT_EQ(invalid.size(), 1);
  EXPECT_EQ(invalid[0]->typeAtCreation, "TRIGGER");
  EXPECT_EQ(f.InvalidObjectType(), "TRIGGER");
  EXPECT_EQ(f.MdiArea()->activeSubWindow()->widget(), invalid[0]);

  // "All Invalid Objects" finds the invalid-objects window, which derives from its kind.
  f.menuItem("Session")->trigger();
  f.menuItem("All Invalid Objects")->trigger();
  EXPECT_EQ(subWindowCount(), 3);
  EXPECT_EQ(f.MdiArea()->activeSubWindow()->widget(), invalid[0]);
  closeFrame();
}

TEST_F(Frame, SqlWindowCaptionCountsOpenWindows) {
  qm::TOracleForm& f = makeFrame();
  f.show();
  f.button("BtnSql")->setEnabled(true);
  QTest::mouseClick(f.button("BtnSql"), Qt::LeftButton);
  EXPECT_EQ(subWindowTitles(), QStringList({"Sql Window  - 1"}));
  QTest::mouseClick(f.button("BtnSql"), Qt::LeftButton);
  EXPECT_EQ(subWindowTitles(), QStringList({"Sql Window  - 1", "Sql Window  - 2"}));
  f.menuItem("Session")->trigger();
  f.NewSqlWindow();
  EXPECT_EQ(subWindowTitles().last(), "Sql Window  - 4");

  // The Window menu lists the open windows and brings the chosen one to the front.
  QMenu* window = f.topMenu("Window");
  emit window->aboutToShow();
  emit window->aboutToShow();  // rebuilt, not doubled
  QStringList listed;
  QAction* first = nullptr;
  for (QAction* a : window->actions())
    if (a->property("qmWindowList").toBool() && !a->isSeparator()) {
      listed << a->text();
      if (!first) first = a;
    }
  EXPECT_EQ(listed.size(), 4);
  EXPECT_EQ(listed[0], "&1 Sql Window  - 1");
  first->trigger();
  EXPECT_EQ(f.MdiArea()->activeSubWindow()->widget()->windowTitle(), "Sql Window  - 1");
  closeFrame();
}

TEST_F(Frame, RefusingWindowStopsCloseAllLogonAndExit) {
  qm::TOracleForm& f = makeFrame();
  f.show();
  f.menuItem("Session")->trigger();
  f.NewSqlWindow();
  auto* busy = qobject_cast<FakeSql*>(f.MdiArea()->activeSubWindow()->widget());
  ASSERT_NE(busy, nullptr);
  busy->refuseClose = true;
  f.menuItem("Lock's")->trigger();

  EXPECT_FALSE(f.CloseAllWindows());
  settle();
  ASSERT_EQ(subWindowCount(), 1);
  EXPECT_EQ(f.MdiArea()->subWindowList()[0]->widget(), busy);

  // A new logon does not happen while a window refuses to let go.
  f.BtnConnectClick();
  EXPECT_EQ(logon.shown, 0);

  // Nor does the exit, even after Yes.
  dialogs.buttons.push_back(QMessageBox::Yes);
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(storedMultiSession(), "");

  busy->refuseClose = false;
  f.BtnConnectClick();  // now closes everything and shows the dialog (cancelled)
  settle();
  EXPECT_EQ(logon.shown, 1);
  EXPECT_EQ(subWindowCount(), 0);
  closeFrame();
}

TEST_F(Frame, CloseAsksAndSavesTheSetting) {
  qm::TOracleForm& f = makeFrame();
  f.show();
  dialogs.buttons.push_back(QMessageBox::No);
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.isVisible());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Close Quillmark?");
  EXPECT_EQ(dialogs.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);

  dialogs.buttons.push_back(QMessageBox::Yes);
  EXPECT_TRUE(f.close());
  EXPECT_EQ(storedMultiSession(), "1");
  const QFileInfo info(settingsFile());
  EXPECT_EQ(info.permissions() & 0x0FFF & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner),
            QFileDevice::Permissions());
}

TEST_F(Frame, MultiSessionSettingMessageAndStoredValue) {
  qm::TOracleForm& f = makeFrame();
  QAction* item = f.menuItem("Window SQL in MultSession");
  ASSERT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(f.MultiSession(), "1");

  item->trigger();  // off
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(f.MultiSession(), "0");
  EXPECT_EQ(dialogs.messages(), QStringList({"Nexts Commits will be valid for all sql window!"}));
  item->trigger();  // on: no message
  EXPECT_EQ(f.MultiSession(), "1");
  EXPECT_EQ(dialogs.messages().size(), 1);
  item->trigger();
  f.SaveMultiSession();
  EXPECT_EQ(storedMultiSession(), "0");

  // A value other than "1" and "0" leaves the item unticked and goes back unchanged.
  storeMultiSession("2");
  f.LoadMultiSession();
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(f.MultiSession(), "2");
  f.SaveMultiSession();
  EXPECT_EQ(storedMultiSession(), "2");

  // Missing or empty: "1", ticked.
  storeMultiSession("");
  f.LoadMultiSession();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(f.MultiSession(), "1");
  closeFrame();
}

TEST_F(Frame, BrowserPanelToggleAndCloseLabel) {
  auto& reg = qm::CommandRegistry::instance();
  int rebuilt = 0;
  reg.browserTree = [](QWidget* parent) { return new QTreeWidget(parent); };
  reg.initBrowserTree = [&](QWidget*) { ++rebuilt; };
  qm::TOracleForm& f = makeFrame();
  f.show();
  QToolButton* explorer = f.button("BtnExplorer");
  ASSERT_TRUE(explorer->isCheckable());
  EXPECT_FALSE(f.pnBrowser->isVisible());
  explorer->setEnabled(true);
  QTest::mouseClick(explorer, Qt::LeftButton);
  EXPECT_TRUE(f.pnBrowser->isVisible());
  EXPECT_TRUE(explorer->isChecked());
  QApplication::processEvents();
  QTest::mouseClick(f.lbClose, Qt::LeftButton);
  EXPECT_FALSE(f.pnBrowser->isVisible());
  EXPECT_FALSE(explorer->isChecked());

  QTest::mouseClick(explorer, Qt::LeftButton);
  f.CloseAllWindows();
  EXPECT_FALSE(f.pnBrowser->isVisible());
  EXPECT_FALSE(explorer->isChecked());
  EXPECT_GE(rebuilt, 1);
  closeFrame();
  frame.reset();
  reg.browserTree = nullptr;
  reg.initBrowserTree = nullptr;
}

TEST_F(Frame, ErrorInACommandIsShownAndTheFrameStays) {
  qm::CommandRegistry::instance().add(
      "TFrmSession", {&FakeSession::staticMetaObject, [](QWidget*) -> QWidget* {
                        throw std::runtime_error("ORA-00942: table or view does not exist");
                      }});
  qm::TOracleForm& f = makeFrame();
  f.show();
  f.menuItem("Session")->trigger();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Quillmark");
  EXPECT_EQ(dialogs.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs.shown[0].text, "ORA-00942: table or view does not exist.");
  EXPECT_TRUE(f.isVisible());
  closeFrame();
}

TEST_F(Frame, LoadKeyAndSwitchWithoutSession) {
  qm::TOracleForm& f = makeFrame();
  // The frame's copy is the fixed list; an editor gets all of it.
  EXPECT_EQ(f.KeywordLines().first(), "{{{SQL COMMAND}}}");
  EXPECT_EQ(f.KeywordLines().last(), "");
  qm::SqlEditor editor;
  f.LoadKey(&editor);
  EXPECT_EQ(editor.keywordList().size(), size_t(f.KeywordLines().size()));
  EXPECT_EQ(editor.startStopList().size(), 3u);

  qm::TDmMain* dm = f.DmMain();
  f.setDbaViews(true);
  f.FormActivate();
  EXPECT_EQ(dm->QrySnapShot->SQL().join("\n"), "SELECT NAME FROM DBA_SNAPSHOTS ORDER BY NAME");
  EXPECT_TRUE(dm->QryObjeto->SQL().join("\n").contains("     DBA_OBJECTS\n"));
  EXPECT_EQ(dm->QryObjeto->SQL().size(), 10);
  f.FormActivate();  // idempotent
  EXPECT_EQ(dm->QryUser->SQL().join("\n"), "SELECT USERNAME FROM DBA_USERS ORDER BY USERNAME");
  f.setDbaViews(false);
  f.FormActivate();
  EXPECT_EQ(dm->QrySnapShot->SQL().join("\n"), "SELECT NAME FROM ALL_SNAPSHOTS ORDER BY NAME");
  EXPECT_EQ(dm->QryUser->SQL().join("\n"), "SELECT USERNAME FROM ALL_USERS ORDER BY USERNAME");
  closeFrame();
}

TEST_F(Frame, GeneratedStatementDeclinedRunsNothing) {
  qm::TOracleForm& f = makeFrame();
  dialogs.buttons.push_back(QMessageBox::No);
  EXPECT_FALSE(f.DmMain()->RunGenerated(&f, {"DROP USER SCOTT", "CASCADE"}));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "This Command Will Executed \nDROP USER SCOTT\nCASCADE");
  EXPECT_EQ(dialogs.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
  // The statement stands in QryExec as the window gave it.
  EXPECT_EQ(f.DmMain()->QryExec->SQL(), QStringList({"DROP USER SCOTT", "CASCADE"}));
  closeFrame();
}

TEST(OkCancelDialog, ButtonsCloseWithTheirResults) {
  TOKBottomDlg dlg;
  EXPECT_TRUE(dlg.OKBtn->isDefault());
  EXPECT_EQ(dlg.OKBtn->text(), "OK");
  EXPECT_EQ(dlg.CancelBtn->text(), "Cancel");
  QTimer::singleShot(0, dlg.OKBtn, [&] { dlg.OKBtn->click(); });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  QTimer::singleShot(0, dlg.CancelBtn, [&] { dlg.CancelBtn->click(); });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

