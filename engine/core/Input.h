#pragma once

#include "core/Export.h"
#include "scene/Vector.h"

#include <chrono>
#include <cstdint>
#include <list>

class UIButton;
namespace Host {
struct Event;
struct GamepadState;
} // namespace Host

// Gamepad button ids and their XInput masks.
enum XINPUT_BUTTONID : std::uint32_t {
    XINPUT_A = 0,
    XINPUT_B = 1,
    XINPUT_X = 2,
    XINPUT_Y = 3,
    XINPUT_DPAD_UP = 4,
    XINPUT_DPAD_DOWN = 5,
    XINPUT_DPAD_LEFT = 6,
    XINPUT_DPAD_RIGHT = 7,
    XINPUT_LEFT_SHOULDER = 8,
    XINPUT_RIGHT_SHOULDER = 9,
    XINPUT_LEFT_THUMB = 10,
    XINPUT_RIGHT_THUMB = 11,
    XINPUT_START = 12,
    XINPUT_BACK = 13,
};

// The input system owned by the SystemEngine: key and mouse-button state of this and
// the previous frame (indexed by Windows virtual-key code), the mouse, the gamepad
// and the registry of UI buttons hit-tested against the mouse each frame.
class LUMORA_API InputEngine {
public:
    static constexpr int KeyCount = 512;
    static constexpr int ButtonCount = 14;
    static const std::uint16_t ButtonMasks[ButtonCount];

    struct PressRecord {
        float time = 0.0f;
        std::uint32_t state = 0; // 1 after a press, 2 in the frame of a quick second press
    };

    struct GamepadState {
        std::uint32_t packetNumber = 0;
        std::uint16_t buttons = 0;
        std::uint8_t leftTrigger = 0;
        std::uint8_t rightTrigger = 0;
        std::int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
    };

    InputEngine();

    // Prints the registration lines and returns 0 (the platform layer delivers input
    // from the window without a separate registration).
    int RegisterDevices();
    // Applies one window event to the tables.
    void HandleEvent(const Host::Event& event);
    // Reads the gamepad and derives its button edges (once per frame).
    void UpdateGamepad(const Host::GamepadState& pad);
    // End of frame: the current keys become the previous keys; the wheel resets.
    void EndFrame();

    Vector2 mousePosition;
    float mouseWheel = 0.0f;
    bool previousKeys[KeyCount] = {};
    bool currentKeys[KeyCount] = {};
    PressRecord pressRecords[KeyCount];
    GamepadState gamepadState;
    bool previousButtons[ButtonCount] = {};
    bool currentButtons[ButtonCount] = {};
    bool pressedButtons[ButtonCount] = {};
    // Keys held down by the gamepad's buttons (see UpdateGamepad).
    bool padKeys[KeyCount] = {};
    std::list<UIButton*> buttons;
};

// Static queries on the SystemEngine's input system.
class LUMORA_API Input {
public:
    // Windows virtual-key codes; the mouse buttons are 1, 2 and 4.
    enum Key : std::uint8_t {
        MouseLeft = 0x01,
        MouseRight = 0x02,
        Cancel = 0x03,
        MouseMiddle = 0x04,
        Backspace = 0x08,
        Tab = 0x09,
        Clear = 0x0C,
        Return = 0x0D,
        Shift = 0x10,
        Control = 0x11,
        Alt = 0x12,
        Pause = 0x13,
        CapsLock = 0x14,
        Escape = 0x1B,
        Space = 0x20,
        PageUp = 0x21,
        PageDown = 0x22,
        End = 0x23,
        Home = 0x24,
        Left = 0x25,
        Up = 0x26,
        Right = 0x27,
        Down = 0x28,
        PrintScreen = 0x2C,
        Insert = 0x2D,
        Delete = 0x2E,
        Alpha0 = 0x30,
        Alpha1,
        Alpha2,
        Alpha3,
        Alpha4,
        Alpha5,
        Alpha6,
        Alpha7,
        Alpha8,
        Alpha9,
        A = 0x41,
        B,
        C,
        D,
        E,
        F,
        G,
        H,
        I,
        J,
        K,
        L,
        M,
        N,
        O,
        P,
        Q,
        R,
        S,
        T,
        U,
        V,
        W,
        X,
        Y,
        Z,
        LeftWindows = 0x5B,
        RightWindows = 0x5C,
        Apps = 0x5D,
        Numpad0 = 0x60,
        Numpad1,
        Numpad2,
        Numpad3,
        Numpad4,
        Numpad5,
        Numpad6,
        Numpad7,
        Numpad8,
        Numpad9,
        Multiply = 0x6A,
        Add = 0x6B,
        Separator = 0x6C,
        Subtract = 0x6D,
        Decimal = 0x6E,
        Divide = 0x6F,
        F1 = 0x70,
        F2,
        F3,
        F4,
        F5,
        F6,
        F7,
        F8,
        F9,
        F10,
        F11,
        F12,
        F13,
        F14,
        F15,
        F16,
        F17,
        F18,
        F19,
        F20,
        F21,
        F22,
        F23,
        F24,
        NumLock = 0x90,
        ScrollLock = 0x91,
        LeftShift = 0xA0,
        RightShift = 0xA1,
        LeftControl = 0xA2,
        RightControl = 0xA3,
        LeftAlt = 0xA4,
        RightAlt = 0xA5,
        Semicolon = 0xBA,
        Plus = 0xBB,
        Comma = 0xBC,
        Minus = 0xBD,
        Period = 0xBE,
        Slash = 0xBF,
        Backquote = 0xC0,
        LeftBracket = 0xDB,
        Backslash = 0xDC,
        RightBracket = 0xDD,
        Quote = 0xDE,
    };

    static Vector2 GetMouseScreenPosition();
    static float GetMouseWheelValue();
    static bool IsKeyDown(const Key& key);
    static bool IsKeyHold(const Key& key);
    static bool IsKeyUp(const Key& key);
    static bool IsDoubleDown(const Key& key);
    static bool IsButtonDown(const XINPUT_BUTTONID& id);
    static bool IsButtonHold(const XINPUT_BUTTONID& id);
    static bool IsButtonUp(const XINPUT_BUTTONID& id);
    static float LeftStick_X();
    static float LeftStick_Y();
    static float RightStick_X();
    static float RightStick_Y();
    static bool LeftStickInDeadZone();
    static bool RightStickInDeadZone();
};
