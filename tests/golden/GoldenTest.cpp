// Golden-image tests: the real program draws a level through two cameras under a
// virtual clock, and its screenshots must match the committed reference images.
//
// The references are regenerated with tests/update_golden.sh golden (which runs this
// test with LUMORA_UPDATE_GOLDEN=1); look at them before committing.

#include "support/SceneText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace SceneText;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// A channel may differ by this much, and this many pixels may differ beyond it.
constexpr int kChannelTolerance = 3;
constexpr long kPixelTolerance = kWidth * kHeight / 500;

std::string GameConfig(float frameTime)
{
    return "<Serialiser type=\"GameConfig\">\n" + Element("Title", "std::string", "Golden") +
           Vector2Element("Resolution", {static_cast<float>(kWidth), static_cast<float>(kHeight)}) +
           Vector2Element("WindowSize", {static_cast<float>(kWidth), static_cast<float>(kHeight)}) +
           Bool("RunInBackground", true) + Bool("RunInFullScreen", false) + FloatElement("FPS", frameTime) +
           Element("DefaultLevel", "std::string", "") + Element("GameIcon", "std::string", "") + "</Serialiser>";
}

// The level's images: a grey checker board, an "F" (its mirrored forms show which way
// it is flipped) and a 4 x 2 sheet of coloured frames, each marked in its top-left
// corner.
void WriteImages(const std::filesystem::path& folder)
{
    Image checker(32, 32, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const unsigned char v = ((x / 8 + y / 8) % 2 == 0) ? 200 : 90;
            checker.Fill(x, y, x + 1, y + 1, {v, v, v, 255});
        }
    ASSERT_TRUE(WritePNG(folder / "Checker.png", checker));

    Image letter(24, 24, 2); // grey + alpha: expanded to RGBA on upload
    letter.Fill(4, 2, 9, 22, {255, 255});
    letter.Fill(4, 2, 20, 7, {255, 255});
    letter.Fill(4, 10, 16, 14, {255, 255});
    ASSERT_TRUE(WritePNG(folder / "F.png", letter));

    const unsigned char colours[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                                         {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {128, 0, 255}};
    Image sheet(64, 32, 3);
    for (int frame = 0; frame < 8; ++frame) {
        const int x = (frame % 4) * 16, y = (frame / 4) * 16;
        sheet.Fill(x, y, x + 16, y + 16, {colours[frame][0], colours[frame][1], colours[frame][2]});
        sheet.Fill(x + 2, y + 2, x + 6, y + 6, {0, 0, 0});
    }
    ASSERT_TRUE(WritePNG(folder / "Sheet.png", sheet));
    WriteText(folder / "Sheet.png.data", SpriteDescription(2, 4, 100));
}

ObjectSpec Sprite(const std::string& name, const Vec3& position, const std::string& path, std::uint32_t color = 0xFFFFFFFFu)
{
    ObjectSpec object(name, position);
    SpriteSpec sprite;
    sprite.path = path;
    sprite.color = color;
    object.sprites.push_back(sprite);
    return object;
}

// Main camera: 100 pixels per unit over the whole window. Corner camera: a see-through
// view at twice the scale in the lower-left quarter, on the two animated sprites of
// the lower-right quarter and the right edge of the board.
std::vector<ObjectSpec> GoldenLevel()
{
    ObjectSpec main("Main Camera", {0.0f, 0.0f, -10.0f});
    main.camera = CameraSpec{};
    main.camera->viewSize = 0.6f;
    main.camera->background = 0x203040FFu;
    ObjectSpec corner("Corner Camera", {0.36f, -0.25f, -10.0f});
    corner.camera = CameraSpec{};
    corner.camera->viewSize = 0.15f;
    corner.camera->background = 0x00000000u;
    corner.camera->size = {0.5f, 0.5f};

    ObjectSpec board = Sprite("Board", {0.0f, 0.0f, 0.0f}, "Assets/Sprites/Checker.png");
    board.scale = {3.0f, 3.0f, 1.0f};
    // A backslash path, as the game's data spells some.
    ObjectSpec tinted = Sprite("Tinted", {-0.3f, 0.25f, 0.0f}, "Assets\\Sprites\\F.png", 0xFF4040C0u);
    ObjectSpec mirrorX = Sprite("Mirror X", {0.3f, 0.25f, 0.0f}, "Assets/Sprites/F.png");
    mirrorX.sprites[0].flipX = true;
    ObjectSpec mirrorXY = Sprite("Mirror XY", {0.32f, 0.02f, 0.0f}, "Assets/Sprites/F.png", 0x40FF40FFu);
    mirrorXY.sprites[0].flipX = true;
    mirrorXY.sprites[0].flipY = true;
    ObjectSpec turned = Sprite("Turned", {0.62f, -0.42f, 0.0f}, "Assets/Sprites/F.png", 0xFFD040FFu);
    turned.rotation = {0.0f, 0.0f, 30.0f};

    ObjectSpec runner = Sprite("Runner", {0.25f, -0.25f, 0.0f}, "Assets/Sprites/Sheet.png");
    runner.sprites[0].playOnAwake = true;
    runner.sprites[0].states = {{"Run", 1, 6, true, 0.1f}};
    ObjectSpec flipper = Sprite("Flipper", {0.42f, -0.25f, 0.0f}, "Assets/Sprites/Sheet.png");
    flipper.sprites[0].flipX = true;
    flipper.sprites[0].playOnAwake = true;
    flipper.sprites[0].states = {{"Once", 4, 6, false, 0.1f}};

    // Children draw over their parent.
    ObjectSpec parent = Sprite("Parent", {0.0f, 0.05f, 0.0f}, "Assets/Sprites/F.png", 0x4060FFFFu);
    parent.children.push_back(Sprite("Child", {0.08f, 0.06f, 0.0f}, "Assets/Sprites/Sheet.png", 0xFFFFFFC0u));
    // Not drawn: below an inactive object, invisible, out of view.
    ObjectSpec hidden("Hidden Parent", {0.0f, -0.35f, 0.0f});
    hidden.active = false;
    hidden.children.push_back(Sprite("Hidden Child", {0.0f, 0.0f, 0.0f}, "Assets/Sprites/F.png", 0xFFFF00FFu));
    ObjectSpec invisible = Sprite("Invisible", {0.0f, 0.35f, 0.0f}, "Assets/Sprites/Checker.png", 0xFF00FFFFu);
    invisible.sprites[0].visible = false;
    ObjectSpec away = Sprite("Far Away", {1000.0f, 0.0f, 0.0f}, "Assets/Sprites/Checker.png");

    return {main, corner, board, tinted, mirrorX, mirrorXY, turned, runner, flipper, parent, hidden, invisible, away};
}

std::string Quoted(const std::filesystem::path& path)
{
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
}

} // namespace

