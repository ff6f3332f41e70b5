// "Space Used by User": segment space per schema and segment type, without SYS and SYSTEM.
// A child window of the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmSpaceUsed : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlSpaceUsed;

  explicit TFrmSpaceUsed(QWidget* parent = nullptr);
  ~TFrmSpaceUsed() override;

  TOracleDataSet* QrySpaceUsed;
  TOracleDataModel* DsSpaceUsed;
  qm::DataGrid* GridSpaceUsed;
  TOracleNavigator* NavSpaceUsed;
  QToolButton* BtnPrint;
  QToolButton* BtnClose;

  void FormCreate();
  void BtnPrintClick();
  void BtnCloseClick();
};
