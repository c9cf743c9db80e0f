#include "PhysicsFixture.h"

#include "core/Clock.h"
#include "graphics/Camera.h"
#include "graphics/SpriteRenderer.h"
#include "reflection/Document.h"

#include <stb/stb_image.h>

#include <cstdlib>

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

// Runs the game program on a level; its output goes to run.out in the data folder.
int RunProgram(const std::filesystem::path& data, const std::filesystem::path& level, int frames,
               const std::vector<std::string>& extra = {})
{
    std::vector<std::string> arguments = {"--data",          data.string(), "--level", level.string(),
                                          "--deterministic", "--frames",    std::to_string(frames)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const TestSupport::RunResult run = TestSupport::RunGame(arguments);
    TestSupport::WriteFile(data / "run.out", run.output);
    return run.status;
}

} // namespace

TEST_F(EndToEndTest, TheGameProgramRunsPhysicsLevelsAndSurvivesAContactOverflow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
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
    EXPECT_EQ(TestSupport::CountOccurrences(text, "Level Load Time"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(text, "Max contacts"), 0u);
    EXPECT_EQ(TestSupport::CountOccurrences(text, "Memory Leaks: 0"), 1u);

    std::filesystem::remove(log);
    ASSERT_EQ(RunProgram(data, crowd, 10), 0) << TestSupport::ReadFile(data / "run.out");
    text = TestSupport::ReadFile(log);
    EXPECT_EQ(TestSupport::CountOccurrences(text, "Max contacts. Too many colliding objects."), 1u) << text;
    EXPECT_EQ(TestSupport::CountOccurrences(text, "Closing Window"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(text, "Memory Leaks: 0"), 1u);
}

namespace {

// Centre (x, y from the top) of the pixels of a strong red in a PNG, and how many.
struct Spot {
    double x = 0.0, y = 0.0;
    int pixels = 0;
};

Spot RedSpot(const std::filesystem::path& png)
{
    Spot spot;
    int width = 0, height = 0, channels = 0;
    unsigned char* image = stbi_load(png.string().c_str(), &width, &height, &channels, 3);
    if (!image) return spot;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p =
                image +
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) {
                spot.x += x;
                spot.y += y;
                ++spot.pixels;
            }
        }
    stbi_image_free(image);
    if (spot.pixels > 0) {
        spot.x /= spot.pixels;
        spot.y /= spot.pixels;
    }
    return spot;
}

} // namespace

TEST_F(EndToEndTest, TheGameProgramShowsTheBoxComingToRestOnTheGround)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    std::filesystem::copy(TestSupport::SourceDir() / "data/LumoraLib", data / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    // The level: an orthographic camera 10 units in front (half height 5), a green
    // static ground whose top is at y 0.5 and a red dynamic crate dropped from y 3.
    GameObject* eye = GameObject::InstantiateEmpty("Main Camera");
    eye->transform->SetWorldPosition(Vector3(0.0f, 0.0f, -10.0f));
    Camera* camera = static_cast<Camera*>(Reflection::Type::GetType("Camera").GetValue()->New());
    camera->backgroundColor = Color(0, 0, 0, 255);
    eye->AddComponent(*camera);
    delete camera;
    BuildDropLevel(false);
    // Each is drawn by a child holding a sprite of the default 4-pixel texture (0.04
    // units at 100 pixels a unit) scaled to the collider's size; children follow
    // their parent's position.
    auto paint = [](const std::string& name, const Color& color, const Vector3& scale) {
        GameObject* body = GameObject::Find(name);
        GameObject* look = GameObject::InstantiateEmpty(name + " Look");
        look->transform->SetWorldPosition(body->transform->GetWorldPosition());
        body->AddChildren(look);
        look->transform->SetWorldScale(scale);
        SpriteRenderer renderer;
        renderer.color = color;
        look->AddComponent(renderer);
    };
    paint("Ground", Color(0, 200, 0, 255), Vector3(200.0f, 25.0f, 1.0f));
    paint("Crate", Color(255, 0, 0, 255), Vector3(25.0f, 25.0f, 1.0f));
    const std::filesystem::path level = WriteCurrentLevel("drop_drawn.lumora");

    std::vector<std::string> shots;
    for (int frame : {20, 120, 200}) {
        shots.push_back("--screenshot");
        shots.push_back(std::to_string(frame) + ":" + (data / ("frame" + std::to_string(frame) + ".png")).string());
    }
    ASSERT_EQ(RunProgram(data, level, 200, shots), 0) << TestSupport::ReadFile(data / "run.out");

    // 720 rows show 10 units: 72 rows a unit, y 0 on row 360. At rest the crate's
    // centre is at y 1.0 (on the ground's top), row 288, in the middle column.
    const Spot falling = RedSpot(data / "frame20.png");
    const Spot landed = RedSpot(data / "frame120.png");
    const Spot still = RedSpot(data / "frame200.png");
    // The crate covers 72 x 72 pixels.
    ASSERT_NEAR(falling.pixels, 72 * 72, 300);
    ASSERT_NEAR(landed.pixels, 72 * 72, 300);
    ASSERT_EQ(still.pixels, landed.pixels);
    EXPECT_LT(falling.y, 288.0 - 36.0); // still half a unit or more above its rest
    EXPECT_NEAR(landed.y, 288.0, 2.0);
    EXPECT_NEAR(landed.x, 640.0, 2.0);
    EXPECT_NEAR(still.y, landed.y, 0.5);
    EXPECT_NEAR(still.x, landed.x, 0.5);
}
