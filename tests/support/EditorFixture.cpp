/*
 * Sets up and drives a real editor inside a host window for tests. SetUpTestSuite starts the host
 * once per suite, and TearDownTestSuite shuts it down. Open then builds the test folder, the
 * window, the deterministic clock, a new SystemEngine and an Editor showing a new level, and
 * TearDown undoes each of these. Frames runs the editor loop. Send, MouseAt, Click and Key pass
 * events straight to both the engine input and the ImGui backend. Panel reads where ImGui placed a
 * named window.
 */
#include "support/EditorFixture.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "platform/ImGuiBackend.h"
#include "support/TestSupport.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace EditorTesting {

void EditorTest::SetUpTestSuite()
{
    std::string error;
    ASSERT_TRUE(Host::Initialise(true, error)) << error;
}

void EditorTest::TearDownTestSuite() { Host::Shutdown(); }

void EditorTest::Open(int width, int height)
{
    // EnterTestFolder stores the old working directory in previous, and TearDown switches back to
    // it.
    root = TestSupport::EnterTestFolder(previous);
    std::filesystem::create_directories(root / "Assets" / "Levels");

    std::string error;
    Host::WindowConfig config{"Lumora Editor Test", "", width, height};
    ASSERT_TRUE(Host::CreateGameWindow(config, error)) << error << " (run under xvfb-run)";
    EngineClock::SetDeterministic(true);
    SystemEngine::gameState = Stopped;
    // The baseline is taken before the system and editor exist, so TearDown's count check covers
    // everything the test created after that point.
    baseline = Reflection::LiveObjectCount();
    SystemEngine::system = new SystemEngine();
    SystemEngine::system->config.FPS = 1.0f / 60.0f;
    SystemEngine::system->config.Resolution = Vector2(1280.0f, 720.0f);
    editor = new Editor();
    LumoraEngine::editor = editor;
    editor->EditorAwake();
    editor->NewLevel();
    // The debug record count is marked after the editor has woken and made a new level, so it
    // includes what those steps logged.
    logMark = Debug::GetRecordCount();
}

void EditorTest::TearDown()
{
    if (editor) {
        editor->EditorDestroy();
        LumoraEngine::editor = nullptr;
        delete editor;
        editor = nullptr;
    }
    if (SystemEngine::system) {
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        SystemEngine::gameState = Stopped;
        // The leak check runs only when a system exists, after both the editor and the system have
        // been deleted.
        EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "tracked objects left behind";
    }
    Host::DestroyGameWindow();
    EngineClock::SetDeterministic(false);
    if (!previous.empty()) std::filesystem::current_path(previous);
}

void EditorTest::Frames(int count)
{
    SystemEngine* system = SystemEngine::system;
    for (int i = 0; i < count; ++i) {
        ++frame;
        Host::SetCurrentFrame(frame);
        editor->SetFrame(frame);
        Host::PumpEvents([&](const Host::Event& event) {
            // Quit and focus events are dropped here, so they reach neither the engine input nor
            // ImGui.
            if (event.kind == Host::Event::Quit || event.kind == Host::Event::FocusLost ||
                event.kind == Host::Event::FocusGained)
                return;
            system->input.HandleEvent(event);
            Host::ImGuiBackend::HandleEvent(event);
        });
        int width = 0, height = 0;
        Host::GetClientSize(width, height);
        system->config.ClientSize = Vector2(static_cast<float>(width), static_cast<float>(height));
        editor->EditorUpdate();
        // EndFrame runs after EditorUpdate, so a key that went down this frame counts as held in
        // the next one.
        system->input.EndFrame();
        Host::SwapBuffers();
    }
}

void EditorTest::Send(const Host::Event& event)
{
    SystemEngine::system->input.HandleEvent(event);
    Host::ImGuiBackend::HandleEvent(event);
}

void EditorTest::MouseAt(float x, float y)
{
    mouseX = x;
    mouseY = y;
    Host::Event event;
    event.kind = Host::Event::MouseMove;
    event.x = x;
    event.y = y;
    Send(event);
}

void EditorTest::Click(float x, float y)
{
    MouseAt(x, y);
    Host::Event event;
    event.kind = Host::Event::MouseButton;
    event.code = 1;
    event.x = x;
    event.y = y;
    event.pressed = true;
    Send(event);
    // The press and the release are both queued before any update runs, so both land in the same
    // next frame.
    event.pressed = false;
    Send(event);
}

void EditorTest::Key(int virtualKey, bool down)
{
    Host::Event event;
    event.kind = Host::Event::Key;
    event.code = virtualKey;
    event.pressed = down;
    Send(event);
}

PanelRect EditorTest::Panel(const std::string& name) const
{
    PanelRect rect;
    ImGuiWindow* window = ImGui::GetCurrentContext() ? ImGui::FindWindowByName(name.c_str()) : nullptr;
    // An empty rect with found left false is returned when there is no ImGui context, no window by
    // that name, or the window was not active.
    if (!window || !window->WasActive) return rect;
    rect.found = true;
    rect.x = window->Pos.x;
    rect.y = window->Pos.y;
    rect.width = window->Size.x;
    rect.height = window->Size.y;
    return rect;
}

} // namespace EditorTesting
