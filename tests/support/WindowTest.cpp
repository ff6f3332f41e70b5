#include "WindowTest.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include "controls/DataGrid.h"
#include "controls/KeywordList.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"
#include "shell/UnitDmMain.h"

namespace qmtest {

namespace {
// The answer of a one-value detection query, 0 when the user may not run it.
double count(TOracleSession* s, const QString& sql) {
  try {
    TOracleQuery q;
    q.setSession(s);
    q.setSQL(sql);
    q.Execute();
    return q.Eof() ? 0 : q.FieldAsFloat(0);
  } catch (const EOracleError&) {
    return 0;
  }
}
QString scalarOf(TOracleSession* s, const QString& sql) {
  TOracleQuery q;
  q.setSession(s);
  q.setSQL(sql);
  q.Execute();
  return q.Eof() ? QString() : q.FieldAsString(0);
}
}  // namespace

TestFrame::TestFrame(TOracleSession* session)
    : session_(session), query_(new TOracleQuery), qryStat_(new TOracleDataSet),
      dm_(new qm::TDmMain(session)), keywords_(qm::defaultKeywordLines()) {
  query_->setSession(session);
  qryStat_->setSession(session);
  qryStat_->setSQL(QStringLiteral("select statistic#, Name from v$statname order by statistic#"));
  serverVersion = session->ServerVersionText().toUpper().contains(QStringLiteral("ORACLE7"))
                      ? QStringLiteral("ORACLE7")
                      : QStringLiteral("ORACLE8");
  dbaViews =
      count(session, QStringLiteral("SELECT Count(*) FROM SYS.USER_ROLE_PRIVS where GRANTED_ROLE = 'DBA'")) > 0 ||
      count(session, QStringLiteral(
                         "SELECT Count(*) FROM SYS.USER_SYS_PRIVS where privilege = 'SELECT ANY TABLE'")) > 0;
  auditSessionId = scalarOf(session, QStringLiteral("select userenv('SESSIONID') userid from dual"));
  dm_->SwitchDictionaryViews(dbaViews);
  qm::Frame::setInstance(this);
}

TestFrame::~TestFrame() {
  if (qm::Frame::instance() == this) qm::Frame::setInstance(nullptr);
}

QObject* TestFrame::Module(const QString& className) {
  auto it = modules.find(className);
  return it == modules.end() ? nullptr : it->second;
}

QWidget* TestFrame::ShowChildWindow(const QMetaObject& kind,
                                    const std::function<QWidget*(QWidget*)>& create) {
  for (auto& w : childWindows)
    if (w && w->metaObject()->inherits(&kind)) {
      w->raise();
      return w;
    }
  QWidget* w = create ? create(nullptr) : nullptr;
  AddChildWindow(w);
  return w;
}

void TestFrame::AddChildWindow(QWidget* w) {
  if (!w) return;
  childWindows.emplace_back(w);
  w->show();
}

void TestFrame::PrintGrid(QTableView* grid, const QString& title) {
  printedTitles << title;
  if (printGridHook) printGridHook(grid, title);
}

void TestFrame::LoadKey(qm::SqlEditor* editor) { editor->loadKeywords(keywords_); }

void WindowTest::SetUp() {
  if (!SimDb::available()) GTEST_SKIP() << "the simulated server is not built";
  OciLibrary::setLibraryPath(QString::fromStdString(SimDb::clientLibrary()));
  db_ = std::make_unique<SimDb>(oracle7());
  main_ = logon(mainUser(), mainPassword());
  frame_ = std::make_unique<TestFrame>(main_.get());
  dialogs_ = std::make_unique<qm::ScriptedDialogs>();
}

void WindowTest::TearDown() {
  dialogs_.reset();
  frame_.reset();
  main_.reset();
  db_.reset();
}

std::unique_ptr<TOracleSession> WindowTest::logon(const QString& user, const QString& password) {
  auto s = std::make_unique<TOracleSession>();
  s->setThreadSafe(true);
  s->setBusyCursor(false);
  s->setLogonUsername(user);
  s->setLogonPassword(password);
  s->setLogonDatabase(QString::fromStdString(db_->alias()));
  s->LogOn();
  return s;
}

SessionId WindowTest::idOf(TOracleSession* session) {
  TOracleQuery q;
  q.setSession(session);
  q.setSQL(QStringLiteral("select sid, serial# from v$session where audsid = userenv('SESSIONID')"));
  q.Execute();
  return {q.FieldAsString(0), q.FieldAsString(1)};
}

void WindowTest::run(TOracleSession* session, const QString& sql) {
  TOracleQuery q;
  q.setSession(session);
  q.setSQL(sql);
  q.Execute();
}

QString WindowTest::value(TOracleSession* session, const QString& sql) { return scalarOf(session, sql); }

QWidget* WindowTest::createRegistered(void (*registerCommands)(qm::CommandRegistry&), const QString& id) {
  qm::CommandRegistry registry;
  registerCommands(registry);
  const qm::WindowCommand* command = registry.find(id);
  if (!command || !command->create) return nullptr;
  return command->create(nullptr);
}

int WindowTest::rowWhere(qm::DataGrid* grid, const QString& column, const QString& text) {
  const int col = grid->columnOf(column);
  for (int r = 0; col >= 0 && r < grid->model()->rowCount(); ++r)
    if (grid->cellText(r, col) == text) return r;
  return -1;
}

int WindowTest::redPixels(qm::DataGrid* grid, int row) {
  grid->scrollTo(grid->model()->index(row, 0));
  const QImage img = grid->viewport()->grab().toImage();
  const int top = grid->rowViewportPosition(row), h = grid->rowHeight(row);
  int n = 0;
  for (int y = std::max(0, top); y < std::min(img.height(), top + h); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
    }
  return n;
}

bool WindowTest::waitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

}  // namespace qmtest
