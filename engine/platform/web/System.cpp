// Platform, the browser: the program's place in the in-memory file system, the player's
// folders kept in the browser's storage, and the frames driven by the browser.

#include "platform/Platform.h"
#include "platform/SystemInternal.h"

#include <emscripten.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace Host {

namespace {

// Files under /persistent were written since they were last copied to IndexedDB.
std::atomic<bool> filesDirty{false};

// Copies /persistent to the browser's storage (when the page mounted it there) on the
// main thread; a copy asked for while one runs follows it.
void SyncFiles()
{
    if (!filesDirty.exchange(false)) return;
    // clang-format off
    EM_ASM({
        if (typeof IDBFS === 'undefined' || !FS.analyzePath('/persistent').exists) return;
        if (Module['lumoraSyncing']) { Module['lumoraSyncAgain'] = true; return; }
        var sync = function() {
            Module['lumoraSyncing'] = true;
            FS.syncfs(false, function(error) {
                Module['lumoraSyncing'] = false;
                if (error) console.warn('Saving the settings and the log failed: ' + error);
                if (Module['lumoraSyncAgain']) { Module['lumoraSyncAgain'] = false; sync(); }
            });
        };
        sync();
    });
    // clang-format on
}

struct FrameLoopState {
    std::function<bool()> frame;
    std::function<int(std::exception_ptr)> finish;
    bool several = false;
};
FrameLoopState* running = nullptr;

void Step(void*)
{
    FrameLoopState& loop = *running;
    std::exception_ptr failure;
    bool more = true;
    const double start = emscripten_get_now();
    try {
        // A run on the virtual clock takes as many frames as fit in about 12 ms.
        do more = loop.frame();
        while (more && loop.several && emscripten_get_now() - start < 12.0);
    } catch (...) {
        failure = std::current_exception();
        more = false;
    }
    SyncFiles();
    if (more) return;
    emscripten_cancel_main_loop();
    int status = 1;
    try {
        status = loop.finish(failure);
    } catch (...) {
        status = 1;
    }
    SyncFiles();
    emscripten_force_exit(status);
}

} // namespace

std::string UserConfigFolder(const std::string& program) { return "/persistent/" + program; }
std::string UserDataFolder(const std::string& program) { return "/persistent/" + program; }

std::string InstalledDataFolder() { return {}; }

void FilesWritten() { filesDirty = true; }

// emscripten's allocator has no such setting; the heap it grows stays the page's.
void KeepLargeBlocksMapped() {}

int RunFrames(const std::function<bool()>& frame, const std::function<int(std::exception_ptr)>& finish, bool several)
{
    running = new FrameLoopState{frame, finish, several};
    // 0 frames a second: the browser's animation frames. The call does not return.
    emscripten_set_main_loop_arg(Step, nullptr, 0, 1);
    return 0;
}

bool SystemPacesFrames() { return true; }

namespace System {

std::string ProgramPath()
{
    // The page names the program (Module.thisProgram); node names the script it runs.
    // Asked once, on the main thread, where the page's Module is.
    static const std::string path = [] {
        char* named = reinterpret_cast<char*>(MAIN_THREAD_EM_ASM_INT({
            var name = (typeof Module !== 'undefined' && Module['thisProgram']) || 'program';
            return stringToNewUTF8(name);
        }));
        std::string text = named ? named : "program";
        std::free(named);
        if (text.rfind("./", 0) == 0) text.erase(0, 2);
        if (text.find('/') == std::string::npos) text = "/" + text;
        return text;
    }();
    return path;
}

// The browser has no ALSA to quieten.
QuietSoundLibrary::QuietSoundLibrary() {}
QuietSoundLibrary::~QuietSoundLibrary() {}

} // namespace System
} // namespace Host
