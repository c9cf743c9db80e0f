#pragma once

// Fixtures for the sound library tests: WAV files written at test time, an offline
// system and helpers to render and inspect its output.

#include "WavWriter.h"
#include "audio/sound/SoundLib.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AudioTest {

// Interleaved sine wave; every channel carries the same signal.
std::vector<float> Sine(std::size_t frames, double frequency, float amplitude, int sampleRate, int channels);
// Interleaved stereo clip whose frame i holds (i + 1) / 8192 on the left and its
// negation on the right: every frame is distinct, so output shows which frame played.
std::vector<float> Ramp(std::size_t frames);

// The engine's fallback sound.
std::filesystem::path TestOgg();
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// An offline system with `channels` channel slots and its master group.
struct Offline {
    explicit Offline(int channels = 256, int softwareChannels = -1);
    ~Offline();
    Offline(const Offline&) = delete;
    Offline& operator=(const Offline&) = delete;

    // Loads a stereo 48 kHz float WAV holding `samples` (exact: no conversion).
    SoundLib::Sound* Load(const std::vector<float>& samples, const std::string& name);
    SoundLib::Channel Play(SoundLib::Sound* sound, bool paused = false);
    // Renders `frames` frames and returns them (interleaved stereo).
    std::vector<float> Render(std::size_t frames);
    std::uint64_t Clock() const;

    SoundLib::System* system = nullptr;
    SoundLib::ChannelGroup master;
    std::filesystem::path folder;
};

bool IsPlaying(const SoundLib::ChannelControl& channel);

} // namespace AudioTest
