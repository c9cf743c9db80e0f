#include "core/SystemEngine.h"
#include "core/TaskThreadsInternal.h"

#include "reflection/Document.h"
#include "scene/GameObject.h"
#include "scene/Level.h"

#include <cstdio>

SystemEngine* SystemEngine::system = nullptr;
std::atomic<GameState> SystemEngine::gameState{Stopped};
std::mutex SystemEngine::mutex;

namespace {
// What the sweep logs for a task that ended by something other than a std::exception.
const char* const UnhandledTaskException = "Unhandled Thread Exception";

void LogPhaseTime(const char* phase)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s%f Sec", phase, static_cast<double>(Debug::EndTimer()));
    Debug::Log(line);
}

// Tasks of a deterministic run move in step with the frames while a level is loading
// or running; in any other state they are left to end.
bool TasksInStep()
{
    GameState state = SystemEngine::gameState;
    return state == Running || state == Loading;
}
} // namespace

std::uint32_t SystemEngine::Hash(const std::string& text)
{
    std::uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

SystemEngine::SystemEngine() : graphics(assets), audio(assets) { ReadEngineConfig(); }

SystemEngine::~SystemEngine()
{
    if (currentLevel) {
        Reflection::Type::DeleteType(currentLevel, "Level");
        currentLevel = nullptr;
    }
    UnloadAll();
    // The loader's workers stop before the caches they decode for go.
    assets.Stop();
    tasks.clear();
    TaskThreads::Shutdown();
    destroyQueue.clear();
    objectsByName.clear();
}

void SystemEngine::ReadEngineConfig()
{
    EngineConfig engineConfig;
    try {
        Serialisation::ReadDocumentFile(EngineConfig::Path, engineConfig);
        physics.collisionMatrix = engineConfig.Physic.collisionMatrix;
    } catch (const std::exception&) {
        EngineConfig defaults(physics);
        Serialisation::WriteDocumentFile(EngineConfig::Path, defaults);
    }
}

// ----------------------------------------------------------------------------- frame

void SystemEngine::Update()
{
    std::uint32_t frame = frameCount.load() + 1;
    if (frame == 0xFFFFFFFFu) frame = 0;
    frameCount = frame;
    if (EngineClock::IsDeterministic()) TaskScheduler::SettleTasks(TasksInStep);

    GameState state = gameState;
    if (state == Stopped || time.paused) return;
    RunMainThreadCalls();
    switch (state) {
    case Running:
        RunGameFrame();
        return;
    case Unloading:
        // The incoming level's assets are kept (or start loading) while the old
        // levels go; everything else is freed once they are gone.
        assets.BeginLevelChange(currentLevel ? currentLevel->GetPath() : std::string());
        UnloadAll();
        assets.ReleaseUnheld();
        gameState = Loading;
        LogPhaseTime("Level Unload Time: ");
        [[fallthrough]];
    case Loading: {
        const std::string loading = currentLevel ? currentLevel->GetPath() : std::string();
        LoadPendingLevel();
        assets.EndLevelChange(loading);
        return;
    }
    default:
        return;
    }
}

void SystemEngine::RunGameFrame()
{
    assets.Pump(AssetUploadBudget);
    graphics.UpdateButtons(input);
    UpdateLogic();
    audio.UpdateLibrary();
    audio.RefreshChannels();
    physics.Update();
    graphics.Update();
    DestroyQueuedObjects();
    SweepTasks(false);
}

void SystemEngine::UnloadAll()
{
    gameState = Unloading;

    input.buttons.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(audio.tablesMutex);
        audio.listener = nullptr;
    }
    audio.StopAllChannels();
    audio.RefreshChannels();
    graphics.cameras.clear();
    physics.ClearRegistries();
    {
        std::lock_guard<std::recursive_mutex> lock(objectsMutex);
        objectsByName.clear();
    }
    // Every destruction hook runs before the tasks are joined: a task that waits for
    // its object's OnDestroy (a flag it sets) ends instead of holding the level change
    // for ever. Meanwhile the tasks stand still in their engine waits (a task that
    // reaches none within the limit is not waited for), and the memory of the
    // destroyed objects is kept until the tasks have been joined, so no task reads
    // freed memory. The join releases the tasks: their waits return at once.
    // A destruction hook that throws does not stop the level change half way (tasks
    // held for ever, memory kept): the change is completed, then the failure goes on
    // to the caller.
    TaskScheduler::HoldTasks(std::chrono::milliseconds(250));
    GameObject::HoldReleases();
    std::vector<Level*> levels;
    std::exception_ptr failure;
    DestroyLevels(levels, failure);
    SweepTasks(true);
    // Levels a task added while the others were destroyed.
    DestroyLevels(levels, failure);
    GameObject::ReleaseHeld();
    for (Level* level : levels) delete level;
    {
        std::lock_guard<std::recursive_mutex> lock(objectsMutex);
        destroyQueue.clear();
    }
    // Tasks started by destructors.
    SweepTasks(true);
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex);
        mainThreadCalls.clear();
    }
    if (failure) std::rethrow_exception(failure);
}

