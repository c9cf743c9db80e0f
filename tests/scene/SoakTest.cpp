#include "SceneFixture.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace SceneTesting;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitised builds run about ten times slower and keep freed memory in quarantine, so
// they run fewer rounds and do not judge the resident size.
constexpr int kIterations = 200;
constexpr bool kCheckResident = false;
#else
constexpr int kIterations = 500;
constexpr bool kCheckResident = true;
#endif

// Soak behaviour: "S0" keeps a task running that waits for every frame and looks
// objects up, and replaces an instantiated copy of "S1" every frame.
class Soaker : public Behaviour {
    LUMORA_OBJECT(Soaker, "TestSoaker")

public:
    Soaker() = default;
    Soaker(const Soaker& other) : Behaviour(other) {}

protected:
    void Start() override
    {
        if (gameObject->GetName() == "S0") SystemEngine::system->StartTask("Soaker::Watch", &Soaker::Watch, this);
    }
    void Update() override
    {
        if (gameObject->GetName() != "S0") return;
        GameObject::Destroy(spawned);
        spawned = GameObject::Instantiate(GameObject::Find("S1"));
    }

private:
    void Watch()
    {
        // Started by Start, while the level is still loading.
        while (SystemEngine::gameState == Loading) std::this_thread::yield();
        while (SystemEngine::gameState == Running) {
            WaitForEndOfFrame();
            // A level change empties the name index before it joins the tasks: a
            // miss counts only while the level is still running.
            if (!GameObject::Find("S5") && SystemEngine::gameState == Running) ++misses;
        }
    }

    GameObject* spawned = nullptr;

public:
    static std::atomic<int> misses;
};

std::atomic<int> Soaker::misses{0};


} // namespace

LUMORA_OBJECT_IMPL(Soaker)
void Soaker::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void Soaker::InitReflection(Reflection::Type&) {}

// Load, restart and additive loads of a level of a few hundred objects, 500 times,
// with a task running in every level: after each unload-all only the pending level's
// objects are left, and the process does not grow.
TEST_F(SceneTest, SoakLoadRestartAndAdditiveLoads)
{
    Reflection::RegisterType<Soaker>("TestSoaker");
    Soaker::misses = 0;
    WriteLevel(folder / "soak.lumora", "Soak", Forest(10, 4, 3, "S", "TestSoaker"));  // 400 objects
    WriteLevel(folder / "hud.lumora", "SoakHud", Forest(3, 3, 3, "H", "TestSoaker")); // 39 objects
    const std::string level = (folder / "soak.lumora").string();
    const std::string hud = (folder / "hud.lumora").string();

    std::size_t pendingObjects = 0;
    std::size_t residentAfterWarmUp = 0, residentPeak = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kIterations; ++i) {
        switch (i % 3) {
        case 0:
            LevelManager::LoadLevel(level);
            break;
        case 1:
            LevelManager::Restart();
            break;
        default:
            LevelManager::LoadLevel(level);
            break;
        }
        Frames(1);
        ASSERT_EQ(SystemEngine::gameState, Running) << i;
        if (i % 3 == 2) LevelManager::LoadLevelAdditive(hud);
        Frames(3);
        ASSERT_EQ(SystemEngine::system->TaskCount(), 1u) << i;
        ASSERT_NE(GameObject::Find("S1 (Clone)"), nullptr) << i;

        SystemEngine::system->UnloadAll();
        const std::size_t live = Reflection::LiveObjectCount() - baseline;
        if (i == 0) pendingObjects = live;
        ASSERT_EQ(live, pendingObjects) << "iteration " << i;
        ASSERT_EQ(SystemEngine::system->TaskCount(), 0u);

        if (i == 50) residentAfterWarmUp = TestSupport::ResidentBytes();
        if (i > 50) residentPeak = std::max(residentPeak, TestSupport::ResidentBytes());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %d iterations in %.2f s; resident %.1f MB after warm-up, peak %.1f MB\n", kIterations, seconds,
                static_cast<double>(residentAfterWarmUp) / 1e6, static_cast<double>(residentPeak) / 1e6);
    // The pending level is all that stays: 400 objects with a transform and a behaviour
    // each, the level and its root's transform.
    // (Assets cached by the graphics system on the first load stay as well.)
    std::size_t sceneObjects = 0;
    {
        std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
        for (const auto& entry : Reflection::memoryTables) {
            const std::string& type = entry.second.first;
            if (type == "GameObject" || type == "Transform" || type == "TestSoaker" || type == "Level") ++sceneObjects;
        }
    }
    EXPECT_EQ(sceneObjects, 400u * 3u + 2u);
    EXPECT_EQ(Soaker::misses.load(), 0);
    // The in-memory log grows by a few records per load (well under a megabyte here);
    // a level left behind per iteration would add about 100 MB.
    if (kCheckResident) {
        EXPECT_LT(residentPeak, residentAfterWarmUp + 8u * 1024u * 1024u);
    }
}
