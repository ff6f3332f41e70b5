// "Indexes": the indexes of one table and the columns of the current one; copies the column
// names or a create-index command and opens the index dialog. Modal.
#pragma once

#include <QDialog>
#include <QStringList>

#include "shell/ListKit.h"

class QAction;
class QPushButton;
class TOracleDataSet;

namespace qm {

class DataGrid;

class TFrmIndice : public QDialog, public ObjectWindow {
  Q_OBJECT
public:
  static const QStringList SqlIndice, SqlIndiceCol;
  explicit TFrmIndice(QWidget* parent = nullptr);
  ~TFrmIndice() override;

  TOracleDataSet* QryIndice;
  TOracleDataSet* QryIndiceCol;
  DataGrid* GridIndice;
  DataGrid* GridIndiceCol;
  QAction* MnuCopyColumns;
  QAction* MnuCommandCreateIndex;
  QPushButton* BtnCreateIndex;

  void OpenTable(const QString& owner, const QString& table);
  void OpenObject(const QString& owner, const QString& name, const QString& type) override;

  void QryIndiceAfterScroll();
  void CopyColumnsClick();
  void CommandCreateIndexClick();
  void BtnCreateIndexClick();

protected:
  void done(int r) override;
};

}  // namespace qm
