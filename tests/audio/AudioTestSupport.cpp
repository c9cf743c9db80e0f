#include "AudioTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace AudioTest {

namespace {

void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels, int sampleRate,
              WavEncoding encoding)
{
    int bytesPerSample = encoding == WavEncoding::Pcm8 ? 1 : encoding == WavEncoding::Pcm16 ? 2
                       : encoding == WavEncoding::Pcm24 ? 3 : 4;
    std::vector<unsigned char> data;
    for (float sample : samples) {
        float s = std::clamp(sample, -1.0f, 1.0f);
        switch (encoding) {
        case WavEncoding::Pcm8:
            data.push_back(static_cast<unsigned char>(std::lround(s * 127.0f) + 128));
            break;
        case WavEncoding::Pcm16:
            Put16(data, static_cast<unsigned>(static_cast<std::int16_t>(std::lround(s * 32767.0f))) & 0xFFFF);
            break;
        case WavEncoding::Pcm24: {
            std::int32_t v = static_cast<std::int32_t>(std::lround(s * 8388607.0f));
            for (int i = 0; i < 3; ++i) data.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
            break;
        }
        case WavEncoding::Float32: {
            std::uint32_t bits;
            std::memcpy(&bits, &sample, 4);
            Put32(data, bits);
            break;
        }
        }
    }
    std::vector<unsigned char> file;
    PutTag(file, "RIFF");
    Put32(file, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()));
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    Put32(file, 16);
    Put16(file, encoding == WavEncoding::Float32 ? 3 : 1);
    Put16(file, static_cast<unsigned>(channels));
    Put32(file, static_cast<std::uint32_t>(sampleRate));
    Put32(file, static_cast<std::uint32_t>(sampleRate * channels * bytesPerSample));
    Put16(file, static_cast<unsigned>(channels * bytesPerSample));
    Put16(file, static_cast<unsigned>(bytesPerSample * 8));
    PutTag(file, "data");
    Put32(file, static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    WriteBytes(path, file);
}

std::vector<float> Sine(std::size_t frames, double frequency, float amplitude, int sampleRate, int channels)
{
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        float value = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c) samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return samples;
}

std::vector<float> Ramp(std::size_t frames)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<float>(i + 1) / 8192.0f;
        samples[2 * i + 1] = -samples[2 * i];
    }
    return samples;
}

std::filesystem::path TestOgg() { return TestSupport::SourceDir() / "data/LumoraLib/test.ogg"; }

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Offline::Offline(int channels, int softwareChannels)
{
    static int instances = 0;
    folder = TestSupport::FreshFolder("offline_" + std::to_string(++instances));
    EXPECT_EQ(SoundLib::System_Create(&system), SoundLib::Result::Ok);
    EXPECT_EQ(system->setOutput(SoundLib::OutputType::Offline), SoundLib::Result::Ok);
    int drivers = 0;
    EXPECT_EQ(system->getNumDrivers(&drivers), SoundLib::Result::Ok);
    EXPECT_EQ(drivers, 1);
    EXPECT_EQ(system->setSoftwareChannels(softwareChannels < 0 ? channels : softwareChannels), SoundLib::Result::Ok);
    EXPECT_EQ(system->init(channels, 0, nullptr), SoundLib::Result::Ok);
    EXPECT_EQ(system->getMasterChannelGroup(&master), SoundLib::Result::Ok);
}

Offline::~Offline()
{
    if (system) system->release();
}

SoundLib::Sound* Offline::Load(const std::vector<float>& samples, const std::string& name)
{
    std::filesystem::path path = folder / (name + ".wav");
    WriteWav(path, samples, 2, 48000, WavEncoding::Float32);
    SoundLib::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(path.c_str(), SoundLib::ModeDefault, &sound), SoundLib::Result::Ok)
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
    std::vector<float> out(frames * 2, 123.0f);  // the mixer must overwrite everything
    EXPECT_EQ(system->mix(out.data(), static_cast<int>(frames)), SoundLib::Result::Ok);
    return out;
}

std::uint64_t Offline::Clock() const
{
    std::uint64_t clock = 0;
    system->getDSPClock(&clock);
    return clock;
}

bool IsPlaying(const SoundLib::ChannelControl& channel)
{
    bool playing = true;
    channel.isPlaying(&playing);
    return playing;
}

} // namespace AudioTest
