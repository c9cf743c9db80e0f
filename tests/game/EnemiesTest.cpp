/*
 * Exercises the ink monster (Enemy01), the enemy shield, the enemy activator and the beast
 * (Enemy02) in small built levels. Each test builds a level through LoadWith, which lays down a
 * camera, a HUD, a floor and the player around whatever the test adds. It then either steps the
 * simulation or calls a component's collision handlers and behaviour-tree leaves directly on its
 * blackboard, and checks flags, velocities, positions and spawned objects. Prefabs the components
 * instantiate are written before the level loads. The `player` and `beast` fields are set by the
 * loaders and are only valid after a load.
 */
#include "GameFixture.h"

#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "enemies/Enemy01.h"
#include "enemies/Enemy02.h"
#include "enemies/EnemyActivator.h"
#include "enemies/EnemyShield.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "props/Activator.h"
#include "props/Platform.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace GameTesting {
namespace {

// Prefab paths the components instantiate from: the tests look for "Ink Splatter" after a stomp,
// "Bucket" under each spawn point and "Shield Explosion" after a shield breaks. WriteSplatter,
// WriteBucket and LoadShield write these prefabs before the level loads.
constexpr const char* SplatterPrefab = "Assets/Prefabs/InkSplatterDual.prefab";
constexpr const char* BucketPrefab = "Assets/Prefabs/FallingBucket.prefab";
constexpr const char* ExplosionPrefab = "Assets/Prefabs/Shield Explosion.prefab";

// Defaults give a monster at the origin, facing right, that neither idles nor walks, with patrol
// limits 1.5 either side (the patrol test sees x stay within ±1.5). Set canMove to make it patrol.
struct MonsterSetup {
    Vector3 at{};
    bool lookRight = true;
    bool canIdle = false;
    bool canMove = false;
    float left = -1.5f;
    float right = 1.5f;
    bool withSprite = true;
};

// An ink monster on the test sheet (its "Idle", "Hit" and "Die" and the states added
// here): the ghost hit box first, a solid foot box second, a kinematic body.
GameObject* Monster(Content::LevelBuilder& b, const std::string& name, const MonsterSetup& setup,
                    GameObject* parent = nullptr)
{
    // States are added on top of the sheet's own: "Move" loops frames 14 to 21, "Flip" plays 22 to
    // 24 and "Alert" plays 25 to 28. Without a sprite none of them exist, and the tree must cope
    // (see MonsterWithoutSpriteOrPlayerStillRunsItsTree).
    GameObject* monster = b.Object(name, parent, setup.at);
    if (setup.withSprite) {
        SpriteRenderer* sprite = b.Sprite(monster, GameTest::Sheet, 0xFFFFFFFFu, true);
        AddState(sprite, "Move", 14, 21, true);
        AddState(sprite, "Flip", 22, 24);
        AddState(sprite, "Alert", 25, 28);
    }
    b.Box(monster, Vector2(1.0f, 1.0f), {}, true);
    // The foot box is 0.8 x 0.5 centred 0.25 down. Its bottom is at -0.25 - 0.25 = -0.5, level
    // with the bottom of the 1 x 1 hit box, so the monster stands on its feet.
    b.Box(monster, Vector2(0.8f, 0.5f), Vector3(0.0f, -0.25f, 0.0f));
    b.Body(monster, Rigidbody::Kinematic, false);
    b.Audio(monster, "");
    // Patrol settings are written on the added Enemy01 from the setup; the boundaries are the x
    // limits the patrol keeps to.
    Enemy01* enemy = b.Add<Enemy01>(monster);
    enemy->canIdle = setup.canIdle;
    enemy->canMove = setup.canMove;
    enemy->lookRight = setup.lookRight;
    enemy->leftBoundary = setup.left;
    enemy->rightBoundary = setup.right;
    return monster;
}

// A ghost marker (boundary, gate, kill zone, shot...).
GameObject* Marker(Content::LevelBuilder& b, const std::string& name, Vector3 at, Vector2 size = Vector2(0.5f, 2.0f))
{
    // A marker carries only a ghost collider of the given size (0.5 x 2 unless given). The
    // handlers tell markers apart by their object's name: a "Platform" box does not turn a patrol,
    // while a "RightBoundary" box does.
    GameObject* marker = b.Object(name, nullptr, at);
    b.Box(marker, size, {}, true);
    return marker;
}

// Base fixture for every enemy test; ShieldTest and BeastTest add their own level builders on top
// of LoadWith.
class EnemiesTest : public GameTest {
protected:
    // Camera, HUD, a long floor with its top at -1, `extra`, and the player.
    void LoadWith(const std::function<void(Content::LevelBuilder&)>& extra,
                  Vector3 playerAt = Vector3(15.0f, -0.45f, 0.0f))
    {
        // The player is added last, after the extras. At the default (15, -0.45) it sits far to
        // the right of monsters near the origin. Its 1-high box has its bottom at -0.95, just
        // above the floor top at -1.
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            extra(b);
            Scenes::Player(b, playerAt);
        });
        player = Get<Player>("Player");
        // An ASSERT inside this helper only returns from LoadWith. Callers keep running, so a
        // missing player shows as a null `player` in what follows.
        ASSERT_NE(player, nullptr);
    }
    void WriteSplatter()
    {
        // An empty object named "Ink Splatter" is all the stomp checks need: its parent and
        // position.
        WritePrefab(SplatterPrefab, [](Content::LevelBuilder& b) { return b.Object("Ink Splatter"); });
    }
    void WriteBucket()
    {
        // Frame 42 is "Hanging" and 43 is "Falling". The Activator's `activated` flag, together
        // with the "Falling" state, is what Dropping reads as a bucket being let go.
        WritePrefab(BucketPrefab, [](Content::LevelBuilder& b) {
            GameObject* bucket = b.Object("Bucket");
            SpriteRenderer* sprite = b.Sprite(bucket, Sheet, 0xFFFFFFFFu, true);
            AddState(sprite, "Hanging", 42, 42);
            AddState(sprite, "Falling", 43, 43);
            b.Add<Activator>(bucket);
            return bucket;
        });
    }
    // Returns the first SpriteCollider on the named object. The object must exist and carry one,
    // since neither lookup is checked.
    Collider& Box(const char* name) { return *Find(name)->GetComponent<SpriteCollider>(); }
    Collider& PlayerBox() { return Box("Player"); }
    void Place(const char* name, Vector3 at) { Game::SetWorldPosition(Find(name), at); }
    // Puts the player somewhere, at rest.
    void PlacePlayer(Vector3 at)
    {
        // Zeroing the velocity keeps a fall or knockback from a previous case from carrying into
        // the next check.
        Place("Player", at);
        player->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
    }
    // Local x: for an object under a parent it is measured from that parent, not from the world
    // origin.
    float X(const char* name) { return Game::LocalPosition(Find(name)).x; }

    Player* player = nullptr;
};

