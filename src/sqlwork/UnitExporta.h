// The column export dialog: writes the rows of the SQL window's query to a text file, one line
// per row, with the picked columns in the picked order.
#pragma once

#include <QDialog>
#include <QFile>
#include <memory>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TOracleQuery;

namespace qm {

class TFrmExporta : public QDialog {
  Q_OBJECT
public:
  explicit TFrmExporta(QWidget* parent = nullptr);
  ~TFrmExporta() override;

  TOracleQuery* Query;  // described before the dialog opens
  QListWidget* SrcList;
  QListWidget* DstList;
  QRadioButton *RbWith, *RbWithOut;
  QLineEdit* EditCount;
  QPushButton *IncludeBtn, *IncAllBtn, *ExcludeBtn, *ExAllBtn, *BtnOk, *BtnCancel, *BtnClose;

  // A select-list column; INDEX is its position, so equal names keep their own values.
  void AddField(const QString& name, int index);

  void IncludeBtnClick();
  void IncAllBtnClick();
  void ExcludeBtnClick();
  void ExAllBtnClick();
  void BtnOkClick();
  void BtnCancelClick();
  void SrcListDblClick();

  bool Running() const { return running_; }
  int LinesWritten() const { return written_; }

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void moveSelected(QListWidget* from, QListWidget* to);
  void moveAll(QListWidget* from, QListWidget* to);
  void append(QListWidget* to, QListWidget* from, int row);
  void setButtons();
  void onRecord();
  void onError(const QString& message);
  void onFinished();

  QString separator_;
  QVector<int> columns_;
  std::unique_ptr<QFile> file_;
  int counter_ = 0;
  int written_ = 0;
  bool running_ = false;
  bool writeFailed_ = false;
  bool sorted_ = false;
};

}  // namespace qm
