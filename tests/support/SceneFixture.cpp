/*
 * Runs each scene test against a freshly made SystemEngine in its own working folder. SetUp enters
 * the folder, makes the clock deterministic, records the live-object and log counts, then builds
 * the engine with the client size. TearDown undoes these steps in reverse and checks that no
 * tracked objects are left. The windowed variant opens one window per suite and reads back its
 * back buffer.
 */
#include "support/SceneFixture.h"

#include "core/Clock.h"
#include "platform/Platform.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"

#include <GL/glew.h>

namespace SceneTesting {

void SceneTest::SetUp()
{
    root = TestSupport::EnterTestFolder(previous);
    EngineClock::SetDeterministic(true);
    SystemEngine::gameState = Stopped;
    // Taken before the engine exists, so the check in TearDown covers everything the engine
    // creates.
    baseline = Reflection::LiveObjectCount();
    engineLogMark = Debug::GetRecordCount();
    SystemEngine::system = new SystemEngine();
    SystemEngine::system->config.Resolution = clientSize;
    SystemEngine::system->config.WindowSize = clientSize;
    SystemEngine::system->config.ClientSize = clientSize;
    // Taken after construction, so tests counting from logMark skip what the engine logged while
    // being built.
    logMark = Debug::GetRecordCount();
}

void SceneTest::TearDown()
{
    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    SystemEngine::gameState = Stopped;
    EngineClock::SetDeterministic(false);
    std::filesystem::current_path(previous);
    // Runs after the engine is deleted, so its objects have already been released.
    EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "tracked objects left behind";
}

void SceneTest::LoadLevel(const std::vector<ObjectDesc>& objects)
{
    WriteText("Assets/Levels/Test.lumora", LevelDocument("Test", objects));
    LevelManager::LoadLevel("Assets/Levels/Test.lumora");
    SystemEngine::system->Update();
    // A failed ASSERT returns only from this helper; the calling test keeps running unless it
    // checks for fatal failures.
    ASSERT_EQ(SystemEngine::gameState, Running);
}

void SceneTest::Frame(float seconds)
{
    EngineClock::Advance(seconds);
    // deltaTime is set to the amount the clock moved, so the frame sees one consistent step.
    SystemEngine::system->time.deltaTime = seconds;
    SystemEngine::system->Update();
}

void WindowedSceneTest::SetUpTestSuite()
{
    std::string error;
    ASSERT_TRUE(Host::Initialise(true, error)) << error;
    Host::WindowConfig config{"Lumora Test", "", 160, 120};
    ASSERT_TRUE(Host::CreateGameWindow(config, error)) << error << " (run under xvfb-run)";
}

void WindowedSceneTest::TearDownTestSuite() { Host::Shutdown(); }

void WindowedSceneTest::SetUp()
{
    ASSERT_TRUE(Host::HasWindow());
    SceneTest::SetUp();
    int width = 0, height = 0;
    Host::GetClientSize(width, height);
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 120);
    ASSERT_TRUE(Graphics().HasContext());
}

Image WindowedSceneTest::ReadBackBuffer() const
{
    Image image(160, 120, 4);
    std::vector<unsigned char> rows(image.pixels.size());
    // Packs rows with no padding, so each row is exactly the 640-byte stride used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = 160 * 4;
    // OpenGL returns the bottom row first, so image row y takes read row 119 - y; for example, row
    // 0 comes from the last row read.
    for (int y = 0; y < 120; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(119 - y) * stride, stride,
                    image.pixels.data() + static_cast<std::size_t>(y) * stride);
    return image;
}

} // namespace SceneTesting
