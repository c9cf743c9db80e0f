/*
 * Exercises the level's props through the GameTest fixture: moving platforms with their triggers
 * and riders, the push box, breakable walls, gate switches, timed and dropping platforms, panel
 * activators and pickups. Each test builds a small level with a Content::LevelBuilder lambda
 * passed to Load. It then drives the level by stepping frames, pressing keys or calling collision
 * callbacks directly. Finally it checks component fields, sprite states, collider flags and log
 * record counts. Fixture subclasses share the setup: they write any asset file a prop reads, load
 * the level and keep pointers to the components under test. Timings are counted in frames of Step,
 * with a frame or two of slack.
 */
#include "GameFixture.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "enemies/Enemy01.h"
#include "graphics/SpriteRenderer.h"
#include "hazards/FallingProps.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "props/Breakables.h"
#include "props/GateSwitch.h"
#include "props/Platform.h"
#include "props/MovingPlatform.h"
#include "props/PanelActivator.h"
#include "props/Pickup.h"
#include "props/PlatformTrigger.h"
#include "props/PushBox.h"
#include "projectiles/PlayerTurret.h"
#include "reflection/Serialiser.h"

#include <filesystem>
#include <fstream>
#include "scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace GameTesting {
namespace {

// Fixture for the moving-platform tests; its helpers look objects up by name, so they always see
// the objects of the level loaded last.
class PropsTest : public GameTest {
protected:
    // A page with a group holding one moving platform from (0, 3) to (to, 3).
    MovingPlatform* LoadMovingPlatform(float speed, float to, bool activated = true)
    {
        // The platform starts on its first waypoint, so its x begins at 0 and the far point's x is
        // `to`.
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            GameObject* page = b.Object("Page");
            GameObject* group = b.Object("Group", page);
            GameObject* platform = b.Object("Moving Platform", group, Vector3(0.0f, 3.0f, 0.0f));
            b.Sprite(platform, Sheet, 0xFFFFFFFFu, true);
            b.Box(platform, Vector2(2.0f, 0.3f));
            // Fields are set inside the builder, before Load returns, so the component already
            // holds them when it first runs.
            MovingPlatform* moving = b.Add<MovingPlatform>(platform);
            moving->speed = speed;
            moving->isActivated = activated;
            moving->positions = {Vector3(0.0f, 3.0f, 0.0f), Vector3(to, 3.0f, 0.0f)};
        });
        // Looked up by name after loading, so the pointer belongs to the level just built.
        return Get<MovingPlatform>("Moving Platform");
    }
    // Reads the local x of the named object, the value the tests compare with the waypoints' x.
    float X(const char* name) { return Game::LocalPosition(Find(name)).x; }
};

// Checks that a platform reaches its far waypoint and never goes past it, from slow speeds to ones
// covering several percent of the distance per frame.
TEST_F(PropsTest, MovingPlatformStepsAtItsSpeedAndNeverPassesItsTarget)
{
    // Speed and far-point x; the near point is x = 0 in every case.
    struct Case {
        float speed, to;
    };
    // Fast platforms used to overshoot and swing around the point for ever.
    const Case cases[] = {{1.0f, 1.0f}, {2.0f, 1.01f}, {3.0f, 1.0f}, {7.5f, 1.03f}};
    // Each case calls LoadMovingPlatform again and uses only the pointer it returns.
    for (const Case& c : cases) {
        MovingPlatform* moving = LoadMovingPlatform(c.speed, c.to);
        ASSERT_NE(moving, nullptr);
        Step(1);
        // One frame moves speed × 0.02, capped at the target: speed 1 gives 0.02, speed 7.5 gives
        // 0.15.
        EXPECT_NEAR(X("Moving Platform"), std::min(c.speed * 0.02f, c.to), 1e-4f) << "speed " << c.speed;
        // Largest x seen while stepping; any value above the target would show it passed the point
        // before stopping.
        float furthest = 0.0f;
        // StepUntil runs at most 200 frames until the predicate holds; the test takes waiting as
        // the sign of arrival.
        ASSERT_TRUE(StepUntil(
            [&] {
                furthest = std::max(furthest, X("Moving Platform"));
                return moving->waiting;
            },
            200))
            << "speed " << c.speed;
        EXPECT_LE(furthest, c.to + 1e-4f) << "speed " << c.speed;
        // The stop may lie up to 0.02 from the target, one frame's travel at speed 1.
        EXPECT_NEAR(X("Moving Platform"), c.to, 0.02f) << "speed " << c.speed;
        // While paused at the far end the test expects index to still read 0; it becomes 1 only
        // after the pause.
        EXPECT_EQ(moving->index, 0);
    }
}

// Follows one round trip: arrive at the far point, hold still through the pause, reverse, and come
// back to the start.
TEST_F(PropsTest, MovingPlatformPausesThenTurnsBackAndShuttles)
{
    MovingPlatform* moving = LoadMovingPlatform(1.0f, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return moving->waiting; }, 200));
    // Kept exactly so the pause is checked with equality, not with a tolerance.
    const float atEnd = X("Moving Platform");
    Step(25); // the pause of 0.5 s: still there
    EXPECT_EQ(X("Moving Platform"), atEnd);
    // After the pause the platform must leave the waiting state within 20 more frames.
    ASSERT_TRUE(StepUntil([&] { return !moving->waiting; }, 20));
    // Index 1 with step -1 means it now heads from the far point back towards the first.
    EXPECT_EQ(moving->index, 1);
    EXPECT_EQ(moving->step, -1);
    Step(10);
    // Ten frames at speed 1 cover about 0.2, so being more than 0.1 short of the end shows it
    // really moves back.
    EXPECT_LT(X("Moving Platform"), atEnd - 0.1f);
    // Up to 300 frames for the return trip and the pause at the start.
    ASSERT_TRUE(StepUntil([&] { return moving->index == 0 && !moving->waiting; }, 300));
    // The step is +1 again once index is back at 0.
    EXPECT_EQ(moving->step, 1);
    EXPECT_NEAR(X("Moving Platform"), 0.0f, 0.02f);
}

