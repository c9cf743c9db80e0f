// Streamed sounds: a long sound kept as its file's data and decoded while it plays
// gives exactly the samples of the same file decoded whole (resampled through the
// same converter in the same pieces), play after play, looping or not, and ends (or
// loops) where the decoded sound does.

#include "AudioTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioTest;
using SoundLib::Result;

namespace {

// The output of one channel playing `sound` from the start for `frames` frames, on a
// fresh offline system, looping or not.
std::vector<float> PlayAlone(const std::filesystem::path& path, float streamFromSeconds, bool loop, std::size_t frames,
                             std::uint64_t& length, bool& playingAtEnd)
{
    Offline audio;
    SoundLib::Sound* sound = nullptr;
    std::string error;
    EXPECT_EQ(audio.system->createSound(path.string().c_str(), loop ? SoundLib::LoopNormal : SoundLib::LoopOff, &sound,
                                        streamFromSeconds, &error),
              Result::Ok)
        << error;
    if (!sound) return {};
    sound->getLength(&length);
    SoundLib::Channel channel = audio.Play(sound);
    std::vector<float> out = audio.Render(frames);
    audio.system->update();
    playingAtEnd = IsPlaying(channel);
    sound->release();
    return out;
}

} // namespace

TEST(SoundStream, StreamedSoundsGiveTheSamplesOfTheWholeDecoding)
{
    const std::filesystem::path folder = TestSupport::FreshFolder("sound_stream");
    // A 22.05 kHz mono 16-bit WAV (as the game's long WAV music is), resampled by the
    // same converter either way; loop.ogg: 48 kHz stereo, read as it is decoded; the
    // engine's test.ogg: 44.1 kHz mono, decoded then resampled.
    const std::filesystem::path wav = folder / "tune.wav";
    WriteWav(wav, Sine(22050 * 3 + 123, 330.0, 0.4f, 22050, 1), 1, 22050, WavEncoding::Pcm16);
    struct Case {
        std::filesystem::path path;
        float streamFrom; // seconds: the file is streamed (it is longer)
    } cases[] = {{wav, 1.0f}, {TestSupport::SourceDir() / "tests/audio/data/loop.ogg", 1.0f}, {TestOgg(), 0.25f}};
    for (const Case& c : cases) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(c.path.filename().string() + (loop ? " looping" : " once"));
            std::uint64_t wholeLength = 0, streamLength = 0;
            bool wholePlaying = false, streamPlaying = false;
            // Two and a half plays: the end of the first, and a loop's seams.
            std::uint64_t probe = 0;
            PlayAlone(c.path, 0.0f, false, 1, probe, wholePlaying);
            ASSERT_GT(probe, 0u);
            const std::size_t frames = static_cast<std::size_t>(probe * 5 / 2);
            const std::vector<float> whole = PlayAlone(c.path, 0.0f, loop, frames, wholeLength, wholePlaying);
            const std::vector<float> streamed =
                PlayAlone(c.path, c.streamFrom, loop, frames, streamLength, streamPlaying);
            EXPECT_EQ(streamLength, wholeLength);
            EXPECT_EQ(streamPlaying, wholePlaying);
            EXPECT_EQ(streamPlaying, loop);
            ASSERT_EQ(streamed.size(), whole.size());
            std::size_t differing = 0, first = whole.size();
            float worst = 0.0f;
            double energy = 0.0;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                const float difference = std::fabs(streamed[i] - whole[i]);
                worst = std::max(worst, difference);
                if (difference > 0.0f && differing++ == 0) first = i;
                energy += static_cast<double>(streamed[i]) * streamed[i];
            }
            EXPECT_EQ(differing, 0u) << "largest difference " << worst << ", first at sample " << first << " of "
                                     << whole.size();
            EXPECT_GT(energy, 1.0) << "the stream played";
        }
    }
}

// A sound shorter than the streaming length is decoded whole, and a damaged long file
// is refused at once with its reason, as a decoded one is.
TEST(SoundStream, ShortSoundsAreDecodedAndDamagedLongOnesRefused)
{
    const std::filesystem::path folder = TestSupport::FreshFolder("sound_stream_refused");
    Offline audio;
    std::vector<unsigned char> ogg = ReadBytes(TestSupport::SourceDir() / "tests/audio/data/loop.ogg");
    ASSERT_GT(ogg.size(), 4000u);
    ogg.resize(ogg.size() - 3000);
    const std::filesystem::path cut = folder / "cut.ogg";
    WriteBytes(cut, ogg);
    SoundLib::Sound* sound = nullptr;
    std::string error;
    EXPECT_EQ(audio.system->createSound(cut.string().c_str(), SoundLib::ModeDefault, &sound, 1.0f, &error),
              Result::FileBad);
    EXPECT_EQ(sound, nullptr);
    EXPECT_NE(error.find("cut.ogg"), std::string::npos) << error;
    EXPECT_NE(error.find("Ogg"), std::string::npos) << error;

    // Half a second against a streaming length of one: decoded whole (it plays the same
    // either way; its samples are there at once).
    ASSERT_EQ(audio.system->createSound(TestOgg().string().c_str(), SoundLib::ModeDefault, &sound, 1.0f, &error),
              Result::Ok)
        << error;
    std::uint64_t frames = 0;
    sound->getLength(&frames);
    EXPECT_NEAR(static_cast<double>(frames), 24000.0, 16.0);
    sound->release();
}
