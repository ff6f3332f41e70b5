// "Create SnapShot": assembles and runs CREATE SNAPSHOT from owner, name, refresh method and
// times, tablespace, storage and query. Modal; stays open after each attempt.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TOracleQuery;

class TFrmSnapCreate : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlOwners;
  static const QStringList SqlTablespaces;
  static const QString DefaultStorage;

  explicit TFrmSnapCreate(QWidget* parent = nullptr);
  ~TFrmSnapCreate() override;

  TOracleQuery* QryUser;
  TOracleQuery* QryTablespace;
  TOracleQuery* QryExec;
  QComboBox* CbOwner;
  QLineEdit* EdName;
  QLineEdit* EdStart;
  QLineEdit* EdNext;
  QComboBox* CbType;
  QComboBox* CbTableSpace;
  QPlainTextEdit* MemoSql;
  QPlainTextEdit* MemoSt;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

  void CbOwnerDropDown();
  void CbTableSpaceDropDown();
  void BtnOkClick();
};
