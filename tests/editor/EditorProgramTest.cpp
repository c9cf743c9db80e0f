// End-to-end runs of the editor program (Talvenne --editor): Dear ImGui driven by
// scripted mouse and keyboard input, and the editor's command script.
//
// The mouse positions below are those of the editor's own layout in a 1280 x 720
// window with Dear ImGui's default font: the main menu bar, the "Create Empty" item,
// the inspector's name field, the level file picker and the confirmation pop-up. The
// editor's window covers the screen, and the tests run on a 1280 x 720 screen; the
// layout depends on nothing else (no ini file is read), so the positions are fixed; a
// change of layout shows here as a missing "Level saved" line.

#include "support/SceneText.h"
#include "platform/ImGuiBackend.h"
#include "platform/Platform.h"
#include "reflection/Document.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Scripted input written frame by frame: each step starts on the frame after the
// previous one ended.
class InputScript {
public:
    // Move, press, release; one more frame for the interface to act.
    InputScript& Click(int x, int y)
    {
        Line("mouse " + std::to_string(x) + " " + std::to_string(y));
        Line("button left down");
        Line("button left up");
        ++frame;
        return *this;
    }
    // A key pressed and released, optionally with a modifier held around it.
    InputScript& Key(const std::string& key, const std::string& modifier = "")
    {
        if (!modifier.empty()) Line("key " + modifier + " down");
        Line("key " + key + " down");
        Line("key " + key + " up");
        if (!modifier.empty()) Line("key " + modifier + " up");
        ++frame;
        return *this;
    }
    // Types letters; capitals with Shift.
    InputScript& Type(const std::string& text)
    {
        for (char c : text) {
            if (c >= 'A' && c <= 'Z') Key(std::string(1, c), "Shift");
            else if (c >= 'a' && c <= 'z') Key(std::string(1, static_cast<char>(c - 'a' + 'A')));
            else Key(std::string(1, c));
        }
        return *this;
    }
    InputScript& Wait(unsigned frames)
    {
        frame += frames;
        return *this;
    }
    unsigned Frame() const { return frame; }
    const std::string& Text() const { return text; }

private:
    void Line(const std::string& line) { text += std::to_string(frame++) + " " + line + "\n"; }

    unsigned frame = 2;
    std::string text;
};

// Reads a level file and returns the names of its top-level objects and the text the
// document writer makes of it.
struct ReadBack {
    std::string name;
    std::vector<std::string> objects;
    std::string written;
};

ReadBack ReadLevel(const fs::path& path)
{
    ReadBack result;
    Level* level = nullptr;
    Serialisation::ReadDocumentFile(path.string(), level);
    if (!level) return result;
    result.name = level->GetName();
    for (GameObject* object : level->GetRootGameObjectList()) result.objects.push_back(object->GetName());
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", level);
    result.written = writer.GetText();
    delete level;
    return result;
}

// The height of the editor window's drawing area, from a picture of its second frame
// (in a data folder of its own, so that the caller's log holds only its own run).
int EditorClientHeight()
{
    auto data = TestSupport::MakeDataFolder("editor_client_height");
    TestSupport::WriteGameConfig(data, 1280, 720);
    auto result = TestSupport::RunGame({"--data", data.string(), "--editor", "--deterministic", "--frames", "3",
                                        "--screenshot", "2:" + (data / "shot.png").string()});
    if (result.status != 0) return 0;
    return SceneText::ReadRGB(data / "shot.png").height;
}

} // namespace

