// " Edit owner.table": the rows of one table in an editable grid, under the query that reads
// them (which the user may change and run again). Edits stay in the main session's transaction
// until the frame's Commit or RollBack. A child window; each use opens a new one.
#pragma once

#include <QStringList>
#include <QWidget>

#include "shell/ListKit.h"

class QAction;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {

class DataGrid;
class SqlEditor;

class TFrmTableEdit : public QWidget, public ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmTableEdit(QWidget* parent = nullptr);
  ~TFrmTableEdit() override;

  TOracleDataSet* QryTable;
  SqlEditor* MemoSql;
  DataGrid* DBGridShow;
  TOracleNavigator* NavTable;
  QToolButton *BtnClose, *BtnRefreshRecor, *BtnCountRows, *BtnRun;
  QAction *MnuCopyResult, *MnuSumColumn;

  // The opening statement of OWNER.TABLE.
  static QString OpeningStatement(const QString& owner, const QString& table);
  // Shows the window in the frame and opens OWNER.TABLE.
  void OpenTable(const QString& owner, const QString& table);
  // Opened by id: the frame has shown the window already.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void BtnRunClick();
  void BtnRefreshRecorClick();
  void BtnCountRowsClick();
  void CopyResultToClipBoard();
  void SumThisColumn();

private:
  void load(const QString& owner, const QString& table);
  int selectedColumn() const;
};

}  // namespace qm
