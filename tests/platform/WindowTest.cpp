/*
 * Tests the platform window layer against a real display. One global environment initialises SDL
 * once, creates a single hidden, fixed-size OpenGL window, and shuts everything down after all
 * tests have run, so the tests share that one window and change it in order. Later tests depend on
 * earlier ones only through the window's state, which is why the back-buffer test swaps before
 * drawing. The checks cover the GL context's version and profile, saving the back buffer as a PNG,
 * the switch between full screen and windowed, the cursor display counter, and where message boxes
 * go in automated and display-less runs.
 */
#include "platform/PlatformInternal.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int windowWidth = 320;
constexpr int windowHeight = 240;
// Captured right after creation, before any test can show or resize the window, so the first test
// can check the creation flags.
Uint32 flagsAtCreation = 0;

// One SDL start-up and one game window for the whole program, as the engine has.
class PlatformEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        // Passing true starts an automated run, which the first test confirms through IsAutomated
        // and under which message boxes print to stderr.
        ASSERT_TRUE(Host::Initialise(true, error)) << error;
        ASSERT_TRUE(Host::HasDisplay()) << "the platform tests need a display (run under xvfb-run)";
        Host::WindowConfig config;
        config.title = "Platform Test";
        config.icon = "missing-icon.ico"; // a missing icon leaves the window without one
        config.width = windowWidth;
        config.height = windowHeight;
        ASSERT_TRUE(Host::CreateGameWindow(config, error)) << error;
        flagsAtCreation = SDL_GetWindowFlags(static_cast<SDL_Window*>(Host::GetNativeWindow()));
    }
    void TearDown() override
    {
        // Runs once after all tests and must leave no window behind.
        Host::Shutdown();
        EXPECT_FALSE(Host::HasWindow());
    }
};

// Registering through a namespace-scope initializer adds the environment before the tests run;
// gtest takes ownership of the object.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new PlatformEnvironment);

SDL_Window* Window() { return static_cast<SDL_Window*>(Host::GetNativeWindow()); }

// Lets the X server and SDL settle after a window change.
void Settle()
{
    // Ten pumps 10 ms apart, about 100 ms in all.
    for (int i = 0; i < 10; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

} // namespace

TEST(PlatformWindow, CreatedHiddenFixedSizeWithCoreContext)
{
    ASSERT_TRUE(Host::HasWindow());
    EXPECT_TRUE(Host::IsAutomated());
    EXPECT_NE(Host::GetGLContext(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), Host::GetGLContext());
    // The hidden flag is read from flagsAtCreation because a later test shows the window.
    EXPECT_TRUE(flagsAtCreation & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flagsAtCreation & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(flagsAtCreation & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetWindowTitle(Window()), "Platform Test");

    Host::Internal::ContextInfo info = Host::Internal::GetContextInfo();
    // Requires at least 3.3: 4.1 passes through the first condition and 3.3 through the second.
    EXPECT_TRUE(info.major > 3 || (info.major == 3 && info.minor >= 3)) << info.major << "." << info.minor;
    EXPECT_TRUE(info.core);
    // These entry points being non-null shows that the GL loader ran against the context.
    EXPECT_NE(glGenVertexArrays, nullptr);
    EXPECT_NE(glDrawArraysInstanced, nullptr);

    std::string error;
    // Only one game window may exist, so a second creation must fail with a message.
    Host::WindowConfig second{"Second", "", 100, 100};
    EXPECT_FALSE(Host::CreateGameWindow(second, error));
    EXPECT_FALSE(error.empty());
}

TEST(PlatformWindow, SavesBackBufferTopRowFirst)
{
    int width = 0, height = 0;
    Host::GetClientSize(width, height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);

    // A window resized by an earlier test gets its new back buffer at the next swap, as
    // in the frame loop.
    Host::SwapBuffers();

    // Bottom half blue-grey, top half red: the file must start with the red rows.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor covers rows from height/2 upward, which is the top half in GL's bottom-up
    // coordinates; with a height of 240 that is rows 120 to 239, which must become the first 120
    // rows of the file.
    glScissor(0, height / 2, width, height - height / 2);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // An unusual pack alignment is set so the test can see the save restore it.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    std::filesystem::path folder = TestSupport::FreshFolder("backbuffer");
    std::string path = (folder / "frame.png").string();
    std::string error;
    ASSERT_TRUE(Host::SaveBackBufferPNG(path, error)) << error;

    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8) << "the caller's pack alignment is restored";

    int fileWidth = 0, fileHeight = 0, channels = 0;
    // Forcing 3 channels gives packed RGB rows whatever the file stores.
    unsigned char* pixels = stbi_load(path.c_str(), &fileWidth, &fileHeight, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(fileWidth, width);
    EXPECT_EQ(fileHeight, height);
    auto pixel = [&](int x, int y) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * fileWidth + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
    const std::vector<int> red{255, 0, 0}, blueGrey{51, 102, 153};
    EXPECT_EQ(pixel(0, 0), red);
    // Row height/2-1 is the last red row and row height/2+1 lies in the blue-grey half, so the
    // vertical flip is checked at the boundary.
    EXPECT_EQ(pixel(fileWidth - 1, height / 2 - 1), red);
    EXPECT_EQ(pixel(fileWidth / 2, height / 2 + 1), blueGrey);
    EXPECT_EQ(pixel(fileWidth - 1, fileHeight - 1), blueGrey);
    EXPECT_EQ(pixel(0, fileHeight - 1), blueGrey);
    stbi_image_free(pixels);

    // Saving into a missing folder fails, and the error names the path.
    EXPECT_FALSE(Host::SaveBackBufferPNG((folder / "no-such-folder" / "frame.png").string(), error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST(PlatformWindow, FullScreenThenWindowedLeavesResizableWindowAtOrigin)
{
    Host::ShowWindow();
    Settle();
    EXPECT_TRUE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_SHOWN);

    SDL_Rect bounds;
    // The display's bounds are read before the switch so the full-screen window can be compared
    // with them.
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Window()), &bounds), 0);
    SDL_DisplayMode before;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &before), 0);

    // Full screen with zero width and height must cover the display bounds with a borderless
    // window while the display mode keeps its size, so no mode change takes place.
    Host::SetFullScreen(true, 0, 0);
    Settle();
    int x = -1, y = -1, width = 0, height = 0;
    SDL_GetWindowPosition(Window(), &x, &y);
    SDL_GetWindowSize(Window(), &width, &height);
    Uint32 flags = SDL_GetWindowFlags(Window());
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(x, bounds.x);
    EXPECT_EQ(y, bounds.y);
    EXPECT_EQ(width, bounds.w);
    EXPECT_EQ(height, bounds.h);
    int clientWidth = 0, clientHeight = 0;
    Host::GetClientSize(clientWidth, clientHeight);
    EXPECT_EQ(clientWidth, bounds.w);
    EXPECT_EQ(clientHeight, bounds.h);
    SDL_DisplayMode during;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &during), 0);
    EXPECT_EQ(during.w, before.w);
    EXPECT_EQ(during.h, before.h);

    // Returning to windowed at 400 by 300 brings back borders and resizing and places the window
    // at 0,0.
    Host::SetFullScreen(false, 400, 300);
    Settle();
    SDL_GetWindowPosition(Window(), &x, &y);
    SDL_GetWindowSize(Window(), &width, &height);
    flags = SDL_GetWindowFlags(Window());
    EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    Host::GetClientSize(clientWidth, clientHeight);
    EXPECT_EQ(clientWidth, 400);
    EXPECT_EQ(clientHeight, 300);
}

