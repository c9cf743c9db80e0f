#pragma once

// Helpers shared by the unit tests.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TestSupport {

// Reads a whole file (empty when missing).
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// A fresh empty folder under the test's working folder.
std::filesystem::path FreshFolder(const std::string& name);
// A fresh folder named after the running test (suite and name), holding a copy of the
// source tree's "LumoraLib" without its log, made the working folder. `previous` gets
// the working folder it replaced.
std::filesystem::path EnterTestFolder(std::filesystem::path& previous);
// Where the player's settings go in every test program and the programs it starts: a
// scratch folder ("config_home" in the folder the program started in), set as
// XDG_CONFIG_HOME before the tests run, never the player's own.
std::filesystem::path ScratchSettingsFolder();
// Points the player's settings folder (XDG_CONFIG_HOME; APPDATA on Windows) elsewhere.
void SetSettingsFolder(const std::filesystem::path& folder);
// The project's source folder and the folder holding the built program and data.
std::filesystem::path SourceDir();
std::filesystem::path RuntimeDir();
// Non-overlapping occurrences of `part` in `text` (0 for an empty part).
std::size_t CountOccurrences(const std::string& text, const std::string& part);
// The word in single quotes for the shell (a quote inside becomes '\'').
std::string ShellQuoted(const std::string& word);

// Sets (or, with a null value, removes) an environment variable of the test program
// for the life of the object, then puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::string previous;
    bool hadValue = false;
};
// Sets or removes an environment variable (portable setenv/unsetenv); the value is UTF-8.
void SetEnvironment(const std::string& name, const char* value);

// Copies a file over another (std::filesystem's overwrite is broken in the Windows
// build's C++ library, which takes every two files for the same one).
void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies a folder's files and folders into another, made when missing; files already
// there are replaced (std::filesystem::copy cannot do that in the Windows build).
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes a symbolic link (to a folder when `folder`); false when the system cannot make
// one here (the Windows build's C++ library has none).
bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder);

// Bytes of the test program's memory now resident.
std::size_t ResidentBytes();
// Usable bytes of a block from malloc (at least the size asked for).
std::size_t AllocatedBytes(void* block);

// Messages of the engine's in-memory log recorded since `mark` (a
// Debug::GetRecordCount() reading), and how many of them contain `fragment`.
std::vector<std::string> LogSince(std::size_t mark);
std::size_t CountLogged(std::size_t mark, const std::string& fragment);

} // namespace TestSupport

namespace TestSupport {

struct RunResult {
    int status = -1;    // exit status, or 128 + signal
    std::string output; // stdout and stderr together
};

// The file of a program: the path itself, with ".exe" added on Windows.
std::filesystem::path ProgramFile(std::filesystem::path path);
// A program built beside the test programs: bin/<name>, with ".exe" on Windows.
std::filesystem::path BuiltProgram(const std::string& name);
// Runs a program with the arguments, under the environment of the test (SDL drivers
// set by CTest) plus `environment` (NAME, value pairs), and waits for it. No shell is
// involved: the arguments reach the program as they are.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment = {});
// RunProgram of the game program (bin/Talvenne beside the test programs, or the program
// that LUMORA_GAME_PROGRAM names, e.g. the one of the Windows package).
RunResult RunGame(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {});

// A data folder for a game run: a copy of the built LumoraLib folder (configuration,
// shaders, fonts, splash) under the test's working folder, with an empty Assets
// folder. Returns its path.
std::filesystem::path MakeDataFolder(const std::string& name);

// Writes a GameConfig.config into a data folder.
void WriteGameConfig(const std::filesystem::path& dataFolder, int width, int height,
                     const std::string& defaultLevel = "", float frameTime = 1.0f / 60.0f);

} // namespace TestSupport

namespace TestSupport {

// Ends the test program with a message when it is still alive after `limit`: a test
// of something that used to hang fails at once instead of running into the suite's
// time limit.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable disarmed;
    bool done = false;
    std::thread thread;
};

} // namespace TestSupport
