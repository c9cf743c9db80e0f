// The game program with a level whose music loops from the start: SDL's disk audio
// driver captures what the engine played through its real device path.

#include "EngineFixture.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdlib.h>

using namespace AudioTesting;

namespace {

std::vector<float> ReadFloats(const std::filesystem::path& path)
{
    const std::vector<unsigned char> bytes = AudioTest::ReadBytes(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}


} // namespace

TEST(AudioProgram, PlayOnAwakeLoopIsHeardThroughTheDeviceAndNothingIsLogged)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the game program needs a display (run under xvfb-run)";
    const std::filesystem::path data = TestSupport::MakeDataFolder("program_data");
    TestSupport::WriteGameConfig(data, 320, 180);
    // A 0.25 s, 500 Hz tone at amplitude 0.5 (the engine's own fallback sound is
    // 440 Hz, so the tone tells the two apart). The level names it with backslashes.
    std::filesystem::create_directories(data / "Assets/Sounds");
    AudioTest::WriteWav(data / "Assets/Sounds/Tone.wav", AudioTest::Sine(12000, 500.0, 0.5f, 48000, 2), 2, 48000,
                        AudioTest::WavEncoding::Pcm16);
    const std::filesystem::path level = data / "Assets/Levels/Music.lumora";
    TestSupport::WriteFile(level, LevelDocument("Music", {{"Main Camera", "", 1.0f, false, false, true},
                                                          {"Music", "Assets\\Sounds\\Tone.wav", 1.0f, true, true}}));

    const std::filesystem::path capture = data / "out.raw";
    TestSupport::RunResult result;
    {
        TestSupport::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        TestSupport::ScopedEnvironment file("SDL_DISKAUDIOFILE", capture.string().c_str());
        // The driver writes in real time. SDL_DISKAUDIODELAY stays unset: SDL for Windows
        // returns environment values in one shared buffer, so reading the delay after the
        // file name would turn the file name into the delay's text.
        result = TestSupport::RunGame(
            {"--data", data.string(), "--level", level.string(), "--deterministic", "--frames", "1500"});
    }
    ASSERT_EQ(result.status, 0) << result.output;

    // The log: the level loaded, the window closed, and no error or missing file.
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_NE(log.find("Level Load Time"), std::string::npos) << log;
    EXPECT_NE(log.find("Closing Window..."), std::string::npos) << log;
    EXPECT_EQ(log.find("Audio File"), std::string::npos) << log;
    EXPECT_EQ(log.find("No audio output device"), std::string::npos) << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"System Error\"") == std::string::npos) continue;
        EXPECT_NE(line.find("\"System Error\" : \"\""), std::string::npos) << "error logged: " << line;
    }

    // The capture (the device format: 48 kHz, stereo, 32-bit float) holds the tone
    // while the level ran: at full volume, 500 Hz, on both channels.
    const std::vector<float> samples = ReadFloats(capture);
    std::size_t first = 0;
    while (2 * first < samples.size() && std::fabs(samples[2 * first]) < 1e-4f) ++first;
    // The level starts after the first device buffer; at shutdown the sound stops
    // before the device closes: silence at both ends is not counted.
    std::size_t end = samples.size() / 2;
    while (end > first && std::fabs(samples[2 * (end - 1)]) < 1e-4f) --end;
    const std::size_t frames = end - first;
    ASSERT_GE(frames, 4800u) << "too little sound captured: " << samples.size() / 2 << " frames, silent up to "
                             << first;
    float peak = 0.0f, channelDifference = 0.0f;
    int crossings = 0;
    for (std::size_t i = first; i < first + frames; ++i) {
        const float left = samples[2 * i];
        peak = std::max(peak, std::fabs(left));
        channelDifference = std::max(channelDifference, std::fabs(left - samples[2 * i + 1]));
        if (i > first && (left >= 0.0f) != (samples[2 * (i - 1)] >= 0.0f)) ++crossings;
    }
    const double frequency = crossings / 2.0 / (static_cast<double>(frames) / 48000.0);
    EXPECT_NEAR(frequency, 500.0, 10.0);
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_LT(channelDifference, 1e-6f);
}

// Without a usable sound device the game runs silently and says so in one line of its
// own; the sound system's raw error lines ("ALSA lib ...") stay off the console.
TEST(AudioProgram, WithoutASoundDeviceTheConsoleShowsOneLineOfOurs)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the game program needs a display (run under xvfb-run)";
    const std::filesystem::path data = TestSupport::MakeDataFolder("no_device_data");
    TestSupport::WriteGameConfig(data, 320, 180);
    const std::filesystem::path level = data / "Assets/Levels/Quiet.lumora";
    TestSupport::WriteFile(level, LevelDocument("Quiet", {{"Main Camera", "", 1.0f, false, false, true}}));
    // A driver that does not exist fails on every machine; ALSA fails on a machine
    // without a sound card (this one) and opens on one with a card.
    const struct {
        const char* driver;
        bool alwaysFails;
    } cases[] = {{"no-such-driver", true}, {"alsa", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        TestSupport::RunResult result;
        {
            TestSupport::ScopedEnvironment driver("SDL_AUDIODRIVER", c.driver);
            result = TestSupport::RunGame({"--data", data.string(), "--level", level.string(), "--frames", "3"});
        }
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(TestSupport::CountOccurrences(result.output, "ALSA lib"), 0u) << result.output;
        const std::size_t ours = TestSupport::CountOccurrences(result.output, "running without sound");
        if (c.alwaysFails) EXPECT_EQ(ours, 1u) << result.output;
        else EXPECT_LE(ours, 1u) << result.output;
        if (ours == 1) {
            EXPECT_NE(result.output.find("LumoraEngine: no sound device could be opened"), std::string::npos)
                << result.output;
        }
    }
}
