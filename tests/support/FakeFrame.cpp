#include "FakeFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <sqlite3.h>
#include <stdexcept>

#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleQuery.h"

namespace qmtest {

FakeFrameParts::FakeFrameParts(const QString& user, const QString& password, bool grants) {
  OciLibrary::setLibraryPath(QString::fromStdString(SimDb::clientLibrary()));
  if (grants) {
    // Reading its own SID and counters needs the grants a DBA gives developers.
    TOracleSession sys;
    sys.setLogonUsername("SYS");
    sys.setLogonPassword("CHANGE_ON_INSTALL");
    sys.setLogonDatabase(QString::fromStdString(db.alias()));
    sys.LogOn();
    for (const char* view : {"v_$session", "v_$sesstat", "v_$statname", "v_$mystat"})
      FakeFrame::exec(sys, QString("grant select on %1 to %2").arg(view, user));
    sys.LogOff();
  }
  session.setThreadSafe(true);
  session.setLogonUsername(user);
  session.setLogonPassword(password);
  session.setLogonDatabase(QString::fromStdString(db.alias()));
  session.LogOn();
}

FakeFrameParts::~FakeFrameParts() {
  try {
    session.LogOff();
  } catch (...) {
  }
}

FakeFrame::FakeFrame(const QString& user, const QString& password, const QString& multi, bool grants)
    : FakeFrameParts(user, password, grants), TestFrame(&session) {
  multiSession = multi;
}

void FakeFrame::exec(TOracleSession& s, const QString& text) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(text);
  q.Execute();
  q.Close();
}

QString FakeFrame::scalar(TOracleSession& s, const QString& text) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(text);
  q.Execute();
  const QString v = q.Eof() ? QString() : q.FieldAsString(0);
  q.Close();
  return v;
}

void FakeFrame::makeDigits(TOracleSession& s) {
  exec(s, "create table digits (n number(1))");
  for (int i = 0; i < 10; ++i) exec(s, QString("insert into digits values (%1)").arg(i));
  s.Commit();
}

QString FakeFrame::numbersQuery(long below, int digitCount) {
  QStringList terms, tables;
  long weight = 1;
  for (int i = 0; i < digitCount; ++i, weight *= 10) {
    terms << QString("%1 * d%2.n").arg(weight).arg(i);
    tables << QString("digits d%1").arg(i);
  }
  const QString n = terms.join(" + ");
  return QString("select %1 n, 'x' c from %2 where %1 < %3").arg(n, tables.join(", ")).arg(below);
}

void FakeFrame::setFault(const std::string& fault) {
  sqlite3* c = nullptr;
  if (sqlite3_open(db.path().c_str(), &c) != SQLITE_OK) throw std::runtime_error("cannot open the database file");
  sqlite3_busy_timeout(c, 5000);
  const std::string sql =
      fault.empty() ? std::string("DELETE FROM OSIM_FAULT")
                    : "INSERT INTO OSIM_FAULT(ID, FAULT, SERIAL) VALUES(1, '" + fault +
                          "', 1) ON CONFLICT(ID) DO UPDATE SET FAULT = excluded.FAULT, SERIAL = SERIAL + 1";
  const int rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(c);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot set the fault");
}

std::unique_ptr<TOracleSession> FakeFrame::otherSession() {
  auto s = std::make_unique<TOracleSession>();
  s->setLogonUsername(session.LogonUsername());
  s->setLogonPassword(session.LogonPassword());
  s->setLogonDatabase(session.LogonDatabase());
  s->LogOn();
  return s;
}

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace qmtest
