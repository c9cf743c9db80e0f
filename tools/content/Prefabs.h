#pragma once

#include "Builder.h"

namespace Content {

// Writes the prefabs under "Assets/Prefabs/" (relative to the current folder).
void WritePrefabs(const Art& art);

} // namespace Content
