// "Lock Manager": every locked object with the session that holds or waits for it.
// A child window of the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QAction;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

namespace qm::kit {
class AutoRefresh;
}

class TFrmLock : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlLock;
  // Every waiter with the session holding what it waits for (V$LOCK's BLOCK and REQUEST pairs).
  static const QStringList SqlBlocking;

  explicit TFrmLock(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmLock() override;

  TOracleDataSet* QryLock;
  TOracleDataModel* DsLock;
  qm::DataGrid* GridLock;
  TOracleNavigator* NavLock;
  // Pages: the locked objects, and who blocks whom as a tree (holders at the top).
  QTabWidget* Pages;
  QWidget *TabLocks, *TabBlocking;
  TOracleDataSet* QryBlocking;
  QTreeWidget* TreeBlocking;  // columns: session, user, object, row, lock, waiting (s)
  QToolButton* BtnDetails;
  QToolButton* BtnKill;
  QToolButton* BtnClose;
  QAction* MnuDetails;
  QAction* MnuKill;

  void FormCreate();
  void BtnDetailsClick();
  void BtnKillClick();
  void BtnCloseClick();
  // Reads the blocking pairs again and rebuilds the tree (a read failure shows as its only item).
  // Reads who blocks whom again; the tree is built from the rows as they come (also when an
  // auto refresh reads them on its worker).
  void RefreshBlocking();
  void BuildBlockingTree();
  void ShowBlockingFailure(const QString& message);
  // SID and SERIAL# the buttons act on: the tree's current item on its page, else the grid's row.
  QString currentSid() const;
  QString currentSerial() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};
