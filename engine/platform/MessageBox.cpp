// Platform (platform/Platform.h), message boxes (SDL's dialog, or one line on the
// console in automated runs and without a display), the start-up failure's box and the
// cursor display counter.

#include "platform/PlatformInternal.h"

#include <cstdio>

namespace Host {

void ShowMessageBox(const std::string& text, const std::string& caption)
{
    const Internal::State& state = Internal::GetState();
    if (!state.automated && state.display) {
        Uint32 flags = caption == "Warning" ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) return;
    }
    // One line per message, whatever the text holds.
    std::string line = caption + ": " + text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void ShowStartupFailure(const std::string& text, bool automated)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (automated) return;
    Internal::State& state = Internal::GetState();
    const bool started = !state.initialised;
    std::string error;
    if (started && !Initialise(false, error)) return;
    if (state.display) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr);
    if (started) Shutdown();
}

int ShowCursor(bool show)
{
    Internal::State& state = Internal::GetState();
    state.cursorCounter += show ? 1 : -1;
    if (state.video) SDL_ShowCursor(state.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return state.cursorCounter;
}

} // namespace Host
