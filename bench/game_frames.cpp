// Game frame benchmark: the real first book in a 1280 x 720 window under the virtual
// clock. The player is walked and jumped across each play page by scripted keys while
// the pages turn; for every frame the main thread's work (logic, sound, physics,
// rendering submission: the engine's frame function, without the buffer swap and
// without any pacing wait) is timed. Prints mean, 99th percentile and worst over the
// play frames, and the worst frame while a leaf turns, against the 16.7 ms frame. The
// drawing itself (Mesa's software rasteriser here) is finished between frames, untimed.
// Then the busiest page of the second book: buckets dropping, three turrets firing and
// the player's own turret shooting back, the player running to and fro through it all.

#include <GL/glew.h>

#include "GameTypes.h"
#include "books/BookManager.h"
#include "core/Clock.h"
#include "core/Input.h"
#include "core/Splash.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "scene/Prefab.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

struct Stats {
    std::vector<double> play, flip, busy;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

double Mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

} // namespace

int main(int argc, char** argv)
{
    // --busy-page: only the second book's busiest page.
    const bool busyOnly = argc > 1 && std::string(argv[1]) == "--busy-page";
    std::filesystem::current_path(LUMORA_RUNTIME_DIR);
    std::string error;
    if (!Host::Initialise(true, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Host::WindowConfig config{"Talvenne frames", "", kWidth, kHeight};
    if (!Host::CreateGameWindow(config, error)) {
        std::fprintf(stderr, "%s (run under xvfb-run)\n", error.c_str());
        return 1;
    }
    Host::ShowWindow();
    RegisterGameTypes();
    EngineClock::SetDeterministic(true);
    SystemEngine::gameState = Stopped;
    SystemEngine::system = new SystemEngine();
    SystemEngine& engine = *SystemEngine::system;
    engine.config.Resolution = engine.config.ClientSize = engine.config.WindowSize = Vector2(kWidth, kHeight);

    Stats stats;
    std::vector<double>* into = nullptr; // where frame() files its time (null: nowhere)
    auto frame = [&](bool flipping) {
        EngineClock::Advance(kFrame);
        engine.time.deltaTime = kFrame;
        const auto start = std::chrono::steady_clock::now();
        engine.Update();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Host::SwapBuffers();
        // The software rasteriser finishes drawing the frame here, outside the timed
        // work, instead of inside the next frame's (a GPU draws while the CPU goes on).
        glFinish();
        engine.input.EndFrame();
        if (into) into->push_back(ms);
        else (flipping ? stats.flip : stats.play).push_back(ms);
    };

    // As the game's splash screen does, every image, font and sound is loaded before
    // play; the frame that loads the level is not a play frame.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("Assets"))
        if (entry.is_regular_file()) Splash::PreloadAsset(entry.path().string());
    LevelManager::LoadLevel("Assets/Levels/Book 01.lumora");
    EngineClock::Advance(kFrame);
    engine.Update();
    Host::SwapBuffers();
    BookManager* book = GameObject::Find("Game Logic")->GetComponent<BookManager>();
    const std::size_t pages = book->pages.size();
    int guard = 0;
    while (!busyOnly && book->currentPage + 1 < pages && guard < 20) {
        ++guard;
        // The turn (a flip from a right-hand page).
        const bool flip = book->currentPage % 2 == 0;
        while (book->turning) frame(flip);
        Player* player = GameObject::Find("Player")->GetComponent<Player>();
        for (int i = 0; i < 120 && !player->canControl; ++i) frame(false);
        // Play: run right, jumping every second, for eight seconds.
        for (int i = 0; i < 480 && !book->turning; ++i) {
            engine.input.currentKeys[Input::Right] = true;
            engine.input.currentKeys[Input::Space] = i % 60 == 0;
            frame(false);
        }
        engine.input.currentKeys[Input::Right] = false;
        engine.input.currentKeys[Input::Space] = false;
        if (!book->turning) book->TurnPage();
    }
    while (book->turning) frame(false);

    // Book 02, page 4: turned to without play (not timed), then timed for twenty seconds.
    std::vector<double> untimed;
    into = &untimed;
    LevelManager::LoadLevel("Assets/Levels/Book 02.lumora");
    frame(false);
    book = GameObject::Find("Game Logic")->GetComponent<BookManager>();
    for (int turns = 0; book->currentPage < 4 && turns < 8; ++turns) {
        for (int i = 0; i < 600 && book->turning; ++i) frame(false);
        if (book->currentPage < 4) book->TurnPage();
        for (int i = 0; i < 600 && book->turning; ++i) frame(false);
    }
    Player* hero = GameObject::Find("Player")->GetComponent<Player>();
    for (int i = 0; i < 240 && !hero->canControl; ++i) frame(false);
    hero->godMode = true;
    Prefab::Instantiate("Assets/Prefabs/Player Turret.prefab");
    into = &stats.busy;
    for (int i = 0; i < 1200; ++i) {
        const bool right = (i / 240) % 2 == 0;
        engine.input.currentKeys[Input::Right] = right;
        engine.input.currentKeys[Input::Left] = !right;
        engine.input.currentKeys[Input::Space] = i % 90 == 0;
        engine.input.currentKeys[Input::Up] = i % 120 < 20;
        engine.input.currentKeys[Input::Z] = i % 16 == 0;
        frame(false);
    }
    into = nullptr;
    std::printf("after the busy page: %zu enemy shots, %zu bullets, %zu buckets in flight\n",
                GameObject::FindAll("EnemyProjectile").size(), GameObject::FindAll("Projectile").size(),
                GameObject::FindAll("FallingBucket").size());

    std::printf("Talvenne, Book 01 at %d x %d: main-thread work per frame (engine frame, no swap, no pacing)\n", kWidth,
                kHeight);
    std::printf("%-22s %8s %10s %10s %10s\n", "frames", "count", "mean ms", "p99 ms", "worst ms");
    std::printf("%-22s %8zu %10.3f %10.3f %10.3f\n", "play", stats.play.size(), Mean(stats.play),
                Percentile(stats.play, 0.99), Percentile(stats.play, 1.0));
    std::printf("%-22s %8zu %10.3f %10.3f %10.3f\n", "during a leaf turn", stats.flip.size(), Mean(stats.flip),
                Percentile(stats.flip, 0.99), Percentile(stats.flip, 1.0));
    std::printf("%-22s %8zu %10.3f %10.3f %10.3f\n", "Book 02 p.4 (busiest)", stats.busy.size(), Mean(stats.busy),
                Percentile(stats.busy, 0.99), Percentile(stats.busy, 1.0));
    std::printf("goals: play p99 < %.2f ms (a quarter frame); no turn frame over %.2f ms\n", 1000.0 / 60.0 / 4.0,
                1000.0 / 60.0);

    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    Host::Shutdown();
    return 0;
}
