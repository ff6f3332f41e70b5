// "Log Database": the online redo log members, the log switches per day and hour, and the redo
// latch contention. A child window of the frame, one instance.
#pragma once

#include <QStringList>

#include "shell/UnitFrmBase.h"

class QToolButton;
class TOracleDataModel;
class TOracleDataSet;

namespace qm {
class DataGrid;
namespace kit {
class AutoRefresh;
}
}  // namespace qm

class TFrmLog : public TFrmBase {
  Q_OBJECT
public:
  static const QStringList SqlLog;
  static const QStringList SqlHits;

  explicit TFrmLog(QWidget* parent = nullptr);
  // Re-reads the three lists on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmLog() override;

  TOracleDataSet* QryLog;
  TOracleDataModel* DsLog;
  TOracleDataSet* QryHistory;
  TOracleDataModel* DsHistory;
  TOracleDataSet* QryHits;
  TOracleDataModel* DsHits;
  qm::DataGrid* GridLog;
  qm::DataGrid* GridSw;
  qm::DataGrid* GridHits;
  QToolButton* BtnClose;
  QToolButton* BtnRefresh;

  void FormCreate();
  void BtnRefreshClick();
  void BtnCloseClick();

protected:
  void closeEvent(QCloseEvent* event) override;
};
