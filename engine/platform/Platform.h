#pragma once

// The engine's window, OpenGL context and input layer on SDL2. Nothing outside
// engine/platform includes SDL: the rest of the engine sees only these operations.
// All functions are called on the main thread unless stated otherwise.

#include "core/Export.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Host {

// ----------------------------------------------------------------------------- set-up

// Starts SDL (video, events, game controllers). `automated` marks a scripted run
// (--frames): message boxes then go to stderr and never block. Returns false with a
// reason when SDL cannot start at all; a missing video device or game-controller
// support is not a failure (no windows, or no gamepad, then). Calling it again only
// updates the automated flag.
LUMORA_API bool Initialise(bool automated, std::string& error);
LUMORA_API void Shutdown();
LUMORA_API bool IsAutomated();
// True when a display is available to show windows and message boxes (false without a
// video device, and with SDL's offscreen and dummy drivers).
LUMORA_API bool HasDisplay();

// ----------------------------------------------------------------------------- window

struct WindowConfig {
    std::string title; // window caption
    std::string icon;  // icon image file: .ico, .bmp, .png, ... (empty or missing: no icon)
    int width = 0;     // outer window size in pixels
    int height = 0;
};

// Creates the window (fixed size, caption and minimise only), an OpenGL context of
// at least version 3.3 core profile made current on this thread, and loads the GL
// entry points once. The window starts hidden; ShowWindow shows it. Buffer swaps do
// not wait for the vertical blank: the frame loop paces itself. Returns false with a
// reason (and creates nothing) on failure.
LUMORA_API bool CreateGameWindow(const WindowConfig& config, std::string& error);
LUMORA_API void ShowWindow();
LUMORA_API void DestroyGameWindow();
LUMORA_API bool HasWindow();
// Native handles, for the editor's Dear ImGui back-ends (SDL_Window*, SDL_GLContext).
LUMORA_API void* GetNativeWindow();
LUMORA_API void* GetGLContext();

// true: borderless window covering the display the window is on (display mode
// unchanged); throws std::runtime_error when that display cannot be queried.
// false: bordered, resizable window at the origin of the given size (a size that is
// not positive keeps the current one).
LUMORA_API void SetFullScreen(bool fullScreen, int windowWidth, int windowHeight);
LUMORA_API void GetClientSize(int& width, int& height);
// A shader's text for the context CreateGameWindow makes: the engine's shaders are
// written in GLSL 3.30 core and kept as they are on the desktop; in the browser
// (OpenGL ES 3.0) their version line becomes "#version 300 es" and default precisions
// are declared after it (highp, so that the pictures match the desktop's).
LUMORA_API std::string AdaptShaderSource(const std::string& source, bool fragment);
LUMORA_API void SwapBuffers();
// Reads the back buffer of the current frame (before the swap) and writes it as an
// RGB PNG file, top row first. False with a reason when there is no window or the
// file cannot be written.
LUMORA_API bool SaveBackBufferPNG(const std::string& path, std::string& error);

// ----------------------------------------------------------------------------- events

struct Event {
    enum Kind { Key, MouseButton, MouseMove, MouseWheel, Quit, FocusLost, FocusGained };
    Kind kind = Key;
    int code = 0;         // Key: Windows virtual-key code; MouseButton: 1 left, 2 right, 4 middle
    bool pressed = false; // Key, MouseButton
    float x = 0.0f;       // MouseMove, MouseButton: client pixels (origin top-left, y down)
    float y = 0.0f;
    float wheel = 0.0f; // MouseWheel: wheel steps, positive away from the user
};

// Delivers every pending window event, then the scripted events of the current
// frame, to the handler, in order. Keyboard events are translated to Windows
// virtual-key codes (the generic VK_SHIFT, VK_CONTROL and VK_MENU for either side's
// modifier; keys without a code are dropped); key repeats are delivered as presses.
// Mouse buttons other than left, right and middle are dropped. A window close and
// SDL's own quit request give one Quit per pump. A frame's scripted events are
// delivered once, by the first pump after SetCurrentFrame; a scripted button event
// carries the current mouse position. While a script is set, the real keyboard and
// pointer are left out (a replay takes its input from the script alone).
LUMORA_API void PumpEvents(const std::function<void(const Event&)>& handler);
// Queues a quit event (delivered by the next pump). May be called from any thread.
LUMORA_API void PostQuit();
// The mouse position of the last event that carried one, in client coordinates.
LUMORA_API void GetMousePosition(float& x, float& y);

