/*
 * Tests the first book's boss fight by building an arena level in code, writing every prefab and
 * clip the boss loads, and then either stepping frames so the boss's behaviour tree runs or
 * stopping the tree and calling single leaves and contact handlers directly. Boss01Test::SetUp
 * writes the assets before each test. LoadArena builds the page, boss and player and caches the
 * boss, player and blackboard. FreezeBrain detaches the tree root so a test can set blackboard
 * fields and call a leaf without the tree acting in the same frame, and the test hands the root
 * back with SetRoot when the tree is needed again. ShotTest adds a loose projectile and far-off
 * targets to check what each hit does.
 */
#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "bosses/Boss01.h"
#include "bosses/Boss1Projectile.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "enemies/Enemy01.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "props/Platform.h"
#include "reflection/Serialiser.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace GameTesting {
namespace {

// Paths the boss code instantiates from; SetUp writes each of them before every test, so the last
// test can delete them and still leave the next test a full set.
constexpr const char* BossPrefab = "Assets/Prefabs/Boss01.prefab";
constexpr const char* ShotPrefab = "Assets/Prefabs/Projectile.prefab";
constexpr const char* MonsterPrefab = "Assets/Prefabs/Enemy1.prefab";
constexpr const char* SplatterPrefab = "Assets/Prefabs/InkSplatter.prefab";
constexpr const char* DualSplatterPrefab = "Assets/Prefabs/InkSplatterDual.prefab";
constexpr const char* SpeedlinesPrefab = "Assets/Prefabs/Speedlines.prefab";

// SetUp writes these as silent clips; tests compare ClipOf a source with these paths to see which
// roar, swing or music the boss picked.
constexpr const char* IntroRoar = "Assets/Book 01/Boss/SFX - Book 01 Intro Roar.wav";
constexpr const char* WakeupRoar = "Assets/Book 01/Boss/SFX - Book 01 Wakeup Roar.wav";
constexpr const char* BossMusic = "Assets/Book 01/Boss/BGM - Boss01.wav";
constexpr const char* PageMusic = "Assets/Book 01/BGM - Book 01 Page 3.ogg";
constexpr const char* SwingClip = "Assets/Book 01/Boss/boss01_swing.wav";

// The boss on the test sheet (its "Idle" and "Die" come with the sheet and "Idle"
// plays from the start): the ghost head box first (offset to the back-left), a middle
// ghost body box, the charge hit box last (its width sets the punch reach to 0.6 +
// the player's 0.5), a kinematic body, a sound source, and the "Thud" platform.
GameObject* BossObject(Content::LevelBuilder& b, GameObject* parent, Vector3 at, bool withThud = true)
{
    // Tests find the boss by this name and count it to see that a restart leaves exactly one.
    GameObject* boss = b.Object("Boss01", parent, at);
    SpriteRenderer* sprite = b.Sprite(boss, GameTest::Sheet);
    // Tests only read the current state's name, never its frames. The three states marked true
    // (Move, Charge, Confuse) are the ones held for many frames.
    AddState(sprite, "Intro", 42, 45);
    AddState(sprite, "Move", 14, 21, true);
    AddState(sprite, "Flip", 22, 24);
    AddState(sprite, "Punch", 25, 27);
    AddState(sprite, "PostPunch", 28, 29);
    AddState(sprite, "Shoot", 30, 31);
    AddState(sprite, "PostShoot", 42, 43);
    AddState(sprite, "PreCharge", 44, 45);
    AddState(sprite, "Charge", 46, 47, true);
    AddState(sprite, "PostCharge", 0, 1);
    AddState(sprite, "Confuse", 2, 5, true);
    AddState(sprite, "Roar", 6, 9);
    // Box order is relied on: Boxes() returns the head first, the body second and the charge box
    // last. The head's -0.2 X offset matches a boss facing left, and HeadOffsetFollowsTheFacing
    // expects it to become +0.2 when facing right.
    b.Box(boss, Vector2(1.2f, 0.4f), Vector3(-0.2f, 0.8f, 0.0f), true);
    b.Box(boss, Vector2(1.6f, 1.6f), {}, true);
    // Its 1.2 width gives the punch reach: half of it (0.6) plus the player's half width (0.5) is
    // 1.1 from the box centre.
    b.Box(boss, Vector2(1.2f, 1.2f), Vector3(0.0f, -0.3f, 0.0f), true);
    // Kinematic, so the velocity read back during a charge is exactly what the boss set (10, or
    // 17.5 once hurt).
    b.Body(boss, Rigidbody::Kinematic, false);
    b.Audio(boss, "");
    b.Add<Boss01>(boss);
    if (withThud) {
        // Placed behind and above the head as a child. After a stun the tests expect a negative
        // local X, on the side the boss faces. A restarted boss must pick up its own copy as
        // backObject.
        GameObject* thud = b.Object("Thud", boss, Vector3(0.4f, 1.1f, 0.0f));
        b.Sprite(thud, GameTest::Sheet, 0xFFFFFFFFu, true);
        b.Box(thud, Vector2(1.0f, 0.2f));
        b.Add<Platform>(thud)->delay = 1.0f;
    }
    return boss;
}

// What the page around the boss holds; each piece can be left out.
struct Arena {
    // Each flag left on adds one named object the boss looks for.
    // MissingObjectsAndPrefabsNeverStopTheFight turns all of them but the boss UI off.
    bool hud = true, bossUi = true, inkblobs = true, barrier = true, canopy = true, walls = true, music = true;
    // With the walls at -6 and 6, CanShoot refuses within 2.8 of the faced wall, which puts its
    // limits at X -3.2 and 3.2.
    float leftWall = -6.0f, rightWall = 6.0f;
    // The boss's place on the page, which sits 0.5 higher than the world origin.
    Vector3 bossAt{0.0f, -0.5f, 0.0f};
    // The default player stands 3.8 in front of the left-facing boss's head (head centre at -0.2),
    // well inside its 10-unit sight. A default arena therefore starts the intro as soon as the
    // tree runs.
    Vector3 playerAt{-4.0f, -0.45f, 0.0f};
    // A small ledge under the player's place, above the line of the shots and the charge.
    bool ledge = false;
};

// A ghost marker.
GameObject* Marker(Content::LevelBuilder& b, const std::string& name, Vector3 at, Vector2 size = Vector2(0.5f, 2.0f))
{
    // A ghost box on an unparented object, so contacts are reported without blocking anything. The
    // default 0.5 x 2 is the wall size; ShotTest passes other sizes for its targets.
    GameObject* marker = b.Object(name, nullptr, at);
    b.Box(marker, size, {}, true);
    return marker;
}

// Reaches a behaviour's tree (kept for the engine and the behaviour itself).
struct TreeOf : Boss01 {
    // Naming the member through a class derived from Boss01 passes the protected-access check. The
    // resulting pointer to a Boss01 member is then applied to any Boss01. The struct itself is
    // never created.
    static BehaviorTree& Get(Boss01* boss) { return boss->*(&TreeOf::tree); }
};

// Each TEST_F gets a fresh fixture. The asset files from SetUp are rewritten every time, so
// deletions in one test never reach another.
class Boss01Test : public GameTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; everything written below goes into the asset folders it
        // prepares.
        GameTest::SetUp();
        for (const char* clip : {IntroRoar, WakeupRoar, BossMusic, PageMusic, SwingClip}) WriteSilence(clip);
        // The prefab places the boss at (1, 2). The restart test expects a fresh copy's
        // startPosition to be this spot, taken before the restart moves it.
        WritePrefab(BossPrefab,
                    [](Content::LevelBuilder& b) { return BossObject(b, nullptr, Vector3(1.0f, 2.0f, 0.0f)); });
        // The box offset (0.1, 0.05) matters: the dual splash must appear at the shot's place plus
        // this offset. The name EnemyProjectile is what tests count.
        WritePrefab(ShotPrefab, [](Content::LevelBuilder& b) {
            GameObject* shot = b.Object("EnemyProjectile");
            b.Sprite(shot, Sheet, 0xFFFFFFFFu, true);
            b.Box(shot, Vector2(0.3f, 0.3f), Vector3(0.1f, 0.05f, 0.0f), true);
            b.Body(shot, Rigidbody::Kinematic, false);
            b.Audio(shot, "");
            b.Add<Boss1Projectile>(shot);
            return shot;
        });
        // Named "Ink Monster" so ShotTest::Monsters can count every monster on the page.
        WritePrefab(MonsterPrefab, [](Content::LevelBuilder& b) {
            GameObject* monster = b.Object("Ink Monster");
            b.Sprite(monster, Sheet, 0xFFFFFFFFu, true);
            b.Box(monster, Vector2(1.0f, 1.0f), {}, true);
            b.Body(monster, Rigidbody::Kinematic, false);
            b.Audio(monster, "");
            b.Add<Enemy01>(monster);
            return monster;
        });
        // Five debris kinds, FallingSpammable1 to 5, each just a kinematic body. Spammables() adds
        // up all five, and the stun test expects every kind to drop at least once.
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "FallingSpammable" + std::to_string(i);
            WritePrefab("Assets/Prefabs/" + name + ".prefab", [&](Content::LevelBuilder& b) {
                GameObject* debris = b.Object(name);
                b.Body(debris, Rigidbody::Kinematic, false);
                return debris;
            });
        }
        // This one gets a sprite because the stomp test reads its flip flag. The dual splatter and
        // speedlines are bare objects found only by name.
        WritePrefab(SplatterPrefab, [](Content::LevelBuilder& b) {
            GameObject* splatter = b.Object("Ink Splatter");
            b.Sprite(splatter, Sheet, 0xFFFFFFFFu, true);
            return splatter;
        });
        WritePrefab(DualSplatterPrefab, [](Content::LevelBuilder& b) { return b.Object("Ink Splatter Dual"); });
        WritePrefab(SpeedlinesPrefab, [](Content::LevelBuilder& b) { return b.Object("Speedlines"); });
    }

    // `extra` runs after the boss is built and before the player, so ShotTest's targets exist
    // before anything is cached.
    void LoadArena(const Arena& arena = Arena{}, const std::function<void(Content::LevelBuilder&)>& extra = {})
    {
        Load([&](Content::LevelBuilder& b) {
            GameObject* logic = b.Object("Game Logic");
            // The level's music source. Tests expect its clip to become the boss music at the
            // intro and the page music again on defeat or restart.
            if (arena.music) b.Audio(logic, "");
            Scenes::Camera(b);
            if (arena.hud) {
                GameObject* canvas = Scenes::Hud(b);
                if (arena.bossUi) {
                    // Both bars start hidden. The intro shows them; death and restart hide them
                    // again.
                    GameObject* ui = b.Object("Boss UI", canvas);
                    b.Object("Boss 01 HealthBar Frame", ui)->SetActive(false);
                    GameObject* bar = b.Object("Boss 01 HealthBar", ui, Vector3(3.05f, 0.0f, 0.0f));
                    bar->SetActive(false);
                }
            }
            // Spans X -20 to 20 under everything. Its box doubles as a contact that is neither
            // wall nor player, which the boss must ignore.
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Floor");
            // The ledge runs from one unit left to one unit right of the player, 0.55 below its
            // centre. With the cycle tests' playerAt.y of 1.55 it sits at 1.0, above a shot
            // leaving at -0.4 and above the charge, so only a punch can hurt.
            if (arena.ledge)
                Scenes::Ground(b, arena.playerAt.x - 1.0f, arena.playerAt.x + 1.0f, arena.playerAt.y - 0.55f, nullptr,
                               "Ledge");
            if (arena.walls) {
                // Found by name. CanShootUnlessCloseToTheWallItFaces destroys both to check a
                // level without walls.
                Marker(b, "LeftBoundary", Vector3(arena.leftWall, 0.0f, 0.0f));
                Marker(b, "RightBoundary", Vector3(arena.rightWall, 0.0f, 0.0f));
            }
            if (arena.inkblobs) {
                // The group starts with a puddle that has no Enemy01. The defeat tests expect it
                // to survive while real monsters under the group die.
                GameObject* group = b.Object("Inkblobs", nullptr, Vector3(0.0f, 5.0f, 0.0f));
                b.Object("Ink Puddle", group); // no monster: left alone
            }
            if (arena.barrier) {
                // The barrier right of the arena. Defeat must play its "Disappear" and disable its
                // solid box to open the way.
                GameObject* barrier = b.Object("InkBlob02", nullptr, Vector3(9.0f, 0.0f, 0.0f));
                AddState(b.Sprite(barrier, Sheet), "Disappear", 10, 13);
                b.Box(barrier, Vector2(1.0f, 3.0f));
            }
            if (arena.canopy) {
                // Switched to "Shaking" while the boss is stunned and back to "Default" by the
                // roar or a restart.
                GameObject* canopy = b.Object("Canopy", nullptr, Vector3(0.0f, 4.0f, 0.0f));
                SpriteRenderer* sprite = b.Sprite(canopy, Sheet, 0xFFFFFFFFu, true);
                AddState(sprite, "Default", 0, 0);
                AddState(sprite, "Shaking", 1, 2, true);
            }
            // The page sits 0.5 up, so the boss at local (0, -0.5) stands at the world origin.
            // Shots, splatters and debris are expected under this object.
            GameObject* page = b.Object("Page", nullptr, Vector3(0.0f, 0.5f, 0.0f));
            BossObject(b, page, arena.bossAt);
            if (extra) extra(b);
            Scenes::Player(b, arena.playerAt);
        });
        // Cached once per load. After RestartFight, `boss` still names the old component, so the
        // restart tests fetch the new one by name. An ASSERT here returns only from this helper.
        boss = Get<Boss01>("Boss01");
        player = Get<Player>("Player");
        ASSERT_NE(boss, nullptr);
        ASSERT_NE(player, nullptr);
        board = boss->Board();
    }

    // An arena whose player stands behind the boss, out of its sight: the tree has no
    // branch running when it is stopped.
    static Arena OutOfSight()
    {
        // X 15 is 15.2 behind the left-facing head, past the 5-unit rear sight plus the player's
        // 0.25 half width. The tree never starts the intro.
        Arena arena;
        arena.playerAt = Vector3(15.0f, -0.45f, 0.0f);
        return arena;
    }
    // The boss has seen the player and played its intro; its runs are used up, so that
    // the tree goes straight to its attacks.
    void ReadyToFight()
    {
        // Setting the move timer to its full duration leaves no walking time, so the next pass
        // picks an attack.
        board->introDone = true;
        board->chasing = true;
        board->moveTimer = board->moveDuration;
    }
    // Stops the boss's tree (Update still runs); the returned root starts it again.
    BT_RootNode* FreezeBrain()
    {
        // Only the root pointer is swapped; Update keeps running, so animation, facing and
        // contacts still work. The returned root must be passed back through SetRoot to start the
        // tree again.
        BT_RootNode* brain = TreeOf::Get(boss).GetRoot();
        TreeOf::Get(boss).SetRoot(nullptr);
        return brain;
    }
    void Show(const char* state)
    {
        // Playing after the change starts the state's animation from its first frame, as the
        // tree's own change would.
        Game::ChangeState(boss->spriteRenderer, state);
        boss->spriteRenderer->animation.Play();
    }
    std::string State() const { return Game::CurrentState(boss->spriteRenderer); }
    // Returns the sprite colliders in component order: head, body, charge box, as built by
    // BossObject.
    std::vector<SpriteCollider*> Boxes(GameObject* object) const
    {
        std::vector<SpriteCollider*> boxes;
        for (Component* component : object->GetAllComponents())
            if (auto* box = dynamic_cast<SpriteCollider*>(component)) boxes.push_back(box);
        return boxes;
    }
    // The first collider of a named object, passed to the contact handlers in place of a physics
    // contact.
    Collider& Box(const char* name) { return *Game::FirstBox(Find(name)); }
    std::string Hint() { return Get<UIManager>("Canvas")->instructionText->text; }
    static std::string ClipOf(const AudioSource* source)
    {
        // Returns empty when there is no source or no clip, so such a source matches none of the
        // clip paths.
        return source && source->GetAudioClip() ? source->GetAudioClip()->GetFilePath() : std::string();
    }
    void PlacePlayer(Vector3 at, float vy = 0.0f)
    {
        // Replaces the whole velocity, so horizontal motion is zeroed as well.
        Game::SetWorldPosition(Find("Player"), at);
        player->rigidbody->velocity = Vector3(0.0f, vy, 0.0f);
    }
    // The player's centre just above the boss's head, falling onto it.
    void StompPosition(float above = 0.1f, float vy = -2.0f)
    {
        // Head centre (x - 0.2, y + 0.8), half its height 0.2, plus 0.45 of the player's 1.
        const Vector3 head = Game::WorldPosition(boss->GetGameObject()) + Vector3(-0.2f, 0.8f, 0.0f);
        // With the boss at the origin, the head's centre is at (-0.2, 0.8) and its top at 1.0. The
        // player's centre therefore lands at 1.0 + 0.45 + 0.1 = 1.55 by default, falling at 2
        // units a second.
        PlacePlayer(head + Vector3(0.0f, 0.2f + 0.45f + above, 0.0f), vy);
    }
    // Counts every live object with this exact name.
    std::size_t Count(const std::string& name) const { return GameObject::FindAll(name).size(); }
    std::size_t Spammables() const
    {
        std::size_t n = 0;
        for (int i = 1; i <= 5; ++i) n += Count("FallingSpammable" + std::to_string(i));
        return n;
    }

    Boss01* boss = nullptr;
    BlackBoard* board = nullptr;
    Player* player = nullptr;
};

