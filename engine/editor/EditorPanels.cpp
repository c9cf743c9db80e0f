// The editor's frame and its Dear ImGui panels.

#include "editor/Editor.h"

#include "audio/AudioEngine.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/GameConfig.h"
#include "core/SystemEngine.h"
#include "editor/EditorInternal.h"
#include "graphics/Animation.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/GraphicEngine.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "platform/ImGuiBackend.h"
#include "platform/Platform.h"
#include "reflection/Document.h"
#include "reflection/Widgets.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"

#include "GLInternal.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

// Copies the engine's level list under SystemEngine::mutex, so the panels can walk it without
// holding the lock. With no engine the list is empty.
std::vector<Level*> EditorInternal::LiveLevels()
{
    std::vector<Level*> levels;
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return levels;
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    levels.assign(engine->loadedLevels.begin(), engine->loadedLevels.end());
    return levels;
}

namespace {

namespace fs = std::filesystem;

// Type name of the Hierarchy's drag-and-drop payload. The drag source and every drop target must
// use this same string, and the payload carries the GameObject pointer value.
constexpr const char* ObjectPayload = "LUMORA_GAMEOBJECT";

// Work that changes the scene is done after the panels have finished walking it.
std::vector<std::function<void()>> deferred;

// Queues work for RunDeferred, which EditorUpdate calls after all panels are drawn. A click that
// deletes, reparents or loads therefore never changes the tree while a panel is still iterating
// it.
void Later(std::function<void()> work) { deferred.push_back(std::move(work)); }

// The queue is swapped out first. Work queued while an item runs (a command that itself calls
// Later) lands in the fresh list and runs next frame, and the loop never iterates a vector that is
// being appended to.
void RunDeferred()
{
    std::vector<std::function<void()>> work;
    work.swap(deferred);
    for (auto& item : work) item();
}

float Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Checks whether the address is a key of Reflection's memory tables, read under its mutex. The
// inspector uses this to tell a pointer to a live tracked object from one whose object was freed.
// Null is never tracked.
bool IsTracked(const void* object)
{
    if (!object) return false;
    std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
    return Reflection::memoryTables.count(reinterpret_cast<std::uintptr_t>(object)) != 0;
}

using EditorInternal::LiveLevels;

// Appends every descendant of `parent` in depth-first pre-order: a parent before its children,
// siblings in list order, `parent` itself left out. A child entry equal to the parent is skipped,
// since following it would recurse without end.
void CollectObjects(GameObject* parent, std::vector<GameObject*>& out)
{
    for (GameObject* child : parent->GetChildrens()) {
        if (child == parent) continue;
        out.push_back(child);
        CollectObjects(child, out);
    }
}

// The extension is everything after the last dot and must equal a candidate exactly, case
// included. "a/hero.PNG" does not match "png", and "a.b/file" yields "b/file", which matches
// nothing.
bool HasExtension(const std::string& path, std::initializer_list<const char*> extensions)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = path.substr(dot + 1);
    for (const char* candidate : extensions)
        if (extension == candidate) return true;
    return false;
}

// Walks the Assets tree like the loader queue does, but keeps only files whose extension is in the
// list, in tree order.
void CollectFiles(const EditorInternal::AssetNode& node, std::initializer_list<const char*> extensions,
                  std::vector<std::string>& out)
{
    for (const auto& child : node.children) {
        if (child.folder) CollectFiles(child, extensions, out);
        else if (HasExtension(child.path, extensions)) out.push_back(child.path);
    }
}

// Dear ImGui identifies a texture by an opaque id, so the OpenGL texture name is widened into it
// through uintptr_t.
ImTextureID Texture(unsigned int id) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)); }

} // namespace

// ----------------------------------------------------------------------------- frame

void Editor::EditorUpdate()
{
    // Taken before anything else, so editorTime covers the whole frame: script, panels, views and
    // drawing included.
    const auto start = std::chrono::steady_clock::now();
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    if (ui->imgui) {
        // With the deterministic clock and a positive FPS setting, the backend gets that setting
        // as its frame step; otherwise it gets 0.
        const float step = EngineClock::IsDeterministic() && engine->config.FPS > 0.0f ? engine->config.FPS : 0.0f;
        Host::ImGuiBackend::NewFrame(step);
        ImGui::NewFrame();
    }

    // The script's commands of this frame, as if clicked before the panels are drawn.
    while (scriptNext < script.size() && script[scriptNext].frame <= frame) {
        // Script lines are sorted by frame, so every line whose frame has been reached runs now, a
        // line for an earlier frame included. The line is copied and scriptNext advanced before it
        // runs, so a failing command is reported once and never retried.
        const ScriptLine line = script[scriptNext++];
        Debug::Log(("Editor script: " + line.command).c_str());
        std::string error;
        // A failed command does not stop the script. Its line number, text and reason go to the
        // log and to stderr, so a scripted run shows them without the Console panel.
        if (!RunCommand(line.command, error)) {
            const std::string message =
                "Editor script line " + std::to_string(line.line) + " (" + line.command + "): " + error;
            Debug::LogError(message);
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }

    // Keyboard shortcuts are read before the panels are drawn, like the script's commands.
    CheckKeyboard();
    if (ui->imgui) {
        // The menu and the panels mostly record what was clicked; the changes they make to the
        // level run in RunDeferred below.
        MainMenu();
        ShowAllFreeWindow();
        Popups();
    }
    // Deferred work runs after every panel has finished walking the level and before the views are
    // rendered, so this frame's pictures already show the change.
    RunDeferred();
    // One asset is loaded per editor frame.
    PreloadNextAsset();
    RenderViews();

    if (ui->imgui) {
        ImGui::Render();
        int width = 0, height = 0;
        Host::GetClientSize(width, height);
        // The panels draw onto the window itself. The default framebuffer is bound again and the
        // viewport reset to the whole client area, because the views drew offscreen at their own
        // sizes.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        // Scissor is turned off so the grey clear covers the whole window, not a leftover clip
        // rectangle.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Host::ImGuiBackend::RenderDrawData();
    }
    ui->editorTime = Milliseconds(start);
}

// ----------------------------------------------------------------------------- windows

void Editor::InitAllWindows()
{
    // Without a window Dear ImGui is never started. ui->imgui stays false, EditorUpdate skips the
    // menu, panels and pop-ups, and no views are created.
    if (!Host::HasWindow()) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The layout is the editor's own on every start (no ini file beside the game).
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Panels move by their title bars only: a drag in the Scene view moves the object
    // under the pointer, and a click in the Game view belongs to the game.
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    ImGui::StyleColorsDark();
    // If the backend fails, the context is destroyed before throwing, so no half-started Dear
    // ImGui stays behind.
    if (!Host::ImGuiBackend::Initialise()) {
        ImGui::DestroyContext();
        throw std::runtime_error("Dear ImGui could not start on the editor window");
    }
    ui->imgui = true;
    Host::ImGuiBackend::SetMinimumWindowSize(800, 600);
    // The inspector's pointer and animation widgets are drawn by this editor. The handler holds
    // `this`, so it is only valid while the editor lives.
    Reflection::SetPointerWidgetHandler([this](const Reflection::Type& type, Reflection::WidgetKind kind,
                                               void* address) { DrawPointerWidget(type, kind, address); });
    CreateViews();
}

void Editor::ShowAllFreeWindow()
{
    // The docked panels tile the window below the menu bar: Hierarchy over Project on
    // the left, Scene and Game side by side over Console in the middle, Inspector on
    // the right. They take these places when they first appear and are then the user's
    // to move.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The menu bar's height; the docked layout starts below it.
    const float top = ImGui::GetFrameHeight();
    const float side = 250.0f, inspector = 320.0f;
    // Worked example on a 1280 x 720 window with a 19-pixel menu bar: middle = 1280 - 250 - 320 =
    // 710, upper = 701 x 0.62 = 434.6, lower = 701 - 434.6 = 266.4. Scene and Game then get 355
    // pixels each, at x = 250 and x = 605. The floors of 200 and 100 keep panels usable on a small
    // window, though they may then run past its edge.
    const float middle = std::max(200.0f, display.x - side - inspector);
    const float upper = std::max(200.0f, (display.y - top) * 0.62f);
    const float lower = std::max(100.0f, display.y - top - upper);
    // ImGuiCond_FirstUseEver applies the place only to a panel that has none yet. With
    // io.IniFilename null, that means the first time the panel appears in this run.
    auto place = [&](float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_FirstUseEver);
    };

    if (ui->showHierarchy) {
        place(0.0f, top, side, upper);
        Hierarchy();
    }
    if (ui->showProject) {
        place(0.0f, top + upper, side, lower);
        Project();
    }
    if (ui->showScene) {
        place(side, top, middle / 2.0f, upper);
        Scene();
    }
    if (ui->showGame && !ui->gameMaximised) {
        // Restore sets the place with ImGuiCond_Always for one frame, because FirstUseEver would
        // be ignored on a panel that already exists. If no place is known (never shown before it
        // was maximised), the panel goes to its default slot beside Scene.
        if (ui->gameRestorePending) {
            // Back from "Maximize": where the panel was, or its first place.
            if (ui->gamePlaceKnown) {
                ImGui::SetNextWindowPos(ImVec2(ui->gameX, ui->gameY), ImGuiCond_Always);
                ImGui::SetNextWindowSize(ImVec2(ui->gameWidth, ui->gameHeight), ImGuiCond_Always);
            } else {
                ImGui::SetNextWindowPos(ImVec2(side + middle / 2.0f, top), ImGuiCond_Always);
                ImGui::SetNextWindowSize(ImVec2(middle / 2.0f, upper), ImGuiCond_Always);
            }
            ui->gameRestorePending = false;
        } else {
            place(side + middle / 2.0f, top, middle / 2.0f, upper);
        }
        Game();
    }
    if (ui->showConsole) {
        place(side, top + upper, middle, lower);
        Console();
    }
    if (ui->showInspector) {
        place(side + middle, top, inspector, display.y - top);
        Inspector();
    }
    // The floating panels open at places of their own (centred on these fractions of
    // the area below the menu bar), so that opening several hides none of them whole.
    auto floating = [&](float fx, float fy, float w, float h) {
        // The fractions place each panel's centre, since the pivot is (0.5, 0.5). On a 1280 x 720
        // window with a 19-pixel bar, History's 0.70 and 0.30 put its centre at (896, 19 + 701 x
        // 0.30 = 229.3).
        const ImVec2 at(display.x * fx, top + (display.y - top) * fy);
        ImGui::SetNextWindowPos(at, ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_FirstUseEver);
    };
    if (ui->showProfiler) {
        floating(0.70f, 0.72f, 300.0f, 200.0f);
        Profiler();
    }
    if (ui->showHistory) {
        floating(0.70f, 0.30f, 360.0f, 300.0f);
        History();
    }
    if (ui->showSetting) {
        floating(0.30f, 0.30f, 420.0f, 240.0f);
        Setting();
    }
    if (ui->showPhysic) {
        floating(0.30f, 0.72f, 380.0f, 300.0f);
        PhysicEditor();
    }
    if (ui->showAnimation) {
        floating(0.58f, 0.50f, 520.0f, 300.0f);
        AnimationEditor();
    }
    if (ui->showSprite) {
        floating(0.42f, 0.50f, 420.0f, 420.0f);
        SpriteEditor();
    }
    if (ui->showLoader) {
        floating(0.50f, 0.50f, 420.0f, 130.0f);
        Loader();
    }
    // The maximised Game panel is drawn after all the others and resized every frame, so it tracks
    // the window. It takes the focus only on its first frame, which is why panels opened
    // afterwards can come over it.
    if (ui->showGame && ui->gameMaximised) {
        // Maximised, the Game panel covers the window below the menu bar every frame;
        // it takes the focus when it grows, and panels opened later come over it.
        ImGui::SetNextWindowPos(ImVec2(0.0f, top), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(display.x, display.y - top), ImGuiCond_Always);
        if (ui->gameFocusPending) {
            ImGui::SetNextWindowFocus();
            ui->gameFocusPending = false;
        }
        Game();
    }
    // A panel asked for comes to the front (drawn this frame, it exists by now), over
    // the Game panel or any other that hid it.
    if (!ui->focusWindow.empty()) {
        // FindWindowByName comes from imgui_internal. A name that matches no window drawn so far
        // is dropped, because the request is cleared either way.
        if (ImGuiWindow* window = ImGui::FindWindowByName(ui->focusWindow.c_str())) ImGui::FocusWindow(window);
        ui->focusWindow.clear();
    }
}

