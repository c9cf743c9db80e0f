#include "PhysicsFixture.h"

#include "core/Clock.h"
#include "reflection/Document.h"

#include <cstdlib>
#include <sys/wait.h>

using namespace PhysicsTesting;

namespace {

using Names = std::vector<std::string>;

// Levels are made in the running empty level and written as documents; each test
// then loads its document like the game does.
class EndToEndTest : public PhysicsTest {
protected:
    std::filesystem::path WriteCurrentLevel(const std::string& name)
    {
        const std::filesystem::path path = folder / name;
        Level* level = SystemEngine::system->lastLoadedLevel;
        Serialisation::WriteDocumentFile(path.string(), level);
        return path;
    }
    // The falling-box level: static ground, a dynamic box 2.5 units above it.
    void BuildDropLevel(bool probes)
    {
        GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f), Body::Static, false, Vector2(8.0f, 1.0f));
        GameObject* crate = Box("Crate", Vector3(0.0f, 3.0f, 0.0f), Body::Dynamic, false, Vector2(1.0f, 1.0f), true);
        if (probes) {
            AddProbe(ground);
            AddProbe(crate);
        }
    }
    // One deterministic frame of the game loop: the frame, then the frame time.
    void GameFrame()
    {
        SystemEngine::system->Update();
        SystemEngine::system->time.deltaTime = SystemEngine::system->config.FPS;
        EngineClock::Advance(SystemEngine::system->config.FPS);
    }
};

} // namespace

TEST_F(EndToEndTest, ADroppedBoxComesToRestOnTheGroundInALoadedLevel)
{
    BuildDropLevel(true);
    const std::filesystem::path path = WriteCurrentLevel("drop.lumora");
    EngineClock::SetDeterministic(true);
    SystemEngine::system->config.FPS = 1.0f / 60.0f;
    LevelManager::LoadLevel(path.string());
    Events().clear();
    GameFrame(); // unload, load, start
    GameObject* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(Physics().rigidbodies.size(), 2u);
    ASSERT_EQ(Physics().colliders.size(), 2u);

    std::map<int, float> heights;
    for (int frame = 2; frame <= 240; ++frame) {
        GameFrame();
        heights[frame] = crate->transform->GetWorldPosition().y;
    }
    // Falling freely at frame 20, landed by frame 60, resting on the ground's top
    // (0.5) from then on.
    EXPECT_GT(heights[20], 1.5f);
    EXPECT_LT(heights[20], 3.0f);
    for (int frame : {60, 120, 180, 240}) EXPECT_NEAR(heights[frame], 1.0f, 0.01f) << "frame " << frame;
    EXPECT_NEAR(heights[240], heights[180], 0.002f);
    EXPECT_EQ(crate->transform->GetWorldPosition().x, 0.0f);
    EXPECT_TRUE(Same(GameObject::Find("Ground")->transform->GetWorldPosition(), Vector3(0.0f, 0.0f, 0.0f)));

    // One landing, then contact in every later step; never a separation.
    EXPECT_EQ(EventsOf("Enter"), (Names{"Ground<-Crate", "Crate<-Ground"}));
    EXPECT_TRUE(EventsOf("Exit").empty());
    EXPECT_GT(EventsOf("Persist").size(), 2u * 150u);
    for (const Event& event : Events()) {
        const Vector3 expected = event.self == "Crate" ? Vector3(0.0f, -1.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(Same(event.normal, expected)) << event.hook << " " << event.self;
    }
}

// ----------------------------------------------------------------------------- the real program

namespace {

int RunProgram(const std::filesystem::path& data, const std::filesystem::path& level, int frames)
{
    const std::filesystem::path program = TestSupport::RuntimeDir() / "Talvenne";
    auto quoted = [](const std::filesystem::path& path) {
        std::string text(1, '"');
        text.append(path.string());
        text.push_back('"');
        return text;
    };
    std::string command = quoted(program);
    command.append(" --data ").append(quoted(data)).append(" --level ").append(quoted(level));
    command.append(" --deterministic --frames ").append(std::to_string(frames));
    command.append(" > ").append(quoted(data / "run.out")).append(" 2>&1");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t Count(const std::string& text, const std::string& fragment)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
    return count;
}

} // namespace

TEST_F(EndToEndTest, TheGameProgramRunsPhysicsLevelsAndSurvivesAContactOverflow)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // Data folder: the engine's LumoraLib and two levels.
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    std::filesystem::copy(TestSupport::SourceDir() / "data/LumoraLib", data / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    BuildDropLevel(false);
    const std::filesystem::path drop = WriteCurrentLevel("drop.lumora");
    Load(folder / "empty.lumora");
    // 1100 boxes sunk into one ground: more contacts than a step can hold.
    Box("Ground", Vector3(1100.0f, 0.0f, 0.0f), Body::Static, false, Vector2(2202.0f, 1.0f));
    for (int i = 0; i < 1100; ++i)
        Box("Box" + std::to_string(i), Vector3(2.0f * static_cast<float>(i) + 1.0f, 0.9f, 0.0f), Body::Dynamic);
    const std::filesystem::path crowd = WriteCurrentLevel("crowd.lumora");

    const std::filesystem::path log = data / "LumoraLib/LumoraEngine.log";
    ASSERT_EQ(RunProgram(data, drop, 90), 0) << TestSupport::ReadFile(data / "run.out");
    std::string text = TestSupport::ReadFile(log);
    EXPECT_EQ(Count(text, "Level Load Time"), 1u);
    EXPECT_EQ(Count(text, "Max contacts"), 0u);
    EXPECT_EQ(Count(text, "Memory Leaks: 0"), 1u);

    std::filesystem::remove(log);
    ASSERT_EQ(RunProgram(data, crowd, 10), 0) << TestSupport::ReadFile(data / "run.out");
    text = TestSupport::ReadFile(log);
    EXPECT_EQ(Count(text, "Max contacts. Too many colliding objects."), 1u) << text;
    EXPECT_EQ(Count(text, "Closing Window"), 1u);
    EXPECT_EQ(Count(text, "Memory Leaks: 0"), 1u);
}
