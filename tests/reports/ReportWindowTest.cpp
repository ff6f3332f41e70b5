// The query report window and the saved-report window, as a plain user (SCOTT): the
// statement handed over by "Print Result", "Change Sql", the list report of chosen fields,
// saving with the statement beside the file, opening a saved report.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "FakeFrame.h"
#include "Shots.h"
#include "WindowTest.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportFile.h"
#include "reports/ReportPreview.h"
#include "reports/UnitReport.h"
#include "reports/UnitReportOpen.h"
#include "shell/CommandRegistry.h"
#include "sqlwork/UnitSqlDb.h"

void qmRegisterCommands_reports(qm::CommandRegistry& registry);

using qm::TFrmReport;
using qm::TFrmReportOpen;
using qm::report::BandKind;

namespace {

QString readFile(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

QStringList detailFields(const qm::report::Report& r) {
  QStringList out;
  if (const auto* d = r.band(BandKind::Detail))
    for (const auto& e : d->elements)
      if (e.kind == qm::report::ElementKind::Field) out << e.field;
  return out;
}

class ReportWindow : public qmtest::WindowTest {
protected:
  QString mainUser() const override { return QStringLiteral("SCOTT"); }
  QString mainPassword() const override { return QStringLiteral("TIGER"); }
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    qmRegisterCommands_reports(qm::CommandRegistry::instance());
  }
  void TearDown() override {
    auto& r = qm::CommandRegistry::instance();
    r.printGrid = nullptr;
    r.printQuery = nullptr;
    r.remove("TFrmReport");
    r.remove("TFrmReportOpen");
    WindowTest::TearDown();
  }
  std::unique_ptr<TFrmReport> open(const QString& statement) {
    auto w = std::make_unique<TFrmReport>();
    w->OpenStatement(statement);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
};

}  // namespace

// A new report: the three bands, the designer's fields from the statement, the statement in
// the editor; "new report" is not offered.
TEST_F(ReportWindow, OpensOnTheStatementWithThreeBands) {
  auto w = open("select ename, job, sal from emp order by ename");
  EXPECT_EQ(w->windowTitle(), "Report");
  EXPECT_TRUE(w->QryReportX->Active());
  EXPECT_EQ(w->MemoSql->text(), "select ename, job, sal from emp order by ename");
  EXPECT_EQ(w->QRDesigner->FieldList->count(), 3);
  EXPECT_EQ(w->QRDesigner->FieldList->item(2)->text(), "SAL");
  EXPECT_FALSE(w->QRDesigner->ActNew->isVisible());
  EXPECT_FALSE(w->PanelSql->isVisible());
  EXPECT_FALSE(w->PanelFields->isVisible());
  const auto& r = w->QRDesigner->CurrentReport();
  ASSERT_EQ(r.bands.size(), 3u);
  EXPECT_EQ(r.bands[0].kind, BandKind::PageHeader);
  EXPECT_EQ(r.bands[1].kind, BandKind::Detail);
  EXPECT_TRUE(r.bands[1].elements.empty());
  EXPECT_EQ(r.bands[2].kind, BandKind::PageFooter);
  EXPECT_EQ(r.bands[0].elements[0].text, "Date:");
  EXPECT_EQ(r.bands[2].elements[0].text, "Page:");
  EXPECT_EQ(r.bands[2].elements[1].system, qm::report::SystemData::PageNumber);
  w->BtnFields->click();
  EXPECT_TRUE(w->QRDesigner->PanelFieldList->isVisible());
}

// "Change Sql": the panel shows the current statement; Ok opens the new one and hides the
// panel; a statement the server refuses is shown and the panel stays; Cancel and "X" change
// nothing.
TEST_F(ReportWindow, ChangeSqlReplacesTheStatement) {
  auto w = open("select ename from emp");
  w->BtnSql->click();
  ASSERT_TRUE(w->BtnSql->isChecked());
  EXPECT_TRUE(w->PanelSql->isVisible());
  EXPECT_EQ(w->MemoSql->text(), "select ename from emp");

  w->MemoSql->setText("select dname, loc from dept");
  w->BtnSqlOk->click();
  EXPECT_FALSE(w->BtnSql->isChecked());
  EXPECT_FALSE(w->PanelSql->isVisible());
  EXPECT_EQ(w->QryReportX->SQL().join("\n"), "select dname, loc from dept");
  EXPECT_EQ(w->QryReportX->FieldCount(), 2);
  EXPECT_EQ(w->QRDesigner->FieldList->item(0)->text(), "DNAME");

  w->BtnSql->click();
  w->MemoSql->setText("select nosuchcolumn from dept");
  w->BtnSqlOk->click();
  EXPECT_TRUE(dialogs_->lastMessage().contains("ORA-00904")) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(w->PanelSql->isVisible());
  EXPECT_TRUE(w->BtnSql->isChecked());

  w->MemoSql->setText("select 1 from dual");
  w->BtnSqlCancel->click();
  EXPECT_FALSE(w->PanelSql->isVisible());
  EXPECT_EQ(w->QryReportX->SQL().join("\n"), "select nosuchcolumn from dept");
  w->BtnSql->click();
  QTest::mouseClick(w->LbCloseSql, Qt::LeftButton);
  EXPECT_FALSE(w->BtnSql->isChecked());
  EXPECT_FALSE(w->PanelSql->isVisible());
}

// "Create a List Report": the fields in field order, none ticked; Ok with none ticked leaves
// the report; ticked fields come in list order, under "Report 1", in the two fonts chosen.
TEST_F(ReportWindow, ListReportOfChosenFields) {
  auto w = open("select empno, ename, job, sal from emp where deptno = 10 order by ename");
  w->BtnCreateReport->click();
  ASSERT_TRUE(w->PanelFields->isVisible());
  ASSERT_EQ(w->lbFields->count(), 4);
  EXPECT_EQ(w->lbFields->item(0)->text(), "EMPNO");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w->lbFields->item(i)->checkState(), Qt::Unchecked);
  w->BtnFieldsOk->click();
  EXPECT_FALSE(w->PanelFields->isVisible());
  EXPECT_EQ(w->QRDesigner->CurrentReport().bands.size(), 3u) << "nothing ticked: the report stays";
  EXPECT_TRUE(detailFields(w->QRDesigner->CurrentReport()).isEmpty());

