#include "platform/Platform.h"

// Stand-ins for the two platform calls the behaviour helpers make, used only until
// the platform layer that defines them is linked in: its definitions take precedence
// over these weak ones.

namespace Platform {

__attribute__((weak)) void PostQuit() {}

__attribute__((weak)) int ShowCursor(bool show) { return show ? 0 : -1; }

} // namespace Platform
