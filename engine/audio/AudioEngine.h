#pragma once

#include "audio/sound/SoundLib.h"
#include "core/AssetLoader.h"
#include "core/Export.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class Audio;
class AudioListener;
class AudioSource;

// The sound system owned by the SystemEngine. It starts the sound library, keeps a
// table of 256 channel slots with their in-use flags, loads sound files once and
// caches them as Audio clips, plays the clips of audio sources and one-shot sounds
// on the library's master group, pauses and resumes all sources together and frees
// the slots whose sound has ended.
//
// When no output device opens the library reports no driver: the engine then runs
// silently. Clips still load, but nothing plays, there is no master group and no
// default clip, and every channel call is ignored.
//
// Sound files are decoded by the engine's asset loader (SystemEngine::assets), mostly on
// its worker threads, ahead of the loads that ask for them. Long sounds (music) are
// kept as their file's bytes and streamed by the sound library as they play; short
// ones are decoded whole. A level change frees the sounds the incoming level does not
// use: their Audio objects stay in the cache (every pointer to them stays valid) and
// are filled again by the next load of the path, or when a source plays one.
//
// Threads: game tasks play sounds (AudioSource::Play, PlayOneShot, ChangeClip, ...)
// while the frame refreshes the channel table. Every function here, and every
// AudioSource and AudioListener function, holds `tablesMutex` while it uses the
// channel table, the clip cache, the source registry or the listener; code that reads
// those members directly (ChannelAt included) holds it too.
class LUMORA_API AudioEngine : public AssetCache {
public:
    static constexpr int ChannelCount = 256;
    // The fallback clip of sources whose own clip cannot be loaded.
    static constexpr const char* DefaultClipPath = "LumoraLib/test.ogg";

    explicit AudioEngine(AssetLoader& loader);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The sound library's per-frame update.
    void UpdateLibrary();
    // The audio system's frame (also run before channel allocation): every slot whose
    // channel no longer plays is cleared and released.
    void RefreshChannels();
    // The clip of a sound file, loaded on first use and cached by its path (exact,
    // case-sensitive). Null, with "Audio File not found: " + path in the error log,
    // when the file is missing or cannot be decoded; null without a message for an
    // empty path.
    Audio* LoadAudio(std::string path);
    // Sounds this long (in seconds) or longer are streamed from their file's bytes.
    static constexpr float StreamFromSeconds = 10.0f;

    // The asset loader's side (AssetCache): sound files decoded (or read for streaming)
    // on any thread, adopted into the clip cache, their sounds freed.
    std::unique_ptr<DecodedAsset> Decode(AssetKind kind, const std::string& path) override;
    bool Adopt(AssetKind kind, const std::string& path, DecodedAsset& decoded,
               const std::chrono::steady_clock::time_point* deadline) override;
    void Release(AssetKind kind, const std::string& path) override;

    // Reserves a free slot, searching from the slot handed out last; when every slot
    // is reserved it returns 0 without reserving anything (slot 0 is then shared).
    int AllocateChannel();
    // Starts the source's clip in the source's slot (the slot's previous sound is
    // stopped first).
    void PlaySource(AudioSource* source);
    // Plays a file once, at `volume`, in a slot of its own; the slot is released when
    // the sound has ended. A file that cannot be loaded is logged and nothing plays.
    void PlayOneShot(float volume, std::string path);
    // Pauses the channel of every registered source that is not already paused and
    // marks those sources; ResumeAll resumes only the marked ones.
    void PauseAll();
    void ResumeAll();
    // Stops the channels of all 256 slots (level unload, AudioSource::StopAllAudio).
    void StopAllChannels();
    // Application focus changes (when the game does not run in the background): the
    // channel of every registered source is paused; on return the paused channels of
    // the sources that have a clip are resumed.
    void OnApplicationDeactivated();
    void OnApplicationActivated();

    // The channel in slot `id`, or null for an id outside the table.
    SoundLib::Channel* ChannelAt(unsigned int id);
    // Number of output devices found at start-up (0: the engine runs silently).
    int GetDriverCount() const { return driverCount; }

    // Where the sound goes, read when an AudioEngine is constructed: an audio device
    // (the default) or offline output mixed by the caller through
    // soundSystem->mix (tests, tools). `driverList` names the SDL audio drivers to
    // try in order; empty: SDL's own choice, then its silent dummy driver.
    static SoundLib::OutputType outputType;
    static std::vector<std::string> driverList;

    // Guards the tables below (recursive: AudioSource functions hold it around the
    // engine functions they call).
    std::recursive_mutex tablesMutex;
    // The active listener; not owned.
    AudioListener* listener = nullptr;
    SoundLib::System* soundSystem = nullptr;
    // Every channel plays in it; master volume and mute act on it. Null without a
    // device.
    SoundLib::ChannelGroup masterGroup;
    bool channelInUse[ChannelCount] = {};
    // The channel last started in each slot.
    SoundLib::Channel channels[ChannelCount];
    // The clip cache; owns the clips.
    std::map<std::string, Audio*> clips;
    // Last value given to AudioSource::SetMasterVolume.
    float masterVolume = 1.0f;
    // Where the search for a free slot starts.
    std::int32_t nextChannel = 0;
    Audio* defaultClip = nullptr;
    // Registered audio sources, in registration order; not owned.
    std::list<AudioSource*> sources;

private:
    // A clip whose sound a level change freed gets it back (before it plays).
    void Reacquire(Audio* clip);

    AssetLoader& loader;
    int driverCount = 0;
};
