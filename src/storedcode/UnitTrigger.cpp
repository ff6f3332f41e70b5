#include "UnitTrigger.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/ErrorHandler.h"

using namespace qm::storedcode;

TFrmTrigger::TFrmTrigger(QWidget* parent) : TFrmTrigger(parent, false) {}

TFrmTrigger::TFrmTrigger(QWidget* parent, bool tableList) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmTrigger"));
  setWindowTitle(QStringLiteral("Trigger"));
  setModal(true);
  resize(820, 600);
  Editor = new TriggerEditor(this, tableList);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Editor);
  connect(Editor, &TriggerEditor::closeRequested, this, &QDialog::close);
}

void TFrmTrigger::OpenObject(const QString& owner, const QString& name, const QString&) {
  Editor->SetObject(owner, name);
  LoadObject();
}

void TFrmTrigger::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loaded once: coming back from a window opened here keeps the edited body.
  if (!Editor->Loaded()) qm::guard(this, [this] { LoadObject(); });
}

// The close box and Escape come here too (QDialog::closeEvent rejects).
void TFrmTrigger::done(int result) {
  if (!Editor->MayClose()) return;
  QDialog::done(result);
}
