// The player's own folders: XDG variables when they name absolute folders, the home
// folder's defaults otherwise.
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

#ifdef _WIN32
// On Windows the config folder is APPDATA plus the given name and the data folder is LOCALAPPDATA
// plus it; with both variables unset, each result is empty.
TEST(PlatformUserFolders, FollowAppDataAndLocalAppData)
{
    struct Case {
        const char *appData, *localAppData;
        std::string wantConfig, wantData;
    };
    const Case cases[] = {
        {"C:\\Users\\Ada\\AppData\\Roaming", "C:\\Users\\Ada\\AppData\\Local",
         "C:\\Users\\Ada\\AppData\\Roaming\\talvenne", "C:\\Users\\Ada\\AppData\\Local\\talvenne"},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // The ScopedEnvironment objects live for one pass of the loop; nullptr stands for an unset
        // variable.
        TestSupport::ScopedEnvironment config("APPDATA", c.appData), data("LOCALAPPDATA", c.localAppData);
        EXPECT_EQ(Host::UserConfigFolder("talvenne"), c.wantConfig);
        EXPECT_EQ(Host::UserDataFolder("talvenne"), c.wantData);
    }
}
#else
TEST(PlatformUserFolders, FollowXdgVariablesAndHomeDefaults)
{
    struct Case {
        std::optional<std::string> home, config, data;
        std::string wantConfig, wantData;
    };
    // The rows cover defaults under HOME; absolute XDG overrides; a relative XDG_CONFIG_HOME and
    // an empty XDG_DATA_HOME, both falling back to the home defaults; an absolute XDG variable
    // working without HOME; and no variables, which gives empty results.
    const Case cases[] = {
        {"/home/ada", std::nullopt, std::nullopt, "/home/ada/.config/talvenne", "/home/ada/.local/share/talvenne"},
        {"/home/ada", "/cfg", "/dat", "/cfg/talvenne", "/dat/talvenne"},
        // A relative XDG variable is ignored.
        {"/home/ada", "cfg", "", "/home/ada/.config/talvenne", "/home/ada/.local/share/talvenne"},
        {std::nullopt, "/cfg", std::nullopt, "/cfg/talvenne", ""},
        {std::nullopt, std::nullopt, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        // Turns an absent optional into nullptr, so the variable is unset rather than set to an
        // empty string.
        auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
        TestSupport::ScopedEnvironment home("HOME", text(c.home)), config("XDG_CONFIG_HOME", text(c.config)),
            data("XDG_DATA_HOME", text(c.data));
        EXPECT_EQ(Host::UserConfigFolder("talvenne"), c.wantConfig) << c.home.value_or("(no home)");
        EXPECT_EQ(Host::UserDataFolder("talvenne"), c.wantData) << c.home.value_or("(no home)");
    }
}

#endif

} // namespace
