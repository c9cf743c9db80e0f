// The game's start: the real splash level shows its four images while what the
// configured default level names loads, can be skipped with any key, mouse button or
// pad button, and then loads the default level. The pictures at fixed frames are compared with the
// references in this folder (regenerated with tests/update_golden.sh splash).

#include "support/SceneFixture.h"
#include "support/SceneText.h"
#include "core/Input.h"
#include "core/Splash.h"
#include "platform/Platform.h"
#include "reflection/Document.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace SceneText;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A data folder with the engine's real LumoraLib (splash level and images) and a
// default level whose camera clears to green.
fs::path SplashData(const std::string& name)
{
    fs::path data = TestSupport::MakeDataFolder(name);
    TestSupport::WriteGameConfig(data, kWidth, kHeight, "Assets/Levels/Default.lumora");
    ObjectDesc camera("Main Camera", {0.0f, 0.0f, -10.0f});
    camera.camera = CameraDesc{};
    camera.camera->background = 0x20C040FFu;
    WriteText(data / "Assets/Levels/Default.lumora", LevelDocument("Default", {camera}));
    return data;
}

// Whether the default level's green fills the picture.
bool ShowsDefaultLevel(const fs::path& shot)
{
    const Image image = ReadRGB(shot);
    if (image.width != kWidth || image.height != kHeight) return false;
    long green = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
            if (p[0] == 0x20 && p[1] == 0xC0 && p[2] == 0x40) ++green;
        }
    return green == static_cast<long>(kWidth) * kHeight;
}

void CompareWithReference(const fs::path& shot, const std::string& reference)
{
    const bool update = std::getenv("LUMORA_UPDATE_GOLDEN") != nullptr;
    const fs::path stored = TestSupport::SourceDir() / "tests" / "splash" / reference;
    if (update) {
        TestSupport::CopyFileOver(shot, stored);
        std::printf("updated %s\n", stored.string().c_str());
        return;
    }
    const Image actual = ReadRGB(shot);
    const Image expected = ReadRGB(stored);
    EXPECT_EQ(actual.width, kWidth) << shot;
    EXPECT_TRUE(ImagesMatch(expected, actual, kGoldenChannelTolerance, kGoldenPixelTolerance))
        << reference << "; the picture drawn is " << shot;
}

TestSupport::RunResult RunSplash(const fs::path& data, const std::vector<std::string>& extra)
{
    std::vector<std::string> arguments = {"--data", data.string(), "--deterministic"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return TestSupport::RunGame(arguments);
}

std::vector<std::string> ShotArguments(const fs::path& folder, const std::vector<int>& frames)
{
    std::vector<std::string> arguments;
    for (int frame : frames) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" +
                            (folder / ("frame" + std::to_string(frame) + ".png")).string());
    }
    return arguments;
}

} // namespace

// Frames at 60 a second: the images' task starts in frame 1; each image shows for one
// second (60 frames), then fades in 128 steps of at least 0.01 s (one frame each). The
// task sets done at the start of frame 1 + 4 x (60 + 128) = 753; the queue (the
// default level's file) is long empty, so the default level is asked for in that
// frame, loaded in the next (which draws nothing) and drawn in frame 755.
TEST(Splash, ShowsTheFourImagesThenLoadsTheDefaultLevel)
{
    fs::path data = SplashData("splash_sequence");
    const std::vector<int> golden = {40, 120, 230, 420, 610};
    std::vector<std::string> arguments = {"--frames", "756"};
    for (const std::string& a : ShotArguments(data, golden)) arguments.push_back(a);
    for (const std::string& a : ShotArguments(data, {753, 755})) arguments.push_back(a);
    auto result = RunSplash(data, arguments);
    ASSERT_EQ(result.status, 0) << result.output;

    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Level Load Time: 0.000000 Sec"), 2u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Texture File not found"), 0u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Memory Leaks: 0\""), 1u) << log;
    EXPECT_FALSE(ShowsDefaultLevel(data / "frame753.png"));
    EXPECT_TRUE(ShowsDefaultLevel(data / "frame755.png"));
    for (int frame : golden)
        CompareWithReference(data / ("frame" + std::to_string(frame) + ".png"),
                             "splash_frame" + std::to_string(frame) + ".png");
}

