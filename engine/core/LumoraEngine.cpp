#include "core/LumoraEngine.h"

void* LumoraEngine::hwnd = nullptr;
Editor* LumoraEngine::editor = nullptr;

int LumoraEngine::Start(int, char**) { return 0; }
void LumoraEngine::ToggleFullScreen(bool) {}
void WaitForSeconds(float) {}
