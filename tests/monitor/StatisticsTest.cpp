// The session and system statistics windows and the SGA window, on a fresh simulated database
// with work done by the test.
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QStackedBarSeries>
#include <QToolButton>

#include "MonitorFixture.h"
#include "Shots.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleSession.h"
#include "monitor/UnitSgaStat.h"
#include "monitor/UnitStat.h"
#include "monitor/UnitSysStat.h"

namespace {

QStringList names(qm::DataGrid* grid) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->cellText(r, QStringLiteral("NAME"));
  return out;
}

using Statistics = MonitorTest;

TEST_F(Statistics, SystemStatisticsFilterByWordAnywhereCaseSensitively) {
  auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("System Statistics"));
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  const QStringList all = names(w->GridSysStat);
  ASSERT_GT(all.size(), 20);
  // Every counter shown is above zero, in the order of its upper-cased name.
  for (int r = 0; r < all.size(); ++r) {
    EXPECT_GT(w->QrySysStat->RowValue(r, 1).toDouble(), 0) << all[r].toStdString();
    if (r > 0) {
      EXPECT_LE(all[r - 1].toUpper(), all[r].toUpper());
    }
  }

  QStringList items;
  for (int i = 0; i < w->CbFilter->count(); ++i) items << w->CbFilter->itemText(i);
  EXPECT_EQ(items, QStringList({"buffer", "cursors", "lock", "parse", "redo", "rollback", "shared", "sort",
                                "table", "transaction"}));

  // Picked from the list: "lock" anywhere in the name, "db block gets" among them.
  w->CbFilter->setCurrentIndex(w->CbFilter->findText(QStringLiteral("lock")));
  QStringList expected;
  for (const QString& n : all)
    if (n.contains(QStringLiteral("lock"))) expected << n;
  EXPECT_EQ(names(w->GridSysStat), expected);
  EXPECT_TRUE(expected.contains(QStringLiteral("db block gets")));

  struct Case {
    const char* typed;
    const char* word;  // null: no row
  } cases[] = {{"  redo  ", "redo"}, {"redo", "redo"}, {"Redo", nullptr}, {"r?do", "redo"}, {"xyzzy", nullptr}};
  for (const Case& c : cases) {
    w->CbFilter->setEditText(QString::fromLatin1(c.typed));
    QStringList want;
    if (c.word)
      for (const QString& n : all)
        if (n.contains(QString::fromLatin1(c.word))) want << n;
    EXPECT_EQ(names(w->GridSysStat), want) << c.typed;
  }
  w->CbFilter->setEditText(QStringLiteral("   "));
  EXPECT_EQ(names(w->GridSysStat), all);
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();

  // The values read with thousands separated, no decimals.
  for (int r = 0; r < all.size(); ++r) {
    const double v = w->QrySysStat->RowValue(r, 1).toDouble();
    EXPECT_EQ(w->GridSysStat->cellText(r, QStringLiteral("VALUE")), QLocale(QLocale::English).toString(qlonglong(v)));
  }
  w->CbFilter->setEditText(QStringLiteral("lock"));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-system-statistics"));
  w->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles, QStringList({"Database Statistics"}));
}

