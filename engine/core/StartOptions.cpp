#include "core/StartOptions.h"

#include "core/Debug.h"
#include "core/GameConfig.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>

namespace {

bool ParseCount(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= 1;
}

} // namespace

bool ParseStartOptions(int argc, char** argv, StartOptions& options, std::string& error)
{
    options = StartOptions();
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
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

std::string ProgramNameFromArguments(int argc, char** argv)
{
    std::string name = argc > 0 && argv[0] && argv[0][0] ? argv[0] : "Talvenne";
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos && separator + 1 < name.size()) name = name.substr(separator + 1);
    return name;
}

std::string StartOptionsUsage(const std::string& program)
{
    // Windows keeps the data beside the program; an installed Linux program has it in
    // <prefix>/share/<program name>.
    const std::string installed = Host::InstalledDataFolder();
    const std::string dataDefault = installed.empty()
                                        ? "                        (default: the program's folder)\n"
                                        : "                        (default: the program's folder, or " + installed +
                                              "\n                        beside it for an installed program)\n";
    return "usage: " + program +
           " [options]\n"
           "  --frames N            close the window after frame N\n"
           "  --deterministic       virtual clock: every frame lasts exactly the configured frame time\n"
           "  --screenshot N:PATH   save frame N as a PNG image (repeatable)\n"
           "  --data DIR            the folder holding the Assets and LumoraLib folders\n" +
           dataDefault +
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
        if (!path.empty() && Host::PathFromUtf8(path).is_relative())
            path = Host::Utf8FromPath((here / Host::PathFromUtf8(path)).lexically_normal());
    };
    for (auto& shot : options.screenshots) absolute(shot.second);
    absolute(options.inputScript);
    absolute(options.editorScript);

    options.installedData = false;
    options.searchedFolders.clear();
    std::string data = options.dataDir;
    if (data.empty()) data = DefaultDataFolder(options.installedData, options.searchedFolders);
    else options.searchedFolders.push_back(data);
    // A level named relative to the current folder is taken from there; otherwise it
    // is a path inside the data folder, as the game's own level paths are.
    const fs::path level = Host::PathFromUtf8(options.level);
    if (!options.level.empty() && level.is_relative() && fs::exists(here / level, code) &&
        !fs::exists(Host::PathFromUtf8(data) / level, code))
        absolute(options.level);

    fs::current_path(Host::PathFromUtf8(data), code);
    if (code) {
        error = "cannot enter the data folder \"" + data + "\": " + code.message();
        return false;
    }
    return true;
}

std::string DefaultDataFolder(bool& installed, std::vector<std::string>& searched)
{
    installed = false;
    searched.clear();
    namespace fs = std::filesystem;
    const std::string program = Host::ProgramFolder();
    std::error_code code;
    searched.push_back(program);
    if (fs::is_directory(Host::PathFromUtf8(program) / "LumoraLib", code)) return program;
    // An installed program: <prefix>/bin/<name> (or games/<name>) with its data in
    // <prefix>/share/<name>.
    const std::string relative = Host::InstalledDataFolder();
    if (relative.empty()) return program;
    const std::string shared = program + "/" + relative;
    const fs::path sharedPath = fs::weakly_canonical(Host::PathFromUtf8(shared), code);
    searched.push_back(code ? shared : Host::Utf8FromPath(sharedPath, true));
    if (fs::is_directory(Host::PathFromUtf8(shared) / "LumoraLib", code)) {
        installed = true;
        return searched.back();
    }
    return program;
}

bool HasGameData()
{
    std::error_code code;
    return std::filesystem::is_regular_file(GameConfig::Path, code);
}

std::string MissingDataText(const std::string& program, const StartOptions& options, const std::string& reason)
{
    std::string text = reason + "\n\nThe game's data (the Assets and LumoraLib folders) was looked for in:";
    for (const std::string& folder : options.searchedFolders)
        text += "\n" + folder + (options.dataDir.empty() ? "" : " (given with --data)");
    text += options.dataDir.empty()
                ? "\n\nInstall " + program + " again, or keep its Assets and LumoraLib folders beside the program."
                : "\n\nGive --data the folder that holds them.";
    return text;
}

void ReportStartupFailure(const std::string& what, const std::string& reason, bool automated)
{
    std::string line = what + ": " + reason;
    for (char& c : line)
        if (c == '\n') c = ' ';
    Debug::Log(line.c_str());
    Host::ShowStartupFailure(what + "\n" + reason, automated);
}

std::string ChooseLogFile(bool installedData)
{
    namespace fs = std::filesystem;
    // Appending nothing opens (and creates) the file without changing it.
    if (!installedData && Host::AppendToFile(Debug::LogPath, std::string())) {
        Debug::SetLogFile(Debug::LogPath);
        return Debug::LogPath;
    }
    const std::string folder = Host::UserDataFolder(Host::ProgramName());
    if (!folder.empty()) {
        std::error_code code;
        fs::create_directories(Host::PathFromUtf8(folder), code);
        const std::string file = Host::Utf8FromPath(Host::PathFromUtf8(folder) / "LumoraEngine.log");
        if (Host::AppendToFile(file, std::string())) {
            Debug::SetLogFile(file);
            return file;
        }
    }
    return Debug::GetLogFile();
}
