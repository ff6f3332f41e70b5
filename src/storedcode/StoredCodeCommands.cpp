// The stored-code editors as other windows open them, by class name.
#include "UnitFrmViewMdi.h"
#include "UnitFunction.h"
#include "UnitFunctionMDI.h"
#include "UnitPackage.h"
#include "UnitPackageBody.h"
#include "UnitPackageBodyMdi.h"
#include "UnitPackageMdi.h"
#include "UnitProcedure.h"
#include "UnitProcedureMdi.h"
#include "UnitTrigger.h"
#include "UnitTriggerMdi.h"
#include "UnitTriggerTable.h"
#include "UnitView.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_storedcode(qm::CommandRegistry& registry) {
  registry.addWindow<TFrmProcedure>(QStringLiteral("TFrmProcedure"));
  registry.addWindow<TFrmFunction>(QStringLiteral("TFrmFunction"));
  registry.addWindow<TFrmPackage>(QStringLiteral("TFrmPackage"));
  registry.addWindow<TFrmPackageBody>(QStringLiteral("TFrmPackageBody"));
  registry.addWindow<TFrmProcedureMdi>(QStringLiteral("TFrmProcedureMdi"));
  registry.addWindow<TFrmFunctionMdi>(QStringLiteral("TFrmFunctionMdi"));
  // The unit's spelling, under which some callers know the function child window.
  registry.addWindow<TFrmFunctionMdi>(QStringLiteral("TFrmFunctionMDI"));
  registry.addWindow<TFrmPackageMdi>(QStringLiteral("TFrmPackageMdi"));
  registry.addWindow<TFrmPackageBodyMdi>(QStringLiteral("TFrmPackageBodyMdi"));
  registry.addWindow<TFrmTrigger>(QStringLiteral("TFrmTrigger"));
  registry.addWindow<TFrmTriggerMdi>(QStringLiteral("TFrmTriggerMdi"));
  registry.addWindow<TFrmTriggerTable>(QStringLiteral("TFrmTriggerTable"));
  registry.addWindow<TFrmView>(QStringLiteral("TFrmView"));
  registry.addWindow<TFrmViewMdi>(QStringLiteral("TFrmViewMdi"));
}
