/*
 * Reads the SystemEngine's frame clock and gives the time since engine start in seconds.
 */
#include "core/Time.h"

#include "core/SystemEngine.h"

Time& Time::GetTime() { return SystemEngine::system->time; }

float Time::GetRunningTime() const
{
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(EngineClock::Now() - startTime);
    return static_cast<float>(elapsed.count()) / 1000000000.0f;
}
