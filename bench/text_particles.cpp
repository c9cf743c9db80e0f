// Text and particle drawing benchmark, in a 640 x 360 window (run it under Xvfb:
// xvfb-run -a -s "-screen 0 1280x720x24" bench_text_particles).
//
// Scenes, each drawn through one orthographic camera:
//   empty            the camera alone (the frame's fixed cost)
//   sprites          2,000 sprite renderers of one image (the rendering benchmark's case)
//   text             2,000 characters: 40 texts of 50 characters
//   particles        20 ring effects of 300 live particles (items: the particles)
//   text+particles   the screen of both (items: characters and particles)
// and the sprite and text scenes again with batching off (one draw call per sprite or
// character). A frame is the game frame (SystemEngine::Update: button pass, logic,
// rendering) and the buffer swap. Printed per scene: the main thread's CPU time and the
// wall time per frame (medians of 5 runs of 60 frames), the OpenGL draw calls and the
// renderer draws of a frame, and the CPU cost per sprite or character above the empty
// frame, side by side.

#include "text_ui/UiScene.h"

#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "scene/LevelManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace UiScene;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kRuns = 5;
constexpr int kFramesPerRun = 60;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The camera shows 17.8 x 10 units (36 pixels per unit).
ObjectDesc MainCamera() { return CameraObject("Main Camera", {0, 0, -10}, 5.0f, 0x203040FFu); }

std::vector<ObjectDesc> SpriteScene(int count)
{
    std::vector<ObjectDesc> objects = {MainCamera()};
    for (int i = 0; i < count; ++i) {
        ObjectDesc object("Sprite " + std::to_string(i),
                          {-8.5f + 0.34f * static_cast<float>(i % 50), -4.6f + 0.23f * static_cast<float>(i / 50), 0});
        SpriteDesc sprite;
        sprite.path = "Assets/Sprites/Tile.png";
        sprite.color = 0xFFFFFFC0u;
        object.items.push_back(SpriteItem(sprite));
        objects.push_back(object);
    }
    return objects;
}

// 40 lines of 50 characters at size 22 (lines 0.22 units apart).
void AddText(std::vector<ObjectDesc>& objects)
{
    const std::string letters = "The quick brown fox jumps over the lazy dog 0123456789 LUMORA";
    for (int line = 0; line < 40; ++line) {
        std::string text;
        for (int c = 0; c < 50; ++c)
            text += letters[static_cast<std::size_t>((line * 7 + c) % static_cast<int>(letters.size()))];
        ObjectDesc object("Line " + std::to_string(line), {-8.6f, 4.7f - 0.235f * static_cast<float>(line), 0});
        TextDesc desc;
        desc.text = text;
        desc.size = 22;
        desc.color = 0xF0F0F0FFu;
        object.items.push_back(TextItem(desc));
        objects.push_back(object);
    }
}

// 20 rings of 300 particles that live for the whole run (the ring bursts in the first
// frame; a full pool emits no more).
void AddParticles(std::vector<ObjectDesc>& objects)
{
    for (int i = 0; i < 20; ++i) {
        ObjectDesc object("Effect " + std::to_string(i),
                          {-7.0f + 3.5f * static_cast<float>(i % 5), -3.0f + 2.0f * static_cast<float>(i / 5), 0});
        ParticleDesc desc;
        desc.spritePath = "Assets/Sprites/Dot.png";
        desc.patternType = 1;
        desc.emitThreshold = 0.001f;
        desc.speed = 0.02f;
        desc.lifeTime = 100000.0f;
        desc.particleSize = 0.08f;
        desc.color = 0xFFA040C0u;
        object.items.push_back(ParticleItem(desc));
        objects.push_back(object);
    }
}

struct Measured {
    std::string name;
    int items = 0;
    double cpu = 0.0;  // seconds per frame, main thread
    double wall = 0.0; // seconds per frame
    int drawCalls = 0;
    int rendererDraws = 0;
};

Measured Run(const std::string& name, int items, const std::vector<ObjectDesc>& objects, bool batching)
{
    SystemEngine& engine = *SystemEngine::system;
    WriteText("Assets/Levels/Bench.lumora", LevelDocument("Bench", objects));
    LevelManager::LoadLevel("Assets/Levels/Bench.lumora");
    engine.Update(); // load
    engine.graphics.batching = batching;
    engine.time.deltaTime = 1.0f / 60.0f;
    for (int i = 0; i < 30; ++i) {
        engine.Update();
        Host::SwapBuffers();
    }
    std::vector<double> cpu, wall;
    for (int run = 0; run < kRuns; ++run) {
        const double cpuStart = ThreadSeconds();
        const double wallStart = WallSeconds();
        for (int f = 0; f < kFramesPerRun; ++f) {
            engine.Update();
            Host::SwapBuffers();
        }
        cpu.push_back((ThreadSeconds() - cpuStart) / kFramesPerRun);
        wall.push_back((WallSeconds() - wallStart) / kFramesPerRun);
    }
    Measured result{
        name, items, Median(cpu), Median(wall), engine.graphics.GetDrawCallCount(), engine.graphics.drawCount};
    engine.graphics.batching = true;
    return result;
}

