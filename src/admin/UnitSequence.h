// "Sequences": the sequences the user can see, created through a dialog and dropped from the
// grid's menu. A child window of the frame.
#pragma once

#include <QStringList>

#include "shell/UnitFrmBase.h"

class QMenu;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;

namespace qm {
class DataGrid;
}

class TFrmSequence : public TFrmBase {
  Q_OBJECT
public:
  static const QStringList SqlSequence;

  explicit TFrmSequence(QWidget* parent = nullptr);
  ~TFrmSequence() override;

  TOracleDataSet* QrySequence;
  TOracleQuery* QryExec;
  qm::DataGrid* GridSequence;
  TOracleNavigator* NavSequence;
  QToolButton* BtnClose;
  QToolButton* BtnCreate;
  QMenu* PopupSequence;

  void BtnCreateClick();
  void DropSequenceClick();

protected:
  void closeEvent(QCloseEvent* event) override;
};
