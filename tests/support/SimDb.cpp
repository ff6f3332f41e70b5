#include "SimDb.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qmtest {

namespace {

std::string templatePath(bool oracle7) { return oracle7 ? QM_TEMPLATE_DB7 : QM_TEMPLATE_DB; }

// The database file and the files beside it holding its user tables.
void copyDatabase(const std::string& from, const std::string& to) {
  if (!fs::exists(from)) throw std::runtime_error("template database missing: " + from);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  for (int n = 0;; ++n) {
    const std::string side = "-b" + std::to_string(n);
    if (!fs::exists(from + side)) break;
    fs::copy_file(from + side, to + side, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

SimDb::SimDb(bool oracle7) {
  std::string pattern = (fs::temp_directory_path() / "qmtest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  dir_ = pattern;
  path_ = dir_ + "/simdb.db";
  copyDatabase(templatePath(oracle7), path_);
  tns_ = "SIMDB =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = SIM)(FILE = " + path_ +
         "))\n    (CONNECT_DATA = (SID = SIMDB)))\n";
  writeTnsnames();
  if (const char* v = std::getenv("ORACLESIM_DB")) { hadDb_ = true; oldDb_ = v; }
  if (const char* v = std::getenv("TNS_ADMIN")) { hadTns_ = true; oldTns_ = v; }
  setenv("ORACLESIM_DB", path_.c_str(), 1);
  setenv("TNS_ADMIN", dir_.c_str(), 1);
}

SimDb::~SimDb() {
  if (hadDb_) setenv("ORACLESIM_DB", oldDb_.c_str(), 1); else unsetenv("ORACLESIM_DB");
  if (hadTns_) setenv("TNS_ADMIN", oldTns_.c_str(), 1); else unsetenv("TNS_ADMIN");
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string SimDb::addDatabase(const std::string& alias, bool oracle7) {
  const std::string file = dir_ + "/" + alias + ".db";
  copyDatabase(templatePath(oracle7), file);
  tns_ += alias + " =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = SIM)(FILE = " + file +
          "))\n    (CONNECT_DATA = (SID = " + alias + ")))\n";
  writeTnsnames();
  return file;
}

void SimDb::writeTnsnames() {
  std::ofstream out(dir_ + "/tnsnames.ora", std::ios::trunc);
  out << "# written by the test harness\n" << tns_;
}

std::string SimDb::clientLibrary() {
#ifdef QM_ORACLESIM_LIB
  return QM_ORACLESIM_LIB;
#else
  return std::string();
#endif
}

bool SimDb::available() { return !clientLibrary().empty() && fs::exists(QM_TEMPLATE_DB); }

}  // namespace qmtest
