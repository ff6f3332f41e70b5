// "Export Constraints": foreign-key scripts of an owner or a table, gathered in a text box and
// saved to a file.
#pragma once

#include <QDialog>
#include <QStringList>

#include "shell/ListKit.h"

class QPlainTextEdit;
class QPushButton;
class TOracleQuery;

namespace qm {

class DropCombo;

class TFrmExportConstraint : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  explicit TFrmExportConstraint(QWidget* parent = nullptr);
  ~TFrmExportConstraint() override;

  DropCombo *CbOwner, *CbTable;
  QPushButton *BtnExpFK, *BtnFKExternal, *BtnSave, *BtnClear;
  QPlainTextEdit* Memo1;
  TOracleQuery* Qry;

  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void CbOwnerDropDown();
  void CbTableDropDown();
  void BtnExpFKClick();
  void BtnFKExternalClick();
  void BtnSaveClick();
  void BtnClearClick();

private:
  void append(const QStringList& lines);
};

}  // namespace qm
