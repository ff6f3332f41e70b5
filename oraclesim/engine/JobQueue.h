// The simulator's job queue processes.
#pragma once

#include "engine/EngineImpl.h"

#include <memory>

namespace osim {

// Keeps the queue of DB running in the background of this process while DB is open: every
// job_queue_interval seconds the due jobs start, up to job_queue_processes at a time, each in a
// session of its own as its LOG_USER. Called at every logon, with the new session's connection
// (of this thread) to read the queue's settings on; cheap once DB is watched.
void startJobQueue(const std::shared_ptr<DatabaseImpl>& db, sqlite3* conn = nullptr);

// Runs every job due now, one after the other, in this thread (while job_queue_processes > 0);
// returns how many ran. Jobs another session is running are left to it.
int wakeJobQueue(const std::shared_ptr<DatabaseImpl>& db);

// Stops the background queue of this process: running jobs are interrupted and handed back to
// the queue unrecorded, as after an instance abort. Runs by itself at exit.
void stopJobQueues();

}  // namespace osim
