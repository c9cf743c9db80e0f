/*
 * Exercises the input-script reader. Scripts are written to files under the working folder's
 * scripts directory, or handed over as text, then parsed into frame-numbered events that are
 * checked field by field against the expected kind, code, press state and position. A failing
 * input must give a message that starts with its line number and contains a reason, and it must
 * leave the caller's list or script untouched. A second overload fills a whole script, including
 * an optional frame-time header, while the events-only form skips that header. Key names are also
 * checked directly against the virtual-key codes they map to.
 */
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Host::Event;

// Writes the text under scripts/ in the current working folder and returns the full path, so each
// test reads its script through the same file path the parser opens.
std::string WriteScript(const std::string& name, const std::string& text)
{
    std::filesystem::path path = std::filesystem::current_path() / "scripts" / name;
    TestSupport::WriteFile(path, text);
    return path.string();
}

} // namespace

TEST(InputScript, ParsesEveryFormWithCommentsAndBlankLines)
{
    // Covers each event form with mixed case, leading spaces and tabs, a trailing comment, a CRLF
    // ending, and hex, decimal and named keys; the last line uses 4294967295, the largest 32-bit
    // frame number, which must still be accepted.
    std::string path = WriteScript("valid.txt", "# opening comment\n"
                                                "\n"
                                                "1 key Space down\n"
                                                "  2\tKEY left UP   # trailing comment\r\n"
                                                "3 key 0x41 down\n"
                                                "3 key 13 up\n"
                                                "4 key 7 down\n"
                                                "5 mouse 100 200.5\n"
                                                "5 Mouse -3 0\n"
                                                "6 button left down\n"
                                                "6 button RIGHT up\n"
                                                "7 button middle down\n"
                                                "4294967295 key VK_ESCAPE down\n");
    std::vector<Host::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(Host::ParseInputScript(path, events, error)) << error;

    // One row per expected event, in file order; x and y stay zero for key and button events, and
    // pressed stays false for mouse moves.
    struct Expected {
        unsigned frame;
        Event::Kind kind;
        int code;
        bool pressed;
        float x, y;
    };
    // The button codes are 1 for left, 2 for right and 4 for middle, as these rows show; the
    // multi-digit "13" is read as the number 13 (0x0D), while "7" alone names the digit key 0x37.
    const Expected expected[] = {
        {1, Event::Key, 0x20, true, 0, 0},
        {2, Event::Key, 0x25, false, 0, 0},
        {3, Event::Key, 0x41, true, 0, 0},
        {3, Event::Key, 0x0D, false, 0, 0},
        {4, Event::Key, 0x37, true, 0, 0}, // a single digit names the digit key
        {5, Event::MouseMove, 0, false, 100.0f, 200.5f},
        {5, Event::MouseMove, 0, false, -3.0f, 0.0f},
        {6, Event::MouseButton, 1, true, 0, 0},
        {6, Event::MouseButton, 2, false, 0, 0},
        {7, Event::MouseButton, 4, true, 0, 0},
        {4294967295u, Event::Key, 0x1B, true, 0, 0},
    };
    // The count is checked first so the indexed loop below never reads past either array.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, expected[i].frame);
        EXPECT_EQ(events[i].event.kind, expected[i].kind);
        EXPECT_EQ(events[i].event.code, expected[i].code);
        EXPECT_EQ(events[i].event.pressed, expected[i].pressed);
        EXPECT_FLOAT_EQ(events[i].event.x, expected[i].x);
        EXPECT_FLOAT_EQ(events[i].event.y, expected[i].y);
    }
}

