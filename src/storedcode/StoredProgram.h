// The stored program editor every procedure, function, package and package body window is made
// of: the header of the object, its source loaded on the statement's worker thread as a
// complete CREATE OR REPLACE text, compile, errors, dependencies, find and replace, save, print
// and the table picker. The windows (modal dialogs and child windows) only host it.
#pragma once

#include <QPointer>
#include <atomic>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TOracleDataSet;
class TOracleQuery;

namespace qm {
class SqlEditor;
}

namespace qm::storedcode {

class StatusStrip;
class TFindDialog;
class TReplaceDialog;

// What tells the kinds apart.
struct ProgramKind {
  QString objectType;    // ALL_OBJECTS / ALL_SOURCE type: "PROCEDURE", "PACKAGE BODY"...
  QString typeWord;      // the first line's type word, with its trailing blank
  QString modalCaption;  // the modal window's caption
  QString childCaption;  // the child window's caption starts with it: "Procedure"
  bool tablePicker = true;
  QString lastChangeLabel = QStringLiteral("Last Change");
};
const ProgramKind& ProcedureKind();
const ProgramKind& ProcedureMdiKind();
const ProgramKind& FunctionKind();
const ProgramKind& PackageKind();
const ProgramKind& PackageBodyKind();

// The editor's table drop-down: it fills its list as it opens.
class TableCombo;

class ProgramEditor : public QWidget {
  Q_OBJECT
public:
  static QStringList SqlProcedure(const QString& objectType);
  static QStringList SqlProcBody(const QString& objectType);
  static const QStringList SqlTable;
  static const QStringList SqlColumn;
  static const QStringList SqlPrimaryKey;
  static const QStringList SqlKeyColumns;

  ProgramEditor(QWidget* parent, const ProgramKind& kind);
  ~ProgramEditor() override;

  const ProgramKind& Kind() const { return kind_; }

  QLabel* LblProcedure;   // hidden: the object's name
  QLabel* LblUsuario;     // hidden: its owner
  TOracleDataSet* QryProcedure;
  TOracleQuery* QryProcBody;  // worker thread
  TOracleQuery* QryExec;
  TOracleQuery* QryTable;
  TOracleQuery* QryColumn;

  QToolBar* ToolBar;
  QToolButton* BtnSearch;
  QToolButton* BtnReplace;
  QToolButton* BtnFont;
  QToolButton* BtnSave;
  QToolButton* BtnPrint;
  QToolButton* BtnCopy;
  QToolButton* BtnPaste;
  QToolButton* BtnUndo;
  QToolButton* BtnCompile;
  QToolButton* BtnShowErrors;
  QToolButton* BtnReload;
  QToolButton* BtnDependences;
  QToolButton* BtnClose;

  QLineEdit* EditName;
  QLineEdit* EditOwner;
  QLineEdit* EditCreated;
  QLineEdit* EditLastChange;
  QLineEdit* EditStatus;
  QLabel* LblLastChange;
  QPushButton* BtnCancelLoading;
  QCheckBox* CbWordWrap;
  QWidget* PanelTable;
  QComboBox* CbTable;
  QMenu* PopupTable;
  SqlEditor* MemoProc;
  StatusStrip* Status;
  QPointer<TFindDialog> FindDialog;
  QPointer<TReplaceDialog> ReplaceDialog;

  bool Loading() const { return loading_; }
  // True when the window may close: nothing was changed since the source was loaded or
  // compiled, or the user agrees to lose the changes.
  bool MayClose();
  bool Loaded() const { return loaded_; }
  int RowsRead() const { return rows_; }

  // Reads the header and starts the source on the worker thread.
  void LoadObject();
  // Empties the editor and reads the source again.
  void ReloadSource();
  // Sets the hidden labels.
  void SetObject(const QString& owner, const QString& name);

  void BtnSearchClick();
  void BtnReplaceClick();
  void BtnFontClick();
  void BtnSaveClick();
  void BtnPrintClick();
  void BtnCopyClick();
  void BtnPasteClick();
  void BtnUndoClick();
  void BtnCompileClick();
  void BtnShowErrorsClick();
  // "Reload": asks first when the text was changed since it was loaded.
  void BtnReloadClick();
  void BtnDependencesClick();
  void BtnCancelLoadingClick();
  void CbTableDropDown();
  void MenuPropertiesClick();
  void MenuGenerateSelectClick();
  void MenuGenerateUpdateClick();

signals:
  void closeRequested();
  // Every 100 source lines, on the main thread, after the cancel button shows LINE.
  void loadProgress(int line);

private:
  void buildUi();
  void stopWorker();
  void showHeader();
  QString headerText(const QString& field) const;
  void sourceExecuted();
  void sourceRecord();
  void sourceFinished();
  void sourceError(const QString& message);
  QStringList columnsOf(const QString& owner, const QString& table);

  ProgramKind kind_;
  bool loading_ = false;
  bool loaded_ = false;
  std::atomic<int> rows_{0};
  QStringList buffer_;
  QString rowOwner_, rowName_;
};

}  // namespace qm::storedcode
