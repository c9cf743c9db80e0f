/*
 * Debris that reacts to its first contact with the player or a landing and is then destroyed. It
 * hurts the player unless its object is named FallingSpammable5; otherwise it plays its sound, if
 * it has an audio source.
 */
#include "hazards/FallingSpammables.h"

#include "hazards/HazardHits.h"
#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"

using Hazards::Hurt;
using Hazards::IsLanding;
using Hazards::PlayerOf;

LUMORA_OBJECT_IMPL(FallingSpammables)

void FallingSpammables::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void FallingSpammables::InitReflection(Reflection::Type& type) { (void)type; }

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
    // The debris is destroyed in every case that reacts, whether or not it hurt the player.
    GameObject::Destroy(self);
}
