// The browser in the real frame: its panel and tree, the module switched at each logon (a plain
// user after a DBA in the same run reads the ALL_ views again), and the windows it opens.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include "FrameHelpers.h"
#include "SimDb.h"
#include "browser/UnitBrowserTree.h"
#include "browser/UnitDmBrowser.h"
#include "browser/UnitFrmTableEdit.h"
#include "browser/UnitObjectFind.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"

void qmRegisterCommands_browser(qm::CommandRegistry& registry);

namespace {

class BrowserFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    static bool registered = false;
    if (!registered) {
      qmRegisterCommands_browser(qm::CommandRegistry::instance());
      registered = true;
    }
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    makeFrame();
    frame->resize(1100, 720);
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    db.reset();
  }
  void logOn(const char* user, const char* password) {
    logon.answers.push_back({true, user, password, "SIMDB"});
    frame->BtnConnectClick();
    ASSERT_TRUE(frame->MainSession()->Connected());
    ASSERT_EQ(frame->MainSession()->LogonUsername().toUpper(), QString(user));
  }
  qm::TBrowserTree* tree() { return qobject_cast<qm::TBrowserTree*>(frame->TreeObject); }
  qm::TDmBrowser* dm() { return qobject_cast<qm::TDmBrowser*>(frame->Module("TDmBrowser")); }
  QTreeWidgetItem* expand(QTreeWidgetItem* n) {
    tree()->setCurrentItem(n);
    tree()->ExpandSelectedNode();
    return n;
  }
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  QTreeWidgetItem* top(const QString& text) {
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
      if (tree()->topLevelItem(i)->text(0) == text) return tree()->topLevelItem(i);
    return nullptr;
  }
  std::unique_ptr<qmtest::SimDb> db;
};

TEST_F(BrowserFrame, PlainUserAfterADbaBrowsesOnTheAllViewsAndOpensTheTableEditor) {
  ASSERT_TRUE(tree());
  ASSERT_TRUE(dm());
  logOn("DBADMIN", "DBADMIN");
  expand(top("TABLE"));
  EXPECT_TRUE(dm()->QryOwnerObject->SQL().join(' ').contains("DBA_OBJECTS"));

  logOn("SCOTT", "TIGER");
  EXPECT_FALSE(frame->pnBrowser->isVisible());
  QToolButton* explorer = frame->findChild<QToolButton*>("BtnExplorer");
  ASSERT_TRUE(explorer && explorer->isEnabled());
  explorer->click();
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  EXPECT_TRUE(frame->pnBrowser->isVisible());

  QTreeWidgetItem* scott = child(expand(top("TABLE")), "SCOTT");
  ASSERT_TRUE(scott);
  QTreeWidgetItem* emp = child(expand(scott), "EMP");
  ASSERT_TRUE(emp);
  EXPECT_EQ(dm()->QryObject->SQL().join(' ').toStdString(),
            "select a.object_name, a.status, a.* from all_objects a where object_type = :object_type and owner = "
            ":owner order by 1");
  expand(emp);
  expand(child(emp, "Indexes"));
  EXPECT_EQ(child(emp, "Indexes")->childCount(), 3);
  // A plain user may not read DBA_TABLESPACES: the node stays empty and no message is shown.
  expand(top("TABLESPACE"));
  EXPECT_EQ(top("TABLESPACE")->childCount(), 0);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();

  tree()->setCurrentItem(emp);
  tree()->MenuTableEdit1Click();
  ASSERT_EQ(subWindowCount(), 1);
  auto* edit = qobject_cast<qm::TFrmTableEdit*>(frame->MdiArea()->subWindowList().first()->widget());
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->windowTitle(), " Edit SCOTT.EMP");
  EXPECT_EQ(edit->QryTable->RecordCount() > 0, true);
  settle();
  shelltest::FrameFixture::settle();
  qmtest::saveShot(frame.get(), "browser_frame");

  // The finder's button opens one finder.
  QToolButton* find = frame->findChild<QToolButton*>("BtnFindObject");
  ASSERT_TRUE(find && find->isEnabled());
  find->click();
  find->click();
  int finders = 0;
  for (QMdiSubWindow* s : frame->MdiArea()->subWindowList())
    if (qobject_cast<qm::TFrmObjectFind*>(s->widget())) ++finders;
  EXPECT_EQ(finders, 1);

  // Close All Windows takes the tree back to its top level and hides the panel.
  frame->CloseAllWindows();
  EXPECT_EQ(top("TABLE")->childCount(), 0);
  EXPECT_FALSE(frame->pnBrowser->isVisible());
}

}  // namespace
