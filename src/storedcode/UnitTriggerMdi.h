// The trigger editor as a child window of the frame; it loads when the caller asks.
#pragma once

#include <QWidget>

#include "TriggerEditor.h"
#include "shell/ListKit.h"

class TFrmTriggerMdi : public QWidget, public qm::ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmTriggerMdi(QWidget* parent = nullptr);

  qm::storedcode::TriggerEditor* Editor;

  void LoadObject() { Editor->LoadObject(); }
  // Takes the trigger, captions the window "Trigger " + owner.name and loads it.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

protected:
  void closeEvent(QCloseEvent* event) override;
};
