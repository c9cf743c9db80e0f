// A recording replays as it was made: an input script that names the frame time it was
// recorded at runs at that time in a deterministic replay, whatever the configuration
// says; one that names none runs at the configured frame time.
#include "support/SceneText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace SceneText;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480, kHeight = 270;

// Runs the main menu with `script` in a data folder whose configuration says `fps`,
// and returns the picture of `frame`: Enter at frame 30 starts the camera's one-second
// glide to the book covers, so the picture tells how far a second has gone.
Image MenuAt(const std::string& name, float fps, const std::string& script, unsigned frame)
{
    const fs::path data = TestSupport::MakeDataFolder("recording_" + name);
    TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", data / "Assets");
    TestSupport::WriteGameConfig(data, kWidth, kHeight, "", fps);
    TestSupport::WriteFile(data / "script.input", script);
    const fs::path shot = data / "shot.png";
    const auto result =
        TestSupport::RunGame({"--data", data.string(), "--deterministic", "--level", "Assets/Levels/Main Menu.lumora",
                              "--input", (data / "script.input").string(), "--frames", std::to_string(frame + 1),
                              "--screenshot", std::to_string(frame) + ":" + shot.string()});
    EXPECT_EQ(result.status, 0) << result.output;
    return ReadRGB(shot);
}

TEST(Recording, AScriptReplaysAtTheFrameTimeItWasRecordedAt)
{
    const std::string keys = "1 mouse 4 4\n30 key 13 down\n31 key 13 up\n";
    const std::string recorded = "# made at 20 frames a second\nframe-time 0.05\n" + keys;
    // Made at 0.05 s a frame, on a game configured so: half way through the glide after
    // ten frames.
    const Image made = MenuAt("made", 0.05f, keys, 41);
    ASSERT_EQ(made.width, kWidth);
    // The same script with its frame time, on the game as shipped (0.016667 s a frame):
    // the same picture.
    const Image replayed = MenuAt("replayed", 0.016667f, recorded, 41);
    ASSERT_EQ(replayed.width, kWidth);
    EXPECT_EQ(CountDifferentPixels(made, replayed, 0), 0) << "the recording did not replay as it was made";
    // Without its frame time the glide runs at the configured frame time: a third as far.
    const Image configured = MenuAt("configured", 0.016667f, keys, 41);
    ASSERT_EQ(configured.width, kWidth);
    EXPECT_GT(CountDifferentPixels(made, configured, 3), kWidth * kHeight / 10)
        << "the frame time made no difference: this test shows nothing";
}

} // namespace
