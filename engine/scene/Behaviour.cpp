#include "scene/Behaviour.h"

#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Level.h"

#include <algorithm>
#include <chrono>
#include <thread>

LUMORA_OBJECT_IMPL(Behaviour)

void Behaviour::Serialise(Serialisation::Serialiser& serialiser) { Component::Serialise(serialiser); }

void Behaviour::InitReflection(Reflection::Type&) {}

void Behaviour::ComponentAwake()
{
    GameState state = SystemEngine::gameState;
    if (state != Loading && state != Running) return;
    started = false;
    gameObject->behaviours.push_back(this);
    try {
        Awake();
        if (SystemEngine::gameState == Running) {
            started = true;
            Start();
        }
    } catch (...) {
        // A behaviour refused by its own hooks is not left recorded on the object.
        auto& list = gameObject->behaviours;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        throw;
    }
}

void Behaviour::ComponentDestroy()
{
    if (!gameObject) return;
    auto& list = gameObject->behaviours;
    auto found = std::find(list.begin(), list.end(), this);
    // A behaviour that was never recorded (awakened while no level was loading or
    // running) gets no hooks at all.
    if (found == list.end()) return;
    list.erase(found);
    OnDestroy();
}

void Behaviour::ToggleCursor(bool show)
{
    if (!LumoraEngine::editor) Host::ShowCursor(show);
}

namespace {
// The frames are going on: running, or (for a task) loading, whose frame function
// turns the state to Running before it returns.
bool InFrames(bool task)
{
    GameState state = SystemEngine::gameState;
    return state == Running || (task && state == Loading);
}
} // namespace

void Behaviour::WaitForEndOfFrame()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    const std::uint32_t frame = engine->frameCount;
    const bool task = TaskScheduler::InTask();
    if (EngineClock::IsDeterministic() && task) {
        // In step with the frames: released at the start of the next frame.
        TaskScheduler::Park([engine, frame] { return engine->frameCount != frame || !InFrames(true); });
    } else {
        while (InFrames(task)) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (engine->frameCount != frame) return;
        }
        // A level change holds the tasks here while it destroys the old levels.
        if (task) TaskScheduler::HoldPoint();
    }
    // Outside the frames the call returns at once; a short pause keeps a task that
    // loops on it until its object is destroyed from taking a whole core meanwhile.
    if (task && !InFrames(true)) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

std::list<GameObject*>& Behaviour::GetRootChildrens()
{
    static std::list<GameObject*> none;
    if (!gameObject || !gameObject->GetLevel()) {
        none.clear();
        return none;
    }
    return gameObject->GetLevel()->GetRootGameObjectList();
}

bool Behaviour::IsFullScreen() const { return SystemEngine::system && SystemEngine::system->config.RunInFullScreen; }

void Behaviour::ToggleFullScreen(bool fullScreen) const
{
    if (SystemEngine::system) SystemEngine::system->config.RunInFullScreen = fullScreen;
    LumoraEngine::ToggleFullScreen(fullScreen);
}

bool Behaviour::IsRestarted() const { return SystemEngine::system && SystemEngine::system->config.Restarted; }

void Behaviour::QuitGame() const
{
    if (!LumoraEngine::editor) Host::PostQuit();
}
