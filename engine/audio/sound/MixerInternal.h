#pragma once

// Engine-internal (not installed): the mixer behind SoundLib::System. Two sides
// share it:
//
// - the control side (any thread, through the System) edits the channel table
//   `shared` and the master settings while holding `lock`;
// - the mixing side (the device's thread, or System::mix offline) keeps its own copy
//   of every channel. At the start of each buffer it *tries* the lock; when it gets
//   it, it copies the channels marked dirty. It never waits for the lock, never
//   allocates and never touches files.
//
// What the mixing side finds out on its own (a sound has ended, a scheduled pause
// was reached, the play position) goes back through per-channel atomics, tagged with
// the channel's generation so that a report about an older sound in the same slot
// is never mistaken for the current one.

#include "audio/sound/SoundLib.h"
#include "audio/sound/StreamInternal.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace SoundLib::Detail {

struct FadePoint {
    std::uint64_t clock = 0;
    float volume = 1.0f;
};

// A channel's fade points, sorted by clock (points with equal clocks keep their
// insertion order).
struct Envelope {
    int count = 0;
    FadePoint points[MaxFadePoints];

    // Gain at `clock`, its change per frame and the clock where the current linear
    // piece ends (UINT64_MAX when it never does).
    void Evaluate(std::uint64_t clock, float& gain, float& slope, std::uint64_t& boundary) const;
    float GainAt(std::uint64_t clock) const;
    // Drops points that can no longer affect any frame at or after `now`.
    void Prune(std::uint64_t now);
    bool Insert(std::uint64_t clock, float volume);
    void Remove(std::uint64_t from, std::uint64_t to);
};

struct VoiceSettings {
    const float* samples = nullptr; // interleaved stereo
    Stream* stream = nullptr;       // a streamed sound's ring (instead of samples)
    std::uint64_t frames = 0;
    bool loop = false;
    int loopCount = -1;
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    Envelope fade;
    std::uint64_t delayStart = 0;
    std::uint64_t delayEnd = 0;
    bool delayStops = true;
};

// One slot of the channel table as the control side sees it.
struct SharedVoice {
    std::uint32_t generation = 0; // bumped for every sound started in the slot
    bool active = false;
    bool dirty = false; // settings changed since the mixer last copied them
    Sound* sound = nullptr;
    std::uint64_t serial = 0; // start order, for choosing a channel to take over
    VoiceSettings settings;
    std::shared_ptr<Stream> stream; // a streamed sound's ring, while the slot plays it
};

// Reports from the mixing side, one per slot.
struct VoiceReport {
    std::atomic<std::uint32_t> ended{0};       // generation of a sound that ended
    std::atomic<std::uint32_t> delayPaused{0}; // generation paused by its scheduled end
    std::atomic<std::uint64_t> position{0};    // frame << 24 | generation & 0xFFFFFF
};

struct MasterSettings {
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
    int softwareChannels = 64;
};

struct Mixer {
    // ---- control side, guarded by `lock`
    std::mutex lock;
    std::vector<SharedVoice> shared;
    MasterSettings master;
    // Bumped (under the lock) whenever sample data is withdrawn from the table. A
    // mixing pass that cannot get the lock may go on with its own copy of the table
    // only while this has not moved since its last copy; otherwise it waits for the
    // lock, so it never reads samples that are about to be freed.
    std::atomic<std::uint64_t> releaseEpoch{0};

    // ---- written by the mixing side, read anywhere
    std::unique_ptr<VoiceReport[]> reports;
    std::atomic<std::uint64_t> clock{0};
    std::atomic<bool> mixing{false};
    std::atomic<std::uint64_t> completedEpoch{0};

    // Sizes every table; called once, before any mixing.
    void Allocate(int channels);
    int ChannelCount() const { return static_cast<int>(shared.size()); }

    // Mixing side: renders `frames` frames (interleaved stereo) into `out`, which it
    // overwrites, and advances the clock.
    void Render(float* out, int frames);
    static void DeviceCallback(void* mixer, float* out, int frames);

    // Control side, lock held: folds the reports of slot i into the table.
    void Sync(std::uint32_t slot);
    // Control side, lock not held: waits until no mixing pass that began before
    // releaseEpoch reached `epoch` is still running.
    void WaitForRelease(std::uint64_t epoch) const;
    // Control side, lock held: a slot stops playing its stream; the stream is freed by
    // CollectRetired once no mixing pass can still read it.
    void Retire(SharedVoice& voice);
    void CollectRetired();

    // ---- control side, guarded by `lock`: streams no longer played, with the
    // releaseEpoch they were withdrawn at.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Stream>>> retired;

private:
    struct Voice {
        std::uint32_t generation = 0;
        bool active = false;
        bool audible = true;
        VoiceSettings settings;
        std::uint64_t position = 0;
        int loopsLeft = 0;
    };
    struct Rank {
        float gain;
        std::uint32_t slot;
    };

    void Pull();
    void RenderVoice(Voice& voice, std::uint32_t slot, float* out, std::uint64_t start, std::uint64_t frames,
                     float masterGain, bool masterPaused);
    void End(Voice& voice, std::uint32_t slot);

    std::vector<Voice> voices;
    std::vector<Rank> ranking;
    MasterSettings mixMaster;
    std::uint64_t pulledEpoch = 0;
};

} // namespace SoundLib::Detail
