#pragma once

// Public classes and functions of the engine library carry LUMORA_API; everything
// else stays hidden inside the shared object.
#define LUMORA_API __attribute__((visibility("default")))
