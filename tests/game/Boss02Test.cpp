#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "bosses/Boss02.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "enemies/EnemyShield.h"
#include "graphics/SpriteRenderer.h"
#include "hazards/LaserHazard.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"
#include "core/Random.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace GameTesting {
namespace {

constexpr const char* BossPrefab = "Assets/Prefabs/Boss02.prefab";
constexpr const char* ShieldPrefab = "Assets/Prefabs/Shield.prefab";
constexpr const char* RecoveryPrefab = "Assets/Prefabs/SquareShieldRecover.prefab";
constexpr const char* FeedbackPrefab = "Assets/Prefabs/BossFeedback.prefab";
constexpr const char* ExplosionPrefab = "Assets/Prefabs/BossExplosion.prefab";
constexpr const char* ShieldExplosionPrefab = "Assets/Prefabs/Shield Explosion.prefab";
constexpr const char* LaserSheet = "Assets/Book 02/ss_LaserMode.png";
constexpr const char* CrushSheet = "Assets/Book 02/ss_CrushMode.png";
constexpr const char* ConfusedSheet = "Assets/Book 02/ss_ConfusedMode.png";
constexpr const char* BossMusic = "Assets/Book 02/BGM - Boss02.wav";
constexpr const char* PageMusic = "Assets/Book 02/BGM - Book 02.ogg";

// The arena's columns and heights (local to the page, which sits at the origin).
constexpr float Left = -3.0f, Middle = 0.0f, Right = 3.0f;
constexpr float Above = 6.0f, Top = 2.5f, Bottom = -0.5f, Below = -6.0f;

// A child with a sprite (the test sheet's states and `states`), inactive unless told.
GameObject* Part(Content::LevelBuilder& b, const std::string& name, GameObject* parent, Vector3 at,
                 std::initializer_list<std::pair<const char*, std::pair<unsigned, unsigned>>> states,
                 bool withBox = false, bool active = false)
{
    GameObject* part = b.Object(name, parent, at);
    SpriteRenderer* sprite = b.Sprite(part, GameTest::Sheet, 0xFFFFFFFFu, true);
    for (const auto& [state, frames] : states) AddState(sprite, state, frames.first, frames.second);
    if (withBox) b.Box(part, Vector2(0.4f, 2.0f), {}, true)->SetEnabled(false);
    part->SetActive(active);
    return part;
}

GameObject* Shield(Content::LevelBuilder& b, GameObject* parent, int health, int maximum = 2)
{
    GameObject* shield = b.Object("Shield", parent);
    b.Sprite(shield, GameTest::Sheet, 0xFFFFFFFFu, true);
    b.Box(shield, Vector2(1.2f, 1.2f), {}, true);
    b.Audio(shield, "");
    EnemyShield* guard = b.Add<EnemyShield>(shield);
    guard->shieldMaxHealth = maximum;
    guard->shieldHealth = health;
    guard->maxFrames = 2;
    guard->prefabShieldExplosion = ShieldExplosionPrefab;
    return shield;
}

struct BossSetup {
    bool shield = true;
    int shieldHealth = 2;
    // Without them the arena parts of the boss are missing entirely.
    bool parts = true;
    int turrets = 2, lasers = 2, spikes = 2;
};

// The boss as its prefab holds it: head box first, kinematic body, voice, the shield
// and the damage panel, two turrets, two lasers (inert laser hazards) and two spikes.
GameObject* Boss(Content::LevelBuilder& b, GameObject* parent, Vector3 at, const BossSetup& setup)
{
    GameObject* boss = b.Object("Boss02", parent, at);
    SpriteRenderer* sprite = b.Sprite(boss, GameTest::Sheet, 0xFFFFFFFFu, true);
    AddState(sprite, "Activate", 42, 45);
    AddState(sprite, "Confuse", 14, 21, true);
    AddState(sprite, "Recover", 25, 28);
    b.Box(boss, Vector2(1.0f, 1.0f), {}, true);
    b.Body(boss, Rigidbody::Kinematic, false);
    b.Audio(boss, "");
    Boss02* brain = b.Add<Boss02>(boss);
    brain->leftPositionX = Left;
    brain->middlePositionX = Middle;
    brain->rightPositionX = Right;
    brain->aboveBorderPositionY = Above;
    brain->topPositionY = Top;
    brain->bottomPositionY = Bottom;
    brain->belowBorderPositionY = Below;
    if (setup.shield) Shield(b, boss, setup.shieldHealth);
    if (!setup.parts) return boss;
    b.Sprite(b.Object("Panel", boss), GameTest::Sheet, 0xFFFFFFFFu, true);
    GameObject* turrets = b.Object("Turrets", boss);
    for (int i = 0; i < setup.turrets; ++i)
        Part(b, "Turret " + std::to_string(i), turrets, Vector3(i * 0.6f - 0.3f, -0.5f, 0.0f), {{"Open", {46, 47}}});
    GameObject* lasers = b.Object("Lasers", boss);
    b.Audio(lasers, "");
    for (int i = 0; i < setup.lasers; ++i) {
        GameObject* laser = Part(b, "Beam " + std::to_string(i), lasers, Vector3(i * 0.6f - 0.3f, -1.5f, 0.0f),
                                 {{"Charge", {42, 44}}, {"Fire", {45, 47}}}, true);
        b.Add<LaserHazard>(laser)->damage = 1;
    }
    GameObject* spikes = b.Object("Spikes", boss);
    for (int i = 0; i < setup.spikes; ++i)
        Part(b, "Spike " + std::to_string(i), spikes, Vector3(i * 0.6f - 0.3f, 0.6f, 0.0f),
             {{"FadeIn", {42, 44}}, {"FadeOut", {45, 47}}}, true);
    return boss;
}

class Boss02Test : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        for (const char* sheet : {LaserSheet, CrushSheet, ConfusedSheet}) {
            std::filesystem::create_directories(std::filesystem::path(sheet).parent_path());
            TestSupport::CopyFileOver(Sheet, sheet);
        }
        for (const char* clip :
             {"Assets/Book 02/LaserCharging.ogg", "Assets/Book 02/LaserUnleash.ogg",
              "Assets/Book 02/Zivirezud_Terminate_Lasers.wav", "Assets/Book 02/Zivirezud_Terminate_Crush.wav",
              "Assets/Book 02/Zivirezud_StopThatImmediately_recover.wav", "Assets/Book 02/boss02_fallen.ogg",
              "Assets/Book 02/Zivirezud_Death_OhMy_Oh_death.wav", BossMusic, PageMusic,
              "Assets/Book 02/Zivirezud_StopThat_shieldBreak.wav", "Assets/Book 02/book02_shieldDown.ogg"})
            WriteSilence(clip);
        WritePrefab(FeedbackPrefab, [](Content::LevelBuilder& b) { return b.Object("BossFeedback"); });
        WritePrefab(ExplosionPrefab, [](Content::LevelBuilder& b) { return b.Object("BossExplosion"); });
        WritePrefab(ShieldExplosionPrefab, [](Content::LevelBuilder& b) { return b.Object("Shield Explosion"); });
        WritePrefab(RecoveryPrefab, [](Content::LevelBuilder& b) { return b.Object("SquareShieldRecover"); });
        WritePrefab(ShieldPrefab, [](Content::LevelBuilder& b) { return Shield(b, nullptr, 2); });
        WritePrefab(BossPrefab,
                    [](Content::LevelBuilder& b) { return Boss(b, nullptr, Vector3(9.0f, 9.0f, 0.0f), BossSetup{}); });
    }

    // The arena: music source, camera, HUD with the boss bars, floor, page with the
    // boss at (0, Bottom), gate, warning panels, wall lasers (three columns a side,
    // each with a "Laser" and a decoy) and the player, whose body is frozen in place.
    void LoadArena(Vector3 playerAt, const BossSetup& setup = {}, bool arena = true)
    {
        Load([&](Content::LevelBuilder& b) {
            if (arena) b.Audio(b.Object("Game Logic"), "");
            Scenes::Camera(b);
            GameObject* canvas = Scenes::Hud(b);
            if (arena) {
                GameObject* bossUi = b.Object("Boss UI", canvas);
                b.Object("Boss 02 HealthBar Frame", bossUi)->SetActive(false);
                b.Object("Boss 02 HealthBar", bossUi)->SetActive(false);
                b.Object("Boss 02 ShieldBar", b.Object("Shield UI", canvas))->SetActive(false);
            }
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            GameObject* page = b.Object("Page", nullptr);
            Boss(b, page, Vector3(0.0f, Bottom, 0.0f), setup);
            if (arena) {
                GameObject* gate = b.Object("BossGate", page, Vector3(8.0f, 0.0f, 0.0f));
                AddState(b.Sprite(gate, Sheet, 0xFFFFFFFFu, true), "Open", 42, 45);
                b.Box(gate, Vector2(0.5f, 3.0f));
                const char* panels[] = {"LeftWarningPanel", "MiddleWarningPanel", "RightWarningPanel"};
                for (int i = 0; i < 3; ++i) {
                    GameObject* panel = b.Object(panels[i], page, Vector3(Left + 3.0f * i, 4.5f, 0.0f));
                    SpriteRenderer* sprite = b.Sprite(panel, Sheet, 0xFFFFFFFFu, true);
                    AddState(sprite, "Default", 46, 46);
                    AddState(sprite, "Warning", 42, 45);
                }
                for (const char* side : {"LeftBossLasers", "RightBossLasers"}) {
                    const float x = side[0] == 'L' ? -7.0f : 7.0f;
                    GameObject* group = b.Object(side, page, Vector3(x, 3.0f, 0.0f));
                    for (int c = 0; c < 3; ++c) {
                        GameObject* column =
                            b.Object("Column " + std::to_string(c), group, Vector3(0.0f, -2.0f * c, 0.0f));
                        GameObject* laser = b.Object("Laser", column);
                        b.Sprite(laser, Sheet, 0xFFFFFFFFu, true);
                        b.Box(laser, Vector2(0.5f, 0.5f), {}, true);
                        b.Add<LaserHazard>(laser)->damage = 1;
                        laser->SetActive(false);
                        GameObject* decoy = b.Object("Laser Cap", column);
                        b.Add<LaserHazard>(decoy);
                        decoy->SetActive(false);
                    }
                }
            }
            // One of the player's shots, kept out of the way.
            b.Box(b.Object("Projectile", nullptr, Vector3(15.0f, 9.0f, 0.0f)), Vector2(0.2f, 0.2f), {}, true);
            Scenes::Player(b, playerAt);
        });
        boss = Get<Boss02>("Boss02");
        player = Get<Player>("Player");
        ASSERT_NE(boss, nullptr);
        ASSERT_NE(player, nullptr);
        // Hits and knockbacks do not move the player around the arena.
        player->rigidbody->mass = 0.0f;
    }

    // Frames until `done` holds; -1 when `limit` frames pass first. `watch` runs after
    // every frame.
    int Until(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Step();
            if (watch) watch();
        }
        return done() ? limit : -1;
    }

    // A disabled boss is neither ticked nor updated: the tests call its parts themselves.
    void Freeze() { boss->SetEnabled(false); }
    void Thaw() { boss->SetEnabled(true); }

    GameObject* Self() { return boss->GetGameObject(); }
    Vector3 At() { return Game::LocalPosition(Self()); }
    std::string State(const GameObject* object)
    {
        return Game::CurrentState(object ? object->GetComponent<SpriteRenderer>() : nullptr);
    }
    std::string BossState() { return Game::CurrentState(boss->spriteRenderer); }
    static std::string Clip(const AudioSource* source)
    {
        const Audio* clip = source ? source->GetAudioClip() : nullptr;
        return clip ? clip->GetFilePath() : std::string();
    }
    std::string Music() { return Clip(Get<AudioSource>("Game Logic")); }
    std::vector<GameObject*> Kids(const char* group)
    {
        GameObject* parent = Self()->FindInChildren(group, false);
        return parent ? std::vector<GameObject*>(parent->GetChildrens().begin(), parent->GetChildrens().end())
                      : std::vector<GameObject*>{};
    }
    GameObject* Panel(int i)
    {
        const char* names[] = {"LeftWarningPanel", "MiddleWarningPanel", "RightWarningPanel"};
        return Find(names[i]);
    }
    // The wall lasers lit (or fading in) by the last re-roll: side 0 left, 1 right.
    std::vector<std::pair<int, int>> LitWallLasers()
    {
        std::vector<std::pair<int, int>> lit;
        int side = 0;
        for (const char* name : {"LeftBossLasers", "RightBossLasers"}) {
            int c = 0;
            for (GameObject* column : Find(name)->GetChildrens()) {
                for (GameObject* laser : column->GetChildrens()) {
                    const LaserHazard* hazard = laser->GetComponent<LaserHazard>();
                    if (laser->GetName() == "Laser" && laser->GetIsActive() && hazard->duration == 1000.0f)
                        lit.emplace_back(side, c);
                }
                ++c;
            }
            ++side;
        }
        return lit;
    }
    // Puts the player just above the boss's head, falling, ready to stomp.
    void PlaceForStomp(float above = 0.5f + 0.45f + 0.05f, float fall = -2.0f)
    {
        const Vector3 head = EnemyLeaf::Centre(Self(), boss->collider);
        Game::SetWorldPosition(Find("Player"), head + Vector3(0.0f, above, 0.0f) - player->collider->offset);
        player->rigidbody->velocity = Vector3(0.0f, fall, 0.0f);
        // No knockback from an earlier touch is still going on.
        player->knockedBack = false;
        player->knockbackTimer = 0.0f;
    }
    void Stomp() { boss->OnGhostCollisionEnter(*player->collider); }
    std::size_t Count(const char* name) { return GameObject::FindAll(name).size(); }
    float OverlayScale(const char* name) { return Find(name)->transform->GetLocalScale().x; }

    Boss02* boss = nullptr;
    Player* player = nullptr;
    std::function<void()> watch;
};

