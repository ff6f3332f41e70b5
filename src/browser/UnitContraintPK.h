// "Primary Key": the index dialog without tablespace, index owner, storage and unique, adding a
// primary key on the chosen columns instead.
#pragma once

#include "UnitIndexCreate.h"

namespace qm {

class TFrmConstraintPK : public TFrmIndexCreate {
  Q_OBJECT
public:
  explicit TFrmConstraintPK(QWidget* parent = nullptr);
  void BitBtn1Click() override;
};

}  // namespace qm
