// The database link creation dialog ("Database Links"). Modal.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TOracleQuery;

class TFrmDbLinkCreate : public QDialog {
  Q_OBJECT
public:
  explicit TFrmDbLinkCreate(QWidget* parent = nullptr);
  ~TFrmDbLinkCreate() override;

  TOracleQuery* QryExec;
  QCheckBox* CbPublic;
  QLineEdit* EditName;
  QLineEdit* EditUsername;
  QLineEdit* EditPassWord;
  QLineEdit* Editsqlnet;
  QPushButton* BtnCreate;
  QPushButton* BtnCancel;

  void BtnCreateClick();
};
