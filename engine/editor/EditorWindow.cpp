// The editor program: its window, start-up, frame loop and shutdown. It mirrors the
// game's (same configuration, systems, automation options and pacing) but runs the
// editor's frame, which runs the game frame itself while playing.

#include "core/LumoraEngine.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/FrameLoopInternal.h"
#include "core/GameConfig.h"
#include "core/StartOptions.h"
#include "core/SystemEngine.h"
#include "editor/Editor.h"
#include "editor/EditorInternal.h"
#include "graphics/Camera.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "platform/ImGuiBackend.h"
#include "platform/Platform.h"
#include "reflection/Document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr const char* EditorTitle = "Lumora Editor";
constexpr const char* EditorIcon = "LumoraLib/Lumora.ico";
// The smallest editor window (also the smallest it can be resized to).
constexpr int MinimumWidth = 800, MinimumHeight = 600;

} // namespace

int LumoraEngine::CreateEditorWindow(const StartOptions& options)
{
    GameConfig config;
    Serialisation::ReadDocumentFile(GameConfig::Path, config);
    config.FPS = FrameLoop::FrameTime(options, config.FPS);

    // The script is read before anything opens, so a bad one costs nothing.
    Editor* editor = new Editor();
    struct EditorOwner {
        Editor*& editor;
        ~EditorOwner()
        {
            if (LumoraEngine::editor == editor) LumoraEngine::editor = nullptr;
            delete editor;
            editor = nullptr;
        }
    } owner{editor};
    std::string error;
    if (!options.editorScript.empty() && !editor->LoadCommandScript(options.editorScript, error)) {
        std::fprintf(stderr, "%s: %s\n", options.editorScript.c_str(), error.c_str());
        return 2;
    }

    if (!Host::Initialise(options.frames > 0, error)) {
        ReportStartupFailure("Register Class Fail!", error, options.frames > 0);
        return 1;
    }
    // The editor's window has the primary screen's size and is maximised (which leaves
    // the desktop's task bars visible), and can then be resized down to 800 x 600.
    // Without a screen to ask, it takes the configured window size (1280 x 720 when
    // that is not usable).
    int left = 0, top = 0, width = 0, height = 0;
    if (!Host::ImGuiBackend::GetScreenArea(left, top, width, height)) {
        left = top = 0;
        width = static_cast<int>(config.WindowSize.x);
        height = static_cast<int>(config.WindowSize.y);
        if (!config.HasUsableWindowSize()) {
            width = 1280;
            height = 720;
        }
    }
    width = std::max(width, MinimumWidth);
    height = std::max(height, MinimumHeight);
    Host::WindowConfig window{EditorTitle, EditorIcon, width, height};
    if (!Host::CreateGameWindow(window, error)) {
        ReportStartupFailure("Create Window Fail", error, options.frames > 0);
        Host::Shutdown();
        return 1;
    }
    LumoraEngine::hwnd = Host::GetNativeWindow();

    EngineClock::SetDeterministic(options.deterministic);
    SystemEngine::system = new SystemEngine();
    SystemEngine::system->input.RegisterDevices();
    SystemEngine::system->config = config;
    LumoraEngine::editor = editor;
    editor->EditorAwake();

    // The configured first level, or a new one when it cannot be read.
    if (config.DefaultLevel.empty() || !editor->LoadLevelNow(config.DefaultLevel, true)) editor->NewLevel();
    // The scene camera starts where the level's first camera looks.
    if (editor->ui->sceneCamera && !SystemEngine::system->graphics.cameras.empty()) {
        Camera* first = SystemEngine::system->graphics.cameras.front();
        GameObject* holder = first ? first->GetGameObject() : nullptr;
        if (holder && holder->transform && editor->ui->sceneHolder->transform) {
            const Vector3 at = holder->transform->GetWorldPosition();
            editor->ui->sceneHolder->transform->SetWorldPosition(at.x, at.y, -10.0f);
        }
    }
    Host::ShowWindow();
    // Not full screen: a bordered window over the screen, maximised (the game's
    // ToggleFullScreen(false) would bring back the configured game window size).
    Host::ImGuiBackend::CoverArea(left, top, width, height);
    editor->EditorStart();

    // The frame loop, then the shutdown (also after a frame that failed).
    const float frameTime = config.FPS;
    auto frame = [&options, editor, frameTime, number = 0u]() mutable {
        ++number;
        const auto frameStart = std::chrono::steady_clock::now();
        SystemEngine* system = SystemEngine::system;

        Host::SetCurrentFrame(number);
        editor->SetFrame(number);
        Host::PumpEvents([&](const Host::Event& event) {
            switch (event.kind) {
            case Host::Event::Quit:
                editor->RequestClose();
                break;
            case Host::Event::FocusLost:
                system->audio.OnApplicationDeactivated();
                break;
            case Host::Event::FocusGained:
                system->audio.OnApplicationActivated();
                break;
            default:
                system->input.HandleEvent(event);
                Host::ImGuiBackend::HandleEvent(event);
                break;
            }
        });
        FrameLoop::ReadFrameInput(*system);
        editor->ui->inputTime =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart).count();

        editor->EditorUpdate();
        if (editor->ShouldQuit()) return false;

        FrameLoop::TakeScreenshots(options, number);
        system->input.EndFrame();
        Host::SwapBuffers();

        FrameLoop::PaceFrame(*system, frameStart, frameTime);
        return !(options.frames > 0 && number >= static_cast<unsigned>(options.frames));
    };
    // The editor is owned here from now on: in the browser this function returns
    // before the frames end.
    Editor* running = editor;
    editor = nullptr;
    auto finish = [running](std::exception_ptr failure) {
        int status = 0;
        if (failure) status = LumoraEngine::ReportRunFailure(failure);
        else Debug::Log("Closing Window...");
        try {
            running->EditorDestroy();
        } catch (...) {
            if (!failure) status = LumoraEngine::ReportRunFailure(std::current_exception());
        }
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        if (LumoraEngine::editor == running) LumoraEngine::editor = nullptr;
        LumoraEngine::hwnd = nullptr;
        Host::DestroyGameWindow();
        Host::Shutdown();
        delete running;
        return status;
    };
    return Host::RunFrames(frame, finish, options.deterministic);
}
