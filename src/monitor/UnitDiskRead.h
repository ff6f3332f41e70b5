// "Disk Reads": the shared SQL area's statements with at least a given number of disk reads,
// the most first, and the whole text of one of them. A child window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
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

class TFrmDiskRead : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlDiskRead;
  static const QStringList SqlSql;

  explicit TFrmDiskRead(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmDiskRead() override;

  TOracleDataSet* QryDiskRead;  // :DISK_READS (string)
  TOracleDataModel* DsDiskRead;
  TOracleDataSet* QrySql;       // :ADDRESS, :HASH_VALUE (strings)
  qm::DataGrid* GridDiskRead;
  TOracleNavigator* NavDiskRead;
  QLabel* LblDiskRead;
  QLineEdit* EditDR;
  QToolButton* BtnRefresh;
  QToolButton* BtnViewSql;
  QToolButton* BtnClose;
  QPlainTextEdit* MemoSql;

  void FormCreate();
  void BtnRefreshClick();
  void BtnViewSqlClick();

protected:
  void closeEvent(QCloseEvent* event) override;
};
