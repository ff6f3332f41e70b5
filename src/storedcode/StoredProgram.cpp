#include "StoredProgram.h"
#include "controls/Palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QThread>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "EditorPieces.h"
#include "StoredCodeText.h"
#include "UnitProcDependencia.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;

namespace qm::storedcode {

const ProgramKind& ProcedureKind() {
  static const ProgramKind k{"PROCEDURE", "PROCEDURE ", "Procedures", "Procedure", true, "Last Change"};
  return k;
}
const ProgramKind& ProcedureMdiKind() {
  static const ProgramKind k{"PROCEDURE", "PROCEDURE ", "Procedure", "Procedure", false, "Last Change:"};
  return k;
}
const ProgramKind& FunctionKind() {
  static const ProgramKind k{"FUNCTION", "FUNCTION ", "Function", "Function", true, "Last Change"};
  return k;
}
const ProgramKind& PackageKind() {
  static const ProgramKind k{"PACKAGE", "PACKAGE ", "Packages", "Package", true, "Last Change"};
  return k;
}
const ProgramKind& PackageBodyKind() {
  static const ProgramKind k{"PACKAGE BODY", "PACKAGE BODY ", "PackageBody", "Package Body", true, "Last Change"};
  return k;
}

class TableCombo : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;
  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

QStringList ProgramEditor::SqlProcedure(const QString& objectType) {
  return {QStringLiteral("SELECT * FROM ALL_OBJECTS WHERE OBJECT_TYPE = '%1' AND OBJECT_NAME = :StrProc "
                         "AND OWNER = :StrUsuario").arg(objectType)};
}

// Read in line order; line 1 is rebuilt on arrival, so it comes as stored.
QStringList ProgramEditor::SqlProcBody(const QString& objectType) {
  return {QStringLiteral("select line, name, owner, replace(replace(text,chr(10),''),chr(13),'') text "
                         "from ALL_SOURCE WHERE NAME = :StrProc AND OWNER = :StrUsuario AND TYPE = '%1' "
                         "order by line").arg(objectType)};
}

const QStringList ProgramEditor::SqlTable = {
    "SELECT OWNER, TABLE_NAME FROM ALL_TABLES WHERE TABLE_NAME LIKE :TABLE_NAME || '%' "};
const QStringList ProgramEditor::SqlColumn = {
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME ORDER BY COLUMN_NAME"};
const QStringList ProgramEditor::SqlPrimaryKey = {
    " SELECT ", "   CONSTRAINT_NAME ", " FROM ", "   ALL_CONSTRAINTS ", " WHERE ", "   OWNER = :OWNER",
    " AND ", "   TABLE_NAME = :TABLE_NAME", " AND ", "   CONSTRAINT_TYPE = 'P'"};
const QStringList ProgramEditor::SqlKeyColumns = {
    " SELECT ", "   COLUMN_NAME", " FROM ", "   ALL_CONS_COLUMNS ", " WHERE ", "   OWNER = :OWNER",
    " AND ", "   TABLE_NAME = :TABLE_NAME", " AND ", "   CONSTRAINT_NAME = :CONSTRAINT_NAME",
    " ORDER BY POSITION"};

namespace {
QLineEdit* headerField(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  e->setFrame(false);
  return e;
}
}  // namespace

ProgramEditor::ProgramEditor(QWidget* parent, const ProgramKind& kind) : QWidget(parent), kind_(kind) {
  setObjectName(QStringLiteral("ProgramEditor"));
  QryProcedure = makeDataSet(this, "QryProcedure", SqlProcedure(kind.objectType), true);
  QryProcedure->DeclareVariable(QStringLiteral("StrProc"), otString);
  QryProcedure->DeclareVariable(QStringLiteral("StrUsuario"), otString);
  QryProcBody = makeQuery(this, "QryProcBody", SqlProcBody(kind.objectType));
  QryProcBody->DeclareVariable(QStringLiteral("StrProc"), otString);
  QryProcBody->DeclareVariable(QStringLiteral("StrUsuario"), otString);
  QryProcBody->Threaded = true;
  // The rows are taken on the worker thread itself (a hand-over to the main thread for each of
  // 20 000 lines costs more than fetching them); progress and the end come to the main thread.
  QryProcBody->ThreadSynchronized = false;
  // Source lines are many and short: fetch them in large batches.
  QryProcBody->ReadBuffer = 500;
  QryExec = makeQuery(this, "QryExec", {});
  QryTable = makeQuery(this, "QryTable", SqlTable);
  QryTable->DeclareVariable(QStringLiteral("TABLE_NAME"), otString);
  QryColumn = makeQuery(this, "QryColumn", SqlColumn);
  QryColumn->DeclareVariable(QStringLiteral("OWNER"), otString);
  QryColumn->DeclareVariable(QStringLiteral("TABLE_NAME"), otString);

  buildUi();

  connect(QryProcedure, &TOracleDataSet::AfterOpen, this, [this] { showHeader(); });
  connect(QryProcedure, &TOracleDataSet::AfterScroll, this, [this] { showHeader(); });
  connect(QryProcedure, &TOracleDataSet::AfterClose, this, [this] { showHeader(); });
  connect(QryProcBody, &TOracleQuery::OnThreadExecuted, this, [this](TOracleQuery*) { sourceExecuted(); },
          Qt::DirectConnection);
  connect(QryProcBody, &TOracleQuery::OnThreadRecord, this, [this](TOracleQuery*) { sourceRecord(); },
          Qt::DirectConnection);
  connect(QryProcBody, &TOracleQuery::OnThreadFinished, this, [this](TOracleQuery*) { sourceFinished(); },
          Qt::QueuedConnection);
  connect(QryProcBody, &TOracleQuery::OnThreadError, this,
          [this](TOracleQuery*, int, const QString& message) { sourceError(message); }, Qt::QueuedConnection);
}

ProgramEditor::~ProgramEditor() {
  // The statement objects are children freed after this class's members: stop the worker and
  // keep its last events away from a half-destroyed window.
  QryProcBody->disconnect(this);
  QryProcedure->disconnect(this);
  stopWorker();
}

void ProgramEditor::stopWorker() {
  if (!QryProcBody->ThreadRunning()) return;
  QryProcBody->BreakThread();
  // The worker delivers nothing it waits for, so it ends on its own once told to stop.
  while (QryProcBody->ThreadRunning()) QThread::msleep(1);
}

void ProgramEditor::buildUi() {
  ToolBar = toolBar(this);
  BtnSearch = toolButton(ToolBar, "BtnSearch", QStringLiteral("Find"), QStringLiteral("Search"));
  BtnReplace = toolButton(ToolBar, "BtnReplace", QStringLiteral("Replace"), QStringLiteral("Find and Replace"));
  BtnFont = toolButton(ToolBar, "BtnFont", QStringLiteral("Font"), QStringLiteral("Change Font"));
  BtnSave = toolButton(ToolBar, "BtnSave", QStringLiteral("Save"), QStringLiteral("Save File"));
  BtnPrint = toolButton(ToolBar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print"));
  ToolBar->addSeparator();
  BtnCopy = toolButton(ToolBar, "BtnCopy", QStringLiteral("Copy"), QStringLiteral("Copy"));
  BtnPaste = toolButton(ToolBar, "BtnPaste", QStringLiteral("Paste"), QStringLiteral("Paste"));
  BtnUndo = toolButton(ToolBar, "BtnUndo", QStringLiteral("Undo"), QStringLiteral("Undo"));
  ToolBar->addSeparator();
  BtnCompile = toolButton(ToolBar, "BtnCompile", QStringLiteral("Compile"), QStringLiteral("Compile"));
  BtnShowErrors = toolButton(ToolBar, "BtnShowErrors", QStringLiteral("Errors"), QStringLiteral("Show Errors"));
  BtnReload = toolButton(ToolBar, "BtnReload", QStringLiteral("Reload"), QStringLiteral("Reload"));
  BtnDependences = toolButton(ToolBar, "BtnDependences", QStringLiteral("Depends"), QStringLiteral("Dependences"));
  ToolBar->addSeparator();
  BtnClose = toolButton(ToolBar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("PanelHeader"));
  auto* hg = new QGridLayout(header);
  hg->setContentsMargins(8, 4, 8, 4);
  hg->setHorizontalSpacing(6);
  EditName = headerField(header, "EditName");
  EditOwner = headerField(header, "EditOwner");
  EditCreated = headerField(header, "EditCreated");
  EditLastChange = headerField(header, "EditLastChange");
  EditStatus = headerField(header, "EditStatus");
  LblLastChange = new QLabel(kind_.lastChangeLabel, header);
  LblLastChange->setObjectName(QStringLiteral("LblLastChange"));
  hg->addWidget(new QLabel(QStringLiteral("Name:"), header), 0, 0);
  hg->addWidget(EditName, 0, 1);
  hg->addWidget(new QLabel(QStringLiteral("Owner:"), header), 0, 2);
  hg->addWidget(EditOwner, 0, 3);
  hg->addWidget(new QLabel(QStringLiteral("Status:"), header), 0, 4);
  hg->addWidget(EditStatus, 0, 5);
  hg->addWidget(new QLabel(QStringLiteral("Created:"), header), 1, 0);
  hg->addWidget(EditCreated, 1, 1);
  hg->addWidget(LblLastChange, 1, 2);
  hg->addWidget(EditLastChange, 1, 3);
  LblProcedure = new QLabel(QStringLiteral("Procedure"), header);
  LblProcedure->setObjectName(QStringLiteral("LblProcedure"));
  LblProcedure->hide();
  LblUsuario = new QLabel(QStringLiteral("Usuario"), header);
  LblUsuario->setObjectName(QStringLiteral("LblUsuario"));
  LblUsuario->hide();
  BtnCancelLoading = new QPushButton(QStringLiteral("Cancel Loading"), header);
  BtnCancelLoading->setObjectName(QStringLiteral("BtnCancelLoading"));
  BtnCancelLoading->hide();
  CbWordWrap = new QCheckBox(QStringLiteral("WordWrap"), header);
  CbWordWrap->setObjectName(QStringLiteral("CbWordWrap"));
  hg->addWidget(BtnCancelLoading, 1, 4, 1, 1);
  hg->addWidget(CbWordWrap, 1, 5);
  hg->setColumnStretch(1, 2);
  hg->setColumnStretch(3, 2);
  hg->setColumnStretch(5, 1);

  PanelTable = new QWidget(this);
  PanelTable->setObjectName(QStringLiteral("PanelTable"));
  auto* tl = new QHBoxLayout(PanelTable);
  tl->setContentsMargins(8, 0, 8, 4);
  auto* combo = new TableCombo(PanelTable);
  combo->beforePopup = [this] { guard(this, [this] { CbTableDropDown(); }); };
  CbTable = combo;
  CbTable->setObjectName(QStringLiteral("CbTable"));
  CbTable->setEditable(true);
  CbTable->setInsertPolicy(QComboBox::NoInsert);
  CbTable->setMinimumWidth(260);
  CbTable->setContextMenuPolicy(Qt::CustomContextMenu);
  CbTable->setToolTip(QStringLiteral("Right button: Properties, Generate Select, Generate Update"));
  tl->addWidget(new QLabel(QStringLiteral("Table:"), PanelTable));
  tl->addWidget(CbTable);
  tl->addStretch(1);
  PanelTable->setVisible(kind_.tablePicker);

  PopupTable = new QMenu(this);
  PopupTable->setObjectName(QStringLiteral("PopupTable"));
  QAction* properties = PopupTable->addAction(QStringLiteral("Properties"));
  properties->setObjectName(QStringLiteral("MenuProperties"));
  QAction* select = PopupTable->addAction(QStringLiteral("Generate Select"));
  select->setObjectName(QStringLiteral("MenuGenerateSelect"));
  QAction* update = PopupTable->addAction(QStringLiteral("Generate Update"));
  update->setObjectName(QStringLiteral("MenuGenerateUpdate"));
  connect(PopupTable, &QMenu::aboutToShow, this,
          [properties] { properties->setEnabled(hasWindow(QStringLiteral("TFrmEstrutura"))); });
  connect(CbTable, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupTable->popup(CbTable->mapToGlobal(at)); });
  connect(properties, &QAction::triggered, this, [this] { guard(this, [this] { MenuPropertiesClick(); }); });
  connect(select, &QAction::triggered, this, [this] { guard(this, [this] { MenuGenerateSelectClick(); }); });
  connect(update, &QAction::triggered, this, [this] { guard(this, [this] { MenuGenerateUpdateClick(); }); });

  MemoProc = new SqlEditor(this);
  MemoProc->setObjectName(QStringLiteral("MemoProc"));
  MemoProc->setCompletionSession([] { return mainSession(); });
  guard(this, [this] { frame().LoadKey(MemoProc); });
  Status = new StatusStrip(this, MemoProc);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  layout->addWidget(header);
  layout->addWidget(PanelTable);
  layout->addWidget(MemoProc, 1);
  layout->addWidget(Status);

  auto on = [this](QToolButton* b, void (ProgramEditor::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
  };
  on(BtnSearch, &ProgramEditor::BtnSearchClick);
  on(BtnReplace, &ProgramEditor::BtnReplaceClick);
  on(BtnFont, &ProgramEditor::BtnFontClick);
  on(BtnSave, &ProgramEditor::BtnSaveClick);
  on(BtnPrint, &ProgramEditor::BtnPrintClick);
  on(BtnCopy, &ProgramEditor::BtnCopyClick);
  on(BtnPaste, &ProgramEditor::BtnPasteClick);
  on(BtnUndo, &ProgramEditor::BtnUndoClick);
  on(BtnCompile, &ProgramEditor::BtnCompileClick);
  on(BtnShowErrors, &ProgramEditor::BtnShowErrorsClick);
  on(BtnReload, &ProgramEditor::BtnReloadClick);
  on(BtnDependences, &ProgramEditor::BtnDependencesClick);
  connect(BtnClose, &QToolButton::clicked, this, &ProgramEditor::closeRequested);
  connect(BtnCancelLoading, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnCancelLoadingClick(); }); });
  connect(CbWordWrap, &QCheckBox::toggled, MemoProc, &SqlEditor::setWordWrap);
}

