/*
 * Handles contacts for an enemy turret's shot. An object whose name contains "Player" and that has
 * a Player component is hit and ends the shot. Boundaries and platforms also end it, and anything
 * else is passed through. Ending places a ProjectileFeedback splash through PlaceSplash and
 * destroys the shot.
 */
#include "projectiles/TurretProjectile.h"

#include "common/GameCommon.h"
#include "core/Debug.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"

LUMORA_OBJECT_IMPL(TurretProjectile)

void TurretProjectile::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void TurretProjectile::InitReflection(Reflection::Type& type) { (void)type; }

void TurretProjectile::PlaceSplash(GameObject* shot)
{
    static const char* const path = "Assets/Prefabs/ProjectileFeedback.prefab";
    GameObject* splash = Prefab::Instantiate(path);
    if (!splash) {
        static bool logged = false;
        if (!logged) Debug::LogError(std::string("Projectiles: ") + path + " could not be instantiated");
        logged = true;
        return;
    }
    splash->SetParent(shot->GetParent());
    // A shot at rest has no direction: its splash sits on it.
    const Rigidbody* body = shot->GetComponent<Rigidbody>();
    const Vector3 velocity = body ? body->velocity : Vector3(0.0f, 0.0f, 0.0f);
    // Example: velocity (0,-5,0) normalises to (0,-1,0), and halving gives (0,-0.5,0); with a
    // local scale y of 2 the splash sits 1 unit below the shot.
    Vector3 offset = velocity.LengthSquare() > 0.0f ? Vector3::Normalise(velocity) / 2.0f : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 scale = shot->transform ? shot->transform->GetLocalScale() : Vector3(1.0f, 1.0f, 1.0f);
    offset.x *= scale.x;
    offset.y *= scale.y;
    // Splash and shot share a parent, so adding the offset in local space keeps them consistent.
    Game::SetLocalPosition(splash, Game::LocalPosition(shot) + offset);
}

void TurretProjectile::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    GameObject* object = other.GetGameObject();
    if (!object) return;
    if (Game::NameContains(object, "Player")) {
        // Objects merely named like the player (its turret) are not hurt, and the shot
        // flies on past them.
        Player* player = object->GetComponent<Player>();
        if (!player) return;
        // The direction passed runs from the shot toward the player.
        player->TakeHit(0.5f, 0.5f, 1, Game::WorldPosition(object) - Game::WorldPosition(self));
    } else if (!Game::NameContains(object, "Boundary") && !Game::NameContains(object, "Platform")) {
        return;
    }
    PlaceSplash(self);
    GameObject::Destroy(self);
}
