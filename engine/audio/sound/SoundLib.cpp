/*
 * Implements the public sound API on top of the mixer: a System owns a State holding the mixer,
 * the output device, the created sounds and the feeding of streamed sounds. Channel handles carry
 * a system, a slot index and a generation; each call takes the mixer lock, folds in the mixing
 * side's reports through Sync, and acts only if that slot still plays that generation. Changes
 * mark the slot dirty so the mixing side copies them at its next buffer, while group handles edit
 * the master settings, which it copies every buffer. The expected order is System_Create, then
 * output, driver and channel settings, then init, then createSound and playSound with update
 * called regularly to free ended slots and withdrawn streams, and finally release.
 */
#include "audio/sound/SoundLib.h"

#include "audio/sound/DecoderInternal.h"
#include "audio/sound/MixerInternal.h"
#include "audio/sound/StreamInternal.h"
#include "platform/AudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

namespace SoundLib {

using Detail::Mixer;
using Detail::SharedVoice;

struct System::State {
    // The output, drivers, probing, device, sound list, error text, cursor and serial are all read
    // and written only with the mixer's lock held.
    Mixer mixer; // its lock guards every field below as well
    OutputType output = OutputType::Auto;
    std::vector<std::string> drivers;
    // Set once the device has been opened. It stays set on failure, so the device is tried only
    // once.
    bool probed = false;
    Host::AudioDevice device;
    bool initialised = false;
    std::vector<Sound*> sounds;
    std::string lastError;
    // Slot where the next search for a free channel starts.
    std::uint32_t cursor = 0;
    // Increases with every playSound. Among equally quiet channels, the lowest serial is the one
    // taken over.
    std::uint64_t playSerial = 0;

    // The streams of playing channels, kept filled by the feeding thread (device
    // output) or by mix (offline). Guarded by feedMutex, not the mixer's lock.
    std::mutex feedMutex;
    std::condition_variable feedWake;
    std::vector<std::shared_ptr<Detail::Stream>> feeding;
    std::thread feeder;
    bool feederStop = false;

