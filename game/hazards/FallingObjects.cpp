/*
 * Waits for the player to enter the trigger area, then shakes in place for shakeDuration seconds
 * while a rumble plays, and only then turns gravity on. On landing it plays a crash, stops its
 * animation, becomes static and is snapped to landedPositionY. Once triggered, it hurts the player
 * on every persisting contact. Its collider stops being a ghost once the object is static and the
 * player is clear, which makes the landed object solid.
 */
#include "hazards/FallingObjects.h"

#include "hazards/HazardHits.h"
#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/Transform.h"

using Game::FirstBox;
using Hazards::Hurt;
using Hazards::IsLanding;
using Hazards::PlayerOf;

LUMORA_OBJECT_IMPL(FallingObjects)

void FallingObjects::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Landed Position Y", landedPositionY);
    serialiser.Element("Shake Duration", shakeDuration);
}

void FallingObjects::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Landed Position Y", LUMORA_OFFSET(FallingObjects, landedPositionY));
    type.AddMember<float>("Shake Duration", LUMORA_OFFSET(FallingObjects, shakeDuration));
}

void FallingObjects::Start()
{
    GameObject* self = GetGameObject();
    triggered = false;
    playerTouching = false;
    rigidbody = self->GetComponent<Rigidbody>();
    collider = FirstBox(self);
    transform = self->transform;
    audioSource = self->GetComponent<AudioSource>();
    origin = Game::WorldPosition(self);
    // The shake countdown restarts from the configured length on each Start.
    shakeTimer = shakeDuration;
}

void FallingObjects::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    if (PlayerOf(other)) {
        // Only the first player contact triggers the fall; later ones are ignored.
        if (triggered) return;
        triggered = true;
        // The trigger area snaps onto the object.
        if (collider) collider->offset = Vector3(0.0f, 0.0f, 0.0f);
        origin = Game::WorldPosition(self);
        if (rigidbody) {
            // The body becomes dynamic and is pinned to where the object stands; gravity is
            // switched on only after the shake in Update.
            rigidbody->bodyType = Rigidbody::Dynamic;
            rigidbody->SetPosition(origin);
        }
        return;
    }
    // Before the trigger nothing else reacts, and afterwards only a landing, as IsLanding judges
    // it, counts.
    if (!triggered || !IsLanding(other, self)) return;
    if (audioSource) {
        audioSource->ChangeClip("Assets/Book 01/Boss/boss01_crash.wav");
        audioSource->Play(false, 1.0f);
    }
    if (SpriteRenderer* sprite = self->GetComponent<SpriteRenderer>())
        if (!sprite->animation.IsPaused()) sprite->animation.Stop();
    if (rigidbody) rigidbody->bodyType = Rigidbody::Static;
    Vector3 at = Game::WorldPosition(self);
    // The resting height always comes from landedPositionY, whatever the contact point was.
    at.y = landedPositionY;
    Game::SetWorldPosition(self, at);
}

void FallingObjects::OnGhostCollisionPersist(Collider& other)
{
    Player* player = PlayerOf(other);
    if (!player || !triggered) return;
    playerTouching = true;
    Hurt(player, GetGameObject());
}

void FallingObjects::OnGhostCollisionExit(Collider& other)
{
    if (!PlayerOf(other)) return;
    // A player leaving a static object makes the collider solid at once; while the object still
    // falls, leaving only clears playerTouching.
    const bool landed = rigidbody && rigidbody->IsStatic();
    if (!landed) playerTouching = false;
    else if (collider) collider->isGhost = false;
}

void FallingObjects::Update()
{
    // Update acts only between the trigger and solidity; once isGhost is cleared it does nothing
    // more.
    if (!triggered || !collider || !collider->isGhost) return;
    if (shakeTimer > 0.0f) {
        // One draw moves both axes: a diagonal shake within 0.025.
        const float r = Game::Rand01() * 2.0f - 1.0f;
        Game::SetWorldPosition(GetGameObject(), origin + Vector3(r * 0.025f, r * 0.025f, 0.0f));
        // The countdown uses frame time: for example, a shakeDuration of 1 at 60 frames per second
        // lasts about 60 frames.
        shakeTimer -= Time::GetTime().GetDeltaTime();
        // The rumble restarts whenever the last play has ended, so it repeats for the whole shake.
        if (audioSource && !audioSource->IsPlaying()) {
            audioSource->ChangeClip("Assets/Audios/any_rumble_fallingObject.ogg");
            audioSource->Play(false, 1.0f);
        }
        return;
    }
    if (rigidbody) rigidbody->useGravity = true;
    // It never turns solid around a player who is still in contact.
    if (rigidbody && rigidbody->IsStatic() && !playerTouching) collider->isGhost = false;
}
