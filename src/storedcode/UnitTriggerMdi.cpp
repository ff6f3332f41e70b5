#include "UnitTriggerMdi.h"

#include <QCloseEvent>
#include <QVBoxLayout>

using namespace qm::storedcode;

TFrmTriggerMdi::TFrmTriggerMdi(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTriggerMdi"));
  setWindowTitle(QStringLiteral("Trigger"));
  resize(820, 600);
  Editor = new TriggerEditor(this, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Editor);
  connect(Editor, &TriggerEditor::closeRequested, this, &QWidget::close);
}

void TFrmTriggerMdi::OpenObject(const QString& owner, const QString& name, const QString&) {
  Editor->SetObject(owner, name);
  setWindowTitle(QStringLiteral("Trigger ") + owner + QLatin1Char('.') + name);
  LoadObject();
}

void TFrmTriggerMdi::closeEvent(QCloseEvent* event) {
  if (!Editor->MayClose()) event->ignore();
  else QWidget::closeEvent(event);
}
