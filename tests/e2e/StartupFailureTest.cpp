// The game program's start-up as a player meets it: no data where the program looks
// (the failure names the folders searched, on the console and in the log; the message
// box itself is shown by tests/e2e/startup_failure_box.sh), and the usage text of
// --help and of refused options, which leave nothing in the log.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kDataHome = "LOCALAPPDATA";
#else
constexpr const char* kDataHome = "XDG_DATA_HOME";
#endif

// The log a run wrote into the player's data folder `home`.
std::string UserLog(const fs::path& home) { return TestSupport::ReadFile(home / "talvenne" / "LumoraEngine.log"); }

// The options a usage text lists ("--frames", "--data", ...).
std::set<std::string> Options(const std::string& text)
{
    std::set<std::string> options;
    static const std::regex option(R"((^|\n)  (--[a-z-]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

// Makes `folder` the working folder for the life of the object.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(previous); }

private:
    fs::path previous;
};

} // namespace

// Without the game's data the run ends at once with status 1; the reason and each folder
// searched are on the console and in the log of the player's data folder, and no window
// opened (nothing of a run follows in the log).
TEST(StartupFailure, NoDataNamesTheFoldersSearched)
{
    struct Case {
        const char* name;
        bool makeFolder; // an empty folder, or none at all
        const char* reason;
    } cases[] = {
        {"data_empty", true, "Serialisation File Not Found: LumoraLib/GameConfig.config"},
        {"data_missing", false, "cannot enter the data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path scratch = TestSupport::FreshFolder(std::string("startup_") + c.name);
        const fs::path data = scratch / "Game Data";
        if (c.makeFolder) fs::create_directories(data);
        const fs::path home = scratch / "home";
        auto result = TestSupport::RunGame({"--data", data.string(), "--frames", "2"}, {{kDataHome, home.string()}});
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find("cannot start"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(data.string() + " (given with --data)"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("usage:"), std::string::npos) << result.output;

        const std::string log = UserLog(home);
        EXPECT_EQ(TestSupport::CountOccurrences(log, "cannot start: "), 1u) << log;
        EXPECT_EQ(TestSupport::CountOccurrences(log, c.reason), 1u) << log;
        EXPECT_NE(log.find(data.string() + " (given with --data)"), std::string::npos) << log;
        EXPECT_EQ(TestSupport::CountOccurrences(log, "Closing Window..."), 0u) << log;
        EXPECT_FALSE(fs::exists(data / "LumoraLib" / "LumoraEngine.log"));
    }
}

// --help names the program as the player typed it (no folders), lists every option with
// this system's default data folders, and, like a refused option or input script, leaves
// nothing in any log: the run never started.
TEST(StartupFailure, UsageNamesTheProgramAndLeavesNoLog)
{
    const fs::path folder = TestSupport::MakeDataFolder("usage_run");
    TestSupport::WriteGameConfig(folder, 64, 64);
    TestSupport::WriteFile(folder / "bad.input", "1 key Space sideways\n");
    const fs::path home = folder / "home";
    ScopedWorkingFolder inside(folder);

    auto help = TestSupport::RunGame({"--help"}, {{kDataHome, home.string()}});
    EXPECT_EQ(help.status, 0) << help.output;
    std::smatch first;
    ASSERT_TRUE(std::regex_search(help.output, first, std::regex(R"(^usage: ([^ \r\n]+) \[options\])"))) << help.output;
    EXPECT_EQ(first[1].str().find_first_of("/\\:"), std::string::npos) << "a path, not a name: " << first[1];
    EXPECT_EQ(Options(help.output),
              (std::set<std::string>{"--frames", "--deterministic", "--screenshot", "--data", "--input", "--level",
                                     "--editor", "--editor-script", "--help"}))
        << help.output;
#ifdef _WIN32
    EXPECT_NE(help.output.find("(default: the program's folder)"), std::string::npos) << help.output;
    EXPECT_EQ(help.output.find("share"), std::string::npos) << "no installed layout on Windows: " << help.output;
#else
    EXPECT_NE(help.output.find("or ../share/talvenne"), std::string::npos) << help.output;
#endif

    for (std::vector<std::string> arguments : {std::vector<std::string>{"--bogus"},
                                               {"--frames", "zero"},
                                               {"--input", (folder / "bad.input").string(), "--frames", "2"}}) {
        auto refused = TestSupport::RunGame(arguments, {{kDataHome, home.string()}});
        EXPECT_EQ(refused.status, 2) << arguments[0] << ": " << refused.output;
    }
    EXPECT_FALSE(fs::exists(folder / "LumoraLib" / "LumoraEngine.log"))
        << TestSupport::ReadFile(folder / "LumoraLib" / "LumoraEngine.log");
    EXPECT_FALSE(fs::exists(home / "talvenne" / "LumoraEngine.log")) << UserLog(home);
}

// The Windows zip's README.txt lists every option its program's --help lists.
TEST(StartupFailure, ThePackagedReadmeListsEveryOption)
{
    const char* packaged = std::getenv("LUMORA_GAME_PROGRAM");
    if (!packaged || !*packaged) GTEST_SKIP() << "no packaged program (the Windows zip's) to check";
    const fs::path readme = fs::path(packaged).parent_path() / "README.txt";
    const std::string text = TestSupport::ReadFile(readme);
    ASSERT_FALSE(text.empty()) << readme;
    auto help = TestSupport::RunGame({"--help"});
    ASSERT_EQ(help.status, 0) << help.output;
    for (const std::string& option : Options(help.output))
        EXPECT_NE(text.find("  " + option + " "), std::string::npos) << option << " is not in " << readme;
}
