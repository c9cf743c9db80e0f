#include "CoreFixture.h"

#include "core/LumoraEngine.h"
#include "core/TaskThreadsInternal.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

TEST_F(EngineTest, TasksStartAtOnceAndAreSweptWhenFinished)
{
    SystemEngine::gameState = Running;
    std::atomic<bool> ran{false};
    SystemEngine::system->StartTask("Test::Run", [&ran] { ran = true; });
    for (int i = 0; i < 2000 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ran);
    SystemEngine::system->SweepTasks(true);
    EXPECT_EQ(SystemEngine::system->TaskCount(), 0u);
}

// Waves of tasks started in one frame, each wave all alive at once, run on threads that
// are handed on from task to task: the engine never needs more threads than it has
// tasks alive (where threads are started from a fixed pool, as in the browser, a new
// thread per task would wait for the frame to end, and the frame waits for the task).
TEST_F(EngineTest, TaskThreadsAreHandedOnFromWaveToWave)
{
    SystemEngine::gameState = Running;
    constexpr int Waves = 8, PerWave = 6;
    std::atomic<int> ran{0};
    for (int wave = 0; wave < Waves; ++wave) {
        std::atomic<int> running{0};
        for (int i = 0; i < PerWave; ++i)
            SystemEngine::system->StartTask("Test::Wave", [&running, &ran] {
                ++running;
                // Every task of the wave waits for the others: they hold a thread each.
                for (int spin = 0; spin < 20000 && running < PerWave; ++spin)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                ++ran;
            });
        SystemEngine::system->SweepTasks(true);
        EXPECT_EQ(running, PerWave) << "wave " << wave;
    }
    EXPECT_EQ(ran, Waves * PerWave);
    EXPECT_GE(TaskThreads::ThreadCount(), static_cast<std::size_t>(PerWave));
    EXPECT_LE(TaskThreads::ThreadCount(), static_cast<std::size_t>(2 * PerWave));
}

TEST_F(EngineTest, StoppedRefusesNewTasks)
{
    std::atomic<bool> ran{false};
    SystemEngine::system->StartTask("Test::Refused", [&ran] { ran = true; });
    EXPECT_EQ(SystemEngine::system->TaskCount(), 0u);
    EXPECT_FALSE(ran);
}

TEST_F(EngineTest, MemberFunctionTasksTakeTheirObjectFirst)
{
    struct Counter {
        std::atomic<int> value{0};
        void Add(int amount) { value += amount; }
    } counter;
    SystemEngine::gameState = Running;
    SystemEngine::system->StartTask("Counter::Add", &Counter::Add, &counter, 5);
    SystemEngine::system->SweepTasks(true);
    EXPECT_EQ(counter.value, 5);
}

TEST_F(EngineTest, WarningFromTheFifthRegisteredTask)
{
    SystemEngine::gameState = Running;
    std::atomic<bool> release{false};
    for (int i = 0; i < 6; ++i)
        SystemEngine::system->StartTask("Test::Hold", [&release] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    release = true;
    SystemEngine::system->SweepTasks(true);
    std::string log = Log();
    EXPECT_EQ(TestSupport::CountOccurrences(log, "WARNING 4 Threads are running"), 0u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "WARNING 5 Threads are running"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "WARNING 6 Threads are running"), 1u);
}

// A task's exception is described on its own thread and logged by the sweep: the
// message, and the system error when the exception carries one.
TEST_F(EngineTest, TaskExceptionsAreLoggedOnceAtTheSweep)
{
    SystemEngine::gameState = Running;
    SystemEngine::system->StartTask("Test::Throw", [] { throw std::runtime_error("task failed badly"); });
    SystemEngine::system->StartTask("Test::ThrowOther", [] { throw 42; });
    SystemEngine::system->StartTask("Test::ThrowSystem", [] {
        throw std::system_error(ENOENT, std::generic_category(), "task read nothing");
    });
    SystemEngine::system->SweepTasks(true);
    std::string log = Log();
    EXPECT_EQ(TestSupport::CountOccurrences(log, "task failed badly\", \"System Error\" : \"\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Unhandled Thread Exception"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "task read nothing: " + std::string(std::strerror(ENOENT)) +
                                                     "\", \"System Error\" : \"" + std::strerror(ENOENT) + "\""),
              1u)
        << log;
    SystemEngine::system->SweepTasks(true);
    EXPECT_EQ(TestSupport::CountOccurrences(Log(), "task failed badly"), 1u);
}

TEST_F(EngineTest, FrameCounterWrapsBeforeItsMaximum)
{
    SystemEngine::system->frameCount = 0xFFFFFFFDu;
    SystemEngine::system->Update();
    EXPECT_EQ(SystemEngine::system->frameCount, 0xFFFFFFFEu);
    SystemEngine::system->Update();
    EXPECT_EQ(SystemEngine::system->frameCount, 0u);
}

TEST_F(EngineTest, RunOnMainThreadCallsRunAtTheNextFrame)
{
    SystemEngine::gameState = Running;
    int calls = 0;
    SystemEngine::system->RunOnMainThread([&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    SystemEngine::system->Update();
    EXPECT_EQ(calls, 1);
    SystemEngine::system->Update();
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, DeterministicTasksAdvanceOneStepPerFrame)
{
    // With the virtual clock a task waiting 0.05 s per step makes exactly one step
    // every three frames of 1/60 s, however the threads are scheduled.
    EngineClock::SetDeterministic(true);
    SystemEngine::gameState = Running;
    std::atomic<int> steps{0};
    SystemEngine::system->StartTask("Test::Steps", [&steps] {
        while (SystemEngine::gameState == Running) {
            ++steps;
            WaitForSeconds(0.05f);
        }
    });
    EXPECT_EQ(steps, 1); // ran up to its first wait before StartTask returned
    std::vector<int> seen;
    for (int frame = 0; frame < 9; ++frame) {
        EngineClock::Advance(1.0f / 60.0f);
        SystemEngine::system->Update();
        seen.push_back(steps);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, 2, 3, 3, 3, 4}));
    SystemEngine::system->UnloadAll(); // joins the task without waiting for virtual time
    EXPECT_EQ(SystemEngine::system->TaskCount(), 0u);
}

TEST_F(EngineTest, WaitForSecondsReturnsAtOnceForNothing)
{
    using Clock = std::chrono::steady_clock;
    for (float seconds : {0.0f, -1.0f, -0.0f}) {
        const auto start = Clock::now();
        WaitForSeconds(seconds);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2)) << seconds;
    }
    const auto start = Clock::now();
    WaitForSeconds(0.02f);
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(20));
    // Generous for a loaded machine, far below a wait that went wrong.
    EXPECT_LT(elapsed, std::chrono::milliseconds(250));
}