// ----------------------------------------------------------------------------- the fight

TEST_F(Boss02Test, FightAlternatesTheLaserAndTheCrushAttacksWithTheirTiming)
{
    const std::size_t mark = Debug::GetRecordCount();
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    bool confused = false;
    watch = [&] { confused = confused || BossState() == "Confuse"; };

    // It sees the player at once: the bars show, the boss music starts, the laser
    // attack is announced.
    ASSERT_GE(Until([&] { return BossState() == "Activate"; }, 10), 0);
    EXPECT_EQ(boss->spriteRenderer->GetSpritePath(), LaserSheet);
    EXPECT_EQ(Clip(boss->audioSource), "Assets/Book 02/Zivirezud_Terminate_Lasers.wav");
    Step();
    for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
        EXPECT_TRUE(Find(bar)->GetIsActive()) << bar;
    EXPECT_EQ(Music(), BossMusic);

    // Out of sight below the arena at 3.5 units a second.
    ASSERT_GE(Until([&] { return boss->rigidbody->velocity.y != 0.0f; }, 30), 0);
    EXPECT_FLOAT_EQ(boss->rigidbody->velocity.y, -3.5f);
    int frames = Until([&] { return At().y == Below; }, 200);
    EXPECT_NEAR(frames, (Bottom - Below) / 3.5f * 60.0f, 3.0f);

    // Emerges between the player's side column and the middle, warns those two columns.
    ASSERT_GE(Until([&] { return State(Panel(0)) == "Warning"; }, 5), 0);
    EXPECT_FLOAT_EQ(At().x, (Left + Middle) / 2.0f);
    EXPECT_FLOAT_EQ(At().y, Below);
    EXPECT_EQ(State(Panel(1)), "Warning");
    EXPECT_NE(State(Panel(2)), "Warning");
    for (GameObject* turret : Kids("Turrets")) {
        EXPECT_TRUE(turret->GetIsActive());
        EXPECT_EQ(State(turret), "Idle");
    }
    ASSERT_GE(Until([&] { return State(Panel(0)) == "Default"; }, 30), 0);
    EXPECT_EQ(State(Panel(1)), "Default");
    EXPECT_EQ(Clip(Find("Lasers")->GetComponent<AudioSource>()), "Assets/Book 02/LaserCharging.ogg");

    // Rises to the top, opens the turrets, charges and fires the lasers.
    frames = Until([&] { return At().y == Top; }, 300);
    EXPECT_NEAR(frames, (Top - Below) / 3.5f * 60.0f, 3.0f);
    ASSERT_GE(Until([&] { return State(Kids("Lasers").front()) == "Fire"; }, 60), 0);
    for (GameObject* turret : Kids("Turrets")) EXPECT_EQ(State(turret), "Open");
    for (GameObject* laser : Kids("Lasers")) {
        EXPECT_TRUE(laser->GetIsActive());
        EXPECT_EQ(State(laser), "Fire");
        EXPECT_TRUE(Game::FirstBox(laser)->GetIsEnabled());
    }
    EXPECT_EQ(Clip(Find("Lasers")->GetComponent<AudioSource>()), "Assets/Book 02/LaserUnleash.ogg");
    EXPECT_FLOAT_EQ(At().y, Top);

    // Sinks away, reappears above the player's column with the turrets closed, hovers
    // 1.5 s and drops to the top.
    frames = Until([&] { return At().y == Above; }, 300);
    EXPECT_NEAR(frames, (Top - Below) / 3.5f * 60.0f, 4.0f);
    EXPECT_FLOAT_EQ(At().x, Left);
    Step(2);
    for (GameObject* part : Kids("Turrets")) EXPECT_FALSE(part->GetIsActive());
    for (GameObject* part : Kids("Lasers")) {
        EXPECT_FALSE(part->GetIsActive());
        EXPECT_FALSE(Game::FirstBox(part)->GetIsEnabled());
    }
    frames = Until([&] { return boss->rigidbody->velocity.y != 0.0f; }, 200);
    EXPECT_NEAR(frames, 1.5f * 60.0f, 3.0f);
    EXPECT_EQ(BossState(), "Idle");
    EXPECT_FLOAT_EQ(boss->rigidbody->velocity.y, -3.5f);
    frames = Until([&] { return At().y == Top; }, 200);
    EXPECT_NEAR(frames, (Above - Top) / 3.5f * 60.0f, 3.0f);

    // The crush: announced, spikes out, then every move 5 times faster.
    ASSERT_GE(Until([&] { return BossState() == "Activate"; }, 10), 0);
    EXPECT_EQ(boss->spriteRenderer->GetSpritePath(), CrushSheet);
    EXPECT_EQ(Clip(boss->audioSource), "Assets/Book 02/Zivirezud_Terminate_Crush.wav");
    ASSERT_GE(Until([&] { return boss->rigidbody->velocity.y != 0.0f; }, 60), 0);
    EXPECT_TRUE(boss->charging);
    for (GameObject* spike : Kids("Spikes")) {
        EXPECT_TRUE(spike->GetIsActive());
        EXPECT_EQ(State(spike), "FadeIn");
        EXPECT_TRUE(Game::FirstBox(spike)->GetIsEnabled());
    }
    EXPECT_FLOAT_EQ(boss->rigidbody->velocity.y, -17.5f);
    frames = Until([&] { return At().y == Below; }, 100);
    EXPECT_NEAR(frames, (Top - Below) / 17.5f * 60.0f, 2.0f);

    // Under the player's column: warned, bursts up past the top.
    ASSERT_GE(Until([&] { return State(Panel(0)) == "Warning"; }, 5), 0);
    EXPECT_FLOAT_EQ(At().x, Left);
    EXPECT_NE(State(Panel(1)), "Warning");
    ASSERT_GE(Until([&] { return boss->rigidbody->velocity.y != 0.0f; }, 30), 0);
    EXPECT_EQ(State(Panel(0)), "Default");
    EXPECT_FLOAT_EQ(boss->rigidbody->velocity.y, 17.5f);
    frames = Until([&] { return At().y == Above; }, 100);
    EXPECT_NEAR(frames, (Above - Below) / 17.5f * 60.0f, 2.0f);

    // Warned again from above, then the crush down to the floor.
    ASSERT_GE(Until([&] { return State(Panel(0)) == "Warning"; }, 5), 0);
    ASSERT_GE(Until([&] { return boss->rigidbody->velocity.y != 0.0f; }, 30), 0);
    EXPECT_FLOAT_EQ(boss->rigidbody->velocity.y, -17.5f);
    frames = Until([&] { return At().y == Bottom; }, 100);
    EXPECT_NEAR(frames, (Above - Bottom) / 17.5f * 60.0f, 2.0f);
    EXPECT_FLOAT_EQ(At().x, Left);

    // The landing shakes the camera, lights three wall lasers and retracts the spikes.
    ASSERT_GE(Until([&] { return !boss->charging; }, 10), 0);
    EXPECT_GT(Get<CameraController>("Main Camera")->shakeTime, 0.0f);
    EXPECT_EQ(LitWallLasers().size(), 3u);
    for (GameObject* spike : Kids("Spikes")) {
        EXPECT_EQ(State(spike), "FadeOut");
        EXPECT_FALSE(Game::FirstBox(spike)->GetIsEnabled());
    }

    // Shielded, it is not stunned: it sinks away at the plain speed, comes back above
    // the player, hovers and announces the next laser attack.
    ASSERT_GE(Until([&] { return boss->rigidbody->velocity.y != 0.0f; }, 10), 0);
    EXPECT_FLOAT_EQ(boss->rigidbody->velocity.y, -3.5f);
    ASSERT_GE(Until([&] { return At().y == Above; }, 200), 0);
    EXPECT_EQ(boss->spriteRenderer->GetSpritePath(), CrushSheet);
    ASSERT_GE(Until([&] { return At().y == Top; }, 200), 0);
    // (The tree starts over from its root, one node a frame, before the announcement.)
    frames = Until([&] { return BossState() == "Activate"; }, 200);
    EXPECT_GE(frames, 90);
    EXPECT_LE(frames, 97);
    EXPECT_EQ(boss->spriteRenderer->GetSpritePath(), LaserSheet);
    EXPECT_FALSE(confused);
    EXPECT_EQ(Count("SquareShieldRecover"), 0u);
    EXPECT_EQ(boss->health, 3);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "not found"), 0u);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "could not be instantiated"), 0u);
}

