// "SnapShots": every snapshot with its refresh job's state, filtered by name and job state;
// refreshed (complete or fast), dropped or created from here. A child window of the frame.
#pragma once

#include "UnitSnapshot.h"

class QComboBox;
class QMenu;
class TOracleNavigator;
class TOracleQuery;

namespace qm {
class DataGrid;
}

class TFrmSnapAll : public TFrmSnapshot {
  Q_OBJECT
public:
  static const QStringList SqlSnapAll;

  explicit TFrmSnapAll(QWidget* parent = nullptr);
  ~TFrmSnapAll() override;

  TOracleQuery* QryExec;
  QLineEdit* EditFilterName;
  QComboBox* CbStatus;
  QToolButton* BtnRefresh;
  TOracleNavigator* NavSnapshot;
  qm::DataGrid* GridSnapshot;
  QMenu* PopupSnapshot;

  void FormActivate() override;
  void BtnRefreshClick();
  void RefreshCompleteClick();
  void RefreshFastClick();
  void DropSnapshotClick();
  void BtnNewClick() override;

private:
  void refresh(const QString& method);
  QString currentRef() const;
};