void Editor::MainMenu()
{
    if (!ImGui::BeginMainMenuBar()) return;
    // -1 means no command. At most one menu item can be clicked in a frame, and its id is one of
    // the Command values that OnMenuCommand takes.
    int command = -1;
    if (ImGui::BeginMenu("File")) {
        if (ImGui::MenuItem("New Level")) command = NewLevelCommand;
        if (ImGui::MenuItem("Load Level")) command = LoadLevelCommand;
        if (ImGui::MenuItem("Save Level")) command = SaveLevelCommand;
        if (ImGui::MenuItem("Save Level As")) command = SaveLevelAsCommand;
        if (ImGui::MenuItem("Exit")) command = ExitCommand;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("GameObject")) {
        if (ImGui::MenuItem("Create Empty")) command = CreateEmptyCommand;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Engines")) {
        if (ImGui::MenuItem("Physic")) command = PhysicCommand;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Others")) {
        if (ImGui::MenuItem("Setting")) command = SettingCommand;
        if (ImGui::MenuItem("History")) command = HistoryCommand;
        ImGui::EndMenu();
    }
    // The Windows menu toggles the panels' show flags directly, and ShowAllFreeWindow draws
    // whichever are set.
    if (ImGui::BeginMenu("Windows")) {
        ImGui::MenuItem("Game", nullptr, &ui->showGame);
        ImGui::MenuItem("Scene", nullptr, &ui->showScene);
        ImGui::MenuItem("Hierarchy", nullptr, &ui->showHierarchy);
        ImGui::MenuItem("Inspector", nullptr, &ui->showInspector);
        ImGui::MenuItem("Project", nullptr, &ui->showProject);
        ImGui::MenuItem("Console", nullptr, &ui->showConsole);
        ImGui::MenuItem("Profiler", nullptr, &ui->showProfiler);
        ImGui::MenuItem("Animation Editor", nullptr, &ui->showAnimation);
        ImGui::MenuItem("Sprite Editor", nullptr, &ui->showSprite);
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
    // The command runs deferred, after the menu bar and every panel of this frame are done.
    if (command >= 0) Later([this, command]() { OnMenuCommand(command); });
}

// ----------------------------------------------------------------------------- Game

void Editor::Game()
{
    SystemEngine& engine = *SystemEngine::system;
    // Begin returns false for a collapsed or hidden panel, and the view is then marked as not
    // shown.
    if (!ImGui::Begin("Game", &ui->showGame)) {
        ui->game.shown = false;
        ImGui::End();
        return;
    }
    // The place is recorded only while not maximised, so Restore returns the panel to where it was
    // before Maximize rather than to the full-window size.
    if (!ui->gameMaximised) {
        ui->gameX = ImGui::GetWindowPos().x;
        ui->gameY = ImGui::GetWindowPos().y;
        ui->gameWidth = ImGui::GetWindowSize().x;
        ui->gameHeight = ImGui::GetWindowSize().y;
        ui->gamePlaceKnown = true;
    }
    // The tool bar wraps onto further lines when the panel is too narrow for it.
    bool firstButton = true;
    // A button goes on the previous one's line only if its right edge stays inside the content
    // region. That edge is the previous item's right side plus item spacing plus the label width
    // and both frame paddings. Otherwise the button starts a new line.
    auto toolButton = [&firstButton](const char* label) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float width = ImGui::CalcTextSize(label, nullptr, true).x + style.FramePadding.x * 2.0f;
        if (!firstButton) {
            const float right = ImGui::GetItemRectMax().x + style.ItemSpacing.x + width;
            if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
        }
        firstButton = false;
        return ImGui::Button(label);
    };
    // Play and Stop replace the live level, so they run deferred. Pause, Next Frame, mute and
    // maximise only flip state and run at once.
    if (toolButton(playing ? "Stop" : "Play")) Later([this]() { playing ? Stop() : Play(); });
    const bool paused = engine.time.paused;
    // While the game is paused, the Pause button is drawn in the pressed colour.
    if (paused) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    if (toolButton("Pause")) Pause();
    if (paused) ImGui::PopStyleColor();
    if (toolButton("Next Frame")) NextFrame();
    if (toolButton("Profiler")) ui->showProfiler = !ui->showProfiler;
    if (toolButton(ui->muted ? "Unmute" : "Mute")) ToggleMute();
    if (toolButton(ui->gameMaximised ? "Restore" : "Maximize")) ToggleMaximise();

    // The picture keeps the game's aspect inside the panel.
    const ImVec2 room = ImGui::GetContentRegionAvail();
    Vector2 resolution = engine.config.Resolution;
    // A missing or non-positive resolution falls back to 16:9, so the divisions below never divide
    // by zero.
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) resolution = Vector2(16.0f, 9.0f);
    // Fits by width first, then by height. Room 400 x 300 with a 1920 x 1080 resolution gives 400
    // x 225, which fits. Room 400 x 200 gives a height of 225 > 200, so the picture becomes 200
    // high and 355.5 wide, floored to 355.
    float width = room.x, height = room.x * resolution.y / resolution.x;
    if (height > room.y) {
        height = room.y;
        width = room.y * resolution.x / resolution.y;
    }
    width = std::max(1.0f, std::floor(width));
    height = std::max(1.0f, std::floor(height));
    // Centres the picture horizontally: with 400 pixels of room and a 355-pixel picture, it starts
    // 22.5 pixels in.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (room.x - width) * 0.5f));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ui->game.screenX = at.x;
    ui->game.screenY = at.y;
    ui->game.screenWidth = width;
    ui->game.screenHeight = height;
    ui->game.shown = true;
    // The texture's first row is the picture's bottom (OpenGL's origin), so the v coordinates run
    // from 1 to 0 to show it upright. Before the view has a texture, a blank area of the same size
    // keeps the layout.
    if (ui->game.texture) ImGui::Image(Texture(ui->game.texture), ImVec2(width, height), ImVec2(0, 1), ImVec2(1, 0));
    else ImGui::Dummy(ImVec2(width, height));
    ImGui::End();
}

