/*
 * Manages the rigid body component: copying, saving and reflecting its settings, entering and
 * leaving the physics system's body registry, and moving it once per fixed step. Awakening claims
 * the object's single rigidbody slot and registers the body only while the engine is running or
 * loading. ComponentDestroy and the destructor undo both, and each of them bumps the registry
 * count so a step can tell that its copies are stale. The physics step calls Integrate, which
 * reads the transform and fills `position`, then PublishResults, which writes it back.
 */
#include "physics/Rigidbody.h"

#include "core/SystemEngine.h"
#include "physics/PhysicsInternal.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <cmath>
#include <stdexcept>

LUMORA_OBJECT_IMPL(Rigidbody)

namespace {
// True only when an engine exists and the game state is Running or Loading; a body awakened in any
// other state stays out of the registry.
bool RegistrationState()
{
    GameState state = SystemEngine::gameState;
    return SystemEngine::system && (state == Running || state == Loading);
}
} // namespace

Rigidbody::Rigidbody() = default;

// A copy is not registered until it is awakened itself.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other), acceleration(other.acceleration), position(other.position),
      previousPosition(other.previousPosition), force(other.force), inverseMass(other.inverseMass),
      bodyType(other.bodyType), mass(other.mass), drag(other.drag), useGravity(other.useGravity),
      gravityScale(other.gravityScale), velocity(other.velocity), restitution(other.restitution),
      friction(other.friction)
{
}

Rigidbody::~Rigidbody()
{
    // Destroyed without its ComponentDestroy (with an object that is deleted
    // outright): the registry must not keep it.
    if (registered && SystemEngine::system) SystemEngine::system->physics.rigidbodies.remove(this);
    // Counted even for a body that was never registered.
    PhysicsInternal::RegistryChanged();
    if (gameObject && gameObject->rigidbody == this) gameObject->rigidbody = nullptr;
}

// Only the settings are saved; the simulated position, pending force, acceleration and inverse
// mass are rebuilt at run time.
void Rigidbody::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    serialiser.Element("BodyType", bodyType);
    serialiser.Element("Mass", mass);
    serialiser.Element("Drag", drag);
    serialiser.Element("UseGravity", useGravity);
    serialiser.Element("GravityScale", gravityScale);
    serialiser.Element("Velocity", velocity);
    serialiser.Element("Restitution", restitution);
    serialiser.Element("Friction", friction);
}

void Rigidbody::InitReflection(Reflection::Type& type)
{
    type.AddMember<BodyType>("Body Type", LUMORA_OFFSET(Rigidbody, bodyType));
    type.AddMember<float>("Mass", LUMORA_OFFSET(Rigidbody, mass));
    type.AddMember<float>("Drag", LUMORA_OFFSET(Rigidbody, drag));
    type.AddMember<bool>("Use Gravity", LUMORA_OFFSET(Rigidbody, useGravity));
    type.AddMember<float>("Gravity Scale", LUMORA_OFFSET(Rigidbody, gravityScale));
    type.AddMember<Vector3>("Velocity", LUMORA_OFFSET(Rigidbody, velocity));
    type.AddMember<float>("Restitution", LUMORA_OFFSET(Rigidbody, restitution));
    type.AddMember<float>("Friction", LUMORA_OFFSET(Rigidbody, friction));
}

void Rigidbody::ComponentAwake()
{
    // Checked before the slot is claimed, so a second body on the same object throws and leaves
    // the first in place.
    if (gameObject->rigidbody) throw std::runtime_error("No Multiple Rigidbody");
    gameObject->rigidbody = this;
    registered = false;
    if (!RegistrationState()) return;
    // Seeds `position` from the transform, or the origin when there is none.
    position = gameObject->transform ? gameObject->transform->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
    SystemEngine::system->physics.rigidbodies.push_back(this);
    PhysicsInternal::RegistryChanged();
    registered = true;
}

void Rigidbody::ComponentDestroy()
{
    if (gameObject && gameObject->rigidbody == this) gameObject->rigidbody = nullptr;
    if (registered && SystemEngine::system) SystemEngine::system->physics.rigidbodies.remove(this);
    PhysicsInternal::RegistryChanged();
    registered = false;
}

bool Rigidbody::IsActiveInHierarchy() const { return gameObject && gameObject->GetActiveInHierachy(); }

void Rigidbody::Integrate(float dt)
{
    // Without an engine the gravity is -9.81.
    Integrate(dt, SystemEngine::system ? SystemEngine::system->physics.gravity : -9.81f);
}

void Rigidbody::Integrate(float dt, float g)
{
    if (IsStatic()) return;
    // A mass of 0 returns before previousPosition and the pending force are touched.
    if (mass == 0.0f) return;
    const Vector3 start =
        gameObject && gameObject->transform ? gameObject->transform->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
    previousPosition = start;
    // An inactive or disabled body records its start but returns before `position` and the force
    // change, so `position` keeps its last value.
    if (!IsActiveInHierarchy() || !isEnabled) return;
    if (IsDynamic()) {
        inverseMass = 1.0f / mass;
        // Gravity acts on y only and is multiplied by zero when useGravity is off. Example: with g
        // = -9.81, dt = 1/60 and drag 1, a body at rest gets velocity.y = -0.1635 and moves down
        // by 0.002725.
        acceleration = Vector3(0.0f, g * gravityScale * (useGravity ? 1.0f : 0.0f), 0.0f);
        velocity.x += (acceleration.x + force.x * inverseMass) * dt;
        velocity.y += (acceleration.y + force.y * inverseMass) * dt;
        velocity.z += (acceleration.z + force.z * inverseMass) * dt;
        // drag to the power dt, in double precision (1 for the usual drag of 1; the
        // last result is kept, bodies mostly share their drag).
        static double lastDrag = 1.0, lastDt = 0.0;
        // These function-local statics are shared by every body; the factor is recomputed only
        // when drag or dt differs from the previous call. Example: drag 0.5 with dt 1/60 gives
        // 0.5^(1/60) ≈ 0.98851 per step.
        static float lastFactor = 1.0f;
        if (static_cast<double>(drag) != lastDrag || static_cast<double>(dt) != lastDt) {
            lastDrag = static_cast<double>(drag);
            lastDt = static_cast<double>(dt);
            lastFactor = static_cast<float>(std::pow(lastDrag, lastDt));
        }
        velocity *= lastFactor;
    }
    // Kinematic bodies come straight here: they move by their velocity alone, and their pending
    // force is discarded as well.
    position = start + velocity * dt;
    force = Vector3(0.0f, 0.0f, 0.0f);
}

void Rigidbody::PublishResults()
{
    // Nothing is written when the object or its transform is missing.
    if (gameObject && gameObject->transform) gameObject->transform->SetWorldPosition(position);
}
