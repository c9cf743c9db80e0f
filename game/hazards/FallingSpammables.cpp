#include "hazards/FallingSpammables.h"

#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"

LUMORA_OBJECT_IMPL(FallingSpammables)

void FallingSpammables::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void FallingSpammables::InitReflection(Reflection::Type& type) { (void)type; }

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

// A landing: touching something named like a platform that lies below the hazard.
bool IsLanding(Collider& other, GameObject* hazard)
{
    GameObject* object = other.GetGameObject();
    return Game::NameContains(object, "Platform") && Game::WorldPosition(hazard).y > Game::WorldPosition(object).y;
}

} // namespace

void FallingSpammables::Start()
{
    rigidbody = GetGameObject()->GetComponent<Rigidbody>();
    audioSource = GetGameObject()->GetComponent<AudioSource>();
}

void FallingSpammables::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    Player* player = PlayerOf(other);
    if (!player && !IsLanding(other, self)) return;
    if (player && self->GetName() != "FallingSpammable5") {
        Hurt(player, self);
    } else if (audioSource) {
        // A landing, or the harmless kind passing through the player.
        audioSource->Play();
    }
    GameObject::Destroy(self);
}
