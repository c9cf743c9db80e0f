// Platform (platform/Platform.h), events: SDL events turned into the engine's window
// and input events (Windows virtual-key codes), and scripted input replayed by frame.

#include "platform/PlatformInternal.h"

#include <algorithm>
#include <utility>

namespace Host {

using Internal::GetState;

namespace {

// Windows virtual-key codes of the keys that are not letters.
int VirtualKeyFromScancode(SDL_Scancode scancode, bool numLock)
{
    // Reached for a letter position only when the keysym itself is not a letter
    // (VirtualKeyFromKeysym handles those first), so such a key still gets the code of its
    // position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL numbers the digit row 1 to 9 and then 0, so only 1 to 9 form a run here, and 0 is a case
    // in the switch below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    // F1 gives 0x70 and F12 gives 0x7B. F13 goes on at 0x7C, so F1 to F24 form one run of codes,
    // split in two only because SDL's scancodes for F13 and up do not follow F12.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 0x70 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 0x7C + (scancode - SDL_SCANCODE_F13);
    // Keypad digits follow Num Lock. With it on, KP_3 gives 0x61 + 2 = 0x63. With it off, the same
    // key reads entry 2 of the navigation table.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        if (numLock) return 0x61 + (scancode - SDL_SCANCODE_KP_1);
        // Without Num Lock the keypad is a second set of navigation keys.
        static const int navigation[9] = {0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};
        return navigation[scancode - SDL_SCANCODE_KP_1];
    }

    // Any key not caught by a run above or a case here maps to 0, which TranslateEvent treats as
    // no event.
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
        return 0x0D;
    case SDL_SCANCODE_RETURN2:
        return 0x0D;
    case SDL_SCANCODE_KP_ENTER:
        return 0x0D;
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    case SDL_SCANCODE_BACKSPACE:
        return 0x08;
    case SDL_SCANCODE_TAB:
        return 0x09;
    case SDL_SCANCODE_SPACE:
        return 0x20;
    case SDL_SCANCODE_CLEAR:
        return 0x0C;
    case SDL_SCANCODE_PAUSE:
        return 0x13;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x14;
    case SDL_SCANCODE_PAGEUP:
        return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x22;
    case SDL_SCANCODE_END:
        return 0x23;
    case SDL_SCANCODE_HOME:
        return 0x24;
    case SDL_SCANCODE_LEFT:
        return 0x25;
    case SDL_SCANCODE_UP:
        return 0x26;
    case SDL_SCANCODE_RIGHT:
        return 0x27;
    case SDL_SCANCODE_DOWN:
        return 0x28;
    case SDL_SCANCODE_SELECT:
        return 0x29;
    case SDL_SCANCODE_EXECUTE:
        return 0x2B;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0x2C;
    case SDL_SCANCODE_INSERT:
        return 0x2D;
    case SDL_SCANCODE_DELETE:
        return 0x2E;
    case SDL_SCANCODE_HELP:
        return 0x2F;
    case SDL_SCANCODE_LGUI:
        return 0x5B;
    case SDL_SCANCODE_RGUI:
        return 0x5C;
    case SDL_SCANCODE_APPLICATION:
        return 0x5D;
    case SDL_SCANCODE_MENU:
        return 0x5D;
    case SDL_SCANCODE_SLEEP:
        return 0x5F;
    // Keypad 0 and the keypad period follow Num Lock, as the keypad digits above do.
    case SDL_SCANCODE_KP_0:
        return numLock ? 0x60 : 0x2D;
    case SDL_SCANCODE_KP_PERIOD:
        return numLock ? 0x6E : 0x2E;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
        return 0x6B;
    case SDL_SCANCODE_KP_COMMA:
        return 0x6C;
    case SDL_SCANCODE_KP_MINUS:
        return 0x6D;
    case SDL_SCANCODE_KP_DECIMAL:
        return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0x6F;
    case SDL_SCANCODE_KP_EQUALS:
        return 0x92;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x90;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x91;
    // The generic modifier codes are the ones game code asks about.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return 0x12;
    case SDL_SCANCODE_AC_BACK:
        return 0xA6;
    case SDL_SCANCODE_AC_FORWARD:
        return 0xA7;
    case SDL_SCANCODE_AC_REFRESH:
        return 0xA8;
    case SDL_SCANCODE_AC_STOP:
        return 0xA9;
    case SDL_SCANCODE_AC_SEARCH:
        return 0xAA;
    case SDL_SCANCODE_AC_BOOKMARKS:
        return 0xAB;
    case SDL_SCANCODE_AC_HOME:
        return 0xAC;
    // Both of SDL's mute scancodes share one code.
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE:
        return 0xAD;
    case SDL_SCANCODE_VOLUMEDOWN:
        return 0xAE;
    case SDL_SCANCODE_VOLUMEUP:
        return 0xAF;
    case SDL_SCANCODE_AUDIONEXT:
        return 0xB0;
    case SDL_SCANCODE_AUDIOPREV:
        return 0xB1;
    case SDL_SCANCODE_AUDIOSTOP:
        return 0xB2;
    case SDL_SCANCODE_AUDIOPLAY:
        return 0xB3;
    case SDL_SCANCODE_MAIL:
        return 0xB4;
    case SDL_SCANCODE_MEDIASELECT:
        return 0xB5;
    case SDL_SCANCODE_APP1:
        return 0xB6;
    case SDL_SCANCODE_APP2:
        return 0xB7;
    // Punctuation: the codes of the US layout positions.
    case SDL_SCANCODE_SEMICOLON:
        return 0xBA;
    case SDL_SCANCODE_EQUALS:
        return 0xBB;
    case SDL_SCANCODE_COMMA:
        return 0xBC;
    case SDL_SCANCODE_MINUS:
        return 0xBD;
    case SDL_SCANCODE_PERIOD:
        return 0xBE;
    case SDL_SCANCODE_SLASH:
        return 0xBF;
    case SDL_SCANCODE_GRAVE:
        return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
        return 0xDC;
    // Several positions share a code: the non-US hash key shares the backslash code, as both
    // Return keys and keypad Enter share 0x0D above.
    case SDL_SCANCODE_NONUSHASH:
        return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
        return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0xE2;
    case SDL_SCANCODE_CANCEL:
        return 0x03;
    case SDL_SCANCODE_SEPARATOR:
        return 0x6C;
    case SDL_SCANCODE_CRSEL:
        return 0xF7;
    case SDL_SCANCODE_EXSEL:
        return 0xF8;
    default:
        return 0;
    }
}