// A press ends the images (a click, another mouse button or a key); the default level
// follows as soon as the assets it names are in. Those are decoded by the loader's
// workers from the splash's first frame, and moved into the caches four a frame in
// order (the virtual clock's rule), from frame 2 (the first logic frame): with n named
// files, all are in after frame 1 + ceil(n / 4). The level is asked for in the first
// frame with the press seen and everything in, loaded in the next (a frame that loads
// draws nothing) and drawn in the one after. Files it does not name are not loaded,
// whatever their kind. A press in the first second (frame 5) is seen at once, though
// the images' task only notices it when its first wait is over; a click in the first
// fade (frame 70) ends the images in the next frame. With many files the caption shows
// the share loaded while they come in.
TEST(Splash, APressShowsTheDefaultLevelAsSoonAsWhatItNamesIsIn)
{
    struct Case {
        int named; // images the default level names
        int click;
        const char* down; // the script's press and release at the click's frame
        const char* up;
        int captionShot; // a frame whose picture is compared with splash_loading.png (0: none)
    } cases[] = {{0, 5, "button left down", "button left up", 0},   {10, 5, "key 32 down", "key 32 up", 0},
                 {0, 5, "button right down", "button right up", 0}, {30, 5, "key 65 down", "key 65 up", 0},
                 {10, 70, "button left down", "button left up", 0}, {120, 5, "button left down", "button left up", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.named) + " " + c.down + " at " + std::to_string(c.click));
        fs::path data = SplashData("splash_click_" + std::to_string(c.named) + "_" + std::to_string(c.click));
        Image tile(8, 8, 3);
        tile.Fill(0, 0, 8, 8, {200, 50, 50});
        // The named images sit far from the camera: loaded, never seen.
        ObjectDesc camera("Main Camera", {0.0f, 0.0f, -10.0f});
        camera.camera = CameraDesc{};
        camera.camera->background = 0x20C040FFu;
        std::vector<ObjectDesc> objects = {camera};
        for (int i = 0; i < c.named; ++i) {
            const std::string path = "Assets/Sprites/Tile" + std::to_string(i) + (i == 1 ? ".jpeg" : ".png");
            ASSERT_TRUE(WritePNG(data / path, tile));
            ObjectDesc object("Tile" + std::to_string(i), {1000.0f, 0.0f, 0.0f});
            SpriteDesc sprite;
            sprite.path = path;
            object.sprites.push_back(sprite);
            objects.push_back(object);
        }
        WriteText(data / "Assets/Levels/Default.lumora", LevelDocument("Default", objects));
        // Files the default level does not name.
        ASSERT_TRUE(WritePNG(data / "Assets/Other/Unused.png", tile));
        ASSERT_TRUE(WritePNG(data / "Assets/Other/Photo.jpeg", tile));
        ASSERT_TRUE(WritePNG(data / "Assets/Other/Upper.PNG", tile));
        WriteText(data / "Assets/readme.txt", "not an asset");

        const int complete = 1 + (c.named + 3) / 4;
        const int asked = std::max(c.click, complete);
        const int drawn = asked + 2;
        TestSupport::WriteFile(data / "input.txt", std::to_string(c.click - 1) + " mouse 160 90\n" +
                                                       std::to_string(c.click) + " " + c.down + "\n" +
                                                       std::to_string(c.click + 1) + " " + c.up + "\n");
        std::vector<std::string> arguments = {"--frames", std::to_string(drawn + 2), "--input",
                                              (data / "input.txt").string()};
        std::vector<int> shots = {asked, drawn};
        if (c.captionShot) shots.push_back(c.captionShot);
        for (const std::string& a : ShotArguments(data, shots)) arguments.push_back(a);
        auto result = RunSplash(data, arguments);
        ASSERT_EQ(result.status, 0) << result.output;

        EXPECT_FALSE(ShowsDefaultLevel(data / ("frame" + std::to_string(asked) + ".png")));
        EXPECT_TRUE(ShowsDefaultLevel(data / ("frame" + std::to_string(drawn) + ".png")));
        const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
        EXPECT_EQ(TestSupport::CountOccurrences(log, "Level Load Time: 0.000000 Sec"), 2u) << log;
        EXPECT_EQ(TestSupport::CountOccurrences(log, "not found"), 0u) << log;
        // A loaded image gets its description document written beside it.
        for (int i = 0; i < c.named; ++i) {
            const std::string path = "Assets/Sprites/Tile" + std::to_string(i) + (i == 1 ? ".jpeg" : ".png");
            EXPECT_TRUE(fs::exists(data / (path + ".data"))) << path;
        }
        for (const char* unused : {"Assets/Other/Unused.png", "Assets/Other/Photo.jpeg", "Assets/Other/Upper.PNG"})
            EXPECT_FALSE(fs::exists(data / (std::string(unused) + ".data"))) << unused;
        // The game logo with the caption, while the files come in.
        if (c.captionShot)
            CompareWithReference(data / ("frame" + std::to_string(c.captionShot) + ".png"), "splash_loading.png");
    }
}

