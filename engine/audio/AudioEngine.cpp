/*
 * Plays sounds through SoundLib and acts as the asset loader's cache for sound files. Decode reads
 * a file into a DecodedSound, Adopt moves that sound into the clip table keyed by path, and
 * Release frees the sound but keeps the Audio object, so sources holding it can reload it through
 * Reacquire. Playback uses a fixed table of ChannelCount channels, each with an in-use flag.
 * Sources play on their own channelID slot, while one-shots take a free slot from AllocateChannel.
 * One recursive mutex guards both tables, because methods holding it call others that lock it
 * again.
 */
#include "audio/AudioEngine.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "core/Debug.h"
#include "platform/Platform.h"
#include "reflection/Document.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

// These are read only by the constructor, so a change takes effect for the next audio system
// created.
SoundLib::OutputType AudioEngine::outputType = SoundLib::OutputType::Auto;
std::vector<std::string> AudioEngine::driverList;

namespace {

// A sound file decoded off the cache's threads.
struct DecodedSound : DecodedAsset {
    SoundLib::Sound* sound = nullptr;
    ~DecodedSound() override
    {
        if (sound) sound->release();
    }
};

} // namespace

AudioEngine::AudioEngine(AssetLoader& assetLoader) : loader(assetLoader)
{
    loader.SetCache(AssetKind::Sound, this);
    SoundLib::System_Create(&soundSystem);
    soundSystem->setOutput(outputType);
    soundSystem->setDriverList(driverList);
    soundSystem->getNumDrivers(&driverCount);
    soundSystem->setSoftwareChannels(32);
    // Returning here skips init, the master group and the default clip, so defaultClip stays null.
    if (driverCount == 0) {
        // No device at all: the game runs silently.
        Debug::LogWarning("No audio output device, running without sound: " + soundSystem->getLastError());
        std::fprintf(stderr, "LumoraEngine: no audio output device, running without sound (%s)\n",
                     soundSystem->getLastError().c_str());
        return;
    }
    // The machine's own device did not open (no sound card): the silent stand-in
    // plays instead. One line of ours says so on the console.
    const std::string fallbackReason = soundSystem->getFallbackReason();
    if (!fallbackReason.empty() && soundSystem->getDriverName() == "dummy") {
        Debug::LogWarning("No sound device could be opened, running without sound: " + fallbackReason);
        std::fprintf(stderr, "LumoraEngine: no sound device could be opened, running without sound (%s)\n",
                     fallbackReason.c_str());
    }
    soundSystem->init(ChannelCount, 0, nullptr);
    soundSystem->getMasterChannelGroup(&masterGroup);
    defaultClip = LoadAudio(DefaultClipPath);
    // Release below also skips the default clip, so its sound is never freed through the cache.
    loader.Pin(DefaultClipPath);
}

AudioEngine::~AudioEngine()
{
    // Unregistering first stops the loader from calling Decode, Adopt or Release while the clip
    // table is torn down.
    loader.SetCache(AssetKind::Sound, nullptr);
    for (auto& entry : clips) {
        Audio* clip = entry.second;
        // Each clip's sound is released before the system that created it, which is released last.
        if (clip->sound) clip->sound->release();
        delete clip;
    }
    clips.clear();
    defaultClip = nullptr;
    masterGroup.release();
    masterGroup = SoundLib::ChannelGroup();
    for (SoundLib::Channel& channel : channels) channel = SoundLib::Channel();
    if (soundSystem) soundSystem->release();
    soundSystem = nullptr;
    sources.clear();
}

void AudioEngine::UpdateLibrary() { soundSystem->update(); }

SoundLib::Channel* AudioEngine::ChannelAt(unsigned int id)
{
    // A slot number at or above ChannelCount gives null, and every caller skips or returns on it.
    return id < static_cast<unsigned int>(ChannelCount) ? &channels[id] : nullptr;
}

void AudioEngine::RefreshChannels()
{
    // Clears the flag of every slot whose channel has stopped, so finished one-shots and sources
    // give their slots back.
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    for (int i = 0; i < ChannelCount; ++i) {
        bool playing = false;
        channels[i].isPlaying(&playing);
        if (!playing) {
            channels[i] = SoundLib::Channel();
            channelInUse[i] = false;
        }
    }
}