// ----------------------------------------------------------------------------- Enemy01

TEST_F(EnemiesTest, PatrolTurnsAtItsBoundariesAndStandsStillWhileTurning)
{
    // Each case reloads the level, so one case's turns and flags never reach the next.
    struct Case {
        bool lookRight, withSprite;
    };
    // Without a sprite the turns are immediate (there is no animation to wait for).
    const Case cases[] = {{true, true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        MonsterSetup setup;
        setup.lookRight = c.lookRight;
        setup.canMove = true;
        setup.withSprite = c.withSprite;
        LoadWith([&](Content::LevelBuilder& b) { Monster(b, "Enemy01", setup); });
        Enemy01* enemy = Get<Enemy01>("Enemy01");
        ASSERT_NE(enemy, nullptr);
        // Both extremes start at 0, the monster's starting x, so they always include where it
        // began.
        float lowest = 0.0f, highest = 0.0f;
        int turns = 0;
        bool facing = c.lookRight, movedWhileTurning = false, wrongWay = false, wrongSpeed = false;
        for (int i = 0; i < 900; ++i) {
            Step();
            const float x = X("Enemy01");
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
            // A turn is counted each time facingRight changes from the last value seen.
            if (enemy->facingRight != facing) {
                ++turns;
                facing = enemy->facingRight;
            }
            // The walking direction must always match the facing: +1 when facing right, -1 when
            // facing left.
            if (enemy->moveDirection.x != (enemy->facingRight ? 1.0f : -1.0f)) wrongWay = true;
            const float vx = enemy->rigidbody->velocity.x;
            // While "Flip" is playing and not paused, any non-zero x velocity counts as moving
            // while turning.
            if (Game::IsState(enemy->spriteRenderer, "Flip") && !enemy->spriteRenderer->animation.IsPaused() &&
                vx != 0.0f)
                movedWhileTurning = true;
            // When it moves at all, it moves at exactly walking speed 1 in either direction.
            if (vx != 0.0f && std::fabs(vx) != 1.0f) wrongSpeed = true;
        }
        const std::string label = std::string(c.lookRight ? "right" : "left") + (c.withSprite ? "" : " no sprite");
        EXPECT_GE(turns, 2) << label;
        // Limits at ±1.5 allow 0.03 of overshoot, and the walk must reach within 0.05 of each
        // limit, so both boundaries really turn it.
        EXPECT_LE(highest, 1.5f + 0.03f) << label;
        EXPECT_GE(lowest, -1.5f - 0.03f) << label;
        EXPECT_GE(highest, 1.45f) << label;
        EXPECT_LE(lowest, -1.45f) << label;
        EXPECT_FALSE(movedWhileTurning) << label;
        EXPECT_FALSE(wrongWay) << label;
        EXPECT_FALSE(wrongSpeed) << label;
        EXPECT_FALSE(enemy->chasing) << label;
    }
}

TEST_F(EnemiesTest, BoundaryMarkerTurnsThePatrolWhereItIs)
{
    // Limits of ±5 keep the patrol from turning on its own before the marker is touched. The
    // handler is called directly, so the marker's own position (12, 5) does not matter.
    MonsterSetup setup;
    setup.canMove = true;
    setup.left = -5.0f;
    setup.right = 5.0f;
    LoadWith([&](Content::LevelBuilder& b) {
        Monster(b, "Enemy01", setup);
        Marker(b, "RightBoundary", Vector3(12.0f, 5.0f, 0.0f));
    });
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    // Wait until it walks right, then let it walk 20 steps before the marker is hit.
    ASSERT_TRUE(StepUntil([&] { return enemy->rigidbody->velocity.x > 0.0f; }, 120));
    Step(20);
    // Another ghost is no marker.
    enemy->OnGhostCollisionEnter(Box("Platform"));
    EXPECT_FALSE(enemy->flipRequested);
    enemy->OnGhostCollisionEnter(Box("RightBoundary"));
    // Only the boundary-named ghost sets flipRequested; the turn itself happens in later steps.
    EXPECT_TRUE(enemy->flipRequested);
    const float turnedAt = X("Enemy01");
    ASSERT_TRUE(StepUntil([&] { return !enemy->facingRight; }, 60));
    // The request is cleared once the turn has completed.
    EXPECT_FALSE(enemy->flipRequested);
    EXPECT_LT(turnedAt, 1.0f);
    Step(30);
    // After the turn it walks back left, past where it turned.
    EXPECT_LT(X("Enemy01"), turnedAt);
}

TEST_F(EnemiesTest, SightReachesHalfAsFarBehindTheEnemy)
{
    MonsterSetup setup;
    // The monster stands at y 3, above the floor, so the player can be placed level with it, above
    // it or below it.
    setup.at = Vector3(0.0f, 3.0f, 0.0f);
    LoadWith([&](Content::LevelBuilder& b) { Monster(b, "Enemy01", setup); });
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    struct Case {
        float ahead, up; // the player's centre, ahead of the enemy's face and above it
        bool seen;
    };
    // Range (4, 0.25) in front and (2, 0.125) behind, measured to the player's near
    // edge (the player is 0.5 x 1).
    const Case cases[] = {{3.0f, 0.0f, true},    {4.2f, 0.0f, true},   {4.3f, 0.0f, false}, {-2.2f, 0.0f, true},
                          {-2.3f, 0.0f, false},  {2.0f, 0.7f, true},   {2.0f, 0.8f, false}, {-1.0f, 0.6f, true},
                          {-1.0f, 0.65f, false}, {-1.0f, -0.6f, true}, {2.0f, -0.8f, false}};
    // Each case is run for both facings, with the player's x mirrored, so "ahead" always means in
    // front of the face.
    for (bool right : {true, false})
        for (const Case& c : cases) {
            enemy->facingRight = right;
            // Both flags are cleared first, because either of them makes the leaf succeed without
            // looking (checked at the end).
            enemy->playerSeen = enemy->chasing = false;
            PlacePlayer(Vector3(right ? c.ahead : -c.ahead, 3.0f + c.up, 0.0f));
            // The leaf is called directly on the blackboard, outside the tree, and must both
            // return the result and set playerSeen to match.
            EXPECT_EQ(EnemyLeaf::DetectPlayer(enemy->Board()), c.seen ? BT_Node::Success : BT_Node::Failure)
                << (right ? "right " : "left ") << c.ahead << ", " << c.up;
            EXPECT_EQ(enemy->playerSeen, c.seen);
        }
    // Once seen or chased it needs no looking.
    PlacePlayer(Vector3(-15.0f, 3.0f, 0.0f));
    enemy->playerSeen = true;
    EXPECT_EQ(EnemyLeaf::DetectPlayer(enemy->Board()), BT_Node::Success);
    enemy->playerSeen = false;
    enemy->chasing = true;
    EXPECT_EQ(EnemyLeaf::DetectPlayer(enemy->Board()), BT_Node::Success);
}

TEST_F(EnemiesTest, SeenPlayerIsAlertedOnceThenChasedFacedAndLost)
{
    MonsterSetup setup;
    setup.at = Vector3(0.0f, -0.5f, 0.0f);
    setup.canIdle = setup.canMove = true;
    setup.left = -6.0f;
    setup.right = 6.0f;
    // The player starts at 2.5, in front of a right-facing monster: its near edge at 2.25 is
    // inside the range of 4.
    LoadWith([&](Content::LevelBuilder& b) { Monster(b, "Enemy01", setup); }, Vector3(2.5f, -0.45f, 0.0f));
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    bool alerted = false;
    ASSERT_TRUE(StepUntil(
        [&] {
            // Alert is only visible for a few frames, so it is sampled on every step until the
            // chase begins.
            alerted = alerted || Game::IsState(enemy->spriteRenderer, "Alert");
            return enemy->chasing;
        },
        120));
    EXPECT_TRUE(alerted);
    // Once the chase has begun, the seen flag is cleared again.
    EXPECT_FALSE(enemy->playerSeen);
    // It chases at one and a half times the walking speed.
    ASSERT_TRUE(StepUntil([&] { return enemy->rigidbody->velocity.x == 1.5f; }, 30));
    // Behind its back: once its run is over it turns round and chases the other way,
    // without a new alert (the run itself is not cut short by a player behind it).
    PlacePlayer(Vector3(X("Enemy01") - 2.0f, -0.45f, 0.0f));
    Step(5);
    EXPECT_TRUE(enemy->facingRight);
    // Setting moveTimer to moveDuration ends the current run at once, instead of waiting for it to
    // time out.
    enemy->moveTimer = enemy->moveDuration;
    ASSERT_TRUE(StepUntil([&] { return !enemy->facingRight; }, 60));
    ASSERT_TRUE(StepUntil([&] { return enemy->rigidbody->velocity.x == -1.5f; }, 30));
    // Turning to chase the other way does not replay the alert.
    EXPECT_FALSE(Game::IsState(enemy->spriteRenderer, "Alert"));
    // Out of the lose range (6 across): given up at the end of the run.
    PlacePlayer(Vector3(X("Enemy01") - 7.0f, -0.45f, 0.0f));
    Step(5);
    EXPECT_TRUE(enemy->chasing);
    enemy->moveTimer = enemy->moveDuration;
    ASSERT_TRUE(StepUntil([&] { return !enemy->chasing; }, 30));
    EXPECT_FALSE(enemy->playerSeen);
}

TEST_F(EnemiesTest, PatrolAbortsWhenThePlayerComesIntoSightUnlessTurning)
{
    MonsterSetup setup;
    setup.at = Vector3(0.0f, 3.0f, 0.0f);
    setup.left = -5.0f;
    setup.right = 5.0f;
    LoadWith([&](Content::LevelBuilder& b) { Monster(b, "Enemy01", setup); });
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    // The tree's leaves are driven by hand through this blackboard; the fields set below are the
    // ones Patrol and Flip read.
    BlackBoard* board = enemy->Board();
    for (bool turning : {false, true}) {
        board->playerSeen = board->chasing = false;
        board->facingRight = true;
        board->moveDirection = Vector2(1.0f, 0.0f);
        Game::ChangeState(enemy->spriteRenderer, "Move");
        // When turning, the Flip leaf is started first and returns Running, which puts the sprite
        // in "Flip".
        if (turning) {
            board->flipRequested = true;
            ASSERT_EQ(EnemyLeaf::Flip(board), BT_Node::Running);
        }
        // A run already under way: 1.25 left on the timer, which an abort resets.
        board->moveTimer = 1.25f;
        PlacePlayer(Vector3(2.0f, 3.0f, 0.0f));
        // Without a turn, Patrol fails at once when the player at (2, 3) comes into sight and
        // resets moveTimer to 0. During a turn it keeps Running and leaves the timer and the
        // "Flip" state alone.
        EXPECT_EQ(EnemyLeaf::Patrol(board), turning ? BT_Node::Running : BT_Node::Failure) << turning;
        EXPECT_EQ(board->moveTimer, turning ? 1.25f : 0.0f) << turning;
        EXPECT_EQ(Game::IsState(enemy->spriteRenderer, "Flip"), turning) << turning;
        // The player is moved out of sight again so the next iteration starts unseen.
        PlacePlayer(Vector3(15.0f, -0.45f, 0.0f));
    }
}

TEST_F(EnemiesTest, StompFromAboveKillsTheMonsterAndBouncesThePlayer)
{
    WriteSplatter();
    MonsterSetup setup;
    setup.at = Vector3(0.0f, -0.5f, 0.0f);
    setup.canIdle = true;
    // The monster is placed under a "Page" object so the splatter's parent can be checked. The
    // player starts at (0, 2.5) and falls onto it.
    LoadWith([&](Content::LevelBuilder& b) { Monster(b, "Enemy01", setup, b.Object("Page")); },
             Vector3(0.0f, 2.5f, 0.0f));
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    ASSERT_TRUE(StepUntil([&] { return enemy->hitPending; }, 120));
    // The stomp bounces the player and marks it knocked back.
    EXPECT_TRUE(player->knockedBack);
    ASSERT_TRUE(StepUntil([&] { return player->rigidbody->velocity.y > 0.0f; }, 10));
    ASSERT_TRUE(StepUntil([&] { return enemy->dead; }, 10));
    // A dead monster's collider is turned off.
    EXPECT_FALSE(enemy->collider->GetIsEnabled());
    // The ink splash lands beside it on its page, raised by a third of its height.
    GameObject* splatter = Find("Ink Splatter");
    ASSERT_NE(splatter, nullptr);
    EXPECT_EQ(splatter->GetParent(), Find("Page"));
    EXPECT_NEAR(Game::LocalPosition(splatter).x, 0.0f, 1e-4f);
    // Monster local y -0.5, raised by a third of its 1-high box: -0.5 + 0.333 = -0.167.
    EXPECT_NEAR(Game::LocalPosition(splatter).y, -0.5f + 1.0f / 3.0f, 1e-4f);
    // "Hit" plays, then "Die", then the monster is gone.
    std::vector<std::string> shown;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (!Find("Enemy01")) return true;
            const std::string state = Game::CurrentState(enemy->spriteRenderer);
            // States are recorded once each, in the order they appear, skipping "Idle", so the
            // list reads ["Hit", "Die"] when both play.
            if (state != "Idle" && (shown.empty() || shown.back() != state)) shown.push_back(state);
            return false;
        },
        180));
    EXPECT_EQ(shown, (std::vector<std::string>{"Hit", "Die"}));
    // The stomp does not cost the player health; it stays at 10.
    EXPECT_EQ(player->health, 10);
}

