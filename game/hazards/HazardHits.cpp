/*
 * Shared hazard checks: finding the player behind a collider, landing a fixed hit, and telling
 * when a falling hazard has landed.
 */
#include "hazards/HazardHits.h"

#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "scene/GameObject.h"

namespace Hazards {

Player* PlayerOf(Collider& other)
{
    GameObject* object = other.GetGameObject();
    return Game::NameContains(object, "Player") ? object->GetComponent<Player>() : nullptr;
}

void Hurt(Player* player, GameObject* hazard)
{
    // Points from the hazard to the player, so the knockback pushes the player away.
    const Vector3 direction = Game::WorldPosition(player->GetGameObject()) - Game::WorldPosition(hazard);
    player->TakeHit(0.5f, 0.5f, 1, direction);
}

bool IsLanding(Collider& other, GameObject* hazard)
{
    GameObject* object = other.GetGameObject();
    // Only a platform whose origin lies below the hazard's counts.
    return Game::NameContains(object, "Platform") && Game::WorldPosition(hazard).y > Game::WorldPosition(object).y;
}

} // namespace Hazards
