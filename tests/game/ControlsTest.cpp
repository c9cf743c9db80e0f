// The controls table (common/Controls.h) is what the game does and what the player is
// told: its keys are the game's, each has a keycap picture, the README's table is the
// same table, and pressing a row's keys in a small scene does what the row says.
#include "GameFixture.h"

#include "common/Controls.h"
#include "graphics/SpriteRenderer.h"
#include "menus/PauseMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/PlayerBullet.h"
#include "projectiles/PlayerTurret.h"
#include "props/GateSwitch.h"
#include "props/PushBox.h"
#include "scene/Transform.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace GameTesting {
namespace {

// Pieces splits the control's keyboard text, and only the pieces flagged as keys are mapped with
// KeyCode, in the order they appear. Joining words such as "hold" are dropped, so "hold [Down],
// press [Space]" gives Down then Space.
std::vector<Input::Key> KeysOf(const Controls::Control& control)
{
    std::vector<Input::Key> keys;
    for (const Controls::Piece& piece : Controls::Pieces(control.keyboard))
        if (piece.key) keys.push_back(Controls::KeyCode(piece.text));
    return keys;
}

TEST(ControlsTable, TheReadmeShowsTheTable)
{
    const std::string readme = TestSupport::ReadFile(TestSupport::SourceDir() / "README.md");
    const std::string table = Controls::MarkdownTable();
    // The generated table must appear whole as its own block: a blank line before it and a newline
    // after. A README table that differs by even one cell fails, and the message prints the text
    // it should hold.
    EXPECT_NE(readme.find("\n\n" + table + "\n"), std::string::npos)
        << "the README's controls table is not the game's; it should read:\n"
        << table;
}

TEST(ControlsTable, EveryKeyIsTheGamesAndHasAKeycap)
{
    const std::string manifest = TestSupport::ReadFile(TestSupport::SourceDir() / "tools/art/sprites.manifest");
    // A set, so a key used by several rows is looked up in the manifest only once.
    std::set<std::string> names;
    for (const Controls::Control& control : Controls::Table) {
        // Every row must name at least one bracketed key, or none of its keys could be checked or
        // pressed.
        EXPECT_FALSE(KeysOf(control).empty()) << control.action << " names no key";
        for (const Controls::Piece& piece : Controls::Pieces(control.keyboard))
            if (piece.key) names.insert(piece.text);
    }
    // Each key needs a manifest line starting "sprite<TAB>Assets/UI/Keys/<name>.png<TAB>". The tab
    // on both sides keeps one name from matching as part of a longer one.
    for (const std::string& name : names)
        EXPECT_NE(manifest.find("sprite\tAssets/UI/Keys/" + name + ".png\t"), std::string::npos)
            << "no keycap for " << name;
    // An unknown key name and an unclosed bracket both throw invalid_argument rather than giving a
    // default key or a partial piece list.
    EXPECT_THROW(Controls::KeyCode("Q"), std::invalid_argument);
    EXPECT_THROW(Controls::Pieces("[Up"), std::invalid_argument);
    // How it reads aloud, and what the owl tells.
    EXPECT_EQ(Controls::Spoken("hold [Down], press [Space]"), "hold Down, press Space");
    EXPECT_EQ(Controls::Spoken("[Esc]"), "Escape");
    const std::vector<std::string> sentences = Controls::OwlSentences();
    ASSERT_FALSE(sentences.empty());
    EXPECT_EQ(sentences.front(), "Left / Right arrows: walk.");
    // Bubbles of two lines: one-line sentences go two by two; a sentence of two lines
    // has its own bubble.
    const std::vector<std::string> paired = Controls::OwlBubbles([](const std::string& s) { return s; });
    // When every sentence fits on one line they go two to a bubble: n sentences give (n + 1) / 2
    // bubbles, so 7 would give 4, the last holding one sentence.
    EXPECT_EQ(paired.size(), (sentences.size() + 1) / 2);
    EXPECT_EQ(paired.front(), sentences[0] + "\n" + sentences[1]);
    // Replaces the character after the first colon with a line break, making every sentence two
    // lines long. For "Left / Right arrows: walk." the space after the colon becomes the break, so
    // no two sentences may share a bubble.
    auto cut = [](const std::string& s) {
        std::string two = s;
        two[two.find(':') + 1] = '\n';
        return two;
    };
    const std::vector<std::string> alone = Controls::OwlBubbles(cut);
    ASSERT_EQ(alone.size(), sentences.size());
    for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i], cut(sentences[i]));
    std::string told;
    // All sentences in one text, each ended by a newline, so each told control can be searched for
    // anywhere in it.
    for (const std::string& sentence : sentences) told += sentence + "\n";
    for (const Controls::Control& control : Controls::Table)
        if (control.told) {
            // The spoken form's first word, capitalised, must appear somewhere in what the owl
            // says. "hold [Down], press [Space]" reads "hold Down, press Space", and the check
            // looks for "Hold".
            std::string words = Controls::Spoken(control.keyboard);
            words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
            EXPECT_NE(told.find(words.substr(0, words.find(' '))), std::string::npos) << control.action;
        }
}

