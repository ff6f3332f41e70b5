// The tablespace window and its two dialogs on a fresh simulated database.
#include <QBarCategoryAxis>
#include <QLegend>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "Shots.h"
#include "StorageFixture.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/UnitDmMain.h"
#include "storage/UnitDlgAddDataFile.h"
#include "storage/UnitGridts.h"
#include "storage/UnitRollback.h"
#include "storage/UnitSegment.h"
#include "storage/UnitSpaceUSed.h"
#include "storage/UnitTableSpace.h"
#include "storage/UnitTablespaceadd.h"

namespace {

class TableSpaceWindow : public StorageTest {
protected:
  TFrmTableSpace* openWindow() {
    w_ = open<TFrmTableSpace>(QStringLiteral("TFrmTableSpace"), QSize(1200, 700));
    return w_;
  }
  // Puts the cursor on NAME's row, as a click does.
  void select(const QString& name) {
    const int row = rowWhere(w_->GridTableSpace, QStringLiteral("TABLESPACE_NAME"), name);
    ASSERT_GE(row, 0) << name.toStdString();
    w_->GridTableSpace->selectRow(row);
    ASSERT_EQ(w_->QryTableSpace->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString(), name);
  }
  QString current() { return w_->QryTableSpace->FieldByName(QStringLiteral("TABLESPACE_NAME")).AsString(); }
  QString cell(const QString& ts, const QString& column) {
    return w_->GridTableSpace->cellText(rowWhere(w_->GridTableSpace, QStringLiteral("TABLESPACE_NAME"), ts), column);
  }
  QString statusOnServer(const QString& ts) {
    return value(main_.get(), "select status from dba_tablespaces where tablespace_name = '" + ts + "'");
  }
  QStringList enabledButtons() {
    QStringList out;
    for (QToolButton* b : {w_->BtnOnLine, w_->BtnOffLine, w_->BtnExcluirTableSpace})
      if (b->isEnabled()) out << b->text();
    return out;
  }
  QStringList headers(qm::DataGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c) out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
  }

  TFrmTableSpace* w_ = nullptr;
};

