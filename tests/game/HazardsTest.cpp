/*
 * Game tests of the hazards: kill zones, falling spammables, falling objects and props, and the
 * generator's arrow-sequence minigame. Each test loads a level with the player standing on a long
 * floor, then adds the hazard under test. It then either steps frames or calls the hazard's
 * ghost-collision handlers directly, with colliders found by name. Checks read the hazard's public
 * state, the player's health and control, and which objects are still alive or active.
 * FallingPropsTest and GeneratorTest add builders for their one hazard and keep pointers that each
 * reload replaces.
 */
#include "GameFixture.h"

#include "common/GameCommon.h"
#include "core/Debug.h"
#include "graphics/SpriteRenderer.h"
#include "hazards/FallingObjects.h"
#include "hazards/FallingProps.h"
#include "hazards/FallingSpammables.h"
#include "hazards/Generator.h"
#include "hazards/KillZone.h"
#include "enemies/Enemy01.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/PlayerTurret.h"
#include "reflection/Serialiser.h"

#include <filesystem>
#include <fstream>
#include "scene/Transform.h"

#include <cmath>

namespace GameTesting {
namespace {

class HazardsTest : public GameTest {
protected:
    // The player on a long floor; `extra` adds the hazards.
    void LoadWith(const std::function<void(Content::LevelBuilder&)>& extra)
    {
        // Camera and HUD come first, and the player is built last, after whatever `extra` adds.
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            extra(b);
            // The player's 1-unit box, centred at -0.45, has its lower edge at -0.95, just above
            // the floor's top at -1.
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        });
        player = Get<Player>("Player");
        // A failure here only returns from LoadWith, and `player` stays null.
        ASSERT_NE(player, nullptr);
    }
    // This looks up the SpriteCollider on the named object and dereferences it unchecked. Both the
    // object and its collider must exist.
    Collider& Box(const char* name) { return *Find(name)->GetComponent<SpriteCollider>(); }
    Player* player = nullptr;
};

TEST_F(HazardsTest, KillZoneHurtsThePlayerOncePerInvulnerableSpell)
{
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* zone = b.Object("Spikes", nullptr, Vector3(8.0f, -0.5f, 0.0f));
        // A 2 x 1 ghost box at x = 8 sits clear of the player at x = 0 until it is moved.
        b.Box(zone, Vector2(2.0f, 1.0f), {}, true);
        b.Add<KillZone>(zone);
        // Named like the player, without being it.
        GameObject* turret = b.Object("Player Turret", nullptr, Vector3(-8.0f, 5.0f, 0.0f));
        b.Box(turret, Vector2(0.5f, 0.5f), {}, true);
    });
    // Ten frames let the level settle with nothing touching the player.
    Step(10);
    EXPECT_EQ(player->health, 10);
    // The handler is called directly with the turret's box. Its name begins like the player's, yet
    // health must not drop.
    Get<KillZone>("Spikes")->OnGhostCollisionPersist(Box("Player Turret"));
    EXPECT_EQ(player->health, 10);

    // Moving the zone onto the player makes the physics report the overlap during the following
    // frames.
    Game::SetWorldPosition(Find("Spikes"), Game::WorldPosition(player->GetGameObject()));
    Step(3);
    EXPECT_EQ(player->health, 9);
    // Inside for longer than the invulnerable second: hit again.
    ASSERT_TRUE(StepUntil(
        [&] {
            // The zone is moved back onto the player each frame, since the player may move after
            // the hit. The limit of 150 frames is 2.5 s.
            Game::SetWorldPosition(Find("Spikes"), Game::WorldPosition(player->GetGameObject()));
            return player->health == 8;
        },
        150));
}

