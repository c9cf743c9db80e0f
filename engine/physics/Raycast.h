#pragma once

#include "core/Export.h"

#include <list>

class GameObject;
class Vector3;

// A one-shot ray query: constructing it casts a ray from `origin` along `direction`
// against the outline triangles of every registered collider (enabled or not) and
// records the objects hit, up to the nearest solid collider. Ghost colliders are
// tested only with `includeGhosts` and never shorten the ray. The hits are in the
// order the colliders were registered, an object once per collider of it that was
// hit. A zero direction hits nothing.
class LUMORA_API Raycast {
public:
    Raycast(const Vector3& origin, const Vector3& direction, float distance, bool includeGhosts);
    Raycast(const Raycast&) = default;
    Raycast(Raycast&&) noexcept = default;
    Raycast& operator=(const Raycast&) = default;
    Raycast& operator=(Raycast&&) noexcept = default;
    ~Raycast() = default;

    const std::list<GameObject*>& GetRaycastHits() const { return hits; }

private:
    std::list<GameObject*> hits;
};
