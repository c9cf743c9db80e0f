/*
 * Gameplay tests for the player's turret, its bullets, enemy turrets and their shots, and the
 * splash feedback objects they leave behind. Each test writes the prefabs it needs before loading
 * a scene, because shooting and collisions instantiate them by path. It then builds the scene
 * through a LevelBuilder callback, steps frames, and checks positions, velocities, charges, logs
 * and which objects exist. ProjectilesTest keeps the loaded Player and PlayerTurret in fields for
 * its helpers. TurretTest adds a loader for an enemy turret nested in a page and a group.
 */
#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/PlayerBullet.h"
#include "projectiles/PlayerTurret.h"
#include "projectiles/ProjectileFeedback.h"
#include "projectiles/Turret.h"
#include "projectiles/TurretProjectile.h"
#include "props/Pickup.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace GameTesting {
namespace {

class ProjectilesTest : public GameTest {
protected:
    // "Projectile": a moving ghost with the bullet behaviour.
    void WriteBulletPrefab()
    {
        // The bullet is a dynamic body with a ghost box, so it reports ghost collisions instead of
        // bouncing, and PlayerBullet handles them. Tests that call Shoot or tap Z must write this
        // prefab first, or no "Projectile" appears.
        WritePrefab("Assets/Prefabs/Bullet.prefab", [](Content::LevelBuilder& b) {
            GameObject* bullet = b.Object("Projectile");
            b.Sprite(bullet, Sheet, 0xFFFFFFFFu, true);
            b.Body(bullet, Rigidbody::Dynamic, false);
            b.Box(bullet, Vector2(0.2f, 0.2f), {}, true);
            b.Add<PlayerBullet>(bullet);
            return bullet;
        });
    }
    // A splash without sound or animation state, named "Splash".
    void WriteSplashPrefab()
    {
        // The splash has only ProjectileFeedback, with no sprite animation to wait for. It
        // therefore disappears on the step after it is placed, which
        // SplashOfAShotAtRestSitsOnTheShotAndScalesWithIt relies on.
        WritePrefab("Assets/Prefabs/ProjectileFeedback.prefab", [](Content::LevelBuilder& b) {
            GameObject* splash = b.Object("Splash");
            b.Add<ProjectileFeedback>(splash);
            return splash;
        });
    }
    // The player on a floor with its turret (and its charge indicator) on its back;
    // `extra` adds more.
    void LoadWith(const std::function<void(Content::LevelBuilder&)>& extra = {})
    {
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Ground Platform");
            GameObject* p = Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
            // The local offset (-0.575, 0.6) is the slot that TurretStartsAtItsPickup measures the
            // easing against.
            GameObject* turret = b.Object("Player Turret", p, Vector3(-0.575f, 0.6f, 0.0f));
            // Two audio sources on the turret; the laser-sound test expects hitSource and
            // shotSource to be different components.
            b.Audio(turret, "");
            b.Audio(turret, "");
            b.Add<PlayerTurret>(turret);
            // The "Charges" child's animation index is read as the count of missing charges in
            // ChargesRegenerate.
            b.Sprite(b.Object("Charges", turret), Sheet, 0xFFFFFFFFu, true);
            if (extra) extra(b);
        });
        // Fields are refreshed on every load, so loops that reload the scene never keep pointers
        // into the previous scene.
        player = Get<Player>("Player");
        turret = Get<PlayerTurret>("Player Turret");
        ASSERT_NE(player, nullptr);
        ASSERT_NE(turret, nullptr);
    }
    // Aim is the turret's world rotation about z in degrees: 0 points right, 90 up, 180 left.
    float Aim() const { return turret->GetGameObject()->transform->GetWorldRotation().z; }
    void SetAim(float a) { turret->GetGameObject()->transform->SetWorldRotation(Vector3(0.0f, 0.0f, a)); }
    // Dereferences the lookup, so the named object must exist and carry a SpriteCollider.
    Collider& Box(const char* name) { return *Find(name)->GetComponent<SpriteCollider>(); }
    Player* player = nullptr;
    PlayerTurret* turret = nullptr;
};

// Up turns the aim 3 degrees per frame from the second frame the key is held. From 0, frame two
// gives 3, and 40 more frames would pass 90, so the aim clamps at 90.
TEST_F(ProjectilesTest, TurretAimRisesWithUpFromTheSecondFrameAndMirrorsWhenThePlayerTurns)
{
    LoadWith();
    Step(2);
    EXPECT_FLOAT_EQ(Aim(), 0.0f);
    Press(Input::Up);
    Step(1); // the key went down: not held yet
    EXPECT_FLOAT_EQ(Aim(), 0.0f);
    Step(1);
    EXPECT_FLOAT_EQ(Aim(), 3.0f);
    Step(40);
    EXPECT_FLOAT_EQ(Aim(), 90.0f);
    Release(Input::Up);
    Step(1);
    // Straight up stays straight up when the player turns.
    player->facingRight = false;
    Step(1);
    EXPECT_FLOAT_EQ(Aim(), 90.0f);

    // When the facing flips, the aim mirrors to 180 minus the aim. For example, 30 becomes 150, 0
    // becomes 180, and -25 becomes 205.
    struct Case {
        bool from; // facing before the turn
        float aim, mirrored;
    };
    const Case cases[] = {{true, 30.0f, 150.0f}, {true, 0.0f, 180.0f}, {false, 150.0f, 30.0f}, {true, -25.0f, 205.0f}};
    for (const Case& c : cases) {
        player->facingRight = c.from;
        // One step under the old facing lets the turret record it before the aim is set and the
        // facing flips.
        Step(1);
        SetAim(c.aim);
        player->facingRight = !c.from;
        Step(1);
        EXPECT_NEAR(Aim(), c.mirrored, 1e-3f) << c.aim;
    }
}