TEST_F(TableSpaceWindow, ListsSizesAndUseAsTheDictionaryCountsThem) {
  openWindow();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  qm::DataGrid* grid = w_->GridTableSpace;
  EXPECT_EQ(headers(grid), QStringList({"ID", "Tablespace", "Status", "Size (Mb)", "Used (Mb)", "Percent Used",
                                        "Percent Free"}));
  const int rows = grid->model()->rowCount();
  EXPECT_EQ(QString::number(rows), value(main_.get(), "select count(*) from dba_tablespaces"));
  for (int r = 0; r < rows; ++r) {
    const QString ts = grid->cellText(r, QStringLiteral("TABLESPACE_NAME"));
    SCOPED_TRACE(ts.toStdString());
    EXPECT_EQ(grid->cellText(r, QStringLiteral("ID")), QString::number(r + 1));
    const double size = value(main_.get(), "select sum(bytes) from dba_data_files where tablespace_name = '" + ts + "'")
                            .toDouble() / 1048576;
    const double free = value(main_.get(), "select sum(bytes) from dba_free_space where tablespace_name = '" + ts + "'")
                            .toDouble() / 1048576;
    auto number = [&](const char* field) {
      return grid->model()->index(r, grid->columnOf(QString::fromLatin1(field))).data(Qt::UserRole).toDouble();
    };
    EXPECT_DOUBLE_EQ(number("TSSIZE"), size);
    EXPECT_DOUBLE_EQ(number("TSUSED"), size - free);
    EXPECT_NEAR(number("PERCENT"), (size - free) / size * 100, 1e-9);
    EXPECT_NEAR(number("FREE"), free / size * 100, 1e-9);
  }
  // Every block of ARCH_DATA is taken: no free extent at all, so the outer join counts 0 free.
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_free_space where tablespace_name = 'ARCH_DATA'"), "0");
  EXPECT_EQ(cell("ARCH_DATA", "Size (Mb)"), "2");
  EXPECT_EQ(cell("ARCH_DATA", "Used (Mb)"), "2");
  EXPECT_EQ(cell("ARCH_DATA", "Percent Used"), "100 %");
  EXPECT_EQ(cell("ARCH_DATA", "Percent Free"), "0 %");
  // 4 of 30 Mb used: two decimals at most, and the sign printed as it stands.
  EXPECT_EQ(cell("USERS", "Size (Mb)"), "30");
  EXPECT_EQ(cell("USERS", "Used (Mb)"), "4");
  EXPECT_EQ(cell("USERS", "Percent Used"), "13.33 %");
  EXPECT_EQ(cell("USERS", "Percent Free"), "86.67 %");
  EXPECT_EQ(cell("HISTORY", "Used (Mb)"), "0");

  // The chart: a bar per tablespace numbered by ID, red up to the used size in front of the
  // green one up to the whole size.
  QChart* chart = w_->ChartTableSpace->chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QStackedBarSeries*>(chart->series().first());
  ASSERT_TRUE(bars);
  EXPECT_DOUBLE_EQ(bars->barWidth(), 0.15);
  ASSERT_EQ(bars->count(), 2);
  QBarSet* used = bars->barSets()[0];
  QBarSet* size = bars->barSets()[1];
  EXPECT_EQ(used->label(), "Used");
  EXPECT_EQ(size->label(), "Size");
  EXPECT_EQ(used->color(), QColor(0xFF, 0, 0));
  EXPECT_EQ(size->color(), QColor(0, 0x80, 0));
  ASSERT_EQ(used->count(), rows);
  for (int r = 0; r < rows; ++r) {
    auto number = [&](const char* field) {
      return grid->model()->index(r, grid->columnOf(QString::fromLatin1(field))).data(Qt::UserRole).toDouble();
    };
    EXPECT_DOUBLE_EQ(used->at(r), number("TSUSED"));
    EXPECT_DOUBLE_EQ(used->at(r) + size->at(r), number("TSSIZE"));
  }
  auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).first());
  ASSERT_TRUE(axis);
  EXPECT_EQ(axis->categories().first(), "1");
  EXPECT_EQ(axis->count(), rows);
  EXPECT_TRUE(chart->legend()->isVisible());
  qmtest::saveShot(w_, QStringLiteral("storage-tablespaces"));
}