// The platform listed in a PlatformTrigger must stay at x = 0 until the trigger is hit, and then
// start moving.
TEST_F(PropsTest, MovingPlatformStaysStillUntilATriggerIsShot)
{
    Load([&](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        GameObject* page = b.Object("Page");
        GameObject* group = b.Object("Group", page);
        GameObject* platform = b.Object("Moving Platform", group, Vector3(0.0f, 3.0f, 0.0f));
        b.Box(platform, Vector2(2.0f, 0.3f));
        MovingPlatform* moving = b.Add<MovingPlatform>(platform);
        moving->isActivated = true; // cleared by the trigger's Start
        moving->speed = 1.0f;
        moving->positions = {Vector3(0.0f, 3.0f, 0.0f), Vector3(2.0f, 3.0f, 0.0f)};
        GameObject* trigger = b.Object("Platform Switch", page, Vector3(5.0f, 5.0f, 0.0f));
        // The trigger and both projectile boxes are ghosts placed apart, so no overlap happens by
        // itself; the callbacks are called by hand below.
        b.Box(trigger, Vector2(1.0f, 1.0f), {}, true);
        b.Add<PlatformTrigger>(trigger)->platforms = {platform};
        GameObject* shot = b.Object("Projectile", page, Vector3(-5.0f, -5.0f, 0.0f));
        b.Box(shot, Vector2(0.2f, 0.2f), {}, true);
        // It differs from the player's shot only in its name.
        GameObject* other = b.Object("EnemyProjectile", page, Vector3(-5.0f, -5.0f, 0.0f));
        b.Box(other, Vector2(0.2f, 0.2f), {}, true);
    });
    MovingPlatform* moving = Get<MovingPlatform>("Moving Platform");
    PlatformTrigger* trigger = Get<PlatformTrigger>("Platform Switch");
    // Ten frames in which an unfired trigger must keep the platform still.
    Step(10);
    EXPECT_FALSE(moving->isActivated);
    EXPECT_EQ(X("Moving Platform"), 0.0f);
    // Only the player's shots fire it.
    trigger->OnGhostCollisionEnter(*Find("EnemyProjectile")->GetComponent<SpriteCollider>());
    EXPECT_FALSE(moving->isActivated);
    // The callback gets the player shot's collider directly.
    trigger->OnGhostCollisionEnter(*Find("Projectile")->GetComponent<SpriteCollider>());
    EXPECT_TRUE(moving->isActivated);
    // After firing, the trigger switches itself off, so it fires once.
    EXPECT_FALSE(trigger->GetIsEnabled());
    Step(10);
    // Ten frames at speed 1 after firing give 10 × 0.02 = 0.2.
    EXPECT_NEAR(X("Moving Platform"), 0.2f, 1e-3f);
}

// The positions are cut down after loading, while the platform is already running.
TEST_F(PropsTest, MovingPlatformWithFewerThanTwoPositionsStaysPut)
{
    MovingPlatform* moving = LoadMovingPlatform(1.0f, 1.0f);
    moving->positions.resize(1);
    // 60 frames would carry a two-point platform to its far point; with one point it must not
    // move.
    Step(60);
    EXPECT_EQ(X("Moving Platform"), 0.0f);
    // An empty list must likewise leave it where it is.
    moving->positions.clear();
    Step(5);
    EXPECT_EQ(X("Moving Platform"), 0.0f);
}

// A platform at the origin with the player dropped onto its top from y = 1.5, and a Render Last
// marker under Page that shows where a released player is put back.
TEST_F(PropsTest, RiderIsCarriedFromTheTopOnlyAndReleasedToThePage)
{
    Load([&](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        GameObject* p = b.Object("Page");
        b.Object("Render Last", p);
        // The platform is left with its default isActivated; the test switches it on itself after
        // the landing.
        GameObject* group = b.Object("Group", p);
        GameObject* plat = b.Object("Moving Platform", group, Vector3(0.0f, 0.0f, 0.0f));
        b.Box(plat, Vector2(2.0f, 0.4f));
        MovingPlatform* m = b.Add<MovingPlatform>(plat);
        m->speed = 1.0f;
        m->positions = {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)};
        Scenes::Player(b, Vector3(0.0f, 1.5f, 0.0f));
    });
    MovingPlatform* moving = Get<MovingPlatform>("Moving Platform");
    GameObject* platform = Find("Moving Platform");
    GameObject* page = Find("Page");
    GameObject* player = Find("Player");
    // Landing on top must set carrying and make the platform the player's parent.
    ASSERT_TRUE(StepUntil([&] { return moving->carrying; }, 120));
    EXPECT_EQ(player->GetParent(), platform);

    // Riding along, then lifted 2 away (beyond sqrt(3.5), off the top): let go.
    moving->isActivated = true;
    // Twenty frames of riding: the player must stay a child of the moving platform.
    Step(20);
    EXPECT_TRUE(moving->carrying);
    EXPECT_EQ(player->GetParent(), platform);
    Player* rider = player->GetComponent<Player>();
    // Gravity off, so the player stays where it is put instead of falling back onto the platform.
    rider->rigidbody->useGravity = false;
    // Placed 2 above the platform in world space.
    Game::SetWorldPosition(player, Game::WorldPosition(platform) + Vector3(0.0f, 2.0f, 0.0f));
    // One frame is enough for the platform to notice the rider has left and hand it back to Page.
    Step(1);
    EXPECT_FALSE(moving->carrying);
    EXPECT_EQ(player->GetParent(), page);

    // The carrying state is restored by hand so ReleasePlayer can be called directly and its
    // placement checked.
    moving->carrying = true;
    player->SetParent(platform);
    moving->ReleasePlayer(player);
    EXPECT_FALSE(moving->carrying);
    EXPECT_EQ(player->GetParent(), page);
    // Right before "Render Last".
    const std::list<GameObject*>& children = page->GetChildrens();
    // The player must sit in Page's child list directly before Render Last.
    auto last = std::find(children.begin(), children.end(), Find("Render Last"));
    // Keeps std::prev from stepping before begin.
    ASSERT_NE(last, children.begin());
    EXPECT_EQ(*std::prev(last), player);

    // A side touch (normal not straight up) does not carry.
    Collision side;
    // A hand-built Collision with a sideways normal; OnCollisionEnter must leave carrying false.
    side.collider = player->GetComponent<SpriteCollider>();
    side.normal = Vector3(1.0f, 0.0f, 0.0f);
    moving->OnCollisionEnter(side);
    EXPECT_FALSE(moving->carrying);
}

