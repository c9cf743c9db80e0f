// Platform (platform/Platform.h), paths: UTF-8 text to the system's paths and back, files
// opened by UTF-8 paths, and the program's arguments as UTF-8.

#include "platform/Platform.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#include <stdlib.h>
#endif

namespace Host {

std::filesystem::path PathFromUtf8(const std::string& text)
{
    // A char8_t string is read as UTF-8 by every system's std::filesystem (a narrow string
    // would be read in the code page on Windows).
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path, bool generic)
{
    const std::u8string text = generic ? path.generic_u8string() : path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* OpenFile(const std::string& path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(PathFromUtf8(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
#ifdef _WIN32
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
#endif
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

} // namespace Host
