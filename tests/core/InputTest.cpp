/*
 * Feeds InputEngine synthetic host events and gamepad states and checks what the static Input
 * queries report, frame by frame. Each frame applies its events with HandleEvent or UpdateGamepad,
 * queries the state, then calls EndFrame. That order makes a press read as down on its own frame,
 * hold on the next, and a release read as up once. The StartOptions tests parse command lines on
 * their own, without the fixture's engine.
 */
#include "CoreFixture.h"

#include "core/StartOptions.h"
#include "platform/Platform.h"

namespace {

// Codes of at most 4 become mouse-button events and the rest key events, so this one helper also
// serves Input::MouseLeft below.
Host::Event KeyEvent(int code, bool pressed)
{
    Host::Event event;
    event.kind = code <= 4 ? Host::Event::MouseButton : Host::Event::Key;
    event.code = code;
    event.pressed = pressed;
    return event;
}

} // namespace

TEST_F(EngineTest, KeyEdgesFollowTheFrames)
{
    InputEngine& input = SystemEngine::system->input;
    // One step is one frame: its events, then the expected down, hold and up states before
    // EndFrame.
    struct Step {
        std::vector<Host::Event> events;
        bool down, hold, up;
    } steps[] = {
        {{KeyEvent(Input::Space, true)}, true, false, false},
        {{}, false, true, false},
        {{KeyEvent(Input::Space, false)}, false, false, true},
        {{}, false, false, false},
        // A press and release within one frame is not seen.
        {{KeyEvent(Input::Space, true), KeyEvent(Input::Space, false)}, false, false, false},
    };
    int frame = 0;
    for (const Step& step : steps) {
        for (const auto& event : step.events) input.HandleEvent(event);
        EXPECT_EQ(Input::IsKeyDown(Input::Space), step.down) << "frame " << frame;
        EXPECT_EQ(Input::IsKeyHold(Input::Space), step.hold) << "frame " << frame;
        EXPECT_EQ(Input::IsKeyUp(Input::Space), step.up) << "frame " << frame;
        input.EndFrame();
        ++frame;
    }
    // A mouse button pressed through the same path reports through IsKeyDown like a key.
    input.HandleEvent(KeyEvent(Input::MouseLeft, true));
    EXPECT_TRUE(Input::IsKeyDown(Input::MouseLeft));
}

TEST_F(EngineTest, WheelResetsEveryFrame)
{
    Host::Event wheel;
    wheel.kind = Host::Event::MouseWheel;
    wheel.wheel = 2.0f;
    SystemEngine::system->input.HandleEvent(wheel);
    // The wheel value lasts only until EndFrame.
    EXPECT_FLOAT_EQ(Input::GetMouseWheelValue(), 2.0f);
    SystemEngine::system->input.EndFrame();
    EXPECT_FLOAT_EQ(Input::GetMouseWheelValue(), 0.0f);
}

TEST_F(EngineTest, GamepadAtRestAndItsDeadZones)
{
    // Before any UpdateGamepad the pad reads as at rest.
    EXPECT_FLOAT_EQ(Input::LeftStick_X(), 0.0f);
    EXPECT_TRUE(Input::LeftStickInDeadZone());
    EXPECT_TRUE(Input::RightStickInDeadZone());
    EXPECT_FALSE(Input::IsButtonDown(XINPUT_A));

    Host::GamepadState pad;
    pad.connected = true;
    // 7849 is expected inside the dead zone and 7850 outside it.
    pad.leftX = 7849;
    pad.leftY = 100;
    pad.buttons = 0x1000;
    SystemEngine::system->input.UpdateGamepad(pad);
    EXPECT_TRUE(Input::LeftStickInDeadZone()); // the edge counts as inside
    EXPECT_TRUE(Input::IsButtonDown(XINPUT_A));
    // A single update already reports the button as both down and held.
    EXPECT_TRUE(Input::IsButtonHold(XINPUT_A));

    pad.leftX = 7850; // outside on x: each axis reports its own value
    pad.buttons = 0;
    SystemEngine::system->input.UpdateGamepad(pad);
    // Axes are scaled by 1/32768, so 7850 gives about 0.24. The y value of 100 is scaled too, not
    // zeroed, once x leaves the dead zone.
    EXPECT_FLOAT_EQ(Input::LeftStick_X(), 7850 * 3.0517578e-05f);
    EXPECT_FLOAT_EQ(Input::LeftStick_Y(), 100 * 3.0517578e-05f);
    EXPECT_FALSE(Input::IsButtonDown(XINPUT_A));
    EXPECT_TRUE(Input::IsButtonUp(XINPUT_A));
    // A second update with the button still released clears the up edge, so it lasts one update.
    SystemEngine::system->input.UpdateGamepad(pad);
    EXPECT_FALSE(Input::IsButtonUp(XINPUT_A));
}

