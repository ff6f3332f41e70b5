#include "UnitProcedure.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"

using namespace qm::storedcode;

TFrmProcedure::TFrmProcedure(QWidget* parent) : TFrmProcedure(parent, ProcedureKind()) {}

TFrmProcedure::TFrmProcedure(QWidget* parent, const ProgramKind& kind) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmProcedure"));
  setWindowTitle(kind.modalCaption);
  setModal(true);
  resize(860, 620);
  Editor = new ProgramEditor(this, kind);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Editor);
  connect(Editor, &ProgramEditor::closeRequested, this, &QDialog::close);
}

void TFrmProcedure::OpenObject(const QString& owner, const QString& name, const QString&) {
  Editor->SetObject(owner, name);
  if (isVisible()) LoadObject();
}

void TFrmProcedure::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loaded once: coming back from a window opened here keeps the edits and the error caret.
  if (!Editor->Loaded()) qm::guard(this, [this] { LoadObject(); });
}

void TFrmProcedure::closeEvent(QCloseEvent* event) {
  // Closing runs done(), which asks about changes once.
  if (Editor->Loading()) event->ignore();
  else QDialog::closeEvent(event);
}

void TFrmProcedure::done(int result) {
  if (!Editor->MayClose()) return;
  QDialog::done(result);
}