// Below the world: the player who falls in loses its life at once (the game-over menu
// opens without waiting for a death that cannot be seen), in god mode it is put back
// where it started; an enemy that falls in is gone; anything else falls on.
TEST_F(HazardsTest, AZoneBelowTheWorldCostsThePlayerItsLifeAndTakesEnemiesAway)
{
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* below = b.Object("Out Of World", nullptr, Vector3(0.0f, -8.0f, 0.0f));
        // The zone is 60 wide and 4 tall around y = -8, so it spans y from -10 to -6 and covers
        // any x from -30 to 30.
        b.Box(below, Vector2(60.0f, 4.0f), {}, true);
        b.Add<KillZone>(below)->outOfWorld = true;
        GameObject* monster = b.Object("Enemy", nullptr, Vector3(5.0f, 0.0f, 0.0f));
        b.Box(monster, Vector2(0.8f, 0.8f));
        b.Body(monster, Rigidbody::Dynamic, true);
        b.Add<Enemy01>(monster);
        // An enemy that moves on its own rails below the floor (as the second boss hides).
        GameObject* machine = b.Object("Machine", nullptr, Vector3(9.0f, 0.0f, 0.0f));
        b.Box(machine, Vector2(0.8f, 0.8f), {}, true);
        // The machine is kinematic and its box is a ghost, so it stays where it is put below the
        // floor.
        b.Body(machine, Rigidbody::Kinematic, false);
        b.Add<Enemy01>(machine);
        GameObject* crate = b.Object("Crate", nullptr, Vector3(-5.0f, 0.0f, 0.0f));
        b.Box(crate, Vector2(0.8f, 0.8f));
        b.Body(crate, Rigidbody::Dynamic, true);
    });
    Step(10);
    ASSERT_TRUE(player->grounded);
    auto drop = [&](GameObject* object) {
        // The point at y = -7 lies inside the zone. The object keeps its own x.
        const Vector3 below(Game::WorldPosition(object).x, -7.0f, 0.0f);
        Game::SetWorldPosition(object, below);
        // The transform and the body are both moved, and the velocity is zeroed, so the next
        // physics step neither pulls the object back nor carries it on.
        object->rigidbody->SetPosition(below);
        object->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
    };
    GameObject* monster = Find("Enemy");
    GameObject* machine = Find("Machine");
    GameObject* crate = Find("Crate");
    drop(monster);
    drop(crate);
    drop(machine);
    // God mode: back where it started, its health kept.
    player->godMode = true;
    drop(player->GetGameObject());
    Step(3);
    EXPECT_EQ(player->health, 10);
    EXPECT_FALSE(player->dying);
    // Above -1 means the player is back on the floor, not left below it.
    EXPECT_GT(Game::WorldPosition(player->GetGameObject()).y, -1.0f);
    EXPECT_FALSE(GameObject::IsAlive(monster)) << "the enemy below the world is still there";
    EXPECT_TRUE(GameObject::IsAlive(crate));
    EXPECT_TRUE(GameObject::IsAlive(machine)) << "an enemy on its own rails below the floor was taken away";
    // Otherwise the fall costs its life, and the game-over menu opens straight away.
    player->godMode = false;
    // Half a second of frames passes before the second fall.
    Step(30);
    drop(player->GetGameObject());
    int frames = 0;
    // The loop stops as soon as the menu opens, and gives up after 10 frames. The count then shows
    // how fast it opened.
    while (frames < 10 && !Find("Respawn Menu")->GetIsActive()) {
        Step();
        ++frames;
    }
    EXPECT_EQ(player->health, 0);
    EXPECT_TRUE(Find("Respawn Menu")->GetIsActive());
    EXPECT_LT(frames, 5);
    EXPECT_FALSE(Find("Player")->GetIsActive());
}

