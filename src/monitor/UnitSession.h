// "Session Manager": the user sessions of the instance, their count, details and kill.
// A child window of the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

namespace qm::kit {
class AutoRefresh;
}

class TFrmSession : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlSession;
  static const QStringList SqlLicense;

  explicit TFrmSession(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmSession() override;

  TOracleDataSet* QrySession;
  TOracleDataModel* DsSession;
  // The session count, read with the list (an auto refresh reads both on its worker).
  TOracleDataSet* QryLicense;
  qm::DataGrid* GridSession;
  TOracleNavigator* NavSession;
  QToolButton* BtnDetails;
  QToolButton* BtnClose;
  QToolButton* BtnKill;
  QLabel* LblSession;
  QLineEdit* EditSession;

  void FormCreate();
  void ReadSessionCount();
  void BtnDetailsClick();
  void BtnCloseClick();
  void BtnKillClick();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};