TEST_F(TableSpaceWindow, ButtonsAndDatafilesFollowTheRowsStatus) {
  openWindow();
  EXPECT_EQ(current(), w_->GridTableSpace->cellText(0, QStringLiteral("TABLESPACE_NAME")));
  const struct {
    const char* ts;
    QStringList enabled;
  } cases[] = {{"USERS", {"Off Line"}}, {"OLD_DATA", {" On Line ", "Drop"}}, {"HISTORY", {}}, {"SYSTEM", {"Off Line"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ts);
    select(c.ts);
    EXPECT_EQ(enabledButtons(), c.enabled);
    // The datafiles of the row, also those of an offline tablespace.
    const QString files = value(main_.get(), QStringLiteral("select count(*) from dba_data_files where tablespace_name = '") +
                                                 c.ts + "'");
    EXPECT_EQ(QString::number(w_->GridDataFile->model()->rowCount()), files);
    for (int r = 0; r < w_->GridDataFile->model()->rowCount(); ++r)
      EXPECT_EQ(w_->GridDataFile->cellText(r, QStringLiteral("TABLESPACE_NAME")), c.ts);
  }
  EXPECT_EQ(headers(w_->GridDataFile),
            QStringList({"FILE_NAME", "FILE_ID", "TABLESPACE_NAME", "BYTES", "BLOCKS", "STATUS", "RELATIVE_FNO",
                         "AUTOEXTENSIBLE", "MAXBYTES", "MAXBLOCKS", "INCREMENT_BY"}));
  select("USERS");
  EXPECT_GE(rowWhere(w_->GridDataFile, QStringLiteral("FILE_NAME"), QStringLiteral("/u02/oradata/SIMDB/users02.dbf")), 0);
}

TEST_F(TableSpaceWindow, OfflineAndOnlineAskThenReadTheListAgainOnTheSameTablespace) {
  openWindow();
  select("USERS");
  ASSERT_NE(w_->GridTableSpace->currentRow(), 0) << "USERS must not be the first row for this test";

  dialogs_->buttons.push_back(QMessageBox::No);
  w_->BtnOffLine->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].text, "ALTER TABLESPACE \n   USERS \nOFFLINE NORMAL \n\n Confirm!");
  EXPECT_EQ(dialogs_->shown[0].icon, QMessageBox::Question);
  EXPECT_EQ(dialogs_->shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(statusOnServer("USERS"), "ONLINE");
  EXPECT_TRUE(frame_->DmMain()->QryExec->SQL().isEmpty()) << "No leaves the shared statement empty";

  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnOffLine->click();
  ASSERT_EQ(dialogs_->shown.size(), 2u) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(statusOnServer("USERS"), "OFFLINE");
  EXPECT_EQ(current(), "USERS");
  EXPECT_EQ(w_->GridTableSpace->cellText(w_->GridTableSpace->currentRow(), "STATUS"), "OFFLINE");
  EXPECT_EQ(enabledButtons(), QStringList({" On Line ", "Drop"}));
  EXPECT_EQ(w_->GridDataFile->model()->rowCount(), 2) << "an offline tablespace keeps its datafiles listed";

  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnOnLine->click();
  ASSERT_EQ(dialogs_->shown.size(), 3u) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(dialogs_->shown[2].text, "ALTER TABLESPACE \n   USERS \nONLINE \n\n Confirm!");
  EXPECT_EQ(statusOnServer("USERS"), "ONLINE");
  EXPECT_EQ(current(), "USERS");
  EXPECT_EQ(enabledButtons(), QStringList({"Off Line"}));
}

TEST_F(TableSpaceWindow, ARefusalShowsTheServersMessageAndKeepsTheList) {
  openWindow();
  select("SYSTEM");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnOffLine->click();
  ASSERT_EQ(dialogs_->shown.size(), 2u);
  EXPECT_EQ(dialogs_->shown[1].title, "Quillmark");
  EXPECT_EQ(dialogs_->shown[1].icon, QMessageBox::NoIcon);
  EXPECT_TRUE(dialogs_->shown[1].text.startsWith("ORA-01541")) << dialogs_->shown[1].text.toStdString();
  EXPECT_EQ(statusOnServer("SYSTEM"), "ONLINE");
  EXPECT_EQ(current(), "SYSTEM");
  EXPECT_EQ(enabledButtons(), QStringList({"Off Line"}));
}

TEST_F(TableSpaceWindow, DropRemovesAnOfflineTablespace) {
  openWindow();
  select("OLD_DATA");
  dialogs_->buttons.push_back(QMessageBox::Yes);
  w_->BtnExcluirTableSpace->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(dialogs_->shown[0].text, "DROP TABLESPACE \n   OLD_DATA \nINCLUDING CONTENTS \n\n Confirm!");
  EXPECT_EQ(value(main_.get(), "select count(*) from dba_tablespaces where tablespace_name = 'OLD_DATA'"), "0");
  EXPECT_LT(rowWhere(w_->GridTableSpace, QStringLiteral("TABLESPACE_NAME"), QStringLiteral("OLD_DATA")), 0);
  EXPECT_EQ(w_->GridTableSpace->currentRow(), 0);
}

