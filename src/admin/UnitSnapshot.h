// "Snapshots": the properties of one snapshot (its refresh job's state and its query), named by
// the two hidden labels and read each time the window becomes active. A child window of the
// frame, opened by other windows on a snapshot (qm::ObjectWindow).
#pragma once

#include <QStringList>
#include <QWidget>

#include "shell/ListKit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TOracleDataSet;

namespace qm::admin {
class FieldPanel;
}

class TFrmSnapshot : public QWidget, public qm::ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlSnapshot;

  explicit TFrmSnapshot(QWidget* parent = nullptr);
  ~TFrmSnapshot() override;

  TOracleDataSet* QrySnapshot;
  QLabel* LblUsuario;
  QLabel* LblSnapShot;
  QLineEdit* EditSnapshot;
  QLineEdit* EditTable;
  QLineEdit* EditStart;
  QLineEdit* EditNext;
  QLineEdit* EditError;
  QLineEdit* EditType;
  QLineEdit* EditBroken;
  QLineEdit* EditJob;
  QPlainTextEdit* MemoQuery;
  QToolButton* BtnNew;
  QToolButton* BtnClose;

  void OpenObject(const QString& owner, const QString& name, const QString& type) override;
  // Reads what the window shows; runs at every activation.
  virtual void FormActivate();
  // The create dialog, its owner set to the snapshot's owner.
  virtual void BtnNewClick();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  QToolBar* bar_;
  QVBoxLayout* layout_;
  QWidget* properties_;
  qm::admin::FieldPanel* panel_;

private:
  bool shown_ = false;
};
