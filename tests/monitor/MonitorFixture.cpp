#include "MonitorFixture.h"

#include "shell/CommandRegistry.h"

void qmRegisterCommands_monitor(qm::CommandRegistry& registry);

QWidget* MonitorTest::createRegistered(const QString& id) {
  return createRegistered(&qmRegisterCommands_monitor, id);
}
