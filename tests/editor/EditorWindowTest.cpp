// The editor's interface in the test process, on windows of the sizes users have: the
// panels' places (maximising and restoring the Game panel, the floating panels, the
// Game panel's tool bar) and keys that are pressed and released between two frames.

#include "support/EditorFixture.h"

#include "core/Debug.h"
#include "core/Input.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using EditorTesting::PanelRect;

class EditorWindow : public EditorTesting::EditorTest {
protected:
    std::string Logged() const
    {
        std::string text;
        for (const std::string& line : TestSupport::LogSince(logMark)) text += line + "\n";
        return text;
    }
};

const std::pair<int, int> WindowSizes[] = {{800, 600}, {1280, 720}, {1600, 900}};

TEST_F(EditorWindow, RestoreAfterMaximisePutsTheGamePanelBackWhereItWas)
{
    Open(1280, 720);
    Frames(2);
    const char* docked[] = {"Hierarchy", "Project", "Scene", "Console", "Inspector"};
    const PanelRect normal = Panel("Game");
    ASSERT_TRUE(normal.found);
    for (const char* name : docked) EXPECT_FALSE(Panel(name).Overlaps(normal)) << name;

    std::string error;
    ASSERT_TRUE(editor->RunCommand("maximize", error)) << error;
    Frames(2);
    EXPECT_TRUE(editor->IsGameMaximised());
    const PanelRect big = Panel("Game");
    EXPECT_EQ(big.x, 0.0f);
    EXPECT_EQ(big.width, 1280.0f);
    EXPECT_EQ(big.y + big.height, 720.0f);

    ASSERT_TRUE(editor->RunCommand("maximize", error)) << error;
    Frames(2);
    EXPECT_FALSE(editor->IsGameMaximised());
    EXPECT_EQ(Panel("Game"), normal) << "Restore left the Game panel over the others";
    for (const char* name : docked) EXPECT_FALSE(Panel(name).Overlaps(Panel("Game"))) << name;

    // A panel the user moved and sized goes back to that place.
    ImGui::SetWindowPos("Game", ImVec2(300.0f, 200.0f));
    ImGui::SetWindowSize("Game", ImVec2(400.0f, 300.0f));
    Frames(1);
    const PanelRect moved = Panel("Game");
    ASSERT_EQ(moved.x, 300.0f);
    ASSERT_EQ(moved.width, 400.0f);
    ASSERT_TRUE(editor->RunCommand("maximize", error)) << error;
    Frames(2);
    EXPECT_EQ(Panel("Game").width, 1280.0f);
    ASSERT_TRUE(editor->RunCommand("maximize", error)) << error;
    Frames(2);
    EXPECT_EQ(Panel("Game"), moved);
}

TEST_F(EditorWindow, GameToolBarFitsThePanelAtEveryWindowSize)
{
    for (const auto& [width, height] : WindowSizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Open(width, height);
        Frames(3);
        ImGuiWindow* game = ImGui::FindWindowByName("Game");
        ASSERT_NE(game, nullptr);
        // Nothing reaches past the panel's right edge (a cut button would).
        EXPECT_EQ(game->ScrollMax.x, 0.0f)
            << "contents " << game->ContentSize.x << " wide in a panel " << game->Size.x << " wide";
        TearDown();
    }
}

TEST_F(EditorWindow, SettingHistoryAndPhysicLayersOpenApart)
{
    const char* floating[] = {"Setting", "History", "Physic Layers", "Profiler"};
    for (const auto& [width, height] : WindowSizes) {
        if (width < 1280) continue; // the smallest window has no room to keep them apart
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Open(width, height);
        Frames(1);
        for (const char* name : floating) ASSERT_TRUE(editor->OpenWindow(name)) << name;
        Frames(2);
        std::vector<PanelRect> rects;
        for (const char* name : floating) {
            rects.push_back(Panel(name));
            const PanelRect& rect = rects.back();
            ASSERT_TRUE(rect.found) << name;
            EXPECT_GE(rect.x, 0.0f) << name;
            EXPECT_GE(rect.y, 0.0f) << name;
            EXPECT_LE(rect.x + rect.width, static_cast<float>(width)) << name;
            EXPECT_LE(rect.y + rect.height, static_cast<float>(height)) << name;
        }
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b)
                EXPECT_FALSE(rects[a].Overlaps(rects[b])) << floating[a] << " hides part of " << floating[b];
        TearDown();
    }
}

