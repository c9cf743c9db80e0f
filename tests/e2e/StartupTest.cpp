// End-to-end runs of the game program: start-up, automation options, shutdown and
// the failures that end a run.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stb_image.h>

namespace {

using TestSupport::MakeDataFolder;
using TestSupport::ReadFile;
using TestSupport::RunGame;

} // namespace

// Runs three frames with a picture taken on frame 2, then checks the exit status, the picture's
// size and what the engine log holds after one complete run.
TEST(Startup, ScriptedRunClosesAfterItsFramesAndSavesAScreenshot)
{
    auto data = MakeDataFolder("startup_run");
    TestSupport::WriteGameConfig(data, 160, 90);
    auto shot = data / "frame2.png";
    // With --deterministic, every timing in the log is matched below as exactly 0.000000 Sec.
    auto result =
        RunGame({"--data", data.string(), "--deterministic", "--frames", "3", "--screenshot", "2:" + shot.string()});
    ASSERT_EQ(result.status, 0) << result.output;

    int width = 0, height = 0, channels = 0;
    // The last argument asks stb_image for four channels per pixel whatever the file holds; only
    // the width and height are checked.
    unsigned char* pixels = stbi_load(shot.string().c_str(), &width, &height, &channels, 4);
    // stbi_load gives null when the picture is missing or unreadable, so the test stops here
    // before reading sizes.
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 90);
    stbi_image_free(pixels);

    std::string log = ReadFile(data / "LumoraLib/LumoraEngine.log");
    // Each phase and the shutdown message appear exactly once: one level unloaded, loaded and
    // closed.
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Level Unload Time: 0.000000 Sec"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Level Load Time: 0.000000 Sec"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Behaviour Load Time: 0.000000 Sec"), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Closing Window..."), 1u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Log\" : \"Memory Leaks: 0\""), 1u);
    // The log must hold exactly twice as many CR LF pairs as empty "Release Mode: " lines; with 6
    // such lines, 12 CR LF in all.
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Release Mode: \r\n"), TestSupport::CountOccurrences(log, "\r\n") / 2);
    // The engine configuration was missing and is written with its defaults.
    EXPECT_NE(ReadFile(data / "LumoraLib/EngineConfig.config").find("Number Of Layers"), std::string::npos);
}

TEST(Startup, UsageErrorsExitWithStatusTwo)
{
    // Each list is malformed in its own way: an unknown option, a frame count that is not a
    // number, and a screenshot value without the frame:path form.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--bogus"}, {"--frames", "zero"}, {"--screenshot", "nope"}}) {
        auto result = RunGame(arguments);
        // The first argument names the failing case in the message.
        EXPECT_EQ(result.status, 2) << arguments[0];
        EXPECT_NE(result.output.find("usage:"), std::string::npos) << result.output;
    }
}

TEST(Startup, MissingOrMalformedGameConfigEndsTheRun)
{
    struct Case {
        const char* name;
        // A null config means the file is removed and not written again, so the run meets no file
        // at all.
        const char* config; // null: no file
        const char* message;
    } cases[] = {
        {"config_missing", nullptr, "Serialisation File Not Found: LumoraLib/GameConfig.config"},
        {"config_malformed", "<Serialiser type=\"GameConfig\">\n<Title type=\"std::string\">x</Title>\n</Serialiser>",
         "Malformed game configuration"},
    };
    for (const Case& c : cases) {
        auto data = MakeDataFolder(c.name);
        // std::filesystem::remove returns false rather than throwing when the file is absent.
        std::filesystem::remove(data / "LumoraLib/GameConfig.config");
        if (c.config) TestSupport::WriteFile(data / "LumoraLib/GameConfig.config", c.config);
        auto result = RunGame({"--data", data.string(), "--frames", "2"});
        EXPECT_NE(result.status, 0) << c.name;
        // The reason must reach the program's output and appear once in the log, and the normal
        // "Closing Window..." message must never appear.
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        std::string log = ReadFile(data / "LumoraLib/LumoraEngine.log");
        EXPECT_EQ(TestSupport::CountOccurrences(log, c.message), 1u) << log;
        EXPECT_EQ(TestSupport::CountOccurrences(log, "Closing Window..."), 0u);
    }
}

TEST(Startup, MalformedInputScriptStopsBeforeTheFirstFrame)
{
    auto data = MakeDataFolder("bad_input");
    TestSupport::WriteGameConfig(data, 64, 64);
    TestSupport::WriteFile(data / "input.txt", "# comment\n1 key Space down\n2 key Space sideways\n");
    auto result = RunGame({"--data", data.string(), "--frames", "2", "--input", (data / "input.txt").string()});
    // A bad input script ends with status 2, the same as a usage error.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("line 3"), std::string::npos) << result.output;
    // Nothing ran: no level was loaded (the log holds only the leak report).
    std::string log = ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Level Load Time"), 0u);
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Closing Window..."), 0u);
}

// A first level that is missing or damaged ends the run with the reason, the file's
// path and (for a damaged one) where; the log's system error is that of the failing
// call (none for a damaged document), and the engine is taken down without leaving
// objects behind.
TEST(Startup, MissingOrDamagedFirstLevelEndsTheRunWithTheReason)
{
    const std::string splash = ReadFile(TestSupport::RuntimeDir() / "LumoraLib/Splash.lumora");
    // The Splash level is a real document, large enough to be cut in half for the damaged case.
    ASSERT_GT(splash.size(), 1000u);
    struct Case {
        const char* name;
        const char* text; // null: no file
        std::string message;
        const char* systemError;
    } cases[] = {
        {"level_missing", nullptr, "Serialisation File Not Found: Assets/Levels/First.lumora",
         "No such file or directory"},
        {"level_cut_short", "cut", "Serialisation: damaged document Assets/Levels/First.lumora: the element \"", ""},
        {"level_garbage", "Not a level\n",
         "Serialisation: damaged document Assets/Levels/First.lumora: text before the root element at line 1 (byte 0)",
         ""},
        {"level_empty", "", "Serialisation: damaged document Assets/Levels/First.lumora: the file is empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = MakeDataFolder(c.name);
        TestSupport::WriteGameConfig(data, 64, 64);
        if (c.text) {
            const std::string text =
                std::string(c.text) == "cut" ? splash.substr(0, splash.rfind('\n', splash.size() / 2)) : c.text;
            TestSupport::WriteFile(data / "Assets/Levels/First.lumora", text);
        }
        auto result = RunGame({"--data", data.string(), "--frames", "2", "--level", "Assets/Levels/First.lumora"});
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        const std::string log = ReadFile(data / "LumoraLib/LumoraEngine.log");
        EXPECT_EQ(TestSupport::CountOccurrences(log, c.message), 1u) << log;
        // The system error of the record that carries the message.
        const std::size_t at = log.find(c.message);
        ASSERT_NE(at, std::string::npos) << log;
        const std::string field = "\"System Error\" : \"";
        // The search starts at the message, so the first "System Error" field after it is taken as
        // that record's.
        const std::size_t from = log.find(field, at);
        ASSERT_NE(from, std::string::npos) << log;
        // The value runs from just past the field's opening quote to the next quote; an expected
        // empty string means that quote follows at once.
        EXPECT_EQ(log.substr(from + field.size(), log.find('"', from + field.size()) - from - field.size()),
                  c.systemError);
        // Even a failed start takes the engine down with no objects left behind.
        EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Log\" : \"Memory Leaks: 0\""), 1u) << log;
    }
}
