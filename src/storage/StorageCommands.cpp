// The storage library's commands, as the frame's menu and toolbar reach them.
#include "UnitGridts.h"
#include "UnitLog.h"
#include "UnitRollback.h"
#include "UnitSegment.h"
#include "UnitSpaceUSed.h"
#include "UnitTableSpace.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_storage(qm::CommandRegistry& registry) {
  registry.addWindow<TFrmTableSpace>(QStringLiteral("TFrmTableSpace"));
  registry.addWindow<TFrmGridTs>(QStringLiteral("TFrmGridTs"));
  registry.addWindow<TFrmSegment>(QStringLiteral("TFrmSegment"));
  registry.addWindow<TFrmRollBack>(QStringLiteral("TFrmRollBack"));
  registry.addWindow<TFrmLog>(QStringLiteral("TFrmLog"));
  registry.addWindow<TFrmSpaceUsed>(QStringLiteral("TFrmSpaceUsed"));
}
