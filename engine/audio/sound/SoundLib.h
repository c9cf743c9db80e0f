#pragma once

// The engine's sound library: a software mixer behind a small low-level interface of
// a system, sounds, channels and one master channel group.
//
//   SoundLib::System* system = nullptr;
//   SoundLib::System_Create(&system);
//   int drivers = 0;
//   system->getNumDrivers(&drivers);            // 0: no output device at all
//   system->setSoftwareChannels(32);
//   if (drivers != 0) system->init(256, 0, nullptr);
//   SoundLib::ChannelGroup master;
//   system->getMasterChannelGroup(&master);
//   SoundLib::Sound* sound = nullptr;
//   system->createSound("LumoraLib/test.ogg", SoundLib::ModeDefault, &sound);
//   SoundLib::Channel channel;
//   system->playSound(sound, master, false, &channel);
//   ...once per frame: system->update();
//
// Sounds (Ogg Vorbis or WAV) are decoded once, when created, into the mixing format:
// 48 kHz, stereo, 32-bit float; or, when created as streams (long sounds: music),
// kept as their file's data and decoded into a small ring per playing channel by the
// library's feeding thread (by System::mix itself with offline output). The mixer
// runs on the audio device's thread and never allocates, reads files or decodes there.
//
// Channels and channel groups are small value handles. A null handle, the handle of
// a channel whose sound has ended or was stopped, and the handle of a channel whose
// slot has since been given to a newer sound all behave the same: the channel reports
// that it is not playing and every other call is ignored (Result::InvalidHandle).
// Only getSystemObject and getDSPClock still answer for a stale (non-null) handle,
// so that arithmetic on the clock around such a call stays harmless. Every call
// returns a Result; none of them throws. Getters write a defined value (false, 0,
// null) when they fail.
//
// Clocks ("DSP clocks") count output frames at 48 kHz since the system was
// initialised. Fade points and scheduled stops are given on this clock and act on
// the exact frame.
//
// Thread safety: every call may be made from any thread; each takes the system's
// one lock for a few field writes. The mixer only ever tries that lock: when it is
// busy the mixer renders with the settings it already has and picks the changes up
// one buffer later (it waits for the lock only right after a sound was released).
// System::release must not overlap any other call, and System::mix not itself.

#include "core/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SoundLib {

enum class Result {
    Ok,
    InvalidHandle, // null channel or group, or a channel that no longer plays
    InvalidParam,  // argument out of range or null where a value is needed
    Uninitialized, // the system has not been initialised (or its init failed)
    Initialized,   // the call is only allowed before init
    FileNotFound,  // the file cannot be opened
    FileBad,       // the file is corrupt, truncated or of an unknown format
    Output,        // no output device could be opened
    Unsupported,   // the operation does not apply to this kind of handle
    TooManyFadePoints,
};
LUMORA_API const char* ResultString(Result result);

// Sound and channel modes (values as stored in the engine's data).
enum Mode : unsigned int {
    ModeDefault = 0x0, // loop off
    LoopOff = 0x1,
    LoopNormal = 0x2, // repeat from the start, LoopCount more times (-1: forever)
};

// Where the mixed sound goes.
enum class OutputType {
    Auto,    // an audio device (SDL's own choice, then SDL's dummy driver)
    Offline, // no device: the program calls System::mix to render frames itself
};

constexpr int SampleRate = 48000; // of the mixing format and of every clock
constexpr int OutputChannels = 2;
constexpr int MaxChannels = 4096; // largest channel count accepted by init
constexpr int MaxFadePoints = 16; // pending fade points per channel

class System;
class Sound;
namespace Detail {
struct Mixer;
struct StreamSource;
} // namespace Detail

// What channels and the master group have in common. A default-constructed handle
// is null.
class LUMORA_API ChannelControl {
public:
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;  // false when the call fails
    Result isPlaying(bool* playing) const; // false when the call fails
    Result setVolume(float volume);        // linear gain, 0 silent, 1 unchanged
    Result getVolume(float* volume) const;
    Result setMute(bool mute);
    Result getMute(bool* mute) const;
    Result getSystemObject(System** system) const;
    // dspClock: the clock of this channel, parentClock: the clock of the group it
    // plays in. Both run on the system's output clock and read the same value.
    Result getDSPClock(std::uint64_t* dspClock, std::uint64_t* parentClock) const;
    // Channels only: the channel's volume is also scaled by a fade envelope that
    // runs linearly from point to point; before the first point it holds the first
    // volume, after the last the last one. Points at or before the current clock
    // that no longer matter are dropped, so a channel keeps at most MaxFadePoints
    // pending points.
    Result addFadePoint(std::uint64_t dspClock, float volume);
    Result removeFadePoints(std::uint64_t fromClock, std::uint64_t toClock);
    // Channels only: the channel stays silent until `startClock` (0: no wait) and at
    // `endClock` (0: never) it stops when `stopChannels` is set, else it pauses.
    Result setDelay(std::uint64_t startClock, std::uint64_t endClock, bool stopChannels);

    bool isNull() const { return system == nullptr; }

protected:
    friend class System;
    static constexpr std::uint32_t GroupIndex = 0xFFFFFFFFu;

