// Moved below the engine; kept so existing includes build.
#pragma once

#include "host/Sqlite.h"
