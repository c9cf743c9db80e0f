/*
 * Turns the command line into StartOptions and readies the process to run from its data folder.
 * ParseStartOptions fills the options from argv. PrepareStartOptions must come next: it makes the
 * given paths absolute against the launch folder before changing the working folder to the data
 * folder, which DefaultDataFolder picks when --data is absent. ChooseLogFile then uses the
 * installedData flag set by PrepareStartOptions to decide where the log goes.
 */
#include "core/StartOptions.h"

#include "core/Debug.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>

namespace {

bool ParseCount(const std::string& text, long& value)
{
    // Allowing at most nine digits keeps the value below 10^9, so it fits an int. Signs, spaces
    // and other characters are rejected, and the final check rejects 0. For example, "30" gives
    // 30, while "0", "-1" and "+5" give false.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= 1;
}

// A path from UTF-8 text (the narrow text of a path is the system's code page on
// Windows, UTF-8 elsewhere).
std::filesystem::path Utf8Path(const std::string& text)
{
    // The bytes are copied into a u8string so the path is read as UTF-8 on every platform, not
    // through the Windows code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

bool ParseStartOptions(int argc, char** argv, StartOptions& options, std::string& error)
{
    // The options are reset first so no earlier values survive. A repeated single-value option
    // overwrites the earlier one, while --screenshot appends.
    options = StartOptions();
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Consumes the next argument as the value and advances i past it. When the option is the
        // last argument, parsing fails with "needs a value".
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) {
                error = option + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--frames") {
            long count = 0;
            if (!value(text)) return false;
            if (!ParseCount(text, count)) {
                error = "--frames needs a frame count of 1 or more, not \"" + text + "\"";
                return false;
            }
            options.frames = static_cast<int>(count);
        } else if (option == "--deterministic") {
            options.deterministic = true;
        } else if (option == "--screenshot") {
            if (!value(text)) return false;
            std::size_t colon = text.find(':');
            long frame = 0;
            // The frame ends at the first colon, so "5:C:/shots/a.png" gives frame 5 and path
            // "C:/shots/a.png". Both "5:" and ":a.png" fail.
            if (colon == std::string::npos || !ParseCount(text.substr(0, colon), frame) || colon + 1 >= text.size()) {
                error = "--screenshot needs FRAME:PATH with a frame of 1 or more, not \"" + text + "\"";
                return false;
            }
            options.screenshots.emplace_back(static_cast<unsigned>(frame), text.substr(colon + 1));
        } else if (option == "--data") {
            if (!value(options.dataDir)) return false;
        } else if (option == "--input") {
            if (!value(options.inputScript)) return false;
        } else if (option == "--level") {
            if (!value(options.level)) return false;
        } else if (option == "--editor") {
            options.editor = true;
        } else if (option == "--editor-script") {
            if (!value(options.editorScript)) return false;
            // --editor-script also turns the editor on.
            options.editor = true;
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else {
            error = "unknown option \"" + option + "\"";
            return false;
        }
    }
    return true;
}

std::string StartOptionsUsage(const std::string& program)
{
    return "usage: " + program +
           " [options]\n"
           "  --frames N            close the window after frame N\n"
           "  --deterministic       virtual clock: every frame lasts exactly the configured frame time\n"
           "  --screenshot N:PATH   save frame N as a PNG image (repeatable)\n"
           "  --data DIR            folder holding Assets/ and LumoraLib/ (default: the program's folder,\n"
           "                        or ../share/<program> beside it for an installed program)\n"
           "  --input FILE          replay scripted input (lines: <frame> key|mouse|button ...)\n"
           "  --level PATH          start with this level instead of the splash screen\n"
           "  --editor              open the level editor\n"
           "  --editor-script FILE  open the level editor and run its commands (lines: <frame> <command> [argument])\n"
           "  --help                show this text\n";
}

bool PrepareStartOptions(StartOptions& options, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::path here = fs::current_path(code);
    auto absolute = [&](std::string& path) {
        // With a launch folder of /home/u, "shots/../a.png" becomes "/home/u/a.png". Empty and
        // absolute paths are left unchanged.
        if (!path.empty() && fs::path(path).is_relative()) path = (here / path).lexically_normal().string();
    };
    // This must run before the working folder changes below, since relative paths would then
    // resolve inside the data folder.
    for (auto& shot : options.screenshots) absolute(shot.second);
    absolute(options.inputScript);
    absolute(options.editorScript);

    // Cleared here so that a folder given with --data never counts as installed.
    options.installedData = false;
    std::string data = options.dataDir.empty() ? DefaultDataFolder(options.installedData) : options.dataDir;
    // A level named relative to the current folder is taken from there; otherwise it
    // is a path inside the data folder, as the game's own level paths are.
    if (!options.level.empty() && fs::path(options.level).is_relative() && fs::exists(here / options.level, code) &&
        !fs::exists(fs::path(data) / options.level, code))
        absolute(options.level);

    // Entering the data folder roots every relative engine path there. code now holds this call's
    // result, not that of the earlier exists checks.
    fs::current_path(Utf8Path(data), code);
    if (code) {
        error = "cannot enter the data folder \"" + data + "\": " + code.message();
        return false;
    }
    return true;
}

std::string DefaultDataFolder(bool& installed)
{
    installed = false;
    namespace fs = std::filesystem;
    const std::string program = Host::ProgramFolder();
    std::error_code code;
    // The program's own folder wins whenever it holds LumoraLib/, even if a share folder exists as
    // well.
    if (fs::is_directory(Utf8Path(program) / "LumoraLib", code)) return program;
    // An installed program: <prefix>/bin/<name> (or games/<name>) with its data in
    // <prefix>/share/<name>.
    const std::string shared = program + "/../share/" + Host::ProgramName();
    if (fs::is_directory(Utf8Path(shared) / "LumoraLib", code)) {
        installed = true;
        // weakly_canonical folds the "..", so /usr/games/../share/name becomes /usr/share/name,
        // written with forward slashes.
        return fs::weakly_canonical(Utf8Path(shared), code).generic_string();
    }
    // When neither folder holds LumoraLib/, the program folder is returned anyway.
    return program;
}

std::string ChooseLogFile(bool installedData)
{
    namespace fs = std::filesystem;
    // Appending nothing opens (and creates) the file without changing it.
    if (!installedData && Host::AppendToFile(Debug::LogPath, std::string())) {
        Debug::SetLogFile(Debug::LogPath);
        return Debug::LogPath;
    }
    // An installed data folder, or a log that cannot be opened there, falls through to the
    // player's folder. If create_directories fails, the append below simply fails too.
    const std::string folder = Host::UserDataFolder(Host::ProgramName());
    if (!folder.empty()) {
        std::error_code code;
        fs::create_directories(Utf8Path(folder), code);
        const std::string file = folder + "/LumoraEngine.log";
        if (Host::AppendToFile(file, std::string())) {
            Debug::SetLogFile(file);
            return file;
        }
    }
    // When no file could be opened, the log stays wherever Debug already had it.
    return Debug::GetLogFile();
}
