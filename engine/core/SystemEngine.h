#pragma once

#include "audio/AudioEngine.h"
#include "core/AssetLoader.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/GameConfig.h"
#include "core/Input.h"
#include "core/Time.h"
#include "graphics/GraphicEngine.h"
#include "physics/PhysicEngine.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class GameObject;
class Level;

enum GameState : std::int32_t {
    Stopped = 0,
    Running = 1,
    Unloading = 2,
    Loading = 3,
};

// How a task ended by an exception, described on the task's own thread: the exception
// itself stays there (handing exception objects from thread to thread is not safe on
// every system the engine runs on), the sweep logs the description.
struct TaskFailure {
    std::string message; // empty while the task has not failed
    int errorNumber = 0;
};

// One entry of the task registry.
struct LUMORA_API Task {
    std::string name;
    std::future<void> future;
    std::shared_ptr<TaskFailure> failure;
};

// The engine's core: owns the systems, the loaded levels, the game configuration, the
// frame clock, the name index of game objects, the destroy queue and the asynchronous
// tasks, and runs one frame of the game-state machine per loop iteration.
class LUMORA_API SystemEngine {
public:
    SystemEngine();
    ~SystemEngine();
    SystemEngine(const SystemEngine&) = delete;
    SystemEngine& operator=(const SystemEngine&) = delete;

    // The frame function: unload/load when a level change is pending, otherwise one
    // game frame (buttons, logic, sound, physics, rendering, destruction, task sweep).
    void Update();
    // Unloads every level and joins every task: the destruction hooks of every object
    // run first, then the tasks are joined, then the objects' memory is freed.
    void UnloadAll();

    // Starts `callable(arguments...)` at once on its own thread and registers it under
    // `name` (refused while Stopped). A member function takes its object first.
    template <class Callable, class... Arguments>
    void StartTask(const std::string& name, Callable&& callable, Arguments&&... arguments);

    // Runs a function on the main thread at the start of the next frame (for tasks
    // that reparent or destroy objects).
    void RunOnMainThread(std::function<void()> function);

    // The live instance, null before start-up and after shutdown.
    static SystemEngine* system;
    static std::atomic<GameState> gameState;
    // Held while game-object child lists are edited.
    static std::mutex mutex;

    Level* currentLevel = nullptr;
    Level* lastLoadedLevel = nullptr;
    std::list<Level*> loadedLevels;
    GameConfig config;
    // Decodes asset files for the graphics and audio caches (constructed before them).
    AssetLoader assets;
    InputEngine input;
    PhysicEngine physics;
    GraphicEngine graphics;
    AudioEngine audio;
    Time time;
    // Name index: FNV-1a hash of the name -> objects in registration order. A hash
    // table: every object of a level is entered while the level is awakened, and its
    // buckets are kept from one level to the next.
    std::unordered_map<std::uint32_t, std::list<GameObject*>> objectsByName;
    std::vector<GameObject*> destroyQueue;
    // Guards objectsByName and destroyQueue, which tasks reach through Find,
    // Instantiate and Destroy.
    std::recursive_mutex objectsMutex;
    std::list<Task> tasks;
    std::atomic<std::uint32_t> frameCount{0};

    // Time a frame may spend moving decoded assets into the caches (seconds).
    static constexpr float AssetUploadBudget = 0.003f;

    // 32-bit FNV-1a hash of a string (cache and name-index key).
    static std::uint32_t Hash(const std::string& text);

    // The sweep of finished tasks; forced, it joins every task.
    void SweepTasks(bool forced);
    std::size_t TaskCount();

private:
    void RunGameFrame();
    void LoadPendingLevel();
    void ReadEngineConfig();
    void RunMainThreadCalls();
    void RegisterTask(const std::string& name, std::function<void()> body);

    // The scene half of the frame.
    void UpdateLogic();
    void StartBehaviours();
    void DestroyQueuedObjects();
    // Runs the destruction of every loaded level's objects and empties loadedLevels;
    // appends the emptied levels to `emptied`, for the caller to delete once the tasks
    // are joined. A destruction hook that throws ends its own object's destruction;
    // the other objects and levels go on, and the first such failure is kept in
    // `failure`.
    void DestroyLevels(std::vector<Level*>& emptied, std::exception_ptr& failure);

    std::mutex tasksMutex;
    std::mutex mainThreadMutex;
    std::vector<std::function<void()>> mainThreadCalls;
};

template <class Callable, class... Arguments>
void SystemEngine::StartTask(const std::string& name, Callable&& callable, Arguments&&... arguments)
{
    auto bound = std::make_shared<std::tuple<std::decay_t<Callable>, std::decay_t<Arguments>...>>(
        std::forward<Callable>(callable), std::forward<Arguments>(arguments)...);
    RegisterTask(name, [bound]() { std::apply([](auto&... parts) { std::invoke(parts...); }, *bound); });
}