TEST_F(Boss02Test, BrokenShieldLetsTheCrushStunTheBossAndTheShieldRegrows)
{
    LoadArena(Vector3(2.6f, -0.5f, 0.0f));
    Step();
    // Two of the player's shots break the shield; its bar empties.
    EnemyShield* guard = Get<EnemyShield>("Shield");
    ASSERT_NE(guard, nullptr);
    Collider& shot = *Game::FirstBox(Find("Projectile"));
    guard->OnGhostCollisionEnter(shot);
    Step(40);
    guard->OnGhostCollisionEnter(shot);
    Step();
    ASSERT_EQ(Self()->FindInChildren("Shield", false), nullptr);
    ASSERT_GE(Until([&] { return std::fabs(OverlayScale("Boss 02 ShieldBar") - 1.0f) < 1e-4f; }, 120), 0);

    // The crush lands on the player's (right) column and leaves the boss stunned.
    ASSERT_GE(Until([&] { return BossState() == "Confuse"; }, 2000), 0);
    EXPECT_FLOAT_EQ(At().x, Right);
    EXPECT_FLOAT_EQ(At().y, Bottom);
    EXPECT_EQ(boss->spriteRenderer->GetSpritePath(), ConfusedSheet);
    EXPECT_EQ(Clip(boss->audioSource), "Assets/Book 02/boss02_fallen.ogg");
    EXPECT_EQ(boss->rigidbody->velocity.y, 0.0f);

    // Two stomps, each costing one hit point once the stun has taken it.
    int stunned = 0;
    for (int stomp = 0; stomp < 2; ++stomp) {
        PlaceForStomp();
        Stomp();
        EXPECT_TRUE(boss->hitPending);
        EXPECT_EQ(Count("BossFeedback"), static_cast<std::size_t>(stomp + 1));
        Step();
        ++stunned;
        EXPECT_FALSE(boss->hitPending);
        EXPECT_EQ(boss->health, 2 - stomp);
        Step(36);
        stunned += 36;
    }
    ASSERT_EQ(BossState(), "Confuse");
    // The stun lasts 3.8 s in all.
    stunned += Until([&] { return BossState() != "Confuse"; }, 300);
    EXPECT_NEAR(stunned, 3.8f * 60.0f, 3.0f);
    EXPECT_EQ(BossState(), "Recover");
    EXPECT_EQ(Clip(boss->audioSource), "Assets/Book 02/Zivirezud_StopThatImmediately_recover.wav");

    // After the crush the recovery effect plays above the player's column; the shield
    // comes back only once the effect has removed itself.
    ASSERT_GE(Until([&] { return Count("SquareShieldRecover") == 1; }, 600), 0);
    GameObject* recovery = Find("SquareShieldRecover");
    EXPECT_EQ(recovery->GetParent(), Self());
    EXPECT_FLOAT_EQ(Game::LocalPosition(recovery).Length(), 0.0f);
    EXPECT_FLOAT_EQ(At().x, Right);
    EXPECT_FLOAT_EQ(At().y, Top);
    Step(30);
    EXPECT_EQ(Self()->FindInChildren("Shield", false), nullptr);
    GameObject::Destroy(recovery);
    ASSERT_GE(Until([&] { return Self()->FindInChildren("Shield", false) != nullptr; }, 5), 0);
    GameObject* shield = Self()->FindInChildren("Shield", false);
    EXPECT_FLOAT_EQ(Game::LocalPosition(shield).Length(), 0.0f);
    EXPECT_EQ(shield->GetComponent<EnemyShield>()->shieldHealth, 2);
    // The shield bar fills up again.
    ASSERT_GE(Until([&] { return std::fabs(OverlayScale("Boss 02 ShieldBar")) < 1e-4f; }, 120), 0);
    // And the fight goes on with the laser attack.
    ASSERT_GE(Until([&] { return boss->spriteRenderer->GetSpritePath() == LaserSheet; }, 60), 0);
    EXPECT_EQ(boss->health, 1);
    EXPECT_FALSE(boss->dead);
}

