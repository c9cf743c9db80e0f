// The sound library's mixer (audio/sound/MixerInternal.h): the channel table shared
// with the control side and the per-buffer mixing on the device's thread.

#include "audio/sound/MixerInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace SoundLib::Detail {

namespace {

// Sentinel for "this linear piece never ends". Because it compares greater than any `stop`, it
// never shortens a run in RenderVoice.
constexpr std::uint64_t Never = std::numeric_limits<std::uint64_t>::max();

// out[i] += in[i] * gain over `count` samples.
void MixConstant(float* __restrict out, const float* __restrict in, std::size_t count, float gain)
{
    // `count` counts samples, not frames. The stereo caller passes frames * 2, and both channels
    // get the same gain.
    for (std::size_t i = 0; i < count; ++i) out[i] += in[i] * gain;
}

// Stereo frames with a gain that changes by `slope` every frame.
void MixRamp(float* __restrict out, const float* __restrict in, std::size_t frames, float gain, float slope)
{
    // Frame i gets gain + slope * i on both channels. For example, gain 1.0 and slope -0.25 give
    // frames 0..3 the gains 1.0, 0.75, 0.5 and 0.25.
    for (std::size_t i = 0; i < frames; ++i) {
        const float g = gain + slope * static_cast<float>(i);
        out[2 * i] += in[2 * i] * g;
        out[2 * i + 1] += in[2 * i + 1] * g;
    }
}

std::uint64_t PackPosition(std::uint64_t frame, std::uint32_t generation)
{
    // The frame goes in the upper 40 bits and the generation's low 24 bits in the rest, so readers
    // can only match the low 24 bits of a generation. Frame 3 with generation 5 packs to 3 << 24 |
    // 5 = 50331653.
    return frame << 24 | (generation & 0xFFFFFFu);
}

} // namespace

// ----------------------------------------------------------------------------- envelope

void Envelope::Evaluate(std::uint64_t clock, float& gain, float& slope, std::uint64_t& boundary) const
{
    slope = 0.0f;
    boundary = Never;
    // With no fade points the gain is unity, flat and never changing.
    if (count == 0) {
        gain = 1.0f;
        return;
    }
    // `next` becomes the first point strictly after `clock`. A point exactly at `clock` counts as
    // already reached.
    int next = 0;
    while (next < count && points[next].clock <= clock) ++next;
    // Before the first point, that point's volume holds. The boundary is set to its clock so the
    // render run is cut where interpolation toward later points begins.
    if (next == 0) {
        gain = points[0].volume;
        boundary = points[0].clock;
        return;
    }
    // Past the last point its volume holds forever, so the boundary stays Never.
    if (next == count) {
        gain = points[count - 1].volume;
        return;
    }
    const FadePoint& a = points[next - 1];
    const FadePoint& b = points[next];
    // Here a.clock <= clock < b.clock, so span is at least 1. Doubles keep the interpolation exact
    // for large clocks. For points (100, 0.0) and (200, 1.0) at clock 150, this gives gain 0.5,
    // slope 0.01 and boundary 200.
    const double span = static_cast<double>(b.clock - a.clock);
    const double delta = static_cast<double>(b.volume) - static_cast<double>(a.volume);
    gain = static_cast<float>(a.volume + delta * static_cast<double>(clock - a.clock) / span);
    slope = static_cast<float>(delta / span);
    boundary = b.clock;
}

// Gain at a single clock, without the slope or boundary. It is used for loudness ranking and for
// choosing a slot to take over.
float Envelope::GainAt(std::uint64_t clock) const
{
    float gain, slope;
    std::uint64_t boundary;
    Evaluate(clock, gain, slope, boundary);
    return gain;
}

void Envelope::Prune(std::uint64_t now)
{
    // That point still starts the current piece, or holds its volume, so it is kept. Only the
    // points before it are dropped. For points at 10, 20 and 30 with now = 25, last is 1 and the
    // envelope becomes 20, 30.
    int last = -1; // the last point at or before now still sets the gain
    for (int i = 0; i < count && points[i].clock <= now; ++i) last = i;
    // With no point reached yet, or only the first, nothing can be dropped.
    if (last <= 0) return;
    std::copy(points + last, points + count, points);
    count -= last;
}

