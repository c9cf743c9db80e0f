#include "SceneFixture.h"

#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace SceneTesting;

namespace {

std::atomic<int> spinnerStarts{0};
std::atomic<int> spinnerUpdates{0};

// A behaviour whose hooks only count (safe on any thread).
class Spinner : public Behaviour {
    LUMORA_OBJECT(Spinner, "TestSpinner")

public:
    Spinner() = default;
    Spinner(const Spinner&) = default;
    using Behaviour::WaitForEndOfFrame;

protected:
    void Start() override { ++spinnerStarts; }
    void Update() override { ++spinnerUpdates; }
};

std::atomic<int> watchersEnded{0};
std::atomic<int> watchersSawTheirObject{0};

// Written the way game scripts write their sequences: the behaviour's task goes round
// until the behaviour's OnDestroy sets its flag, then reads its own object once more.
class Watcher : public Behaviour {
    LUMORA_OBJECT(Watcher, "TestWatcher")

public:
    Watcher() = default;
    Watcher(const Watcher& other) : Behaviour(other) {}

protected:
    void Start() override { SystemEngine::system->StartTask("Watcher::Watch", &Watcher::Watch, this); }
    void OnDestroy() override { destroyed = true; }

private:
    void Watch()
    {
        while (!destroyed) WaitForEndOfFrame();
        // The object is still in memory: it is freed only after the tasks are joined.
        if (gameObject && !gameObject->GetName().empty()) ++watchersSawTheirObject;
        ++watchersEnded;
    }

    std::atomic<bool> destroyed{false};
};

class TaskTest : public SceneTest {
protected:
    void SetUp() override
    {
        Reflection::RegisterType<Spinner>("TestSpinner");
        SceneTest::SetUp();
        spinnerStarts = 0;
        spinnerUpdates = 0;
    }
    void TearDown() override
    {
        EngineClock::SetDeterministic(false);
        SceneTest::TearDown();
    }

    template <class Predicate> static bool WaitUntil(Predicate predicate)
    {
        for (int i = 0; i < 5000 && !predicate(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return predicate();
    }
};

} // namespace

LUMORA_OBJECT_IMPL(Spinner)
void Spinner::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void Spinner::InitReflection(Reflection::Type&) {}
LUMORA_OBJECT_IMPL(Watcher)
void Watcher::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void Watcher::InitReflection(Reflection::Type&) {}

namespace {

// Real-time and virtual clocks.
class TaskShutdownTest : public TaskTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Reflection::RegisterType<Watcher>("TestWatcher");
        TaskTest::SetUp();
        EngineClock::SetDeterministic(GetParam());
        watchersEnded = 0;
        watchersSawTheirObject = 0;
    }
};

} // namespace

// A task that ends only when its behaviour's OnDestroy has run does not hold up a
// level change, a restart or the shutdown after a quit, and reads its object safely
// until it ends.
TEST_P(TaskShutdownTest, TasksWaitingForTheirObjectsDestructionEndAtEveryUnload)
{
    WriteLevel(folder / "a.lumora", "A", {Node("WatchA", {"TestWatcher"}), Node("Other", {"TestSpinner"})});
    WriteLevel(folder / "b.lumora", "B", {Node("Holder", {}, {Node("WatchB", {"TestWatcher"})})});
    {
        TestSupport::Watchdog watchdog(std::chrono::seconds(60), "loading the first level");
        Load(folder / "a.lumora");
        Frames(3);
    }
    EXPECT_EQ(SystemEngine::system->TaskCount(), 1u);
    EXPECT_EQ(watchersEnded.load(), 0);
    {
        TestSupport::Watchdog watchdog(std::chrono::seconds(60), "a level change with a task waiting for OnDestroy");
        Load(folder / "b.lumora");
    }
    EXPECT_EQ(watchersEnded.load(), 1);
    ASSERT_NE(GameObject::Find("WatchB"), nullptr);
    Frames(2);
    EXPECT_EQ(SystemEngine::system->TaskCount(), 1u);
    {
        TestSupport::Watchdog watchdog(std::chrono::seconds(60), "a restart with a task waiting for OnDestroy");
        LevelManager::Restart();
        Frames(3);
    }
    EXPECT_EQ(watchersEnded.load(), 2);
    EXPECT_EQ(SystemEngine::system->TaskCount(), 1u);
    {
        TestSupport::Watchdog watchdog(std::chrono::seconds(60), "quitting with a task waiting for OnDestroy");
        LevelManager::Quit();
        Frames(3);
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
    }
    EXPECT_EQ(watchersEnded.load(), 3);
    EXPECT_EQ(watchersSawTheirObject.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TaskShutdownTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Deterministic" : "RealTime";
                         });

TEST_F(TaskTest, WaitForEndOfFrameReturnsOnceTheNextFrameHasBegun)
{
    WriteLevel(folder / "w.lumora", "W", {Node("S", {"TestSpinner"})});
    Load(folder / "w.lumora");
    auto* spinner = static_cast<Spinner*>(GameObject::Find("S")->behaviours.front());
    std::atomic<bool> waiting{false};
    std::atomic<std::uint32_t> before{0}, after{0};
    SystemEngine::system->StartTask("Test::Wait", [&] {
        before = SystemEngine::system->frameCount.load();
        waiting = true;
        spinner->WaitForEndOfFrame();
        after = SystemEngine::system->frameCount.load();
    });
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(after.load(), 0u); // still waiting: no frame has begun
    Frames(1);
    ASSERT_TRUE(WaitUntil([&] { return after.load() != 0; }));
    EXPECT_EQ(after.load(), before.load() + 1);

    // A level change releases every waiting task at once.
    std::atomic<int> rounds{0};
    std::atomic<bool> looping{false};
    SystemEngine::system->StartTask("Test::Loop", [&] {
        looping = true;
        while (SystemEngine::gameState == Running) {
            spinner->WaitForEndOfFrame();
            ++rounds;
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return looping.load(); }));
    // Frames keep the loop going (a frame that begins between two waits of the task
    // is not one it waits for, so frames are run until it has gone round).
    for (int i = 0; i < 3; ++i) {
        const int seen = rounds;
        for (int f = 0; f < 5000 && rounds.load() == seen; ++f) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(rounds.load(), seen);
    }
    LevelManager::Restart();
    Frames(1); // joins the task; it must have ended
    EXPECT_EQ(SystemEngine::system->TaskCount(), 0u);
    EXPECT_GE(rounds.load(), 3);
}