TEST_F(Boss02Test, StompCountsOnlyFromAboveOnAStunnedBoss)
{
    struct Case {
        const char* state;
        float above, fall;
        bool locked, hit;
    };
    // The head's top is half the boss's height above its centre; the player's centre
    // must be more than 0.45 of its height above that.
    const Case cases[] = {
        {"Confuse", 1.0f, -2.0f, false, true},   {"Idle", 1.0f, -2.0f, false, false},
        {"Activate", 1.0f, -2.0f, false, false}, {"Confuse", 0.9f, -2.0f, false, false},
        {"Confuse", 1.0f, 1.0f, false, false},   {"Confuse", 1.0f, 0.0f, false, false},
        {"Confuse", 1.0f, -2.0f, true, false},
    };
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f), BossSetup{false});
    Freeze();
    for (const Case& c : cases) {
        const std::string label = std::string(c.state) + " " + std::to_string(c.above) + " " + std::to_string(c.fall) +
                                  (c.locked ? " locked" : "");
        boss->hitPending = false;
        boss->playerSeen = false;
        Game::ChangeState(boss->spriteRenderer, c.state);
        const std::size_t feedback = Count("BossFeedback");
        PlaceForStomp(c.above, c.fall);
        player->knockedBack = c.locked;
        Stomp();
        EXPECT_TRUE(boss->playerSeen) << label;
        EXPECT_EQ(boss->hitPending, c.hit) << label;
        EXPECT_EQ(Count("BossFeedback"), feedback + (c.hit ? 1u : 0u)) << label;
        EXPECT_EQ(boss->health, 3) << label;
    }
    // Anything but the player is ignored.
    boss->playerSeen = false;
    boss->OnGhostCollisionEnter(*Game::FirstBox(Find("Projectile")));
    EXPECT_FALSE(boss->playerSeen);
}

TEST_F(Boss02Test, ThreeStompsDefeatTheBossWhichOpensTheGateAndExplodes)
{
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f), BossSetup{false});
    ASSERT_GE(Until([&] { return boss->playerSeen; }, 10), 0);
    Step();
    ASSERT_TRUE(Find("Boss 02 HealthBar")->GetIsActive());
    Freeze();
    Game::ChangeState(boss->spriteRenderer, "Confuse");
    const Vector3 at = At();
    for (int stomp = 1; stomp <= 3; ++stomp) {
        PlaceForStomp();
        Stomp();
        ASSERT_TRUE(boss->hitPending);
        // The last stomp brings the page music back and opens the gate before the hit is taken.
        EXPECT_EQ(Music() == PageMusic, stomp == 3) << stomp;
        EXPECT_EQ(State(Find("BossGate")) == "Open", stomp == 3) << stomp;
        EXPECT_EQ(Game::FirstBox(Find("BossGate"))->GetIsEnabled(), stomp < 3) << stomp;
        EXPECT_EQ(Boss02Leaf::Stunned(boss->Board()), BT_Node::Running);
        EXPECT_EQ(boss->health, 3 - stomp);
        Step(60);
        // The health bar has followed.
        EXPECT_NEAR(OverlayScale("Boss 02 HealthBar"), stomp / 3.0f, 1e-3f) << stomp;
    }
    EXPECT_TRUE(boss->dead);
    EXPECT_FALSE(boss->collider->GetIsEnabled());
    EXPECT_EQ(Boss02Leaf::Stunned(boss->Board()), BT_Node::Failure);

    // Back to life for its last moments: bars hidden, the death line, one explosion
    // where the boss stands, the camera shaken and the boss gone after "Die".
    Thaw();
    Step();
    for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
        EXPECT_FALSE(Find(bar)->GetIsActive()) << bar;
    EXPECT_EQ(Clip(boss->source), "Assets/Book 02/Zivirezud_Death_OhMy_Oh_death.wav");
    ASSERT_EQ(Count("BossExplosion"), 1u);
    GameObject* explosion = Find("BossExplosion");
    EXPECT_EQ(explosion->GetParent(), Find("Page"));
    EXPECT_FLOAT_EQ((Game::LocalPosition(explosion) - at).Length(), 0.0f);
    // (The announcement it was frozen in plays out first: it has no reason to stop.)
    ASSERT_GE(Until([&] { return BossState() == "Die"; }, 60), 0);
    EXPECT_GT(Get<CameraController>("Main Camera")->shakeTime, 0.0f);
    ASSERT_GE(Until([&] { return Find("Boss02") == nullptr; }, 120), 0);
    EXPECT_EQ(Count("BossExplosion"), 1u);
}

