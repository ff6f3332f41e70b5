#include "UnitPackageBodyMdi.h"

TFrmPackageBodyMdi::TFrmPackageBodyMdi(QWidget* parent) : TFrmProcedureMdi(parent, qm::storedcode::PackageBodyKind()) {
  setObjectName(QStringLiteral("FrmPackageBodyMdi"));
}
