// Fuzzes the script engine's pure parts: splitting a script into commands (with '-' continued
// line commands), comment removal, words, the logon parts of CONNECT, and the echo that hides
// passwords. Any text must end in commands, never in a crash, a hang or a sanitizer report; the
// echo of a command never holds the word after IDENTIFIED BY. See CMakeLists.txt.
#include "OracleLogon.h"
#include "OracleScript.h"

#include <text/HidePasswords.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  QString normal = text;
  normal.replace("\r\n", "\n");
  const QStringList lines = normal.split('\n');
  const QVector<TOracleCommand> commands = TOracleScript::Split(lines);
  for (const TOracleCommand& c : commands) {
    const QString free = TOracleScript::CommentFree(c.text);
    const QStringList words = TOracleScript::Words(free, 4);
    if (!words.isEmpty() && words[0].compare("connect", Qt::CaseInsensitive) == 0) (void)TLogonParts::split(free);
    const std::string shown = qmtext::hidePasswords(c.text.toStdString());
    // A plain password word after IDENTIFIED BY never survives the echo.
    if (c.text.indexOf('\'') < 0 && c.text.indexOf('"') < 0 && c.text.indexOf("--") < 0 && c.text.indexOf("/*") < 0) {
      const size_t at = shown.find("identified by fuzzsecret7");
      if (at != std::string::npos && (at == 0 || !qmtext::passwordWordChar(shown[at - 1]))) std::abort();
    }
  }
  (void)qmtext::hidePasswords(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