// Keys from the window (SDL's own events) that go down and up between two frames:
// Delete removes the selected object, Ctrl+Z brings it back, Ctrl+A, typed text and
// Enter rename it in the inspector.
TEST_F(EditorWindow, KeysShorterThanAFrameReachThePanels)
{
    Open(1280, 720);
    // The window's own keyboard counts (automated runs ignore it).
    std::string error;
    ASSERT_TRUE(Host::Initialise(false, error)) << error;
    struct Automated {
        ~Automated()
        {
            std::string ignored;
            Host::Initialise(true, ignored);
        }
    } automatedAgain;

    SDL_Window* window = static_cast<SDL_Window*>(Host::GetNativeWindow());
    auto push = [&](bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SDL_Event event;
        SDL_zero(event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    auto tap = [&](SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        push(true, scancode, sym, mod);
        push(false, scancode, sym, mod);
    };
    auto withControl = [&](SDL_Scancode scancode, SDL_Keycode sym) {
        push(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
        tap(scancode, sym, KMOD_LCTRL);
        push(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    };

    GameObject* object = editor->CreateEmpty();
    ASSERT_NE(object, nullptr);
    Frames(2);
    const std::size_t objects = editor->GetLevel()->GetRootGameObjectList().size();

    tap(SDL_SCANCODE_DELETE, SDLK_DELETE);
    Frames(2);
    EXPECT_EQ(editor->GetLevel()->GetRootGameObjectList().size(), objects - 1) << "Delete was not seen";
    EXPECT_EQ(editor->GetSelected(), nullptr);

    withControl(SDL_SCANCODE_Z, SDLK_z);
    Frames(3);
    EXPECT_EQ(editor->GetLevel()->GetRootGameObjectList().size(), objects) << "Ctrl+Z was not seen";
    EXPECT_EQ(TestSupport::CountOccurrences(Logged(), "Undo Delete GameObject"), 1u) << Logged();

    // The name field of the inspector: the first line under its title bar.
    editor->Select(editor->GetLevel()->GetRootGameObjectList().back());
    Frames(1);
    const PanelRect inspector = Panel("Inspector");
    ASSERT_TRUE(inspector.found);
    const ImGuiStyle& style = ImGui::GetStyle();
    Click(inspector.x + inspector.width * 0.6f,
          inspector.y + ImGui::GetFrameHeight() + style.WindowPadding.y + ImGui::GetFrameHeight() * 0.5f);
    Frames(3);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the name field did not take the click";
    withControl(SDL_SCANCODE_A, SDLK_a);
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window);
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Lamp");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
    Frames(6);
    EXPECT_EQ(editor->GetLevel()->GetRootGameObjectList().back()->GetName(), "Lamp") << "Enter was not seen";
}

// A panel asked for from the menu or the script comes to the front, also when it was
// open already and hidden behind the maximised Game panel.
TEST_F(EditorWindow, APanelAskedForComesToTheFront)
{
    // Later in the display order is nearer the front.
    auto place = [](const char* name) {
        const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
        for (int i = 0; i < windows.Size; ++i)
            if (std::string(windows[i]->Name) == name) return i;
        return -1;
    };
    const struct Case {
        const char* window;
        int command; // a menu command, or -1 for the script's "open"
    } cases[] = {{"History", Editor::HistoryCommand},
                 {"Setting", Editor::SettingCommand},
                 {"Physic Layers", Editor::PhysicCommand},
                 {"History", -1}};
    Open(1280, 720);
    Frames(1);
    std::string error;
    ASSERT_TRUE(editor->RunCommand("maximize", error)) << error;
    Frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.command < 0 ? " (script)" : " (menu)"));
        auto ask = [&] {
            if (c.command >= 0) editor->OnMenuCommand(c.command);
            else ASSERT_TRUE(editor->RunCommand(std::string("open ") + c.window, error)) << error;
        };
        ask();
        Frames(2);
        ASSERT_TRUE(Panel(c.window).found);
        EXPECT_GT(place(c.window), place("Game"));
        // A click on the Game panel brings it over the other.
        ImGui::FocusWindow(ImGui::FindWindowByName("Game"));
        Frames(2);
        ASSERT_LT(place(c.window), place("Game"));
        ask();
        Frames(2);
        EXPECT_GT(place(c.window), place("Game")) << "it stayed behind the Game panel";
    }
}

