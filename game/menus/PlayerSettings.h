#pragma once

#include "reflection/Reflection.h"

#include <optional>
#include <string>

// The settings a player chooses in the main menu's Settings screen (master volume and
// full screen), kept between runs in a small document of the player's own:
// "Settings.config" in the player's settings folder for the game
// (Host::UserConfigFolder("talvenne"): $XDG_CONFIG_HOME/talvenne on Linux,
// %APPDATA%\talvenne on Windows). The game's configuration file beside the program is
// never written.
class PlayerSettings {
    LUMORA_OBJECT(PlayerSettings, "PlayerSettings")

public:
    PlayerSettings() = default;
    PlayerSettings(const PlayerSettings&) = default;
    PlayerSettings& operator=(const PlayerSettings&) = default;
    virtual ~PlayerSettings() = default;

    static constexpr const char* Program = "talvenne";
    static constexpr const char* FileName = "Settings.config";

    // The settings file's path; empty when the system names no settings folder.
    static std::string Path();

    // The settings kept in the file at `path`. A missing file gives nothing, silently;
    // a file that cannot be read, or that is not a whole settings document with both
    // values in range, gives nothing and logs one line naming it: the game then runs
    // with its defaults.
    static std::optional<PlayerSettings> Load(const std::string& path);
    // Writes the settings to `path` (creating its folder) through a temporary file
    // beside it, so that an interrupted write leaves the old file whole. False, with one
    // log line, when it cannot.
    bool Save(const std::string& path) const;

    // Gives the running engine these settings: the master volume, and full screen when
    // it differs from the window's present state. Main thread.
    void Apply() const;
    // The settings the running engine has now (the master volume, full screen).
    static PlayerSettings Current();

    // Loads the player's file (Path()) and applies what it holds; nothing changes when
    // there is none. The game runs it once at start-up, before the first level.
    static void ApplySaved();
    // Writes the running engine's settings to the player's file (Path()).
    static void SaveCurrent();

    // 0 (silent) to 1 (full), as the sound system's master volume.
    float masterVolume = 1.0f;
    bool fullScreen = false;
};
