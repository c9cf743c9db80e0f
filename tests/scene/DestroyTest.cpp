#include "SceneFixture.h"

#include "core/Clock.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace SceneTesting;

namespace {

using Names = std::vector<std::string>;

class DestroyTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        WriteLevel(folder / "d.lumora", "D",
                   {Node("Killer", {"TestRecorder"}),
                    Node("P", {"TestRecorder"},
                         {Node("C1", {"TestRecorder"}), Node("C2", {"TestRecorder"}, {Node("G", {"TestRecorder"})})}),
                    Node("Other", {"TestRecorder"})});
        Load(folder / "d.lumora");
        GameObject::Find("P")->AddComponent(Recorder("late"));
        Events().clear();
    }
};

} // namespace

TEST_F(DestroyTest, DestructionIsDeferredToTheEndOfTheFrameAndHappensOnce)
{
    GameObject* p = GameObject::Find("P");
    Actions()["Update:Killer"] = [p](Recorder&) {
        GameObject::Destroy(p);
        GameObject::Destroy(p);
        EXPECT_TRUE(EventsOf("OnDestroy").empty());
    };
    Frames(1);
    // P and its subtree were still updated in that frame, then destroyed: the
    // object's own components last first, then its children last first.
    EXPECT_EQ(EventsOf("Update"), (Names{"Killer", "P", "P#late", "C1", "C2", "G", "Other"}));
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"P#late", "P", "C2", "G", "C1"}));
    EXPECT_FALSE(GameObject::IsAlive(p));
    EXPECT_EQ(GameObject::Find("C1"), nullptr);
    EXPECT_EQ(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().size(), 2u);
    Actions().clear();
    Events().clear();
    Frames(1);
    EXPECT_EQ(EventsOf("Update"), (Names{"Killer", "Other"}));
}

TEST_F(DestroyTest, NullDestroyedRootsAndStoppedAreIgnored)
{
    GameObject* other = GameObject::Find("Other");
    GameObject::Destroy(nullptr);
    GameObject::Destroy(SystemEngine::system->lastLoadedLevel->GetRoot());
    GameObject::Destroy(other);
    Frames(1);
    EXPECT_FALSE(GameObject::IsAlive(other));
    GameObject::Destroy(other); // no longer exists
    EXPECT_TRUE(SystemEngine::system->destroyQueue.empty());
    SystemEngine::gameState = Stopped;
    GameObject::Destroy(GameObject::Find("Killer"));
    EXPECT_TRUE(SystemEngine::system->destroyQueue.empty());
    SystemEngine::gameState = Running;
    Frames(1);
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"Other"}));
}

TEST_F(DestroyTest, AChildQueuedBeforeItsParentGoesOnceWithIt)
{
    GameObject::Destroy(GameObject::Find("G"));
    GameObject::Destroy(GameObject::Find("C1"));
    GameObject::Destroy(GameObject::Find("P"));
    Frames(1);
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"P#late", "P", "C2", "G", "C1"}));
    // And the reverse order: the child goes first, then its parent.
    Events().clear();
    GameObject* killer = GameObject::Find("Killer");
    GameObject* other = GameObject::Find("Other");
    other->AddChildren(killer);
    GameObject::Destroy(other);
    GameObject::Destroy(killer);
    Frames(1);
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"Killer", "Other"}));
    EXPECT_TRUE(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().empty());
}

TEST_F(DestroyTest, HooksThatDestroyOrMoveObjectsDuringDestruction)
{
    GameObject* other = GameObject::Find("Other");
    GameObject* killer = GameObject::Find("Killer");
    // P's destruction queues Other (for the next frame) and rescues C1 by moving it.
    Actions()["OnDestroy:P"] = [other, killer](Recorder& self) {
        if (!self.label.empty()) return;
        GameObject::Destroy(other);
        GameObject::Destroy(self.GetGameObject()); // already being destroyed
        killer->AddChildren(GameObject::Find("C1"));
    };
    GameObject::Destroy(GameObject::Find("P"));
    Frames(1);
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"P#late", "P", "C2", "G"}));
    EXPECT_NE(GameObject::Find("C1"), nullptr);
    EXPECT_EQ(GameObject::Find("C1")->GetParent(), killer);
    EXPECT_TRUE(GameObject::IsAlive(other));
    Events().clear();
    Frames(1);
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"Other"}));
}

TEST_F(DestroyTest, ObjectsQueuedWhileTheLevelGoesAreNotVisitedAfterwards)
{
    GameObject* other = GameObject::Find("Other");
    GameObject* killer = GameObject::Find("Killer");
    GameObject::Destroy(killer);
    // Unloading destroys Other first (last top-level object first); its hook queues
    // P, which the same unload destroys next.
    GameObject* p = GameObject::Find("P");
    Actions()["OnDestroy:Other"] = [other, p](Recorder&) {
        EXPECT_EQ(GameObject::Find("P"), nullptr); // the name index is already empty
        GameObject::Destroy(p);
        GameObject::Destroy(other);
        EXPECT_EQ(SystemEngine::system->destroyQueue.size(), 3u);
    };
    LevelManager::Restart();
    Frames(1); // unload (everything goes, the queue empties) and load
    EXPECT_TRUE(SystemEngine::system->destroyQueue.empty());
    Actions().clear();
    Events().clear();
    Frames(2);
    EXPECT_EQ(EventsOf("OnDestroy").size(), 0u);
    EXPECT_EQ(EventsOf("Update").size(), 12u);
}

// A destruction hook that throws during a level change: the change is completed (the
// other hooks run, the tasks are let go, every object is freed), then the failure
// reaches the caller.
TEST_F(DestroyTest, AHookThatThrowsDuringALevelChangeStillEndsItsHoldsAndFreesTheLevel)
{
    Actions()["OnDestroy:P"] = [](Recorder&) { throw std::runtime_error("hook failed"); };
    std::vector<std::uintptr_t> objects;
    for (const char* name : {"Killer", "P", "C1", "C2", "G", "Other"})
        objects.push_back(reinterpret_cast<std::uintptr_t>(GameObject::Find(name)));
    std::atomic<bool> parked{false}, released{false};
    SystemEngine::system->StartTask("Test::Waiter", [&] {
        parked = true;
        while (SystemEngine::gameState == Running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // An engine wait during the change.
        TaskScheduler::HoldPoint();
        released = true;
    });
    while (!parked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    try {
        SystemEngine::system->UnloadAll();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "hook failed");
    }
    EXPECT_TRUE(released.load()); // the task was joined
    EXPECT_TRUE(SystemEngine::system->loadedLevels.empty());
    // The other objects had their hooks (last first); P's went as far as the one that
    // threw.
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"Other", "P#late", "Killer"}));
    // Every object of the level is freed.
    {
        std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
        for (std::uintptr_t object : objects) EXPECT_EQ(Reflection::memoryTables.count(object), 0u);
    }
    // A task that reaches an engine wait now is not held.
    SystemEngine::gameState = Running;
    std::atomic<bool> passed{false};
    SystemEngine::system->StartTask("Test::After", [&] {
        TaskScheduler::HoldPoint();
        passed = true;
    });
    for (int i = 0; i < 2000 && !passed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(passed.load());
    SystemEngine::system->SweepTasks(true);
}