// ----------------------------------------------------------------------------- waking up

TEST_F(Boss01Test, SleepsUntilThePlayerComesIntoSight)
{
    // One load per case: a player at a given distance from the head, and whether the boss should
    // notice it.
    struct Case {
        float ahead; // the player's distance ahead of the head's centre (negative: behind)
        bool seen;
    };
    // Sight (10, 2.5) in front and half of it behind, to the player's near edge (0.25).
    const Case cases[] = {{10.2f, true}, {10.35f, false}, {-5.2f, true}, {-5.35f, false}};
    for (const Case& c : cases) {
        Arena arena;
        // The cases put the player as far out as X -10.55, well past the walls at -6, so the walls
        // are left out.
        arena.walls = false;
        // The boss faces left; its head centre is at world X -0.2.
        arena.playerAt = Vector3(-0.2f - c.ahead, -0.45f, 0.0f);
        LoadArena(arena);
        // Sixty frames give the tree time to notice the player.
        Step(60);
        EXPECT_EQ(boss->introStarted, c.seen) << c.ahead;
        EXPECT_EQ(board->chasing, c.seen) << c.ahead;
        if (!c.seen) {
            // Dormant: it stands where it was, in its rest state, with no fight shown.
            EXPECT_EQ(State(), "Idle") << c.ahead;
            // A local X of 0 means the boss never walked.
            EXPECT_FLOAT_EQ(Game::LocalPosition(boss->GetGameObject()).x, 0.0f) << c.ahead;
            EXPECT_FALSE(Find("Boss 01 HealthBar")->GetIsActive()) << c.ahead;
            // Speedlines are only made by the intro, so their absence shows the intro never ran.
            EXPECT_EQ(Find("Speedlines"), nullptr) << c.ahead;
        }
    }
}

