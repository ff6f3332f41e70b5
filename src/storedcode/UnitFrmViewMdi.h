// The view editor as a child window of the frame; it loads when the caller asks.
#pragma once

#include <QWidget>

#include "ViewEditor.h"
#include "shell/ListKit.h"

class TFrmViewMdi : public QWidget, public qm::ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmViewMdi(QWidget* parent = nullptr);

  qm::storedcode::ViewEditor* Editor;

  void LoadObject() { Editor->LoadObject(); }
  // Takes the view, captions the window "View " + owner.name, loads it and focuses the editor.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;
};
