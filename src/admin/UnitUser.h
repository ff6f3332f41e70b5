// "User Manager": the database users with their tablespaces and profile, created, changed and
// dropped; roles and system privileges granted and revoked. A child window of the frame.
#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;

namespace qm {
class DataGrid;
}

class TFrmUser : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlUser;
  static const QStringList SqlDireitoUser;
  static const QStringList SqlRole;
  static const QStringList SqlDireito;

  explicit TFrmUser(QWidget* parent = nullptr);
  ~TFrmUser() override;

  TOracleDataSet* QryUser;
  TOracleDataModel* DsUser;
  TOracleQuery* QryDireitoUser;
  TOracleQuery* QryRole;
  TOracleQuery* QryDireito;
  TOracleQuery* QryExec;

  qm::DataGrid* DBGridUser;
  TOracleNavigator* NavUser;
  QLineEdit* EditUser;
  QComboBox* CbDefaultTablespace;
  QComboBox* CbTemporaryTableSpace;
  QLineEdit* EditPassWord;
  QLineEdit* EditPassWord2;
  QComboBox* CbProfile;
  QPushButton* BtnNewUser;
  QPushButton* BtnRefresh;
  QPushButton* BtnApply;
  QPushButton* BtnGrant;
  QPushButton* BtnRevoke;
  QPushButton* BtnDrop;
  QPushButton* BtnClose;
  QListWidget* LbDireito;
  QListWidget* LbSysPriv;
  QRadioButton* RbRoles;
  QRadioButton* RbSysPrivs;

  bool NewUser() const { return newUser_; }
  bool PasswordChanged() const { return passwordChanged_; }

  void FormCreate();
  void FillPickers();
  void QryUserAfterScroll();
  void LoadPrivileges();
  void PrivilegeTypeClick();
  void BtnNewUserClick();
  void BtnApplyClick();
  void BtnGrantClick();
  void BtnRevokeClick();
  void BtnDropClick();
  void BtnRefreshClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void exec(const QString& statement);
  void editing();
  bool newUser_ = false;
  bool passwordChanged_ = false;
  bool loading_ = false;
};