TEST_F(Boss01Test, IntroStagesTheFightOnce)
{
    LoadArena();
    CameraController* camera = Get<CameraController>("Main Camera");
    // Waits for "Intro", then one more frame so that frame's staging (shake, hint, music, bars,
    // speedlines) has happened.
    ASSERT_TRUE(StepUntil([&] { return State() == "Intro"; }, 30));
    Step(1);
    EXPECT_TRUE(boss->introStarted);
    EXPECT_GT(camera->shakeTime, 0.9f);
    EXPECT_EQ(Hint(), Boss01::FightHint);
    EXPECT_EQ(ClipOf(boss->source), IntroRoar);
    EXPECT_EQ(ClipOf(Get<AudioSource>("Game Logic")), BossMusic);
    EXPECT_TRUE(Get<AudioSource>("Game Logic")->IsPlaying());
    EXPECT_TRUE(Get<AudioSource>("Game Logic")->IsLoop());
    EXPECT_TRUE(Find("Boss 01 HealthBar")->GetIsActive());
    EXPECT_TRUE(Find("Boss 01 HealthBar Frame")->GetIsActive());
    GameObject* lines = Find("Speedlines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetParent(), Find("Canvas"));
    EXPECT_EQ(Game::LocalPosition(lines).z, 1.0f);
    EXPECT_EQ(Game::LocalPosition(lines).x, 0.0f);
    // The intro clears the move timer and stops the boss.
    EXPECT_EQ(board->moveTimer, 0.0f);
    EXPECT_EQ(boss->rigidbody->velocity.x, 0.0f);

    // When the intro has run it is done for good; the staging is not repeated even if
    // "Intro" shows again.
    ASSERT_TRUE(StepUntil([&] { return board->introDone; }, 60));
    // With the tree stopped, "Intro" is shown by hand. A second speedlines object or a changed
    // hint would mean the staging ran again.
    BT_RootNode* brain = FreezeBrain();
    Get<UIManager>("Canvas")->ShowInstruction("something else", 0.0f);
    Show("Intro");
    Step(3);
    EXPECT_EQ(Count("Speedlines"), 1u);
    EXPECT_EQ(Hint(), "something else");
    // Called once the intro is done, the Intro leaf fails at once, clears playerSeen and keeps
    // chasing on, so the tree moves on to the fight.
    board->playerSeen = true;
    board->chasing = false;
    EXPECT_EQ(BossLeaf::Intro(board), BT_Node::Failure);
    EXPECT_FALSE(board->playerSeen);
    EXPECT_TRUE(board->chasing);
    TreeOf::Get(boss).SetRoot(brain);
}

// ----------------------------------------------------------------------------- leaves

TEST_F(Boss01Test, CanShootUnlessCloseToTheWallItFaces)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    struct Case {
        float x;
        bool facingRight, walls, canShoot;
    };
    // Walls at -6 and 6; within 2.8 of the faced wall it holds its fire.
    const Case cases[] = {
        {-3.2f, false, true, false}, {-3.1f, false, true, true}, {-3.2f, true, true, true},   {3.2f, true, true, false},
        {3.1f, true, true, true},    {3.2f, false, true, true},  {-5.0f, false, false, true}, // no walls in the level
    };
    for (const Case& c : cases) {
        // Only the final case removes the walls. The step lets the destruction take effect before
        // CanShoot searches for them.
        if (!c.walls) {
            GameObject::Destroy(Find("LeftBoundary"));
            GameObject::Destroy(Find("RightBoundary"));
            Step(1);
        }
        Game::SetWorldPosition(boss->GetGameObject(), Vector3(c.x, 0.0f, 0.0f));
        board->facingRight = c.facingRight;
        EXPECT_EQ(BossLeaf::CanShoot(board), c.canShoot ? BT_Node::Success : BT_Node::Failure)
            << c.x << (c.facingRight ? " right" : " left");
    }
    TreeOf::Get(boss).SetRoot(brain);
}

TEST_F(Boss01Test, PlayerIsLuredOnlyNearTheMiddleOfThePage)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    struct Case {
        float x;
        bool lured;
    };
    // Lured within 5 of the page's middle (X 0): 5.0 still counts, 5.05 and -7.0 do not. A failure
    // also shows the lure hint.
    const Case cases[] = {{-5.0f, true}, {5.0f, true}, {0.0f, true}, {5.05f, false}, {-7.0f, false}};
    for (const Case& c : cases) {
        // The hint is reset each case so a previous failure's text cannot carry over.
        Get<UIManager>("Canvas")->ShowInstruction("before", 0.0f);
        PlacePlayer(Vector3(c.x, -0.45f, 0.0f));
        EXPECT_EQ(BossLeaf::IsPlayerLured(board), c.lured ? BT_Node::Success : BT_Node::Failure) << c.x;
        EXPECT_EQ(Hint(), c.lured ? "before" : "Step out to lure its charge!") << c.x;
    }
    TreeOf::Get(boss).SetRoot(brain);
}

