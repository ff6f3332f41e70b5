// The object monitor (listing, printing, opening an editor by its registered id) and the
// constraint monitor, on a fresh simulated database.
#include <QComboBox>
#include <QToolButton>
#include <tuple>

#include "MonitorFixture.h"
#include "dbaccess/OracleSession.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "monitor/UnitConstraintMOnitor.h"
#include "monitor/UnitObjectMonitor.h"
#include "shell/CommandRegistry.h"
#include "shell/ListKit.h"

namespace {

// Stands in for the stored program editors of another part of the program.
class FakeEditor : public QWidget, public qm::ObjectWindow {
  Q_OBJECT
public:
  using QWidget::QWidget;
  static inline QStringList opened;
  void OpenObject(const QString& owner, const QString& name, const QString& type) override {
    opened << owner + "." + name + " " + type;
  }
};

class ObjectMonitor : public MonitorTest {
protected:
  void TearDown() override {
    qm::CommandRegistry::instance().remove("TFrmPackageBodyMdi");
    FakeEditor::opened.clear();
    MonitorTest::TearDown();
  }
  int rowOf(qm::DataGrid* g, const QString& owner, const QString& type, const QString& name) {
    for (int r = 0; r < g->model()->rowCount(); ++r)
      if (g->cellText(r, "OWNER") == owner && g->cellText(r, "OBJECT_TYPE") == type && g->cellText(r, "OBJECT_NAME") == name)
        return r;
    return -1;
  }
};

TEST_F(ObjectMonitor, ListsProgramsOfEverySchemaAndPackageBodiesBesideTheirPackages) {
  auto w = open<TFrmObjectMonitor>(QStringLiteral("TFrmObjectMonitor"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Object Monitor"));
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  w->QryObject->Last();
  qm::DataGrid* g = w->GridObject;
  EXPECT_EQ(QString::number(g->model()->rowCount()),
            value(main_.get(), "select count(*) from dba_objects where object_type in "
                               "('PROCEDURE', 'PACKAGE', 'PACKAGE BODY', 'FUNCTION')"));
  const int pkg = rowOf(g, "OMS", "PACKAGE", "ORDER_API"), body = rowOf(g, "OMS", "PACKAGE BODY", "ORDER_API");
  ASSERT_GE(pkg, 0);
  ASSERT_GE(body, 0);
  EXPECT_GE(rowOf(g, "SCOTT", "PROCEDURE", "SALARY_REPORT"), 0);
  auto key = [&](int r) {
    return std::make_tuple(g->cellText(r, "OWNER"), g->cellText(r, "OBJECT_TYPE"), g->cellText(r, "OBJECT_NAME"));
  };
  for (int r = 1; r < g->model()->rowCount(); ++r) EXPECT_FALSE(key(r) < key(r - 1)) << "row " << r;
  EXPECT_EQ(body, pkg + 1) << "the body right after its package";
  g->selectRow(body);
  EXPECT_EQ(w->ObjectName, QStringLiteral("ORDER_API"));
  EXPECT_EQ(w->ObjectType, QStringLiteral("PACKAGE BODY"));
  EXPECT_EQ(w->ObjectOwner, QStringLiteral("OMS"));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-object-monitor"));

  // No editor registered: Edit stays disabled. Registered: it opens the body's editor.
  EXPECT_FALSE(w->BtnEdit->isEnabled());
  qm::CommandRegistry::instance().addWindow<FakeEditor>("TFrmPackageBodyMdi");
  g->selectRow(pkg);
  EXPECT_FALSE(w->BtnEdit->isEnabled()) << "no package editor registered";
  g->selectRow(body);
  EXPECT_TRUE(w->BtnEdit->isEnabled());
  w->BtnEdit->click();
  EXPECT_EQ(FakeEditor::opened, QStringList({"OMS.ORDER_API PACKAGE BODY"}));
  ASSERT_EQ(frame_->childWindows.size(), 1u);
  delete frame_->childWindows[0].data();
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

TEST_F(ObjectMonitor, PrintsTheListInThePrintFontAndOneProgramsSourceLineByLine) {
  auto w = open<TFrmObjectMonitor>(QStringLiteral("TFrmObjectMonitor"));
  ASSERT_TRUE(w);
  frame_->printFont = QFont(QStringLiteral("Courier New"));
  frame_->printFont.setPixelSize(12);
  const QFont own = w->GridObject->font();
  QFont printedIn;
  QStringList printed;
  int printedRows = 0;
  frame_->printGridHook = [&](QTableView* grid, const QString&) {
    printedIn = grid->font();
    printedRows = grid->model()->rowCount();
    printed.clear();
    for (int r = 0; r < grid->model()->rowCount(); ++r) printed << grid->model()->index(r, 0).data().toString();
  };
  w->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles.value(0), QStringLiteral("Database Objects"));
  EXPECT_EQ(printedIn.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(w->GridObject->font(), own) << "the grid's own font comes back";

  w->QryObject->Last();
  qm::DataGrid* g = w->GridObject;
  g->selectRow(rowOf(g, "SCOTT", "PROCEDURE", "SALARY_REPORT"));
  w->BtnPrintSource->click();
  EXPECT_EQ(frame_->printedTitles.value(1), QStringLiteral("Source Code SCOTT.SALARY_REPORT"));
  EXPECT_EQ(printedRows, 120);
  for (const QString& line : printed) EXPECT_FALSE(line.contains('\n') || line.contains('\r'));
  EXPECT_FALSE(w->QrySource->Active()) << "closed after printing";
  EXPECT_EQ(printedIn.family(), QStringLiteral("Courier New"));

  // A unit stored with CR LF line ends prints without them too.
  g->selectRow(rowOf(g, "ACCOUNTS_RECEIVABLE_APP", "FUNCTION", "OVERDUE_COUNT"));
  w->BtnPrintSource->click();
  EXPECT_EQ(printedRows, 6);
  EXPECT_EQ(printed.value(1), QStringLiteral("  n number;"));
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

using ConstraintMonitor = MonitorTest;

TEST_F(ConstraintMonitor, OpensWithTheDisabledOnesAndFollowsTheStatusBox) {
  frame_->dbaViews = true;
  auto w = open<TFrmConstraintMonitor>(QStringLiteral("TFrmConstraintMonitor"), QSize(1200, 520));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Constraint Monitor"));
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  EXPECT_EQ(w->CbStatus->currentText(), QStringLiteral("DISABLED"));
  EXPECT_TRUE(w->QryConstraint->SQL().join(' ').contains("DBA_CONSTRAINTS"));
  qm::DataGrid* g = w->GridConstraint;
  auto all = [&] {
    w->QryConstraint->Last();
    return g->model()->rowCount();
  };
  EXPECT_EQ(QString::number(all()), value(main_.get(), "select count(*) from dba_constraints where status = 'DISABLED'"));
  EXPECT_GE(rowWhere(g, "CONSTRAINT_NAME", "FK_EMP_MGR"), 0);
  for (int r = 0; r < g->model()->rowCount(); ++r) EXPECT_EQ(g->cellText(r, "STATUS"), QStringLiteral("DISABLED"));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-constraint-monitor"));

  w->CbStatus->setCurrentText(QStringLiteral("ALL"));
  EXPECT_EQ(QString::number(all()), value(main_.get(), "select count(*) from dba_constraints"));
  auto key = [&](int r) { return std::make_pair(g->cellText(r, "OWNER"), g->cellText(r, "TABLE_NAME")); };
  for (int r = 1; r < g->model()->rowCount(); ++r) EXPECT_FALSE(key(r) < key(r - 1)) << "row " << r;
  w->CbStatus->setEditText(QStringLiteral("ENAB"));
  EXPECT_EQ(g->model()->rowCount(), 0) << "a partial word matches nothing";
  w->CbStatus->setEditText(QStringLiteral("ENABLED"));
  EXPECT_EQ(QString::number(all()), value(main_.get(), "select count(*) from dba_constraints where status = 'ENABLED'"));
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

using ClerkObjects = ClerkMonitorTest;

TEST_F(ClerkObjects, APlainUserSeesItsConstraintsAndGetsTheServersMessageForDbaObjects) {
  auto c = open<TFrmConstraintMonitor>(QStringLiteral("TFrmConstraintMonitor"));
  ASSERT_TRUE(c);
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  EXPECT_TRUE(c->QryConstraint->SQL().join(' ').contains("all_constraints"));
  c->CbStatus->setCurrentText(QStringLiteral("ALL"));
  c->QryConstraint->Last();
  EXPECT_EQ(QString::number(c->GridConstraint->model()->rowCount()),
            value(main_.get(), "select count(*) from all_constraints"));
  auto o = open<TFrmObjectMonitor>(QStringLiteral("TFrmObjectMonitor"));
  ASSERT_TRUE(o);
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00942")) << shownText();
  o->BtnPrintSource->click();  // on an empty list: the server's message again, nothing printed
  EXPECT_EQ(dialogs_->shown.size(), 2u);
  EXPECT_TRUE(frame_->printedTitles.isEmpty());
}

}  // namespace

#include "ObjectMonitorsTest.moc"