TEST(PlatformWindow, CursorFollowsDisplayCounter)
{
    struct Step {
        bool show;
        int counter;
        bool visible;
    };
    // The counter starts at 0 (visible); it must climb back to 0 before the cursor shows.
    const Step steps[] = {
        {false, -1, false}, {false, -2, false}, {true, -1, false},  {true, 0, true},
        {true, 1, true},    {false, 0, true},   {false, -1, false}, {true, 0, true},
    };
    // Each step gives the call's argument, the count it must return and whether SDL then shows the
    // cursor; the cursor shows only while the count is 0 or above.
    for (const Step& step : steps) {
        EXPECT_EQ(Host::ShowCursor(step.show), step.counter);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.visible ? SDL_ENABLE : SDL_DISABLE) << "counter " << step.counter;
    }
}

TEST(PlatformWindow, AutomatedMessageBoxWritesOneLineToStderr)
{
    // Two calls give two lines, each a title, a colon and the message; the newline inside the
    // second message becomes a space.
    testing::internal::CaptureStderr();
    Host::ShowMessageBox("Create Window Fail", "Error");
    Host::ShowMessageBox("first\nsecond", "Warning");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Create Window Fail\nWarning: first second\n");
}

// Restarts SDL with a video driver that shows nothing, in an interactive run.
[[noreturn]] void RunWithoutDisplay()
{
    // Runs in the death-test child: the shared window is shut down, SDL restarts with the dummy
    // driver in a non-automated run, and exit code 2 or 3 marks which expectation failed, while 0
    // means success.
    Host::Shutdown();
    TestSupport::SetEnvironment("SDL_VIDEODRIVER", "dummy");
    std::string error;
    if (!Host::Initialise(false, error) || Host::HasDisplay() || Host::IsAutomated()) std::exit(2);
    Host::WindowConfig config{"No Display", "", 64, 64};
    // Window creation must fail when there is no display.
    if (Host::CreateGameWindow(config, error)) std::exit(3);
    Host::ShowMessageBox("Register Class Fail!", "Error");
    std::exit(0);
}

TEST(PlatformWindow, WithoutDisplayMessagesGoToStderrAndNoWindowOpens)
{
    // The threadsafe style re-runs the test binary for the child, so the child starts as a fresh
    // process instead of a fork of the one holding the window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's stderr must begin with the message box line, showing that a non-automated run
    // without a display prints the message instead of opening a box.
    EXPECT_EXIT(RunWithoutDisplay(), testing::ExitedWithCode(0), "^Error: Register Class Fail!\n");
}
