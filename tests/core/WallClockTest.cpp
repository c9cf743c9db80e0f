// A change of the wall clock (the user or the time service setting the time) must
// neither stretch nor cut the engine's waits. This test program's clock_gettime
// stands in front of the C library's and can move the wall clock (CLOCK_REALTIME)
// by an offset; every other clock is passed through untouched.
#include "core/LumoraEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <thread>
#include <time.h>

namespace {
std::atomic<long long> wallClockOffsetSeconds{0};
}

extern "C" int clock_gettime(clockid_t clock, struct timespec* time)
{
    using Function = int (*)(clockid_t, struct timespec*);
    static const Function next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = next(clock, time);
    if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE))
        time->tv_sec += static_cast<time_t>(wallClockOffsetSeconds.load());
    return result;
}

TEST(WallClock, SettingTheClockBackDoesNotStretchAWait)
{
    // The stand-in is the clock the standard library reads.
    const auto before = std::chrono::system_clock::now();
    wallClockOffsetSeconds = -3600;
    const auto after = std::chrono::system_clock::now();
    wallClockOffsetSeconds = 0;
    ASSERT_LT(after, before - std::chrono::minutes(59));

    // Forward first: a wait on the wall clock ends at once; back: it would last an hour.
    TestSupport::Watchdog watchdog(std::chrono::seconds(60), "a wait after the wall clock was set back");
    for (long long jump : {3600LL, -3600LL}) {
        std::thread setter([jump] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            wallClockOffsetSeconds = jump;
        });
        const auto start = std::chrono::steady_clock::now();
        WaitForSeconds(0.1f);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        setter.join();
        wallClockOffsetSeconds = 0;
        EXPECT_GE(elapsed, std::chrono::milliseconds(100)) << "wall clock moved by " << jump << " s";
        EXPECT_LT(elapsed, std::chrono::seconds(2)) << "wall clock moved by " << jump << " s";
    }
}