Audio* AudioEngine::LoadAudio(std::string path)
{
    if (path.empty()) return nullptr;
    // Only a Failed claim returns early. An Adopt claim hands over a freshly decoded sound, and
    // any other state falls through to the lookup, which gives null while the path is not yet in
    // the table.
    AssetLoader::Claim claim = loader.ClaimAsset(AssetKind::Sound, path);
    if (claim.state == AssetLoader::ClaimState::Failed) return nullptr;
    if (claim.state == AssetLoader::ClaimState::Adopt) {
        Adopt(AssetKind::Sound, path, *claim.decoded, nullptr);
        claim.decoded.reset();
        loader.Adopted(path);
    }
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    auto cached = clips.find(path);
    return cached != clips.end() ? cached->second : nullptr;
}

std::unique_ptr<DecodedAsset> AudioEngine::Decode(AssetKind kind, const std::string& path)
{
    if (kind != AssetKind::Sound) return nullptr;
    const std::string native = Serialisation::NativePath(path);
    {
        // Only a path that names nothing ends here; anything else (a folder, a file that
        // cannot be read) goes on to the decoder, which says why it fails.
        std::error_code code;
        if (!std::filesystem::exists(native, code)) {
            Debug::LogError("Audio File not found: " + path, code ? code.value() : ENOENT);
            return nullptr;
        }
    }
    auto decoded = std::make_unique<DecodedSound>();
    std::string error;
    SoundLib::Result result =
        soundSystem->createSound(native.c_str(), SoundLib::ModeDefault, &decoded->sound, StreamFromSeconds, &error);
    // On failure the DecodedSound is dropped, and its destructor releases whatever sound pointer
    // it holds.
    if (result != SoundLib::Result::Ok || !decoded->sound) {
        // A file that is there but does not decode (a folder, a damaged or truncated
        // file, another format) is reported once, with the reason.
        Debug::LogError("Audio File unreadable: " + path + " (" + error + ")", 0);
        return nullptr;
    }
    return decoded;
}

bool AudioEngine::Adopt(AssetKind kind, const std::string& path, DecodedAsset& decoded,
                        const std::chrono::steady_clock::time_point*)
{
    if (kind != AssetKind::Sound) return true;
    DecodedSound& sound = static_cast<DecodedSound&>(decoded);
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    auto cached = clips.find(path);
    if (cached != clips.end()) {
        // Loaded again after it was freed: the same clip takes the sound.
        Audio* clip = cached->second;
        if (clip->sound) clip->sound->release();
        clip->sound = sound.sound;
    } else {
        Audio* clip = new Audio();
        clip->sound = sound.sound;
        clip->path = path;
        clips.emplace(path, clip);
    }
    // Clearing the pointer hands ownership to the clip, so the DecodedSound destructor does not
    // release the sound now in use.
    sound.sound = nullptr;
    return true;
}

void AudioEngine::Release(AssetKind kind, const std::string& path)
{
    if (kind != AssetKind::Sound) return;
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    auto cached = clips.find(path);
    // Unknown paths and the default clip are left alone. Other clips keep their Audio object, so
    // sources holding the pointer stay valid and can reload through Reacquire.
    if (cached == clips.end() || cached->second == defaultClip) return;
    Audio* clip = cached->second;
    // Stops what still plays it (a level change has stopped every channel already).
    if (clip->sound) clip->sound->release();
    clip->sound = nullptr;
}

void AudioEngine::Reacquire(Audio* clip)
{
    // Only a clip whose sound was freed by Release and that still has a path is reloaded.
    if (clip && !clip->sound && !clip->path.empty()) LoadAudio(clip->path);
}

