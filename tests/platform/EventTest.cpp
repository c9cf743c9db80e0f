/*
 * Tests the host event pump by pushing synthetic SDL key, mouse, wheel, window and user events
 * onto SDL's queue, draining them through Host::PumpEvents and comparing the translated
 * Host::Event records field by field. Pump collects everything delivered, and PumpInput keeps only
 * the kinds these tests create. The PlatformEvents fixture clears the input script and drains the
 * queue before each test, then resets the script and raw observer afterwards. The tests cover
 * keysym-to-virtual-key mapping, delivery order and dropped events, motion and focus, one quit per
 * pump, and scripted events replayed on the frame set with Host::SetCurrentFrame.
 */
#include "platform/PlatformInternal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Host::Event;

// Casts the opaque handle from Host::GetNativeWindow to an SDL window so that pushed events can
// carry its window ID.
SDL_Window* Window() { return static_cast<SDL_Window*>(Host::GetNativeWindow()); }

// Returns every event the pump delivers in one call, in delivery order, so a test can compare
// whole sequences.
std::vector<Event> Pump()
{
    std::vector<Event> events;
    Host::PumpEvents([&](const Event& event) { events.push_back(event); });
    return events;
}

// Events that the tests produce themselves; the X server may add focus and pointer
// events of its own, which are left out of the comparisons.
std::vector<Event> PumpInput()
{
    std::vector<Event> events;
    for (const Event& event : Pump())
        if (event.kind == Event::Key || event.kind == Event::MouseButton || event.kind == Event::MouseWheel ||
            event.kind == Event::Quit)
            events.push_back(event);
    return events;
}

// Queues one SDL key event for the test window, and a repeat is sent as a key-down event with
// repeat set to 1. The ASSERT_EQ only leaves this helper on failure, not the calling test.
void PushKey(SDL_Scancode scancode, SDL_Keycode sym, bool down, bool repeat = false)
{
    SDL_Event event;
    // Zeroing leaves the modifier field at 0, so Num Lock counts as off for any keypad key pushed
    // here.
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(Window());
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Queues one SDL button event at window coordinates x, y; the translated event carries them as
// floats.
void PushButton(Uint8 button, bool down, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(Window());
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Builds an expected event; only these six fields are compared by ExpectEvents.
Event Make(Event::Kind kind, int code = 0, bool pressed = false, float x = 0, float y = 0, float wheel = 0)
{
    Event event;
    event.kind = kind;
    event.code = code;
    event.pressed = pressed;
    event.x = x;
    event.y = y;
    event.wheel = wheel;
    return event;
}

// Compares two event sequences element by element; the size check is fatal, so the loop never
// indexes past the shorter vector.
void ExpectEvents(const std::vector<Event>& actual, const std::vector<Event>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Labels every failure below with the index of the mismatching event.
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].code, expected[i].code);
        EXPECT_EQ(actual[i].pressed, expected[i].pressed);
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(actual[i].wheel, expected[i].wheel);
    }
}

// Runs each test against the real window with an empty input script and an empty queue, so only
// the test's own events are seen.
class PlatformEvents : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Host::HasWindow());
        // An empty script means no replayed events leak in from a previous test.
        Host::SetInputScript({});
        Pump(); // drop whatever the window system queued so far
    }
    void TearDown() override
    {
        // Both are reset because an observer lambda may capture a test's locals by reference, and
        // those locals no longer exist once the test ends.
        Host::SetInputScript({});
        Host::SetRawEventObserver(nullptr);
    }
};

} // namespace

