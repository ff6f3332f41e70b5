// "Index": composes CREATE INDEX from a table, a chosen list of its columns, a name, an owner,
// a storage clause and a tablespace, and runs it. Left only through Cancel. The primary-key
// dialog is this dialog with some controls hidden and its own OK.
#pragma once

#include <QDialog>
#include <QStringList>

#include "shell/ListKit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TOracleDataSet;
class TOracleQuery;

namespace qm {

class DropCombo;

class TFrmIndexCreate : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlColumn, SqlTable, SqlUser, SqlTablespace;
  static const QString DefaultStorage;

  explicit TFrmIndexCreate(QWidget* parent = nullptr);
  ~TFrmIndexCreate() override;

  TOracleDataSet* QryColumn;
  TOracleDataSet* QryTable;
  TOracleDataSet* QryUser;
  TOracleDataSet* QryTablespace;
  TOracleQuery* QryExec;

  DropCombo *CbTableOwner, *CbTable, *CbOwner, *CbTableSpace;
  QLineEdit* EdName;
  QLabel *LblName, *LblOwner, *LblTableSpace;
  QPlainTextEdit* MemoSt;
  QCheckBox* CbUnique;
  QListWidget *SrcList, *DstList;
  QPushButton *IncludeBtn, *IncAllBtn, *ExcludeBtn, *ExAllBtn, *BitBtn1, *BitBtn2;

  bool MayClose() const { return mayClose_; }

  // Table owner, index owner and table set, the columns loaded.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void FormActivate();
  void LoadColumns();
  void IncludeBtnClick();
  void ExcludeBtnClick();
  void IncAllBtnClick();
  void ExcAllBtnClick();
  void UpdateButtons();
  virtual void BitBtn1Click();
  void BitBtn2Click();

  QStringList IndexColumns() const;

protected:
  void changeEvent(QEvent* e) override;
  void done(int r) override;

private:
  void moveSelected(QListWidget* from, QListWidget* to);
  bool mayClose_ = false;
};

}  // namespace qm