// ----------------------------------------------------------------------------- Scene

void Editor::Scene()
{
    if (!ImGui::Begin("Scene", &ui->showScene)) {
        ui->scene.shown = false;
        ImGui::End();
        return;
    }
    SystemEngine& engine = *SystemEngine::system;
    Camera* camera = ui->sceneCamera;
    const ImVec2 room = ImGui::GetContentRegionAvail();
    Vector2 resolution = engine.config.Resolution;
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) resolution = Vector2(16.0f, 9.0f);
    // Same aspect fit as the Game panel, but the picture is not centred. It starts at the cursor,
    // and the pointer conversions below rely on that through `at`.
    float width = room.x, height = room.x * resolution.y / resolution.x;
    if (height > room.y) {
        height = room.y;
        width = room.y * resolution.x / resolution.y;
    }
    width = std::max(1.0f, std::floor(width));
    height = std::max(1.0f, std::floor(height));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ui->scene.screenX = at.x;
    ui->scene.screenY = at.y;
    ui->scene.screenWidth = width;
    ui->scene.screenHeight = height;
    ui->scene.shown = true;
    if (ui->scene.texture) ImGui::Image(Texture(ui->scene.texture), ImVec2(width, height), ImVec2(0, 1), ImVec2(1, 0));
    else ImGui::Dummy(ImVec2(width, height));

    // Without a scene camera that has a transform, the picture is shown but nothing can be picked,
    // dragged, zoomed or panned.
    if (!camera || !camera->GetGameObject() || !camera->GetGameObject()->transform) {
        ImGui::End();
        return;
    }
    Transform* eye = camera->GetGameObject()->transform;
    // viewSize is treated as half the visible height in world units: a 300-pixel picture with
    // viewSize 5 gives 30 pixels per unit.
    const float scale = height / (2.0f * camera->viewSize); // pixels per world unit
    const Vector3 eyePosition = eye->GetWorldPosition();
    // Screen y grows downward and world y upward, hence the minus. At 30 pixels per unit with the
    // eye at (2, 1), a pointer 60 pixels right of and 30 pixels below the picture's centre gives
    // world (4, 0). toPixel is the inverse.
    auto toWorld = [&](const ImVec2& pixel) {
        return Vector2(eyePosition.x + (pixel.x - (at.x + width * 0.5f)) / scale,
                       eyePosition.y - (pixel.y - (at.y + height * 0.5f)) / scale);
    };
    auto toPixel = [&](float x, float y) {
        return ImVec2(at.x + width * 0.5f + (x - eyePosition.x) * scale,
                      at.y + height * 0.5f - (y - eyePosition.y) * scale);
    };

    ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered()) {
        // Each wheel notch scales viewSize by 0.9 one way and by 1/0.9 the other. One notch with
        // wheel = 1 takes 5 to 4.5, showing less of the world. The result is clamped to 0.05
        // through 5000.
        if (io.MouseWheel != 0.0f)
            camera->viewSize = std::clamp(camera->viewSize * std::pow(0.9f, io.MouseWheel), 0.05f, 5000.0f);
        // The eye moves against the pointer's motion, so the world under the pointer follows it. A
        // 30-pixel drag to the right at 30 pixels per unit moves the eye one unit left.
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Right) || ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) {
            const ImVec2 delta = io.MouseDelta;
            eye->SetWorldPosition(eyePosition.x - delta.x / scale, eyePosition.y + delta.y / scale, eyePosition.z);
        }
        // A click selects the object under the pointer, or passes null to Select on empty space.
        // The offset between object and pointer is kept, so the object's centre does not jump onto
        // the pointer when the drag starts.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            const Vector2 point = toWorld(io.MousePos);
            GameObject* hit = SceneRayCast(point.x, point.y);
            Select(hit);
            ui->draggingObject = hit != nullptr && hit->transform != nullptr;
            if (ui->draggingObject) {
                const Vector3 position = hit->transform->GetWorldPosition();
                ui->dragOffsetX = position.x - point.x;
                ui->dragOffsetY = position.y - point.y;
            }
        }
    }
    // The drag continues while the button is held, even after the pointer leaves the picture. It
    // ends on release or once the selection is gone.
    if (ui->draggingObject) {
        if (selected && GameObject::IsAlive(selected) && selected->transform &&
            ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            const Vector2 point = toWorld(io.MousePos);
            const Vector3 position = selected->transform->GetWorldPosition();
            const float x = point.x + ui->dragOffsetX, y = point.y + ui->dragOffsetY;
            // Only a real change of position moves the object and marks the drag as moved.
            if (x != position.x || y != position.y) {
                selected->transform->SetWorldPosition(x, y, position.z);
                ui->dragMoved = true;
            }
        } else {
            ui->draggingObject = false;
            // A whole drag makes a single history entry, and a click without motion makes none.
            if (selected && ui->dragMoved) SaveEditorState("Move GameObject");
            ui->dragMoved = false;
        }
    }

    // The selection's outline.
    if (selected && GameObject::IsAlive(selected) && selected->transform) {
        // The outline is the sprite's size times the absolute world scale, or a 0.2-unit square
        // for an object without a sprite. It is clipped to the picture, so it never spills onto
        // the rest of the panel.
        const Vector3 position = selected->transform->GetWorldPosition();
        Vector3 size(0.2f, 0.2f, 0.0f);
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(selected->renderer); sprite && sprite->GetSprite()) {
            const Vector3& worldScale = selected->transform->GetWorldScale();
            size = Vector3(sprite->GetSprite()->GetSize().x * std::fabs(worldScale.x),
                           sprite->GetSprite()->GetSize().y * std::fabs(worldScale.y), 0.0f);
        }
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
        draw->AddRect(toPixel(position.x - size.x / 2, position.y + size.y / 2),
                      toPixel(position.x + size.x / 2, position.y - size.y / 2), IM_COL32(255, 200, 0, 255), 0.0f, 0,
                      2.0f);
        draw->PopClipRect();
    }
    ImGui::End();
}

