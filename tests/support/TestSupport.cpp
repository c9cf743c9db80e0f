/*
 * Gathers helpers shared by the test programs: per-test working folders holding a copy of
 * LumoraLib, file and tree copies, environment variables changed for a scope, running the game or
 * another program to capture its combined output and exit status, memory figures, log inspection,
 * and a watchdog that ends a stuck process. During static initialisation, the settings variable is
 * pointed at a scratch folder, so each test and every program it starts inherits that folder.
 * RunProgram keeps the requested variables set only while the child runs and restores them
 * afterwards.
 */
#include "support/TestSupport.h"

#include "core/Debug.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The variable that names the player's settings folder on this system.
#ifdef _WIN32
constexpr const char* kSettingsVariable = "APPDATA";
#else
constexpr const char* kSettingsVariable = "XDG_CONFIG_HOME";
#endif

// The tests never read or write a player's own settings: the settings folder of every
// test program, and of the game programs it starts, is a scratch folder beside the
// working folder it starts in.
const std::filesystem::path scratchSettings = [] {
    // Evaluated during static initialisation, before main, so the folder sits beside the folder
    // the program starts in. The folder itself is not created here.
    const std::filesystem::path folder = std::filesystem::current_path() / "config_home";
    // Child processes inherit the environment, so the game programs started later read the same
    // scratch folder.
    TestSupport::SetSettingsFolder(folder);
    return folder;
}();

} // namespace

namespace TestSupport {

std::filesystem::path ScratchSettingsFolder() { return scratchSettings; }

void SetSettingsFolder(const std::filesystem::path& folder)
{
    SetEnvironment(kSettingsVariable, Host::Utf8FromPath(folder).c_str());
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty string.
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
    // Anything left in that folder from an earlier run is removed first, so the folder always
    // starts empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path EnterTestFolder(std::filesystem::path& previous)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    // Saved before the change, so the caller can return to it in TearDown.
    previous = std::filesystem::current_path();
    const std::filesystem::path root = FreshFolder(name);
    std::filesystem::current_path(root);
    // The copy lands in the emptied folder, so it never collides with an existing target.
    std::filesystem::copy(SourceDir() / "data" / "LumoraLib", root / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    // Any log carried over from the source copy is dropped, so log contents come only from this
    // test; a missing file is not an error.
    std::filesystem::remove(root / "LumoraLib" / "LumoraEngine.log");
    return root;
}

std::filesystem::path SourceDir() { return LUMORA_SOURCE_DIR; }
std::filesystem::path RuntimeDir() { return LUMORA_RUNTIME_DIR; }

std::size_t CountOccurrences(const std::string& text, const std::string& part)
{
    // An empty part would match at the same position forever, because the search would never
    // advance.
    if (part.empty()) return 0;
    std::size_t count = 0;
    // Matches do not overlap: "aaaa" contains "aa" twice.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string ShellQuoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) {
        // Each quote closes the quoted word, adds an escaped quote and reopens, so it's becomes
        // 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::vector<std::string> LogSince(std::size_t mark)
{
    std::vector<std::string> messages;
    for (const Debug& record : Debug::GetRecordsSince(mark)) messages.push_back(record.GetMessage());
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
#include <cstdlib>
#include <malloc.h>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace TestSupport {

void SetEnvironment(const std::string& name, const char* value)
{
#ifdef _WIN32
    // Values are UTF-8, as every text of the engine; Windows keeps them in UTF-16.
    _wputenv_s(Host::PathFromUtf8(name).c_str(), Host::PathFromUtf8(value ? value : "").c_str());
#else
    // A null value removes the variable on POSIX; on Windows, null is passed as an empty string.
    if (value) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
#endif
}

// The old value is saved before SetEnvironment replaces it, and hadValue records whether there was
// one.
ScopedEnvironment::ScopedEnvironment(std::string name_, const char* value) : name(std::move(name_))
{
#ifdef _WIN32
    if (const wchar_t* old = _wgetenv(Host::PathFromUtf8(name).c_str())) {
        previous = Host::Utf8FromPath(std::filesystem::path(old));
        hadValue = true;
    }
#else
    if (const char* old = std::getenv(name.c_str())) {
        previous = old;
        hadValue = true;
    }
#endif
    SetEnvironment(name, value);
}

// Restores the saved value, or removes the variable if it did not exist before.
ScopedEnvironment::~ScopedEnvironment() { SetEnvironment(name, hadValue ? previous.c_str() : nullptr); }

void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // The target is removed first because copy_file with default options fails when the target
    // exists.
    std::filesystem::remove(to);
    std::filesystem::copy_file(from, to);
}

void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to);
    // Targets keep each entry's path relative to the source, and existing files are overwritten.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
        if (entry.is_directory()) std::filesystem::create_directories(target);
        else CopyFileOver(entry.path(), target);
    }
}

bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder)
{
    std::error_code error;
    if (folder) std::filesystem::create_directory_symlink(target, link, error);
    else std::filesystem::create_symlink(target, link, error);
    // Failure is reported as false instead of an exception; folder selects a directory link.
    return !error;
}

std::size_t ResidentBytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
#else
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    // The second field of statm is resident pages, multiplied here by the page size. An unreadable
    // file leaves resident at 0.
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

std::size_t AllocatedBytes(void* block)
{
#ifdef _WIN32
    return _msize(block);
#else
    // The usable size of the block, which can exceed what was requested.
    return malloc_usable_size(block);
#endif
}

std::filesystem::path ProgramFile(std::filesystem::path path)
{
#ifdef _WIN32
    path += ".exe";
#endif
    return path;
}

std::filesystem::path BuiltProgram(const std::string& name) { return ProgramFile(RuntimeDir() / name); }

namespace {

#ifdef _WIN32
// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote doubled.
std::wstring QuotedArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as literal unless a quote follows, in which case they are doubled and
        // one more escapes the quote: a\"b becomes "a\\\"b".
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring Wide(const std::string& text)
{
    // The bytes are read as UTF-8 and converted to the wide form that CreateProcessW takes.
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

RunResult Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    RunResult result;
    std::wstring command = QuotedArgument(program.wstring());
    for (const std::string& argument : arguments) command += L" " + QuotedArgument(Wide(argument));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    // Only the write end is inherited, so the child holds no read end of its own pipe.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent's copy of the write end is closed, so ReadFile sees the end of the pipe once the
    // child exits; otherwise the read loop would never finish.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        result.output = "cannot start " + program.string();
        return result;
    }
    std::array<char, 4096> buffer;
    DWORD count = 0;
    // Output is drained before waiting, so a child that fills the pipe is not blocked while the
    // parent waits for it.
    while (::ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) && count > 0)
        result.output.append(buffer.data(), count);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    result.status = static_cast<int>(status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
#else
RunResult Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    std::string command = ShellQuoted(program.string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuoted(argument);
    }
    // Merges standard error into the captured output, matching the Windows path, which sends both
    // to one pipe.
    command += " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
    // pclose returns the shell's wait status, which is decoded below.
    int status = pclose(pipe);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}
#endif

} // namespace

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment)
{
    // The variables stay set until Spawn returns, and their destructors then restore the previous
    // environment.
    std::vector<std::unique_ptr<ScopedEnvironment>> variables;
    for (const auto& [name, value] : environment)
        variables.push_back(std::make_unique<ScopedEnvironment>(name, value.c_str()));
    return Spawn(program, arguments);
}

RunResult RunGame(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment)
{
    // The packaged program may stand in for the built one (the Windows package's tests).
    const char* packaged = std::getenv("LUMORA_GAME_PROGRAM");
    // A non-empty LUMORA_GAME_PROGRAM takes precedence; otherwise the built Talvenne program in
    // the runtime folder is used.
    return RunProgram(packaged && *packaged ? std::filesystem::path(packaged) : BuiltProgram("Talvenne"), arguments,
                      environment);
}

std::filesystem::path MakeDataFolder(const std::string& name)
{
    std::filesystem::path folder = FreshFolder(name);
    // Copied from the runtime folder; the log and EngineConfig are then removed so the copy holds
    // neither, and Assets starts empty.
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
    // The integer sizes get ".000000" appended, giving the same form Float's %f produces for whole
    // numbers.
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
        // The predicate form returns true when done was set before the limit expired, and in that
        // case the thread simply ends.
        if (disarmed.wait_for(lock, limit, [this] { return done; })) return;
        std::fprintf(stderr, "FAILED: still waiting after %lld s: %s\n", static_cast<long long>(limit.count()),
                     what.c_str());
        std::fflush(stderr);
        // _Exit ends the process at once, skipping destructors and stdio flushing, which is why
        // stderr is flushed just before.
        std::_Exit(3);
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // done is set under the lock, so the waiting thread cannot miss it between its check and
        // its wait.
        done = true;
    }
    disarmed.notify_all();
    // Joined so that the thread, which captures this, finishes before the members it uses are
    // destroyed.
    thread.join();
}

} // namespace TestSupport