TEST_F(Boss02Test, StunHoldsOnlyAnUnshieldedLivingBossForItsDuration)
{
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Freeze();
    BlackBoard* board = boss->Board();
    Game::ChangeState(boss->spriteRenderer, "Idle");
    // Shielded: no stun (so no stomp can land), though the fall is heard.
    EXPECT_EQ(Boss02Leaf::Stunned(board), BT_Node::Failure);
    EXPECT_EQ(BossState(), "Idle");
    EXPECT_EQ(Clip(boss->audioSource), "Assets/Book 02/boss02_fallen.ogg");

    GameObject::Destroy(Self()->FindInChildren("Shield", false));
    Step();
    boss->rigidbody->velocity = Vector3(0.0f, 2.0f, 0.0f);
    int frames = 0;
    BT_Node::State result = BT_Node::Running;
    while (result == BT_Node::Running && frames < 400) {
        result = Boss02Leaf::Stunned(board);
        if (frames == 0) {
            EXPECT_EQ(BossState(), "Confuse");
            EXPECT_EQ(boss->spriteRenderer->GetSpritePath(), ConfusedSheet);
            EXPECT_EQ(boss->rigidbody->velocity.y, 0.0f);
            // A pending hit is taken during the stun.
            boss->hitPending = true;
        } else if (frames == 1) {
            EXPECT_FALSE(boss->hitPending);
            EXPECT_EQ(boss->health, 2);
        }
        ++frames;
        Step();
    }
    EXPECT_EQ(result, BT_Node::Success);
    EXPECT_NEAR(frames, 3.8f * 60.0f, 2.0f);
    EXPECT_EQ(boss->confuseTimer, 0.0f);

    // Recovery: "Recover" with its line, then done.
    EXPECT_EQ(Boss02Leaf::Recover(board), BT_Node::Running);
    EXPECT_EQ(BossState(), "Recover");
    EXPECT_EQ(Clip(boss->audioSource), "Assets/Book 02/Zivirezud_StopThatImmediately_recover.wav");
    frames = 0;
    while (Boss02Leaf::Recover(board) == BT_Node::Running && frames < 60) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames, 4 * 3, 4);

    // A dead boss is neither stunned nor recovering.
    boss->dead = true;
    EXPECT_EQ(Boss02Leaf::Stunned(board), BT_Node::Failure);
    EXPECT_EQ(Boss02Leaf::Recover(board), BT_Node::Failure);
}

TEST_F(Boss02Test, AlignmentPicksThePlayersNearestColumnLeftMostOnATie)
{
    struct Case {
        float playerX;
        int column;
        float emergeX;
    };
    const float columns[] = {Left, Middle, Right};
    const Case cases[] = {
        {-3.0f, 0, -1.5f}, {-1.5f, 0, -1.5f}, {-0.2f, 1, -1.5f}, {0.0f, 1, 1.5f},
        {1.5f, 1, 1.5f},   {2.9f, 2, 1.5f},   {40.0f, 2, 1.5f},  {-40.0f, 0, -1.5f},
    };
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Freeze();
    BlackBoard* board = boss->Board();
    for (const Case& c : cases) {
        Game::SetWorldPosition(Find("Player"), Vector3(c.playerX, -0.5f, 0.0f));
        Game::SetLocalPosition(Self(), Vector3(0.7f, 1.0f, 0.25f));
        EXPECT_EQ(Boss02Leaf::AlignAbove(board), BT_Node::Success);
        EXPECT_EQ(At(), Vector3(columns[c.column], Above, 0.0f)) << c.playerX;
        EXPECT_EQ(Boss02Leaf::AlignBelow(board), BT_Node::Success);
        EXPECT_EQ(At(), Vector3(columns[c.column], Below, 0.0f)) << c.playerX;
        Game::SetLocalPosition(Self(), Vector3(0.7f, 1.0f, 0.25f));
        EXPECT_EQ(Boss02Leaf::EmergeNearPlayer(board), BT_Node::Success);
        EXPECT_EQ(At(), Vector3(c.emergeX, Below, 0.25f)) << c.playerX;
    }
    for (GameObject* turret : Kids("Turrets")) {
        EXPECT_TRUE(turret->GetIsActive());
        EXPECT_EQ(State(turret), "Idle");
        EXPECT_NE(turret->GetComponent<SpriteRenderer>()->animation.GetState().index, Animation::Playing);
    }
}

TEST_F(Boss02Test, WarningGoesToTheNearestColumnsPanel)
{
    struct Case {
        float x;
        int panel;
    };
    // A column position off by a rounding error still warns that column.
    const Case cases[] = {{Left, 0}, {Left + 1e-4f, 0}, {Middle - 1e-3f, 1}, {1.4f, 1}, {Right, 2}, {Right - 1e-4f, 2}};
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Freeze();
    BlackBoard* board = boss->Board();
    for (const Case& c : cases) {
        Game::SetLocalPosition(Self(), Vector3(c.x, Below, 0.0f));
        EXPECT_EQ(Boss02Leaf::WarnColumn(board), BT_Node::Running) << c.x;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(State(Panel(i)) == "Warning", i == c.panel) << c.x << " panel " << i;
        int frames = 0;
        while (Boss02Leaf::WarnColumn(board) == BT_Node::Running && frames < 60) {
            Step();
            ++frames;
        }
        EXPECT_NEAR(frames, 4 * 3, 4) << c.x;
        EXPECT_EQ(State(Panel(c.panel)), "Default") << c.x;
    }

    // The laser attack warns the two columns on the boss's side of the middle, and
    // charges the lasers' sound on the frame both warnings end.
    struct Pair {
        float x;
        int first, second;
    };
    const Pair pairs[] = {{-1.5f, 0, 1}, {1.5f, 1, 2}, {0.0f, 1, 2}};
    AudioSource* lasers = Find("Lasers")->GetComponent<AudioSource>();
    for (const Pair& p : pairs) {
        lasers->ChangeClip(PageMusic);
        Game::SetLocalPosition(Self(), Vector3(p.x, Below, 0.0f));
        BT_Node::State result = Boss02Leaf::WarnLaserColumns(board);
        EXPECT_EQ(result, BT_Node::Running);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(State(Panel(i)) == "Warning", i == p.first || i == p.second) << p.x << " panel " << i;
        while (result == BT_Node::Running) {
            EXPECT_EQ(Clip(lasers), PageMusic);
            Step();
            result = Boss02Leaf::WarnLaserColumns(board);
        }
        EXPECT_EQ(Clip(lasers), "Assets/Book 02/LaserCharging.ogg");
        EXPECT_EQ(State(Panel(p.first)), "Default");
        EXPECT_EQ(State(Panel(p.second)), "Default");
    }
}