TEST_F(Boss01Test, ShotLeavesFromTheFeetTowardTheFacing)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    for (bool right : {false, true}) {
        board->facingRight = right;
        // Shots pile up across the loop: one after the left shot, two after the right. The newest
        // is taken as the last one FindAll returns.
        BossLeaf::Fire(board);
        std::list<GameObject*> shots = GameObject::FindAll("EnemyProjectile");
        ASSERT_EQ(shots.size(), right ? 2u : 1u);
        GameObject* shot = shots.back();
        EXPECT_EQ(shot->GetParent(), Find("Page"));
        // Boss at world (0, 0); head box 1.2 x 0.4.
        const Vector3 at = Game::WorldPosition(shot);
        // The shot leaves half the head width (0.6) out on the faced side and 0.4 below the boss's
        // origin, moving at 8 units a second.
        EXPECT_NEAR(at.x, right ? 0.6f : -0.6f, 1e-5f);
        EXPECT_NEAR(at.y, -0.4f, 1e-5f);
        EXPECT_EQ(shot->GetComponent<SpriteRenderer>()->isFlip[0], right);
        EXPECT_EQ(shot->rigidbody->velocity.x, right ? 8.0f : -8.0f);
        EXPECT_EQ(shot->rigidbody->velocity.y, 0.0f);
    }
    TreeOf::Get(boss).SetRoot(brain);
}

// ----------------------------------------------------------------------------- the cycle

TEST_F(Boss01Test, PunchesInReachShootsOutOfReachAndNeitherNearTheFacedWall)
{
    struct Case {
        const char* label;
        float bossX, playerX;
        const char* first; // the first of Punch, Shoot, PreCharge to show
        int health;        // the player's, after the first attack
    };
    // Reach 1.1 from the hit box centre; the left wall at -6.
    const Case cases[] = {
        {"in reach", -2.5f, -3.3f, "Punch", 8},
        {"out of reach", -2.5f, -4.0f, "Shoot", 10},
        {"out of reach near the wall", -3.5f, -4.9f, "PreCharge", 10},
    };
    for (const Case& c : cases) {
        Arena arena;
        arena.bossAt = Vector3(c.bossX, -0.5f, 0.0f);
        // The player stands on the ledge at Y 1.55, where only a punch reaches.
        arena.playerAt = Vector3(c.playerX, 1.55f, 0.0f);
        arena.ledge = true;
        LoadArena(arena);
        ReadyToFight();
        std::string first;
        // Records the first of the three attack states seen within 120 frames.
        ASSERT_TRUE(StepUntil(
            [&] {
                const std::string s = State();
                if (s == "Punch" || s == "Shoot" || s == "PreCharge") first = s;
                return !first.empty();
            },
            120))
            << c.label;
        EXPECT_EQ(first, c.first) << c.label;
        if (first == "Punch" || first == "Shoot") {
            EXPECT_EQ(ClipOf(board->audioSource), SwingClip) << c.label;
        }
        // Waits for the attack to end, plus one frame, so its damage or shot has been applied
        // before checking.
        ASSERT_TRUE(StepUntil([&] { return State() != first; }, 60)) << c.label;
        Step(1);
        EXPECT_EQ(player->health, c.health) << c.label;
        EXPECT_EQ(Count("EnemyProjectile") > 0, first == "Shoot") << c.label;
    }
}

TEST_F(Boss01Test, PunchHurtsOnlyAPlayerStillInReach)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    struct Case {
        float playerX;
        bool facingRight;
        int health;
        float push; // sign of the knockback
    };
    // Facing left at -1.0: in reach, 2 damage, pushed left. Facing right at 1.0: the same to the
    // right. At -1.2 the player is out of reach. At 1.0 behind a left-facing boss it is not hit.
    const Case cases[] = {
        {-1.0f, false, 8, -1.0f}, {1.0f, true, 8, 1.0f}, {-1.2f, false, 10, 0.0f}, {1.0f, false, 10, 0.0f}};
    for (const Case& c : cases) {
        // A hit makes the player invulnerable, so each case restores health, invulnerability and
        // force.
        player->invulnerable = false;
        player->health = 10;
        board->facingRight = c.facingRight;
        PlacePlayer(Vector3(c.playerX, -0.45f, 0.0f));
        player->rigidbody->force = Vector3(0.0f, 0.0f, 0.0f);
        // The swing plays to its end first.
        EXPECT_EQ(BossLeaf::Punch(board), BT_Node::Running);
        boss->spriteRenderer->animation.Pause();
        EXPECT_EQ(BossLeaf::Punch(board), BT_Node::Success);
        EXPECT_EQ(player->health, c.health) << c.playerX;
        if (c.push != 0.0f) {
            EXPECT_EQ(player->rigidbody->force.x > 0.0f, c.push > 0.0f) << c.playerX;
        }
        // Back to "Idle" so the next case's first Punch call starts a new swing.
        Show("Idle");
    }
    TreeOf::Get(boss).SetRoot(brain);
}

TEST_F(Boss01Test, ChargeEndsAtTheWallThenItStandsStunnedAndRoars)
{
    struct Case {
        int health;
        float speed;
    };
    // Any damage taken makes the charge 1.75 times faster.
    const Case cases[] = {{10, 10.0f}, {9, 17.5f}};
    for (const Case& c : cases) {
        Arena arena;
        // The player stands 1.5 from the boss, out of punch reach and above the shots, and the
        // boss is 3.5 from the left wall, so it shoots three times before charging.
        arena.bossAt = Vector3(-2.5f, -0.5f, 0.0f);
        arena.playerAt = Vector3(-4.0f, 1.55f, 0.0f);
        arena.ledge = true;
        LoadArena(arena);
        ReadyToFight();
        board->health = c.health;
        int shots = 0;
        std::string last;
        ASSERT_TRUE(StepUntil(
            [&] {
                const std::string s = State();
                if (s == "Shoot" && last != "Shoot") ++shots;
                last = s;
                return s == "PreCharge";
            },
            600));
        EXPECT_EQ(shots, 3);
        Step(1);
        // The boss's own source is stopped once the charge wind-up begins.
        EXPECT_FALSE(boss->source->IsPlaying());
        ASSERT_TRUE(StepUntil([&] { return State() == "Charge"; }, 60));
        Step(1);
        EXPECT_TRUE(board->charging);
        EXPECT_FLOAT_EQ(boss->rigidbody->velocity.x, -c.speed) << c.health;
        // During the charge the head box is off and the body and charge boxes are on. The stun
        // swaps head and charge box over.
        std::vector<SpriteCollider*> boxes = Boxes(boss->GetGameObject());
        EXPECT_FALSE(boxes.front()->GetIsEnabled());
        EXPECT_TRUE(boxes[1]->GetIsEnabled());
        EXPECT_TRUE(boxes.back()->GetIsEnabled());

        // It runs into the left wall.
        ASSERT_TRUE(StepUntil([&] { return !board->charging; }, 120));
        EXPECT_TRUE(board->blocked);
        // The wall sits at -6, so the boss must be past -4.5 when the charge stops.
        EXPECT_LT(Game::WorldPosition(boss->GetGameObject()).x, -4.5f);
        ASSERT_TRUE(StepUntil([&] { return State() == "Confuse"; }, 60));
        Platform* thud = Get<Platform>("Thud");
        EXPECT_TRUE(thud->raised);
        // The stun raises the back platform for 5 seconds.
        EXPECT_EQ(thud->duration, 5.0f);
        EXPECT_LT(Game::LocalPosition(Find("Thud")).x, 0.0f); // on the side it faces
        Step(1);
        EXPECT_TRUE(boxes.front()->GetIsEnabled());
        EXPECT_FALSE(boxes.back()->GetIsEnabled());
        EXPECT_EQ(Hint(), "Jump on its head!");
        EXPECT_TRUE(Game::IsState(Get<SpriteRenderer>("Canopy"), "Shaking"));

        // Five seconds of stun, with debris raining, then the roar blows the player away.
        int stunned = 1;
        // Counts the stunned frames until the roar. At the default step, 5 seconds is about 300
        // frames, and one drop every 0.3 s gives about 16 debris, hence 15 to 17.
        ASSERT_TRUE(StepUntil(
            [&] {
                if (State() == "Confuse") ++stunned;
                return State() == "Roar";
            },
            400));
        EXPECT_NEAR(stunned, 300, 2);
        EXPECT_GE(Spammables(), 15u);
        EXPECT_LE(Spammables(), 17u);
        // Pushed away from the boss (to the right), whatever push it was in.
        EXPECT_TRUE(player->knockedBack);
        // The boss lies left of the player after charging into the left wall, so the roar pushes
        // right.
        EXPECT_GT(player->rigidbody->velocity.x, 0.0f);
        Step(1);
        EXPECT_EQ(Hint(), Boss01::FightHint);
        EXPECT_EQ(ClipOf(boss->source), WakeupRoar);
        EXPECT_TRUE(Game::IsState(Get<SpriteRenderer>("Canopy"), "Default"));
        // Out of the stun the head box is off again, so it cannot be stomped.
        EXPECT_FALSE(boxes.front()->GetIsEnabled());
    }
}

