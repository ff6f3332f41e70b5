#include "oci/TnsNames.h"

#include <cstdio>
#include <cstdlib>

#include "tns/TnsFile.h"

#include "engine/Engine.h"
#include "oci/Convert.h"

namespace ocisim {

namespace {

std::string trim(const std::string& s) { return qmtns::trim(s); }

}  // namespace

std::string resolveAliasIn(const std::string& tnsFile, const std::string& alias) {
  const qmtns::Files files = qmtns::readFiles(tnsFile);
  std::string path;
  switch (qmtns::findFileKey(files, alias, path)) {
    case qmtns::Lookup::Found: return path;
    case qmtns::Lookup::NoFile: throw osim::OraError(12541, oraMessage(12541));
    case qmtns::Lookup::NotFound: break;
  }
  // What kept the name from being found goes where a client's network trace would.
  for (const std::string& p : files.problems) std::fprintf(stderr, "oraclesim: %s: %s\n", tnsFile.c_str(), p.c_str());
  throw osim::OraError(12154, oraMessage(12154));
}

std::string resolveAlias(const std::string& alias) {
  if (trim(alias).empty()) {
    const char* db = std::getenv("ORACLESIM_DB");
    if (!db || !*db) throw osim::OraError(12154, oraMessage(12154));
    return db;
  }
  std::string dir;
  if (const char* t = std::getenv("TNS_ADMIN"); t && *t) dir = t;
  else if (const char* h = std::getenv("ORACLE_HOME"); h && *h) dir = std::string(h) + "/network/admin";
  else throw osim::OraError(12154, oraMessage(12154));
  return resolveAliasIn(dir + "/tnsnames.ora", alias);
}

}  // namespace ocisim
