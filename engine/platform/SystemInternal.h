#pragma once

// What each system does its own way, behind the platform layer: one implementation per
// system, chosen by the build (engine/platform/<system>/). The SDL code shared by every
// system calls these; nothing outside engine/platform does.

#include <string>

namespace Host::System {

// Full path of the running program, UTF-8 with '/' between folders ("" when unknown).
std::string ProgramPath();

// While the object lives, the system's sound library keeps its console messages to
// itself (on Linux, ALSA prints raw lines for every device it fails to open; the
// reasons still reach the caller through SDL's error text).
class QuietSoundLibrary {
public:
    QuietSoundLibrary();
    ~QuietSoundLibrary();
    QuietSoundLibrary(const QuietSoundLibrary&) = delete;
    QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

private:
    void* library = nullptr;
    void* restore = nullptr;
};

// ----------------------------------------------------------------------------- OpenGL
// The context the engine asks SDL for (set before the window is made): OpenGL 3.3
// core on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser.
void SetContextAttributes();
// The entry points, loaded once per process after the first context is current.
bool LoadEntryPoints(std::string& error);
// Empty when the current context is one the engine can draw with, else why not.
std::string CheckContext();
// The first line of the shaders Dear ImGui compiles ("#version 330 core", "#version 300 es").
const char* ImGuiShaderVersion();
// The context kind in messages ("OpenGL 3.3 core", "WebGL 2").
const char* ContextName();
// Called once a context is up (sanitizer builds keep Mesa's driver loaded to the end,
// so that the leak check still sees its static data).
void ContextCreated();

} // namespace Host::System