// Facing right, the aim is limited to -25 through 90; facing left, to 90 through 205. Sixty held
// frames at 3 degrees each are enough to reach any of these limits from the start value.
TEST_F(ProjectilesTest, TurretAimStaysBetweenTwentyFiveBelowAndStraightUpOnTheFacedSide)
{
    struct Case {
        bool right;
        Input::Key key;
        float start, end;
    };
    const Case cases[] = {{true, Input::Down, 0.0f, -25.0f},
                          {true, Input::Up, 0.0f, 90.0f},
                          {false, Input::Down, 180.0f, 205.0f},
                          {false, Input::Up, 180.0f, 90.0f}};
    for (const Case& c : cases) {
        LoadWith();
        player->facingRight = c.right;
        Step(2);
        SetAim(c.start);
        Press(c.key);
        Step(60);
        Release(c.key);
        EXPECT_NEAR(Aim(), c.end, 1e-3f) << c.right << " " << c.key;
        // Without control the keys do nothing.
        player->canControl = false;
        SetAim(c.start);
        Press(c.key);
        Step(10);
        Release(c.key);
        EXPECT_NEAR(Aim(), c.start, 1e-3f) << c.right << " " << c.key;
    }
}

TEST_F(ProjectilesTest, ChargesRegenerateFromTheFirstFrameAndTheIndicatorShowsTheMissingOnes)
{
    LoadWith();
    Step(1);
    // Capacity is 7, and the turret starts full.
    EXPECT_EQ(turret->charges, 7.0f);
    turret->AddCharges(-4);
    // After removing 4 of 7 charges, 3 remain, and the indicator shows index 4, the number
    // missing.
    EXPECT_EQ(Find("Charges")->GetComponent<SpriteRenderer>()->animation.GetIndex(), 4u);
    turret->regenTimer = 0.0f;
    // With the timer reset to 0, no charge returns within 235 frames, but one has returned by
    // frame 245. The indicator then drops to 3 missing.
    Step(235);
    EXPECT_EQ(turret->charges, 3.0f);
    Step(10);
    EXPECT_EQ(turret->charges, 4.0f);
    EXPECT_EQ(Find("Charges")->GetComponent<SpriteRenderer>()->animation.GetIndex(), 3u);
    // Never past the capacity nor below 0.
    turret->AddCharges(20);
    EXPECT_EQ(turret->charges, 7.0f);
    turret->AddCharges(-20);
    EXPECT_EQ(turret->charges, 0.0f);
    EXPECT_EQ(Find("Charges")->GetComponent<SpriteRenderer>()->animation.GetIndex(), 7u);
}

TEST_F(ProjectilesTest, FiringTakesAChargeOutsideGodModeAndWaitsForTheCooldown)
{
    struct Case {
        bool god;
        float charges;
        // Z is tapped once per two-frame pair, 60 taps in total. With a 0.6 s cooldown at 0.016 s
        // per frame, shots are at least 38 frames apart (0.6 / 0.016 = 37.5). That allows 4 shots
        // in 120 frames when charges suffice.
        int shots;  // in 120 frames of Z pressed every other frame
        float left; // charges afterwards
    };
    const Case cases[] = {
        {false, 7.0f, 4, 3.0f}, {true, 7.0f, 4, 7.0f}, {false, 0.0f, 0, 0.0f}, {false, 2.0f, 2, 0.0f}};
    for (const Case& c : cases) {
        WriteBulletPrefab();
        WriteSplashPrefab();
        LoadWith();
        Step(2);
        player->godMode = c.god;
        turret->charges = c.charges;
        // A strongly negative timer keeps regeneration from refilling charges during the 120
        // frames.
        turret->regenTimer = -100.0f; // no regeneration during the test
        int shots = 0, last = -100, gap = 1000;
        for (int frame = 0; frame < 120; frame += 2) {
            const float before = turret->cooldown;
            Tap(Input::Z);
            // A shot is detected by the cooldown rising, since a refused tap leaves it unchanged
            // or lower.
            if (turret->cooldown > before) {
                ++shots;
                gap = std::min(gap, frame - last);
                last = frame;
                // The shot resets the cooldown to 0.6 s. Tap then steps two frames, so 0.6 - 2 *
                // 0.016 remains.
                EXPECT_NEAR(turret->cooldown, 0.6f - 2.0f * 0.016f, 1e-5f);
            }
        }
        EXPECT_EQ(shots, c.shots) << c.god << " " << c.charges;
        EXPECT_EQ(turret->charges, c.left) << c.god << " " << c.charges;
        if (shots > 1) {
            EXPECT_GE(gap, 38) << c.god << " " << c.charges;
        }
    }
}