// Tests the point against an axis-aligned box around the world position of each object of every
// live level. Only objects that are active in the hierarchy and have a transform are tested.
GameObject* Editor::SceneRayCast(float worldX, float worldY) const
{
    GameObject* hit = nullptr;
    for (Level* level : LiveLevels()) {
        std::vector<GameObject*> objects;
        CollectObjects(level->GetRoot(), objects);
        for (GameObject* object : objects) {
            if (!object->GetActiveInHierachy() || !object->transform) continue;
            const Vector3 position = object->transform->GetWorldPosition();
            const Vector3& scale = object->transform->GetWorldScale();
            // Half sizes come from three cases. A sprite renderer gives half the sprite's size
            // times the absolute scale; any other renderer gives half the absolute scale (a unit
            // square); no renderer gives 0.1. Example: a 2 x 1 sprite at scale (3, -1) gives half
            // sizes 3 and 0.5.
            float halfX = 0.1f, halfY = 0.1f;
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(object->renderer); sprite && sprite->GetSprite()) {
                halfX = sprite->GetSprite()->GetSize().x * std::fabs(scale.x) * 0.5f;
                halfY = sprite->GetSprite()->GetSize().y * std::fabs(scale.y) * 0.5f;
            } else if (object->renderer) {
                halfX = std::fabs(scale.x) * 0.5f;
                halfY = std::fabs(scale.y) * 0.5f;
            }
            // A collider makes its box pickable too.
            for (Collider* collider : object->colliders) {
                // A collider can only grow the box: each axis takes the larger of the two sizes.
                if (!collider) continue;
                try {
                    const Vector3 box = collider->GetBoundingBoxSize();
                    halfX = std::max(halfX, box.x * 0.5f);
                    halfY = std::max(halfY, box.y * 0.5f);
                } catch (const std::exception&) {
                    // A plain Collider has no box.
                }
            }
            // Later objects are drawn over earlier ones: the last hit is the one seen.
            if (std::fabs(worldX - position.x) <= halfX && std::fabs(worldY - position.y) <= halfY) hit = object;
        }
    }
    // Objects are checked in pre-order, level after level, and each hit replaces the previous one.
    // The result is the last object whose box holds the point, or null when none does.
    return hit;
}

// ----------------------------------------------------------------------------- Hierarchy

void Editor::HandleDragObject(GameObject* target)
{
    if (ImGui::BeginDragDropSource()) {
        // The payload is a copy of the pointer's value, not of the object.
        ImGui::SetDragDropPayload(ObjectPayload, &target, sizeof(GameObject*));
        ImGui::TextUnformatted(target->GetName().c_str());
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(ObjectPayload)) {
            GameObject* dragged = *static_cast<GameObject* const*>(payload->Data);
            // The drop runs deferred, and either object may have been deleted by then, so both are
            // checked again. Dropping an object on itself or on its current parent does nothing
            // and makes no history entry.
            Later([this, dragged, target]() {
                if (!GameObject::IsAlive(dragged) || !GameObject::IsAlive(target) || dragged == target) return;
                if (dragged->GetParent() == target) return;
                target->AddChildren(dragged);
                Select(dragged);
                SaveEditorState("Reparent GameObject");
            });
        }
        ImGui::EndDragDropTarget();
    }
}

void Editor::Hierarchy()
{
    if (!ImGui::Begin("Hierarchy", &ui->showHierarchy)) {
        ImGui::End();
        return;
    }
    // Held in a std::function so the lambda can call itself for each child.
    std::function<void(GameObject*)> node = [&](GameObject* object) {
        const bool leaf = object->GetChildrens().empty();
        // OpenOnArrow lets a click on the label select without folding the node. The
        // IsItemToggledOpen check below keeps a click on the arrow from selecting.
        ImGuiTreeNodeFlags flags =
            ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_DefaultOpen;
        if (leaf) flags |= ImGuiTreeNodeFlags_Leaf;
        if (object == selected) flags |= ImGuiTreeNodeFlags_Selected;
        // Objects that are not active themselves are shown in the disabled text colour.
        if (!object->GetIsActive())
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // The object's address is the tree node's id, so objects with the same name keep separate
        // open states.
        const bool open = ImGui::TreeNodeEx(static_cast<void*>(object), flags, "%s", object->GetName().c_str());
        if (!object->GetIsActive()) ImGui::PopStyleColor();
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Select(object);
        HandleDragObject(object);
        // Right-clicking an object selects it first, so Copy and the Move commands act on it. Copy
        // only stores the tree and runs at once; the other items change the level and run
        // deferred.
        if (ImGui::BeginPopupContextItem()) {
            Select(object);
            if (ImGui::MenuItem("Copy")) Copy();
            if (ImGui::MenuItem("Paste")) Later([this, object]() { Paste(object); });
            if (ImGui::MenuItem("Move Up")) Later([this]() { MoveSelectedObject(-1); });
            if (ImGui::MenuItem("Move Down")) Later([this]() { MoveSelectedObject(1); });
            if (ImGui::MenuItem("Delete"))
                Later([this, object]() {
                    // Delete takes its argument by reference, so it is given a local copy rather
                    // than the lambda's captured pointer.
                    GameObject* doomed = object;
                    Delete(doomed);
                });
            ImGui::EndPopup();
        }
        if (open) {
            // Children are walked from a copy of the list rather than from the live container.
            for (GameObject* child :
                 std::vector<GameObject*>(object->GetChildrens().begin(), object->GetChildrens().end()))
                if (child != object) node(child);
            ImGui::TreePop();
        }
    };

    for (Level* level : LiveLevels()) {
        GameObject* root = level->GetRoot();
        // A level's node is keyed by its root object, so the " (playing)" suffix in the label does
        // not change its id.
        const std::string label = level->GetName() + (playing ? " (playing)" : "");
        const bool open =
            ImGui::TreeNodeEx(static_cast<void*>(root), ImGuiTreeNodeFlags_DefaultOpen, "%s", label.c_str());
        // Dropping on the level makes an object top-level.
        if (ImGui::BeginDragDropTarget()) {
            // Works like HandleDragObject's drop, but with the level root as the new parent, so
            // the object becomes top-level.
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(ObjectPayload)) {
                GameObject* dragged = *static_cast<GameObject* const*>(payload->Data);
                Later([this, dragged, root]() {
                    if (!GameObject::IsAlive(dragged) || dragged->GetParent() == root) return;
                    root->AddChildren(dragged);
                    Select(dragged);
                    SaveEditorState("Reparent GameObject");
                });
            }
            ImGui::EndDragDropTarget();
        }
        if (open) {
            for (GameObject* child : std::vector<GameObject*>(root->GetChildrens().begin(), root->GetChildrens().end()))
                if (child != root) node(child);
            ImGui::TreePop();
        }
    }
    // NoOpenOverItems leaves right-clicks on an object to that object's own menu, so this menu
    // opens on empty space only. Its Paste passes a null parent, which puts the copy at top level.
    if (ImGui::BeginPopupContextWindow(nullptr, ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems)) {
        if (ImGui::MenuItem("Create Empty")) Later([this]() { OnMenuCommand(CreateEmptyCommand); });
        if (ImGui::MenuItem("Paste")) Later([this]() { Paste(nullptr); });
        ImGui::EndPopup();
    }
    ImGui::End();
}

// ----------------------------------------------------------------------------- Inspector