TEST_F(Boss01Test, StunDropsOneObjectEachIntervalWithoutCarryingTimeOver)
{
    Arena arena;
    LoadArena(arena);
    BT_RootNode* brain = FreezeBrain();
    // A 5-degree tilt on the boss; every dropped piece must carry the same world rotation.
    if (boss->GetGameObject()->transform) boss->GetGameObject()->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 5.0f));
    Show("Confuse");
    // Frames of 0.2 s: the timer reaches 0.3 every second frame and starts again from 0
    // (kept over, the extra 0.1 would make it every one and a half frames).
    std::vector<std::size_t> counts;
    for (int i = 0; i < 10; ++i) {
        Frame(0.2f);
        counts.push_back(Spammables());
    }
    // With 0.2-second frames the timer reaches 0.2, then 0.4; 0.4 passes 0.3, so one piece drops
    // and the timer restarts at 0. That gives a drop every second frame.
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5}));
    // Many more, to see where they land: local X in [-7.25, 8.25] at local Y 3 on the page.
    for (int i = 0; i < 150; ++i) Frame(0.2f);
    float lowest = 100.0f, highest = -100.0f;
    std::vector<int> kinds(5, 0);
    for (int k = 1; k <= 5; ++k)
        for (GameObject* debris : GameObject::FindAll("FallingSpammable" + std::to_string(k))) {
            ++kinds[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(debris->GetParent(), Find("Page"));
            const Vector3 local = Game::LocalPosition(debris);
            EXPECT_FLOAT_EQ(local.y, 3.0f);
            lowest = std::min(lowest, local.x);
            highest = std::max(highest, local.x);
            EXPECT_NEAR(debris->transform->GetWorldRotation().z, 5.0f, 1e-4f);
        }
    EXPECT_GE(lowest, -7.25f);
    EXPECT_LE(highest, 8.25f);
    EXPECT_LT(lowest, -5.0f);
    EXPECT_GT(highest, 6.0f);
    for (int n : kinds) EXPECT_GT(n, 0);
    // Out of the stun the timer is dropped and nothing more falls.
    Show("Idle");
    // One frame out of "Confuse" clears the spawn timer; the next two frames must drop nothing.
    Frame(0.2f);
    EXPECT_EQ(boss->spawnTimer, 0.0f);
    const std::size_t after = Spammables();
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_EQ(Spammables(), after);
    EXPECT_FALSE(Boxes(boss->GetGameObject()).front()->GetIsEnabled());
    TreeOf::Get(boss).SetRoot(brain);
}

TEST_F(Boss01Test, HeadOffsetFollowsTheFacing)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    for (bool right : {true, false, true}) {
        board->facingRight = right;
        // The head offset is applied in Update, so each facing change needs a frame before it
        // shows.
        Step(1);
        EXPECT_FLOAT_EQ(board->collider->offset.x, right ? 0.2f : -0.2f);
    }
    TreeOf::Get(boss).SetRoot(brain);
}

// ----------------------------------------------------------------------------- contacts

TEST_F(Boss01Test, OnlyAFallingStompOnTheStunnedHeadCounts)
{
    struct Case {
        const char* label;
        const char* state;
        float above; // the player's centre above the threshold
        float vy;
        bool locked;
        bool counts;
    };
    // Only a stomp counts: falling, centre at least at the threshold, on a "Confuse" head, with
    // the player not already knocked back. Each other case changes one of these.
    const Case cases[] = {
        {"stomp", "Confuse", 0.05f, -2.0f, false, true},     {"not stunned", "Idle", 0.05f, -2.0f, false, false},
        {"charging", "Charge", 0.05f, -2.0f, false, false},  {"rising", "Confuse", 0.05f, 2.0f, false, false},
        {"too low", "Confuse", -0.05f, -2.0f, false, false}, {"knockback lock", "Confuse", 0.05f, -2.0f, true, false},
    };
    for (const Case& c : cases) {
        // Each case loads a player out of sight, so the tree never begins the fight; it is frozen
        // as well.
        LoadArena(OutOfSight());
        BT_RootNode* brain = FreezeBrain();
        Step(1);
        Show(c.state);
        StompPosition(c.above, c.vy);
        player->knockedBack = c.locked;
        // Called directly with the player's box, so the contact happens without relying on
        // physics.
        boss->OnGhostCollisionEnter(Box("Player"));

        EXPECT_EQ(board->hitPending, c.counts) << c.label;
        EXPECT_EQ(Count("Ink Splatter"), c.counts ? 2u : 0u) << c.label;
        // A counted stomp knocks the player back. A locked player stays knocked back; otherwise it
        // stays free.
        EXPECT_EQ(player->knockedBack, c.counts || c.locked) << c.label;
        EXPECT_EQ(player->health, 10) << c.label;
        // The stun takes the hit.
        EXPECT_EQ(BossLeaf::Confuse(board), BT_Node::Running) << c.label;
        EXPECT_EQ(board->health, c.counts ? 9 : 10) << c.label;
        EXPECT_FALSE(board->hitPending) << c.label;
        TreeOf::Get(boss).SetRoot(brain);
    }
}

TEST_F(Boss01Test, StompSplashesInkOnBothSidesOfTheHead)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    Step(1);
    Show("Confuse");
    StompPosition();
    boss->OnGhostCollisionEnter(Box("Player"));
    std::vector<GameObject*> splatters;
    for (GameObject* s : GameObject::FindAll("Ink Splatter")) splatters.push_back(s);
    ASSERT_EQ(splatters.size(), 2u);
    // Boss local (0, -0.5), head offset (-0.2, 0.8) and size 1.2 x 0.4.
    std::sort(splatters.begin(), splatters.end(),
              [](GameObject* a, GameObject* b) { return Game::LocalPosition(a).x > Game::LocalPosition(b).x; });
    // The head centre is at local X -0.2; the splatters land a full head width (1.2) either side,
    // at 1.0 and -1.4. Their Y is the head's top: -0.5 + 0.8 + 0.2 = 0.5. Only the left one is
    // flipped.
    const float xs[] = {1.0f, -1.4f};
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(splatters[k]->GetParent(), Find("Page"));
        EXPECT_NEAR(Game::LocalPosition(splatters[k]).x, xs[k], 1e-5f);
        EXPECT_NEAR(Game::LocalPosition(splatters[k]).y, 0.5f, 1e-5f);
        EXPECT_EQ(splatters[k]->GetComponent<SpriteRenderer>()->isFlip[0], k == 1);
    }
    // The player bounces on the facing side.
    EXPECT_GT(player->rigidbody->force.y, 0.0f);
    TreeOf::Get(boss).SetRoot(brain);
}

