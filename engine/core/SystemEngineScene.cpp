// SystemEngine, second file: the scene half of the frame (logic pass, level load and
// start pass, deferred destruction, level teardown). The rest is in SystemEngine.cpp.

#include "core/SystemEngine.h"

#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Level.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// The scene half of the SystemEngine frame: the logic pass, the level load with its
// start pass, the deferred destruction and the teardown of the loaded levels.
//
// The passes walk a snapshot of each level's tree taken under SystemEngine::mutex (the
// lock of every child-list edit), so behaviours and tasks may reparent, instantiate,
// load levels additively and remove components while a pass runs. A behaviour is
// called only while it is still recorded on its object.

namespace {

void LogPhaseTime(const char* phase)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s%f Sec", phase, static_cast<double>(Debug::EndTimer()));
    Debug::Log(line);
}

// One object of a level in depth-first order; `end` is the index just past its
// subtree.
struct Visit {
    GameObject* object;
    std::size_t end;
};

// Appends the subtree below `parent` (caller holds SystemEngine::mutex).
void Flatten(const GameObject& parent, std::vector<Visit>& order)
{
    for (GameObject* child : parent.GetChildrens()) {
        if (child == &parent) continue;
        const std::size_t at = order.size();
        order.push_back({child, 0});
        Flatten(*child, order);
        order[at].end = order.size();
    }
}

void SnapshotLevel(Level& level, std::vector<Visit>& order)
{
    order.clear();
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    Flatten(*level.GetRoot(), order);
}

bool IsRecorded(const GameObject& object, const Behaviour* behaviour)
{
    return std::find(object.behaviours.begin(), object.behaviours.end(), behaviour) != object.behaviours.end();
}

} // namespace

void SystemEngine::UpdateLogic()
{
    std::vector<Level*> levels;
    {
        std::lock_guard<std::mutex> lock(mutex);
        levels.assign(loadedLevels.begin(), loadedLevels.end());
    }
    // Reused from frame to frame (the frame runs on the main thread only).
    static std::vector<Visit> order;
    static std::vector<Behaviour*> recorded;
    for (Level* level : levels) {
        SnapshotLevel(*level, order);
        for (std::size_t i = 0; i < order.size();) {
            GameObject* object = order[i].object;
            if (!object->GetIsActive()) {
                i = order[i].end;
                continue;
            }
            ++i;
            if (object->behaviours.empty()) continue;
            recorded.assign(object->behaviours.begin(), object->behaviours.end());
            for (Behaviour* behaviour : recorded) {
                if (!IsRecorded(*object, behaviour) || !behaviour->isEnabled) continue;
                if (BehaviourEvents::HasTree(*behaviour)) {
                    BehaviourEvents::TickTree(*behaviour);
                    if (!IsRecorded(*object, behaviour)) continue;
                }
                BehaviourEvents::Update(*behaviour);
            }
        }
    }
}

void SystemEngine::StartBehaviours()
{
    std::vector<Visit> order;
    std::vector<Behaviour*> recorded;
    // Start may instantiate objects and load levels additively; the walk is repeated
    // until it finds no behaviour left to start, so those get their Start as well,
    // each behaviour exactly once.
    for (bool startedAny = true; startedAny;) {
        startedAny = false;
        std::vector<Level*> levels;
        {
            std::lock_guard<std::mutex> lock(mutex);
            levels.assign(loadedLevels.begin(), loadedLevels.end());
        }
        for (Level* level : levels) {
            SnapshotLevel(*level, order);
            for (const Visit& visit : order) {
                GameObject* object = visit.object;
                recorded.assign(object->behaviours.begin(), object->behaviours.end());
                for (Behaviour* behaviour : recorded) {
                    if (behaviour->IsStarted() || !IsRecorded(*object, behaviour)) continue;
                    BehaviourEvents::Start(*behaviour);
                    startedAny = true;
                }
            }
        }
    }
}

void SystemEngine::LoadPendingLevel()
{
    if (!currentLevel) {
        Debug::LogError("SystemEngine: no level is pending; nothing is loaded");
        gameState = Running;
        return;
    }
    currentLevel->Load();
    LogPhaseTime("Level Load Time: ");
    StartBehaviours();
    // A Start that asked for a level change (LoadLevel, Restart, Quit) keeps its state.
    GameState expected = Loading;
    gameState.compare_exchange_strong(expected, Running);
    LogPhaseTime("Behaviour Load Time: ");
}

void SystemEngine::DestroyQueuedObjects() { GameObject::DestroyQueued(); }

void SystemEngine::DestroyLevels(std::vector<Level*>& emptied, std::exception_ptr& failure)
{
    // Front to back; levels added by destruction hooks meanwhile go as well.
    for (;;) {
        Level* level = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (loadedLevels.empty()) break;
            level = loadedLevels.front();
            loadedLevels.pop_front();
        }
        emptied.push_back(level);
        try {
            level->Unload();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        if (lastLoadedLevel == level && !loadedLevels.empty()) lastLoadedLevel = loadedLevels.back();
    }
    // New objects have no level to go to any more.
    lastLoadedLevel = nullptr;
}