TEST_F(EnemiesTest, OnlyAFallingUnlockedPlayerAboveAnUnshieldedMonsterStompsIt)
{
    WriteSplatter();
    struct Case {
        const char* label;
        bool shield;
        Vector3 player; // relative to the monster
        float vy;
        bool locked; // a knockback still lasts
        bool stomped;
    };
    const Case cases[] = {
        {"stomp", false, Vector3(0.0f, 0.9f, 0.0f), -2.0f, false, true},
        {"shielded", true, Vector3(0.0f, 0.9f, 0.0f), -2.0f, false, false},
        {"from the side", false, Vector3(0.7f, 0.2f, 0.0f), -2.0f, false, false},
        {"just too low", false, Vector3(0.0f, 0.74f, 0.0f), -2.0f, false, false},
        {"rising", false, Vector3(0.0f, 0.9f, 0.0f), 2.0f, false, false},
        {"knockback lock", false, Vector3(0.0f, 0.9f, 0.0f), -2.0f, true, false},
    };
    const Vector3 at(0.0f, 3.0f, 0.0f);
    for (const Case& c : cases) {
        MonsterSetup setup;
        setup.at = at;
        LoadWith([&](Content::LevelBuilder& b) {
            GameObject* monster = Monster(b, "Enemy01", setup);
            if (c.shield) b.Object("Shield", monster);
        });
        Enemy01* enemy = Get<Enemy01>("Enemy01");
        // One step lets the level start before the handler is called by hand.
        Step(1);
        // The player is placed relative to the monster at (0, 3), and its fall speed and knockback
        // lock are set for the case.
        PlacePlayer(at + c.player);
        player->rigidbody->velocity.y = c.vy;
        player->knockedBack = c.locked;
        enemy->OnGhostCollisionPersist(PlayerBox());
        EXPECT_EQ(enemy->hitPending, c.stomped) << c.label;
        // Every contact that is not a stomp costs the player one health, from 10 to 9. Only a
        // stomp spawns the splatter.
        EXPECT_EQ(player->health, c.stomped ? 10 : 9) << c.label;
        EXPECT_EQ(Find("Ink Splatter") != nullptr, c.stomped) << c.label;
        // Every case, stomp or not, makes the monster see the player.
        EXPECT_TRUE(enemy->playerSeen) << c.label;
        // A hurt player is not hurt again while invulnerable, and the monster lives on.
        enemy->OnGhostCollisionPersist(PlayerBox());
        EXPECT_EQ(player->health, c.stomped ? 10 : 9) << c.label;
        PlacePlayer(Vector3(15.0f, -0.45f, 0.0f));
        // A stomped monster is given 150 steps to play "Hit" and "Die" and be removed; the others
        // only need 30 to show they stay.
        Step(c.stomped ? 150 : 30);
        EXPECT_EQ(Find("Enemy01") == nullptr, c.stomped) << c.label;
    }
}