TEST_F(ProjectilesTest, BulletLeavesHalfAUnitAlongTheAimAtTenUnitsASecond)
{
    // Covers right, straight up, a left-facing angle and the lower limit.
    const float aims[] = {0.0f, 90.0f, 150.0f, -25.0f};
    for (float a : aims) {
        WriteBulletPrefab();
        LoadWith();
        Step(2);
        turret->regenTimer = -100.0f;
        SetAim(a);
        const Vector3 from = Game::WorldPosition(turret->GetGameObject());
        turret->Shoot();
        GameObject* bullet = Find("Projectile");
        ASSERT_NE(bullet, nullptr) << a;
        // The degree aim is converted to a unit direction. For aim 90, d = (0, 1), so the bullet
        // spawns 0.5 above the turret and moves at (0, 10).
        const float r = a * 3.14159265f / 180.0f;
        const Vector3 d(std::cos(r), std::sin(r), 0.0f);
        const Vector3 at = Game::WorldPosition(bullet);
        EXPECT_NEAR(at.x, from.x + d.x * 0.5f, 1e-4f) << a;
        EXPECT_NEAR(at.y, from.y + d.y * 0.5f, 1e-4f) << a;
        const Vector3 v = bullet->GetComponent<Rigidbody>()->velocity;
        EXPECT_NEAR(v.x, d.x * 10.0f, 1e-4f) << a;
        EXPECT_NEAR(v.y, d.y * 10.0f, 1e-4f) << a;
        EXPECT_NEAR(bullet->transform->GetWorldRotation().z, a, 1e-3f) << a;
        EXPECT_EQ(bullet->GetComponent<PlayerBullet>()->turret, turret);
        // Each shot costs one charge, so 7 becomes 6.
        EXPECT_EQ(turret->charges, 6.0f) << a;
    }
}

TEST_F(ProjectilesTest, TurretStartsAtItsPickupAndItsBulletsLiveOnThePlayersPage)
{
    WriteBulletPrefab();
    Load([](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Ground Platform");
        GameObject* page = b.Object("Page");
        b.Object("Backdrop", page);
        GameObject* p = Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        p->SetParent(page);
        // The turret is placed at the world position of an object named "Turret pickup", (3, 4),
        // when it starts.
        b.Object("Turret pickup", nullptr, Vector3(3.0f, 4.0f, 0.0f));
        GameObject* turret = b.Object("Player Turret", p);
        b.Add<PlayerTurret>(turret);
    });
    player = Get<Player>("Player");
    turret = Get<PlayerTurret>("Player Turret");
    ASSERT_NE(turret, nullptr);
    // It appears where its pickup was, then eases to its slot behind the player.
    const Vector3 start = Game::WorldPosition(turret->GetGameObject());
    EXPECT_NEAR(start.x, 3.0f, 1e-4f);
    EXPECT_NEAR(start.y, 4.0f, 1e-4f);
    const Vector3 slot(-0.575f, 0.6f, 0.0f);
    const float before = (Game::LocalPosition(turret->GetGameObject()) - slot).Length();
    Step(1);
    const float after = (Game::LocalPosition(turret->GetGameObject()) - slot).Length();
    // Each frame the turret moves toward its slot by a fraction 0.016 of the remaining distance. A
    // distance of 1 shrinks to 0.984 after one step.
    EXPECT_NEAR(after, before * (1.0f - 0.016f), 1e-3f);

    turret->Shoot();
    GameObject* bullet = Find("Projectile");
    ASSERT_NE(bullet, nullptr);
    // The bullet is parented to the player's parent "Page" and inserted as its first child, ahead
    // of "Backdrop".
    EXPECT_EQ(bullet->GetParent(), Find("Page"));
    EXPECT_EQ(Find("Page")->GetChildrens().front(), bullet);

    // A player facing left at the start gets a turret aimed straight ahead to the left.
    player->facingRight = false;
    // Start is called again after flipping the facing, so the initial aim follows the facing at
    // that moment: 180 for left.
    turret->Start();
    EXPECT_FLOAT_EQ(Aim(), 180.0f);
    EXPECT_FALSE(turret->wasFacingRight);
}

TEST_F(ProjectilesTest, TurretPickedUpFacingLeftAimsAheadAndTurnsWithinTheLeftLimits)
{
    // The pickup instantiates the turret from this prefab path, so it must exist before the
    // collision.
    WritePrefab("Assets/Prefabs/Player Turret.prefab", [](Content::LevelBuilder& b) {
        GameObject* turret = b.Object("Player Turret");
        b.Audio(turret, "");
        b.Audio(turret, "");
        b.Add<PlayerTurret>(turret);
        b.Sprite(b.Object("Charges", turret), Sheet, 0xFFFFFFFFu, true);
        return turret;
    });
    struct Case {
        Input::Key key;
        float end;  // where the aim stops
        int frames; // to get there, 3 degrees a frame from 180
    };
    // From 180, Up needs (180 - 90) / 3 = 30 turning frames. Down needs 25 / 3 = 8.33 frames, so
    // 9, the last one clamped at 205.
    for (const Case& c : {Case{Input::Up, 90.0f, 30}, Case{Input::Down, 205.0f, 9}}) {
        Load([](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Ground Platform");
            GameObject* pickup = b.Object("Turret pickup", nullptr, Vector3(-2.0f, 0.0f, 0.0f));
            b.Box(pickup, Vector2(0.5f, 0.5f), {}, true);
            // Pickup type index 2 makes the collision spawn the player turret.
            b.Add<Pickup>(pickup)->type.index = 2; // TURRET
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        });
        player = Get<Player>("Player");
        Step(5);
        player->facingRight = false;
        // The collision is called directly with the player's first box rather than waiting for
        // physics.
        Get<Pickup>("Turret pickup")->OnGhostCollisionEnter(*Game::FirstBox(Find("Player")));
        turret = Get<PlayerTurret>("Player Turret");
        ASSERT_NE(turret, nullptr);
        EXPECT_FLOAT_EQ(Aim(), 180.0f);
        Step(3);
        EXPECT_FLOAT_EQ(Aim(), 180.0f) << "no key";
        // From the pickup on, the aim turns 3 degrees a frame (from the hold's second
        // frame), and only between 90 and 205.
        Press(c.key);
        float last = Aim();
        int turning = 0;
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            const float a = Aim();
            EXPECT_GE(a, 90.0f - 1e-3f) << frame;
            EXPECT_LE(a, 205.0f + 1e-3f) << frame;
            // No frame turns more than 3 degrees, including the clamped final step.
            EXPECT_LE(std::fabs(a - last), 3.0f + 1e-3f) << frame;
            if (a != last) ++turning;
            last = a;
        }
        Release(c.key);
        EXPECT_NEAR(Aim(), c.end, 1e-3f);
        EXPECT_EQ(turning, c.frames);
    }
}

