// The job queue: DBMS_JOB's routines and running due jobs.
#pragma once

#include "core/Types.h"

#include <sqlite3.h>

#include <atomic>
#include <string>
#include <vector>

namespace osim {

class SessionHost;

void createJobSchema(sqlite3* db);

// DBMS_JOB.PROC; OUT gets SUBMIT's job number in position 0. False when PROC is unknown.
bool callDbmsJob(SessionHost& s, const std::string& proc, const std::vector<Value>& args,
                 std::vector<Value>& out);

enum class JobOutcome { Succeeded, Failed, Busy, Abandoned };

// Runs job JOB's PL/SQL in session S and records the outcome. Busy: another session is running
// it (the claim is made in the file, so processes never run a job twice at once). Abandoned: it
// failed after *ABANDON was set, and goes back to the queue (unless it was removed meanwhile)
// without counting as a failure.
// ONLYIFDUE (the queue): Busy too when the job is no longer due (broken, or its next date moved).
JobOutcome runJob(SessionHost& s, int64_t job, const std::atomic<bool>* abandon = nullptr, bool onlyIfDue = false);

// Counts a failure of JOB, still due and unclaimed, that the queue could not start (its user is
// gone); false when it was not due any more.
bool failUnstartedJob(sqlite3* c, int64_t job);

// Value of a date expression ("SYSDATE + 1/24") as a julian day.
double evalDate(SessionHost& s, const std::string& expr);

}  // namespace osim
