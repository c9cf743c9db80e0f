// Platform (platform/Platform.h), the running program's folder and name (the system's
// own parts are in engine/platform/<system>/).

#include "platform/Platform.h"
#include "platform/SystemInternal.h"

#include <algorithm>
#include <cctype>

namespace Host {

// Only '/' separates folders. "/usr/bin/game" gives "/usr/bin", "/game" gives "/", and a path with
// no slash gives ".".
std::string ProgramFolder()
{
    std::string path = System::ProgramPath();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The base name is lowercased, with ".exe" in any case dropped: "/opt/Game.EXE" gives "game".
// Other extensions stay, and a name whose only dot is its first character is kept whole.
std::string ProgramName()
{
    std::string path = System::ProgramPath();
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        std::string extension = name.substr(dot);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".exe") name.resize(dot);
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

} // namespace Host
