#include "UnitFrmViewMdi.h"

#include <QVBoxLayout>

#include "controls/SqlEditor.h"

using namespace qm::storedcode;

TFrmViewMdi::TFrmViewMdi(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmViewMdi"));
  setWindowTitle(QStringLiteral("View"));
  resize(760, 480);
  Editor = new ViewEditor(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Editor);
  connect(Editor, &ViewEditor::closeRequested, this, &QWidget::close);
}

void TFrmViewMdi::OpenObject(const QString& owner, const QString& name, const QString&) {
  Editor->SetObject(owner, name);
  setWindowTitle(QStringLiteral("View ") + owner + QLatin1Char('.') + name);
  LoadObject();
  Editor->MemoView->setFocus();
}