TEST(EditorProgram, MouseAndKeyboardCreateRenameUndoRedoSaveAndLoad)
{
    // The clicks are placed for a 1280 x 720 drawing area. Pop-ups open centred, so their
    // clicks follow the height the window really has: on Windows the maximised window
    // keeps its title bar, and its drawing area is the screen less that bar.
    const int height = EditorClientHeight();
    ASSERT_GT(height, 600) << "the editor did not start";
    const int dy = (height - 720) / 2;

    auto data = TestSupport::MakeDataFolder("editor_imgui");
    TestSupport::WriteGameConfig(data, 1280, 720);
    fs::create_directories(data / "Assets/Levels");

    InputScript input;
    // GameObject > Create Empty.
    input.Click(90, 9).Click(95, 34);
    // The inspector: Position X of the new object (a reflected property) becomes 2,
    // then its name field becomes "Lamp"; each is entered with Enter.
    input.Click(1060, 128).Key("A", "Ctrl").Type("2").Key("Enter");
    input.Click(1100, 53).Key("A", "Ctrl").Type("Lamp").Key("Enter");
    // Ctrl+Z, Ctrl+Y.
    input.Key("Z", "Ctrl").Wait(2).Key("Y", "Ctrl");
    // File > Save Level: the level has no file yet, so the picker asks for one. Into
    // [Levels], type "Room", Save.
    input.Click(25, 9).Click(60, 68).Wait(2);
    input.Click(453, 250 + dy).Click(555, 489 + dy).Type("Room").Click(740, 489 + dy);
    // One more object, left unsaved; then File > Load Level > [Levels] > Room.lumora.
    input.Click(90, 9).Click(95, 34);
    input.Click(25, 9).Click(60, 51).Wait(2);
    input.Click(453, 249 + dy).Click(453, 266 + dy).Click(740, 489 + dy).Wait(2);
    // "You have unsaved level. Do you want to save?" No. Then File > Save Level, which
    // now writes the loaded level to its file without asking.
    input.Click(683, 385 + dy).Wait(2);
    input.Click(25, 9).Click(60, 68).Wait(2);
    TestSupport::WriteFile(data / "input.txt", input.Text());

    auto result = TestSupport::RunGame({"--data", data.string(), "--editor", "--deterministic", "--frames",
                                        std::to_string(input.Frame()), "--input", (data / "input.txt").string()});
    ASSERT_EQ(result.status, 0) << result.output;

    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Undo String Value Change\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Redo String Value Change\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level saved: Assets/Levels/Room.lumora\""), 2u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Load File Time: 0.000000 Sec\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Memory Leaks: 0\""), 1u) << log;

    const fs::path room = data / "Assets/Levels/Room.lumora";
    const std::string saved = TestSupport::ReadFile(room);
    ReadBack level = ReadLevel(room);
    EXPECT_EQ(level.name, "New Level");
    // The unsaved fourth object went with the load; the second save wrote the level
    // as loaded.
    EXPECT_EQ(level.objects, (std::vector<std::string>{"Main Camera", "GameObject", "Lamp"}));
    EXPECT_EQ(level.written, saved) << "the file is what the document writer makes of the level";
    // The position entered in the inspector was kept.
    EXPECT_NE(saved.find("<Name type=\"std::string\">Lamp</Name>\n<Tag type=\"std::string\"></Tag>\n<IsActive "
                         "type=\"bool\">1</IsActive>\n<Childrens> </Childrens>\n<Components>\n<Item "
                         "type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n<LocalPosition "
                         "type=\"Vector3\">\n<X type=\"float\">2.000000</X>"),
              std::string::npos)
        << saved;
}

