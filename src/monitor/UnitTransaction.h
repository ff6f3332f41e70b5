// "Active Transactions": one row per transaction with its rollback segment, session and the
// statement it runs. A child window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QTextBrowser;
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

class TFrmTransaction : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlTransaction;

  explicit TFrmTransaction(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmTransaction() override;

  TOracleDataSet* QryTransaction;
  TOracleDataModel* DsTransaction;
  qm::DataGrid* GridTransaction;
  TOracleNavigator* NavTransaction;
  QToolButton* BtnClose;
  QTextBrowser* NoteTransaction;

  void FormCreate();

protected:
  void closeEvent(QCloseEvent* event) override;
};
