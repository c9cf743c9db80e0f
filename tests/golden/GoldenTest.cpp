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

ObjectDesc Sprite(const std::string& name, const Vec3& position, const std::string& path,
                  std::uint32_t color = 0xFFFFFFFFu)
{
    ObjectDesc object(name, position);
    SpriteDesc sprite;
    sprite.path = path;
    sprite.color = color;
    object.sprites.push_back(sprite);
    return object;
}

// Main camera: 100 pixels per unit over the whole window. Corner camera: a see-through
// view at twice the scale in the lower-left quarter, on the two animated sprites of
// the lower-right quarter and the right edge of the board.
std::vector<ObjectDesc> GoldenLevel()
{
    ObjectDesc main("Main Camera", {0.0f, 0.0f, -10.0f});
    main.camera = CameraDesc{};
    main.camera->viewSize = 0.6f;
    main.camera->background = 0x203040FFu;
    ObjectDesc corner("Corner Camera", {0.36f, -0.25f, -10.0f});
    corner.camera = CameraDesc{};
    corner.camera->viewSize = 0.15f;
    corner.camera->background = 0x00000000u;
    corner.camera->size = {0.5f, 0.5f};

    ObjectDesc board = Sprite("Board", {0.0f, 0.0f, 0.0f}, "Assets/Sprites/Checker.png");
    board.scale = {3.0f, 3.0f, 1.0f};
    // A backslash path, as the game's data spells some.
    ObjectDesc tinted = Sprite("Tinted", {-0.3f, 0.25f, 0.0f}, "Assets\\Sprites\\F.png", 0xFF4040C0u);
    ObjectDesc mirrorX = Sprite("Mirror X", {0.3f, 0.25f, 0.0f}, "Assets/Sprites/F.png");
    mirrorX.sprites[0].flipX = true;
    ObjectDesc mirrorXY = Sprite("Mirror XY", {0.32f, 0.02f, 0.0f}, "Assets/Sprites/F.png", 0x40FF40FFu);
    mirrorXY.sprites[0].flipX = true;
    mirrorXY.sprites[0].flipY = true;
    ObjectDesc turned = Sprite("Turned", {0.62f, -0.42f, 0.0f}, "Assets/Sprites/F.png", 0xFFD040FFu);
    turned.rotation = {0.0f, 0.0f, 30.0f};

    ObjectDesc runner = Sprite("Runner", {0.25f, -0.25f, 0.0f}, "Assets/Sprites/Sheet.png");
    runner.sprites[0].playOnAwake = true;
    runner.sprites[0].states = {{"Run", 1, 6, true, 0.1f}};
    ObjectDesc flipper = Sprite("Flipper", {0.42f, -0.25f, 0.0f}, "Assets/Sprites/Sheet.png");
    flipper.sprites[0].flipX = true;
    flipper.sprites[0].playOnAwake = true;
    flipper.sprites[0].states = {{"Once", 4, 6, false, 0.1f}};

    // Children draw over their parent.
    ObjectDesc parent = Sprite("Parent", {0.0f, 0.05f, 0.0f}, "Assets/Sprites/F.png", 0x4060FFFFu);
    parent.children.push_back(Sprite("Child", {0.08f, 0.06f, 0.0f}, "Assets/Sprites/Sheet.png", 0xFFFFFFC0u));
    // Not drawn: below an inactive object, invisible, out of view.
    ObjectDesc hidden("Hidden Parent", {0.0f, -0.35f, 0.0f});
    hidden.active = false;
    hidden.children.push_back(Sprite("Hidden Child", {0.0f, 0.0f, 0.0f}, "Assets/Sprites/F.png", 0xFFFF00FFu));
    ObjectDesc invisible = Sprite("Invisible", {0.0f, 0.35f, 0.0f}, "Assets/Sprites/Checker.png", 0xFF00FFFFu);
    invisible.sprites[0].visible = false;
    ObjectDesc away = Sprite("Far Away", {1000.0f, 0.0f, 0.0f}, "Assets/Sprites/Checker.png");

    return {main, corner, board, tinted, mirrorX, mirrorXY, turned, runner, flipper, parent, hidden, invisible, away};
}

// Runs the program on the level and returns the folder holding its screenshots.
std::filesystem::path RenderLevel(const std::string& folderName, const std::vector<ObjectDesc>& level,
                                  const std::vector<std::pair<int, std::string>>& shots)
{
    const std::filesystem::path folder = TestSupport::FreshFolder(folderName);
    std::filesystem::copy(TestSupport::SourceDir() / "data" / "LumoraLib", folder / "LumoraLib",
                          std::filesystem::copy_options::recursive);
    WriteText(folder / "LumoraLib" / "GameConfig.config", GameConfig(0.05f));
    WriteImages(folder / "Assets" / "Sprites");
    WriteText(folder / "Assets" / "Levels" / "Golden.lumora", LevelDocument("Golden", level));

    std::vector<std::string> arguments = {"--data", folder.string(), "--level", "Assets/Levels/Golden.lumora",
                                          "--deterministic", "--frames", "8"};
    for (const auto& shot : shots) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(shot.first) + ":" + (folder / shot.second).string());
    }
    const TestSupport::RunResult run = TestSupport::RunGame(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    return folder;
}

} // namespace

TEST(Golden, LevelThroughTwoCamerasMatchesTheReferences)
{
    const std::vector<std::pair<int, std::string>> shots = {{3, "level_frame3.png"}, {8, "level_frame8.png"}};
    const std::filesystem::path folder = RenderLevel("golden_level", GoldenLevel(), shots);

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
            TestSupport::CopyFileOver(folder / shot.second, reference);
            std::printf("updated %s\n", reference.string().c_str());
            continue;
        }
        const Image expected = ReadRGB(reference);
        EXPECT_TRUE(ImagesMatch(expected, actual, kGoldenChannelTolerance, kGoldenPixelTolerance))
            << shot.second << " against " << reference << "; the picture drawn is " << (folder / shot.second);
    }
}

// The comparison can fail: the same level with one small sprite moved by one pixel
// (0.01 units at 100 pixels per unit) does not match the reference, nor does a
// picture of another size.
TEST(Golden, ASpriteMovedByOnePixelDoesNotMatch)
{
    if (std::getenv("LUMORA_UPDATE_GOLDEN")) GTEST_SKIP() << "references are being written";
    std::vector<ObjectDesc> level = GoldenLevel();
    bool moved = false;
    for (ObjectDesc& object : level) {
        if (object.name != "Mirror XY") continue;
        object.position.x += 0.01f;
        moved = true;
    }
    ASSERT_TRUE(moved);
    const std::filesystem::path folder = RenderLevel("golden_moved", level, {{3, "moved_frame3.png"}});
    const Image actual = ReadRGB(folder / "moved_frame3.png");
    const Image expected = ReadRGB(TestSupport::SourceDir() / "tests" / "golden" / "level_frame3.png");
    ASSERT_EQ(actual.width, kWidth);
    EXPECT_FALSE(ImagesMatch(expected, actual, kGoldenChannelTolerance, kGoldenPixelTolerance));

    Image cropped(kWidth, kHeight - 1, 3);
    std::copy_n(actual.pixels.begin(), cropped.pixels.size(), cropped.pixels.begin());
    EXPECT_FALSE(ImagesMatch(actual, cropped, 255, 1000000));
    EXPECT_FALSE(ImagesMatch(Image(), Image(), 255, 1000000));
}
