// Frame cost of drawing N sprites through the engine against SDL2's own 2D renderer.
//
// Scene: N = 1,000 and 10,000 sprites, 16 x 16 pixels each on screen, from 8 textures
// (each a 64 x 16 sheet of four 16 x 16 frames), tinted with random colours and
// alphas (blended), some mirrored, every fourth one animated (a looping state over the
// four frames), all in one level in hierarchy order, drawn at 640 x 360 under Xvfb
// with Mesa's software rasteriser (llvmpipe). Two texture orders:
//   runs        - the texture changes every 32 sprites (tile rows, groups of props)
//   interleaved - the texture changes with every sprite (the worst case for batching)
//
// Ours: GraphicEngine::Render (the camera pass, view tests, RendererUpdate of every
// sprite, drawing) then glFinish, timed per frame; once with batched sprite draws
// (the default) and once with one draw call per sprite (batching off).
// SDL2: the same quads in the same order through SDL_Renderer on its OpenGL back-end
// (batching on), in a second window with its own context: per sprite a colour and
// alpha modulation and SDL_RenderCopyEx with the frame's source rectangle and flips,
// then SDL_RenderFlush and glFinish, timed per frame.
// Both renderers stay open side by side and the timed frames alternate between them in
// blocks of four, so that the load of a shared machine falls on all of them alike.
//
// Reported per frame: the median wall time (glFinish makes it include the rasteriser
// threads' work), the mean CPU time of the whole process (all threads) and of the main
// thread alone (the renderer's own work plus the driver's vertex work; the rasteriser
// threads do the rest). The ratio is ours / SDL2 on the median wall time (and on the
// process CPU time). The picture check compares our batched frame with our
// one-draw-per-sprite frame (must be identical) and with SDL2's frame.
//
// Usage: bench_render_sprites [frames] [--only batched|single|sdl] [--case N runs|interleaved]
//        (default: 40 timed frames per case and renderer, every case, every renderer)

#include "core/SystemEngine.h"
#include "graphics/GraphicEngine.h"
#include "support/SceneText.h"
#include "graphics/SpriteRenderer.h"
#include "platform/Platform.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"

#include <GL/glew.h>
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace SceneText;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kTextures = 8;
constexpr int kWarmup = 5;

// One sprite of the scene, as both renderers draw it.
struct Quad {
    int x, y;    // top-left pixel
    int texture; // 0..7
    int frame;   // 0..3 (the shown frame; animated sprites start at 0)
    bool animated;
    bool flipX, flipY;
    std::uint8_t r, g, b, a;
};

std::vector<Quad> MakeScene(int count, bool interleaved)
{
    std::vector<Quad> quads;
    std::uint32_t seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        Quad q;
        q.x = static_cast<int>(next() % (kWidth - 16));
        q.y = static_cast<int>(next() % (kHeight - 16));
        q.texture = interleaved ? i % kTextures : (i / 32) % kTextures;
        q.animated = i % 4 == 0;
        q.frame = q.animated ? 0 : static_cast<int>(next() % 4);
        q.flipX = i % 3 == 0;
        q.flipY = i % 5 == 0;
        q.r = static_cast<std::uint8_t>(128 + next() % 128);
        q.g = static_cast<std::uint8_t>(128 + next() % 128);
        q.b = static_cast<std::uint8_t>(128 + next() % 128);
        q.a = static_cast<std::uint8_t>(160 + next() % 96);
        quads.push_back(q);
    }
    return quads;
}

// Texture t: four 16 x 16 frames, each a colour of its own with a lighter corner mark
// and a transparent notch (so blending and flips show).
Image TextureImage(int t)
{
    Image image(64, 16, 4);
    for (int f = 0; f < 4; ++f) {
        const unsigned char r = static_cast<unsigned char>(40 + 25 * t), g = static_cast<unsigned char>(60 * f + 30),
                            b = static_cast<unsigned char>(220 - 20 * t);
        image.Fill(f * 16, 0, f * 16 + 16, 16, {r, g, b, 255});
        image.Fill(f * 16 + 1, 1, f * 16 + 6, 4, {255, 255, 255, 255});
        image.Fill(f * 16 + 12, 11, f * 16 + 16, 16, {0, 0, 0, 0});
    }
    return image;
}

