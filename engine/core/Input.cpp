/*
 * Turns window events and the polled gamepad into per-frame tables that the static Input queries
 * read. HandleEvent writes key and mouse-button state and press records as events arrive,
 * UpdateGamepad copies the pad and derives its button edges and pad-driven keys once a frame, and
 * EndFrame rolls the current keys into the previous ones, so a query compares this frame against
 * the last. All state lives in the InputEngine of SystemEngine::system, which must exist before
 * any query runs.
 */
#include "core/Input.h"

#include "core/SystemEngine.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

// Indexed by XINPUT_BUTTONID: entry id is the bit of the pad's button word that the id reads, so
// the order must follow the enum.
const std::uint16_t InputEngine::ButtonMasks[ButtonCount] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004,
                                                             0x0008, 0x0100, 0x0200, 0x0040, 0x0080, 0x0010, 0x0020};

namespace {
// A second press within this time of the first counts as a double press.
constexpr float kDoublePressSeconds = 0.3f;

InputEngine& Engine() { return SystemEngine::system->input; }
} // namespace

InputEngine::InputEngine() = default;

int InputEngine::RegisterDevices()
{
    std::printf("Registering Input...\n");
    std::printf("%d input devices registered.\n", 2);
    std::fflush(stdout);
    return 0;
}

void InputEngine::HandleEvent(const Host::Event& event)
{
    switch (event.kind) {
    case Host::Event::Key:
    case Host::Event::MouseButton: {
        // Only the low byte of the code is kept, so every index falls inside the 512-entry tables.
        int code = event.code & 0xFF;
        bool wasDown = currentKeys[code];
        currentKeys[code] = event.pressed;
        // Only the change from up to down counts as a press, so repeated down events for a key
        // already held do not restart the double-press timing.
        if (event.pressed && !wasDown) {
            PressRecord& record = pressRecords[code];
            float now = std::chrono::duration<float>(EngineClock::Now().time_since_epoch()).count();
            // Example: a press at 10.0 s leaves state 1; one at 10.2 s is within 0.3 s, giving
            // state 2; EndFrame clears that to 0, so a press at 10.4 s starts again at 1.
            record.state = (record.state == 1 && now - record.time <= kDoublePressSeconds) ? 2 : 1;
            record.time = now;
        }
        break;
    }
    case Host::Event::MouseWheel:
        mouseWheel += event.wheel;
        break;
    default:
        break;
    }
}

void InputEngine::UpdateGamepad(const Host::GamepadState& pad)
{
    // A disconnected pad reads as all zeros, so buttons held when it drops report a release on
    // this update.
    if (pad.connected) ++gamepadState.packetNumber;
    gamepadState.buttons = pad.connected ? pad.buttons : 0;
    gamepadState.leftTrigger = pad.connected ? pad.leftTrigger : 0;
    gamepadState.rightTrigger = pad.connected ? pad.rightTrigger : 0;
    gamepadState.thumbLX = pad.connected ? pad.leftX : 0;
    gamepadState.thumbLY = pad.connected ? pad.leftY : 0;
    gamepadState.thumbRX = pad.connected ? pad.rightX : 0;
    gamepadState.thumbRY = pad.connected ? pad.rightY : 0;
    // pressedButtons is true only in the update where a button goes from up to down.
    for (int id = 0; id < ButtonCount; ++id) {
        previousButtons[id] = currentButtons[id];
        currentButtons[id] = (gamepadState.buttons & ButtonMasks[id]) != 0;
        pressedButtons[id] = currentButtons[id] && !previousButtons[id];
    }
    // The pad also works every key-driven control: the d-pad presses the arrow keys, A
    // presses Space and Enter, B and Start press Escape. A key the pad pressed is
    // released when the pad lets go of it (a held keyboard key is left alone).
    struct Mapping {
        int button;
        Input::Key key;
    };
    static constexpr Mapping mappings[] = {
        {XINPUT_DPAD_UP, Input::Up},       {XINPUT_DPAD_DOWN, Input::Down}, {XINPUT_DPAD_LEFT, Input::Left},
        {XINPUT_DPAD_RIGHT, Input::Right}, {XINPUT_A, Input::Space},        {XINPUT_A, Input::Return},
        {XINPUT_B, Input::Escape},         {XINPUT_START, Input::Escape},
    };
    // The wanted keys are gathered over all mappings first because B and Start share Escape and A
    // drives two keys: Escape stays down while either B or Start is held.
    bool wanted[KeyCount] = {};
    for (const Mapping& mapping : mappings)
        if (currentButtons[mapping.button]) wanted[mapping.key] = true;
    // A key is written only when wanted differs from what the pad last set, so keys the pad never
    // pressed are not touched.
    for (const Mapping& mapping : mappings) {
        const int key = mapping.key;
        if (wanted[key] && !padKeys[key]) {
            padKeys[key] = true;
            currentKeys[key] = true;
        } else if (!wanted[key] && padKeys[key]) {
            padKeys[key] = false;
            currentKeys[key] = false;
        }
    }
}

