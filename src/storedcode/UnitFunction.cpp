#include "UnitFunction.h"

TFrmFunction::TFrmFunction(QWidget* parent) : TFrmProcedure(parent, qm::storedcode::FunctionKind()) {
  setObjectName(QStringLiteral("FrmFunction"));
}
