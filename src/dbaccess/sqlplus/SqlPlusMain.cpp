#include "SqlPlusMain.h"

#include "OciLibrary.h"
#include "OracleError.h"
#include "OracleSession.h"
#include "SqlPlusRunner.h"

#include <QTextStream>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

QTextStream& stdOut() {
  static QTextStream s(stdout);
  return s;
}

bool terminalInput() { return isatty(STDIN_FILENO) != 0; }

// One line of standard input; the echo is off for hidden answers on a terminal.
bool readLine(bool hide, QString& answer) {
  termios old{};
  const bool tty = terminalInput();
  if (hide && tty) {
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool ok = bool(std::getline(std::cin, line));
  if (hide && tty) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    stdOut() << '\n';
    stdOut().flush();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  answer = QString::fromLocal8Bit(line.c_str());
  return ok;
}

int usage() {
  std::cerr << "usage: quillmark-script --sqlplus [-S] [-L] [--allow-host] [OCIDLL=path] [ORACLEHOME=name]\n"
               "       {USER[/PASSWORD][@ALIAS] [AS SYSDBA|AS SYSOPER] | /NOLOG} [[@]FILE [ARG ...]]\n";
  return 1;
}

}  // namespace

int sqlPlusMain(int argc, char** argv) {
  // The interrupt is taken by a thread of its own so that the running call can be broken.
  sigset_t intSet;
  sigemptyset(&intSet);
  sigaddset(&intSet, SIGINT);
  pthread_sigmask(SIG_BLOCK, &intSet, nullptr);

  bool silent = false, oneTry = false, allowHost = false;
  QStringList loader, rest;
  int i = 1;
  for (; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const QString u = a.toUpper();
    if (u == "-S" || u == "-SILENT") silent = true;
    else if (u == "-L" || u == "-LOGON") oneTry = true;
    else if (a == "--allow-host") allowHost = true;
    else if (u.startsWith("OCIDLL=") || u.startsWith("ORACLEHOME=")) loader << a;
    else if (a.startsWith('-') && a != "-") return usage();
    else break;
  }
  for (; i < argc; ++i) rest << QString::fromLocal8Bit(argv[i]);
  OciLibrary::setCommandLine(loader);

  QString logon;
  if (!rest.isEmpty()) {
    logon = rest.takeFirst();
    if (rest.size() >= 2 && rest[0].toUpper() == "AS" &&
        (rest[1].toUpper() == "SYSDBA" || rest[1].toUpper() == "SYSOPER")) {
      logon += " AS " + rest[1];
      rest.remove(0, 2);
    }
  }
  QString file;
  QStringList args;
  if (!rest.isEmpty()) {
    file = rest.takeFirst();
    if (file.startsWith('@')) file = file.mid(1);
    args = rest;
  }

  SqlPlusRunner* current = nullptr;
  SqlPlusRunner runner(
      [](const QString& line) {
        stdOut() << line << '\n';
        stdOut().flush();
      },
      [](const QString& prompt, bool hide, QString& answer) {
        stdOut() << prompt;
        stdOut().flush();
        return readLine(hide, answer);
      });
  runner.Silent = silent;
  runner.AllowHost = allowHost;
  current = &runner;

  std::thread([current, intSet]() {
    auto last = std::chrono::steady_clock::time_point();
    for (;;) {
      int sig = 0;
      if (sigwait(&intSet, &sig) != 0) continue;
      const auto now = std::chrono::steady_clock::now();
      if (last.time_since_epoch().count() != 0 && now - last < std::chrono::seconds(1)) {
        std::fflush(stdout);
        _exit(1);
      }
      last = now;
      current->interrupt();
    }
  }).detach();

  if (logon.isEmpty()) {
    QString u;
    stdOut() << "Enter user-name: ";
    stdOut().flush();
    if (!readLine(false, u)) return 1;
    logon = u;
  }
  if (logon.trimmed().toUpper() != "/NOLOG") {
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
      ok = runner.connect(logon);
      if (ok || oneTry) break;
      if (attempt == 2) break;
      QString u;
      stdOut() << "Enter user-name: ";
      stdOut().flush();
      if (!readLine(false, u)) break;
      logon = u;
    }
    if (!ok) {
      stdOut() << "SP2-0751: Unable to connect to Oracle.  Exiting\n";
      stdOut().flush();
      return 1;
    }
    if (!silent) {
      stdOut() << "\nConnected to:\n" << runner.session()->ServerVersionText() << "\n\n";
      stdOut().flush();
    }
  }

  int status = 0;
  if (!file.isEmpty()) {
    status = runner.runFile(file, args);
  } else {
    // Without a file the commands come from standard input.
    QString text;
    QString line;
    while (readLine(false, line)) text += line + '\n';
    status = runner.runText(text, QStringLiteral("."));
  }
  if (!silent && runner.session() && runner.session()->Connected())
    stdOut() << "Disconnected from " << runner.session()->ServerVersionText() << '\n';
  stdOut().flush();
  return status;
}
