// Platform, POSIX systems (Linux, the browser): appending to a file, opening a UTF-8
// path, the arguments, the environment and the local time. The system's paths are the
// UTF-8 bytes themselves.

#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Host {

bool AppendToFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
    if (ok && !bytes.empty()) FilesWritten();
    return ok;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

// Only Windows separates a windowed program from its console.
void UseParentConsole() {}

void SetEnvironment(const std::string& name, const std::string& value, bool overwrite)
{
    if (!overwrite && std::getenv(name.c_str())) return;
    ::setenv(name.c_str(), value.c_str(), 1);
}

void LocalTime(std::time_t seconds, std::tm& local) { localtime_r(&seconds, &local); }

} // namespace Host