TEST_F(ProjectilesTest, BulletStopsOnListedTriggersAndSolidsAndPassesTheRest)
{
    struct Case {
        const char* name;
        bool ghost;
        int boxes;
        bool stops;
        bool otherDestroyed;
    };
    // A bullet stops on Switch, Shield, EnemyProjectile (which is destroyed as well), Laser, Wall,
    // and a Platform with one box. It passes Trigger Zone, Enemy01, the player's own non-ghost
    // box, and a Platform with two boxes.
    const Case cases[] = {
        {"Switch", true, 1, true, false},         {"Shield", true, 1, true, false},
        {"EnemyProjectile", true, 1, true, true}, {"Laser", true, 1, true, false},
        {"Trigger Zone", true, 1, false, false},  {"Enemy01", true, 1, false, false},
        {"Player", false, 1, false, false},       {"Platform", false, 2, false, false},
        {"Platform", false, 1, true, false},      {"Wall", false, 1, true, false},
    };
    for (const Case& c : cases) {
        WriteBulletPrefab();
        WriteSplashPrefab();
        LoadWith([&](Content::LevelBuilder& b) {
            // The "Player" case creates an object with another name so that Find("Player") still
            // returns the real player. Its collider is the one handed to the bullet.
            GameObject* other = b.Object(std::string(c.name) == "Player" ? "Player Stand-in" : c.name, nullptr,
                                         Vector3(10.0f, 8.0f, 0.0f));
            for (int i = 0; i < c.boxes; ++i) b.Box(other, Vector2(1.0f, 0.2f), Vector3(0.0f, i * 0.5f, 0.0f), c.ghost);
        });
        Step(2);
        turret->Shoot();
        GameObject* bullet = Find("Projectile");
        ASSERT_NE(bullet, nullptr) << c.name;
        // The position is read before the collision because the splash is placed relative to it.
        const Vector3 at = Game::LocalPosition(bullet);
        Collider& other = std::string(c.name) == "Player" ? Box("Player") : Box(c.name);
        // Calls the collision handler directly, so the outcome does not depend on where physics
        // would place the bullet.
        bullet->GetComponent<PlayerBullet>()->OnGhostCollisionEnter(other);
        GameObject* splash = Find("Splash");
        EXPECT_EQ(splash != nullptr, c.stops) << c.name;
        if (splash) {
            // Half a unit ahead along the flight (aim 0: to the right).
            EXPECT_NEAR(Game::LocalPosition(splash).x, at.x + 0.5f, 1e-4f) << c.name;
            EXPECT_NEAR(Game::LocalPosition(splash).y, at.y, 1e-4f) << c.name;
        }
        Step(1);
        // A stopped bullet is only removed on the next step, which is why the check follows
        // Step(1).
        EXPECT_EQ(Find("Projectile") == nullptr, c.stops) << c.name;
        if (std::string(c.name) != "Player") {
            EXPECT_EQ(Find(c.name) == nullptr, c.otherDestroyed) << c.name;
        }
    }
}

TEST_F(ProjectilesTest, FiredBulletFliesThroughTriggersAndEndsOnAWall)
{
    WriteBulletPrefab();
    WriteSplashPrefab();
    LoadWith([](Content::LevelBuilder& b) {
        // The hint zone is a ghost box in the bullet's path, at x = 2 with the turret near x =
        // -0.575. The wall at x = 5 is solid and must end the flight.
        b.Box(b.Object("Hint Zone", nullptr, Vector3(2.0f, 0.15f, 0.0f)), Vector2(0.5f, 3.0f), {}, true);
        b.Box(b.Object("Wall", nullptr, Vector3(5.0f, 0.15f, 0.0f)), Vector2(0.5f, 6.0f));
    });
    Step(2);
    Tap(Input::Z);
    ASSERT_NE(Find("Projectile"), nullptr);
    // At 10 units per second the wall is reached in about half a second, within the 60-frame
    // limit.
    EXPECT_TRUE(StepUntil([&] { return Find("Projectile") == nullptr; }, 60));
    EXPECT_NE(Find("Hint Zone"), nullptr);
    EXPECT_NE(Find("Wall"), nullptr);
}

TEST_F(ProjectilesTest, BulletHittingAnEnemyShotOrLaserPlaysTheLaserSound)
{
    // A silent laser-collision sound (the other sound is absent).
    WriteSilence("Assets/Book 02/book02_bulletsCollideEachOther_Laser.wav");
    struct Case {
        const char* name;
        bool laser;
    };
    const Case cases[] = {{"EnemyProjectile", true}, {"Laser", true}, {"Switch", false}, {"Wall", false}};
    for (const Case& c : cases) {
        WriteBulletPrefab();
        LoadWith([&](Content::LevelBuilder& b) {
            b.Box(b.Object(c.name, nullptr, Vector3(10.0f, 8.0f, 0.0f)), Vector2(0.5f, 0.5f), {},
                  std::string(c.name) != "Wall");
        });
        Step(2);
        turret->Shoot();
        Find("Projectile")->GetComponent<PlayerBullet>()->OnGhostCollisionEnter(Box(c.name));
        ASSERT_NE(turret->hitSource, nullptr);
        const Audio* clip = turret->hitSource->GetAudioClip();
        // The hit source counts as the laser sound only when its clip path equals the written
        // file.
        const bool laser = clip && clip->GetFilePath() == "Assets/Book 02/book02_bulletsCollideEachOther_Laser.wav";
        EXPECT_EQ(laser, c.laser) << c.name;
        EXPECT_NE(turret->hitSource, turret->shotSource);
    }
}

