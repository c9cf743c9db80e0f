#pragma once

#include "core/Export.h"
#include "scene/Vector.h"

class GameObject;
class Collider;

// One contact of a physics step, recorded by the narrow phase for a pair of
// overlapping colliders: A is the moving collider, B the one it met. The normal
// points from B towards A; a positive separating velocity means they move apart.
struct LUMORA_API Contact {
    GameObject* objectA = nullptr;
    GameObject* objectB = nullptr;
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    // Displacements given to A and B when this contact was last resolved.
    Vector3 movementA{0.0f, 0.0f, 0.0f};
    Vector3 movementB{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, 0.0f};
    float penetration = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    float separatingVelocity = 0.0f;
    // Last impulse applied, per unit of inverse mass.
    float impulse = 0.0f;
};

// The contacts of one physics step, in fixed storage, and their resolution: first
// penetrations (bodies moved apart), then velocities (impulses with restitution and
// friction damping). Both solvers take the most severe contact first and repeat, at
// most 10 x count times. Only contacts between two solid colliders take part, and
// only Dynamic bodies are moved.
//
// The solvers pick the most severe contact from ranks kept in blocks of 32; after a
// resolution only the ranks of the contacts of the bodies it moved are updated and
// only their blocks searched again, and the choice is made among the block bests (a
// scan of them, or with many blocks a tournament). A step costs about iterations x
// (contacts per body + a block + the choice) instead of iterations x count. When the
// set's last runs made many resolutions (as a busy scene's step before), the records
// that share Dynamic bodies (an island) are placed side by side first, so that a
// resolution changes the ranks of one block or two. The objects' numbering, that
// order and the contacts of each object are kept from run to run while the records
// name the same objects. The plain scans (the Reference functions) pick the same
// contacts in the same order with the same arithmetic; they stay as the oracle the
// fast solvers are tested against.
class LUMORA_API ContactSet {
public:
    static constexpr unsigned int Capacity = 1024;

    ContactSet();

    void ResolvePenetrations(float penetrationEpsilon = 0.005f, float positionCorrection = 0.995f);
    void ResolveVelocities(float dt);
    // The plain scans over every record per iteration.
    void ResolvePenetrationsReference(float penetrationEpsilon = 0.005f, float positionCorrection = 0.995f);
    void ResolveVelocitiesReference(float dt);

    static void ResolvePenetration(Contact& contact, float positionCorrection = 0.995f);
    static void ResolveVelocity(Contact& contact, float dt);

    // Appends a record; false (nothing recorded) when the set is full.
    bool Append(const Contact& contact);
    bool IsFull() const { return count >= Capacity; }
    // Drops the records that refer to a collider that is going away (they stay in
    // place but take no further part in the step).
    void Forget(const Collider* collider);

    // Number of valid records; set to 0 at the start of every step.
    unsigned int count = 0;
    Contact records[Capacity];
    // Pairs that overlapped but found the set full in the current step.
    unsigned int skipped = 0;
    // Resolutions made by the last run of each solver (the fast solvers also read
    // them as a forecast of the next runs).
    unsigned int penetrationIterations = 0;
    unsigned int velocityIterations = 0;
};
