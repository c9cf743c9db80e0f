/*
 * Registers the awake listener with the audio system and reads or sets mute on its master group.
 * Registration and release happen under the engine's table lock. Without a running SystemEngine
 * every function returns at once, and IsMute then reports false.
 */
#include "audio/AudioListener.h"

#include "audio/AudioEngine.h"
#include "core/SystemEngine.h"
#include "reflection/Serialiser.h"

#include <stdexcept>

LUMORA_OBJECT_IMPL(AudioListener)

void AudioListener::Serialise(Serialisation::Serialiser& serialiser) { Component::Serialise(serialiser); }

void AudioListener::InitReflection(Reflection::Type&) {}

void AudioListener::ComponentAwake()
{
    SystemEngine* system = SystemEngine::system;
    if (!system) return;
    std::lock_guard<std::recursive_mutex> lock(system->audio.tablesMutex);
    // The check and the assignment share one lock, so two listeners awakening on different threads
    // cannot both register.
    if (system->audio.listener) throw std::runtime_error("No Multiple AudioListener");
    system->audio.listener = this;
}

void AudioListener::ComponentDestroy()
{
    if (!SystemEngine::system) return;
    std::lock_guard<std::recursive_mutex> lock(SystemEngine::system->audio.tablesMutex);
    SystemEngine::system->audio.listener = nullptr;
}

void AudioListener::ToggleMute(bool value)
{
    if (SystemEngine::system) SystemEngine::system->audio.masterGroup.setMute(value);
}

bool AudioListener::IsMute()
{
    bool mute = false;
    if (SystemEngine::system) SystemEngine::system->audio.masterGroup.getMute(&mute);
    return mute;
}
