// The stored program editor for a function, as a modal dialog.
#pragma once

#include "UnitProcedure.h"

class TFrmFunction : public TFrmProcedure {
  Q_OBJECT
public:
  explicit TFrmFunction(QWidget* parent = nullptr);
};
