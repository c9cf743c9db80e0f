/*
 * Implements the engine clocks and the task scheduler. The clock is two atomics: a deterministic
 * flag, and a count of virtual nanoseconds that Advance adds to and Now turns into a time point
 * measured from the steady clock's epoch. The scheduler's functions share one mutex, one condition
 * variable, counts of running and parked tasks, and a list of waiters. Each waiter lives on its
 * parked task's stack and points at that task's predicate. It leaves the list either when
 * SettleTasks releases it or, after draining, in its own Park.
 */
#include "core/Clock.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>

namespace EngineClock {

namespace {
std::atomic<bool> deterministic{false};
std::atomic<long long> virtualNanoseconds{0};
} // namespace

void SetDeterministic(bool value) { deterministic = value; }
bool IsDeterministic() { return deterministic; }

TimePoint Now()
{
    if (deterministic) return TimePoint(std::chrono::nanoseconds(virtualNanoseconds.load()));
    return std::chrono::steady_clock::now();
}

// Rounds to the nearest nanosecond: 1/60 s is 16666666.67 ns and adds 16666667.
void Advance(float seconds) { virtualNanoseconds += static_cast<long long>(static_cast<double>(seconds) * 1e9 + 0.5); }

} // namespace EngineClock

namespace TaskScheduler {

namespace {

struct Waiter {
    const std::function<bool()>* ready;
    bool released = false;
};

std::mutex mutex;
std::condition_variable changed;
int running = 0;
int parked = 0;
bool draining = false;
bool holding = false;
std::list<Waiter*> waiters;
thread_local bool taskThread = false;

} // namespace

void TaskLaunching()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++running;
}

void TaskFinished()
{
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    changed.notify_all();
}

bool InTask() { return taskThread; }
void MarkTaskThread() { taskThread = true; }

void Park(const std::function<bool()>& ready)
{
    std::unique_lock<std::mutex> lock(mutex);
    // While holding, `ready` is not even evaluated. Draining returns at once whatever `ready`
    // says.
    if (draining || (!holding && ready())) {
        // A task going round without parking wakes the main thread, which may be
        // waiting for it while the game leaves the frames.
        changed.notify_all();
        return;
    }
    Waiter waiter{&ready};
    waiters.push_back(&waiter);
    ++parked;
    changed.notify_all();
    changed.wait(lock, [&] { return waiter.released || draining; });
    // Woken by draining without a release: the waiter is still listed and counted, so it removes
    // itself. On a release, SettleTasks has already done both.
    if (!waiter.released) {
        waiters.remove(&waiter);
        --parked;
    }
}

void SettleTasks(const std::function<bool()>& inStep)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Held tasks stay where they are until the level change releases them.
    if (holding) return;
    for (auto it = waiters.begin(); it != waiters.end();) {
        // Each predicate runs on the main thread with the mutex held.
        if ((*(*it)->ready)()) {
            (*it)->released = true;
            --parked;
            it = waiters.erase(it);
        } else {
            ++it;
        }
    }
    changed.notify_all();
    // The game state is not guarded by this lock: it is read again at short intervals.
    while (!(parked >= running || draining || !inStep())) changed.wait_for(lock, std::chrono::milliseconds(2));
}

void SetDraining(bool value)
{
    std::lock_guard<std::mutex> lock(mutex);
    draining = value;
    // Ending the hold here is what frees HoldPoint waiters, because SettleTasks releases nothing
    // while holding.
    if (value) holding = false;
    changed.notify_all();
}

void HoldPoint()
{
    // The predicate always holds, so Park returns at once unless the tasks are held. A task parked
    // during a hold is then freed only by draining.
    static const std::function<bool()> always = [] { return true; };
    Park(always);
}

bool Nap(std::chrono::nanoseconds duration)
{
    std::unique_lock<std::mutex> lock(mutex);
    // False when the full duration passed without a hold or a drain.
    return changed.wait_for(lock, duration, [] { return holding || draining; });
}

void HoldTasks(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    holding = true;
    changed.notify_all();
    // Returns after `limit` even if some task never parks. The hold stays on either way.
    changed.wait_for(lock, limit, [] { return parked >= running || draining; });
}

} // namespace TaskScheduler
