// "TableSpaces": the tablespaces with size, use and a bar chart, the datafiles of the one under
// the cursor, online / offline / drop, create and add datafile. A child window of the frame,
// one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

class QChartView;

namespace qm {
class DataGrid;
}

class TFrmTableSpace : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlTableSpace;
  static const QStringList SqlDataFile;

  explicit TFrmTableSpace(QWidget* parent = nullptr);
  ~TFrmTableSpace() override;

  TOracleDataSet* QryTableSpace;
  TOracleDataModel* DsTableSpace;
  TOracleDataSet* QryDataFile;
  TOracleDataModel* DsDataFile;
  qm::DataGrid* GridTableSpace;
  qm::DataGrid* GridDataFile;
  QChartView* ChartTableSpace;
  TOracleNavigator* NavTableSpace;
  QToolButton* BtnClose;
  QToolButton* BtnPrint;
  QToolButton* BtnAddDataFile;
  QToolButton* BtnCreate;
  QToolButton* BtnExcluirTableSpace;
  QToolButton* BtnOnLine;
  QToolButton* BtnOffLine;

  void FormCreate();
  // After the list is opened and after every move in it.
  void QryTableSpaceAfterScroll();
  void BtnCloseClick();
  void BtnPrintClick();
  void BtnAddDataFileClick();
  void BtnCreateClick();
  void BtnExcluirTableSpaceClick();
  void BtnOnLineClick();
  void BtnOffLineClick();
  // The chart from every row of the list.
  void FillChart();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  bool sized_ = false;
  void changeStatus(bool online);
};
