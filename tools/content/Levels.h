#pragma once

#include "Builder.h"

namespace Content {

// Writes "Assets/Levels/UICanvas.lumora", "Main Menu.lumora", "Book 01.lumora" and
// "Book 02.lumora" (relative to the current folder).
void WriteLevels(const Art& art);

} // namespace Content
