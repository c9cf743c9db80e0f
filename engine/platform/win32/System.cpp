// Platform, Windows: the program's path and UTF-16 command line, files opened by UTF-8
// paths, the console of a windowed program, the environment, the local time and the
// player's folders (%APPDATA%, %LOCALAPPDATA%).

#include "platform/Platform.h"
#include "platform/SystemInternal.h"

#include <windows.h>

#include <shellapi.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace Host {

namespace {

// The folder named by an environment variable (Windows keeps it in UTF-16) with the
// program's folder inside, as UTF-8; empty when the variable is not set.
std::string Folder(const wchar_t* variable, const std::string& program)
{
    DWORD size = GetEnvironmentVariableW(variable, nullptr, 0);
    if (size == 0) return {};
    std::wstring base(size, L'\0');
    base.resize(GetEnvironmentVariableW(variable, base.data(), size));
    if (base.empty()) return {};
    return Utf8FromPath(std::filesystem::path(base) / PathFromUtf8(program));
}

} // namespace

std::string UserConfigFolder(const std::string& program) { return Folder(L"APPDATA", program); }
std::string UserDataFolder(const std::string& program) { return Folder(L"LOCALAPPDATA", program); }

std::string InstalledDataFolder() { return {}; }

void FilesWritten() {}
void KeepLargeBlocksMapped() {}

bool AppendToFile(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(PathFromUtf8(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            ok = false;
            break;
        }
        data += written;
        left -= written;
    }
    CloseHandle(file);
    return ok;
}

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(PathFromUtf8(path).c_str(), wideMode.c_str());
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = argv == __argv ? CommandLineToArgvW(GetCommandLineW(), &count) : nullptr;
    if (wide && count == argc) {
        for (int i = 0; i < count; ++i) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string text(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
            if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
            text.resize(text.size() - 1);
            arguments.push_back(std::move(text));
        }
    }
    if (wide) LocalFree(wide);
    if (!arguments.empty() || argc == 0) return arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

void UseParentConsole()
{
    // A windowed program has no console: when started from one, its usage text and
    // errors go there. Streams already redirected (to a file or a pipe) stay as they are.
    auto missing = [](DWORD which) {
        HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool out = missing(STD_OUTPUT_HANDLE), err = missing(STD_ERROR_HANDLE);
    if (!out && !err) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out) std::freopen("CONOUT$", "w", stdout);
    if (err) std::freopen("CONOUT$", "w", stderr);
}

void SetEnvironment(const std::string& name, const std::string& value, bool overwrite)
{
    if (!overwrite && std::getenv(name.c_str())) return;
    _putenv_s(name.c_str(), value.c_str());
}

void LocalTime(std::time_t seconds, std::tm& local) { localtime_s(&local, &seconds); }

namespace System {

std::string ProgramPath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::u8string path = std::filesystem::path(buffer).generic_u8string();
    return std::string(path.begin(), path.end());
}

// Windows has no ALSA to quieten.
QuietSoundLibrary::QuietSoundLibrary() {}
QuietSoundLibrary::~QuietSoundLibrary() {}

} // namespace System
} // namespace Host
