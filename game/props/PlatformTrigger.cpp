/*
 * Links a switch to moving platforms. Start stops each listed platform and sets the switch sprite.
 * A touch by an object named "Projectile" plays the sound, starts every listed platform and plays
 * the switch's "Activate" state, then disables this behaviour.
 */
#include "props/PlatformTrigger.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "props/MovingPlatform.h"

LUMORA_OBJECT_IMPL(PlatformTrigger)

void PlatformTrigger::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Platforms", platforms);
}

void PlatformTrigger::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::list<GameObject*>>("Platforms", LUMORA_OFFSET(PlatformTrigger, platforms));
}

void PlatformTrigger::Start()
{
    // The sound source is optional; without one the switch is silent.
    audioSource = GetGameObject()->GetComponent<AudioSource>();
    SpriteRenderer* sprite = GetGameObject()->GetComponent<SpriteRenderer>();
    for (GameObject* platform : platforms) {
        // Null entries and objects without a MovingPlatform are skipped.
        MovingPlatform* moving = platform ? platform->GetComponent<MovingPlatform>() : nullptr;
        if (moving) moving->isActivated = false;
        if (sprite) sprite->SetSprite("Assets/Book 02/SS Platform Switch.png");
    }
}

void PlatformTrigger::OnGhostCollisionEnter(Collider& other)
{
    // Only projectiles trigger it; the player walking in does nothing.
    if (!other.GetGameObject() || other.GetGameObject()->GetName() != "Projectile") return;
    if (audioSource) audioSource->Play();
    SpriteRenderer* sprite = GetGameObject()->GetComponent<SpriteRenderer>();
    for (GameObject* platform : platforms) {
        MovingPlatform* moving = platform ? platform->GetComponent<MovingPlatform>() : nullptr;
        if (moving) moving->isActivated = true;
        if (sprite) {
            Game::ChangeState(sprite, "Activate");
            sprite->animation.Play();
        }
    }
    // Fires once.
    SetEnabled(false);
}
