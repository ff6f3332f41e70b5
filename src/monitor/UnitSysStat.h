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

class TFrmSysStat : public QWidget {
  Q_OBJECT
public:
  // Four lines: the first ends in a comment.
  static const QStringList SqlSysStat;
  static const QStringList FilterWords;

  explicit TFrmSysStat(QWidget* parent = nullptr);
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
