// The demo's job queue: an hourly job, a minutely one that has run, a long one that the queue
// keeps busy for two minutes in every ten (so a job is often seen running), one that keeps
// failing and one broken. Submitted through DBMS_JOB as SCOTT, whose session the loader has open.
#include "seed/Seed.h"

#include "engine/Engine.h"

namespace osimseed {

void seedDemoJobs(osim::Session& session) {
  const char* block = R"PLSQL(DECLARE
  j NUMBER;
BEGIN
  DBMS_JOB.SUBMIT(j, 'INSERT INTO JOB_LOG VALUES (SYSDATE, ''hourly summary'');', SYSDATE + 1/24, 'SYSDATE + 1/24');
  DBMS_JOB.SUBMIT(j, 'INSERT INTO JOB_LOG VALUES (SYSDATE, ''heartbeat'');', SYSDATE, 'SYSDATE + 1/1440');
  DBMS_JOB.RUN(j);
  DBMS_JOB.SUBMIT(j, 'DBMS_LOCK.SLEEP(120); INSERT INTO JOB_LOG VALUES (SYSDATE, ''order staging'');', SYSDATE,
                  'SYSDATE + 10/1440');
  DBMS_JOB.SUBMIT(j, 'INSERT INTO JOB_ARCHIVE VALUES (SYSDATE);', SYSDATE + 1/96, 'SYSDATE + 1/96');
  FOR i IN 1 .. 3 LOOP
    BEGIN
      DBMS_JOB.RUN(j);
    EXCEPTION
      WHEN OTHERS THEN NULL;
    END;
  END LOOP;
  DBMS_JOB.SUBMIT(j, 'DBMS_OUTPUT.PUT_LINE(''weekly purge'');', TRUNC(SYSDATE) + 7, 'TRUNC(SYSDATE) + 7');
  DBMS_JOB.BROKEN(j, TRUE);
END;)PLSQL";
  session.prepare(block)->execute(false);
  session.commit();
}

}  // namespace osimseed