// The box at x = 1 has a solid 1 by 1 collider and a wider 1.4 by 1 ghost; the player stands level
// with it at x = 0 or x = 2, on one side or the other.
TEST_F(PropsTest, PushBoxMovesOnlyWhenPushedWithEHeld)
{
    Load([&](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        GameObject* box = b.Object("Box", nullptr, Vector3(1.0f, 5.0f, 0.0f));
        b.Box(box, Vector2(1.0f, 1.0f));
        b.Box(box, Vector2(1.4f, 1.0f), {}, true);
        b.Body(box, Rigidbody::Kinematic, false);
        b.Add<PushBox>(box);
        GameObject* player = b.Object("Player", nullptr, Vector3(0.0f, 5.0f, 0.0f));
        b.Box(player, Vector2(0.5f, 1.0f));
        // Both bodies are kinematic and without gravity, so only velocities set by the test or by
        // PushBox move them.
        b.Body(player, Rigidbody::Kinematic, false);
    });
    PushBox* push = Get<PushBox>("Box");
    GameObject* player = Find("Player");
    Rigidbody* playerBody = player->GetComponent<Rigidbody>();
    Collider& playerBox = *player->GetComponent<SpriteCollider>();
    // The collider GetComponent returns here is the one whose isGhost flag the cases check.
    Collider* body = Find("Box")->GetComponent<SpriteCollider>();
    struct Case {
        float playerX, vx;
        bool e;
        float expected;
        bool ghost;
    };
    // Fields: player x, player velocity x, E held, expected box velocity x, expected ghost flag.
    // The box takes the player's velocity only when the player walks towards it with E held.
    const Case cases[] = {
        {0.0f, 2.0f, true, 2.0f, false},                                    // box on the right, walking right: pushed
        {0.0f, -2.0f, true, 0.0f, false},                                   // walking away: never pulled
        {2.0f, -2.0f, true, -2.0f, false},                                  // box on the left, walking left
        {2.0f, 2.0f, true, 0.0f, false},   {0.0f, 2.0f, false, 0.0f, true}, // E up: the player walks through
    };
    for (const Case& c : cases) {
        // Reset so no case can pass on the velocity the previous one left.
        push->rigidbody->velocity.x = 0.0f;
        Game::SetWorldPosition(player, Vector3(c.playerX, 5.0f, 0.0f));
        playerBody->velocity.x = c.vx;
        if (c.e) Press(Input::E);
        else Release(Input::E);
        // One frame so the held or released E is seen before the callback runs.
        Step(1);
        // Called directly instead of waiting for physics to report the overlap.
        push->OnGhostCollisionPersist(playerBox);
        EXPECT_EQ(push->rigidbody->velocity.x, c.expected) << c.playerX << " " << c.vx << " " << c.e;
        EXPECT_EQ(body->isGhost, c.ghost) << c.playerX << " " << c.vx << " " << c.e;
    }
    push->rigidbody->velocity.x = 3.0f;
    // Leaving the zone must stop the box and make its body solid again, whatever velocity it had.
    push->OnGhostCollisionExit(playerBox);
    EXPECT_EQ(push->rigidbody->velocity.x, 0.0f);
    EXPECT_FALSE(body->isGhost);
}

