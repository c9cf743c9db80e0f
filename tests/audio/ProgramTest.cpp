// The game program with a level whose music loops from the start: SDL's disk audio
// driver captures what the engine played through its real device path.

#include "EngineFixture.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace AudioTesting;

namespace {

// The path in single quotes, for the shell.
std::string Quote(const std::filesystem::path& path)
{
    std::string quoted(1, '\'');
    quoted.append(path.string()).push_back('\'');
    return quoted;
}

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
    const std::filesystem::path data = TestSupport::FreshFolder("program_data");
    std::filesystem::copy(TestSupport::SourceDir() / "data/LumoraLib", data / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(data / "LumoraLib/LumoraEngine.log");
    // A 0.25 s, 500 Hz tone at amplitude 0.5 (the engine's own fallback sound is
    // 440 Hz, so the tone tells the two apart). The level names it with backslashes.
    std::filesystem::create_directories(data / "Assets/Sounds");
    AudioTest::WriteWav(data / "Assets/Sounds/Tone.wav", AudioTest::Sine(12000, 500.0, 0.5f, 48000, 2), 2, 48000,
                        AudioTest::WavEncoding::Pcm16);
    const std::filesystem::path level = data / "Assets/Levels/Music.lumora";
    TestSupport::WriteFile(level, LevelDocument("Music", {{"Main Camera", "", 1.0f, false, false, true},
                                                          {"Music", "Assets\\Sounds\\Tone.wav", 1.0f, true, true}}));

    const std::filesystem::path capture = data / "out.raw";
    const std::filesystem::path output = data / "program.txt";
    std::ostringstream command;
    command << "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" << Quote(capture) << " SDL_VIDEODRIVER=x11 ";
    // The program needs a display; without one it gets a virtual one of its own.
    if (!std::getenv("DISPLAY")) command << "xvfb-run -a -s '-screen 0 1280x720x24' ";
    command << Quote(TestSupport::RuntimeDir() / "Talvenne") << " --data " << Quote(data) << " --level "
            << Quote(level) << " --deterministic --frames 1500 > " << Quote(output) << " 2>&1";
    const int status = std::system(command.str().c_str());
    ASSERT_EQ(status, 0) << TestSupport::ReadFile(output);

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
    ASSERT_GE(frames, 4800u) << "too little sound captured: " << samples.size() / 2 << " frames, silent up to " << first;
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
