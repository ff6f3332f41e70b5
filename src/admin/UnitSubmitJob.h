// "Submit Job": a new job for the queue from its text, first run and interval.
// A child window of the frame.
#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class TFrmSubmitJob : public QWidget {
  Q_OBJECT
public:
  explicit TFrmSubmitJob(QWidget* parent = nullptr);
  ~TFrmSubmitJob() override;

  QLineEdit* EditNext;
  QLineEdit* EditInterval;
  QPlainTextEdit* MemoWhat;
  QToolButton* BtnSubmit;
  QToolButton* BtnClose;

  // The number of the job submitted last (0 before).
  qint64 LastJob() const { return lastJob_; }
  void BtnSubmitClick();

private:
  qint64 lastJob_ = 0;
};
