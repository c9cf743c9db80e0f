#pragma once

#include "audio/sound/SoundLib.h"
#include "graphics/Asset.h"
#include "reflection/Reflection.h"

#include <string>

class AudioEngine;

// A sound clip: one decoded sound file, shared by every audio source that names the
// same path. Clips are created only by the audio system's clip cache
// (AudioEngine::LoadAudio) and live until the audio system is destroyed, which also
// releases their sounds.
//
// The loop mode belongs to the shared sound: whichever source plays the clip last
// sets it. A copy shares the sound; it never duplicates it. Nothing is written to
// documents.
class LUMORA_API Audio : public Asset {
    LUMORA_OBJECT(Audio, "Audio")

public:
    virtual ~Audio() = default;

    SoundLib::Sound* GetSound() const { return sound; }

protected:
    Audio() = default;
    Audio(const Audio& other) = default;
    Audio& operator=(const Audio& other) = default;

    // The decoded sound; released by the audio system.
    SoundLib::Sound* sound = nullptr;

    friend class AudioEngine;
};