// ----------------------------------------------------------------------------- tasks

void SystemEngine::RegisterTask(const std::string& name, std::function<void()> body)
{
    if (gameState != Stopped) {
        TaskScheduler::TaskLaunching();
        std::future<void> future;
        auto failure = std::make_shared<TaskFailure>();
        try {
            future = TaskThreads::Launch([body = std::move(body), failure]() {
                TaskScheduler::MarkTaskThread();
                struct Finished {
                    ~Finished() { TaskScheduler::TaskFinished(); }
                } finished;
                try {
                    body();
                } catch (const std::exception& error) {
                    Debug::DescribeException(error, failure->message, failure->errorNumber);
                } catch (...) {
                    failure->message = UnhandledTaskException;
                }
            });
        } catch (...) {
            TaskScheduler::TaskFinished();
            throw;
        }
        std::lock_guard<std::mutex> lock(tasksMutex);
        tasks.push_back(Task{name, std::move(future), std::move(failure)});
    }
    std::size_t count = TaskCount();
    if (count >= 5) {
        std::string line = "WARNING " + std::to_string(count) + " Threads are running";
        Debug::Log(line.c_str());
    }
    // In a deterministic run the new task runs until its first wait before the frame
    // goes on, so its progress does not depend on scheduling.
    if (gameState != Stopped && EngineClock::IsDeterministic() && !TaskScheduler::InTask())
        TaskScheduler::SettleTasks(TasksInStep);
}

std::size_t SystemEngine::TaskCount()
{
    std::lock_guard<std::mutex> lock(tasksMutex);
    return tasks.size();
}

void SystemEngine::SweepTasks(bool forced)
{
    if (forced) TaskScheduler::SetDraining(true);
    for (;;) {
        std::list<Task> done;
        {
            std::lock_guard<std::mutex> lock(tasksMutex);
            for (auto it = tasks.begin(); it != tasks.end();) {
                bool take = forced || (it->future.valid() &&
                                       it->future.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
                auto next = std::next(it);
                if (take) done.splice(done.end(), tasks, it);
                it = next;
            }
        }
        if (done.empty()) break;
        // Joined outside the lock: a finishing task may still start another.
        for (Task& task : done) {
            try {
                if (!task.future.valid()) throw std::future_error(std::future_errc::no_state);
                task.future.get();
                if (task.failure && !task.failure->message.empty())
                    Debug::LogError(task.failure->message, task.failure->errorNumber);
            } catch (const std::exception& error) {
                Debug::LogException(error);
            } catch (...) {
                Debug::LogError(UnhandledTaskException, 0);
            }
        }
        if (!forced) break;
    }
    if (forced) TaskScheduler::SetDraining(false);
}

// ----------------------------------------------------------------------------- main-thread calls

void SystemEngine::RunOnMainThread(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(mainThreadMutex);
    mainThreadCalls.push_back(std::move(function));
}

void SystemEngine::RunMainThreadCalls()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex);
        calls.swap(mainThreadCalls);
    }
    for (auto& call : calls)
        if (call) call();
}
