// "Session Statistics": the non-zero counters of the program's own session, filtered by a word.
// A modal dialog of fixed size, opened by the frame's "Show Session Statistics" button.
#pragma once

#include <QDialog>
#include <QStringList>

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

class TFrmStat : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlStat;
  static const QStringList FilterWords;

  explicit TFrmStat(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  // Every counter read since the window opened; the chosen ones drawn over time.
  qm::monitor::TrendChart* Trend = nullptr;
  ~TFrmStat() override;

  TOracleDataSet* QryStat;
  TOracleDataModel* DsStat;
  qm::DataGrid* GridStat;
  TOracleNavigator* NavStat;
  QToolButton* BtnClose;
  QToolButton* BtnPrint;
  QLabel* LblFilter;
  QComboBox* CbFilter;

  void FormCreate();
  void CbFilterChange();
  void BtnPrintClick();

protected:
  void done(int result) override;
};
