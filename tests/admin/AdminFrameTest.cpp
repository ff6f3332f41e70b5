// The administration windows through the real frame, its menus and a real logon.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "FrameHelpers.h"
#include "SimDb.h"
#include "admin/UnitDmUser.h"
#include "admin/UnitObjInvalido.h"
#include "admin/UnitStatusObjeto.h"
#include "admin/UnitUser.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"

void qmRegisterCommands_admin(qm::CommandRegistry& registry);

namespace {

const char* const kIds[] = {"TFrmUser", "TFrmParametro", "TFrmPropDb", "TFrmJob", "TFrmSubmitJob",
                            "TFrmJobsRunning", "TFrmSequence", "TFrmLink", "TFrmSnapshot", "TFrmSnapAll",
                            "TFrmStatusObjeto", "TFrmObjInvalido", "TFrmTriggerDisable"};

class AdminFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    auto& r = qm::CommandRegistry::instance();
    modules_ = r.modules.size();
    qmRegisterCommands_admin(r);
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    makeFrame();
    logon.answers.push_back({true, "DBADMIN", "DBADMIN", "SIMDB"});
    frame->BtnConnectClick();
    ASSERT_TRUE(frame->MainSession()->Connected());
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    auto& r = qm::CommandRegistry::instance();
    for (const char* id : kIds) r.remove(id);
    r.modules.resize(modules_);
    db.reset();
  }
  QStringList titles() {
    settle();
    return subWindowTitles();
  }
  void trigger(const char* caption) {
    QAction* a = frame->menuItem(caption);
    ASSERT_TRUE(a) << caption;
    ASSERT_TRUE(a->isEnabled()) << caption;
    a->trigger();
    settle();
  }
  size_t modules_ = 0;
  std::unique_ptr<qmtest::SimDb> db;
};

TEST_F(AdminFrame, EveryItemOfTheseWindowsIsEnabledAndOpensItsWindow) {
  const std::pair<const char*, const char*> items[] = {
      {"Users", "User Manager"},          {"Database Properties", "Database Properties"},
      {"Parameters", "Parameters"},       {"Links", "Database Link"},
      {"Sequences", "Sequences"},         {"Jobs", "Active Jobs"},
      {"Jobs Running", "Jobs Running"},   {"Trigger", "Status Trigger"},
      {"Snapshots", "SnapShots"},         {"Submit Job", "Submit Job"},
      {"All Invalid Objects", "Object Status"}};
  for (const auto& [caption, title] : items) {
    trigger(caption);
    EXPECT_TRUE(titles().contains(title)) << caption << " -> " << titles().join(", ").toStdString();
  }
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("\n").toStdString();
  for (const char* b : {"BtnParameters", "BtnSequence", "BtnLinks", "BtnJob", "SpeedButton1"})
    EXPECT_TRUE(frame->button(b)->isEnabled()) << b;
  // One window per kind: the menu brings the open one forward.
  const int open = subWindowCount();
  trigger("Users");
  EXPECT_EQ(subWindowCount(), open);
  frame->resize(1280, 800);
  qmtest::saveShot(frame.get(), "admin_frame_windows");
}

TEST_F(AdminFrame, AllInvalidObjectsOpensWhileAOneTypeWindowIsOpen) {
  trigger("Invalid Procedures");
  EXPECT_EQ(titles(), QStringList{"Invalid PROCEDURES "});
  trigger("All Invalid Objects");
  EXPECT_EQ(titles(), (QStringList{"Invalid PROCEDURES ", "Object Status"}));
  // A new one-type window replaces the one-type window only.
  trigger("Invalid Triggers");
  EXPECT_EQ(titles(), (QStringList{"Object Status", "Invalid TRIGGERS "}));
  auto* typed = qobject_cast<TFrmObjInvalido*>(frame->MdiArea()->activeSubWindow()->widget());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->ObjectType(), "TRIGGER");
  trigger("All Invalid Objects");
  EXPECT_EQ(subWindowCount(), 2);
  EXPECT_TRUE(qobject_cast<TFrmStatusObjeto*>(frame->MdiArea()->activeSubWindow()->widget()));
}

TEST_F(AdminFrame, TheUserModuleIsMadeAtStartUp) {
  auto* dm = qobject_cast<TDmUser*>(frame->Module("TDmUser"));
  ASSERT_TRUE(dm);
  EXPECT_EQ(dm->QryUser->Session(), frame->MainSession());
  EXPECT_FALSE(dm->QryUser->Active()) << "no window opens its sets";
}

}  // namespace
