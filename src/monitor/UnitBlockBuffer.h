// "Block Buffers": the buffer cache's buffers counted by state, as a pie drawn from the rows.
// A modal dialog, a new one each time; only SYS may read the buffer headers.
#pragma once

#include <QDialog>
#include <QStringList>

class QChartView;
class TOracleDataSet;

namespace qm::kit {
class AutoRefresh;
}

class TFrmBlockBuffer : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlBlockBuffer;
  static const QString NotSysText;

  explicit TFrmBlockBuffer(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmBlockBuffer() override;

  TOracleDataSet* QryBlockBuffer;
  QChartView* ChartBlockBuffer;

  void FormCreate();
  // Runs the statement again and so redraws the pie (what a double-click does).
  void ChartDblClick();
  // Draws the pie from the rows fetched: no statement runs.
  void RedrawChart();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;
};
