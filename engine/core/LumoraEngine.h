#pragma once

#include "core/Export.h"

#include <exception>

class Editor;
struct StartOptions;

// The engine's entry point. Start runs the whole game on the calling thread and
// returns the program's exit status when the window has closed.
class LUMORA_API LumoraEngine {
public:
    static int Start(int argc, char** argv);
    static void ToggleFullScreen(bool fullScreen);

    // Run once by Start on the main thread when the window and the systems exist, just
    // before the first level (the splash screen, or --level) is asked for: where a game
    // applies what the player chose in an earlier run. Null (the default) runs nothing;
    // the editor never runs it.
    static void (*startUpHook)();

    // The native game window (null until created).
    static void* hwnd;
    // The in-engine editor; null on the game's path.
    static Editor* editor;

private:
    // The level editor's start-up, loop and shutdown (--editor).
    static int CreateEditorWindow(const StartOptions& options);
    // Logs a failure that ended the frames and tells the user; returns the exit status.
    static int ReportRunFailure(std::exception_ptr failure);
};

// Blocks the calling thread for the given number of seconds.
LUMORA_API void WaitForSeconds(float seconds);
