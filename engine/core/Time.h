#pragma once

#include "core/Clock.h"
#include "core/Export.h"

// The frame clock, owned by the SystemEngine and reached with Time::GetTime().
class LUMORA_API Time {
    friend class SystemEngine;

public:
    using TimePoint = EngineClock::TimePoint;

    // The SystemEngine's clock; valid only while SystemEngine::system is set.
    static Time& GetTime();
    // Duration of the previous frame in seconds (0 during the first frame).
    float GetDeltaTime() const { return deltaTime; }
    // Seconds since the engine started.
    float GetRunningTime() const;
    // The current instant of the engine's monotonic clock.
    static TimePoint GetTimeNow() { return EngineClock::Now(); }

    Time& operator=(const Time&) = default;
    Time& operator=(Time&&) = default;

    TimePoint startTime;
    float deltaTime = 0.0f;
    // While set the SystemEngine frame does nothing (the editor's pause).
    bool paused = false;
    // Physics skips its frame at 0; sprite animation advances by it.
    float timeScale = 1.0f;

private:
    Time() : startTime(EngineClock::Now()) {}
    Time(const Time&) = default;
};
