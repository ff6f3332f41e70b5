// "SGA Status": the parts of the system global area, their sizes and shares, in a grid and as
// a bar chart drawn from the grid's rows. A child window of the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QChartView;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;

namespace qm {
class DataGrid;
}

namespace qm::kit {
class AutoRefresh;
}

class TFrmSgaStat : public QWidget {
  Q_OBJECT
public:
  // Eight lines: the second ends in a comment.
  static const QStringList SqlSgaStat;
  static const QString AccessErrorText;

  explicit TFrmSgaStat(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmSgaStat() override;

  TOracleDataSet* QrySgaStat;
  TOracleDataModel* DsSgaStat;
  qm::DataGrid* GridSgaStat;
  QChartView* ChartSga;
  QToolButton* BtnClose;

  void FormCreate();
  // Draws the bars from the rows fetched: no statement runs.
  void RedrawChart();

protected:
  void closeEvent(QCloseEvent* event) override;
};
