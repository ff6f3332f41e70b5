#include "UnitScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "controls/Dialogs.h"
#include "controls/DropDownButton.h"
#include "controls/ErrorHandler.h"
#include "controls/Splitter.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleScript.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/sqlplus/SqlPlusRunner.h"
#include "shell/Frame.h"

namespace qm {

TFrmScript::TFrmScript(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmScript"));
  setWindowTitle(QStringLiteral("SqlScript"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);

  OraSession = new TOracleSession(this);
  OraSession->setObjectName(QStringLiteral("OraSession"));
  OraSession->setRollbackOnDisconnect(false);
  Script = new TOracleScript(this);
  Script->setObjectName(QStringLiteral("Script"));
  Script->Session = OraSession;
  Script->AutoCommit = false;
  Script->DialogParent = this;
  connect(Script, &TOracleScript::OnOutput, this,
          [this](TOracleScript*, const QString& line) { ScriptOutput(line); });
  connect(Script, &TOracleScript::AfterCommand, this,
          [this](TOracleScript*, int index) { ScriptAfterCommand(index); });
  connect(Script, &TOracleScript::OnError, this, [this](TOracleScript*, int index) { ScriptError(index); });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* strip = new QWidget(this);
  auto* sl = new QHBoxLayout(strip);
  sl->setContentsMargins(2, 2, 2, 2);
  BtnLoadSql = new QToolButton(strip);
  BtnLoadSql->setObjectName(QStringLiteral("BtnLoadSql"));
  BtnLoadSql->setText(QStringLiteral("Open"));
  BtnLoadSql->setToolTip(QStringLiteral("Load Sql"));
  BtnLoadSql->setAutoRaise(true);
  SpeedButton1 = new QToolButton(strip);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("Run Script"));
  SpeedButton1->setToolTip(QStringLiteral("Run Script"));
  SpeedButton1->setAutoRaise(true);
  BtnClear = new DropDownButton(strip);
  BtnClear->setObjectName(QStringLiteral("BtnClear"));
  BtnClear->setText(QStringLiteral("Clear"));
  BtnClear->setToolTip(QStringLiteral("Clear"));
  BtnClear->setPopupMode(QToolButton::InstantPopup);
  BtnSave = new DropDownButton(strip);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  BtnSave->setText(QStringLiteral("Save"));
  BtnSave->setToolTip(QStringLiteral("Save"));
  BtnSave->setPopupMode(QToolButton::InstantPopup);
  CbStopOnError = new QCheckBox(QStringLiteral("Stop On Errors"), strip);
  CbStopOnError->setObjectName(QStringLiteral("CbStopOnError"));
  CbLogOnlyError = new QCheckBox(QStringLiteral("Log Only Errors"), strip);
  CbLogOnlyError->setObjectName(QStringLiteral("CbLogOnlyError"));
  CbSqlPlus = new QCheckBox(QStringLiteral("SQL*Plus commands"), strip);
  CbSqlPlus->setObjectName(QStringLiteral("CbSqlPlus"));
  CbSqlPlus->setChecked(false);
  for (QWidget* w : {static_cast<QWidget*>(BtnLoadSql), static_cast<QWidget*>(SpeedButton1),
                     static_cast<QWidget*>(BtnClear), static_cast<QWidget*>(BtnSave),
                     static_cast<QWidget*>(CbStopOnError), static_cast<QWidget*>(CbLogOnlyError),
                     static_cast<QWidget*>(CbSqlPlus)})
    sl->addWidget(w);
  sl->addStretch(1);
  root->addWidget(strip);

  auto item = [this](DropDownButton* b, const char* caption, void (TFrmScript::*handler)()) {
    QAction* a = b->addMenuItem(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(caption).remove(QLatin1Char(' ')));
    connect(a, &QAction::triggered, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
  };
  item(BtnClear, "Clear Sql Area", &TFrmScript::ClearSqlArea);
  item(BtnClear, "Clear Output Area", &TFrmScript::ClearOutputArea);
  item(BtnSave, "Save Sql Area", &TFrmScript::SaveSqlArea);
  item(BtnSave, "Save OutPut Area", &TFrmScript::SaveOutPutArea);
  connect(BtnLoadSql, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnLoadSqlClick(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { guard(this, [this] { RunScript(); }); });

  Splitter1 = new Splitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  pmSql = new SqlEditor(Splitter1);
  pmSql->setObjectName(QStringLiteral("pmSql"));
  pmSql->setWordWrap(false);
  MemoOutPut = new QPlainTextEdit(Splitter1);
  MemoOutPut->setObjectName(QStringLiteral("MemoOutPut"));
  MemoOutPut->setReadOnly(true);
  MemoOutPut->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  MemoOutPut->setFont(mono);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 1);
  root->addWidget(Splitter1, 1);
  resize(860, 620);
}

TFrmScript::~TFrmScript() = default;

TFrmScript* TFrmScript::Create(QWidget* parent) {
  auto* w = new TFrmScript(parent);
  try {
    w->FormCreate();
  } catch (...) {
    delete w;
    throw;
  }
  return w;
}

void TFrmScript::FormCreate() {
  Frame* f = Frame::instance();
  if (!f || !f->MainSession()) throw std::runtime_error("The main window is not available");
  TOracleSession* main = f->MainSession();
  if (OraSession->Connected()) OraSession->LogOff();
  OraSession->CopyLogonOf(*main);
  OraSession->LogOn();
  f->LoadKey(pmSql);
  // Words end at a tab, blank, comma, full stop, colon or semicolon.
  QByteArray wordChars;
  for (int c = 33; c < 127; ++c)
    if (!QByteArray(",.:;").contains(char(c))) wordChars += char(c);
  pmSql->SendScintilla(QsciScintillaBase::SCI_SETWORDCHARS, 0UL, wordChars.constData());
}

void TFrmScript::BtnLoadSqlClick() {
  const QString name = Dialogs::openFile(this, QStringLiteral("Load Sql"));
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error((QStringLiteral("Cannot open \"") + name + QStringLiteral("\": ") +
                              file.errorString()).toStdString());
  QString text = QString::fromUtf8(file.readAll());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  pmSql->setText(text);
}

void TFrmScript::RunScript() {
  if (pmSql->text().trimmed().isEmpty()) return;
  if (CbSqlPlus->isChecked()) {
    RunLineClientScript();
    return;
  }
  Script->ExitOnError = false;
  const int four = ooSQL | ooNonSQL | ooData | ooFeedback;
  if (CbLogOnlyError->isChecked()) Script->OutputOptions &= ~four;
  else Script->OutputOptions |= four;
  Script->setLines(pmSql->lines());
  MemoOutPut->clear();
  Script->BusyCursor = true;
  Script->Execute();
}

void TFrmScript::RunLineClientScript() {
  MemoOutPut->clear();
  // Inserted rather than appended so that a leading blank line is kept.
  bool first = true;
  SqlPlusRunner runner([this, &first](const QString& line) {
                         MemoOutPut->moveCursor(QTextCursor::End);
                         MemoOutPut->insertPlainText(first ? line : QLatin1Char('\n') + line);
                         first = false;
                       },
                       [this](const QString& prompt, bool hide, QString& answer) {
                         answer.clear();
                         return Dialogs::inputText(this, windowTitle(), prompt.trimmed(), answer, hide);
                       });
  runner.CommitAtEnd = false;
  runner.useSession(OraSession);
  runner.runText(pmSql->lines().join(QLatin1Char('\n')), QDir::currentPath());
}

void TFrmScript::ScriptOutput(const QString& line) { MemoOutPut->appendPlainText(line); }

void TFrmScript::ScriptAfterCommand(int) {
  if (!CbLogOnlyError->isChecked()) MemoOutPut->appendPlainText(TOracleScript::DashLine());
}

void TFrmScript::ScriptError(int index) {
  if (index < 0 || index >= Script->Commands().size()) return;
  const TOracleCommand& cmd = Script->Commands().at(index);
  if (CbLogOnlyError->isChecked()) MemoOutPut->appendPlainText(cmd.text);
  MemoOutPut->appendPlainText(cmd.errorMessage);
  if (cmd.errorLine > 0) MemoOutPut->appendPlainText(TOracleScript::ErrorPositionText(cmd));
  if (CbStopOnError->isChecked() &&
      !Dialogs::confirm(this, cmd.errorMessage + QStringLiteral("\nContinue Execution?"),
                        QApplication::applicationName()))
    Script->Stop();
}

void TFrmScript::ClearSqlArea() { pmSql->clear(); }
void TFrmScript::ClearOutputArea() { MemoOutPut->clear(); }

void TFrmScript::saveText(const QString& text, const QString& caption) {
  const QString name = Dialogs::saveFile(this, caption);
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write((text + QLatin1Char('\n')).toUtf8()) < 0 || !file.flush())
    throw std::runtime_error((QStringLiteral("Cannot write \"") + name + QStringLiteral("\": ") +
                              file.errorString()).toStdString());
}

void TFrmScript::SaveSqlArea() { saveText(pmSql->lines().join(QLatin1Char('\n')), QStringLiteral("Save Sql Area")); }
void TFrmScript::SaveOutPutArea() { saveText(MemoOutPut->toPlainText(), QStringLiteral("Save OutPut Area")); }

void TFrmScript::done(int result) {
  bool pending = false;
  try {
    pending = OraSession->Connected() && OraSession->InTransaction();
  } catch (...) {
    pending = false;  // a lost session holds no transaction worth keeping the window for
  }
  if (pending) {
    Dialogs::message(this, QStringLiteral("Transaction Pending, Please Commit or Rollback!!"),
                     QApplication::applicationName());
    return;
  }
  try {
    OraSession->LogOff();
  } catch (...) {
  }
  QDialog::done(result);
}

}  // namespace qm
