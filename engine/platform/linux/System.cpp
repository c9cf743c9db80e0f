// Platform, Linux: the program's path, the player's folders (XDG), the installed data
// folder, ALSA's console messages, the allocator.

#include "platform/Platform.h"
#include "platform/SystemInternal.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Host {

namespace {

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

} // namespace

std::string UserConfigFolder(const std::string& program) { return Folder("XDG_CONFIG_HOME", ".config", program); }
std::string UserDataFolder(const std::string& program) { return Folder("XDG_DATA_HOME", ".local/share", program); }

std::string InstalledDataFolder() { return "../share/" + ProgramName(); }

void FilesWritten() {}

void KeepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    // Blocks from 256 KiB up are mapped and unmapped, so that freeing them gives the
    // memory back to the system. Without a fixed threshold glibc raises it after the
    // first such block is freed and keeps the freed memory in its heap, where it stays
    // resident.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

namespace System {

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

namespace {
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaHandler);
void Silent(const char*, int, const char*, int, const char*, ...) {}
} // namespace

QuietSoundLibrary::QuietSoundLibrary()
{
    library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
    restore = dlsym(library, "snd_lib_error_set_handler");
    if (restore) reinterpret_cast<AlsaSetHandler>(restore)(&Silent);
}

QuietSoundLibrary::~QuietSoundLibrary()
{
    if (restore) reinterpret_cast<AlsaSetHandler>(restore)(nullptr); // ALSA's own handler again
    if (library) dlclose(library);
}

} // namespace System
} // namespace Host
