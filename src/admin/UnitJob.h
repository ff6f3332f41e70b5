// "Active Jobs": the job queue with the current job's text, a filter on the text, and the queue
// commands (remove, change, run, broken on and off). A child window of the frame.
#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QMenu;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
class SqlEditor;
namespace admin {
class FieldPanel;
enum class JobCommand;
}
}  // namespace qm

class TFrmJob : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlJob;
  static const QStringList SqlNextDate;

  explicit TFrmJob(QWidget* parent = nullptr);
  ~TFrmJob() override;

  TOracleDataSet* QryJob;
  qm::DataGrid* GridJob;
  TOracleNavigator* NavJob;
  qm::SqlEditor* MemoJob;
  QLineEdit* EditJob;
  QLineEdit* EditInterval;
  QLineEdit* EditLogUser;
  QLineEdit* EditBroken;
  QLineEdit* EditLastDate;
  QLineEdit* EditNextDate;
  QLineEdit* EditFiltro;
  QToolButton* BtnRefresh;
  QToolButton* BtnClose;
  QMenu* PopupJob;

  void FormCreate();
  void QryJobAfterScroll();
  void BtnRefreshClick();
  void RemoveClick();
  void ChangeClick();
  void RunClick();
  void InBrokenClick();
  void OutBrokenClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Asks QUESTION first when given; runs the command on the current job, re-reads the list and
  // commits.
  void queueCommand(qm::admin::JobCommand command, const QString& question);
  qm::admin::FieldPanel* panel_;
};
