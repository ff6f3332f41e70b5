// The browser library's module, tree and windows, as the frame and the other windows reach them.
#include "UnitBrowserTree.h"
#include "UnitConstraintFK.h"
#include "UnitConstraints.h"
#include "UnitContraintPK.h"
#include "UnitDmBrowser.h"
#include "UnitEstrutura.h"
#include "UnitExportConstraint.h"
#include "UnitFrmTableEdit.h"
#include "UnitIndexCreate.h"
#include "UnitIndice.h"
#include "UnitObjectFind.h"
#include "UnitTableModify.h"
#include "shell/CommandRegistry.h"
#include "shell/Frame.h"

void qmRegisterCommands_browser(qm::CommandRegistry& registry) {
  using namespace qm;
  registry.modules.push_back(
      [](Frame& frame, QObject* owner) -> QObject* { return new TDmBrowser(frame.MainSession(), owner); });
  registry.onActivate.push_back([](Frame& frame) {
    if (auto* dm = qobject_cast<TDmBrowser*>(frame.Module(QStringLiteral("TDmBrowser"))))
      dm->SwitchToDbaViews(frame.DbaViews());
  });
  registry.browserTree = [](QWidget* parent) -> QWidget* { return new TBrowserTree(parent); };
  registry.initBrowserTree = [](QWidget* tree) {
    if (auto* t = qobject_cast<TBrowserTree*>(tree)) t->InitBrowserTree();
  };
  registry.addWindow<TFrmObjectFind>(QStringLiteral("TFrmObjectFind"));
  registry.addWindow<TFrmEstrutura>(QStringLiteral("TFrmEstrutura"));
  registry.addWindow<TFrmTableEdit>(QStringLiteral("TFrmTableEdit"));
  registry.addWindow<TFrmIndice>(QStringLiteral("TFrmIndice"));
  registry.addWindow<TFrmIndexCreate>(QStringLiteral("TFrmIndexCreate"));
  registry.addWindow<TFrmConstraint>(QStringLiteral("TFrmConstraint"));
  registry.addWindow<TFrmConstraintPK>(QStringLiteral("TFrmConstraintPK"));
  registry.addWindow<TFrmConstraintCreateFK>(QStringLiteral("TFrmConstraintCreateFK"));
  registry.addWindow<TFrmExportConstraint>(QStringLiteral("TFrmExportConstraint"));
  registry.addWindow<TFrmTableModify>(QStringLiteral("TFrmTableModify"));
}
