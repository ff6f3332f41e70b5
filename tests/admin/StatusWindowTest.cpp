// The object and trigger status windows on a fresh database: invalid objects recompiled and
// dropped with their full owner names, the editors reached by id, triggers enabled and disabled.
#include <QComboBox>
#include <QToolButton>

#include "AdminFixture.h"
#include "Shots.h"
#include "admin/UnitObjInvalido.h"
#include "admin/UnitStatusObjeto.h"
#include "admin/UnitTriggerDisable.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/ListKit.h"

namespace {

const QString kLongOwner = QStringLiteral("ACCOUNTS_RECEIVABLE_APP");

// An editor standing in for the stored-code editors, recording what it was asked to open.
class FakeEditor : public QWidget, public qm::ObjectWindow {
public:
  explicit FakeEditor(QWidget* parent = nullptr) : QWidget(parent) {}
  static inline QStringList opened;
  void OpenObject(const QString& owner, const QString& name, const QString& type) override {
    opened << type + " " + owner + "." + name;
  }
};

class ObjectStatus : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (IsSkipped()) return;
    // Invalid until its table exists; then it compiles.
    run(main_.get(), "create procedure " + kLongOwner +
                         ".LATE_FEES as n number; begin select count(*) into n from " + kLongOwner +
                         ".FEES; end;");
  }
  QString status(const QString& owner, const QString& name) {
    return v("select status from dba_objects where owner = '" + owner + "' and object_name = '" + name + "'");
  }
};

TEST_F(ObjectStatus, ListsEverySchemasInvalidObjectsAndCompilesWithTheFullOwner) {
  auto w = open<TFrmStatusObjeto>("TFrmStatusObjeto", 1100, 500);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Object Status");
  w->QryObject->FetchAll();
  EXPECT_EQ(w->QryObject->RecordCount(), v("select count(*) from dba_objects where status != 'VALID'").toInt());
  EXPECT_TRUE(w->GridObj->isColumnHidden(w->GridObj->columnOf("FULL_OWNER")));
  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_NAME"}, {"LATE_FEES"}));
  EXPECT_EQ(w->QryObject->FieldByName("OWNER").AsString(), kLongOwner.left(20)) << "the grid shows the cut owner";
  qmtest::saveShot(w.get(), "admin_object_status");

  run(main_.get(), "create table " + kLongOwner + ".FEES (n number)");
  answer(QMessageBox::No);
  w->BtnCompile->click();
  EXPECT_EQ(dialogs_->lastMessage(),
            "This Command Will Executed \nALTER PROCEDURE " + kLongOwner + ".LATE_FEES COMPILE");
  EXPECT_EQ(status(kLongOwner, "LATE_FEES"), "INVALID");
  answer(QMessageBox::Yes);
  w->BtnCompile->click();
  EXPECT_EQ(status(kLongOwner, "LATE_FEES"), "VALID") << everythingShown().toStdString();
  w->BtnRefresh->click();
  EXPECT_FALSE(w->QryObject->Locate({"OBJECT_NAME"}, {"LATE_FEES"}));

  // One that still does not compile: the server's compilation message, the list unchanged.
  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_NAME"}, {"POST_INVOICES"}));
  dialogs_->shown.clear();
  answer(QMessageBox::Yes);
  w->BtnCompile->click();
  EXPECT_TRUE(dialogs_->lastMessage().contains("ORA-24344")) << everythingShown().toStdString();
  EXPECT_EQ(status(kLongOwner, "POST_INVOICES"), "INVALID");
}

TEST_F(ObjectStatus, APackageBodyCompilesThroughItsPackageAndDropIsAsked) {
  auto w = open<TFrmStatusObjeto>("TFrmStatusObjeto");
  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_TYPE", "OBJECT_NAME"}, {"PACKAGE BODY", "ORDER_API"}));
  answer(QMessageBox::Yes);
  w->BtnCompile->click();
  EXPECT_EQ(dialogs_->shown.front().text, "This Command Will Executed \nALTER PACKAGE OMS.ORDER_API COMPILE");

  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_NAME"}, {"LATE_FEES"}));
  answer(QMessageBox::Yes);
  w->BtnDrop->click();
  EXPECT_EQ(v("select count(*) from dba_objects where object_name = 'LATE_FEES'"), "0");
}

TEST_F(ObjectStatus, EditOpensTheRegisteredEditorByIdAndIsOffWithoutOne) {
  auto w = open<TFrmStatusObjeto>("TFrmStatusObjeto");
  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_NAME"}, {"LATE_FEES"}));
  if (!qm::kit::hasWindow("TFrmProcedureMdi")) {
    EXPECT_FALSE(w->BtnEdit->isEnabled());
    qm::CommandRegistry::instance().addWindow<FakeEditor>("TFrmProcedureMdi");
  }
  struct Unregister {
    ~Unregister() { qm::CommandRegistry::instance().remove("TFrmProcedureMdi"); }
  } unregister;
  FakeEditor::opened.clear();
  w->QryObject->First();
  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_NAME"}, {"LATE_FEES"}));
  EXPECT_TRUE(w->BtnEdit->isEnabled());
  w->BtnEdit->click();
  EXPECT_EQ(FakeEditor::opened, (QStringList{"PROCEDURE " + kLongOwner + ".LATE_FEES"}));
  for (auto& c : frame_->childWindows) delete c.data();
  frame_->childWindows.clear();
}