// Quick Ctrl+V taps from the window each paste once, however the keyboard's events come:
// the modifier let go before the key within one frame, or a release and a press of the
// key at one moment, which SDL reports as a key repeat without the release.
TEST_F(EditorWindow, EveryQuickCtrlChordIsSeen)
{
    struct Step {
        bool down;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        bool repeat;
    };
    const Step ctrlDown{true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, false};
    const Step ctrlUp{false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE, false};
    const Step vDown{true, SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL, false};
    const Step vRepeat{true, SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL, true};
    const Step vUpWithCtrl{false, SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL, false};
    const Step vUp{false, SDL_SCANCODE_V, SDLK_v, KMOD_NONE, false};
    const struct Case {
        const char* what;
        std::vector<Step> first, next, last; // the first tap, each of the nine others, the end
    } cases[] = {
        {"key released last", {ctrlDown, vDown, vUpWithCtrl, ctrlUp}, {ctrlDown, vDown, vUpWithCtrl, ctrlUp}, {}},
        {"modifier released first", {ctrlDown, vDown, ctrlUp, vUp}, {ctrlDown, vDown, ctrlUp, vUp}, {}},
        {"release and press at one moment", {ctrlDown, vDown, ctrlUp}, {ctrlDown, vRepeat, ctrlUp}, {vUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(1280, 720);
        std::string error;
        ASSERT_TRUE(Host::Initialise(false, error)) << error; // the window's own keyboard counts
        struct Automated {
            ~Automated()
            {
                std::string ignored;
                Host::Initialise(true, ignored);
            }
        } automatedAgain;
        SDL_Window* window = static_cast<SDL_Window*>(Host::GetNativeWindow());
        Uint32 time = SDL_GetTicks() + 1000;
        auto push = [&](const Step& step) {
            SDL_Event event;
            SDL_zero(event);
            event.type = step.down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.timestamp = time++; // a millisecond apart
            event.key.windowID = SDL_GetWindowID(window);
            event.key.state = step.down ? SDL_PRESSED : SDL_RELEASED;
            event.key.repeat = step.repeat ? 1 : 0;
            event.key.keysym.scancode = step.scancode;
            event.key.keysym.sym = step.sym;
            event.key.keysym.mod = step.mod;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        };
        GameObject* object = editor->CreateEmpty();
        ASSERT_NE(object, nullptr);
        editor->Copy();
        Frames(2);
        const std::size_t objects = editor->GetLevel()->GetRootGameObjectList().size();
        // All ten taps arrive between two frames.
        for (const Step& step : c.first) push(step);
        for (int tap = 1; tap < 10; ++tap)
            for (const Step& step : c.next) push(step);
        for (const Step& step : c.last) push(step);
        Frames(40);
        EXPECT_EQ(editor->GetLevel()->GetRootGameObjectList().size(), objects + 10);
        TearDown();
    }
}

} // namespace

namespace {

// A drag in the Scene view moves the object under the pointer; the panel stays.
TEST_F(EditorWindow, DragInTheSceneViewMovesTheObjectNotThePanel)
{
    Open(1280, 720);
    Frames(2);
    GameObject* object = editor->GetLevel()->GetRootGameObjectList().back();
    ASSERT_EQ(object->GetName(), "GameObject");
    ASSERT_EQ(object->transform->GetWorldPosition().x, 0.0f);
    const PanelRect scene = Panel("Scene");
    ASSERT_TRUE(scene.found);
    // The picture fills the panel's width below its title bar, at the game's aspect;
    // the scene camera looks at (0, 0), where the object is.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = scene.width - 2.0f * style.WindowPadding.x;
    const float x = scene.x + style.WindowPadding.x + width * 0.5f;
    const float y = scene.y + ImGui::GetFrameHeight() + style.WindowPadding.y + width * 720.0f / 1280.0f * 0.5f;
    MouseAt(x, y);
    Frames(1);
    Host::Event press;
    press.kind = Host::Event::MouseButton;
    press.code = 1;
    press.pressed = true;
    press.x = x;
    press.y = y;
    Send(press);
    Frames(1);
    EXPECT_EQ(editor->GetSelected(), object);
    for (int step = 1; step <= 4; ++step) {
        MouseAt(x + 10.0f * static_cast<float>(step), y);
        Frames(1);
    }
    press.pressed = false;
    press.x = x + 40.0f;
    Send(press);
    Frames(2);
    EXPECT_EQ(Panel("Scene"), scene) << "the drag moved the panel";
    EXPECT_GT(object->transform->GetWorldPosition().x, 0.0f) << "the drag did not move the object";
    EXPECT_EQ(TestSupport::CountOccurrences(Logged(), "Undo"), 0u);
    EXPECT_EQ(editor->GetHistory().back().label, "Move GameObject");
}

} // namespace
