// The job queue: DBMS_JOB's routines and running due jobs.
#pragma once

#include "engine/Engine.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace osim {

class SessionCore;

void createJobSchema(sqlite3* db);

// DBMS_JOB.PROC; OUT gets SUBMIT's job number in position 0. False when PROC is unknown.
bool callDbmsJob(SessionCore& s, const std::string& proc, const std::vector<Value>& args,
                 std::vector<Value>& out);

// Runs job JOB's PL/SQL in session S and records the outcome; false when it failed.
bool runJob(SessionCore& s, int64_t job);

// Runs every job due now (while job_queue_processes > 0); returns how many ran.
int runDueJobs(SessionCore& s);

// Value of a date expression ("SYSDATE + 1/24") as a julian day.
double evalDate(SessionCore& s, const std::string& expr);

}  // namespace osim
