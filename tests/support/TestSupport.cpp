#include "support/TestSupport.h"

#include "core/Debug.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The tests never read or write a player's own settings: the settings folder of every
// test program, and of the game programs it starts, is a scratch folder beside the
// working folder it starts in.
const bool scratchSettings = [] {
    const std::filesystem::path folder = std::filesystem::current_path() / "config_home";
    return ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1) == 0;
}();

} // namespace

namespace TestSupport {

std::filesystem::path ScratchSettingsFolder() { return scratchSettings ? std::getenv("XDG_CONFIG_HOME") : ""; }

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::filesystem::path FreshFolder(const std::string& name)
{
    std::filesystem::path folder = std::filesystem::current_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path SourceDir() { return LUMORA_SOURCE_DIR; }
std::filesystem::path RuntimeDir() { return LUMORA_RUNTIME_DIR; }

std::size_t CountOccurrences(const std::string& text, const std::string& part)
{
    if (part.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string ShellQuoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::vector<std::string> LogSince(std::size_t mark)
{
    std::vector<std::string> messages;
    const std::vector<Debug> records = Debug::GetRecords();
    for (std::size_t i = mark; i < records.size(); ++i) messages.push_back(records[i].GetMessage());
    return messages;
}

std::size_t CountLogged(std::size_t mark, const std::string& fragment)
{
    std::size_t count = 0;
    for (const std::string& message : LogSince(mark))
        if (message.find(fragment) != std::string::npos) ++count;
    return count;
}

} // namespace TestSupport

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace TestSupport {

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    std::string command = ShellQuoted(program.string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuoted(argument);
    }
    command += " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
    int status = pclose(pipe);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

RunResult RunGame(const std::vector<std::string>& arguments)
{
    return RunProgram(RuntimeDir() / "Talvenne", arguments);
}

std::filesystem::path MakeDataFolder(const std::string& name)
{
    std::filesystem::path folder = FreshFolder(name);
    std::filesystem::copy(RuntimeDir() / "LumoraLib", folder / "LumoraLib", std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder / "LumoraLib/LumoraEngine.log");
    std::filesystem::remove(folder / "LumoraLib/EngineConfig.config");
    std::filesystem::create_directories(folder / "Assets");
    return folder;
}

void WriteGameConfig(const std::filesystem::path& dataFolder, int width, int height, const std::string& defaultLevel,
                     float frameTime)
{
    char fps[64];
    // Every digit a float needs: the program's frames must last exactly what the in-process
    // tests' frames last (1/60 s written as 0.016667 parts replays from their recordings).
    std::snprintf(fps, sizeof fps, "%.9g", static_cast<double>(frameTime));
    std::ostringstream text;
    text << "<Serialiser type=\"GameConfig\">\n<Title type=\"std::string\">Test</Title>\n"
         << "<Resolution type=\"Vector2\">\n<X type=\"float\">" << width << ".000000</X>\n<Y type=\"float\">" << height
         << ".000000</Y>\n</Resolution>\n<WindowSize type=\"Vector2\">\n<X type=\"float\">" << width
         << ".000000</X>\n<Y type=\"float\">" << height << ".000000</Y>\n</WindowSize>\n"
         << "<RunInBackground type=\"bool\">1</RunInBackground>\n<RunInFullScreen type=\"bool\">0</RunInFullScreen>\n"
         << "<FPS type=\"float\">" << fps << "</FPS>\n<DefaultLevel type=\"std::string\">" << defaultLevel
         << "</DefaultLevel>\n<GameIcon type=\"std::string\"></GameIcon>\n</Serialiser>";
    WriteFile(dataFolder / "LumoraLib/GameConfig.config", text.str());
}

} // namespace TestSupport

#include <cstdlib>

namespace TestSupport {

Watchdog::Watchdog(std::chrono::seconds limit, std::string what)
{
    thread = std::thread([this, limit, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(mutex);
        if (disarmed.wait_for(lock, limit, [this] { return done; })) return;
        std::fprintf(stderr, "FAILED: still waiting after %lld s: %s\n", static_cast<long long>(limit.count()),
                     what.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    disarmed.notify_all();
    thread.join();
}

} // namespace TestSupport