// The caption: "Loading" with the dots that mark time, then the share loaded.
TEST(Splash, CaptionShowsTheShareLoaded)
{
    EXPECT_EQ(Splash::Caption(1, 0.0f), "Loading . 0%");
    EXPECT_EQ(Splash::Caption(3, 0.426f), "Loading ... 42%");
    EXPECT_EQ(Splash::Caption(2, 1.0f), "Loading .. 100%");
    EXPECT_EQ(Splash::Caption(2, 1.7f), "Loading .. 100%");
}

// What counts as a press that skips the images: a key, any mouse button or any pad
// button going down in this frame; not one held from the frame before, not the sticks.
class SplashPress : public SceneTesting::SceneTest {};

TEST_F(SplashPress, AnyKeyMouseButtonOrPadButtonGoingDownCounts)
{
    InputEngine& input = Input();
    for (int code : {int(Input::MouseLeft), int(Input::MouseRight), int(Input::MouseMiddle), int(Input::Space),
                     int(Input::Escape), int(Input::A), int(Input::F5), 0xFE}) {
        SCOPED_TRACE(code);
        input.currentKeys[code] = true;
        EXPECT_TRUE(Splash::AnyPressThisFrame());
        input.EndFrame(); // held: no longer a press
        EXPECT_FALSE(Splash::AnyPressThisFrame());
        input.currentKeys[code] = false;
        input.EndFrame();
    }
    for (std::uint32_t id = 0; id < InputEngine::ButtonCount; ++id) {
        SCOPED_TRACE(id);
        Host::GamepadState pad;
        pad.connected = true;
        pad.buttons = InputEngine::ButtonMasks[id];
        input.UpdateGamepad(pad);
        EXPECT_TRUE(Splash::AnyPressThisFrame());
        input.EndFrame();
        input.UpdateGamepad(pad);
        EXPECT_FALSE(Splash::AnyPressThisFrame());
        input.EndFrame();
        input.UpdateGamepad(Host::GamepadState{});
        input.EndFrame();
    }
    Host::GamepadState stick;
    stick.connected = true;
    stick.leftX = 30000;
    input.UpdateGamepad(stick);
    EXPECT_FALSE(Splash::AnyPressThisFrame());
}

TEST(Splash, LevelWithoutTextObjectEndsTheRunWithTheReason)
{
    fs::path data = SplashData("splash_no_text");
    std::string level = TestSupport::ReadFile(data / "LumoraLib/Splash.lumora");
    const std::size_t name = level.find("<Name type=\"std::string\">Text</Name>");
    ASSERT_NE(name, std::string::npos);
    level.replace(name, std::string("<Name type=\"std::string\">Text</Name>").size(),
                  "<Name type=\"std::string\">Caption</Name>");
    TestSupport::WriteFile(data / "LumoraLib/Splash.lumora", level);
    auto result = RunSplash(data, {"--frames", "5"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("the splash level has no \"Text\" object"), std::string::npos) << result.output;
}

// The shipped level holds the splash object (camera, sprite renderer, Splash) and the
// "Text" object with a text renderer, and is written in the engine's own format: read
// and written again, it is the same text.
TEST(Splash, ShippedLevelHoldsTheSplashObjectsInTheEngineFormat)
{
    const fs::path path = TestSupport::SourceDir() / "data/LumoraLib/Splash.lumora";
    const std::string text = TestSupport::ReadFile(path);
    Level* level = nullptr;
    Serialisation::ReadDocumentFile(path.string(), level);
    ASSERT_NE(level, nullptr);
    std::vector<std::pair<std::string, std::vector<std::string>>> objects;
    for (GameObject* object : level->GetRootGameObjectList()) {
        std::vector<std::string> types;
        for (Component* component : object->GetAllComponents()) types.push_back(component->GetTypeName());
        objects.emplace_back(object->GetName(), types);
    }
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", level);
    delete level;
    EXPECT_EQ(writer.GetText(), text);
    const decltype(objects) expected = {
        {"Splash", {"Transform", "Camera", "SpriteRenderer", "Splash"}},
        {"Text", {"Transform", "Text"}},
    };
    EXPECT_EQ(objects, expected);
}
