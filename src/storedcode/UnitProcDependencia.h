// "Dependences": what one stored object refers to (ALL_DEPENDENCIES). A modal dialog.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;

namespace qm {
class DataGrid;
}

class TFrmProcDependencia : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlDependencia;

  explicit TFrmProcDependencia(QWidget* parent = nullptr);
  ~TFrmProcDependencia() override;

  TOracleDataSet* QryDependencia;  // :OWNER, :NAME (strings)
  TOracleDataModel* DsDependencia;
  QLabel* LblDependencia;
  qm::DataGrid* GridDependencia;
  QToolButton* BtnClose;

  void OpenDependencies(const QString& owner, const QString& name);

protected:
  void done(int result) override;
};
