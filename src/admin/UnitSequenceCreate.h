// The sequence creation dialog ("Sequences"): owner, name, start, increment, maximum, cycle and
// cache. Modal.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TOracleQuery;

class TFrmSequenceCreate : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlUser;

  explicit TFrmSequenceCreate(QWidget* parent = nullptr);
  ~TFrmSequenceCreate() override;

  TOracleQuery* QryUser;
  TOracleQuery* QryExec;
  QComboBox* CbUser;
  QLineEdit* EditName;
  QLineEdit* EditStart;
  QLineEdit* EditIncrement;
  QLineEdit* EditMaxValue;
  QCheckBox* CbCycle;
  QCheckBox* CbNoCache;
  QPushButton* BtnCreate;
  QPushButton* BtnCancel;

  void CbUserDropDown();
  void BtnCreateClick();
};
