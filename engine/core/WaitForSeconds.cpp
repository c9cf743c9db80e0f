// WaitForSeconds, declared in core/LumoraEngine.h: the timed wait of tasks, on the
// steady clock or, in deterministic runs, on the virtual clock of core/Clock.h.

#include "core/LumoraEngine.h"

#include "core/Clock.h"

#include <chrono>
#include <thread>

void WaitForSeconds(float seconds)
{
    if (!(seconds > 0.0f)) return;
    if (EngineClock::IsDeterministic()) {
        // Virtual time only moves between frames: a task waits for it; the main thread
        // has nothing to wait for.
        if (!TaskScheduler::InTask()) return;
        auto target = EngineClock::Now() + std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9));
        TaskScheduler::Park([target] { return EngineClock::Now() >= target; });
        return;
    }
    // Sleeps until shortly before the end, then spins on the clock for precision. The
    // steady clock: a change of the wall clock neither stretches nor cuts a wait. A
    // task's wait ends early when a level change holds the tasks: it stands still
    // until the old levels are destroyed, then returns.
    using Clock = std::chrono::steady_clock;
    const bool task = TaskScheduler::InTask();
    const auto start = Clock::now();
    const auto spinMargin = std::chrono::microseconds(1500);
    for (;;) {
        auto elapsed = Clock::now() - start;
        float elapsedSeconds =
            static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100) /
            10000000.0f;
        if (!(seconds > elapsedSeconds)) return;
        auto remaining = std::chrono::duration<float>(seconds - elapsedSeconds);
        if (remaining <= spinMargin) continue;
        const auto nap = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining - spinMargin);
        if (!task) {
            std::this_thread::sleep_for(nap);
        } else if (TaskScheduler::Nap(nap)) {
            TaskScheduler::HoldPoint();
            return;
        }
    }
}
