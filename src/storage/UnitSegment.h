// "Segments": the segments that have used more than a chosen share of their maximum number of
// extents. A child window of the frame, one instance.
#pragma once

#include <QStringList>

#include "shell/UnitFrmBase.h"

class QButtonGroup;
class QGroupBox;
class QSpinBox;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmSegment : public TFrmBase {
  Q_OBJECT
public:
  static const QStringList SqlSegment;

  explicit TFrmSegment(QWidget* parent = nullptr);
  ~TFrmSegment() override;

  TOracleDataSet* QrySegment;
  TOracleDataModel* DsSegment;
  qm::DataGrid* GridSegment;
  TOracleNavigator* NavSegment;
  QToolButton* BtnClose;
  QToolButton* BtnRefresh;
  QSpinBox* EditRange;
  QGroupBox* RbSort;
  QButtonGroup* RbSortItems;

  // The selected sort item, -1 for none.
  int SortItem() const;
  void setSortItem(int item);
  // The statement text as opened: the base text, then the sort clause on a line of its own.
  QStringList StatementLines() const;

  void FormCreate();
  void BtnRefreshClick();
  void RbSortClick();
  void BtnCloseClick();

private:
  void openList();
};
