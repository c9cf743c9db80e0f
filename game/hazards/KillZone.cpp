#include "hazards/KillZone.h"

#include "hazards/HazardHits.h"
#include "reflection/Serialiser.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "player/Player.h"

using Hazards::Hurt;
using Hazards::PlayerOf;

LUMORA_OBJECT_IMPL(KillZone)

void KillZone::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void KillZone::InitReflection(Reflection::Type& type) { (void)type; }

void KillZone::OnGhostCollisionPersist(Collider& other)
{
    // Every frame of contact; the player's invulnerability spaces the hits.
    if (Player* player = PlayerOf(other)) Hurt(player, GetGameObject());
}
