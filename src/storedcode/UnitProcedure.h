// The stored program editor as a modal dialog, for a procedure; the function, package and
// package body dialogs derive from it. It loads its source once, when first shown.
#pragma once

#include <QDialog>

#include "StoredProgram.h"
#include "shell/ListKit.h"

class TFrmProcedure : public QDialog, public qm::ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmProcedure(QWidget* parent = nullptr);

  qm::storedcode::ProgramEditor* Editor;

  void LoadObject() { Editor->LoadObject(); }
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

protected:
  TFrmProcedure(QWidget* parent, const qm::storedcode::ProgramKind& kind);
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
};
