// The storage windows opened by the real frame's menu items and buttons after a real logon.
#include <QMdiSubWindow>
#include <QToolButton>

#include "FrameHelpers.h"
#include "SimDb.h"
#include "controls/DataGrid.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleSession.h"
#include "storage/UnitGridts.h"
#include "storage/UnitTableSpace.h"

void qmRegisterCommands_storage(qm::CommandRegistry& registry);

namespace {

class StorageFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    qmRegisterCommands_storage(qm::CommandRegistry::instance());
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
    for (const char* id : {"TFrmTableSpace", "TFrmGridTs", "TFrmSegment", "TFrmRollBack", "TFrmLog", "TFrmSpaceUsed"})
      qm::CommandRegistry::instance().remove(id);
    db.reset();
  }
  std::unique_ptr<qmtest::SimDb> db;
};

TEST_F(StorageFrame, MenuItemsAndButtonsOpenEachStorageWindowOnce) {
  const struct {
    const char* item;
    const char* title;
  } items[] = {{"TableSpaces", "TableSpaces"},         {"Graphic Extent", "Tablespace Monitor"},
               {"Extents", "Segments"},                {"RollBack Segments", "RollBack Segments"},
               {"Log's", "Log Database"},              {"Space Used By User", "Space Used by User"}};
  for (const auto& i : items) {
    SCOPED_TRACE(i.item);
    QAction* a = frame->menuItem(i.item);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    settle();
    EXPECT_EQ(frame->MdiArea()->activeSubWindow()->widget()->windowTitle(), i.title);
  }
  EXPECT_EQ(subWindowCount(), 6);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  // One window of a kind: the buttons bring the open ones forward.
  for (const char* b : {"BtnTablespace", "BtnTsFrag", "BtnLog"}) {
    ASSERT_TRUE(frame->button(b)) << b;
    EXPECT_TRUE(frame->button(b)->isEnabled()) << b;
    frame->button(b)->click();
  }
  settle();
  EXPECT_EQ(subWindowCount(), 6);
  EXPECT_EQ(frame->MdiArea()->activeSubWindow()->widget()->windowTitle(), "Log Database");

  frame->button("BtnTablespace")->click();
  auto* ts = qobject_cast<TFrmTableSpace*>(frame->MdiArea()->activeSubWindow()->widget());
  ASSERT_TRUE(ts);
  EXPECT_GT(ts->GridTableSpace->model()->rowCount(), 5);
  qmtest::saveShot(frame.get(), "storage-frame-tablespaces");
  // Windows close themselves and their frames.
  for (QMdiSubWindow* s : frame->MdiArea()->subWindowList()) s->widget()->close();
  settle();
  EXPECT_EQ(subWindowCount(), 0);
}

}  // namespace
