/*
 * Connects the engine's audio to SDL: it opens an output device and decodes or converts sample
 * data to the device format of 32-bit floats at AudioChannels and AudioSampleRate. AudioDevice
 * tries drivers in order, and each one initialises the audio subsystem before a device is opened
 * on it. SDL then pulls frames through Trampoline into the stored callback, so the callback and
 * its user data must be set before the device starts. Whole sounds go through Convert in one call,
 * while AudioConverter wraps an SDL stream for piecewise conversion. Every temporary SDL hint is
 * set, used and reset under one process-wide mutex.
 */
#include "platform/AudioDevice.h"
#include "platform/SystemInternal.h"

#include <SDL.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace Host {

namespace {

// Requested device buffer in frames; the size SDL actually grants is kept in bufferFrames.
constexpr int DeviceBufferFrames = 1024;

// Hints are process-wide: the few calls that set one for their own duration hold
// this lock so that two threads loading sounds do not undo each other's hint.
std::mutex& HintMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool IsSupportedLayout(int channels, int sampleRate)
{
    // Limits shared by Convert, ReadWavSamples and AudioConverter: 1 to 8 channels and 1000 to
    // 768000 Hz.
    return channels >= 1 && channels <= 8 && sampleRate >= 1000 && sampleRate <= 768000;
}

// Converts the samples to the device format, appending them to `out`. Slices keep
// the scratch memory small for long sounds.
bool Convert(SDL_AudioFormat format, int channels, int sampleRate, const unsigned char* bytes, std::size_t size,
             std::vector<float>& out, std::string& error)
{
    if (!IsSupportedLayout(channels, sampleRate)) {
        error =
            "unsupported layout: " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    // Bytes per input frame, e.g. 16-bit stereo gives 2 × 2 = 4; a slice is 16384 such frames.
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    const std::size_t slice = frameBytes * 16384;
    // A trailing partial frame is ignored.
    const std::size_t usable = size - size % frameBytes;
    // Expected output frames, computed in 64 bits so large inputs cannot overflow. Example: 22050
    // input frames at 22050 Hz give AudioSampleRate frames, one second.
    const std::size_t frames = static_cast<std::size_t>(static_cast<std::uint64_t>(usable / frameBytes) *
                                                        AudioSampleRate / static_cast<std::uint64_t>(sampleRate));
    const std::size_t start = out.size();
    out.reserve(start + frames * AudioChannels);

    if (sampleRate == AudioSampleRate) {
        // Same rate: SDL's one-pass converter, exact in length.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), sampleRate, AUDIO_F32SYS, AudioChannels,
                              AudioSampleRate) < 0) {
            error = std::string("cannot convert the samples: ") + SDL_GetError();
            return false;
        }
        // SDL converts in place and may grow the data by len_mult, so the scratch buffer is sized
        // for the largest result of a slice.
        std::vector<Uint8> scratch(slice * static_cast<std::size_t>(cvt.len_mult));
        for (std::size_t at = 0; at < usable; at += slice) {
            const std::size_t count = usable - at < slice ? usable - at : slice;
            std::memcpy(scratch.data(), bytes + at, count);
            cvt.buf = scratch.data();
            cvt.len = static_cast<int>(count);
            if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
                error = std::string("cannot convert the samples: ") + SDL_GetError();
                out.resize(start);
                return false;
            }
            // When no conversion is needed the input is already in the device format and is copied
            // as it is.
            const std::size_t produced = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : count;
            if (produced < sizeof(float)) continue;
            const std::size_t at2 = out.size();
            out.resize(at2 + produced / sizeof(float));
            // Only whole floats are appended; a leftover byte count smaller than a float is
            // dropped.
            std::memcpy(out.data() + at2, scratch.data(), (produced / sizeof(float)) * sizeof(float));
        }
        return true;
    }

    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), sampleRate, AUDIO_F32SYS,
                                                 AudioChannels, AudioSampleRate);
    if (!stream) {
        error = std::string("cannot convert the samples: ") + SDL_GetError();
        return false;
    }
    // Moves everything the stream has ready into `out`, trimming `out` to the bytes actually
    // received; a negative read reports failure.
    auto drain = [&]() {
        for (;;) {
            int available = SDL_AudioStreamAvailable(stream);
            if (available <= 0) return true;
            std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(available) / sizeof(float));
            int got = SDL_AudioStreamGet(stream, out.data() + at, available);
            if (got < 0) return false;
            out.resize(at + static_cast<std::size_t>(got) / sizeof(float));
            if (got == 0) return true;
        }
    };
    bool ok = true;
    for (std::size_t at = 0; ok && at < usable; at += slice) {
        std::size_t count = usable - at < slice ? usable - at : slice;
        ok = SDL_AudioStreamPut(stream, bytes + at, static_cast<int>(count)) == 0 && drain();
    }
    // SDL's stream holds the last few hundred frames back even when flushed: feed it
    // silence until the whole sound has come out, then cut the output to the sound's
    // own length.
    const std::vector<unsigned char> silence(frameBytes * 1024, format == AUDIO_U8 ? 0x80 : 0x00);
    for (int round = 0; ok && out.size() - start < frames * AudioChannels && round < 64; ++round)
        ok = SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 && drain();
    // The SDL error is read before the stream is freed, so a later SDL call cannot replace it.
    if (!ok) error = std::string("cannot convert the samples: ") + SDL_GetError();
    SDL_FreeAudioStream(stream);
    if (!ok) {
        // On failure `out` goes back to its length on entry, keeping whatever the caller had in it
        // before.
        out.resize(start);
        return false;
    }
    if (out.size() - start > frames * AudioChannels) out.resize(start + frames * AudioChannels);
    return true;
}

