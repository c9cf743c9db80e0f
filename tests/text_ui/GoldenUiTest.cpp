// Golden-image tests of texts, particle effects and buttons: the real program draws a
// level under a virtual clock (--deterministic), and its screenshots must match the
// reference images in tests/golden.
//
// The references are regenerated with tests/update_golden.sh text_ui (which runs these
// tests with LUMORA_UPDATE_GOLDEN=1); look at them before committing.

#include "UiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace UiScene;

namespace {

std::string GameConfig(int width, int height, float frameTime)
{
    return "<Serialiser type=\"GameConfig\">\n" + Element("Title", "std::string", "Golden") +
           Vector2Element("Resolution", {static_cast<float>(width), static_cast<float>(height)}) +
           Vector2Element("WindowSize", {static_cast<float>(width), static_cast<float>(height)}) +
           Bool("RunInBackground", true) + Bool("RunInFullScreen", false) + FloatElement("FPS", frameTime) +
           Element("DefaultLevel", "std::string", "") + Element("GameIcon", "std::string", "") + "</Serialiser>";
}

struct Shot {
    int frame;
    std::string reference; // file name in tests/golden
};

struct Scene {
    std::string name;
    int width = 160;
    int height = 120;
    std::string level;
    std::vector<Shot> shots;
    std::vector<std::pair<std::string, std::string>> environment; // variables of the program's run
    std::string inputScript; // lines of --input, when not empty
};

// A white image; `border` pixels at its edge are grey.
void WriteImage(const std::filesystem::path& path, int width, int height, int border = 0)
{
    Image image(width, height, 4);
    image.Fill(0, 0, width, height, {160, 160, 160, 255});
    image.Fill(border, border, width - border, height - border, {255, 255, 255, 255});
    ASSERT_TRUE(WritePNG(path, image));
}

// A white disc on transparent ground.
void WriteDot(const std::filesystem::path& path)
{
    Image image(8, 8, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float dx = static_cast<float>(x) - 3.5f, dy = static_cast<float>(y) - 3.5f;
            if (dx * dx + dy * dy <= 14.0f) image.Fill(x, y, x + 1, y + 1, {255, 255, 255, 255});
        }
    ASSERT_TRUE(WritePNG(path, image));
}

// Runs the program on the scene and compares (or, updating, copies) its screenshots.
void RunScene(const Scene& scene)
{
    const std::filesystem::path folder = TestSupport::FreshFolder("golden_" + scene.name);
    std::filesystem::copy(TestSupport::SourceDir() / "data" / "LumoraLib", folder / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    WriteText(folder / "LumoraLib" / "GameConfig.config", GameConfig(scene.width, scene.height, 0.05f));
    WriteImage(folder / "Assets" / "Sprites" / "Line.png", 10, 10);
    WriteImage(folder / "Assets" / "Sprites" / "Button.png", 100, 40, 3);
    WriteDot(folder / "Assets" / "Sprites" / "Dot.png");
    WriteText(folder / "Assets" / "Levels" / "Golden.lumora", scene.level);

    int lastFrame = 0;
    for (const Shot& shot : scene.shots) lastFrame = std::max(lastFrame, shot.frame);
    std::vector<std::string> arguments = {"--data",          folder.string(), "--level", "Assets/Levels/Golden.lumora",
                                          "--deterministic", "--frames",      std::to_string(lastFrame)};
    if (!scene.inputScript.empty()) {
        WriteText(folder / "input.txt", scene.inputScript);
        arguments.push_back("--input");
        arguments.push_back((folder / "input.txt").string());
    }
    for (const Shot& shot : scene.shots) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(shot.frame) + ":" +
                            (folder / ("frame" + std::to_string(shot.frame) + ".png")).string());
    }
    const TestSupport::RunResult run = TestSupport::RunGame(arguments, scene.environment);
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string log = TestSupport::ReadFile(folder / "LumoraLib" / "LumoraEngine.log");
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("Memory Leaks: 0"), std::string::npos) << log;

    const bool update = std::getenv("LUMORA_UPDATE_GOLDEN") != nullptr;
    for (const Shot& shot : scene.shots) {
        const std::filesystem::path taken = folder / ("frame" + std::to_string(shot.frame) + ".png");
        const Image actual = ReadRGB(taken);
        ASSERT_EQ(actual.width, scene.width) << taken;
        ASSERT_EQ(actual.height, scene.height) << taken;
        const std::filesystem::path reference = TestSupport::SourceDir() / "tests" / "golden" / shot.reference;
        if (update) {
            // A reference shared by several frames is written from the first of them
            // and compared with the others.
            static std::vector<std::filesystem::path> written;
            if (std::find(written.begin(), written.end(), reference) == written.end()) {
                TestSupport::CopyFileOver(taken, reference);
                written.push_back(reference);
                std::printf("updated %s\n", reference.string().c_str());
                continue;
            }
        }
        const Image expected = ReadRGB(reference);
        EXPECT_TRUE(ImagesMatch(expected, actual, kGoldenChannelTolerance, kGoldenPixelTolerance))
            << "frame " << shot.frame << " against " << reference << "; the picture drawn is " << taken;
    }
}

ObjectDesc SpriteObject(const std::string& name, Vec3 at, Vec3 scale, std::uint32_t color)
{
    ObjectDesc object(name, at);
    object.scale = scale;
    SpriteDesc sprite;
    sprite.path = "Assets/Sprites/Line.png";
    sprite.color = color;
    object.items.push_back(SpriteItem(sprite));
    return object;
}

