#include "UnitObjInvalido.h"

#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

const QStringList TFrmObjInvalido::SqlObject = {
    "SELECT OWNER , OBJECT_TYPE, SUBSTR(OBJECT_NAME,1,30) OBJECT_NAME, STATUS FROM ALL_OBJECTS "
    "WHERE STATUS != 'VALID' AND OBJECT_TYPE = :OBJECT_TYPE ORDER BY OWNER, OBJECT_TYPE, OBJECT_NAME"};

TFrmObjInvalido::TFrmObjInvalido(QWidget* parent) : TFrmInvalidList(parent, SqlObject) {
  setObjectName(QStringLiteral("FrmObjInvalido"));
  QryObject->DeclareVariable(QStringLiteral("OBJECT_TYPE"), otString);
  qm::guard(this, [this] { OpenType(qm::kit::frame().InvalidObjectType()); });
}

TFrmObjInvalido::~TFrmObjInvalido() = default;

void TFrmObjInvalido::OpenType(const QString& type) {
  type_ = type;
  setWindowTitle(QStringLiteral("Invalid ") + type + QStringLiteral("S "));
  QryObject->Close();
  QryObject->ClearVariables();
  QryObject->SetVariable(QStringLiteral("OBJECT_TYPE"), type);
  QryObject->Open();
}
