// The stored program editor for a function, as a child window.
#pragma once

#include "UnitProcedureMdi.h"

class TFrmFunctionMdi : public TFrmProcedureMdi {
  Q_OBJECT
public:
  explicit TFrmFunctionMdi(QWidget* parent = nullptr);
};
