// Game frame benchmark: the real first book in a 1280 x 720 window under the virtual
// clock. The player is walked and jumped across each play page by scripted keys while
// the pages turn; for every frame the main thread's work (logic, sound, physics,
// rendering submission: the engine's frame function, without the buffer swap and
// without any pacing wait) is timed. Prints mean, 99th percentile and worst over the
// play frames, and the worst frame while a leaf turns, against the 16.7 ms frame. The
// drawing itself (Mesa's software rasteriser here) is finished between frames, untimed.
// Then the busiest page of the second book: buckets dropping, three turrets firing and
// the player's own turret shooting back, the player running to and fro through it all.
// On its own, the first book's boss fight at its busiest: the beast's shots (with extra
// shots launched from its feet as it launches its own) and the ink monsters they leave,
// its charges, the rain of falling objects while it stands stunned, the speed lines
// (shown again as each stun begins) and the ink splatters, with the player luring its
// charge from the ledge and jumping about (and on its head) during the stun.
//
//   bench_game_frames               the first book's pages, then the busiest page
//   bench_game_frames --busy-page   only the second book's busiest page
//   bench_game_frames --boss-fight  only the boss fight (about two minutes)
//   bench_game_frames --machine-fight  only the second book's boss fight, every wall laser lit

#include <GL/glew.h>

#include "GameTypes.h"
#include "books/BookManager.h"
#include "bosses/Boss01.h"
#include "bosses/Boss02.h"
#include "hazards/LaserHazard.h"
#include "common/GameCommon.h"
#include "core/Clock.h"
#include "core/Input.h"
#include "core/Splash.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "scene/Prefab.h"
#include "ui/UIManager.h"
#include "core/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

struct Stats {
    std::vector<double> play, flip, busy, boss, machine;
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

// The page the player is on: its nearest ancestor named like a page (a platform may
// carry the player between them).
GameObject* PageOf(GameObject* player)
{
    GameObject* page = player->GetParent();
    auto isPage = [](const GameObject* o) { return o->GetName().find("Page") != std::string::npos; };
    for (int up = 0; page && !isPage(page) && up < 4 && page->GetParent() != page; ++up) page = page->GetParent();
    return page;
}

// A position on the player's page.
float PageX(GameObject* object, GameObject* page)
{
    return Game::WorldPosition(object).x - (page ? Game::WorldPosition(page).x : 0.0f);
}

// What the fight had on screen at its fullest.
struct FightPeak {
    std::size_t shots = 0, monsters = 0, falling = 0, splatters = 0, speedlines = 0;
    void Take(std::size_t& peak, std::size_t now) { peak = std::max(peak, now); }
    void Count()
    {
        Take(shots, GameObject::FindAll("EnemyProjectile").size());
        GameObject* group = GameObject::Find("Inkblobs");
        Take(monsters, group ? group->GetChildrens().size() : 0);
        std::size_t rain = 0;
        for (int i = 1; i <= 5; ++i) rain += GameObject::FindAll("FallingSpammable" + std::to_string(i)).size();
        Take(falling, rain);
        Take(splatters, GameObject::FindAll("InkSplatter").size() + GameObject::FindAll("InkSplatterDual").size());
        Take(speedlines, GameObject::FindAll("Speedlines").size());
    }
};

// The player of the boss fight, one frame at a time: it waits on the ledge at x -4.6
// (inside the span that lures the charge, beyond the reach of the punches from its
// walk), steps away from a punch being wound up, and while the beast stands stunned
// drops from the ledge to its open side and jumps there again and again, steering onto
// its head on the way down while the beast has more than kKeepHealth left (so that it
// is not defeated within the run) and straight up beside it after that.
class FightBot {
public:
    static constexpr float kLedge = -4.6f;
    static constexpr int kKeepHealth = 3;