void Editor::Inspector()
{
    if (!ImGui::Begin("Inspector", &ui->showInspector)) {
        ImGui::End();
        return;
    }
    GameObject* object = selected;
    // A selection whose object is gone is dropped here, so the rest of the panel only sees a live
    // object.
    if (!object || !GameObject::IsAlive(object)) {
        selected = nullptr;
        ImGui::TextDisabled("Nothing selected");
        ImGui::End();
        return;
    }
    // The name and tag buffers are reloaded only when another object is selected, so text being
    // typed survives across frames.
    if (ui->nameFor != object) {
        std::snprintf(ui->nameBuffer, sizeof ui->nameBuffer, "%s", object->GetName().c_str());
        std::snprintf(ui->tagBuffer, sizeof ui->tagBuffer, "%s", object->GetTag().c_str());
        ui->nameFor = object;
    }
    bool active = object->GetIsActive();
    // Each toggle makes one history entry.
    if (ImGui::Checkbox("##Active", &active)) {
        object->SetActive(active);
        SaveEditorState("Tickbox Change");
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    // The name and the tag are written when their field is let go (Enter, Tab or a
    // click elsewhere), as every field is.
    const bool named =
        ImGui::InputText("##Name", ui->nameBuffer, sizeof ui->nameBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    // Enter, or leaving the field after an edit, commits the name. The rename runs deferred with a
    // copy of the text.
    if (named || ImGui::IsItemDeactivatedAfterEdit()) {
        const std::string name = ui->nameBuffer;
        Later([this, name]() { RenameSelected(name); });
    }
    // While the field is not being edited, a name changed elsewhere (an undo, a script) is copied
    // back into the buffer.
    if (!ImGui::IsItemActive() && object->GetName() != ui->nameBuffer)
        std::snprintf(ui->nameBuffer, sizeof ui->nameBuffer, "%s", object->GetName().c_str());
    ImGui::TextUnformatted("Tag");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    const bool tagged =
        ImGui::InputText("##Tag", ui->tagBuffer, sizeof ui->tagBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    // The tag is written at once and only when it differs, so leaving the field untouched adds no
    // history entry.
    if ((tagged || ImGui::IsItemDeactivatedAfterEdit()) && object->GetTag() != ui->tagBuffer) {
        object->SetTag(ui->tagBuffer);
        SaveEditorState("String Value Change");
    }
    if (!ImGui::IsItemActive() && object->GetTag() != ui->tagBuffer)
        std::snprintf(ui->tagBuffer, sizeof ui->tagBuffer, "%s", object->GetTag().c_str());

    // Components are walked from a copy of the list; removing and adding them is deferred anyway.
    const std::vector<Component*> components(object->GetAllComponents().begin(), object->GetAllComponents().end());
    for (Component* component : components) {
        // The component's address keys its widgets, so two components of one type keep separate
        // checkboxes and fields.
        ImGui::PushID(component);
        ImGui::Separator();
        bool enabled = component->GetIsEnabled();
        if (ImGui::Checkbox("##Enabled", &enabled)) {
            component->SetEnabled(enabled);
            SaveEditorState("Tickbox Change");
        }
        ImGui::SameLine();
        const std::string typeName = component->GetTypeName();
        // AllowItemOverlap lets the remove button drawn over the header's right end take clicks.
        const bool open = ImGui::CollapsingHeader(typeName.c_str(),
                                                  ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
        // The Transform component gets no remove button.
        if (typeName != "Transform") {
            ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 20.0f);
            if (ImGui::SmallButton("X"))
                Later([this, object, component]() {
                    // The deferred removal first checks that the object is alive and the component
                    // is still in its list, since an undo or another deferred item may have
                    // removed either. The inspector's and the animation editor's pointers to the
                    // component are cleared before it is removed.
                    if (!GameObject::IsAlive(object)) return;
                    const auto& list = object->GetAllComponents();
                    if (std::find(list.begin(), list.end(), component) == list.end()) return;
                    ui->inspected = nullptr;
                    if (ui->animationOwner == component) ui->animationOwner = nullptr;
                    object->RemoveComponent(component);
                    SaveEditorState("Remove Component");
                });
        }
        if (open) {
            // ui->inspected names the owner while its members are drawn, so DrawPointerWidget can
            // call the owner's EditorUpdate after a change. It is cleared straight after.
            ui->inspected = component;
            component->GetType().IMGUI();
            ui->inspected = nullptr;
        }
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::Button("Add Component", ImVec2(-1.0f, 0.0f))) ImGui::OpenPopup("Add Component");
    if (ImGui::BeginPopup("Add Component")) {
        for (const std::string& typeName : ui->componentTypes) {
            if (!ImGui::Selectable(typeName.c_str())) continue;
            Later([this, object, typeName]() {
                if (!GameObject::IsAlive(object)) return;
                auto found = Reflection::typeTable.find(typeName);
                if (found == Reflection::typeTable.end()) {
                    Debug::LogError("Type not found");
                    return;
                }
                Reflection::Type::Value& kind = *found->second.GetValue();
                // A prototype instance of the chosen type is made through reflection. If the type
                // is not a component, the instance is deleted again and nothing is added.
                void* created = kind.New();
                Component* prototype = Reflection::Upcast<Component>(kind, created);
                if (!prototype) {
                    kind.Delete(created);
                    return;
                }
                // The prototype is only needed for the AddComponent call and is deleted after it.
                // A history entry is made only when the component count grew, so an addition that
                // AddComponent declined leaves no entry.
                const std::size_t before = object->GetAllComponents().size();
                object->AddComponent(*prototype);
                kind.Delete(created);
                if (object->GetAllComponents().size() != before) SaveEditorState("Add Component");
            });
        }
        ImGui::EndPopup();
    }
    ImGui::End();
}

// ----------------------------------------------------------------------------- pointer widgets

void Editor::DrawPointerWidget(const Reflection::Type&, Reflection::WidgetKind kind, void* address)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine || !address) return;
    using Reflection::WidgetKind;
    // The component being inspected, set by Inspector around the drawing of its members; null when
    // a widget is drawn anywhere else.
    Component* owner = ui->inspected;
    // After a change, the owner's EditorUpdate runs only if the owner is still a tracked object.
    auto updateOwner = [owner]() {
        if (owner && IsTracked(owner)) static_cast<Component*>(owner)->EditorUpdate();
    };

    // Freed objects are forgotten before anything is drawn (only the pointer kinds hold a
    // pointer to check).
    const bool pointerKind = kind == WidgetKind::GameObjectPointer || kind == WidgetKind::SpritePointer ||
                             kind == WidgetKind::ShaderPointer || kind == WidgetKind::FontPointer ||
                             kind == WidgetKind::AudioPointer;
    // Only the pointer kinds and Animation have a widget here; every other kind draws nothing.
    if (!pointerKind && kind != WidgetKind::Animation) return;
    if (pointerKind) {
        void*& pointer = *static_cast<void**>(address);
        // A pointer whose object is no longer tracked is set to null before anything reads it, so
        // the button shows "None" rather than a freed object's name.
        if (pointer && !IsTracked(pointer)) pointer = nullptr;
    }

    switch (kind) {
    case WidgetKind::Animation:
        if (ImGui::Button("Open Editor")) {
            // Only a sprite renderer's animation can be opened. For any other owner the cast gives
            // null, and the Animation Editor stays closed.
            ui->animationOwner = dynamic_cast<SpriteRenderer*>(owner);
            ui->showAnimation = ui->animationOwner != nullptr;
        }
        break;
    case WidgetKind::GameObjectPointer: {
        GameObject*& target = *static_cast<GameObject**>(address);
        if (ImGui::Button(target ? target->GetName().c_str() : "None")) ImGui::OpenPopup("Search GameObject");
        if (ImGui::BeginPopup("Search GameObject")) {
            // The filter is static, so its text is shared by every object-pointer widget and kept
            // between openings.
            static std::string filter;
            ImGui::InputText("##filter", &filter);
            if (ImGui::Selectable("None", target == nullptr)) {
                target = nullptr;
                updateOwner();
                Reflection::NotifyWidgetChange("GameObject Pointer Change");
            }
            for (Level* level : LiveLevels()) {
                std::vector<GameObject*> objects;
                CollectObjects(level->GetRoot(), objects);
                for (GameObject* candidate : objects) {
                    // A plain, case-sensitive substring match on the name. An empty filter lists
                    // every object of every live level, in hierarchy order.
                    if (!filter.empty() && candidate->GetName().find(filter) == std::string::npos) continue;
                    // Keyed by address, so objects sharing a name stay separate items.
                    ImGui::PushID(candidate);
                    if (ImGui::Selectable(candidate->GetName().c_str(), candidate == target)) {
                        target = candidate;
                        updateOwner();
                        Reflection::NotifyWidgetChange("GameObject Pointer Change");
                    }
                    ImGui::PopID();
                }
            }
            ImGui::EndPopup();
        }
        break;
    }
    case WidgetKind::SpritePointer: {
        Sprite*& sprite = *static_cast<Sprite**>(address);
        bool open = false;
        if (sprite && sprite->GetTextureID() != 0)
            open =
                ImGui::ImageButton(Texture(sprite->GetTextureID()), ImVec2(40.0f, 40.0f), ImVec2(0, 0), ImVec2(1, 1));
        else open = ImGui::Button("None");
        if (sprite) {
            ImGui::SameLine();
            ImGui::TextUnformatted(sprite->GetFilePath().c_str());
        }
        if (open) ImGui::OpenPopup("Search Image");
        if (ImGui::BeginPopup("Search Image")) {
            static std::string filter;
            ImGui::InputText("##filter", &filter);
            std::vector<std::string> images;
            // The choices come from the Project tree as last scanned, so an image added on disk
            // appears only after a Refresh.
            CollectFiles(ui->assets, {"png", "jpg", "jpeg"}, images);
            for (const std::string& path : images) {
                if (!filter.empty() && path.find(filter) == std::string::npos) continue;
                if (ImGui::Selectable(path.c_str(), sprite && sprite->GetFilePath() == path)) {
                    sprite = engine->graphics.LoadSprite(path);
                    updateOwner();
                    Reflection::NotifyWidgetChange("Sprite Pointer Change");
                }
            }
            ImGui::EndPopup();
        }
        break;
    }
    case WidgetKind::ShaderPointer:
    case WidgetKind::FontPointer:
    case WidgetKind::AudioPointer: {
        // A pick list of what the caches hold.
        void*& pointer = *static_cast<void**>(address);
        // Shaders and fonts are listed by their file path, audio clips by their key in the audio
        // engine's map. The current choice is found by pointer equality, and "None" is shown when
        // no entry matches.
        std::vector<std::pair<std::string, void*>> choices;
        if (kind == WidgetKind::ShaderPointer)
            for (auto& entry : engine->graphics.shaderCache)
                choices.emplace_back(entry.second->GetFilePath(), entry.second);
        else if (kind == WidgetKind::FontPointer)
            for (auto& entry : engine->graphics.fontCache)
                choices.emplace_back(entry.second->GetFilePath(), entry.second);
        else
            for (auto& entry : engine->audio.clips) choices.emplace_back(entry.first, entry.second);
        std::string current = "None";
        for (auto& choice : choices)
            if (choice.second == pointer) current = choice.first;
        if (ImGui::BeginCombo("##pick", current.c_str())) {
            for (auto& choice : choices) {
                if (ImGui::Selectable(choice.first.c_str(), choice.second == pointer)) {
                    pointer = choice.second;
                    updateOwner();
                }
            }
            ImGui::EndCombo();
        }
        break;
    }
    default:
        break;
    }
}

// ----------------------------------------------------------------------------- Project

void Editor::Project()
{
    if (!ImGui::Begin("Project", &ui->showProject)) {
        ImGui::End();
        return;
    }
    // Refresh rescans the Assets folder from disk; otherwise the panel shows the tree as last
    // scanned.
    if (ImGui::SmallButton("Refresh")) RefreshProjectTree();
    std::function<void(const EditorInternal::AssetNode&)> show = [&](const EditorInternal::AssetNode& node) {
        for (const auto& child : node.children) {
            if (child.folder) {
                // The folder's path is its tree id, so two folders with the same name in different
                // places keep their own open state.
                if (ImGui::TreeNode(child.path.c_str(), "%s", child.name.c_str())) {
                    show(child);
                    ImGui::TreePop();
                }
                continue;
            }
            ImGui::Selectable(child.name.c_str());
            const std::string path = child.path;
            // A double-click on a level file loads it through LoadPickedLevel, deferred. That call
            // also checks the path stays inside Assets.
            if (HasExtension(path, {"lumora"}) && ImGui::IsItemHovered() &&
                ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                Later([this, path]() { LoadPickedLevel(path); });
            if (HasExtension(path, {"png", "jpg", "jpeg"})) {
                if (ImGui::IsItemClicked()) {
                    ui->spritePath = path;
                    ui->showSprite = true;
                    // A spriteRows of 0 tells the Sprite Editor to read the image's current cut on
                    // its next frame.
                    ui->spriteRows = 0; // read the description when the editor opens
                }
                if (ImGui::IsItemHovered()) {
                    // Hovering an image loads it through the graphics engine to show a 96-pixel
                    // preview tooltip.
                    Sprite* sprite = SystemEngine::system->graphics.LoadSprite(path);
                    if (sprite && sprite->GetTextureID() != 0) {
                        ImGui::BeginTooltip();
                        ImGui::Image(Texture(sprite->GetTextureID()), ImVec2(96.0f, 96.0f));
                        ImGui::EndTooltip();
                    }
                }
            }
        }
    };
    if (ImGui::TreeNodeEx("Assets", ImGuiTreeNodeFlags_DefaultOpen)) {
        show(ui->assets);
        ImGui::TreePop();
    }
    ImGui::End();
}

// ----------------------------------------------------------------------------- Console, Profiler, History

void Editor::Console()
{
    if (!ImGui::Begin("Console", &ui->showConsole)) {
        ImGui::End();
        return;
    }
    // The log keeps a bounded tail; records are numbered from the library's start, and
    // the copy shown holds the kept records from `recordsShownFrom` on.
    const std::size_t count = Debug::GetRecordCount();
    // Clear only moves the start of the copy to the current count. The log keeps its records, and
    // only newer ones are shown.
    if (ImGui::SmallButton("Clear")) ui->recordsShownFrom = count;
    // The copy is refreshed only when the log grew or Clear moved the start, not every frame.
    if (count != ui->recordsCopied || ui->recordsShownFrom != ui->recordsCopiedFrom) {
        ui->records = Debug::GetRecordsSince(ui->recordsShownFrom);
        ui->recordsCopied = count;
        ui->recordsCopiedFrom = ui->recordsShownFrom;
    }
    ImGui::Separator();
    ImGui::BeginChild("records", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    // The clipper submits only the rows in view, so a long log costs only what is visible.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(ui->records.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const Debug& record = ui->records[static_cast<std::size_t>(i)];
            // Records with a system error are shown in red, with the error after " : ".
            const bool error = !record.GetSystemError().empty();
            if (error) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.45f, 1.0f));
            ImGui::Text("[%s] %s%s%s", record.GetTimestamp().c_str(), record.GetMessage().c_str(), error ? " : " : "",
                        record.GetSystemError().c_str());
            if (error) ImGui::PopStyleColor();
        }
    }
    // New records are followed only while the view is already at the bottom, so scrolling up to
    // read older ones is not pulled back.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::End();
}

