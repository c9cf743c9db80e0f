// Platform (platform/Platform.h), paths: UTF-8 text to the system's paths and back (the
// system's own file opening and arguments are in engine/platform/<system>/).

#include "platform/Platform.h"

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

} // namespace Host
