// Help > Client Library... on a connected program: the library this process runs on, the rules
// passed over, and the alias files with a fault and an include loop.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "Shots.h"
#include "WindowTest.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleSession.h"
#include "shell/UnitClientLibrary.h"

namespace {

class ClientLibrary : public qmtest::WindowTest {
protected:
  QString mainUser() const override { return QStringLiteral("SCOTT"); }
  QString mainPassword() const override { return QStringLiteral("TIGER"); }
};

QStringList column(QTreeWidget* t, int c) {
  QStringList out;
  for (QTreeWidgetItemIterator it(t); *it; ++it) out << (*it)->text(c);
  return out;
}

}  // namespace

TEST_F(ClientLibrary, ShowsTheLoadedLibraryTheAliasFilesAndAResolvedAlias) {
  const QString dir = QString::fromStdString(db_->dir());
  {
    QFile f(dir + "/tnsnames.ora");
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("IFILE = extra.ora\n");
    QFile x(dir + "/extra.ora");
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write("REPORTS = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = rep1)(PORT = 1521))\n"
            "  (CONNECT_DATA = (SID = REP)))\nwhat is this\nIFILE = tnsnames.ora\n");
  }
  qm::TFrmClientLibrary dialog;
  const std::shared_ptr<OciApi> running = OciLibrary::loaded();
  ASSERT_TRUE(running);
  EXPECT_EQ(dialog.findChild<QLabel*>("LblLoaded")->text(), running->path);
  EXPECT_EQ(dialog.findChild<QLabel*>("LblRule")->text(), "OCIDLL=");
  EXPECT_EQ(dialog.findChild<QLabel*>("LblVersion")->text(), "8.0 (from its soname liboraclesim.so.8.0)");
  EXPECT_EQ(column(dialog.findChild<QTreeWidget*>("Candidates"), 0),
            QStringList({"OCIDLL=", "ORACLEHOME=", "ORACLE_HOME", "loader path"}));

  auto* files = dialog.findChild<QTreeWidget*>("TnsFiles");
  const QStringList states = column(files, 2);
  ASSERT_GE(states.size(), 3);
  EXPECT_EQ(column(files, 1).mid(0, 3),
            QStringList({dir + "/tnsnames.ora", dir + "/extra.ora", dir + "/tnsnames.ora"}));
  EXPECT_EQ(states.mid(0, 2), QStringList({"read", "read"}));
  EXPECT_TRUE(states[2].contains("IFILE loop"));
  auto* faults = dialog.findChild<QTreeWidget*>("Faults");
  EXPECT_EQ(column(faults, 1), QStringList({"3", "4"}));
  EXPECT_EQ(column(faults, 0), QStringList({dir + "/extra.ora", dir + "/extra.ora"}));

  auto* alias = dialog.findChild<QComboBox*>("Alias");
  EXPECT_NE(alias->findText("REPORTS"), -1);
  EXPECT_NE(alias->findText("SIMDB"), -1);
  dialog.ChooseAlias("reports");
  EXPECT_EQ(dialog.findChild<QLabel*>("LblDefined")->text(), dir + "/extra.ora line 1");
  EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("Description")->toPlainText().contains("(HOST = rep1)"));
  dialog.show();
  qmtest::saveShot(&dialog, "client-library");
  dialog.ChooseAlias("nowhere");
  EXPECT_TRUE(dialog.findChild<QLabel*>("LblDefined")->text().contains("ORA-12154"));
  EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("Description")->toPlainText().isEmpty());
}
