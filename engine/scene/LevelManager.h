#pragma once

#include "core/Export.h"

#include <string>

class Level;

// Level changes. LoadLevel parses a level file into the engine's pending level and
// asks the next frame to unload every live level and load a fresh copy of it;
// LoadLevelAdditive adds a level at once. (Implemented with Level, in
// scene/Level.cpp.)
class LUMORA_API LevelManager {
public:
    // Throws "Serialisation File Not Found: " + path for a missing file (the pending
    // level is then gone).
    static void LoadLevel(const std::string& path);
    // LoadLevel as a task named "Load Level" (nothing while Stopped).
    static void LoadLevelAsync(const std::string& path);
    // Parses the file and adds it as a live level, awakened (and, while Running,
    // started) at once. The game state is not changed.
    static Level* LoadLevelAdditive(const std::string& path);
    // LoadLevelAdditive as a task named "Load Level Addictive" (nothing while Stopped).
    static void LoadLevelAsyncAdditive(const std::string& path);
    // Reloads the pending level with the Restarted flag set. Without a pending level
    // it logs an error and does nothing.
    static void Restart();
    // Stops the game state machine (nothing updates or draws any more).
    static void Quit();
    // The first live level whose root object has that name, or null.
    static Level* GetLevelByName(const std::string& name);
    // Destroys a level object that is not live: the pending level (which is then
    // cleared) or a level held by the caller. Null is ignored; a live level is
    // refused with an error (levels are unloaded all together by a level change).
    static void UnloadLevel(Level* level);
};