// Window coordinates (points) to drawable pixels, which is what the client size gives.
void DrawableScale(SDL_Window* window, float& scaleX, float& scaleY)
{
    // Scale 1 is kept when there is no window or a size reads as zero, so coordinates pass through
    // unchanged.
    scaleX = scaleY = 1.0f;
    if (window == nullptr) return;
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
    // For example, a window 800 points wide with a drawable 1600 pixels wide gives scaleX 2, so a
    // click at x 100 reports 200.
    if (windowWidth > 0 && pixelWidth > 0) scaleX = static_cast<float>(pixelWidth) / static_cast<float>(windowWidth);
    if (windowHeight > 0 && pixelHeight > 0)
        scaleY = static_cast<float>(pixelHeight) / static_cast<float>(windowHeight);
}

// Event positions are in drawable pixels, scaled with the window's sizes at the moment the event
// is translated.
void SetMouse(Event& event, int x, int y)
{
    float scaleX, scaleY;
    DrawableScale(GetState().window, scaleX, scaleY);
    event.x = static_cast<float>(x) * scaleX;
    event.y = static_cast<float>(y) * scaleY;
}

// Buttons other than left, right and middle give 0, and TranslateEvent drops those events.
int MouseCode(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

// Sees each SDL event polled, before translation and before the replay filter.
std::function<void(const void*)> rawObserver;
std::vector<ScriptedEvent> script; // sorted by frame, file order within a frame
// Set by SetCurrentFrame; PumpEvents delivers the scripted events whose frame equals this value.
unsigned currentFrame = 0;
bool frameDelivered = false; // the current frame's scripted events went out

} // namespace

