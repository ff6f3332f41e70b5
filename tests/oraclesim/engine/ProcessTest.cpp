// Two processes on one database file: each sees the other's sessions and committed rows, and a
// process that dies leaves no session or lock behind. The second process is this test binary
// run again with a filter that selects the child role below.
#include "EngineFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

using namespace osimtest;
using osim::Value;

namespace {

const char* kRoleVar = "OSIM_TEST_CHILD_ROLE";
const char* kDbVar = "OSIM_TEST_CHILD_DB";

// What the child does: "commit" inserts and commits a row then idles; "run" inserts rows one
// by one and idles with them uncommitted; "crash" changes a row, leaves it uncommitted and dies
// without any cleanup.
TEST(ProcessChild, Role) {
  const char* role = std::getenv(kRoleVar);
  if (!role) GTEST_SKIP() << "only run as the second process";
  auto db = osim::openFile(std::getenv(kDbVar));
  osim::LogonInfo info;
  info.user = "SYSTEM";
  info.password = "MANAGER";
  info.program = "childproc";
  auto s = db->logon(info);
  if (std::string(role) == "commit") {
    run(*s, "insert into shared values (2, 'child')");
    s->commit();
  } else if (std::string(role) == "run") {
    // A run of inserts left uncommitted.
    for (int i = 2; i <= 40; ++i) run(*s, "insert into shared values (" + std::to_string(i) + ", 'run')");
  } else {
    run(*s, "update shared set who = 'dirty' where id = 1");
  }
  std::ofstream(std::string(std::getenv(kDbVar)) + ".ready") << "ready";
  if (std::string(role) == "crash") _exit(0);  // no session end, no rollback
  std::this_thread::sleep_for(std::chrono::seconds(30));
  _exit(0);
}

class ProcessTest : public EngineTest {
protected:
  pid_t spawnChild(const std::string& role) {
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=ProcessChild.Role";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(std::string(kRoleVar) + "=" + role);
    env.push_back(std::string(kDbVar) + "=" + path_);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    const std::string ready = path_ + ".ready";
    for (int i = 0; i < 1000 && access(ready.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(access(ready.c_str(), F_OK), 0) << "child never got ready";
    unlink(ready.c_str());
    return pid;
  }
  void SetUp() override {
    EngineTest::SetUp();
    auto s = sys();
    run(*s, "create table shared (id number, who varchar2(10))");
    run(*s, "insert into shared values (1, 'parent')");
    s->end();
  }
};

TEST_F(ProcessTest, ProcessesSeeEachOthersSessionsAndCommittedRows) {
  pid_t child = spawnChild("commit");
  auto s = sys();
  EXPECT_EQ(scalar(*s, "select count(*) from v$session where program = 'childproc'"), "1");
  EXPECT_EQ(scalar(*s, "select who from shared where id = 2"), "child");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(ProcessTest, AnotherProcessWritesBesideAnUncommittedRunAndSeesItsStatements) {
  pid_t child = spawnChild("run");
  auto s = sys();
  run(*s, "create table beside (id number)");
  run(*s, "insert into beside values (1)");
  s->commit();
  EXPECT_EQ(scalar(*s, "select count(*) from v$sqlarea where sql_text = 'insert into shared values (40, ''run'')'"), "1");
  EXPECT_EQ(scalar(*s, "select count(*) from shared"), "1");
  EXPECT_EQ(errorOf(*s, "lock table shared in exclusive mode nowait"), 54);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(ProcessTest, ADeadProcessLeavesNoSessionOrLock) {
  pid_t child = spawnChild("crash");
  waitpid(child, nullptr, 0);
  auto s = sys();  // logon cleans up after dead processes
  EXPECT_EQ(scalar(*s, "select count(*) from v$session where program = 'childproc'"), "0");
  EXPECT_EQ(scalar(*s, "select count(*) from v$transaction"), "0");
  EXPECT_EQ(scalar(*s, "select who from shared where id = 1"), "parent");
  EXPECT_EQ(run(*s, "select * from shared where id = 1 for update nowait").size(), 1u);
}

}  // namespace
