// "Jobs Running": the jobs the queue is running now, with their text. A child window of the frame.
#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
namespace admin {
class FieldPanel;
}
}  // namespace qm

class TFrmJobsRunning : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlJobsRunning;

  explicit TFrmJobsRunning(QWidget* parent = nullptr);
  ~TFrmJobsRunning() override;

  TOracleDataSet* QryJobsRunning;
  qm::DataGrid* GridJobsRunning;
  TOracleNavigator* NavJobsRunning;
  QPlainTextEdit* MemoWhat;
  QToolButton* BtnRefresh;
  QToolButton* BtnClose;

  void BtnRefreshClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  qm::admin::FieldPanel* panel_;
};