void WriteImage(const std::filesystem::path& path, int size, bool round)
{
    Image image(size, size, 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - (size - 1) / 2.0f, dy = static_cast<float>(y) - (size - 1) / 2.0f;
            const bool inside = !round || dx * dx + dy * dy <= (size / 2.0f) * (size / 2.0f);
            if (inside) image.Fill(x, y, x + 1, y + 1, {255, static_cast<unsigned char>(128 + x * 4), 255, 255});
        }
    WritePNG(path, image);
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    // No sound is played: the engine's audio device is the dummy one.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path folder = fs::temp_directory_path() / "lumora_bench_text_particles";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(LUMORA_SOURCE_DIR) / "data" / "LumoraLib", folder / "LumoraLib", fs::copy_options::recursive);
    fs::current_path(folder);
    WriteImage("Assets/Sprites/Tile.png", 8, false);
    WriteImage("Assets/Sprites/Dot.png", 8, true);

    std::string error;
    if (!Host::Initialise(true, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Host::WindowConfig window{"Text and particles benchmark", "", kWidth, kHeight};
    if (!Host::CreateGameWindow(window, error)) {
        std::fprintf(stderr, "%s (run under xvfb-run)\n", error.c_str());
        return 1;
    }
    SystemEngine::system = new SystemEngine();
    SystemEngine& engine = *SystemEngine::system;
    engine.config.Resolution = Vector2(kWidth, kHeight);
    engine.config.WindowSize = Vector2(kWidth, kHeight);
    engine.config.ClientSize = Vector2(kWidth, kHeight);

    std::vector<ObjectDesc> text = {MainCamera()};
    AddText(text);
    std::vector<ObjectDesc> particles = {MainCamera()};
    AddParticles(particles);
    std::vector<ObjectDesc> screen = {MainCamera()};
    AddText(screen);
    AddParticles(screen);

    std::vector<Measured> results;
    results.push_back(Run("empty", 0, {MainCamera()}, true));
    results.push_back(Run("sprites", 2000, SpriteScene(2000), true));
    results.push_back(Run("text", 2000, text, true));
    results.push_back(Run("particles", 6000, particles, true));
    results.push_back(Run("text+particles", 2000 + 6000, screen, true));
    results.push_back(Run("sprites, one call each", 2000, SpriteScene(2000), false));
    results.push_back(Run("text, one call each", 2000, text, false));
    engine.UnloadAll();

    const double empty = results[0].cpu;
    std::printf("\nText and particles at %d x %d (Mesa llvmpipe under Xvfb); medians of %d runs of %d frames\n\n",
                kWidth, kHeight, kRuns, kFramesPerRun);
    std::printf("| scene | items | CPU ms/frame | wall ms/frame | draw calls | renderer draws | CPU us per item above "
                "empty |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const Measured& m : results) {
        char perItem[32] = "-";
        if (m.items > 0) std::snprintf(perItem, sizeof perItem, "%.3f", (m.cpu - empty) / m.items * 1e6);
        std::printf("| %s | %d | %.3f | %.3f | %d | %d | %s |\n", m.name.c_str(), m.items, m.cpu * 1e3, m.wall * 1e3,
                    m.drawCalls, m.rendererDraws, perItem);
    }
    const double sprite = (results[1].cpu - empty) / 2000.0;
    const double character = (results[2].cpu - empty) / 2000.0;
    const double spriteSingle = (results[5].cpu - empty) / 2000.0;
    const double characterSingle = (results[6].cpu - empty) / 2000.0;
    std::printf("\nper character %.3f us vs per sprite %.3f us (ratio %.2f); one call each: %.3f us vs %.3f us\n",
                character * 1e6, sprite * 1e6, character / sprite, characterSingle * 1e6, spriteSingle * 1e6);
    std::printf("screen of 2,000 characters and 20 x 300 particles: %.3f ms CPU per frame, %d draw calls\n",
                results[4].cpu * 1e3, results[4].drawCalls);

    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    Host::DestroyGameWindow();
    Host::Shutdown();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
