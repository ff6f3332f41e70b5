// "Compilation Errors": the errors ALL_ERRORS keeps for one stored object, one row at a time,
// specification and body together, ordered by type and sequence. A modal dialog.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

class TFrmErroProc : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlErroProc;

  explicit TFrmErroProc(QWidget* parent = nullptr);
  ~TFrmErroProc() override;

  TOracleDataSet* QryErroProc;  // :StrUsuario, :StrProc (strings)
  QLineEdit* EditUser;
  QLineEdit* EditProcedure;
  QLineEdit* EditType;
  QLineEdit* EditLine;
  QLineEdit* EditColumn;
  QPlainTextEdit* MemoText;
  TOracleNavigator* NavErros;
  QToolButton* BtnClose;

  // Opens the errors of OWNER.NAME on their first row.
  void OpenErrors(const QString& owner, const QString& name);
  // LINE and POSITION of the first error of TYPE; false when there is none of that type.
  bool FirstErrorOf(const QString& type, int& line, int& position);

protected:
  void done(int result) override;

private:
  void showRow();
};