TEST(EditorProgram, CommandScriptEditsSavesAndLoadsInsideAssetsOnly)
{
    using namespace SceneText;
    auto data = TestSupport::MakeDataFolder("editor_script");
    TestSupport::WriteGameConfig(data, 1280, 720, "Assets/Levels/Start.lumora");
    ObjectDesc camera("Main Camera", {0.0f, 0.0f, -10.0f});
    camera.camera = CameraDesc{};
    WriteText(data / "Assets/Levels/Start.lumora", LevelDocument("Start", {camera, ObjectDesc("Floor")}));
    fs::create_directories(data / "Outside");
    // A link out of Assets where the system makes one; elsewhere another way out.
    const bool link = TestSupport::MakeSymlink(data / "Outside", data / "Assets/Linked", true);

    const std::string script = "# the default level is open: edit it\n"
                               "2 select Floor\n"
                               "3 rename Ground\n"
                               "4 create-empty\n"
                               "5 rename Lamp\n"
                               "6 undo\n"
                               "7 undo\n"
                               "8 redo\n"
                               "9 save\n" // Save Level: the level has its file
                               "10 save Assets/Levels/Copy\n"
                               "11 save ../Escaped\n"
                               "12 save " +
                               (data / "Outside/Escaped").string() +
                               "\n"
                               "13 save " +
                               std::string(link ? "Assets/Linked/Escaped" : "Assets/../Outside/Linked") +
                               "\n"
                               "14 load Assets/Linked/../../Outside/Escaped.lumora\n"
                               "15 create-empty\n"
                               "16 load Assets/Levels/Start.lumora\n"
                               "17 answer no\n"
                               "18 open History\n";
    TestSupport::WriteFile(data / "script.txt", script);
    auto result = TestSupport::RunGame({"--data", data.string(), "--editor-script", (data / "script.txt").string(),
                                        "--deterministic", "--frames", "20"});
    ASSERT_EQ(result.status, 0) << result.output;

    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Editor script: "), 17u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level file not in the root folder\""), 4u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Undo String Value Change\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Undo Create Empty GameObject\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Redo Create Empty GameObject\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level saved: Assets/Levels/Start.lumora\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level saved: Assets/Levels/Copy.lumora\""), 1u) << log;
    // The start-up load and the script's reload.
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Load File Time: 0.000000 Sec\""), 2u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Editor script line"), 4u) << "each refused command is reported";

    ReadBack start = ReadLevel(data / "Assets/Levels/Start.lumora");
    EXPECT_EQ(start.objects, (std::vector<std::string>{"Main Camera", "Ground", "GameObject"}));
    EXPECT_EQ(start.written, TestSupport::ReadFile(data / "Assets/Levels/Start.lumora"));
    EXPECT_EQ(TestSupport::ReadFile(data / "Assets/Levels/Copy.lumora"),
              TestSupport::ReadFile(data / "Assets/Levels/Start.lumora"));
    EXPECT_FALSE(fs::exists(data / "Escaped.lumora"));
    EXPECT_FALSE(fs::exists(data / "Outside/Escaped.lumora"));
}

