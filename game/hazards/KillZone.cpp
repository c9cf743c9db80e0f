#include "hazards/KillZone.h"

#include "hazards/HazardHits.h"
#include "enemies/Enemy.h"
#include "scene/GameObject.h"
#include "reflection/Serialiser.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"

using Hazards::Hurt;
using Hazards::PlayerOf;

LUMORA_OBJECT_IMPL(KillZone)

void KillZone::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("OutOfWorld", outOfWorld);
}

void KillZone::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Out Of World", LUMORA_OFFSET(KillZone, outOfWorld));
}

void KillZone::OnGhostCollisionPersist(Collider& other)
{
    if (outOfWorld && FellOut(other)) return;
    // Every frame of contact; the player's invulnerability spaces the hits.
    if (Player* player = PlayerOf(other)) Hurt(player, GetGameObject());
}

bool KillZone::FellOut(Collider& other)
{
    if (Player* player = PlayerOf(other)) {
        player->FallOut();
        return true;
    }
    // An enemy that fell out of the world is gone (it could never be beaten there). Only
    // one that falls: the second boss hides below the floor on purpose, on its own rails.
    GameObject* object = other.GetGameObject();
    if (!object || !object->rigidbody || !object->rigidbody->IsDynamic()) return false;
    for (Component* component : object->GetAllComponents())
        if (dynamic_cast<Enemy*>(component)) {
            GameObject::Destroy(object);
            return true;
        }
    return false;
}
