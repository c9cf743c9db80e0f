/*
 * Implements AudioSource by forwarding to the audio system reached through SystemEngine::system;
 * without one, each function returns at once or only updates the source's own fields. Awakening
 * loads the named clip, falling back to the engine's default clip, and only while the game is
 * running or loading reserves a slot, registers the source and plays it if playOnAwake is set.
 * Later calls act on the channel in that slot through ChannelAt, holding tablesMutex; the lock is
 * recursive because Play calls PlaySource while holding it.
 */
#include "audio/AudioSource.h"

#include "audio/Audio.h"
#include "audio/AudioEngine.h"
#include "core/SystemEngine.h"
#include "reflection/Serialiser.h"

#include <cmath>
#include <cstdint>
#include <mutex>

LUMORA_OBJECT_IMPL(AudioSource)

namespace {

AudioEngine* Engine() { return SystemEngine::system ? &SystemEngine::system->audio : nullptr; }

// Tasks play sounds while the frame refreshes the channel table: every function below
// holds the engine's table lock while it uses the table or the source's own slot.
using TablesLock = std::lock_guard<std::recursive_mutex>;

// The mode is set on the clip's sound, which every source using the same clip shares.
void SetLoopMode(Audio* clip, bool loop)
{
    if (!clip || !clip->GetSound()) return;
    SoundLib::Sound* sound = clip->GetSound();
    if (loop) {
        sound->setMode(SoundLib::LoopNormal);
        sound->setLoopCount(-1);
    } else {
        sound->setMode(SoundLib::LoopOff);
    }
}

// The fade of a channel: its start (now, on the channel's clock) and its end,
// `seconds` of output samples later. False when the channel has no system (a null
// channel: nothing plays in the slot).
bool FadeClocks(const SoundLib::Channel& channel, float seconds, std::uint64_t& start, std::uint64_t& end)
{
    SoundLib::System* owner = nullptr;
    channel.getSystemObject(&owner);
    if (!owner) return false;
    int rate = 0;
    // The clock counts output samples at this rate; for example a rate of 48000 and 2.5 seconds
    // gives a length of 120000, so end is 120000 samples after start. Non-finite or non-positive
    // seconds give a length of 0, so start and end are equal.
    owner->getSoftwareFormat(&rate, nullptr);
    std::uint64_t clock = 0;
    channel.getDSPClock(nullptr, &clock);
    // Counted exactly: a float sum loses whole samples once the clock passes 2^24
    // (about six minutes of output).
    const double length = std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(rate) * seconds : 0.0;
    start = clock;
    end = clock + static_cast<std::uint64_t>(length);
    return true;
}

} // namespace

// A new source names the default clip until a document or the editor sets another path.
AudioSource::AudioSource() : clipPath(AudioEngine::DefaultClipPath), volume(1.0f), pausedByPauseAll(false) {}

void AudioSource::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    // These element names are the keys stored in documents; playOnAwake is stored under "onStart".
    serialiser.Element("volume", volume);
    serialiser.Element("loop", loop);
    serialiser.Element("onStart", playOnAwake);
    serialiser.Element("audioClip", clipPath);
}

void AudioSource::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("Audio Clip", LUMORA_OFFSET(AudioSource, clipPath));
    type.AddMember<float>("Volume", LUMORA_OFFSET(AudioSource, volume));
    type.AddMember<bool>("Looping", LUMORA_OFFSET(AudioSource, loop));
    type.AddMember<bool>("Play On Awake", LUMORA_OFFSET(AudioSource, playOnAwake));
}

// ----------------------------------------------------------------------------- hooks

void AudioSource::ComponentAwake()
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    // Loaded (decoded) before the lock is taken.
    Audio* loaded = audio->LoadAudio(clipPath);
    TablesLock lock(audio->tablesMutex);
    clip = loaded ? loaded : audio->defaultClip;
    const GameState state = SystemEngine::gameState;
    // In any other state the source keeps its clip but gets no slot and is not registered, so
    // PauseAll, ResumeAll and focus changes skip it.
    if (state != Running && state != Loading) return;
    channelID = static_cast<unsigned int>(audio->AllocateChannel());
    // The slot was just allocated, so Play's check for a sound that still plays does not stop it
    // here.
    if (playOnAwake) Play(loop, volume);
    audio->sources.push_back(this);
    // Matching appliedVolume to volume keeps the next EditorUpdate from pushing the same volume
    // again.
    appliedVolume = volume;
}

void AudioSource::ComponentDestroy()
{
    AudioEngine* audio = Engine();
    if (!audio) {
        playing = false;
        return;
    }
    TablesLock lock(audio->tablesMutex);
    playing = false;
    // Only the channel is stopped here; RefreshChannels releases the slot once its channel no
    // longer plays.
    if (SoundLib::Channel* channel = audio->ChannelAt(channelID)) channel->stop();
    audio->sources.remove(this);
}

void AudioSource::EditorUpdate()
{
    // In the editor the stored path follows the current clip, so a clip set by ChangeClip is what
    // the document saves.
    if (clip) clipPath = clip->GetFilePath();
    if (volume != appliedVolume) {
        AudioEngine* audio = Engine();
        if (audio) {
            TablesLock lock(audio->tablesMutex);
            if (SoundLib::Channel* channel = audio->ChannelAt(channelID)) channel->setVolume(volume);
        }
    }
    appliedVolume = volume;
}

// ----------------------------------------------------------------------------- playing

void AudioSource::Play() { Play(loop, volume); }

void AudioSource::Play(bool loopValue) { Play(loopValue, volume); }

