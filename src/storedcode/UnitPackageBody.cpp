#include "UnitPackageBody.h"

TFrmPackageBody::TFrmPackageBody(QWidget* parent) : TFrmProcedure(parent, qm::storedcode::PackageBodyKind()) {
  setObjectName(QStringLiteral("FrmPackageBody"));
}
