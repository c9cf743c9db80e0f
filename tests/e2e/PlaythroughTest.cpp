// The books played by the real program from their scripted input (tests/game/book01.input
// and book02.input, written by the game's in-process playthroughs), with the frame time
// the game ships with: from the main menu, through every page of the book, to its end
// menu and back to the main menu. Screenshots along the way must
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

// The frame time the game ships with (its configuration's FPS, as the program reads it).
float ShippedFrameTime()
{
    const std::string config = TestSupport::ReadFile(TestSupport::SourceDir() / "data/LumoraLib/GameConfig.config");
    std::smatch match;
    if (!std::regex_search(config, match, std::regex("<FPS type=\"float\">([^<]+)</FPS>"))) return 0.0f;
    return std::stof(match[1]);
}

unsigned LastFrame(const std::string& script)
{
    std::smatch match;
    if (!std::regex_search(script, match, std::regex("# last frame ([0-9]+)"))) return 0;
    return static_cast<unsigned>(std::stoul(match[1]));
}

// Replays a book's input script in the program with screenshots at `shots` (frame, file
// name; the last frame of the script when the frame is 0) and compares them with the
// references in tests/e2e/playthrough/.
void Replay(const std::string& name, const std::string& input, std::vector<std::pair<unsigned, std::string>> shots)
{
    namespace fs = std::filesystem;
    const fs::path data = TestSupport::MakeDataFolder("playthrough_" + name);
    TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", data / "Assets");
    // The window of the references, and the frame time as shipped: the script names the
    // frame time it was recorded at, and replays at it.
    const float shipped = ShippedFrameTime();
    ASSERT_GT(shipped, 0.0f);
    TestSupport::WriteGameConfig(data, kWidth, kHeight, "", shipped);
    const fs::path script = TestSupport::SourceDir() / input;
    const unsigned last = LastFrame(TestSupport::ReadFile(script));
    ASSERT_GT(last, 1000u) << "no frame count in " << script;
    for (auto& shot : shots)
        if (shot.first == 0) shot.first = last;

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
            TestSupport::CopyFileOver(data / shot.second, reference);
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

TEST(Playthrough, BookOneFromTheMainMenuToItsEndAndBack)
{
    // The book to choose from, the two pictures of the story so far, the owl telling the
    // controls (Up talks, pulls levers and uses generators), a leaf turning, the ink blobs
    // (the second asleep), the stone fallen, the raft ride, the gate open, the crate pushed,
    // the shot at the sentry, the hollow's edge; the ink beast rising, its charge passing
    // under the ledge, stunned under the shaking canopy, the game over it deals once hurt,
    // half beaten in the fight started over, and undone with its barrier melting; the
    // closing pictures, the end spread and the main menu again.
    Replay("book01", "tests/game/book01.input",
           {{95, "book_select.png"},      {500, "intro1.png"},           {670, "intro2.png"},
            {2160, "page1_owl.png"},      {4230, "page3_flip.png"},      {5610, "page5.png"},
            {6330, "page6_blobs.png"},    {8040, "page7_stone.png"},     {8580, "page8_raft.png"},
            {9120, "page8_gate.png"},     {9570, "page9_crate.png"},     {10200, "page10_sentry.png"},
            {11100, "page11_hollow.png"}, {11460, "boss_intro.png"},     {12565, "boss_charge.png"},
            {12700, "boss_stunned.png"},  {13850, "boss_game_over.png"}, {18400, "boss_midfight.png"},
            {21300, "boss_defeated.png"}, {21960, "outro1.png"},         {22140, "outro2.png"},
            {22380, "end_spread.png"},    {0, "main_menu.png"}});
}

TEST(Playthrough, BookTwoFromTheMainMenuToItsEndAndBack)
{
    // The story so far, the ink turret following the player, the game-over menu after the
    // spikes, the lift under way after the shot, the generator's arrows, the buckets'
    // shadows, the clockmaker talking, the lever pulled and the gate down, the beast
    // ramming the loose wall down at once and then charging into the gate, the lifts, a shield cracking
    // under ink, the laser gallery (lit on the back of a turned leaf), the shaft; the
    // machine firing its lasers, stunned after a crush, the game over it deals once hurt,
    // undone with its gate open in the fight started over; the closing pictures and the end.
    Replay(
        "book02", "tests/game/book02.input",
        {{500, "book02_intro1.png"},          {670, "book02_intro2.png"},          {2407, "book02_turret.png"},
         {3167, "book02_game_over.png"},      {3477, "book02_lift.png"},           {4067, "book02_generator.png"},
         {4227, "book02_buckets.png"},        {5077, "book02_clockmaker.png"},     {7017, "book02_lever.png"},
         {7180, "book02_wall.png"},           {7515, "book02_gate.png"},           {9060, "book02_lifts.png"},
         {10880, "book02_shield.png"},        {14640, "book02_laser_gallery.png"}, {15480, "book02_shaft.png"},
         {16920, "book02_boss_lasers.png"},   {19340, "book02_boss_stunned.png"},  {21200, "book02_boss_game_over.png"},
         {24420, "book02_boss_defeated.png"}, {24840, "book02_outro1.png"},        {25020, "book02_outro2.png"},
         {25320, "book02_end_spread.png"}});
}

} // namespace
