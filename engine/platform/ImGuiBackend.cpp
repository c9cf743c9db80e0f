#include "platform/ImGuiBackend.h"

#include "platform/PlatformInternal.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <cfloat>
#include <optional>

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
    bool pressed[3] = {false, false, false}; // pressed since the last frame
    float wheel = 0.0f;
} scripted;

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
    ImGuiIO& io = ImGui::GetIO();
    switch (event.kind) {
    case Event::MouseMove:
        scripted.active = true;
        scripted.x = event.x;
        scripted.y = event.y;
        break;
    case Event::MouseButton: {
        int index = event.code == 1 ? 0 : event.code == 2 ? 1 : event.code == 4 ? 2 : -1;
        if (index < 0) break;
        scripted.active = true;
        scripted.x = event.x;
        scripted.y = event.y;
        scripted.down[index] = event.pressed;
        if (event.pressed) scripted.pressed[index] = true;
        break;
    }
    case Event::MouseWheel:
        scripted.wheel += event.wheel;
        break;
    case Event::Key: {
        if (event.code == 0x10) io.KeyShift = event.pressed;
        if (event.code == 0x11) io.KeyCtrl = event.pressed;
        if (event.code == 0x12) io.KeyAlt = event.pressed;
        const int scancode = ScancodeOf(event.code);
        if (scancode > 0 && scancode < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[scancode] = event.pressed;
        if (event.pressed && !io.KeyCtrl && !io.KeyAlt) {
            const unsigned character = CharacterOf(event.code, io.KeyShift);
            if (character != 0) io.AddInputCharacter(character);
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
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    started = true;
    scripted = ScriptedMouse();
    scripted.active = IsAutomated();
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
}

void NewFrame(float deltaTime)
{
    if (!started) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (deltaTime > 0.0f) io.DeltaTime = deltaTime;
    if (scripted.active) {
        io.MousePos = ImVec2(scripted.x, scripted.y);
        for (int i = 0; i < 3; ++i) {
            io.MouseDown[i] = scripted.down[i] || scripted.pressed[i];
            scripted.pressed[i] = false;
        }
    }
    io.MouseWheel += scripted.wheel;
    scripted.wheel = 0.0f;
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

} // namespace Host::ImGuiBackend
