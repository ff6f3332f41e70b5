// quillmark-script: runs a script file through the script engine and prints what the script
// window's output area would hold.
//
//   quillmark-script [OCIDLL=path] [ORACLEHOME=name] USER/PASSWORD[@ALIAS] FILE
//                    [--log-only-errors] [--stop-on-error]
//   quillmark-script --sqlplus ...   line-mode scripts as DBAs already have them (see sqlplus/)
//   quillmark-script --diagnose [OCIDLL=path] [ORACLEHOME=name] [ALIAS]
//                    which client library and alias files are found, and why; then exits
//
// Exit status: 0 every command succeeded, 1 a command failed, 2 the client library, the
// logon or the script file failed.
#include "ClientDiagnostics.h"
#include "OciLibrary.h"
#include "OracleError.h"
#include "OracleScript.h"
#include "OracleSession.h"
#include "SqlPlusMain.h"

#include <controls/Dialogs.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}

bool haveTerminal() { return isatty(STDIN_FILENO) != 0; }

bool askLine(const QString& prompt, QString& answer) {
  if (!haveTerminal()) return false;
  std::cerr << prompt.toStdString() << ' ' << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  answer = QString::fromStdString(line);
  return true;
}

// PAUSE prints its text and goes on; prompts are asked on the terminal.
class TerminalDialogs : public qm::DialogHandler {
public:
  QMessageBox::StandardButton messageBox(QWidget*, QMessageBox::Icon, const QString&,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton def) override {
    if (buttons & QMessageBox::Yes) {
      QString a;
      if (!askLine(text + " (y/n)", a)) return QMessageBox::No;
      return a.trimmed().toLower().startsWith('y') ? QMessageBox::Yes : QMessageBox::No;
    }
    out() << text << '\n';
    out().flush();
    return def == QMessageBox::NoButton ? QMessageBox::Ok : def;
  }
  QString fileName(QWidget*, bool, const QString&, const QString&, const QString&) override {
    return QString();
  }
  bool font(QWidget*, QFont&) override { return false; }
  bool text(QWidget*, const QString&, const QString& label, QString& value, bool) override {
    return askLine(label, value);
  }
};

int usage() {
  std::cerr << "usage: quillmark-script [OCIDLL=path] [ORACLEHOME=name] USER/PASSWORD[@ALIAS] FILE"
               " [--log-only-errors] [--stop-on-error]\n";
  return 2;
}

// Exit status 0 when a client library loads, 2 when none does.
int diagnose(const QStringList& args) {
  QStringList loader, rest;
  for (const QString& a : args) {
    const QString upper = a.toUpper();
    if (upper.startsWith("OCIDLL=") || upper.startsWith("ORACLEHOME=")) loader << a;
    else if (a != "--diagnose") rest << a;
  }
  if (rest.size() > 1 || (!rest.isEmpty() && rest[0].startsWith("--"))) {
    std::cerr << "usage: quillmark-script --diagnose [OCIDLL=path] [ORACLEHOME=name] [ALIAS]\n";
    return 2;
  }
  OciLibrary::setCommandLine(loader);
  const ClientReport report = qm::DiagnoseClient(OciLibrary::currentOptions(), rest.value(0));
  for (const QString& line : qm::ClientReportLines(report)) out() << line << '\n';
  out().flush();
  return report.loadedFile.isEmpty() ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--sqlplus") continue;
    std::vector<char*> rest(argv, argv + argc);
    rest.erase(rest.begin() + i);
    int n = int(rest.size());
    QCoreApplication app(n, rest.data());
    return sqlPlusMain(n, rest.data());
  }
  QCoreApplication app(argc, argv);
  if (app.arguments().contains("--diagnose")) return diagnose(app.arguments().mid(1));
  QStringList loader, positional;
  bool logOnlyErrors = false, stopOnError = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const QString upper = a.toUpper();
    if (a == "--log-only-errors") logOnlyErrors = true;
    else if (a == "--stop-on-error") stopOnError = true;
    else if (upper.startsWith("OCIDLL=") || upper.startsWith("ORACLEHOME=")) loader << a;
    else if (a.startsWith("--")) return usage();
    else positional << a;
  }
  if (positional.size() != 2) return usage();
  OciLibrary::setCommandLine(loader);

  QFile file(positional[1]);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::cerr << "Cannot read " << positional[1].toStdString() << ": "
              << file.errorString().toStdString() << '\n';
    return 2;
  }
  const QString script = QString::fromUtf8(file.readAll());

  TerminalDialogs dialogs;
  qm::Dialogs::setHandler(&dialogs);

  TOracleSession session;
  session.setBusyCursor(false);
  session.setLogonUsername(positional[0]);  // split into user, password and alias at logon
  try {
    session.LogOn();
  } catch (const EDatabaseError& e) {
    std::cerr << e.Message().toStdString() << '\n';
    return 2;
  }
  const QString warning = session.TakePendingWarning();
  if (!warning.isEmpty()) std::cerr << warning.toStdString() << '\n';

  TOracleScript engine;
  engine.Session = &session;
  engine.BusyCursor = false;
  engine.ExitOnError = false;
  engine.PromptCancelFails = !haveTerminal();
  engine.OutputOptions = logOnlyErrors ? 0 : (ooSQL | ooNonSQL | ooData | ooFeedback);
  bool failed = false;
  QObject::connect(&engine, &TOracleScript::OnOutput, [](TOracleScript*, const QString& line) {
    out() << line << '\n';
  });
  QObject::connect(&engine, &TOracleScript::AfterCommand, [&](TOracleScript*, int) {
    if (!logOnlyErrors) out() << TOracleScript::DashLine() << '\n';
    out().flush();
  });
  QObject::connect(&engine, &TOracleScript::OnError, [&](TOracleScript* s, int index) {
    failed = true;
    const TOracleCommand& cmd = s->Commands()[index];
    if (logOnlyErrors) out() << (cmd.sentText.isEmpty() ? cmd.text : cmd.sentText) << '\n';
    out() << cmd.errorMessage << '\n';
    const QString pos = TOracleScript::ErrorPositionText(cmd);
    if (!pos.isEmpty()) out() << pos << '\n';
    out().flush();
    if (stopOnError) {
      QString answer;
      const bool goOn = askLine(cmd.errorMessage + "\nContinue Execution? (y/n)", answer) &&
                        answer.trimmed().toLower().startsWith('y');
      if (!goOn) s->Stop();
    }
  });
  engine.setText(script);
  engine.Execute();
  out().flush();
  try {
    session.LogOff();
  } catch (const EDatabaseError& e) {
    std::cerr << e.Message().toStdString() << '\n';
  }
  qm::Dialogs::setHandler(nullptr);
  return failed ? 1 : 0;
}