TEST(InputScript, RejectsMalformedLinesWithTheirNumber)
{
    // Each case pairs one bad line with a fragment of the expected reason, matched as a substring.
    struct Case {
        const char* badLine;
        const char* reason; // a word the reason must contain
    };
    // The cases reach each check: frame numbers that are zero, non-numeric, negative, fractional
    // or one past the 32-bit limit; a missing or unknown event word; key codes outside 1 to 255;
    // press words other than down or up; extra tokens; and mouse positions that are not plain
    // finite numbers.
    const Case cases[] = {
        {"0 key Space down", "start at 1"},
        {"abc key Space down", "frame number"},
        {"-1 key Space down", "frame number"},
        {"1.5 key Space down", "frame number"},
        {"4294967296 key Space down", "too large"},
        {"7", "event expected"},
        {"7 jump", "unknown event 'jump'"},
        {"7 key", "key needs"},
        {"7 key Space", "key needs"},
        {"7 key Spacebar down", "unknown key 'Spacebar'"},
        {"7 key 0x00 down", "out of range"},
        {"7 key 256 down", "out of range"},
        {"7 key 0x1FF down", "out of range"},
        {"7 key Space pressed", "down or up"},
        {"7 key Space down now", "unexpected 'now'"},
        {"7 mouse 10", "mouse needs"},
        {"7 mouse 1O 20", "bad mouse position '1O'"},
        {"7 mouse 10 2,0", "bad mouse position"},
        {"7 mouse 10 nan", "bad mouse position"},
        {"7 mouse 10 20 30", "unexpected '30'"},
        {"7 button side down", "unknown button 'side'"},
        {"7 button left", "button needs"},
        {"7 button left click", "down or up"},
        {"7 button left down twice", "unexpected 'twice'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLine);
        // Two good lines, a comment and a blank line come first: the bad line is line 5.
        std::string path = WriteScript("bad.txt", std::string("1 key A down\n# comment\n\n2 key A up\n") + c.badLine +
                                                      "\n3 key B down\n");
        // The list starts with one element, so the test can tell that the parser neither cleared
        // it nor appended the two good events it read before the failure.
        std::vector<Host::ScriptedEvent> events(1);
        std::string error;
        EXPECT_FALSE(Host::ParseInputScript(path, events, error));
        // rfind starting at position 0 checks that the message begins with the prefix.
        EXPECT_EQ(error.rfind("line 5: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(events.size(), 1u) << "the caller's list is left alone";
    }
}

TEST(InputScript, AHeaderNamesTheFrameTimeTheScriptWasRecordedAt)
{
    // The InputScript overload returns the header's frame time alongside the events.
    Host::InputScript script;
    std::string error;
    ASSERT_TRUE(Host::ParseInputScript(
        WriteScript("timed.txt", "# recorded by a test\n\nFrame-Time 0.0166666675\n1 key Space down\n"), script, error))
        << error;
    // The header value 0.0166666675 must compare exactly equal to the float 1/60, so parsing must
    // keep full float precision.
    EXPECT_EQ(script.frameTime, 1.0f / 60.0f) << "every digit of the float is kept";
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].event.code, 0x20);

    // Without a header the script names no frame time; the events-only reading skips it.
    ASSERT_TRUE(Host::ParseInputScriptText("1 key Space down\n", script, error)) << error;
    EXPECT_EQ(script.frameTime, 0.0f);
    std::vector<Host::ScriptedEvent> events;
    // The header name matches case-insensitively, and the vector overload accepts the header but
    // discards it.
    ASSERT_TRUE(Host::ParseInputScriptText("frame-time 0.05\n2 key A down\n", events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame, 2u);

    // The rejected headers come after an event, are repeated, have no number or an extra word, or
    // hold 0, a negative value, 2, infinity or a word.
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"1 key A down\nframe-time 0.05\n", "line 2: the frame time belongs before the first event"},
        {"frame-time 0.05\nframe-time 0.05\n", "line 2: the frame time is given twice"},
        {"frame-time\n", "line 1: frame-time needs one number"},
        {"frame-time 0.05 s\n", "line 1: frame-time needs one number"},
        {"frame-time 0\n", "line 1: bad frame time '0'"},
        {"frame-time -0.01\n", "line 1: bad frame time"},
        {"frame-time 2\n", "line 1: bad frame time '2'"},
        {"frame-time inf\n", "line 1: bad frame time"},
        {"frame-time sixty\n", "line 1: bad frame time 'sixty'"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        // kept starts at 0.5 so the test can see that a failed parse does not overwrite the frame
        // time.
        Host::InputScript kept;
        kept.frameTime = 0.5f;
        EXPECT_FALSE(Host::ParseInputScriptText(c.text, kept, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(kept.frameTime, 0.5f) << "the caller's script is left alone";
    }
}

TEST(InputScript, EmptyAndMissingFiles)
{
    // Two preset events show that a successful parse of a file holding only blank and comment
    // lines replaces the list with an empty one.
    std::vector<Host::ScriptedEvent> events(2);
    std::string error;
    EXPECT_TRUE(Host::ParseInputScript(WriteScript("empty.txt", "\n# nothing\n"), events, error)) << error;
    EXPECT_TRUE(events.empty());

    // A missing file is reported with its name in the message.
    EXPECT_FALSE(Host::ParseInputScript("scripts/no-such-script.txt", events, error));
    EXPECT_NE(error.find("no-such-script.txt"), std::string::npos) << error;
}

TEST(InputScript, KeyNamesGiveVirtualKeyCodes)
{
    struct Case {
        const char* name;
        int vk;
    };
    // Names match case-insensitively, with or without a VK_ prefix, and aliases such as Esc, Enter
    // and Ctrl are accepted; -1 marks names that must fail, such as a bare VK_, an underscore
    // alone, and the two-digit "10".
    const Case cases[] = {
        {"Space", 0x20},     {"space", 0x20},     {"SPACE", 0x20},    {"VK_SPACE", 0x20},
        {"A", 0x41},         {"z", 0x5A},         {"0", 0x30},        {"9", 0x39},
        {"F1", 0x70},        {"f12", 0x7B},       {"F24", 0x87},      {"Escape", 0x1B},
        {"Esc", 0x1B},       {"Return", 0x0D},    {"Enter", 0x0D},    {"Tab", 0x09},
        {"Backspace", 0x08}, {"Left", 0x25},      {"Up", 0x26},       {"Right", 0x27},
        {"Down", 0x28},      {"Shift", 0x10},     {"Control", 0x11},  {"Ctrl", 0x11},
        {"Alt", 0x12},       {"LShift", 0xA0},    {"RControl", 0xA3}, {"Insert", 0x2D},
        {"Delete", 0x2E},    {"Home", 0x24},      {"End", 0x23},      {"PageUp", 0x21},
        {"Page_Down", 0x22}, {"Numpad0", 0x60},   {"NUMPAD9", 0x69},  {"Multiply", 0x6A},
        {"OEM_PLUS", 0xBB},  {"Semicolon", 0xBA}, {"/", 0xBF},        {"Pause", 0x13},
        {"Spacebar", -1},    {"F25", -1},         {"", -1},           {"VK_", -1},
        {"_", -1},           {"10", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Host::VirtualKeyFromName(c.name), c.vk) << c.name;
}
