// The stored program editor for a package body, as a modal dialog.
#pragma once

#include "UnitProcedure.h"

class TFrmPackageBody : public TFrmProcedure {
  Q_OBJECT
public:
  explicit TFrmPackageBody(QWidget* parent = nullptr);
};