TEST(EditorProgram, MalformedCommandScriptStopsBeforeTheWindowOpens)
{
    auto data = TestSupport::MakeDataFolder("editor_bad_script");
    TestSupport::WriteGameConfig(data, 1280, 720);
    TestSupport::WriteFile(data / "script.txt", "2 create-empty\nrename Lamp\n");
    auto result = TestSupport::RunGame(
        {"--data", data.string(), "--editor-script", (data / "script.txt").string(), "--frames", "3"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("line 2"), std::string::npos) << result.output;
    EXPECT_EQ(
        TestSupport::CountOccurrences(TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log"), "Closing Window..."),
        0u);
}

// Every panel open at once over a level with a sprite and a box collider, while the
// game is played, paused, stepped, muted and stopped: the editor keeps running and
// logs no error. Each panel opened on demand appears: the picture changes inside its
// rectangle between the frame before it opens and the frame it opens in. The floating
// panels open centred on fractions of the window below its 19-pixel menu bar, each at
// a place of its own. (Console and Project are open from the start; the Loader shows
// only while assets load.)
TEST(EditorProgram, AllPanelsOverAPlayedLevel)
{
    using namespace SceneText;
    auto data = TestSupport::MakeDataFolder("editor_panels");
    TestSupport::WriteGameConfig(data, 1280, 720, "Assets/Levels/Box.lumora");
    ObjectDesc camera("Main Camera", {0.0f, 0.0f, -10.0f});
    camera.camera = CameraDesc{};
    ObjectDesc box("Box", {1.0f, 0.5f, 0.0f});
    box.sprites.push_back(SpriteDesc{});
    box.sprites[0].path = "Assets/Sprites/Box.png";
    box.components.push_back("SpriteCollider");
    WriteText(data / "Assets/Levels/Box.lumora", LevelDocument("Box", {camera, box}));
    Image image(16, 16, 3);
    image.Fill(0, 0, 16, 16, {40, 90, 200});
    ASSERT_TRUE(WritePNG(data / "Assets/Sprites/Box.png", image));

    // The panels' sizes and places when they first appear in the 1280 x 720 window.
    const struct Panel {
        const char* name;
        int width, height;
        float centreX, centreY; // fractions of the window's width and of the height below the menu bar
    } panels[] = {{"History", 360, 300, 0.70f, 0.30f},       {"Setting", 420, 240, 0.30f, 0.30f},
                  {"Physic Layers", 380, 300, 0.30f, 0.72f}, {"Animation Editor", 520, 300, 0.58f, 0.50f},
                  {"Sprite Editor", 420, 420, 0.42f, 0.50f}, {"Profiler", 300, 200, 0.70f, 0.72f}};
    std::string script = "2 select Box\n";
    std::vector<std::string> arguments = {"--data", data.string(), "--editor-script", (data / "script.txt").string(),
                                          "--deterministic"};
    auto shot = [&](unsigned frame) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" +
                            (data / ("panels" + std::to_string(frame) + ".png")).string());
    };
    unsigned frame = 4;
    shot(frame - 1);
    for (const Panel& panel : panels) {
        script += std::to_string(frame) + " open " + panel.name + "\n";
        shot(frame);
        frame += 2;
        shot(frame - 1);
    }
    for (const char* window : {"Loader", "Console", "Project"})
        script += std::to_string(frame++) + " open " + window + "\n";
    for (const char* command : {"play", "mute", "pause", "next-frame", "pause", "mute", "stop", "create-empty", "undo"})
        script += std::to_string(frame += 3) + " " + command + "\n";
    TestSupport::WriteFile(data / "script.txt", script);
    shot(frame - 1);
    arguments.push_back("--frames");
    arguments.push_back(std::to_string(frame + 3));
    auto result = TestSupport::RunGame(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"System Error\" : \"\""),
              TestSupport::CountOccurrences(log, "\"Log\" : "))
        << "an error was logged:\n"
        << log;
    // Playing loaded the level's copy once (and started its behaviours).
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level Load Time: 0.000000 Sec\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Memory Leaks: 0\""), 1u) << log;
    EXPECT_EQ(ReadRGB(data / ("panels" + std::to_string(frame - 1) + ".png")).width, 1280);

    frame = 4;
    for (const Panel& panel : panels) {
        const Image before = ReadRGB(data / ("panels" + std::to_string(frame - 1) + ".png"));
        const Image after = ReadRGB(data / ("panels" + std::to_string(frame) + ".png"));
        frame += 2;
        ASSERT_EQ(before.width, 1280) << panel.name;
        ASSERT_EQ(after.width, 1280) << panel.name;
        long changed = 0;
        const int left = static_cast<int>(1280.0f * panel.centreX) - panel.width / 2;
        const int top = static_cast<int>(19.0f + 701.0f * panel.centreY) - panel.height / 2;
        for (int y = top; y < top + panel.height; ++y)
            for (int x = left; x < left + panel.width; ++x)
                if (std::memcmp(before.At(x, y), after.At(x, y), 3) != 0) ++changed;
        // At least a tenth of its rectangle: its frame, title bar and contents.
        EXPECT_GT(changed, static_cast<long>(panel.width) * panel.height / 10)
            << panel.name << " did not appear: " << changed << " pixels changed";
    }
}