  w->BtnCreateReport->click();
  w->BtnCheckAll->click();
  EXPECT_EQ(w->CheckedFields().size(), 4);
  w->BtnUnCheckAll->click();
  EXPECT_TRUE(w->CheckedFields().isEmpty());
  w->lbFields->item(3)->setCheckState(Qt::Checked);  // SAL first, then ENAME
  w->lbFields->item(1)->setCheckState(Qt::Checked);
  QFont title(QStringLiteral("DejaVu Serif"));
  title.setPixelSize(16);
  QFont data(QStringLiteral("DejaVu Sans Mono"));
  data.setPixelSize(11);
  dialogs_->fonts = {title, data};
  w->BtnTitleFont->click();
  w->BtnDataFont->click();
  w->BtnFieldsOk->click();
  EXPECT_FALSE(w->BtnCreateReport->isChecked());

  const auto& r = w->QRDesigner->CurrentReport();
  EXPECT_EQ(r.title, "Report 1");
  EXPECT_EQ(detailFields(r), QStringList({"ENAME", "SAL"}));
  EXPECT_EQ(r.band(BandKind::ColumnHeader)->elements[0].font.family(), "DejaVu Serif");
  EXPECT_EQ(r.band(BandKind::Detail)->elements[1].font.family(), "DejaVu Sans Mono");
  qm::report::DataSetData rows(w->QryReportX);
  EXPECT_EQ(qm::report::exportText(r, &rows, qm::report::ExportFormat::Csv),
            "ENAME,SAL\r\nCLARK,2450\r\nKING,5000\r\nMILLER,1300\r\n");
  w->resize(1100, 700);
  qmtest::saveShot(w.get(), "reports-designer");
  w->BtnCreateReport->click();
  w->BtnCheckAll->click();
  qmtest::saveShot(w.get(), "reports-designer-fields");
  w->BtnFieldsCancel->click();
  EXPECT_EQ(detailFields(r), QStringList({"ENAME", "SAL"}));
}

