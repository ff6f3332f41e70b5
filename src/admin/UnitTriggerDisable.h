// "Status Trigger": the triggers the user can see, by status (the disabled ones at first),
// enabled, disabled, dropped or shown in the trigger editor. A child window of the frame.
#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QMenu;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
namespace admin {
enum class TriggerCommand;
}
}  // namespace qm

class TFrmTriggerDisable : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlTriggerDisable;

  explicit TFrmTriggerDisable(QWidget* parent = nullptr);
  ~TFrmTriggerDisable() override;

  TOracleDataSet* QryTriggerDisable;
  qm::DataGrid* GridTrigger;
  TOracleNavigator* NavTrigger;
  QComboBox* CbFilter;
  QToolButton* BtnExit;
  QToolButton* BtnDropTrigger;
  QToolButton* BtnSource;
  QMenu* PopupTrigger;

  void CbFilterChange();
  void EnableClick();
  void DisableClick();
  void DropClick();
  void BtnSourceClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void command(qm::admin::TriggerCommand command);
};
