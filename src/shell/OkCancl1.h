// The program's plain OK/Cancel dialog: a framed area for the dialog's own controls, a default
// button "OK" (result Accepted) and a button "Cancel" (result Rejected).
#pragma once

#include <QDialog>

class QFrame;
class QPushButton;

class TOKBottomDlg : public QDialog {
  Q_OBJECT
public:
  explicit TOKBottomDlg(QWidget* parent = nullptr);

  QFrame* Bevel;        // the dialog's controls go in here
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};