// Observer of raw window events (the SDL_Event), installed by the editor for its
// Dear ImGui back-end. Called during PumpEvents before translation.
LUMORA_API void SetRawEventObserver(std::function<void(const void* nativeEvent)> observer);

// ----------------------------------------------------------------------------- scripted input

struct ScriptedEvent {
    unsigned frame = 0;
    Event event;
};

// A parsed input script: its events, and the frame time it was recorded at (seconds;
// 0 when its header names none).
struct InputScript {
    std::vector<ScriptedEvent> events;
    float frameTime = 0.0f;
};

// Parses an input script: an optional header line
//   frame-time <seconds>
// before the first event (the frame time the script was recorded at: a deterministic
// replay runs its frames at that length), then one event per line,
//   <frame> key <name-or-vk-code> down|up
//   <frame> mouse <x> <y>
//   <frame> button left|right|middle down|up
// with blank lines and '#' comments (to the end of the line). Words are
// case-insensitive. A key is a name of VirtualKeyFromName, or a code from 1 to 255
// written in hex ("0x0D") or with two or more decimal digits ("13"); a single digit
// names the digit key ("7" is VK 0x37). Mouse positions may be fractional or negative.
// A frame time is a decimal number of seconds above 0 and at most 1, given once.
// On a malformed line returns false with "line N: reason" in error and leaves the
// result unchanged; a file that cannot be opened gives a reason naming it.
LUMORA_API bool ParseInputScript(const std::string& path, InputScript& script, std::string& error);
// The same, from the script's text.
LUMORA_API bool ParseInputScriptText(const std::string& text, InputScript& script, std::string& error);
// The events alone (a frame-time header is accepted and not returned).
LUMORA_API bool ParseInputScript(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error);
LUMORA_API bool ParseInputScriptText(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error);
LUMORA_API void SetInputScript(std::vector<ScriptedEvent> events);
// Frame number (from 1) whose scripted events the next PumpEvents delivers.
LUMORA_API void SetCurrentFrame(unsigned frame);
// Windows virtual-key code of a key name ("Space", "A", "Left", "F1", "Escape", ...),
// or -1. Case and underscores are ignored and a "VK_" prefix is allowed ("VK_PAGE_UP").
// Besides the Windows names there are common spellings: "Enter", "Esc", "Ctrl",
// "Alt", "PageUp", "Semicolon" and the punctuation characters themselves.
LUMORA_API int VirtualKeyFromName(const std::string& name);

// ----------------------------------------------------------------------------- gamepad

struct GamepadState {
    bool connected = false;
    std::uint16_t buttons = 0; // XInput masks (A 0x1000, B 0x2000, ..., back 0x0020)
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0; // y positive up, as XInput
};
// Reads the first connected game controller (opened on first use; unplugging and
// plugging in are followed). Raw values, no dead zone applied. SDL leaves the state at
// rest while the program does not have the focus.
LUMORA_API void PollGamepad(GamepadState& state);

// ----------------------------------------------------------------------------- paths

// The engine keeps every path as UTF-8 text; these are the one way between that text and
// the system's paths (UTF-16 on Windows, the bytes themselves elsewhere). Every file the
// engine opens, and every path it builds, goes through them.
LUMORA_API std::filesystem::path PathFromUtf8(const std::string& text);
// The path as UTF-8 text: in the system's own form ('\' between folders on Windows), or,
// `generic`, with '/' between folders (the form documents keep paths in).
LUMORA_API std::string Utf8FromPath(const std::filesystem::path& path, bool generic = false);
// std::fopen of a UTF-8 path (null when the file cannot be opened).
LUMORA_API std::FILE* OpenFile(const std::string& path, const char* mode);
// The program's arguments as UTF-8 text. On Windows the narrow arguments a program's
// main receives are in the system's code page, which cannot hold every name: when `argv`
// is the program's own, they are read again from its UTF-16 command line. Elsewhere (and
// for arguments made by the caller) they are taken as they are.
LUMORA_API std::vector<std::string> Utf8Arguments(int argc, char** argv);

