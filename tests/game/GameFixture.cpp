/*
 * Test fixture and scene pieces for the game's in-process tests. SetUp writes a generated sprite
 * sheet and a manifest of its frames and states, and reads them into `art`. Write, WritePrefab and
 * Load run a LevelBuilder over that art. Load writes the level to a fixed path and runs the frame
 * that loads it. Step, Tap and StepUntil then drive the game one 1/60 s frame at a time, clearing
 * input between frames. The free functions in Scenes put together the camera, HUD, player and
 * floors that the tests share, by name.
 */
#include "GameFixture.h"

#include "GameTypes.h"
#include "support/TestSupport.h"

#include "audio/AudioSource.h"
#include "camera/CameraController.h"
#include "graphics/Camera.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "menus/EndGameMenu.h"
#include "menus/PauseMenu.h"
#include "menus/RespawnMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"
#include "ui/DirectionGuide.h"
#include "ui/UIManager.h"

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace GameTesting {

void GameTest::SetUp()
{
    // The base scene setup runs first, so the engine exists before the game's types are registered
    // and assets are written.
    SceneTest::SetUp();
    RegisterGameTypes();
    std::filesystem::create_directories("Assets/Test");
    std::filesystem::create_directories("Assets/Levels");
    // Each frame of the sheet is one flat colour.
    const int columns = 8, rows = 6, size = 8;
    // The buffer holds 64 x 48 RGBA pixels, four bytes each.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(columns * size * rows * size * 4));
    for (int y = 0; y < rows * size; ++y)
        for (int x = 0; x < columns * size; ++x) {
            unsigned char* p = &pixels[static_cast<std::size_t>((y * columns * size + x) * 4)];
            // The frame is the 8 x 8 cell the pixel falls in, numbered row by row. Pixel (17, 9)
            // lies in frame 1 * 8 + 2 = 10, so it gets red 50 and blue 205. The largest frame is
            // 47, giving red 235, which still fits in a byte.
            const int frame = (y / size) * columns + x / size;
            p[0] = static_cast<unsigned char>(frame * 5);
            p[1] = 128;
            p[2] = static_cast<unsigned char>(255 - frame * 5);
            p[3] = 255;
        }
    // The row stride passed to the writer is the sheet width times four bytes.
    stbi_write_png(Sheet, columns * size, rows * size, 4, pixels.data(), columns * size * 4);
    std::ofstream manifest("Assets/Test/sprites.manifest");
    manifest << "sprite\t" << Sheet << "\t6\t8\t8\t8\t8\n";
    // The player's states, as laid out on its sheet.
    const char* states[][5] = {{"Idle", "0", "5", "1", "0.12"},     {"Idle 2", "6", "13", "0", "0.1"},
                               {"Walk", "14", "21", "1", "0.08"},   {"Jump", "22", "24", "0", "0.08"},
                               {"AirTime", "25", "26", "1", "0.1"}, {"Fall", "27", "28", "1", "0.1"},
                               {"Hit", "29", "31", "0", "0.08"},    {"Die", "32", "41", "0", "0.08"},
                               {"Talk", "42", "45", "1", "0.12"},   {"PreTalk", "46", "47", "0", "0.1"}};
    // Each row gives a name, a first and last frame, a 0/1 flag and a per-frame time. The last
    // state ends on frame 47, the sheet's final frame.
    for (const auto& state : states)
        manifest << "state\t" << Sheet << "\t" << state[0] << "\t" << state[1] << "\t" << state[2] << "\t" << state[3]
                 << "\t" << state[4] << "\n";
    // The manifest is closed, which flushes it, before `art` reads it back from disk.
    manifest.close();
    art.Read("Assets/Test/sprites.manifest");
    art.WriteDescriptions();
}

void GameTest::Write(const std::string& path, const std::function<void(Content::LevelBuilder&)>& build)
{
    std::string document;
    {
        // The level is named after the file's stem, so "Assets/Levels/Test.lumora" becomes "Test".
        // The builder's scope ends before the file is opened.
        Content::LevelBuilder builder(art, std::filesystem::path(path).stem().string());
        build(builder);
        document = builder.Document();
    }
    // The path's directory is not created here. Write relies on SetUp having made the test and
    // level folders.
    std::ofstream(path, std::ios::binary) << document;
}

void GameTest::WritePrefab(const std::string& path, const std::function<GameObject*(Content::LevelBuilder&)>& build)
{
    Content::LevelBuilder builder(art, "Prefab");
    // `build` must return a non-null object. It is dereferenced without a check.
    GameObject* root = build(builder);
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", *root);
    std::filesystem::create_directories("Assets/Prefabs");
    std::ofstream(path, std::ios::binary) << writer.GetText();
}

void GameTest::Load(const std::function<void(Content::LevelBuilder&)>& build)
{
    // Every Load overwrites the same level file, so a test that loads several times always runs
    // its latest build.
    Write("Assets/Levels/Test.lumora", build);
    LevelManager::LoadLevel("Assets/Levels/Test.lumora");
    SystemEngine::system->Update();
    // ASSERT_EQ in a void helper only returns from Load. The test carries on unless it checks for
    // fatal failures itself.
    ASSERT_EQ(SystemEngine::gameState, Running);
}

void GameTest::Step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Frame(1.0f / 60.0f);
        // Input is ended after every frame, so a key held across several frames counts as going
        // down only in the first.
        Input().EndFrame();
    }
}