TEST_F(HazardsTest, FallingSpammablesHurtOrVanishByKind)
{
    struct Case {
        const char* name;
        // Low Platform sits at y = 2 and High Platform at y = 9, around the spammable's start at y
        // = 5. Wall is a third box at y = 2.
        const char* other; // "Player", "Low Platform" (below) or "High Platform" (above)
        int health;
        bool destroyed;
    };
    const Case cases[] = {
        {"FallingSpammable1", "Player", 9, true},
        {"FallingSpammable5", "Player", 10, true}, // harmless
        {"FallingSpammable2", "Low Platform", 10, true},
        {"FallingSpammable3", "High Platform", 10, false}, // not a landing
        {"FallingSpammable4", "Wall", 10, false},
    };
    for (const Case& c : cases) {
        // Each case loads a fresh level, so health and the spammable start anew.
        LoadWith([&](Content::LevelBuilder& b) {
            GameObject* s = b.Object(c.name, nullptr, Vector3(5.0f, 5.0f, 0.0f));
            b.Box(s, Vector2(0.3f, 0.3f), {}, true);
            b.Body(s, Rigidbody::Kinematic, false);
            b.Audio(s, "");
            b.Add<FallingSpammables>(s);
            b.Box(b.Object("Low Platform", nullptr, Vector3(-10.0f, 2.0f, 0.0f)), Vector2(1.0f, 0.2f));
            b.Box(b.Object("High Platform", nullptr, Vector3(-12.0f, 9.0f, 0.0f)), Vector2(1.0f, 0.2f));
            b.Box(b.Object("Wall", nullptr, Vector3(-14.0f, 2.0f, 0.0f)), Vector2(1.0f, 0.2f));
        });
        // Two frames run first, so the spammable has started before its handler is called.
        Step(2);
        Get<FallingSpammables>(c.name)->OnGhostCollisionEnter(Box(c.other));
        // One more frame lets a destroy requested in the handler take effect before Find is
        // checked.
        Step(1);
        EXPECT_EQ(player->health, c.health) << c.name << " on " << c.other;
        EXPECT_EQ(Find(c.name) == nullptr, c.destroyed) << c.name << " on " << c.other;
    }
}

TEST_F(HazardsTest, FallingObjectShakesDiagonallyThenFallsAndLands)
{
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* rock = b.Object("Rock", nullptr, Vector3(6.0f, 4.0f, 0.0f));
        b.Sprite(rock, Sheet, 0xFFFFFFFFu, true);
        // The box starts 3 units below the rock. Triggering puts it back under the rock.
        b.Box(rock, Vector2(1.0f, 1.0f), Vector3(0.0f, -3.0f, 0.0f), true);
        b.Body(rock, Rigidbody::Kinematic, false);
        b.Audio(rock, "");
        FallingObjects* f = b.Add<FallingObjects>(rock);
        f->shakeDuration = 0.5f;
        f->landedPositionY = -0.5f;
    });
    FallingObjects* rock = Get<FallingObjects>("Rock");
    Step(2);
    rock->OnGhostCollisionEnter(Box("Player"));
    EXPECT_TRUE(rock->triggered);
    EXPECT_TRUE(rock->rigidbody->IsDynamic());
    EXPECT_EQ(rock->collider->offset.y, 0.0f);
    // The rock's origin is read after the trigger, as the point the shake is measured from.
    const Vector3 origin = rock->origin;
    // Each frame of the half second it stands somewhere else on the diagonal around
    // where it hung (one draw for both axes), never farther than 0.025.
    int moved = 0;
    Vector3 previous = origin;
    // The 20 frames cover a third of a second, all inside the 0.5 s shake.
    for (int i = 0; i < 20; ++i) {
        Step(1);
        const Vector3 at = Game::WorldPosition(rock->GetGameObject());
        const Vector3 d = at - origin;
        // The same offset on both axes puts each shaken position on the diagonal through the
        // origin.
        EXPECT_NEAR(d.x, d.y, 1e-5f);
        EXPECT_LE(std::fabs(d.x), 0.025f + 1e-6f);
        if (at != previous) ++moved;
        previous = at;
    }
    // At least half the frames must move the rock. A shake that drew one offset and kept it would
    // fail.
    EXPECT_GE(moved, 10);
    // After the shake, gravity must switch on within half a second.
    ASSERT_TRUE(StepUntil([&] { return rock->rigidbody->useGravity; }, 30));
    // A landing on the floor below: static at its resting height.
    rock->OnGhostCollisionEnter(Box("Platform"));
    EXPECT_TRUE(rock->rigidbody->IsStatic());
    // Landing snaps the rock to the configured landedPositionY of -0.5.
    EXPECT_FLOAT_EQ(Game::WorldPosition(rock->GetGameObject()).y, -0.5f);
    // Touching the player it hurts and stays a ghost until the player leaves.
    rock->OnGhostCollisionPersist(Box("Player"));
    EXPECT_TRUE(rock->playerTouching);
    EXPECT_EQ(player->health, 9);
    Step(1);
    // The collider stays a ghost for as long as the player still touches it after the hit.
    EXPECT_TRUE(rock->collider->isGhost);
    rock->OnGhostCollisionExit(Box("Player"));
    EXPECT_FALSE(rock->collider->isGhost);
}

