// "Status Backup": the backup state of every datafile (ACTIVE while in hot backup). A child
// window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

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

class TFrmBackupStatus : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlBackup;

  explicit TFrmBackupStatus(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmBackupStatus() override;

  TOracleDataSet* QryBackup;
  TOracleDataModel* DsBackup;
  qm::DataGrid* GridBackup;
  TOracleNavigator* NavBackup;
  QToolButton* BtnClose;

  void FormCreate();

protected:
  void closeEvent(QCloseEvent* event) override;
};
