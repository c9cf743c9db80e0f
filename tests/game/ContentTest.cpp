// The shipped content: rebuilding it gives the committed files byte for byte, and every
// shipped level goes through the editor unchanged.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFile;

// Collects the file names, not full paths, of the .lumora files directly under the source tree's
// data/Assets/Levels, so each can be joined onto any other data folder later.
std::vector<fs::path> ShippedLevels()
{
    std::vector<fs::path> levels;
    for (const auto& entry : fs::directory_iterator(TestSupport::SourceDir() / "data/Assets/Levels"))
        if (entry.path().extension() == ".lumora") levels.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted. Both tests and both loops within
    // the editor test then walk the levels in the same order.
    std::sort(levels.begin(), levels.end());
    return levels;
}

TEST(Content, RebuildingGivesTheCommittedFiles)
{
    const fs::path out = TestSupport::FreshFolder("content_rebuild");
    // The content tool gets two arguments: the empty output folder and the sprite manifest. The
    // test stops at once if the tool exits with any status but zero.
    const TestSupport::RunResult run = TestSupport::RunProgram(
        TestSupport::BuiltProgram("talvenne_content"),
        {out.string(), (TestSupport::SourceDir() / "tools/art/sprites.manifest").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::size_t compared = 0;
    // Only what the tool wrote is walked. Each built file must exist under data at the same
    // relative path and match it byte for byte. A committed file the tool no longer builds is not
    // looked at here.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), out);
        const fs::path committed = TestSupport::SourceDir() / "data" / relative;
        ASSERT_TRUE(fs::exists(committed)) << relative << " is built but not committed";
        EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(committed)) << relative << " differs from the committed file";
        ++compared;
    }
    // Four levels and a description per image.
    EXPECT_GT(compared, 4u + 50u);
    // The shipped level count is pinned at four, so a level added or removed fails here until the
    // number is changed.
    EXPECT_EQ(ShippedLevels().size(), 4u);
}

TEST(Content, EveryShippedLevelGoesThroughTheEditorUnchanged)
{
    const fs::path data = TestSupport::MakeDataFolder("content_editor");
    TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", data / "Assets");
    std::ostringstream script;
    // Each level takes four frames, loaded at f and saved at f + 2, starting at frame 2. With four
    // levels: loads at 2, 6, 10 and 14, saves at 4, 8, 12 and 16, exit at 18, and the game is
    // given 23 frames.
    int frame = 2;
    for (const fs::path& level : ShippedLevels()) {
        script << frame << " load Assets/Levels/" << level.string() << "\n";
        script << frame + 2 << " save Assets/Saved/" << level.string() << "\n";
        frame += 4;
    }
    script << frame << " exit\n";
    TestSupport::WriteFile(data / "script.txt", script.str());
    // The editor saves into Assets/Saved, so the folder is made before the game runs.
    fs::create_directories(data / "Assets/Saved");
    const auto result = TestSupport::RunGame({"--data", data.string(), "--deterministic", "--editor-script",
                                              (data / "script.txt").string(), "--frames", std::to_string(frame + 5)});
    ASSERT_EQ(result.status, 0) << result.output;
    for (const fs::path& level : ShippedLevels()) {
        const std::string original = ReadFile(data / "Assets/Levels" / level);
        // A level that reads as empty would let the equality below prove nothing, so it fails
        // first.
        ASSERT_FALSE(original.empty()) << level;
        EXPECT_TRUE(ReadFile(data / "Assets/Saved" / level) == original) << level << " changed through the editor";
    }
}

} // namespace
