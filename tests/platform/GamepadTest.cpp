/*
 * Checks Host::PollGamepad against an SDL virtual game controller: the state must be disconnected
 * with no pad, report XInput-style button bits and scaled sticks and triggers while the pad is
 * attached, and follow unplugging and plugging in again. VirtualPad attaches the pad, opens it,
 * sets its buttons and axes by SDL controller index and detaches it again. The test assumes that
 * no real controller is connected before the first poll.
 */
#include "platform/PlatformInternal.h"

#include <gtest/gtest.h>

namespace {

// A virtual game controller whose buttons and axes follow SDL's controller order.
class VirtualPad {
public:
    // If attaching fails, index stays -1 and joystick stays null, so Ready reports false and
    // SDL_GetError holds the reason.
    VirtualPad()
    {
        // The test window never has focus; SDL drops pad input of unfocused programs.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) joystick = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { Detach(); }
    // The instance ID is read before closing, while the handle is still valid. The device is then
    // found by that ID, so only this pad is detached. Clearing joystick makes the destructor's
    // call a no-op after an explicit Detach.
    void Detach()
    {
        if (joystick != nullptr) {
            SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
            SDL_JoystickClose(joystick);
            joystick = nullptr;
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
    bool Ready() const { return joystick != nullptr; }
    // The SDL controller enum value is used directly as the virtual button or axis index, which
    // works because the pad was created with buttons and axes in controller order.
    void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down); }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }

private:
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

} // namespace

TEST(PlatformGamepad, ReportsXInputButtonsTriggersAndSticks)
{
    Host::GamepadState state;
    Host::PollGamepad(state);
    // A real pad would make every later expectation meaningless, so the test stops here.
    ASSERT_FALSE(state.connected) << "no controller is attached to the test machine";
    EXPECT_EQ(state.buttons, 0);

    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    Host::PollGamepad(state);
    ASSERT_TRUE(state.connected);
    EXPECT_EQ(state.buttons, 0);

    struct ButtonCase {
        SDL_GameControllerButton button;
        std::uint16_t mask;
    };
    const ButtonCase buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, 0x1000},
        {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},
        {SDL_CONTROLLER_BUTTON_Y, 0x8000},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},
        {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    };
    // Each button is released after its poll, so every poll sees exactly one bit.
    for (const ButtonCase& c : buttons) {
        pad.Button(c.button, true);
        Host::PollGamepad(state);
        EXPECT_EQ(state.buttons, c.mask) << SDL_GameControllerGetStringForButton(c.button);
        pad.Button(c.button, false);
    }
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Host::PollGamepad(state);
    // A and Start together give 0x1000 | 0x0010.
    EXPECT_EQ(state.buttons, 0x1010);

    // Sticks: y turned so that up is positive, the far end clamped to the 16-bit range.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // fully up
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 1234);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767); // fully down
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0); // the pad's full axis range: half pressed
    Host::PollGamepad(state);
    // Y is negated and clamped: -32768 up becomes 32767, and 32767 down becomes -32767. X passes
    // through unchanged.
    EXPECT_EQ(state.leftX, -32768);
    EXPECT_EQ(state.leftY, 32767);
    EXPECT_EQ(state.rightX, 1234);
    EXPECT_EQ(state.rightY, -32767);
    // Triggers scale to 0..255: 32767 gives 255, the midpoint gives 127, and -32768 gives 0.
    EXPECT_EQ(state.leftTrigger, 255);
    EXPECT_EQ(state.rightTrigger, 127); // SDL reports 16383 of 32767
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    Host::PollGamepad(state);
    EXPECT_EQ(state.leftTrigger, 0);

    // Unplugged, then plugged in again.
    pad.Detach();
    // After detaching, the state reads disconnected with no buttons held.
    Host::PollGamepad(state);
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.buttons, 0);
    VirtualPad second;
    ASSERT_TRUE(second.Ready()) << SDL_GetError();
    second.Button(SDL_CONTROLLER_BUTTON_Y, true);
    // A newly attached pad is picked up on the next poll without any other call.
    Host::PollGamepad(state);
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.buttons, 0x8000);
}