void ProgramEditor::SetObject(const QString& owner, const QString& name) {
  LblUsuario->setText(owner);
  LblProcedure->setText(name);
}

QString ProgramEditor::headerText(const QString& field) const { return currentText(QryProcedure, field); }

void ProgramEditor::showHeader() {
  EditName->setText(headerText(QStringLiteral("OBJECT_NAME")));
  EditOwner->setText(headerText(QStringLiteral("OWNER")));
  EditCreated->setText(headerText(QStringLiteral("CREATED")));
  EditLastChange->setText(headerText(QStringLiteral("LAST_DDL_TIME")));
  const QString status = headerText(QStringLiteral("STATUS"));
  EditStatus->setText(status);
  QPalette p = EditStatus->palette();
  p.setColor(QPalette::Text, themedText(status == QLatin1String("INVALID") ? QColor(Qt::red) : QColor(Qt::black)));
  EditStatus->setPalette(p);
  for (QLineEdit* e : {EditName, EditOwner, EditCreated, EditLastChange, EditStatus}) e->setCursorPosition(0);
}

void ProgramEditor::LoadObject() {
  QryProcedure->Close();
  QryProcedure->SetVariable(QStringLiteral("StrUsuario"), LblUsuario->text());
  QryProcedure->SetVariable(QStringLiteral("StrProc"), LblProcedure->text());
  QryProcedure->Open();
  QryProcBody->ClearVariables();
  QryProcBody->SetVariable(QStringLiteral("StrUsuario"), LblUsuario->text());
  QryProcBody->SetVariable(QStringLiteral("StrProc"), LblProcedure->text());
  loaded_ = true;
  ReloadSource();
}