TEST(PlatformKeys, SDLKeysGiveWindowsVirtualKeyCodes)
{
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        int vk;
    };
    // Letters follow the typed symbol, so AZERTY's Q key maps to VK 'A'. Digits follow the
    // scancode, so a '&' symbol on key 1 still maps to 0x31. Keypad digits depend on KMOD_NUM:
    // KP_5 with Num Lock gives 0x65, and KP_8 without it gives the Up arrow, 0x26. An unknown key
    // gives 0.
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, 0x41},
        {SDL_SCANCODE_Z, SDLK_z, 0, 0x5A},
        {SDL_SCANCODE_Q, SDLK_a, 0, 0x41}, // AZERTY: the key typing 'a' is VK 'A'
        {SDL_SCANCODE_1, '&', 0, 0x31},    // digits keep their position
        {SDL_SCANCODE_0, SDLK_0, 0, 0x30},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x70},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B},
        {SDL_SCANCODE_F13, SDLK_F13, 0, 0x7C},
        {SDL_SCANCODE_F24, SDLK_F24, 0, 0x87},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x25},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 0x26},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x27},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x28},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0x20},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x0D},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x1B},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0, 0x09},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 0x08},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, 0x10},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 0x10},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 0x11},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 0x11},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0, 0x12},
        {SDL_SCANCODE_RALT, SDLK_RALT, 0, 0x12},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x2D},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x2E},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x24},
        {SDL_SCANCODE_END, SDLK_END, 0, 0x23},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x21},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x22},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x60},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 0x65},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM, 0x69},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0x26}, // Num Lock off: keypad arrows
        {SDL_SCANCODE_KP_1, SDLK_KP_1, 0, 0x23},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 0x6A},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, 0x6B},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 0x6D},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 0x6F},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 0x6E},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, 0xBA},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, 0xBB},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, 0, 0xBC},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 0xBD},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, 0xBE},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 0, 0xBF},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0, 0xDB},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, 0xDE},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0x14},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, 0x13},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 0, 0x5B},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        SDL_Keysym keysym{};
        keysym.scancode = c.scancode;
        keysym.sym = c.sym;
        keysym.mod = c.mod;
        // Streams the scancode name so that a failure names the row that broke.
        EXPECT_EQ(Host::Internal::VirtualKeyFromKeysym(keysym), c.vk) << SDL_GetScancodeName(c.scancode);
    }
}

TEST_F(PlatformEvents, WindowEventsAreTranslatedInOrder)
{
    std::vector<Uint32> seen;
    // Records the type of every native SDL event handed to the observer, whether or not it
    // produces a Host::Event.
    Host::SetRawEventObserver([&](const void* native) { seen.push_back(static_cast<const SDL_Event*>(native)->type); });

    PushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, true);
    PushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, true, true); // a repeat is a press
    PushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, false);
    // Expected below as 0xDC, the same code as the backslash key.
    PushKey(SDL_SCANCODE_NONUSHASH, SDLK_HASH, true);
    PushKey(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, true); // no code: not delivered
    // Right and middle buttons are expected as codes 2 and 4, and left as 1, with their positions
    // kept.
    PushButton(SDL_BUTTON_RIGHT, true, 10, 20);
    PushButton(SDL_BUTTON_MIDDLE, true, 11, 21);
    PushButton(SDL_BUTTON_LEFT, false, 12, 22);
    PushButton(SDL_BUTTON_X1, true, 13, 23); // not a game button: not delivered
    SDL_Event wheel;
    SDL_zero(wheel);
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(Window());
    // The precise value 1.5 is expected rather than the whole-step y of 1.
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.5f;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    // The same event flipped is expected with the opposite sign, -1.5.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    SDL_Event user;
    SDL_zero(user);
    // A user event has no translation; only the observer counts it.
    user.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&user), 1);

    ExpectEvents(PumpInput(), {
                                  Make(Event::Key, 0x25, true),
                                  Make(Event::Key, 0x25, true),
                                  Make(Event::Key, 0x25, false),
                                  Make(Event::Key, 0xDC, true),
                                  Make(Event::MouseButton, 2, true, 10, 20),
                                  Make(Event::MouseButton, 4, true, 11, 21),
                                  Make(Event::MouseButton, 1, false, 12, 22),
                                  Make(Event::MouseWheel, 0, false, 0, 0, 1.5f),
                                  Make(Event::MouseWheel, 0, false, 0, 0, -1.5f),
                              });
    // The observer saw every native event, including those without a translation.
    auto count = [&](Uint32 type) { return std::count(seen.begin(), seen.end(), type); };
    // Four key-downs: the Left press, its repeat, the hash key and the unknown key that was
    // dropped.
    EXPECT_EQ(count(SDL_KEYDOWN), 4);
    EXPECT_EQ(count(SDL_KEYUP), 1);
    // Three presses: right, middle and X1. The left-button event was a release.
    EXPECT_EQ(count(SDL_MOUSEBUTTONDOWN), 3);
    EXPECT_EQ(count(SDL_MOUSEWHEEL), 2);
    EXPECT_EQ(count(SDL_USEREVENT), 1);

    // The position comes from the last delivered button event (12, 22); the dropped X1 press at
    // 13, 23 did not move it.
    float x = 0, y = 0;
    Host::GetMousePosition(x, y);
    EXPECT_FLOAT_EQ(x, 12.0f);
    EXPECT_FLOAT_EQ(y, 22.0f);
}

