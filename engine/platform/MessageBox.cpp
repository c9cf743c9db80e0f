#include "platform/Platform.h"

#include <SDL.h>

#include <cstdio>

namespace Platform {

namespace {
bool automated = false;
bool display = false;
} // namespace

bool IsAutomated() { return automated; }
bool HasDisplay() { return display; }

void ShowMessageBox(const std::string& text, const std::string& caption)
{
    if (!automated && display) {
        Uint32 flags = caption == "Warning" ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace Platform