TEST(Golden, LevelThroughTwoCamerasMatchesTheReferences)
{
    const std::filesystem::path folder = TestSupport::FreshFolder("golden_level");
    std::filesystem::copy(TestSupport::SourceDir() / "data" / "LumoraLib", folder / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    WriteText(folder / "LumoraLib" / "GameConfig.config", GameConfig(0.05f));
    WriteImages(folder / "Assets" / "Sprites");
    WriteText(folder / "Assets" / "Levels" / "Golden.lumora", LevelDocument("Golden", GoldenLevel()));

    const std::vector<std::pair<int, std::string>> shots = {{3, "level_frame3.png"}, {8, "level_frame8.png"}};
    std::string command = Quoted(TestSupport::RuntimeDir() / "Talvenne") + " --data " + Quoted(folder) +
                          " --level Assets/Levels/Golden.lumora --deterministic --frames 8";
    for (const auto& shot : shots)
        command += " --screenshot " + std::to_string(shot.first) + ":" + Quoted(folder / shot.second);
    command += " > " + Quoted(folder / "output.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << TestSupport::ReadFile(folder / "output.txt");

    const std::string log = TestSupport::ReadFile(folder / "LumoraLib" / "LumoraEngine.log");
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_NE(log.find("Memory Leaks: 0"), std::string::npos) << log;

    const bool update = std::getenv("LUMORA_UPDATE_GOLDEN") != nullptr;
    for (const auto& shot : shots) {
        const Image actual = ReadRGB(folder / shot.second);
        ASSERT_EQ(actual.width, kWidth) << shot.second;
        ASSERT_EQ(actual.height, kHeight) << shot.second;
        const std::filesystem::path reference = TestSupport::SourceDir() / "tests" / "golden" / shot.second;
        if (update) {
            std::filesystem::copy_file(folder / shot.second, reference,
                                       std::filesystem::copy_options::overwrite_existing);
            std::printf("updated %s\n", reference.string().c_str());
            continue;
        }
        const Image expected = ReadRGB(reference);
        ASSERT_EQ(expected.width, kWidth) << "missing reference " << reference;
        const long differing = CountDifferentPixels(expected, actual, kChannelTolerance);
        EXPECT_LE(differing, kPixelTolerance) << shot.second << ": " << differing << " pixels differ from " << reference
                                              << "; the picture drawn is " << (folder / shot.second);
    }
}