// A wall that breaks after 2 rams, shown by states Hit0 and Hit1, with the enemy and the enemy
// shot far away, so only the hand-called callbacks hit it.
TEST_F(PropsTest, BreakableCountsOneChargePerRamAndBreaksAtItsMaximum)
{
    Load([&](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        GameObject* wall = b.Object("BreakableWall", nullptr, Vector3(0.0f, 0.0f, 0.0f));
        SpriteRenderer* sprite = b.Sprite(wall, Sheet, 0xFFFFFFFFu, true);
        sprite->animation.AddAnimationState("Hit0", 0, 0);
        sprite->animation.AddAnimationState("Hit1", 1, 1);
        b.Box(wall, Vector2(1.0f, 2.0f));
        b.Add<Breakables>(wall)->maxBreakCount = 2;
        GameObject* enemy = b.Object("Enemy01", nullptr, Vector3(20.0f, 0.0f, 0.0f));
        b.Box(enemy, Vector2(1.0f, 1.0f), {}, true);
        b.Box(enemy, Vector2(1.0f, 0.5f));
        b.Add<Enemy01>(enemy);
        GameObject* shot = b.Object("EnemyProjectile", nullptr, Vector3(-20.0f, 0.0f, 0.0f));
        b.Box(shot, Vector2(0.2f, 0.2f), {}, true);
    });
    Breakables* wall = Get<Breakables>("BreakableWall");
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    // Every collider of the enemy is collected so one ram can be fed through each.
    std::vector<Collider*> enemyBoxes;
    for (Component* c : Find("Enemy01")->GetAllComponents())
        if (Collider* box = dynamic_cast<Collider*>(c)) enemyBoxes.push_back(box);
    Step(1);
    EXPECT_TRUE(Game::IsState(wall->spriteRenderer, "Hit0"));
    // Log count before any hit, compared with the count at the end.
    const std::size_t records = Debug::GetRecordCount();

    // A walking enemy and an enemy's shot do not count.
    wall->OnGhostCollisionEnter(*enemyBoxes[0]);
    wall->OnGhostCollisionEnter(*Find("EnemyProjectile")->GetComponent<SpriteCollider>());
    EXPECT_EQ(wall->breakCount, 0);

    // One ram enters through both of the enemy's colliders: it counts once.
    enemy->charging = true;
    // The same collider as above, but now with charging set, so it counts.
    wall->OnGhostCollisionEnter(*enemyBoxes[0]);
    wall->OnGhostCollisionEnter(*enemyBoxes[1]);
    EXPECT_EQ(wall->breakCount, 1);
    Step(1);
    // After the first counted ram the sprite shows Hit1 from the next frame.
    EXPECT_TRUE(Game::IsState(wall->spriteRenderer, "Hit1"));
    EXPECT_TRUE(Find("BreakableWall")->GetIsActive());
    // A hit after a Step counts as a new ram even through a collider already used, bringing the
    // count to the maximum of 2.
    wall->OnGhostCollisionEnter(*enemyBoxes[1]);
    EXPECT_EQ(wall->breakCount, 2);
    // At the maximum the wall's object is deactivated.
    EXPECT_FALSE(Find("BreakableWall")->GetIsActive());
    // Each ram that counts is logged once.
    EXPECT_EQ(Debug::GetRecordCount(), records + 2) << "the rams that counted were not logged once each";
}

// Fixture for a switch with the player standing inside it; with an enemy the gate starts inactive
// and the switch waits for the enemy to pass it.
class GateSwitchTest : public GameTest {
protected:
    // The player stands in the switch; with `enemyAt` the gate waits for an enemy.
    void LoadGate(bool withEnemy, float enemyX)
    {
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            GameObject* gate = b.Object("Gate", nullptr, Vector3(3.0f, 0.0f, 0.0f));
            SpriteRenderer* gateSprite = b.Sprite(gate, Sheet, 0xFFFFFFFFu, true);
            gateSprite->animation.AddAnimationState("Open", 0, 0);
            gateSprite->animation.AddAnimationState("Closed", 1, 1);
            b.Box(gate, Vector2(1.0f, 2.0f));
            b.Audio(gate, "");
            GameObject* sw = b.Object("Switch", nullptr, Vector3(0.0f, -0.5f, 0.0f));
            SpriteRenderer* swSprite = b.Sprite(sw, Sheet, 0xFFFFFFFFu, true);
            swSprite->animation.AddAnimationState("Open", 0, 0);
            swSprite->animation.AddAnimationState("Closed", 1, 1);
            // A ghost 1.5 by 1 box, so the player placed at (0, -0.45) starts inside it.
            b.Box(sw, Vector2(1.5f, 1.0f), {}, true);
            // The NPC Prompt child is what the tests read to see whether the switch is ready.
            b.Object("NPC Prompt", sw);
            GateSwitch* gs = b.Add<GateSwitch>(sw);
            gs->gateObject = gate;
            if (withEnemy) {
                gate->SetActive(false);
                // Placed at y = 10, away from the player; the tests change only its x.
                GameObject* enemy = b.Object("Enemy Thing", nullptr, Vector3(enemyX, 10.0f, 0.0f));
                b.Box(enemy, Vector2(1.0f, 1.0f), {}, true);
                gs->enemyObject = enemy;
                // When the switch fires, InkBlob01 is expected to play Disappear and lose its
                // collider.
                GameObject* blob = b.Object("InkBlob01", nullptr, Vector3(-10.0f, 10.0f, 0.0f));
                b.Sprite(blob, Sheet, 0xFFFFFFFFu, true)->animation.AddAnimationState("Disappear", 2, 3);
                b.Box(blob, Vector2(1.0f, 1.0f), {}, true);
            }
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        });
        gate = Find("Gate");
        gs = Get<GateSwitch>("Switch");
        // Twenty frames let the player settle inside the switch and let the switch update its
        // prompt.
        Step(20);
    }
    GameObject* gate = nullptr;
    GateSwitch* gs = nullptr;
};