TEST_F(ProjectilesTest, MissingPrefabsAreLoggedOnceAndSkipped)
{
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* shot = b.Object("EnemyProjectile", nullptr, Vector3(6.0f, 6.0f, 0.0f));
        b.Box(shot, Vector2(0.2f, 0.2f), {}, true);
        b.Body(shot, Rigidbody::Kinematic, false);
        b.Add<TurretProjectile>(shot);
    });
    Step(2);
    // Records after this mark are counted for the bullet message. The splash message is counted
    // from 0 because it is logged at most once per run.
    const std::size_t mark = Debug::GetRecordCount();
    // No bullet prefab: the shot still costs a charge and starts the cooldown.
    turret->Shoot();
    turret->Shoot();
    EXPECT_EQ(Find("Projectile"), nullptr);
    EXPECT_EQ(turret->charges, 5.0f);
    EXPECT_NEAR(turret->cooldown, 0.6f, 1e-6f);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Bullet.prefab could not be instantiated"), 1u);
    // No splash prefab: the enemy shot still ends on a platform.
    Get<TurretProjectile>("EnemyProjectile")->OnGhostCollisionEnter(Box("Ground Platform"));
    Step(1);
    EXPECT_EQ(Find("EnemyProjectile"), nullptr);
    // Said once in the whole run, whichever test came upon it first.
    EXPECT_EQ(SceneTesting::CountLogged(0, "ProjectileFeedback.prefab could not be instantiated"), 1u);
    // A second shot ending the same way says nothing more.
    GameObject* again = GameObject::InstantiateEmpty("EnemyProjectile");
    // The second shot is built at run time with no collider or body. Only its handler matters, to
    // show the log is not repeated.
    again->AddComponent(TurretProjectile());
    Step(1);
    again->GetComponent<TurretProjectile>()->OnGhostCollisionEnter(Box("Ground Platform"));
    Step(1);
    EXPECT_EQ(SceneTesting::CountLogged(0, "ProjectileFeedback.prefab could not be instantiated"), 1u);
}

TEST_F(ProjectilesTest, EnemyShotHurtsThePlayerEndsOnBoundariesAndFliesPastTheRest)
{
    struct Case {
        const char* other;
        int health;
        bool ends;
    };
    // Only the player loses health (10 to 9). The shot ends on the player, the boundary and the
    // moving platform, and flies past the player turret and the switch.
    const Case cases[] = {{"Player", 9, true},
                          {"Player Turret", 10, false},
                          {"Left Boundary", 10, true},
                          {"Moving Platform", 10, true},
                          {"Switch", 10, false}};
    for (const Case& c : cases) {
        WriteSplashPrefab();
        LoadWith([](Content::LevelBuilder& b) {
            GameObject* shot = b.Object("EnemyProjectile", nullptr, Vector3(6.0f, 6.0f, 0.0f));
            b.Box(shot, Vector2(0.2f, 0.2f), {}, true);
            b.Body(shot, Rigidbody::Kinematic, false);
            b.Add<TurretProjectile>(shot);
            b.Box(b.Object("Left Boundary", nullptr, Vector3(-12.0f, 6.0f, 0.0f)), Vector2(0.2f, 9.0f));
            b.Box(b.Object("Moving Platform", nullptr, Vector3(-14.0f, 6.0f, 0.0f)), Vector2(2.0f, 0.2f));
            b.Box(b.Object("Switch", nullptr, Vector3(-16.0f, 6.0f, 0.0f)), Vector2(0.5f, 0.5f), {}, true);
        });
        if (std::string(c.other) == "Player Turret") {
            // The player turret gets a ghost box at run time so it can be passed to Box("Player
            // Turret").
            SpriteCollider box;
            box.isGhost = true;
            Find("Player Turret")->AddComponent(box);
        }
        Step(2);
        GameObject* shot = Find("EnemyProjectile");
        // Flying down at rest on its spot.
        shot->GetComponent<Rigidbody>()->velocity = Vector3(0.0f, -5.0f, 0.0f);
        const Vector3 at = Game::LocalPosition(shot);
        Get<TurretProjectile>("EnemyProjectile")->OnGhostCollisionEnter(Box(c.other));
        GameObject* splash = Find("Splash");
        EXPECT_EQ(splash != nullptr, c.ends) << c.other;
        if (splash) {
            EXPECT_NEAR(Game::LocalPosition(splash).y, at.y - 0.5f, 1e-4f) << c.other;
        }
        Step(1);
        EXPECT_EQ(player->health, c.health) << c.other;
        EXPECT_EQ(Find("EnemyProjectile") == nullptr, c.ends) << c.other;
    }
}

