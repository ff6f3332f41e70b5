// "Process Monitor": the operating-system process serving each user session. A child window,
// one instance.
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

class TFrmProcess : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlProcess;

  explicit TFrmProcess(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmProcess() override;

  TOracleDataSet* QryProcess;
  TOracleDataModel* DsProcess;
  qm::DataGrid* GridProcess;
  TOracleNavigator* NavProcess;
  QToolButton* BtnClose;

  void FormCreate();

protected:
  void closeEvent(QCloseEvent* event) override;
};
