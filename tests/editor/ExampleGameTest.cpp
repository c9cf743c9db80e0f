// The Hello Lumora example (examples/hello): built by the project against the shared
// engine library, it runs its level, its behaviour moves the square, bounces it off
// the wall and follows the arrow keys.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Mean column of the square's orange pixels in a screenshot (-1 when there are none).
double SquareColumn(const fs::path& shot)
{
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.string().c_str(), &width, &height, &channels, 3);
    if (!pixels) return -1.0;
    double sum = 0.0;
    long count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
            if (p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 100) {
                sum += x;
                ++count;
            }
        }
    stbi_image_free(pixels);
    return count > 0 ? sum / static_cast<double>(count) : -1.0;
}

} // namespace

TEST(ExampleGame, HelloLumoraRunsItsBehaviourAndFollowsTheKeys)
{
    const fs::path built = TestSupport::RuntimeDir().parent_path() / "examples" / "hello";
    ASSERT_TRUE(fs::exists(TestSupport::ProgramFile(built / "HelloLumora"))) << built;
    const fs::path data = TestSupport::FreshFolder("example_hello");
    fs::copy(built / "LumoraLib", data / "LumoraLib", fs::copy_options::recursive);
    fs::copy(built / "Assets", data / "Assets", fs::copy_options::recursive);
    fs::remove(data / "LumoraLib/LumoraEngine.log");

    // The square runs right from the middle at 2 units a second, meets the wall at
    // x = 3 after 90 frames and turns; Right sends it back at frame 121.
    TestSupport::WriteFile(data / "input.txt", "121 key Right down\n122 key Right up\n");
    std::vector<std::string> arguments = {
        "--data",   data.string(), "--level", "Assets/Levels/Hello.lumora", "--deterministic",
        "--frames", "140",         "--input", (data / "input.txt").string()};
    for (int frame : {10, 80, 120, 140})
        arguments.insert(arguments.end(),
                         {"--screenshot",
                          std::to_string(frame) + ":" + (data / ("frame" + std::to_string(frame) + ".png")).string()});
    auto result = TestSupport::RunProgram(TestSupport::ProgramFile(built / "HelloLumora"), arguments);
    ASSERT_EQ(result.status, 0) << result.output;

    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Bouncer: hello from Ball\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Bouncer: bounce 1\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Bouncer: bounce 2"), 0u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Memory Leaks: 0\""), 1u) << log;

    const double at10 = SquareColumn(data / "frame10.png"), at80 = SquareColumn(data / "frame80.png"),
                 at120 = SquareColumn(data / "frame120.png"), at140 = SquareColumn(data / "frame140.png");
    ASSERT_GT(at10, 0.0);
    // 36 pixels per unit in the 640 x 360 window, centre at 320.
    EXPECT_NEAR(at10, 320.0 + 36.0 * 2.0 * 9.0 / 60.0, 3.0);
    EXPECT_GT(at80, at10 + 60.0);
    EXPECT_LT(at120, at80) << "turned at the wall";
    EXPECT_GT(at140, at120) << "turned by the Right key";
}
