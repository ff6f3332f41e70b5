// "Constraint Monitor": the constraints of the database by status, chiefly the disabled ones.
// A child window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmConstraintMonitor : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlConstraint;

  explicit TFrmConstraintMonitor(QWidget* parent = nullptr);
  ~TFrmConstraintMonitor() override;

  TOracleDataSet* QryConstraint;  // :STATUS (string)
  TOracleDataModel* DsConstraint;
  qm::DataGrid* GridConstraint;
  TOracleNavigator* NavConstraint;
  QToolButton* BtnClose;
  QComboBox* CbStatus;

  void FormCreate();
  void CbStatusChange();

protected:
  void closeEvent(QCloseEvent* event) override;
};
