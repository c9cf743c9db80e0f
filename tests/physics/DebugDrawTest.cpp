#include "PhysicsFixture.h"

#include "graphics/Asset.h"
#include "platform/Platform.h"

#include <GL/glew.h>

#include <array>
#include <cstdlib>

using namespace PhysicsTesting;

namespace {

// A 160 x 120 game window with its OpenGL context for the suite, and an engine whose
// graphic engine draws with it (the engine's shaders copied beside it).
class DebugDrawTest : public PhysicsTest {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
        ASSERT_TRUE(Host::Initialise(true, error)) << error;
        Host::WindowConfig config{"Physics Test", "", 160, 120};
        ASSERT_TRUE(Host::CreateGameWindow(config, error)) << error;
    }
    static void TearDownTestSuite()
    {
        if (Host::HasWindow()) Host::Shutdown();
    }
    void SetUp() override
    {
        // Without a window the suite has already failed; each test fails too.
        ASSERT_TRUE(Host::HasWindow()) << "needs a display (run under xvfb-run)";
        previous = std::filesystem::current_path();
        root = TestSupport::FreshFolder(std::string("draw_") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::copy(TestSupport::SourceDir() / "data/LumoraLib", root / "LumoraLib",
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(root);
        PhysicsTest::SetUp();
        ASSERT_TRUE(SystemEngine::system->graphics.HasContext());
    }
    void TearDown() override
    {
        if (previous.empty()) return;
        PhysicsTest::TearDown();
        std::filesystem::current_path(previous);
    }

    void Clear()
    {
        glViewport(0, 0, 160, 120);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The back buffer's pixel (x from the left, y from the top) as RGBA.
    std::array<unsigned char, 4> Pixel(int x, int y)
    {
        std::array<unsigned char, 4> rgba{};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, 119 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Whether the pixel holds the clear colour (the window has no alpha channel).
    bool Black(int x, int y)
    {
        const auto p = Pixel(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    // Whether a pixel of the colour lies within two pixels of (x, y) along a row.
    bool ColourNear(int x, int y, unsigned char r, unsigned char g, unsigned char b)
    {
        for (int dx = -2; dx <= 2; ++dx) {
            const auto p = Pixel(x + dx, y);
            if (p[0] == r && p[1] == g && p[2] == b) return true;
        }
        return false;
    }

    std::filesystem::path previous, root;
};

} // namespace

TEST_F(DebugDrawTest, OutlinesAreDrawnGreenOrBlueWhereTheColliderIs)
{
    // Without a camera the outline is placed by the model matrix alone: the unit box
    // spans -0.5 .. 0.5 of the window, pixels 40 .. 120 across and 30 .. 90 down.
    GameObject* box = Box("Box", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic);
    SpriteCollider& collider = *ColliderOf(box);
    const GLuint program = SystemEngine::system->graphics.shaders[0]->GetShaderID();
    glUseProgram(program);
    glUniform2i(glGetUniformLocation(program, "isFlip"), 1, 0);
    glUniform4i(glGetUniformLocation(program, "setColor"), 1, 2, 3, 4);

    Clear();
    collider.DebugDraw(nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(ColourNear(40, 60, 0, 255, 0));  // left edge
    EXPECT_TRUE(ColourNear(120, 60, 0, 255, 0)); // right edge
    EXPECT_TRUE(Black(60, 75));                  // inside, off the diagonal
    EXPECT_TRUE(Black(20, 60));                  // outside

    // A ghost is blue; the offset moves the outline in the object's frame.
    collider.isGhost = true;
    collider.offset = Vector3(0.25f, 0.0f, 0.0f);
    Clear();
    collider.DebugDraw(nullptr);
    EXPECT_TRUE(ColourNear(60, 60, 0, 0, 255));
    EXPECT_TRUE(ColourNear(140, 60, 0, 0, 255));
    EXPECT_TRUE(Black(40, 60));

    // The program keeps what the graphic engine last set in it.
    GLint flip[2] = {}, colour[4] = {};
    glGetUniformiv(program, glGetUniformLocation(program, "isFlip"), flip);
    glGetUniformiv(program, glGetUniformLocation(program, "setColor"), colour);
    EXPECT_EQ(flip[0], 1);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[3], 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
