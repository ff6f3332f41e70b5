// "Undocumented Parameters ": every parameter the kernel knows, hidden ones included (only SYS
// may read them). A modal dialog.
#pragma once

#include <QDialog>
#include <QStringList>

class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmParameterU : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlPar;

  explicit TFrmParameterU(QWidget* parent = nullptr);
  ~TFrmParameterU() override;

  TOracleDataSet* QryPar;
  qm::DataGrid* GridPar;
  TOracleNavigator* NavPar;
  QToolButton* BtnPrint;
  QToolButton* BtnClose;

  void FormCreate();
  void BtnPrintClick();
};
