#include "core/LumoraEngine.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/FrameLoopInternal.h"
#include "core/GameConfig.h"
#include "core/StartOptions.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "reflection/Document.h"
#include "scene/LevelManager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

void* LumoraEngine::hwnd = nullptr;
Editor* LumoraEngine::editor = nullptr;
void (*LumoraEngine::startUpHook)() = nullptr;

namespace {

// The options of the current run (set by Start).
StartOptions options;
// Set when the game's frame loop starts: failures before it are start-up failures.
bool framesStarted = false;

// The configuration that sizes the window: the SystemEngine's copy once it exists,
// the one loaded at start-up before that.
GameConfig* startupConfig = nullptr;

const GameConfig& ActiveConfig()
{
    if (SystemEngine::system) return SystemEngine::system->config;
    return *startupConfig;
}

// Rejects a configuration the window cannot be made from.
void ValidateGameConfig(const GameConfig& config)
{
    std::string problem;
    if (!config.HasUsableWindowSize()) problem = "WindowSize must be between 1 and 16384 pixels";
    else if (!std::isfinite(config.FPS) || config.FPS < 0.0f) problem = "FPS must be a frame time of 0 seconds or more";
    if (!problem.empty())
        throw std::runtime_error(std::string("Malformed game configuration ") + GameConfig::Path + ": " + problem);
}

void LoadFirstLevel(const std::string& path) { LevelManager::LoadLevel(path); }

// The name in messages to the player ("Talvenne", not "Talvenne.exe").
std::string playerName;

// Logs a failure that ends the run and tells the player (before the first frame of
// the game, in a message box as well); returns the program's exit status.
int ReportFailure(std::exception_ptr failure, bool editor)
{
    std::string message = "Unhandled Lumora Exception";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        const char* text = exception.what();
        message = text && *text ? text : "Unknown exception";
        Debug::LogException(exception);
    } catch (...) {
        Debug::LogError("Unhandled Lumora Exception", 0);
    }
    if (!editor && !framesStarted) Host::ShowStartupFailure(playerName + " cannot start\n" + message, options.frames > 0);
    else std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

void HandleWindowEvent(const Host::Event& event, bool& quit)
{
    SystemEngine* system = SystemEngine::system;
    switch (event.kind) {
    case Host::Event::Quit:
        quit = true;
        break;
    case Host::Event::FocusLost:
    case Host::Event::FocusGained:
        if (system && !system->config.RunInBackground) {
            if (event.kind == Host::Event::FocusLost) system->audio.OnApplicationDeactivated();
            else system->audio.OnApplicationActivated();
        }
        break;
    default:
        if (system) system->input.HandleEvent(event);
        break;
    }
}

int RunGame()
{
    // Start-up: configuration, window and context, systems, first level.
    GameConfig config;
    Serialisation::ReadDocumentFile(GameConfig::Path, config);
    ValidateGameConfig(config);
    config.FPS = FrameLoop::FrameTime(options, config.FPS);
    startupConfig = &config;

    std::string error;
    if (!Host::Initialise(options.frames > 0, error)) {
        ReportStartupFailure("Register Class Fail!", error, options.frames > 0);
        return 1;
    }
    Host::WindowConfig window{config.Title, config.GameIcon, static_cast<int>(config.WindowSize.x),
                              static_cast<int>(config.WindowSize.y)};
    if (!Host::CreateGameWindow(window, error)) {
        ReportStartupFailure("Create Window Fail", error, options.frames > 0);
        Host::Shutdown();
        return 1;
    }
    LumoraEngine::hwnd = Host::GetNativeWindow();
    Host::ShowWindow();
    LumoraEngine::ToggleFullScreen(config.RunInFullScreen);

    // The engine and the window are taken down on every way out, a failure included
    // (a missing or damaged first level ends the program without leaving objects).
    auto shutDown = [] {
        if (SystemEngine::system) {
            delete SystemEngine::system;
            SystemEngine::system = nullptr;
        }
        LumoraEngine::hwnd = nullptr;
        Host::DestroyGameWindow();
        Host::Shutdown();
    };
    try {
        EngineClock::SetDeterministic(options.deterministic);
        SystemEngine::system = new SystemEngine();
        SystemEngine::system->input.RegisterDevices();
        SystemEngine::system->config = config;
        startupConfig = nullptr;
        if (LumoraEngine::startUpHook) LumoraEngine::startUpHook();
        LoadFirstLevel(options.level.empty() ? std::string("LumoraLib/Splash.lumora") : options.level);
    } catch (...) {
        startupConfig = nullptr;
        shutDown();
        throw;
    }

    // The frame loop, then the shutdown (also after a frame that failed).
    framesStarted = true;
    const float frameTime = config.FPS;
    auto frame = [frameTime, number = 0u]() mutable {
        ++number;
        const auto frameStart = std::chrono::steady_clock::now();
        SystemEngine* system = SystemEngine::system;

        bool quit = false;
        Host::SetCurrentFrame(number);
        Host::PumpEvents([&quit](const Host::Event& event) { HandleWindowEvent(event, quit); });

        FrameLoop::ReadFrameInput(*system);

        system->Update();
        if (quit) return false;

        FrameLoop::TakeScreenshots(options, number);
        system->input.EndFrame();
        Host::SwapBuffers();

        FrameLoop::PaceFrame(*system, frameStart, frameTime);
        return !(options.frames > 0 && number >= static_cast<unsigned>(options.frames));
    };
    auto finish = [shutDown](std::exception_ptr failure) {
        if (failure) {
            shutDown();
            return ReportFailure(failure, false);
        }
        Debug::Log("Closing Window...");
        shutDown();
        return 0;
    };
    return Host::RunFrames(frame, finish, options.deterministic);
}

} // namespace

