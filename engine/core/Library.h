#pragma once

// State that belongs to the engine library as a whole: created when the library is
// loaded, released when it is unloaded (after the leak report).

#include "core/Debug.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace LumoraLibrary {

// The in-memory log: the last Debug::MaxKeptRecords records, oldest first, and the
// number of records written since the library was loaded (the first kept record is
// record number written - records.size()).
struct LogState {
    std::mutex mutex;
    std::deque<Debug> records;
    std::size_t written = 0;
    std::string file = Debug::LogPath;
};

LogState& Log();

// Registers the engine's reflected types (done once when the library loads).
void RegisterEngineTypes();

// Logs "Memory Leaks: N"; when N > 0 warns and frees what is left (without running
// destructors). Runs when the library unloads.
void ReportLeaks();

} // namespace LumoraLibrary
