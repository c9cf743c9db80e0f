#include "hazards/KillZone.h"

#include "reflection/Serialiser.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "player/Player.h"

LUMORA_OBJECT_IMPL(KillZone)

void KillZone::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void KillZone::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

// The player behind a collider (objects merely named like it, such as its turret, are not).
Player* PlayerOf(Collider& other)
{
    GameObject* object = other.GetGameObject();
    return Game::NameContains(object, "Player") ? object->GetComponent<Player>() : nullptr;
}

// Every hazard hits for 1 with a knockback of (0.5, 0.5) away from the hazard.
void Hurt(Player* player, GameObject* hazard)
{
    const Vector3 direction = Game::WorldPosition(player->GetGameObject()) - Game::WorldPosition(hazard);
    player->TakeHit(0.5f, 0.5f, 1, direction);
}

} // namespace

void KillZone::OnGhostCollisionPersist(Collider& other)
{
    // Every frame of contact; the player's invulnerability spaces the hits.
    if (Player* player = PlayerOf(other)) Hurt(player, GetGameObject());
}
