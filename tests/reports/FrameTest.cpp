// Through the real frame: "Open Report" opens the saved-report window, and a list's "Print"
// reaches the grid report window.
#include <QTimer>
#include <QToolButton>

#include "FrameHelpers.h"
#include "SimDb.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "reports/ReportDesigner.h"
#include "reports/UnitRepGrid.h"
#include "reports/UnitReportOpen.h"
#include "shell/ListKit.h"

void qmRegisterCommands_reports(qm::CommandRegistry& registry);

namespace {

class ReportFrame : public shelltest::FrameFixture {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    FrameFixture::SetUp();
    qmRegisterCommands_reports(qm::CommandRegistry::instance());
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    makeFrame();
    logon.answers.push_back({true, "CLERK", "CLERK", "SIMDB"});
    frame->BtnConnectClick();
    ASSERT_TRUE(frame->MainSession()->Connected());
  }
  void TearDown() override {
    if (frame) closeFrame();
    FrameFixture::TearDown();
    auto& r = qm::CommandRegistry::instance();
    r.printGrid = nullptr;
    r.printQuery = nullptr;
    r.remove("TFrmReport");
    r.remove("TFrmReportOpen");
    db.reset();
  }
  // Runs TRIGGER and hands the modal dialog of type T to INSPECT, then closes it.
  template <class T>
  bool whenModal(const std::function<void()>& trigger, const std::function<void(T*)>& inspect) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!w || seen) return;
      seen = true;
      inspect(w);
      w->reject();
    });
    timer.start();
    trigger();
    return seen;
  }
  std::unique_ptr<qmtest::SimDb> db;
};

}  // namespace

TEST_F(ReportFrame, OpenReportButtonOpensTheSavedReportWindow) {
  QToolButton* b = frame->button("BtnOpenReport");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->isEnabled());
  bool empty = false;
  EXPECT_TRUE(whenModal<qm::TFrmReportOpen>([&] { b->click(); }, [&](qm::TFrmReportOpen* w) {
    empty = w->QRDesigner->CurrentReport().bands.empty() && w->MemoSql->text().isEmpty();
  }));
  EXPECT_TRUE(empty);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

TEST_F(ReportFrame, PrintOfAListReachesTheGridReportMaximised) {
  QWidget host;
  TOracleDataSet* ds = qm::kit::makeDataSet(&host, "QryList", {"select table_name from user_tables order by 1"}, false);
  qm::DataGrid* grid = qm::kit::makeGrid(&host, "GridList", ds);
  ds->Open();
  QString title;
  bool maximised = false;
  int rows = -1;
  EXPECT_TRUE(whenModal<qm::TFrmRepGrid>([&] { qm::kit::printGrid(grid, "Clerk's Tables"); },
                                         [&](qm::TFrmRepGrid* w) {
                                           title = w->windowTitle();
                                           maximised = w->isMaximized();
                                           rows = w->GridReport->model()->rowCount();
                                         }));
  EXPECT_EQ(title, "Clerk's Tables");
  EXPECT_TRUE(maximised);
  EXPECT_EQ(rows, ds->RecordCount());
}
