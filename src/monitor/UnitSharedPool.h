// "Shared Pool Information": library cache statistics per namespace and what the cached objects
// cost, run and reload, one view per button, each with its note. A child window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QTextBrowser;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
namespace monitor {
class ViewSwitcher;
}
}  // namespace qm

namespace qm::kit {
class AutoRefresh;
}

class TFrmSharedPool : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlLibraryStats;
  static const QStringList SqlMemoryUsage;
  static const QStringList SqlExecution;
  static const QStringList SqlLoads;
  static const QStringList SqlDetail;
  static const QStringList SqlMemoryByType;

  explicit TFrmSharedPool(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  ~TFrmSharedPool() override;

  TOracleDataSet* QryLibraryStats;  // LBS
  TOracleDataSet* QryMemoryUsage;   // MU
  TOracleDataSet* QryExecution;     // EX
  TOracleDataSet* QryLoads;         // LOAD
  TOracleDataSet* QryDetail;        // DET
  TOracleDataSet* QryMemoryByType;  // MTYPE
  qm::DataGrid* GridPool;
  TOracleNavigator* NavPool;
  QToolButton* BtnLibraryStats;
  QToolButton* BtnMemoryUsage;
  QToolButton* BtnExecution;
  QToolButton* BtnLoads;
  QToolButton* BtnDetail;
  QToolButton* BtnMemoryByType;
  QTextBrowser* NoteLibraryStats;
  QTextBrowser* NoteMemoryUsage;
  QTextBrowser* NoteExecution;
  QTextBrowser* NoteLoads;
  QTextBrowser* NoteDetail;
  QTextBrowser* NoteMemoryByType;
  qm::monitor::ViewSwitcher* Views;

  QString CurrentView() const;

protected:
  void closeEvent(QCloseEvent* event) override;
};
