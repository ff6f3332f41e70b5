#include "StorageCommon.h"

#include "StorageText.h"
#include "controls/Dialogs.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

namespace qm::storage {

bool RunConfirmed(QWidget* parent, const QStringList& lines) {
  TOracleQuery* exec = kit::frame().DmMain()->QryExec;
  exec->Close();
  exec->SQL().clear();
  exec->DeleteVariables();
  exec->SQL() << lines;
  if (!Dialogs::confirm(parent, ConfirmText(lines), QStringLiteral("Confirm"))) {
    exec->SQL().clear();
    return false;
  }
  try {
    exec->Execute();
  } catch (const EOracleError& e) {
    Dialogs::message(parent, e.Message(), QStringLiteral("Quillmark"));
    return false;
  }
  return true;
}

}  // namespace qm::storage
