// The hit/miss ratio window and the shared pool window: the ratios before and after work, the
// guarded divisors with zero counters, the view switching and its notes, the thresholds.
#include <QTextBrowser>
#include <QToolButton>

#include "MonitorFixture.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"
#include "monitor/UnitMissHit.h"
#include "monitor/UnitSharedPool.h"

namespace {

using Ratios = MonitorTest;

double cell(qm::DataGrid* grid, const char* column) {
  return grid->model()->index(0, grid->columnOf(QString::fromLatin1(column))).data(Qt::EditRole).toDouble();
}

QString cellText(qm::DataGrid* grid, const char* column) { return grid->cellText(0, QString::fromLatin1(column)); }

TEST_F(Ratios, EachButtonShowsItsRatioAndOnlyItsNote) {
  auto w = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"), QSize(1000, 620));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Hit & Miss Ratios"));
  EXPECT_EQ(w->CurrentView(), QString());
  EXPECT_EQ(w->GridRatio->model(), nullptr) << "empty until a button is pressed";
  for (QTextBrowser* n : {w->NoteBuffer, w->NoteLibrary, w->NoteDictionary}) EXPECT_FALSE(n->isVisible());

  w->BtnBuffer->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  EXPECT_EQ(w->CurrentView(), QStringLiteral("BUF"));
  ASSERT_EQ(w->GridRatio->model()->rowCount(), 1);
  const double cg = cell(w->GridRatio, "CONSISTENTS_GETS"), bg = cell(w->GridRatio, "DB_BLOCK_GETS"),
               pr = cell(w->GridRatio, "PHYSICAL_READS");
  ASSERT_GT(cg + bg, 0);
  EXPECT_NEAR(cell(w->GridRatio, "HIT_RATIO"), (cg + bg - pr) / (cg + bg) * 100, 0.005);
  EXPECT_TRUE(w->NoteBuffer->isVisible());
  EXPECT_TRUE(w->NoteBuffer->toPlainText().contains("BUFFER HIT RATIO NOTES:"));
  EXPECT_TRUE(w->NoteBuffer->toPlainText().contains("Hit Ratio should be > 85%, else increase DB_BLOCK_BUFFERS in init.ora "));
  EXPECT_TRUE(w->NoteBuffer->toHtml().contains("font-weight:700")) << "headings in bold";
  qmtest::saveShot(w.get(), QStringLiteral("monitor-hit-miss-buffer"));

  w->BtnLibrary->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  EXPECT_EQ(w->CurrentView(), QStringLiteral("LIB"));
  EXPECT_FALSE(w->NoteBuffer->isVisible());
  EXPECT_TRUE(w->NoteLibrary->isVisible());
  EXPECT_FALSE(w->QryBuffer->Active()) << "the previous view is closed";
  const double pins = cell(w->GridRatio, "EXECUTIONS"), hits = cell(w->GridRatio, "EXECUTION_HITS"),
               reloads = cell(w->GridRatio, "MISSES");
  EXPECT_NEAR(cell(w->GridRatio, "HIT_RATIO"), hits / pins * 100, 0.0005);
  EXPECT_NEAR(cell(w->GridRatio, "HIT_HATIO"), pins / (pins + reloads) * 100, 0.0005);
  EXPECT_TRUE(w->NoteLibrary->toPlainText().contains("Hit Ratio should be > 95%, else increase SHARED_POOL_SIZE in init.ora "));

  w->BtnDictionary->click();
  EXPECT_EQ(w->CurrentView(), QStringLiteral("DICT"));
  const double gets = cell(w->GridRatio, "GETS"), misses = cell(w->GridRatio, "MISSES");
  EXPECT_NEAR(cell(w->GridRatio, "HIT_RATIO"), (1 - misses / gets) * 100, 0.005);
  EXPECT_TRUE(w->NoteDictionary->toPlainText().contains("Hit Ratio should be > 90%, else increase SHARED_POOL_SIZE in init.ora "));

  // Buffer twice: one note visible, the figures read again.
  w->BtnBuffer->click();
  w->BtnBuffer->click();
  int visible = 0;
  for (QTextBrowser* n : {w->NoteBuffer, w->NoteLibrary, w->NoteDictionary}) visible += n->isVisible() ? 1 : 0;
  EXPECT_EQ(visible, 1);
  EXPECT_TRUE(w->NoteBuffer->isVisible());
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

