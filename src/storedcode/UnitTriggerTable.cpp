#include "UnitTriggerTable.h"

TFrmTriggerTable::TFrmTriggerTable(QWidget* parent) : TFrmTrigger(parent, true) {
  setObjectName(QStringLiteral("FrmTriggerTable"));
}

void TFrmTriggerTable::OpenObject(const QString& owner, const QString& name, const QString& type) {
  setWindowTitle(QStringLiteral("Triggers of ") + name);
  TFrmTrigger::OpenObject(owner, name, type);
}