TEST_F(Boss01Test, TenthStompDefeatsTheBossAndOpensTheWay)
{
    LoadArena(OutOfSight());
    BT_RootNode* brain = FreezeBrain();
    // Two ink monsters (and a puddle, which is no monster) in the group.
    for (int i = 0; i < 2; ++i) {
        GameObject* monster = Prefab::Instantiate(MonsterPrefab);
        ASSERT_NE(monster, nullptr);
        monster->SetParent(Find("Inkblobs"));
    }
    Step(1);
    Show("Confuse");
    // Each stomp clears the player's knockback, since a locked player's stomp does not count.
    for (int stomp = 1; stomp <= 10; ++stomp) {
        player->knockedBack = false;
        StompPosition();
        boss->OnGhostCollisionEnter(Box("Player"));
        ASSERT_TRUE(board->hitPending) << stomp;
        const bool last = stomp == 10;
        // Only the tenth stomp shows the way-out hint, opens the barrier and kills the group's
        // monsters. Health drops by one per stomp as the Confuse leaf takes it.
        EXPECT_EQ(Hint() == "Proceed to the right.", last) << stomp;
        EXPECT_EQ(Game::IsState(Get<SpriteRenderer>("InkBlob02"), "Disappear"), last) << stomp;
        EXPECT_EQ(Game::FirstBox(Find("InkBlob02"))->GetIsEnabled(), !last) << stomp;
        for (GameObject* child : Find("Inkblobs")->GetChildrens())
            if (Enemy01* monster = child->GetComponent<Enemy01>()) {
                EXPECT_EQ(monster->dead, last) << stomp;
            }
        EXPECT_EQ(BossLeaf::Confuse(board), BT_Node::Running);
        EXPECT_EQ(board->health, 10 - stomp);
        EXPECT_EQ(board->dead, last);
    }
    EXPECT_EQ(ClipOf(Get<AudioSource>("Game Logic")), PageMusic);
    EXPECT_TRUE(Get<AudioSource>("Game Logic")->IsPlaying());
    EXPECT_FALSE(boss->source->IsPlaying());
    // The tree shakes the camera, plays "Die", hides the bar and removes the boss.
    Find("Boss 01 HealthBar")->SetActive(true);
    Find("Boss 01 HealthBar Frame")->SetActive(true);
    TreeOf::Get(boss).SetRoot(brain);
    // With the tree back, "Die" shows within 5 frames and the boss object is gone within 120.
    ASSERT_TRUE(StepUntil([&] { return State() == "Die"; }, 5));
    EXPECT_GT(Get<CameraController>("Main Camera")->shakeTime, 0.9f);
    ASSERT_TRUE(StepUntil([&] { return Find("Boss01") == nullptr; }, 120));
    EXPECT_FALSE(Find("Boss 01 HealthBar")->GetIsActive());
    EXPECT_FALSE(Find("Boss 01 HealthBar Frame")->GetIsActive());
    EXPECT_NE(Find("Ink Puddle"), nullptr);
}

TEST_F(Boss01Test, DefeatReachesTheMonstersOfAGroupMadeSinceItStarted)
{
    // A book builds every page at load, each page with its own groups: the group found
    // when the boss started may belong to a page since turned and freed.
    LoadArena(OutOfSight());
    FreezeBrain();
    // The original group is destroyed and a new one with the same name is made, with one monster
    // under it.
    GameObject::Destroy(Find("Inkblobs"));
    Step(1);
    GameObject* group = GameObject::InstantiateEmpty("Inkblobs");
    GameObject* monster = Prefab::Instantiate(MonsterPrefab);
    ASSERT_NE(monster, nullptr);
    monster->SetParent(group);
    Step(1);
    // At 1 health this stomp is the last. Its monster must die, so the group is searched by name
    // when the boss is defeated.
    board->health = 1;
    Show("Confuse");
    player->knockedBack = false;
    StompPosition();
    boss->OnGhostCollisionEnter(Box("Player"));
    EXPECT_TRUE(monster->GetComponent<Enemy01>()->dead);
    EXPECT_TRUE(Game::IsState(Get<SpriteRenderer>("InkBlob02"), "Disappear"));
}

TEST_F(Boss01Test, WallsBlockAndShakeOnlyACharge)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    CameraController* camera = Get<CameraController>("Main Camera");
    // Run twice, once walking and once charging. A wall blocks and asks for a flip either way;
    // only a charge shakes the camera, for 0.5.
    for (bool charging : {false, true}) {
        board->charging = charging;
        board->blocked = board->flipRequested = false;
        // The floor is not a wall: entering or leaving it changes nothing.
        boss->OnGhostCollisionEnter(Box("Floor"));
        EXPECT_FALSE(board->blocked);
        boss->OnGhostCollisionEnter(Box("RightBoundary"));
        EXPECT_TRUE(board->blocked);
        EXPECT_TRUE(board->flipRequested);
        EXPECT_EQ(camera->shakeTime, charging ? 0.5f : 0.0f);
        boss->OnGhostCollisionExit(Box("Floor"));
        EXPECT_TRUE(board->blocked);
        boss->OnGhostCollisionExit(Box("RightBoundary"));
        EXPECT_FALSE(board->blocked);
    }
    TreeOf::Get(boss).SetRoot(brain);
}

TEST_F(Boss01Test, ChargeContactHurtsThePlayerTowardTheFacing)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    struct Case {
        bool charging, hitPending, facingRight;
        float playerX;
        int health;
    };
    // The push follows the facing even when the player is on the other side.
    const Case cases[] = {{true, false, true, -1.0f, 6},
                          {true, false, false, 1.0f, 6},
                          {false, false, true, 1.0f, 10},
                          {true, true, true, 1.0f, 10}};
    for (const Case& c : cases) {
        player->invulnerable = false;
        player->health = 10;
        board->charging = c.charging;
        board->hitPending = c.hitPending;
        board->facingRight = c.facingRight;
        PlacePlayer(Vector3(c.playerX, -0.45f, 0.0f));
        player->rigidbody->force = Vector3(0.0f, 0.0f, 0.0f);
        // Floor contacts during a charge are ignored; only the player's box hurts.
        boss->OnGhostCollisionPersist(Box("Floor"));
        boss->OnGhostCollisionPersist(Box("Player"));
        EXPECT_EQ(player->health, c.health);
        if (c.health < 10) {
            EXPECT_EQ(player->rigidbody->force.x > 0.0f, c.facingRight);
        }
        // Once hurt, the player's invulnerability holds off the next frames of contact.
        boss->OnGhostCollisionPersist(Box("Player"));
        EXPECT_EQ(player->health, c.health);
    }
    TreeOf::Get(boss).SetRoot(brain);
}

// ----------------------------------------------------------------------------- restart

TEST_F(Boss01Test, RestartAfterThreeStompsGivesAFreshBossWithSevenHitPoints)
{
    LoadArena();
    // A boss in the level keeps the place it was built at, local (0, -0.5), as its start.
    const Vector3 start = boss->startPosition;
    EXPECT_EQ(start.x, 0.0f);
    EXPECT_EQ(start.y, -0.5f);
    BT_RootNode* brain = FreezeBrain();
    Step(1);
    Show("Confuse");
    // Each stomp is followed by the Confuse leaf, so health goes 10 to 7.
    for (int stomp = 0; stomp < 3; ++stomp) {
        player->knockedBack = false;
        StompPosition();
        boss->OnGhostCollisionEnter(Box("Player"));
        BossLeaf::Confuse(board);
    }
    ASSERT_EQ(board->health, 7);
    // "Confuse" is still shown, so 20 frames let some debris fall for the restart to clear.
    Step(20); // debris falls
    ASSERT_GT(Spammables(), 0u);
    GameObject* monster = Prefab::Instantiate(MonsterPrefab);
    monster->SetParent(Find("Inkblobs"));
    Find("Boss 01 HealthBar")->SetActive(true);
    Find("Boss 01 HealthBar Frame")->SetActive(true);
    // Moves the boss away from its start to show that the fresh copy goes back to the start.
    Game::SetLocalPosition(boss->GetGameObject(), Vector3(-4.0f, -0.5f, 0.0f));
    TreeOf::Get(boss).SetRoot(brain);

    GameObject* old = boss->GetGameObject();
    // The replacement is seen after a step; the old object must be gone by then.
    boss->RestartFight();
    Step(1);
    EXPECT_FALSE(GameObject::IsAlive(old));
    ASSERT_EQ(Count("Boss01"), 1u);
    GameObject* fresh = Find("Boss01");
    Boss01* next = fresh->GetComponent<Boss01>();
    ASSERT_NE(next, nullptr);
    // Health carries over while maxHealth stays 10. The fresh copy is placed at the old boss's
    // start under the same page.
    EXPECT_EQ(next->health, 7);
    EXPECT_EQ(next->maxHealth, 10);
    EXPECT_EQ(fresh->GetParent(), Find("Page"));
    EXPECT_NEAR(Game::LocalPosition(fresh).x, start.x, 1e-5f);
    EXPECT_NEAR(Game::LocalPosition(fresh).y, start.y, 1e-5f);
    EXPECT_EQ(next->backObject, fresh->FindInChildren("Thud", false));
    EXPECT_NE(next->backObject, nullptr);
    // Its own start was where the prefab put it, before it was placed.
    EXPECT_EQ(next->startPosition.x, 1.0f);
    EXPECT_EQ(next->startPosition.y, 2.0f);
    EXPECT_FALSE(next->introStarted);
    EXPECT_FALSE(Find("Boss 01 HealthBar")->GetIsActive());
    EXPECT_FALSE(Find("Boss 01 HealthBar Frame")->GetIsActive());
    EXPECT_EQ(ClipOf(Get<AudioSource>("Game Logic")), PageMusic);
    // The restart also kills the group's monsters, clears debris, hides the bars and brings back
    // the page music.
    EXPECT_TRUE(monster->GetComponent<Enemy01>()->dead);
    EXPECT_EQ(Spammables(), 0u);
    // The new boss stages the fight again when it sees the player.
    PlacePlayer(Vector3(-4.0f, -0.45f, 0.0f));
    ASSERT_TRUE(StepUntil([&] { return next->introStarted; }, 60));
    EXPECT_TRUE(Find("Boss 01 HealthBar")->GetIsActive());
}