TEST_F(Ratios, WorkRaisesTheCountersAndPressingAgainRereadsThem) {
  auto w = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"));
  ASSERT_TRUE(w);
  w->BtnBuffer->click();
  const double gets = cell(w->GridRatio, "CONSISTENTS_GETS") + cell(w->GridRatio, "DB_BLOCK_GETS");
  w->BtnLibrary->click();
  const double pins = cell(w->GridRatio, "EXECUTIONS");
  workload(25);
  w->BtnLibrary->click();
  EXPECT_GE(cell(w->GridRatio, "EXECUTIONS"), pins + 50) << "each statement run pins its cursor";
  w->BtnBuffer->click();
  EXPECT_GT(cell(w->GridRatio, "CONSISTENTS_GETS") + cell(w->GridRatio, "DB_BLOCK_GETS"), gets + 25);
  const double cg = cell(w->GridRatio, "CONSISTENTS_GETS"), bg = cell(w->GridRatio, "DB_BLOCK_GETS"),
               pr = cell(w->GridRatio, "PHYSICAL_READS");
  EXPECT_NEAR(cell(w->GridRatio, "HIT_RATIO"), (cg + bg - pr) / (cg + bg) * 100, 0.005);
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

// The window's statements over tables of the same shape holding chosen counters.
TEST_F(Ratios, RatiosOfKnownCountersAndEmptyRatiosOfZeroCounters) {
  run(main_.get(), "create table t_sysstat (name varchar2(64), value number)");
  run(main_.get(), "create table t_libcache (pins number, pinhits number, reloads number)");
  run(main_.get(), "create table t_rowcache (gets number, getmisses number)");
  auto over = [&](const QStringList& sql, const char* view, const char* table) {
    // Letter case kept: the statistic names are compared as written.
    return sql.join(' ').replace(QString::fromLatin1(view), QString::fromLatin1(table), Qt::CaseInsensitive);
  };
  TOracleDataSet ds;
  ds.setSession(main_.get());
  auto ratioRow = [&](const QString& sql) {
    ds.Close();
    ds.setSQL(sql);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
  };
  const QString buf = over(TFrmMissHit::SqlBuffer, "sys.v_$sysstat", "t_sysstat");
  const QString lib = over(TFrmMissHit::SqlLibrary, "sys.v_$librarycache", "t_libcache");
  const QString dict = over(TFrmMissHit::SqlDictionary, "sys.v_$rowcache", "t_rowcache");

  run(main_.get(), "insert into t_sysstat values ('consistent gets', 1000)");
  run(main_.get(), "insert into t_sysstat values ('db block gets', 200)");
  run(main_.get(), "insert into t_sysstat values ('physical reads', 60)");
  run(main_.get(), "insert into t_sysstat values ('user calls', 99999)");
  run(main_.get(), "insert into t_libcache values (1000, 990, 10)");
  run(main_.get(), "insert into t_rowcache values (500, 25)");
  ratioRow(buf);
  EXPECT_EQ(ds.FieldByName("HIT_RATIO").AsString(), "95");
  ratioRow(lib);
  EXPECT_EQ(ds.FieldByName("HIT_RATIO").AsString(), "99");
  EXPECT_EQ(ds.FieldByName("HIT_HATIO").AsString(), "99.01");
  ratioRow(dict);
  EXPECT_EQ(ds.FieldByName("HIT_RATIO").AsString(), "95");

  // Zero counters: an empty ratio, no error.
  run(main_.get(), "update t_sysstat set value = 0");
  run(main_.get(), "update t_libcache set pins = 0, pinhits = 0, reloads = 0");
  run(main_.get(), "update t_rowcache set gets = 0, getmisses = 0");
  ratioRow(buf);
  EXPECT_EQ(ds.FieldByName("CONSISTENTS_GETS").AsString(), "0");
  EXPECT_TRUE(ds.FieldByName("HIT_RATIO").IsNull());
  ratioRow(lib);
  EXPECT_TRUE(ds.FieldByName("HIT_RATIO").IsNull());
  EXPECT_TRUE(ds.FieldByName("HIT_HATIO").IsNull());
  ratioRow(dict);
  EXPECT_TRUE(ds.FieldByName("HIT_RATIO").IsNull());
  // Pins without reloads still give the reload ratio; reloads alone give it too.
  run(main_.get(), "update t_libcache set reloads = 5");
  ratioRow(lib);
  EXPECT_TRUE(ds.FieldByName("HIT_RATIO").IsNull());
  EXPECT_EQ(ds.FieldByName("HIT_HATIO").AsString(), "0");
  ds.Close();
}

TEST_F(Ratios, AFailedSwitchLeavesThePreviousViewAsItWas) {
  auto w = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"));
  ASSERT_TRUE(w);
  w->BtnBuffer->click();
  ASSERT_EQ(w->CurrentView(), QStringLiteral("BUF"));
  const QString ratio = cellText(w->GridRatio, "HIT_RATIO");
  // The library view's statement fails as it would without a right on its view.
  w->QryLibrary->setSQL(QStringLiteral("select sum(pins) from sys.v_$no_such_view"));
  w->BtnLibrary->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00942")) << shownText();
  EXPECT_EQ(w->CurrentView(), QStringLiteral("BUF"));
  EXPECT_TRUE(w->NoteBuffer->isVisible());
  EXPECT_FALSE(w->NoteLibrary->isVisible());
  EXPECT_TRUE(w->QryBuffer->Active());
  EXPECT_EQ(cellText(w->GridRatio, "HIT_RATIO"), ratio);
}

using ClerkRatios = ClerkMonitorTest;

TEST_F(ClerkRatios, APlainUserGetsTheServersMessageAndTheWindowStays) {
  auto w = open<TFrmMissHit>(QStringLiteral("TFrmMissHit"));
  ASSERT_TRUE(w);
  w->BtnBuffer->click();
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].text, QStringLiteral("ORA-00942: table or view does not exist."));
  EXPECT_EQ(w->CurrentView(), QString());
  EXPECT_FALSE(w->NoteBuffer->isVisible());
  EXPECT_TRUE(w->isVisible());
  auto p = open<TFrmSharedPool>(QStringLiteral("TFrmSharedPool"));
  ASSERT_TRUE(p);
  p->BtnLoads->click();
  EXPECT_EQ(dialogs_->shown.size(), 2u);
  EXPECT_EQ(p->CurrentView(), QString());
}

