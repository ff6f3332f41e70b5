#include "TriggerEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "StoredCodeText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SqlText.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

using namespace qm::kit;

namespace qm::storedcode {

const QStringList TriggerEditor::SqlTrigger = {
    "SELECT * FROM ALL_TRIGGERS WHERE OWNER = :StrUsuario AND TRIGGER_NAME = :StrTrigger"};
// Every trigger on the table, whoever owns it.
const QStringList TriggerEditor::SqlTriggerTable = {
    "SELECT * FROM ALL_TRIGGERS WHERE TABLE_OWNER = :StrUsuario AND TABLE_NAME = :StrTable"};
const QStringList TriggerEditor::SqlStatus = {
    "SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = 'TRIGGER'"};

namespace {
QLineEdit* field(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}
QToolButton* formButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}
// A name from the dictionary is quoted where it needs it; one the user typed stays as typed.
QString nameFor(const QLineEdit* edit, const QString& loaded) {
  const QString text = edit->text().trimmed();
  return !loaded.isEmpty() && text == loaded ? QuoteName(loaded) : text;
}
}  // namespace

TriggerEditor::TriggerEditor(QWidget* parent, bool tableList) : QWidget(parent), tableList_(tableList) {
  setObjectName(QStringLiteral("TriggerEditor"));
  QryTrigger = makeDataSet(this, "QryTrigger", tableList ? SqlTriggerTable : SqlTrigger, true);
  QryTrigger->DeclareVariable(QStringLiteral("StrUsuario"), otString);
  QryTrigger->DeclareVariable(tableList ? QStringLiteral("StrTable") : QStringLiteral("StrTrigger"), otString);
  QryStatus = makeQuery(this, "QryStatus", SqlStatus);
  QryStatus->DeclareVariable(QStringLiteral("OWNER"), otString);
  QryStatus->DeclareVariable(QStringLiteral("OBJECT_NAME"), otString);
  buildUi();
  connect(QryTrigger, &TOracleDataSet::AfterOpen, this, [this] { guard(this, [this] { rowChanged(); }); });
  connect(QryTrigger, &TOracleDataSet::AfterScroll, this, [this] { guard(this, [this] { rowChanged(); }); });
}

TriggerEditor::~TriggerEditor() { QryTrigger->disconnect(this); }