// Without an enemy, Up flips a closed gate to Open, turns its collider off and uses the switch up.
TEST_F(GateSwitchTest, UpTogglesTheGateOnce)
{
    LoadGate(false, 0.0f);
    SpriteRenderer* gateSprite = gate->GetComponent<SpriteRenderer>();
    // Forced to Closed first so the change to Open can be seen.
    Game::ChangeState(gateSprite, "Closed");
    EXPECT_TRUE(Find("NPC Prompt")->GetIsActive());
    Tap(Input::Up);
    EXPECT_TRUE(gs->switched);
    EXPECT_FALSE(gs->GetIsEnabled());
    EXPECT_TRUE(Game::IsState(gateSprite, "Open"));
    EXPECT_FALSE(gate->GetComponent<SpriteCollider>()->GetIsEnabled());
    EXPECT_TRUE(Game::IsState(gs->spriteRenderer, "Open"));
    // Used once: a second Up changes nothing.
    Tap(Input::Up);
    EXPECT_TRUE(Game::IsState(gateSprite, "Open"));
}

// An enemy at 4.9 is short of the 5 threshold, so the prompt stays hidden and Up does nothing; at
// 5.1 it is past.
TEST_F(GateSwitchTest, WithAnEnemyTheSwitchWaitsUntilItHasPassedTheGate)
{
    // Gate at 3 with width 1, enemy width 1: ready beyond x = 5.
    LoadGate(true, 4.9f);
    EXPECT_FALSE(Find("NPC Prompt")->GetIsActive());
    Tap(Input::Up);
    EXPECT_FALSE(gs->switched);
    EXPECT_FALSE(gate->GetIsActive());

    Game::SetWorldPosition(Find("Enemy Thing"), Vector3(5.1f, 10.0f, 0.0f));
    // Two frames for the switch to see the enemy's new position.
    Step(2);
    EXPECT_TRUE(Find("NPC Prompt")->GetIsActive());
    Tap(Input::Up);
    EXPECT_TRUE(gs->switched);
    // With an enemy, firing activates the gate and sets the switch sprite to Closed, the reverse
    // of the no-enemy case.
    EXPECT_TRUE(gate->GetIsActive());
    EXPECT_TRUE(Game::IsState(gs->spriteRenderer, "Closed"));
    EXPECT_FALSE(gs->GetIsEnabled());
    GameObject* blob = Find("InkBlob01");
    EXPECT_TRUE(Game::IsState(blob->GetComponent<SpriteRenderer>(), "Disappear"));
    EXPECT_FALSE(blob->GetComponent<SpriteCollider>()->GetIsEnabled());
}

TEST_F(GateSwitchTest, SwitchWhoseEnemyIsGoneCountsItPastTheGate)
{
    // The enemy short of the gate is destroyed (and freed) before the lever is pulled.
    LoadGate(true, 4.9f);
    EXPECT_FALSE(Find("NPC Prompt")->GetIsActive());
    // After Destroy and two frames, the switch must treat the missing enemy as past instead of
    // staying blocked.
    GameObject::Destroy(Find("Enemy Thing"));
    Step(2);
    EXPECT_TRUE(Find("NPC Prompt")->GetIsActive());
    Tap(Input::Up);
    EXPECT_TRUE(gs->switched);
    EXPECT_TRUE(gate->GetIsActive());
    EXPECT_TRUE(Game::IsState(Find("InkBlob01")->GetComponent<SpriteRenderer>(), "Disappear"));
}

// A platform on a page with two spawn points ("SpawnPosition", "Idle"/"Dropped") and an
// "SfxProp" ("Idle"/"Sfx"); armed from the start, with the given timing.
class PlatformTest : public GameTest {
protected:
    // Both paths are written or removed by LoadPlatform before each load.
    static constexpr const char* HazardPrefab = "Assets/Prefabs/Drip.prefab";
    static constexpr const char* RiseSound = "Assets/Test/Rise.wav";

    Platform* LoadPlatform(float delay, float duration, bool withPrefab = true)
    {
        // A silent clip at RiseSound gives the platform's audio source a file to play.
        WriteSilence(RiseSound);
        // The Drip prefab is a bare object with an Activator; Hazards reads that Activator to tell
        // whether a hazard was let go.
        if (withPrefab) {
            WritePrefab(HazardPrefab, [](Content::LevelBuilder& b) {
                GameObject* drip = b.Object("Drip");
                b.Add<Activator>(drip);
                return drip;
            });
        } else {
            // Without the file the prefab load fails, for the missing-prefab test.
            std::filesystem::remove(HazardPrefab);
        }
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Floor");
            GameObject* page = b.Object("Page");
            GameObject* rail = b.Object("Timed Platform", page, Vector3(4.0f, 1.0f, 0.0f));
            b.Sprite(rail, Sheet, 0xFFFFFFFFu, true);
            b.Box(rail, Vector2(2.0f, 0.3f));
            // The second box is a ghost set 0.2 lower; Boxes returns it together with the solid
            // one.
            b.Box(rail, Vector2(2.0f, 0.3f), Vector3(0.0f, -0.2f, 0.0f), true);
            b.Audio(rail, RiseSound);
            Platform* platform = b.Add<Platform>(rail);
            platform->delay = delay;
            platform->duration = duration;
            platform->hazardPrefab = HazardPrefab;
            // Two spawn points under the platform, at x = -0.5 and 0.5, each expected to hold one
            // hazard.
            for (float x : {-0.5f, 0.5f}) {
                SpriteRenderer* spawn =
                    b.Sprite(b.Object("SpawnPosition", rail, Vector3(x, -0.3f, 0.0f)), Sheet, 0xFFFFFFFFu, true);
                AddState(spawn, "Dropped", 1, 1); // (its "Idle" comes with the sheet)
            }
            SpriteRenderer* sfx = b.Sprite(b.Object("SfxProp", rail), Sheet, 0xFFFFFFFFu, true);
            // SfxProp is expected to show Sfx while the platform is up and Idle otherwise.
            AddState(sfx, "Sfx", 3, 4, true);
            Scenes::Player(b, Vector3(-8.0f, -0.45f, 0.0f));
        });
        platform = Get<Platform>("Timed Platform");
        return platform;
    }
    std::vector<GameObject*> Spawns()
    {
        std::vector<GameObject*> spawns;
        // Filtering by name keeps SfxProp out of the list.
        for (GameObject* child : Find("Timed Platform")->GetChildrens())
            if (child->GetName() == "SpawnPosition") spawns.push_back(child);
        return spawns;
    }
    // The hazards hanging under the spawn points, and how many of them were let go.
    std::size_t Hazards(std::size_t* dropped = nullptr)
    {
        // `count` is every child of a spawn point; `armed` counts those whose Activator has
        // activated set.
        std::size_t count = 0, armed = 0;
        for (GameObject* spawn : Spawns())
            for (GameObject* hazard : spawn->GetChildrens()) {
                ++count;
                // A spawn child without an Activator is counted but never as let go.
                if (Activator* activator = Activator::Of(hazard); activator && activator->activated) ++armed;
            }
        if (dropped) *dropped = armed;
        return count;
    }
    // Every SpriteCollider on the platform, the solid box and the ghost box.
    std::vector<SpriteCollider*> Boxes()
    {
        std::vector<SpriteCollider*> boxes;
        for (Component* component : Find("Timed Platform")->GetAllComponents())
            if (auto* box = dynamic_cast<SpriteCollider*>(component)) boxes.push_back(box);
        return boxes;
    }
    // Alpha of the platform's own sprite, 0 to 255, used to follow the fades.
    unsigned char Alpha() { return platform->spriteRenderer->color.a; }
    std::string State(const char* name) { return Game::CurrentState(Get<SpriteRenderer>(name)); }
    Platform* platform = nullptr;
};

