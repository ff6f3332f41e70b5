// The monitor library's commands, as the frame's menu and toolbar reach them.
#include "UnitLock.h"
#include "UnitSession.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_monitor(qm::CommandRegistry& registry) {
  registry.addWindow<TFrmSession>(QStringLiteral("TFrmSession"));
  registry.addWindow<TFrmLock>(QStringLiteral("TFrmLock"));
}
