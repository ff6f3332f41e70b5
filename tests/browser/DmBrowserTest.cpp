// The browser's dictionary module: its texts as written, the DBA_ texts derived from them, and a
// plain user's logon after a DBA's in the same run.
#include "BrowserFixture.h"
#include "browser/UnitDmBrowser.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

using DmBrowser = BrowserTest;

QStringList labels(TDmBrowser& dm, const char* owner, const char* table) {
  TOracleDataSet* ds = dm.QryConsType;
  ds->Close();
  ds->ClearVariables();
  ds->SetVariable("owner", QString::fromLatin1(owner));
  ds->SetVariable("table_name", QString::fromLatin1(table));
  ds->Open();
  QStringList out;
  for (ds->First(); !ds->Eof(); ds->Next()) out << ds->Fields(0).AsString();
  ds->Close();
  out.sort();
  return out;
}

TEST_F(DmBrowser, DbaSwitchCapitalisesOntoDbaViewsAndComesBackForAPlainLogon) {
  TDmBrowser dm(main_.get());
  const QString stored = dm.QryIndex->SQL().join(' ');
  EXPECT_EQ(stored, "select * from all_indexes where owner = :owner and table_name = :table_name order by index_name");
  EXPECT_EQ(labels(dm, "SCOTT", "EMP"), (QStringList{"Check", "Foreign Key", "Primary Key"}));

  dm.SwitchToDbaViews(true);
  EXPECT_EQ(dm.QryIndex->SQL().join(' '),
            "SELECT * FROM DBA_INDEXES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME ORDER BY INDEX_NAME");
  EXPECT_EQ(dm.QrySnapLog->SQL().join(' '),
            "SELECT LOG_TABLE FROM DBA_SNAPSHOT_LOGS WHERE MASTER = :TABLE_NAME AND LOG_OWNER = :OWNER");
  // The user list and the tablespace reads keep their text.
  EXPECT_EQ(dm.QryUser->SQL().join(' '), "select username from all_users order by username");
  EXPECT_EQ(labels(dm, "SCOTT", "EMP"), (QStringList{"CHECK", "FOREIGN KEY", "PRIMARY KEY"}));
  const QStringList once = dm.QryConsType->SQL();
  dm.SwitchToDbaViews(true);
  EXPECT_EQ(dm.QryConsType->SQL(), once);

  // A plain user next: back on the ALL_ views, the labels as written.
  dm.SwitchToDbaViews(false);
  EXPECT_EQ(dm.QryIndex->SQL().join(' '), stored);
  auto scott = logon("SCOTT", "TIGER");
  TDmBrowser plain(scott.get());
  plain.SwitchToDbaViews(true);
  plain.SwitchToDbaViews(false);
  EXPECT_EQ(labels(plain, "SCOTT", "EMP"), (QStringList{"Check", "Foreign Key", "Primary Key"}));
}

TEST_F(DmBrowser, AViewCheckOptionIsUndefined) {
  run(main_.get(), "create view scott.emp10 as select * from scott.emp where deptno = 10 with check option");
  TDmBrowser dm(main_.get());
  EXPECT_EQ(labels(dm, "SCOTT", "EMP10"), QStringList{"UNDEFINED"});
}

}  // namespace