void GameTest::Tap(Input::Key key)
{
    Press(key);
    // A tap takes two frames: one with the key down and one with it up.
    Step();
    Release(key);
    Step();
}

bool GameTest::StepUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        // The condition is checked before each frame and once more after the last. At most `limit`
        // frames run, and a limit of zero only checks it.
        if (done()) return true;
        Step();
    }
    return done();
}

void AddState(SpriteRenderer* sprite, const char* name, unsigned first, unsigned last, bool loop)
{
    AnimationState& state = sprite->animation.AddAnimationState(name, first, last);
    state.isLoop = loop;
    // Every state added here gets 0.05 s frames, whatever the sheet's manifest says.
    state.secondsPerFrame = 0.05f;
}

void WriteSilence(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream wav(path, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t samples = 800;
    wav.write("RIFF", 4);
    // The RIFF chunk size is the 36 bytes of header after this field plus the sample data: 36 +
    // 1600.
    u32(36 + samples * 2);
    wav.write("WAVEfmt ", 8);
    // These describe PCM, mono, 8000 samples per second, 16000 bytes per second, 2-byte blocks, 16
    // bits. The 800 samples last 0.1 s.
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    wav.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) u16(0);
}

namespace Scenes {

using Content::LevelBuilder;

GameObject* Camera(LevelBuilder& b, bool perspective)
{
    // A perspective camera sits farther back, at -16.3, than the orthographic one at -10.
    GameObject* camera = b.Object("Main Camera", nullptr, Vector3(0.0f, 0.0f, perspective ? -16.3f : -10.0f));
    // The second value is 45 for a perspective view and 5 for an orthographic one.
    b.View(camera, perspective, perspective ? 45.0f : 5.0f, 0x202020FFu);
    b.Add<CameraController>(camera);
    return camera;
}

namespace {

GameObject* Menu(LevelBuilder& b, const std::string& name, GameObject* parent, const std::vector<std::string>& buttons,
                 bool containers)
{
    GameObject* menu = b.Object(name, parent);
    GameObject* panel = b.Object("Panel", menu);
    b.Sprite(panel, GameTest::Sheet, 0xFFFFFFFFu, true);
    b.Label(b.Object("Title Text", menu, Vector3(0.0f, 1.0f, 0.0f)), "", 40, 0x000000FFu, "");
    float x = -2.0f;
    for (const std::string& buttonName : buttons) {
        // With containers, each button gets a parent named by its first word, so "Yes Button" sits
        // under "Yes". The offset then moves to that holder.
        GameObject* holder =
            containers ? b.Object(buttonName.substr(0, buttonName.find(' ')), menu, Vector3(x, -1.0f, 0.0f)) : menu;
        GameObject* button = b.Object(buttonName, holder, containers ? Vector3() : Vector3(x, -1.0f, 0.0f));
        b.Button(button, GameTest::Sheet, 0xFFD080FFu);
        // Buttons are spaced 2 units apart from x = -2. Three buttons stand at -2, 0 and 2.
        x += 2.0f;
    }
    // Menus are built inactive. The menu components on them decide when they are shown.
    menu->SetActive(false);
    return menu;
}

} // namespace

GameObject* Hud(LevelBuilder& b)
{
    GameObject* canvas = b.Object("Canvas", nullptr, Vector3(100.0f, 100.0f, 0.0f));
    b.Add<UIManager>(canvas);
    GameObject* ui = b.Object("UI", canvas);
    GameObject* hp = b.Object("HP", ui, Vector3(-5.0f, 4.0f, 0.0f));
    b.Object("HP Damaged", hp, Vector3(0.158f, 0.0f, 0.0f));
    GameObject* ink = b.Object("Ink UI", ui, Vector3(-5.0f, 3.4f, 0.0f));
    b.Object("Ink Damaged", ink, Vector3(-0.132f, 0.0f, 0.0f));
    b.Object("Ink Full", ui, Vector3(-3.8f, 3.4f, 0.0f));
    GameObject* hint = b.Object("Instructions", ui, Vector3(0.0f, -4.0f, 0.0f));
    b.Label(b.Object("Text", hint), "", 30, 0x000000FFu, "");
    GameObject* bars = b.Object("CinematicEffect", canvas);
    b.SetScale(bars, Vector3(1.5f, 1.0f, 1.0f));
    b.Object("GodMode", canvas)->SetActive(false);
    b.Audio(b.Object("NPC AudioSource", canvas), "");
    // Each in-game menu's component goes on the object Menu returns, not on the canvas.
    b.Add<PauseMenu>(Menu(b, "Pause Menu", canvas, {"How Button", "Resume Button", "Quit Button"}, false));
    GameObject* howTo = b.Object("Instruction Menu", canvas);
    b.Button(b.Object("Back Button", howTo, Vector3(0.0f, -2.0f, 0.0f)), GameTest::Sheet, 0xFFD080FFu);
    howTo->SetActive(false);
    b.Add<RespawnMenu>(Menu(b, "Respawn Menu", canvas, {"Respawn Button", "Menu Button"}, false));
    b.Add<EndGameMenu>(Menu(b, "End Menu", canvas, {"Yes Button", "No Button"}, true));
    return canvas;
}

GameObject* Player(LevelBuilder& b, Vector3 at)
{
    GameObject* player = b.Object("Player", nullptr, at);
    b.Sprite(player, GameTest::Sheet);
    b.Body(player, 1, true, 1.0f);
    b.Box(player, Vector2(0.5f, 1.0f));
    b.Audio(player, "");
    b.Audio(player, "");
    // The player's jump power is fixed at 430 for every scene built here.
    b.Add<::Player>(player)->jumpPower = 430.0f;
    GameObject* effect = b.Object("HitEffect", player, Vector3(-0.2f, 0.2f, 0.0f));
    b.Sprite(effect, GameTest::Sheet, 0xFFFFFFFFu, true);
    b.Audio(effect, "");
    effect->SetActive(false);
    GameObject* panel = b.Object("Panel", player, Vector3(1.6f, 0.6f, 0.0f));
    b.Sprite(b.Object("Image", panel), GameTest::Sheet, 0xFFFFFFFFu, true);
    GameObject* guide = b.Object("Direction Guide", player, Vector3(0.0f, 1.2f, 0.0f));
    b.Sprite(guide, GameTest::Sheet, 0xFFFFFFFFu, true);
    b.Add<DirectionGuide>(guide);
    guide->SetActive(false);
    return player;
}

GameObject* Ground(LevelBuilder& b, float left, float right, float top, GameObject* parent, const std::string& name)
{
    // The 1-unit-tall box is centred half a unit below `top`, so its upper edge lies exactly at
    // `top`. For example, Ground(-20, 20, -1) is centred at (0, -1.5) and is 40 wide.
    GameObject* ground = b.Object(name, parent, Vector3((left + right) / 2.0f, top - 0.5f, 0.0f));
    b.Box(ground, Vector2(right - left, 1.0f));
    return ground;
}

} // namespace Scenes

} // namespace GameTesting