void AudioSource::Play(float volumeValue) { Play(loop, volumeValue); }

void AudioSource::Play(bool loopValue, float volumeValue)
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    TablesLock lock(audio->tablesMutex);
    if (!clip) return;
    SoundLib::Channel* channel = audio->ChannelAt(channelID);
    if (!channel) return;
    // A sound that still plays is not restarted.
    bool current = false;
    channel->isPlaying(&current);
    if (current) return;
    // The loop flag and the volume are stored only when playback actually starts; a call on a
    // sound that still plays leaves both unchanged.
    loop = loopValue;
    SetLoopMode(clip, loop);
    audio->PlaySource(this);
    // ChannelAt points into the slot table, so after PlaySource this pointer addresses the channel
    // just started in the slot.
    volume = volumeValue;
    channel->setVolume(volume);
    playing = true;
}

void AudioSource::PlayOneShot(const std::string& path, float volumeValue)
{
    if (AudioEngine* audio = Engine()) audio->PlayOneShot(volumeValue, path);
}

void AudioSource::Stop()
{
    AudioEngine* audio = Engine();
    if (!audio) {
        playing = false;
        return;
    }
    TablesLock lock(audio->tablesMutex);
    playing = false;
    if (SoundLib::Channel* channel = audio->ChannelAt(channelID)) channel->stop();
}

void AudioSource::Pause()
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    TablesLock lock(audio->tablesMutex);
    if (SoundLib::Channel* channel = audio->ChannelAt(channelID)) channel->setPaused(true);
}

void AudioSource::Resume()
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    TablesLock lock(audio->tablesMutex);
    SoundLib::Channel* channel = audio->ChannelAt(channelID);
    // A source without a clip has nothing to resume, even if its channel is paused.
    if (!clip || !channel) return;
    bool paused = false;
    channel->getPaused(&paused);
    if (paused) channel->setPaused(false);
}

void AudioSource::PauseAll()
{
    if (AudioEngine* audio = Engine()) audio->PauseAll();
}

void AudioSource::ResumeAll()
{
    if (AudioEngine* audio = Engine()) audio->ResumeAll();
}

// The fade points scale the channel's own volume (which Play set to the source's
// volume), so they run between silence (0) and that volume (1).
void AudioSource::FadeIn(float seconds)
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    TablesLock lock(audio->tablesMutex);
    SoundLib::Channel* channel = audio->ChannelAt(channelID);
    std::uint64_t start = 0, end = 0;
    // FadeClocks fails on a null channel, so a slot where nothing plays gets no fade points.
    if (!channel || !FadeClocks(*channel, seconds, start, end)) return;
    // The points scale the channel volume: with a source volume of 0.6 the heard level rises from
    // 0 to 0.6.
    channel->addFadePoint(start, 0.0f);
    channel->addFadePoint(end, 1.0f);
    channel->setPaused(false);
}

void AudioSource::FadeOut(float seconds)
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    TablesLock lock(audio->tablesMutex);
    SoundLib::Channel* channel = audio->ChannelAt(channelID);
    std::uint64_t start = 0, end = 0;
    if (!channel || !FadeClocks(*channel, seconds, start, end)) return;
    channel->addFadePoint(start, 1.0f);
    channel->addFadePoint(end, 0.0f);
    // Ends the channel at the fade's end clock; the playing flag stays set.
    channel->setDelay(0, end, true);
    channel->setPaused(false);
}

void AudioSource::ChangeClip(const std::string& path)
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    // LoadAudio returns null for a missing file, so the source becomes silent and Play returns
    // early until another clip is set.
    Audio* next = audio->LoadAudio(path);
    TablesLock lock(audio->tablesMutex);
    // The cache hands back the same pointer for the same path, so switching to the current clip
    // neither stops nor changes anything.
    if (next == clip) return;
    if (clip) {
        playing = false;
        if (SoundLib::Channel* channel = audio->ChannelAt(channelID)) channel->stop();
    }
    clip = next;
}

void AudioSource::ToggleLoop(bool value)
{
    AudioEngine* audio = Engine();
    // The lock is taken only when an engine exists, so the flag is still set without one.
    std::unique_lock<std::recursive_mutex> lock;
    if (audio) lock = std::unique_lock<std::recursive_mutex>(audio->tablesMutex);
    loop = value;
    SetLoopMode(clip, value);
}

void AudioSource::SetVolume(float value)
{
    AudioEngine* audio = Engine();
    if (!audio) {
        // Without an engine only the stored volume changes; the next Play call that does not pass
        // a volume uses it.
        volume = value;
        return;
    }
    TablesLock lock(audio->tablesMutex);
    volume = value;
    if (SoundLib::Channel* channel = audio->ChannelAt(channelID)) channel->setVolume(value);
}

// ----------------------------------------------------------------------------- whole system

void AudioSource::SetMasterVolume(float value)
{
    AudioEngine* audio = Engine();
    if (!audio) return;
    TablesLock lock(audio->tablesMutex);
    // Stored because GetMasterVolume returns this value rather than reading it back from the
    // group.
    audio->masterVolume = value;
    audio->masterGroup.setVolume(value);
}

float AudioSource::GetMasterVolume()
{
    AudioEngine* audio = Engine();
    // Without a system this matches the engine's starting value of 1.
    if (!audio) return 1.0f;
    TablesLock lock(audio->tablesMutex);
    return audio->masterVolume;
}

void AudioSource::StopAllAudio()
{
    if (AudioEngine* audio = Engine()) audio->StopAllChannels();
}
