// The SQL window's object picker: its lists, the statements it writes and the windows it opens.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "BrowserFixture.h"
#include "Shots.h"
#include "browser/BrowserCommon.h"
#include "browser/UnitContraintPK.h"
#include "browser/UnitEstrutura.h"
#include "browser/UnitTableModify.h"
#include "controls/DataGrid.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "sqlwork/UnitSqlDb.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

class Picker : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) return;
    frame_->multiSession = "0";  // the statements run on the main session
    w_ = std::make_unique<TFrmSqlDb>();
  }
  void TearDown() override {
    w_.reset();
    BrowserTest::TearDown();
  }
  void pick(const char* user, const char* type, const char* object) {
    w_->CbUsuario->setEditText(user);
    w_->CbTpObjeto->setCurrentText(type);
    w_->CbTpObjetoChange();
    w_->CbObjeto->setEditText(object);
  }
  QStringList captions() {
    QStringList out;
    for (QAction* a : w_->ObjectActions()) out << a->text();
    return out;
  }
  QAction* action(const char* caption) {
    for (QAction* a : w_->ObjectActions())
      if (a->text() == caption) return a;
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
  }
  std::unique_ptr<TFrmSqlDb> w_;
};

TEST_F(Picker, ListsBindWhatIsTypedAndFollowTheType) {
  EXPECT_EQ(w_->CbUsuario->currentText(), "SYSTEM");
  w_->CbUsuario->setEditText("sc");
  w_->CbUsuarioDropDown();
  EXPECT_EQ(w_->CbUsuario->currentText(), "SC");
  EXPECT_EQ(w_->CbUsuario->count(), 1);
  EXPECT_EQ(w_->CbUsuario->itemText(0), "SCOTT");
  w_->CbUsuario->setEditText("x'");  // a quote is text, not SQL
  w_->CbUsuarioDropDown();
  EXPECT_EQ(w_->CbUsuario->count(), 0);
  EXPECT_TRUE(dialogs_->messages().isEmpty()) << dialogs_->lastMessage().toStdString();

  pick("scott", "TABLE", "emp");
  w_->CbObjetoDropDown();
  EXPECT_EQ(w_->CbUsuario->currentText(), "SCOTT");
  EXPECT_EQ(w_->CbObjeto->currentText(), "EMP");
  QStringList names;
  for (int i = 0; i < w_->CbObjeto->count(); ++i) names << w_->CbObjeto->itemText(i);
  EXPECT_TRUE(names.contains("EMP") && names.contains("EMPLOYEES")) << names.join(',').toStdString();
  EXPECT_FALSE(names.contains("EMP_ENAME_IX"));

  pick("SCOTT", "SNAPSHOT", "zz");
  w_->CbObjetoDropDown();
  EXPECT_EQ(w_->CbObjeto->count(), value(main_.get(), "select count(*) from all_snapshots").toInt());

  pick("SCOTT", "TABLE", "EMP");
  EXPECT_EQ(captions(), (QStringList{"Properties", "Count", "Edit Table", "Generate Select", "Generate Create",
                                     "Create  Foreign Key", "Create Primary Key", "Create Index", "Modify Table"}));
  for (QAction* a : w_->ObjectActions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  pick("SCOTT", "VIEW", "");
  EXPECT_EQ(captions(), (QStringList{"Properties", "Select"}));
  pick("SCOTT", "SEQUENCE", "");
  EXPECT_TRUE(captions().isEmpty());
  pick("SCOTT", "PROCEDURE", "");
  EXPECT_EQ(captions(), QStringList{"Properties"});
  // Changing the type from the box empties the object.
  w_->CbObjeto->setEditText("X");
  emit w_->CbTpObjeto->activated(0);
  EXPECT_EQ(w_->CbObjeto->currentText(), "");
}

TEST_F(Picker, StatementsAreWrittenAndRun) {
  pick("SCOTT", "TABLE", "DEPT");
  action("Count")->trigger();
  EXPECT_EQ(w_->QueryMemo->text(), "SELECT COUNT(*) FROM SCOTT.DEPT");
  EXPECT_EQ(w_->DbGridShow->cellText(0, 0), "4");
  action("Edit Table")->trigger();
  EXPECT_EQ(w_->QueryMemo->text(), "SELECT A.*, A.ROWID FROM SCOTT.DEPT A");
  EXPECT_EQ(w_->QryResult->RecordCount(), 4);

  action("Generate Select")->trigger();
  EXPECT_EQ(w_->QueryMemo->lines(), (QStringList{" SELECT ", "   DEPTNO,", "   DNAME,", "   LOC", " FROM ", "   SCOTT.DEPT"}));
  EXPECT_FALSE(w_->QryResult->Active());
  action("Generate Create")->trigger();
  EXPECT_EQ(w_->QueryMemo->lines(),
            (QStringList{" create table SCOTT.DEPT (", "   DEPTNO NUMBER(2,0),", "   DNAME VARCHAR2(14),",
                         "   LOC VARCHAR2(13)", ")"}));
  EXPECT_FALSE(w_->QryResult->Active());
  // An unknown table leaves the editor as it was.
  pick("SCOTT", "TABLE", "NOPE");
  action("Generate Create")->trigger();
  action("Generate Select")->trigger();
  EXPECT_EQ(w_->QueryMemo->lines().first(), " create table SCOTT.DEPT (");

  pick("SCOTT", "VIEW", "EMP_DEPT_V");
  action("Select")->trigger();
  EXPECT_EQ(w_->QueryMemo->text(), "SELECT * FROM SCOTT.EMP_DEPT_V");
  EXPECT_GT(w_->QryResult->RecordCount(), 0);
  w_->resize(900, 520);
  w_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
  qmtest::saveShot(w_.get(), "browser_sql_picker");
}

TEST_F(Picker, OpensTheTableToolsOnThePickedTable) {
  pick("SCOTT", "TABLE", "emp");
  withModal<TFrmEstrutura>([&] { action("Properties")->trigger(); }, [](TFrmEstrutura* d) {
    EXPECT_EQ(d->windowTitle(), "Table Structure  -> EMP");
    EXPECT_EQ(d->EdTableName->text(), "EMP");
    EXPECT_FALSE(d->EdRecordSize->text().isEmpty());
  });
  EXPECT_EQ(w_->CbObjeto->currentText(), "EMP");
  withModal<TFrmConstraintPK>([&] { action("Create Primary Key")->trigger(); }, [](TFrmConstraintPK* d) {
    EXPECT_EQ(d->CbTable->currentText(), "EMP");
    EXPECT_EQ(d->CbTableOwner->currentText(), "SCOTT");
    EXPECT_EQ(d->CbOwner->currentText(), "SCOTT");
    EXPECT_EQ(d->SrcList->count(), 8);
    d->BitBtn2Click();
  });
  withModal<TFrmTableModify>([&] { action("Modify Table")->trigger(); }, [](TFrmTableModify* d) {
    EXPECT_EQ(d->QryColumn->RecordCount(), 8);
  });
}

}  // namespace
