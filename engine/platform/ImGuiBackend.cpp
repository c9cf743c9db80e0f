#include "platform/ImGuiBackend.h"
#include "platform/SystemInternal.h"

#include "platform/PlatformInternal.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <cfloat>
#include <deque>
#include <optional>
#include <string>

namespace Host::ImGuiBackend {

namespace {

bool started = false;

// The translation of the window event being delivered, to tell it from scripted input.
std::optional<Event> pendingNative;

// Scripted pointer state (automated runs, or once a script has moved the pointer).
struct ScriptedMouse {
    bool active = false;
    float x = -FLT_MAX;
    float y = -FLT_MAX;
    bool down[3] = {false, false, false};
} scripted;
// Modifier keys held by scripted key events (Ctrl 1, Shift 2, Alt 4).
unsigned scriptedModifiers = 0;

// When each key last went down (SDL's milliseconds). Keyboards start repeating a held
// key after a quarter of a second or more; a repeat sooner than this is a new tap.
constexpr Uint32 TapWindowMs = 200;
Uint32 lastPress[SDL_NUM_SCANCODES] = {};

// Keys, typed text and scripted pointer input wait here in arrival order until the
// start of the next frame. Dear ImGui 1.86 reads keys and buttons as states once per
// frame, so a key pressed and released between two frames would never be seen down.
// The hand-over therefore stops at the second change of one key or button within a
// frame (and at pointer moves after a button change) and leaves the rest for the next
// frame: the press is seen in one frame, the release in the next. It also stops where
// the modifiers change after a key went down in the frame, so that the frame sees the
// key with the modifiers held when it was pressed: Ctrl, V, Ctrl released, V released
// within one frame is still Ctrl+V.
struct QueuedInput {
    enum Kind { Key, Text, MousePosition, MouseButton, MouseWheel };
    Kind kind = Key;
    int index = 0;          // Key: SDL scancode (0: none); MouseButton: 0 left, 1 right, 2 middle
    bool down = false;      // Key, MouseButton
    unsigned modifiers = 0; // Key: the modifiers held after the event (Ctrl 1, Shift 2, Alt 4, Super 8)
    float x = 0.0f;         // MousePosition; MouseWheel (x horizontal, y vertical steps)
    float y = 0.0f;
    std::string text; // Text: UTF-8
};
std::deque<QueuedInput> queued;

constexpr unsigned CtrlHeld = 1, ShiftHeld = 2, AltHeld = 4, SuperHeld = 8;

bool IsModifierScancode(int scancode) { return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI; }

void QueueKey(int scancode, bool down, unsigned modifiers)
{
    QueuedInput input;
    input.kind = QueuedInput::Key;
    input.index = scancode;
    input.down = down;
    input.modifiers = modifiers;
    queued.push_back(std::move(input));
}

void QueueText(std::string text)
{
    QueuedInput input;
    input.kind = QueuedInput::Text;
    input.text = std::move(text);
    queued.push_back(std::move(input));
}

// Hands the queued input over to Dear ImGui for this frame (see QueuedInput).
void DeliverQueued()
{
    ImGuiIO& io = ImGui::GetIO();
    constexpr int keyCount = IM_ARRAYSIZE(io.KeysDown);
    bool keyChanged[keyCount] = {};
    bool buttonChanged[3] = {false, false, false};
    bool keyPressed = false; // a key other than a modifier went down in this frame
    while (!queued.empty()) {
        const QueuedInput& input = queued.front();
        if (input.kind == QueuedInput::Key) {
            const bool known = input.index > 0 && input.index < keyCount;
            if (known && keyChanged[input.index]) break;
            const unsigned held = (io.KeyCtrl ? CtrlHeld : 0u) | (io.KeyShift ? ShiftHeld : 0u) |
                                  (io.KeyAlt ? AltHeld : 0u) | (io.KeySuper ? SuperHeld : 0u);
            if (keyPressed && input.modifiers != held) break;
            if (known) {
                io.KeysDown[input.index] = input.down;
                keyChanged[input.index] = true;
                if (input.down && !IsModifierScancode(input.index)) keyPressed = true;
            }
            io.KeyCtrl = (input.modifiers & CtrlHeld) != 0;
            io.KeyShift = (input.modifiers & ShiftHeld) != 0;
            io.KeyAlt = (input.modifiers & AltHeld) != 0;
            io.KeySuper = (input.modifiers & SuperHeld) != 0;
        } else if (input.kind == QueuedInput::Text) {
            io.AddInputCharactersUTF8(input.text.c_str());
        } else if (input.kind == QueuedInput::MousePosition) {
            // A click is seen where it happened before the pointer moves on.
            if (buttonChanged[0] || buttonChanged[1] || buttonChanged[2]) break;
            scripted.active = true;
            scripted.x = input.x;
            scripted.y = input.y;
        } else if (input.kind == QueuedInput::MouseButton) {
            if (buttonChanged[input.index]) break;
            scripted.active = true;
            scripted.down[input.index] = input.down;
            buttonChanged[input.index] = true;
        } else {
            io.MouseWheelH += input.x;
            io.MouseWheel += input.y;
        }
        queued.pop_front();
    }
}

bool SameEvent(const Event& a, const Event& b)
{
    return a.kind == b.kind && a.code == b.code && a.pressed == b.pressed && a.x == b.x && a.y == b.y &&
           a.wheel == b.wheel;
}

bool IsInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

void ObserveNative(const void* native)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(native);
    Event translated;
    if (Internal::TranslateEvent(event, translated)) pendingNative = translated;
    else pendingNative.reset();
    if (!started || ImGui::GetCurrentContext() == nullptr) return;
    // Automated runs ignore the display's own pointer and keyboard.
    if (IsAutomated() && IsInputEvent(event)) return;
    // Keys and text go through the queue; the back-end takes the rest (its mouse
    // buttons already count a click shorter than a frame as held for that frame).
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const Uint16 mod = event.key.keysym.mod;
        const unsigned modifiers = ((mod & KMOD_CTRL) ? CtrlHeld : 0u) | ((mod & KMOD_SHIFT) ? ShiftHeld : 0u) |
                                   ((mod & KMOD_ALT) ? AltHeld : 0u) | ((mod & KMOD_GUI) ? SuperHeld : 0u);
        const int scancode = static_cast<int>(event.key.keysym.scancode);
        if (event.type == SDL_KEYDOWN && scancode > 0 && scancode < SDL_NUM_SCANCODES &&
            !IsModifierScancode(scancode)) {
            // A release and a press of one key at the same moment (taps faster than a
            // millisecond or two) reach SDL as a key repeat, without the release. A
            // "repeat" sooner after the key's press than any keyboard starts repeating
            // is such a tap: its release is put back.
            Uint32& pressed = lastPress[scancode];
            if (event.key.repeat && event.key.timestamp - pressed < TapWindowMs) QueueKey(scancode, false, modifiers);
            if (!event.key.repeat || event.key.timestamp - pressed < TapWindowMs) pressed = event.key.timestamp;
        }
        QueueKey(scancode, event.type == SDL_KEYDOWN, modifiers);
        return;
    }
    if (event.type == SDL_TEXTINPUT) {
        QueueText(event.text.text);
        return;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
}

// SDL scancode of a Windows virtual-key code (0 for keys Dear ImGui does not use).
int ScancodeOf(int vk)
{
    if (vk >= 'A' && vk <= 'Z') return SDL_SCANCODE_A + (vk - 'A');
    if (vk >= '1' && vk <= '9') return SDL_SCANCODE_1 + (vk - '1');
    switch (vk) {
    case '0':
        return SDL_SCANCODE_0;
    case 0x08:
        return SDL_SCANCODE_BACKSPACE;
    case 0x09:
        return SDL_SCANCODE_TAB;
    case 0x0D:
        return SDL_SCANCODE_RETURN;
    case 0x1B:
        return SDL_SCANCODE_ESCAPE;
    case 0x20:
        return SDL_SCANCODE_SPACE;
    case 0x21:
        return SDL_SCANCODE_PAGEUP;
    case 0x22:
        return SDL_SCANCODE_PAGEDOWN;
    case 0x23:
        return SDL_SCANCODE_END;
    case 0x24:
        return SDL_SCANCODE_HOME;
    case 0x25:
        return SDL_SCANCODE_LEFT;
    case 0x26:
        return SDL_SCANCODE_UP;
    case 0x27:
        return SDL_SCANCODE_RIGHT;
    case 0x28:
        return SDL_SCANCODE_DOWN;
    case 0x2D:
        return SDL_SCANCODE_INSERT;
    case 0x2E:
        return SDL_SCANCODE_DELETE;
    case 0x10:
        return SDL_SCANCODE_LSHIFT;
    case 0x11:
        return SDL_SCANCODE_LCTRL;
    case 0x12:
        return SDL_SCANCODE_LALT;
    default:
        return 0;
    }
}

// The character a key types (0: none), US layout.
unsigned CharacterOf(int vk, bool shift)
{
    if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9' && !shift) return static_cast<unsigned>(vk);
    if (vk >= 0x60 && vk <= 0x69) return static_cast<unsigned>('0' + (vk - 0x60));
    switch (vk) {
    case 0x20:
        return ' ';
    case 0xBA:
        return shift ? ':' : ';';
    case 0xBB:
        return shift ? '+' : '=';
    case 0xBC:
        return shift ? '<' : ',';
    case 0xBD:
        return shift ? '_' : '-';
    case 0xBE:
        return shift ? '>' : '.';
    case 0xBF:
        return shift ? '?' : '/';
    case 0x6E:
        return '.';
    case 0x6D:
        return '-';
    default:
        return 0;
    }
}

void ApplyScripted(const Event& event)
{
    switch (event.kind) {
    case Event::MouseMove: {
        QueuedInput input;
        input.kind = QueuedInput::MousePosition;
        input.x = event.x;
        input.y = event.y;
        queued.push_back(input);
        break;
    }
    case Event::MouseButton: {
        const int index = event.code == 1 ? 0 : event.code == 2 ? 1 : event.code == 4 ? 2 : -1;
        if (index < 0) break;
        QueuedInput position;
        position.kind = QueuedInput::MousePosition;
        position.x = event.x;
        position.y = event.y;
        queued.push_back(position);
        QueuedInput button;
        button.kind = QueuedInput::MouseButton;
        button.index = index;
        button.down = event.pressed;
        queued.push_back(button);
        break;
    }
    case Event::MouseWheel: {
        QueuedInput input;
        input.kind = QueuedInput::MouseWheel;
        input.y = event.wheel;
        queued.push_back(input);
        break;
    }
    case Event::Key: {
        const unsigned modifier = event.code == 0x10   ? ShiftHeld
                                  : event.code == 0x11 ? CtrlHeld
                                  : event.code == 0x12 ? AltHeld
                                                       : 0u;
        if (event.pressed) scriptedModifiers |= modifier;
        else scriptedModifiers &= ~modifier;
        QueueKey(ScancodeOf(event.code), event.pressed, scriptedModifiers);
        if (event.pressed && (scriptedModifiers & (CtrlHeld | AltHeld)) == 0) {
            const unsigned character = CharacterOf(event.code, (scriptedModifiers & ShiftHeld) != 0);
            if (character != 0) QueueText(std::string(1, static_cast<char>(character)));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

bool Initialise()
{
    Internal::State& state = Internal::GetState();
    if (started) return true;
    if (state.window == nullptr || state.context == nullptr || ImGui::GetCurrentContext() == nullptr) return false;
    if (!ImGui_ImplSDL2_InitForOpenGL(state.window, state.context)) return false;
    if (!ImGui_ImplOpenGL3_Init(System::ImGuiShaderVersion())) {
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    started = true;
    scripted = ScriptedMouse();
    scripted.active = IsAutomated();
    scriptedModifiers = 0;
    queued.clear();
    SetRawEventObserver(ObserveNative);
    return true;
}

void Shutdown()
{
    if (!started) return;
    SetRawEventObserver(nullptr);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    started = false;
    pendingNative.reset();
    queued.clear();
}

void NewFrame(float deltaTime)
{
    if (!started) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (deltaTime > 0.0f) io.DeltaTime = deltaTime;
    DeliverQueued();
    if (scripted.active) {
        io.MousePos = ImVec2(scripted.x, scripted.y);
        for (int i = 0; i < 3; ++i) io.MouseDown[i] = scripted.down[i];
    }
}

void RenderDrawData()
{
    if (!started) return;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void HandleEvent(const Event& event)
{
    if (pendingNative && SameEvent(*pendingNative, event)) {
        pendingNative.reset();
        return;
    }
    pendingNative.reset();
    if (!started || ImGui::GetCurrentContext() == nullptr) return;
    ApplyScripted(event);
}

bool IsKeyDown(int virtualKey)
{
    if (!started || ImGui::GetCurrentContext() == nullptr) return false;
    const ImGuiIO& io = ImGui::GetIO();
    if (virtualKey == 0x10) return io.KeyShift;
    if (virtualKey == 0x11) return io.KeyCtrl;
    if (virtualKey == 0x12) return io.KeyAlt;
    const int scancode = ScancodeOf(virtualKey);
    return scancode > 0 && scancode < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[scancode];
}

void SetWindowTitle(const std::string& title)
{
    if (SDL_Window* window = Internal::GetState().window) SDL_SetWindowTitle(window, title.c_str());
}

void SetMinimumWindowSize(int width, int height)
{
    if (SDL_Window* window = Internal::GetState().window) SDL_SetWindowMinimumSize(window, width, height);
}

void MaximiseWindow()
{
    if (SDL_Window* window = Internal::GetState().window) SDL_MaximizeWindow(window);
}

bool GetScreenArea(int& x, int& y, int& width, int& height)
{
    SDL_Rect bounds;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &bounds) != 0 ||
        bounds.w <= 0 || bounds.h <= 0)
        return false;
    x = bounds.x;
    y = bounds.y;
    width = bounds.w;
    height = bounds.h;
    return true;
}

void CoverArea(int x, int y, int width, int height)
{
    SDL_Window* window = Internal::GetState().window;
    if (window == nullptr || width <= 0 || height <= 0) return;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, x, y);
    SDL_MaximizeWindow(window);
}

} // namespace Host::ImGuiBackend
