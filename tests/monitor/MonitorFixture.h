// The monitor tests' fixture: the shared window-test base with the monitor library's commands.
#pragma once

#include <QTest>
#include <memory>

#include "WindowTest.h"

using qmtest::SessionId;
using qmtest::TestFrame;

class QChart;

class MonitorTest : public qmtest::WindowTest {
protected:
  using qmtest::WindowTest::createRegistered;
  // A window made as the frame's menu makes it: through the command registry.
  static QWidget* createRegistered(const QString& id);

  // The registered window ID as W, shown at SIZE; fails the test when it is of another class.
  template <class W>
  std::unique_ptr<W> open(const QString& id, QSize size = QSize(1000, 560)) {
    std::unique_ptr<W> w(qobject_cast<W*>(createRegistered(id)));
    EXPECT_NE(w, nullptr) << id.toStdString();
    if (!w) return w;
    w->resize(size);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }

  // Work of another session that moves the instance's counters: reads, a change and its commit.
  void workload(int rounds = 20);
  // A counter of the session SID (v$sesstat), read by a session of its own.
  qint64 sessionStat(const QString& sid, const QString& name);
  // The messages shown so far, for failure output.
  std::string shownText() const { return dialogs_->messages().join(" | ").toStdString(); }
};

// The same with CLERK, a plain user without rights on the V$ and DBA_ views.
class ClerkMonitorTest : public MonitorTest {
protected:
  QString mainUser() const override { return QStringLiteral("CLERK"); }
  QString mainPassword() const override { return QStringLiteral("CLERK"); }
};