TEST_F(EnemiesTest, EnemyKillzoneKillsTheMonsterAndPlayerShotsDoNot)
{
    MonsterSetup setup;
    setup.at = Vector3(0.0f, 3.0f, 0.0f);
    LoadWith([&](Content::LevelBuilder& b) {
        Monster(b, "Enemy01", setup);
        Marker(b, "Projectile", Vector3(-10.0f, 6.0f, 0.0f), Vector2(0.2f, 0.2f));
        Marker(b, "EnemyKillzone", Vector3(10.0f, 6.0f, 0.0f));
    });
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    Step(1);
    // A "Projectile" box, on enter and on persist, leaves the monster's health at 1.
    enemy->OnGhostCollisionEnter(Box("Projectile"));
    enemy->OnGhostCollisionPersist(Box("Projectile"));
    Step(30);
    EXPECT_FALSE(enemy->dead);
    EXPECT_FALSE(enemy->hitPending);
    EXPECT_EQ(enemy->health, 1);
    // An "EnemyKillzone" box on persist kills at once: dead, hitPending and health 0.
    enemy->OnGhostCollisionPersist(Box("EnemyKillzone"));
    EXPECT_TRUE(enemy->dead);
    EXPECT_TRUE(enemy->hitPending);
    EXPECT_EQ(enemy->health, 0);
    ASSERT_TRUE(StepUntil([&] { return Find("Enemy01") == nullptr; }, 180));
}

TEST_F(EnemiesTest, MonsterWithoutSpriteOrPlayerStillRunsItsTree)
{
    // No "Player" in the level and no sprite: nothing is looked up that is not there.
    Load([&](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        MonsterSetup setup;
        setup.canIdle = setup.canMove = true;
        setup.withSprite = false;
        Monster(b, "Enemy01", setup);
    });
    Enemy01* enemy = Get<Enemy01>("Enemy01");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->player, nullptr);
    Step(240);
    EXPECT_FALSE(enemy->playerSeen);
    // With no player to lose, LosePlayer still succeeds.
    EXPECT_EQ(EnemyLeaf::LosePlayer(enemy->Board()), BT_Node::Success);
    enemy->hitPending = true;
    // Setting hitPending by hand is enough for the tree to remove the monster within 20 steps when
    // it has no sprite.
    ASSERT_TRUE(StepUntil([&] { return Find("Enemy01") == nullptr; }, 20));
}

TEST_F(EnemiesTest, DefeatingAGroupSkipsChildrenThatAreNoMonsters)
{
    LoadWith([&](Content::LevelBuilder& b) {
        GameObject* group = b.Object("Inkblobs");
        MonsterSetup setup;
        setup.at = Vector3(-2.0f, 3.0f, 0.0f);
        Monster(b, "Blob A", setup, group);
        setup.at = Vector3(2.0f, 3.0f, 0.0f);
        Monster(b, "Blob B", setup, group);
        // The puddle sits in the group but has no Enemy01, so DefeatAll must pass over it.
        b.Object("Ink Puddle", group, Vector3(0.0f, 3.0f, 0.0f));
    });
    Step(1);
    Enemy01::DefeatAll(Find("Inkblobs"));
    // A null group is accepted and does nothing.
    Enemy01::DefeatAll(nullptr);
    for (const char* name : {"Blob A", "Blob B"}) {
        EXPECT_TRUE(Get<Enemy01>(name)->dead) << name;
        EXPECT_TRUE(Get<Enemy01>(name)->hitPending) << name;
    }
    ASSERT_TRUE(StepUntil([&] { return !Find("Blob A") && !Find("Blob B"); }, 180));
    // Children that are not monsters are left in place.
    EXPECT_NE(Find("Ink Puddle"), nullptr);
}

