#pragma once

// Shared by the physics sources only: the bookkeeping that keeps a physics step safe
// when collision callbacks remove colliders (or whole objects) while the step still
// holds pointers to them, and the delivery of collision events to behaviours.

#include "scene/Vector.h"

#include <cstddef>
#include <cstdint>

class Collider;
class ContactSet;
class SpriteCollider;

namespace PhysicsInternal {

// Collider slots the running step still reads. While registered, a collider that
// goes away is replaced by null in every slot, so the step skips it.
class WatchedColliders {
public:
    WatchedColliders(Collider** slots, std::size_t count);
    ~WatchedColliders();
    WatchedColliders(const WatchedColliders&) = delete;
    WatchedColliders& operator=(const WatchedColliders&) = delete;
    // Follows a list whose storage moved (after it grew).
    void Reset(Collider** slots, std::size_t count);

private:
    std::size_t entry;
};

// The contact set of the running step (its records of a departing collider are
// dropped); null when no step runs.
void SetSteppingContacts(ContactSet* contacts);
// Called by a collider that leaves the physics (destroyed, removed).
void ColliderGone(Collider* collider);

// During the exit pass a separated pair is first dropped by one side: `holder` still
// lists `listed`, which no longer lists it, until the holder's own turn. A collider
// that goes away in between must also leave such holders' lists.
void NoteHalfSeparated(Collider* holder, Collider* listed);
void ClearHalfSeparated();
// Removes `collider` from the lists of every holder that still lists it one-sidedly.
void ForgetHalfSeparated(Collider* collider);

enum class Event { Enter, Persist, Exit };

// Counts every change of the registries of colliders and rigid bodies (a body or
// collider added or removed, the registries emptied): a copy taken earlier in a step
// is still the registry while the count is the same.
void RegistryChanged();
unsigned long long RegistryVersion();

// Number of behaviour callbacks made by the physics so far (callbacks may change any
// body or collider).
unsigned long long CallbackCount();

// Raises one event of the pair (target, mover) on the behaviours of both objects:
// the target's first, with the mover as the other collider and `normal`, then the
// mover's, with the target and -normal. Solid pairs need an enabled Dynamic body on
// either side; pairs with a ghost an enabled Dynamic or Kinematic one. Delivery
// stops when either collider goes away during a callback.
void Deliver(Event event, Collider* target, Collider* mover, const Vector3& normal);

// What the narrow phase reads of a box collider: its centre (a body that is not
// Static gives its simulated position), whether its object is turned, its world axes
// and its half extents. Nothing of it changes during a step until a callback runs.
struct SpriteShape {
    Vector3 centre, axisX, axisY, extentX, extentY;
    bool rotated = false;
};
void ShapeOf(const SpriteCollider& collider, SpriteShape& shape);
// The narrow phase of a box target and a box mover (SpriteCollider::DetectCollision)
// on shapes taken beforehand.
bool DetectSprites(SpriteCollider* target, const SpriteShape& targetShape, SpriteCollider* mover,
                   const SpriteShape& moverShape, ContactSet* contacts);

} // namespace PhysicsInternal
