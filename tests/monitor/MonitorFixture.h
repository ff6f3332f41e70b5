// A fresh simulated database, a main session as SYSTEM, a frame for the windows to work in,
// scripted dialogs, and the small helpers the monitor tests share.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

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
class DataGrid;
class TDmMain;
}

// The part of the frame the monitors use, over a session the test opened.
class TestFrame : public qm::Frame {
public:
  explicit TestFrame(TOracleSession* session);
  ~TestFrame() override;

  TOracleSession* MainSession() override { return session_; }
  TOracleQuery* Query() override { return query_.get(); }
  TOracleDataSet* QryStat() override { return nullptr; }
  qm::TDmMain* DmMain() override { return dm_.get(); }
  QObject* Module(const QString&) override { return nullptr; }
  bool DbaViews() const override { return true; }
  QString ServerVersion() const override { return QStringLiteral("ORACLE8"); }
  QString AuditSessionId() const override { return QString(); }
  QString MultiSession() const override { return QStringLiteral("1"); }
  QString InvalidObjectType() const override { return QString(); }
  QWidget* ShowChildWindow(const QMetaObject&, const std::function<QWidget*(QWidget*)>& create) override {
    return create ? create(nullptr) : nullptr;
  }
  void AddChildWindow(QWidget*) override {}
  void RunCommand(const QString&) override {}
  QMdiArea* MdiArea() override { return nullptr; }
  void PrintGrid(QTableView*, const QString&) override {}
  QFont PrintFont() const override { return QFont(); }
  void SetStatusText(const QString& t) override { status_ = t; }
  QString StatusText() const override { return status_; }
  const QStringList& KeywordLines() const override { return keywords_; }
  void LoadKey(qm::SqlEditor* editor) override;
  void ShowMemo(TOracleDataSet*, const QString&) override {}

private:
  TOracleSession* session_;
  std::unique_ptr<TOracleQuery> query_;
  std::unique_ptr<qm::TDmMain> dm_;
  QStringList keywords_;
  QString status_;
};

struct SessionId {
  QString sid, serial;
};

class MonitorTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A further session of the test, logged on through the data-access layer.
  std::unique_ptr<TOracleSession> logon(const QString& user, const QString& password);
  static SessionId idOf(TOracleSession* session);
  static void run(TOracleSession* session, const QString& sql);
  // The first value of a one-row query.
  static QString value(TOracleSession* session, const QString& sql);

  // A window made as the frame's menu makes it: through the command registry.
  static QWidget* createRegistered(const QString& id);

  // Row of the grid whose COLUMN reads TEXT, -1 when none.
  static int rowWhere(qm::DataGrid* grid, const QString& column, const QString& text);
  // Pixels of a drawn grid row that are clearly red / clearly white.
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
      d->reject();
    });
    poll.start();
    trigger();
    poll.stop();
    EXPECT_TRUE(seen) << "no " << D::staticMetaObject.className() << " was shown";
  }

  // Processes events until COND holds or about five seconds pass.
  static bool waitFor(const std::function<bool()>& cond);

  std::unique_ptr<qmtest::SimDb> db_;
  std::unique_ptr<TOracleSession> main_;
  std::unique_ptr<TestFrame> frame_;
  std::unique_ptr<qm::ScriptedDialogs> dialogs_;
};