// ----------------------------------------------------------------------------- shield

class ShieldTest : public EnemiesTest {
protected:
    // The guard sits at (1, 3) and the shield is its child at local (0.5, 0.25), the position the
    // explosion is checked against. The explosion prefab is written first, and one step is taken
    // before the shield is returned so that it runs in a started level.
    EnemyShield* LoadShield(int max, int health, int frames, const std::string& holder = "Guard")
    {
        WritePrefab(ExplosionPrefab, [](Content::LevelBuilder& b) { return b.Object("Shield Explosion"); });
        LoadWith([&](Content::LevelBuilder& b) {
            GameObject* guard = b.Object(holder, nullptr, Vector3(1.0f, 3.0f, 0.0f));
            GameObject* shield = b.Object("Shield", guard, Vector3(0.5f, 0.25f, 0.0f));
            b.Sprite(shield, Sheet, 0xFFFFFFFFu, true);
            b.Box(shield, Vector2(0.5f, 1.5f), {}, true);
            b.Audio(shield, "");
            EnemyShield* s = b.Add<EnemyShield>(shield);
            s->shieldMaxHealth = max;
            s->shieldHealth = health;
            s->maxFrames = frames;
            s->prefabShieldExplosion = ExplosionPrefab;
            Marker(b, "Projectile", Vector3(-10.0f, 6.0f, 0.0f), Vector2(0.2f, 0.2f));
            Marker(b, "EnemyProjectile", Vector3(-12.0f, 6.0f, 0.0f), Vector2(0.2f, 0.2f));
        });
        Step(1);
        return Get<EnemyShield>("Shield");
    }
    // The current frame index of the shield's sprite, which shows how cracked it is.
    unsigned Frame(EnemyShield* shield) { return shield->spriteRenderer->animation.GetIndex(); }
    std::size_t Explosions() { return GameObject::FindAll("Shield Explosion").size(); }
};

TEST_F(ShieldTest, EachShotCracksTheShieldFurtherUntilItExplodes)
{
    EnemyShield* shield = LoadShield(3, 3, 4);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(Frame(shield), 0u);
    // Only the player's shots count.
    shield->OnGhostCollisionEnter(Box("EnemyProjectile"));
    shield->OnGhostCollisionEnter(PlayerBox());
    EXPECT_EQ(shield->shieldHealth, 3);
    // floor((3 - health) / 3 x 4)
    const std::size_t records = Debug::GetRecordCount();
    for (unsigned expected : {1u, 2u}) {
        shield->OnGhostCollisionEnter(Box("Projectile"));
        EXPECT_EQ(Frame(shield), expected);
    }
    // Only the two counted shots add log records; the enemy projectile and player contacts add
    // none.
    EXPECT_EQ(Debug::GetRecordCount(), records + 2) << "each shot that counts is logged once, by its name";
    EXPECT_EQ(Explosions(), 0u);
    // The third shot brings health to 0. The shield is gone after one step, and its explosion
    // stands under "Guard" at the shield's local position.
    shield->OnGhostCollisionEnter(Box("Projectile"));
    Step(1);
    EXPECT_EQ(Find("Shield"), nullptr);
    ASSERT_EQ(Explosions(), 1u);
    GameObject* explosion = Find("Shield Explosion");
    EXPECT_EQ(explosion->GetParent(), Find("Guard"));
    EXPECT_NEAR(Game::LocalPosition(explosion).x, 0.5f, 1e-4f);
    EXPECT_NEAR(Game::LocalPosition(explosion).y, 0.25f, 1e-4f);
}

TEST_F(ShieldTest, TouchingTheShieldHurtsThePlayer)
{
    EnemyShield* shield = LoadShield(3, 3, 4);
    PlacePlayer(Vector3(2.0f, 3.0f, 0.0f));
    // Projectile contact on persist does no damage to the player.
    shield->OnGhostCollisionPersist(Box("Projectile"));
    EXPECT_EQ(player->health, 10);
    // Player contact costs one health but leaves the shield's health unchanged.
    shield->OnGhostCollisionPersist(PlayerBox());
    EXPECT_EQ(player->health, 9);
    EXPECT_EQ(shield->shieldHealth, 3);
}

TEST_F(ShieldTest, OddSettingsKeepTheFrameOnTheSheetAndTheShieldBreaksOnce)
{
    struct Case {
        int max, health, frames;
        unsigned firstFrame;
        int shotsToBreak;
        const char* holder;
    };
    // Worked frames: 4/1/4 gives floor(3 / 4 x 4) = 3, and 3/2/6 gives floor(1 / 3 x 6) = 2. With
    // health above the maximum or no maximum the frame stays at 0, and shotsToBreak is the
    // starting health.
    const Case cases[] = {
        {0, 1, 4, 0u, 1, "Guard"},  // no maximum: no division by it
        {2, 5, 3, 0u, 5, "Guard"},  // more health than the maximum
        {4, 1, 4, 3u, 1, "Guard"},  // the last cracked frame
        {3, 3, 0, 0u, 3, "Guard"},  // no frames
        {3, 2, 6, 2u, 2, "Boss02"}, // a boss shield without its bar in the level
    };
    for (const Case& c : cases) {
        EnemyShield* shield = LoadShield(c.max, c.health, c.frames, c.holder);
        ASSERT_NE(shield, nullptr);
        EXPECT_EQ(Frame(shield), c.firstFrame) << c.max << "/" << c.health << "/" << c.frames;
        // All but the last shot are fired one by one; the frame must stay below the frame count,
        // or below 1 when there are no frames.
        for (int i = 1; i < c.shotsToBreak; ++i) {
            shield->OnGhostCollisionEnter(Box("Projectile"));
            EXPECT_LT(Frame(shield), static_cast<unsigned>(std::max(c.frames, 1))) << c.max << "/" << c.health;
        }
        // The shield is still there before its breaking shot.
        EXPECT_EQ(Find("Shield"), shield->GetGameObject());
        // Two shots in the same physics step: one explosion.
        shield->OnGhostCollisionEnter(Box("Projectile"));
        shield->OnGhostCollisionEnter(Box("Projectile"));
        Step(1);
        EXPECT_EQ(Find("Shield"), nullptr) << c.max << "/" << c.health;
        EXPECT_EQ(Explosions(), 1u) << c.max << "/" << c.health;
    }
}