void TriggerEditor::buildUi() {
  LblUsuario = new QLabel(QStringLiteral("LblUsuario"), this);
  LblUsuario->setObjectName(QStringLiteral("LblUsuario"));
  LblUsuario->hide();
  LblTrigger = new QLabel(QStringLiteral("LblTrigger"), this);
  LblTrigger->setObjectName(QStringLiteral("LblTrigger"));
  LblTrigger->hide();
  LblTable = new QLabel(QStringLiteral("LblTable"), this);
  LblTable->setObjectName(QStringLiteral("LblTable"));
  LblTable->hide();

  auto* form = new QWidget(this);
  form->setObjectName(QStringLiteral("PanelForm"));
  auto* fg = new QGridLayout(form);
  fg->setContentsMargins(8, 6, 8, 6);
  EditTrigger = field(form, "EditTrigger");
  EditTable = field(form, "EditTable");
  EditTriggerOwner = field(form, "EditTriggerOwner");
  EditStatus = field(form, "EditStatus");
  EditStatus->setReadOnly(true);
  fg->addWidget(new QLabel(QStringLiteral("Trigger"), form), 0, 0);
  fg->addWidget(EditTrigger, 0, 1);
  fg->addWidget(new QLabel(QStringLiteral("Table:"), form), 1, 0);
  fg->addWidget(EditTable, 1, 1);
  fg->addWidget(new QLabel(QStringLiteral("Table Owner:"), form), 2, 0);
  fg->addWidget(EditTriggerOwner, 2, 1);
  fg->addWidget(new QLabel(QStringLiteral("Status:"), form), 3, 0);
  fg->addWidget(EditStatus, 3, 1);

  RgType = new QGroupBox(QStringLiteral("Type"), form);
  RgType->setObjectName(QStringLiteral("RgType"));
  RbBefore = new QRadioButton(QStringLiteral("BEFORE"), RgType);
  RbBefore->setObjectName(QStringLiteral("RbBefore"));
  RbAfter = new QRadioButton(QStringLiteral("AFTER"), RgType);
  RbAfter->setObjectName(QStringLiteral("RbAfter"));
  RbBefore->setChecked(true);
  auto* tl = new QVBoxLayout(RgType);
  tl->addWidget(RbBefore);
  tl->addWidget(RbAfter);
  GbEvent = new QGroupBox(QStringLiteral("Event"), form);
  GbEvent->setObjectName(QStringLiteral("GbEvent"));
  CbInsert = new QCheckBox(QStringLiteral("Insert"), GbEvent);
  CbInsert->setObjectName(QStringLiteral("CbInsert"));
  CbUpdate = new QCheckBox(QStringLiteral("Update"), GbEvent);
  CbUpdate->setObjectName(QStringLiteral("CbUpdate"));
  CbDelete = new QCheckBox(QStringLiteral("Delete"), GbEvent);
  CbDelete->setObjectName(QStringLiteral("CbDelete"));
  auto* el = new QVBoxLayout(GbEvent);
  el->addWidget(CbInsert);
  el->addWidget(CbUpdate);
  el->addWidget(CbDelete);
  fg->addWidget(RgType, 0, 2, 4, 1);
  fg->addWidget(GbEvent, 0, 3, 4, 1);

  auto* buttons = new QVBoxLayout;
  BtnClose = formButton(form, "BtnClose", QStringLiteral("Close"));
  BtnRefresh = formButton(form, "BtnRefresh", QStringLiteral("Refresh"));
  BtnDisable = formButton(form, "BtnDisable", QStringLiteral("Disable Trigger"));
  BtnEnable = formButton(form, "BtnEnable", QStringLiteral("EnableTrigger"));
  BtnDrop = formButton(form, "BtnDrop", QStringLiteral("DropTrigger"));
  for (QToolButton* b : {BtnClose, BtnRefresh, BtnDisable, BtnEnable, BtnDrop}) buttons->addWidget(b);
  fg->addLayout(buttons, 0, 4, 4, 1);
  fg->setColumnStretch(1, 1);

  NavTrigger = new TOracleNavigator(this);
  NavTrigger->setObjectName(QStringLiteral("NavTrigger"));
  NavTrigger->setVisibleButtons({nbPrior, nbNext});
  NavTrigger->setDataSet(QryTrigger);
  NavTrigger->setVisible(tableList_);

  ToolBar = toolBar(this);
  BtnSearch = toolButton(ToolBar, "BtnSearch", QStringLiteral("Find"), QStringLiteral("Search"));
  BtnSave = toolButton(ToolBar, "BtnSave", QStringLiteral("Save"), QStringLiteral("Save File"));
  BtnPrint = toolButton(ToolBar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print"));
  BtnPrinterSetup = toolButton(ToolBar, "BtnPrinterSetup", QStringLiteral("Setup"), QStringLiteral("Printer Setup"));
  BtnCopy = toolButton(ToolBar, "BtnCopy", QStringLiteral("Copy"), QStringLiteral("Copy"));
  BtnUndo = toolButton(ToolBar, "BtnUndo", QStringLiteral("Undo"), QStringLiteral("Undo"));
  ToolBar->addSeparator();
  BtnCompile = toolButton(ToolBar, "BtnCompile", QStringLiteral("Compile"), QStringLiteral("Compile"));
  BtnReload = toolButton(ToolBar, "BtnReload", QStringLiteral("Reload"), QStringLiteral("Reload "));
  BtnShowErrors = toolButton(ToolBar, "BtnShowErrors", QStringLiteral("Errors"), QStringLiteral("Show Errors"));
  BtnShowSql = toolButton(ToolBar, "BtnShowSql", QStringLiteral("Show Sql"), QStringLiteral("Show Sql"));
  BtnShowSql->setCheckable(true);
  for (QToolButton* b : {BtnSave, BtnPrint, BtnPrinterSetup, BtnCopy}) b->setEnabled(false);

  MemoCorpoTrigger = new SqlEditor(this);
  MemoCorpoTrigger->setObjectName(QStringLiteral("MemoCorpoTrigger"));
  MemoCorpoTrigger->setCompletionSession([] { return mainSession(); });
  MemoSource = new SqlEditor(this);
  MemoSource->setObjectName(QStringLiteral("MemoSource"));
  MemoSource->hide();
  guard(this, [this] {
    frame().LoadKey(MemoCorpoTrigger);
    frame().LoadKey(MemoSource);
  });
  Status = new StatusStrip(this, MemoCorpoTrigger);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(form);
  layout->addWidget(NavTrigger);
  layout->addWidget(ToolBar);
  layout->addWidget(MemoCorpoTrigger, 1);
  layout->addWidget(MemoSource, 1);
  layout->addWidget(Status);

  auto on = [this](QToolButton* b, void (TriggerEditor::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
  };
  on(BtnSearch, &TriggerEditor::BtnSearchClick);
  on(BtnSave, &TriggerEditor::BtnSaveClick);
  on(BtnPrint, &TriggerEditor::BtnPrintClick);
  on(BtnPrinterSetup, &TriggerEditor::BtnPrinterSetupClick);
  on(BtnCopy, &TriggerEditor::BtnCopyClick);
  on(BtnUndo, &TriggerEditor::BtnUndoClick);
  on(BtnCompile, &TriggerEditor::BtnCompileClick);
  on(BtnReload, &TriggerEditor::BtnReloadClick);
  on(BtnShowErrors, &TriggerEditor::BtnShowErrorsClick);
  on(BtnShowSql, &TriggerEditor::BtnShowSqlClick);
  on(BtnRefresh, &TriggerEditor::BtnRefreshClick);
  on(BtnDisable, &TriggerEditor::BtnDisableClick);
  on(BtnEnable, &TriggerEditor::BtnEnableClick);
  on(BtnDrop, &TriggerEditor::BtnDropClick);
  connect(BtnClose, &QToolButton::clicked, this, &TriggerEditor::closeRequested);
}

void TriggerEditor::SetObject(const QString& owner, const QString& triggerOrTable) {
  LblUsuario->setText(owner);
  (tableList_ ? LblTable : LblTrigger)->setText(triggerOrTable);
}

void TriggerEditor::LoadObject() {
  if (LblUsuario->text() == QLatin1String("LblUsuario")) return;
  loaded_ = true;
  QryTrigger->Close();
  QryTrigger->ClearVariables();
  QryTrigger->SetVariable(QStringLiteral("StrUsuario"), LblUsuario->text());
  if (tableList_) QryTrigger->SetVariable(QStringLiteral("StrTable"), LblTable->text());
  else QryTrigger->SetVariable(QStringLiteral("StrTrigger"), LblTrigger->text());
  QryTrigger->Open();
}

QString TriggerEditor::current(const QString& field) const { return currentText(QryTrigger, field); }

void TriggerEditor::clearForm() {
  for (QLineEdit* e : {EditTrigger, EditTable, EditTriggerOwner, EditStatus}) e->clear();
  for (QCheckBox* c : {CbInsert, CbUpdate, CbDelete}) c->setChecked(false);
  MemoCorpoTrigger->clear();
  rowOwner_.clear();
  loadedName_.clear();
  loadedTable_.clear();
  loadedTableOwner_.clear();
  forEachRow_ = true;
  referencing_.clear();
  when_.clear();
  updateOf_.clear();
  triggerType_.clear();
}

void TriggerEditor::rowChanged() {
  if (returning_) return;
  if (MemoCorpoTrigger->isModified() && !loadedName_.isEmpty()) {
    const bool other = !QryTrigger->Active() || QryTrigger->IsEmpty() ||
                       current(QStringLiteral("TRIGGER_NAME")) != loadedName_;
    if (!Dialogs::confirm(this,
                          QStringLiteral("The body of trigger %1.%2 was changed and not compiled. Read %3 and "
                                         "lose the changes?")
                              .arg(triggerOwner(), loadedName_,
                                   other ? QStringLiteral("another trigger") : QStringLiteral("it again")),
                          QApplication::applicationName(), QMessageBox::Warning)) {
      if (other && QryTrigger->Active()) {
        returning_ = true;
        QryTrigger->Locate({QStringLiteral("TRIGGER_NAME")}, {loadedName_});
        returning_ = false;
      }
      return;
    }
  }
  showCurrent();
}

void TriggerEditor::showCurrent() {
  if (!QryTrigger->Active() || QryTrigger->IsEmpty()) {
    clearForm();
    return;
  }
  const QString name = current(QStringLiteral("TRIGGER_NAME"));
  EditTrigger->setText(name);
  EditTable->setText(current(QStringLiteral("TABLE_NAME")));
  EditTriggerOwner->setText(current(QStringLiteral("TABLE_OWNER")));
  rowOwner_ = current(QStringLiteral("OWNER"));
  loadedName_ = name;
  loadedTable_ = EditTable->text();
  loadedTableOwner_ = EditTriggerOwner->text();
  QryStatus->Close();
  QryStatus->ClearVariables();
  QryStatus->SetVariable(QStringLiteral("OWNER"), rowOwner_);
  QryStatus->SetVariable(QStringLiteral("OBJECT_NAME"), name);
  QryStatus->Execute();
  // A trigger whose object the user cannot see still shows its own row, never the last one's.
  EditStatus->setText(QryStatus->Eof() ? QString() : QryStatus->FieldAsString(0));
  QryStatus->Close();

  triggerType_ = current(QStringLiteral("TRIGGER_TYPE"));
  (triggerType_.contains(QLatin1String("BEFORE")) ? RbBefore : RbAfter)->setChecked(true);
  forEachRow_ = triggerType_.contains(QLatin1String("EACH ROW"));
  const bool enabled = current(QStringLiteral("STATUS")).contains(QLatin1String("ENABLED"));
  BtnDisable->setEnabled(enabled);
  BtnEnable->setEnabled(!enabled);
  const QString events = current(QStringLiteral("TRIGGERING_EVENT"));
  CbInsert->setChecked(events.contains(QLatin1String("INSERT")));
  CbUpdate->setChecked(events.contains(QLatin1String("UPDATE")));
  CbDelete->setChecked(events.contains(QLatin1String("DELETE")));
  referencing_ = current(QStringLiteral("REFERENCING_NAMES"));
  when_ = current(QStringLiteral("WHEN_CLAUSE"));
  updateOf_ = UpdateOfColumns(current(QStringLiteral("DESCRIPTION")));
  QString body = current(QStringLiteral("TRIGGER_BODY"));
  body.remove(QLatin1Char('\r'));
  MemoCorpoTrigger->setText(body);
  MemoCorpoTrigger->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  MemoCorpoTrigger->setModified(false);
}

QString TriggerEditor::triggerOwner() const {
  return rowOwner_.isEmpty() ? LblUsuario->text() : rowOwner_;
}

QString TriggerEditor::qualifiedTrigger() const {
  return QuoteName(triggerOwner()) + QLatin1Char('.') + nameFor(EditTrigger, loadedName_);
}

QStringList TriggerEditor::AssembleText() const {
  TriggerParts t;
  t.owner = QuoteName(triggerOwner());
  t.name = nameFor(EditTrigger, loadedName_);
  t.tableOwner = nameFor(EditTriggerOwner, loadedTableOwner_);
  t.table = nameFor(EditTable, loadedTable_);
  t.before = RbBefore->isChecked();
  t.onInsert = CbInsert->isChecked();
  t.onUpdate = CbUpdate->isChecked();
  t.onDelete = CbDelete->isChecked();
  if (t.onUpdate) t.updateOf = updateOf_;
  t.referencing = referencing_;
  t.forEachRow = forEachRow_;
  t.when = when_;
  t.body = MemoCorpoTrigger->text();
  return TriggerText(t);
}

void TriggerEditor::readStatus() {
  QryStatus->Close();
  QryStatus->ClearVariables();
  QryStatus->SetVariable(QStringLiteral("OWNER"), rowOwner_);
  QryStatus->SetVariable(QStringLiteral("OBJECT_NAME"), loadedName_);
  QryStatus->Execute();
  if (!QryStatus->Eof()) EditStatus->setText(QryStatus->FieldAsString(0));
  QryStatus->Close();
}

void TriggerEditor::BtnCompileClick() {
  const QStringList text = AssembleText();
  if (!Dialogs::confirm(this, QStringLiteral("This Trigger will be Generated, ok?"),
                        QApplication::applicationName()))
    return;
  TOracleQuery* exec = frame().DmMain()->QryExec;
  try {
    exec->Close();
    exec->SQL().clear();
    exec->DeleteVariables();
    exec->SQL() = text;
    exec->Execute();
  } catch (const EDatabaseError& e) {
    Dialogs::message(this, e.Message(), QApplication::applicationName());
    return;
  }
  // The server keeps the text now, compiled with errors or not.
  MemoCorpoTrigger->setModified(false);
  readStatus();
}

bool TriggerEditor::MayClose() {
  if (!MemoCorpoTrigger->isModified()) return true;
  return Dialogs::confirm(this,
                          QStringLiteral("The body of trigger %1.%2 was changed and not compiled. Close it and "
                                         "lose the changes?")
                              .arg(triggerOwner(), loadedName_),
                          QApplication::applicationName(), QMessageBox::Warning);
}

bool TriggerEditor::runTriggerStatement(const QString& question, const QString& statement) {
  if (!Dialogs::confirm(this, question, QApplication::applicationName())) return false;
  TOracleQuery* exec = frame().DmMain()->QryExec;
  try {
    exec->Close();
    exec->SQL().clear();
    exec->DeleteVariables();
    exec->SQL() << statement;
    exec->Execute();
    exec->Close();
  } catch (const EDatabaseError& e) {
    Dialogs::message(this, e.Message(), QApplication::applicationName());
    return false;
  }
  return true;
}

void TriggerEditor::BtnDisableClick() {
  if (!runTriggerStatement(QStringLiteral("Disable This Trigger?"),
                           QStringLiteral("ALTER TRIGGER ") + qualifiedTrigger() + QStringLiteral(" DISABLE")))
    return;
  BtnEnable->setEnabled(true);
  BtnDisable->setEnabled(false);
}

void TriggerEditor::BtnEnableClick() {
  if (!runTriggerStatement(QStringLiteral("Enable This Trigger?"),
                           QStringLiteral("ALTER TRIGGER ") + qualifiedTrigger() + QStringLiteral(" ENABLE")))
    return;
  BtnEnable->setEnabled(false);
  BtnDisable->setEnabled(true);
}

void TriggerEditor::BtnDropClick() {
  if (!runTriggerStatement(QStringLiteral("Drop This Trigger?"), QStringLiteral("DROP TRIGGER ") + qualifiedTrigger()))
    return;
  QryTrigger->Close();
  QryTrigger->Open();
}

void TriggerEditor::BtnRefreshClick() { reopenAt(QryTrigger, QStringLiteral("TRIGGER_NAME"), loadedName_); }

void TriggerEditor::BtnReloadClick() {
  if (MemoCorpoTrigger->isModified() &&
      !Dialogs::confirm(this, QStringLiteral("The trigger body was changed. Reload it and lose the changes?"),
                        QApplication::applicationName()))
    return;
  MemoCorpoTrigger->setModified(false);  // asked once already
  if (!loaded_) LoadObject();
  else BtnRefreshClick();
}

void TriggerEditor::BtnShowErrorsClick() {
  ShowErrors(this, MemoCorpoTrigger, triggerOwner(), current(QStringLiteral("TRIGGER_NAME")),
             QStringLiteral("TRIGGER"), QString());
}

void TriggerEditor::BtnShowSqlClick() {
  const bool down = BtnShowSql->isChecked();
  for (QToolButton* b : {BtnCopy, BtnSave, BtnPrinterSetup, BtnPrint}) b->setEnabled(down);
  for (QToolButton* b : {BtnCompile, BtnReload, BtnShowErrors, BtnUndo}) b->setEnabled(!down);
  if (down) MemoSource->setLines(AssembleText());
  else MemoSource->clear();
  MemoSource->setVisible(down);
  MemoCorpoTrigger->setVisible(!down);
}

void TriggerEditor::BtnSearchClick() { OpenFind(this, MemoCorpoTrigger, find_); }

void TriggerEditor::BtnSaveClick() {
  const QString file = Dialogs::saveFile(this, QStringLiteral("Save File"),
                                         current(QStringLiteral("TRIGGER_NAME")) + QStringLiteral(".SQL"));
  if (file.isEmpty()) return;
  QString error;
  if (!WriteLines(file, MemoSource->lines(), error)) throw EDatabaseError(error);
}

void TriggerEditor::BtnPrintClick() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  const QString header = triggerOwner() + QLatin1Char('.') + current(QStringLiteral("TRIGGER_NAME"));
  QPrintPreviewDialog dialog(printer_.get(), this);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this, header](QPrinter* p) { MemoSource->printTo(p, header); });
  dialog.exec();
}

void TriggerEditor::BtnPrinterSetupClick() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPageSetupDialog dialog(printer_.get(), this);
  dialog.exec();
}

void TriggerEditor::BtnCopyClick() {
  MemoSource->selectAll(true);
  MemoSource->copy();
}

void TriggerEditor::BtnUndoClick() { MemoCorpoTrigger->undo(); }

}  // namespace qm::storedcode
