// "Parameters": the instance's documented initialisation parameters with a name filter; "All
// Parameters" opens the list of every parameter the kernel knows. A child window of the frame.
#pragma once

#include <QStringList>

#include "shell/UnitFrmBase.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
namespace admin {
class FieldPanel;
}
}  // namespace qm

class TFrmParametro : public TFrmBase {
  Q_OBJECT
public:
  static const QStringList SqlParametro;
  // With a filter: the rows whose NAME contains it, as stored (names are lower case).
  static const QStringList SqlParametroFiltered;
  static const QStringList FilterItems;

  explicit TFrmParametro(QWidget* parent = nullptr);
  ~TFrmParametro() override;

  TOracleDataSet* QryParametro;
  qm::DataGrid* GridParametro;
  TOracleNavigator* NavParametro;
  QComboBox* CbFilter;
  QToolButton* BtnPrint;
  QToolButton* BtnAllParameters;
  QToolButton* BtnClose;
  QLineEdit* EditNum;
  QLineEdit* EditName;
  QLineEdit* EditValue;
  QLineEdit* EditType;
  QLineEdit* EditDescription;

  void FormCreate();
  void CbFilterChange();
  void BtnPrintClick();
  void BtnAllParametersClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  qm::admin::FieldPanel* panel_;
  QString filter_;
};
