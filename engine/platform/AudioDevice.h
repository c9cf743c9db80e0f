#pragma once

// The audio output device and the audio format conversions, on SDL2. The sound
// library mixes in one fixed format, the device format: 48 kHz, two interleaved
// channels (left, right), 32-bit float samples.

#include "core/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Host {

constexpr int AudioSampleRate = 48000;
constexpr int AudioChannels = 2;

// Called on the device's own thread to fill `frames` frames of the device format.
using AudioCallback = void (*)(void* user, float* out, int frames);

class LUMORA_API AudioDevice {
public:
    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Opens an output device in the device format, paused. The drivers are tried in
    // order; an empty name stands for SDL's own choice (which honours the
    // SDL_AUDIODRIVER variable). With an empty list the order is: SDL's own choice,
    // then "dummy", which plays nothing in real time, so that a machine without a
    // sound card still runs. Returns false, with the reasons, when no driver opens.
    bool Open(AudioCallback callback, void* user, const std::vector<std::string>& drivers, std::string& error);
    // Stops the callbacks (waits for a running one to return) and closes the device.
    void Close();
    // A paused device plays silence and makes no callbacks.
    void Pause(bool paused);

    bool IsOpen() const { return device != 0; }
    // Number of usable output devices: 1 while a device is open, else 0.
    int DriverCount() const { return IsOpen() ? 1 : 0; }
    // SDL's name of the driver in use ("pulseaudio", "alsa", "dummy", ...), or "".
    const std::string& DriverName() const { return driver; }
    // Frames per callback.
    int BufferFrames() const { return bufferFrames; }
    // Why the drivers tried before the one in use did not open ("" when the first
    // one did).
    const std::string& FallbackReason() const { return fallbackReason; }

private:
    static void Trampoline(void* self, unsigned char* stream, int length);

    AudioCallback callback = nullptr;
    void* user = nullptr;
    std::uint32_t device = 0;
    bool ownsSubsystem = false;
    std::string driver;
    std::string fallbackReason;
    int bufferFrames = 0;
};

// Decodes a WAV file image (any encoding SDL reads: PCM 8/16/24/32-bit, float,
// ADPCM, A-law, mu-law) and converts it to the device format. A truncated or corrupt
// file fails with a reason.
LUMORA_API bool DecodeWav(const unsigned char* bytes, std::size_t size, std::vector<float>& out, std::string& error);

// Converts interleaved float samples of any rate and channel count (1 to 8) to the
// device format, appending to `out`.
LUMORA_API bool ConvertToDeviceFormat(const float* samples, std::size_t frames, int channels, int sampleRate,
                                      std::vector<float>& out, std::string& error);

// The sample format code of 32-bit float samples (the device format's), for
// AudioConverter::Open.
LUMORA_API int FloatSampleFormat();

// Reads a WAV file image into its samples as the file stores them (ADPCM, A-law and
// mu-law decoded to 16-bit PCM), without converting them: `format` is the sample
// format code for AudioConverter::Open. A truncated or corrupt file fails with a
// reason.
LUMORA_API bool ReadWavSamples(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& samples,
                               int& format, int& channels, int& sampleRate, std::string& error);

// Converts a stream of samples to the device format piece by piece (SDL's audio
// stream, as DecodeWav and ConvertToDeviceFormat use for other rates): the samples put
// in come out converted, the resampling filter's state carried from piece to piece, so
// the pieces give what one conversion of the whole gives.
class LUMORA_API AudioConverter {
public:
    AudioConverter() = default;
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Samples of a format code (FloatSampleFormat, or ReadWavSamples's), 1 to 8
    // channels at 1 kHz to 768 kHz. False, with the reason, when it cannot convert.
    bool Open(int format, int channels, int sampleRate, std::string& error);
    bool Put(const void* samples, std::size_t bytes);
    // Puts in `frames` frames of silence (to bring out what the filter holds back at
    // the end of a sound).
    bool PutSilence(std::size_t frames);
    // Writes up to `frames` converted frames to `out`; the number written.
    int Get(float* out, int frames);
    // Forgets what was put in and not taken out (a fresh start, as after Open).
    void Clear();
    // Bytes of one source frame.
    std::size_t SourceFrameBytes() const { return frameBytes; }

private:
    void* stream = nullptr;
    std::size_t frameBytes = 0;
    int sourceFormat = 0;
};

} // namespace Host
