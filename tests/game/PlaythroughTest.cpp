// The books played through: a scripted player walks, jumps, rides, shoots and solves its
// way from the main menu through every page of a book to the end menu and back to the
// main menu. The key presses it makes are the game program's input script for the same
// run (tests/game/book01.input, book02.input): the test fails when they differ, and with
// LUMORA_UPDATE_PLAYTHROUGH=1 it writes them.
#include "Playthrough.h"

#include <algorithm>
#include <cstdio>
#include "hazards/FallingObjects.h"
#include "hazards/Generator.h"
#include "physics/Collider.h"
#include "bosses/Boss01.h"
#include "bosses/Boss02.h"
#include "hazards/LaserHazard.h"
#include "Prefabs.h"
#include "dialogs/CutSceneDialogManager.h"
#include "dialogs/DialogManager.h"
#include "graphics/SpriteRenderer.h"
#include "scene/Transform.h"
#include "props/Breakables.h"
#include "props/GateSwitch.h"

namespace GameTesting {
namespace {

class BookPlaythrough : public PlaythroughTest {
protected:
    // From the main menu through New Game to the book at `index` in the list, until the
    // player can move on its first page.
    void FromTheMainMenu(int index)
    {
        // The frames here last 1/60 s: a replay runs at that frame time, whatever the
        // game's configuration says.
        char frameTime[64];
        std::snprintf(frameTime, sizeof frameTime, "frame-time %.9g\n", static_cast<double>(1.0f / 60.0f));
        script << frameTime;
        script << "1 mouse 4 4\n";
        LevelManager::LoadLevel("Assets/Levels/Main Menu.lumora");
        SystemEngine::system->Update();
        ASSERT_EQ(SystemEngine::gameState, Running);
        Step(30);
        Push(Input::Return); // New Game
        CameraController* camera = Get<CameraController>("Main Camera");
        ASSERT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 120));
        Step(10);
        for (int i = 0; i < index; ++i) Push(Input::Right);
        Push(Input::Return);
        ASSERT_TRUE(StepUntil([&] { return Find("Game Logic") != nullptr; }, 10));
        ASSERT_EQ(BookManager::currentBook, static_cast<unsigned>(index + 1));
        ASSERT_TRUE(StepUntil([&] { return Book()->currentPage == 1 && !Book()->turning; }, 600));
        ReadPictures();
        ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load(); }, 600));
    }
    // Picture pages read as cut-scenes: the right arrow turns each once the camera rests.
    void ReadPictures()
    {
        for (int guard = 0; guard < 4; ++guard) {
            const unsigned page = Book()->currentPage;
            if (!Book()->pages[page].page->FindInChildren("Cut Scene", false)) break;
            CameraController* view = Get<CameraController>("Main Camera");
            ASSERT_TRUE(StepUntil([&] { return view->GetMoveMode() == CameraController::None; }, 600));
            Step(90); // a moment to look at the picture
            Push(Input::Right);
            ASSERT_TRUE(StepUntil([&] { return Book()->currentPage == page + 1 && !Book()->turning; }, 1200))
                << "the cut-scene page " << page << " did not turn";
        }
    }
    // From the end menu (No) back to the main menu; then the recorded keys must be the
    // committed input script (or, with LUMORA_UPDATE_PLAYTHROUGH=1, become it).
    void BackToTheMainMenu(const std::string& input)
    {
        ASSERT_TRUE(StepUntil([&] { return Find("End Menu")->GetIsActive(); }, 60));
        Step(40);
        Push(Input::Right);
        Push(Input::Return);
        ASSERT_TRUE(StepUntil([&] { return Find("Main Menu Logic") != nullptr; }, 30));
        Step(60);
        script << "# last frame " << SystemEngine::system->frameCount << "\n";

        const auto path = TestSupport::SourceDir() / input;
        if (std::getenv("LUMORA_UPDATE_PLAYTHROUGH")) TestSupport::WriteFile(path, script.str());
        EXPECT_EQ(script.str(), TestSupport::ReadFile(path)) << "the playthrough changed: regenerate " << input;
    }
    // Waits for the game-over menu and takes the respawn.
    void Respawn()
    {
        ASSERT_TRUE(StepUntil(
            [&] {
                GameObject* menu = Find("Respawn Menu");
                return menu && menu->GetIsActive();
            },
            900))
            << Where("waiting for the game-over menu");
        Step(40);
        Push(Input::Return);
        ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load() && Hero()->health > 0; }, 600)) << "respawning";
    }
    bool RespawnMenuUp() const
    {
        GameObject* menu = Find("Respawn Menu");
        return menu && menu->GetIsActive();
    }
    // On a boss page, once the fight has cost the boss some health: lets the boss win
    // (staying where `spot` says, in its way), takes the respawn and checks that the
    // fight started over with a new boss that kept the damage dealt.
    template <class Boss> void DieOnceTo(const char* name, const std::function<float()>& spot)
    {
        Boss* boss = Get<Boss>(name);
        ASSERT_NE(boss, nullptr);
        const int health = boss->health;
        GameObject* old = boss->GetGameObject();
        int frames = 0;
        for (; frames < 6000 && !RespawnMenuUp() && Hero()->health > 0; ++frames) {
            const float d = spot() - At().x;
            Steer(std::fabs(d) > 0.3f ? (d > 0.0f ? 1 : -1) : 0);
            Step();
        }
        Steer(0);
        ASSERT_LT(frames, 6000) << Where(std::string("letting the ") + name + " win: the player is still alive");
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH")) std::cerr << Where(std::string("beaten by ") + name) << "\n";
        Respawn();
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH")) std::cerr << Where("respawned") << "\n";
        ASSERT_NE(Find(name), nullptr) << Where(std::string("the respawn left no ") + name);
        EXPECT_FALSE(GameObject::IsAlive(old)) << Where(std::string("the respawn did not restart ") + name);
        EXPECT_EQ(Get<Boss>(name)->health, health) << Where(std::string("the restarted ") + name + "'s health");
    }
    // A fight that has gone wrong ends the test at once, with what happened.
    bool FightFailed(const char* boss, int health, int sinceProgress)
    {
        if (RespawnMenuUp()) {
            ADD_FAILURE() << Where(std::string("the player died fighting the ") + boss + ", which has " +
                                   std::to_string(health) + " hit points left");
            return true;
        }
        if (sinceProgress > 9000) {
            ADD_FAILURE() << Where(std::string("the ") + boss + " lost no hit point in 9000 frames; it has " +
                                   std::to_string(health) + " left");
            return true;
        }
        return false;
    }
    // The first boss, played frame by frame: wait on the ledge (out of its punches' reach
    // from its walk, inside the span that lures its charge) for the charge to pass beneath;
    // step away from a punch being wound up; while it is stunned, come down from the ledge,
    // jump up beside its head and come down on it at the top of the jump.
    void FightTheInkBeast()
    {
        const float ledge = -4.6f;
        auto boss = [&] { return Find("Boss01"); };
        auto alive = [&] { return boss() != nullptr && !Get<Boss01>("Boss01")->dead; };
        auto state = [&] { return Game::CurrentState(boss()->GetComponent<SpriteRenderer>()); };
        int frames = 0, sinceProgress = 0, lastHealth = Get<Boss01>("Boss01")->health;
        bool diedOnce = false;
        std::string lastState;
        while (alive() && frames < 40000) {
            Boss01* beast = Get<Boss01>("Boss01");
            if (beast->health != lastHealth) sinceProgress = 0;
            lastHealth = beast->health;
            if (FightFailed("beast", beast->health, sinceProgress)) return;
            // Once it has been hurt, the beast is let win once: its fight starts over.
            if (!diedOnce && beast->health < beast->maxHealth) {
                diedOnce = true;
                DieOnceTo<Boss01>("Boss01", [&] {
                    Boss01* b = Get<Boss01>("Boss01");
                    return PageX(b->GetGameObject()) + (b->facingRight ? 1.2f : -1.2f);
                });
                if (HasFatalFailure()) return;
                sinceProgress = 0;
                continue;
            }
            const std::string now = state();
            if (now != lastState && std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
                std::cerr << Where("beast " + now + " at " + std::to_string(PageX(boss())) + " hp " +
                                   std::to_string(beast->health))
                          << "\n";
            lastState = now;
            const float d = At().x - PageX(boss());
            const bool inFront = (d >= 0.0f) == beast->facingRight;
            const bool onLedge = Grounded() && At().y > -3.5f;
            if (now == "Confuse") {
                // Down from the ledge to its open side (away from the wall it ran into),
                // up beside its head, over the head's middle at the top of the jump, down.
                Steer(0);
                if (onLedge) DropDown();
                const float head = PageX(boss());
                const float open = head < 0.0f ? 1.0f : -1.0f;
                const int before = beast->health;
                if (!StompFromBeside(
                        boss(), open, [&] { return state() == "Confuse"; },
                        [&] { return !alive() || beast->health < before; }))
                    continue;
                // Back to the open side, so that its roar pushes the player into the open.
                if (alive() && (At().x - head) * open < 1.0f) {
                    Go(head + open * 1.6f);
                    Stop();
                }
                if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
                    std::cerr << Where("stomp try, beast health " + std::to_string(beast->health)) << "\n";
                continue;
            }
            if (now == "Punch" && inFront && std::fabs(d) < 3.2f) {
                // Out of its reach, or through it to its back when a wall is too near.
                const int away = d > 0.0f ? 1 : -1;
                const bool room = std::fabs(At().x + static_cast<float>(away) * 3.0f) < 11.0f;
                Steer(room ? away : -away);
            } else if (!onLedge && Grounded()) {
                const float to = ledge - At().x;
                if (std::fabs(to) > 0.2f) {
                    Steer(to > 0.0f ? 1 : -1);
                } else {
                    Steer(0);
                    Spring(); // up through the ledge
                }
            } else if (onLedge) {
                Steer(0);
            }
            Step();
            ++frames;
            ++sinceProgress;
        }
        Steer(0);
        ASSERT_TRUE(diedOnce) << Where("the beast was beaten without the player dying once");
        ASSERT_TRUE(StepUntil([&] { return boss() == nullptr; }, 1200)) << Where("the beast's end");
        WaitFor([&] { return Grounded(); }, 300, "the floor");
    }
    // Holds the arrow toward `direction` (1 right, -1 left, 0 neither).
    void Steer(int direction)
    {
        if (direction >= 0) Let(Input::Left);
        if (direction <= 0) Let(Input::Right);
        if (direction > 0) Hold(Input::Right);
        if (direction < 0) Hold(Input::Left);
    }
    // From `side` of `target`, 1.6 away, jumps straight up and from the top of the jump
    // steers over its middle to come down on it, until `scored`; returns once landed.
    // False (no jump) when `still` no longer holds once there.
    bool StompFromBeside(GameObject* target, float side, const std::function<bool()>& still,
                         const std::function<bool()>& scored)
    {
        Go(PageX(target) + side * 1.6f);
        Stop();
        if (!still()) return false;
        Spring();
        StepUntil([&] { return Hero()->rigidbody->velocity.y <= 0.0f; }, 90);
        for (int f = 0; f < 120 && !scored() && !Grounded(); ++f) {
            const float dx = PageX(target) - At().x;
            Steer(std::fabs(dx) > 0.25f ? (dx > 0.0f ? 1 : -1) : 0);
            Step();
        }
        Steer(0);
        StepUntil([&] { return Grounded(); }, 300);
        return true;
    }
    bool OnThisPage(GameObject* object) const
    {
        GameObject* page = Book()->pages[Book()->currentPage].page;
        for (GameObject* up = object; up; up = up->GetParent())
            if (up == page) return true;
        return false;
    }
    // The second boss, played frame by frame: keep out of the columns it warns and from
    // under its spikes; under it while it hangs at the top with its shield up, shoot
    // straight up; once it lands stunned without its shield, jump on its head.
    void FightTheMachine()
    {
        const Content::Boss02Layout& at = Content::Boss02Arena;
        const float columns[3] = {at.left, at.middle, at.right};
        const char* panels[3] = {"LeftWarningPanel", "MiddleWarningPanel", "RightWarningPanel"};
        auto boss = [&] { return Find("Boss02"); };
        auto alive = [&] { return boss() != nullptr && !Get<Boss02>("Boss02")->dead; };
        auto state = [&] { return Game::CurrentState(boss()->GetComponent<SpriteRenderer>()); };
        auto height = [&] {
            return Game::WorldPosition(boss()).y - Game::WorldPosition(Book()->pages[Book()->currentPage].page).y;
        };
        // The turret straight up.
        Hold(Input::Up);
        Step(32);
        Let(Input::Up);
        int frames = 0, cooldown = 0, lastHealth = Hero()->health, sinceProgress = 0;
        int machineHealth = Get<Boss02>("Boss02")->health;
        bool diedOnce = false;
        std::string lastState;
        while (alive() && frames < 40000) {
            Boss02* machine = Get<Boss02>("Boss02");
            if (machine->health != machineHealth) sinceProgress = 0;
            machineHealth = machine->health;
            if (FightFailed("machine", machine->health, sinceProgress)) return;
            // Once it has been hurt, the machine is let win once: its fight starts over.
            if (!diedOnce && machine->health < machine->maxHealth) {
                diedOnce = true;
                DieOnceTo<Boss02>("Boss02", [&] {
                    // Under it, or in the column it warns.
                    for (int c = 0; c < 3; ++c)
                        if (Game::IsState(Get<SpriteRenderer>(panels[c]), "Warning")) return columns[c];
                    return PageX(boss());
                });
                if (HasFatalFailure()) return;
                // The turret straight up again, for the shield.
                Hold(Input::Up);
                Step(32);
                Let(Input::Up);
                sinceProgress = 0;
                lastHealth = Hero()->health;
                continue;
            }
            const std::string now = state();
            const float bx = PageX(boss()), px = At().x, by = height();
            if (now != lastState && std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
                std::cerr << Where("machine " + now + " at " + std::to_string(bx) + ", " + std::to_string(by) + " hp " +
                                   std::to_string(machine->health))
                          << "\n";
            lastState = now;
            if (Hero()->health < lastHealth && std::getenv("LUMORA_TRACE_PLAYTHROUGH")) {
                std::ostringstream why;
                why << "hurt; machine " << now << " at " << bx << ", " << by << " spikes " << machine->charging;
                if (GameObject* beams = boss()->FindInChildren("Lasers", false))
                    for (GameObject* beam : beams->GetChildrens())
                        why << " beam " << beam->GetIsActive() << "@" << PageX(beam);
                for (const char* wall : {"LeftBossLasers", "RightBossLasers"})
                    for (GameObject* column : Find(wall)->GetChildrens())
                        for (GameObject* beam : column->GetChildrens())
                            if (beam->GetIsActive())
                                why << " wall@" << PageX(beam) << "," << Game::WorldPosition(beam).y;
                std::cerr << Where(why.str()) << "\n";
            }
            lastHealth = Hero()->health;
            const bool shielded = boss()->FindInChildren("Shield", false) != nullptr;
            const bool spikes = machine->charging;
            // Where it will strike: the warned columns, its beams, under it while its
            // spikes are out, and its shield wherever it passes through the floor's height
            // (the glass hurts at a touch).
            std::vector<std::pair<float, float>> danger; // (x, reach)
            for (int c = 0; c < 3; ++c)
                if (Game::IsState(Get<SpriteRenderer>(panels[c]), "Warning")) danger.push_back({columns[c], 1.9f});
            if (spikes && by > at.bottom + 0.5f) danger.push_back({bx, 1.9f});
            if (shielded && by < at.top - 0.1f && by > at.belowBorder + 0.5f) danger.push_back({bx, 2.0f});
            if (GameObject* beams = boss()->FindInChildren("Lasers", false))
                for (GameObject* beam : beams->GetChildrens())
                    if (beam->GetIsActive()) danger.push_back({PageX(beam), 0.8f});
            auto safe = [&](float x) {
                for (const auto& [d, reach] : danger)
                    if (std::fabs(x - d) < reach) return false;
                return true;
            };
            if (now == "Confuse" && !shielded) {
                const float side = bx < px ? 1.0f : -1.0f;
                Steer(0);
                const int before = machine->health;
                if (!StompFromBeside(
                        boss(), side, [&] { return state() == "Confuse"; },
                        [&] { return !alive() || machine->health < before; }))
                    continue;
                if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
                    std::cerr << Where("stomp try, machine health " + std::to_string(machine->health)) << "\n";
                continue;
            }
            if (!safe(px)) {
                // To the nearest safe spot among the columns and the gaps between them.
                float best = px, distance = 1e9f;
                for (float x : {at.left - 2.75f, at.left, at.left + 2.75f, at.middle, at.right - 2.75f, at.right,
                                at.right + 2.75f})
                    if (safe(x) && std::fabs(x - px) < distance) {
                        best = x;
                        distance = std::fabs(x - px);
                    }
                Steer(best > px ? 1 : -1);
            } else if (shielded && !spikes && std::fabs(by - at.top) < 0.3f && safe(bx)) {
                // Under it, shooting up through its shield.
                if (std::fabs(bx - px) > 0.3f) Steer(bx > px ? 1 : -1);
                else {
                    Steer(0);
                    if (cooldown <= 0 && Grounded()) {
                        Push(Input::Z);
                        cooldown = 15;
                    }
                }
            } else {
                Steer(0);
            }
            Step();
            --cooldown;
            ++frames;
            ++sinceProgress;
        }
        Steer(0);
        ASSERT_TRUE(diedOnce) << Where("the machine was beaten without the player dying once");
        ASSERT_TRUE(StepUntil([&] { return boss() == nullptr; }, 1200)) << Where("the machine's end");
        WaitFor([&] { return Grounded(); }, 300, "the floor");
    }
    // Aims the player's turret straight ahead (Up and Down turn it 3 degrees a frame).
    void LevelTheTurret()
    {
        GameObject* turret = Find("Player Turret");
        ASSERT_NE(turret, nullptr);
        const float a = turret->transform->GetWorldRotation().z;
        const float tilt = Hero()->facingRight ? a : 180.0f - a; // above the horizontal
        const int frames = static_cast<int>(std::lround(std::fabs(tilt) / 3.0f));
        if (frames == 0) return;
        const Input::Key key = (tilt > 0.0f) == Hero()->facingRight ? Input::Down : Input::Up;
        Hold(key);
        Step(frames);
        Let(key);
        Step();
    }
    // The page-local x of a platform that a group carries.
    float PlatformX(GameObject* platform) const
    {
        return Game::WorldPosition(platform).x - Game::WorldPosition(platform->GetParent()->GetParent()).x;
    }
    float PlatformY(GameObject* platform) const
    {
        return Game::WorldPosition(platform).y - Game::WorldPosition(platform->GetParent()->GetParent()).y;
    }
};

TEST_F(BookPlaythrough, BookOneFromTheMainMenuToTheEndAndBack)
{
    script << "# Book 01 from the main menu to its end menu and back: written by tests/game/PlaythroughTest.cpp\n";
    FromTheMainMenu(0);
    // Page 1: the owl's advice (the controls), read to the end, then over the log, up on
    // the stones, into the portal.
    Go(-7.2f);
    Stop();
    DialogManager* owl = Get<DialogManager>("Owl");
    ASSERT_NE(owl, nullptr);
    ASSERT_GE(owl->lines.size(), 3u);
    for (std::size_t line = 0; line < owl->lines.size(); ++line) {
        Push(Input::Up);
        WaitFor([&] { return owl->waiting; }, 900, "the owl's line");
        Step(60); // a moment to read it
    }
    Push(Input::Up); // the bubble goes
    JumpAt(-4.3f);
    JumpAt(1.9f);
    Portal();
    // Page 2: up the ledges to the pillar.
    Leap(-5.5f, -5.5f);
    Leap(-3.5f, -1.0f);
    Leap(1.6f, 4.0f);
    Leap(6.6f, 9.0f);
    Portal();
    // Page 3: along the shelf and the bridge, then down through it.
    RunTo(7.5f);
    DropDown();
    Portal();
    // Page 4: up the stones and the two ledges.
    Leap(-6.8f, -5.0f);
    Leap(-4.2f, -2.0f);
    Leap(-1.2f, 1.0f);
    Leap(1.6f, 4.5f);
    RunTo(6.6f); // and jump from the ledge's end into the portal
    Spring();
    Portal();
    // Page 5: up the ledges, over the stump, down the other side.
    Leap(-6.0f, -6.0f);
    Leap(-4.5f, -4.5f);
    Leap(-2.2f, 0.0f);
    Portal();
    // Page 6: two ink blobs stomped from the blocks they patrol beside.
    std::list<GameObject*> blobs = GameObject::FindAll("Enemy");
    ASSERT_EQ(blobs.size(), 2u);
    Leap(-6.3f, -5.4f);
    Pounce(blobs.front(), 0.9f, 1.5f);
    Step(30);
    Leap(-2.5f, -0.2f);
    Go(2.5f);
    WaitFor([&] { return Grounded(); }, 200, "the floor");
    Leap(3.2f, 4.5f);
    Stop();
    Pounce(blobs.back(), 0.9f, 1.5f);
    WaitFor([&] { return Find("Done")->GetIsActive(); }, 600, "the objective");
    Portal();
    // Page 7: over the brambles, let the stone fall, climb it and the wall.
    JumpAt(-6.3f);
    Go(1.5f);
    Stop();
    FallingObjects* stone = Get<FallingObjects>("Heavy Drop");
    WaitFor([&] { return stone->rigidbody->IsStatic() && !stone->collider->isGhost; }, 600, "the stone");
    Hold(Input::Left);
    Spring();
    WaitFor([&] { return At().x <= 0.3f; }, 120, "over the stone");
    Let(Input::Left);
    WaitFor([&] { return Grounded(); }, 300, "landing on the stone");
    Leap(0.35f, 2.8f);
    Leap(4.7f, 9.4f);
    Portal();
    // Page 8: up on the jetty, across on the raft, through the drips, the lever and the gate.
    Leap(-9.2f, -8.0f);
    GameObject* raft = Find("Moving Platform");
    WaitFor([&] { return PlatformX(raft) < -5.25f; }, 900, "the raft");
    Go(-5.0f);
    Stop();
    WaitFor([&] { return PlatformX(raft) > -0.75f; }, 900, "the far side");
    Go(1.2f);
    WaitFor([&] { return Grounded(); }, 300, "landing");
    Go(7.8f);
    Stop();
    GateSwitch* lever = Get<GateSwitch>("Switch");
    Push(Input::Up);
    WaitFor([&] { return lever->switched; }, 60, "the gate");
    Portal();
    // Page 9: push the crate under the ledge, climb it, the ledge and the wall.
    Go(-7.0f);
    Stop();
    Hold(Input::E);
    Go(-1.6f);
    Stop();
    Let(Input::E);
    Step(10);
    Leap(-1.6f, -0.9f);
    Leap(-0.9f, 1.0f);
    Leap(2.8f, 5.0f);
    Portal();
    // Page 10: the ink turret, over the brambles, the sentry shot down with a low aim.
    Go(-7.0f);
    Stop();
    ASSERT_NE(Find("Player Turret"), nullptr);
    JumpAt(-4.0f);
    Stop();
    Hold(Input::Down);
    Step(2);
    Let(Input::Down);
    Push(Input::Z);
    WaitFor([&] { return Find("Turret") == nullptr; }, 120, "the sentry");
    Portal();
    // Page 11: up the stones and the ledge for the health, over the brambles.
    Leap(-4.6f, -3.0f);
    Leap(-2.6f, -1.0f);
    Go(0.5f);
    Leap(1.6f, 3.0f);
    Stop();
    Leap(3.7f, 9.0f);
    Portal();
    // Page 12: the ink beast, stomped while it is stunned after its charges; once hurt, it
    // is let win once, and its fight starts over.
    FightTheInkBeast();
    if (HasFatalFailure()) return;
    Portal();
    // The story's close.
    ReadPictures();

    BackToTheMainMenu("tests/game/book01.input");
}

TEST_F(BookPlaythrough, BookTwoFromTheMainMenuToTheEndAndBack)
{
    script << "# Book 02 from the main menu to its end menu and back: written by tests/game/PlaythroughTest.cpp\n";
    FromTheMainMenu(1);

    // Page 1: the crate, the step, the walkway.
    Leap(-5.0f, -3.0f);
    Leap(-2.2f, 2.5f);
    Leap(2.6f, 5.5f);
    Portal();
    // Page 2: up the walkways to the tower.
    Leap(-6.8f, -5.0f);
    Leap(-3.0f, -0.3f);
    Leap(2.0f, 5.0f);
    Leap(7.0f, 9.6f);
    Portal();
    // Page 3: the ink turret, a fall into the spikes, then the lift started by a shot.
    Go(-6.8f);
    Stop();
    ASSERT_NE(Find("Player Turret"), nullptr);
    Leap(-6.4f, -4.6f);
    Go(0.2f);
    Stop();
    WaitFor([&] { return Hero()->health <= 0; }, 2400, "the spikes");
    Respawn();
    Leap(-6.4f, -4.6f);
    Go(-2.0f);
    Stop();
    GameObject* lift = Find("Moving Platform");
    Push(Input::Z);
    WaitFor([&] { return PlatformX(lift) > 3.55f; }, 900, "the lift across");
    Leap(4.2f, 7.5f);
    Push(Input::Z); // the turret guarding the portal
    Step(30);
    Portal();
    // Page 4: the generator's arrows, the buckets, the turrets.
    Go(-7.6f);
    Stop();
    Generator* generator = Get<Generator>("Generator");
    Push(Input::Up);
    WaitFor([&] { return generator->state == Generator::Entry; }, 600, "the arrows");
    const Input::Key arrows[4] = {Input::Up, Input::Down, Input::Left, Input::Right};
    for (int k : generator->sequence) {
        Push(arrows[k]);
        Step(3);
    }
    WaitFor([&] { return Hero()->canControl.load(); }, 600, "control back");
    // Under the buckets' shadows and the turrets' fire to the portal.
    Leap(6.9f, 8.6f);
    Portal();
    // Page 5: the clockmaker's conversation, read line by line; then over the spikes.
    Hold(Input::Right);
    WaitFor([&] { return !Hero()->canControl; }, 300, "the conversation");
    Let(Input::Right);
    CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Conversation");
    for (int guard = 0; guard < 12 && Find("Conversation") != nullptr; ++guard) {
        WaitFor([&] { return Find("Conversation") == nullptr || talk->lineFinished; }, 900, "a line");
        Step(30);
        Push(Input::Up);
        Step(2);
    }
    ASSERT_EQ(Find("Conversation"), nullptr) << Where("the conversation never ended");
    WaitFor([&] { return Hero()->canControl.load(); }, 300, "control back");
    Leap(-1.2f, -0.2f);
    Leap(0.2f, 2.5f);
    Leap(3.4f, 5.8f);
    Leap(6.9f, 9.3f);
    Portal();
    // Page 6: the lever brings the gate down; the beast, seeing the player through the
    // loose wall, charges it down, and then charges into the gate.
    Go(-8.4f);
    Stop();
    GateSwitch* trap = Get<GateSwitch>("Switch");
    Push(Input::Up);
    WaitFor([&] { return trap->switched; }, 60, "the gate");
    GameObject* wall = Find("BreakableWall");
    ASSERT_NE(wall, nullptr);
    Breakables* bricks = wall->GetComponent<Breakables>();
    WaitFor([&] { return bricks->breakCount > 0; }, 6000, "the beast's first ram");
    if (std::getenv("LUMORA_TRACE_PLAYTHROUGH")) std::cerr << Where("the wall rammed") << "\n";
    WaitFor([&] { return !wall->GetIsActive(); }, 6000, "the beast through the wall");
    if (std::getenv("LUMORA_TRACE_PLAYTHROUGH")) std::cerr << Where("the wall broken") << "\n";
    WaitFor([&] { return Find("Charging Enemy") == nullptr; }, 3600, "the beast in the gate");
    if (std::getenv("LUMORA_TRACE_PLAYTHROUGH")) std::cerr << Where("the beast gone") << "\n";
    Portal();
    // Page 7: across on the first lift, up on the second.
    GameObject* first = Find("Moving Platform");
    WaitFor([&] { return PlatformX(first) < -6.15f; }, 900, "the lift");
    Go(-6.2f);
    Stop();
    WaitFor([&] { return PlatformX(first) > -1.35f; }, 900, "the far side");
    Leap(-1.3f, 0.7f);
    Stop();
    GameObject* second = GameObject::FindAll("Moving Platform").back();
    WaitFor([&] { return PlatformY(second) < -3.95f; }, 900, "the lift down");
    Leap(1.0f, 3.2f);
    Stop();
    WaitFor([&] { return PlatformY(second) > -1.0f; }, 900, "the lift up");
    Leap(3.4f, 6.5f);
    Portal();
    // Page 8: the shields cracked with ink, the guards stomped.
    std::list<GameObject*> found = GameObject::FindAll("Enemy");
    std::vector<GameObject*> guards(found.begin(), found.end());
    ASSERT_EQ(guards.size(), 3u);
    std::sort(guards.begin(), guards.end(), [&](GameObject* a, GameObject* b) { return PageX(a) < PageX(b); });
    Pounce(guards[0], 0.9f, 1.5f);
    for (GameObject* guard : {guards[1], guards[2]}) {
        // Shot from beyond its sight with the turret levelled, then stomped when it comes.
        const float spot = PageX(guard) - 5.0f;
        if (At().x > spot - 0.5f) Go(spot - 1.0f);
        Go(spot); // walking toward it, so facing it
        Stop();
        LevelTheTurret();
        for (int shots = 0; shots < 12 && guard->FindInChildren("Shield", false) != nullptr; ++shots) {
            Push(Input::Z);
            Step(20);
            if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
                std::cerr << Where("shot at a guard at " + std::to_string(PageX(guard))) << "\n";
        }
        ASSERT_EQ(guard->FindInChildren("Shield", false), nullptr) << Where("shooting a shield");
        Pounce(guard, 0.9f, 1.5f);
    }
    WaitFor([&] { return Find("Done")->GetIsActive(); }, 600, "the objective");
    Portal();
    // Page 9: through the laser gallery (the back of the fourth leaf), each beam passed
    // while it is dark.
    auto beamAt = [&](float x) {
        for (GameObject* beam : GameObject::FindAll("Laser"))
            if (OnThisPage(beam) && std::fabs(PageX(beam) - x) < 0.3f) return beam->GetComponent<LaserHazard>();
        return static_cast<LaserHazard*>(nullptr);
    };
    auto pass = [&](float x) {
        LaserHazard* beam = beamAt(x);
        ASSERT_NE(beam, nullptr) << Where("no laser at " + std::to_string(x));
        Go(x - 1.0f);
        Stop();
        // Just gone dark, with most of its dark time ahead.
        WaitFor([&] { return beam->timer < 0.0f && beam->timer > -0.4f; }, 600, "a dark laser");
        Go(x + 1.0f);
    };
    pass(-6.0f);
    pass(-3.0f);
    Leap(-1.6f, -0.2f);
    Go(2.0f);
    WaitFor([&] { return Grounded(); }, 200, "the floor");
    pass(3.0f);
    pass(6.0f);
    Portal();
    // Page 10: up the shaft over the spikes, the health on the way.
    Leap(-6.6f, -5.2f);
    Leap(-4.8f, -2.8f);
    Leap(-0.4f, 1.8f);
    Go(4.6f);
    WaitFor([&] { return Grounded(); }, 200, "the block");
    Portal();
    // Page 11: over the two stones.
    Leap(-3.6f, -2.0f);
    Leap(-1.5f, 1.8f);
    Portal();
    // Page 12: the machine, its shield cracked from below, stomped while stunned; once
    // hurt, it is let win once, and its fight starts over.
    FightTheMachine();
    if (HasFatalFailure()) return;
    Portal();
    ReadPictures();

    BackToTheMainMenu("tests/game/book02.input");
}

} // namespace
} // namespace GameTesting
