// The trigger editor every trigger window is made of: the trigger as a form (name, table, table
// owner, status, timing, events) with its body, the CREATE OR REPLACE TRIGGER text assembled
// from them (keeping what the form does not show: UPDATE OF columns, REFERENCING, WHEN, row or
// statement level), compile, errors, enable, disable and drop. In list mode it steps through
// every trigger of one table.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QPointer>
#include <memory>

#include "EditorPieces.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QToolBar;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;

namespace qm {
class SqlEditor;
}

namespace qm::storedcode {

struct TriggerParts;

class TriggerEditor : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlTrigger;
  static const QStringList SqlTriggerTable;
  static const QStringList SqlStatus;

  // TABLELIST: all triggers of the table in LblUsuario.LblTable, with a navigator.
  TriggerEditor(QWidget* parent, bool tableList);
  ~TriggerEditor() override;

  bool TableList() const { return tableList_; }

  QLabel* LblUsuario;
  QLabel* LblTrigger;
  QLabel* LblTable;
  TOracleDataSet* QryTrigger;
  TOracleQuery* QryStatus;

  QLineEdit* EditTrigger;
  QLineEdit* EditTable;
  QLineEdit* EditTriggerOwner;
  QLineEdit* EditStatus;
  QGroupBox* RgType;
  QRadioButton* RbBefore;
  QRadioButton* RbAfter;
  QGroupBox* GbEvent;
  QCheckBox* CbInsert;
  QCheckBox* CbUpdate;
  QCheckBox* CbDelete;
  QToolButton* BtnClose;
  QToolButton* BtnRefresh;
  QToolButton* BtnDisable;
  QToolButton* BtnEnable;
  QToolButton* BtnDrop;
  TOracleNavigator* NavTrigger;

  QToolBar* ToolBar;
  QToolButton* BtnSearch;
  QToolButton* BtnSave;
  QToolButton* BtnPrint;
  QToolButton* BtnPrinterSetup;
  QToolButton* BtnCopy;
  QToolButton* BtnUndo;
  QToolButton* BtnCompile;
  QToolButton* BtnReload;
  QToolButton* BtnShowErrors;
  QToolButton* BtnShowSql;

  SqlEditor* MemoCorpoTrigger;
  SqlEditor* MemoSource;
  StatusStrip* Status;

  bool Loaded() const { return loaded_; }
  // True when the window may close: the body was not changed since it was loaded or compiled,
  // or the user agrees to lose the changes.
  bool MayClose();
  void SetObject(const QString& owner, const QString& triggerOrTable);
  void LoadObject();
  // The statement Compile runs, from the form and the body as they are now.
  QStringList AssembleText() const;

  void BtnSearchClick();
  void BtnSaveClick();
  void BtnPrintClick();
  void BtnPrinterSetupClick();
  void BtnCopyClick();
  void BtnUndoClick();
  void BtnCompileClick();
  void BtnReloadClick();
  void BtnShowErrorsClick();
  void BtnShowSqlClick();
  void BtnRefreshClick();
  void BtnDisableClick();
  void BtnEnableClick();
  void BtnDropClick();

signals:
  void closeRequested();

private:
  void buildUi();
  void showCurrent();
  // Another row (or the same one read again) is about to replace a changed body: asks first, and
  // when the user keeps the changes, goes back to the trigger being edited.
  void rowChanged();
  bool returning_ = false;
  void clearForm();
  QString current(const QString& field) const;
  QString triggerOwner() const;
  QString qualifiedTrigger() const;
  void readStatus();
  bool runTriggerStatement(const QString& question, const QString& statement);

  bool tableList_;
  bool loaded_ = false;
  // What the form does not show, from the current trigger row.
  QString rowOwner_, loadedName_, loadedTable_, loadedTableOwner_;
  bool forEachRow_ = true;
  QString referencing_, when_;
  QStringList updateOf_;
  QString triggerType_;
  std::unique_ptr<QPrinter> printer_;
  QPointer<TFindDialog> find_;
};

}  // namespace qm::storedcode
