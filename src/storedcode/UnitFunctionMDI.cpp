#include "UnitFunctionMDI.h"

TFrmFunctionMdi::TFrmFunctionMdi(QWidget* parent) : TFrmProcedureMdi(parent, qm::storedcode::FunctionKind()) {
  setObjectName(QStringLiteral("FrmFunctionMdi"));
}