TEST_F(EngineTest, GamepadButtonsPressTheKeysOfTheMenusAndThePlayer)
{
    InputEngine& input = SystemEngine::system->input;
    Host::GamepadState pad;
    pad.connected = true;
    struct Case {
        XINPUT_BUTTONID button;
        std::vector<Input::Key> keys;
    };
    // A presses both Space and Return, and B and Start both press Escape, so one pad button can
    // stand for several keys.
    const Case cases[] = {{XINPUT_DPAD_LEFT, {Input::Left}},
                          {XINPUT_DPAD_UP, {Input::Up}},
                          {XINPUT_A, {Input::Space, Input::Return}},
                          {XINPUT_B, {Input::Escape}},
                          {XINPUT_START, {Input::Escape}}};
    for (const Case& c : cases) {
        // ButtonMasks, indexed by button id, gives the bit that button sets in the pad state.
        pad.buttons = InputEngine::ButtonMasks[c.button];
        input.UpdateGamepad(pad);
        for (Input::Key key : c.keys) EXPECT_TRUE(Input::IsKeyDown(key)) << c.button << " " << int(key);
        input.EndFrame();
        input.UpdateGamepad(pad);
        for (Input::Key key : c.keys) EXPECT_TRUE(Input::IsKeyHold(key)) << c.button;
        input.EndFrame();
        pad.buttons = 0;
        input.UpdateGamepad(pad);
        for (Input::Key key : c.keys) EXPECT_TRUE(Input::IsKeyUp(key)) << c.button;
        input.EndFrame();
    }
    // A key held on the keyboard is not released by the pad.
    input.currentKeys[Input::Right] = true;
    input.UpdateGamepad(pad);
    EXPECT_TRUE(input.currentKeys[Input::Right]);
}

TEST(StartOptions, ParsesTheAutomationOptions)
{
    // Twelve arguments including the program name. --screenshot takes "frame:file" and may repeat,
    // keeping its order.
    const char* argv[] = {"Talvenne",  "--frames",     "3",       "--deterministic", "--screenshot",
                          "2:out.png", "--screenshot", "3:b.png", "--data",          "/tmp",
                          "--level",   "x.lumora"};
    StartOptions options;
    std::string error;
    ASSERT_TRUE(ParseStartOptions(12, const_cast<char**>(argv), options, error)) << error;
    EXPECT_EQ(options.frames, 3);
    EXPECT_TRUE(options.deterministic);
    ASSERT_EQ(options.screenshots.size(), 2u);
    EXPECT_EQ(options.screenshots[0], (std::pair<unsigned, std::string>{2, "out.png"}));
    EXPECT_EQ(options.dataDir, "/tmp");
    EXPECT_EQ(options.level, "x.lumora");
}

TEST(StartOptions, RejectsUnknownOptionsAndBadValues)
{
    // A misspelt option, a missing value, a frame count that is zero, negative or has trailing
    // characters, a screenshot lacking a colon, frame or file, and a stray positional argument.
    std::vector<std::vector<const char*>> bad = {
        {"T", "--frame", "3"},        {"T", "--frames"},           {"T", "--frames", "0"},
        {"T", "--frames", "-2"},      {"T", "--frames", "3x"},     {"T", "--screenshot", "2"},
        {"T", "--screenshot", "x:a"}, {"T", "--screenshot", "2:"}, {"T", "extra"},
    };
    for (auto& args : bad) {
        StartOptions options;
        std::string error;
        // Each case must fail and leave an error message; args[1] names the case in the failure
        // output.
        EXPECT_FALSE(ParseStartOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error))
            << args[1];
        EXPECT_FALSE(error.empty());
    }
}
