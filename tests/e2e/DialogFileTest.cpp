// End-to-end runs of the game program with a character whose dialog file is missing or
// damaged: the dialog is skipped with a line in the log naming the file, the player's
// presses of Up beside the character do nothing, and the run ends normally.
#include "support/SceneText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace SceneText;

namespace {

constexpr const char* kLevel = "Assets/Levels/Dialog.lumora";
constexpr const char* kDialog = "Assets/Dialogs/Book 01 Owl.data";

std::string ColliderItem(bool ghost, Vec2 size)
{
    return "<Item type=\"SpriteCollider\">\n" + Bool("IsEnabled", true) + Bool("IsGhost", ghost) +
           Unsigned("Layer", 0) + Vector3Element("Offset", {}) + Vector2Element("Size", size) + "</Item>\n";
}

// A dynamic body that stays where it is put (no gravity).
std::string FloatingBodyItem()
{
    return "<Item type=\"Rigidbody\">\n" + Bool("IsEnabled", true) + "<BodyType type=\"Enum\">\n" +
           Unsigned("Value", 1) + "</BodyType>\n" + FloatElement("Mass", 1.0f) + FloatElement("Drag", 1.0f) +
           Bool("UseGravity", false) + FloatElement("GravityScale", 1.0f) + Vector3Element("Velocity", {}) +
           FloatElement("Restitution", 0.0f) + FloatElement("Friction", 0.0f) + "</Item>\n";
}

// A camera, the owl with its talk trigger (its bubble and prompt as plain children) and,
// inside the trigger, a body named "Player" for the presses of Up to count.
std::string DialogLevel()
{
    ObjectDesc camera("Main Camera", {0.0f, 0.0f, -10.0f});
    camera.camera = CameraDesc{};
    ObjectDesc owl("Owl", {1.0f, 0.0f, 0.0f});
    owl.children = {ObjectDesc("Panel", {0.0f, 1.5f, 0.0f}), ObjectDesc("Prompt", {0.0f, 1.0f, 0.0f})};
    owl.items = {ColliderItem(true, {2.4f, 1.6f}), "<Item type=\"DialogManager\">\n" + Bool("IsEnabled", true) +
                                                       Bool("IsLoop", true) +
                                                       Element("FilePath", "std::string", kDialog) + "</Item>\n"};
    ObjectDesc player("Player", {0.6f, 0.0f, 0.0f});
    player.items = {ColliderItem(false, {0.5f, 1.0f}), FloatingBodyItem()};
    return LevelDocument("Dialog", {camera, owl, player});
}

} // namespace

TEST(DialogFile, MissingOrDamagedFileIsSkippedWithItsPathInTheLog)
{
    const std::string whole = TestSupport::ReadFile(TestSupport::SourceDir() / "data" / kDialog);
    ASSERT_GT(whole.size(), 200u) << "the owl's dialog file is missing from the sources";
    const std::string notFound = std::string("Dialog file not found: ") + kDialog + " (the dialog is skipped)";
    const std::string damaged =
        std::string("Dialog file damaged or cut short: ") + kDialog + " (the dialog is skipped)";
    struct Case {
        const char* name;
        std::string file;   // the dialog file's text; empty: no file
        std::string logged; // the line expected once in the log; empty: no dialog line at all
    } cases[] = {
        {"dialog_missing", "", notFound},
        {"dialog_cut_short", whole.substr(0, whole.size() / 2), damaged},
        {"dialog_head_lost", whole.substr(whole.size() / 2), damaged},
        // The whole file reads without a word in the log.
        {"dialog_whole", whole, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = TestSupport::MakeDataFolder(c.name);
        TestSupport::WriteGameConfig(data, 160, 90);
        WriteText(data / kLevel, DialogLevel());
        if (!c.file.empty()) WriteText(data / kDialog, c.file);
        // Up pressed twice beside the owl: asks for its first lines.
        TestSupport::WriteFile(data / "input.txt", "10 key Up down\n12 key Up up\n30 key Up down\n32 key Up up\n");
        const auto result = TestSupport::RunGame({"--data", data.string(), "--deterministic", "--level", kLevel,
                                                  "--input", (data / "input.txt").string(), "--frames", "48"});
        ASSERT_EQ(result.status, 0) << result.output;

        const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
        EXPECT_EQ(TestSupport::CountOccurrences(log, "Level Load Time"), 1u) << log;
        if (c.logged.empty()) {
            EXPECT_EQ(TestSupport::CountOccurrences(log, "Dialog file"), 0u) << log;
        } else {
            EXPECT_EQ(TestSupport::CountOccurrences(log, c.logged), 1u) << log;
            EXPECT_EQ(TestSupport::CountOccurrences(log, "Dialog file"), 1u) << log;
        }
        EXPECT_EQ(TestSupport::CountOccurrences(log, "Closing Window..."), 1u) << log;
        EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Log\" : \"Memory Leaks: 0\""), 1u) << log;
    }
}