TEST_F(PlatformTest, TimedPlatformWaitsRisesFadesInHoldsFadesOutAndStartsOver)
{
    // Delay 1 s, up for 2 s.
    LoadPlatform(1.0f, 2.0f);
    // Invisible and passable until armed; every spawn point gets its hazard.
    EXPECT_TRUE(platform->collider->isGhost);
    EXPECT_EQ(Alpha(), 0);
    // Thirty frames unarmed: it must not rise, yet both spawn points are already stocked.
    Step(30);
    EXPECT_FALSE(platform->raised);
    EXPECT_EQ(Hazards(), 2u);
    // Armed by hand.
    platform->activated = true;
    // Two cycles show it starts over after going down.
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Waiting: colliders off.
        int waited = 0;
        // Counts frames until it rises, at most 200, checking on each earlier frame that every box
        // is off.
        while (!platform->raised && waited < 200) {
            Step();
            ++waited;
            if (!platform->raised) {
                for (SpriteCollider* box : Boxes()) EXPECT_FALSE(box->GetIsEnabled()) << waited;
            }
        }
        // A 1 s delay is expected to take about 60 frames.
        EXPECT_NEAR(waited, 60, 1) << cycle;
        // Up: colliders on, one hazard let go, the sound and the "Sfx".
        for (SpriteCollider* box : Boxes()) EXPECT_TRUE(box->GetIsEnabled());
        std::size_t dropped = 0;
        EXPECT_EQ(Hazards(&dropped), 2u);
        EXPECT_EQ(dropped, 1u);
        EXPECT_EQ(State("SfxProp"), "Sfx");
        const std::vector<GameObject*> spawns = Spawns();
        // Exactly one of the two spawn points shows Dropped.
        EXPECT_EQ(std::count_if(spawns.begin(), spawns.end(),
                                [&](GameObject* spawn) {
                                    return Game::IsState(spawn->GetComponent<SpriteRenderer>(), "Dropped");
                                }),
                  1);
        EXPECT_TRUE(platform->audioSource->IsPlaying());
        // Solid from the next frame, fading in over half a second.
        Step();
        // isGhost clears only on the frame after the rise.
        EXPECT_FALSE(platform->collider->isGhost);
        // Fifteen frames after the rise, halfway through the fade-in: alpha near 255 / 2 = 127.
        Step(14);
        EXPECT_NEAR(Alpha(), 127, 10);
        // (The fade stops at its last step before the half second: nearly opaque.)
        Step(30);
        // Read well after the fade-in ends and checked again unchanged 10 frames later.
        const unsigned char faded = Alpha();
        EXPECT_GE(faded, 240);
        Step(10);
        EXPECT_EQ(Alpha(), faded);
        // The player inside it keeps it passable.
        platform->OnGhostCollisionEnter(*Game::FirstBox(Find("Player")));
        platform->OnGhostCollisionPersist(*Game::FirstBox(Find("Player")));
        // One frame after the overlap callbacks the collider must be a ghost, so the platform
        // cannot trap the player inside it.
        Step();
        EXPECT_TRUE(platform->collider->isGhost);
        platform->OnGhostCollisionExit(*Game::FirstBox(Find("Player")));
        Step();
        // Once the player leaves, it is solid again on the next frame.
        EXPECT_FALSE(platform->collider->isGhost);
        // Fading out over its last half second, then down: colliders off, a ghost, "Idle".
        ASSERT_TRUE(StepUntil([&] { return Alpha() < 128; }, 120));
        // With a 2 s duration, the fade-out over the last half second passes half alpha while it
        // is still raised.
        EXPECT_TRUE(platform->raised);
        ASSERT_TRUE(StepUntil([&] { return !platform->raised; }, 60));
        for (SpriteCollider* box : Boxes()) EXPECT_FALSE(box->GetIsEnabled());
        EXPECT_TRUE(platform->collider->isGhost);
        EXPECT_EQ(State("SfxProp"), "Idle");
        // The hazard let go falls away (here: is taken); its spawn point is restocked
        // before the next rise lets one go again.
        for (GameObject* spawn : Spawns())
            for (GameObject* hazard : spawn->GetChildrens())
                if (Activator::Of(hazard)->activated) GameObject::Destroy(hazard);
    }
}

