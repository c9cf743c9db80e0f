#include "GameTypes.h"

#include "core/LumoraEngine.h"

// Talvenne: registers the game's types, then hands control to the engine until the
// window closes.
int main(int argc, char** argv)
{
    try {
        RegisterGameTypes();
        return LumoraEngine::Start(argc, argv);
    } catch (...) {
        return 1;
    }
}
