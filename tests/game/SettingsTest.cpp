// The player's settings file: written through the engine's serialiser into the player's
// settings folder, read back whole or not at all (a damaged or unreadable file gives
// nothing and one log line), and applied to the running engine.
#include "GameFixture.h"

#include "audio/AudioSource.h"
#include "menus/PlayerSettings.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace GameTesting {
namespace {

namespace fs = std::filesystem;

// Each test has a settings folder of its own inside its working folder.
class SettingsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        TestSupport::SetSettingsFolder(root / "config");
    }
    void TearDown() override
    {
        TestSupport::SetSettingsFolder(TestSupport::ScratchSettingsFolder());
        GameTest::TearDown();
    }
    std::size_t Logged() const { return SceneTesting::CountLogged(logMark, "Settings: "); }
};

TEST_F(SettingsTest, TheFileIsInThePlayersSettingsFolderAndReadsBackWhatWasWritten)
{
    EXPECT_EQ(fs::path(PlayerSettings::Path()), root / "config" / "talvenne" / "Settings.config");
    EXPECT_FALSE(PlayerSettings::Load(PlayerSettings::Path())) << "no file yet";

    PlayerSettings quieter;
    quieter.masterVolume = 0.4f;
    quieter.fullScreen = true;
    for (const PlayerSettings& written : {PlayerSettings(), quieter}) {
        ASSERT_TRUE(written.Save(PlayerSettings::Path())); // the folders are made on the way
        const std::optional<PlayerSettings> read = PlayerSettings::Load(PlayerSettings::Path());
        ASSERT_TRUE(read);
        EXPECT_FLOAT_EQ(read->masterVolume, written.masterVolume);
        EXPECT_EQ(read->fullScreen, written.fullScreen);
    }
    EXPECT_FALSE(fs::exists(PlayerSettings::Path() + ".new")) << "the temporary file is left behind";
    EXPECT_NE(TestSupport::ReadFile(PlayerSettings::Path()).find("<Serialiser type=\"PlayerSettings\">"),
              std::string::npos);
    EXPECT_EQ(Logged(), 0u);
}

TEST_F(SettingsTest, ADamagedOrUnreadableFileGivesTheDefaultsAndOneLogLine)
{
    PlayerSettings saved;
    saved.masterVolume = 0.2f;
    saved.fullScreen = true;
    ASSERT_TRUE(saved.Save("whole.config"));
    const std::string whole = TestSupport::ReadFile("whole.config");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"without its closing tag", replaced("</Serialiser>", "")},
        {"not a document", "volume=0.2\nfullscreen=yes\n"},
        {"another document", replaced("PlayerSettings", "GameConfig")},
        {"a volume that is no number", replaced("0.200000", "loud")},
        {"a volume out of range", replaced("0.200000", "2.500000")},
        {"a flag that is neither 0 nor 1", replaced(">1</FullScreen>", ">7</FullScreen>")},
        {"an element missing", replaced("<FullScreen type=\"bool\">1</FullScreen>", "")},
        {"trailing text", whole + "<Serialiser>"},
        {"text before the document", "volume " + whole},
        {"a volume with a word after it", replaced("0.200000", "0.2 loud")},
        // Files far larger than a settings file: refused without being read whole (they
        // once overflowed the stack of the check, at every start).
        {"a whole document followed by 50,000 blank lines", whole + std::string(50000, '\n')},
        {"two megabytes of spaces", std::string(2 << 20, ' ')},
        {"a volume of a million digits", replaced("0.200000", std::string(1 << 20, '7'))},
        {"a document just over the size limit", whole + std::string(4097 - whole.size(), ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteFile("damaged.config", c.text);
        const std::size_t before = Logged();
        EXPECT_FALSE(PlayerSettings::Load("damaged.config"));
        EXPECT_EQ(Logged(), before + 1);
        EXPECT_EQ(SceneTesting::CountLogged(logMark, "damaged.config is damaged"), before + 1);
        EXPECT_EQ(SceneTesting::CountLogged(logMark, "the default settings are used"), before + 1);
    }
    // Blanks around the document, as an editor may leave them, are no damage.
    TestSupport::WriteFile("padded.config", "\r\n  " + whole + "\r\n\r\n");
    EXPECT_TRUE(PlayerSettings::Load("padded.config"));
    // A folder where the file should be cannot be read.
    fs::create_directories("folder.config");
    EXPECT_FALSE(PlayerSettings::Load("folder.config"));
    EXPECT_EQ(SceneTesting::CountLogged(logMark, "folder.config cannot be read; the default settings are used"), 1u);
    // A missing file is no fault: nothing is logged.
    const std::size_t before = Logged();
    EXPECT_FALSE(PlayerSettings::Load("missing.config"));
    EXPECT_EQ(Logged(), before);
    // What was whole still reads.
    EXPECT_TRUE(PlayerSettings::Load("whole.config"));
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReportedOnce)
{
    TestSupport::WriteFile("plain file", "not a folder");
    PlayerSettings settings;
    EXPECT_FALSE(settings.Save("plain file/Settings.config"));
    EXPECT_EQ(SceneTesting::CountLogged(logMark, "cannot be written; the settings are not kept"), 1u);
}

TEST_F(SettingsTest, SavedSettingsAreAppliedToTheRunningGame)
{
    Load([](Content::LevelBuilder& b) { Scenes::Camera(b); });
    ASSERT_FALSE(SystemEngine::system->config.RunInFullScreen);
    const std::string config = TestSupport::ReadFile("LumoraLib/GameConfig.config");

    PlayerSettings saved;
    saved.masterVolume = 0.4f;
    saved.fullScreen = true;
    ASSERT_TRUE(saved.Save(PlayerSettings::Path()));
    PlayerSettings::ApplySaved();
    EXPECT_FLOAT_EQ(AudioSource::GetMasterVolume(), 0.4f);
    EXPECT_TRUE(SystemEngine::system->config.RunInFullScreen);
    const PlayerSettings now = PlayerSettings::Current();
    EXPECT_FLOAT_EQ(now.masterVolume, 0.4f);
    EXPECT_TRUE(now.fullScreen);

    // A damaged file changes nothing.
    TestSupport::WriteFile(PlayerSettings::Path(), "garbage");
    AudioSource::SetMasterVolume(1.0f);
    PlayerSettings::ApplySaved();
    EXPECT_FLOAT_EQ(AudioSource::GetMasterVolume(), 1.0f);
    EXPECT_EQ(Logged(), 1u);
    EXPECT_EQ(TestSupport::ReadFile("LumoraLib/GameConfig.config"), config) << "the game's configuration was written";
}

} // namespace
} // namespace GameTesting
