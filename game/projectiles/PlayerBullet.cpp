/*
 * Runs one player shot. Start sets its sprite, takes the turret's z rotation as its aim, gives it
 * a speed of 10 along it and moves it into the current page. OnGhostCollisionEnter then lets it
 * pass through some contacts and ends it on the rest with a splash and a hit clip. Nothing is
 * serialised.
 */
#include "projectiles/PlayerBullet.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/PlayerTurret.h"
#include "projectiles/TurretProjectile.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <cmath>

LUMORA_OBJECT_IMPL(PlayerBullet)

void PlayerBullet::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void PlayerBullet::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

constexpr const char* HitAnywhere = "Assets/Book 02/book02_playerTurretHitAnywhere.ogg";
constexpr const char* HitLaser = "Assets/Book 02/book02_bulletsCollideEachOther_Laser.wav";

// The triggers a shot stops on.
bool StopsOn(const std::string& name)
{
    // Names must match whole, so "Enemy 2" would not stop a shot.
    for (const char* listed : {"Shield", "Turret", "Switch", "Enemy", "EnemyProjectile", "Laser", "Prop"})
        if (name == listed) return true;
    return false;
}

int SpriteColliderCount(const GameObject* object)
{
    int count = 0;
    for (Component* component : object->GetAllComponents())
        if (dynamic_cast<SpriteCollider*>(component)) ++count;
    return count;
}

} // namespace

void PlayerBullet::Start()
{
    GameObject* self = GetGameObject();
    turret = Game::FindComponent<PlayerTurret>("Player Turret");
    if (SpriteRenderer* sprite = self->GetComponent<SpriteRenderer>())
        sprite->SetSprite("Assets/Player/ForwardProjectile.png");
    GameObject* from = turret ? turret->GetGameObject() : nullptr;
    // The z rotation is in degrees: 90 gives the direction (0, 1) and a velocity of (0, 10).
    const float a = from && from->transform ? from->transform->GetWorldRotation().z : 0.0f;
    if (self->transform) self->transform->SetWorldRotation(Vector3(0.0f, 0.0f, a));
    const float radians = a * 3.14159265358979f / 180.0f;
    const Vector3 d(std::cos(radians), std::sin(radians), 0.0f);
    if (Rigidbody* body = self->GetComponent<Rigidbody>()) body->velocity = d * 10.0f;
    // Without a turret there is nothing to leave from: it stays where it was made.
    if (from) {
        Game::SetWorldPosition(self, Game::WorldPosition(from));
        // The shot starts at the turret, 0.5 units along the aim.
        self->Translate(d * 0.5f);
    }
    // It lives on the current page: the player's parent.
    GameObject* playerObject = GameObject::Find("Player");
    GameObject* page = playerObject ? playerObject->GetParent() : nullptr;
    // Put first among the page's children. With no player, or a player without a parent, it stays
    // where it was made.
    if (page && page != playerObject) {
        const std::list<GameObject*>& children = page->GetChildrens();
        page->InsertInChildrenBefore(children.empty() ? nullptr : children.front(), self);
    }
}

void PlayerBullet::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    GameObject* object = other.GetGameObject();
    if (!object) return;
    const std::string& name = object->GetName();
    if (name == "Player") return;
    AudioSource* hitSource = turret ? turret->hitSource : nullptr;
    const char* clip = HitAnywhere;
    if (other.isGhost) {
        // Any trigger not listed is flown through without a sound.
        if (!StopsOn(name)) return; // it flies through other triggers
        TurretProjectile::PlaceSplash(self);
        if (name == "EnemyProjectile") GameObject::Destroy(object); // shots cancel enemy shots
        // Lasers and enemy shots play HitLaser and everything else plays HitAnywhere, on the
        // turret's last audio source.
        if (name == "Laser" || name == "EnemyProjectile") clip = HitLaser;
    } else {
        // Through platforms built of two or more boxes.
        if (name == "Platform" && SpriteColliderCount(object) >= 2) return;
        TurretProjectile::PlaceSplash(self);
    }
    if (hitSource) {
        hitSource->ChangeClip(clip);
        hitSource->Play(false, 1.0f);
    }
    GameObject::Destroy(self);
}
