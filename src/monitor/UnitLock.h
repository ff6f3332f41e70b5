// "Lock Manager": every locked object with the session that holds or waits for it.
// A child window of the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QAction;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmLock : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlLock;

  explicit TFrmLock(QWidget* parent = nullptr);
  ~TFrmLock() override;

  TOracleDataSet* QryLock;
  TOracleDataModel* DsLock;
  qm::DataGrid* GridLock;
  TOracleNavigator* NavLock;
  QToolButton* BtnDetails;
  QToolButton* BtnKill;
  QToolButton* BtnClose;
  QAction* MnuDetails;
  QAction* MnuKill;

  void FormCreate();
  void BtnDetailsClick();
  void BtnKillClick();
  void BtnCloseClick();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};
