// The monitor tests' fixture: the shared window-test base with the monitor library's commands.
#pragma once

#include "WindowTest.h"

using qmtest::SessionId;
using qmtest::TestFrame;

class MonitorTest : public qmtest::WindowTest {
protected:
  using qmtest::WindowTest::createRegistered;
  // A window made as the frame's menu makes it: through the command registry.
  static QWidget* createRegistered(const QString& id);
};
