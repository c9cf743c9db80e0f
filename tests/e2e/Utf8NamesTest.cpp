// The real program with names outside ASCII everywhere a player may meet them: a data
// folder and a settings folder named in several scripts, an input script "läuf.input" and
// a screenshot "relö.png". Each file is read or written under exactly its name (never a
// name encoded twice), and the settings file has the system's line ends.
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Down = 40, Return = 13;

// The names of the files and folders in the entries of a folder, as UTF-8.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(Host::Utf8FromPath(entry.path().filename()));
    return names;
}

} // namespace

TEST(Utf8Names, SettingsInputAndScreenshotsKeepTheirNames)
{
    const fs::path base = TestSupport::FreshFolder("utf8_names");
    // "Spiel äöß É 漢字" and the player "jörg".
    const fs::path data = base / Host::PathFromUtf8("Spiel \xc3\xa4\xc3\xb6\xc3\x9f \xc3\x89 \xe6\xbc\xa2\xe5\xad\x97");
    const fs::path settingsHome = base / Host::PathFromUtf8("j\xc3\xb6rg") / "AppData";
    TestSupport::CopyTree(TestSupport::MakeDataFolder("utf8_names_data"), data);
    TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", data / "Assets");
    TestSupport::WriteGameConfig(data, 480, 270);

    // Down, Down, Enter: Settings; Enter on minus: the volume goes from 1 to 0.8 and is
    // kept at once.
    std::ostringstream input;
    input << "1 mouse 4 4\n";
    for (auto [frame, key] : std::vector<std::pair<int, int>>{{20, Down}, {30, Down}, {40, Return}, {130, Return}})
        input << frame << " key " << key << " down\n" << frame + 1 << " key " << key << " up\n";
    const std::string script = Host::Utf8FromPath(data) + "/l\xc3\xa4uf.input";
    TestSupport::WriteFile(Host::PathFromUtf8(script), input.str());
    const std::string shot = Host::Utf8FromPath(data) + "/rel\xc3\xb6.png";

    TestSupport::SetSettingsFolder(settingsHome);
    const auto result = TestSupport::RunGame({"--data", Host::Utf8FromPath(data), "--deterministic", "--level",
                                              "Assets/Levels/Main Menu.lumora", "--input", script, "--screenshot",
                                              "60:" + shot, "--frames", "200"});
    TestSupport::SetSettingsFolder(TestSupport::ScratchSettingsFolder());
    ASSERT_EQ(result.status, 0) << result.output;

    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(log.find("Settings:"), std::string::npos) << log;
    EXPECT_NE(log.find("Closing Window..."), std::string::npos) << log;

    // The screenshot under its own name, beside the input script, and nothing else new.
    EXPECT_TRUE(fs::is_regular_file(Host::PathFromUtf8(shot))) << shot;
    std::set<std::string> expected = {"Assets", "LumoraLib", "l\xc3\xa4uf.input", "rel\xc3\xb6.png"};
    EXPECT_EQ(Entries(data), expected);

    // The settings under the player's folder, with the volume the script chose.
    EXPECT_EQ(Entries(base), (std::set<std::string>{"j\xc3\xb6rg", Host::Utf8FromPath(data.filename())}));
    EXPECT_EQ(Entries(settingsHome), (std::set<std::string>{"talvenne"}));
    const std::string settings = TestSupport::ReadFile(settingsHome / "talvenne" / "Settings.config");
    EXPECT_NE(settings.find("<MasterVolume type=\"float\">0.800000</MasterVolume>"), std::string::npos) << settings;
    const std::size_t lines = TestSupport::CountOccurrences(settings, "\n");
    EXPECT_GE(lines, 3u) << settings;
#ifdef _WIN32
    EXPECT_EQ(TestSupport::CountOccurrences(settings, "\r\n"), lines) << "not CR LF line ends: " << settings;
#else
    EXPECT_EQ(settings.find('\r'), std::string::npos) << "not LF line ends: " << settings;
#endif
}
