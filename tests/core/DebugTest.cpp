#include "core/Debug.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::FreshFolder("debug_" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        std::filesystem::create_directories("LumoraLib");
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    std::string Log() const { return TestSupport::ReadFile(root / "LumoraLib/LumoraEngine.log"); }

    // The record line of the n-th call in the file.
    std::string RecordLine(std::size_t n) const
    {
        std::string text = Log();
        std::size_t at = 0;
        for (std::size_t i = 0; i <= 2 * n; ++i) at = text.find("\r\n", at) + 2;
        return text.substr(at, text.find("\r\n", at) - at);
    }

    std::filesystem::path root, previous;
};

std::string StripTimestamp(std::string line)
{
    std::size_t at = line.find("\"Timestamp\" : \"");
    return at == std::string::npos ? line : line.substr(0, at);
}

} // namespace

TEST_F(DebugTest, EachCallAppendsTwoCrLfLines)
{
    Debug::Log("hello");
    std::string text = Log();
    ASSERT_EQ(text.rfind("Release Mode: \r\n{\"Log\" : \"hello\", \"System Error\" : \"\", \"Timestamp\" : \"", 0), 0u)
        << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\"}\r\n");
    // Timestamp: dd/mm/yyyy hh:mm:ss
    std::string line = RecordLine(0);
    std::string stamp = line.substr(line.find("\"Timestamp\" : \"") + 15, 19);
    EXPECT_EQ(stamp[2], '/');
    EXPECT_EQ(stamp[5], '/');
    EXPECT_EQ(stamp[13], ':');
}

TEST_F(DebugTest, WarningIsWrittenLikeALogLine)
{
    Debug::Log("same");
    Debug::LogWarning("same");
    EXPECT_EQ(StripTimestamp(RecordLine(0)), StripTimestamp(RecordLine(1)));
}

TEST_F(DebugTest, ErrorCarriesTheRuntimeTextOfErrno)
{
    errno = ENOENT;
    Debug::LogError("missing");
    errno = 0;
    Debug::LogError("none");
    EXPECT_NE(RecordLine(0).find(std::string("\"System Error\" : \"") + std::strerror(ENOENT) + "\""),
              std::string::npos);
    EXPECT_NE(RecordLine(1).find(std::string("\"System Error\" : \"") + std::strerror(0) + "\""), std::string::npos);
}

TEST_F(DebugTest, WideTextKeepsTheLowByte)
{
    Debug::Log(L"A\u0142B"); // U+0142 keeps its low byte 0x42 'B'
    EXPECT_NE(RecordLine(0).find("\"Log\" : \"ABB\""), std::string::npos);
}

TEST_F(DebugTest, TwoRunsAppendAndConcurrentCallsStayWhole)
{
    Debug::Log("first");
    std::size_t before = Debug::GetRecordCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) Debug::Log(("thread " + std::to_string(t)).c_str());
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(Debug::GetRecordCount(), before + 200);
    std::string text = Log();
    std::size_t lines = 0, releaseLines = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    for (std::size_t at = 0; (at = text.find("Release Mode: \r\n", at)) != std::string::npos; ++at) ++releaseLines;
    EXPECT_EQ(lines, 2u * 201u);
    EXPECT_EQ(releaseLines, 201u);
}

TEST_F(DebugTest, MissingLogFolderLosesOnlyTheFileLine)
{
    std::filesystem::remove_all("LumoraLib");
    std::size_t before = Debug::GetRecordCount();
    Debug::Log("kept in memory");
    EXPECT_EQ(Debug::GetRecordCount(), before + 1);
    EXPECT_EQ(Debug::GetRecords().back().GetMessage(), "kept in memory");
}
