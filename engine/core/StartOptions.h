#pragma once

#include <string>
#include <utility>
#include <vector>

// Command-line options of a game run (the automation interface).
struct StartOptions {
    int frames = 0;                                            // --frames N: close after frame N (0: run until closed)
    bool deterministic = false;                                // --deterministic: virtual clock, exact frame times
    std::vector<std::pair<unsigned, std::string>> screenshots; // --screenshot N:PATH
    std::string dataDir;                                       // --data DIR: folder holding Assets/ and LumoraLib/
    std::string inputScript;                                   // --input FILE: scripted input
    float recordedFrameTime = 0.0f; // the --input script's recorded frame time (0: it names none)
    std::string level;              // --level PATH: first level instead of the splash
    bool editor = false;            // --editor: start the level editor
    std::string editorScript;       // --editor-script FILE: editor commands (implies --editor)
    bool help = false;              // --help
    // Set by PrepareStartOptions: the data folder is an installed program's shared one
    // (<prefix>/share/<program>), which the run never writes into.
    bool installedData = false;
};

// Parses argv[1..]; false with a reason for unknown options or bad values.
bool ParseStartOptions(int argc, char** argv, StartOptions& options, std::string& error);
std::string StartOptionsUsage(const std::string& program);
// Makes the paths given relative to the current folder absolute, then enters the
// data folder (DefaultDataFolder unless --data names one), where every engine path is
// rooted.
bool PrepareStartOptions(StartOptions& options, std::string& error);
// The program's folder when it holds LumoraLib/; else, for an installed program,
// <program folder>/../share/<program name> when that holds LumoraLib/ (`installed`
// then set); else the program's folder.
std::string DefaultDataFolder(bool& installed);
// Chooses where the log goes: LumoraLib/LumoraEngine.log in the data folder (the
// working folder) when it can be written and is not an installed program's shared
// folder; else LumoraEngine.log in the player's data folder for this program
// (Host::UserDataFolder, created when missing). Returns the file chosen.
std::string ChooseLogFile(bool installedData);
