#include "UnitAccess.h"

#include "shell/ListKit.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm::kit;

const QStringList TFrmAccess::SqlAccess = {
    "select substr(owner,1,30) owner, substr(object,1,30) object, Substr(type,1,30) type "
    "from v$access where sid  = :sid order by Object"};

TFrmAccess::TFrmAccess(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmAccess"));
  setWindowTitle(QStringLiteral("Objects  in use"));
  setModal(true);
  resize(520, 400);

  QryAccess = makeDataSet(this, "QryAccess", SqlAccess, true);
  QryAccess->DeclareVariable(QStringLiteral("SID"), otString);
  const ListDialogParts parts = buildListDialog(this, QryAccess, "DsAccess", "GridAccess");
  DsAccess = parts.model;
  GridAccess = parts.grid;
  BtnClose = parts.close;
}

TFrmAccess::~TFrmAccess() = default;

void TFrmAccess::done(int result) {
  QryAccess->Close();
  QDialog::done(result);
}