class FallingPropsTest : public HazardsTest {
protected:
    FallingProps* LoadProp(bool selfActivate, bool feedback = false)
    {
        LoadWith([&](Content::LevelBuilder& b) {
            GameObject* prop = b.Object("Bucket", nullptr, Vector3(6.0f, 4.0f, 0.0f));
            SpriteRenderer* sprite = b.Sprite(prop, Sheet, 0xFFFFFFFFu, true);
            // The two one-frame states let a test tell which state the prop is in.
            sprite->animation.AddAnimationState("Hanging", 0, 0);
            sprite->animation.AddAnimationState("Falling", 1, 1);
            b.Box(prop, Vector2(0.5f, 0.5f), {}, true);
            b.Body(prop, Rigidbody::Dynamic, false);
            FallingProps* p = b.Add<FallingProps>(prop);
            p->selfActivate = selfActivate;
            p->feedback = feedback;
            // No file exists at this path unless a test writes one.
            p->feedbackPrefab = "Assets/Prefabs/Missing Splash.prefab";
        });
        // A fresh pointer is returned, since each load replaces the bucket.
        return Get<FallingProps>("Bucket");
    }
};

TEST_F(FallingPropsTest, ArmedPropDropsAtOnceUnlessItWaitsForItsFadeIn)
{
    for (bool self : {false, true}) {
        FallingProps* prop = LoadProp(self);
        Step(1);
        // One frame in, the prop is still fading in, so it is not fully opaque and its collider is
        // off.
        EXPECT_LT(prop->spriteRenderer->color.a, 255) << self;
        EXPECT_FALSE(prop->collider->GetIsEnabled()) << self;
        Step(10);
        prop->activated = true;
        Step(1);
        // An ordinary prop falls on the frame after it is armed. A self-activating one stays put,
        // collider off, while its fade-in runs.
        EXPECT_EQ(prop->rigidbody->useGravity, !self) << self;
        EXPECT_EQ(prop->collider->GetIsEnabled(), !self) << self;
        if (!self) continue; // it has fallen onto the floor and is gone
        // Fully faded in after 1.5 s: the self-activating prop falls too.
        ASSERT_TRUE(StepUntil([&] { return prop->spriteRenderer->color.a == 255; }, 120)) << self;
        Step(1);
        EXPECT_TRUE(prop->rigidbody->useGravity) << self;
        EXPECT_TRUE(Game::IsState(prop->spriteRenderer, "Falling")) << self;
    }
}