int AudioEngine::AllocateChannel()
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    int found = -1;
    // The search runs from the last slot handed out to the end, then wraps to slot 0; for example,
    // with nextChannel 5, slots 5 and up busy and slot 2 free, the second loop returns 2.
    for (int i = nextChannel; i < ChannelCount && i >= 0; ++i) {
        if (!channelInUse[i]) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        if (nextChannel >= ChannelCount || nextChannel < 0) nextChannel = 0;
        for (int i = 0; i < ChannelCount; ++i) {
            if (!channelInUse[i]) {
                found = i;
                break;
            }
        }
    }
    // With every slot in use it returns 0 without marking it, so the one-shot plays on slot 0.
    if (found < 0) return 0;
    nextChannel = found;
    channelInUse[found] = true;
    return found;
}

void AudioEngine::PlaySource(AudioSource* source)
{
    // A clip whose sound was released is reloaded first, so a source can play again after its
    // sound was freed.
    if (source) Reacquire(source->clip);
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    if (!source || !source->clip || !source->clip->sound) return;
    SoundLib::Channel* channel = ChannelAt(source->channelID);
    // A slot number outside the table names no channel: nothing can play there.
    if (!channel) return;
    channel->stop();
    if (!source->playOnAwake) RefreshChannels();
    SoundLib::Sound* sound = source->clip->sound;
    // The loop mode is set on the shared sound, so it also changes how other sources of this clip
    // loop from now on.
    if (source->loop) {
        sound->setMode(SoundLib::LoopNormal);
        sound->setLoopCount(-1);
    } else {
        sound->setMode(SoundLib::LoopOff);
    }
    soundSystem->playSound(sound, masterGroup, false, channel);
    // The refresh above has released the slot (its sound was just stopped); the new
    // sound holds it again, so that no one-shot takes the slot over while the
    // source's sound still plays there.
    bool playing = false;
    channel->isPlaying(&playing);
    if (playing) channelInUse[source->channelID] = true;
}

void AudioEngine::PlayOneShot(float volume, std::string path)
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    // Stopped channels are freed first, so AllocateChannel sees every slot that has finished.
    RefreshChannels();
    Audio* clip = LoadAudio(path);
    // A file that cannot be loaded has been logged; there is nothing to play.
    if (!clip || !clip->sound) return;
    const int slot = AllocateChannel();
    soundSystem->playSound(clip->sound, masterGroup, false, &channels[slot]);
    // The volume is set on the channel after playSound, so it applies to this play only and not to
    // the shared sound.
    channels[slot].setVolume(volume);
}

void AudioEngine::PauseAll()
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    for (AudioSource* source : sources) {
        SoundLib::Channel* channel = ChannelAt(source->channelID);
        if (!channel) continue;
        bool paused = false;
        channel->getPaused(&paused);
        // Only channels that were playing unpaused are marked, so ResumeAll leaves channels the
        // game paused itself still paused.
        if (!paused) {
            source->pausedByPauseAll = true;
            channel->setPaused(true);
        }
    }
}

void AudioEngine::ResumeAll()
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    for (AudioSource* source : sources) {
        if (!source->pausedByPauseAll) continue;
        SoundLib::Channel* channel = ChannelAt(source->channelID);
        if (source->clip && channel) {
            bool paused = false;
            channel->getPaused(&paused);
            if (paused) channel->setPaused(false);
        }
        // The mark is cleared even when the source's clip or slot is gone, so it never carries
        // over to a later PauseAll.
        source->pausedByPauseAll = false;
    }
}

void AudioEngine::StopAllChannels()
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    // Every slot is stopped, one-shots included; their in-use flags are cleared on the next
    // RefreshChannels.
    for (SoundLib::Channel& channel : channels) channel.stop();
}

void AudioEngine::OnApplicationDeactivated()
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    for (AudioSource* source : sources)
        if (SoundLib::Channel* channel = ChannelAt(source->channelID)) channel->setPaused(true);
}

void AudioEngine::OnApplicationActivated()
{
    std::lock_guard<std::recursive_mutex> lock(tablesMutex);
    // Every paused channel of a source that has a clip is unpaused, whichever call paused it.
    for (AudioSource* source : sources) {
        if (!source->clip) continue;
        SoundLib::Channel* channel = ChannelAt(source->channelID);
        if (!channel) continue;
        bool paused = false;
        channel->getPaused(&paused);
        if (paused) channel->setPaused(false);
    }
}