// Saving as SALES.QR2 writes SALES.QR2.sql with the statement the report uses (the one
// changed since it was opened); a report file that cannot be written leaves no side file.
// The saved-report window starts empty and gets report and rows back from the file.
TEST_F(ReportWindow, SaveWritesTheStatementBesideAndOpenReadsItBack) {
  QTemporaryDir dir;
  auto w = open("select ename from emp");
  w->BtnSql->click();
  w->MemoSql->setText("select ename, sal from emp where deptno = 20 order by ename");
  w->BtnSqlOk->click();
  w->MemoSql->setText("select 'not used' from dual");  // the editor is not what the report uses
  w->BtnCreateReport->click();
  w->BtnCheckAll->click();
  w->BtnFieldsOk->click();
  const QString file = dir.filePath("SALES.QR2");
  dialogs_->files.push_back(dir.filePath("SALES"));  // the suffix is added
  w->QRDesigner->ActSave->trigger();
  ASSERT_TRUE(QFile::exists(file)) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(readFile(file + ".sql"), "select ename, sal from emp where deptno = 20 order by ename");

  dialogs_->files.push_back(dir.filePath("missing/OTHER.QR2"));
  w->QRDesigner->ActSave->trigger();
  EXPECT_TRUE(dialogs_->lastMessage().contains("OTHER.QR2")) << dialogs_->lastMessage().toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("missing/OTHER.QR2.sql")));

  TFrmReportOpen o;
  o.show();
  EXPECT_TRUE(o.MemoSql->text().isEmpty());
  EXPECT_FALSE(o.QryReportX->Active());
  EXPECT_TRUE(o.QRDesigner->CurrentReport().bands.empty());
  EXPECT_TRUE(o.BtnSql->isVisible());
  EXPECT_FALSE(o.BtnCreateReport->isVisible());

  // A file that is not a report is refused with its name; the empty report stays.
  QFile junk(dir.filePath("junk.QR2"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("{\"format\": \"something else\"}");
  junk.close();
  dialogs_->files.push_back(junk.fileName());
  o.QRDesigner->ActOpen->trigger();
  EXPECT_TRUE(dialogs_->lastMessage().contains("junk.QR2")) << dialogs_->lastMessage().toStdString();
  EXPECT_TRUE(o.QRDesigner->CurrentReport().bands.empty());

  dialogs_->files.push_back(file);
  o.QRDesigner->ActOpen->trigger();
  EXPECT_EQ(o.QRDesigner->CurrentReport().title, "Report 1");
  EXPECT_EQ(detailFields(o.QRDesigner->CurrentReport()), QStringList({"ENAME", "SAL"}));
  EXPECT_EQ(o.MemoSql->text(), "select ename, sal from emp where deptno = 20 order by ename");
  ASSERT_TRUE(o.QryReportX->Active());
  int pages = 0;
  withModal<qm::report::TReportPreview>([&] { o.QRDesigner->ActPreview->trigger(); },
                                        [&](qm::report::TReportPreview* p) { pages = p->PageCount(); });
  EXPECT_EQ(pages, 1);
  qm::report::DataSetData rows(o.QryReportX);
  EXPECT_EQ(qm::report::exportText(o.QRDesigner->CurrentReport(), &rows, qm::report::ExportFormat::Csv)
                .split("\r\n", Qt::SkipEmptyParts)
                .size(),
            1 + value(main_.get(), "select count(*) from emp where deptno = 20").toInt());
}

// A statement with a bind variable does not open in the report window (its variables are not
// taken over): the error is what the caller shows.
TEST_F(ReportWindow, BindVariableStatementFailsToOpen) {
  EXPECT_THROW(qm::CommandRegistry::instance().printQuery(nullptr, "select * from emp where deptno = :dept"),
               EOracleError);
  TFrmReport w;
  try {
    w.OpenStatement("select * from emp where deptno = :dept");
    ADD_FAILURE() << "opened";
  } catch (const EOracleError& e) {
    EXPECT_EQ(e.ErrorCode(), 1008) << e.what();
  }
}

// The designer's own commands: elements added to the selected band, moved by their
// properties, deleted; bands added and removed.
TEST_F(ReportWindow, DesignerPlacesElements) {
  auto w = open("select ename, sal from emp");
  auto* d = w->QRDesigner;
  d->AddField("SAL");
  auto& r = d->CurrentReport();
  ASSERT_NE(r.band(BandKind::ColumnHeader), nullptr);
  EXPECT_EQ(detailFields(r), QStringList{"SAL"});
  EXPECT_TRUE(r.band(BandKind::Detail)->elements[0].alignment & Qt::AlignRight);
  EXPECT_EQ(r.band(BandKind::ColumnHeader)->elements[0].text, "SAL");
  d->AddField("ENAME");
  EXPECT_GT(r.band(BandKind::Detail)->elements[1].rect.left(), r.band(BandKind::Detail)->elements[0].rect.right());
  d->EdX->setValue(300);
  EXPECT_EQ(r.band(BandKind::Detail)->elements[1].rect.left(), 300);
  d->DeleteClick();
  EXPECT_EQ(detailFields(r), QStringList{"SAL"});
  // Dragged with the mouse, the field moves by as much, within its band.
  const int detail = int(r.band(BandKind::Detail) - r.bands.data());
  const QRect before = r.band(BandKind::Detail)->elements[0].rect;
  const QPoint from = d->Canvas->elementRect(detail, 0).center() - QPoint(10, 0);
  QTest::mousePress(d->Canvas, Qt::LeftButton, {}, from);
  EXPECT_EQ(d->Canvas->selection().band, detail);
  EXPECT_EQ(d->Canvas->selection().element, 0);
  QTest::mouseMove(d->Canvas, from + QPoint(30, 50));
  QTest::mouseRelease(d->Canvas, Qt::LeftButton, {}, from + QPoint(30, 50));
  EXPECT_EQ(r.band(BandKind::Detail)->elements[0].rect.left(), before.left() + 30);
  EXPECT_EQ(r.band(BandKind::Detail)->elements[0].rect.bottom(), r.band(BandKind::Detail)->height - 1);
  EXPECT_EQ(d->EdX->value(), before.left() + 30);
  d->ToggleBand(BandKind::Summary, true);
  EXPECT_NE(r.band(BandKind::Summary), nullptr);
  EXPECT_EQ(r.bands.back().kind, BandKind::PageFooter) << "bands stay in their order";
  d->ToggleBand(BandKind::Summary, false);
  EXPECT_EQ(r.band(BandKind::Summary), nullptr);
}

// "Print Result" of the SQL window opens the report window on the result's statement.
TEST(ReportFromSqlWindow, PrintResultHandsTheStatementOver) {
  REQUIRE_SIM();
  qmtest::FakeFrame f;
  qm::ScriptedDialogs dialogs;
  qmRegisterCommands_reports(qm::CommandRegistry::instance());
  {
    qm::TFrmSqlDb w;
    EXPECT_TRUE(w.BtnPrint->isEnabled());
    w.QueryMemo->setText("select ename, sal from emp order by ename");
    w.ExecBtnClick();
    ASSERT_TRUE(qmtest::waitFor([&] { return !w.Busy(); }));
    ASSERT_TRUE(w.QryResult->Active());
    EXPECT_TRUE(w.BtnPrint->isEnabled());
    QString statement, memo;
    int fields = -1;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* r = qobject_cast<TFrmReport*>(QApplication::activeModalWidget());
      if (!r || seen) return;
      seen = true;
      statement = r->QryReportX->SQL().join("\n");
      memo = r->MemoSql->text();
      fields = r->QRDesigner->FieldList->count();
      r->reject();
    });
    poll.start();
    w.BtnPrint->click();
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(statement, "select ename, sal from emp order by ename");
    EXPECT_EQ(memo, statement);
    EXPECT_EQ(fields, 2);

    // The result's own variables are not taken over: the server's error is shown.
    w.QryResult->Close();
    w.QryResult->setSQL(QStringLiteral("select * from emp where deptno = :d"));
    w.BtnPrint->click();
    EXPECT_TRUE(dialogs.lastMessage().contains("ORA-01008")) << dialogs.lastMessage().toStdString();

    // After a statement that is no query there is no result to print: a message, no window.
    const int shown = int(dialogs.messages().size());
    w.QueryMemo->setText("update emp set sal = sal where 1 = 0");
    w.ExecBtnClick();
    ASSERT_TRUE(qmtest::waitFor([&] { return !w.Busy() && !w.Query->ThreadRunning(); }));
    seen = false;
    poll.start();
    w.BtnPrint->click();
    poll.stop();
    EXPECT_FALSE(seen);
    EXPECT_EQ(int(dialogs.messages().size()), shown + 1) << dialogs.lastMessage().toStdString();
  }
  auto& r = qm::CommandRegistry::instance();
  r.printGrid = nullptr;
  r.printQuery = nullptr;
  r.remove("TFrmReport");
  r.remove("TFrmReportOpen");
}