TEST_F(Boss01Test, RestartOfABeatenBossLetsItDieAndStagesNothingAgain)
{
    struct Case {
        const char* label;
        bool dying; // its last stomp taken and "Die" under way, or the stomp still pending
    };
    // A beaten boss is restarted in two states: with its last stomp marked and not yet taken, and
    // while playing "Die".
    for (const Case& c : {Case{"last stomp pending", false}, Case{"dying", true}}) {
        LoadArena(OutOfSight());
        BT_RootNode* brain = FreezeBrain();
        Step(1);
        // One point left, so this stomp defeats it.
        board->health = 1;
        Show("Confuse");
        player->knockedBack = false;
        StompPosition();
        boss->OnGhostCollisionEnter(Box("Player"));
        ASSERT_TRUE(board->hitPending) << c.label;
        TreeOf::Get(boss).SetRoot(brain);
        if (c.dying) {
            ASSERT_TRUE(StepUntil([&] { return State() == "Die"; }, 10)) << c.label;
            ASSERT_TRUE(board->dead);
        }
        Find("Boss 01 HealthBar")->SetActive(true);
        GameObject* old = boss->GetGameObject();
        // No copy replaces a beaten boss. Both cases end with the same boss removed and nothing
        // staged again.
        boss->RestartFight();
        Step(1);
        // No new boss: the beaten one finishes dying and takes its bar with it.
        EXPECT_TRUE(GameObject::IsAlive(old)) << c.label;
        EXPECT_EQ(Count("Boss01"), 1u) << c.label;
        ASSERT_TRUE(StepUntil([&] { return Find("Boss01") == nullptr; }, 200)) << c.label;
        // A player in sight for 60 frames must bring no boss, no bar and no fight hint.
        PlacePlayer(Vector3(-4.0f, -0.45f, 0.0f));
        Step(60);
        EXPECT_EQ(Count("Boss01"), 0u) << c.label;
        EXPECT_FALSE(Find("Boss 01 HealthBar")->GetIsActive()) << c.label;
        EXPECT_NE(Hint(), Boss01::FightHint) << c.label;
    }
}

TEST_F(Boss01Test, RestartMidStunCountsTheStompNotYetTakenAndEndsTheStun)
{
    LoadArena();
    BT_RootNode* brain = FreezeBrain();
    Step(1);
    Show("Confuse");
    // Twenty frames of stun shake the canopy and drop debris before the restart.
    Step(20); // the canopy shakes, debris falls
    ASSERT_TRUE(Game::IsState(Get<SpriteRenderer>("Canopy"), "Shaking"));
    ASSERT_GT(Spammables(), 0u);
    // A stomp lands; the stun has not taken it yet when the player respawns.
    player->knockedBack = false;
    StompPosition();
    boss->OnGhostCollisionEnter(Box("Player"));
    ASSERT_TRUE(board->hitPending);
    // The stomp is marked but health is still 10; the stun has not taken it.
    ASSERT_EQ(board->health, 10);
    TreeOf::Get(boss).SetRoot(brain);
    boss->RestartFight();
    Step(1);
    ASSERT_EQ(Count("Boss01"), 1u);
    Boss01* fresh = Get<Boss01>("Boss01");
    ASSERT_NE(fresh, boss);
    // The restart counts the marked stomp, so the fresh boss has 9. It starts out of the stun with
    // its head box off, the canopy still, and no debris for 30 more frames.
    EXPECT_EQ(fresh->health, 9);
    EXPECT_FALSE(fresh->hitPending);
    EXPECT_NE(Game::CurrentState(fresh->spriteRenderer), "Confuse");
    EXPECT_FALSE(Boxes(fresh->GetGameObject()).front()->GetIsEnabled());
    EXPECT_TRUE(Game::IsState(Get<SpriteRenderer>("Canopy"), "Default"));
    EXPECT_EQ(Spammables(), 0u);
    Step(30);
    EXPECT_EQ(Spammables(), 0u);
}

TEST_F(Boss01Test, RespawnRestartsOnlyAnEnabledBoss)
{
    for (bool enabled : {true, false}) {
        LoadArena();
        GameObject* old = boss->GetGameObject();
        board->health = 6;
        board->introDone = true;
        boss->SetEnabled(enabled);
        // A bare manager holding one entry for this page. Its Respawn restarts an enabled boss
        // with a fresh copy but leaves a disabled one as it is.
        BookManager book;
        Page entry;
        entry.page = Find("Page");
        entry.playerPosition = Vector3(-4.0f, -0.45f, 0.0f);
        book.pages.push_back(entry);
        book.Respawn();
        Step(1);
        EXPECT_EQ(GameObject::IsAlive(old), !enabled) << enabled;
        ASSERT_EQ(Count("Boss01"), 1u) << enabled;
        Boss01* now = Get<Boss01>("Boss01");
        // Health 6 carries into the fresh copy. introDone tells the two apart: false on a fresh
        // copy, true on the kept one.
        EXPECT_EQ(now->health, 6) << enabled;
        // A fresh boss has not seen its intro; the kept one has.
        EXPECT_EQ(now->introDone, !enabled) << enabled;
    }
}