    void StartFeeding(std::shared_ptr<Detail::Stream> stream);
    void FeedAll();
    void FeederLoop();
    void StopFeeder();
};

void System::State::StartFeeding(std::shared_ptr<Detail::Stream> stream)
{
    std::lock_guard<std::mutex> guard(feedMutex);
    feeding.push_back(std::move(stream));
    // The thread starts on the first streamed sound, and only for device output; offline streams
    // are fed by mix. The feederStop check keeps a stopped system from starting it again.
    if (output == OutputType::Auto && !feeder.joinable() && !feederStop) feeder = std::thread([this] { FeederLoop(); });
    feedWake.notify_all();
}

void System::State::FeedAll()
{
    std::vector<std::shared_ptr<Detail::Stream>> streams;
    {
        std::lock_guard<std::mutex> guard(feedMutex);
        // Withdrawn streams are dropped first. Their owners already hold them in the mixer's
        // retired list.
        feeding.erase(
            std::remove_if(feeding.begin(), feeding.end(), [](const auto& stream) { return stream->retired.load(); }),
            feeding.end());
        // Filling happens on copies outside feedMutex, so StartFeeding is never blocked behind
        // decoding. The shared pointers keep each stream alive even if the mixer frees it
        // meanwhile.
        streams = feeding;
    }
    for (const auto& stream : streams) stream->Fill();
}

void System::State::FeederLoop()
{
    // A ring holds about two thirds of a second: topped up every 10 ms it never runs
    // dry while the machine keeps up.
    std::unique_lock<std::mutex> guard(feedMutex);
    while (!feederStop) {
        guard.unlock();
        FeedAll();
        guard.lock();
        // The 10 ms timeout sets the refill rate. StartFeeding's notify wakes the loop early so a
        // new stream is topped up at once.
        feedWake.wait_for(guard, std::chrono::milliseconds(10));
    }
}

void System::State::StopFeeder()
{
    {
        std::lock_guard<std::mutex> guard(feedMutex);
        // Set under feedMutex so the loop cannot miss it between its check and its wait.
        feederStop = true;
    }
    feedWake.notify_all();
    // The join happens after the notify and outside feedMutex. Otherwise the loop could not take
    // the mutex and exit.
    if (feeder.joinable()) feeder.join();
    // Cleared only once the thread is gone, since FeederLoop reads the list until it exits.
    feeding.clear();
}

namespace {

using Guard = std::lock_guard<std::mutex>;

// The slot's shared record when the handle still names the sound playing there.
SharedVoice* LiveVoice(Mixer& mixer, std::uint32_t index, std::uint32_t generation)
{
    // Any index past the table, the group index included, names no voice.
    if (index >= mixer.shared.size()) return nullptr;
    // Syncing first makes a sound the mixer has already ended read as gone, so its handle turns
    // stale.
    mixer.Sync(index);
    SharedVoice& voice = mixer.shared[index];
    return voice.active && voice.generation == generation ? &voice : nullptr;
}

void StopVoice(Mixer& mixer, SharedVoice& voice)
{
    voice.active = false;
    voice.sound = nullptr;
    voice.dirty = true;
    // Retire also withdraws the slot's stream. A slot without a stream just stops at the mixer's
    // next pull.
    mixer.Retire(voice);
}

// Only these three modes are accepted anywhere a mode is set.
bool ValidMode(Mode mode) { return mode == ModeDefault || mode == LoopOff || mode == LoopNormal; }

// Changes a setting under the mixer lock. `change` gets the master settings for a
// group handle, else the settings of the live voice the handle names (marked for the
// mixing side to copy).
template <class Change>
Result ChangeSetting(Mixer& mixer, bool group, std::uint32_t index, std::uint32_t generation, Change change)
{
    Guard guard(mixer.lock);
    if (group) {
        // No dirty flag is needed for the master settings, because Pull copies them on every pass.
        // The same lambda works on both kinds of settings through their shared field names.
        change(mixer.master);
        return Result::Ok;
    }
    SharedVoice* voice = LiveVoice(mixer, index, generation);
    if (!voice) return Result::InvalidHandle;
    change(voice->settings);
    voice->dirty = true;
    return Result::Ok;
}

// Reads a setting under the mixer lock, from the master settings or the live voice.
template <class Read>
Result ReadSetting(Mixer& mixer, bool group, std::uint32_t index, std::uint32_t generation, Read read)
{
    // Same shape as ChangeSetting, but read-only and with nothing marked dirty.
    Guard guard(mixer.lock);
    if (group) {
        read(std::as_const(mixer.master));
        return Result::Ok;
    }
    const SharedVoice* voice = LiveVoice(mixer, index, generation);
    if (!voice) return Result::InvalidHandle;
    read(voice->settings);
    return Result::Ok;
}

// Changes the live voice a channel handle names, under the mixer lock.
template <class Change> Result ChangeVoice(Mixer& mixer, std::uint32_t index, std::uint32_t generation, Change change)
{
    // For settings with no master counterpart. The lambda gets the whole slot record.
    Guard guard(mixer.lock);
    SharedVoice* voice = LiveVoice(mixer, index, generation);
    if (!voice) return Result::InvalidHandle;
    change(*voice);
    voice->dirty = true;
    return Result::Ok;
}

// Reads the live voice a channel handle names, under the mixer lock.
template <class Read> Result ReadVoice(Mixer& mixer, std::uint32_t index, std::uint32_t generation, Read read)
{
    // Read-only counterpart of ChangeVoice.
    Guard guard(mixer.lock);
    const SharedVoice* voice = LiveVoice(mixer, index, generation);
    if (!voice) return Result::InvalidHandle;
    read(*voice);
    return Result::Ok;
}

} // namespace

const char* ResultString(Result result)
{
    switch (result) {
    case Result::Ok:
        return "no error";
    case Result::InvalidHandle:
        return "invalid or stale handle";
    case Result::InvalidParam:
        return "invalid parameter";
    case Result::Uninitialized:
        return "system not initialised";
    case Result::Initialized:
        return "only allowed before initialisation";
    case Result::FileNotFound:
        return "file not found";
    case Result::FileBad:
        return "corrupt, truncated or unsupported sound file";
    case Result::Output:
        return "no audio output device";
    case Result::Unsupported:
        return "operation not supported by this handle";
    case Result::TooManyFadePoints:
        return "too many pending fade points";
    }
    // Reached only for values outside the named results.
    return "unknown result";
}

// ============================================================================ ChannelControl

Result ChannelControl::stop()
{
    if (!system) return Result::InvalidHandle;
    Mixer& mixer = system->state->mixer;
    Guard guard(mixer.lock);
    // The group stops every active channel at once. Stopping also withdraws any streams those
    // channels played.
    if (index == GroupIndex) {
        for (SharedVoice& voice : mixer.shared)
            if (voice.active) StopVoice(mixer, voice);
        return Result::Ok;
    }
    SharedVoice* voice = LiveVoice(mixer, index, generation);
    if (!voice) return Result::InvalidHandle;
    StopVoice(mixer, *voice);
    return Result::Ok;
}

Result ChannelControl::setPaused(bool paused)
{
    if (!system) return Result::InvalidHandle;
    // On the group this pauses the master settings, which hold every channel without changing
    // their own flags.
    return ChangeSetting(system->state->mixer, index == GroupIndex, index, generation,
                         [&](auto& settings) { settings.paused = paused; });
}

Result ChannelControl::getPaused(bool* paused) const
{
    if (!paused) return Result::InvalidParam;
    *paused = false;
    if (!system) return Result::InvalidHandle;
    return ReadSetting(system->state->mixer, index == GroupIndex, index, generation,
                       [&](const auto& settings) { *paused = settings.paused; });
}

Result ChannelControl::isPlaying(bool* playing) const
{
    if (!playing) return Result::InvalidParam;
    *playing = false;
    if (!system) return Result::InvalidHandle;
    Mixer& mixer = system->state->mixer;
    Guard guard(mixer.lock);
    if (index == GroupIndex) {
        // Each slot is synced before it is read, so ended sounds do not count. The loop stops at
        // the first slot that still plays.
        for (std::uint32_t slot = 0; slot < mixer.shared.size() && !*playing; ++slot) {
            mixer.Sync(slot);
            *playing = mixer.shared[slot].active;
        }
        return Result::Ok;
    }
    // A live handle means its sound still plays, even if paused.
    if (!LiveVoice(mixer, index, generation)) return Result::InvalidHandle;
    *playing = true;
    return Result::Ok;
}

Result ChannelControl::setVolume(float volume)
{
    if (!system) return Result::InvalidHandle;
    // Rejects NaN and infinities. Negative volumes pass, and ranking uses their magnitude.
    if (!std::isfinite(volume)) return Result::InvalidParam;
    return ChangeSetting(system->state->mixer, index == GroupIndex, index, generation,
                         [&](auto& settings) { settings.volume = volume; });
}

Result ChannelControl::getVolume(float* volume) const
{
    if (!volume) return Result::InvalidParam;
    *volume = 0.0f;
    if (!system) return Result::InvalidHandle;
    return ReadSetting(system->state->mixer, index == GroupIndex, index, generation,
                       [&](const auto& settings) { *volume = settings.volume; });
}

Result ChannelControl::setMute(bool mute)
{
    if (!system) return Result::InvalidHandle;
    return ChangeSetting(system->state->mixer, index == GroupIndex, index, generation,
                         [&](auto& settings) { settings.mute = mute; });
}

Result ChannelControl::getMute(bool* mute) const
{
    if (!mute) return Result::InvalidParam;
    *mute = false;
    if (!system) return Result::InvalidHandle;
    return ReadSetting(system->state->mixer, index == GroupIndex, index, generation,
                       [&](const auto& settings) { *mute = settings.mute; });
}

Result ChannelControl::getSystemObject(System** owner) const
{
    if (!owner) return Result::InvalidParam;
    // Even a stale handle knows its system, so that clock arithmetic on it stays
    // harmless.
    *owner = system;
    // The handle's system is returned even when it is null, along with the matching result.
    return system ? Result::Ok : Result::InvalidHandle;
}

Result ChannelControl::getDSPClock(std::uint64_t* dspClock, std::uint64_t* parentClock) const
{
    // The parent clock is the same mixer clock, since there is only one level of grouping. A
    // handle without a system reads 0.
    std::uint64_t now = system ? system->state->mixer.clock.load(std::memory_order_acquire) : 0;
    if (dspClock) *dspClock = now;
    if (parentClock) *parentClock = now;
    return system ? Result::Ok : Result::InvalidHandle;
}

Result ChannelControl::addFadePoint(std::uint64_t dspClock, float volume)
{
    if (!system) return Result::InvalidHandle;
    if (index == GroupIndex) return Result::Unsupported;
    if (!std::isfinite(volume)) return Result::InvalidParam;
    Mixer& mixer = system->state->mixer;
    Guard guard(mixer.lock);
    SharedVoice* voice = LiveVoice(mixer, index, generation);
    if (!voice) return Result::InvalidHandle;
    Detail::Envelope& fade = voice->settings.fade;
    // Points the clock has already moved past are dropped first, which frees room before the
    // capacity check.
    fade.Prune(mixer.clock.load(std::memory_order_acquire));
    // When full, the envelope is unchanged and the slot is not marked dirty.
    if (!fade.Insert(dspClock, volume)) return Result::TooManyFadePoints;
    voice->dirty = true;
    return Result::Ok;
}

Result ChannelControl::removeFadePoints(std::uint64_t fromClock, std::uint64_t toClock)
{
    if (!system) return Result::InvalidHandle;
    if (index == GroupIndex) return Result::Unsupported;
    // Both ends are inclusive, so equal clocks remove points at exactly that clock.
    if (fromClock > toClock) return Result::InvalidParam;
    return ChangeVoice(system->state->mixer, index, generation,
                       [&](SharedVoice& voice) { voice.settings.fade.Remove(fromClock, toClock); });
}

Result ChannelControl::setDelay(std::uint64_t startClock, std::uint64_t endClock, bool stopChannels)
{
    if (!system) return Result::InvalidHandle;
    if (index == GroupIndex) return Result::Unsupported;
    return ChangeVoice(system->state->mixer, index, generation, [&](SharedVoice& voice) {
        // A clock of 0 means no delay or no scheduled end, as RenderVoice treats it.
        voice.settings.delayStart = startClock;
        voice.settings.delayEnd = endClock;
        // Chooses whether reaching endClock ends the channel or pauses it. A pause is reported
        // back through Sync.
        voice.settings.delayStops = stopChannels;
    });
}

// ============================================================================ Channel

Result Channel::setMode(Mode mode)
{
    if (!system) return Result::InvalidHandle;
    if (!ValidMode(mode)) return Result::InvalidParam;
    // Only the loop flag is stored, so ModeDefault behaves as LoopOff. A change of loop flag makes
    // the mixer restart the loop count.
    return ChangeVoice(system->state->mixer, index, generation,
                       [&](SharedVoice& voice) { voice.settings.loop = mode == LoopNormal; });
}

Result Channel::getMode(Mode* mode) const
{
    if (!mode) return Result::InvalidParam;
    *mode = LoopOff;
    if (!system) return Result::InvalidHandle;
    return ReadVoice(system->state->mixer, index, generation,
                     [&](const SharedVoice& voice) { *mode = voice.settings.loop ? LoopNormal : LoopOff; });
}

Result Channel::setLoopCount(int count)
{
    if (!system) return Result::InvalidHandle;
    // -1 loops forever. 0 plays once, and n plays n + 1 times while looping is on.
    if (count < -1) return Result::InvalidParam;
    return ChangeVoice(system->state->mixer, index, generation,
                       [&](SharedVoice& voice) { voice.settings.loopCount = count; });
}

Result Channel::getLoopCount(int* count) const
{
    if (!count) return Result::InvalidParam;
    *count = 0;
    if (!system) return Result::InvalidHandle;
    return ReadVoice(system->state->mixer, index, generation,
                     [&](const SharedVoice& voice) { *count = voice.settings.loopCount; });
}

Result Channel::getCurrentSound(Sound** sound) const
{
    if (!sound) return Result::InvalidParam;
    *sound = nullptr;
    if (!system) return Result::InvalidHandle;
    // The Sound pointer is only read here, not checked.
    return ReadVoice(system->state->mixer, index, generation, [&](const SharedVoice& voice) { *sound = voice.sound; });
}

Result Channel::getPosition(std::uint64_t* frame) const
{
    if (!frame) return Result::InvalidParam;
    *frame = 0;
    if (!system) return Result::InvalidHandle;
    Mixer& mixer = system->state->mixer;
    Guard guard(mixer.lock);
    if (!LiveVoice(mixer, index, generation)) return Result::InvalidHandle;
    // Until the mixer has rendered this generation once, the report still names the previous sound
    // in the slot. The frame then stays 0.
    const std::uint64_t packed = mixer.reports[index].position.load(std::memory_order_relaxed);
    if ((packed & 0xFFFFFFu) == (generation & 0xFFFFFFu)) *frame = packed >> 24;
    return Result::Ok;
}

// ============================================================================ ChannelGroup

Result ChannelGroup::release() { return system ? Result::Ok : Result::InvalidHandle; }

// ============================================================================ Sound

Result Sound::setMode(Mode newMode)
{
    // Stored under the lock because playSound reads it there. It affects only later plays, not
    // channels already playing.
    if (!ValidMode(newMode)) return Result::InvalidParam;
    Guard guard(system->state->mixer.lock);
    mode = newMode;
    return Result::Ok;
}

Result Sound::getMode(Mode* current) const
{
    if (!current) return Result::InvalidParam;
    Guard guard(system->state->mixer.lock);
    *current = mode;
    return Result::Ok;
}

Result Sound::setLoopCount(int count)
{
    if (count < -1) return Result::InvalidParam;
    Guard guard(system->state->mixer.lock);
    loopCount = count;
    return Result::Ok;
}

Result Sound::getLoopCount(int* count) const
{
    if (!count) return Result::InvalidParam;
    Guard guard(system->state->mixer.lock);
    *count = loopCount;
    return Result::Ok;
}

// Fixed at creation, so no lock is taken.
Result Sound::getLength(std::uint64_t* length) const
{
    if (!length) return Result::InvalidParam;
    *length = frames;
    return Result::Ok;
}

Result Sound::getSystemObject(System** owner) const
{
    if (!owner) return Result::InvalidParam;
    *owner = system;
    return Result::Ok;
}

Result Sound::release()
{
    System::State& state = *system->state;
    Mixer& mixer = state.mixer;
    std::uint64_t epoch;
    {
        Guard guard(mixer.lock);
        // Every channel playing this sound is stopped first, so none keeps a pointer into its
        // samples.
        for (SharedVoice& voice : mixer.shared)
            if (voice.sound == this) StopVoice(mixer, voice);
        state.sounds.erase(std::remove(state.sounds.begin(), state.sounds.end(), this), state.sounds.end());
        // Bumping the epoch makes a mixing pass that cannot get the lock wait for it instead of
        // mixing from the old table.
        epoch = mixer.releaseEpoch.fetch_add(1) + 1;
    }
    // The wait happens outside the lock, because the pass being waited on may itself be blocked on
    // the lock. Only then is it safe to free the samples.
    mixer.WaitForRelease(epoch);
    delete this;
    return Result::Ok;
}

// ============================================================================ System

System::System() : state(std::make_unique<State>()) {}
// Destroying the State destroys the mixer, the device and the feeder's data with it.
System::~System() = default;

Result System_Create(System** system)
{
    // The caller owns the new System and frees it through release.
    if (!system) return Result::InvalidParam;
    *system = new System();
    return Result::Ok;
}

Result System::setOutput(OutputType output)
{
    Guard guard(state->mixer.lock);
    // Once the device has been probed or the system initialised, the output choice is fixed.
    if (state->initialised || state->probed) return Result::Initialized;
    state->output = output;
    return Result::Ok;
}

Result System::setDriverList(const std::vector<std::string>& drivers)
{
    Guard guard(state->mixer.lock);
    if (state->initialised || state->probed) return Result::Initialized;
    state->drivers = drivers;
    return Result::Ok;
}

Result System::getNumDrivers(int* count)
{
    if (!count) return Result::InvalidParam;
    Guard guard(state->mixer.lock);
    // Offline output has one implied driver and never opens a device.
    if (state->output == OutputType::Offline) {
        *count = 1;
        return Result::Ok;
    }
    if (!state->probed) {
        // Opened paused: nothing is mixed before init.
        state->probed = true;
        std::string error;
        // The callback and the mixer pointer are set here, before the mixer is allocated. The
        // device stays paused until init, so the callback does not run before the tables exist.
        if (!state->device.Open(&Mixer::DeviceCallback, &state->mixer, state->drivers, error))
            state->lastError = "no audio device: " + error;
    }
    *count = state->device.DriverCount();
    return Result::Ok;
}

Result System::setSoftwareChannels(int count)
{
    // Checked before the lock. A count of 0 makes every ranked channel inaudible.
    if (count < 0 || count > MaxChannels) return Result::InvalidParam;
    Guard guard(state->mixer.lock);
    if (state->initialised) return Result::Initialized;
    state->mixer.master.softwareChannels = count;
    return Result::Ok;
}

Result System::init(int maxChannels, unsigned int flags, void* extraDriverData)
{
    // Only zero flags and no extra driver data are accepted.
    if (maxChannels < 1 || maxChannels > MaxChannels || flags != 0 || extraDriverData != nullptr)
        return Result::InvalidParam;
    {
        Guard guard(state->mixer.lock);
        if (state->initialised) return Result::Initialized;
        if (state->output == OutputType::Auto) {
            if (!state->probed) {
                state->probed = true;
                std::string error;
                if (!state->device.Open(&Mixer::DeviceCallback, &state->mixer, state->drivers, error))
                    state->lastError = "no audio device: " + error;
            }
            // Device output without an open device fails here. The system stays uninitialised, so
            // init can be called again.
            if (!state->device.IsOpen()) return Result::Output;
        }
        // Sized before `initialised` is set, so every slot-using call finds a table of at least
        // one slot.
        state->mixer.Allocate(maxChannels);
        state->initialised = true;
    }
    // Outside the lock: starting the device waits on SDL's device lock, which a
    // running callback holds.
    if (state->output == OutputType::Auto) state->device.Pause(false);
    return Result::Ok;
}

Result System::getMasterChannelGroup(ChannelGroup* group)
{
    if (!group) return Result::InvalidParam;
    *group = ChannelGroup();
    Guard guard(state->mixer.lock);
    if (!state->initialised) return Result::Uninitialized;
    group->system = this;
    // A group handle is the system plus the group index. Its generation is never checked.
    group->index = ChannelControl::GroupIndex;
    group->generation = 0;
    return Result::Ok;
}

Result System::createSound(const char* path, Mode mode, Sound** sound)
{
    // A streamFromSeconds of 0 always decodes the whole file into memory.
    return createSound(path, mode, sound, 0.0f, nullptr);
}

Result System::createSound(const char* path, Mode mode, Sound** sound, float streamFromSeconds, std::string* reason)
{
    if (!sound) return Result::InvalidParam;
    *sound = nullptr;
    if (!path || !ValidMode(mode)) return Result::InvalidParam;
    std::vector<float> samples;
    std::shared_ptr<Detail::StreamSource> stream;
    std::string error;
    Result result = Result::Ok;
    // All file work happens outside the lock, so a slow decode does not block the mixing side.
    if (streamFromSeconds > 0.0f) {
        // Read once: kept as it is when it is long enough to stream, else decoded.
        std::vector<unsigned char> bytes;
        result = Detail::ReadFile(path, bytes, error);
        // OpenStreamSource declines files too short to stream. Those are decoded from the bytes
        // already read, and decoding errors are prefixed with the path.
        if (result == Result::Ok && !Detail::OpenStreamSource(bytes, streamFromSeconds, stream)) {
            result = Detail::DecodeMemory(bytes.data(), bytes.size(), samples, error);
            if (result != Result::Ok) error = std::string(path) + ": " + error;
        }
    } else {
        result = Detail::DecodeFile(path, samples, error);
    }
    // The error text is handed over before the lock, on success as well as on failure.
    if (reason) *reason = error;
    Guard guard(state->mixer.lock);
    if (result != Result::Ok) {
        state->lastError = error;
        return result;
    }
    Sound* created = new Sound();
    created->system = this;
    if (stream) {
        created->frames = stream->frames;
        created->streamSource = std::move(stream);
    } else {
        // Interleaved stereo, so two samples per frame.
        created->frames = samples.size() / 2;
        created->samples = std::move(samples);
    }
    created->mode = mode;
    // Kept in the list so release can free any sound its owner never released.
    state->sounds.push_back(created);
    *sound = created;
    return Result::Ok;
}

Result System::playSound(Sound* sound, ChannelGroup group, bool paused, Channel* channel)
{
    // The handle is cleared first, so every failure leaves a null channel.
    if (channel) *channel = Channel();
    if (!channel || !sound || sound->system != this) return Result::InvalidParam;
    // The group must be null or this system's master group.
    if (!group.isNull() && (group.system != this || group.index != ChannelControl::GroupIndex))
        return Result::InvalidParam;
    Mixer& mixer = state->mixer;
    // A streamed sound gets its channel's ring, its first frames decoded at once (so
    // that it starts without a gap); the feeder keeps it filled from then on.
    std::shared_ptr<Detail::Stream> stream;
    if (sound->streamSource) {
        std::string error;
        // The stream decoder is opened and prefilled before the lock, so decoding never holds up
        // the mixer.
        std::unique_ptr<Detail::StreamDecoder> decoder = Detail::StreamDecoder::Open(sound->streamSource, error);
        if (!decoder) {
            Guard guard(mixer.lock);
            state->lastError = error;
            return Result::FileBad;
        }
        stream = std::make_shared<Detail::Stream>(std::move(decoder));
        int prefilled = 0;
        while (prefilled < Detail::Stream::Prefill) {
            const int got = stream->decoder->Read(stream->ring.data() + static_cast<std::size_t>(prefilled) * 2,
                                                  Detail::Stream::Prefill - prefilled);
            // Read returns frames. A result of 0 means the stream ended before Prefill frames, and
            // the ring starts with what there is.
            if (got == 0) break;
            prefilled += got;
        }
        // Publishes the prefilled frames to the ring's reader.
        stream->written.store(static_cast<std::uint64_t>(prefilled));
    }
    Guard guard(mixer.lock);
    // Checked only after prefilling. On failure the stream is simply dropped.
    if (!state->initialised) return Result::Uninitialized;
    // Frees streams whose withdrawal every mixing pass has passed, before more can pile up.
    mixer.CollectRetired();

    // A free slot, searching on from the last one handed out; when every slot plays,
    // the quietest channel (the oldest of equally quiet ones) gives up its slot.
    const std::uint32_t count = static_cast<std::uint32_t>(mixer.shared.size());
    std::uint32_t slot = count;
    // Each slot is synced as it is tried, so one the mixer has ended counts as free. init
    // guarantees count is at least 1, so the modulo is defined.
    for (std::uint32_t step = 0; step < count; ++step) {
        std::uint32_t candidate = (state->cursor + step) % count;
        mixer.Sync(candidate);
        if (!mixer.shared[candidate].active) {
            slot = candidate;
            break;
        }
    }
    if (slot == count) {
        const std::uint64_t now = mixer.clock.load(std::memory_order_acquire);
        float quietest = 0.0f;
        std::uint64_t oldest = 0;
        for (std::uint32_t candidate = 0; candidate < count; ++candidate) {
            const SharedVoice& voice = mixer.shared[candidate];
            const float gain =
                voice.settings.mute ? 0.0f : std::fabs(voice.settings.volume * voice.settings.fade.GainAt(now));
            // The first slot always seeds the choice. After that a lower gain wins, and an equal
            // gain goes to the lower serial, the older start.
            if (slot == count || gain < quietest || (gain == quietest && voice.serial < oldest)) {
                slot = candidate;
                quietest = gain;
                oldest = voice.serial;
            }
        }
    }
    state->cursor = (slot + 1) % count;

    SharedVoice& voice = mixer.shared[slot];
    // Withdraws any stream still held by the slot, whether it was taken over or ended.
    mixer.Retire(voice);
    // Generations skip 0, the value a report holds before any sound has ended or paused in the
    // slot. After 0xFFFFFFFF the next generation is 1.
    voice.generation = voice.generation + 1 == 0 ? 1 : voice.generation + 1;
    voice.active = true;
    voice.dirty = true;
    voice.sound = sound;
    voice.serial = ++state->playSerial;
    // Starts from defaults, so no fade, delay, volume or mute of the slot's previous sound carries
    // over.
    voice.settings = Detail::VoiceSettings();
    voice.settings.samples = sound->samples.data();
    voice.settings.frames = sound->frames;
    voice.settings.loop = sound->mode == LoopNormal;
    voice.settings.loopCount = sound->loopCount;
    voice.settings.paused = paused;
    if (stream) {
        // A streamed sound reads from its ring instead of sample memory. The slot owns the stream
        // and the feeder shares it.
        voice.settings.samples = nullptr;
        voice.settings.stream = stream.get();
        voice.stream = stream;
        state->StartFeeding(std::move(stream));
    }

    channel->system = this;
    channel->index = slot;
    channel->generation = voice.generation;
    return Result::Ok;
}

Result System::update()
{
    Mixer& mixer = state->mixer;
    Guard guard(mixer.lock);
    if (!state->initialised) return Result::Uninitialized;
    // Folds every slot's reports in, which frees slots whose sounds have ended and withdraws their
    // streams.
    for (std::uint32_t slot = 0; slot < mixer.shared.size(); ++slot) mixer.Sync(slot);
    mixer.CollectRetired();
    return Result::Ok;
}

Result System::getSoftwareFormat(int* sampleRate, int* channels) const
{
    // Fixed values; null pointers are skipped.
    if (sampleRate) *sampleRate = SampleRate;
    if (channels) *channels = OutputChannels;
    return Result::Ok;
}

Result System::getDSPClock(std::uint64_t* clock) const
{
    if (!clock) return Result::InvalidParam;
    *clock = state->mixer.clock.load(std::memory_order_acquire);
    return Result::Ok;
}

Result System::mix(float* out, int frames)
{
    {
        Guard guard(state->mixer.lock);
        // Checked under the lock. Rendering then runs without it, the same way the device callback
        // does.
        if (state->output != OutputType::Offline) return Result::Unsupported;
        if (!state->initialised) return Result::Uninitialized;
    }
    // A request for zero frames renders nothing and returns Ok.
    if (!out || frames < 0) return Result::InvalidParam;
    // Slices of one device buffer, so that changes and audibility are re-read as
    // often as with a device.
    constexpr int Slice = 1024;
    // A request for 2500 frames renders slices of 1024, 1024 and 452.
    for (int done = 0; done < frames; done += Slice) {
        // Offline, the streams are fed here, before each slice is mixed.
        state->FeedAll();
        state->mixer.Render(out + static_cast<std::size_t>(done) * 2, std::min(Slice, frames - done));
    }
    return Result::Ok;
}

std::string System::getDriverName() const
{
    Guard guard(state->mixer.lock);
    if (state->output == OutputType::Offline) return "offline";
    return state->device.DriverName();
}

std::string System::getFallbackReason() const
{
    Guard guard(state->mixer.lock);
    return state->device.FallbackReason();
}

std::string System::getLastError() const
{
    Guard guard(state->mixer.lock);
    return state->lastError;
}

Result System::release()
{
    // The feeder is stopped first, so no thread fills a stream while the system is torn down.
    state->StopFeeder();
    // Closing the device waits for a running callback; after it no mixing happens.
    state->device.Close();
    // After the device is closed no mixing can read their samples. Sounds never released are freed
    // here.
    for (Sound* sound : state->sounds) delete sound;
    state->sounds.clear();
    // The State, and the mixer with its retired streams, go with the System.
    delete this;
    return Result::Ok;
}

} // namespace SoundLib