TEST_F(TaskTest, DeterministicWaitsFollowTheFramesExactly)
{
    WriteLevel(folder / "w.lumora", "W", {Node("S", {"TestSpinner"})});
    Load(folder / "w.lumora");
    EngineClock::SetDeterministic(true);
    auto* spinner = static_cast<Spinner*>(GameObject::Find("S")->behaviours.front());
    std::vector<std::uint32_t> seen;
    std::vector<int> updatesSeen;
    SystemEngine::system->StartTask("Test::Deterministic", [&] {
        for (int i = 0; i < 5; ++i) {
            spinner->WaitForEndOfFrame();
            seen.push_back(SystemEngine::system->frameCount.load());
            updatesSeen.push_back(spinnerUpdates.load());
        }
    });
    const std::uint32_t first = SystemEngine::system->frameCount.load();
    Frames(6);
    SystemEngine::system->SweepTasks(true);
    ASSERT_EQ(seen.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(seen[i], first + 1 + i);
    // Each release happens before the frame's logic runs.
    EXPECT_EQ(updatesSeen, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Tasks instantiate, reparent, reorder, find and destroy while the main thread runs
// frames (logic pass, destruction walk). Run it in the ThreadSanitizer build too.
TEST_F(TaskTest, TasksEditTheSceneWhileFramesRun)
{
    std::vector<Node> holders;
    for (int i = 0; i < 4; ++i)
        holders.push_back(Node("Holder" + std::to_string(i), {"TestSpinner"},
                               {Node("Fixed" + std::to_string(i) + "a", {"TestSpinner"}),
                                Node("Fixed" + std::to_string(i) + "b", {"TestSpinner"})}));
    holders.push_back(Node("Template", {"TestSpinner"}, {Node("TemplateChild", {"TestSpinner"})}));
    WriteLevel(folder / "c.lumora", "C", holders);
    Load(folder / "c.lumora");

    GameObject* templ = GameObject::Find("Template");
    std::vector<GameObject*> holderObjects, fixed;
    for (int i = 0; i < 4; ++i) {
        holderObjects.push_back(GameObject::Find("Holder" + std::to_string(i)));
        fixed.push_back(GameObject::Find("Fixed" + std::to_string(i) + "a"));
        fixed.push_back(GameObject::Find("Fixed" + std::to_string(i) + "b"));
    }
    std::atomic<int> spawned{0}, moved{0}, found{0};
    constexpr int kRounds = 300;
    for (int t = 0; t < 2; ++t) {
        SystemEngine::system->StartTask("Test::Spawner", [&, t] {
            for (int i = 0; i < kRounds && SystemEngine::gameState == Running; ++i) {
                GameObject* copy = GameObject::Instantiate(templ, "Spawn" + std::to_string(t));
                holderObjects[static_cast<std::size_t>(i) % holderObjects.size()]->InsertInChildrenAt(0, copy);
                if (GameObject::Find("Spawn" + std::to_string(t))) ++found;
                GameObject::Destroy(copy);
                GameObject::Destroy(copy);
                ++spawned;
                if (i % 10 == 9) static_cast<Spinner*>(templ->behaviours.front())->WaitForEndOfFrame();
            }
        });
    }
    SystemEngine::system->StartTask("Test::Mover", [&] {
        for (int i = 0; i < kRounds && SystemEngine::gameState == Running; ++i) {
            GameObject* object = fixed[static_cast<std::size_t>(i) % fixed.size()];
            GameObject* target = holderObjects[static_cast<std::size_t>(i * 7 + 1) % holderObjects.size()];
            target->AddChildren(object);
            target->MoveChildTo(object, 0);
            target->InsertInChildrenAfter(nullptr, fixed[static_cast<std::size_t>(i + 3) % fixed.size()]);
            ++moved;
            if (i % 10 == 9) static_cast<Spinner*>(templ->behaviours.front())->WaitForEndOfFrame();
        }
    });
    // Frames run until the tasks are through (a minute at most): how many that takes
    // depends on how soon the system wakes the tasks after each frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((spawned < 2 * kRounds || moved < kRounds) && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Frames(2); // the last queued copies go
    EXPECT_EQ(spawned.load(), 2 * kRounds);
    EXPECT_EQ(moved.load(), kRounds);
    EXPECT_EQ(found.load(), 2 * kRounds);
    EXPECT_EQ(spinnerStarts.load(), 14 + 2 * 2 * kRounds); // the level's 14, two per copy
    // Every spawned copy is gone again; the fixed objects are all still there.
    EXPECT_TRUE(GameObject::FindAll("Spawn0").empty());
    EXPECT_TRUE(GameObject::FindAll("Spawn1").empty());
    std::size_t fixedChildren = 0;
    for (GameObject* holder : holderObjects) fixedChildren += holder->GetChildrens().size();
    EXPECT_EQ(fixedChildren, fixed.size());
    EXPECT_EQ(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().size(), 5u);
}
