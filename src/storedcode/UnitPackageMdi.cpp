#include "UnitPackageMdi.h"

TFrmPackageMdi::TFrmPackageMdi(QWidget* parent) : TFrmProcedureMdi(parent, qm::storedcode::PackageKind()) {
  setObjectName(QStringLiteral("FrmPackageMdi"));
}
