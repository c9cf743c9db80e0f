#pragma once

#include "core/Export.h"

#include <list>

class AudioListener;
class AudioSource;

// The sound system owned by the SystemEngine.
class LUMORA_API AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The sound library's per-frame update.
    void UpdateLibrary();
    // The audio system's frame: frees the channels whose sound has ended.
    void RefreshChannels();
    // Stops every channel (level unload).
    void StopAllChannels();
    // Application focus changes (when the game does not run in the background).
    void OnApplicationDeactivated();
    void OnApplicationActivated();

    AudioListener* listener = nullptr;
    std::list<AudioSource*> sources;
};
