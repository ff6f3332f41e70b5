// The user manager with 2 000 users, 500 roles and 20 000 grants: opening the window, and
// switching the selected user until its grants are shown, each against the same statements run
// through TOracleQuery alone, measured alternately in one process. BM_SwitchUser/0 clicks rows
// in sight; /1 jumps 397 rows each time, so the grid also scrolls and paints a new page.
//
//   QT_QPA_PLATFORM=offscreen bench_admin_users
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <chrono>
#include <memory>

#include "FakeFrame.h"
#include "controls/DataGrid.h"
#include "admin/UnitUser.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUsers = 2000, kRoles = 500, kGrantsPerUser = 10;
const char* const kPrivileges[] = {"CREATE SESSION", "CREATE TABLE", "CREATE VIEW", "ALTER SESSION"};

qmtest::FakeFrame& frame() {
  static std::unique_ptr<qmtest::FakeFrame> f =
      std::make_unique<qmtest::FakeFrame>("SYSTEM", "MANAGER", "1", false);
  return *f;
}

QString userName(int i) { return QStringLiteral("BU%1").arg(i, 4, 10, QLatin1Char('0')); }

void populate() {
  TOracleSession& s = frame().session;
  for (int r = 0; r < kRoles; ++r)
    qmtest::FakeFrame::exec(s, QStringLiteral("create role BR%1").arg(r, 3, 10, QLatin1Char('0')));
  for (int u = 0; u < kUsers; ++u) {
    const QString user = userName(u);
    qmtest::FakeFrame::exec(s, "create user " + user + " identified by x default tablespace USERS");
    // Eight roles and two system privileges each: 20 000 grants in all.
    for (int g = 0; g < kGrantsPerUser - 2; ++g)
      qmtest::FakeFrame::exec(s, QStringLiteral("grant BR%1 to ").arg((u * 7 + g * 61) % kRoles, 3, 10, QLatin1Char('0')) + user);
    for (int g = 0; g < 2; ++g)
      qmtest::FakeFrame::exec(s, QStringLiteral("grant ") + kPrivileges[(u + g) % 4] + " to " + user);
  }
}

// Runs LINES (binding :GRANTEE when given) and reads every row, as the window's pickers do.
void readAll(TOracleSession& s, const QStringList& lines, const QString& grantee = QString()) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(lines);
  if (!grantee.isNull()) {
    q.DeclareVariable("GRANTEE", otString);
    q.SetVariable("GRANTEE", grantee);
  }
  q.Execute();
  for (; !q.Eof(); q.Next())
    for (int c = 0; c < q.FieldCount(); ++c) benchmark::DoNotOptimize(q.FieldAsString(c));
  q.Close();
}

// What opening the window reads: every user, tablespaces, profiles, the first user's grants, roles.
double statementsOfOpen(TOracleSession& s) {
  const auto t0 = Clock::now();
  readAll(s, TFrmUser::SqlUser);
  readAll(s, {"SELECT TABLESPACE_NAME FROM DBA_TABLESPACES"});
  readAll(s, {"SELECT DISTINCT(PROFILE) PROFILE FROM DBA_PROFILES"});
  readAll(s, TFrmUser::SqlDireitoUser, "ACCOUNTS_RECEIVABLE_APP");
  readAll(s, TFrmUser::SqlRole);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_OpenUserManager(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  double alone = 0, window = 0, construct = 0;
  int users = 0;
  for (auto _ : state) {
    alone += statementsOfOpen(frame().session);
    const auto t0 = Clock::now();
    {
      TFrmUser w;
      construct += std::chrono::duration<double>(Clock::now() - t0).count();
      w.resize(1200, 700);
      w.show();
      QApplication::processEvents();
      users = w.QryUser->RecordCount();
      const double t = std::chrono::duration<double>(Clock::now() - t0).count();
      window += t;
      state.SetIterationTime(t);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["statements_ms"] = 1000 * alone / n;
  state.counters["window_ms"] = 1000 * window / n;
  state.counters["window_vs_statements"] = window / alone;
  state.counters["users"] = users;
  state.counters["construct_ms"] = 1000 * construct / n;
}
BENCHMARK(BM_OpenUserManager)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SwitchUser(benchmark::State& state) {
  if (!qmtest::SimDb::available()) {
    state.SkipWithError("simulator not built");
    return;
  }
  TFrmUser w;
  w.resize(1200, 700);
  w.show();
  QApplication::processEvents();
  double alone = 0, window = 0, select = 0;
  int step = 0, shown = 0;
  for (auto _ : state) {
    int row;
    if (state.range(0) == 0) {
      // A click on a row in sight.
      const int top = w.DBGridUser->rowAt(0);
      const int bottom = w.DBGridUser->rowAt(w.DBGridUser->viewport()->height() - 1);
      const int shownRows = bottom >= top && top >= 0 ? bottom - top + 1 : 1;
      row = top + (step++ * 7) % shownRows;
      if (row == w.QryUser->RecNo()) row = top + (row - top + 1) % shownRows;
    } else {
      // A jump far down the list: the grid scrolls and paints a whole page of users each time.
      row = 1 + (step++ * 397) % (w.QryUser->RecordCount() - 1);
    }
    const QString user = w.QryUser->RowText(row, 0);
    const auto a0 = Clock::now();
    readAll(frame().session, TFrmUser::SqlDireitoUser, user);
    alone += std::chrono::duration<double>(Clock::now() - a0).count();
    const auto t0 = Clock::now();
    w.QryUser->setRecNo(row);  // as a click on the grid's row does
    select += std::chrono::duration<double>(Clock::now() - t0).count();
    QApplication::processEvents();
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    window += t;
    shown = w.LbDireito->count();
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["statement_ms"] = 1000 * alone / n;
  state.counters["window_ms"] = 1000 * window / n;
  state.counters["window_vs_statement"] = window / alone;
  state.counters["grants_shown"] = shown;
  state.counters["select_ms"] = 1000 * select / n;
}
BENCHMARK(BM_SwitchUser)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillmark");
  benchmark::Initialize(&argc, argv);
  if (qmtest::SimDb::available()) {
    qm::Frame::setInstance(&frame());
    populate();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
