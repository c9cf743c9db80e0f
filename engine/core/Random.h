#pragma once

#include "core/Export.h"

// The random numbers of the engine and its games' choices (behaviour trees' random
// selectors, shakes, spawns): the sequence of the C library's rand() on Linux (the GNU
// C library's additive generator), made the same on every platform, so that a scripted
// run recorded on one plays the same on another. One sequence for the whole program,
// shared by every thread under a lock, as glibc's is; it starts as if seeded with 1.
namespace Random {

// The next number, from 0 to 2^31 - 1. Callers that count on a maximum of 32767 (as
// the C library's on Windows) take the low 15 bits.
LUMORA_API int Next();
// Starts the sequence again from a seed (0 counts as 1).
LUMORA_API void Seed(unsigned seed);

} // namespace Random
