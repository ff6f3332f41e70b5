// "Add Tablespace": creates a tablespace with one datafile; stays open for another one.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmTablespaceAdd : public QDialog {
  Q_OBJECT
public:
  explicit TFrmTablespaceAdd(QWidget* parent = nullptr);

  QLineEdit* EdName;
  QLineEdit* EdFile;
  QLineEdit* EdSizeFile;
  QCheckBox* CbAuto;
  QLineEdit* EdSizeIncrement;
  QPlainTextEdit* MemoStorage;
  QCheckBox* CbTemporary;
  QPushButton* BtnCreate;
  QPushButton* BtnClose;

  static const QStringList DefaultStorage;

  // Runs the create statement; false when a size was refused before anything ran.
  bool BtnCreateClick();
  void BtnCloseClick();
};
