// Two sessions of one database through the client library: row locks, waits, NOWAIT, kill.
#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

#include "ClientHelpers.h"

using namespace ocitest;

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(ClientTest, ARowLockWaitEndsAtTheHoldersCommit) {
  Conn a(oci), b(oci);
  ASSERT_EQ(a.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(b.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(a.run("update emp set sal = sal + 1 where empno = 7839"), OCI_SUCCESS) << a.error().text;
  // A different row of the same table is free.
  ASSERT_EQ(b.run("update emp set sal = sal + 1 where empno = 7369"), OCI_SUCCESS) << b.error().text;
  std::atomic<bool> finished{false};
  sword rc = OCI_ERROR;
  std::thread waiter([&] {
    rc = b.run("update emp set sal = sal + 10 where empno = 7839");
    finished = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(finished) << "the second update did not wait for the lock";
  ASSERT_EQ(oci.OCITransCommit(a.svc, a.err, OCI_DEFAULT), OCI_SUCCESS);
  waiter.join();
  EXPECT_EQ(rc, OCI_SUCCESS) << b.error().text;
  ASSERT_EQ(oci.OCITransCommit(b.svc, b.err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(scalar(a, "select sal from emp where empno = 7839"), "5011");
}

TEST_F(ClientTest, NowaitOnALockedRowFailsAtOnce) {
  Conn a(oci), b(oci);
  ASSERT_EQ(a.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(b.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(a.run("update dept set loc = 'DENVER' where deptno = 40"), OCI_SUCCESS) << a.error().text;
  EXPECT_EQ(scalar(b, "select loc from dept where deptno = 40"), "BOSTON");  // isolation
  int code = 0;
  auto start = Clock::now();
  query(b, "select * from dept where deptno = 40 for update nowait", &code);
  EXPECT_EQ(code, 54);
  EXPECT_EQ(b.error().text, "ORA-00054: resource busy and acquire with NOWAIT specified");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  // Other rows can still be locked.
  EXPECT_EQ(query(b, "select deptno from dept where deptno = 10 for update nowait").size(), 1u);
}

TEST_F(ClientTest, AKilledSessionLosesItsWorkAndItsNextCallFails) {
  Conn dba(oci), victim(oci);
  ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS);
  ASSERT_EQ(victim.logon("SCOTT", "TIGER"), OCI_SUCCESS);
  ASSERT_EQ(victim.run("delete from emp"), OCI_SUCCESS) << victim.error().text;
  // A plain user may not read V$SESSION; the DBA finds the victim's session.
  Rows who = query(dba, "select sid, serial# from v$session where username = 'SCOTT'");
  ASSERT_EQ(who.size(), 1u);
  ASSERT_EQ(dba.run("alter system kill session '" + who[0][0] + "," + who[0][1] + "'"), OCI_SUCCESS)
      << dba.error().text;
  int code = 0;
  query(victim, "select count(*) from emp", &code);
  EXPECT_EQ(code, 28);
  EXPECT_EQ(victim.error().text, "ORA-00028: your session has been killed");
  EXPECT_EQ(scalar(dba, "select count(*) from scott.emp"), "14");
  EXPECT_EQ(dba.run("alter system kill session '" + who[0][0] + "," + who[0][1] + "'"), OCI_ERROR);
  EXPECT_EQ(dba.error().code, 30);
}

// Calls on one connection from two threads are serialised; neither sees the other's half-done
// call, and both finish.
TEST_F(ClientTest, CallsFromTwoThreadsOnOneConnectionAreSerialised) {
  Conn c(oci);
  ASSERT_EQ(c.logon("OMS", "OMS"), OCI_SUCCESS);
  std::atomic<int> bad{0};
  auto work = [&] {
    for (int i = 0; i < 20; ++i) {
      OCIStmt* st = nullptr;
      OCIError* err = nullptr;
      oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
      oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
      const char* sql = "select count(*) from order_items";
      oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql), static_cast<ub4>(std::strlen(sql)),
                         OCI_NTV_SYNTAX, OCI_DEFAULT);
      int32_t n = 0;
      if (oci.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DEFAULT) != OCI_SUCCESS) ++bad;
      oci.OCIDefineByPos(st, nullptr, err, 1, &n, 4, SQLT_INT, nullptr, nullptr, nullptr, OCI_DEFAULT);
      if (oci.OCIStmtFetch(st, err, 1, OCI_FETCH_NEXT, OCI_DEFAULT) != OCI_SUCCESS || n <= 0) ++bad;
      oci.OCIHandleFree(st, OCI_HTYPE_STMT);
      oci.OCIHandleFree(err, OCI_HTYPE_ERROR);
    }
  };
  std::thread t1(work), t2(work);
  t1.join();
  t2.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