TEST_F(ObjectStatus, TheOneTypeWindowListsThatTypeUnderItsCaption) {
  frame_->invalidObjectType = "PACKAGE BODY";
  auto w = open<TFrmObjInvalido>("TFrmObjInvalido");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Invalid PACKAGE BODYS ");
  w->QryObject->FetchAll();
  EXPECT_EQ(w->QryObject->RecordCount(),
            v("select count(*) from all_objects where status != 'VALID' and object_type = 'PACKAGE BODY'").toInt());
  EXPECT_EQ(w->GridObj->model()->columnCount(), 4);
  w->OpenType("PROCEDURE");
  EXPECT_EQ(w->windowTitle(), "Invalid PROCEDURES ");
  ASSERT_TRUE(w->QryObject->Locate({"OBJECT_NAME"}, {"LATE_FEES"}));
  EXPECT_EQ(w->QryObject->FieldByName("OWNER").AsString(), kLongOwner);
  answer(QMessageBox::Yes);
  w->BtnCompile->click();
  EXPECT_EQ(dialogs_->shown.front().text, "This Command Will Executed \nALTER PROCEDURE " + kLongOwner + ".LATE_FEES COMPILE");
  qmtest::saveShot(w.get(), "admin_invalid_procedures");
}

class TriggerStatus : public AdminTest {
protected:
  QStringList rows(TFrmTriggerDisable* w) {
    QStringList out;
    for (int r = 0; r < w->QryTriggerDisable->RecordCount(); ++r)
      out << w->QryTriggerDisable->RowText(r, 0) + "." + w->QryTriggerDisable->RowText(r, 1) + "=" +
                 w->QryTriggerDisable->RowText(r, 3);
    return out;
  }
};

TEST_F(TriggerStatus, DisabledAtFirstEnablingTakesATriggerOffTheList) {
  auto w = open<TFrmTriggerDisable>("TFrmTriggerDisable");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->CbFilter->currentText(), "DISABLED");
  EXPECT_EQ(w->QryTriggerDisable->RecordCount(), v("select count(*) from all_triggers where status = 'DISABLED'").toInt());
  ASSERT_TRUE(w->QryTriggerDisable->Locate({"TRIGGER_NAME"}, {"ORDERS_AUDIT"}));
  qmtest::saveShot(w.get(), "admin_trigger_status");

  answer(QMessageBox::No);
  w->EnableClick();
  EXPECT_EQ(dialogs_->lastMessage(), "This Command will be Executed \nALTER TRIGGER OMS.ORDERS_AUDIT ENABLE\nOK?");
  EXPECT_EQ(v("select status from dba_triggers where trigger_name = 'ORDERS_AUDIT'"), "DISABLED");
  answer(QMessageBox::Yes);
  w->EnableClick();
  EXPECT_EQ(v("select status from dba_triggers where trigger_name = 'ORDERS_AUDIT'"), "ENABLED");
  EXPECT_FALSE(w->QryTriggerDisable->Locate({"TRIGGER_NAME"}, {"ORDERS_AUDIT"}));

  w->CbFilter->setEditText("EN");
  for (const QString& r : rows(w.get())) EXPECT_TRUE(r.endsWith("=ENABLED")) << r.toStdString();
  w->CbFilter->setEditText("ABLED");
  EXPECT_EQ(w->QryTriggerDisable->RecordCount(), v("select count(*) from all_triggers").toInt());
  w->CbFilter->setCurrentText("ALL");
  EXPECT_EQ(w->QryTriggerDisable->RecordCount(), v("select count(*) from all_triggers").toInt());
  ASSERT_TRUE(w->QryTriggerDisable->Locate({"TRIGGER_NAME"}, {"ORDERS_AUDIT"}));
  answer(QMessageBox::Yes);
  w->DisableClick();
  EXPECT_EQ(v("select status from dba_triggers where trigger_name = 'ORDERS_AUDIT'"), "DISABLED");
  EXPECT_EQ(w->BtnSource->isEnabled(), qm::kit::hasWindow("TFrmTrigger"));
}

class PlainTriggerStatus : public AdminClerkTest {};

TEST_F(PlainTriggerStatus, APlainUserSeesNoTriggerAndACommandOnTheEmptyListGetsTheServersMessage) {
  auto w = open<TFrmTriggerDisable>("TFrmTriggerDisable");
  w->CbFilter->setCurrentText("ALL");
  EXPECT_EQ(w->QryTriggerDisable->RecordCount(), v("select count(*) from all_triggers").toInt());
  EXPECT_TRUE(w->QryTriggerDisable->IsEmpty());
  answer(QMessageBox::Yes);
  w->EnableClick();
  EXPECT_EQ(dialogs_->shown.front().text, "This Command will be Executed \nALTER TRIGGER . ENABLE\nOK?");
  EXPECT_TRUE(dialogs_->lastMessage().startsWith("ORA-")) << everythingShown().toStdString();
  EXPECT_EQ(dialogs_->shown.size(), 2u);
}

}  // namespace
