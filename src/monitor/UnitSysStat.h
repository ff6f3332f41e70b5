// "System Statistics": the instance's non-zero counters, filtered by a word. A child window of
// the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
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
namespace qm::monitor {
class TrendChart;
}

class TFrmSysStat : public QWidget {
  Q_OBJECT
public:
  // Four lines: the first ends in a comment.
  static const QStringList SqlSysStat;
  static const QStringList FilterWords;

  explicit TFrmSysStat(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  // Every counter read since the window opened; the chosen ones drawn over time.
  qm::monitor::TrendChart* Trend = nullptr;
  ~TFrmSysStat() override;

  TOracleDataSet* QrySysStat;
  TOracleDataModel* DsSysStat;
  qm::DataGrid* GridSysStat;
  TOracleNavigator* NavSysStat;
  QToolButton* BtnClose;
  QToolButton* BtnPrint;
  QLabel* LblFilter;
  QComboBox* CbFilter;

  void FormCreate();
  void CbFilterChange();
  void BtnPrintClick();

protected:
  void closeEvent(QCloseEvent* event) override;
};
