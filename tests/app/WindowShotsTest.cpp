// The program itself, as a script runs it: a logon on the command line and a screenshot of each
// registered window on the demo database, with no message shown on the way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <deque>

#include "SimDb.h"
#include "shell/CommandRegistry.h"

void qmRegisterAllCommands(qm::CommandRegistry& registry);

namespace {

struct ProgramRun {
  int exitCode = -1;
  QString err;
};

QStringList programArgs(const QStringList& rest) {
  return QStringList{QStringLiteral("OCIDLL=") + QString::fromStdString(qmtest::SimDb::clientLibrary())} + rest;
}

// Starts every run, at most eight at a time, and waits for them all.
std::vector<ProgramRun> runAll(const std::vector<QStringList>& argLists) {
  std::vector<ProgramRun> out(argLists.size());
  std::deque<std::pair<size_t, std::unique_ptr<QProcess>>> running;
  size_t next = 0;
  auto finishFront = [&] {
    auto& [i, p] = running.front();
    if (!p->waitForFinished(60000)) p->kill(), p->waitForFinished();
    out[i].exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    out[i].err = QString::fromLocal8Bit(p->readAllStandardError());
    running.pop_front();
  };
  while (next < argLists.size() || !running.empty()) {
    while (next < argLists.size() && running.size() < 8) {
      auto p = std::make_unique<QProcess>();
      p->setProcessChannelMode(QProcess::SeparateChannels);
      p->start(QStringLiteral(QM_APP), programArgs(argLists[next]));
      running.emplace_back(next++, std::move(p));
    }
    finishFront();
  }
  return out;
}

// Lines of standard error that report a message box.
QStringList messages(const QString& err) {
  QStringList out;
  for (const QString& line : err.split('\n'))
    if (line.startsWith(QLatin1String("message:"))) out << line;
  return out;
}

TEST(WindowShots, EveryRegisteredWindowOpensAfterACommandLineLogon) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  qmtest::SimDb db;
  QTemporaryDir out;
  qm::CommandRegistry registry;
  qmRegisterAllCommands(registry);
  const QStringList ids = registry.ids();
  ASSERT_FALSE(ids.isEmpty());
  const QString logon = QStringLiteral("SYSTEM/MANAGER@") + QString::fromStdString(db.alias());
  std::vector<QStringList> runs;
  // The buffer headers are for SYS only: any other user gets the window's own message.
  const QString sys = QStringLiteral("SYS/CHANGE_ON_INSTALL@") + QString::fromStdString(db.alias());
  for (const QString& id : ids)
    runs.push_back({id == QLatin1String("TFrmBlockBuffer") ? sys : logon, "--screenshot", out.filePath(id + ".png"),
                    "--window", id});
  // A plain developer's first SQL window.
  runs.push_back({QStringLiteral("SCOTT/TIGER@") + QString::fromStdString(db.alias()), "--screenshot",
                  out.filePath("scott-sql.png"), "--window", "TFrmSqlDb"});
  const std::vector<ProgramRun> results = runAll(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const QString file = runs[i][2];
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(results[i].exitCode, 0) << results[i].err.toStdString();
    EXPECT_EQ(messages(results[i].err), QStringList()) << results[i].err.toStdString();
    const QImage shot(file);
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 100);
    EXPECT_GT(shot.height(), 50);
  }
}

// A plain developer opens every window too: those he may use say nothing; those that need
// privileges he lacks say so with the server's message (or the window's own), and still open.
TEST(WindowShots, EveryWindowOpensForAPlainUser) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  qmtest::SimDb db;
  qm::CommandRegistry registry;
  qmRegisterAllCommands(registry);
  const QString dir = QStringLiteral(QM_SHOT_DIR "/plain-user");
  QDir().mkpath(dir);
  const QString logon = QStringLiteral("SCOTT/TIGER@") + QString::fromStdString(db.alias());
  std::vector<QStringList> runs;
  for (const QString& id : registry.ids())
    runs.push_back({logon, "--screenshot", dir + "/" + id + ".png", "--window", id});
  const std::vector<ProgramRun> results = runAll(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const QString id = runs[i][4];
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(results[i].exitCode, 0) << results[i].err.toStdString();
    for (const QString& m : messages(results[i].err))
      // (the segment window shows the statement it tried in place of the error)
      EXPECT_TRUE(m.contains(QLatin1String("ORA-0")) || m.contains(QLatin1String("DBA")) ||
                  m.contains(QLatin1String("SYS")) || m.contains(QLatin1String(": select "), Qt::CaseInsensitive))
          << m.toStdString();
    const QImage shot(runs[i][2]);
    EXPECT_FALSE(shot.isNull());
  }
}

// Share of a picture's pixels that are light (as white paper would be).
double lightShare(const QImage& image) {
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  qint64 light = 0;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qGray(line[x]) > 190) ++light;
  }
  return img.isNull() ? 1.0 : double(light) / (double(img.width()) * img.height());
}

// Under the dark palette every window opens as under the light one, and reads dark: no window
// keeps white paper of its own. The charts' backgrounds are drawn as the windows have them.
TEST(WindowShots, EveryWindowOpensUnderTheDarkPalette) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  qmtest::SimDb db;
  qm::CommandRegistry registry;
  qmRegisterAllCommands(registry);
  const QString dir = QStringLiteral(QM_SHOT_DIR "/dark");
  QDir().mkpath(dir);
  const QString logon = QStringLiteral("SYSTEM/MANAGER@") + QString::fromStdString(db.alias());
  const QString sys = QStringLiteral("SYS/CHANGE_ON_INSTALL@") + QString::fromStdString(db.alias());
  std::vector<QStringList> runs;
  for (const QString& id : registry.ids())
    runs.push_back({id == QLatin1String("TFrmBlockBuffer") ? sys : logon, "--palette", "dark", "--screenshot",
                    dir + "/" + id + ".png", "--window", id});
  const std::vector<ProgramRun> results = runAll(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const QString id = runs[i][6];
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(results[i].exitCode, 0) << results[i].err.toStdString();
    EXPECT_EQ(messages(results[i].err), QStringList()) << results[i].err.toStdString();
    const QImage shot(runs[i][4]);
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(lightShare(shot), 0.5) << "the window is mostly light under the dark palette";
  }
}

TEST(WindowShots, UnknownNameOrFailedLogonEndsAtOnce) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  qmtest::SimDb db;
  QTemporaryDir out;
  const QString alias = QString::fromStdString(db.alias());
  const std::vector<ProgramRun> results =
      runAll({{"SYSTEM/MANAGER@" + alias, "--screenshot", out.filePath("a.png"), "--window", "TFrmNoSuchWindow"},
              {"SYSTEM/WRONG@" + alias, "--screenshot", out.filePath("b.png"), "--window", "TFrmSession"}});
  EXPECT_EQ(results[0].exitCode, 2);
  EXPECT_TRUE(results[0].err.contains("TFrmSession")) << "the known names are listed";
  EXPECT_EQ(results[1].exitCode, 1);
  EXPECT_EQ(messages(results[1].err).size(), 1);
  EXPECT_TRUE(results[1].err.contains("ORA-01017")) << results[1].err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out.filePath("a.png")));
  EXPECT_FALSE(QFileInfo::exists(out.filePath("b.png")));
}

}  // namespace
