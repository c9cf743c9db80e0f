/*
 * Hangs invisible and intangible, fades in over fadeTime, and falls once activated, with gravity
 * and its collider on and the sprite in its Falling state. Hitting the player or landing may spawn
 * a feedback effect, hurts the player if it was the player, and plays the prop's clip. A prop that
 * is not self-activating is then destroyed. A self-activating one goes back to its starting
 * height, hidden and hanging, and stays armed so it falls again once faded in.
 */
#include "hazards/FallingProps.h"

#include "hazards/HazardHits.h"
#include "reflection/Serialiser.h"
#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"

using Game::FirstBox;
using Hazards::Hurt;
using Hazards::IsLanding;
using Hazards::PlayerOf;

LUMORA_OBJECT_IMPL(FallingProps)

void FallingProps::Serialise(Serialisation::Serialiser& serialiser)
{
    Activator::Serialise(serialiser);
    serialiser.Element("Self Activate", selfActivate);
    serialiser.Element("Feedback", feedback);
    serialiser.Element("Feedback Prefab", feedbackPrefab);
}

void FallingProps::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Self Activate", LUMORA_OFFSET(FallingProps, selfActivate));
    type.AddMember<bool>("Feedback", LUMORA_OFFSET(FallingProps, feedback));
    type.AddMember<std::string>("Feedback Prefab", LUMORA_OFFSET(FallingProps, feedbackPrefab));
}

void FallingProps::Start()
{
    GameObject* self = GetGameObject();
    rigidbody = self->GetComponent<Rigidbody>();
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    collider = FirstBox(self);
    // It starts transparent, without gravity and with its collider off, until Update fades it in
    // and it is activated.
    if (spriteRenderer) spriteRenderer->color.a = 0;
    if (rigidbody) rigidbody->useGravity = false;
    if (collider) collider->SetEnabled(false);
    fadeTimer = 0.0f;
    fadeTime = 1.5f;
    // The starting height is where a self-activating prop returns after each hit.
    startY = Game::WorldPosition(self).y;
    audioSource = self->GetComponent<AudioSource>();
    Activator::Start();
}

void FallingProps::Update()
{
    // Fade in.
    if (spriteRenderer && spriteRenderer->color.a != 255) {
        if (fadeTimer < fadeTime) {
            // Alpha follows the timer: for example, 0.75 of 1.5 seconds gives 127. Once the timer
            // reaches fadeTime, alpha snaps to 255 and the timer resets.
            spriteRenderer->color.a = static_cast<unsigned char>(static_cast<int>(fadeTimer / fadeTime * 255.0f));
            fadeTimer += Time::GetTime().GetDeltaTime();
        } else {
            fadeTimer = 0.0f;
            spriteRenderer->color.a = 255;
        }
    }
    const bool opaque = !spriteRenderer || spriteRenderer->color.a == 255;
    // A self-activating prop waits until it is fully opaque; any other prop falls as soon as it is
    // activated, even mid-fade.
    if (activated && (!selfActivate || opaque)) {
        if (rigidbody) rigidbody->useGravity = true;
        if (collider) collider->SetEnabled(true);
        // This runs on every frame while the prop is activated, asking for the same state each
        // time.
        Game::ChangeState(spriteRenderer, "Falling");
    }
    // A prop that is neither activated nor falling keeps its collider off.
    if (!activated && rigidbody && !rigidbody->useGravity && collider) collider->SetEnabled(false);
}

void FallingProps::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    Player* player = PlayerOf(other);
    // Only the player or a landing gets a reaction.
    if (!player && !IsLanding(other, self)) return;
    if (feedback) {
        GameObject* effect = feedbackPrefab.empty() ? nullptr : Prefab::Instantiate(feedbackPrefab);
        if (effect) {
            // A prop at rest has no direction: the effect then sits on the prop.
            Vector3 velocity = rigidbody ? rigidbody->velocity : Vector3(0.0f, 0.0f, 0.0f);
            const Vector3 shift =
                velocity.LengthSquare() > 0.0f ? Vector3::Normalise(velocity) * 0.5f : Vector3(0.0f, 0.0f, 0.0f);
            effect->SetParent(self->GetParent());
            Game::SetLocalPosition(effect, Game::LocalPosition(self) + shift);
        } else {
            // The flag is static and shared by every FallingProps, so the error is logged at most
            // once in the run, for whichever prop fails first.
            static bool logged = false;
            if (!logged)
                Debug::LogError("FallingProps: the feedback prefab \"" + feedbackPrefab +
                                "\" could not be instantiated");
            logged = true;
        }
    }
    if (player) Hurt(player, self);
    if (audioSource && audioSource->GetAudioClip())
        audioSource->PlayOneShot(audioSource->GetAudioClip()->GetFilePath(), 1.0f);
    // A prop that is not self-activating is gone after its first hit.
    if (!selfActivate) {
        GameObject::Destroy(self);
        return;
    }
    // Back to the top, to fade in and fall again (it stays armed).
    if (rigidbody) {
        rigidbody->useGravity = false;
        rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
    }
    if (collider) collider->SetEnabled(false);
    const Vector3 here = Game::WorldPosition(self);
    const Vector3 top(here.x, startY, here.z);
    // Both the body and the object are moved, so the physics position and the drawn one agree.
    if (rigidbody) rigidbody->SetPosition(top);
    Game::SetWorldPosition(self, top);
    Game::ChangeState(spriteRenderer, "Hanging");
    if (spriteRenderer) spriteRenderer->color.a = 0;
}
