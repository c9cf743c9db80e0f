#pragma once

// Shared fixture of the physics tests: a SystemEngine without a window running an
// empty level, boxes made of a transform, an optional rigid body and a sprite
// collider, and a behaviour that records the collision callbacks it receives.

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "physics/Collider.h"
#include "physics/ContactSet.h"
#include "physics/PhysicEngine.h"
#include "physics/Rigidbody.h"
#include "reflection/Serialiser.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace PhysicsTesting {

// One callback received by a probe.
struct Event {
    std::string hook;  // "Enter", "Persist", "Exit", "GhostEnter", "GhostPersist", "GhostExit"
    std::string self;  // name of the receiving object
    std::string other; // name of the other collider's object
    Vector3 normal{0.0f, 0.0f, 0.0f};
};

std::vector<Event>& Events();
// The events of one hook as "self<-other", in order.
std::vector<std::string> EventsOf(const std::string& hook);

class Probe;
// Run by the probes, keyed "Hook:object name" ("Enter:Ground").
using Action = std::function<void(Probe& self, Collider& other)>;
std::map<std::string, Action>& Actions();

// Records its collision callbacks (registered as "PhysicsProbe").
class Probe : public Behaviour {
    LUMORA_OBJECT(Probe, "PhysicsProbe")

public:
    Probe() = default;
    Probe(const Probe&) = default;

protected:
    void OnCollisionEnter(const Collision& collision) override
    {
        Record("Enter", *collision.collider, collision.normal);
    }
    void OnCollisionPersist(const Collision& collision) override
    {
        Record("Persist", *collision.collider, collision.normal);
    }
    void OnCollisionExit(Collider& other) override { Record("Exit", other, Vector3(0.0f, 0.0f, 0.0f)); }
    void OnGhostCollisionEnter(Collider& other) override { Record("GhostEnter", other, Vector3(0.0f, 0.0f, 0.0f)); }
    void OnGhostCollisionPersist(Collider& other) override { Record("GhostPersist", other, Vector3(0.0f, 0.0f, 0.0f)); }
    void OnGhostCollisionExit(Collider& other) override { Record("GhostExit", other, Vector3(0.0f, 0.0f, 0.0f)); }

private:
    void Record(const char* hook, Collider& other, const Vector3& normal);
};

enum class Body { None, Static, Dynamic, Kinematic };

using TestSupport::CountLogged;

// Exact comparison of vectors (positions and velocities of the solvers).
inline bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class PhysicsTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    PhysicEngine& Physics() { return SystemEngine::system->physics; }
    // A top-level object at `position` with a sprite collider of `size` and, unless
    // Body::None, a rigid body of that type (gravity off unless asked for).
    GameObject* Box(const std::string& name, const Vector3& position, Body body = Body::None, bool ghost = false,
                    const Vector2& size = Vector2(1.0f, 1.0f), bool gravity = false);
    // Adds a recording behaviour.
    static void AddProbe(GameObject* object);
    static SpriteCollider* ColliderOf(GameObject* object) { return object->GetComponent<SpriteCollider>(); }
    static Vector3 Position(GameObject* object) { return object->transform->GetWorldPosition(); }
    // Runs n fixed steps.
    void Steps(int n);
    // Runs n frame functions.
    void Frames(int n);
    // Loads the level document at `path` (LoadLevel and one frame).
    void Load(const std::filesystem::path& path);

    std::filesystem::path folder;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
};

} // namespace PhysicsTesting