// Searches the whole pump instead of comparing sequences, because the window system may add motion
// or focus events of its own.
TEST_F(PlatformEvents, MotionAndFocusAreDelivered)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(Window());
    event.motion.x = 37;
    event.motion.y = 59;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(Window());
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);

    std::vector<Event> events = Pump();
    auto motion = std::find_if(events.begin(), events.end(), [](const Event& e) {
        return e.kind == Event::MouseMove && e.x == 37.0f && e.y == 59.0f;
    });
    EXPECT_NE(motion, events.end());
    auto lost = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::FocusLost; });
    // The search starts at the lost event, so the test passes only if gained comes after lost.
    auto gained = std::find_if(lost, events.end(), [](const Event& e) { return e.kind == Event::FocusGained; });
    EXPECT_NE(lost, events.end());
    EXPECT_NE(gained, events.end());
}

TEST_F(PlatformEvents, QuitArrivesOncePerPump)
{
    // One posted quit yields exactly one Quit, and the next pump is empty, so the quit does not
    // stay pending.
    Host::PostQuit();
    ExpectEvents(PumpInput(), {Make(Event::Quit)});
    EXPECT_TRUE(PumpInput().empty());

    // Closing the window queues a close and SDL's own quit: the frame loop sees one quit.
    SDL_Event close;
    SDL_zero(close);
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(Window());
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    // A posted quit on top of the close still collapses to a single Quit in that pump.
    Host::PostQuit();
    ExpectEvents(PumpInput(), {Make(Event::Quit)});
}

TEST_F(PlatformEvents, ScriptedEventsArriveOnTheirFrameAfterWindowEvents)
{
    // Pairs an event with the frame number on which it should be replayed.
    auto scripted = [](unsigned frame, Event event) { return Host::ScriptedEvent{frame, event}; };
    // Out of frame order on purpose: events keep their file order within a frame.
    Host::SetInputScript({
        scripted(3, Make(Event::Key, 0x20, false)),
        scripted(2, Make(Event::Key, 0x20, true)),
        scripted(2, Make(Event::MouseMove, 0, false, 5, 6)),
        scripted(3, Make(Event::MouseButton, 1, true)),
        scripted(3, Make(Event::MouseButton, 1, false)),
        scripted(6, Make(Event::Key, 0x41, true)),
    });

    // No entry is for frame 1, and the fixture already drained the queue, so nothing arrives.
    Host::SetCurrentFrame(1);
    EXPECT_TRUE(Pump().empty());

    Host::SetCurrentFrame(2);
    // A real key pressed meanwhile is left out of the replay; a window event is not.
    PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
    Host::PostQuit();
    // Window events come first, then frame 2's script entries in the order they were given. The
    // real Escape key pushed above is missing.
    ExpectEvents(Pump(), {
                             Make(Event::Quit),
                             Make(Event::Key, 0x20, true),
                             Make(Event::MouseMove, 0, false, 5, 6),
                         });
    // The scripted move to (5, 6) updates the position that the host reports.
    float x = 0, y = 0;
    Host::GetMousePosition(x, y);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 6.0f);
    // A second pump in the same frame does not replay the frame's script.
    EXPECT_TRUE(Pump().empty());

    Host::SetCurrentFrame(3);
    // The scripted buttons were made at (0, 0) but arrive at (5, 6), the position left by frame
    // 2's move.
    ExpectEvents(Pump(), {
                             Make(Event::Key, 0x20, false),
                             Make(Event::MouseButton, 1, true, 5, 6),
                             Make(Event::MouseButton, 1, false, 5, 6),
                         });
    // Frames with no entries deliver nothing, even while later entries remain in the script.
    for (unsigned frame = 4; frame <= 5; ++frame) {
        Host::SetCurrentFrame(frame);
        EXPECT_TRUE(Pump().empty()) << frame;
    }
    Host::SetCurrentFrame(6);
    ExpectEvents(Pump(), {Make(Event::Key, 0x41, true)});
    // After the last entry has played, later frames stay empty.
    Host::SetCurrentFrame(7);
    EXPECT_TRUE(Pump().empty());
}
