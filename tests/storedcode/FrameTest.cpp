// The editors opened by id inside the real frame after a real logon, as the browser and the
// invalid-objects window open them.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolButton>

#include "FrameHelpers.h"
#include "SimDb.h"
#include "WindowTest.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleSession.h"
#include "shell/ListKit.h"
#include "storedcode/UnitPackageBodyMdi.h"
#include "storedcode/UnitTriggerMdi.h"

void qmRegisterCommands_storedcode(qm::CommandRegistry& registry);

namespace {

class StoredCodeFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    qmRegisterCommands_storedcode(qm::CommandRegistry::instance());
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    makeFrame();
    logon.answers.push_back({true, "SCOTT", "TIGER", "SIMDB"});
    frame->BtnConnectClick();
    ASSERT_TRUE(frame->MainSession()->Connected());
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    for (const char* id : {"TFrmProcedure", "TFrmFunction", "TFrmPackage", "TFrmPackageBody", "TFrmProcedureMdi",
                           "TFrmFunctionMdi", "TFrmFunctionMDI", "TFrmPackageMdi", "TFrmPackageBodyMdi", "TFrmTrigger",
                           "TFrmTriggerMdi", "TFrmTriggerTable", "TFrmView", "TFrmViewMdi"})
      qm::CommandRegistry::instance().remove(id);
    db.reset();
  }
  std::unique_ptr<qmtest::SimDb> db;
};

TEST_F(StoredCodeFrame, EditorsOpenAsChildWindowsOfTheFrameAndCompileThere) {
  qm::kit::openObjectWindow("TFrmPackageBodyMdi", "SCOTT", "PKG", "PACKAGE BODY");
  ASSERT_EQ(subWindowCount(), 1);
  auto* w = qobject_cast<TFrmPackageBodyMdi*>(frame->MdiArea()->subWindowList().back()->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(subWindowTitles(), QStringList({"Package Body SCOTT.PKG"}));
  QElapsedTimer clock;
  clock.start();
  while (w->Editor->Loading() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(w->Editor->Loading());
  EXPECT_EQ(w->Editor->MemoProc->lines()[0], "create or replace PACKAGE BODY SCOTT.PKG is");

  QStringList lines = w->Editor->MemoProc->lines();
  lines[5] = "    return v_sal";
  w->Editor->MemoProc->setLines(lines);
  w->Editor->BtnCompile->click();
  EXPECT_EQ(w->Editor->EditStatus->text(), "INVALID");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  qmtest::saveShot(frame.get(), "storedcode-frame-package-body");

  qm::kit::openObjectWindow("TFrmTriggerMdi", "SCOTT", "EMP_SAL_CHECK", "TRIGGER");
  ASSERT_EQ(subWindowCount(), 2);
  auto* t = qobject_cast<TFrmTriggerMdi*>(frame->MdiArea()->subWindowList().back()->widget());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Editor->EditTable->text(), "EMP");
  frame->CloseAllWindows();
  settle();
  EXPECT_EQ(subWindowCount(), 0);
}

}  // namespace
