#include "UnitPackage.h"

TFrmPackage::TFrmPackage(QWidget* parent) : TFrmProcedure(parent, qm::storedcode::PackageKind()) {
  setObjectName(QStringLiteral("FrmPackage"));
}