TEST_F(PlatformTest, DropperNeverRisesAndLetsOneHazardGoEveryDelay)
{
    // Delay 0.5 s, no duration: a dropper.
    LoadPlatform(0.5f, 0.0f);
    platform->activated = true;
    std::vector<int> drops;
    // 160 frames span five half-second delays of 30 frames: drops near frames 30, 60, 90, 120 and
    // 150.
    for (int frame = 1; frame <= 160; ++frame) {
        Step();
        EXPECT_FALSE(platform->raised);
        std::size_t dropped = 0;
        Hazards(&dropped);
        if (dropped == 0) continue;
        // Never more than one hazard let go in the same frame.
        EXPECT_EQ(dropped, 1u) << frame;
        drops.push_back(frame);
        // The one let go falls away (here: is taken), and its spawn point is restocked.
        for (GameObject* spawn : Spawns())
            for (GameObject* hazard : spawn->GetChildrens())
                if (Activator::Of(hazard)->activated) GameObject::Destroy(hazard);
    }
    // Every half second (30 frames), the first one half a second after it was armed.
    ASSERT_EQ(drops.size(), 5u);
    // Drop i is expected at 30 × (i + 1) frames, give or take one.
    for (std::size_t i = 0; i < drops.size(); ++i) EXPECT_NEAR(drops[i], 30 * static_cast<int>(i + 1), 1) << i;
    // Its colliders stay as they were: the player never stands on a dropper.
    EXPECT_TRUE(platform->collider->isGhost);
    // Two frames for the last emptied spawn point to be restocked, giving 2 hazards again.
    Step(2);
    EXPECT_EQ(Hazards(), 2u);
    // Disarmed, it lets nothing go.
    platform->activated = false;
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        std::size_t dropped = 0;
        Hazards(&dropped);
        EXPECT_EQ(dropped, 0u);
    }
}

// With the prefab file gone, an armed dropper running 120 frames must spawn nothing and log the
// failure, with its path, only once.
TEST_F(PlatformTest, MissingHazardPrefabIsReportedOnceAndNotRetried)
{
    // Only log records after this mark are counted.
    const std::size_t mark = Debug::GetRecordCount();
    LoadPlatform(0.5f, 0.0f, false);
    platform->activated = true;
    Step(120);
    EXPECT_EQ(Hazards(), 0u);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Prefab not found"), 1u);
    EXPECT_EQ(SceneTesting::CountLogged(mark, HazardPrefab), 1u);
    // Its cycle goes on without hazards.
    EXPECT_EQ(State("SfxProp"), "Sfx");
}

// Both FallingProps children are armed while the player is inside the panel and disarmed when it
// leaves; the child with no Activator is passed over.
TEST_F(PropsTest, PanelActivatorArmsItsActivatorChildrenWhileThePlayerIsInside)
{
    Load([&](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        GameObject* panel = b.Object("Panel Zone", nullptr, Vector3(0.0f, 10.0f, 0.0f));
        b.Box(panel, Vector2(2.0f, 2.0f), {}, true);
        b.Add<PanelActivator>(panel);
        GameObject* a = b.Object("Prop A", panel);
        b.Add<FallingProps>(a);
        b.Object("Decoration", panel); // no Activator: skipped
        GameObject* c = b.Object("Prop C", panel);
        b.Add<FallingProps>(c);
        // The player is far away, so only the hand-called callbacks reach the panel.
        GameObject* player = b.Object("Player", nullptr, Vector3(30.0f, 0.0f, 0.0f));
        b.Box(player, Vector2(1.0f, 1.0f));
    });
    PanelActivator* panel = Get<PanelActivator>("Panel Zone");
    FallingProps* a = Get<FallingProps>("Prop A");
    FallingProps* c = Get<FallingProps>("Prop C");
    // One frame so the components have run before the callbacks.
    Step(1);
    Collider& player = *Find("Player")->GetComponent<SpriteCollider>();
    panel->OnGhostCollisionEnter(player);
    EXPECT_TRUE(a->activated);
    EXPECT_TRUE(c->activated);
    panel->OnGhostCollisionExit(player);
    EXPECT_FALSE(a->activated);
    EXPECT_FALSE(c->activated);
}