namespace Internal {

// Letters come from the keysym, so they follow the keyboard layout. Every other key comes from its
// physical position, with Num Lock taken from the keysym's modifiers.
int VirtualKeyFromKeysym(const SDL_Keysym& keysym)
{
    // Letters follow the layout, as Windows' letter codes do.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return 'A' + (keysym.sym - SDLK_a);
    return VirtualKeyFromScancode(keysym.scancode, (keysym.mod & KMOD_NUM) != 0);
}

// Returns false for SDL events the engine does not take. The event is reset first, so no field
// from an earlier event carries over.
bool TranslateEvent(const SDL_Event& source, Event& event)
{
    event = Event();
    switch (source.type) {
    case SDL_QUIT:
        event.kind = Event::Quit;
        return true;
    case SDL_WINDOWEVENT:
        // Window events of other windows, or any window event while there is no window, are
        // dropped.
        if (GetState().window == nullptr || source.window.windowID != SDL_GetWindowID(GetState().window)) return false;
        switch (source.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = Event::Quit;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = Event::FocusLost;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.kind = Event::FocusGained;
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.kind = Event::Key;
        event.code = VirtualKeyFromKeysym(source.key.keysym);
        event.pressed = source.type == SDL_KEYDOWN;
        // A key with no mapped code produces no event.
        return event.code != 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL synthesises from touch are dropped here, and likewise for motion
        // and wheel below.
        if (source.button.which == SDL_TOUCH_MOUSEID) return false;
        event.kind = Event::MouseButton;
        event.code = MouseCode(source.button.button);
        event.pressed = source.type == SDL_MOUSEBUTTONDOWN;
        SetMouse(event, source.button.x, source.button.y);
        return event.code != 0;
    case SDL_MOUSEMOTION:
        if (source.motion.which == SDL_TOUCH_MOUSEID) return false;
        event.kind = Event::MouseMove;
        SetMouse(event, source.motion.x, source.motion.y);
        return true;
    case SDL_MOUSEWHEEL: {
        if (source.wheel.which == SDL_TOUCH_MOUSEID) return false;
        event.kind = Event::MouseWheel;
        // Only vertical scrolling is used, so a purely horizontal scroll gives 0 and is dropped at
        // the return. A flipped report is negated so one direction of the hand gives one sign.
        float steps = source.wheel.preciseY;
        if (source.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        event.wheel = steps;
        return steps != 0.0f;
    }
    default:
        return false;
    }
}

} // namespace Internal

// Native events go first, then the current frame's scripted events, and all of them pass through
// deliver.
void PumpEvents(const std::function<void(const Event&)>& handler)
{
    Internal::State& state = GetState();
    // The pointer position is stored before the handler runs. GetMousePosition inside the handler,
    // and a later scripted button press, then see the position just delivered.
    auto deliver = [&](const Event& event) {
        if (event.kind == Event::MouseMove || event.kind == Event::MouseButton) {
            state.mouseX = event.x;
            state.mouseY = event.y;
        }
        if (handler) handler(event);
    };

    // A run replaying an input script takes its keys and pointer from the script alone:
    // what the window system reports of the real devices (a pointer that a window
    // appearing under it seems to move, a key pressed on the desktop) would make the
    // replay depend on the machine. Window events (quit, focus) still arrive.
    const bool replaying = !script.empty();
    // Without initialisation SDL is not polled, but the script still plays below.
    if (state.initialised) {
        bool quitDelivered = false;
        SDL_Event native;
        while (SDL_PollEvent(&native) != 0) {
            // The observer also sees events that translation or the replay filter then drops.
            if (rawObserver) rawObserver(&native);
            Event event;
            if (!Internal::TranslateEvent(native, event)) continue;
            if (replaying && event.kind != Event::Quit && event.kind != Event::FocusLost &&
                event.kind != Event::FocusGained)
                continue;
            // Closing the last window also queues SDL_QUIT: one quit per pump is enough.
            if (event.kind == Event::Quit) {
                if (quitDelivered) continue;
                quitDelivered = true;
            }
            deliver(event);
        }
    }

    // A frame's scripted events go out once, however often PumpEvents runs in that frame. They can
    // go out again only after SetCurrentFrame moves to another frame or SetInputScript replaces
    // the script.
    if (!frameDelivered) {
        frameDelivered = true;
        // lower_bound relies on the sort in SetInputScript. With frames 0, 3, 3, 5 and current
        // frame 3, it points at index 1, and the loop delivers indices 1 and 2 and stops at 5. A
        // frame with no events delivers nothing.
        auto first = std::lower_bound(script.begin(), script.end(), currentFrame,
                                      [](const ScriptedEvent& e, unsigned frame) { return e.frame < frame; });
        for (auto it = first; it != script.end() && it->frame == currentFrame; ++it) {
            Event event = it->event;
            // A scripted button press happens where the pointer is.
            if (event.kind == Event::MouseButton) {
                // The pointer position may come from a scripted MouseMove delivered earlier, since
                // deliver records it.
                event.x = state.mouseX;
                event.y = state.mouseY;
            }
            deliver(event);
        }
    }
}

void PostQuit()
{
    // Nothing is pushed before initialisation. Otherwise the next PumpEvents delivers this as one
    // Quit event.
    if (!GetState().initialised) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void GetMousePosition(float& x, float& y)
{
    x = GetState().mouseX;
    y = GetState().mouseY;
}

// Replaces any earlier observer; an empty function turns observation off, since PumpEvents tests
// it before calling.
void SetRawEventObserver(std::function<void(const void* nativeEvent)> observer) { rawObserver = std::move(observer); }

void SetInputScript(std::vector<ScriptedEvent> events)
{
    // stable_sort keeps file order among events of the same frame, which the delivery loop in
    // PumpEvents follows.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    script = std::move(events);
    // The new script's events for the current frame go out on the next pump, even if that frame
    // was already delivered. An empty vector ends replay, so real input is taken again.
    frameDelivered = false;
}

void SetCurrentFrame(unsigned frame)
{
    // Setting the same frame again does not deliver its events a second time.
    if (frame != currentFrame) frameDelivered = false;
    currentFrame = frame;
}

} // namespace Host
