// "Add Datafile": adds a datafile to the tablespace under the tablespace window's cursor.
#pragma once

#include "shell/OkCancl1.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TFrmDlgAddDataFile : public TOKBottomDlg {
  Q_OBJECT
public:
  explicit TFrmDlgAddDataFile(const QString& tablespace, QWidget* parent = nullptr);

  QLabel* LblTableSpace;
  QLineEdit* EditDataFile;
  QLineEdit* EditTamanho;
  QCheckBox* CbAutoExtend;
  QLineEdit* EditIncremento;

  void CbAutoExtendClick();
  // Asks and runs the statement, then closes with OK. A refused size keeps the dialog open.
  void OKBtnClick();

private:
  QString tablespace_;
};
