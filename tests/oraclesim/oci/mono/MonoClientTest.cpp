// A third-party OCI 8 program (an ADO.NET one on Mono's System.Data.OracleClient, which loads
// libclntsh.so) against a fresh copy of the demo database.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SimDb.h"

namespace {

TEST(MonoClient, EveryStepOfAnAdoNetProgramWorks) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  qmtest::SimDb db;
  // The client library under the name the program loads.
  const std::filesystem::path lib = std::filesystem::path(db.dir()) / "lib";
  std::filesystem::create_directories(lib);
  std::filesystem::create_symlink(qmtest::SimDb::clientLibrary(), lib / "libclntsh.so");
  const std::string command = "LD_LIBRARY_PATH='" + lib.string() + "' mono '" QM_MONO_PROBE "' " + db.alias() +
                              " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  pclose(p);  // Mono's connection pool may throw while the process exits: the steps tell
  for (const char* step : {"open", "server version", "read emp", "insert with binds in a transaction", "read back",
                           "update count", "plsql out", "long column", "rollback", "error", "close"})
    EXPECT_NE(out.find(std::string("ok   ") + step + "\n"), std::string::npos) << step << "\n" << out;
  EXPECT_NE(out.find("all steps passed"), std::string::npos) << out;
}

}  // namespace
