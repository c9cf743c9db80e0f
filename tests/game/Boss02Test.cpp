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

void AddState(SpriteRenderer* sprite, const char* name, unsigned first, unsigned last, bool loop = false)
{
    AnimationState& state = sprite->animation.AddAnimationState(name, first, last);
    state.isLoop = loop;
    state.secondsPerFrame = 0.05f;
}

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

GameObject* Shield(Content::LevelBuilder& b, GameObject* parent, int health)
{
    GameObject* shield = b.Object("Shield", parent);
    b.Sprite(shield, GameTest::Sheet, 0xFFFFFFFFu, true);
    b.Box(shield, Vector2(1.2f, 1.2f), {}, true);
    b.Audio(shield, "");
    EnemyShield* guard = b.Add<EnemyShield>(shield);
    guard->shieldMaxHealth = 2;
    guard->shieldHealth = health;
    guard->maxFrames = 2;
    guard->prefabShieldExplosion = ShieldExplosionPrefab;
    return shield;
}

struct BossSpec {
    bool shield = true;
    int shieldHealth = 2;
    // Without them the arena parts of the boss are missing entirely.
    bool parts = true;
    int turrets = 2, lasers = 2, spikes = 2;
};

// The boss as its prefab holds it: head box first, kinematic body, voice, the shield
// and the damage panel, two turrets, two lasers (inert laser hazards) and two spikes.
GameObject* Boss(Content::LevelBuilder& b, GameObject* parent, Vector3 at, const BossSpec& spec)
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
    if (spec.shield) Shield(b, boss, spec.shieldHealth);
    if (!spec.parts) return boss;
    b.Sprite(b.Object("Panel", boss), GameTest::Sheet, 0xFFFFFFFFu, true);
    GameObject* turrets = b.Object("Turrets", boss);
    for (int i = 0; i < spec.turrets; ++i)
        Part(b, "Turret " + std::to_string(i), turrets, Vector3(i * 0.6f - 0.3f, -0.5f, 0.0f), {{"Open", {46, 47}}});
    GameObject* lasers = b.Object("Lasers", boss);
    b.Audio(lasers, "");
    for (int i = 0; i < spec.lasers; ++i) {
        GameObject* laser = Part(b, "Beam " + std::to_string(i), lasers, Vector3(i * 0.6f - 0.3f, -1.5f, 0.0f),
                                 {{"Charge", {42, 44}}, {"Fire", {45, 47}}}, true);
        b.Add<LaserHazard>(laser)->damage = 1;
    }
    GameObject* spikes = b.Object("Spikes", boss);
    for (int i = 0; i < spec.spikes; ++i)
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
            std::filesystem::copy_file(Sheet, sheet, std::filesystem::copy_options::overwrite_existing);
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
        WritePrefab(BossPrefab, [](Content::LevelBuilder& b) {
            return Boss(b, nullptr, Vector3(9.0f, 9.0f, 0.0f), BossSpec{});
        });
    }

    // Writes a prefab whose root `build` makes in a scratch level.
    void WritePrefab(const std::string& path, const std::function<GameObject*(Content::LevelBuilder&)>& build)
    {
        Content::LevelBuilder builder(art, "Scratch");
        GameObject* root = build(builder);
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", *root);
        std::filesystem::create_directories("Assets/Prefabs");
        std::ofstream(path, std::ios::binary) << writer.GetText();
    }

    // The arena: music source, camera, HUD with the boss bars, floor, page with the
    // boss at (0, Bottom), gate, warning panels, wall lasers (three columns a side,
    // each with a "Laser" and a decoy) and the player, whose body is frozen in place.
    void LoadArena(Vector3 playerAt, const BossSpec& spec = {}, bool arena = true)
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
            Boss(b, page, Vector3(0.0f, Bottom, 0.0f), spec);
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
                        GameObject* column = b.Object("Column " + std::to_string(c), group, Vector3(0.0f, -2.0f * c, 0.0f));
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

} // namespace
} // namespace GameTesting
