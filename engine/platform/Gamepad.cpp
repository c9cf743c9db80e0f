// Platform (platform/Platform.h), gamepads: SDL game controllers mapped onto the
// engine's input.

#include "platform/PlatformInternal.h"

#include <algorithm>

namespace Host {

namespace {

// The open controller, shared by ConnectedController, PollGamepad and CloseGamepad; null when none
// is open.
SDL_GameController* controller = nullptr;

struct ButtonMask {
    SDL_GameControllerButton button;
    std::uint16_t mask;
};

// XInput's button bits.
constexpr ButtonMask buttonMasks[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},
    {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_A, 0x1000},
    {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},
    {SDL_CONTROLLER_BUTTON_Y, 0x8000},
};

// The first connected controller, opened when first needed and dropped when unplugged.
SDL_GameController* ConnectedController()
{
    // An unplugged controller is closed first, so the search below can pick up another one.
    if (controller != nullptr && !SDL_GameControllerGetAttached(controller)) Internal::CloseGamepad();
    if (controller != nullptr) return controller;
    // Opens the first joystick index that SDL recognises as a game controller and can open; if
    // none qualifies, controller stays null.
    for (int i = 0, count = SDL_NumJoysticks(); i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller = SDL_GameControllerOpen(i);
        if (controller != nullptr) break;
    }
    return controller;
}

std::int16_t Axis(SDL_GameController* pad, SDL_GameControllerAxis axis, bool upPositive)
{
    int value = SDL_GameControllerGetAxis(pad, axis);
    if (upPositive) value = -value;
    // The clamp matters when negating: -32768 becomes 32768, outside int16, and is clamped to
    // 32767.
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

std::uint8_t Trigger(SDL_GameController* pad, SDL_GameControllerAxis axis)
{
    // Rounds to the nearest of 0 to 255: 32767 gives 255, 16384 gives 128, and negative readings
    // clamp to 0.
    int value = std::clamp(static_cast<int>(SDL_GameControllerGetAxis(pad, axis)), 0, 32767);
    return static_cast<std::uint8_t>((value * 255 + 16383) / 32767);
}

} // namespace

void Internal::CloseGamepad()
{
    // The pointer is reset so the next ConnectedController searches again.
    if (controller != nullptr) SDL_GameControllerClose(controller);
    controller = nullptr;
}

void PollGamepad(GamepadState& state)
{
    // Reset first, so with controllers off or none connected the caller gets a zeroed,
    // disconnected state.
    state = GamepadState();
    if (!Internal::GetState().controllers) return;
    // Refreshes SDL's controller state before it is read below.
    SDL_GameControllerUpdate();
    SDL_GameController* pad = ConnectedController();
    if (pad == nullptr) return;

    state.connected = true;
    // Each pressed button in the table ORs in its bit; buttons not in the table are ignored.
    for (const ButtonMask& entry : buttonMasks)
        if (SDL_GameControllerGetButton(pad, entry.button)) state.buttons |= entry.mask;
    state.leftTrigger = Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    state.rightTrigger = Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // SDL's stick y grows downwards; XInput's grows upwards.
    state.leftX = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, false);
    state.leftY = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, true);
    state.rightX = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, false);
    state.rightY = Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, true);
}

} // namespace Host
