// The oraclesim tool end to end: create a database, run statements against it, list accounts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

class Tool : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tooltest-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Result run(const std::string& args, const std::string& input = std::string()) {
    std::ofstream(dir / "in.txt") << input;
    std::string cmd = std::string("'") + QM_ORACLESIM_TOOL + "' " + args + " < '" + (dir / "in.txt").string() +
                      "' > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    Result r;
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
  }

  fs::path dir;
};

TEST_F(Tool, CreateThenExecQueriesDmlAndErrors) {
  const std::string db = (dir / "demo.db").string();
  Result c = run("create '" + db + "'");
  ASSERT_EQ(c.status, 0) << c.err;
  ASSERT_TRUE(fs::exists(db));

  Result q = run("exec '" + db + "' scott/tiger",
                 "select ename, sal, comm from emp where deptno = 10 order by empno\n/\n"
                 "update emp set comm = 1 where deptno = 10;\n/\n"
                 "select count(*) from emp where comm = 1\n/\n");
  EXPECT_EQ(q.status, 0) << q.err;
  EXPECT_EQ(q.out,
            "ENAME\tSAL\tCOMM\n"
            "CLARK\t2450\t\n"
            "KING\t5000\t\n"
            "MILLER\t1300\t\n"
            "3\n"
            "COUNT(*)\n"
            "3\n");

  // The session's end committed the update; a bound value reaches :NAME.
  Result b = run("exec '" + db + "' SCOTT/TIGER --bind name=KING", "select comm from emp where ename = :name\n/\n");
  EXPECT_EQ(b.out, "COMM\n1\n") << b.err;

  // An error names the line and column of the input; later statements still run; exit 1.
  Result e = run("exec '" + db + "' scott/tiger", "select 1 from dual\n/\nselect *\n  from nosuch\n/\nselect 2 from dual\n/\n");
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("ORA-00942: table or view does not exist (line 4, column 8)"), std::string::npos) << e.err;
  EXPECT_NE(e.out.find("2\n"), std::string::npos);

  Result denied = run("exec '" + db + "' scott/wrong", "select 1 from dual\n/\n");
  EXPECT_EQ(denied.status, 1);
  EXPECT_NE(denied.err.find("ORA-01017"), std::string::npos);
}

TEST_F(Tool, TheDemoContentIsThere) {
  const std::string db = (dir / "demo.db").string();
  ASSERT_EQ(run("create '" + db + "'").status, 0);
  Result r = run("exec '" + db + "' system/manager",
                 "select count(*) from scott.emp\n/\nselect count(*) from scott.dept\n/\n"
                 "select count(*) from scott.salgrade\n/\nselect count(*) from scott.bonus\n/\n"
                 "select count(*) from dba_tables where owner = 'OMS'\n/\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // OMS: 28 application tables and the table of its snapshot.
  EXPECT_EQ(r.out, "COUNT(*)\n14\nCOUNT(*)\n4\nCOUNT(*)\n5\nCOUNT(*)\n0\nCOUNT(*)\n29\n");
  Result rows = run("exec '" + db + "' oms/oms",
                    "select count(*) from orders\n/\nselect count(*) from order_items\n/\n"
                    "select count(*) from order_totals_v\n/\nselect order_seq.nextval from dual\n/\n");
  ASSERT_EQ(rows.status, 0) << rows.err;
  EXPECT_EQ(rows.out.substr(0, 13), "COUNT(*)\n300\n");
  // Every order has items, so the totals view has a row per order; new orders number on.
  EXPECT_NE(rows.out.find("COUNT(*)\n300\nORDER_SEQ.NEXTVAL\n50301\n"), std::string::npos) << rows.out;
  // The accounts the help lists, with their privileges as described.
  struct Case { const char* who; int status; const char* needle; } logons[] = {
      {"dbadmin/dbadmin", 0, ""},  {"operator/operator", 0, ""}, {"auditor/auditor", 0, ""},
      {"clerk/clerk", 1, "ORA-00942"}, {"newhire/welcome", 1, "ORA-28001"},
  };
  for (const Case& k : logons) {
    Result l = run("exec '" + db + "' " + k.who, "select count(*) from dba_users\n/\n");
    EXPECT_EQ(l.status, k.status) << k.who << ": " << l.err;
    EXPECT_NE(l.err.find(k.needle), std::string::npos) << k.who << ": " << l.err;
  }
  // The expiring account's password outlives its creation by a moment only; account dates
  // count whole seconds, so its first logon must come a second after the create.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Result soon = run("exec '" + db + "' tempcon/tempcon", "select user from dual\n/\n");
  EXPECT_EQ(soon.status, 0);
  EXPECT_NE(soon.err.find("ORA-28002"), std::string::npos) << soon.err;
}

TEST_F(Tool, HelpListsTheAccounts) {
  Result h = run("help");
  EXPECT_EQ(h.status, 0);
  for (const char* acct : {"SYS\tCHANGE_ON_INSTALL", "SYSTEM\tMANAGER", "SCOTT\tTIGER", "NEWHIRE\tWELCOME"})
    EXPECT_NE(h.out.find(acct), std::string::npos) << acct;
  EXPECT_EQ(run("frobnicate").status, 2);
}


// create replaces only a database of its own: a folder, another file or a journal left without
// its database is refused and left as it was.
TEST_F(Tool, CreateRefusesAnythingButItsOwnDatabaseAndChangesNothing) {
  const fs::path folder = dir / "folder";
  fs::create_directories(folder);
  const fs::path text = dir / "notes.txt";
  std::ofstream(text) << "keep me\n";
  const fs::path orphan = dir / "orphan.db";
  std::ofstream(dir / "orphan.db-wal") << "journal";
  for (const fs::path& p : {folder, text, orphan}) {
    Result r = run("create '" + p.string() + "'");
    EXPECT_EQ(r.status, 1) << p;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(slurp(text), "keep me\n");
  EXPECT_FALSE(fs::exists(orphan));
  EXPECT_EQ(slurp(dir / "orphan.db-wal"), "journal");

  // Its own database is made again from scratch, private to its owner.
  const fs::path db = dir / "own.db";
  ASSERT_EQ(run("create '" + db.string() + "'").status, 0);
  ASSERT_EQ(run("exec '" + db.string() + "' scott/tiger", "create table marker (a number)\n/\n").status, 0);
  Result again = run("create '" + db.string() + "'");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(run("exec '" + db.string() + "' scott/tiger", "select * from marker\n/\n").status, 1);
  EXPECT_EQ(fs::status(db).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

}  // namespace
