#pragma once

#include "audio/sound/SoundLib.h"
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
class LUMORA_API Audio {
    LUMORA_OBJECT(Audio, "Audio")

public:
    virtual ~Audio() = default;

    // The file the clip was loaded from.
    const std::string& GetFilePath() const { return path; }
    // The part after the last "/" (the whole path if there is none).
    std::string GetFileNameWithExt() const;
    // The part after the last "." (the whole path if there is none).
    std::string GetFileExtension() const;
    // The part after the last "/", cut before its last ".".
    std::string GetFileNameOnly() const;

    SoundLib::Sound* GetSound() const { return sound; }

    // The file path passed to the loader.
    std::string path;

protected:
    Audio() = default;
    Audio(const Audio& other) = default;
    Audio& operator=(const Audio& other) = default;

    // The decoded sound; released by the audio system.
    SoundLib::Sound* sound = nullptr;

    friend class AudioEngine;
};