void ProgramEditor::ReloadSource() {
  if (QryProcBody->ThreadRunning()) {
    if (loading_) return;
    // The last run has delivered its end and is winding down: wait for it.
    stopWorker();
  }
  MemoProc->clear();
  QryProcBody->Close();
  // Loading from here: the worker's first event may come before Execute returns control.
  loading_ = true;
  rows_ = 0;
  BtnCancelLoading->setText(QStringLiteral("Cancel Loading"));
  BtnCancelLoading->show();
  Status->frozen = true;
  ToolBar->setEnabled(false);
  MemoProc->setReadOnly(true);
  try {
    QryProcBody->Execute();
  } catch (...) {
    loading_ = false;
    Status->frozen = false;
    ToolBar->setEnabled(true);
    MemoProc->setReadOnly(false);
    throw;
  }
}

// On the worker thread: the main thread leaves the buffer alone until the end is delivered.
void ProgramEditor::sourceExecuted() {
  buffer_.clear();
  rowOwner_.clear();
  rowName_.clear();
}

// On the worker thread.
void ProgramEditor::sourceRecord() {
  if (buffer_.isEmpty()) {
    rowName_ = QryProcBody->FieldAsString(1);
    rowOwner_ = QryProcBody->FieldAsString(2);
  }
  buffer_ << QryProcBody->FieldAsString(3);
  const int rows = ++rows_;
  if (rows % 100 == 0) {
    const QString line = QryProcBody->FieldAsString(0);
    QMetaObject::invokeMethod(this, [this, line] {
      if (!loading_) return;
      BtnCancelLoading->setText(QStringLiteral("Cancel Loading ") + line);
      emit loadProgress(line.toInt());
    }, Qt::QueuedConnection);
  }
}

