// "Find Object": database objects by the beginning of their name, and lines of stored source
// that contain a text; a source line found opens its unit in the stored program editor.
// One child window.
#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {

class DataGrid;
class DropCombo;

class TFrmObjectFind : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlFindObject, SqlFindText, SqlOwner;
  explicit TFrmObjectFind(QWidget* parent = nullptr);
  ~TFrmObjectFind() override;

  TOracleDataSet *QryFindObject, *QryFindText, *QryOwner;
  TOracleDataModel *DsFindObject, *DsFindText;
  DataGrid* GridObj;
  TOracleNavigator* NavObj;
  QComboBox* CbType;
  DropCombo* CbOwner;
  QLineEdit* ObjectText;
  QCheckBox* CbSYS;
  QPushButton *BtnFindText, *BtnWarning, *BtnEdit, *BtnFindObject;
  QLineEdit* ObjectName;

  void FormCreate();
  void FillOwners();
  void BtnFindObjectClick();
  void BtnFindTextClick();
  void BtnWarningClick();
  void BtnEditClick();
  void QryFindTextAfterScroll();

  QString EditType() const { return editType_; }
  QString EditOwner() const { return editOwner_; }
  QString EditName() const { return editName_; }

private:
  void showSet(TOracleDataSet* ds, TOracleDataModel* model);
  QString editType_, editOwner_, editName_;
};

}  // namespace qm
