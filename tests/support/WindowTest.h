// What every window test builds on: a fresh simulated database, a main session, a stand-in for
// the main frame over it (state read from the server as the real frame reads it), scripted
// dialogs, further real sessions and the small helpers window tests share. Tests that must go
// through the real frame and its logon use tests/shell/FrameHelpers.h instead.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "SimDb.h"
#include "controls/Dialogs.h"
#include "shell/Frame.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TOracleSession;
class TOracleQuery;
class TOracleDataSet;
class QTableView;

namespace qm {
class CommandRegistry;
class DataGrid;
class TDmMain;
}  // namespace qm

namespace qmtest {

// The frame interface over a session the test opened. DbaViews and ServerVersion are read from
// the server with the real frame's detection queries; a test may change them afterwards.
class TestFrame : public qm::Frame {
public:
  explicit TestFrame(TOracleSession* session);
  ~TestFrame() override;

  TOracleSession* MainSession() override { return session_; }
  TOracleQuery* Query() override { return query_.get(); }
  TOracleDataSet* QryStat() override { return qryStat_.get(); }
  qm::TDmMain* DmMain() override { return dm_.get(); }
  QObject* Module(const QString& className) override;
  bool DbaViews() const override { return dbaViews; }
  QString ServerVersion() const override { return serverVersion; }
  QString AuditSessionId() const override { return auditSessionId; }
  QString MultiSession() const override { return multiSession; }
  QString InvalidObjectType() const override { return invalidObjectType; }
  // Brings an open window of KIND forward, or makes one, shows it and keeps it in childWindows
  // (the test owns what it made: the frame deletes nothing).
  QWidget* ShowChildWindow(const QMetaObject&, const std::function<QWidget*(QWidget*)>& create) override;
  void AddChildWindow(QWidget* w) override;
  void RunCommand(const QString& id) override { commandsRun << id; }
  QMdiArea* MdiArea() override { return nullptr; }
  // Records the title; printGridHook, when set, prints for real.
  void PrintGrid(QTableView* grid, const QString& title) override;
  QFont PrintFont() const override { return printFont; }
  void SetStatusText(const QString& t) override { status = t; }
  QString StatusText() const override { return status; }
  const QStringList& KeywordLines() const override { return keywords_; }
  void LoadKey(qm::SqlEditor* editor) override;
  void ShowMemo(TOracleDataSet*, const QString& field) override {
    ++shownMemos;
    memoField = field;
  }

  bool dbaViews = false;
  QString serverVersion;
  QString auditSessionId;
  QString multiSession = QStringLiteral("1");
  QString invalidObjectType;
  QString status;
  QFont printFont;
  QStringList printedTitles;
  std::function<void(QTableView*, const QString&)> printGridHook;
  QStringList commandsRun;
  std::vector<QPointer<QWidget>> childWindows;
  std::map<QString, QObject*> modules;  // by class name; not owned
  int shownMemos = 0;
  QString memoField;

private:
  TOracleSession* session_;
  std::unique_ptr<TOracleQuery> query_;
  std::unique_ptr<TOracleDataSet> qryStat_;
  std::unique_ptr<qm::TDmMain> dm_;
  QStringList keywords_;
};

struct SessionId {
  QString sid, serial;
};

// A fresh database (Oracle 8 unless oracle7() says otherwise), the main session logged on as
// mainUser()/mainPassword(), a TestFrame over it and scripted dialogs.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  virtual QString mainUser() const { return QStringLiteral("SYSTEM"); }
  virtual QString mainPassword() const { return QStringLiteral("MANAGER"); }
  virtual bool oracle7() const { return false; }

  // A further session of the test, logged on through the data-access layer.
  std::unique_ptr<TOracleSession> logon(const QString& user, const QString& password);
  static SessionId idOf(TOracleSession* session);
  static void run(TOracleSession* session, const QString& sql);
  // The first value of a one-row query (empty when no row).
  static QString value(TOracleSession* session, const QString& sql);

  // A window made as the frame's menu makes it: through the commands REGISTER adds.
  static QWidget* createRegistered(void (*registerCommands)(qm::CommandRegistry&), const QString& id);

  // Row of the grid whose COLUMN reads TEXT, -1 when none.
  static int rowWhere(qm::DataGrid* grid, const QString& column, const QString& text);
  // Pixels of a drawn grid row that are clearly red.
  static int redPixels(qm::DataGrid* grid, int row);

  // Runs TRIGGER (which shows a modal dialog of type D), gives the dialog to INSPECT while it is
  // up, then closes it. Fails the test when no such dialog came up.
  template <class D>
  static void withModal(const std::function<void()>& trigger, const std::function<void(D*)>& inspect) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
      if (!d || seen) return;
      seen = true;
      inspect(d);
      if (d->isVisible()) d->reject();
    });
    poll.start();
    trigger();
    poll.stop();
    EXPECT_TRUE(seen) << "no " << D::staticMetaObject.className() << " was shown";
  }

  // Processes events until COND holds or about five seconds pass.
  // The bound only ends a wait that would never end; a loaded machine may take long.
  static bool waitFor(const std::function<bool()>& cond, int ms = 20000);

  std::unique_ptr<SimDb> db_;
  std::unique_ptr<TOracleSession> main_;
  std::unique_ptr<TestFrame> frame_;
  std::unique_ptr<qm::ScriptedDialogs> dialogs_;
};

}  // namespace qmtest