int LumoraEngine::Start(int argc, char** systemArgv)
{
    Host::UseParentConsole();
    // The arguments as UTF-8, whatever the system's code page.
    std::vector<std::string> arguments = Host::Utf8Arguments(argc, systemArgv);
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    char** argv = argumentPointers.data();
    const std::string program = ProgramNameFromArguments(argc, argv);
    // The name in messages to the player ("Talvenne", not "Talvenne.exe").
    std::string name = program;
    if (name.size() > 4 && (name.ends_with(".exe") || name.ends_with(".EXE"))) name.resize(name.size() - 4);
    playerName = name;
    std::string error;
    if (!ParseStartOptions(argc, argv, options, error)) {
        // A run that never started leaves nothing in the log.
        Debug::SetLogFile(std::string());
        std::fprintf(stderr, "%s\n\n%s", error.c_str(), StartOptionsUsage(program).c_str());
        return 2;
    }
    if (options.help) {
        Debug::SetLogFile(std::string());
        std::printf("%s", StartOptionsUsage(program).c_str());
        return 0;
    }
    if (!options.inputScript.empty()) {
        Host::InputScript script;
        if (!Host::ParseInputScript(options.inputScript, script, error)) {
            Debug::SetLogFile(std::string());
            std::fprintf(stderr, "%s: %s\n", options.inputScript.c_str(), error.c_str());
            return 2;
        }
        options.recordedFrameTime = script.frameTime;
        Host::SetInputScript(std::move(script.events));
    }
    // The data folder: without one (nothing at the places searched, or a --data folder
    // that cannot be entered) the player is told where the game looked. The log goes
    // where it always does, or to the player's own data folder when that is not there.
    const bool entered = PrepareStartOptions(options, error);
    const bool hasData = entered && HasGameData();
    ChooseLogFile(options.installedData || !entered);
    if (!hasData) {
        const std::string reason = entered ? std::string("Serialisation File Not Found: ") + GameConfig::Path : error;
        ReportStartupFailure(name + " cannot start", MissingDataText(name, options, reason), options.frames > 0);
        return 1;
    }

    try {
        return options.editor ? CreateEditorWindow(options) : RunGame();
    } catch (...) {
        ReportFailure(std::current_exception(), options.editor);
        throw;
    }
}

int LumoraEngine::ReportRunFailure(std::exception_ptr failure) { return ReportFailure(failure, options.editor); }

void LumoraEngine::ToggleFullScreen(bool fullScreen)
{
    const GameConfig& config = ActiveConfig();
    Host::SetFullScreen(fullScreen, static_cast<int>(config.WindowSize.x), static_cast<int>(config.WindowSize.y));
}