// ----------------------------------------------------------------------------- activator

TEST_F(EnemiesTest, ActivatorWakesItsEnemiesOnceAndSkipsTheGoneOnes)
{
    LoadWith([&](Content::LevelBuilder& b) {
        MonsterSetup setup;
        setup.canMove = true;
        setup.at = Vector3(-3.0f, 3.0f, 0.0f);
        GameObject* a = Monster(b, "Enemy A", setup);
        setup.at = Vector3(3.0f, 3.0f, 0.0f);
        GameObject* c = Monster(b, "Enemy C", setup);
        setup.at = Vector3(0.0f, -3.0f, 0.0f);
        GameObject* d = Monster(b, "Enemy D", setup);
        GameObject* trigger = Marker(b, "Enemy Trigger", Vector3(10.0f, 0.0f, 0.0f));
        // The activator is given the three monsters, one of which is destroyed later.
        b.Add<EnemyActivator>(trigger)->enemies = {a, c, d};
    });
    EnemyActivator* activator = Get<EnemyActivator>("Enemy Trigger");
    Enemy01* a = Get<Enemy01>("Enemy A");
    Enemy01* c = Get<Enemy01>("Enemy C");
    ASSERT_EQ(activator->enemies.size(), 3u);
    Step(60);
    // Asleep: no tree, no walking.
    EXPECT_FALSE(a->GetIsEnabled());
    EXPECT_FALSE(c->GetIsEnabled());
    EXPECT_EQ(X("Enemy A"), -3.0f);
    // One of them is gone before the player comes, and an entry is empty.
    GameObject::Destroy(Find("Enemy D"));
    Step(1);
    activator->enemies.push_back(nullptr);

    // A box that is not the player's does not fire the activator.
    activator->OnGhostCollisionEnter(Box("Platform"));
    EXPECT_FALSE(a->GetIsEnabled());
    activator->OnGhostCollisionEnter(PlayerBox());
    EXPECT_TRUE(a->GetIsEnabled());
    EXPECT_TRUE(c->GetIsEnabled());
    // It stays on its object, asleep.
    EXPECT_EQ(Get<EnemyActivator>("Enemy Trigger"), activator);
    EXPECT_FALSE(activator->GetIsEnabled());
    Step(120);
    EXPECT_NE(X("Enemy A"), -3.0f);
    // It fires once.
    a->SetEnabled(false);
    activator->OnGhostCollisionEnter(PlayerBox());
    EXPECT_FALSE(a->GetIsEnabled());
}

// ----------------------------------------------------------------------------- Enemy02

class BeastTest : public EnemiesTest {
protected:
    // The beast at (0, -0.5) facing right with its back platform; spawn groups over it
    // (`rightSpawns` points on the right), the gate on the left, a wall on the right.
    void LoadBeast(int rightSpawns, Vector3 playerAt = Vector3(15.0f, -0.45f, 0.0f), bool bucket = true)
    {
        // The bucket prefab is written only when asked for, so the missing-prefab test can load
        // without it.
        if (bucket) WriteBucket();
        LoadWith(
            [&](Content::LevelBuilder& b) {
                // The beast's box is 1.5 x 1, so half its width is 0.75; the reach test adds the
                // player's 0.5 to that.
                GameObject* beast = b.Object("Enemy02", nullptr, Vector3(0.0f, -0.5f, 0.0f));
                SpriteRenderer* sprite = b.Sprite(beast, Sheet, 0xFFFFFFFFu, true);
                AddState(sprite, "Move", 14, 21, true);
                AddState(sprite, "Flip", 22, 24);
                AddState(sprite, "Alert", 25, 28);
                AddState(sprite, "PreCharge", 42, 43);
                AddState(sprite, "Charge", 44, 45, true);
                b.Box(beast, Vector2(1.5f, 1.0f), {}, true);
                b.Body(beast, Rigidbody::Kinematic, false);
                b.Audio(beast, "");
                b.Add<Enemy02>(beast);
                // The back platform starts on the left at local x -0.6, behind a right-facing
                // beast; raising it moves it to the faced side.
                GameObject* back = b.Object("Back Platform", beast, Vector3(-0.6f, 0.8f, 0.0f));
                b.Sprite(back, Sheet, 0xFFFFFFFFu, true);
                b.Box(back, Vector2(1.0f, 0.2f));
                Platform* platform = b.Add<Platform>(back);
                platform->delay = 1.0f;
                // The left group holds two spawn points at (-3, 3) and (-2, 3). The right group
                // holds `rightSpawns` points spaced 1 apart, starting at (2, 3.5).
                GameObject* left = b.Object("LeftHazardSpawns", nullptr, Vector3(-3.0f, 3.0f, 0.0f));
                b.Object("Spawn L1", left);
                b.Object("Spawn L2", left, Vector3(1.0f, 0.0f, 0.0f));
                GameObject* right = b.Object("RightHazardSpawns", nullptr, Vector3(2.0f, 3.0f, 0.0f));
                for (int i = 0; i < rightSpawns; ++i)
                    b.Object("Spawn R" + std::to_string(i + 1), right, Vector3(static_cast<float>(i), 0.5f, 0.0f));
                // The gate is on the left at x -5, the boundary on the right at 6 and the
                // breakable wall at 8. The handlers are called with these boxes directly.
                Marker(b, "Gate", Vector3(-5.0f, -0.5f, 0.0f));
                Marker(b, "RightBoundary", Vector3(6.0f, -0.5f, 0.0f));
                Marker(b, "BreakableWall", Vector3(8.0f, -0.5f, 0.0f));
            },
            playerAt);
        beast = Get<Enemy02>("Enemy02");
        ASSERT_NE(beast, nullptr);
    }
    // Collects every child of every spawn point in the group, so a spawn point without a bucket
    // adds nothing.
    std::vector<GameObject*> Buckets(const char* group)
    {
        std::vector<GameObject*> buckets;
        for (GameObject* spawn : Find(group)->GetChildrens())
            for (GameObject* child : spawn->GetChildrens()) buckets.push_back(child);
        return buckets;
    }
    // A bucket counts as dropping only when it has been activated and shows "Falling".
    static bool Dropping(GameObject* bucket)
    {
        return bucket->GetComponent<Activator>()->activated &&
               Game::IsState(bucket->GetComponent<SpriteRenderer>(), "Falling");
    }
    Enemy02* beast = nullptr;
};

