// The read-only windows: parameters and their filter, all parameters for SYS only, and the
// database properties on both server versions.
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "AdminFixture.h"
#include "Shots.h"
#include "admin/UnitParametro.h"
#include "admin/UnitPropDb.h"
#include "admin/UnitparameterU.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"

namespace {

class Parameters : public AdminTest {};

TEST_F(Parameters, TheFilterKeepsTheNamesHoldingItAndPrintsWhatIsShown) {
  auto w = open<TFrmParametro>("TFrmParametro");
  ASSERT_TRUE(w);
  const int all = v("select count(*) from v$parameter").toInt();
  EXPECT_EQ(w->QryParametro->RecordCount(), all);
  for (const char* c : {"NUM", "NAME", "VALUE"}) EXPECT_FALSE(w->GridParametro->isColumnHidden(w->GridParametro->columnOf(c))) << c;
  EXPECT_TRUE(w->GridParametro->isColumnHidden(w->GridParametro->columnOf("DESCRIPTION")));
  EXPECT_EQ(w->CbFilter->itemText(0), "archive");
  EXPECT_EQ(w->CbFilter->count(), TFrmParametro::FilterItems.size());

  w->CbFilter->setCurrentText("log");
  EXPECT_EQ(w->QryParametro->RecordCount(), v("select count(*) from v$parameter where name like '%log%'").toInt());
  EXPECT_TRUE(w->QryParametro->Locate({"NAME"}, {"log_buffer"}));
  EXPECT_TRUE(w->QryParametro->Locate({"NAME"}, {"log_archive_dest"}));
  EXPECT_EQ(w->EditName->text(), "log_archive_dest");
  EXPECT_EQ(w->EditDescription->text(), v("select description from v$parameter where name = 'log_archive_dest'"));
  qmtest::saveShot(w.get(), "admin_parameters");
  w->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles, QStringList{"Database Parameters"});
  w->CbFilter->setEditText(" ");
  EXPECT_EQ(w->QryParametro->RecordCount(), all);
  w->CbFilter->setEditText("_");  // no wildcard: a name holding an underscore
  EXPECT_EQ(w->QryParametro->RecordCount(), v("select count(*) from v$parameter where instr(name, '_') > 0").toInt());
}

TEST_F(Parameters, AllParametersOnlyForSys) {
  TFrmParameterU d;
  EXPECT_EQ(dialogs_->lastMessage(), "You Must be \"SYS\" to view this Screen");
  EXPECT_FALSE(d.QryPar->Active());
  EXPECT_EQ(d.windowTitle(), "Undocumented Parameters ");
}

class SysParameters : public AdminTest {
protected:
  QString mainUser() const override { return QStringLiteral("SYS"); }
  QString mainPassword() const override { return QStringLiteral("CHANGE_ON_INSTALL"); }
};

TEST_F(SysParameters, AllParametersIncludeTheHiddenOnes) {
  TFrmParameterU d;
  d.resize(900, 500);
  d.show();
  ASSERT_TRUE(d.QryPar->Active()) << everythingShown().toStdString();
  EXPECT_EQ(d.GridPar->model()->headerData(0, Qt::Horizontal).toString(), "Index");
  EXPECT_EQ(d.GridPar->model()->headerData(1, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(d.GridPar->model()->headerData(2, Qt::Horizontal).toString(), "Description");
  d.QryPar->FetchAll();
  EXPECT_TRUE(d.QryPar->Locate({"KSPPINM"}, {"_"}, false, true)) << "a hidden parameter";
  qmtest::saveShot(&d, "admin_all_parameters");
}

class Properties : public AdminTest {};

TEST_F(Properties, Oracle8StartsToTheMinuteAndListsEveryLocation) {
  auto w = open<TFrmPropDb>("TFrmPropDb", 1100, 650);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->DsStart, w->QryStart8);
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(w->EditStarted->text()).hasMatch())
      << w->EditStarted->text().toStdString();
  EXPECT_EQ(w->EditName->text(), v("select name from v$database"));
  EXPECT_EQ(w->EditLogMode->text(), v("select log_mode from v$database"));
  EXPECT_EQ(w->QryPropDb->RecordCount(), v("select count(*) from sys.props$").toInt());
  EXPECT_EQ(w->QryLocations->RecordCount(),
            2 + v("select count(*) from v$datafile").toInt() + v("select count(*) from v$logfile").toInt());
  EXPECT_EQ(w->QryLocations->FieldByName("NAME").AsString(), "Archived Log Directory");
  qmtest::saveShot(w.get(), "admin_database_properties");
  w->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles, QStringList{"Database Properties"});
}

class Properties7 : public AdminTest {
protected:
  bool oracle7() const override { return true; }
};

TEST_F(Properties7, Oracle7StartsToTheSecond) {
  auto w = open<TFrmPropDb>("TFrmPropDb");
  ASSERT_EQ(frame_->serverVersion, "ORACLE7");
  EXPECT_EQ(w->DsStart, w->QryStart7);
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(w->EditStarted->text()).hasMatch())
      << w->EditStarted->text().toStdString() << everythingShown().toStdString();
  EXPECT_FALSE(w->EditDays->text().isEmpty());
}

class PlainProperties : public AdminClerkTest {};

TEST_F(PlainProperties, APlainUserGetsTheServersMessageAndEmptyFields) {
  auto w = open<TFrmPropDb>("TFrmPropDb");
  EXPECT_TRUE(dialogs_->lastMessage().contains("ORA-00942")) << everythingShown().toStdString();
  EXPECT_FALSE(w->QryLocations->Active());
  EXPECT_TRUE(w->EditStarted->text().isEmpty());
}

}  // namespace
