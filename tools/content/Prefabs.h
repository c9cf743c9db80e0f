#pragma once

#include "Builder.h"

namespace Content {

// Writes the prefabs under "Assets/Prefabs/" (relative to the current folder).
void WritePrefabs(const Art& art);

// Where the first boss stands in its arena (a group on the page whose middle is its walk),
// and the boss itself (its prefab is the same object, so a fight restarted from it
// begins there too).
inline const Vector3 Boss01Arena{3.0f, 0.0f, 0.0f};
inline const Vector3 Boss01Start{0.5f, -4.25f, 0.0f};
GameObject* Boss01Object(LevelBuilder& b, GameObject* parent);
// A small ink monster, as the boss's shots leave them (walking the arena's width).
GameObject* InkMonster(LevelBuilder& b, GameObject* parent, Vector3 at);

} // namespace Content