TEST_F(BeastTest, EverySpawnPointGetsAHangingBucketAndIsRestocked)
{
    // Two right-hand points plus the two fixed left-hand ones make four spawn points in all.
    LoadBeast(2);
    Step(1);
    for (const char* group : {"LeftHazardSpawns", "RightHazardSpawns"})
        for (GameObject* spawn : Find(group)->GetChildrens()) {
            ASSERT_EQ(spawn->GetChildrens().size(), 1u) << spawn->GetName();
            GameObject* bucket = spawn->GetChildrens().front();
            EXPECT_EQ(bucket->GetName(), "Bucket");
            EXPECT_TRUE(Game::IsState(bucket->GetComponent<SpriteRenderer>(), "Hanging"));
            EXPECT_FALSE(bucket->GetComponent<Activator>()->activated);
            const Vector3 d = Game::WorldPosition(bucket) - Game::WorldPosition(spawn);
            // The sum of the absolute x and y offsets is near 0 only when the bucket sits exactly
            // on its spawn point.
            EXPECT_NEAR(std::fabs(d.x) + std::fabs(d.y), 0.0f, 1e-4f) << spawn->GetName();
        }
    // A destroyed bucket is replaced within two steps, keeping one bucket per spawn point.
    GameObject::Destroy(Buckets("RightHazardSpawns").front());
    Step(2);
    EXPECT_EQ(Buckets("RightHazardSpawns").size(), 2u);
    EXPECT_EQ(Buckets("LeftHazardSpawns").size(), 2u);
    EXPECT_EQ(GameObject::FindAll("Bucket").size(), 4u);
}

TEST_F(BeastTest, MissingBucketPrefabIsReportedOnceAndNotRetried)
{
    // The prefab is removed before loading so that every instantiation fails.
    std::filesystem::remove(BucketPrefab);
    const std::size_t mark = Debug::GetRecordCount();
    LoadBeast(2, Vector3(15.0f, -0.45f, 0.0f), false);
    Step(30);
    EXPECT_TRUE(Buckets("RightHazardSpawns").empty());
    // Over 30 steps, each failure message is logged only once, so the load is not retried every
    // step.
    EXPECT_EQ(SceneTesting::CountLogged(mark, "FallingBucket.prefab could not be instantiated"), 1u);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Prefab not found"), 1u);
    // A charge into the wall with empty spawn points drops nothing and still shakes.
    beast->charging = true;
    beast->OnGhostCollisionEnter(Box("RightBoundary"));
    EXPECT_GT(Get<CameraController>("Main Camera")->shakeTime, 0.0f);
}

TEST_F(BeastTest, ChargeIntoAWallDropsTwoBucketsOnItsSide)
{
    struct Case {
        int spawns;
        std::size_t dropped;
    };
    // A single spawn point drops its one bucket (two different ones cannot be drawn).
    const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 2}};
    for (const Case& c : cases) {
        LoadBeast(c.spawns);
        Step(1);
        CameraController* camera = Get<CameraController>("Main Camera");
        // Walking into a wall only stops it.
        beast->OnGhostCollisionEnter(Box("RightBoundary"));
        EXPECT_TRUE(beast->blocked);
        EXPECT_TRUE(beast->flipRequested);
        EXPECT_EQ(camera->shakeTime, 0.0f);
        beast->OnGhostCollisionExit(Box("RightBoundary"));
        EXPECT_FALSE(beast->blocked);

        beast->charging = true;
        beast->OnGhostCollisionEnter(Box("RightBoundary"));
        const std::vector<GameObject*> right = Buckets("RightHazardSpawns");
        ASSERT_EQ(right.size(), static_cast<std::size_t>(c.spawns));
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(right.begin(), right.end(), Dropping)), c.dropped) << c.spawns;
        const std::vector<GameObject*> left = Buckets("LeftHazardSpawns");
        EXPECT_EQ(std::count_if(left.begin(), left.end(), Dropping), 0) << c.spawns;
        // A charge into the wall shakes the camera for 1.0, drops buckets only on that side, and
        // does not hurt the beast.
        EXPECT_EQ(camera->shakeTime, 1.0f);
        EXPECT_FALSE(beast->dead);
    }
}

TEST_F(BeastTest, OnlyAChargeIntoTheGateKillsTheBeast)
{
    for (bool charging : {false, true}) {
        LoadBeast(2);
        Step(1);
        beast->charging = charging;
        beast->OnGhostCollisionEnter(Box("Gate"));
        // Both walking and charging into the gate block the beast; only a charge kills it.
        EXPECT_TRUE(beast->blocked);
        EXPECT_EQ(beast->dead, charging);
        // Only then is the way clear, and the hint says so.
        EXPECT_EQ(Get<UIManager>("Canvas")->instructionText->text == Enemy02::ClearHint, charging);
        EXPECT_EQ(beast->hitPending, charging);
        EXPECT_EQ(beast->health, charging ? 0 : 1);
        // Leaving a gate does not unblock it; leaving a breakable wall does.
        beast->OnGhostCollisionExit(Box("Gate"));
        EXPECT_TRUE(beast->blocked);
        beast->OnGhostCollisionExit(Box("BreakableWall"));
        EXPECT_FALSE(beast->blocked);
        if (charging) {
            ASSERT_TRUE(StepUntil([&] { return Find("Enemy02") == nullptr; }, 150));
        } else {
            Step(90);
            EXPECT_NE(Find("Enemy02"), nullptr);
        }
    }
}

TEST_F(BeastTest, ChargeSpeedDependsOnHealthAndStopsAtAWall)
{
    struct Case {
        int health, maxHealth;
        bool blocked, dead;
        float vx;
        BT_Node::State result;
        bool charging;
    };
    // At full health (1/1, 2/2) the charge runs at 8. Below the maximum (1/2, 0/3) it runs at 14.
    // With a maximum of 0 it stays at 8. A blocked beast succeeds and stops without charging, and
    // a dead one fails and stops.
    const Case cases[] = {
        {1, 1, false, false, 8.0f, BT_Node::Running, true},  {2, 2, false, false, 8.0f, BT_Node::Running, true},
        {1, 2, false, false, 14.0f, BT_Node::Running, true}, {0, 3, false, false, 14.0f, BT_Node::Running, true},
        {1, 0, false, false, 8.0f, BT_Node::Running, true},  {1, 1, true, false, 0.0f, BT_Node::Success, false},
        {1, 1, false, true, 0.0f, BT_Node::Failure, false},
    };
    LoadBeast(2, Vector3(15.0f, -0.45f, 0.0f));
    Step(1);
    BlackBoard* board = beast->Board();
    for (const Case& c : cases) {
        // Each case starts from the "Move" state, not charging, with a velocity of 1 to the right,
        // so the leaf's own changes are what get checked.
        Game::ChangeState(beast->spriteRenderer, "Move");
        board->charging = false;
        board->health = c.health;
        board->maxHealth = c.maxHealth;
        board->blocked = c.blocked;
        board->dead = c.dead;
        board->moveDirection = Vector2(1.0f, 0.0f);
        beast->rigidbody->velocity = Vector3(1.0f, 0.0f, 0.0f);
        EXPECT_EQ(EnemyLeaf::Charge(board), c.result) << c.health << "/" << c.maxHealth;
        EXPECT_FLOAT_EQ(beast->rigidbody->velocity.x, c.vx) << c.health << "/" << c.maxHealth;
        EXPECT_EQ(board->charging, c.charging) << c.health << "/" << c.maxHealth;
    }
}

