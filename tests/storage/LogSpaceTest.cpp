// The redo log window (with switch history rows of set dates written for the test) and the
// space-per-user window on a fresh simulated database.
#include <sqlite3.h>

#include <QComboBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include "Shots.h"
#include "StorageFixture.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/SettingsStore.h"
#include "shell/AutoRefresh.h"
#include "storage/UnitLog.h"
#include "storage/UnitSpaceUSed.h"

namespace {

// Replaces the seeded switch history with switches at these local times.
void writeHistory(const std::string& dbPath, const std::vector<const char*>& times) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  std::string sql = "BEGIN; DELETE FROM OSIM_LOGHIST;";
  int seq = 1;
  for (const char* t : times) {
    sql += "INSERT INTO OSIM_LOGHIST(RECID, SEQ, FIRST_CHANGE, FIRST_TIME, NEXT_CHANGE) VALUES(" + std::to_string(seq) +
           ", " + std::to_string(seq) + ", " + std::to_string(seq * 1000) + ", julianday('" + t + "'), " +
           std::to_string(seq * 1000 + 999) + ");";
    ++seq;
  }
  sql += "COMMIT;";
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

const std::vector<const char*> kSwitches = {
    "2026-03-14 09:05:00", "2026-03-14 09:30:10", "2026-03-14 09:59:59", "2026-03-14 23:30:00",
    "2026-03-15 00:10:00", "2026-03-16 12:00:00", "2026-03-16 12:40:00",
    // The same day of two years falls into one row: the year is not shown.
    "2024-12-31 10:15:00", "2025-12-31 10:45:00"};

QString hours(qm::DataGrid* grid, int row) {
  QStringList out;
  for (int h = 0; h < 24; ++h) {
    const QString t = grid->cellText(row, QStringLiteral("H%1").arg(h, 2, 10, QLatin1Char('0')));
    if (!t.isEmpty()) out << QStringLiteral("H%1=%2").arg(h, 2, 10, QLatin1Char('0')).arg(t);
  }
  return out.join(' ');
}

template <class Fixture>
void checkHistory(Fixture& t, TFrmLog* w) {
  qm::DataGrid* sw = w->GridSw;
  ASSERT_EQ(sw->model()->columnCount(), 25);
  EXPECT_EQ(sw->model()->headerData(0, Qt::Horizontal).toString(), "MM/DD");
  EXPECT_EQ(sw->model()->headerData(24, Qt::Horizontal).toString(), "H23");
  ASSERT_EQ(sw->model()->rowCount(), 4);
  const int r = t.rowWhere(sw, "MM/DD", "03/14");
  ASSERT_GE(r, 0);
  EXPECT_EQ(hours(sw, r), "H09=3 H23=1");
  // Shown empty, still the number 0.
  EXPECT_EQ(sw->cellText(r, "H00"), "");
  EXPECT_EQ(sw->model()->index(r, sw->columnOf("H00")).data(Qt::UserRole).toDouble(), 0.0);
  EXPECT_EQ(hours(sw, t.rowWhere(sw, "MM/DD", "03/15")), "H00=1");
  EXPECT_EQ(hours(sw, t.rowWhere(sw, "MM/DD", "03/16")), "H12=2");
  EXPECT_EQ(hours(sw, t.rowWhere(sw, "MM/DD", "12/31")), "H10=2");
}

class LogWindow : public StorageTest {
public:
  using StorageTest::rowWhere;
};

TEST_F(LogWindow, SwitchesPerDayAndHourOnlineMembersAndRedoLatches) {
  writeHistory(db_->path(), kSwitches);
  auto* w = open<TFrmLog>(QStringLiteral("TFrmLog"), QSize(1200, 680));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(w->QryHistory->GetVariable("FIRST_TIME").toString(), "first_time");
  checkHistory(*this, w);

  // Two members per group: each group twice, with one sequence.
  qm::DataGrid* log = w->GridLog;
  ASSERT_EQ(log->model()->rowCount(), 6);
  for (int r = 0; r < 6; ++r) {
    int same = 0;
    for (int k = 0; k < 6; ++k)
      if (log->cellText(k, "GROUP#") == log->cellText(r, "GROUP#")) {
        ++same;
        EXPECT_EQ(log->cellText(k, "SEQUENCE#"), log->cellText(r, "SEQUENCE#"));
      }
    EXPECT_EQ(same, 2);
  }
  QStringList latches;
  for (int r = 0; r < w->GridHits->model()->rowCount(); ++r) latches << w->GridHits->cellText(r, "NAME");
  latches.sort();
  EXPECT_EQ(latches, QStringList({"redo allocation", "redo copy", "redo writing"}));
  qmtest::saveShot(w, QStringLiteral("storage-redo-logs"));

  // Refresh reads all three again: a switch moves the current group on and adds to the history.
  const int current = rowWhere(log, "STATUS", "CURRENT");
  const qint64 seq = log->cellText(current, "SEQUENCE#").toLongLong();
  run(main_.get(), "alter system switch logfile");
  w->BtnRefresh->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(log->cellText(rowWhere(log, "STATUS", "CURRENT"), "SEQUENCE#").toLongLong(), seq + 1);
  int switches = 0;
  for (int r = 0; r < w->GridSw->model()->rowCount(); ++r)
    for (int h = 0; h < 24; ++h) switches += w->GridSw->cellText(r, QStringLiteral("H%1").arg(h, 2, 10, QLatin1Char('0'))).toInt();
  EXPECT_EQ(switches, int(kSwitches.size()) + 1);
}

TEST_F(LogWindow, TheDemoHistoryShowsWeeksOfSwitches) {
  auto* w = open<TFrmLog>(QStringLiteral("TFrmLog"), QSize(1200, 680));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  qm::DataGrid* sw = w->GridSw;
  // The grid holds the first 25 days until it is scrolled; the test reads them all.
  w->QryHistory->FetchAll();
  QApplication::processEvents();
  EXPECT_GE(sw->model()->rowCount(), 28);
  int switches = 0;
  for (int r = 0; r < sw->model()->rowCount(); ++r) {
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d$").match(sw->cellText(r, "MM/DD")).hasMatch());
    for (int h = 0; h < 24; ++h) switches += sw->cellText(r, QStringLiteral("H%1").arg(h, 2, 10, QLatin1Char('0'))).toInt();
  }
  EXPECT_EQ(QString::number(switches), value(main_.get(), "select count(*) from v$log_history"));
  qmtest::saveShot(w, QStringLiteral("storage-redo-history-demo"));
}

TEST_F(LogWindow, AServerOfNoKnownVersionReadsTheTimeColumnAndFails) {
  writeHistory(db_->path(), kSwitches);
  frame_->serverVersion.clear();
  auto* w = open<TFrmLog>(QStringLiteral("TFrmLog"));
  ASSERT_TRUE(w);
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00904")) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(w->QryHistory->GetVariable("FIRST_TIME").toString(), "time");
  EXPECT_EQ(w->GridSw->model()->rowCount(), 0);
  EXPECT_EQ(w->GridLog->model()->rowCount(), 6) << "the grids opened before the failure stay filled";
  EXPECT_GT(w->GridHits->model()->rowCount(), 0);
}

namespace {
class TestClock : public qm::kit::RefreshClock {
public:
  void start(int) override {}
  void fire() { emit tick(); }
};

// The group whose STATUS reads CURRENT.
QString currentGroup(qm::DataGrid* grid) {
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (grid->cellText(r, QStringLiteral("STATUS")) == QLatin1String("CURRENT")) return grid->cellText(r, QStringLiteral("GROUP#"));
  return QString();
}
}  // namespace

TEST_F(LogWindow, AutoRefreshShowsALogSwitch) {
  // The chosen interval is saved: into a folder of the test's own.
  QTemporaryDir settings;
  ASSERT_TRUE(settings.isValid());
  SettingsStore::setFolder(settings.path());
  struct Restore {
    ~Restore() { SettingsStore::setFolder(QString()); }
  } restore;
  auto* w = open<TFrmLog>(QStringLiteral("TFrmLog"), QSize(1200, 680));
  ASSERT_TRUE(w);
  ASSERT_NE(w->Refresher, nullptr);
  EXPECT_EQ(w->Refresher->choice()->currentText(), QStringLiteral("Off"));
  auto* clock = new TestClock;
  w->Refresher->setClock(clock);
  w->Refresher->setInterval(60);
  const QString before = currentGroup(w->GridLog);
  ASSERT_FALSE(before.isEmpty());

  // A switch makes the next group the current one.
  run(main_.get(), "alter system switch logfile");
  const QString after = value(main_.get(), "select group# from v$log where status = 'CURRENT'");
  ASSERT_NE(after, before);
  QSignalSpy done(w->Refresher, &qm::kit::AutoRefresh::refreshed);
  clock->fire();
  EXPECT_EQ(currentGroup(w->GridLog), before);  // read on a worker: not yet
  ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
  EXPECT_EQ(currentGroup(w->GridLog), after);
  EXPECT_TRUE(w->Refresher->lastError().isEmpty()) << w->Refresher->lastError().toStdString();
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  w->Refresher->setInterval(0);
}

class Oracle7LogWindow : public Oracle7StorageTest {
public:
  using Oracle7StorageTest::rowWhere;
};

TEST_F(Oracle7LogWindow, TheHistoryIsReadFromTheCharacterColumnTime) {
  writeHistory(db_->path(), kSwitches);
  ASSERT_EQ(value(main_.get(), "select time from v$log_history where sequence# = 8"), "12/31/24 10:15:00");
  auto* w = open<TFrmLog>(QStringLiteral("TFrmLog"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(w->QryHistory->GetVariable("FIRST_TIME").toString(), "to_date(time,'MM/DD/YY HH24:MI:SS')   ");
  checkHistory(*this, w);
}

class SpaceUsedWindow : public StorageTest {};

TEST_F(SpaceUsedWindow, SumsEachSchemasSegmentsPerTypeWithoutTheSystemSchemas) {
  run(main_.get(), "create user qmspace identified by qmspace default tablespace users quota unlimited on users");
  run(main_.get(), "create table qmspace.t64 (n number) storage (initial 64K minextents 1 pctincrease 0)");
  run(main_.get(), "create table qmspace.t128 (n number) storage (initial 128K minextents 1 pctincrease 0)");
  run(main_.get(), "create index qmspace.t64_ix on qmspace.t64 (n) storage (initial 32K minextents 1 pctincrease 0)");
  auto* w = open<TFrmSpaceUsed>(QStringLiteral("TFrmSpaceUsed"), QSize(600, 500));
  ASSERT_TRUE(w);
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  qm::DataGrid* grid = w->GridSpaceUsed;
  QStringList titles;
  for (int c = 0; c < grid->model()->columnCount(); ++c) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, QStringList({"Owner", "Type", "Space Used KB"}));
  QStringList mine;
  for (int r = 0; r < grid->model()->rowCount(); ++r) {
    const QString owner = grid->cellText(r, "Owner");
    EXPECT_NE(owner, "SYS");
    EXPECT_NE(owner, "SYSTEM");
    if (owner == "QMSPACE") mine << grid->cellText(r, "Type") + " " + grid->cellText(r, "Space Used KB");
  }
  mine.sort();
  EXPECT_EQ(mine, QStringList({"INDEX 32", "TABLE 192"}));
  qmtest::saveShot(w, QStringLiteral("storage-space-used"));
  w->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles, QStringList({"Space Used By User"}));
}

TEST_F(PlainUserStorageTest, SpaceUsedWithoutTheRightOpensEmpty) {
  auto* w = open<TFrmSpaceUsed>(QStringLiteral("TFrmSpaceUsed"));
  ASSERT_TRUE(w);
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00942")) << dialogs_->shown[0].text.toStdString();
  EXPECT_EQ(w->GridSpaceUsed->model()->rowCount(), 0);
}

}  // namespace
