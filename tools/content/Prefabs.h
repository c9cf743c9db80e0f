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
// The second boss's heights and columns (arena-local) and the boss itself (as its prefab).
struct Boss02Layout {
    float left = -5.5f, middle = 0.0f, right = 5.5f;
    float aboveBorder = 9.5f, top = 0.8f, bottom = -4.5f, belowBorder = -9.5f;
};
inline const Boss02Layout Boss02Arena{};
inline const Vector3 Boss02Start{0.0f, -4.5f, 0.0f};
GameObject* Boss02Object(LevelBuilder& b, GameObject* parent);
// A beam that lights and goes out on its own timer (`interval` 0: lit only when told).
GameObject* TimedLaser(LevelBuilder& b, GameObject* parent, const std::string& name, Vector3 at, bool vertical,
                       float length, float delay, float interval, float duration, unsigned damage);
// A small ink monster, as the boss's shots leave them (walking the arena's width).
GameObject* InkMonster(LevelBuilder& b, GameObject* parent, Vector3 at);

} // namespace Content