// ----------------------------------------------------------------------------- misc

// Modal box with an OK button, or one line on stderr (never blocking) when there is no
// display or the run is automated.
LUMORA_API void ShowMessageBox(const std::string& text, const std::string& caption);
// Tells the player why the program cannot start: the text (several lines) on stderr, for
// a program started from a console, and, unless the run is `automated`, in a message box
// captioned "Error" when there is a display to show it on (SDL is started for the box
// when it is not running yet, and stopped again). Returns once the box is dismissed.
LUMORA_API void ShowStartupFailure(const std::string& text, bool automated);
// Display counter semantics: show increments, hide decrements; the cursor is visible
// while the counter is >= 0. Returns the new counter.
LUMORA_API int ShowCursor(bool show);
// Appends bytes to a file (a UTF-8 path), creating it when missing; false when the
// file cannot be opened or written. Safe to call from any thread.
LUMORA_API bool AppendToFile(const std::string& path, const std::string& bytes);
// Folder holding the running program (UTF-8, '/' between folders, no trailing '/').
LUMORA_API std::string ProgramFolder();
// The running program's file name in lower case, without ".exe" ("talvenne").
LUMORA_API std::string ProgramName();
// Where an installed program finds its data, relative to the program's folder:
// "../share/<program name>" on Linux (the program in <prefix>/bin or <prefix>/games);
// empty on Windows and in the browser, where the data always sits beside the program.
LUMORA_API std::string InstalledDataFolder();
// Windows: a windowed program started from a console writes its standard output and
// error there (unless they are redirected). Elsewhere nothing to do.
LUMORA_API void UseParentConsole();
// Sets an environment variable of the process (seen by getenv and by the libraries it
// starts); an existing value is kept unless `overwrite`.
LUMORA_API void SetEnvironment(const std::string& name, const std::string& value, bool overwrite = true);
// The local time of a moment (thread-safe).
LUMORA_API void LocalTime(std::time_t seconds, std::tm& local);
// The player's own folders for one program, named `program` inside the system's place
// for them (not created here):
//   settings: $XDG_CONFIG_HOME/<program> (default ~/.config/<program>) on Linux,
//             %APPDATA%\<program> on Windows;
//   data (logs, saves): $XDG_DATA_HOME/<program> (default ~/.local/share/<program>) on
//             Linux, %LOCALAPPDATA%\<program> on Windows.
// In the browser both are /persistent/<program>, kept in the browser's storage
// (IndexedDB) across reloads.
// A relative XDG variable is ignored, as the XDG rules say. Empty when the environment
// names no home at all.
LUMORA_API std::string UserConfigFolder(const std::string& program);
LUMORA_API std::string UserDataFolder(const std::string& program);
// Tells the system that files under the player's folders were written (settings, a
// saved level, the log): in the browser they are then copied to its storage, so that
// they survive a reload; elsewhere files are already kept and nothing happens. Safe to
// call from any thread, as often as files are written.
LUMORA_API void FilesWritten();
// Asks the memory allocator to give large freed blocks back to the system at once
// (decoded images and sounds live for a moment and would otherwise stay resident).
LUMORA_API void KeepLargeBlocksMapped();

// ----------------------------------------------------------------------------- frames
// Runs the program's frames: `frame` once per frame until it returns false or throws,
// then `finish` with what it threw (null after a normal end), whose result is the
// program's exit status. On the desktop this loops here and returns that status. In
// the browser the page owns the loop: the browser calls `frame` once per animation
// frame (with `several`, as many frames as fit in about 12 ms, for runs on a virtual
// clock that need not keep real time), RunFrames does not return, and the program ends
// with the status `finish` returns.
LUMORA_API int RunFrames(const std::function<bool()>& frame, const std::function<int(std::exception_ptr)>& finish,
                         bool several);
// True where the system paces the frames itself (the browser's animation frames): the
// frame loop then does not wait for the rest of a frame's time.
LUMORA_API bool SystemPacesFrames();

} // namespace Host
