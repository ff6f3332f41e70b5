// The stored program editor as a child window of the frame, for a procedure (no table picker);
// the function, package and package body child windows derive from it. It loads when asked.
#pragma once

#include <QWidget>

#include "StoredProgram.h"
#include "shell/ListKit.h"

class TFrmProcedureMdi : public QWidget, public qm::ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmProcedureMdi(QWidget* parent = nullptr);

  qm::storedcode::ProgramEditor* Editor;

  void LoadObject() { Editor->LoadObject(); }
  // Takes the object, captions the window after its kind and loads it.
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

protected:
  TFrmProcedureMdi(QWidget* parent, const qm::storedcode::ProgramKind& kind);
  void closeEvent(QCloseEvent* event) override;
};
