// Platform (platform/Platform.h), the player's own folders for settings and data.

#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace Host {
namespace {

#ifdef _WIN32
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
#else
// $variable when it names an absolute folder, else $HOME/fallback, else empty.
std::string Folder(const char* variable, const char* fallback, const std::string& program)
{
    const char* value = std::getenv(variable);
    std::filesystem::path base;
    if (value && value[0] == '/') {
        base = PathFromUtf8(value);
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] == '\0') return {};
        base = PathFromUtf8(home) / fallback;
    }
    return Utf8FromPath(base / PathFromUtf8(program));
}
#endif

} // namespace

#ifdef _WIN32
std::string UserConfigFolder(const std::string& program) { return Folder(L"APPDATA", program); }
std::string UserDataFolder(const std::string& program) { return Folder(L"LOCALAPPDATA", program); }
#else
std::string UserConfigFolder(const std::string& program) { return Folder("XDG_CONFIG_HOME", ".config", program); }
std::string UserDataFolder(const std::string& program) { return Folder("XDG_DATA_HOME", ".local/share", program); }
#endif

} // namespace Host
