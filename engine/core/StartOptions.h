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
    // Set by PrepareStartOptions: the folders looked at for the data, in order (the one
    // given with --data, or those of DefaultDataFolder).
    std::vector<std::string> searchedFolders;
};

// Parses argv[1..]; false with a reason for unknown options or bad values.
bool ParseStartOptions(int argc, char** argv, StartOptions& options, std::string& error);
// The program's name as the player typed it (argv[0] without its folders), for messages.
std::string ProgramNameFromArguments(int argc, char** argv);
// The options, for --help and usage errors: "usage: <program> [options]" and one line
// (or two) per option. The --data line names the default data folders of this system.
std::string StartOptionsUsage(const std::string& program);
// Makes the paths given relative to the current folder absolute, then enters the
// data folder (DefaultDataFolder unless --data names one), where every engine path is
// rooted. False with a reason when that folder cannot be entered.
bool PrepareStartOptions(StartOptions& options, std::string& error);
// The program's folder when it holds LumoraLib/; else, for an installed program,
// <program folder>/../share/<program name> when that holds LumoraLib/ (`installed`
// then set); else the program's folder. `searched` receives the folders looked at.
std::string DefaultDataFolder(bool& installed, std::vector<std::string>& searched);
// True when the working folder holds the game's configuration (a data folder).
bool HasGameData();
// The text of a start-up that found no data: what was missing and the folders searched.
std::string MissingDataText(const std::string& program, const StartOptions& options, const std::string& reason);
// A failure that stops the program before its first frame: logged (on one line), written
// to stderr and shown in a message box (Host::ShowStartupFailure) as "<what>" with the
// reason on the lines below.
void ReportStartupFailure(const std::string& what, const std::string& reason, bool automated);
// Chooses where the log goes: LumoraLib/LumoraEngine.log in the data folder (the
// working folder) when it can be written and is not an installed program's shared
// folder; else LumoraEngine.log in the player's data folder for this program
// (Host::UserDataFolder, created when missing). Returns the file chosen.
std::string ChooseLogFile(bool installedData);
