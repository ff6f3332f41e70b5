// Net service name resolution for the simulated server: an alias names a database file through
// an entry of tnsnames.ora of the form
//   NAME[.WORLD] = (DESCRIPTION = (ADDRESS = (PROTOCOL = SIM)(FILE = path)) ...)
#pragma once

#include <string>

namespace ocisim {

// The database file an alias stands for. Empty alias: $ORACLESIM_DB. Otherwise the entry of
// $TNS_ADMIN/tnsnames.ora (else $ORACLE_HOME/network/admin/tnsnames.ora); NAME and NAME.WORLD
// match each other, case-insensitively; "ifile = other" includes another file; a relative FILE
// is relative to the folder of the file that holds the entry.
// Throws osim::OraError 12154 for an unknown alias, 12541 for an entry without a FILE.
std::string resolveAlias(const std::string& alias);

// Same, on one given tnsnames.ora file (for tests and the tool).
std::string resolveAliasIn(const std::string& tnsFile, const std::string& alias);

}  // namespace ocisim