TEST_F(ProjectilesTest, SplashOfAShotAtRestSitsOnTheShotAndScalesWithIt)
{
    WriteSplashPrefab();
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* shot = b.Object("EnemyProjectile", nullptr, Vector3(6.0f, 6.0f, 0.0f));
        // A negative y scale flips the offset. With velocity (3, 4), the unit direction (0.6, 0.8)
        // times 0.5 gives (0.3, 0.4). Scaled by (2, -1), that is (0.6, -0.4), so the splash lands
        // at (6.6, 5.6).
        b.SetScale(shot, Vector3(2.0f, -1.0f, 1.0f));
        b.Box(shot, Vector2(0.2f, 0.2f), {}, true);
        b.Body(shot, Rigidbody::Kinematic, false);
        b.Add<TurretProjectile>(shot);
    });
    Step(2);
    GameObject* shot = Find("EnemyProjectile");
    // At zero velocity there is no direction to normalize; the splash must sit on the shot with no
    // NaN.
    shot->GetComponent<Rigidbody>()->velocity = Vector3(0.0f, 0.0f, 0.0f);
    TurretProjectile::PlaceSplash(shot);
    GameObject* splash = Find("Splash");
    ASSERT_NE(splash, nullptr);
    Vector3 placed = Game::LocalPosition(splash);
    EXPECT_FALSE(std::isnan(placed.x) || std::isnan(placed.y));
    EXPECT_NEAR(placed.x, 6.0f, 1e-4f);
    EXPECT_NEAR(placed.y, 6.0f, 1e-4f);
    Step(1); // no animation to wait for: gone
    EXPECT_EQ(Find("Splash"), nullptr);
    shot->GetComponent<Rigidbody>()->velocity = Vector3(3.0f, 4.0f, 0.0f);
    TurretProjectile::PlaceSplash(shot);
    placed = Game::LocalPosition(Find("Splash"));
    EXPECT_NEAR(placed.x, 6.0f + 0.3f * 2.0f, 1e-4f);
    EXPECT_NEAR(placed.y, 6.0f - 0.4f, 1e-4f);
}

TEST_F(ProjectilesTest, FeedbackStaysUntilItsAnimationHasPlayedThroughAndSurvivesAMissingClip)
{
    WritePrefab("Assets/Prefabs/ProjectileFeedback.prefab", [](Content::LevelBuilder& b) {
        GameObject* splash = b.Object("Splash");
        SpriteRenderer* sprite = b.Sprite(splash, Sheet, 0xFFFFFFFFu, true);
        // Because the splash's animation plays on awake, the feedback object stays until the
        // animation stops advancing.
        sprite->animation.playOnAwake = true; // "Idle": six frames, looping in the sheet
        // The audio clip path is never written; the feedback must still get its audioSource and
        // not fail.
        b.Audio(splash, "Assets/Missing/Splash.ogg");
        b.Add<ProjectileFeedback>(splash);
        return splash;
    });
    LoadWith();
    Step(1);
    // Any object can supply the position for PlaceSplash; the player turret is used here.
    GameObject* shot = Find("Player Turret");
    TurretProjectile::PlaceSplash(shot);
    GameObject* splash = Find("Splash");
    ASSERT_NE(splash, nullptr);
    ProjectileFeedback* feedback = splash->GetComponent<ProjectileFeedback>();
    EXPECT_NE(feedback->audioSource, nullptr);
    Step(5);
    ASSERT_NE(Find("Splash"), nullptr);
    // Played through: paused on its last frame.
    feedback->spriteRenderer->animation.Pause();
    Step(1);
    EXPECT_EQ(Find("Splash"), nullptr);
}

class TurretTest : public ProjectilesTest {
protected:
    // A page holding a group holding the turret ("Turret": own sprite, muzzle 1 x 2).
    ::Turret* LoadTurret(int type, int shooting, int moving, Vector3 at, Vector2 a, Vector2 b2, bool shield = false,
                         Vector3 playerAt = Vector3(0.0f, -0.45f, 0.0f), const std::string& name = "Turret")
    {
        // Enemy turrets instantiate this shot prefab when firing, and the Explosion prefab when
        // destroyed, so both are written before loading.
        WritePrefab("Assets/Prefabs/TurretProjectile.prefab", [](Content::LevelBuilder& b) {
            GameObject* shot = b.Object("EnemyProjectile");
            b.Body(shot, Rigidbody::Kinematic, false);
            b.Box(shot, Vector2(0.2f, 0.2f), {}, true);
            b.Add<TurretProjectile>(shot);
            return shot;
        });
        WritePrefab("Assets/Prefabs/Explosion.prefab", [](Content::LevelBuilder& b) { return b.Object("Explosion"); });
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Ground Platform");
            Scenes::Player(b, playerAt);
            GameObject* page = b.Object("Page");
            // The group sits at (1, 1), so a turret at local (4, 5) is at world (5, 6).
            GameObject* group = b.Object("Turrets", page, Vector3(1.0f, 1.0f, 0.0f));
            GameObject* turret = b.Object(name, group, at);
            // Named otherwise, the turret's art is its first child's.
            SpriteRenderer* sprite =
                b.Sprite(name == "Turret" ? turret : b.Object("Barrel", turret), Sheet, 0xFFFFFFFFu, true);
            // Frames 10 to 11 form the "Shoot" state that firing switches to before the turret
            // returns to "Idle".
            sprite->animation.AddAnimationState("Shoot", 10, 11);
            b.Body(turret, Rigidbody::Dynamic, false);
            // The 1 x 2 box sets the muzzle offsets: half its height (1) up or down, or half its
            // width (0.5) left or right.
            b.Box(turret, Vector2(1.0f, 2.0f), {}, true);
            b.Audio(turret, "");
            if (shield) b.Object("Shield", turret);
            ::Turret* t = b.Add<::Turret>(turret);
            // The three enum indices are set directly: turret type, shooting direction and moving
            // direction.
            t->turretType.index = static_cast<unsigned>(type);
            t->shootingDirection.index = static_cast<unsigned>(shooting);
            t->movingDirection.index = static_cast<unsigned>(moving);
            t->pointA = a;
            t->pointB = b2;
        });
        return Get<::Turret>(name);
    }
};

