// "RollBack Segments": the rollback segments with storage and state, their status and storage
// changed from here, and the header contention with its hit ratio. A child window of the
// frame, one instance.
#pragma once

#include <QStringList>

#include "shell/UnitFrmBase.h"

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QRadioButton;
class QTextBrowser;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleQuery;

namespace qm {
class DataGrid;
}

class TFrmRollBack : public TFrmBase {
  Q_OBJECT
public:
  static const QStringList SqlRollBack;
  static const QStringList SqlContention;

  explicit TFrmRollBack(QWidget* parent = nullptr);
  ~TFrmRollBack() override;

  TOracleDataSet* QryRollBack;
  TOracleDataModel* DsRollBack;
  TOracleDataSet* QryContention;
  TOracleDataModel* DsContention;
  TOracleQuery* QryExec;  // the window's own statement object
  qm::DataGrid* GridRollBack;
  qm::DataGrid* GridContention;
  QTextBrowser* MemoNotes;
  QPlainTextEdit* MemoSql;
  QGroupBox* RbStatus;
  QButtonGroup* RbStatusItems;
  QToolButton* BtnClose;
  QToolButton* BtnApply;
  QToolButton* BtnRefresh;

  // 0 ONLINE, 1 OFFLINE, -1 none.
  int StatusItem() const;

  void FormCreate();
  void QryRollBackAfterScroll();
  void BtnApplyClick();
  // A click in the status group by the user, on ITEM.
  void RbStatusClick(int item);
  void BtnRefreshClick();
  void GridContentionDblClick();
  void BtnCloseClick();

private:
  void showStatus();
  void run(const QString& text);
  bool loading_ = false;  // the status group's clicks are not the user's
};