TEST_F(Boss02Test, WallLasersRerollThreeColumnsTwoOnOneWallOneOnTheOther)
{
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Freeze();
    BlackBoard* board = boss->Board();
    std::set<int> patterns;
    std::set<std::pair<int, int>> columnsSeen;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (const char* side : {"LeftBossLasers", "RightBossLasers"})
            for (GameObject* column : Find(side)->GetChildrens())
                for (GameObject* laser : column->GetChildrens()) {
                    laser->SetActive(false);
                    laser->GetComponent<LaserHazard>()->duration = 0.0f;
                }
        // The draws, in order: a, b, c, b again while it equals a, then the pattern,
        // each from the low 15 bits of the random sequence.
        Random::Seed(seed);
        const auto draw = [](int n) { return (Random::Next() & 0x7FFF) % n; };
        const int a = draw(3);
        int b = draw(3);
        const int c = draw(3);
        while (b == a) b = draw(3);
        const int pattern = draw(2);
        const int pair = pattern == 1 ? 0 : 1;
        const std::set<std::pair<int, int>> expected{{pair, a}, {pair, b}, {1 - pair, c}};
        Random::Seed(seed);
        EXPECT_EQ(Boss02Leaf::ArmBossLasers(board), BT_Node::Success);
        const std::vector<std::pair<int, int>> lit = LitWallLasers();
        const std::set<std::pair<int, int>> litSet(lit.begin(), lit.end());
        EXPECT_EQ(litSet, expected) << seed;
        ASSERT_EQ(lit.size(), 3u) << seed;
        int left = 0;
        for (const auto& [side, column] : lit) {
            left += side == 0;
            columnsSeen.insert({side, column});
        }
        EXPECT_TRUE(left == 1 || left == 2) << seed;
        patterns.insert(left);
        for (GameObject* cap : GameObject::FindAll("Laser Cap")) EXPECT_FALSE(cap->GetIsActive());
    }
    EXPECT_EQ(patterns.size(), 2u);
    EXPECT_EQ(columnsSeen.size(), 6u);
    for (GameObject* laser : GameObject::FindAll("Laser")) {
        if (!laser->GetIsActive()) continue;
        const LaserHazard* hazard = laser->GetComponent<LaserHazard>();
        EXPECT_EQ(hazard->interval, 1000.0f);
        EXPECT_EQ(hazard->timer, 1001.0f);
    }

    // Lit for a moment, then wound down: only lasers that are on (active, collider
    // enabled) fade out and stay off.
    Step(45);
    std::vector<GameObject*> on;
    for (GameObject* laser : GameObject::FindAll("Laser"))
        if (laser->GetIsActive()) {
            on.push_back(laser);
            EXPECT_TRUE(Game::FirstBox(laser)->GetIsEnabled());
            EXPECT_EQ(laser->GetComponent<SpriteRenderer>()->color.a, 255);
        }
    ASSERT_EQ(on.size(), 3u);
    Game::FirstBox(on[0])->SetEnabled(false);
    on[0]->GetComponent<LaserHazard>()->interval = 0.0f;
    EXPECT_EQ(Boss02Leaf::DisarmBossLasers(board), BT_Node::Success);
    EXPECT_EQ(on[0]->GetComponent<LaserHazard>()->duration, 1000.0f);
    for (std::size_t i = 1; i < on.size(); ++i) {
        const LaserHazard* hazard = on[i]->GetComponent<LaserHazard>();
        EXPECT_EQ(hazard->interval, 1000.0f);
        EXPECT_EQ(hazard->duration, 1.0f);
        EXPECT_EQ(hazard->timer, 0.5f);
    }
    Step(40);
    for (std::size_t i = 1; i < on.size(); ++i) {
        EXPECT_FALSE(on[i]->GetComponent<SpriteRenderer>()->visibility);
        EXPECT_FALSE(Game::FirstBox(on[i])->GetIsEnabled());
    }
}

TEST_F(Boss02Test, DamagePanelShowsTheLostHealthAfterEachAnnouncement)
{
    struct Case {
        int health;
        bool shown;
        unsigned frame;
    };
    // Frames floor((0.75 x 3 - health) / (0.75 x 3) x 4).
    const Case cases[] = {{3, false, 0}, {2, true, 0}, {1, true, 2}, {0, false, 0}};
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Freeze();
    GameObject* panel = Self()->FindInChildren("Panel", false);
    std::size_t feedback = Count("BossFeedback");
    for (const Case& c : cases) {
        boss->health = c.health;
        Game::PlayState(Self(), "Idle");
        panel->SetActive(true);
        boss->Update();
        EXPECT_FALSE(panel->GetIsActive()) << c.health;
        EXPECT_FALSE(boss->feedbackShown) << c.health;
        Game::PlayState(Self(), "Activate");
        // Nothing before "Activate" has played through.
        boss->Update();
        EXPECT_FALSE(panel->GetIsActive()) << c.health;
        ASSERT_GE(Until([&] { return boss->spriteRenderer->animation.IsPaused(); }, 60), 0);
        boss->Update();
        boss->Update();
        EXPECT_EQ(panel->GetIsActive(), c.shown) << c.health;
        if (c.shown) {
            EXPECT_EQ(panel->GetComponent<SpriteRenderer>()->animation.GetIndex(), c.frame) << c.health;
            ++feedback;
        }
        // One feedback per announcement.
        EXPECT_EQ(Count("BossFeedback"), feedback) << c.health;
    }
}

TEST_F(Boss02Test, BossWaitsOutOfSightThenShowsItsBarsAndStartsItsMusicOnce)
{
    LoadArena(Vector3(-19.0f, -0.5f, 0.0f));
    Step(120);
    EXPECT_FALSE(boss->playerSeen);
    EXPECT_EQ(BossState(), "Idle");
    EXPECT_EQ(At(), Vector3(0.0f, Bottom, 0.0f));
    for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
        EXPECT_FALSE(Find(bar)->GetIsActive()) << bar;
    EXPECT_NE(Music(), BossMusic);

    Game::SetWorldPosition(Find("Player"), Vector3(-14.0f, -0.5f, 0.0f));
    ASSERT_GE(Until([&] { return boss->playerSeen; }, 10), 0);
    Step();
    for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
        EXPECT_TRUE(Find(bar)->GetIsActive()) << bar;
    EXPECT_EQ(Music(), BossMusic);
    Get<AudioSource>("Game Logic")->ChangeClip(PageMusic);
    Step(30);
    EXPECT_EQ(Music(), PageMusic);
}

TEST_F(Boss02Test, RestartFightReplacesTheBossKeepingItsHealthAndRefillsTheShieldBar)
{
    struct Case {
        int shieldLeft; // -1: broken
        float barScale; // the shield bar's overlay afterwards (0 when full)
    };
    // An intact shield leaves the bar as it was; a damaged or broken one animates it full.
    const Case cases[] = {{2, 0.5f}, {1, 0.0f}, {-1, 0.0f}};
    for (const Case& c : cases) {
        BossSetup setup;
        setup.shieldHealth = c.shieldLeft < 0 ? 2 : c.shieldLeft;
        LoadArena(Vector3(-2.8f, -0.5f, 0.0f), setup);
        Step();
        if (c.shieldLeft < 0) {
            GameObject::Destroy(Self()->FindInChildren("Shield", false));
            Step();
        }
        Boss02Leaf::ArmBossLasers(boss->Board());
        Step(45);
        const std::vector<std::pair<int, int>> lit = LitWallLasers();
        ASSERT_EQ(lit.size(), 3u);
        Find("Boss 02 ShieldBar")->transform->SetLocalScale(Vector3(0.5f, 1.0f, 1.0f));
        boss->health = 2;
        Game::SetLocalPosition(Self(), Vector3(Right, Above, 0.0f));
        Self()->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 30.0f));
        GameObject* old = Self();

        boss->RestartFight();
        for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
            EXPECT_FALSE(Find(bar)->GetIsActive()) << bar;
        EXPECT_EQ(Music(), PageMusic);
        for (GameObject* laser : GameObject::FindAll("Laser")) {
            if (laser->GetIsActive()) {
                EXPECT_EQ(laser->GetComponent<LaserHazard>()->duration, 1.0f);
            }
        }
        Step();
        EXPECT_FALSE(GameObject::IsAlive(old));
        ASSERT_EQ(Count("Boss02"), 1u);
        boss = Get<Boss02>("Boss02");
        EXPECT_EQ(Self()->GetParent(), Find("Page"));
        EXPECT_EQ(At(), Vector3(0.0f, Bottom, 0.0f));
        EXPECT_EQ(Self()->transform->GetLocalRotation(), Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(boss->health, 2);
        EXPECT_EQ(boss->maxHealth, 3);
        ASSERT_NE(Self()->FindInChildren("Shield", false), nullptr);
        Step(60);
        EXPECT_NEAR(OverlayScale("Boss 02 ShieldBar"), c.barScale, 1e-4f) << c.shieldLeft;
        // The new boss fights on.
        ASSERT_GE(Until([&] { return BossState() == "Activate"; }, 30), 0);
    }
}

