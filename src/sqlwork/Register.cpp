// Makes the SQL window and the script window available to the frame.
#include <exception>

#include "UnitScript.h"
#include "UnitSqlDb.h"
#include "controls/ErrorHandler.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_sqlwork(qm::CommandRegistry& registry) {
  registry.addWindow<qm::TFrmSqlDb>(QStringLiteral("TFrmSqlDb"));
  // A failed logon of the script's own session opens no window.
  registry.add(QStringLiteral("TFrmScript"),
               {&qm::TFrmScript::staticMetaObject, [](QWidget* parent) -> QWidget* {
                  try {
                    return qm::TFrmScript::Create(parent);
                  } catch (...) {
                    qm::handleException(parent, std::current_exception());
                    return nullptr;
                  }
                }});
}
