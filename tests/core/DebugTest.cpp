#include "core/Debug.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <system_error>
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

// A failure logged with its own error, or from its exception, never shows a stale
// errno: the system error is that of the failing call, or none (a message alone names
// no call).
TEST_F(DebugTest, FailuresCarryOnlyTheErrorTheirCallSet)
{
    const struct Case {
        const char* what;
        std::function<void()> log;
        std::string systemError;
    } cases[] = {
        {"a message alone", [] { Debug::LogError("cannot become a child of its own descendant"); }, ""},
        {"no call failed", [] { Debug::LogError("parse", 0); }, ""},
        {"a call failed", [] { Debug::LogError("open", ENOENT); }, std::strerror(ENOENT)},
        {"a plain exception", [] { Debug::LogException(std::runtime_error("bad document")); }, ""},
        {"a system failure", [] { Debug::LogException(SystemFailure("not found", ENOENT)); }, std::strerror(ENOENT)},
        {"a system error", [] { Debug::LogException(std::system_error(EACCES, std::generic_category(), "denied")); },
         std::strerror(EACCES)},
    };
    std::size_t n = 0;
    for (const Case& c : cases) {
        errno = EAGAIN; // stale
        c.log();
        EXPECT_NE(RecordLine(n++).find("\"System Error\" : \"" + c.systemError + "\""), std::string::npos) << c.what;
    }
    errno = 0;
    Debug::LogException(std::runtime_error(""));
    EXPECT_NE(RecordLine(n).find("\"Log\" : \"Unknown exception\""), std::string::npos);
}

// A message keeps all its text: a NUL byte or an escape character is written escaped
// (the record and the file line hold the rest of the message); tabs and line breaks
// stay as they are.
TEST_F(DebugTest, ControlCharactersInAMessageAreEscapedNotCut)
{
    Debug::LogWarning(std::string("a\0b\x1B[2Jc\td\x7F", 11));
    const std::string kept = "a\\0b\\x1B[2Jc\td\\x7F";
    EXPECT_EQ(Debug::GetRecords().back().GetMessage(), kept);
    EXPECT_NE(RecordLine(0).find("\"Log\" : \"" + kept + "\""), std::string::npos) << RecordLine(0);
    EXPECT_EQ(Log().find('\0'), std::string::npos);
}

// Names taken from outside go into messages printable and short.
TEST(DebugPrintable, EscapesAndShortens)
{
    const struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    } cases[] = {
        {"Page 1", 80, "Page 1"},
        {std::string("a\0b", 3), 80, "a\\0b"},
        {"two\nlines\tand\ra tab", 80, "two\\nlines\\tand\\ra tab"},
        {std::string(1000, 'x'), 10, "xxxxxxxxxx... (1000 bytes)"},
        {"a\xC3\xA9", 2, "a... (3 bytes)"}, // the cut does not split a character
        {"", 80, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Debug::Printable(c.text, c.limit), c.shown) << c.text.substr(0, 20);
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

// A long run's log does not grow in memory without end: the last MaxKeptRecords records
// stay (the oldest go first), the count goes on, and a mark taken before still finds the
// records written after it; the file keeps every record.
TEST_F(DebugTest, TheInMemoryLogKeepsABoundedTail)
{
    const std::size_t mark = Debug::GetRecordCount();
    const std::size_t total = Debug::MaxKeptRecords + 25;
    for (std::size_t i = 0; i < total; ++i) Debug::Log(("record " + std::to_string(i)).c_str());
    EXPECT_EQ(Debug::GetRecordCount(), mark + total);
    const std::vector<Debug> kept = Debug::GetRecords();
    ASSERT_EQ(kept.size(), Debug::MaxKeptRecords);
    EXPECT_EQ(kept.front().GetMessage(), "record 25");
    EXPECT_EQ(kept.back().GetMessage(), "record " + std::to_string(total - 1));
    // Records since a mark: those dropped are missing, the rest are in order.
    const std::vector<Debug> since = Debug::GetRecordsSince(mark);
    ASSERT_EQ(since.size(), Debug::MaxKeptRecords);
    EXPECT_EQ(since.front().GetMessage(), "record 25");
    const std::vector<Debug> lastThree = Debug::GetRecordsSince(mark + total - 3);
    ASSERT_EQ(lastThree.size(), 3u);
    EXPECT_EQ(lastThree[0].GetMessage(), "record " + std::to_string(total - 3));
    EXPECT_TRUE(Debug::GetRecordsSince(mark + total).empty());
    EXPECT_EQ(TestSupport::CountOccurrences(Log(), "\"Log\" : \"record "), total);
}
