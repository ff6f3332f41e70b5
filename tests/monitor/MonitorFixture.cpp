#include "MonitorFixture.h"

#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_monitor(qm::CommandRegistry& registry);

QWidget* MonitorTest::createRegistered(const QString& id) {
  return createRegistered(&qmRegisterCommands_monitor, id);
}

void MonitorTest::workload(int rounds) {
  auto worker = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  for (int i = 0; i < rounds; ++i) {
    run(worker.get(), QStringLiteral("select count(*) from emp e, dept d where e.deptno = d.deptno and e.sal > %1").arg(i * 100));
    run(worker.get(), QStringLiteral("update emp set comm = nvl(comm, 0) where empno = 7369"));
    worker->Commit();
  }
  worker->LogOff();
}

qint64 MonitorTest::sessionStat(const QString& sid, const QString& name) {
  auto reader = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const QString v = value(reader.get(), QStringLiteral("select s.value from v$sesstat s, v$statname n where "
                                                       "s.statistic# = n.statistic# and n.name = '%1' and s.sid = %2")
                                            .arg(name, sid));
  reader->LogOff();
  return v.toLongLong();
}
