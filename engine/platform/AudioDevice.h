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

} // namespace Host
