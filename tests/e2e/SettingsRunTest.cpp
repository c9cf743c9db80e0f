// The player's settings across runs of the real program: the volume and full screen
// chosen in the main menu's Settings by keys are written to the player's settings file
// (in a scratch XDG_CONFIG_HOME), the quit prompt's Yes ends the run, and the next run
// starts with them; a damaged file gives the defaults and one log line.
#include "support/SceneText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace SceneText;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480, kHeight = 270;
constexpr int Down = 40, Left = 37, Right = 39, Return = 13, Escape = 27;

// Key presses at the given frames (down in that frame, up in the next).
std::string Presses(const std::vector<std::pair<int, int>>& presses)
{
    std::ostringstream script;
    script << "1 mouse 4 4\n";
    for (const auto& [frame, key] : presses)
        script << frame << " key " << key << " down\n" << frame + 1 << " key " << key << " up\n";
    return script.str();
}

class SettingsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = TestSupport::MakeDataFolder("settings_runs");
        TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", data / "Assets");
        TestSupport::WriteGameConfig(data, kWidth, kHeight);
        config = TestSupport::ReadFile(data / "LumoraLib/GameConfig.config");
        TestSupport::SetSettingsFolder(data / "config");
        settings = data / "config" / "talvenne" / "Settings.config";
    }
    void TearDown() override { TestSupport::SetSettingsFolder(TestSupport::ScratchSettingsFolder()); }

    // Runs the main menu with `input` for up to `frames` frames and the screenshots.
    TestSupport::RunResult Run(const std::string& input, int frames,
                               const std::vector<std::pair<int, std::string>>& shots)
    {
        TestSupport::WriteFile(data / "input.txt", input);
        std::vector<std::string> arguments = {"--data",
                                              data.string(),
                                              "--deterministic",
                                              "--level",
                                              "Assets/Levels/Main Menu.lumora",
                                              "--input",
                                              (data / "input.txt").string(),
                                              "--frames",
                                              std::to_string(frames)};
        for (const auto& [frame, name] : shots) {
            fs::remove(data / name);
            arguments.push_back("--screenshot");
            arguments.push_back(std::to_string(frame) + ":" + (data / name).string());
        }
        fs::remove(data / "LumoraLib/LumoraEngine.log");
        return TestSupport::RunGame(arguments);
    }
    std::string Log() const { return TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log"); }

    fs::path data, settings;
    std::string config;
};

TEST_F(SettingsRun, SettingsChosenByKeysAreKeptForTheNextRun)
{
    // Down, Down, Enter: Settings. Enter twice on minus (volume 5 -> 3); Down, Enter:
    // full screen. Escape back to the title, Escape selects Quit, Enter opens the prompt
    // (on No), Left chooses Yes, Right No and Left Yes again, Enter ends the run long
    // before its last frame.
    const auto first = Run(Presses({{20, Down},
                                    {30, Down},
                                    {40, Return},
                                    {130, Return},
                                    {150, Return},
                                    {170, Down},
                                    {190, Return},
                                    {230, Escape},
                                    {320, Escape},
                                    {340, Return},
                                    {355, Left},
                                    {360, Right},
                                    {370, Left},
                                    {380, Return}}),
                           900, {{800, "not_reached.png"}});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_FALSE(fs::exists(data / "not_reached.png")) << "the quit prompt's Yes did not end the run";
    EXPECT_EQ(TestSupport::CountOccurrences(Log(), "Closing Window..."), 1u) << Log();
    const std::string kept = TestSupport::ReadFile(settings);
    EXPECT_NE(kept.find("<MasterVolume type=\"float\">0.600000</MasterVolume>"), std::string::npos) << kept;
    EXPECT_NE(kept.find("<FullScreen type=\"bool\">1</FullScreen>"), std::string::npos) << kept;
    EXPECT_EQ(TestSupport::ReadFile(data / "LumoraLib/GameConfig.config"), config) << "GameConfig.config was written";

    // The next run is in full screen from its first frame (the window fills the screen),
    // and its Settings show the volume kept; full screen is switched off there.
    const auto second = Run(Presses({{20, Down}, {30, Down}, {40, Return}, {120, Down}, {130, Return}}), 200,
                            {{3, "start.png"}, {180, "settings_kept.png"}});
    ASSERT_EQ(second.status, 0) << second.output;
    const Image start = ReadRGB(data / "start.png");
    EXPECT_GT(start.width, kWidth) << "the second run did not start in full screen";
    EXPECT_GT(start.height, kHeight);
    const Image shown = ReadRGB(data / "settings_kept.png");
    ASSERT_EQ(shown.width, kWidth) << "full screen was not switched off";
    const fs::path reference = TestSupport::SourceDir() / "tests/e2e/settings_kept.png";
    if (std::getenv("LUMORA_UPDATE_GOLDEN")) {
        fs::copy_file(data / "settings_kept.png", reference, fs::copy_options::overwrite_existing);
        std::printf("updated %s\n", reference.string().c_str());
    } else {
        EXPECT_TRUE(ImagesMatch(ReadRGB(reference), shown, kGoldenChannelTolerance, kGoldenPixelTolerance))
            << "settings_kept.png: the Settings screen should show three drops of volume and no tick; the "
               "picture drawn is "
            << (data / "settings_kept.png");
    }
    EXPECT_NE(TestSupport::ReadFile(settings).find("<FullScreen type=\"bool\">0</FullScreen>"), std::string::npos);
    EXPECT_EQ(TestSupport::CountOccurrences(Log(), "Settings: "), 0u) << Log();
}

TEST_F(SettingsRun, ADamagedSettingsFileGivesTheDefaultsAndOneLogLine)
{
    TestSupport::WriteFile(settings, "<Serialiser type=\"PlayerSettings\">\n<MasterVolume type=\"float\">0.2");
    const auto result = Run(Presses({}), 5, {{3, "start.png"}});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadRGB(data / "start.png").width, kWidth) << "a damaged file switched full screen on";
    EXPECT_EQ(TestSupport::CountOccurrences(Log(), "Settings: "), 1u) << Log();
    EXPECT_EQ(TestSupport::CountOccurrences(Log(), "Settings.config is damaged; the default settings are used"), 1u);
}

} // namespace
