#pragma once

// Public classes and functions of the engine library carry LUMORA_API; everything
// else stays hidden inside the shared object. A Windows DLL built by MinGW exports
// every symbol of the library (and games import its data through the linker's
// automatic import), so the mark means nothing there.
#ifdef _WIN32
#define LUMORA_API
#else
#define LUMORA_API __attribute__((visibility("default")))
#endif