std::string TexturePath(int t) { return "Assets/T" + std::to_string(t) + ".png"; }

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
double ProcessSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// The current framebuffer, RGBA, bottom row first.
Image ReadFramebuffer()
{
    Image image(kWidth, kHeight, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

std::string LevelFor(const std::vector<Quad>& quads)
{
    std::vector<ObjectDesc> objects;
    ObjectDesc camera("Main Camera", {0.0f, 0.0f, -10.0f});
    camera.camera = CameraDesc{};
    camera.camera->viewSize = 1.8f; // 360 pixels = 3.6 units: 100 pixels per unit
    camera.camera->background = 0x102030FFu;
    objects.push_back(camera);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        ObjectDesc object("Sprite", {(static_cast<float>(q.x) + 8.0f - kWidth / 2.0f) / 100.0f,
                                     (kHeight / 2.0f - static_cast<float>(q.y) - 8.0f) / 100.0f, 0.0f});
        SpriteDesc sprite;
        sprite.path = TexturePath(q.texture);
        sprite.color = (static_cast<std::uint32_t>(q.r) << 24) | (static_cast<std::uint32_t>(q.g) << 16) |
                       (static_cast<std::uint32_t>(q.b) << 8) | q.a;
        sprite.flipX = q.flipX;
        sprite.flipY = q.flipY;
        if (q.animated) {
            sprite.playOnAwake = true;
            sprite.states = {{"Loop", 0, 3, true, 0.1f}};
        } else {
            sprite.states = {{"Still", static_cast<unsigned>(q.frame), static_cast<unsigned>(q.frame), false, 1.0f}};
            sprite.playOnAwake = true;
        }
        object.sprites.push_back(sprite);
        objects.push_back(object);
    }
    return LevelDocument("Bench", objects);
}

struct Variant {
    explicit Variant(const char* label) : name(label) {}

    const char* name;
    std::vector<double> walls;
    double cpuSeconds = 0.0;
    double mainSeconds = 0.0;
    int frames = 0;
    int calls = 0;

    double MedianWall() const
    {
        std::vector<double> sorted = walls;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    double MeanCpu() const { return frames ? cpuSeconds * 1000.0 / frames : 0.0; }
    double MeanMain() const { return frames ? mainSeconds * 1000.0 / frames : 0.0; }
};

struct Case {
    int count;
    bool interleaved;
    Variant batched{"ours, batched"}, single{"ours, one draw/sprite"}, sdl{"SDL2 opengl"};
    long singleVsBatched = -1;
    long sdlVsBatched = -1;
};

// Times `frames` frames into the variant (wall per frame, process CPU per block).
template <class Frame> void TimeBlock(Variant& variant, int frames, Frame&& frame)
{
    const double cpuStart = ProcessSeconds();
    const double mainStart = ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        variant.walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    variant.mainSeconds += ThreadSeconds() - mainStart;
    variant.cpuSeconds += ProcessSeconds() - cpuStart;
    variant.frames += frames;
}

// Both renderers live side by side, each with its own window and context, and the
// timed frames alternate between them in short blocks, so that the load of a shared
// machine weighs on all of them alike.
class Bench {
public:
    bool Open()
    {
        std::string error;
        if (!Host::Initialise(true, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        Host::WindowConfig config{"Lumora sprites", "", kWidth, kHeight};
        if (!Host::CreateGameWindow(config, error)) {
            std::fprintf(stderr, "%s (run under xvfb-run)\n", error.c_str());
            return false;
        }
        Host::ShowWindow();
        ourWindow = static_cast<SDL_Window*>(Host::GetNativeWindow());
        ourContext = Host::GetGLContext();
        SystemEngine::system = new SystemEngine();
        SystemEngine& engine = *SystemEngine::system;
        engine.config.Resolution = engine.config.ClientSize = engine.config.WindowSize = Vector2(kWidth, kHeight);

        // SDL's renderer: the OpenGL back-end with its batching on, in a second window.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_GL_ResetAttributes();
        sdlWindow = SDL_CreateWindow("SDL sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        renderer = sdlWindow ? SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info{};
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl") {
            std::fprintf(stderr, "SDL's OpenGL renderer is not available: %s\n", SDL_GetError());
            return false;
        }
        for (int t = 0; t < kTextures; ++t) {
            const Image image = TextureImage(t);
            SDL_Texture* texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 64, 16);
            SDL_UpdateTexture(texture, nullptr, image.pixels.data(), 64 * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            textures.push_back(texture);
        }
        return true;
    }

    void Close()
    {
        for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
        UseOurs();
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        Host::Shutdown();
    }

    void Run(Case& c, int frames, const std::string& only)
    {
        SystemEngine& engine = *SystemEngine::system;
        GraphicEngine& graphics = engine.graphics;
        quads = MakeScene(c.count, c.interleaved);
        UseOurs();
        WriteText("Assets/Bench.lumora", LevelFor(quads));
        LevelManager::LoadLevel("Assets/Bench.lumora");
        engine.Update(); // unload, load and start

        auto ours = [this, &graphics](bool batching) {
            graphics.batching = batching;
            graphics.Render();
            glFinish();
        };
        struct Entry {
            Variant& variant;
            std::function<void()> frame;
            const char* key;
        };
        std::vector<Entry> entries = {{c.batched, [&] { ours(true); }, "batched"},
                                      {c.single, [&] { ours(false); }, "single"},
                                      {c.sdl, [this] { SdlFrame(); }, "sdl"}};
        std::vector<Entry*> active;
        for (Entry& entry : entries)
            if (only.empty() || only == entry.key) active.push_back(&entry);
        constexpr int kBlock = 4;
        for (Entry* entry : active) {
            Switch(entry->key);
            for (int i = 0; i < kWarmup; ++i) entry->frame();
        }
        for (int done = 0; done < frames; done += kBlock) {
            for (Entry* entry : active) {
                Switch(entry->key);
                TimeBlock(entry->variant, std::min(kBlock, frames - done), entry->frame);
            }
        }
        UseOurs();
        c.batched.calls = 0;
        graphics.batching = true;
        graphics.Render();
        c.batched.calls = graphics.GetDrawCallCount();
        graphics.batching = false;
        graphics.Render();
        c.single.calls = graphics.GetDrawCallCount();

        // The pictures of one moment: the animated sprites are put back on their first frame.
        for (GameObject* object : engine.lastLoadedLevel->GetRootGameObjectList())
            if (auto* sprite = object->GetComponent<SpriteRenderer>()) sprite->animation.Stop();
        ours(false);
        const Image single = ReadFramebuffer();
        ours(true);
        const Image batched = ReadFramebuffer();
        c.singleVsBatched = CountDifferentPixels(single, batched, 0);
        SdlFrame();
        c.sdlVsBatched = CountDifferentPixels(batched, ReadFramebuffer(), 2);
        UseOurs();
    }

private:
    // Our engine draws on its own context; SDL's renderer makes its context current
    // itself when it draws.
    void Switch(const char* key)
    {
        if (std::string(key) != "sdl") UseOurs();
    }
    void UseOurs() { SDL_GL_MakeCurrent(ourWindow, ourContext); }

    void SdlFrame()
    {
        SDL_SetRenderDrawColor(renderer, 0x10, 0x20, 0x30, 0xFF);
        SDL_RenderClear(renderer);
        for (const Quad& q : quads) {
            SDL_Texture* texture = textures[static_cast<std::size_t>(q.texture)];
            SDL_SetTextureColorMod(texture, q.r, q.g, q.b);
            SDL_SetTextureAlphaMod(texture, q.a);
            const SDL_Rect source{q.frame * 16, 0, 16, 16};
            const SDL_Rect target{q.x, q.y, 16, 16};
            const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyEx(renderer, texture, &source, &target, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        SDL_RenderFlush(renderer);
        glFinish();
    }

    SDL_Window* ourWindow = nullptr;
    SDL_GLContext ourContext = nullptr;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
    std::vector<Quad> quads;
};

} // namespace

int main(int argc, char** argv)
{
    // Options: [frames] [--only batched|single|sdl] [--case N runs|interleaved]
    int frames = 40;
    std::string only;
    std::vector<Case> cases = {{1000, false}, {1000, true}, {10000, false}, {10000, true}};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (argument == "--case" && i + 2 < argc) {
            const int count = std::atoi(argv[i + 1]);
            const bool interleaved = std::string(argv[i + 2]) == "interleaved";
            cases = {{count, interleaved}};
            i += 2;
        } else {
            frames = std::max(1, std::atoi(argv[i]));
        }
    }

    // A scratch data folder: the engine's LumoraLib and the eight textures.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumora_bench_sprites_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::filesystem::path(LUMORA_SOURCE_DIR) / "data" / "LumoraLib", folder / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    for (int t = 0; t < kTextures; ++t) {
        WritePNG(TexturePath(t), TextureImage(t));
        WriteText(TexturePath(t) + ".data", SpriteDescription(1, 4, 100));
    }

    Bench bench;
    const bool ok = bench.Open();
    if (ok)
        for (Case& c : cases) bench.Run(c, frames, only);
    bench.Close();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    if (!ok) return 1;

    std::printf("Sprites at %d x %d, %d timed frames per case and renderer, alternating in blocks of 4\n", kWidth,
                kHeight, frames);
    std::printf("(per frame: median wall ms including glFinish / mean process CPU ms, all threads)\n\n");
    std::printf("%6s %-12s | %-22s | %-22s | %-14s | %-15s | %-15s\n", "N", "textures", "ours, batched",
                "ours, one draw/sprite", "SDL2 opengl", "batched / SDL2", "single / SDL2");
    std::printf("%6s %-12s | %-22s | %-22s | %-14s | %-15s | %-15s\n", "", "", "  wall    cpu  calls",
                "  wall    cpu  calls", "  wall    cpu", "wall   (cpu)", "wall   (cpu)");
    for (const Case& c : cases) {
        const double sdlWall = c.sdl.MedianWall(), sdlCpu = c.sdl.MeanCpu();
        std::printf(
            "%6d %-12s | %6.2f %6.2f %6d | %6.2f %6.2f %6d | %6.2f %6.2f | %5.2fx (%5.2fx) | %5.2fx (%5.2fx)\n",
            c.count, c.interleaved ? "interleaved" : "runs of 32", c.batched.MedianWall(), c.batched.MeanCpu(),
            c.batched.calls, c.single.MedianWall(), c.single.MeanCpu(), c.single.calls, sdlWall, sdlCpu,
            sdlWall > 0 ? c.batched.MedianWall() / sdlWall : 0.0, sdlCpu > 0 ? c.batched.MeanCpu() / sdlCpu : 0.0,
            sdlWall > 0 ? c.single.MedianWall() / sdlWall : 0.0, sdlCpu > 0 ? c.single.MeanCpu() / sdlCpu : 0.0);
    }
    std::printf("\nMain thread CPU ms per frame (the rest is the rasteriser threads):\n");
    for (const Case& c : cases)
        std::printf("  N %5d %-12s ours batched %6.2f   ours one draw/sprite %6.2f   SDL2 %6.2f\n", c.count,
                    c.interleaved ? "interleaved" : "runs of 32", c.batched.MeanMain(), c.single.MeanMain(),
                    c.sdl.MeanMain());
    std::printf("\nPicture check, pixels that differ from ours batched:\n");
    for (const Case& c : cases)
        std::printf("  N %5d %-12s ours one draw/sprite (exact): %ld   SDL2 (within 2 per channel): %ld\n", c.count,
                    c.interleaved ? "interleaved" : "runs of 32", c.singleVsBatched, c.sdlVsBatched);
    return 0;
}
