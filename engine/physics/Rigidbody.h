#pragma once

#include "reflection/Enum.h"
#include "scene/Component.h"
#include "scene/Vector.h"

class PhysicEngine;
class ContactSet;

// Makes a game object move under the physics: mass, velocity, gravity, drag,
// restitution and friction, the forces added since the last step, and the position
// simulated during a step. An object has at most one rigid body (its `rigidbody`).
//
//   Static     never integrated, never moved by contacts, never published
//   Dynamic    gravity, forces and drag; pushed and accelerated by contacts
//   Kinematic  moves by its velocity only; ignores gravity, forces and contacts
//
// The transform is the authority between steps: each integration starts from the
// transform's world position, and the step writes the result back to it.
class LUMORA_API Rigidbody : public Component {
    LUMORA_OBJECT(Rigidbody, "Rigidbody")

public:
    LUMORA_ENUM(BodyType, "Static, Dynamic, Kinematic");
    enum : unsigned int { Static = 0, Dynamic = 1, Kinematic = 2 };

    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Adds to the force applied at the next integration of a Dynamic body.
    void AddForce(const Vector3& f) { force += f; }
    // Sets the simulated position only; the next integration starts again from the
    // transform, so this matters only for bodies that are not integrated.
    void SetPosition(const Vector3& p) { position = p; }

    bool IsStatic() const { return bodyType.index == Static; }
    bool IsDynamic() const { return bodyType.index == Dynamic; }
    bool IsKinematic() const { return bodyType.index == Kinematic; }

    // Acceleration of the last integration of a Dynamic body.
    Vector3 acceleration{0.0f, 0.0f, 0.0f};
    // The simulated position used during a physics step.
    Vector3 position{0.0f, 0.0f, 0.0f};
    // The transform's world position at the start of the last integration.
    Vector3 previousPosition{0.0f, 0.0f, 0.0f};
    // Forces added since the last integration.
    Vector3 force{0.0f, 0.0f, 0.0f};
    // 1 / mass, recomputed by each integration of a Dynamic body.
    float inverseMass = 0.0f;
    BodyType bodyType{Dynamic};
    // A mass of 0 freezes the body entirely.
    float mass = 1.0f;
    // Fraction of the velocity kept per second (1: no damping).
    float drag = 1.0f;
    bool useGravity = true;
    float gravityScale = 1.0f;
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    float restitution = 0.0f;
    // Per-second velocity loss in contact.
    float friction = 0.0f;

private:
    void ComponentAwake() override;
    void ComponentDestroy() override;

    // One step of motion (called by the physics step), under the gravity of the
    // engine's physics system or the given one.
    void Integrate(float dt);
    void Integrate(float dt, float gravity);
    // Writes `position` to the transform's world position.
    void PublishResults();
    // Whether the object and all its ancestors are active.
    bool IsActiveInHierarchy() const;

    // In the physics system's registry.
    bool registered = false;

    friend class PhysicEngine;
    friend struct PhysicsTestAccess;
};