void InputEngine::EndFrame()
{
    // Copying after the frame's queries makes IsKeyDown and IsKeyUp true for exactly one frame per
    // edge.
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    mouseWheel = 0.0f;
    // A double press therefore reads as true for one frame only.
    for (PressRecord& record : pressRecords)
        if (record.state == 2) record.state = 0;
}

// ----------------------------------------------------------------------------- Input

Vector2 Input::GetMouseScreenPosition() { return Engine().mousePosition; }
float Input::GetMouseWheelValue() { return Engine().mouseWheel; }
bool Input::IsKeyDown(const Key& key) { return Engine().currentKeys[key] && !Engine().previousKeys[key]; }
bool Input::IsKeyHold(const Key& key) { return Engine().currentKeys[key] && Engine().previousKeys[key]; }
bool Input::IsKeyUp(const Key& key) { return Engine().previousKeys[key] && !Engine().currentKeys[key]; }
bool Input::IsDoubleDown(const Key& key) { return Engine().pressRecords[key].state == 2; }

bool Input::IsButtonDown(const XINPUT_BUTTONID& id)
{
    return id < InputEngine::ButtonCount && Engine().pressedButtons[id];
}

bool Input::IsButtonHold(const XINPUT_BUTTONID& id)
{
    // Reads the raw button word rather than currentButtons; both come from the same update, so
    // they agree.
    return id < InputEngine::ButtonCount && (Engine().gamepadState.buttons & InputEngine::ButtonMasks[id]) != 0;
}

bool Input::IsButtonUp(const XINPUT_BUTTONID& id)
{
    return id < InputEngine::ButtonCount && Engine().previousButtons[id] && !Engine().currentButtons[id];
}

namespace {
constexpr float kStickScale = 3.0517578e-05f;
constexpr int kLeftDeadZone = 7849;
constexpr int kRightDeadZone = 8689;

// The dead zone is a square with each axis tested alone: with the left zone, thumb (7000, -8000)
// is outside because -8000 < -7849, so LeftStick_X returns 7000 * kStickScale although x alone is
// inside the zone.
bool InDeadZone(int x, int y, int zone) { return x >= -zone && x <= zone && y >= -zone && y <= zone; }
} // namespace

bool Input::LeftStickInDeadZone()
{
    const auto& pad = Engine().gamepadState;
    return InDeadZone(pad.thumbLX, pad.thumbLY, kLeftDeadZone);
}

bool Input::RightStickInDeadZone()
{
    const auto& pad = Engine().gamepadState;
    return InDeadZone(pad.thumbRX, pad.thumbRY, kRightDeadZone);
}

float Input::LeftStick_X() { return LeftStickInDeadZone() ? 0.0f : Engine().gamepadState.thumbLX * kStickScale; }
float Input::LeftStick_Y() { return LeftStickInDeadZone() ? 0.0f : Engine().gamepadState.thumbLY * kStickScale; }
float Input::RightStick_X() { return RightStickInDeadZone() ? 0.0f : Engine().gamepadState.thumbRX * kStickScale; }
float Input::RightStick_Y() { return RightStickInDeadZone() ? 0.0f : Engine().gamepadState.thumbRY * kStickScale; }
