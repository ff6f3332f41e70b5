// Every trigger of one table (whoever owns it), stepped through with Prior and Next. A modal
// dialog; the caller gives the table's owner and name.
#pragma once

#include "UnitTrigger.h"

class TFrmTriggerTable : public TFrmTrigger {
  Q_OBJECT
public:
  explicit TFrmTriggerTable(QWidget* parent = nullptr);
  // OWNER and NAME are the table's; the caption becomes "Triggers of " + NAME.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;
};
