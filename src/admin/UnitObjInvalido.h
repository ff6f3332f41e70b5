// "Invalid <TYPE>S ": the invalid objects of the type the frame's menu chose.
#pragma once

#include "UnitStatusObjeto.h"

class TFrmObjInvalido : public TFrmInvalidList {
  Q_OBJECT
public:
  static const QStringList SqlObject;
  explicit TFrmObjInvalido(QWidget* parent = nullptr);
  ~TFrmObjInvalido() override;

  QString ObjectType() const { return type_; }
  // Opens the list of TYPE's invalid objects.
  void OpenType(const QString& type);

private:
  QString type_;
};
