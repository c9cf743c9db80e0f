// Loading sound files: Ogg Vorbis and WAV decoded once into 48 kHz stereo float,
// and damaged files refused by createSound.

#include "AudioTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

using namespace AudioTest;
using SoundLib::Result;

namespace {

struct Signal {
    std::size_t frames = 0;
    double rms = 0.0;               // over the inspected window, left channel
    int crossings = 0;              // sign changes of the left channel in the window
    float channelDifference = 0.0f; // largest |left - right|
};

// Plays the sound once at volume 1 and inspects frames [from, from + count) of the
// output.
Signal Inspect(Offline& audio, SoundLib::Sound* sound, std::size_t from, std::size_t count)
{
    Signal signal;
    sound->getLength(&signal.frames);
    SoundLib::Channel channel = audio.Play(sound);
    std::vector<float> out = audio.Render(static_cast<std::size_t>(signal.frames));
    channel.stop();
    double sum = 0.0;
    for (std::size_t i = from; i < from + count && i < signal.frames; ++i) {
        const float left = out[2 * i];
        sum += static_cast<double>(left) * left;
        if (i > from && (left >= 0.0f) != (out[2 * (i - 1)] >= 0.0f)) ++signal.crossings;
        signal.channelDifference = std::max(signal.channelDifference, std::fabs(left - out[2 * i + 1]));
    }
    signal.rms = std::sqrt(sum / static_cast<double>(count));
    return signal;
}

// Offsets of the Ogg pages of a file.
std::vector<std::size_t> PageOffsets(const std::vector<unsigned char>& bytes)
{
    std::vector<std::size_t> offsets;
    std::size_t at = 0;
    while (at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
        offsets.push_back(at);
        std::size_t length = 27 + bytes[at + 26];
        for (unsigned s = 0; s < bytes[at + 26]; ++s) length += bytes[at + 27 + s];
        at += length;
    }
    return offsets;
}

// Recomputes the checksum of the page at `at`, so that damage inside it reaches the
// decoder instead of being caught by the framing check.
void FixPageChecksum(std::vector<unsigned char>& bytes, std::size_t at)
{
    std::size_t length = 27 + bytes[at + 26];
    for (unsigned s = 0; s < bytes[at + 26]; ++s) length += bytes[at + 27 + s];
    std::memset(bytes.data() + at + 22, 0, 4);
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= static_cast<std::uint32_t>(bytes[at + i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        bytes[at + 22 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
}

} // namespace

TEST(SoundDecode, WavEncodingsAndRatesConvertTo48kStereo)
{
    struct Case {
        WavEncoding encoding;
        int channels;
        int rate;
        double tolerance; // relative RMS tolerance (8-bit samples are coarse)
    };
    const Case cases[] = {
        {WavEncoding::Pcm16, 1, 44100, 0.01},  {WavEncoding::Pcm8, 2, 22050, 0.03},
        {WavEncoding::Pcm24, 2, 96000, 0.01},  {WavEncoding::Float32, 1, 48000, 0.001},
        {WavEncoding::Pcm16, 2, 48000, 0.001}, {WavEncoding::Float32, 2, 11025, 0.01},
    };
    Offline audio;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        // 0.25 s of a 1 kHz sine at amplitude 0.5.
        const std::size_t sourceFrames = static_cast<std::size_t>(c.rate / 4);
        std::filesystem::path path = audio.folder / ("sine_" + std::to_string(c.rate) + "_" +
                                                     std::to_string(static_cast<int>(c.encoding)) + ".wav");
        WriteWav(path, Sine(sourceFrames, 1000.0, 0.5f, c.rate, c.channels), c.channels, c.rate, c.encoding);
        SoundLib::Sound* sound = nullptr;
        ASSERT_EQ(audio.system->createSound(path.string().c_str(), SoundLib::ModeDefault, &sound), Result::Ok)
            << audio.system->getLastError();
        // The middle 0.2 s of the converted clip: 400 sign changes of a 1 kHz sine.
        Signal signal = Inspect(audio, sound, 1200, 9600);
        EXPECT_NEAR(static_cast<double>(signal.frames), 12000.0, 16.0);
        EXPECT_NEAR(signal.rms, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0) * c.tolerance);
        EXPECT_NEAR(signal.crossings, 400, 2);
        EXPECT_LT(signal.channelDifference, 1e-6f);
        sound->release();
    }
}

TEST(SoundDecode, OggVorbisDecodesAndResamples)
{
    Offline audio;
    SoundLib::Sound* sound = nullptr;
    ASSERT_EQ(audio.system->createSound(TestOgg().string().c_str(), SoundLib::ModeDefault, &sound), Result::Ok)
        << audio.system->getLastError();
    // test.ogg: 0.5 s of 440 Hz at amplitude 0.5, 44.1 kHz mono, fading in over 50 ms
    // and out over the last 200 ms. Between 0.05 s and 0.3 s it is a steady tone.
    Signal signal = Inspect(audio, sound, 2400, 9600);
    EXPECT_NEAR(static_cast<double>(signal.frames), 24000.0, 16.0);
    EXPECT_NEAR(signal.rms, 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(signal.crossings, 176, 2);
    EXPECT_LT(signal.channelDifference, 1e-6f);
}

TEST(SoundDecode, StereoOggAt48kKeepsBothChannels)
{
    // loop.ogg: 2 s at 48 kHz, 220 Hz on the left and 330 Hz on the right, amplitude 0.4.
    Offline audio;
    SoundLib::Sound* sound = nullptr;
    const std::filesystem::path path = TestSupport::SourceDir() / "tests/audio/data/loop.ogg";
    ASSERT_EQ(audio.system->createSound(path.string().c_str(), SoundLib::ModeDefault, &sound), Result::Ok)
        << audio.system->getLastError();
    std::uint64_t frames = 0;
    sound->getLength(&frames);
    EXPECT_EQ(frames, 96000u);
    audio.Play(sound);
    std::vector<float> out = audio.Render(96000);
    // 1.8 s in the middle.
    int crossings[2] = {0, 0};
    double sum[2] = {0.0, 0.0};
    for (std::size_t i = 4800; i < 91200; ++i)
        for (std::size_t c = 0; c < 2; ++c) {
            const float v = out[2 * i + c];
            sum[c] += static_cast<double>(v) * v;
            if ((v >= 0.0f) != (out[2 * (i - 1) + c] >= 0.0f)) ++crossings[c];
        }
    EXPECT_NEAR(crossings[0], 792, 2);
    EXPECT_NEAR(crossings[1], 1188, 2);
    for (double s : sum) EXPECT_NEAR(std::sqrt(s / 86400.0), 0.4 / std::sqrt(2.0), 0.01);
}

TEST(SoundDecode, DamagedFilesAreRefusedByCreateSound)
{
    Offline audio;
    const std::vector<unsigned char> ogg = ReadBytes(TestOgg());
    ASSERT_GT(ogg.size(), 1000u);
    const std::vector<std::size_t> pages = PageOffsets(ogg);
    ASSERT_GE(pages.size(), 3u);
    std::vector<unsigned char> wav;
    {
        std::filesystem::path path = audio.folder / "good.wav";
        WriteWav(path, Sine(4800, 440.0, 0.5f, 48000, 1), 1, 48000, WavEncoding::Pcm16);
        wav = ReadBytes(path);
    }
    std::mt19937 random(7);
    auto noise = [&](std::size_t size) {
        std::vector<unsigned char> bytes(size);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        return bytes;
    };

    struct Case {
        const char* name;
        std::function<std::vector<unsigned char>()> make;
        Result expected;
    };
    const Case cases[] = {
        {"ogg cut mid-page",
         [&] { return std::vector<unsigned char>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() * 6 / 10)); },
         Result::FileBad},
        {"ogg cut before its last page",
         [&] { return std::vector<unsigned char>(ogg.begin(), ogg.begin() + static_cast<long>(pages.back())); },
         Result::FileBad},
        {"ogg with a damaged byte",
         [&] {
             auto b = ogg;
             b[b.size() / 2] ^= 0x5A;
             return b;
         },
         Result::FileBad},
        {"ogg with trailing garbage",
         [&] {
             auto b = ogg;
             auto n = noise(100);
             b.insert(b.end(), n.begin(), n.end());
             return b;
         },
         Result::FileBad},
        {"ogg headers only",
         [&] { return std::vector<unsigned char>(ogg.begin(), ogg.begin() + static_cast<long>(pages[2])); },
         Result::FileBad},
        {"ogg magic then garbage",
         [&] {
             auto b = noise(4000);
             std::memcpy(b.data(), "OggS", 4);
             return b;
         },
         Result::FileBad},
        {"garbage", [&] { return noise(5000); }, Result::FileBad},
        {"wav cut in its data",
         [&] { return std::vector<unsigned char>(wav.begin(), wav.begin() + static_cast<long>(wav.size() - 1001)); },
         Result::FileBad},
        {"wav header then garbage",
         [&] {
             auto b = noise(3000);
             std::memcpy(b.data(), wav.data(), 12);
             return b;
         },
         Result::FileBad},
        {"wav with an impossible format",
         [&] {
             auto b = wav;
             b[22] = 0;
             b[23] = 0;
             return b;
         },
         Result::FileBad},
        {"empty file", [&] { return std::vector<unsigned char>(); }, Result::FileBad},
        // Lengths in the comment header that its packet cannot hold (the decoder would
        // write far outside its memory), behind a valid page checksum.
        {"ogg whose comment header claims more than it holds",
         [&] {
             auto b = ogg;
             const std::size_t packet = pages[1] + 27 + b[pages[1] + 26];
             EXPECT_EQ(std::memcmp(b.data() + packet, "\x03vorbis", 7), 0);
             std::memset(b.data() + packet + 7, 0xFF, 4); // the vendor's length
             FixPageChecksum(b, pages[1]);
             return b;
         },
         Result::FileBad},
        // A size the file cannot fill is refused before anything is set aside for it
        // (the decoder would ask for 3.5 GB here).
        {"wav whose data claims more than the file holds",
         [&] {
             auto b = wav;
             const std::size_t data = 36; // "data" follows the 16-byte format chunk
             EXPECT_EQ(std::memcmp(b.data() + data, "data", 4), 0);
             const unsigned char huge[4] = {0x28, 0x00, 0x00, 0xE0};
             std::memcpy(b.data() + data + 4, huge, 4);
             return b;
         },
         Result::FileBad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path path = audio.folder / "damaged.bin";
        WriteBytes(path, c.make());
        SoundLib::Sound* sound = reinterpret_cast<SoundLib::Sound*>(&audio);
        EXPECT_EQ(audio.system->createSound(path.string().c_str(), SoundLib::ModeDefault, &sound), c.expected);
        EXPECT_EQ(sound, nullptr);
        EXPECT_FALSE(audio.system->getLastError().empty());
        if (std::strstr(c.name, "wav whose data claims more")) {
            EXPECT_NE(audio.system->getLastError().find("runs past the end of the file"), std::string::npos)
                << audio.system->getLastError();
        }
    }

    SoundLib::Sound* sound = nullptr;
    EXPECT_EQ(audio.system->createSound((audio.folder / "missing.ogg").string().c_str(), SoundLib::ModeDefault, &sound),
              Result::FileNotFound);
    EXPECT_EQ(audio.system->createSound(audio.folder.string().c_str(), SoundLib::ModeDefault, &sound), Result::FileNotFound);
    EXPECT_EQ(sound, nullptr);

    // The system is unharmed: a good file still loads and plays.
    ASSERT_EQ(audio.system->createSound(TestOgg().string().c_str(), SoundLib::ModeDefault, &sound), Result::Ok);
    SoundLib::Channel channel = audio.Play(sound);
    audio.Render(1000);
    EXPECT_TRUE(IsPlaying(channel));
}

// Every prefix of the Ogg file is refused, and damage behind valid page checksums
// reaches the Vorbis decoder, which must either refuse the file or yield finite
// samples.
TEST(SoundDecode, TruncationsAndDamagedPacketsNeverCrash)
{
    Offline audio;
    const std::vector<unsigned char> ogg = ReadBytes(TestOgg());
    std::filesystem::path path = audio.folder / "cut.ogg";
    for (std::size_t size = 0; size < ogg.size(); size += 61) {
        WriteBytes(path, std::vector<unsigned char>(ogg.begin(), ogg.begin() + static_cast<long>(size)));
        SoundLib::Sound* sound = nullptr;
        ASSERT_EQ(audio.system->createSound(path.string().c_str(), SoundLib::ModeDefault, &sound), Result::FileBad) << size;
    }

    const std::vector<std::size_t> pages = PageOffsets(ogg);
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> bytes = ogg;
        const std::size_t page = pages[1 + static_cast<std::size_t>(random()) % (pages.size() - 1)];
        const std::size_t next =
            page == pages.back() ? bytes.size() : *std::upper_bound(pages.begin(), pages.end(), page);
        const std::size_t body = page + 27 + bytes[page + 26];
        for (int flips = 0; flips < 4 && body < next; ++flips)
            bytes[body + static_cast<std::size_t>(random()) % (next - body)] ^=
                static_cast<unsigned char>(1u << (random() % 8));
        FixPageChecksum(bytes, page);
        WriteBytes(path, bytes);
        SoundLib::Sound* sound = nullptr;
        Result result = audio.system->createSound(path.string().c_str(), SoundLib::ModeDefault, &sound);
        ASSERT_TRUE(result == Result::Ok || result == Result::FileBad);
        if (result == Result::FileBad) continue;
        audio.Play(sound);
        std::vector<float> out = audio.Render(2048);
        for (float v : out) ASSERT_TRUE(std::isfinite(v));
        sound->release();
    }
}