bool Envelope::Insert(std::uint64_t clock, float volume)
{
    // A full envelope is left untouched. The caller turns false into TooManyFadePoints.
    if (count == MaxFadePoints) return false;
    int at = count;
    // One step of insertion sort from the end. Because the test is strictly greater, a new point
    // with an existing clock goes after the older ones.
    while (at > 0 && points[at - 1].clock > clock) {
        points[at] = points[at - 1];
        --at;
    }
    points[at] = FadePoint{clock, volume};
    ++count;
    return true;
}

void Envelope::Remove(std::uint64_t from, std::uint64_t to)
{
    // Compacts in place, keeping order. Both ends of the range are inclusive.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (points[i].clock < from || points[i].clock > to) points[kept++] = points[i];
    count = kept;
}

// ----------------------------------------------------------------------------- mixer

void Mixer::Allocate(int channels)
{
    // Every table is sized once. The reports are a plain array because std::atomic cannot be
    // copied into a resizable vector.
    shared.assign(static_cast<std::size_t>(channels), SharedVoice{});
    voices.assign(static_cast<std::size_t>(channels), Voice{});
    ranking.assign(static_cast<std::size_t>(channels), Rank{0.0f, 0});
    reports = std::make_unique<VoiceReport[]>(static_cast<std::size_t>(channels));
}

// Trampoline for the device's C-style callback. `mixer` is the Mixer pointer registered with the
// device in System::init or getNumDrivers.
void Mixer::DeviceCallback(void* mixer, float* out, int frames) { static_cast<Mixer*>(mixer)->Render(out, frames); }

void Mixer::Pull()
{
    // Only slots marked dirty by the control side are copied. Each copy clears the flag while the
    // lock is held.
    for (std::size_t slot = 0; slot < shared.size(); ++slot) {
        SharedVoice& source = shared[slot];
        if (!source.dirty) continue;
        source.dirty = false;
        Voice& voice = voices[slot];
        // Stopped on the control side. Taking the generation keeps a later copy of this slot from
        // counting as a fresh start.
        if (!source.active) {
            voice.active = false;
            voice.generation = source.generation;
            continue;
        }
        // A new generation means a new sound in the slot. It restarts at frame 0 with the full
        // loop count.
        if (voice.generation != source.generation) {
            voice.generation = source.generation;
            voice.active = true;
            voice.settings = source.settings;
            voice.position = 0;
            voice.loopsLeft = source.settings.loopCount;
            continue;
        }
        // A sound the mixer already ended stays ended until the control side starts a new
        // generation.
        if (!voice.active) continue; // ended here; a late change never revives it
        const bool loopChanged =
            voice.settings.loop != source.settings.loop || voice.settings.loopCount != source.settings.loopCount;
        voice.settings = source.settings;
        // Other changes keep the play position and remaining loops. A change to looping restarts
        // the loop count.
        if (loopChanged) voice.loopsLeft = voice.settings.loopCount;
    }
    // The master settings are copied on every successful pull, dirty or not.
    mixMaster = master;
    // Records which withdrawals this copy already reflects. Render compares it with releaseEpoch
    // when it cannot get the lock.
    pulledEpoch = releaseEpoch.load();
}

void Mixer::End(Voice& voice, std::uint32_t slot)
{
    voice.active = false;
    // The release store pairs with the acquire load in Sync, so the control side sees the end for
    // this exact generation.
    reports[slot].ended.store(voice.generation, std::memory_order_release);
}

