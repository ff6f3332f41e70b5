// The monitor library's commands, as the frame's menu and toolbar reach them.
#include "UnitBackupStatus.h"
#include "UnitBlockBuffer.h"
#include "UnitConstraintMOnitor.h"
#include "UnitDiskRead.h"
#include "UnitFileStatus.h"
#include "UnitLock.h"
#include "UnitMissHit.h"
#include "UnitObjectMonitor.h"
#include "UnitOpenCursor.h"
#include "UnitProcess.h"
#include "UnitSession.h"
#include "UnitSgaStat.h"
#include "UnitSharedPool.h"
#include "UnitStat.h"
#include "UnitSysStat.h"
#include "UnitTransaction.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_monitor(qm::CommandRegistry& registry) {
  registry.addWindow<TFrmSession>(QStringLiteral("TFrmSession"));
  registry.addWindow<TFrmLock>(QStringLiteral("TFrmLock"));
  registry.addWindow<TFrmStat>(QStringLiteral("TFrmStat"));
  registry.addWindow<TFrmSysStat>(QStringLiteral("TFrmSysStat"));
  registry.addWindow<TFrmSgaStat>(QStringLiteral("TFrmSgaStat"));
  registry.addWindow<TFrmMissHit>(QStringLiteral("TFrmMissHit"));
  registry.addWindow<TFrmSharedPool>(QStringLiteral("TFrmSharedPool"));
  registry.addWindow<TFrmDiskRead>(QStringLiteral("TFrmDiskRead"));
  registry.addWindow<TFrmOpenCursor>(QStringLiteral("TFrmOpenCursor"));
  registry.addWindow<TFrmTransaction>(QStringLiteral("TFrmTransaction"));
  registry.addWindow<TFrmProcess>(QStringLiteral("TFrmProcess"));
  registry.addWindow<TFrmBlockBuffer>(QStringLiteral("TFrmBlockBuffer"));
  registry.addWindow<TFrmBackupStatus>(QStringLiteral("TFrmBackupStatus"));
  registry.addWindow<TFrmFileStatus>(QStringLiteral("TFrmFileStatus"));
  registry.addWindow<TFrmObjectMonitor>(QStringLiteral("TFrmObjectMonitor"));
  registry.addWindow<TFrmConstraintMonitor>(QStringLiteral("TFrmConstraintMonitor"));
}