void Editor::Profiler()
{
    if (!ImGui::Begin("Profiler", &ui->showProfiler)) {
        ImGui::End();
        return;
    }
    // Logic and physics run inside the game frame; their time is part of "Game".
    ImGui::Text("%-8s %8.3f ms", "Editor", static_cast<double>(ui->editorTime));
    ImGui::Text("%-8s %8.3f ms", "Game", static_cast<double>(ui->gameTime));
    ImGui::Text("%-8s %8.3f ms", "Input", static_cast<double>(ui->inputTime));
    ImGui::Text("%-8s %8s", "Logic", "in Game");
    ImGui::Text("%-8s %8s", "Physic", "in Game");
    ImGui::Text("%-8s %8.3f ms", "Graphic", static_cast<double>(ui->graphicTime));
    ImGui::Text("Draw calls: %d", SystemEngine::system->graphics.GetDrawCallCount());
    ImGui::End();
}

void Editor::History()
{
    if (!ImGui::Begin("History", &ui->showHistory)) {
        ImGui::End();
        return;
    }
    // Undo, Redo and Clear change the live level or the history that the list below reads, so they
    // run deferred.
    if (ImGui::Button("Undo")) Later([this]() { Undo(); });
    ImGui::SameLine();
    if (ImGui::Button("Redo")) Later([this]() { Redo(); });
    ImGui::SameLine();
    if (ImGui::Button("Clear")) Later([this]() { ClearEditorHistory(); });
    ImGui::SameLine();
    // The position shown is one-based: entry 0 of 5 reads "1 / 5", and an empty history reads "0 /
    // 0".
    ImGui::Text("%zu / %zu", history.empty() ? 0 : historyPosition + 1, history.size());
    ImGui::Separator();
    ImGui::BeginChild("entries");
    const auto now = EngineClock::Now();
    for (std::size_t i = 0; i < history.size(); ++i) {
        // The age is in whole seconds, truncated, so an entry 2.9 seconds old shows "2 Sec Ago".
        const long age =
            static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - history[i].time).count());
        const std::string line = history[i].label + "  " + std::to_string(age) + " Sec Ago";
        // Entries are keyed by index, since labels such as "Tickbox Change" repeat.
        ImGui::PushID(static_cast<int>(i));
        // Clicking the current entry does nothing; clicking any other entry restores it, deferred.
        if (ImGui::Selectable(line.c_str(), i == historyPosition) && i != historyPosition)
            Later([this, i]() { RestoreHistory(i); });
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::End();
}

// ----------------------------------------------------------------------------- Setting, physics

