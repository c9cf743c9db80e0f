// A probe preloaded into the game program (LD_PRELOAD) by bench_startup_memory, so that
// any build of the game, an older one included, is measured the same way from outside.
// It stands in front of three functions the program calls through its libraries:
//
// - SDL_PollEvent: the first call after a buffer swap starts a frame;
// - SDL_GL_SwapWindow: the end of a frame; the probe notes when the frame started and
//   ended and the process's resident memory then;
// - write: a log record that reports a level load ("Behaviour Load Time") is noted with
//   the frame it was written in.
//
// At exit the probe writes what it noted to the file named by LUMORA_PROBE_OUT:
//   level <n> <frame> <nanoseconds>        the n-th level load, from 1
//   frame <n> <start ns> <end ns> <rss kB>  every frame
// Times are of the monotonic clock, which the benchmark reads too. With
// LUMORA_PROBE_STOP="<level>:<frames>" it writes them and ends the process (without
// the program's own shutdown) that many frames after the level-th level load.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Frame {
    std::int64_t start;
    std::int64_t end;
    long rssKb;
};

struct Level {
    unsigned frame;
    std::int64_t at;
};

constexpr unsigned kMaxFrames = 200000;
constexpr unsigned kMaxLevels = 64;

Frame frames[kMaxFrames];
Level levels[kMaxLevels];
unsigned frameCount = 0;
unsigned levelCount = 0;
unsigned stopLevel = 0;
unsigned stopFrames = 0;
std::int64_t frameStart = 0;
bool inFrame = false;
long pageKb = 4;
int statm = -1;

std::int64_t Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

using WriteFn = ssize_t (*)(int, const void*, size_t);
WriteFn RealWrite()
{
    static WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return real;
}

// Resident memory from /proc/self/statm (its second number, in pages), read with
// plain system calls: no allocation, no stdio.
long ResidentKb()
{
    if (statm < 0) return 0;
    char text[128];
    const ssize_t got = pread(statm, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    text[got] = '\0';
    const char* at = std::strchr(text, ' ');
    return at ? std::strtol(at + 1, nullptr, 10) * pageKb : 0;
}

void WriteOut()
{
    const char* path = std::getenv("LUMORA_PROBE_OUT");
    if (!path || !*path) return;
    std::FILE* out = std::fopen(path, "w");
    if (!out) return;
    for (unsigned i = 0; i < levelCount; ++i)
        std::fprintf(out, "level %u %u %lld\n", i + 1, levels[i].frame, static_cast<long long>(levels[i].at));
    for (unsigned i = 0; i < frameCount; ++i)
        std::fprintf(out, "frame %u %lld %lld %ld\n", i + 1, static_cast<long long>(frames[i].start),
                     static_cast<long long>(frames[i].end), frames[i].rssKb);
    std::fclose(out);
}

struct Setup {
    Setup()
    {
        pageKb = sysconf(_SC_PAGESIZE) / 1024;
        if (const char* stop = std::getenv("LUMORA_PROBE_STOP")) {
            char* end = nullptr;
            stopLevel = static_cast<unsigned>(std::strtoul(stop, &end, 10));
            if (end && *end == ':') stopFrames = static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10));
        }
        statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        frameStart = Now();
    }
    ~Setup() { WriteOut(); }
} setup;

} // namespace

extern "C" {

int SDL_PollEvent(void* event)
{
    using Fn = int (*)(void*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    if (!inFrame) {
        inFrame = true;
        frameStart = Now();
    }
    return real ? real(event) : 0;
}

void SDL_GL_SwapWindow(void* window)
{
    using Fn = void (*)(void*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    if (frameCount < kMaxFrames) frames[frameCount++] = Frame{frameStart, Now(), ResidentKb()};
    inFrame = false;
    if (stopLevel > 0 && levelCount >= stopLevel && frameCount >= levels[stopLevel - 1].frame + stopFrames) {
        WriteOut();
        _exit(0);
    }
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const char kMark[] = "Behaviour Load Time";
    if (data && size >= sizeof kMark - 1 && levelCount < kMaxLevels &&
        memmem(data, size, kMark, sizeof kMark - 1) != nullptr)
        levels[levelCount++] = Level{frameCount + 1, Now()};
    WriteFn real = RealWrite();
    return real ? real(fd, data, size) : -1;
}

} // extern "C"
