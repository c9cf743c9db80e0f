// Where the log goes: the data folder's LumoraLib/ when it can be written and is not an
// installed program's shared folder, else the player's data folder for the program.
#include "core/Debug.h"
#include "core/StartOptions.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(LogFile, DataFolderWhenWritableElseThePlayersFolder)
{
    const fs::path root = TestSupport::FreshFolder("log_file");
    const fs::path previous = fs::current_path();
    // The player's data folder, on either system.
    TestSupport::ScopedEnvironment xdg("XDG_DATA_HOME", (root / "home-data").string().c_str());
    TestSupport::ScopedEnvironment local("LOCALAPPDATA", (root / "home-data").string().c_str());
    const fs::path players = root / "home-data" / Host::ProgramName() / "LumoraEngine.log";

    struct Case {
        const char* name;
        bool lumoraLib; // the data folder has its LumoraLib/ folder
        bool installed;
        bool toPlayers;
    };
    const Case cases[] = {
        {"writable", true, false, false},
        {"installed", true, true, true},
        {"unwritable", false, false, true}, // no LumoraLib/ to write into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = root / c.name;
        fs::create_directories(data);
        if (c.lumoraLib) fs::create_directories(data / "LumoraLib");
        fs::remove(players);
        fs::current_path(data);
        const std::string chosen = ChooseLogFile(c.installed);
        Debug::Log(c.name);
        const std::string chosenNow = Debug::GetLogFile();
        Debug::SetLogFile(Debug::LogPath);
        fs::current_path(previous);

        EXPECT_EQ(chosen, chosenNow);
        const fs::path written = c.toPlayers ? players : data / "LumoraLib/LumoraEngine.log";
        EXPECT_EQ(fs::path(chosen).is_absolute() ? fs::path(chosen) : data / chosen, written);
        EXPECT_NE(TestSupport::ReadFile(written).find(c.name), std::string::npos) << written;
        if (c.toPlayers) {
            EXPECT_FALSE(fs::exists(data / "LumoraLib/LumoraEngine.log"));
        }
    }
}
