// "Open Cursors": every open cursor of the instance with its session, and their count; filled
// by Refresh only. A child window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;
class TOracleQuery;

namespace qm {
class DataGrid;
}

namespace qm::kit {
class AutoRefresh;
}

class TFrmOpenCursor : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlCursor;
  static const QStringList SqlCount;

  explicit TFrmOpenCursor(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmOpenCursor() override;

  TOracleDataSet* QryCursor;
  TOracleDataModel* DsCursor;
  TOracleQuery* QryCount;
  qm::DataGrid* GridCursor;
  TOracleNavigator* NavCursor;
  QToolButton* BtnClose;
  QToolButton* BtnRefresh;
  QLabel* LblCount;
  QPlainTextEdit* MemoSqlText;  // SQL_TEXT of the current row

  void BtnRefreshClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void showText();
};