TEST_F(Boss02Test, RestartOfABeatenBossLetsItDieAndStagesNothingAgain)
{
    struct Case {
        const char* label;
        bool dying; // its last stomp taken and "Die" under way, or the stomp still pending
    };
    for (const Case& c : {Case{"last stomp pending", false}, Case{"dying", true}}) {
        // Unshielded, it lies stunned after its first crush; one hit point left.
        LoadArena(Vector3(-2.8f, -0.5f, 0.0f), BossSetup{false});
        ASSERT_GE(Until([&] { return BossState() == "Confuse"; }, 2000), 0) << c.label;
        boss->health = 1;
        PlaceForStomp();
        Stomp();
        ASSERT_TRUE(boss->hitPending) << c.label;
        ASSERT_EQ(State(Find("BossGate")), "Open");
        if (c.dying) {
            ASSERT_GE(Until([&] { return BossState() == "Die"; }, 60), 0) << c.label;
        }
        GameObject* old = Self();
        boss->RestartFight();
        Step();
        // No new boss: the beaten one finishes dying.
        EXPECT_TRUE(GameObject::IsAlive(old)) << c.label;
        EXPECT_EQ(Count("Boss02"), 1u) << c.label;
        ASSERT_GE(Until([&] { return Find("Boss02") == nullptr; }, 200), 0) << c.label;
        Step(60);
        EXPECT_EQ(Count("Boss02"), 0u) << c.label;
        for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
            EXPECT_FALSE(Find(bar)->GetIsActive()) << c.label << " " << bar;
        EXPECT_EQ(Music(), PageMusic) << c.label;
        EXPECT_EQ(State(Find("BossGate")), "Open") << c.label;
    }
}

TEST_F(Boss02Test, RestartMidWarningPutsThePanelsBackSoTheNextAttackWarnsInFull)
{
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    auto warning = [&] {
        for (int i = 0; i < 3; ++i)
            if (State(Panel(i)) == "Warning") return i;
        return -1;
    };
    ASSERT_GE(Until([&] { return warning() >= 0; }, 400), 0);
    Step(2);
    ASSERT_GE(warning(), 0);
    boss->RestartFight();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(State(Panel(i)), "Default") << i;
    Step();
    boss = Get<Boss02>("Boss02");
    // The new boss's laser attack warns its columns for the whole blink (four frames of
    // 0.05 s) before its lasers come.
    ASSERT_GE(Until([&] { return warning() >= 0; }, 400), 0);
    int warned = 0;
    while (warning() >= 0 && warned < 100) {
        Step();
        ++warned;
    }
    EXPECT_GE(warned, 11);
}

TEST_F(Boss02Test, RestartMidStunCountsTheStompNotYetTaken)
{
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f), BossSetup{false});
    ASSERT_GE(Until([&] { return BossState() == "Confuse"; }, 2000), 0);
    // A stomp lands; the stun has not taken it yet when the player respawns.
    PlaceForStomp();
    Stomp();
    ASSERT_TRUE(boss->hitPending);
    ASSERT_EQ(boss->health, 3);
    GameObject* old = Self();
    boss->RestartFight();
    Step();
    EXPECT_FALSE(GameObject::IsAlive(old));
    ASSERT_EQ(Count("Boss02"), 1u);
    boss = Get<Boss02>("Boss02");
    EXPECT_EQ(boss->health, 2);
    EXPECT_FALSE(boss->hitPending);
    EXPECT_NE(BossState(), "Confuse");
    // The old boss did nothing more in its last frame: the bars stay hidden and the page
    // music plays until the new fight starts.
    for (const char* bar : {"Boss 02 HealthBar", "Boss 02 HealthBar Frame", "Boss 02 ShieldBar"})
        EXPECT_FALSE(Find(bar)->GetIsActive()) << bar;
    EXPECT_EQ(Music(), PageMusic);
    ASSERT_GE(Until([&] { return Find("Boss 02 HealthBar")->GetIsActive(); }, 30), 0);
    EXPECT_EQ(Music(), BossMusic);
}

TEST_F(Boss02Test, RestartWithoutACopyKeepsTheBossFighting)
{
    std::filesystem::remove(BossPrefab);
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Step();
    GameObject* old = Self();
    boss->health = 2;
    boss->RestartFight();
    Step(2);
    EXPECT_TRUE(GameObject::IsAlive(old));
    ASSERT_EQ(Count("Boss02"), 1u);
    EXPECT_EQ(boss->health, 2);
    // It fights on: its next announcement comes, so its gate can still open.
    ASSERT_GE(Until([&] { return BossState() == "Activate"; }, 600), 0);
}

TEST_F(Boss02Test, RespawnRestartsTheFightOnlyWhenTheBossIsEnabled)
{
    for (bool enabled : {true, false}) {
        LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
        Step();
        boss->SetEnabled(enabled);
        GameObject* old = Self();
        BookManager book;
        book.pages.resize(1);
        book.pages[0].playerPosition = Vector3(-1.3f, -0.5f, 0.0f);
        book.Respawn();
        Step(2);
        EXPECT_EQ(GameObject::IsAlive(old), !enabled) << enabled;
        EXPECT_EQ(Count("Boss02"), 1u) << enabled;
        EXPECT_EQ(Music() == PageMusic, enabled) << enabled;
    }
}

TEST_F(Boss02Test, FightGoesOnWithoutTheArenaOrWithEmptyParts)
{
    struct Case {
        bool parts, arena;
        const char* label;
    };
    const Case cases[] = {
        {false, false, "no parts, no arena"}, {true, false, "empty parts, no arena"}, {true, true, "empty parts"}};
    for (const Case& c : cases) {
        BossSetup setup;
        setup.shield = false;
        setup.parts = c.parts;
        setup.turrets = setup.lasers = setup.spikes = 0;
        LoadArena(Vector3(-2.8f, -0.5f, 0.0f), setup, c.arena);
        // Both attacks run to their end; the crush stuns the unshielded boss.
        ASSERT_GE(Until([&] { return boss->spriteRenderer->GetSpritePath() == CrushSheet; }, 1500), 0) << c.label;
        ASSERT_GE(Until([&] { return BossState() == "Confuse"; }, 600), 0) << c.label;
        // A stomp on its last hit point kills it without music, gate or bars.
        boss->health = 1;
        PlaceForStomp();
        Stomp();
        EXPECT_TRUE(boss->hitPending) << c.label;
        ASSERT_GE(Until([&] { return Find("Boss02") == nullptr; }, 200), 0) << c.label;
        EXPECT_EQ(Count("BossExplosion"), 1u) << c.label;
    }
}

TEST_F(Boss02Test, ShieldWithoutMaximumLeavesTheShieldBarAlone)
{
    // (Prefabs are written before the level runs: the scratch level would disturb it.)
    WritePrefab(ShieldPrefab, [](Content::LevelBuilder& b) { return Shield(b, nullptr, 0, 0); });
    WritePrefab(BossPrefab, [](Content::LevelBuilder& b) {
        GameObject* copy = Boss(b, nullptr, Vector3(9.0f, 9.0f, 0.0f), BossSetup{false});
        Shield(b, copy, 0, 0);
        return copy;
    });
    LoadArena(Vector3(-2.8f, -0.5f, 0.0f));
    Freeze();
    BlackBoard* board = boss->Board();
    GameObject* bar = Find("Boss 02 ShieldBar");
    bar->transform->SetLocalScale(Vector3(0.5f, 1.0f, 1.0f));
    // A shielded boss needs no recovery.
    EXPECT_EQ(Boss02Leaf::SpawnShieldRecovery(board), BT_Node::Failure);
    GameObject::Destroy(Self()->FindInChildren("Shield", false));
    Step();
    EXPECT_EQ(Boss02Leaf::SpawnShieldRecovery(board), BT_Node::Success);
    EXPECT_EQ(Boss02Leaf::RestoreShield(board), BT_Node::Running);
    GameObject::Destroy(Self()->FindInChildren("SquareShieldRecover", false));
    Step();
    EXPECT_EQ(Boss02Leaf::RestoreShield(board), BT_Node::Success);
    ASSERT_NE(Self()->FindInChildren("Shield", false), nullptr);
    Step(60);
    EXPECT_EQ(bar->transform->GetLocalScale().x, 0.5f);
    // Nor does a restart whose new boss carries such a shield.
    boss->RestartFight();
    Step(60);
    EXPECT_EQ(bar->transform->GetLocalScale().x, 0.5f);
    EXPECT_EQ(Count("Boss02"), 1u);
}

// ----------------------------------------------------------------------------- LaserHazard

