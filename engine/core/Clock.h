#pragma once

#include "core/Export.h"

#include <chrono>
#include <functional>

// The engine's clocks. Normally they read the steady clock; in deterministic runs
// (--deterministic) they read a virtual clock that the frame loop advances by exactly
// one frame time per frame, so two runs with the same input produce the same frames.
namespace EngineClock {

using TimePoint = std::chrono::steady_clock::time_point;

LUMORA_API void SetDeterministic(bool deterministic);
LUMORA_API bool IsDeterministic();
LUMORA_API TimePoint Now();
// Moves the virtual clock forward (deterministic runs only).
LUMORA_API void Advance(float seconds);

} // namespace EngineClock

// Keeps asynchronous tasks in step with the frames of a deterministic run: the main
// thread only moves on to the next frame when every running task is parked in a wait
// (WaitForSeconds, Behaviour::WaitForEndOfFrame) or has finished, and parked tasks
// are released only at frame boundaries. Outside deterministic runs it counts the
// tasks and holds them during a level change: while the destruction hooks of the old
// levels run, every task stands still in its engine wait.
namespace TaskScheduler {

// Called on the main thread before a task is launched (counts it as running).
LUMORA_API void TaskLaunching();
// Called by the task's own thread when its body ends.
LUMORA_API void TaskFinished();
// True on a thread that runs a task body.
LUMORA_API bool InTask();
LUMORA_API void MarkTaskThread();

// Blocks the calling task until `ready` holds. The predicate is evaluated at frame
// boundaries by the main thread (and once on entry by the task). While the tasks are
// held, it blocks even when `ready` holds, until the hold ends.
LUMORA_API void Park(const std::function<bool()>& ready);
// A task's engine wait, outside deterministic runs: parks while the tasks are held,
// otherwise returns at once.
LUMORA_API void HoldPoint();
// A task's sleep that ends early, returning true, when the tasks are held or drained.
LUMORA_API bool Nap(std::chrono::nanoseconds duration);

// Main thread, level change: from now on tasks that reach an engine wait stand still
// there. Waits until every running task stands still or has finished, or until
// `limit` has passed (a task that never reaches an engine wait is not waited for).
// SetDraining(true) ends the hold.
LUMORA_API void HoldTasks(std::chrono::milliseconds limit);

// Main thread, at the start of a frame: releases parked tasks whose condition holds
// and waits until every running task is parked again or finished, or until `inStep`
// turns false (the game has left the states whose tasks follow the frames; tasks
// released then may never park again).
LUMORA_API void SettleTasks(const std::function<bool()>& inStep);
// While draining (a level change is joining every task), parked tasks are released and
// new waits return at once. Draining ends a hold.
LUMORA_API void SetDraining(bool draining);

} // namespace TaskScheduler
