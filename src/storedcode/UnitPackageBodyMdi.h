// The stored program editor for a package body, as a child window.
#pragma once

#include "UnitProcedureMdi.h"

class TFrmPackageBodyMdi : public TFrmProcedureMdi {
  Q_OBJECT
public:
  explicit TFrmPackageBodyMdi(QWidget* parent = nullptr);
};
