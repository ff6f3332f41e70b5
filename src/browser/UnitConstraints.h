// "Table Constraints": a table's constraints with their columns and referenced table; enables,
// disables and drops them and opens the primary-key, foreign-key and export dialogs. Modal.
#pragma once

#include <QDialog>
#include <QStringList>

#include "DdlText.h"
#include "shell/ListKit.h"

class QAction;
class QLineEdit;
class QPushButton;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;

namespace qm {

class DataGrid;

class TFrmConstraint : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlConstraint, SqlConsColumn, SqlConstraint_R;
  explicit TFrmConstraint(QWidget* parent = nullptr);
  ~TFrmConstraint() override;

  TOracleDataSet* QryConstraint;
  TOracleDataSet* QryConsColumn;
  TOracleDataSet* QryConstraint_R;
  TOracleQuery* QryExec;
  DataGrid* GridConstraint;
  DataGrid* GridConsColumn;
  TOracleNavigator* NavConsColumn;
  QLineEdit* EdReferencedTable;
  QPushButton *BtnExport, *BtnAddFK, *BtnAddPK;
  QAction *MnuEnable, *MnuDisable, *MnuDrop, *MnuDropCascade;

  // Raises the dictionary's error (no access to DBA_CONSTRAINTS) to the opener.
  void OpenTable(const QString& owner, const QString& table);
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;
  void Refresh();
  // The window's owner and table: what it was opened on.
  QString ListOwner() const;
  QString ListTable() const;

  void QryConstraintAfterScroll();
  void ChangeState(ConstraintAction action);
  void BtnExportClick();
  void BtnAddFKClick();
  void BtnAddPKClick();
};

}  // namespace qm
