// "Session Statistics": the non-zero statistics of one session. A modal dialog, freed when closed.
#pragma once

#include <QDialog>
#include <QStringList>

class QToolButton;
class TOracleDataModel;
class TOracleDataSet;

namespace qm {
class DataGrid;
}

class TFrmSessStat : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlStatSess;
  // Shown when the first open finds the views unreadable.
  static const QString AccessErrorText;

  explicit TFrmSessStat(QWidget* parent = nullptr);
  ~TFrmSessStat() override;

  TOracleDataSet* QryStatSess;  // :SID (integer)
  TOracleDataModel* DsStatSess;
  qm::DataGrid* GridStatSess;
  QToolButton* BtnClose;

  void FormCreate();

protected:
  void done(int result) override;
};