TEST_F(BeastTest, SeenPlayerMakesItRaiseItsBackWaitForTheFadeAndCharge)
{
    // The player at 3 is in front of the right-facing beast, within its sight.
    LoadBeast(2, Vector3(3.0f, -0.45f, 0.0f));
    GameObject* back = Find("Back Platform");
    Platform* platform = back->GetComponent<Platform>();
    ASSERT_TRUE(StepUntil([&] { return beast->chasing; }, 120));
    // After the chase starts, the back platform is raised within 10 steps, moved to x 0.6 on the
    // faced side, and given a duration of 2.25.
    ASSERT_TRUE(StepUntil([&] { return platform->raised; }, 10));
    EXPECT_TRUE(back->GetIsActive());
    EXPECT_FLOAT_EQ(Game::LocalPosition(back).x, 0.6f); // on the side it faces
    EXPECT_FLOAT_EQ(platform->duration, 2.25f);
    Step(2);
    // Before charging, the beast stands still in "PreCharge" and shows Enemy02::ChargeHint.
    EXPECT_TRUE(Game::IsState(beast->spriteRenderer, "PreCharge"));
    EXPECT_EQ(beast->rigidbody->velocity.x, 0.0f);
    EXPECT_EQ(Get<UIManager>("Canvas")->instructionText->text, std::string(Enemy02::ChargeHint));
    EXPECT_TRUE(beast->hintShown);
    // It waits for the platform to fade out.
    Step(60);
    EXPECT_FALSE(beast->charging);
    // The charge starts only once the platform's alpha has reached 0; one step later it runs at 8
    // and the hint is gone.
    ASSERT_TRUE(StepUntil([&] { return beast->charging; }, 180));
    EXPECT_EQ(platform->spriteRenderer->color.a, 0);
    Step(1);
    EXPECT_FLOAT_EQ(beast->rigidbody->velocity.x, 8.0f);
    EXPECT_FALSE(beast->hintShown);
    // Touching the player during the charge hurts it; a walk does not.
    PlacePlayer(Game::WorldPosition(beast->GetGameObject()) + Vector3(0.5f, 0.05f, 0.0f));
    beast->OnGhostCollisionPersist(PlayerBox());
    EXPECT_EQ(player->health, 9);
    // Into the wall: the charge ends and the beast turns round.
    beast->OnGhostCollisionEnter(Box("RightBoundary"));
    Step(1);
    EXPECT_FALSE(beast->charging);
    beast->OnGhostCollisionExit(Box("RightBoundary"));
    ASSERT_TRUE(StepUntil([&] { return !beast->facingRight; }, 60));
}

TEST_F(BeastTest, BackPlatformRisesOnTheFacedSideUnlessBlocked)
{
    LoadBeast(2);
    Step(1);
    BlackBoard* board = beast->Board();
    Platform* platform = Get<Platform>("Back Platform");
    struct Case {
        bool facingRight, blocked, withBack;
        BT_Node::State result;
        float x;
    };
    // The third case repeats the first after the left-facing one, moving the platform back to 0.6.
    // The blocked case then fails and leaves it there, and with no back object the leaf fails too.
    const Case cases[] = {
        {true, false, true, BT_Node::Success, 0.6f},   {false, false, true, BT_Node::Success, -0.6f},
        {true, false, true, BT_Node::Success, 0.6f},   {false, true, true, BT_Node::Failure, 0.6f},
        {false, false, false, BT_Node::Failure, 0.6f},
    };
    for (const Case& c : cases) {
        board->facingRight = c.facingRight;
        board->blocked = c.blocked;
        board->backObject = c.withBack ? Find("Back Platform") : nullptr;
        // Clearing raised each time lets every case show whether this call raised the platform.
        platform->raised = false;
        EXPECT_EQ(EnemyLeaf::RaiseBackPlatform(board), c.result) << c.facingRight << c.blocked << c.withBack;
        EXPECT_FLOAT_EQ(X("Back Platform"), c.x) << c.facingRight << c.blocked << c.withBack;
        EXPECT_EQ(platform->raised, c.result == BT_Node::Success);
    }
    // A blocked beast does not get ready to charge either.
    board->blocked = true;
    // Being blocked also makes PrepareCharge fail.
    EXPECT_EQ(EnemyLeaf::PrepareCharge(board), BT_Node::Failure);
}

TEST_F(BeastTest, PlayerIsInReachJustAheadOfTheLastBox)
{
    LoadBeast(2);
    Step(1);
    BlackBoard* board = beast->Board();
    struct Case {
        bool facingRight;
        float x;
        bool inReach;
    };
    // Half the beast's box (0.75) plus the player's width (0.5), ahead only.
    const Case cases[] = {{true, 1.2f, true},   {true, 1.3f, false},   {true, -1.0f, false},
                          {false, -1.2f, true}, {false, -1.3f, false}, {false, 1.0f, false}};
    for (const Case& c : cases) {
        board->facingRight = c.facingRight;
        PlacePlayer(Vector3(c.x, -0.45f, 0.0f));
        EXPECT_EQ(EnemyLeaf::IsPlayerInReach(board), c.inReach ? BT_Node::Success : BT_Node::Failure)
            << c.facingRight << " " << c.x;
    }
}

TEST_F(BeastTest, WalkingBeastDoesNotHurtThePlayer)
{
    LoadBeast(2);
    Step(1);
    PlacePlayer(Vector3(0.5f, -0.45f, 0.0f));
    // Contact from a beast that is not charging does no damage.
    beast->OnGhostCollisionPersist(PlayerBox());
    EXPECT_EQ(player->health, 10);
    // Touching the player on enter makes the beast see it.
    beast->OnGhostCollisionEnter(PlayerBox());
    EXPECT_TRUE(beast->playerSeen);
}

} // namespace
} // namespace GameTesting
