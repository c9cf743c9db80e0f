#pragma once

// State that belongs to the engine library as a whole: created when the library is
// loaded, released when it is unloaded (after the leak report).

#include "core/Debug.h"

#include <mutex>
#include <vector>

namespace LumoraLibrary {

struct LogState {
    std::mutex mutex;
    std::vector<Debug> records;
    std::string file = Debug::LogPath;
};

LogState& Log();

// Registers the engine's reflected types (done once when the library loads).
void RegisterEngineTypes();

// Logs "Memory Leaks: N"; when N > 0 warns and frees what is left (without running
// destructors). Runs when the library unloads.
void ReportLeaks();

} // namespace LumoraLibrary
