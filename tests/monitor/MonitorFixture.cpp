#include "MonitorFixture.h"

#include <QImage>
#include <QTest>

#include "controls/DataGrid.h"
#include "controls/KeywordList.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"
#include "shell/UnitDmMain.h"

void qmRegisterCommands_monitor(qm::CommandRegistry& registry);

TestFrame::TestFrame(TOracleSession* session)
    : session_(session), query_(new TOracleQuery), dm_(new qm::TDmMain(session)),
      keywords_(qm::defaultKeywordLines()) {
  query_->setSession(session);
  qm::Frame::setInstance(this);
}

TestFrame::~TestFrame() {
  if (qm::Frame::instance() == this) qm::Frame::setInstance(nullptr);
}

void TestFrame::LoadKey(qm::SqlEditor* editor) { editor->loadKeywords(keywords_); }

void MonitorTest::SetUp() {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "the simulated server is not built";
  OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  db_ = std::make_unique<qmtest::SimDb>();
  main_ = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  frame_ = std::make_unique<TestFrame>(main_.get());
  dialogs_ = std::make_unique<qm::ScriptedDialogs>();
}

void MonitorTest::TearDown() {
  dialogs_.reset();
  frame_.reset();
  main_.reset();
  db_.reset();
}

std::unique_ptr<TOracleSession> MonitorTest::logon(const QString& user, const QString& password) {
  auto s = std::make_unique<TOracleSession>();
  s->setThreadSafe(true);
  s->setBusyCursor(false);
  s->setLogonUsername(user);
  s->setLogonPassword(password);
  s->setLogonDatabase(QString::fromStdString(db_->alias()));
  s->LogOn();
  return s;
}

SessionId MonitorTest::idOf(TOracleSession* session) {
  TOracleQuery q;
  q.setSession(session);
  q.setSQL(QStringLiteral("select sid, serial# from v$session where audsid = userenv('SESSIONID')"));
  q.Execute();
  return {q.FieldAsString(0), q.FieldAsString(1)};
}

void MonitorTest::run(TOracleSession* session, const QString& sql) {
  TOracleQuery q;
  q.setSession(session);
  q.setSQL(sql);
  q.Execute();
}

QString MonitorTest::value(TOracleSession* session, const QString& sql) {
  TOracleQuery q;
  q.setSession(session);
  q.setSQL(sql);
  q.Execute();
  return q.Eof() ? QString() : q.FieldAsString(0);
}

QWidget* MonitorTest::createRegistered(const QString& id) {
  qm::CommandRegistry registry;
  qmRegisterCommands_monitor(registry);
  const qm::WindowCommand* command = registry.find(id);
  if (!command || !command->create) return nullptr;
  return command->create(nullptr);
}

int MonitorTest::rowWhere(qm::DataGrid* grid, const QString& column, const QString& text) {
  const int col = grid->columnOf(column);
  for (int r = 0; col >= 0 && r < grid->model()->rowCount(); ++r)
    if (grid->cellText(r, col) == text) return r;
  return -1;
}

int MonitorTest::redPixels(qm::DataGrid* grid, int row) {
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

bool MonitorTest::waitFor(const std::function<bool()>& cond) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > 5000) return false;
    QTest::qWait(20);
  }
  return true;
}
