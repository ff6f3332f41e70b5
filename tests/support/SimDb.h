#pragma once

#include <string>

namespace qmtest {

// A fresh simulated database for one test: a copy of the seeded template made once per build,
// in a temporary folder removed at the end. While it lives, ORACLESIM_DB names it (so an empty
// alias opens it) and TNS_ADMIN points to a tnsnames.ora that names it as alias "SIMDB".
class SimDb {
public:
  explicit SimDb(bool oracle7 = false);
  ~SimDb();
  SimDb(const SimDb&) = delete;
  SimDb& operator=(const SimDb&) = delete;

  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }
  std::string alias() const { return "SIMDB"; }

  // A further database in the same folder, named in the same tnsnames.ora under ALIAS.
  std::string addDatabase(const std::string& alias, bool oracle7 = false);

  // The simulated client library, as the program loads it (OCIDLL=...). Empty when not built.
  static std::string clientLibrary();
  static bool available();

private:
  void writeTnsnames();
  std::string dir_;
  std::string path_;
  std::string tns_;
  std::string oldDb_, oldTns_;
  bool hadDb_ = false, hadTns_ = false;
};

}  // namespace qmtest
