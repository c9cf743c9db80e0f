#pragma once

#include "core/Export.h"

class Editor;
struct StartOptions;

// The engine's entry point. Start runs the whole game on the calling thread and
// returns the program's exit status when the window has closed.
class LUMORA_API LumoraEngine {
public:
    static int Start(int argc, char** argv);
    static void ToggleFullScreen(bool fullScreen);

    // The native game window (null until created).
    static void* hwnd;
    // The in-engine editor; null on the game's path.
    static Editor* editor;

private:
    // The level editor's start-up, loop and shutdown (--editor).
    static int CreateEditorWindow(const StartOptions& options);
};

// Blocks the calling thread for the given number of seconds.
LUMORA_API void WaitForSeconds(float seconds);
