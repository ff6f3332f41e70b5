// The stored program editor for a package specification, as a modal dialog.
#pragma once

#include "UnitProcedure.h"

class TFrmPackage : public TFrmProcedure {
  Q_OBJECT
public:
  explicit TFrmPackage(QWidget* parent = nullptr);
};
