// The object finder: objects by the beginning of their name across owners, source lines by a
// text with the SYS and SYSTEM filter, on the view set the user may read.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BrowserFixture.h"
#include "Shots.h"
#include "browser/BrowserCommon.h"
#include "browser/UnitObjectFind.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

using ObjectFind = BrowserTest;

QStringList column(DataGrid* g, const char* field) {
  QStringList out;
  while (g->model()->canFetchMore(QModelIndex())) g->model()->fetchMore(QModelIndex());
  for (int r = 0; r < g->model()->rowCount(); ++r) out << g->cellText(r, QString::fromLatin1(field));
  return out;
}

TEST_F(ObjectFind, FindObjectCapitalisesAndListsEveryOwnersObjects) {
  frame_->dbaViews = true;
  TFrmObjectFind w;
  EXPECT_TRUE(w.QryFindObject->SQL().join(' ').contains("FROM DBA_OBJECTS WHERE OBJECT_NAME LIKE :OBJECT_NAME"));
  EXPECT_TRUE(w.QryFindText->SQL().join(' ').contains("FROM DBA_SOURCE WHERE UPPER(TEXT) LIKE :TEXT"));
  EXPECT_EQ(w.CbOwner->itemText(0), "ALL");
  w.ObjectName->setText("emp");
  w.BtnFindObjectClick();
  EXPECT_EQ(w.ObjectName->text(), "EMP");
  EXPECT_FALSE(w.BtnEdit->isEnabled());
  const QStringList names = column(w.GridObj, "OBJECT_NAME");
  EXPECT_TRUE(names.contains("EMP") && names.contains("EMPLOYEES") && names.contains("EMP_ENAME_IX"));
  for (const QString& n : names) EXPECT_TRUE(n.startsWith("EMP")) << n.toStdString();
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_objects where object_name like 'EMP%'"),
            QString::number(names.size()));
  w.resize(900, 520);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  qmtest::saveShot(&w, "browser_object_find");
}

TEST_F(ObjectFind, FindTextFiltersOwnersTypesAndSys) {
  run(main_.get(), "create or replace procedure system.find_me_p is begin null; end;");
  run(main_.get(), "create or replace procedure scott.find_me_q is begin null; end;");
  frame_->dbaViews = false;  // the ALL_ views
  TFrmObjectFind w;
  EXPECT_TRUE(w.QryFindText->SQL().join(' ').startsWith("select owner,name, type, line,text from all_source"));
  w.ObjectText->setText("find_me");
  w.BtnFindTextClick();
  EXPECT_EQ(column(w.GridObj, "NAME"), QStringList{"FIND_ME_Q"});
  w.CbSYS->setChecked(false);
  w.BtnFindTextClick();
  EXPECT_EQ(column(w.GridObj, "NAME"), (QStringList{"FIND_ME_Q", "FIND_ME_P"}));
  EXPECT_EQ(w.EditOwner(), "SCOTT");
  EXPECT_EQ(w.EditType(), "PROCEDURE");
  w.CbOwner->setEditText("SYSTEM");
  w.BtnFindTextClick();
  EXPECT_EQ(column(w.GridObj, "NAME"), QStringList{"FIND_ME_P"});
  w.CbOwner->setEditText("ALL");
  w.CbType->setCurrentText("FUNCTION");
  w.BtnFindTextClick();
  EXPECT_TRUE(column(w.GridObj, "NAME").isEmpty());
  // An empty text: every line of the chosen owners and types.
  w.ObjectText->clear();
  w.CbType->setCurrentText("ALL");
  w.CbOwner->setEditText("SCOTT");
  w.BtnFindTextClick();
  EXPECT_EQ(QString::number(column(w.GridObj, "LINE").size()),
            value(main_.get(), "select count(*) from all_source where owner = 'SCOTT'"));
  EXPECT_EQ(w.GridObj->columnWidth(w.GridObj->columnOf("OWNER")), 140);
  EXPECT_EQ(w.GridObj->columnWidth(w.GridObj->columnOf("LINE")), 40);

  w.BtnWarningClick();
  EXPECT_EQ(dialogs_->lastMessage(),
            "Warning\nIf Database has many procedures, functions or packages, this query can be slow!!!");
}

}  // namespace