void ProgramEditor::sourceFinished() {
  loading_ = false;
  MemoProc->setReadOnly(false);
  MemoProc->setLines(buffer_.isEmpty() ? QStringList()
                                        : CreateOrReplaceText(buffer_, kind_.typeWord, rowOwner_, rowName_));
  buffer_.clear();
  MemoProc->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  MemoProc->setModified(false);
  Status->frozen = false;
  MemoProc->setCaret(0, 0);
  MemoProc->scrollCaretIntoView();
  MemoProc->setFocus();
  BtnCancelLoading->hide();
  ToolBar->setEnabled(true);
}

void ProgramEditor::sourceError(const QString& message) {
  Dialogs::message(this, message, QApplication::applicationName());
}

void ProgramEditor::BtnCancelLoadingClick() {
  if (QryProcBody->ThreadRunning()) QryProcBody->BreakThread();
}

void ProgramEditor::BtnSearchClick() { OpenFind(this, MemoProc, FindDialog); }

void ProgramEditor::BtnReplaceClick() { OpenReplace(this, MemoProc, ReplaceDialog); }

void ProgramEditor::BtnFontClick() { MemoProc->chooseFont(); }

void ProgramEditor::BtnSaveClick() {
  const QString file = Dialogs::saveFile(this, QStringLiteral("Save File"),
                                         headerText(QStringLiteral("OBJECT_NAME")) + QStringLiteral(".SQL"));
  if (file.isEmpty()) return;
  QString error;
  if (!WriteLines(file, MemoProc->lines(), error)) throw EDatabaseError(error);
}