// Reads a whole WAV file from memory (a file whose chunks are cut short is refused
// instead of read in part). The caller frees `buffer` with SDL_FreeWAV; an empty data
// chunk gives no buffer.
bool LoadWav(const unsigned char* bytes, std::size_t size, SDL_AudioSpec& layout, Uint8*& buffer, Uint32& length,
             std::string& error)
{
    // SDL_RWFromConstMem takes an int size, so larger inputs are refused here.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!source) {
        error = SDL_GetError();
        return false;
    }
    SDL_zero(layout);
    buffer = nullptr;
    length = 0;
    SDL_AudioSpec* loaded;
    {
        std::lock_guard<std::mutex> lock(HintMutex());
        SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "strict", SDL_HINT_OVERRIDE);
        // The source is closed by this call (freesrc = 1), whether it succeeds or not.
        loaded = SDL_LoadWAV_RW(source, 1, &layout, &buffer, &length);
        SDL_ResetHint(SDL_HINT_WAVE_TRUNCATION);
    }
    if (!loaded) {
        error = std::string("not a readable WAV file: ") + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

AudioDevice::~AudioDevice() { Close(); }

// SDL passes a byte count; dividing by the float frame size gives frames, e.g. 8192 bytes of
// two-channel float audio are 1024 frames.
void AudioDevice::Trampoline(void* self, unsigned char* stream, int length)
{
    auto* device = static_cast<AudioDevice*>(self);
    device->callback(device->user, reinterpret_cast<float*>(stream),
                     length / static_cast<int>(sizeof(float) * AudioChannels));
}

bool AudioDevice::Open(AudioCallback callbackFunction, void* userData, const std::vector<std::string>& drivers,
                       std::string& error)
{
    // Reopening first releases any device and subsystem held from an earlier Open.
    Close();
    error.clear();
    callback = callbackFunction;
    user = userData;
    // An empty list means SDL's own choice first (no hint set), then the dummy driver.
    const std::vector<std::string> order = drivers.empty() ? std::vector<std::string>{"", "dummy"} : drivers;
    System::QuietSoundLibrary quiet;

    for (const std::string& name : order) {
        const std::string label = name.empty() ? std::string("default") : name;
        int started;
        {
            std::lock_guard<std::mutex> lock(HintMutex());
            if (!name.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name.c_str(), SDL_HINT_OVERRIDE);
            started = SDL_InitSubSystem(SDL_INIT_AUDIO);
            if (!name.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
        if (started != 0) {
            // Each failed driver adds "label: message" to `error`, separated by "; ", and the next
            // driver is tried.
            error += (error.empty() ? "" : "; ") + label + ": " + SDL_GetError();
            continue;
        }

        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = AudioSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = AudioChannels;
        want.samples = DeviceBufferFrames;
        want.callback = &AudioDevice::Trampoline;
        want.userdata = this;
        SDL_AudioSpec have;
        SDL_zero(have);
        // No format changes allowed: SDL converts to whatever the hardware needs.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            error += (error.empty() ? "" : "; ") + label + ": " + SDL_GetError();
            // The subsystem started for this driver is shut down again before the next attempt.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            continue;
        }
        device = id;
        ownsSubsystem = true;
        const char* current = SDL_GetCurrentAudioDriver();
        driver = current ? current : "";
        bufferFrames = have.samples;
        // The failures of the drivers tried before this one are kept as the reason for falling
        // back; the returned error is cleared.
        fallbackReason = error;
        error.clear();
        return true;
    }
    if (error.empty()) error = "no audio driver to try";
    return false;
}

// Safe to call repeatedly: each part is released only while it is held, and the reported fields
// are reset every time.
void AudioDevice::Close()
{
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (ownsSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem = false;
    }
    driver.clear();
    fallbackReason.clear();
    bufferFrames = 0;
}

void AudioDevice::Pause(bool paused)
{
    // Does nothing while no device is open.
    if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

bool DecodeWav(const unsigned char* bytes, std::size_t size, std::vector<float>& out, std::string& error)
{
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!LoadWav(bytes, size, format, buffer, length, error)) return false;
    bool ok;
    // Data already in the device format skips conversion and is appended directly, whole floats
    // only.
    if (format.format == AUDIO_F32SYS && format.channels == AudioChannels && format.freq == AudioSampleRate) {
        // An empty data chunk gives no buffer at all: nothing is copied.
        const std::size_t samples = length / sizeof(float);
        if (samples > 0 && buffer) {
            const std::size_t at = out.size();
            out.resize(at + samples);
            std::memcpy(out.data() + at, buffer, samples * sizeof(float));
        }
        ok = true;
    } else {
        ok = Convert(format.format, format.channels, format.freq, buffer, length, out, error);
    }
    // Freed on both paths, once the samples have been copied or converted.
    SDL_FreeWAV(buffer);
    return ok;
}

bool ConvertToDeviceFormat(const float* samples, std::size_t frames, int channels, int sampleRate,
                           std::vector<float>& out, std::string& error)
{
    // Checked here because the byte count below is computed from the channel count before Convert
    // checks the layout; the samples are read as interleaved floats.
    if (channels <= 0) {
        error = "no channels";
        return false;
    }
    return Convert(AUDIO_F32SYS, channels, sampleRate, reinterpret_cast<const unsigned char*>(samples),
                   frames * static_cast<std::size_t>(channels) * sizeof(float), out, error);
}

// Gives callers SDL's float format code without including SDL.
int FloatSampleFormat() { return AUDIO_F32SYS; }

// Returns the data chunk unconverted, in its own format, channel count and rate, after the same
// layout limits as Convert.
bool ReadWavSamples(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& samples, int& format,
                    int& channels, int& sampleRate, std::string& error)
{
    SDL_AudioSpec layout;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!LoadWav(bytes, size, layout, buffer, length, error)) return false;
    if (!IsSupportedLayout(layout.channels, layout.freq)) {
        SDL_FreeWAV(buffer);
        error = "unsupported layout: " + std::to_string(layout.channels) + " channels at " + std::to_string(layout.freq) +
                " Hz";
        return false;
    }
    samples.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    format = layout.format;
    channels = layout.channels;
    sampleRate = layout.freq;
    return true;
}

AudioConverter::~AudioConverter()
{
    if (stream) SDL_FreeAudioStream(static_cast<SDL_AudioStream*>(stream));
}

bool AudioConverter::Open(int format, int channels, int sampleRate, std::string& error)
{
    // Any earlier stream is released first; after a failure the converter holds none, and Put and
    // Get then do nothing.
    if (stream) SDL_FreeAudioStream(static_cast<SDL_AudioStream*>(stream));
    stream = nullptr;
    if (!IsSupportedLayout(channels, sampleRate)) {
        error =
            "unsupported layout: " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    const SDL_AudioFormat sdlFormat = static_cast<SDL_AudioFormat>(format);
    stream = SDL_NewAudioStream(sdlFormat, static_cast<Uint8>(channels), sampleRate, AUDIO_F32SYS, AudioChannels,
                                AudioSampleRate);
    if (!stream) {
        error = std::string("cannot convert the samples: ") + SDL_GetError();
        return false;
    }
    // frameBytes and sourceFormat change only on success, so they always describe the open stream.
    frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(sdlFormat) / 8) * static_cast<std::size_t>(channels);
    sourceFormat = format;
    return true;
}

bool AudioConverter::PutSilence(std::size_t frames)
{
    // Unsigned 8-bit input is silent at 0x80, every other format at 0.
    const std::vector<unsigned char> silence(frameBytes * frames, sourceFormat == AUDIO_U8 ? 0x80 : 0x00);
    return Put(silence.data(), silence.size());
}

bool AudioConverter::Put(const void* samples, std::size_t bytes)
{
    // Fails without a stream or when the byte count does not fit SDL's int.
    return stream && bytes <= static_cast<std::size_t>(INT_MAX) &&
           SDL_AudioStreamPut(static_cast<SDL_AudioStream*>(stream), samples, static_cast<int>(bytes)) == 0;
}

int AudioConverter::Get(float* out, int frames)
{
    if (!stream || frames <= 0) return 0;
    const int got = SDL_AudioStreamGet(static_cast<SDL_AudioStream*>(stream), out,
                                       frames * static_cast<int>(sizeof(float)) * AudioChannels);
    // Bytes are turned back into whole frames, and an SDL error counts as 0 frames.
    return got > 0 ? got / static_cast<int>(sizeof(float) * AudioChannels) : 0;
}

void AudioConverter::Clear()
{
    // Discards everything buffered in the stream, input and output alike.
    if (stream) SDL_AudioStreamClear(static_cast<SDL_AudioStream*>(stream));
}

} // namespace Host
