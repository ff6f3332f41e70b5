// The script window: runs a whole script of statements, PL/SQL units and line commands on a
// session of its own and logs what happened.
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QToolButton;
class TOracleSession;
class TOracleScript;

namespace qm {

class SqlEditor;
class DropDownButton;
class Splitter;

class TFrmScript : public QDialog {
  Q_OBJECT
public:
  // Builds the window without a session; FormCreate logs on.
  explicit TFrmScript(QWidget* parent = nullptr);
  ~TFrmScript() override;
  // The window logged on with the main session's logon; a logon failure propagates and no
  // window is left.
  static TFrmScript* Create(QWidget* parent);

  TOracleSession* OraSession;
  TOracleScript* Script;
  SqlEditor* pmSql;
  QPlainTextEdit* MemoOutPut;
  Splitter* Splitter1;
  QToolButton *BtnLoadSql, *SpeedButton1;
  DropDownButton *BtnClear, *BtnSave;
  QCheckBox *CbStopOnError, *CbLogOnlyError;
  QCheckBox* CbSqlPlus;  // line-client commands and output instead of the window's own

  void FormCreate();
  void BtnLoadSqlClick();
  void RunScript();
  void ClearSqlArea();
  void ClearOutputArea();
  void SaveSqlArea();
  void SaveOutPutArea();

public slots:
  void done(int result) override;

private:
  void RunLineClientScript();
  void ScriptOutput(const QString& line);
  void ScriptAfterCommand(int index);
  void ScriptError(int index);
  void saveText(const QString& text, const QString& caption);
};

}  // namespace qm