void ProgramEditor::BtnPrintClick() {
  MemoProc->printPreview(headerText(QStringLiteral("OWNER")) + QLatin1Char('.') +
                         headerText(QStringLiteral("OBJECT_NAME")));
}

void ProgramEditor::BtnCopyClick() {
  MemoProc->selectAll(true);
  MemoProc->copy();
}

void ProgramEditor::BtnPasteClick() { MemoProc->paste(); }

void ProgramEditor::BtnUndoClick() { MemoProc->undo(); }

void ProgramEditor::BtnCompileClick() {
  const QString before = Status->statusText();
  Status->setStatusText(QStringLiteral("Compiling... Wait"));
  try {
    BusyCursor busy;
    QryExec->Close();
    QryExec->DeleteVariables();
    QryExec->SQL() = MemoProc->lines();
    QryExec->Execute();
    // The server keeps the text now, errors or not.
    MemoProc->setModified(false);
    QryProcedure->Close();
    QryProcedure->Open();
  } catch (...) {
    // The arrow and the status line are back before the error is shown.
    Status->setStatusText(before);
    throw;
  }
  Status->setStatusText(QStringLiteral("Done..."));
}

void ProgramEditor::BtnShowErrorsClick() {
  ShowErrors(this, MemoProc, LblUsuario->text(), LblProcedure->text(), kind_.objectType,
             QStringLiteral("No Errors Found!"));
}

