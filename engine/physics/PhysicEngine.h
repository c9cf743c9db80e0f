#pragma once

#include "reflection/Reflection.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class Rigidbody;
class Collider;

// The physics system: fixed 1/60 s steps, rigid bodies, colliders and the collision
// layers with their matrix. One lives in the SystemEngine; another, short-lived, in
// an EngineConfig while the engine configuration is read or written.
class LUMORA_API PhysicEngine {
    LUMORA_OBJECT(PhysicEngine, "PhysicEngine")

public:
    PhysicEngine();
    PhysicEngine(const PhysicEngine&) = default;
    PhysicEngine& operator=(const PhysicEngine&) = default;
    virtual ~PhysicEngine() = default;

    // The physics frame: at most one fixed step.
    void Update();

    // Whether colliders on layers a and b meet. Layers outside the table meet nothing.
    bool LayersCollide(unsigned int a, unsigned int b) const;
    void SetLayersCollide(unsigned int a, unsigned int b, bool collide);

    float timeAccumulator = 0.0f;
    float gravity = -9.81f;
    float penetrationEpsilon = 0.005f;
    float positionCorrection = 0.995f;
    std::list<Rigidbody*> rigidbodies;
    std::list<Collider*> colliders;
    unsigned int layerCount = 4;
    // Triangular: row r holds layerCount - r bits; layers (lo, hi) are bit
    // layerCount - 1 - hi of row lo.
    std::vector<std::vector<bool>> collisionMatrix;
    std::map<unsigned int, std::string> layerNames;
};
