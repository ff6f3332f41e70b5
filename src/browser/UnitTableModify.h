// "Modify Table": the column definitions of a table copied into the work table QUILLMARK$TABLE
// of the user's schema, edited in a grid and applied as ALTER TABLE ... MODIFY and COMMENT ON
// COLUMN. The work table's statements, its commits and the generated DDL run on a session of
// the window's own for the same user, so the main session's pending work is never committed.
// Modal.
#pragma once

#include <QDialog>
#include <QStringList>

#include "shell/ListKit.h"

class QPlainTextEdit;
class QPushButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;
class TOracleSession;

namespace qm {

class DataGrid;
class DropCombo;

class TFrmTableModify : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlTableSt, SqlAddTable, SqlColumn, SqlUser, SqlTable;
  static const QStringList TypeChoices, NullChoices;

  explicit TFrmTableModify(QWidget* parent = nullptr);
  ~TFrmTableModify() override;

  TOracleSession* WorkSession;
  TOracleQuery *QryTableSt, *QryAddTable, *QryExec;
  TOracleDataSet *QryColumn, *QryColumn2, *QryUser, *QryTable;
  TOracleDataModel* DsColumn;
  DropCombo *CbOwner, *CbTable;
  QPushButton *BtnLoadColumns, *BtnApply, *BtnCancel;
  DataGrid* GridColumn;
  TOracleNavigator* NavColumn;
  QPlainTextEdit* MemoComments;

  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void LoadColumns();
  void ApplyChanges();
  // What the grid's cell edits do beyond storing the value (LENGTH against TYPE).
  void FieldEntered(const QString& field);

private:
  void stateChanged();
  void showComment();
  bool marking_ = false;
};

}  // namespace qm