// The player on a floor with the ink turret on its back, a lever with its gate and a
// crate beside it.
class ControlsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The bullet prefab file is written before the level is built, so it is already on disk
        // when the scene loads.
        WritePrefab("Assets/Prefabs/Bullet.prefab", [](Content::LevelBuilder& b) {
            GameObject* bullet = b.Object("Projectile");
            b.Sprite(bullet, Sheet, 0xFFFFFFFFu, true);
            b.Body(bullet, Rigidbody::Dynamic, false);
            b.Box(bullet, Vector2(0.2f, 0.2f), {}, true);
            b.Add<PlayerBullet>(bullet);
            return bullet;
        });
        Load([](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f, nullptr, "Ground Platform");
            // The gate stands at x 6 with a solid 1 by 2 box. Its "Closed" and "Open" states point
            // at the two sheet frames.
            GameObject* gate = b.Object("Gate", nullptr, Vector3(6.0f, 0.0f, 0.0f));
            SpriteRenderer* gateSprite = b.Sprite(gate, Sheet, 0xFFFFFFFFu, true);
            gateSprite->animation.AddAnimationState("Closed", 1, 1);
            gateSprite->animation.AddAnimationState("Open", 0, 0);
            b.Box(gate, Vector2(1.0f, 2.0f));
            b.Audio(gate, "");
            // The lever's 1.5 by 1 trigger box is centred under the player's start at x 0, so the
            // player stands in it from the first frame. Its gate is the object above.
            GameObject* lever = b.Object("Switch", nullptr, Vector3(0.0f, -0.5f, 0.0f));
            SpriteRenderer* leverSprite = b.Sprite(lever, Sheet, 0xFFFFFFFFu, true);
            leverSprite->animation.AddAnimationState("Open", 0, 0);
            leverSprite->animation.AddAnimationState("Closed", 1, 1);
            b.Box(lever, Vector2(1.5f, 1.0f), {}, true);
            b.Add<GateSwitch>(lever)->gateObject = gate;
            // The crate has a solid 0.6 box and a wider 1.0 trigger box on a kinematic body. At x
            // 0.9 the trigger reaches the player's start spot.
            GameObject* crate = b.Object("Crate", nullptr, Vector3(0.9f, -0.5f, 0.0f));
            b.Box(crate, Vector2(0.6f, 0.6f));
            b.Box(crate, Vector2(1.0f, 0.6f), {}, true);
            b.Body(crate, Rigidbody::Kinematic, false);
            b.Add<PushBox>(crate);
            GameObject* player = Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
            // The turret is a child of the player, so it moves and flips with it. It has two audio
            // sources and a "Charges" sprite below it.
            GameObject* turret = b.Object("Player Turret", player, Vector3(-0.575f, 0.6f, 0.0f));
            b.Audio(turret, "");
            b.Audio(turret, "");
            b.Add<PlayerTurret>(turret);
            b.Sprite(b.Object("Charges", turret), Sheet, 0xFFFFFFFFu, true);
        });
        // Twenty frames let bodies settle and components start before any probe runs.
        Step(20);
    }
    // Presses every key (in order, each held from then on) for `frames` frames.
    void Hold(const std::vector<Input::Key>& keys, int frames)
    {
        // The extra step after the release lets the release be seen, so the next probe starts with
        // no key held.
        for (Input::Key key : keys) Press(key);
        Step(frames);
        for (Input::Key key : keys) Release(key);
        Step();
    }
};