TEST_F(TableSpaceWindow, AddDatafileGrowsTheTablespace) {
  openWindow();
  select("TOOLS");
  const int before = w_->GridDataFile->model()->rowCount();
  // A refused size keeps the dialog open and runs nothing.
  withModal<TFrmDlgAddDataFile>([&] { w_->BtnAddDataFile->click(); }, [&](TFrmDlgAddDataFile* d) {
    EXPECT_EQ(d->windowTitle(), "Add Datafile");
    EXPECT_EQ(d->LblTableSpace->text(), "TOOLS");
    EXPECT_FALSE(d->EditIncremento->isEnabled());
    d->EditDataFile->setText("/u02/oradata/SIMDB/tools03.dbf");
    d->EditTamanho->setText("2.5");
    d->OKBtn->click();
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->shown[0].text, "Size MB must be a whole number, optionally followed by K or M.");
  });
  EXPECT_EQ(w_->GridDataFile->model()->rowCount(), before);

  withModal<TFrmDlgAddDataFile>([&] { w_->BtnAddDataFile->click(); }, [&](TFrmDlgAddDataFile* d) {
    d->CbAutoExtend->click();
    EXPECT_TRUE(d->EditIncremento->isEnabled());
    // A quote in the file name reaches the server as one quote of the name.
    d->EditDataFile->setText("/u02/oradata/SIMDB/tools'03.dbf");
    d->EditTamanho->setText("2");
    d->EditIncremento->setText("1");
    qmtest::saveShot(d, QStringLiteral("storage-add-datafile"));
    dialogs_->buttons.push_back(QMessageBox::Yes);
    d->OKBtn->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
  });
  ASSERT_EQ(dialogs_->shown.size(), 2u) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(dialogs_->shown[1].text,
            "ALTER TABLESPACE \n   TOOLS \nADD DATAFILE \n   '/u02/oradata/SIMDB/tools''03.dbf' \nSIZE \n   2M \n"
            "AUTOEXTEND ON NEXT 1M\n\n Confirm!");
  EXPECT_EQ(value(main_.get(), "select bytes || ' ' || autoextensible || ' ' || increment_by from dba_data_files "
                               "where file_name = '/u02/oradata/SIMDB/tools''03.dbf'"),
            "2097152 YES 128");
  EXPECT_EQ(w_->GridDataFile->model()->rowCount(), before + 1);
  EXPECT_GE(rowWhere(w_->GridDataFile, "FILE_NAME", "/u02/oradata/SIMDB/tools'03.dbf"), 0);

  // Answering No still closes the dialog, and nothing is added.
  withModal<TFrmDlgAddDataFile>([&] { w_->BtnAddDataFile->click(); }, [&](TFrmDlgAddDataFile* d) {
    d->EditDataFile->setText("/u02/oradata/SIMDB/tools04.dbf");
    d->EditTamanho->setText("1");
    dialogs_->buttons.push_back(QMessageBox::No);
    d->OKBtn->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
  });
  EXPECT_EQ(w_->GridDataFile->model()->rowCount(), before + 1);
  EXPECT_TRUE(frame_->DmMain()->QryExec->SQL().isEmpty());
}

TEST_F(TableSpaceWindow, CreateTablespaceStaysOpenForAnotherAndTheListFollowsOnClose) {
  openWindow();
  const QString keep = current();
  withModal<TFrmTablespaceAdd>([&] { w_->BtnCreate->click(); }, [&](TFrmTablespaceAdd* d) {
    EXPECT_EQ(d->windowTitle(), "Add Tablespace");
    EXPECT_EQ(d->MemoStorage->toPlainText().split('\n'), TFrmTablespaceAdd::DefaultStorage);
    EXPECT_FALSE(d->CbAuto->isChecked());
    EXPECT_FALSE(d->CbTemporary->isChecked());
    d->EdName->setText("APPDATA");
    d->EdFile->setText("/u02/oradata/SIMDB/appdata01.dbf");
    d->EdSizeFile->setText("2");
    d->CbAuto->setChecked(true);
    d->EdSizeIncrement->setText("1");
    d->CbTemporary->setChecked(true);
    qmtest::saveShot(d, QStringLiteral("storage-create-tablespace"));
    d->BtnCreate->click();
    EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(frame_->DmMain()->QryExec->SQL().join("\n"),
              " create tablespace \nAPPDATA\n datafile '/u02/oradata/SIMDB/appdata01.dbf'\n size 2M \n"
              " autoextend on next 1M\n" + TFrmTablespaceAdd::DefaultStorage.join("\n") + "\n\n temporary ");
    EXPECT_EQ(value(main_.get(), "select contents || ' ' || initial_extent || ' ' || min_extents || ' ' || "
                                 "max_extents || ' ' || pct_increase from dba_tablespaces where tablespace_name = 'APPDATA'"),
              "TEMPORARY 16384 2 121 50");
    // The same name again: the server's refusal, and the values stay for a correction.
    d->BtnCreate->click();
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-01543")) << dialogs_->shown[0].text.toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->EdName->text(), "APPDATA");
    // A size that is not a whole number is refused before the server sees it.
    d->EdName->setText("APPDATA2");
    d->EdSizeIncrement->setText("1,5");
    d->BtnCreate->click();
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[1].text, "Size Increment must be a whole number, optionally followed by K or M.");
    EXPECT_EQ(value(main_.get(), "select count(*) from dba_tablespaces where tablespace_name = 'APPDATA2'"), "0");
    d->BtnClose->click();
  });
  EXPECT_GE(rowWhere(w_->GridTableSpace, "TABLESPACE_NAME", "APPDATA"), 0);
  EXPECT_EQ(current(), keep);
  EXPECT_EQ(cell("APPDATA", "Size (Mb)"), "2");
}