TEST_F(Boss01Test, MissingObjectsAndPrefabsNeverStopTheFight)
{
    struct Case {
        const char* label;
        bool bossPrefab; // the restart's copy exists (without a "Thud")
    };
    const Case cases[] = {{"copy without its platform", true}, {"no copy", false}};
    for (const Case& c : cases) {
        // Deletes every prefab the fight loads. The boss prefab is written again, without its
        // platform, only in the first case.
        for (const char* path : {ShotPrefab, MonsterPrefab, SplatterPrefab, DualSplatterPrefab, SpeedlinesPrefab})
            std::filesystem::remove(path);
        for (int i = 1; i <= 5; ++i)
            std::filesystem::remove("Assets/Prefabs/FallingSpammable" + std::to_string(i) + ".prefab");
        std::filesystem::remove(BossPrefab);
        if (c.bossPrefab)
            WritePrefab(BossPrefab, [](Content::LevelBuilder& b) { return BossObject(b, nullptr, Vector3(), false); });
        Arena bare;
        // Only the floor, boss UI, page, boss and player remain. There is no UI manager, and the
        // death-hide target is null.
        bare.hud = bare.inkblobs = bare.barrier = bare.canopy = bare.walls = bare.music = false;
        LoadArena(bare);
        EXPECT_EQ(boss->uiManager, nullptr);
        EXPECT_EQ(board->hideOnDeathA, nullptr);
        // The intro stages what it can.
        ASSERT_TRUE(StepUntil([&] { return board->introDone; }, 60)) << c.label;
        EXPECT_TRUE(boss->introStarted);
        BT_RootNode* brain = FreezeBrain();
        // The walking and crash sounds are not there: the source is left without a clip.
        for (const char* state : {"Move", "Charge", "Shoot", "Confuse"}) {
            Show(state);
            Step(40);
            EXPECT_EQ(State(), state) << c.label;
        }
        EXPECT_EQ(boss->source->GetAudioClip(), nullptr);
        // Without the shot prefab, Fire makes nothing. With no walls CanShoot succeeds, and the
        // player at -4 counts as lured.
        BossLeaf::Fire(board);
        EXPECT_EQ(BossLeaf::CanShoot(board), BT_Node::Success);
        EXPECT_EQ(BossLeaf::IsPlayerLured(board), BT_Node::Success);
        // Ten stomps, each taken by the Confuse leaf, defeat it with no splatters or debris to
        // make.
        for (int stomp = 0; stomp < 10; ++stomp) {
            player->knockedBack = false;
            StompPosition();
            boss->OnGhostCollisionEnter(Box("Player"));
            BossLeaf::Confuse(board);
        }
        EXPECT_TRUE(board->dead) << c.label;
        EXPECT_EQ(Count("Ink Splatter"), 0u);
        EXPECT_EQ(Spammables(), 0u);
        EXPECT_EQ(Count("EnemyProjectile"), 0u);

        GameObject* old = boss->GetGameObject();
        // The board is revived at 4 health so RestartFight treats it as a live fight.
        board->dead = false;
        board->health = 4;
        TreeOf::Get(boss).SetRoot(brain);
        boss->RestartFight();
        Step(1);
        ASSERT_EQ(Count("Boss01"), 1u) << c.label;
        Boss01* now = Get<Boss01>("Boss01");
        // Without a copy the old boss fights on.
        EXPECT_EQ(GameObject::IsAlive(old), !c.bossPrefab) << c.label;
        EXPECT_EQ(now->health, 4) << c.label;
        if (c.bossPrefab) {
            EXPECT_EQ(now->backObject, nullptr);
            EXPECT_EQ(BT_Node::Failure, EnemyLeaf::RaiseBackPlatform(now->Board()));
            PlacePlayer(Vector3(-4.0f, -0.45f, 0.0f));
            Step(120);
            EXPECT_TRUE(now->introDone) << c.label;
        }
    }
}

// ----------------------------------------------------------------------------- the shot

class ShotTest : public Boss01Test {
protected:
    // A shot at world (0, 3), away from the boss, with `monsters` ink monsters already
    // out; the targets wait far off until a case moves one beside the shot.
    Boss1Projectile* LoadShot(int monsters)
    {
        // Three targets are parked at Y 10, far right of the arena. A case moves one next to the
        // shot.
        LoadArena(Arena{}, [](Content::LevelBuilder& b) {
            Marker(b, "Platform", Vector3(30.0f, 10.0f, 0.0f), Vector2(3.0f, 0.2f));
            Marker(b, "Player Turret", Vector3(34.0f, 10.0f, 0.0f), Vector2(0.5f, 0.5f));
            Marker(b, "Crate", Vector3(38.0f, 10.0f, 0.0f), Vector2(0.5f, 0.5f));
        });
        // The tree stays stopped for the whole shot test, so the in-sight boss never attacks.
        FreezeBrain();
        GameObject* shot = Prefab::Instantiate(ShotPrefab);
        if (!shot) return nullptr;
        Game::SetWorldPosition(shot, Vector3(0.0f, 3.0f, 0.0f));
        // The group holds only the monsters.
        GameObject::Destroy(Find("Ink Puddle"));
        for (int i = 0; i < monsters; ++i) {
            GameObject* monster = Prefab::Instantiate(MonsterPrefab);
            monster->SetParent(Find("Inkblobs"));
            Game::SetWorldPosition(monster, Vector3(-15.0f + 2.0f * static_cast<float>(i), 8.0f, 0.0f));
        }
        // The step applies the destruction and placements before the shot is used.
        Step(1);
        return shot->GetComponent<Boss1Projectile>();
    }
    // Counts every live monster, whether already out or dropped by the shot.
    std::size_t Monsters() const { return GameObject::FindAll("Ink Monster").size(); }
};

TEST_F(ShotTest, WhatTheShotHitsDecidesWhetherAMonsterDrops)
{
    struct Case {
        const char* label;
        const char* target;
        float targetX, scale;
        int monsters; // already out
        bool hurts, bursts, spawns, splashes;
        float monsterX; // world X of the new monster
    };
    // The shot is at X 0; a target on its right shifts the monster left by the target's
    // width times its scale, one on its left shifts it right.
    const Case cases[] = {
        {"player on the right", "Player", 0.3f, 1.0f, 0, true, true, true, false, -0.5f},
        {"player on the left", "Player", -0.3f, 1.0f, 0, true, true, true, false, 0.5f},
        {"wall", "RightBoundary", 0.4f, 2.0f, 0, false, true, true, true, -1.0f},
        {"platform", "Platform", 0.5f, 1.0f, 2, false, true, true, true, 0.0f},
        {"something else", "Crate", 0.2f, 1.0f, 0, false, false, false, false, 0.0f},
        {"the player's turret", "Player Turret", 0.2f, 1.0f, 0, false, false, false, false, 0.0f},
        {"player, three out", "Player", 0.3f, 1.0f, 3, true, true, false, false, 0.0f},
        {"wall, three out", "LeftBoundary", -0.4f, 1.0f, 3, false, true, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        Boss1Projectile* shot = LoadShot(c.monsters);
        ASSERT_NE(shot, nullptr) << c.label;
        // Every shot lives 2 seconds and drops its monster at Y -2.808.
        EXPECT_FLOAT_EQ(shot->lifetime, 2.0f);
        EXPECT_FLOAT_EQ(shot->spawnY, -2.808f);
        GameObject* target = Find(c.target);
        ASSERT_NE(target, nullptr) << c.label;
        // The scale is set before placing, so the target's width times scale is what shifts the
        // monster.
        target->transform->SetLocalScale(Vector3(c.scale, 1.0f, 1.0f));
        Game::SetWorldPosition(target, Vector3(c.targetX, 3.0f, 0.0f));
        player->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        shot->OnGhostCollisionEnter(*Game::FirstBox(target));
        // A second contact in the same step changes nothing.
        shot->OnGhostCollisionEnter(*Game::FirstBox(target));
        Step(1);
        EXPECT_EQ(player->health, c.hurts ? 9 : 10) << c.label;
        EXPECT_EQ(Find("EnemyProjectile") == nullptr, c.bursts) << c.label;
        ASSERT_EQ(Monsters(), static_cast<std::size_t>(c.monsters) + (c.spawns ? 1u : 0u)) << c.label;
        EXPECT_EQ(Count("Ink Splatter Dual"), c.splashes ? 1u : 0u) << c.label;
        if (c.splashes) {
            // At the shot's place plus its box offset (0.1, 0.05).
            const Vector3 at = Game::WorldPosition(Find("Ink Splatter Dual"));
            EXPECT_NEAR(at.x, 0.1f, 1e-4f) << c.label;
            EXPECT_NEAR(at.y, 3.05f, 1e-4f) << c.label;
        }
        if (c.spawns) {
            GameObject* monster = Find("Inkblobs")->GetChildrens().back();
            EXPECT_EQ(monster->GetName(), "Ink Monster") << c.label;
            EXPECT_NEAR(Game::WorldPosition(monster).x, c.monsterX, 1e-4f) << c.label;
            EXPECT_NEAR(Game::WorldPosition(monster).y, -2.808f, 1e-4f) << c.label;
            // The monster's body position is also set, so physics starts it where it was placed.
            EXPECT_NEAR(monster->rigidbody->position.x, c.monsterX, 1e-4f) << c.label;
        }
    }
}

TEST_F(ShotTest, ShotThatHitsNothingVanishesOnceItsTimeIsOver)
{
    Boss1Projectile* shot = LoadShot(0);
    ASSERT_NE(shot, nullptr);
    // Restarts the lifetime count from zero.
    shot->timer = 0.0f;
    // Frames of 0.5 s: at exactly 2 seconds it is still there, past them it is gone.
    for (int i = 0; i < 4; ++i) {
        Frame(0.5f);
        ASSERT_NE(Find("EnemyProjectile"), nullptr) << i;
    }
    Frame(0.5f);
    EXPECT_EQ(Find("EnemyProjectile"), nullptr);
    EXPECT_EQ(Monsters(), 0u);
}

} // namespace
} // namespace GameTesting
