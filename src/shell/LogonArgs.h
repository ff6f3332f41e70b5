// The logon given on the command line: USER[/PASSWORD][@ALIAS] [AS SYSDBA|AS SYSOPER].
#pragma once

#include <QString>
#include <QStringList>

namespace qm {

struct LogonRequest {
  bool present = false;      // a logon was given
  QString user, password, alias;
  bool hasPassword = false;  // "/" was given (an empty password is still one)
  int connectAs = 0;         // 0 normal, 1 SYSDBA, 2 SYSOPER
  QString error;             // what was wrong with the words (then present is false)
};

// Takes the logon words out of ARGS: the first word that is neither an option ("-...") nor a
// NAME=value parameter, and "AS SYSDBA" / "AS SYSOPER" after it. The user part ends at the
// first "/", the alias starts after the last "@" (a password may hold "@").
LogonRequest takeLogonRequest(QStringList& args);

}  // namespace qm
