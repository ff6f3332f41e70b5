// The stored program editor for a package specification, as a child window.
#pragma once

#include "UnitProcedureMdi.h"

class TFrmPackageMdi : public TFrmProcedureMdi {
  Q_OBJECT
public:
  explicit TFrmPackageMdi(QWidget* parent = nullptr);
};