TEST_F(FallingPropsTest, SelfActivatingPropGoesBackUpAndAnOrdinaryOneIsDestroyed)
{
    FallingProps* prop = LoadProp(true);
    prop->activated = true;
    // The prop only falls once its fade-in has finished.
    ASSERT_TRUE(StepUntil([&] { return prop->rigidbody->useGravity; }, 150));
    Step(20);
    // Twenty frames of falling take it below its starting height of 4.
    EXPECT_LT(Game::WorldPosition(prop->GetGameObject()).y, 4.0f);
    prop->OnGhostCollisionEnter(Box("Platform"));
    EXPECT_FALSE(prop->rigidbody->useGravity);
    EXPECT_FALSE(prop->collider->GetIsEnabled());
    EXPECT_EQ(prop->rigidbody->velocity.y, 0.0f);
    // Landing puts the prop back where it hung, hidden and disarmed from falling. It stays
    // activated and alive.
    EXPECT_FLOAT_EQ(Game::WorldPosition(prop->GetGameObject()).y, 4.0f);
    EXPECT_EQ(prop->spriteRenderer->color.a, 0);
    EXPECT_TRUE(prop->activated);
    Step(1);
    EXPECT_NE(Find("Bucket"), nullptr);

    prop = LoadProp(false);
    prop->activated = true;
    Step(1);
    prop->OnGhostCollisionEnter(Box("Player"));
    // The player is the hit, so it costs one point of health, and the prop is gone one frame
    // later.
    EXPECT_EQ(player->health, 9);
    Step(1);
    EXPECT_EQ(Find("Bucket"), nullptr);
}

TEST_F(FallingPropsTest, MissingFeedbackPrefabAtRestIsSkipped)
{
    // The prop lands with no velocity (nothing to normalise) and its effect is missing.
    const std::size_t mark = Debug::GetRecordCount();
    for (int i = 0; i < 2; ++i) {
        FallingProps* prop = LoadProp(true, true);
        Step(1);
        // A zero velocity on landing is the case where a direction taken from it could produce
        // NaN.
        prop->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        prop->OnGhostCollisionEnter(Box("Platform"));
        Step(1);
        EXPECT_NE(Find("Bucket"), nullptr);
        const Vector3 at = Game::WorldPosition(Find("Bucket"));
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
    }
    // The missing prefab is reported once over both loads, not once per landing.
    EXPECT_EQ(SceneTesting::CountLogged(mark, "FallingProps: the feedback prefab"), 1u);
}

TEST_F(FallingPropsTest, FeedbackLandsHalfAUnitAlongTheFall)
{
    FallingProps* prop = LoadProp(false, true);
    {
        // The prefab is written after the level has loaded, from a throwaway object named
        // "Splash".
        GameObject* source = GameObject::InstantiateEmpty("Splash");
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", *source);
        std::filesystem::create_directories("Assets/Prefabs");
        std::ofstream("Assets/Prefabs/Missing Splash.prefab", std::ios::binary) << writer.GetText();
        GameObject::Destroy(source);
        // The source is destroyed and a frame runs, so Find later sees only the copy the landing
        // makes.
        Step(1);
    }
    // Falling straight down at -4 means half a unit along the fall is 0.5 below the prop, with no
    // change in x.
    prop->rigidbody->velocity = Vector3(0.0f, -4.0f, 0.0f);
    const Vector3 at = Game::LocalPosition(prop->GetGameObject());
    prop->OnGhostCollisionEnter(Box("Platform"));
    GameObject* splash = Find("Splash");
    ASSERT_NE(splash, nullptr);
    const Vector3 placed = Game::LocalPosition(splash);
    // The splash keeps the prop's x and sits 0.5 below it.
    EXPECT_NEAR(placed.x, at.x, 1e-5f);
    EXPECT_NEAR(placed.y, at.y - 0.5f, 1e-5f);
}

