/*
 * Builds test signals, reads and writes raw file bytes, and provides Offline, a sound system with
 * offline output that the test mixes by hand. The Offline constructor runs the setup calls in
 * order: create, setOutput, getNumDrivers, setSoftwareChannels, init, then fetch the master group.
 * Each step is checked with EXPECT, so a failure is reported without stopping the test. Load
 * writes samples into the instance's own folder as a float WAV and creates a sound from it; Play
 * and Render then start it and pull mixed frames.
 */
#include "AudioTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <fstream>

namespace AudioTest {

std::vector<float> Sine(std::size_t frames, double frequency, float amplitude, int sampleRate, int channels)
{
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // Computed once per frame and copied to every channel; at 1 kHz and 48000 Hz one period
        // spans 48 frames.
        float value =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return samples;
}

std::vector<float> Ramp(std::size_t frames)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // Frame 0 holds 1/8192 and frame 8191 holds 8192/8192 = 1.0; later frames go above 1.
        samples[2 * i] = static_cast<float>(i + 1) / 8192.0f;
        samples[2 * i + 1] = -samples[2 * i];
    }
    return samples;
}

std::filesystem::path TestOgg() { return TestSupport::SourceDir() / "data/LumoraLib/test.ogg"; }

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Offline::Offline(int channels, int softwareChannels)
{
    // A per-process counter gives each instance its own folder: offline_1, offline_2, and so on.
    static int instances = 0;
    folder = TestSupport::FreshFolder("offline_" + std::to_string(++instances));
    EXPECT_EQ(SoundLib::System_Create(&system), SoundLib::Result::Ok);
    EXPECT_EQ(system->setOutput(SoundLib::OutputType::Offline), SoundLib::Result::Ok);
    int drivers = 0;
    EXPECT_EQ(system->getNumDrivers(&drivers), SoundLib::Result::Ok);
    EXPECT_EQ(drivers, 1);
    // A negative softwareChannels, the default, means the same as `channels`.
    EXPECT_EQ(system->setSoftwareChannels(softwareChannels < 0 ? channels : softwareChannels), SoundLib::Result::Ok);
    EXPECT_EQ(system->init(channels, 0, nullptr), SoundLib::Result::Ok);
    EXPECT_EQ(system->getMasterChannelGroup(&master), SoundLib::Result::Ok);
}

Offline::~Offline()
{
    // `system` stays null if System_Create failed, so release is skipped.
    if (system) system->release();
}

SoundLib::Sound* Offline::Load(const std::vector<float>& samples, const std::string& name)
{
    std::filesystem::path path = folder / (name + ".wav");
    // Always written as 2-channel 48 kHz float, so `samples` must hold interleaved left/right
    // pairs.
    WriteWav(path, samples, 2, 48000, WavEncoding::Float32);
    SoundLib::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(path.string().c_str(), SoundLib::ModeDefault, &sound), SoundLib::Result::Ok)
        << system->getLastError();
    return sound;
}

SoundLib::Channel Offline::Play(SoundLib::Sound* sound, bool paused)
{
    SoundLib::Channel channel;
    EXPECT_EQ(system->playSound(sound, master, paused, &channel), SoundLib::Result::Ok);
    return channel;
}

std::vector<float> Offline::Render(std::size_t frames)
{
    std::vector<float> out(frames * 2, 123.0f); // the mixer must overwrite everything
    // Any sample still at 123 after this call shows a slot the mixer left untouched.
    EXPECT_EQ(system->mix(out.data(), static_cast<int>(frames)), SoundLib::Result::Ok);
    return out;
}

std::uint64_t Offline::Clock() const
{
    std::uint64_t clock = 0;
    // The result is ignored; if the call fails, the clock reads 0.
    system->getDSPClock(&clock);
    return clock;
}

bool IsPlaying(const SoundLib::ChannelControl& channel)
{
    // Returns true unless isPlaying writes false into the flag.
    bool playing = true;
    channel.isPlaying(&playing);
    return playing;
}

} // namespace AudioTest
