// The administration library's windows and the user module, as the frame reaches them.
#include "UnitDmUser.h"
#include "UnitJob.h"
#include "UnitJobsRunning.h"
#include "UnitLink.h"
#include "UnitObjInvalido.h"
#include "UnitParametro.h"
#include "UnitPropDb.h"
#include "UnitSequence.h"
#include "UnitSnapAll.h"
#include "UnitSnapshot.h"
#include "UnitStatusObjeto.h"
#include "UnitSubmitJob.h"
#include "UnitTriggerDisable.h"
#include "UnitUser.h"
#include "shell/CommandRegistry.h"
#include "shell/Frame.h"

void qmRegisterCommands_admin(qm::CommandRegistry& registry) {
  registry.addWindow<TFrmUser>(QStringLiteral("TFrmUser"));
  registry.addWindow<TFrmParametro>(QStringLiteral("TFrmParametro"));
  registry.addWindow<TFrmPropDb>(QStringLiteral("TFrmPropDb"));
  registry.addWindow<TFrmJob>(QStringLiteral("TFrmJob"));
  registry.addWindow<TFrmSubmitJob>(QStringLiteral("TFrmSubmitJob"));
  registry.addWindow<TFrmJobsRunning>(QStringLiteral("TFrmJobsRunning"));
  registry.addWindow<TFrmSequence>(QStringLiteral("TFrmSequence"));
  registry.addWindow<TFrmLink>(QStringLiteral("TFrmLink"));
  registry.addWindow<TFrmSnapshot>(QStringLiteral("TFrmSnapshot"));
  registry.addWindow<TFrmSnapAll>(QStringLiteral("TFrmSnapAll"));
  registry.addWindow<TFrmStatusObjeto>(QStringLiteral("TFrmStatusObjeto"));
  registry.addWindow<TFrmObjInvalido>(QStringLiteral("TFrmObjInvalido"));
  registry.addWindow<TFrmTriggerDisable>(QStringLiteral("TFrmTriggerDisable"));
  registry.modules.push_back(
      [](qm::Frame& frame, QObject* owner) -> QObject* { return new TDmUser(frame.MainSession(), owner); });
}