class GeneratorTest : public HazardsTest {
protected:
    // `states`: the sheet has its Open, Close and Recharge states (else none at all).
    void LoadGenerator(bool states = true)
    {
        LoadWith([states](Content::LevelBuilder& b) {
            GameObject* gen = b.Object("Generator", nullptr, Vector3(0.0f, -0.5f, 0.0f));
            SpriteRenderer* sprite = b.Sprite(gen, Sheet, 0xFFFFFFFFu, true);
            if (states) {
                // Open ends on frame 20 and Close on frame 40. Recharge is a single frame.
                sprite->animation.AddAnimationState("Open", 10, 20);
                sprite->animation.AddAnimationState("Close", 30, 40);
                sprite->animation.AddAnimationState("Recharge", 41, 41);
            }
            b.Box(gen, Vector2(2.0f, 1.0f), {}, true);
            b.Audio(gen, "");
            // The arrows are named Arrow0 to Arrow3, as ArrowColor looks them up.
            for (int i = 0; i < 4; ++i) b.Sprite(b.Object("Arrow" + std::to_string(i), gen), Sheet, 0xFFFFFFFFu, true);
            b.Object("GenPanel", gen)->SetActive(false);
            b.Object("TimerBar", gen)->SetActive(false);
            b.Object("GenPrompt", gen);
            b.Add<Generator>(gen);
            // A PlayerTurret far away from everything receives the generator's charges.
            b.Add<PlayerTurret>(b.Object("Player Turret", nullptr, Vector3(-15.0f, 15.0f, 0.0f)));
        });
        gen = Get<Generator>("Generator");
        ASSERT_NE(gen, nullptr);
        // Ten frames let the scene settle before the test presses anything.
        Step(10);
    }
    // Shows frame `frame` of the generator's animation (a skipped frame is simulated
    // by jumping past the awaited one).
    void ShowFrame(unsigned frame) { gen->spriteRenderer->animation.SetIndex(frame); }
    void Open()
    {
        ASSERT_NE(gen, nullptr);
        // Up, pressed while standing at the generator, starts opening and takes control from the
        // player.
        Tap(Input::Up);
        ASSERT_EQ(gen->state, Generator::Opening);
        EXPECT_FALSE(player->canControl);
        EXPECT_FALSE(Find("GenPrompt")->GetIsActive());
        // Jumping to frame 20 without ever showing frame 18 checks that opening ends once the
        // animation has reached or passed its awaited frame.
        ShowFrame(20); // frame 18 was never shown
        Step(1);
        ASSERT_EQ(gen->state, Generator::Entry);
        EXPECT_TRUE(Find("GenPanel")->GetIsActive());
        EXPECT_TRUE(Find("TimerBar")->GetIsActive());
    }
    static Input::Key KeyOf(int arrow)
    {
        // Arrow numbers 0 to 3 map to Up, Down, Left and Right, in that order.
        const Input::Key keys[4] = {Input::Up, Input::Down, Input::Left, Input::Right};
        return keys[arrow];
    }
    std::uint32_t ArrowColor(int i)
    {
        return Find("Arrow" + std::to_string(i))->GetComponent<SpriteRenderer>()->color.value;
    }
    Generator* gen = nullptr;
};

TEST_F(GeneratorTest, CorrectSequenceHealsAndHandsControlBack)
{
    LoadGenerator();
    player->health = 3;
    PlayerTurret* turret = Get<PlayerTurret>("Player Turret");
    turret->charges = 0.0f;
    Open();
    for (int i = 0; i < 4; ++i) {
        // The loop presses the generator's own drawn sequence, whatever it is this run.
        const int expected = gen->sequence[static_cast<std::size_t>(i)];
        // A wrong key in the same frame as the right one does not count.
        const Input::Key wrong = KeyOf((expected + 1) % 4);
        Press(KeyOf(expected));
        Press(wrong);
        Step(1);
        Release(KeyOf(expected));
        Release(wrong);
        Step(1);
        // Only the first three arrows are checked as they go green. The fourth completes the
        // sequence and ends the entry.
        if (i < 3) {
            EXPECT_EQ(ArrowColor(i), 0x00FF00FFu) << i;
        }
    }
    EXPECT_EQ(gen->state, Generator::Closing);
    // A full sequence adds 4 to the health, from 3 to 7, and sets the turret's charges from 0 to
    // 7.
    EXPECT_EQ(player->health, 7);
    EXPECT_EQ(turret->charges, 7.0f);
    EXPECT_TRUE(player->canControl);
}

