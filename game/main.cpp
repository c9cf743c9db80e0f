#include "GameTypes.h"

#include "core/LumoraEngine.h"
#include "menus/PlayerSettings.h"

// Talvenne: registers the game's types, then hands control to the engine until the
// window closes. The volume and full screen the player chose in an earlier run are
// applied as soon as the engine is up.
int main(int argc, char** argv)
{
    try {
        RegisterGameTypes();
        LumoraEngine::startUpHook = &PlayerSettings::ApplySaved;
        return LumoraEngine::Start(argc, argv);
    } catch (...) {
        return 1;
    }
}