void Editor::Setting()
{
    if (!ImGui::Begin("Setting", &ui->showSetting)) {
        ImGui::End();
        return;
    }
    SystemEngine& engine = *SystemEngine::system;
    // Revert starts from the running engine's configuration and reads the configuration file over
    // it. A read error is logged rather than thrown.
    auto revert = [&]() {
        ui->settings = engine.config;
        try {
            Serialisation::ReadDocumentFile(GameConfig::Path, ui->settings);
        } catch (const std::exception& error) {
            Debug::LogError(error.what());
        }
        ui->settingsLoaded = true;
    };
    // Read once. The edited copy then survives closing and reopening the panel until Revert is
    // pressed.
    if (!ui->settingsLoaded) revert();
    GameConfig& settings = ui->settings;
    ImGui::InputText("Game Name", &settings.Title);
    float resolution[2] = {settings.Resolution.x, settings.Resolution.y};
    // The two floats are written back only when InputFloat2 reports a change.
    if (ImGui::InputFloat2("Resolution", resolution, "%.0f"))
        settings.Resolution = Vector2(resolution[0], resolution[1]);
    ImGui::Checkbox("Run In Full Screen?", &settings.RunInFullScreen);
    ImGui::InputText("Default Level", &settings.DefaultLevel);
    ImGui::InputText("Game Icon", &settings.GameIcon);
    if (ImGui::Button("Revert")) revert();
    ImGui::SameLine();
    if (ImGui::Button("Save")) {
        // The file is written before the engine takes the values.
        Serialisation::WriteDocumentFile(GameConfig::Path, settings);
        // The running engine takes the new values; its runtime fields stay.
        const Vector2 client = engine.config.ClientSize;
        // ClientSize and Restarted belong to the running engine, not the file, so they are kept
        // across the assignment.
        const bool restarted = engine.config.Restarted;
        engine.config = settings;
        engine.config.ClientSize = client;
        engine.config.Restarted = restarted;
        Debug::Log("Game configuration saved");
    }
    ImGui::End();
}

void Editor::PhysicEditor()
{
    if (!ImGui::Begin("Physic Layers", &ui->showPhysic)) {
        ImGui::End();
        return;
    }
    PhysicEngine& physics = SystemEngine::system->physics;
    const unsigned count = physics.layerCount;
    // A layer with no name, or an empty one, is shown as "Layer N".
    auto layerName = [&](unsigned layer) {
        auto found = physics.layerNames.find(layer);
        return found != physics.layerNames.end() && !found->second.empty() ? found->second
                                                                           : "Layer " + std::to_string(layer);
    };
    for (unsigned layer = 0; layer < count; ++layer) {
        // operator[] creates an empty name for a layer that has none yet, so the field always has
        // a string to edit.
        std::string& name = physics.layerNames[layer];
        ImGui::PushID(static_cast<int>(layer));
        ImGui::SetNextItemWidth(200.0f);
        ImGui::InputText(("Layer " + std::to_string(layer)).c_str(), &name);
        ImGui::PopID();
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Collision matrix");
    for (unsigned a = 0; a < count; ++a) {
        ImGui::Text("%-12s", layerName(a).c_str());
        // Only the upper triangle is drawn (b from a on), so each pair of layers, the diagonal
        // included, has one checkbox.
        for (unsigned b = a; b < count; ++b) {
            ImGui::SameLine();
            bool collide = physics.LayersCollide(a, b);
            // The id a * 64 + b is distinct for each pair while the layer count stays at 64 or
            // below; a = 1, b = 2 gives 66.
            ImGui::PushID(static_cast<int>(a * 64 + b));
            if (ImGui::Checkbox("##c", &collide)) physics.SetLayersCollide(a, b, collide);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s / %s", layerName(a).c_str(), layerName(b).c_str());
            ImGui::PopID();
        }
    }
    if (ImGui::Button("Save")) {
        // The configuration written is built from the physics engine's current state.
        EngineConfig config(physics);
        Serialisation::WriteDocumentFile(EngineConfig::Path, config);
        Debug::Log("Engine configuration saved");
    }
    ImGui::End();
}

// ----------------------------------------------------------------------------- animation and sprite editors

void Editor::AnimationEditor()
{
    if (!ImGui::Begin("Animation Editor", &ui->showAnimation)) {
        ImGui::End();
        return;
    }
    SpriteRenderer* owner = ui->animationOwner;
    // An owner that is no longer tracked or has no game object is forgotten, so the panel never
    // touches a freed renderer.
    if (!owner || !IsTracked(owner) || !owner->GetGameObject()) {
        ui->animationOwner = nullptr;
        ImGui::TextDisabled("Open a sprite renderer's animation from the inspector.");
        ImGui::End();
        return;
    }
    Animation& animation = owner->animation;
    ImGui::Text("%s: %u x %u frames", owner->GetGameObject()->GetName().c_str(), animation.columns, animation.rows);
    if (ImGui::Checkbox("Play On Awake", &animation.playOnAwake)) SaveEditorState("Tickbox Change");
    if (ImGui::BeginTable("states", 6, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("Start");
        ImGui::TableSetupColumn("End");
        ImGui::TableSetupColumn("Loop");
        ImGui::TableSetupColumn("Sec/Frame");
        ImGui::TableSetupColumn("");
        ImGui::TableHeadersRow();
        // The state to remove is only noted inside the loop and removed after the table ends, so
        // the states vector is not changed while it is walked.
        std::string removed;
        for (std::size_t i = 0; i < animation.states.size(); ++i) {
            AnimationState& state = animation.states[i];
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(state.name.c_str());
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-1.0f);
            // A change to the start or end index calls the owner's EditorUpdate before the history
            // entry is made.
            if (EditorInternal::UnsignedField("##start", state.startIndex)) {
                static_cast<Component*>(owner)->EditorUpdate();
                SaveEditorState("UnsignedInt Value Change");
            }
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-1.0f);
            if (EditorInternal::UnsignedField("##end", state.endIndex)) {
                static_cast<Component*>(owner)->EditorUpdate();
                SaveEditorState("UnsignedInt Value Change");
            }
            ImGui::TableNextColumn();
            if (ImGui::Checkbox("##loop", &state.isLoop)) SaveEditorState("Tickbox Change");
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-1.0f);
            if (EditorInternal::FloatField("##speed", state.secondsPerFrame)) SaveEditorState("Float Value Change");
            ImGui::TableNextColumn();
            if (ImGui::SmallButton("Remove")) removed = state.name;
            ImGui::PopID();
        }
        ImGui::EndTable();
        if (!removed.empty()) {
            animation.RemoveAnimationState(removed);
            static_cast<Component*>(owner)->EditorUpdate();
            SaveEditorState("Remove Animation State");
        }
    }
    ImGui::SetNextItemWidth(200.0f);
    ImGui::InputText("##newstate", ui->newStateName, sizeof ui->newStateName);
    ImGui::SameLine();
    // An empty name is refused before AddAnimationState is called. An exception from that call is
    // logged and the typed name is kept in the field.
    if (ImGui::Button("Add State") && ui->newStateName[0] != '\0') {
        try {
            animation.AddAnimationState(ui->newStateName, 0, 0);
            static_cast<Component*>(owner)->EditorUpdate();
            SaveEditorState("Add Animation State");
            ui->newStateName[0] = '\0';
        } catch (const std::exception& error) {
            Debug::LogError(error.what());
        }
    }
    ImGui::End();
}

