#pragma once

// The threads the engine's tasks run on. Each task has a thread of its own while it
// runs (a task may wait for seconds or frames), but a thread whose task ended is kept
// and given the next task instead of ending: a level that starts tasks over and over
// does not create and end a thread for each, and where threads are scarce (the
// browser starts each from a fixed pool, and gets a finished one back only between
// animation frames) the engine never needs more threads than it has tasks alive.

#include <cstddef>
#include <functional>
#include <future>

namespace TaskThreads {

// Runs `body` on an idle task thread, or on a new one when none is idle. The future
// becomes ready when `body` returns, and holds what it threw.
std::future<void> Launch(std::function<void()> body);

// Ends the idle threads (after the tasks running on the others have returned). Later
// launches start new threads.
void Shutdown();

// The task threads that exist now, idle or busy.
std::size_t ThreadCount();

} // namespace TaskThreads
