// The view editor: the stored query with its status, and Compile View, which recompiles the
// view as stored whatever the editor holds.
#include <QLabel>
#include <QToolButton>

#include "StoredCodeFixture.h"
#include "dbaccess/OracleQuery.h"
#include "storedcode/UnitFrmViewMdi.h"
#include "storedcode/UnitView.h"

using qm::storedcode::ViewEditor;
using sctest::StoredCodeTest;

namespace {

class ViewEditorTest : public StoredCodeTest {
protected:
  ViewEditor* open(const QString& owner, const QString& name) {
    auto* w = openChild<TFrmViewMdi>("TFrmViewMdi", owner, name);
    return w ? w->Editor : nullptr;
  }
  QString viewStatus(const QString& name) {
    return value(main_.get(), "select status from user_objects where object_name = '" + name + "'");
  }
};

class OmsViewEditor : public ViewEditorTest {
protected:
  QString mainUser() const override { return QStringLiteral("OMS"); }
  QString mainPassword() const override { return QStringLiteral("OMS"); }
};

class DbaViewEditor : public ViewEditorTest {
protected:
  QString mainUser() const override { return QStringLiteral("SYSTEM"); }
  QString mainPassword() const override { return QStringLiteral("MANAGER"); }
};

TEST_F(OmsViewEditor, AnInvalidViewRecompilesOnceItsTableIsBackAndTypedTextIsNotSent) {
  ViewEditor* e = open("OMS", "OLD_RATES_V");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->window()->windowTitle(), "View OMS.OLD_RATES_V");
  EXPECT_EQ(e->LblUsuario->text(), "OMS");
  EXPECT_EQ(e->LblView->text(), "OLD_RATES_V");
  EXPECT_EQ(e->LblStatus->text(), "INVALID");
  EXPECT_EQ(e->LblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(e->MemoView->text(), "SELECT CURRENCY_CODE, RATE FROM OLD_RATES");
  qmtest::saveShot(e->window(), "storedcode-view-invalid");

  // Still missing its table: compiled with errors, still invalid, nothing to show.
  e->BtnCompile->click();
  EXPECT_EQ(e->LblStatus->text(), "INVALID");
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();

  run(main_.get(), "CREATE TABLE OLD_RATES (CURRENCY_CODE CHAR(3), RATE NUMBER(10,4))");
  e->MemoView->setText("select 1 x from dual");
  e->BtnCompile->click();
  EXPECT_EQ(viewStatus("OLD_RATES_V"), "VALID");
  EXPECT_EQ(e->LblStatus->text(), "VALID");
  EXPECT_EQ(value(main_.get(), "select text from user_views where view_name = 'OLD_RATES_V'"),
            "SELECT CURRENCY_CODE, RATE FROM OLD_RATES");
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}

TEST_F(ViewEditorTest, AViewWhoseTableIsDroppedShowsInvalidInAModalEditor) {
  run(main_.get(), "create table t_src (n number)");
  run(main_.get(), "create view v_src as select n from t_src");
  run(main_.get(), "drop table t_src");
  ASSERT_EQ(viewStatus("V_SRC"), "INVALID");
  withModal<TFrmView>([] { qm::kit::openObjectWindow("TFrmView", "SCOTT", "V_SRC"); }, [&](TFrmView* d) {
    EXPECT_EQ(d->windowTitle(), "Views");
    EXPECT_EQ(d->Editor->LblStatus->text(), "INVALID");
    EXPECT_EQ(d->Editor->MemoView->text().simplified(), "select n from t_src");
    run(main_.get(), "create table t_src (n number)");
    d->Editor->BtnCompile->click();
    EXPECT_EQ(d->Editor->LblStatus->text(), "VALID");
    qmtest::saveShot(d, "storedcode-view-modal");
  });
  EXPECT_EQ(viewStatus("V_SRC"), "VALID");
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
}

TEST_F(ViewEditorTest, CompileErrorsReachTheUser) {
  // SCOTT may not alter another user's view.
  ViewEditor* e = open("OMS", "ORDER_TOTALS_V");
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->MemoView->text().isEmpty()) << "granted to SCOTT, so he reads it";
  e->BtnCompile->click();
  ASSERT_EQ(dialogs_->messages().size(), 1);
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-01031")) << dialogs_->lastMessage().toStdString();
}

TEST_F(DbaViewEditor, ADbaReadsTheDbaViews) {
  ViewEditor* e = open("SCOTT", "EMP_DEPT_V");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->QryView->SQL().join(' ').contains("dba_views"));
  EXPECT_EQ(e->LblStatus->text(), "VALID");
  EXPECT_TRUE(e->MemoView->text().contains("FROM EMP E, DEPT D"));
  EXPECT_EQ(ViewEditor::SqlStatus(true)[1], "  from dba_objects");
  EXPECT_EQ(ViewEditor::SqlCompile("SCOTT", "EMP_DEPT_V"),
            QStringList({"alter view ", "SCOTT.EMP_DEPT_V", " compile "}));
}

}  // namespace
