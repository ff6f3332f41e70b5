// "Change Job": a job's text, next date and interval changed through DBMS_JOB.CHANGE.
// A modal dialog.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TOracleQuery;

class TFrmChangeJob : public QDialog {
  Q_OBJECT
public:
  explicit TFrmChangeJob(QWidget* parent = nullptr);
  ~TFrmChangeJob() override;

  TOracleQuery* QryChangeJob;
  QLineEdit* EditJob;
  QLineEdit* EditNextDate;
  QLineEdit* EditInterval;
  QPlainTextEdit* MemoWhat;
  QPushButton* BtnOk;
  QPushButton* BtnClose;

  void BtnOkClick();
};