TEST_F(TurretTest, ArmedTurretFiresEverySecondInItsDirectionFromItsMuzzleOntoThePage)
{
    struct Case {
        int direction;
        Vector3 offset, velocity;
    };
    // Directions 0 to 3 are up, down, left and right at speed 5. Direction 4 gives no offset and
    // no velocity because type 0 does not rotate.
    const Case cases[] = {{0, {0.0f, 1.0f, 0.0f}, {0.0f, 5.0f, 0.0f}},
                          {1, {0.0f, -1.0f, 0.0f}, {0.0f, -5.0f, 0.0f}},
                          {2, {-0.5f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}},
                          {3, {0.5f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},
                          {4, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}}; // not a Rotate turret: no aim
    for (const Case& c : cases) {
        ::Turret* turret = LoadTurret(0, c.direction, 0, Vector3(4.0f, 5.0f, 0.0f), {}, {});
        ASSERT_NE(turret, nullptr);
        // Disarmed for 90 frames, the turret must not fire and stays a static body.
        Step(90);
        EXPECT_EQ(Find("EnemyProjectile"), nullptr) << "disarmed turrets never fire";
        EXPECT_TRUE(turret->rigidbody->IsStatic());
        turret->activated = true;
        ASSERT_TRUE(StepUntil([&] { return Find("EnemyProjectile") != nullptr; }, 70)) << c.direction;
        GameObject* shot = Find("EnemyProjectile");
        EXPECT_TRUE(Game::IsState(turret->spriteRenderer, "Shoot"));
        EXPECT_EQ(shot->GetParent(), Find("Page")) << c.direction;
        const Vector3 v = shot->GetComponent<Rigidbody>()->velocity;
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f) << c.direction;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f) << c.direction;
        // Spawned at the muzzle, then one physics step of flight.
        const Vector3 at = Game::WorldPosition(shot);
        // One 1/60 s physics step follows the spawn. For direction 0: y = 6 + 1 + 5 / 60.
        EXPECT_NEAR(at.x, 5.0f + c.offset.x + c.velocity.x / 60.0f, 1e-4f) << c.direction;
        EXPECT_NEAR(at.y, 6.0f + c.offset.y + c.velocity.y / 60.0f, 1e-4f) << c.direction;
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
        // The next one a second later.
        Step(55);
        EXPECT_EQ(GameObject::FindAll("EnemyProjectile").size(), 1u) << c.direction;
        Step(10);
        EXPECT_EQ(GameObject::FindAll("EnemyProjectile").size(), 2u) << c.direction;
        // The shot animation runs out and the turret idles again.
        turret->spriteRenderer->animation.Pause();
        Step(1);
        EXPECT_TRUE(Game::IsState(turret->spriteRenderer, "Idle"));
    }
}

TEST_F(TurretTest, TurretNamedOtherwiseAnimatesItsFirstChild)
{
    ::Turret* turret =
        LoadTurret(0, 3, 0, Vector3(4.0f, 5.0f, 0.0f), {}, {}, false, Vector3(0.0f, -0.45f, 0.0f), "Wall Turret");
    ASSERT_NE(turret, nullptr);
    SpriteRenderer* barrel = Find("Barrel")->GetComponent<SpriteRenderer>();
    // When the name is not "Turret", the sprite renderer comes from the first child, "Barrel".
    EXPECT_EQ(turret->spriteRenderer, barrel);
    EXPECT_TRUE(Game::IsState(barrel, "Idle"));
    EXPECT_FALSE(barrel->animation.IsPaused());
    turret->activated = true;
    ASSERT_TRUE(StepUntil([&] { return Find("EnemyProjectile") != nullptr; }, 70));
    EXPECT_TRUE(Game::IsState(barrel, "Shoot"));
    // A player shot (named "Projectile") takes it down.
    GameObject* shot = GameObject::InstantiateEmpty("Projectile");
    shot->AddComponent(SpriteCollider());
    // An object named exactly "Projectile" destroys the turret on collision, even with no
    // PlayerBullet on it.
    turret->OnGhostCollisionEnter(*shot->GetComponent<SpriteCollider>());
    Step(1);
    EXPECT_EQ(Find("Wall Turret"), nullptr);
}

TEST_F(TurretTest, RotateTurretTurnsToThePlayerAndAimsItsShotsAtIt)
{
    // The player straight to the right of the turret: art pointing -Y turns by 90.
    ::Turret* turret = LoadTurret(1, 4, 0, Vector3(0.0f, -1.5f, 0.0f), {-100.0f, -100.0f}, {100.0f, 100.0f}, false,
                                  Vector3(6.0f, -0.45f, 0.0f));
    Step(2);
    turret->activated = true;
    ASSERT_TRUE(StepUntil([&] { return Find("EnemyProjectile") != nullptr; }, 70));
    const Vector3 v = Find("EnemyProjectile")->GetComponent<Rigidbody>()->velocity;
    EXPECT_NEAR(v.x, 5.0f, 0.05f);
    EXPECT_NEAR(v.y, 0.0f, 0.05f);
    EXPECT_NEAR(std::fmod(turret->GetGameObject()->transform->GetWorldRotation().z + 360.0f, 360.0f), 90.0f, 1.0f);
    // On top of the player there is no direction: no turn and no NaN.
    Game::SetWorldPosition(turret->GetGameObject(), Game::WorldPosition(Find("Player")));
    Step(70);
    const Vector3 r = turret->GetGameObject()->transform->GetWorldRotation();
    EXPECT_FALSE(std::isnan(r.z));
    for (GameObject* shot : GameObject::FindAll("EnemyProjectile")) {
        const Vector3 at = Game::WorldPosition(shot);
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
    }
}

