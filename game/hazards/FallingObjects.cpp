#include "hazards/FallingObjects.h"

#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/Transform.h"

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

SpriteCollider* FirstBox(GameObject* object)
{
    for (Component* component : object->GetAllComponents())
        if (SpriteCollider* box = dynamic_cast<SpriteCollider*>(component)) return box;
    return nullptr;
}

} // namespace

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
    shakeTimer = shakeDuration;
}

void FallingObjects::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    if (PlayerOf(other)) {
        if (triggered) return;
        triggered = true;
        // The trigger area snaps onto the object.
        if (collider) collider->offset = Vector3(0.0f, 0.0f, 0.0f);
        origin = Game::WorldPosition(self);
        if (rigidbody) {
            rigidbody->bodyType = Rigidbody::Dynamic;
            rigidbody->SetPosition(origin);
        }
        return;
    }
    if (!triggered || !IsLanding(other, self)) return;
    if (audioSource) {
        audioSource->ChangeClip("Assets/Book 01/Boss/boss01_crash.wav");
        audioSource->Play(false, 1.0f);
    }
    if (SpriteRenderer* sprite = self->GetComponent<SpriteRenderer>())
        if (!sprite->animation.IsPaused()) sprite->animation.Stop();
    if (rigidbody) rigidbody->bodyType = Rigidbody::Static;
    Vector3 at = Game::WorldPosition(self);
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
    const bool landed = rigidbody && rigidbody->IsStatic();
    if (!landed) playerTouching = false;
    else if (collider) collider->isGhost = false;
}

void FallingObjects::Update()
{
    if (!triggered || !collider || !collider->isGhost) return;
    if (shakeTimer > 0.0f) {
        // One draw moves both axes: a diagonal shake within 0.025.
        const float r = Game::Rand01() * 2.0f - 1.0f;
        Game::SetWorldPosition(GetGameObject(), origin + Vector3(r * 0.025f, r * 0.025f, 0.0f));
        shakeTimer -= Time::GetTime().GetDeltaTime();
        if (audioSource && !audioSource->IsPlaying()) {
            audioSource->ChangeClip("Assets/Audios/any_rumble_fallingObject.ogg");
            audioSource->Play(false, 1.0f);
        }
        return;
    }
    if (rigidbody) rigidbody->useGravity = true;
    if (rigidbody && rigidbody->IsStatic() && !playerTouching) collider->isGhost = false;
}
