#pragma once

#include "Builder.h"

namespace Content {

// Writes "Assets/Levels/UICanvas.lumora", "Main Menu.lumora", "Book 01.lumora" and
// "Book 02.lumora" (relative to the current folder). `sourceData` is the game's data
// folder, whose fonts measure the lettering laid out in the levels.
void WriteLevels(const Art& art, const std::string& sourceData);

} // namespace Content