TEST_F(TurretTest, PatrolTurretSnapsToTheViolatedBoundAndReverses)
{
    struct Case {
        int moving;
        Vector3 at;
        float bound, speed; // along the axis, after the first frame
    };
    // Patrol bounds come from pointA (-2, -1) and pointB (3, 4): x for moving 0, y for moving 1. A
    // start beyond a bound snaps to it and heads back. For example, x = 5 snaps to 3 with speed
    // -1, and y = -9 snaps to -1 with speed +1.
    const Case cases[] = {{0, {5.0f, 0.0f, 0.0f}, 3.0f, -1.0f},
                          {0, {-5.0f, 0.0f, 0.0f}, -2.0f, 1.0f},
                          {1, {0.0f, 9.0f, 0.0f}, 4.0f, -1.0f},
                          {1, {0.0f, -9.0f, 0.0f}, -1.0f, 1.0f}};
    for (const Case& c : cases) {
        ::Turret* turret = LoadTurret(2, 0, c.moving, c.at, {-2.0f, -1.0f}, {3.0f, 4.0f});
        Step(1);
        EXPECT_TRUE(turret->rigidbody->IsKinematic());
        const Vector3 l = Game::LocalPosition(turret->GetGameObject());
        const float along = c.moving ? l.y : l.x;
        EXPECT_NEAR(along, c.bound, 0.05f) << c.moving << " " << c.at.x << " " << c.at.y;
        EXPECT_EQ(turret->patrolSpeed, c.speed);
        const Vector3 v = turret->rigidbody->velocity;
        EXPECT_EQ(c.moving ? v.y : v.x, c.speed);
        EXPECT_EQ(c.moving ? v.x : v.y, 0.0f);
        // Disarmed, it patrols but never fires.
        Step(120);
        EXPECT_EQ(Find("EnemyProjectile"), nullptr);
    }
    // Between the bounds it keeps going and turns at B.
    ::Turret* turret = LoadTurret(2, 0, 0, Vector3(0.0f, 0.0f, 0.0f), {-2.0f, -1.0f}, {3.0f, 4.0f});
    Step(1);
    EXPECT_EQ(turret->patrolSpeed, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return turret->patrolSpeed < 0.0f; }, 400));
    EXPECT_NEAR(Game::LocalPosition(turret->GetGameObject()).x, 3.0f, 0.05f);
}

TEST_F(TurretTest, PlayerShotDestroysAnUnshieldedTurretOnly)
{
    struct Case {
        bool shield;
        const char* shot;
        bool destroyed;
    };
    const Case cases[] = {
        {false, "Projectile", true}, {true, "Projectile", false}, {false, "Projectile (Clone)", false}};
    for (const Case& c : cases) {
        LoadTurret(0, 0, 0, Vector3(4.0f, 5.0f, 0.0f), {}, {}, c.shield);
        GameObject* shot = GameObject::InstantiateEmpty(c.shot);
        shot->AddComponent(SpriteCollider());
        Step(1);
        Get<::Turret>("Turret")->OnGhostCollisionEnter(*shot->GetComponent<SpriteCollider>());
        Step(1);
        EXPECT_EQ(Find("Turret") == nullptr, c.destroyed) << c.shield << " " << c.shot;
        GameObject* explosion = Find("Explosion");
        EXPECT_EQ(explosion != nullptr, c.destroyed) << c.shield << " " << c.shot;
        if (explosion) {
            // The explosion goes under the turret's parent at the turret's local position.
            EXPECT_EQ(explosion->GetParent(), Find("Turrets"));
            EXPECT_NEAR(Game::LocalPosition(explosion).x, 4.0f, 1e-4f);
            EXPECT_NEAR(Game::LocalPosition(explosion).y, 5.0f, 1e-4f);
        }
    }
}

TEST_F(TurretTest, TwoShotsInOneStepExplodeAnUnshieldedTurretOnce)
{
    LoadTurret(0, 0, 0, Vector3(4.0f, 5.0f, 0.0f), {}, {});
    ::Turret* turret = Get<::Turret>("Turret");
    std::vector<SpriteCollider*> shots;
    for (int i = 0; i < 2; ++i) {
        GameObject* shot = GameObject::InstantiateEmpty("Projectile");
        shot->AddComponent(SpriteCollider());
        shots.push_back(shot->GetComponent<SpriteCollider>());
    }
    Step(1);
    // Both hits land before any step. The turret must register destruction once and create one
    // explosion.
    for (SpriteCollider* shot : shots) turret->OnGhostCollisionEnter(*shot);
    Step(1);
    EXPECT_EQ(Find("Turret"), nullptr);
    EXPECT_EQ(GameObject::FindAll("Explosion").size(), 1u);
}

TEST_F(TurretTest, ShotFromALeftTurretReachesAndHurtsThePlayer)
{
    ::Turret* turret = LoadTurret(0, 2, 0, Vector3(5.0f, -1.5f, 0.0f), {}, {});
    ASSERT_NE(turret, nullptr);
    Player* player = Get<Player>("Player");
    Step(2);
    turret->activated = true;
    EXPECT_TRUE(StepUntil([&] { return player->health == 9; }, 150));
    // The shot that hit is gone.
    Step(1);
    // Any shot still alive is to the right of x = 1, so none remains at the player's position
    // after the hit.
    for (GameObject* shot : GameObject::FindAll("EnemyProjectile")) EXPECT_GT(Game::WorldPosition(shot).x, 1.0f);
}

} // namespace
} // namespace GameTesting
