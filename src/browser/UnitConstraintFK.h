// "Constraint FK": adds a foreign key from pairs of columns of a table and of the referenced
// table's primary key. Stays open after Ok; Cancel closes it.
#pragma once

#include <QDialog>
#include <QStringList>

#include "DdlText.h"
#include "shell/ListKit.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TOracleDataSet;
class TOracleQuery;

namespace qm {

class DropCombo;
class SortGrid;

class TFrmConstraintCreateFK : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlUser, SqlTable, SqlColumn, SqlColumnRefer;
  explicit TFrmConstraintCreateFK(QWidget* parent = nullptr);
  ~TFrmConstraintCreateFK() override;

  TOracleDataSet *QryUser, *QryTable, *QryColumn, *QryColumnRefer;
  TOracleQuery* QryExec;
  DropCombo *CbOwner, *CbTable, *CbOwnerRefer, *CbTableRefer, *CbColumn, *CbColumnRefer;
  QLineEdit* EdName;
  QCheckBox* CbDelete;
  SortGrid* GridColumn;
  QAction* MnuDeleteRow;
  QPushButton *BtnAddColumn, *BtnClearGrid, *BtnLoadColumns, *BtnOk, *BtnCancel;

  // Owner and table set, the referenced owner the same.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void FormActivate();
  void BtnLoadColumnsClick();
  void BtnAddColumnClick();
  void DeleteRowClick();
  void BtnClearGridClick();
  void BtnOkClick();
  void CbColumnDropDown();
  void CbColumnPicked(const QString& column);

  QVector<ColumnPair> Pairs() const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void cutGrid();
  QString pickedTable_, pickedTableRefer_;
};

}  // namespace qm
