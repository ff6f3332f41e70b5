// The view editor as a modal dialog; it loads once, when first shown.
#pragma once

#include <QDialog>

#include "ViewEditor.h"
#include "shell/ListKit.h"

class TFrmView : public QDialog, public qm::ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmView(QWidget* parent = nullptr);

  qm::storedcode::ViewEditor* Editor;

  void LoadObject() { Editor->LoadObject(); }
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

protected:
  void showEvent(QShowEvent* event) override;
};
