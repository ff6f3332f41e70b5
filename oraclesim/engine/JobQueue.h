// The simulator's job queue process.
#pragma once

#include "engine/EngineImpl.h"

#include <memory>

namespace osim {

// Runs the jobs due now, each in a session of its own, when job_queue_processes > 0 and
// job_queue_interval seconds have passed since the last wakeup (FORCE: now). Returns how many ran.
int wakeJobQueue(const std::shared_ptr<DatabaseImpl>& db, bool force = false);

}  // namespace osim