using SharedPool = MonitorTest;

TEST_F(SharedPool, ThresholdsCaptionsAndNotes) {
  auto w = open<TFrmSharedPool>(QStringLiteral("TFrmSharedPool"), QSize(1100, 640));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Shared Pool Information"));
  auto headers = [&] {
    QStringList h;
    for (int c = 0; c < w->GridPool->model()->columnCount(); ++c)
      h << w->GridPool->model()->headerData(c, Qt::Horizontal).toString();
    return h;
  };
  auto rows = [&] { return w->GridPool->model()->rowCount(); };
  auto has = [&](const char* name, const char* type) {
    for (int r = 0; r < rows(); ++r)
      if (w->GridPool->cellText(r, "NAME") == name && w->GridPool->cellText(r, "TYPE") == type) return true;
    return false;
  };

  w->BtnLibraryStats->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  EXPECT_EQ(w->CurrentView(), QStringLiteral("LBS"));
  EXPECT_EQ(headers(), QStringList({"Name Space", "Gets", "Get Hits", "Get Hit Ratio", "Pins", "Pin Hits",
                                    "Pin Hit Ratio", "Reloads", "Invalidations"}));
  const int sqlArea = rowWhere(w->GridPool, "NAMESPACE", "SQL AREA");
  ASSERT_GE(sqlArea, 0);
  const double gets = w->QryLibraryStats->RowValue(sqlArea, 1).toDouble();
  const double gethits = w->QryLibraryStats->RowValue(sqlArea, 2).toDouble();
  EXPECT_NEAR(w->QryLibraryStats->RowValue(sqlArea, 3).toDouble(), gethits / gets * 100, 0.01);
  EXPECT_TRUE(w->NoteLibraryStats->isVisible());
  EXPECT_TRUE(w->NoteLibraryStats->toPlainText().contains("GetHit Ratio and PinHit Ratio should be > 70 "));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-shared-pool-library"));

  w->BtnExecution->click();
  EXPECT_FALSE(w->NoteLibraryStats->isVisible());
  EXPECT_TRUE(w->NoteExecution->isVisible());
  ASSERT_GT(rows(), 0);
  for (int r = 0; r < rows(); ++r) {
    EXPECT_GT(w->GridPool->cellText(r, "EXECUTIONS").toInt(), 30);
    EXPECT_TRUE(QStringList({"PACKAGE", "PACKAGE BODY", "FUNCTION", "PROCEDURE"}).contains(w->GridPool->cellText(r, "TYPE")));
    if (r > 0) {
      EXPECT_GE(w->GridPool->cellText(r - 1, "EXECUTIONS").toInt(), w->GridPool->cellText(r, "EXECUTIONS").toInt());
    }
  }
  EXPECT_TRUE(has("STANDARD", "PACKAGE")) << "31 executions";
  EXPECT_FALSE(has("DBMS_OUTPUT", "PACKAGE")) << "exactly 30 executions";

  w->BtnLoads->click();
  for (int r = 0; r < rows(); ++r) EXPECT_GT(w->GridPool->cellText(r, "LOADS").toInt(), 3);
  EXPECT_TRUE(has("DBMS_OUTPUT", "PACKAGE BODY")) << "4 loads";
  EXPECT_FALSE(has("DBMS_OUTPUT", "PACKAGE")) << "exactly 3 loads";

  w->BtnMemoryUsage->click();
  EXPECT_EQ(headers(), QStringList({"Owner", "Object Name", "Object Type", "Shared Memory"}));
  ASSERT_GT(rows(), 1);
  EXPECT_EQ(w->GridPool->cellText(0, "NAME"), QStringLiteral("STANDARD")) << "the largest first";
  for (int r = 0; r < rows(); ++r)
    EXPECT_FALSE(QStringList({"CURSOR", "SEQUENCE", "TRIGGER", "NON-EXISTENT"}).contains(w->GridPool->cellText(r, "TYPE")));

  w->BtnDetail->click();
  EXPECT_GE(rowWhere(w->GridPool, "DB_LINK", "REMOTE.WORLD"), 0);
  w->BtnMemoryByType->click();
  EXPECT_EQ(headers(), QStringList({"TYPE", "SHARABLE MEMORY"}));
  EXPECT_TRUE(w->NoteMemoryByType->isVisible());
  int visible = 0;
  for (QTextBrowser* n : {w->NoteLibraryStats, w->NoteMemoryUsage, w->NoteExecution, w->NoteLoads, w->NoteDetail,
                          w->NoteMemoryByType})
    visible += n->isVisible() ? 1 : 0;
  EXPECT_EQ(visible, 1);
  qmtest::saveShot(w.get(), QStringLiteral("monitor-shared-pool-by-type"));
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

}  // namespace
