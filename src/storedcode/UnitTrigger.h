// The trigger editor as a modal dialog: one trigger by owner and name, loaded once when first
// shown (or when the caller loads it first).
#pragma once

#include <QDialog>

#include "TriggerEditor.h"
#include "shell/ListKit.h"

class TFrmTrigger : public QDialog, public qm::ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmTrigger(QWidget* parent = nullptr);

  qm::storedcode::TriggerEditor* Editor;

  void LoadObject() { Editor->LoadObject(); }
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;
  // Asks before changes to the body are lost; the close box and Escape come here too.
  void done(int result) override;

protected:
  TFrmTrigger(QWidget* parent, bool tableList);
  void showEvent(QShowEvent* event) override;
};