struct LaserSetup {
    float delay, interval, duration;
    unsigned damage = 1;
    unsigned char alpha = 30; // as placed
    bool boxOn = false;
    Vector3 at{20.0f, 5.0f, 0.0f};
};

class LaserHazardTest : public GameTest {
protected:
    // Camera, HUD, floor, the player at (0, -0.5) and one laser per setup ("Laser 0"...).
    void LoadLasers(const std::vector<LaserSetup>& setups)
    {
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            for (std::size_t i = 0; i < setups.size(); ++i) {
                const LaserSetup& setup = setups[i];
                GameObject* laser = b.Object("Laser " + std::to_string(i), nullptr, setup.at);
                b.Sprite(laser, Sheet, 0xFFFFFF00u | setup.alpha, true);
                b.Box(laser, Vector2(0.5f, 2.0f), {}, true)->SetEnabled(setup.boxOn);
                LaserHazard* hazard = b.Add<LaserHazard>(laser);
                hazard->delay = setup.delay;
                hazard->interval = setup.interval;
                hazard->duration = setup.duration;
                hazard->damage = setup.damage;
            }
            Scenes::Player(b, Vector3(0.0f, -0.5f, 0.0f));
        });
        player = Get<Player>("Player");
        ASSERT_NE(player, nullptr);
    }
    LaserHazard* Laser(std::size_t i) { return Get<LaserHazard>("Laser " + std::to_string(i)); }

    Player* player = nullptr;
};

TEST_F(LaserHazardTest, CycleFadesInStaysLitFadesOutAndRestsShiftedByTheDelay)
{
    // The first cycle starts after interval - delay seconds (at once when the delay is
    // at least the interval); each cycle is lit for duration + 1 s, then off for the interval.
    const std::vector<LaserSetup> setups = {
        {2.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.5f}, {5.0f, 3.0f, 1.0f}, {0.5f, 2.0f, 2.0f}};
    LoadLasers(setups);
    struct Track {
        float firstVisible = -1, firstFull = -1, fullEnd = -1, hidden = -1, secondVisible = -1;
        bool boxFollowsAlpha = true, alphaKeptWhileHidden = true, boxWhileHidden = false, everOn = false;
    };
    std::vector<Track> tracks(setups.size());
    std::vector<unsigned char> alpha(setups.size());
    for (std::size_t i = 0; i < setups.size(); ++i) alpha[i] = Laser(i)->spriteRenderer->color.a;
    const float frame = 1.0f / 60.0f;
    for (int f = 1; f <= 12 * 60; ++f) {
        Step();
        const float t = f * frame;
        for (std::size_t i = 0; i < setups.size(); ++i) {
            const SpriteRenderer* sprite = Laser(i)->spriteRenderer;
            const bool on = Laser(i)->collider->GetIsEnabled();
            Track& k = tracks[i];
            // The collider follows the alpha of the frame before.
            if (on != (alpha[i] > 50)) k.boxFollowsAlpha = false;
            k.everOn = k.everOn || on;
            if (k.firstVisible < 0) {
                if (sprite->visibility) k.firstVisible = t;
                else if (sprite->color.a != setups[i].alpha) k.alphaKeptWhileHidden = false;
                if (on) k.boxWhileHidden = true;
            } else if (k.firstFull < 0) {
                if (sprite->color.a == 255) k.firstFull = t;
            } else if (k.fullEnd < 0) {
                if (sprite->color.a < 255) k.fullEnd = t;
            } else if (k.hidden < 0) {
                if (!sprite->visibility) k.hidden = t;
            } else if (k.secondVisible < 0) {
                if (sprite->visibility) k.secondVisible = t;
                if (on && alpha[i] <= 50) k.boxWhileHidden = true;
            }
            alpha[i] = sprite->color.a;
        }
    }
    for (std::size_t i = 0; i < setups.size(); ++i) {
        const LaserSetup& setup = setups[i];
        const Track& k = tracks[i];
        const float start = std::max(0.0f, setup.interval - setup.delay);
        const std::string label =
            "delay " + std::to_string(setup.delay) + " interval " + std::to_string(setup.interval);
        // Each change shows up to four frames late: the cycle restarts on the frame after
        // the clock passes the interval, the sprite follows the clock of the frame before,
        // and the alpha is truncated.
        const auto within = [&](float measured, float expected, const char* what) {
            EXPECT_GE(measured, expected - 0.5f * frame) << label << " " << what;
            EXPECT_LE(measured, expected + 4.0f * frame) << label << " " << what;
        };
        within(k.firstVisible, start, "visible");
        within(k.firstFull, start + 0.5f, "lit");
        within(k.fullEnd, start + 0.5f + setup.duration, "fading");
        within(k.hidden, start + setup.duration + 1.0f, "hidden");
        within(k.secondVisible, start + setup.duration + 1.0f + setup.interval, "next cycle");
        EXPECT_TRUE(k.boxFollowsAlpha) << label;
        // A delayed laser leaves its alpha as placed until its first cycle.
        if (setup.delay > 0.0f && setup.delay < setup.interval) {
            EXPECT_TRUE(k.alphaKeptWhileHidden) << label;
        }
        EXPECT_FALSE(k.boxWhileHidden) << label;
        EXPECT_TRUE(k.everOn) << label;
    }
}

TEST_F(LaserHazardTest, LitLaserHurtsThePlayerByItsDamageAndPushesItAway)
{
    struct Case {
        LaserSetup setup;
        int health;     // after the first second
        int healthLate; // after three seconds
        float push;     // sign of the knockback on the first frame, 0 when not looked at
    };
    // A laser without an interval stays exactly as placed: it hurts only when placed
    // with its collider on. A cycling one hurts once its fade-in is partway through.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f, 2, 200, true, Vector3(-0.2f, -0.5f, 0.0f)}, 8, 8, 1.0f},
        {{0.0f, 0.0f, 1.0f, 2, 200, false, Vector3(0.2f, -0.5f, 0.0f)}, 10, 10, 0.0f},
        {{0.0f, 1.2f, 3.0f, 3, 0, false, Vector3(0.2f, -0.5f, 0.0f)}, 10, 7, 0.0f},
        {{0.0f, 0.0f, 1.0f, 1, 200, true, Vector3(0.2f, -0.5f, 0.0f)}, 9, 9, -1.0f},
    };
    for (const Case& c : cases) {
        LoadLasers({c.setup});
        LaserHazard* laser = Laser(0);
        const std::uint32_t placed = laser->spriteRenderer->color.value;
        const bool visible = laser->spriteRenderer->visibility;
        // The player's horizontal speed after the first hit, whichever way is fastest.
        float pushed = 0.0f;
        int hitAt = -1;
        for (int f = 0; f < 60; ++f) {
            Step();
            if (hitAt < 0 && player->health < 10) hitAt = f;
            const float vx = player->rigidbody->velocity.x;
            if (hitAt >= 0 && f <= hitAt + 10 && std::fabs(vx) > std::fabs(pushed)) pushed = vx;
        }
        EXPECT_EQ(player->health, c.health) << c.setup.interval << " " << c.setup.boxOn;
        Step(120);
        EXPECT_EQ(player->health, c.healthLate) << c.setup.interval << " " << c.setup.boxOn;
        if (c.setup.interval == 0.0f) {
            EXPECT_EQ(laser->spriteRenderer->color.value, placed);
            EXPECT_EQ(laser->spriteRenderer->visibility, visible);
            EXPECT_EQ(laser->collider->GetIsEnabled(), c.setup.boxOn);
        }
        if (c.push != 0.0f) {
            EXPECT_GT(pushed * c.push, 0.0f) << c.setup.interval;
        }
    }
    // Only the player is hurt.
    LoadLasers({{0.0f, 0.0f, 1.0f, 2, 200, true}});
    Laser(0)->OnGhostCollisionPersist(*Game::FirstBox(Find("Platform")));
    EXPECT_EQ(player->health, 10);
}

} // namespace
} // namespace GameTesting
