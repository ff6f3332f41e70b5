// "Structure": one table's owner, tablespace, storage, comment and columns, with the declared
// record size; leads to its indexes, triggers, constraints and the keys that reference it, and
// creates a snapshot log on it. Modal.
#pragma once

#include <QDialog>
#include <QStringList>

#include "shell/ListKit.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TOracleDataSet;
class TOracleQuery;

namespace qm {

class DataGrid;

class TFrmEstrutura : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlColumn, SqlTable, SqlTableBand, SqlComment;

  explicit TFrmEstrutura(QWidget* parent = nullptr);
  ~TFrmEstrutura() override;

  TOracleDataSet* QryColumn;
  TOracleDataSet* QryTable;
  TOracleDataSet* QryTableBand;
  TOracleQuery* QryComment;
  TOracleQuery* QryExec;
  DataGrid* GridCol;
  QLineEdit *EdTableName, *EdOwner, *EdTableSpace, *EdInitial, *EdNext, *EdMinExt, *EdMaxExt,
      *EdPctIncrease, *EdPctUsed, *EdPctFree, *EdRecordSize;
  QPlainTextEdit* MemoTableComments;
  QPlainTextEdit* MemoComments;
  QCheckBox* CbComment;
  QPushButton *BtnIndice, *BtnTrigger, *BtnDepen, *BtnConstraints, *BtnSnapLog;

  // Opens the column list and the table row for OWNER.TABLE under CAPTION; the record size too
  // when WITHBAND.
  void OpenTable(const QString& owner, const QString& table, const QString& caption, bool withBand);
  // As the SQL window's picker and the editors open it.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void QryColumnAfterOpen();
  void QryColumnAfterScroll();
  void BtnIndiceClick();
  void BtnTriggerClick();
  void BtnDepenClick();
  void BtnConstraintsClick();
  void BtnSnapLogClick();
  void GridColDblClick(int column);

  // Owner and table of the buttons: the current column row's.
  QString RowOwner() const;
  QString RowTable() const;

protected:
  void done(int r) override;

private:
  void showTableRow();
};

// "Tables referenced by": the foreign keys that point at a table's primary key. Modal.
class TFrmTableDepen : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlDepen;
  explicit TFrmTableDepen(QWidget* parent = nullptr);
  TOracleDataSet* QryDepen;
  DataGrid* GridDepen;
  // Lists the keys that reference OWNER's primary key PKNAME.
  void OpenKey(const QString& owner, const QString& pkName);
};

}  // namespace qm
