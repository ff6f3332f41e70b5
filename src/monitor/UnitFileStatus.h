// "I/O DataFiles": blocks read and written per datafile, in a grid and as bars drawn from the
// grid's rows. A child window, one instance.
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

class TFrmFileStatus : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlDataFile;

  explicit TFrmFileStatus(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmFileStatus() override;

  TOracleDataSet* QryDataFile;
  TOracleDataModel* DsDataFile;
  qm::DataGrid* GridDataFile;
  QChartView* ChartDataFile;
  QToolButton* BtnClose;

  void FormCreate();
  // Draws the two bar series from the rows fetched: no statement runs.
  void RedrawChart();

private:
  // New figures for the same files go into the bars drawn; false when the chart must be redrawn.
  bool updateChart();

protected:
  void closeEvent(QCloseEvent* event) override;
};
