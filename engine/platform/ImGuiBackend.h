#pragma once

// The editor's Dear ImGui glue on the game window: Dear ImGui's own SDL2 and OpenGL3
// back-ends, fed with the window's events, plus the scripted input of automated runs.
// The caller creates and destroys the Dear ImGui context; everything here runs on the
// main thread with the window's OpenGL context current.

#include "core/Export.h"
#include "platform/Platform.h"

#include <string>

namespace Host::ImGuiBackend {

// Starts both back-ends on the game window and starts observing its events. False
// (nothing started) when there is no window or a back-end refuses.
LUMORA_API bool Initialise();
LUMORA_API void Shutdown();

// Begins the back-ends' frame: display size, mouse, cursor shape and time step, and
// hands over the keys, text and scripted pointer input that arrived since the last
// frame. Input is handed over in order, but at most one change of each key or mouse
// button per frame: a key pressed and released between two frames is seen down in one
// frame and up in the next, so no press is lost however short.
// A positive `deltaTime` replaces the measured time step (deterministic runs).
// In automated runs (Host::IsAutomated) the window's own mouse and keys are not
// used: Dear ImGui sees only the scripted input given to HandleEvent, so a run looks
// the same whatever the pointer of the display does.
LUMORA_API void NewFrame(float deltaTime);
// Draws the finished frame (ImGui::Render has run) into the current framebuffer.
LUMORA_API void RenderDrawData();

// Gives an engine event from PumpEvents to Dear ImGui when it is scripted input (events
// that came from the window have reached Dear ImGui already). Keys are Windows
// virtual-key codes; a key press of a printable key also types its character.
LUMORA_API void HandleEvent(const Event& event);

// Whether Dear ImGui sees a key (a Windows virtual-key code) down in the current frame;
// Shift, Control and Alt (0x10, 0x11, 0x12) are the modifier states. A key pressed and
// released within one frame is down in the frame after the press (see NewFrame).
LUMORA_API bool IsKeyDown(int virtualKey);

// Window dressing used by the editor.
LUMORA_API void SetWindowTitle(const std::string& title);
LUMORA_API void SetMinimumWindowSize(int width, int height);
LUMORA_API void MaximiseWindow();
// The primary screen's area in screen pixels; false when no display can be queried.
LUMORA_API bool GetScreenArea(int& x, int& y, int& width, int& height);
// Makes the window an ordinary bordered, resizable one placed over that area, then
// asks the window manager to maximise it, which fits it to the screen less the task
// bars and docks (without a window manager, the placement stands).
LUMORA_API void CoverArea(int x, int y, int width, int height);

} // namespace Host::ImGuiBackend