    void Frame(InputEngine& input, Player* hero, GameObject* player, Boss01* beast)
    {
        Decide(input, hero, player, beast);
        // Space is pushed, never held: a held key jumps once.
        bool& space = input.currentKeys[Input::Space];
        if (space && spaceLast) space = false;
        spaceLast = space;
    }

private:
    void Decide(InputEngine& input, Player* hero, GameObject* player, Boss01* beast)
    {
        for (Input::Key key : {Input::Left, Input::Right, Input::Space, Input::Down}) input.currentKeys[key] = false;
        GameObject* page = PageOf(player);
        const Vector3 at = Game::WorldPosition(player) - (page ? Game::WorldPosition(page) : Vector3());
        const float vy = hero->rigidbody ? hero->rigidbody->velocity.y : 0.0f;
        const bool grounded = hero->grounded && std::fabs(vy) < 0.01f;
        const bool onLedge = grounded && at.y > -3.5f;
        const std::string state = Game::CurrentState(beast->GetGameObject()->GetComponent<SpriteRenderer>());
        const float bx = PageX(beast->GetGameObject(), page);
        const auto go = [&](float x, float within) {
            if (std::fabs(x - at.x) <= within) return true;
            input.currentKeys[x > at.x ? Input::Right : Input::Left] = true;
            return false;
        };
        if (state != "Confuse") dropping = 0;
        if (state == "Confuse") {
            if (onLedge || dropping > 0) {
                // Down held, then Space with it: down through the ledge.
                input.currentKeys[Input::Down] = true;
                input.currentKeys[Input::Space] = dropping == 1;
                dropping = dropping >= 3 ? 0 : dropping + 1;
                return;
            }
            const float open = bx < 0.0f ? 1.0f : -1.0f;
            if (grounded) {
                // Beside its head on the open side, then up.
                if (go(bx + open * 1.6f, 0.2f)) input.currentKeys[Input::Space] = true;
                return;
            }
            if (vy <= 0.0f && beast->health > kKeepHealth) go(bx, 0.25f);
            return;
        }
        const float d = at.x - bx;
        const bool inFront = (d >= 0.0f) == beast->facingRight;
        if (state == "Punch" && inFront && std::fabs(d) < 3.2f) {
            // Out of its reach, or through it to its back when a wall is too near.
            const float away = d > 0.0f ? 1.0f : -1.0f;
            const bool room = std::fabs(at.x + away * 3.0f) < 11.0f;
            input.currentKeys[(room ? away : -away) > 0.0f ? Input::Right : Input::Left] = true;
        } else if (!onLedge && grounded) {
            // Up through the ledge from beneath it.
            if (go(kLedge, 0.2f)) input.currentKeys[Input::Space] = true;
        }
    }

    int dropping = 0;
    bool spaceLast = false;
};

} // namespace