void Mixer::RenderVoice(Voice& voice, std::uint32_t slot, float* out, std::uint64_t start, std::uint64_t frames,
                        float masterGain, bool masterPaused)
{
    VoiceSettings& s = voice.settings;
    // The buffer is split into runs over which nothing changes. Each run ends at the buffer end,
    // the scheduled end, the fade boundary, the end of the sound or the end of the decoded stream
    // data.
    const std::uint64_t end = start + frames;
    std::uint64_t t = start;
    // The scheduled end acts as soon as the clock reaches it, so that a channel
    // stopped at clock c no longer plays once frame c - 1 has been mixed.
    auto scheduledEnd = [&]() {
        // A delayEnd of 0 means no scheduled end.
        if (s.delayEnd == 0 || s.delayEnd > t) return;
        s.delayEnd = 0;
        if (s.delayStops) {
            End(voice, slot);
            return;
        }
        s.paused = true;
        reports[slot].delayPaused.store(voice.generation, std::memory_order_release);
    };
    // A zero-length sound ends before anything is mixed.
    if (s.frames == 0) End(voice, slot);
    if (voice.active) scheduledEnd();
    while (voice.active && t < end) {
        if (s.paused || masterPaused) {
            // A paused channel keeps its place; only its scheduled end can still come.
            if (s.delayEnd != 0 && s.delayEnd <= end) {
                // The clock jumps straight to the scheduled end while the position stays put, so a
                // paused channel can still be stopped or re-paused on time.
                t = s.delayEnd;
                scheduledEnd();
                continue;
            }
            break;
        }
        std::uint64_t stop = end;
        if (s.delayEnd != 0 && s.delayEnd < stop) stop = s.delayEnd;
        if (s.delayStart > t) { // waiting for its start
            // Until delayStart the channel is silent and its position does not move.
            t = std::min(s.delayStart, stop);
            scheduledEnd();
            continue;
        }
        float gain, slope;
        std::uint64_t boundary;
        s.fade.Evaluate(t, gain, slope, boundary);
        if (boundary < stop) stop = boundary;
        const std::uint64_t left = s.frames - voice.position;
        // The run is capped at what is left of the sound.
        if (left < stop - t) stop = t + left;
        const float* source = nullptr;
        if (s.stream) {
            // What the feeder has decoded, up to the ring's end; none yet: the rest of
            // this buffer is silent and the sound keeps its place.
            std::uint64_t contiguous = 0;
            source = s.stream->ReadPointer(contiguous);
            const std::uint64_t ready = std::min(s.stream->Available(), contiguous);
            // Underrun: nothing is consumed, and the channel resumes from the same frame next
            // buffer.
            if (ready == 0) break;
            if (ready < stop - t) stop = t + ready;
        } else {
            source = s.samples + voice.position * 2;
        }
        const std::uint64_t count = stop - t;

        // A zero base or a flat zero gain skips only the arithmetic. The position below still
        // advances, as it does for channels ranked inaudible.
        const float base = s.mute ? 0.0f : s.volume * masterGain;
        if (voice.audible && base != 0.0f && (gain != 0.0f || slope != 0.0f)) {
            // Two floats per frame, offset from the start of this buffer.
            float* target = out + (t - start) * 2;
            if (slope == 0.0f) MixConstant(target, source, static_cast<std::size_t>(count) * 2, gain * base);
            else MixRamp(target, source, static_cast<std::size_t>(count), gain * base, slope * base);
        }
        if (s.stream) s.stream->Consume(count);
        voice.position += count;
        t = stop;
        if (voice.position >= s.frames) {
            // A loopsLeft of -1 never reaches 0, so it loops forever. A loop count of 2 plays the
            // sound three times: 2 goes to 1, then to 0, then the sound ends.
            if (s.loop && voice.loopsLeft != 0) {
                voice.position = 0;
                if (voice.loopsLeft > 0) --voice.loopsLeft;
            } else {
                End(voice, slot);
            }
        }
        if (voice.active) scheduledEnd();
    }
    // Published once per buffer. Channel::getPosition keeps only a value whose generation bits
    // match its handle.
    reports[slot].position.store(PackPosition(voice.position, voice.generation), std::memory_order_relaxed);
}