void Editor::SpriteEditor()
{
    if (!ImGui::Begin("Sprite Editor", &ui->showSprite)) {
        ImGui::End();
        return;
    }
    if (ui->spritePath.empty()) {
        ImGui::TextDisabled("Click an image in the Project panel.");
        ImGui::End();
        return;
    }
    SystemEngine& engine = *SystemEngine::system;
    Sprite* sprite = engine.graphics.LoadSprite(ui->spritePath);
    // A spriteRows of 0 means the panel was just opened from the Project panel, so the fields are
    // filled once from the loaded sprite.
    if (ui->spriteRows == 0 && sprite) {
        ui->spriteRows = static_cast<int>(sprite->GetRows());
        ui->spriteColumns = static_cast<int>(sprite->GetColumns());
        ui->spritePixelPerUnit = sprite->GetPixelPerUnit();
    }
    ImGui::TextUnformatted(ui->spritePath.c_str());
    ImGui::InputInt("Row", &ui->spriteRows);
    ImGui::InputInt("Column", &ui->spriteColumns);
    ImGui::InputInt("Pixel Per Unit", &ui->spritePixelPerUnit);
    // Clamped after input, so rows, columns and pixels per unit are never below 1. This also keeps
    // the grid's divisions below from dividing by zero.
    ui->spriteRows = std::max(1, ui->spriteRows);
    ui->spriteColumns = std::max(1, ui->spriteColumns);
    ui->spritePixelPerUnit = std::max(1, ui->spritePixelPerUnit);
    if (ImGui::Button("Save")) {
        // The cut lives in the image's description document; it is used when the image
        // is next loaded.
        const std::string document = "<Serialiser type=\"Sprite\">\n<Row type=\"unsigned int\">" +
                                     std::to_string(ui->spriteRows) + "</Row>\n<Column type=\"unsigned int\">" +
                                     std::to_string(ui->spriteColumns) + "</Column>\n<PixelPerUnit type=\"int\">" +
                                     std::to_string(ui->spritePixelPerUnit) + "</PixelPerUnit>\n</Serialiser>";
        // The description is written beside the image with ".data" appended: "Assets/hero.png"
        // gets "Assets/hero.png.data".
        Serialisation::WriteDocumentText(ui->spritePath + ".data", document);
        Debug::Log(("Sprite description saved: " + ui->spritePath + ".data").c_str());
    }
    if (sprite && sprite->GetTextureID() != 0) {
        const ImVec2 room = ImGui::GetContentRegionAvail();
        // The preview is a square sized to the smaller free side, at least 32 pixels, so a
        // non-square image is drawn stretched.
        const float side = std::max(32.0f, std::min(room.x, room.y));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Image(Texture(sprite->GetTextureID()), ImVec2(side, side));
        ImDrawList* draw = ImGui::GetWindowDrawList();
        for (int c = 1; c < ui->spriteColumns; ++c) {
            const float x = at.x + side * static_cast<float>(c) / static_cast<float>(ui->spriteColumns);
            draw->AddLine(ImVec2(x, at.y), ImVec2(x, at.y + side), IM_COL32(255, 0, 0, 200));
        }
        for (int r = 1; r < ui->spriteRows; ++r) {
            const float y = at.y + side * static_cast<float>(r) / static_cast<float>(ui->spriteRows);
            draw->AddLine(ImVec2(at.x, y), ImVec2(at.x + side, y), IM_COL32(255, 0, 0, 200));
        }
    }
    ImGui::End();
}

// ----------------------------------------------------------------------------- Loader

void Editor::Loader()
{
    // The panel hides itself once the queue is empty.
    if (ui->pendingAssets.empty()) {
        ui->showLoader = false;
        return;
    }
    if (!ImGui::Begin("Loader", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    // With 10 files queued and 3 left, the panel shows "7 / 10" and a bar at 0.7.
    const std::size_t done = ui->loaderTotal - ui->pendingAssets.size();
    ImGui::Text("Loading assets: %zu / %zu", done, ui->loaderTotal);
    ImGui::TextUnformatted(ui->loaderCurrent.c_str());
    ImGui::ProgressBar(ui->loaderTotal ? static_cast<float>(done) / static_cast<float>(ui->loaderTotal) : 1.0f);
    // Skip empties the queue, deferred; files not loaded yet stay unloaded.
    if (ImGui::Button("Skip")) Later([this]() { UnloadAssets(); });
    ImGui::SameLine();
    ImGui::TextUnformatted("WARNING: Skip will not load any new assets!");
    ImGui::End();
}

// ----------------------------------------------------------------------------- pop-ups

void Editor::Popups()
{
    // The confirmation question.
    if (ui->confirmation.open && !ui->confirmation.shown) {
        // The question's pop-up is opened once; the shown flag records that it has been.
        ImGui::OpenPopup("Confirmation");
        ui->confirmation.shown = true;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal("Confirmation", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // A question answered elsewhere, such as through AnswerConfirmation from the script,
        // clears `open`, and the modal closes here.
        if (!ui->confirmation.open) {
            ImGui::CloseCurrentPopup();
        } else {
            ImGui::TextUnformatted(ui->confirmation.text.c_str());
            if (ImGui::Button("Yes", ImVec2(80.0f, 0.0f))) {
                ImGui::CloseCurrentPopup();
                // The answer runs deferred, after the modal has closed.
                Later([this]() { AnswerConfirmation(true); });
            }
            ImGui::SameLine();
            if (ImGui::Button("No", ImVec2(80.0f, 0.0f))) {
                ImGui::CloseCurrentPopup();
                Later([this]() { AnswerConfirmation(false); });
            }
        }
        ImGui::EndPopup();
    }

    // The file picker.
    EditorInternal::FilePicker& picker = ui->picker;
    // The pop-up's caption is the dialog's title; its id stays the same.
    const char* pickerId = "###LevelFile";
    if (picker.open && !picker.shown) {
        ImGui::OpenPopup(pickerId);
        picker.shown = true;
    }
    // "###" makes Dear ImGui take the id from what follows it. The caption can then change between
    // titles while the pop-up keeps one id; an empty title shows "Level File".
    const std::string caption = (picker.title.empty() ? std::string("Level File") : picker.title) + pickerId;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(460.0f, 340.0f), ImGuiCond_Appearing);
    if (ImGui::BeginPopupModal(caption.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        // A picker reset elsewhere closes the pop-up. EndPopup is still called before returning,
        // as every successful BeginPopupModal needs.
        if (!picker.open) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
            return;
        }
        ImGui::Text("Folder: %s", picker.folder.c_str());
        // Folders and level files of the current folder; never above Assets.
        ImGui::BeginChild("files", ImVec2(0.0f, -2.0f * ImGui::GetFrameHeightWithSpacing()), true);
        // The folder is read from disk on every frame the picker is open. A folder that cannot be
        // listed shows empty.
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (const auto& entry : fs::directory_iterator(Host::PathFromUtf8(picker.folder), error))
            entries.push_back(entry);
        std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
            const bool folderA = a.is_directory(), folderB = b.is_directory();
            if (folderA != folderB) return folderA;
            return a.path().filename() < b.path().filename();
        });
        // "[..]" goes to the parent folder. It is not offered at Assets itself, so the picker
        // never climbs above it.
        if (picker.folder != AssetsFolder && ImGui::Selectable("[..]")) {
            picker.folder = Host::Utf8FromPath(Host::PathFromUtf8(picker.folder).parent_path(), true);
        }
        std::string accepted;
        for (const auto& entry : entries) {
            const std::string name = Host::Utf8FromPath(entry.path().filename());
            if (entry.is_directory(error)) {
                if (ImGui::Selectable(("[" + name + "]").c_str())) {
                    std::string inside;
                    // A folder that is entered is resolved first. One that leads outside Assets,
                    // through a link for example, leaves the current folder unchanged.
                    if (ResolveAssetPath(picker.folder + "/" + name, inside)) picker.folder = inside;
                }
            } else if (HasExtension(name, {"lumora"})) {
                // A single click fills in the name; a double click also accepts it.
                if (ImGui::Selectable(name.c_str(), name == picker.name, ImGuiSelectableFlags_AllowDoubleClick)) {
                    std::snprintf(picker.name, sizeof picker.name, "%s", name.c_str());
                    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) accepted = picker.name;
                }
            }
        }
        ImGui::EndChild();
        ImGui::SetNextItemWidth(-170.0f);
        // Enter in the name field, the Load/Save button or a double-click accepts the name. An
        // empty name is never accepted.
        if (ImGui::InputText("##name", picker.name, sizeof picker.name, ImGuiInputTextFlags_EnterReturnsTrue))
            accepted = picker.name;
        ImGui::SameLine();
        if (ImGui::Button(picker.saving ? "Save" : "Load", ImVec2(80.0f, 0.0f))) accepted = picker.name;
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(80.0f, 0.0f))) {
            // Cancel resets the picker, dropping its accept callback without calling it.
            picker = EditorInternal::FilePicker();
            ImGui::CloseCurrentPopup();
        } else if (!accepted.empty()) {
            // The typed name is taken relative to the folder shown; where it leads is
            // checked by the level commands.
            const std::string path =
                Host::Utf8FromPath(Host::PathFromUtf8(picker.folder) / Host::PathFromUtf8(accepted), true);
            // The callback is copied out before the picker is reset, because the reset destroys
            // the stored one. It then runs deferred with the joined path: folder "Assets/Levels"
            // and name "one.lumora" give "Assets/Levels/one.lumora".
            auto accept = picker.accept;
            picker = EditorInternal::FilePicker();
            ImGui::CloseCurrentPopup();
            if (accept) Later([accept, path]() { accept(path); });
        }
        ImGui::EndPopup();
    }
}
