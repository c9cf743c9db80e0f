#pragma once

// State and helpers shared by the platform sources. Not part of the engine's public
// interface: only engine/platform and its unit tests include this header.

#include "platform/Platform.h"

#include <SDL.h>

#include <string>

namespace Host::Internal {

struct State {
    bool initialised = false; // SDL's event subsystem is up
    bool automated = false;
    bool video = false;       // a video driver is up (windows can be created)
    std::string videoError;   // why none is, in SDL's words (empty when one is)
    bool display = false;     // ...and it shows them to someone (not offscreen/dummy)
    bool controllers = false; // the game-controller subsystem is up
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int cursorCounter = 0;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
};

State& GetState();

// Windows virtual-key code of an SDL key, or 0 for keys without one. Letters follow
// the keyboard layout (the key that types 'q' is VK 'Q'); the other keys follow their
// position, as the Windows codes of digits, function and navigation keys do. The
// modifier keys give their generic codes (VK_SHIFT, VK_CONTROL, VK_MENU); keypad
// digits give VK_NUMPAD0..9 with Num Lock on and the navigation codes with it off.
int VirtualKeyFromKeysym(const SDL_Keysym& keysym);

// Translates one SDL event; false when it has no engine event. Mouse positions are
// converted from window coordinates to drawable pixels of the game window.
bool TranslateEvent(const SDL_Event& source, Event& event);

// Loads an image file as a 32-bit RGBA surface for the window icon: Windows icon files
// (.ico, the largest PNG or 24/32-bit entry), BMP and the formats of stb_image.
// nullptr when the file is missing or unreadable. The caller frees the surface.
SDL_Surface* LoadIconSurface(const std::string& path);

// Closes the open game controller (at shutdown).
void CloseGamepad();

// Returns the GL version and profile of the current context.
struct ContextInfo {
    int major = 0;
    int minor = 0;
    bool core = false;
};
ContextInfo GetContextInfo();

} // namespace Host::Internal
