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

class TFrmBackupStatus : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlBackup;

  explicit TFrmBackupStatus(QWidget* parent = nullptr);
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