TEST_F(TableSpaceWindow, PrintsTheListUnderItsTitle) {
  openWindow();
  w_->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles, QStringList({"TableSpaces"}));
}

TEST_F(PlainUserStorageTest, TablespacesWithoutTheDbaViewsShowTheServersMessage) {
  auto* w = open<TFrmTableSpace>(QStringLiteral("TFrmTableSpace"));
  ASSERT_TRUE(w);
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00942")) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(w->GridTableSpace->model()->rowCount(), 0);
  EXPECT_FALSE(w->BtnOnLine->isEnabled());
  EXPECT_FALSE(w->BtnOffLine->isEnabled());
  EXPECT_FALSE(w->BtnExcluirTableSpace->isEnabled());
}

TEST_F(PlainUserStorageTest, TheBlockMapWithoutTheDbaViewsShowsTheServersMessage) {
  auto* w = open<TFrmGridTs>(QStringLiteral("TFrmGridTs"));
  ASSERT_TRUE(w);
  w->CbTableSpace->setEditText("USERS");
  w->BtnUsedFree->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00942")) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(w->Map.cellCount(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is restored";
}

TEST_F(Oracle7StorageTest, SegmentRollbackAndSpaceWindowsOnAVersion7Server) {
  auto* seg = open<TFrmSegment>(QStringLiteral("TFrmSegment"));
  auto* rbs = open<TFrmRollBack>(QStringLiteral("TFrmRollBack"));
  auto* space = open<TFrmSpaceUsed>(QStringLiteral("TFrmSpaceUsed"));
  ASSERT_TRUE(seg && rbs && space);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_GE(rowWhere(seg->GridSegment, "SEGMENT_NAME", "LOG_85"), 0);
  EXPECT_EQ(QString::number(rbs->GridRollBack->model()->rowCount()),
            value(main_.get(), "select count(*) from dba_rollback_segs"));
  EXPECT_GT(rbs->GridContention->model()->rowCount(), 0);
  EXPECT_GE(rowWhere(space->GridSpaceUsed, "Owner", "SCOTT"), 0);
}

TEST_F(Oracle7StorageTest, DatafilesOfAVersion7ServerShowTheColumnsItHas) {
  auto* w = open<TFrmTableSpace>(QStringLiteral("TFrmTableSpace"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  const int row = rowWhere(w->GridTableSpace, "TABLESPACE_NAME", "USERS");
  ASSERT_GE(row, 0);
  w->GridTableSpace->selectRow(row);
  QStringList titles;
  for (int c = 0; c < w->GridDataFile->model()->columnCount(); ++c)
    titles << w->GridDataFile->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, QStringList({"FILE_NAME", "FILE_ID", "TABLESPACE_NAME", "BYTES", "BLOCKS", "STATUS"}));
  EXPECT_EQ(w->GridDataFile->model()->rowCount(), 2);
  EXPECT_EQ(w->GridTableSpace->cellText(row, "Percent Used"), "13.33 %");
}

}  // namespace
