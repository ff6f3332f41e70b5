// "Objects  in use": the objects one session has in use (V$ACCESS). A modal dialog.
#pragma once

#include <QDialog>
#include <QStringList>

class QToolButton;
class TOracleDataModel;
class TOracleDataSet;

namespace qm {
class DataGrid;
}

class TFrmAccess : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlAccess;

  explicit TFrmAccess(QWidget* parent = nullptr);
  ~TFrmAccess() override;

  TOracleDataSet* QryAccess;  // :SID (string)
  TOracleDataModel* DsAccess;
  qm::DataGrid* GridAccess;
  QToolButton* BtnClose;

protected:
  void done(int result) override;
};
