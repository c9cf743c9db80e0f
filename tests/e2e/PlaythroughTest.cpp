// Book 01 played by the real program from its scripted input (tests/game/book01.input,
// written by the game's in-process playthrough): from the main menu, through every page
// of the book, to its end menu and back to the main menu. Screenshots along the way must
// match the committed references (tests/e2e/playthrough/, regenerated with
// LUMORA_UPDATE_GOLDEN=1 through tests/update_golden.sh playthrough).
#include "support/SceneText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace SceneText;

namespace {

constexpr int kWidth = 480, kHeight = 270;
constexpr int kChannelTolerance = 3;
constexpr long kPixelTolerance = kWidth * kHeight / 500;

unsigned LastFrame(const std::string& script)
{
    std::smatch match;
    if (!std::regex_search(script, match, std::regex("# last frame ([0-9]+)"))) return 0;
    return static_cast<unsigned>(std::stoul(match[1]));
}

TEST(Playthrough, BookOneFromTheMainMenuToItsEndAndBack)
{
    namespace fs = std::filesystem;
    const fs::path data = TestSupport::MakeDataFolder("playthrough_book01");
    fs::copy(TestSupport::SourceDir() / "data/Assets", data / "Assets", fs::copy_options::recursive);
    TestSupport::WriteGameConfig(data, kWidth, kHeight);
    const fs::path script = TestSupport::SourceDir() / "tests/game/book01.input";
    const unsigned last = LastFrame(TestSupport::ReadFile(script));
    ASSERT_GT(last, 1000u) << "no frame count in " << script;

    // The book to choose from, the first page in play, a leaf turning, the end spread
    // and the main menu again.
    const std::vector<std::pair<unsigned, std::string>> shots = {{95, "book_select.png"},  {700, "page1.png"},
                                                                 {1500, "page3_flip.png"}, {2900, "page5.png"},
                                                                 {4080, "end_spread.png"}, {last, "main_menu.png"}};
    std::vector<std::string> arguments = {
        "--data",        data.string(), "--deterministic",       "--level", "Assets/Levels/Main Menu.lumora", "--input",
        script.string(), "--frames",    std::to_string(last + 2)};
    for (const auto& shot : shots) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(shot.first) + ":" + (data / shot.second).string());
    }
    const auto result = TestSupport::RunGame(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_NE(log.find("Memory Leaks: 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;

    const bool update = std::getenv("LUMORA_UPDATE_GOLDEN") != nullptr;
    for (const auto& shot : shots) {
        const Image actual = ReadRGB(data / shot.second);
        ASSERT_EQ(actual.width, kWidth) << shot.second;
        const fs::path reference = TestSupport::SourceDir() / "tests/e2e/playthrough" / shot.second;
        if (update) {
            fs::create_directories(reference.parent_path());
            fs::copy_file(data / shot.second, reference, fs::copy_options::overwrite_existing);
            std::printf("updated %s\n", reference.string().c_str());
            continue;
        }
        const Image expected = ReadRGB(reference);
        ASSERT_EQ(expected.width, kWidth) << "missing reference " << reference;
        const long differing = CountDifferentPixels(expected, actual, kChannelTolerance);
        EXPECT_LE(differing, kPixelTolerance) << shot.second << ": " << differing << " pixels differ from " << reference
                                              << "; the picture drawn is " << (data / shot.second);
    }
}

} // namespace