void Mixer::Render(float* out, int frames)
{
    // Set before touching the lock, so WaitForRelease and CollectRetired never miss a pass in
    // progress.
    mixing.store(true);
    // The mixer normally skips a busy lock and mixes with its last copy. It waits only if sample
    // data was withdrawn since that copy.
    if (lock.try_lock()) {
        Pull();
        lock.unlock();
    } else if (releaseEpoch.load() != pulledEpoch) {
        // Sample data was withdrawn: the old copy of the table may point at it.
        std::lock_guard<std::mutex> guard(lock);
        Pull();
    }
    // The output is overwritten, not added to, so the buffer starts at silence.
    if (frames > 0) std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(float));
    const std::uint64_t start = clock.load(std::memory_order_relaxed);
    const float masterGain = mixMaster.mute ? 0.0f : mixMaster.volume;
    const bool masterPaused = mixMaster.paused;

    // Past the software channel count, only the loudest channels are heard.
    std::size_t candidates = 0;
    // Paused channels stay audible but are not ranked, so they take none of the software channel
    // budget.
    for (std::size_t slot = 0; slot < voices.size(); ++slot) {
        Voice& voice = voices[slot];
        if (!voice.active) continue;
        voice.audible = true;
        if (masterPaused || voice.settings.paused) continue;
        const float gain =
            voice.settings.mute ? 0.0f : std::fabs(voice.settings.volume * voice.settings.fade.GainAt(start));
        ranking[candidates++] = Rank{gain, static_cast<std::uint32_t>(slot)};
    }
    // A negative setting counts as 0. A limit of 0 makes every ranked channel inaudible.
    const std::size_t limit = static_cast<std::size_t>(std::max(mixMaster.softwareChannels, 0));
    if (candidates > limit) {
        auto louder = [](const Rank& a, const Rank& b) {
            return a.gain > b.gain || (a.gain == b.gain && a.slot < b.slot);
        };
        // Moves the `limit` loudest candidates to the front, with ties going to the lower slot.
        // Everything after them is silenced for this buffer only and still advances.
        std::nth_element(ranking.begin(), ranking.begin() + static_cast<std::ptrdiff_t>(limit),
                         ranking.begin() + static_cast<std::ptrdiff_t>(candidates), louder);
        for (std::size_t i = limit; i < candidates; ++i) voices[ranking[i].slot].audible = false;
    }

    // A zero-frame call still pulls changes but leaves the clock where it is.
    if (frames > 0) {
        for (std::size_t slot = 0; slot < voices.size(); ++slot)
            if (voices[slot].active)
                RenderVoice(voices[slot], static_cast<std::uint32_t>(slot), out, start,
                            static_cast<std::uint64_t>(frames), masterGain, masterPaused);
        // The release store pairs with the control side's acquire loads. Those loads read it as
        // the clock for the next buffer.
        clock.store(start + static_cast<std::uint64_t>(frames), std::memory_order_release);
    }
    // Tells the control side that every withdrawal up to pulledEpoch is no longer read by any
    // finished pass.
    completedEpoch.store(pulledEpoch);
    mixing.store(false);
}

void Mixer::Sync(std::uint32_t slot)
{
    SharedVoice& voice = shared[slot];
    if (!voice.active) return;
    VoiceReport& report = reports[slot];
    std::uint32_t generation = voice.generation;
    // The mixer ended this generation, so the slot is freed here and any stream it played is
    // withdrawn.
    if (report.ended.load(std::memory_order_acquire) == generation) {
        voice.active = false;
        voice.sound = nullptr;
        Retire(voice);
        return;
    }
    // A scheduled pause was reached. The control side's copy now reads as paused with no pending
    // end. The compare-exchange clears the report only if it still names this generation.
    if (report.delayPaused.load(std::memory_order_acquire) == generation) {
        voice.settings.paused = true;
        voice.settings.delayEnd = 0;
        report.delayPaused.compare_exchange_strong(generation, 0);
    }
}

// Spins while a pass is running whose predecessor completed with an epoch older than `epoch`. It
// must be called without the lock, because such a pass may itself be waiting for the lock.
void Mixer::WaitForRelease(std::uint64_t epoch) const
{
    while (mixing.load() && completedEpoch.load() < epoch) std::this_thread::yield();
}

void Mixer::Retire(SharedVoice& voice)
{
    // Channels playing in-memory samples have nothing to withdraw.
    if (!voice.stream) return;
    // The flag makes FeedAll drop the stream. Clearing the pointer and marking the slot dirty
    // makes the next Pull stop reading it.
    voice.stream->retired.store(true);
    voice.settings.stream = nullptr;
    voice.dirty = true;
    // Bumping the epoch forces a mixing pass that cannot get the lock to wait for it rather than
    // keep the old pointer.
    const std::uint64_t epoch = releaseEpoch.fetch_add(1) + 1;
    retired.emplace_back(epoch, std::move(voice.stream));
    voice.stream.reset();
}

void Mixer::CollectRetired()
{
    // A pass that began before a stream was withdrawn may still read it until it ends;
    // a later pass copies the table again first.
    const bool idle = !mixing.load();
    // An idle mixer frees everything. Otherwise only streams withdrawn at or before the last
    // completed pass's epoch are freed.
    const std::uint64_t completed = completedEpoch.load();
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [&](const auto& entry) { return idle || entry.first <= completed; }),
                  retired.end());
}

} // namespace SoundLib::Detail