    System* system = nullptr;
    std::uint32_t index = 0;      // channel slot, or GroupIndex for the master group
    std::uint32_t generation = 0; // which sound of the slot this handle names
};

class LUMORA_API Channel : public ChannelControl {
public:
    // Changes the loop mode of the playing sound (LoopOff or LoopNormal; a loop
    // count set by setLoopCount is kept). Setting either resets the loops left.
    Result setMode(Mode mode);
    Result getMode(Mode* mode) const;
    Result setLoopCount(int count); // -1: forever, 0: play once, n: n repeats
    Result getLoopCount(int* count) const;
    Result getCurrentSound(Sound** sound) const;
    // Frames played from the start of the sound (within the current loop).
    Result getPosition(std::uint64_t* frame) const;
};

class LUMORA_API ChannelGroup : public ChannelControl {
public:
    // The group itself is owned by its system; releasing it does nothing else.
    Result release();
};

// A decoded sound. Created by System::createSound, owned by its system until
// released. Its mode and loop count are the defaults of the channels that play it
// from then on; channels already playing keep theirs.
class LUMORA_API Sound {
public:
    Result setMode(Mode mode); // ModeDefault / LoopOff or LoopNormal
    Result getMode(Mode* mode) const;
    Result setLoopCount(int count); // -1 (the default): forever
    Result getLoopCount(int* count) const;
    // Length in frames of the mixing format.
    Result getLength(std::uint64_t* frames) const;
    Result getSystemObject(System** system) const;
    // Stops every channel playing the sound and frees it.
    Result release();

private:
    friend class System;
    Sound() = default;
    ~Sound() = default;

    System* system = nullptr;
    std::vector<float> samples; // interleaved stereo at 48 kHz
    // A streamed sound: what each channel that plays it decodes (samples stay empty).
    std::shared_ptr<const Detail::StreamSource> streamSource;
    std::uint64_t frames = 0;
    Mode mode = ModeDefault;
    int loopCount = -1;
};

class LUMORA_API System {
public:
    // Before init. Auto is the default.
    Result setOutput(OutputType output);
    // Before init, Auto output only: the SDL audio drivers to try, in order ("" for
    // SDL's own choice). Empty (the default): SDL's own choice, then "dummy".
    Result setDriverList(const std::vector<std::string>& drivers);
    // Number of output devices: 1 when a device opened (the dummy driver counts),
    // 0 when none did. Offline output counts one. The device opened here (paused)
    // is the one init starts.
    Result getNumDrivers(int* count);
    // The most channels mixed audibly at once; beyond that the quietest channels
    // play on silently. Default 64; before init.
    Result setSoftwareChannels(int count);
    // Starts mixing with `maxChannels` channel slots (1 to MaxChannels). Flags must
    // be 0 and extraDriverData null. When every slot plays, a new sound takes the
    // slot of the quietest channel (the oldest of equally quiet ones).
    Result init(int maxChannels, unsigned int flags, void* extraDriverData);
    Result getMasterChannelGroup(ChannelGroup* group);
    // Loads and decodes the file (Ogg Vorbis or WAV, told apart by content). Mode
    // ModeDefault, LoopOff or LoopNormal. Works before init. FileNotFound when the
    // file cannot be read; FileBad, with the reason in getLastError, when it is
    // corrupt, truncated or of another format. *sound is null on failure.
    Result createSound(const char* path, Mode mode, Sound** sound);
    // The same, with the reason of a failure in `error` (the caller's own, unlike
    // getLastError, which another thread's failure may change), and sounds at least
    // `streamFromSeconds` long kept as the file's bytes and decoded as they play
    // (getLength is known at once; a stream's damage found while it plays ends it).
    Result createSound(const char* path, Mode mode, Sound** sound, float streamFromSeconds, std::string* error);
    // Starts the sound on a fresh channel of the group (a null group means the master
    // group) at volume 1; with `paused` it waits for setPaused(false). The channel's
    // handle is written back (null on failure).
    Result playSound(Sound* sound, ChannelGroup group, bool paused, Channel* channel);
    // The frame function: folds the ends and scheduled pauses the mixer reported into
    // the channel table. Channel queries are exact without it.
    Result update();
    Result getSoftwareFormat(int* sampleRate, int* channels) const;
    Result getDSPClock(std::uint64_t* clock) const;
    // Offline output only: renders `frames` frames (interleaved stereo float) into
    // `out`, advancing the clock. Not to be called concurrently with itself.
    Result mix(float* out, int frames);
    // Name of the audio driver in use ("offline" for offline output, "" before it is
    // known).
    std::string getDriverName() const;
    // Why the drivers tried before the one in use did not open ("" when the first
    // one did, or before a device was opened).
    std::string getFallbackReason() const;
    // Reason for the last failed createSound or init.
    std::string getLastError() const;
    // Closes the device, frees every sound and the system itself.
    Result release();

private:
    friend LUMORA_API Result System_Create(System** system);
    friend class ChannelControl;
    friend class Channel;
    friend class ChannelGroup;
    friend class Sound;

    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    struct State;
    std::unique_ptr<State> state;
};

// Creates a system object (not yet initialised).
LUMORA_API Result System_Create(System** system);

} // namespace SoundLib
