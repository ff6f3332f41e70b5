#include "UnitProcedureMdi.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "controls/SqlEditor.h"

using namespace qm::storedcode;

TFrmProcedureMdi::TFrmProcedureMdi(QWidget* parent) : TFrmProcedureMdi(parent, ProcedureMdiKind()) {}

TFrmProcedureMdi::TFrmProcedureMdi(QWidget* parent, const ProgramKind& kind) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmProcedureMdi"));
  setWindowTitle(kind.modalCaption);
  resize(860, 620);
  Editor = new ProgramEditor(this, kind);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Editor);
  connect(Editor, &ProgramEditor::closeRequested, this, &QWidget::close);
}

void TFrmProcedureMdi::OpenObject(const QString& owner, const QString& name, const QString&) {
  Editor->SetObject(owner, name);
  setWindowTitle(Editor->Kind().childCaption + QLatin1Char(' ') + owner + QLatin1Char('.') + name);
  LoadObject();
  Editor->MemoProc->setFocus();
}

void TFrmProcedureMdi::closeEvent(QCloseEvent* event) {
  if (!Editor->MayClose()) event->ignore();
  else QWidget::closeEvent(event);
}
