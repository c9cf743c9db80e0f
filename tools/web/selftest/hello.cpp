// The web runner's own test program (tools/web/selftest.sh builds it): a small SDL2 +
// OpenGL ES 3 program with the same kind of options as the game, so that everything
// tools/web/run.sh does can be checked without the engine.
//
//   --colour R,G,B          the clear colour (0-255 each; default 40,90,160)
//   --frames N              exit after N frames
//   --exit-code N           the exit code (default 0)
//   --screenshot N:PATH     write frame N as a PNG (glReadPixels of RGBA) to PATH
//   --input PATH            print the file's content ("input: ...")
//   --abort-at N            call abort() at frame N
//   --throw-at N            throw a C++ exception nobody catches at frame N
//   --block-at N            never return from frame N (the page stops answering)
//   --keys N                exit after N key presses (the code is --exit-code)
//   --count-runs PATH       read a number from PATH (0 when missing), print it, write it
//                           plus one and ask the page to keep it (FS.syncfs)
// Every other argument is printed. Key presses and releases are printed as
// "key down: NAME" and "key up: NAME"; a worker thread prints one line at start.
#include <SDL.h>
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shot {
    int frame;
    std::string path;
};

struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    float colour[3] = {40 / 255.0f, 90 / 255.0f, 160 / 255.0f};
    int frames = 0; // 0: no limit
    int exitCode = 0;
    int abortAt = 0;
    int throwAt = 0;
    int blockAt = 0;
    int keys = 0; // 0: keys do not end the program
    int keysSeen = 0;
    std::vector<Shot> shots;
    int frame = 0;
} state;

void Finish(int code)
{
    std::printf("hello: exiting with code %d after %d frames\n", code, state.frame);
    std::fflush(stdout);
    emscripten_cancel_main_loop();
    emscripten_force_exit(code);
}

bool WriteShot(const std::string& path)
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    while (glGetError() != GL_NO_ERROR) {
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) return false;
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

void Frame()
{
    ++state.frame;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            std::printf("key %s: %s\n", event.type == SDL_KEYDOWN ? "down" : "up", SDL_GetKeyName(event.key.keysym.sym));
            std::fflush(stdout);
            if (event.type == SDL_KEYDOWN && state.keys > 0 && ++state.keysSeen == state.keys) {
                Finish(state.exitCode);
                return;
            }
        }
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(state.colour[0], state.colour[1], state.colour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A white square in the lower left quarter, so that a picture upside down shows.
    glEnable(GL_SCISSOR_TEST);
    glScissor(width / 8, height / 8, width / 4, height / 4);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    for (const Shot& shot : state.shots) {
        if (shot.frame != state.frame) continue;
        if (WriteShot(shot.path))
            std::printf("hello: wrote %s at frame %d\n", shot.path.c_str(), state.frame);
        else
            std::fprintf(stderr, "hello: could not write %s\n", shot.path.c_str());
    }
    if (state.abortAt == state.frame) {
        std::fprintf(stderr, "hello: aborting at frame %d\n", state.frame);
        std::abort();
    }
    if (state.blockAt == state.frame) {
        std::printf("hello: blocking at frame %d\n", state.frame);
        std::fflush(stdout);
        for (volatile bool forever = true; forever;) {
        }
    }
    if (state.throwAt == state.frame) throw std::runtime_error("thrown at frame " + std::to_string(state.frame));
    if (state.frames > 0 && state.frame >= state.frames) Finish(state.exitCode);
}

int CountRuns(const std::string& path)
{
    int count = 0;
    {
        std::ifstream in(path);
        in >> count;
    }
    std::printf("hello: runs before this one: %d\n", count);
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::string folder = path.substr(0, slash);
        EM_ASM({ FS.mkdirTree(UTF8ToString($0)); }, folder.c_str());
    }
    std::ofstream out(path, std::ios::trunc);
    out << count + 1 << "\n";
    out.close();
    // Written through to IndexedDB; the page is not told when it finishes.
    EM_ASM({ FS.syncfs(false, function(error) { if (error) console.error('hello: syncfs: ' + error); }); });
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("hello: %d arguments\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::printf("hello: argument %d: [%s]\n", i, argv[i]);
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--colour" && hasValue) {
            int r = 0, g = 0, b = 0;
            if (std::sscanf(argv[++i], "%d,%d,%d", &r, &g, &b) == 3) {
                state.colour[0] = r / 255.0f;
                state.colour[1] = g / 255.0f;
                state.colour[2] = b / 255.0f;
            }
        } else if (option == "--frames" && hasValue) {
            state.frames = std::atoi(argv[++i]);
        } else if (option == "--exit-code" && hasValue) {
            state.exitCode = std::atoi(argv[++i]);
        } else if (option == "--abort-at" && hasValue) {
            state.abortAt = std::atoi(argv[++i]);
        } else if (option == "--throw-at" && hasValue) {
            state.throwAt = std::atoi(argv[++i]);
        } else if (option == "--block-at" && hasValue) {
            state.blockAt = std::atoi(argv[++i]);
        } else if (option == "--keys" && hasValue) {
            state.keys = std::atoi(argv[++i]);
        } else if (option == "--screenshot" && hasValue) {
            std::string text = argv[++i];
            std::size_t colon = text.find(':');
            if (colon != std::string::npos) state.shots.push_back({std::atoi(text.substr(0, colon).c_str()), text.substr(colon + 1)});
        } else if (option == "--input" && hasValue) {
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "hello: cannot read %s\n", argv[i]);
                return 2;
            }
            std::stringstream content;
            content << in.rdbuf();
            std::printf("hello: input %s: [%s]\n", argv[i], content.str().c_str());
        } else if (option == "--count-runs" && hasValue) {
            CountRuns(argv[++i]);
        }
    }

    // A worker thread: its output must reach the page's console like the main thread's.
    std::thread worker([] { std::printf("hello: from a worker thread\n"); });
    worker.join();

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "hello: SDL_Init: %s\n", SDL_GetError());
        return 3;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    state.window = SDL_CreateWindow("hello", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 360, SDL_WINDOW_OPENGL);
    if (!state.window) {
        std::fprintf(stderr, "hello: SDL_CreateWindow: %s\n", SDL_GetError());
        return 3;
    }
    state.context = SDL_GL_CreateContext(state.window);
    if (!state.context) {
        std::fprintf(stderr, "hello: SDL_GL_CreateContext: %s\n", SDL_GetError());
        return 3;
    }
    std::printf("hello: GL %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::fflush(stdout);
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