ObjectDesc TextObject(const std::string& name, Vec3 at, const std::string& text, int size, unsigned h, unsigned v,
                      std::uint32_t color)
{
    ObjectDesc object(name, at);
    TextDesc desc;
    desc.text = text;
    desc.size = size;
    desc.hAlignment = h;
    desc.vAlignment = v;
    desc.color = color;
    object.items.push_back(TextItem(desc));
    return object;
}

} // namespace

// 240 x 180 pixels, 30 pixels per unit. Upper half: texts of size 50 hung from the
// vertical guide at x = 0, left, centre and right aligned. Lower half: texts of size 35
// centred on three red marks of the horizontal guide, top, middle and bottom aligned.
TEST(GoldenUi, AlignedMultiLineTextsAtTwoSizes)
{
    Scene scene;
    scene.name = "text";
    scene.width = 240;
    scene.height = 180;
    std::vector<ObjectDesc> objects = {CameraObject("Main Camera", {0, 0, -10}, 3.0f, 0x182028FFu)};
    // The guide image is 0.1 units square.
    objects.push_back(SpriteObject("Vertical Guide", {0, 1.5f, 0}, {0.4f, 30.0f, 1}, 0x607080FFu));
    objects.push_back(SpriteObject("Horizontal Guide", {0, -1.6f, 0}, {80.0f, 0.4f, 1}, 0x607080FFu));
    objects.push_back(TextObject("Left", {0, 2.45f, 0}, "Left\naligned", 50, 0, 0, 0xFFFFFFFFu));
    objects.push_back(TextObject("Centre", {0, 1.45f, 0}, "Centre\nline two", 50, 1, 0, 0xFFE070FFu));
    objects.push_back(TextObject("Right", {0, 0.45f, 0}, "Right\nend", 50, 2, 0, 0x80E0FFFFu));
    const float xs[3] = {-2.6f, 0.0f, 2.6f};
    const char* labels[3] = {"Top\nof it", "Middle\nrow", "Bottom\nbase"};
    for (unsigned v = 0; v < 3; ++v) {
        objects.push_back(
            SpriteObject(std::string("Mark ") + std::to_string(v), {xs[v], -1.6f, 0}, {1.2f, 1.2f, 1}, 0xFF3030FFu));
        objects.push_back(TextObject(std::string("Vertical ") + std::to_string(v), {xs[v], -1.6f, 0}, labels[v], 35, 1,
                                     v, 0xFFFFFFFFu));
    }
    scene.level = LevelDocument("Golden", objects);
    scene.shots = {{3, "text_align_frame3.png"}};
    RunScene(scene);
}

// 160 x 120 pixels, 60 pixels per unit, frames of 1/20 second. Left: a ring of 36
// particles (10 degrees apart) that bursts on the second update and moves outward.
// Right: a random spray of two particles per update, seeded for the test run.
TEST(GoldenUi, CircleBurstAndSeededSprayAtFixedFrames)
{
    Scene scene;
    scene.name = "particles";
    ObjectDesc ring("Ring", {-0.6f, 0.1f, 0});
    ParticleDesc ringDesc;
    ringDesc.spritePath = "Assets/Sprites/Dot.png";
    ringDesc.patternType = 1;
    ringDesc.maxParticles = 36;
    ringDesc.emitThreshold = 0.15f;
    ringDesc.speed = 1.2f;
    ringDesc.particleSize = 0.08f;
    ringDesc.lifeTime = 3.0f;
    ringDesc.color = 0xFFA030FFu;
    ring.items.push_back(ParticleItem(ringDesc));
    ObjectDesc spray("Spray", {0.6f, -0.2f, 0});
    ParticleDesc sprayDesc;
    sprayDesc.spritePath = "Assets/Sprites/Dot.png";
    sprayDesc.maxParticles = 60;
    sprayDesc.emitThreshold = 0.05f;
    sprayDesc.minDis = -0.8f;
    sprayDesc.maxDis = 0.8f;
    sprayDesc.particleSize = 0.06f;
    sprayDesc.lifeTime = 3.0f;
    sprayDesc.color = 0x60E0FFFFu;
    spray.items.push_back(ParticleItem(sprayDesc));
    scene.level = LevelDocument("Golden", {CameraObject("Main Camera", {0, 0, -10}, 1.0f, 0x101820FFu), ring, spray});
    scene.shots = {{5, "particles_frame5.png"}, {12, "particles_frame12.png"}};
    scene.environment = {{"LUMORA_TEST_PARTICLE_SEED", "20240"}};
    RunScene(scene);
}

// 160 x 120 pixels, 60 pixels per unit. A blue button with a label; the scripted mouse
// stays off it, moves over it in frame 4 (amber hover colour) and leaves in frame 8
// (the normal colour again, compared with the frame 3 reference).
TEST(GoldenUi, ButtonFollowsAScriptedMouse)
{
    Scene scene;
    scene.name = "button";
    ObjectDesc button("Button", {0, 0, 0});
    ButtonDesc desc;
    desc.sprite.path = "Assets/Sprites/Button.png";
    desc.sprite.color = 0x4060C0FFu;
    desc.hoverColor = 0xE0A020FFu;
    button.items.push_back(ButtonItem(desc));
    button.children.push_back(TextObject("Label", {0, 0, 0}, "Play", 30, 1, 1, 0xFFFFFFFFu));
    scene.level = LevelDocument("Golden", {CameraObject("Main Camera", {0, 0, -10}, 1.0f, 0x202020FFu), button});
    scene.inputScript = "1 mouse 10 10\n4 mouse 80 60\n8 mouse 150 110\n";
    scene.shots = {{3, "button_frame3.png"}, {6, "button_frame6.png"}, {10, "button_frame3.png"}};
    RunScene(scene);
}