// Fixture for one pickup above the player; the tests pick its kind by type index: 0 health, 1 ink,
// 2 turret, 3 generator.
class PickupTest : public GameTest {
protected:
    Pickup* LoadPickup(int type, float value, float charges = -1.0f)
    {
        Load([&](Content::LevelBuilder& b) {
            // A turret is built only when charges is 0 or more; the default -1 means none.
            if (charges >= 0.0f) {
                GameObject* turret = b.Object("Player Turret", nullptr, Vector3(-15.0f, 15.0f, 0.0f));
                b.Add<PlayerTurret>(turret);
            }
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            GameObject* ui = b.Object("UI");
            b.Audio(ui, "");
            GameObject* pickup = b.Object("Thing pickup", nullptr, Vector3(0.0f, 10.0f, 0.0f));
            b.Box(pickup, Vector2(0.5f, 0.5f), {}, true);
            // The prompt starts hidden; the pickup is expected to show it while the player is
            // near.
            b.Object("NPC Prompt", pickup)->SetActive(false);
            Pickup* p = b.Add<Pickup>(pickup);
            p->type.index = static_cast<unsigned>(type);
            p->value = value;
            Scenes::Player(b, Vector3(-5.0f, -0.45f, 0.0f));
        });
        player = Get<Player>("Player");
        // Ten frames run before the test sets health or charges.
        Step(10);
        // Set after the turret's first frame, whose free charge would fill it.
        if (charges >= 0.0f) Get<PlayerTurret>("Player Turret")->charges = charges;
        return Get<Pickup>("Thing pickup");
    }
    // Moves the pickup onto the player and runs a few frames.
    void Touch()
    {
        // Puts the pickup on the player's world position so their boxes overlap.
        Game::SetWorldPosition(Find("Thing pickup"), Game::WorldPosition(player->GetGameObject()));
        Step(3);
    }
    Player* player = nullptr;
};

TEST_F(PickupTest, HealthPickupIsRefusedAtTheCapAndClampsAtTheMaximum)
{
    struct Case {
        int health;
        bool consumed;
        int after;
    };
    // Health before, used up, health after: at 10 it is refused, 9 + 3 clamps to 10, 4 + 3 gives
    // 7.
    const Case cases[] = {{10, false, 10}, {9, true, 10}, {4, true, 7}};
    for (const Case& c : cases) {
        LoadPickup(0, 3.7f); // truncated to 3
        player->health = c.health;
        Touch();
        // A used pickup is removed, so Find returns null.
        EXPECT_EQ(Find("Thing pickup") == nullptr, c.consumed) << c.health;
        EXPECT_EQ(player->health, c.after) << c.health;
    }
}

TEST_F(PickupTest, PromptShowsWhileThePlayerIsNear)
{
    // Type 3, the generator kind.
    LoadPickup(3, 3.0f);
    EXPECT_FALSE(Find("NPC Prompt")->GetIsActive());
    Touch();
    EXPECT_TRUE(Find("NPC Prompt")->GetIsActive());
    // A generator pickup is never consumed.
    Step(30);
    // Thirty more frames on the player and it is still there.
    EXPECT_NE(Find("Thing pickup"), nullptr);
    // Moved back to where it started, away from the player, so the prompt must hide.
    Game::SetWorldPosition(Find("Thing pickup"), Vector3(0.0f, 10.0f, 0.0f));
    Step(3);
    EXPECT_FALSE(Find("NPC Prompt")->GetIsActive());
}

TEST_F(PickupTest, InkWithoutTurretAndTurretWithoutItsPrefabStayInPlace)
{
    // An ink pickup with no turret in the level is not used up.
    LoadPickup(1, 3.0f);
    Touch();
    EXPECT_NE(Find("Thing pickup"), nullptr);

    // No "Player Turret" prefab in the test content: logged once, nothing given.
    const std::size_t mark = Debug::GetRecordCount();
    // A turret pickup with no prefab file on disk.
    LoadPickup(2, 1.0f);
    Touch();
    Step(10);
    EXPECT_NE(Find("Thing pickup"), nullptr);
    EXPECT_EQ(Find("Player Turret"), nullptr);
    // The failure must be logged once, even though the player stays on the pickup for 13 frames.
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Pickup: Assets/Prefabs/Player Turret.prefab"), 1u);
}

TEST_F(PickupTest, InkPickupIsRefusedAtTheCapAndOtherwiseAddsCharges)
{
    struct Case {
        float charges;
        bool consumed;
        float after;
    };
    // Charges before, used up, charges after: 7 and 7.5 are at or over the cap and refused, 2 + 3
    // = 5, 6 + 3 clamps to 7.
    const Case cases[] = {{7.0f, false, 7.0f}, {7.5f, false, 7.5f}, {2.0f, true, 5.0f}, {6.0f, true, 7.0f}};
    for (const Case& c : cases) {
        LoadPickup(1, 3.0f, c.charges);
        Touch();
        EXPECT_EQ(Find("Thing pickup") == nullptr, c.consumed) << c.charges;
        EXPECT_EQ(Get<PlayerTurret>("Player Turret")->charges, c.after) << c.charges;
    }
}

TEST_F(PickupTest, TurretPickupHangsThePrefabUnderThePlayer)
{
    // Loaded first; the prefab file is written afterwards, before the touch that reads it.
    LoadPickup(2, 1.0f);
    {
        // A small "Player Turret" prefab written from a live object.
        GameObject* source = GameObject::InstantiateEmpty("Player Turret");
        // Serialises the live object to text that becomes the prefab file.
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", *source);
        std::filesystem::create_directories("Assets/Prefabs");
        std::ofstream("Assets/Prefabs/Player Turret.prefab", std::ios::binary) << writer.GetText();
        // The source is destroyed and a frame stepped, so any Player Turret found afterwards comes
        // from the pickup.
        GameObject::Destroy(source);
        Step(1);
    }
    ASSERT_EQ(Find("Player Turret"), nullptr);
    Touch();
    GameObject* turret = Find("Player Turret");
    ASSERT_NE(turret, nullptr);
    // The instance must hang under the player's object, and the pickup must be used up.
    EXPECT_EQ(turret->GetParent(), player->GetGameObject());
    EXPECT_EQ(Find("Thing pickup"), nullptr);
}

} // namespace
} // namespace GameTesting