TEST_F(GeneratorTest, WrongKeyOrTimeOutTurnsTheRestRedAndGivesNothing)
{
    for (bool timeout : {false, true}) {
        LoadGenerator();
        player->health = 3;
        // Below the cap, so that a refill would show (the first frame's free charge is behind).
        Get<PlayerTurret>("Player Turret")->charges = 2.0f;
        Open();
        const int first = gen->sequence[0];
        // The first arrow is entered correctly, so only the arrows after it should turn red.
        Tap(KeyOf(first));
        if (timeout) {
            // The time-out must arrive within 150 frames, 2.5 s.
            ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Closing; }, 150));
        } else {
            // A key that is not the second arrow's fails the entry at once.
            Tap(KeyOf((gen->sequence[1] + 1) % 4));
            EXPECT_EQ(gen->state, Generator::Closing);
        }
        EXPECT_EQ(ArrowColor(0), 0x00FF00FFu) << timeout;
        for (int i = 1; i < 4; ++i) EXPECT_EQ(ArrowColor(i), 0xFF0000FFu) << i << " " << timeout;
        EXPECT_EQ(player->health, 3) << timeout;
        EXPECT_EQ(Get<PlayerTurret>("Player Turret")->charges, 2.0f) << timeout;
        EXPECT_TRUE(player->canControl) << timeout;
    }
}

TEST_F(GeneratorTest, RechargesAfterTheCloseAnimationAndFiveSeconds)
{
    LoadGenerator();
    Open();
    Tap(KeyOf((gen->sequence[0] + 1) % 4));
    ASSERT_EQ(gen->state, Generator::Closing);
    // Closing must end within 90 frames. One more frame lets the panel and bar be hidden.
    ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Resetting; }, 90));
    Step(1);
    EXPECT_FALSE(Find("GenPanel")->GetIsActive());
    EXPECT_FALSE(Find("TimerBar")->GetIsActive());
    // Up does nothing until the generator is back on standby.
    Tap(Input::Up);
    EXPECT_NE(gen->state, Generator::Opening);
    // Jumping to frame 39 skips frame 38, the awaited close frame, which must still count.
    ShowFrame(39); // past frame 38
    Step(1);
    ASSERT_EQ(gen->state, Generator::Recharging);
    // After 280 frames, about 4.7 s, the generator is still recharging. It must reach standby
    // within 60 more, so the wait lies between about 4.7 s and 5.7 s.
    Step(280);
    EXPECT_EQ(gen->state, Generator::Recharging);
    ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Standby; }, 60));
    EXPECT_TRUE(Find("GenPrompt")->GetIsActive());
    // The sequence index is back at 0 for the next round.
    EXPECT_EQ(gen->index, 0);
    Tap(Input::Up);
    EXPECT_EQ(gen->state, Generator::Opening);
}

TEST_F(GeneratorTest, SheetWithoutItsStatesNeverHoldsThePlayer)
{
    LoadGenerator(false);
    Tap(Input::Up);
    // With no Open state to wait for, entry begins within a few frames.
    ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Entry; }, 5)) << "nothing to wait for";
    for (int k : gen->sequence) Tap(KeyOf(k));
    EXPECT_TRUE(player->canControl);
    // The limit of 400 frames covers closing and the recharge, even without animations.
    ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Standby; }, 400)) << "closed and recharged";
}

TEST_F(HazardsTest, BareGeneratorRunsThroughItsStatesWithoutChildrenOrSprite)
{
    // No arrows, panel, bar, prompt, sprite or sound: nothing to show, nothing breaks.
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* gen = b.Object("Generator", nullptr, Vector3(0.0f, -0.5f, 0.0f));
        b.Box(gen, Vector2(2.0f, 1.0f), {}, true);
        b.Add<Generator>(gen);
    });
    Generator* gen = Get<Generator>("Generator");
    ASSERT_NE(gen, nullptr);
    Step(5);
    // The bare generator has no sprite or children, yet Up still takes control from the player.
    Tap(Input::Up);
    EXPECT_FALSE(player->canControl);
    // With no animation to wait for, opening ends at once; four arrows are still asked for.
    ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Closing; }, 200));
    EXPECT_TRUE(player->canControl);
    ASSERT_TRUE(StepUntil([&] { return gen->state == Generator::Standby; }, 600));
}

} // namespace
} // namespace GameTesting
