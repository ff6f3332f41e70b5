// "Database Link": the database links, tested by a query through them, dropped from the grid's
// menu and created through a dialog. A child window of the frame.
#pragma once

#include <QStringList>

#include "shell/UnitFrmBase.h"

class QMenu;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;

namespace qm {
class DataGrid;
}

class TFrmLink : public TFrmBase {
  Q_OBJECT
public:
  static const QStringList SqlLink;

  explicit TFrmLink(QWidget* parent = nullptr);
  ~TFrmLink() override;

  TOracleDataSet* QryLink;
  TOracleQuery* QryExec;
  qm::DataGrid* GridLink;
  TOracleNavigator* NavLink;
  QToolButton* BtnCreate;
  QToolButton* BtnClose;
  QToolButton* BtnTest;
  QMenu* PopupLink;

  void FormCreate();
  void BtnCreateClick();
  void BtnTestClick();
  void DropLinkClick();

protected:
  void closeEvent(QCloseEvent* event) override;
};