bool ProgramEditor::MayClose() {
  if (loading_) return false;
  if (!MemoProc->isModified()) return true;
  return Dialogs::confirm(this,
                          QStringLiteral("The source of %1.%2 was changed and not compiled. Close it and lose "
                                         "the changes?")
                              .arg(LblUsuario->text(), LblProcedure->text()),
                          QApplication::applicationName(), QMessageBox::Warning);
}

void ProgramEditor::BtnReloadClick() {
  if (MemoProc->isModified() &&
      !Dialogs::confirm(this, QStringLiteral("The source was changed. Reload it and lose the changes?"),
                        QApplication::applicationName()))
    return;
  if (!loaded_) {
    LoadObject();
    return;
  }
  QryProcedure->Close();
  QryProcedure->Open();
  ReloadSource();
}

void ProgramEditor::BtnDependencesClick() {
  auto dialog = std::make_unique<TFrmProcDependencia>(this);
  dialog->OpenDependencies(headerText(QStringLiteral("OWNER")), headerText(QStringLiteral("OBJECT_NAME")));
  dialog->exec();
}

void ProgramEditor::CbTableDropDown() {
  const QString text = CbTable->currentText().toUpper();
  QryTable->Close();
  QryTable->SetVariable(QStringLiteral("TABLE_NAME"), text + QLatin1Char('%'));
  QStringList items;
  {
    BusyCursor busy;
    QryTable->Execute();
    while (!QryTable->Eof()) {
      items << QryTable->FieldAsString(0) + QLatin1Char('.') + QryTable->FieldAsString(1);
      QryTable->Next();
    }
    QryTable->Close();
  }
  const QSignalBlocker block(CbTable);
  CbTable->clear();
  CbTable->addItems(items);
  CbTable->setEditText(text);
}

QStringList ProgramEditor::columnsOf(const QString& owner, const QString& table) {
  QStringList columns;
  QryColumn->Close();
  QryColumn->SetVariable(QStringLiteral("OWNER"), owner);
  QryColumn->SetVariable(QStringLiteral("TABLE_NAME"), table);
  QryColumn->Execute();
  while (!QryColumn->Eof()) {
    columns << QryColumn->FieldAsString(0);
    QryColumn->Next();
  }
  QryColumn->Close();
  return columns;
}

void ProgramEditor::MenuPropertiesClick() {
  QString owner, table;
  SplitTableText(CbTable->currentText(), owner, table);
  openObjectWindow(QStringLiteral("TFrmEstrutura"), owner, table, QStringLiteral("TABLE"));
}

void ProgramEditor::MenuGenerateSelectClick() {
  QString owner, table;
  SplitTableText(CbTable->currentText(), owner, table);
  QApplication::clipboard()->setText(SelectTemplate(CbTable->currentText(), columnsOf(owner, table)));
}

void ProgramEditor::MenuGenerateUpdateClick() {
  QString owner, table;
  SplitTableText(CbTable->currentText(), owner, table);
  const QStringList columns = columnsOf(owner, table);
  QStringList keys;
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL() = SqlPrimaryKey;
  QryExec->DeclareVariable(QStringLiteral("OWNER"), otString);
  QryExec->DeclareVariable(QStringLiteral("TABLE_NAME"), otString);
  QryExec->SetVariable(QStringLiteral("OWNER"), owner);
  QryExec->SetVariable(QStringLiteral("TABLE_NAME"), table);
  QryExec->Execute();
  const QString constraint = QryExec->Eof() ? QString() : QryExec->FieldAsString(0);
  QryExec->Close();
  if (!constraint.isEmpty()) {
    QryExec->SQL() = SqlKeyColumns;
    QryExec->DeclareVariable(QStringLiteral("CONSTRAINT_NAME"), otString);
    QryExec->SetVariable(QStringLiteral("CONSTRAINT_NAME"), constraint);
    QryExec->Execute();
    while (!QryExec->Eof()) {
      keys << QryExec->FieldAsString(0);
      QryExec->Next();
    }
    QryExec->Close();
  }
  QryExec->DeleteVariables();
  QApplication::clipboard()->setText(UpdateTemplate(CbTable->currentText(), columns, keys));
}

}  // namespace qm::storedcode
