#pragma once

#include "physics/ContactSet.h"
#include "reflection/Reflection.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class Rigidbody;
class Collider;
namespace PhysicsInternal {
struct Candidate;
}

// The physics system: fixed 1/60 s steps, rigid bodies, colliders and the collision
// layers with their matrix. One lives in the SystemEngine; another, short-lived, in
// an EngineConfig while the engine configuration is read or written.
//
// A step integrates every rigid body, finds the pairs of colliders whose boxes may
// touch by a sweep along y (same z plane, layers that collide, strict overlap in x),
// hands each pair with a moving body to the narrow phase (contacts, enter and persist
// events), resolves penetrations and then velocities, writes the positions to the
// transforms and finally raises the exit events.
//
// Collision callbacks run inside the step. A callback may remove colliders, rigid
// bodies or whole objects: the step skips the pairs and contacts of a collider that
// went away.
class LUMORA_API PhysicEngine {
    LUMORA_OBJECT(PhysicEngine, "PhysicEngine")

public:
    PhysicEngine();
    PhysicEngine(const PhysicEngine&) = default;
    PhysicEngine& operator=(const PhysicEngine&) = default;
    virtual ~PhysicEngine() = default;

    static constexpr float StepTime = 0.016666668f;       // 1/60 s
    static constexpr float MaxAccumulated = 0.083333336f; // 1/12 s

    // The physics frame: adds the frame time to the accumulator and runs at most one
    // fixed step. Nothing happens while the time scale is 0.
    void Update();
    // One fixed step of dt seconds.
    void Step(float dt = StepTime);

    // Whether colliders on layers a and b meet. Layers outside the table meet nothing.
    bool LayersCollide(unsigned int a, unsigned int b) const;
    void SetLayersCollide(unsigned int a, unsigned int b, bool collide);

    // Empties both registries (every level is being unloaded).
    void ClearRegistries();

    float timeAccumulator = 0.0f;
    float gravity = -9.81f;
    float penetrationEpsilon = 0.005f;
    float positionCorrection = 0.995f;
    ContactSet contacts;
    // The registries, kept by the bodies and colliders themselves as they start and
    // go away (read them; change them only through the components).
    std::list<Rigidbody*> rigidbodies;
    std::list<Collider*> colliders;
    unsigned int layerCount = 4;
    // Triangular: row r holds layerCount - r bits; layers (lo, hi) are bit
    // layerCount - 1 - hi of row lo.
    std::vector<std::vector<bool>> collisionMatrix;
    std::map<unsigned int, std::string> layerNames;

    // Where the last step spent its time, in milliseconds of wall-clock time per
    // phase (collision callbacks are counted in the phase that raised them).
    struct StepProfile {
        double integrate = 0.0;    // bodies integrated
        double detect = 0.0;       // broad and narrow phase, enter and persist events
        double penetrations = 0.0; // penetration solver
        double velocities = 0.0;   // velocity solver
        double publish = 0.0;      // positions written to the transforms
        double exits = 0.0;        // exit events
    };
    StepProfile profile;

    // Resolve with the plain scans of the contact set (the test oracle of the fast
    // solvers; both give the same results).
    bool useReferenceSolvers = false;

private:
    void DetectCollisions();
    void Sweep(const std::vector<PhysicsInternal::Candidate>& candidates, bool masks, bool all,
               std::vector<unsigned int>& pairs) const;
    void PublishPositions();
    void ExitPass();
    // Whether the collider's layer has a place in the collision matrix (logs the
    // first time it has not).
    bool CheckLayer(Collider& collider);

    // The contact overflow has been reported since the registries were last emptied.
    bool overflowLogged = false;
};
