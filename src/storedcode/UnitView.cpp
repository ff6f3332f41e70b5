#include "UnitView.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/ErrorHandler.h"

using namespace qm::storedcode;

TFrmView::TFrmView(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmView"));
  setWindowTitle(QStringLiteral("Views"));
  setModal(true);
  resize(760, 480);
  Editor = new ViewEditor(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Editor);
  connect(Editor, &ViewEditor::closeRequested, this, &QDialog::close);
}

void TFrmView::OpenObject(const QString& owner, const QString& name, const QString&) {
  Editor->SetObject(owner, name);
  if (isVisible()) LoadObject();
}

void TFrmView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!Editor->Loaded()) qm::guard(this, [this] { LoadObject(); });
}