// The editor's window covers the screen (under Xvfb there is no window manager to keep
// a task bar), whatever window size the game is configured with.
TEST(EditorProgram, WindowCoversTheScreen)
{
    std::string error;
    ASSERT_TRUE(Host::Initialise(true, error)) << error;
    int left = 0, top = 0, width = 0, height = 0;
    const bool display = Host::ImGuiBackend::GetScreenArea(left, top, width, height);
    Host::Shutdown();
    ASSERT_TRUE(display) << "no screen to measure (run under xvfb-run)";

    auto data = TestSupport::MakeDataFolder("editor_screen");
    TestSupport::WriteGameConfig(data, 800, 600);
    auto result = TestSupport::RunGame({"--data", data.string(), "--editor", "--deterministic", "--frames", "3",
                                        "--screenshot", "2:" + (data / "shot.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    const SceneText::Image shot = SceneText::ReadRGB(data / "shot.png");
    EXPECT_EQ(shot.width, std::max(width, 800));
#ifdef _WIN32
    // Windows keeps the maximised window's title bar on the screen: the drawing area is
    // the screen less that bar.
    EXPECT_LT(shot.height, std::max(height, 600));
    EXPECT_GE(shot.height, std::max(height, 600) - 40);
#else
    EXPECT_EQ(shot.height, std::max(height, 600));
#endif
}

// Keys pressed and released within one frame of the input script reach the editor:
// Delete removes the selected object, Ctrl+Z brings it back, and in the inspector's
// name field Ctrl+A, "Lamp" and Enter (all in one frame) rename it.
TEST(EditorProgram, KeysPressedAndReleasedWithinOneFrame)
{
    auto data = TestSupport::MakeDataFolder("editor_short_keys");
    TestSupport::WriteGameConfig(data, 1280, 720);
    fs::create_directories(data / "Assets/Levels");
    TestSupport::WriteFile(data / "script.txt", "2 create-empty\n"
                                                "11 select GameObject\n"
                                                "40 save Assets/Levels/Keys.lumora\n");
    std::string input;
    auto line = [&](unsigned frame, const std::string& text) { input += std::to_string(frame) + " " + text + "\n"; };
    auto tap = [&](unsigned frame, const std::string& key) {
        line(frame, "key " + key + " down");
        line(frame, "key " + key + " up");
    };
    tap(5, "Delete");
    line(8, "key Ctrl down");
    tap(8, "Z");
    line(8, "key Ctrl up");
    // The name field.
    line(14, "mouse 1100 53");
    line(15, "button left down");
    line(16, "button left up");
    line(20, "key Ctrl down");
    tap(20, "A");
    line(20, "key Ctrl up");
    line(20, "key Shift down");
    tap(20, "L");
    line(20, "key Shift up");
    for (const char* key : {"A", "M", "P", "Enter"}) tap(20, key);
    TestSupport::WriteFile(data / "input.txt", input);

    auto result = TestSupport::RunGame({"--data", data.string(), "--editor", "--deterministic", "--editor-script",
                                        (data / "script.txt").string(), "--input", (data / "input.txt").string(),
                                        "--frames", "42"});
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Undo Delete GameObject\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Editor script line"), 0u) << log;
    // The new level's camera and object, and the created object deleted and brought
    // back; "select" took the first "GameObject".
    ReadBack level = ReadLevel(data / "Assets/Levels/Keys.lumora");
    EXPECT_EQ(level.objects, (std::vector<std::string>{"Main Camera", "Lamp", "GameObject"}));
}

// Copying and pasting objects of a book whose components refer to objects elsewhere in
// it (the enemy activator's enemies, the book manager's pages) makes only the copies:
// the saved level holds each copy once and no second copy of what they refer to, and
// nothing is left behind.
TEST(EditorProgram, PastedCopiesOfABookSaveOnceWithoutLeaks)
{
    auto data = TestSupport::MakeDataFolder("editor_paste_book");
    TestSupport::WriteGameConfig(data, 1280, 720);
    fs::create_directories(data / "Assets/Levels");
    fs::copy_file(TestSupport::RuntimeDir() / "Assets/Levels/Book 01.lumora", data / "Assets/Levels/Book 01.lumora");
    TestSupport::WriteFile(data / "script.txt", "2 load Assets/Levels/Book 01.lumora\n"
                                                "3 select Enemy Activator\n"
                                                "4 copy\n"
                                                "5 paste\n"
                                                "6 select Game Logic\n"
                                                "7 copy\n"
                                                "8 paste\n"
                                                "9 save Assets/Levels/Copied.lumora\n");
    auto result = TestSupport::RunGame({"--data", data.string(), "--editor-script", (data / "script.txt").string(),
                                        "--deterministic", "--frames", "11"});
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Editor script line"), 0u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level saved: Assets/Levels/Copied.lumora\""), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Memory Leaks: 0\""), 1u);

    const std::string book = TestSupport::ReadFile(data / "Assets/Levels/Book 01.lumora");
    const std::string saved = TestSupport::ReadFile(data / "Assets/Levels/Copied.lumora");
    // Every object written in full is written once: the book's, and the two copies.
    const std::string object = "type=\"GameObject\">\n<Name type=\"std::string\">";
    EXPECT_EQ(TestSupport::CountOccurrences(saved, object), TestSupport::CountOccurrences(book, object) + 2);
    EXPECT_EQ(TestSupport::CountOccurrences(saved, ">Page 1<"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(saved, ">Enemy Activator (Clone)<"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(saved, ">Game Logic (Clone)<"), 1u);
    EXPECT_LT(saved.size(), book.size() + book.size() / 50) << "the copies hold references, not objects";
}

// A vector field keeps each component typed: 1.5 in X, Tab, 2.5 in Y, Enter.
TEST(EditorProgram, TabMovesOnInAVectorFieldKeepingWhatWasTyped)
{
    auto data = TestSupport::MakeDataFolder("editor_vector_tab");
    TestSupport::WriteGameConfig(data, 1280, 720);
    fs::create_directories(data / "Assets/Levels");
    InputScript input;
    // GameObject > Create Empty; the inspector's Position X of the new object.
    input.Click(90, 9).Click(95, 34);
    input.Click(1060, 128).Key("A", "Ctrl").Type("1.5").Key("Tab").Type("2.5").Key("Enter").Wait(2);
    TestSupport::WriteFile(data / "input.txt", input.Text());
    TestSupport::WriteFile(data / "script.txt", std::to_string(input.Frame()) + " save Assets/Levels/Tab.lumora\n");
    auto result = TestSupport::RunGame({"--data", data.string(), "--editor", "--deterministic", "--frames",
                                        std::to_string(input.Frame() + 2), "--input", (data / "input.txt").string(),
                                        "--editor-script", (data / "script.txt").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string saved = TestSupport::ReadFile(data / "Assets/Levels/Tab.lumora");
    EXPECT_NE(saved.find("<LocalPosition type=\"Vector3\">\n<X type=\"float\">1.500000</X>\n<Y "
                         "type=\"float\">2.500000</Y>"),
              std::string::npos)
        << saved;
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level saved: Assets/Levels/Tab.lumora\""), 1u) << log;
}

// Playing a level without a camera shows a black Game panel, not what lies behind it.
TEST(EditorProgram, APlayedLevelWithoutACameraShowsBlack)
{
    using namespace SceneText;
    auto data = TestSupport::MakeDataFolder("editor_no_camera");
    TestSupport::WriteGameConfig(data, 1280, 720, "Assets/Levels/Dark.lumora");
    WriteText(data / "Assets/Levels/Dark.lumora", LevelDocument("Dark", {ObjectDesc("Floor")}));
    TestSupport::WriteFile(data / "script.txt", "2 play\n");
    auto result =
        TestSupport::RunGame({"--data", data.string(), "--editor-script", (data / "script.txt").string(),
                              "--deterministic", "--frames", "6", "--screenshot", "5:" + (data / "shot.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    const Image shot = ReadRGB(data / "shot.png");
    ASSERT_EQ(shot.width, 1280);
    // The Game panel stands between the Scene panel and the Inspector, below the menu
    // bar; its picture fills its width below its two lines of buttons (x 613 to 952, y
    // 92 to 282).
    for (const auto& [x, y] : {std::pair{640, 110}, std::pair{780, 190}, std::pair{930, 270}}) {
        const unsigned char* pixel = shot.At(x, y);
        EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0)
            << x << "," << y << ": " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    }
}