TEST_F(Statistics, SystemCountersMoveWithWorkAndTheNavigatorRereads) {
  auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
  ASSERT_TRUE(w);
  auto counter = [&](const char* name) {
    const int r = rowWhere(w->GridSysStat, QStringLiteral("NAME"), QString::fromLatin1(name));
    return r < 0 ? 0.0 : w->QrySysStat->RowValue(r, 1).toDouble();
  };
  const double calls = counter("user calls"), commits = counter("user commits");
  ASSERT_GT(calls, 0);
  workload(15);
  EXPECT_EQ(counter("user calls"), calls) << "nothing refreshes by itself";
  w->CbFilter->setEditText(QStringLiteral("user"));
  w->NavSysStat->button(nbRefresh)->click();
  EXPECT_GE(counter("user commits"), commits + 15);
  EXPECT_GT(counter("user calls"), calls + 30);
  for (const QString& n : names(w->GridSysStat)) EXPECT_TRUE(n.contains("user")) << "the filter holds after a refresh";
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

TEST_F(Statistics, SessionStatisticsAreTheProgramsOwnSession) {
  auto w = open<TFrmStat>(QStringLiteral("TFrmStat"), QSize(560, 520));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Session Statistics"));
  EXPECT_TRUE(w->isModal());
  EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  const int r = rowWhere(w->GridStat, QStringLiteral("NAME"), QStringLiteral("execute count"));
  ASSERT_GE(r, 0);
  const double before = w->QryStat->RowValue(r, 1).toDouble();
  // Another session's work does not count here; the main session's own does.
  workload(5);
  for (int i = 0; i < 12; ++i) run(main_.get(), QStringLiteral("select count(*) from dual"));
  w->NavStat->button(nbRefresh)->click();
  const int r2 = rowWhere(w->GridStat, QStringLiteral("NAME"), QStringLiteral("execute count"));
  const double after = w->QryStat->RowValue(r2, 1).toDouble();
  EXPECT_GE(after, before + 12);
  EXPECT_LT(after, before + 30);

  QStringList items;
  for (int i = 0; i < w->CbFilter->count(); ++i) items << w->CbFilter->itemText(i);
  EXPECT_EQ(items.size(), 18);
  EXPECT_EQ(items.front(), QStringLiteral("archive"));
  EXPECT_EQ(items.back(), QStringLiteral("transaction"));
  w->CbFilter->setEditText(QStringLiteral("count"));
  ASSERT_GT(w->GridStat->model()->rowCount(), 0);
  for (const QString& n : names(w->GridStat)) EXPECT_TRUE(n.contains("count"));
  qmtest::saveShot(w.get(), QStringLiteral("monitor-session-statistics-own"));
  w->BtnPrint->click();
  EXPECT_EQ(frame_->printedTitles, QStringList({"Session Statistics"}));
  EXPECT_TRUE(dialogs_->shown.empty()) << shownText();
}

TEST_F(Statistics, SgaSharesAddUpAndTheBarsAreTheRows) {
  auto w = open<TFrmSgaStat>(QStringLiteral("TFrmSgaStat"), QSize(1000, 640));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SGA Status"));
  ASSERT_TRUE(dialogs_->shown.empty()) << shownText();
  TOracleDataSet* ds = w->QrySgaStat;
  ASSERT_GT(ds->RecordCount(), 5);
  const int id = ds->FieldByName("ID").Index(), mb = ds->FieldByName("MBYTES").Index(),
            pct = ds->FieldByName("PERCENT").Index(), total = ds->FieldByName("Total SGA").Index(),
            bytes = ds->FieldByName("BYTES").Index();
  double sum = 0, bytesSum = 0;
  for (int r = 0; r < ds->RecordCount(); ++r) {
    sum += ds->RowValue(r, pct).toDouble();
    bytesSum += ds->RowValue(r, bytes).toDouble();
    EXPECT_EQ(ds->RowValue(r, total), ds->RowValue(0, total)) << "Total SGA differs in row " << r;
    EXPECT_EQ(ds->RowValue(r, id).toInt(), r + 1);
  }
  EXPECT_NEAR(sum, 100, 0.005 * ds->RecordCount());
  EXPECT_EQ(bytesSum, ds->RowValue(0, total).toDouble());
  EXPECT_EQ(value(main_.get(), "select sum(value) from v$sga"), ds->RowText(0, total));

  // One bar per row, at its ID, as high as its MBYTES.
  auto series = w->ChartSga->chart()->series();
  ASSERT_EQ(series.size(), 1);
  auto* bars = qobject_cast<QStackedBarSeries*>(series[0]);
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->count(), ds->RecordCount());
  auto* axis = qobject_cast<QBarCategoryAxis*>(w->ChartSga->chart()->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(axis);
  for (int r = 0; r < ds->RecordCount(); ++r) {
    EXPECT_EQ(axis->at(r), ds->RowText(r, id));
    EXPECT_DOUBLE_EQ(bars->barSets()[r]->at(r), ds->RowValue(r, mb).toDouble());
    EXPECT_NE(bars->barSets()[r]->brush().gradient(), nullptr);
  }
  EXPECT_NE(bars->barSets()[0]->brush().gradient()->stops().value(1).second,
            bars->barSets()[1]->brush().gradient()->stops().value(1).second) << "every bar a colour of its own";
  // Display: numbers "#,##0.###".
  const int rBuffers = rowWhere(w->GridSgaStat, QStringLiteral("NAME"), QStringLiteral("db_block_buffers"));
  ASSERT_GE(rBuffers, 0);
  EXPECT_EQ(w->GridSgaStat->cellText(rBuffers, QStringLiteral("BYTES")),
            QLocale(QLocale::English).toString(qlonglong(ds->RowValue(rBuffers, bytes).toDouble())));

  // A redraw reads the rows again, not the server.
  const SessionId me = idOf(main_.get());
  const qint64 calls = sessionStat(me.sid, QStringLiteral("execute count"));
  w->RedrawChart();
  EXPECT_EQ(sessionStat(me.sid, QStringLiteral("execute count")), calls);
  EXPECT_EQ(qobject_cast<QStackedBarSeries*>(w->ChartSga->chart()->series().value(0))->count(), ds->RecordCount());
  qmtest::saveShot(w.get(), QStringLiteral("monitor-sga-status"));
}

using ClerkStatistics = ClerkMonitorTest;

TEST_F(ClerkStatistics, WithoutRightsTheServersMessageOrTheSgaOneAndTheWindowsStay) {
  {
    auto w = open<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
    ASSERT_TRUE(w);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_TRUE(dialogs_->shown[0].text.startsWith("ORA-00942")) << shownText();
    EXPECT_EQ(dialogs_->shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->GridSysStat->model()->rowCount(), 0);
    w->CbFilter->setEditText(QStringLiteral("lock"));  // no rows to filter: nothing breaks
    EXPECT_EQ(dialogs_->shown.size(), 1u) << shownText();
  }
  {
    auto w = open<TFrmSgaStat>(QStringLiteral("TFrmSgaStat"));
    ASSERT_TRUE(w);
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[1].text, QStringLiteral("You must be a DBA for view this scree"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ChartSga->chart()->series().isEmpty());
    qmtest::saveShot(w.get(), QStringLiteral("monitor-sga-status-clerk"));
  }
}

}  // namespace
