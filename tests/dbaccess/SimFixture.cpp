#include "SimFixture.h"

#include "OciLibrary.h"
#include "OracleLogon.h"
#include "OracleQuery.h"
#include "SettingsStore.h"

#include <dlfcn.h>

void SimTest::SetUp() {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
  OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
  db = std::make_unique<qmtest::SimDb>();
  settings = std::make_unique<QTemporaryDir>();
  SettingsStore::setFolder(settings->path());
  ResetAliasListForTests();
  setFault("");
}

void SimTest::TearDown() {
  if (!db) return;
  setFault("");
  SettingsStore::setFolder(QString());
  ResetAliasListForTests();
}

std::unique_ptr<TOracleSession> SimTest::logon(const QString& user, const QString& password,
                                               const QString& database) {
  auto s = std::make_unique<TOracleSession>();
  s->setLogonUsername(user);
  s->setLogonPassword(password);
  s->setLogonDatabase(database);
  s->LogOn();
  return s;
}

void SimTest::exec(TOracleSession& s, const QString& sql) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(sql);
  q.Execute();
}

QString SimTest::scalar(TOracleSession& s, const QString& sql) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(sql);
  q.Execute();
  return q.Eof() ? QString("(no row)") : q.FieldAsString(0);
}

void SimTest::setFault(const char* fault) {
  using Fn = void (*)(const char*);
  const OciApi& api = OciLibrary::api();
  auto f = reinterpret_cast<Fn>(dlsym(api.handle, "oraclesim_set_fault"));
  ASSERT_NE(f, nullptr) << "the simulator exports no fault switch";
  f(fault);
}

void SimTest::makeRows(TOracleSession& s, const QString& table, int count) {
  exec(s, "create table " + table + " (n number(9), label varchar2(20))");
  TOracleQuery q;
  q.setSession(&s);
  q.SQL() << "insert into " + table + " (n, label) values (:n, :label)";
  q.DeclareVariable("n", otInteger);
  q.DeclareVariable("label", otString);
  for (int i = 1; i <= count; ++i) {
    q.SetVariable("n", i);
    q.SetVariable("label", "row " + QString::number(i));
    q.Execute();
  }
  s.Commit();
}