int main(int argc, char** argv)
{
    // --busy-page: only the second book's busiest page; --boss-fight: only the boss fight.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!mode.empty() && mode != "--busy-page" && mode != "--boss-fight" && mode != "--machine-fight") {
        std::fprintf(stderr, "usage: %s [--busy-page | --boss-fight | --machine-fight]\n", argv[0]);
        return 2;
    }
    const bool tour = mode.empty();
    const bool busyPage = mode.empty() || mode == "--busy-page";
    // The fight is left out of the default run: turning to it and playing it takes about
    // two minutes by itself.
    const bool bossFight = mode == "--boss-fight";
    const bool machineFight = mode == "--machine-fight";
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

    // As the game's menu does while a book's cover is chosen, everything the book uses
    // is loaded before it starts (here all of it before the level changes); the frame
    // that loads the level is not a play frame.
    const auto loadBook = [&](unsigned number) {
        BookManager::PrefetchBook(number);
        engine.assets.Finish();
        LevelManager::LoadLevel(BookManager::BookLevel(number));
    };
    std::vector<double> untimed;
    BookManager* book = nullptr;
    if (tour) {
        loadBook(1);
        EngineClock::Advance(kFrame);
        engine.Update();
        Host::SwapBuffers();
        book = GameObject::Find("Game Logic")->GetComponent<BookManager>();
        const std::size_t pages = book->pages.size();
        int guard = 0;
        while (book->currentPage + 1 < pages && guard < 20) {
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
    }

    // Book 02, page 4: turned to without play (not timed), then timed for twenty seconds.
    if (busyPage) {
        into = &untimed;
        loadBook(2);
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
    }

    // Loads a book and turns page by page (untimed) until `page` is in play; the player
    // walks in on play pages (picture pages have no walk and give no control).
    const auto openAt = [&](unsigned number, unsigned page) {
        into = &untimed;
        loadBook(number);
        frame(false);
        BookManager* opened = GameObject::Find("Game Logic")->GetComponent<BookManager>();
        for (int i = 0; i < 600 && (opened->turning || opened->currentPage < 1); ++i) frame(false);
        for (int turns = 0; opened->currentPage < page && turns < 20; ++turns) {
            const unsigned from = opened->currentPage;
            opened->TurnPage();
            for (int i = 0; i < 1200 && (opened->turning || opened->currentPage != from + 1); ++i) frame(false);
            GameObject* turnedTo = opened->pages[opened->currentPage].page;
            const bool picture = turnedTo && turnedTo->FindInChildren("Cut Scene", false);
            Player* walker = GameObject::Find("Player")->GetComponent<Player>();
            for (int i = 0; i < 600 && !picture && !walker->canControl; ++i) frame(false);
        }
        return opened;
    };

    // Book 01's boss fight (its page index 14): turned to without play (not timed), the
    // player walked onto the ledge to wake the beast, then twenty seconds of the fight
    // timed once its intro is over.
    FightPeak peak;
    int stuns = 0, extraShots = 0, extraLines = 0, bossHealth = 0;
    bool fightReached = false;
    if (bossFight) {
        constexpr unsigned kBossPage = 14;
        // The C library's first random sequence, as the game program starts with: the
        // beast's choices and its rain are the same in every run.
        Random::Seed(1);
        book = openAt(1, kBossPage);
        GameObject* player = GameObject::Find("Player");
        Player* hero = player->GetComponent<Player>();
        hero->godMode = true;
        GameObject* beastObject = GameObject::Find("Boss01");
        Boss01* beast = beastObject ? beastObject->GetComponent<Boss01>() : nullptr;
        fightReached = book->currentPage == kBossPage && beast && hero->canControl;
        if (fightReached) {
            FightBot bot;
            const auto state = [&] { return Game::CurrentState(beast->spriteRenderer); };
            // An extra shot every half second, launched from the beast's feet as its own
            // are, to and fro: the arena stays full of shots and of the monsters and
            // splatters they leave where they burst.
            int tick = 0;
            const auto play = [&] {
                bot.Frame(engine.input, hero, player, beast);
                if (tick++ % 30 == 15) {
                    if (GameObject* shot = Prefab::Instantiate("Assets/Prefabs/Projectile.prefab")) {
                        ++extraShots;
                        const float d = (tick / 30) % 2 == 0 ? 1.0f : -1.0f;
                        if (GameObject* parent = beastObject->GetParent()) shot->SetParent(parent);
                        const Vector2 size = beast->collider ? beast->collider->size : Vector2(0.0f, 0.0f);
                        Game::SetWorldPosition(shot, Game::WorldPosition(beastObject) +
                                                         Vector3(d * 0.5f * size.x, -size.y, 0.0f));
                        if (SpriteRenderer* sprite = shot->GetComponent<SpriteRenderer>()) sprite->isFlip[0] = d > 0.0f;
                        if (Rigidbody* body = shot->GetComponent<Rigidbody>())
                            body->velocity = Vector3(d * 8.0f, 0.0f, 0.0f);
                    }
                }
                const bool wasStunned = state() == "Confuse";
                frame(false);
                // The speed lines of its intro again as each stun begins.
                if (!wasStunned && state() == "Confuse" && beast->uiManager) {
                    if (GameObject* lines = Prefab::Instantiate("Assets/Prefabs/Speedlines.prefab")) {
                        ++extraLines;
                        lines->SetParent(beast->uiManager->GetGameObject());
                        Game::SetLocalPosition(lines, Vector3(0.0f, 0.0f, 1.0f));
                    }
                }
                if (std::getenv("LUMORA_TRACE_FIGHT")) {
                    static std::string last;
                    const std::string now = state();
                    if (now != last) {
                        GameObject* page = PageOf(player);
                        std::fprintf(stderr, "frame %d: beast %s at %.2f, health %d; player at %.2f, %.2f\n", tick,
                                     now.c_str(), PageX(beastObject, page), beast->health, PageX(player, page),
                                     Game::WorldPosition(player).y - Game::WorldPosition(page).y);
                        last = now;
                    }
                }
            };
            // Onto the ledge: the beast sees the player, wakes, roars its intro, fights a
            // round of shots and punches and sets off on its first charge.
            for (int i = 0; i < 3600 && state() != "PreCharge" && state() != "Charge"; ++i) play();
            // From the charge on: the stun, its rain and the stomps, the roar, the next
            // round and the next charge.
            into = &stats.boss;
            bool stunned = false;
            for (int i = 0; i < 1200 && !beast->dead; ++i) {
                play();
                const bool now = state() == "Confuse";
                if (now && !stunned) ++stuns;
                stunned = now;
                peak.Count();
            }
            bossHealth = beast->health;
        }
        into = nullptr;
        for (Input::Key key : {Input::Left, Input::Right, Input::Space, Input::Down})
            engine.input.currentKeys[key] = false;
        if (!fightReached) std::fprintf(stderr, "the boss fight was not reached (page %u)\n", book->currentPage.load());
        else
            std::printf(
                "boss fight: %d stuns, beast health %d of 10; extras: %d shots (one every 0.5 s, from its feet), %d "
                "speed lines (one as each stun begins); at most %zu shots, %zu ink monsters, %zu falling objects, %zu "
                "splatters, %zu speed lines at once\n",
                stuns, bossHealth, extraShots, extraLines, peak.shots, peak.monsters, peak.falling, peak.splatters,
                peak.speedlines);
    }

    // Book 02's machine (its page index 14): turned to without play, every one of the six
    // wall lasers lit from the start (the machine lights three at a time), then twenty
    // seconds timed while it runs its laser and crush attacks and the player runs to and
    // fro firing its turret upward.
    bool machineReached = false;
    int litWalls = 0;
    std::size_t beamsAtOnce = 0;
    if (machineFight) {
        constexpr unsigned kMachinePage = 14;
        Random::Seed(1);
        book = openAt(2, kMachinePage);
        Player* hero = GameObject::Find("Player")->GetComponent<Player>();
        hero->godMode = true;
        Prefab::Instantiate("Assets/Prefabs/Player Turret.prefab");
        Boss02* machine = GameObject::Find("Boss02") ? GameObject::Find("Boss02")->GetComponent<Boss02>() : nullptr;
        machineReached = book->currentPage == kMachinePage && machine && hero->canControl;
        if (machineReached) {
            for (const char* wall : {"LeftBossLasers", "RightBossLasers"})
                if (GameObject* group = GameObject::Find(wall))
                    for (GameObject* column : group->GetChildrens())
                        for (GameObject* beam : column->GetChildrens())
                            if (LaserHazard* laser = beam->GetComponent<LaserHazard>()) {
                                beam->SetActive(true);
                                laser->interval = laser->duration = 1000.0f;
                                laser->timer = 1001.0f;
                                ++litWalls;
                            }
            // Aim the turret upward, then play.
            engine.input.currentKeys[Input::Up] = true;
            for (int i = 0; i < 30; ++i) frame(false);
            engine.input.currentKeys[Input::Up] = false;
            into = &stats.machine;
            for (int i = 0; i < 1200 && !machine->dead; ++i) {
                const bool right = (i / 150) % 2 == 0;
                engine.input.currentKeys[Input::Right] = right;
                engine.input.currentKeys[Input::Left] = !right;
                engine.input.currentKeys[Input::Z] = i % 16 == 0;
                frame(false);
                std::size_t beams = 0;
                for (GameObject* beam : GameObject::FindAll("Laser"))
                    if (beam->GetIsActive()) ++beams;
                beamsAtOnce = std::max(beamsAtOnce, beams);
            }
            into = nullptr;
            for (Input::Key key : {Input::Left, Input::Right, Input::Z}) engine.input.currentKeys[key] = false;
            std::printf(
                "machine fight: %d wall lasers lit from the start; at most %zu beams at once; machine health %d "
                "of 3\n",
                litWalls, beamsAtOnce, machine->health);
        } else {
            std::fprintf(stderr, "the machine's page was not reached (page %u)\n", book->currentPage.load());
        }
    }

    std::printf("Talvenne, Book 01 at %d x %d: main-thread work per frame (engine frame, no swap, no pacing)\n", kWidth,
                kHeight);
    std::printf("%-22s %8s %10s %10s %10s\n", "frames", "count", "mean ms", "p99 ms", "worst ms");
    const auto row = [](const char* name, const std::vector<double>& values) {
        if (values.empty()) return;
        std::printf("%-22s %8zu %10.3f %10.3f %10.3f\n", name, values.size(), Mean(values), Percentile(values, 0.99),
                    Percentile(values, 1.0));
    };
    row("play", stats.play);
    row("during a leaf turn", stats.flip);
    row("Book 02 p.4 (busiest)", stats.busy);
    row("Book 01 boss fight", stats.boss);
    row("Book 02 machine fight", stats.machine);
    std::printf(
        "goals: p99 of play, busy page and both boss fights < %.2f ms (a quarter frame); no turn frame over %.2f ms\n",
        1000.0 / 60.0 / 4.0, 1000.0 / 60.0);

    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    Host::Shutdown();
    return (bossFight && !fightReached) || (machineFight && !machineReached) ? 1 : 0;
}