TEST_F(ControlsTest, EachRowsKeysDoWhatTheRowSays)
{
    GameObject* player = Find("Player");
    PlayerTurret* turret = Get<PlayerTurret>("Player Turret");
    // What each control does, seen in the scene: true when its keys did it.
    const std::map<std::string, std::function<bool(const std::vector<Input::Key>&)>> probes = {
        {"Walk",
         [&](const std::vector<Input::Key>& keys) {
             // Walk is checked by position: more than 0.1 to the right after ten frames of the
             // second key.
             const float before = player->transform->GetWorldPosition().x;
             Hold({keys.back()}, 10); // the second of the pair walks right
             return player->transform->GetWorldPosition().x > before + 0.1f;
         }},
        {"Jump (hold it for a higher jump)",
         [&](const std::vector<Input::Key>& keys) {
             // Three frames of the jump keys must leave the body rising at more than 0.5 on y.
             Hold(keys, 3);
             return player->GetComponent<Rigidbody>()->velocity.y > 0.5f;
         }},
        {"Talk, pull a lever, use a generator",
         [&](const std::vector<Input::Key>& keys) {
             // The player already stands in the lever's trigger, so one frame of the keys should
             // set switched.
             Hold(keys, 1);
             return Get<GateSwitch>("Switch")->switched;
         }},
        {"Push a crate",
         [&](const std::vector<Input::Key>& keys) {
             PushBox* crate = Get<PushBox>("Crate");
             // A push is faked in part. The player is given a rightward speed of 2 and the keys
             // are held for two frames. Then the crate's trigger callback is called with the
             // player's collider, so the result does not wait on the physics reporting the
             // overlap. It counts as a push when the crate moves right faster than 1.
             player->GetComponent<Rigidbody>()->velocity.x = 2.0f;
             for (Input::Key key : keys) Press(key);
             Step(2);
             crate->OnGhostCollisionPersist(*player->GetComponent<SpriteCollider>());
             const bool pushed = crate->rigidbody->velocity.x > 1.0f;
             for (Input::Key key : keys) Release(key);
             Step();
             return pushed;
         }},
        {"Fire the ink turret",
         [&](const std::vector<Input::Key>& keys) {
             // Firing uses up charges, so any drop after one frame of the keys counts.
             const float before = turret->charges;
             Hold(keys, 1);
             return turret->charges < before;
         }},
        {"Aim the ink turret",
         [&](const std::vector<Input::Key>& keys) {
             // The aim is read as the turret's world rotation about z, and ten frames of the first
             // key must raise it by more than 5.
             const float before = turret->GetGameObject()->transform->GetWorldRotation().z;
             Hold({keys.front()}, 10); // Up raises the aim
             return turret->GetGameObject()->transform->GetWorldRotation().z > before + 5.0f;
         }},
        {"Pause / resume",
         [&](const std::vector<Input::Key>& keys) {
             // One tap must open the pause menu. After 40 frames a second tap must close it, and
             // both must hold.
             Hold(keys, 1);
             const bool paused = Find("Pause Menu")->GetIsActive();
             Step(40);
             Hold(keys, 1);
             Step(40);
             return paused && !Find("Pause Menu")->GetIsActive();
         }},
    };
    for (const Controls::Control& control : Controls::Table) {
        // Probes are matched to rows by the exact action text, so a row whose text matches no
        // probe is skipped.
        auto probe = probes.find(control.action);
        if (probe == probes.end()) continue; // dropping through ledges and menus have tests of their own
        // Each from the same spot: in the lever, beside the crate, at rest.
        Rigidbody* body = player->GetComponent<Rigidbody>();
        // Both the transform and the rigidbody are moved, and the speed is cleared, so every probe
        // starts at rest on the same spot. Thirty frames let it settle.
        player->transform->SetWorldPosition(Vector3(0.0f, -0.45f, 0.0f));
        body->SetPosition(player->transform->GetWorldPosition());
        body->velocity = Vector3(0.0f, 0.0f, 0.0f);
        Step(30);
        EXPECT_TRUE(probe->second(KeysOf(control))) << control.action << ": " << Controls::Spoken(control.keyboard);
    }
    // Seven probes are written above; the map may not shrink below that.
    EXPECT_GE(probes.size(), 7u);
}

} // namespace
} // namespace GameTesting
